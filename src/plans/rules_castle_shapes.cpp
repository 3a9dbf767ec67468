// Plan rules for fixed castle shapes.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_castle_shapes = {nullptr, 0};

}  // namespace quendo
