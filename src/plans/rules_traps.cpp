// Attacks on trapped enemy pieces and on pieces that threaten our own.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_traps = {nullptr, 0};

}  // namespace quendo
