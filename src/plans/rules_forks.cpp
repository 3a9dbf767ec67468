// Fork plans: a piece moved or dropped where it attacks two enemy pieces at once.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_forks = {nullptr, 0};

}  // namespace quendo
