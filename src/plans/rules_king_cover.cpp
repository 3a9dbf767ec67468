// Plan rules for king-position plans: lines and guard drops by the own king.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_king_cover = {nullptr, 0};

}  // namespace quendo
