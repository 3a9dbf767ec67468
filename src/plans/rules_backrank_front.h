// The back-rank rules that look at the square in front of an enemy king on its back rank
// (plan_context.backrank_front_sq, F) and the square two in front of it (T2): the gold that
// usually stands on F, the lone defender of F, the knight and lance squares around it. The
// back-rank hub runs them; each adds its plans through plan_add.
#pragma once

namespace quendo {

void plan_backrank_guard_capture();
void plan_backrank_silver_at_gold();
void plan_backrank_lance_drop();
void plan_backrank_knight_drop();
void plan_backrank_take_defender();
void plan_backrank_drop_21(int two_ahead);
void plan_backrank_gold_front_drops(int front, int two_ahead);
// Captures of the enemy pieces in the piece-list slots first..last; silvers are slots 27-30,
// golds 31-34.
void plan_capture_slots(int first_slot, int last_slot);
void plan_capture_silvers();
void plan_capture_golds();

}  // namespace quendo
