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
#include <cstdint>

#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "search/related_probe.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "tsume/mate_result.h"
#include "tsume/path_keys.h"
#include "tsume/table_key.h"

namespace quendo {

namespace {

// ---- Reading the line ------------------------------------------------------------------------

const search_line_entry& line(int k) {
    return move_into(k);
}
int dest(int k) {
    return target_of(line(k).to);
}
int kind(int k) {
    return kind_of(line(k).piece);
}
bool board_move(int k) {
    return is_board_square(line(k).from) && is_board_move_target(line(k).to);
}
bool drop(int k) {
    return is_drop_from(line(k).from) && is_board_move_target(line(k).to);
}
bool goes_to(int k, int square) {
    return is_board_move_target(line(k).to) && dest(k) == square;
}
// One step forward for the owner of the piece (sente toward rank 1).
int forward(int piece) {
    return is_sente_piece(piece) ? -1 : 1;
}
int square_in_front(int k) {
    return dest(k) + forward(line(k).piece);
}
bool non_capture(int k) {
    return line(k).captured == 0;
}
bool takes_pawn(int k) {
    return line(k).captured != 0 && kind_of(line(k).captured) == kind_pawn;
}
bool non_pawn_takes_pawn(int k) {
    return kind(k) != kind_pawn && takes_pawn(k);
}
// A big piece (bishop, rook or their promoted forms) taking a piece worth less than itself.
bool big_piece_takes_smaller(int k) {
    const int u = unpromoted_kind(line(k).piece);
    if ((u != kind_bishop && u != kind_rook) || line(k).captured == 0) return false;
    return capture_value[kind_of(line(k).captured)] < capture_value[kind(k)];
}
bool pawn_push(int k) {
    return board_move(k) && kind(k) == kind_pawn && non_capture(k);
}
bool lance_move_taking_at_most_a_pawn(int k) {
    return board_move(k) && kind(k) == kind_lance && (non_capture(k) || takes_pawn(k));
}
bool quiet_knight_move(int k) {
    return board_move(k) && kind(k) == kind_knight && non_capture(k);
}
// The first occupied square ahead of the lance that move k brought to its square, on the
// board of ply k; 0 when the file ends first.
int first_piece_ahead_of_lance(int k) {
    const int step = forward(line(k).piece);
    for (int s = dest(k) + step; is_board_square(s); s += step)
        if (is_piece(ply_board[k][s])) return s;
    return 0;
}
// Move k started from one of the two squares the knight of move j attacks.
bool starts_from_knight_target(int k, int j) {
    if (!board_move(k)) return false;
    const int ahead = dest(j) + 2 * forward(line(j).piece);
    for (int s : {ahead - 10, ahead + 10})
        if (is_board_square(s) && line(k).from == s) return true;
    return false;
}

// ---- The related position --------------------------------------------------------------------

// Moves 1..last of the line are left out; `move4_from` (0: none) replaces move 4's origin.
void build_key(int last_left_out, int move4_from = 0) {
    related_key = search_root_key;
    for (int k = last_left_out + 1; k <= cur_ply; ++k) {
        const search_line_entry& m = line(k);
        if (k == 4 && move4_from) {
            // The piece of move 4 never left its origin in the related position: it makes
            // move 4 from there, still as the piece it was before move 2 (move 2 may have
            // promoted it).
            const int mover = side_index(owner_of(m.piece));
            const int piece = line(2).piece;
            related_key_xor(mover, piece, move4_from, 0);
            if (m.captured) related_key_xor(side_index(owner_of(m.captured)), m.captured, dest(4), 0);
            related_key_xor(mover, promotes(m.to) ? promote_code(piece) : piece, dest(4), 0);
            continue;
        }
        related_key_apply(m.from, m.to, m.piece, m.captured);
    }
}

// The side's hand tally, recounted for the probe and put back when the probe ends; undo()
// takes one piece of a kind off it, as the related position lacks that piece.
class probe_hand {
  public:
    explicit probe_hand(int side) : side_(side), index_(side_index(side)) {
        for (int i = 0; i < 16; ++i) saved_[i] = hand_tally[index_][i];
        count_hand(side);
    }
    ~probe_hand() {
        for (int i = 0; i < 16; ++i) hand_tally[index_][i] = saved_[i];
    }
    probe_hand(const probe_hand&) = delete;
    probe_hand& operator=(const probe_hand&) = delete;

    void undo(int kind) {
        if (kind < kind_pawn || kind > kind_rook || hand_count(index_, kind) == 0) return;
        --hand_tally[index_][0];
        --hand_tally[index_][2 * kind];
    }
    int count(int kind) const { return hand_count(index_, kind); }
    hand_word word() const {
        hand_word h = 0;
        for (int k = kind_pawn; k <= kind_rook; ++k) h = hand_word_with(h, k, count(k));
        return h;
    }
    int side() const { return side_; }

