// King-area and line plans: drops near the enemy king and the lines through it.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_king_area = {nullptr, 0};

}  // namespace quendo
