// The two exchange members of the search-line related probes. Both look for a move and its
// answer that cancel out (a piece moved to a square and taken there, a pawn pushed and the
// piece in front of it stepping away, a lance or knight move and the piece it hit moving
// off) and ask the tables what was best in the position without that pair:
//
// - related_probe_exchange leaves out moves 1 and 2 and asks the transposition table;
// - related_probe_two_exchanges leaves out two such pairs (moves 1 to 4), asks the
//   transposition table and then the mate-result table, and tries once more without move 5
//   when neither offers anything.
//
// Move k is the move that led to ply k (move_into(k)); the related key starts from the key
// of ply 0 (search_root_key) and takes every kept move of the line up to cur_ply.
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"
#include "search/related_probe.h"
#include "search/related_probe_line.h"
#include "search/tt.h"
#include "tsume/mate_result.h"

namespace quendo {

namespace {

// ---- Reading the line ------------------------------------------------------------------------
// Move k is related_line_move(k). A pass or any other move without a board target goes
// nowhere: it never "goes to" a square, so two passes are no exchange.

const search_line_entry& line(int k) {
    return related_line_move(k);
}
int dest(int k) {
    return target_of(line(k).to);
}
bool board_move(int k) {
    return is_board_square(line(k).from) && is_board_move_target(line(k).to);
}
bool drop(int k) {
    return line_is_drop(k) && is_board_move_target(line(k).to);
}
bool goes_to(int k, int square) {
    return is_board_move_target(line(k).to) && dest(k) == square;
}
bool non_capture(int k) {
    return !line_is_capture(k);
}
// A big piece (bishop, rook or their promoted forms) taking a piece worth less than itself.
bool big_piece_takes_smaller(int k) {
    const int u = unpromoted_kind(line(k).piece);
    if ((u != kind_bishop && u != kind_rook) || !line_is_capture(k)) return false;
    return capture_value[kind_of(line(k).captured)] < capture_value[line_kind(k)];
}
bool lance_move_taking_at_most_a_pawn(int k) {
    const int taken = line(k).captured;
    return board_move(k) && line_kind(k) == kind_lance &&
           (taken == 0 || kind_of(taken) == kind_pawn);
}
bool quiet_knight_move(int k) {
    return board_move(k) && line_kind(k) == kind_knight && non_capture(k);
}
// Move k is a board move starting from the square in front of move j's piece.
bool starts_in_front_of(int k, int j) {
    const int front = line_square_in_front(j);
    return board_move(k) && front && line(k).from == front;
}
bool pawn_dropped_in_front_of(int k, int j) {
    const int front = line_square_in_front(j);
    return drop(k) && line_kind(k) == kind_pawn && front && dest(k) == front;
}

bool drop_in_hand(const related_hand& hand, const tt_entry& e) {
    const bool is_drop = e.from <= 10 && is_board_move_target(e.to);
    return !is_drop || (e.from >= kind_pawn && e.from <= kind_rook && hand.count[e.from] > 0);
}

// The two-exchange member's probe over the current related key: 1 a legal TT move, 2 a legal
// mate-table move, 0 nothing, -1 nothing and no mate-table entry either (a further try may
// follow). A TT pass counts only at even plies.
int probe_tt_then_mate(int side, const related_hand& hand, move_pair& out) {
    const tt_pass_entry pass = (cur_ply & 1) ? tt_pass_entry::plain : tt_pass_entry::offered;
    if (const tt_entry* e = related_tt_probe(side))
        if (drop_in_hand(hand, *e) && related_tt_answer(side, *e, pass, {}, out)) return 1;
    const mate_result_entry* m = related_mate_probe(side, hand.word());
    if (!m) return -1;
    return related_mate_answer(side, *m, {}, out) ? 2 : 0;
}

}  // namespace

int related_probe_exchange(int side, move_pair& out) {
    if (cur_ply < 3) return 0;
    const bool pair_taken = goes_to(2, dest(1)) && !goes_to(3, dest(1)) &&
                            (line_quiet_or_takes_pawn(1) || big_piece_takes_smaller(1));
    const bool pawn_stepped_past = line_is_pawn_push(1) && starts_in_front_of(2, 1);
    const bool lance_blocked = lance_move_taking_at_most_a_pawn(1) &&
                               ((board_move(2) && line(2).from == line_first_piece_in_front(1)) ||
                                pawn_dropped_in_front_of(2, 1));
    const bool knight_target_left =
        quiet_knight_move(1) && board_move(2) && line_knight_attacks(1, line(2).from);
    if (!pair_taken && !pawn_stepped_past && !lance_blocked && !knight_target_left) return 0;

    // A dropped piece taken at once, and the taker moving on to move 3's square: in the
    // related position the taker makes that move from where it stood before move 2.
    related_line_shape shape{line_moves(1, 2)};
    if (drop(1) && goes_to(2, dest(1)) && board_move(2) && cur_ply >= 4 &&
        line(4).from == dest(2) && goes_to(4, dest(3))) {
        shape.moved_move = 4;
        shape.origin_move = 2;
    }
    build_line_related_key(shape);

    related_hand hand = related_hand_recount(side);
    if (drop(1)) hand.undo(unpromoted_kind(line(1).piece));
    const tt_entry* e = related_tt_probe(side);
    if (!e || !drop_in_hand(hand, *e)) return 0;
    return related_tt_answer(side, *e, tt_pass_entry::offered, line_retry(2), out);
}

int related_probe_two_exchanges(int side, move_pair& out) {
    if (cur_ply < 4) return 0;
    bool first_pair = false;
    bool at_once = false;
    if (non_capture(1) && goes_to(2, dest(1))) {
        first_pair = true;
        if (goes_to(3, dest(1))) {
            // A third move to the same square: only a fourth one there too, or a pawn dropped
            // in front of a lance that took there, closes the exchange.
            at_once = goes_to(4, dest(1)) ||
                      (line_kind(3) == kind_lance && pawn_dropped_in_front_of(4, 3));
            if (!at_once) return 0;
        }
    } else if (line_is_pawn_push(1) && starts_in_front_of(2, 1)) {
        first_pair = true;
    } else if (lance_move_taking_at_most_a_pawn(1)) {
        first_pair = true;
        at_once = line_kind(2) == kind_pawn && is_board_move_target(line(2).to) &&
                  goes_to(3, dest(2)) && goes_to(4, dest(2));
    }
    if (!first_pair) return 0;
    if (!at_once && !(goes_to(4, dest(3)) && line_quiet_or_takes_pawn(3))) return 0;

    // At odd plies the side to move took the pieces dropped by moves 1 and 3: the related
    // position never gave them to it.
    related_hand hand = related_hand_recount(side);
    if (cur_ply & 1) {
        if (drop(1)) hand.undo(unpromoted_kind(line(1).piece));
        if (drop(3)) hand.undo(unpromoted_kind(line(3).piece));
    }
    build_line_related_key({line_moves(1, 4)});
    const int first = probe_tt_then_mate(side, hand, out);
    if (first >= 0) return first;
    if (cur_ply < 5) return 0;
    build_line_related_key({line_moves(1, 5)});
    const int second = probe_tt_then_mate(side, hand, out);
    return second > 0 ? second : 0;
}

}  // namespace quendo
