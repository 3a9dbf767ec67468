// The steps the related-position probes of the search line share: reading the line's moves,
// building the related key without some of them, the side's hand in the related position,
// the table probes at that key, and making a stored move a legal move of the current ply
// (following a piece that has moved since where a member allows it).
//
// Moves are numbered from 1 at ply 0: move k is the one that led to ply k (move_into(k)), so
// the line of the node at cur_ply is moves 1..cur_ply. The related key starts from the key of
// ply 0 the transposition table and the node hash were set up with (search_root_key).
#pragma once

#include <cstdint>

#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/node_state.h"
#include "search/tt.h"
#include "tsume/mate_result.h"
#include "tsume/table_key.h"

namespace quendo {

// ---- The line's moves ---------------------------------------------------------------------------

// The search line's move of that number (from 1). Inline: the members read the line's moves
// one field at a time.
inline const search_line_entry& related_line_move(int move_number) {
    return move_into(move_number);
}

// Bit k stands for move k in a set of moves left out.
constexpr unsigned line_moves(int first, int last) {
    unsigned bits = 0;
    for (int k = first; k <= last; ++k) bits |= 1u << k;
    return bits;
}

// The one-field tests of a move below are inline for the same reason.
// A check: the move's tag is tag_check, with or without the weak bit (a sacrificing check
// still checks).
inline bool line_is_check(int move_number) {
    const int tag = related_line_move(move_number).tag;
    return !tag_is_pattern_first(tag) && (tag & ~tag_weak) == tag_check;
}
// The move took a piece.
inline bool line_is_capture(int move_number) {
    return related_line_move(move_number).captured != 0;
}
// The move was a drop from the hand.
inline bool line_is_drop(int move_number) {
    return is_drop_from(related_line_move(move_number).from);
}
// The moving piece's kind with promotion (kind_of of the code before the move).
inline int line_kind(int move_number) {
    return kind_of(related_line_move(move_number).piece);
}
// The two moves went to the same square.
inline bool line_same_target(int first_move, int second_move) {
    return target_of(related_line_move(first_move).to) ==
           target_of(related_line_move(second_move).to);
}
// Move start_move started from the square move target_move went to.
bool line_starts_at_target(int start_move, int target_move);
// A board move of an unpromoted pawn that took nothing.
inline bool line_is_pawn_push(int move_number) {
    return line_kind(move_number) == kind_pawn && !line_is_drop(move_number) &&
           !line_is_capture(move_number);
}
// A move that took nothing, or a piece other than an unpromoted pawn taking an unpromoted pawn.
inline bool line_quiet_or_takes_pawn(int move_number) {
    const search_line_entry& m = related_line_move(move_number);
    if (!m.captured) return true;
    return kind_of(m.piece) != kind_pawn && kind_of(m.captured) == kind_pawn;
}
// The square directly in front of the move's destination as its mover sees it (0 off the board).
int line_square_in_front(int move_number);
// One of the two squares an unpromoted knight standing on the move's destination attacks.
bool line_knight_attacks(int move_number, int square);
// The first piece's square in front of the piece the move brought to its destination, along
// the mover's forward file, at ply move_number (0 when the file runs off the board first).
int line_first_piece_in_front(int move_number);

// ---- The related key ----------------------------------------------------------------------------

// What a member leaves out of the line: bit k for move k. A member may apply one kept move
// from another move's origin (the piece the left-out moves took back still stands there in
// the related position): moved_move (0 none) is applied from origin_move's origin.
struct related_line_shape {
    unsigned left_out = 0;
    int moved_move = 0;
    int origin_move = 0;
};

// related_key = search_root_key with moves 1..cur_ply applied, except the left-out ones.
void build_line_related_key(const related_line_shape& shape);

// ---- The side's hand in the related position ----------------------------------------------------

// The hand counted from the hand slots of cur_ply (hand_tally is left as it was), with kinds
// taken back where a member undoes a left-out move's effect on it.
struct related_hand {
    int count[8] = {};

    // One piece of the kind less, only while there is one (kinds 1..7; others are ignored).
    void undo(int kind);
    packed_hand packed() const;
    hand_word word() const;
};
related_hand related_hand_recount(int side);

// ---- The table probes at the related key --------------------------------------------------------

// The transposition-table entry at related_key for the side. Only the key is compared: the
// side's hand here differs from the related position's whenever a left-out move took a board
// piece, which is what most of the line shapes are about. The related position's hand (recounted,
// with the members' undo) decides instead whether a stored drop can be made.
const tt_entry* related_tt_probe(int side);
// The mate-result entry at related_key for the side attacking; a stored drop needs its kind in
// `hand`.
const mate_result_entry* related_mate_probe(int side, hand_word hand);

// ---- The stored move made a move of cur_ply -----------------------------------------------------

// A stored origin of 10 or below with a destination on the board is a drop of that kind:
// the side's hand slot of that kind, or the kind itself when it holds none (which check_move
// then refuses).
int related_stored_from(int side, int from, int to);

// The move followed when a stored move starts where the piece stood: its origin and its to
// byte (from 0: no retry).
struct related_retry {
    int from = 0;
    int to = 0;
};
// R for a search-line member: move move_number, or none when it is 0.
related_retry line_retry(int move_number);

// 1 with the move in `out` when check_move accepts it for the side at cur_ply; else, when the
// move starts from R's origin on the board, 1 with it started from R's destination instead
// (promotion flag cleared when R promoted) when that is legal; else 0.
int related_accept(int side, int from, int to, const related_retry& retry, move_pair& out);

// How a member reads a transposition-table entry with from 1 and to 0 (a move the table keeps
// without a square): offered as it is with answer 1, or read as any other stored move.
enum class tt_pass_entry { offered, plain };

// A transposition-table entry's move: from 0 gives 0; from 1 with to 0 as `pass` says; else
// the drop translation and related_accept.
int related_tt_answer(int side, const tt_entry& entry, tt_pass_entry pass,
                      const related_retry& retry, move_pair& out);
// A mate-result entry's move: the drop translation and related_accept.
int related_mate_answer(int side, const mate_result_entry& entry, const related_retry& retry,
                        move_pair& out);

// At ply 2 after a drop (move 1 from drop_from to drop_to, move 2 from reply_from to
// reply_to): a found move of the dropped piece onto the square the reply left is no move of
// the related position when the replying piece can simply go back there.
bool related_return_refused(int drop_from, int drop_to, int reply_from, int reply_to,
                            const move_pair& found);

}  // namespace quendo
