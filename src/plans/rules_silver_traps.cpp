// Silver traps: an enemy silver with no retreat.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_silver_traps = {nullptr, 0};

}  // namespace quendo
