// Evasion generation: every answer to a check as candidate moves of the ply's list (king
// moves, captures of the checker, interpositions by board moves and drops), each with a
// priority. The search node's variant prunes interpositions that are rarely worth searching.
#pragma once

namespace quendo {

// Set by a solver around its own call of gen_evasions when it keeps hand_tally current itself
// (gen_evasions then does not recount the hands).
extern int evasion_keep_tallies;

// Rebuilds the attack maps, empties the ply's list, adds all evasions, filters and sorts;
// returns the count.
int gen_evasions(int side);
// The search node's variant: no map rebuild and no emptying; castle-aware king moves and
// pruned interpositions; filters and sorts; returns the count.
int gen_evasions_node(int side, int king_square);
// Adds the king's safe moves with base priority b; returns their number.
int gen_king_escapes(int king_square, int base, int side);
// The same, considering only the castle exit when castle_exit names one.
int gen_king_escapes_node(int king_square, int base, int side);
// The one king move worth considering out of a corner castle whose exit holds a lone,
// undefended attacker, or 0.
int castle_exit(int side, int king_square);
// Adds interpositions between the king and the checker; node_flag set prunes them as the
// search node does.
void gen_interpositions(int king_square, int base, int side, int checker, int node_flag);

}  // namespace quendo
