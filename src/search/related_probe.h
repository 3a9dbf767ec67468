// The related-position probes of the mate searches. A mate found a few moves ago often still
// works after moves that did not touch it (a check and its answer, a move and the capture of
// the piece moved). A probe rebuilds the key of the position the current line would have
// reached without some of its early moves, asks the mate-result table for the mate stored
// there, and offers its move when it is legal here.
//
// Moves are numbered from 1 at ply 0: move k is the one that led to ply k, kept in
// tsume_line[k - 1], and the positions of the line are the plies 0..cur_ply of the stack.
#pragma once

#include "position/position_stack.h"
#include "position/zobrist.h"

namespace quendo {

// The key of ply 0 the probes start from, and the key they build (read by the mate-result
// probe for related positions).
extern zobrist_words related_root_key;
extern zobrist_words related_key;

// Sets related_root_key from the board of ply 0 (the key of cur_ply is left as it is).
void related_probe_set_root();

// One move applied to related_key: the piece leaves a board origin (a drop leaves nothing),
// a taken piece leaves the target with its own side, the piece (promoted when to carries
// 0x80) arrives. A to of 10 or below changes nothing.
void related_key_apply(int from, int to, int piece, int taken);
// The terms related_key_apply xors in for the move, as one pair of words.
zobrist_words related_move_terms(int from, int to, int piece, int taken);
// XORs the entries of code (side index 1 sente, 0 gote) at the two squares that lie on the
// board.
void related_key_xor(int side_index, int code, int square1, int square2);

// Each member: 1 with the stored mating move of the related position in `out` when
// check_move accepts it for `side` at cur_ply, else 0. The related position leaves out:
int related_mate_probe_skip1(int side, move_pair& out);         // move 1 (odd plies)
int related_mate_probe_skip2(int side, move_pair& out);         // moves 1 and 2
int related_mate_probe_skip3(int side, move_pair& out);         // moves 1 to 3 (odd plies)
int related_mate_probe_skip4(int side, move_pair& out);         // moves 1 to 4
int related_mate_probe_skip6(int side, move_pair& out);         // moves 1 to 6
int related_mate_probe_skip_reply(int side, move_pair& out);    // moves 2 and 3 (odd plies)
int related_mate_probe_skip_defence(int side, move_pair& out);  // move 2 (even plies)

// The members the node search asks, over the search line (move k is move_into(k)). Each
// answers 0 when it offers nothing, else 1 with a move legal for `side` at cur_ply in `out`
// (the two marked "mask" answer bit 1 for a transposition-table move, bit 2 for a mate-table
// move). Table: transposition table (TT) or mate-result table (mate).
int related_probe_exchange(int side, move_pair& out);        // TT; moves 1 and 2
int related_mate_probe_exchange(int side, move_pair& out);   // mate; moves 1 and 2 (odd plies)
int related_mate_probe_first(int side, move_pair& out);      // mate; move 1 (odd plies)
int related_mate_probe_exchange3(int side, move_pair& out);  // mate; moves 1 to 3 (odd plies)
int related_mate_probe_second(int side, move_pair& out);     // mate; move 2 (even plies)
int related_probe_deep(int side, move_pair& out);            // TT and mate, mask; moves 1 to 4
int related_probe_two_exchanges(int side, move_pair& out);   // TT then mate, 1 or 2; 1 to 4 (5)
int related_probe_pairs(int side, move_pair& out);           // TT then mate; 3-4 and/or 5-6
int related_probe_pairs_first(int side, move_pair& out);     // TT; 2-3 and/or 4-5 or 6-7

// related_probe_deep can offer two moves: `out` holds the mate-table move when bit 2 is set,
// else the TT move; the TT move of an answer with bit 1 is also kept here.
extern move_pair related_probe_deep_tt_move;
// The same probe with both moves apart: bit 1 with tt_move, bit 2 with mate_move.
int related_probe_deep_moves(int side, move_pair& tt_move, move_pair& mate_move);

}  // namespace quendo
