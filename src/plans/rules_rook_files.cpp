// Rook file plans: the rook's own file, pawn pushes and exchanges in front of it.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_rook_files = {nullptr, 0};

}  // namespace quendo
