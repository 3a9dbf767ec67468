// The fork answer and the counts of fork plans answer_threats reads. The counts see families
// of rook and bishop drops that fork the same two pieces from several squares.
// fork_answer itself is not written yet: it adds nothing until it is.
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/step_table.h"
#include "position/types.h"

namespace quendo {

namespace {

bool valid_plan(int plan) {
    return plan >= 1 && plan <= plan_list.count && plan <= plan_list_capacity;
}
int listed_plans() {
    return plan_list.count < plan_list_capacity ? plan_list.count : plan_list_capacity;
}
// The mover's kind with its promotion (1..15), 0 for a stale plan.
int mover_kind(int plan) {
    const int code = plan_mover_code(plan);
    return is_piece(code) ? kind_of(code) : 0;
}
bool is_drop_plan(int plan) {
    return is_hand_slot(plan_list.entry[plan - 1].from);
}

}  // namespace

void fork_answer(int, int) {}

int count_rook_fork_plans() {
    int count = 0;
    for (int i = 1; i <= listed_plans(); ++i)
        if (plan_list.entry[i - 1].reason == 3 && mover_kind(i) == kind_rook) ++count;
    return count;
}

int count_same_line_forks(int plan) {
    if (!valid_plan(plan) || !is_drop_plan(plan)) return 0;
    const int kind = mover_kind(plan);
    if (kind != kind_bishop && kind != kind_rook) return 0;
    const plan_entry& p = plan_list.entry[plan - 1];
    // Squares off every line through X have no step (100), and two such targets compare equal
    // as well: the family is the plans that see X from the same side, as the steps say.
    const int direction = step_between(target_of(p.to), p.extra_square);
    int count = 1;
    for (int i = 1; i <= listed_plans(); ++i) {
        const plan_entry& q = plan_list.entry[i - 1];
        if (i != plan && mover_kind(i) == kind && q.extra_square == p.extra_square &&
            step_between(target_of(q.to), p.extra_square) == direction)
            ++count;
    }
    return count;
}

int has_parallel_rook_fork(int plan) {
    if (!valid_plan(plan) || !is_drop_plan(plan) || mover_kind(plan) != kind_rook) return 0;
    const plan_entry& p = plan_list.entry[plan - 1];
    const int target = target_of(p.to);
    for (int i = 1; i <= listed_plans(); ++i) {
        const plan_entry& q = plan_list.entry[i - 1];
        const int other = target_of(q.to);
        if (i != plan && q.reason == 3 && mover_kind(i) == kind_rook &&
            q.extra_square == p.extra_square && q.extra_value == p.extra_value &&
            file_of(other) != file_of(target) && rank_of(other) != rank_of(target))
            return 1;
    }
    return 0;
}

}  // namespace quendo
