#include "plans/rules_backrank_front.h"

namespace quendo {

// Not built yet: the hub may call them, they add nothing.
void plan_backrank_guard_capture() {}
void plan_backrank_silver_at_gold() {}
void plan_backrank_lance_drop() {}
void plan_backrank_knight_drop() {}
void plan_backrank_take_defender() {}
void plan_backrank_drop_21(int) {}
void plan_backrank_gold_front_drops(int, int) {}
void plan_capture_slots(int, int) {}
void plan_capture_silvers() {}
void plan_capture_golds() {}

}  // namespace quendo
