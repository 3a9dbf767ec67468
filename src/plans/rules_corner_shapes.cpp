// Plan rules for corner king shapes: the castle around a king in or near its corner.
#include "plans/plan_registry.h"

namespace quendo {

// No rows built yet.
const plan_rule_set plan_rules_corner_shapes = {nullptr, 0};

}  // namespace quendo
