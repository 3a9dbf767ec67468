// The rules for one castle shape: the enemy king on its second rank on file 8 (or 2) with a
// silver and a gold beside it, while the side's rook works along the enemy's back ranks. The
// second-rank hub runs the group's hub; each rule adds its plans through plan_add.
#pragma once

namespace quendo {

void plan_rank2_castle_hub(int quick);
void plan_castle_silver_gold_62();
void plan_castle_bishop_takes(int quick);
void plan_castle_knight_drop_75();
void plan_castle_drop_63();
void plan_castle_silver_bishop_71();
void plan_castle_lance_drop_63();
void plan_castle_lance_drop_62();

}  // namespace quendo
