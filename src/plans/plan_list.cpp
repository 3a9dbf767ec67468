/*
 * Collects candidate moves for one side in a bounded list shared by the whole detection.
 * plan_setup_side must run first, because it points the shared context at the side and empties the
 * list. Each proposal then passes through plan_add, which checks it against the board, pins and
 * king safety, settles its promotion flag and lets it compete for a slot by score. Sorting is a
 * separate last step, so until then the list is not ordered by score. king_zone_attack_level
 * stands apart from the list and only reads the board, hands, attack map and context.
 */
#include "plans/plan_list.h"

#include <cstdlib>
#include <utility>

#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/zone_squares.h"

namespace quendo {

plan_list_t plan_list;
plan_list_t plan_cache[2];
plan_context_t plan_context;

plan_context_t plan_context_for(int side) {
    const bool s = side != 0;
    plan_context_t c;
    c.forward_step = s ? -1 : 1;
    c.backward_step = s ? 1 : -1;
    c.own_king_sq = cur_piece_list[king_slot(s)];
    c.enemy_king_sq = cur_piece_list[opponent_king_slot(s)];
    c.side_colour = s ? 0x80 : 0;
    c.side_index = s ? 1 : 0;
    c.enemy_colour = s ? 0 : 0x80;
    c.enemy_index = s ? 0 : 1;
    return c;
}

void plan_setup_side(int side) {
    refresh_cur_pointers();
    // The fork and back-rank squares are kept until their rules write them again.
    const plan_context_t kept = plan_context;
    // This overwrites the whole context, and plan_context_for leaves the fork and back-rank
    // squares at 0, so they have to be saved before it and put back after.
    plan_context = plan_context_for(side);
    plan_context.fork_first_sq = kept.fork_first_sq;
    plan_context.fork_second_sq = kept.fork_second_sq;
    plan_context.backrank_front_sq = kept.backrank_front_sq;
    plan_list.count = 0;
}

// The mover's side comes from the piece itself, not from plan_context. An empty or off-board from
// also gives 0, so 0 alone does not prove the move playable; plan_add tests for those cases first.
int plan_move_rejected(int from, int to) {
    if (is_drop_from(from)) return 0;
    refresh_cur_pointers();
    if (!is_board_square(from)) return 0;
    const int target = target_of(to);
    const int code = cur_board[from];
    if (!is_piece(code)) return 0;
    const int own = side_index(owner_of(code));
    // Signs are dropped because a pinned piece may slide either way along its line: with a pin
    // step of 10, a move along -10 passes and one along 9 is refused.
    if (const pin_entry* pin = pin_list[own].find(from)) {
        // A target off every line through from has no unit step and never matches.
        if (std::abs(step_between(from, target)) != std::abs(pin->step)) return 1;
    }
    if (is_king(code) && attack_map.full.count(target, own ^ 1) != 0) return 1;
    return 0;
}

namespace {

void trace_add(const plan_entry& e, plan_add_outcome outcome, const char* why) {
    if (plan_add_trace) plan_add_trace(e, outcome, why);
}

}  // namespace

plan_add_trace_fn plan_add_trace = nullptr;

const char* plan_add_outcome_name(plan_add_outcome outcome) {
    switch (outcome) {
        case plan_add_outcome::added:
            return "added";
        case plan_add_outcome::replaced:
            return "replaced";
        case plan_add_outcome::discarded:
            return "discarded";
        case plan_add_outcome::refused:
            return "refused";
    }
    return "";
}

void plan_add(int from, int to, int score, int reason, int extra_square, int extra_value) {
    from &= 0xFF;
    to &= 0xFF;
    refresh_cur_pointers();
    // Only negative scores are clamped, so a score must stay within 0..255: 300 would be stored as
    // 44.
    plan_entry e{static_cast<std::uint8_t>(from),
                 static_cast<std::uint8_t>(to),
                 static_cast<std::uint8_t>(score < 0 ? 0 : score),
                 static_cast<std::uint8_t>(reason),
                 static_cast<std::uint8_t>(extra_square),
                 static_cast<std::uint8_t>(extra_value)};
    // A stale or malformed plan (no piece on from, a target off the board) adds nothing.
    if (!(is_board_square(from) || is_hand_slot(from)) || !is_piece(cur_board[from]) ||
        !is_board_square(target_of(to)))
        return trace_add(e, plan_add_outcome::refused, "stale");
    if (plan_move_rejected(from, to)) return trace_add(e, plan_add_outcome::refused, "rejected");
    const int piece = cur_board[from];
    switch (promotion_status(from, to, piece)) {
        case promo_must:
            e.to = static_cast<std::uint8_t>(promote_to(to));
            break;
        case promo_may: {
            const int kind = kind_of(piece);
            if (kind == kind_pawn || kind == kind_bishop || kind == kind_rook)
                return trace_add(e, plan_add_outcome::refused, "optional promotion");
            break;
        }
        default:
            break;
    }
    if (plan_list.count < plan_list_capacity) {
        plan_list.entry[plan_list.count++] = e;
        return trace_add(e, plan_add_outcome::added, "");
    }
    // The strict comparison keeps the earliest of equal lowest scores. If the lowest is 30, a new
    // 30 is discarded, while a 31 takes over that entry's slot, not the end of the list.
    int lowest = 0;
    for (int i = 1; i < plan_list_capacity; ++i)
        if (plan_list.entry[i].score < plan_list.entry[lowest].score) lowest = i;
    if (e.score <= plan_list.entry[lowest].score)
        return trace_add(e, plan_add_outcome::discarded, "");
    plan_list.entry[lowest] = e;
    trace_add(e, plan_add_outcome::replaced, "");
}

// Equal scores can change places: 30a, 30b, 50 becomes 50, 30b, 30a. A stable sort would give a
// different order.
void plan_sort() {
    const int n = plan_list.count;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (plan_list.entry[i].score < plan_list.entry[j].score)
                std::swap(plan_list.entry[i], plan_list.entry[j]);
}

int king_zone_attack_level(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int own = side_index(side);
    const int other = plan_context.enemy_index;
    const int king = plan_context.enemy_king_sq;
    const bool late = game_stage >= 2;
    int level = 0;
    // The level is the maximum over the zone, not a sum: three pawns still give 1, a pawn and a
    // knight give 2.
    for (int offset : zone_offsets) {
        const int q = oriented_square(side, square, offset);
        if (q == 0) continue;
        const int code = cur_board[q];
        if (!is_piece(code)) continue;
        if (is_king(code)) return 3;
        if (owner_of(code) == side) continue;
        const int defenders = attack_map.free.count(q, other);
        const int attackers = attack_map.free.count(q, own);
        // Late in the game a piece that can be taken for nothing does not count, whatever its
        // kind.
        if (late && defenders == 0 && attackers != 0) continue;
        const int kind = kind_of(code);
        if (kind != kind_pawn && kind != kind_lance && kind != kind_knight) return 3;
        const int weight = kind == kind_pawn ? 1 : 2;
        if (late) {
            // Near the enemy king of the context: counted as in the opening. A missing king
            // (square 0) is near nothing.
            const bool near_king =
                is_board_square(king) && std::abs(file_of(king) - file_of(q)) <= 4 &&
                (side ? rank_of(king) < rank_of(q) + 4 : rank_of(king) > rank_of(q) - 4);
            if (!near_king) {
                const int first = attack_map.free.first(q, other);
                const int guard = is_board_square(first) ? kind_of(cur_board[first]) : 0;
                const bool big_guard = guard == kind_bishop || guard == kind_rook ||
                                       guard == kind_horse || guard == kind_dragon;
                // A lone long-range defender facing two or more attackers is not enough to make
                // the piece count.
                if (defenders == 1 && attackers >= 2 && big_guard) continue;
                if (hand_total(own) - hand_count(own, kind_pawn) >= 4) continue;
                // Away from the king even a lance or knight adds no more than 1.
                if (level < 1) level = 1;
                continue;
            }
        }
        if (level < weight) level = weight;
    }
    return level;
}

}  // namespace quendo
