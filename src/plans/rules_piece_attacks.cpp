// Attacks on lances, pawns, golds and rooks.
#include "plans/plan_registry.h"

namespace quendo {

const plan_rule_set plan_rules_piece_attacks = {nullptr, 0};

}  // namespace quendo
