// Board-editing primitives on ply 0: clearing, the mate-problem start, turning the board
// round, changing and removing single pieces, giving gote the piece box, and listing the box.
#pragma once

namespace quendo {

// Every non-king piece in the piece box goes into gote's hand (the mate-problem convention).
void fill_gote_hand();
// Turns the game position round: squares mirrored with their sides flipped, hands change
// owner, the other side to move.
void edit_swap_sides();
// The mate-problem start: gote's king on 51, every other piece but sente's king in gote's
// hand, sente to move.
void edit_tsume_start();
// Empties board and hands: every piece into the piece box.
void edit_clear_board();
// Cycles the piece on the square: unpromoted, promoted, the other side's unpromoted, its
// promoted; golds and kings only change side, and a king flip that would give both kings one
// colour is refused. 1 when it changed, 0 when refused, empty or not a board square.
int edit_cycle_piece(int square);
// Takes the piece on the square into the piece box; nothing for an empty square.
void edit_remove_piece(int square);

struct piece_box_entry {
    int kind = 0;
    int slot = 0;
};
// For each kind from the king down to the pawn with a piece in the box, the kind and the
// lowest such slot, packed from the front; the rest stay (0, 0).
void list_piece_box(piece_box_entry out[8]);

}  // namespace quendo
