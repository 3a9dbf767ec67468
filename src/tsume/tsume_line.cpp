#include "tsume/tsume_line.h"

namespace quendo {

// tsume_root_ply is defined with the rest of the solver state (tsume_state.cpp).
tsume_line_entry tsume_line[ply_count];

}  // namespace quendo
