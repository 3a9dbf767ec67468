// Pawn plans: attacks on knights and silvers, pawn pushes and pawn strikes.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_pawns = {nullptr, 0};

}  // namespace quendo
