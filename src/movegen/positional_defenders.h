// Defender moves: quiet moves and drops that add a defender to the side's pieces on its own
// six ranks, first of all to those an enemy bishop or rook is eyeing.
#pragma once

namespace quendo {

// For each of the side's pieces (piece-list slots 5-40, no lance, rook or dragon) on its own
// six ranks, the attack-square generator's moves onto empty squares scoring 50 or more that
// defend it, with priority 0 (outnumbered), 1, 2 (guarded by a major piece) or 3 (eyed by an
// enemy major piece and evenly held), through movlist_add_replace.
void gen_piece_defenders(int side);

}  // namespace quendo
