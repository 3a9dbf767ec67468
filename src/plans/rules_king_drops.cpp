// Plan rules for drops around the enemy king.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_king_drops = {nullptr, 0};

}  // namespace quendo
