// Plan rules for the enemy king in a corner of its back rank.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_corner_king = {nullptr, 0};

}  // namespace quendo
