// Silver and rook development moves.
#include "movegen/positional.h"

namespace quendo {

// Not written yet: each generator adds nothing until it is.
void gen_silver_moves(int) {}
void gen_rook_moves(int) {}
void gen_rook_moves_from(int, int) {}

}  // namespace quendo
