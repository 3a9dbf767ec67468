// Plans against a piece's defender, and attacks on pinned pieces, bishops and rooks.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_defenders = {nullptr, 0};

}  // namespace quendo
