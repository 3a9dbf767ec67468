// Plans that bring the examined side's rooks, still outside the enemy camp, into it: up the
// file past an undefended pawn, sideways onto a file with a free way forward, or by moving an
// own piece that blocks the file (reasons 77, 108 and 128).
//
// Every rule reads the current ply (board, free attack map, hand tallies) for the side of
// plan_context, which plan_setup_side filled, and adds through plan_add. Squares are board
// squares; quick and near are 0 or 1.
#pragma once

namespace quendo {

// For each own rook or dragon outside the enemy camp: the lance battery, and for a rook whose
// way forward is blocked or watched the side and file entries.
void plan_rook_advance_hub(int quick);
// A lance behind the rook on the enemy king's file (or next to it): the rook takes the
// undefended piece in front when the way beyond is watched by the king alone.
void plan_lance_rook_battery(int rook);
// The rook takes the undefended pawn in front of it when the way beyond is free; an own piece
// in front is moved out of the way.
void plan_rook_file_entry(int quick, int rook);
// The rook steps sideways (step -10 or +10) onto a file whose way forward is free.
void plan_rook_side_entry(int quick, int rook, int step);
// Moves of the own piece on blocker that blocks the rook's file, when the way beyond it is free.
void rook_file_piece_step(int quick, int blocker);
// Up to three moves of the own piece to squares the side holds (near 1: every target but the
// square behind; near 0: targets off the piece's file).
void plan_front_piece_escape(int piece, int near);

}  // namespace quendo
