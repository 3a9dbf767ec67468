// Rook entry plans: the rook breaking into the enemy camp.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_rook_entries = {nullptr, 0};

}  // namespace quendo
