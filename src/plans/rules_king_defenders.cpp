// Plan rules for attacks on the enemy king's defenders.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_king_defenders = {nullptr, 0};

}  // namespace quendo
