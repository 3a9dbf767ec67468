// Pawn, line and promoted-piece play.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_play = {nullptr, 0};

}  // namespace quendo
