// Plan rules for the enemy king on its second rank.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_rank2 = {nullptr, 0};

}  // namespace quendo
