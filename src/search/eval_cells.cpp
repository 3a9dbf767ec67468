#include "search/eval_cells.h"

namespace quendo {

int node_phase = 0;
int eval_attack_force[2] = {};

}  // namespace quendo
