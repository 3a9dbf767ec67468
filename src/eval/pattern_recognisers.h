// The recognisers of the built-in pattern sequences. Each tests the board of cur_ply for the
// side set up by pattern_side_scope, reading squares written for sente through plan_view::at
// (110 - s for gote, the colours swapped), with the attack maps of cur_ply built. Each checks
// its own ply limit. A recogniser that fires may write squares into its pattern_table record
// (sente-oriented). Recognisers 20 and 21 share one test.
#pragma once

#include "plans/plan_list.h"
#include "position/position_stack.h"

namespace quendo {

// Points plan_context (read by plan_view) at the side for the recognisers' reads and puts the
// previous context back on the way out; plan_list is left alone.
class pattern_side_scope {
  public:
    explicit pattern_side_scope(int side) : saved_(plan_context) {
        refresh_cur_pointers();
        plan_context = plan_context_for(side);
    }
    ~pattern_side_scope() { plan_context = saved_; }
    pattern_side_scope(const pattern_side_scope&) = delete;
    pattern_side_scope& operator=(const pattern_side_scope&) = delete;

  private:
    plan_context_t saved_;
};

// Recogniser n (1..21) for the side of the current pattern_side_scope.
bool pattern_recognise(int number);

bool pattern_recognise_1();
bool pattern_recognise_2();
bool pattern_recognise_3();
bool pattern_recognise_4();
bool pattern_recognise_5();
bool pattern_recognise_6();
bool pattern_recognise_7();
bool pattern_recognise_8();
bool pattern_recognise_9();
bool pattern_recognise_10();
bool pattern_recognise_11();
bool pattern_recognise_12();
bool pattern_recognise_13();
bool pattern_recognise_14();
bool pattern_recognise_15();
bool pattern_recognise_16();
bool pattern_recognise_17();
bool pattern_recognise_18();
bool pattern_recognise_19();
bool pattern_recognise_20_21();

}  // namespace quendo