  private:
    int side_;
    int index_;
    std::uint8_t saved_[16];
};

// A stored move made playable here: a stored drop kind becomes the side's hand slot of that
// kind, and only while the (undone) hand still holds one; 0 when it cannot be.
bool playable(const probe_hand& hand, int from, int to, move_pair& out) {
    if (from <= 10 && is_board_move_target(to)) {
        if (from < kind_pawn || from > kind_rook || hand.count(from) == 0) return false;
        from = tsume_find_hand_slot(hand.side(), from);
    }
    if (check_move(from, to, hand.side()) != move_legal) return false;
    out = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return true;
}

// The stored move, or, when it is illegal and starts where the piece of move `retry` stood,
// the same move from that piece's present square (without the promotion when that move
// promoted it).
bool playable_or_followed(const probe_hand& hand, int from, int to, int retry, move_pair& out) {
    if (playable(hand, from, to, out)) return true;
    if (!retry) return false;
    const search_line_entry& r = line(retry);
    if (!is_board_square(r.from) || from != r.from || !is_board_move_target(r.to)) return false;
    return playable(hand, dest(retry), promotes(r.to) ? target_of(to) : to, out);
}

// A pass stored in the transposition table.
bool stored_pass(const tt_entry& e) {
    return e.from == 1 && e.to == 0;
}

// The two-exchange member's probe over the current related key: 1 a legal TT move, 2 a legal
// mate-table move, 0 nothing, -1 nothing and no mate-table entry either (a further try may
// follow).
int probe_tt_then_mate(const probe_hand& hand, move_pair& out) {
    if (const tt_entry* e = tt_probe_related(hand.side())) {
        if (stored_pass(*e) && (cur_ply & 1) == 0) {
            out = {1, 0};
            return 1;
        }
        if (e->from != 0 && playable(hand, e->from, e->to, out)) return 1;
    }
    const table_key key{related_key.stored, related_key.index};
    const mate_result_entry* m =
        mate_result_probe_related_at(key, hand.side() == sente, hand.word());
    if (!m) return -1;
    return playable(hand, m->from, m->to, out) ? 2 : 0;
}

}  // namespace

int related_probe_exchange(int side, move_pair& out) {
    if (cur_ply < 3) return 0;
    const bool pair_taken = goes_to(2, dest(1)) && !goes_to(3, dest(1)) &&
                            (non_capture(1) || non_pawn_takes_pawn(1) || big_piece_takes_smaller(1));
    const bool pawn_stepped_past = pawn_push(1) && board_move(2) && line(2).from == square_in_front(1);
    const bool lance_blocked =
        lance_move_taking_at_most_a_pawn(1) &&
        ((board_move(2) && line(2).from == first_piece_ahead_of_lance(1)) ||
         (drop(2) && kind(2) == kind_pawn && dest(2) == square_in_front(1)));
    const bool knight_target_left = quiet_knight_move(1) && starts_from_knight_target(2, 1);
    if (!pair_taken && !pawn_stepped_past && !lance_blocked && !knight_target_left) return 0;

    // A dropped piece taken at once, and the taker moving on to move 3's square: in the
    // related position the taker makes that move from where it stood before move 2.
    const bool taker_moves_on = drop(1) && goes_to(2, dest(1)) && cur_ply >= 4 &&
                                line(4).from == dest(2) && goes_to(4, dest(3)) && board_move(2);
    build_key(2, taker_moves_on ? line(2).from : 0);

    probe_hand hand(side);
    if (drop(1)) hand.undo(kind(1));

    const tt_entry* e = tt_probe_related(side);
    if (!e || e->from == 0) return 0;
    if (stored_pass(*e)) {
        out = {1, 0};
        return 1;
    }
    return playable_or_followed(hand, e->from, e->to, 2, out) ? 1 : 0;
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
            at_once = goes_to(4, dest(1)) || (kind(3) == kind_lance && drop(4) &&
                                              kind(4) == kind_pawn && dest(4) == square_in_front(3));
            if (!at_once) return 0;
        }
    } else if (pawn_push(1) && board_move(2) && line(2).from == square_in_front(1)) {
        first_pair = true;
    } else if (lance_move_taking_at_most_a_pawn(1)) {
        first_pair = true;
        at_once = kind(2) == kind_pawn && is_board_move_target(line(2).to) &&
                  goes_to(3, dest(2)) && goes_to(4, dest(2));
    }
    if (!first_pair) return 0;
    if (!at_once) {
        const bool second_pair =
            goes_to(4, dest(3)) && (non_capture(3) || non_pawn_takes_pawn(3));
        if (!second_pair) return 0;
    }

    probe_hand hand(side);
    if (cur_ply & 1) {
        if (drop(1)) hand.undo(kind(1));
        if (drop(3)) hand.undo(kind(3));
    }
    build_key(4);
    const int r = probe_tt_then_mate(hand, out);
    if (r >= 0) return r;
    if (cur_ply < 5) return 0;
    build_key(5);
    const int second = probe_tt_then_mate(hand, out);
    return second > 0 ? second : 0;
}

}  // namespace quendo
