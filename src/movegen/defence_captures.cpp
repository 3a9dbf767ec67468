// The defence answers that capture attackers and discover attacks on them.
// Not written yet: each adds nothing until it is.
#include "movegen/defence.h"

namespace quendo {

void def_capture_piece(int, int, int) {}
void def_answer_attackers(int, int, int) {}
int def_list_captures(int, int, def_capture_pair[5]) {
    return 0;
}
void def_discover_against(int, int) {}
void def_discover_line(int, int, int, int) {}
void def_discover_moves(int, int, int, int, int, int) {}

}  // namespace quendo
