// The king advance: forward king steps for a king already on its way into the enemy camp,
// with high priorities so the search tries the entry early.
#pragma once

namespace quendo {

// Forward steps of the side's king onto squares the enemy does not attack (movlist_add_replace,
// priority up to 90), at plies 0 to 6 while the entry is not done and the way is not crowded.
void gen_king_advance(int side);
// 1 when the side's king on the square has entered and the enemy has nothing left to stop it.
int king_entry_done(int side, int king_square);
// 1 when the squares ahead of the square are crowded with enemy pieces.
int king_path_crowded(int side, int square);

}  // namespace quendo
