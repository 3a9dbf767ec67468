// The threat-answer driver: walks the enemy's plans (plan_list, strongest first) under the
// threshold, the first-plan and stop rules and the quotas of forking drops, and calls for each
// answered reason code its answer generator, which adds the side's counter-moves to cur_ply's
// list.
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

answer_context_t answer_context;
bool answer_trace_on = false;
std::vector<std::string> answer_trace;

namespace {

// Every generator is called with the plan index and the fork mode; only the fork answer reads
// the mode.
using answer_call = void (*)(int plan, int mode);

template <void (*Generator)(int)>
void plan_only(int plan, int) {
    Generator(plan);
}
void fork_with_mode(int plan, int mode) {
    fork_answer(plan, mode);
}
// The knight-guard answer takes the answering side as well.
void knight_guard_for_side(int plan, int) {
    answer_pawn_hits_knight_guard(answer_context.answer_side, plan);
}

struct answer_row {
    std::uint8_t code;
    const char* generator;
    answer_call run;
};

#define ANSWER(code, generator) \
    { code, #generator, plan_only<generator> }

// One row per answered code, by code; a generator that answers several codes is one routine.
constexpr answer_row answer_rows[] = {
    ANSWER(plan_reason::front_diagonal, answer_front_diagonal_moves),
    ANSWER(plan_reason::knight_pawn_attack, answer_knight_pawn_attack),
    {plan_reason::fork_drop, "fork_answer", fork_with_mode},
    ANSWER(plan_reason::lance_file_chain, answer_lance_file_pin),
    {plan_reason::pawn_advance, "answer_pawn_hits_knight_guard", knight_guard_for_side},
    ANSWER(plan_reason::knight_pawn_trade, answer_knight_pawn_attack),
    ANSWER(plan_reason::attack_enemy_lance, answer_lance_support),
    ANSWER(plan_reason::take_knight_guarded_pawn, answer_take_pawn_attacker),
    ANSWER(plan_reason::knight_flight_attack, answer_knight_attack_flight),
    {plan_reason::fork_move, "fork_answer", fork_with_mode},
    ANSWER(plan_reason::bishop_drop_corner, answer_cover_target_all),
    ANSWER(plan_reason::rook_file_pawn_push, answer_file_pawn_push),
    ANSWER(plan_reason::trap_piece, answer_trapped_piece),
    ANSWER(plan_reason::corner_pawn_push, answer_corner_pawn_push),
    ANSWER(plan_reason::discover_blocker_move, answer_discovery_line),
    ANSWER(plan_reason::attack_gold_rook, answer_drop_in_front),
    ANSWER(plan_reason::bishop_skewer, answer_skewer),
    ANSWER(plan_reason::attack_major_piece, answer_major_attack),
    ANSWER(plan_reason::discover_check_move, answer_discovered_attack),
    ANSWER(plan_reason::discover_capture, answer_discovered_attack),
    ANSWER(plan_reason::attack_pinned_piece, answer_pinned_attack),
    ANSWER(plan_reason::exchange_attacked_piece, answer_exchange),
    ANSWER(plan_reason::discover_move, answer_discovery_line),
    ANSWER(plan_reason::pawn_hits_guard_drop, answer_guard_attacked_square),
    ANSWER(plan_reason::line_square_attack, answer_cover_extra_if_pawn),
    ANSWER(plan_reason::pawn_hits_guard_push, answer_guard_attacked_square),
    ANSWER(plan_reason::king_side_capture, answer_interpose_target_lines),
    ANSWER(plan_reason::drop_in_front, answer_drop_in_front),
    ANSWER(plan_reason::backrank_drop, answer_cover_target),
    ANSWER(plan_reason::bishop_diagonal, answer_diagonal_attack),
    ANSWER(plan_reason::drop_beside_king_piece, answer_cover_target_and_extra),
    ANSWER(plan_reason::king_diagonal_drop, answer_block_attacker_line),
    ANSWER(plan_reason::gold_drop_front_of_rook, answer_evade_extra),
    ANSWER(plan_reason::rank2_pawn_lure, answer_king_step_evade),
    ANSWER(plan_reason::remove_guard, answer_interpose_extra_lines),
    ANSWER(plan_reason::gold_attack, answer_move_attacked_defenders),
    ANSWER(plan_reason::trap_silver_push, answer_evade_extra),
    ANSWER(plan_reason::castle_silver_bishop_71, answer_pawn_drop_51_59),
    ANSWER(plan_reason::rook_entry_next_king, answer_block_and_interpose),
    ANSWER(plan_reason::king_back_diag_drop, answer_interpose_and_cover),
    ANSWER(plan_reason::rook_file_push, answer_rook_file_hub),
    ANSWER(plan_reason::pawn_drop_king_back, answer_pawn_block_target),
    ANSWER(plan_reason::rook_file_front_piece, answer_rook_file_attack),
    ANSWER(plan_reason::tokin_beside_silver, answer_silver_attack),
    ANSWER(plan_reason::knight_fork_drop, answer_double_attack),
    ANSWER(plan_reason::backrank_occupy, answer_back_rank_guard),
    ANSWER(plan_reason::silver_pawn_wedge, answer_move_attacked_defenders),
    ANSWER(plan_reason::pawn34_rook82, answer_cover_target),
    // The back-rank plan's code 108 shares the rook-entry answer.
    ANSWER(plan_reason::rook_entry, answer_cover_target_and_extra),
    ANSWER(plan_reason::backrank_knight_drop, answer_pin_interpose),
    ANSWER(plan_reason::corner_knight_or_lance_23, answer_interpose_extra_lines),
    ANSWER(plan_reason::gold32_rook_capture, answer_corner_guard_77),
    ANSWER(plan_reason::pawn_drop_rook, answer_retreat_to_same_file),
    ANSWER(plan_reason::capture_slots, answer_king_flight_and_block),
    ANSWER(plan_reason::discover_defender_capture, answer_evade_and_cover_target),
    ANSWER(plan_reason::edge_lance_takes_pawn, answer_cover_target),
    ANSWER(plan_reason::knight_drop_front, answer_block_front),
    ANSWER(plan_reason::king_exit_knight, answer_block_front_and_cover),
    ANSWER(plan_reason::lance_line_attack, answer_clear_flight),
    ANSWER(plan_reason::bishop_drop_fork, answer_cover_extra_square),
    ANSWER(plan_reason::boxed_rook_blocker, answer_cover_weak_square),
    ANSWER(plan_reason::capture_lone_defended, answer_block_capture_line),
    ANSWER(plan_reason::lance_battery_takes_pawn, answer_cover_in_front_of_mover),
    ANSWER(plan_reason::corner_drop_32, answer_cover_target),
    ANSWER(plan_reason::lance_drop_behind_piece, answer_lance_drop_file),
    ANSWER(plan_reason::backrank_gold_takes, answer_cover_target),
    ANSWER(plan_reason::rook_promote_next_king, answer_block_slider_path),
    ANSWER(plan_reason::tokin_behind_silver, answer_move_controlled_pieces),
    ANSWER(plan_reason::rank2_gold_capture, answer_evade_and_cover_target),
    ANSWER(plan_reason::rank2_wall_drop, answer_pawn_drop_on_target),
};

#undef ANSWER

// By reason code (one byte): the row of answer_rows that answers it, -1 for none.
constexpr std::array<std::int8_t, 256> answer_row_of = [] {
    std::array<std::int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(answer_rows); ++i)
        index[answer_rows[i].code] = static_cast<std::int8_t>(i);
    return index;
}();

// The side's king square, 0 when that king is not on the board (edited positions and mate
// problems may have none).
int king_square_of(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// The quotas of forking drops by the dropped kind: families of rook or bishop drops on the
// same pieces are answered a few times, not once per square of the family.
struct fork_drop_quota {
    int rooks = 0;
    int bishops = 0;
    int first_rook_score = 0;
    int first_bishop_score = 0;

    // Counts the drop of the kind (skipped ones too) and says whether it is answered.
    bool answer(int kind, int score) {
        if (kind == kind_rook) {
            if (++rooks == 1) first_rook_score = score;
            return rooks <= 2 || (rooks == 3 && game_stage <= 2 && score > first_rook_score / 2);
        }
        if (kind == kind_bishop) {
            if (++bishops == 1) first_bishop_score = score;
            return bishops <= 2 || (game_stage <= 2 && score > first_bishop_score / 2 &&
                                    score > promo_gain[kind_bishop]);
        }
        return true;
    }
};

// The fork answer's mode for a reason-3 plan: 1 leaves the fork square unoccupied when a
// family of three or more drops on one line is answered; a rook drop gets 2 (no drop on the
// fork square, no line blocks) when a parallel family exists, else 1 among many cheap ones.
int fork_mode(int plan, bool rook_drop, int score) {
    int mode = count_same_line_forks(plan) >= 3 ? 1 : 0;
    if (rook_drop) {
        if (has_parallel_rook_fork(plan) == 1)
            mode = 2;
        else if (answer_context.rook_fork_count >= 5 && score <= promo_gain[kind_rook])
            mode = 1;
    }
    return mode;
}

void trace_dispatch(int code, const char* generator, int mode) {
    if (!answer_trace_on) return;
    std::string line = std::to_string(code) + " " + generator;
    if (code == plan_reason::fork_drop || code == plan_reason::fork_move)
        line += " " + std::to_string(mode);
    answer_trace.push_back(std::move(line));
}

}  // namespace

void fill_answer_context(int side) {
    answer_context_t& c = answer_context;
    c.answer_side = static_cast<std::uint8_t>(side);
    c.answer_index = static_cast<std::uint8_t>(side ? 1 : 0);
    c.answer_enemy_side = static_cast<std::uint8_t>(opponent_of(side));
    c.answer_enemy_index = static_cast<std::uint8_t>(1 - c.answer_index);
    c.answer_back_step = side ? 1 : -1;
    c.answer_king_sq = static_cast<std::uint8_t>(king_square_of(side));
    c.answer_enemy_king_sq = static_cast<std::uint8_t>(king_square_of(opponent_of(side)));
}

const char* answer_generator_name(int code) {
    if (code < 0 || code > 255 || answer_row_of[code] < 0) return nullptr;
    return answer_rows[answer_row_of[code]].generator;
}

int plan_mover_code(int plan) {
    if (plan < 1 || plan > plan_list.count || plan > plan_list_capacity) return 0;
    const int from = plan_list.entry[plan - 1].from;
    return is_board_square(from) || is_hand_slot(from) ? cur_board[from] : 0;
}

void answer_threats(int side, int threshold) {
    if (answer_trace_on) answer_trace.clear();
    refresh_cur_pointers();
    const int count = plan_list.count < plan_list_capacity ? plan_list.count : plan_list_capacity;
    if (count == 0) return;
    fill_answer_context(side);
    const int limit = search_depth < 2 ? threshold / 2 : threshold;
    answer_context.rook_fork_count = count_rook_fork_plans();
    const int best = plan_list.entry[0].score;
    fork_drop_quota quota;

    for (int i = 1; i <= count; ++i) {
        const plan_entry& plan = plan_list.entry[i - 1];
        const int score = plan.score;
        // The strongest plan is kept at shallow depth on half the threshold as passed.
        const bool passes =
            score >= limit || (i == 1 && search_depth <= 4 && score >= threshold / 2);
        if (!passes) continue;
        // Deep in the later stages the answers end with the first plan worth less than half
        // the strongest one.
        if (game_stage >= 2 && search_depth > 2 && score < best / 2) return;

        const int row = answer_row_of[plan.reason];
        if (row < 0) continue;
        int mode = 0;
        if (plan.reason == plan_reason::fork_drop) {
            const bool drop = is_drop_from(plan.from);
            const int kind = drop ? unpromoted_kind(plan_mover_code(i)) : 0;
            if (drop && !quota.answer(kind, score)) continue;
            mode = fork_mode(i, drop && kind == kind_rook, score);
        }
        trace_dispatch(plan.reason, answer_rows[row].generator, mode);
        answer_rows[row].run(i, mode);
    }
}

}  // namespace quendo
