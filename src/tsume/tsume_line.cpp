/*
 * Holds one move entry per ply, indexed directly by ply.
 */
#include "tsume/tsume_line.h"

namespace quendo {

tsume_line_entry tsume_line[ply_count];
int tsume_root_ply = 0;

}  // namespace quendo
