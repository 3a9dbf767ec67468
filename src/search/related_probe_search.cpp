// The related-position probes of the search line that look for a mate or a best move stored
// for the position the line would have reached without a move and its answer (or without a
// check and its escape). Each member tests its shape on the line, builds the related key, and
// offers the stored move when it is legal at the node.
#include "search/related_probe.h"

#include <utility>

#include "search/related_probe_line.h"

namespace quendo {

move_pair related_probe_deep_tt_move;

namespace {

bool odd_ply() {
    return (cur_ply & 1) != 0;
}

// Move k belongs to the line of the node (moves beyond cur_ply are stale entries).
bool on_line(int k) {
    return k >= 1 && k <= cur_ply;
}

// Move b of the line went to move a's destination; false when b is not on the line.
bool goes_to(int b, int a) {
    return on_line(b) && line_same_target(a, b);
}

// Move b of the line started from move a's extra byte read as a square.
bool starts_at_extra(int b, int a) {
    return on_line(b) && related_line_move(b).from == related_line_move(a).extra;
}

bool is_target_drop_tag(int k) {
    return related_line_move(k).tag == tag_target_drop;
}

bool is_bishop_drop(int k) {
    return line_is_drop(k) && line_kind(k) == kind_bishop;
}

// The kind a left-out move took out of (or put into) a hand: the moving piece unpromoted.
int hand_kind_of(int code) {
    return code & 7;
}

// The mate-table answer of the members that read only the mate-result table: the side's hand
// is recounted and compared only for a stored drop.
int mate_only(int side, const related_line_shape& shape, int retry_move, move_pair& out) {
    build_line_related_key(shape);
    const mate_result_entry* e = related_mate_probe(side, related_hand_recount(side).word());
    if (!e) return 0;
    return related_mate_answer(side, *e, line_retry(retry_move), out);
}

// Move 1 to an empty square and move 2 taking the piece there, move 3 somewhere else: the
// exchange the mate members leave out.
bool exchange_then_elsewhere() {
    return !line_is_capture(1) && goes_to(2, 1) && !goes_to(3, 1);
}

// Pair 3-4 (first = 3) or 5-6 (first = 5) of related_probe_pairs: 1 left out, 0 kept, -1 the
// probe gives nothing.
int pairs_left_out(int first) {
    const int second = first + 1;
    if (line_is_check(first)) return 1;
    if (first == 5) {
        if (is_bishop_drop(first)) return 1;
        return !line_is_capture(first) && goes_to(second, first) && !goes_to(second + 1, first);
    }
    if (!line_is_capture(first) && goes_to(second, first))
        return goes_to(second + 1, first) ? -1 : 1;
    if (line_is_pawn_push(first) && line_square_in_front(first) != 0 &&
        related_line_move(second).from == line_square_in_front(first))
        return 1;
    if (line_kind(first) == kind_knight && !line_is_drop(first) && !line_is_capture(first) &&
        line_knight_attacks(first, related_line_move(second).from))
        return 1;
    return is_bishop_drop(first) ? 1 : 0;
}

// Pair 4-5 or 6-7 of related_probe_pairs_first: a check, or a move answered on its square
// (and not again by the next move) that took nothing or only a pawn.
bool pair_first_later(int first) {
    const int second = first + 1;
    if (line_is_check(first)) return true;
    return goes_to(second, first) && !goes_to(second + 1, first) && line_quiet_or_takes_pawn(first);
}

}  // namespace

int related_mate_probe_first(int side, move_pair& out) {
    if (!odd_ply() || line_is_check(1)) return 0;
    return mate_only(side, {line_moves(1, 1)}, 0, out);
}

int related_mate_probe_second(int side, move_pair& out) {
    if (odd_ply() || cur_ply < 2) return 0;
    if (line_is_check(2) || line_same_target(1, 2)) return 0;
    move_pair found;
    if (!mate_only(side, {line_moves(2, 2)}, 0, found)) return 0;
    if (cur_ply == 2) {
        const search_line_entry& m1 = related_line_move(1);
        const search_line_entry& m2 = related_line_move(2);
        if (related_return_refused(m1.from, m1.to, m2.from, m2.to, found)) return 0;
    }
    out = found;
    return 1;
}

int related_mate_probe_exchange(int side, move_pair& out) {
    if (!odd_ply() || cur_ply < 3) return 0;
    if (!exchange_then_elsewhere() || line_is_check(3)) return 0;
    return mate_only(side, {line_moves(1, 2)}, 2, out);
}

int related_mate_probe_exchange3(int side, move_pair& out) {
    if (!odd_ply() || cur_ply < 3) return 0;
    if (!line_is_check(1) || !exchange_then_elsewhere() || line_is_check(3)) return 0;
    return mate_only(side, {line_moves(1, 3)}, 2, out);
}

int related_probe_deep_moves(int side, move_pair& tt_move, move_pair& mate_move) {
    if (!odd_ply() || cur_ply < 5) return 0;
    if (!exchange_then_elsewhere() || !line_is_check(3)) return 0;
    build_line_related_key({line_moves(1, 4)});
    // The piece move 1 brought is back where it stood and out of the hand that took it.
    related_hand hand = related_hand_recount(side);
    hand.undo(hand_kind_of(ply_board[0][related_line_move(1).from]));
    int answer = 0;
    if (const tt_entry* e = related_tt_probe(side))
        if (related_tt_answer(side, *e, tt_pass_entry::offered, {}, tt_move)) answer |= 1;
    if (const mate_result_entry* e = related_mate_probe(side, hand.word()))
        if (related_mate_answer(side, *e, {}, mate_move)) answer |= 2;
    return answer;
}

int related_probe_deep(int side, move_pair& out) {
    move_pair tt_move, mate_move;
    const int answer = related_probe_deep_moves(side, tt_move, mate_move);
    if (answer & 1) out = related_probe_deep_tt_move = tt_move;
    if (answer & 2) out = mate_move;
    return answer;
}

int related_probe_pairs(int side, move_pair& out) {
    if (cur_ply < 4) return 0;
    const int pair34 = pairs_left_out(3);
    if (pair34 < 0) return 0;
    const int pair56 = cur_ply >= 7 ? pairs_left_out(5) : 0;
    if (!pair34 && !pair56) return 0;
    unsigned left_out = 0;
    if (pair34) left_out |= line_moves(3, 4);
    if (pair56) left_out |= line_moves(5, 6);
    build_line_related_key({left_out});
    const related_hand hand = related_hand_recount(side);
    const related_retry retry = line_retry(pair34 ? 4 : 6);
    if (const tt_entry* e = related_tt_probe(side)) {
        if (related_tt_answer(side, *e, tt_pass_entry::offered, retry, out)) return 1;
        // A stale table move: only a left-out check and answer send the probe on to the mates.
        if (!pair34) return 0;
    }
    const mate_result_entry* m = related_mate_probe(side, hand.word());
    return m ? related_mate_answer(side, *m, retry, out) : 0;
}

int related_probe_pairs_first(int side, move_pair& out) {
    if (cur_ply < 3) return 0;
    bool pair23 = false;
    if (line_is_check(2)) {
        pair23 = true;
    } else if (!line_is_capture(2) && goes_to(3, 2)) {
        if (goes_to(4, 2)) return 0;
        pair23 = true;
    } else if (line_is_pawn_push(2) && line_square_in_front(2) != 0 &&
               related_line_move(3).from == line_square_in_front(2)) {
        pair23 = true;
    } else if (is_target_drop_tag(2) && starts_at_extra(3, 2)) {
        pair23 = true;
    }
    bool pair45 = false;
    if (cur_ply >= 5)
        pair45 = pair_first_later(4) || (is_target_drop_tag(4) && starts_at_extra(5, 4));
    const bool pair67 = !pair45 && cur_ply >= 7 && pair_first_later(6);
    if (!pair23 && !pair45 && !pair67) return 0;

    // Only the transposition table is asked, which keeps no hand to compare: the related
    // position's hand is not needed. The table answer reads the board of cur_ply.
    refresh_cur_pointers();
    unsigned left_out = 0;
    int retry_move = 0;
    for (auto [left, first] : {std::pair{pair23, 2}, std::pair{pair45, 4}, std::pair{pair67, 6}}) {
        if (!left) continue;
        left_out |= line_moves(first, first + 1);
        if (!retry_move) retry_move = first + 1;
    }
    build_line_related_key({left_out});
    const tt_entry* e = related_tt_probe(side);
    if (!e) return 0;
    return related_tt_answer(side, *e, tt_pass_entry::plain, line_retry(retry_move), out);
}

}  // namespace quendo
