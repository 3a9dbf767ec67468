#include "movegen/sacrifice_test.h"

#include <cstring>

#include "movegen/evasions.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/node_ply_scope.h"
#include "search/node_state.h"
#include "search/search_guard.h"
#include "tsume/mate_result.h"

namespace quendo {

namespace {

// The node counter counts the searches' nodes; the test's mate search is not part of the
// node's own work, so its nodes are taken back, on a stop too.
class node_count_scope {
  public:
    node_count_scope() : saved_(node_count) {}
    ~node_count_scope() { node_count = saved_; }
    node_count_scope(const node_count_scope&) = delete;
    node_count_scope& operator=(const node_count_scope&) = delete;

  private:
    std::uint32_t saved_;
};

// At the game position the test can afford a deeper mate search than inside the tree.
int sacrifice_mate_depth(int start_ply) {
    return start_ply == 0 ? 5 : 3;
}

// Plays (from, to) from cur_ply onto the next ply and records it in the search line.
void play_above(int from, int to) {
    const std::uint8_t* board = cur_board;
    search_line_entry& e = search_line[cur_ply];
    e = {};
    e.from = static_cast<std::uint8_t>(from);
    e.to = static_cast<std::uint8_t>(to);
    e.piece = board[from];
    e.captured = board[target_of(to)];
    ++cur_ply;
    copy_parent_ply();
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    make_current_move();
}

// The piece the side moves: its own piece on a board square, or in one of its hand slots.
bool is_side_move(int side, int from, int to) {
    const int t = target_of(to);
    if (!is_board_square(t)) return false;
    if (!is_board_square(from) && !(is_hand_slot(from) && from < hand_end[cur_ply])) return false;
    const int piece = cur_board[from];
    if (!is_piece(piece) || owner_of(piece) != side) return false;
    const int target = cur_board[t];
    if (is_drop_from(from)) return target == empty_code;
    return target == empty_code ||
           (is_piece(target) && owner_of(target) != side && !is_king(target));
}

// A plan's from as the cache keeps it: a board square, or for a drop the kind dropped (read on
// the board of the ply the hand slot belongs to).
int plan_from_key(int from, const std::uint8_t* board) {
    return is_hand_slot(from) ? unpromoted_kind(board[from]) : from;
}

// 1 when the own plan cache already held the plan (same from, to and reason) with at least
// its score: the side had that plan before the sacrifice, so it is no reward for it.
bool plan_already_cached(const plan_entry& p, const std::uint8_t* plan_board,
                         const std::uint8_t* start_board) {
    const int from = plan_from_key(p.from, plan_board);
    const plan_list_t& cache = plan_cache[0];
    for (int i = 0; i < cache.count && i < plan_list_capacity; ++i) {
        const plan_entry& c = cache.entry[i];
        if (plan_from_key(c.from, start_board) == from && c.to == p.to && c.reason == p.reason &&
            c.score >= p.score)
            return true;
    }
    return false;
}

// The opponent's capture of the piece on t at cur_ply (the maps built): the from square, or 0
// with the reason why there is none.
int choose_capture(int side, int t, sacrifice_reason& reason) {
    const int own = side_index(side);
    const int opp = 1 - own;
    const int enemy_king = cur_piece_list[opponent_king_slot(side)];
    if (is_board_square(enemy_king) && attack_map.full.count(enemy_king, own) != 0) {
        // In check the opponent may only answer the check: the capture must be an evasion.
        gen_evasions(opponent_of(side));
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i)
            if (target_of(list.entry[i].to) == t) return list.entry[i].from;
        reason = sacrifice_reason::evasion_other;
        return 0;
    }
    const int takers = attack_map.full.count(t, opp);
    if (takers == 0) {
        reason = sacrifice_reason::not_attacked;
        return 0;
    }
    for (int i = 0; i < takers; ++i) {
        const int from = attack_map.full.attacker(t, opp, i);
        if (!is_board_square(from)) continue;
        if (is_king(cur_board[from]) && attack_map.full.count(t, own) != 0) {
            reason = sacrifice_reason::king_defended;
            return 0;
        }
        if (pinned_off_line(pin_list[opp], from, t)) continue;
        return from;
    }
    reason = sacrifice_reason::pinned;
    return 0;
}

int sacrifice_worker(int start, int side, int from, int to, sacrifice_verdict& why) {
    const int t = target_of(to);
    const std::uint8_t* start_board = ply_board[start];
    const int piece = start_board[from];
    const int captured = start_board[t];
    why.price =
        is_drop_from(from) ? 2 * hand_value[unpromoted_kind(piece)] : capture_value[piece & 15];
    why.gained = captured ? capture_value[captured & 15] : 0;

    play_above(from, to);
    build_attack_map_raw();

    sacrifice_reason reason = sacrifice_reason::lost;
    const int taker = choose_capture(side, t, reason);
    if (taker == 0) {
        why.reason = reason;
        return 1;
    }
    int capture_to = t;
    if (promotion_status(taker, t, cur_board[taker]) != promo_never) capture_to |= promote_flag;
    why.capture_from = taker;
    why.capture_to = capture_to;
    play_above(taker, capture_to);

    // A mate right after the capture: the piece was bait. The solver stores what it finds in
    // the game's mate-result table while the flag is on; the state scope puts the flag back.
    const int depth = sacrifice_mate_depth(start);
    {
        node_count_scope nodes;
        const std::uint8_t store_was = mate_result_store_on;
        mate_result_store_on = 1;
        const int r = search_tsume_short_for(start, side, 0, depth, 0);
        mate_result_store_on = store_was;
        if (r > 0) {
            why.reason = sacrifice_reason::mate;
            why.mate_length = r;
            return 2;
        }
    }

    // Otherwise a new plan that pays back two thirds of the price.
    refresh_cur_pointers();
    build_attack_map_free();
    count_hands();
    plan_detect_short(side, 0);
    const int need = (2 * why.price) / 3;
    for (int i = 0; i < plan_list.count && i < plan_list_capacity; ++i) {
        const plan_entry& p = plan_list.entry[i];
        if (why.gained + p.score < need) continue;
        if (plan_already_cached(p, cur_board, start_board)) continue;
        why.reason = sacrifice_reason::plan;
        why.plan_index = i;
        return 1;
    }
    why.reason = sacrifice_reason::lost;
    return 0;
}

}  // namespace

int test_piece_sacrifice_why(int side, int from, int to, sacrifice_verdict& why) {
    why = {};
    side = side ? sente : gote;
    refresh_cur_pointers();
    if (!is_side_move(side, from, to)) return why.answer = 0;
    const int start = cur_ply;
    // Two plies for the move and the capture, then the mate search's own depth.
    if (!has_ply_headroom(start + 2, sacrifice_mate_depth(start))) {
        why.reason = sacrifice_reason::no_headroom;
        return why.answer = 1;
    }
    node_ply_scope scope;
    why.answer = sacrifice_worker(start, side, from, to, why);
    return why.answer;
}

int test_piece_sacrifice(int side, int from, int to) {
    sacrifice_verdict why;
    return test_piece_sacrifice_why(side, from, to, why);
}

}  // namespace quendo
