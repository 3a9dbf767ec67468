// Pawn drops in front of the enemy king, lance and file plans, the support for a pawn push
// and the corner bishop drop.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_files = {nullptr, 0};

}  // namespace quendo
