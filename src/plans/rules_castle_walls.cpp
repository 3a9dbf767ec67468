// Castle wall shapes: plans against the pieces of an enemy castle wall.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_castle_walls = {nullptr, 0};

}  // namespace quendo
