// Move-history predicates: from the last few moves (the search line below the current ply,
// the game record before the game position), recognise a candidate that only repeats an
// exchange or undoes what the previous moves did. Each answers 1 when its pattern holds.
//
// Every move is read through history_move, which turns "k plies back from ply L" into the
// search-line entry of ply L - k or, before the game position, record move N + 1 - (k - L)
// (N = cur_move_no, the move that led to ply 0).
#pragma once

#include "position/types.h"

namespace quendo {

// One move of the history in one form: from is a board square, or 100 and above for a drop
// (a hand slot in the line, the record's drop code in the record); to carries 0x80 for a
// promotion; piece is the moving piece code, captured the taken code (0 none).
struct history_entry {
    bool exists = false;
    int from = 0;
    int to = 0;
    int piece = 0;
    int captured = 0;

    bool is_drop() const { return is_drop_from(from); }
    int square() const { return target_of(to); }
    int kind() const { return piece & 0x0F; }
    int captured_kind() const { return captured & 0x0F; }
};

// The move `plies_back` plies (1 = the opponent's last move) back from ply `ply`; exists is false
// for a pass, a result, a move before the record's start or a missing record node.
history_entry history_move(int ply, int plies_back);
// Record move `move_no` (1 = the first move of the game); exists false when there is none.
history_entry record_move(int move_no);

// The side's candidate (from, to) at cur_ply drops again a piece that was just traded: the
// opponent dropped a pawn on d, the side dropped a lance, silver, gold or rook on g, the pawn
// took a piece of that kind on t; the candidate is g -> t.
int hist_futile_drop_cycle(int from, int to);
// Any of the four patterns of a wasted move (a drop traded back, a drop answered by the same
// kind, a recapture by drop, a piece stepping back after a back-and-forth of the opponent).
int hist_wasted_move(int from, int to);
// Record moves only: a drop traded on e, a recapture from l, and the same kind dropped back
// where the first taker came from; the candidate is e -> l.
int hist_redrop_after_capture(int from, int to);
// Record moves only, for the root move (from, to) being searched: five patterns of a move
// that undoes the last exchange of the game.
int hist_futile_root_move(int from, int to);
// Over the last four moves at cur_ply: a drop on X, a piece takes it coming from Y, a drop on
// Z, the same piece takes again coming from X: answers Y, else 0.
int hist_drop_recaptured_twice();
// Beyond ply 1: the side's previous move (no capture) brought the piece now on from, and to is
// where it came from or a square its origin had a candidate move to at that ply.
int hist_same_piece_detour(int from, int to);

}  // namespace quendo
