// The game position (ply 0) goes one move forward or back only through these two, so that the
// side to move, the move number and the game's key records always follow its board. The
// record's stepping and readers, the game flow, the board view and the mate solver's
// solution writer all play their moves here.
#pragma once

namespace quendo {

// Plays the move (from: a square or a hand slot; to: the target, + 0x80 to promote) on ply 0:
// makes it, gives the turn to the other side, counts the move and stores the key of the new
// position in the game's key records (store_move_hash). A to byte of 10 or less (a result)
// changes no square but is still counted. Trusts the move; cur_ply is left as it was.
void advance_game_position(int from, int to);

// The other half, after the board of ply 0 was put back by one move (unmake_move, or the
// record's own exact undo): the turn goes back and the move is no longer counted.
void retreat_game_position();

}  // namespace quendo
