// Traps for enemy pieces: a piece with no safe square left, and the move that takes its last one.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_enemy_traps = {nullptr, 0};

}  // namespace quendo
