// Plan rules for king-position plans: corner attacks, confined and trapped majors, fork drops,
// back-rank drops.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_king_position = {nullptr, 0};

}  // namespace quendo
