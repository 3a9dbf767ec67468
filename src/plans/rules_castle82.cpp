#include "plans/rules_castle82.h"

namespace quendo {

// Not built yet: the second-rank hub may call them, they add nothing.
void plan_rank2_castle_hub(int) {}
void plan_castle_silver_gold_62() {}
void plan_castle_bishop_takes(int) {}
void plan_castle_knight_drop_75() {}
void plan_castle_drop_63() {}
void plan_castle_silver_bishop_71() {}
void plan_castle_lance_drop_63() {}
void plan_castle_lance_drop_62() {}

}  // namespace quendo
