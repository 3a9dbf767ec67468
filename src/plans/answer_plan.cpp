// The plan reader and the shared steps of the threat answers.
#include "plans/answer_plan.h"

#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/move_rules.h"
#include "position/movlist.h"

namespace quendo::answers {

using namespace target;

// Any nonzero answer_side counts as sente, and zero as gote.
int side() {
    return answer_context.answer_side ? sente : gote;
}
int enemy() {
    return opponent_of(side());
}
int back() {
    return answer_context.answer_back_step;
}

bool read_plan(int plan, answer_plan& out) {
    refresh_cur_pointers();
    // The stored count is capped at the capacity, so a larger count cannot lead to a read past the
    // entry array.
    const int listed = plan_list.count < plan_list_capacity ? plan_list.count : plan_list_capacity;
    // Plans count from 1: plan 1 reads entry[0], and plan 0 is refused with out left untouched.
    if (plan < 1 || plan > listed) return false;
    const plan_entry& e = plan_list.entry[plan - 1];
    out.index = plan;
    out.reason = e.reason;
    out.from = e.from;
    out.to = e.to;
    out.target = target_of(e.to);
    out.score = e.score;
    out.x = e.extra_square;
    out.v = e.extra_value;
    out.drop = is_hand_slot(e.from);
    out.mover = plan_mover_code(plan);
    // From here on out is already filled, so a caller must drop it when the result is false.
    if (!is_piece(out.mover) || owner_of(out.mover) != enemy()) return false;
    // The range test comes before the last line, which looks up the board at the target.
    if (!is_board_square(out.target)) return false;
    return out.drop ? piece_at(out.target) == empty_code : !side_piece_at(out.target, enemy());
}

void cover(int square, int priority, int limit) {
    if (is_board_square(square)) add_safe_moves_to(square, side(), priority, limit);
}

sq_list destinations_of(int square) {
    sq_list out;
    if (is_board_square(square)) move_targets(square, side(), out);
    return out;
}

bool holds_pawn() {
    return hand_slot_of(side(), kind_pawn) != 0;
}

void add_pawn_drop(int square, int priority) {
    const int slot = hand_slot_of(side(), kind_pawn);
    // The square is not range-checked here; callers pass one already known to be on the board.
    if (!slot || piece_at(square) != empty_code || !can_place_piece(kind_pawn, square, side()))
        return;
    // Shogi forbids giving mate with a dropped pawn.
    if (is_pawn_drop_mate(slot, square)) return;
    movlist_add(slot, square, priority);
}

}  // namespace quendo::answers
