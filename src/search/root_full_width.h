// The root's full-width pass: at the game position (and one ply deeper from level 4 up) every
// quiet move and drop that survives a set of cheap filters is tried on the board and enters
// the candidate list when it creates a new plan worth at least half of the node's best_gain, or
// a mate threat. The plan generators only propose moves for reasons they recognise; this pass
// catches the quiet moves that set up something none of them looks for.
//
// Not the positional hub's root_full_width (movegen/positional.h), which fills an empty root
// list with every legal move.
//
// The node move selection calls it after the offence generators, with the node's capture
// list (capture_list[0]), its own plan cache (plan_cache[0]) and best_gain set, and the attack
// maps, pin lists and hand tallies of cur_ply current.
#pragma once

namespace quendo {

// At most this many moves are collected and tried per call; collection stops when it is full.
inline constexpr int root_try_capacity = 100;

// Adds the moves through movlist_add_replace (priority = the move's score, capped at 254 by
// the adder). Returns nothing; rebuilds the attack maps and recounts the hands of cur_ply at
// the end, since the tries change them. Does nothing at plies 2 and deeper, nor at ply 1
// below level 4.
void root_full_width_moves(int side);

// The value of one move (from a board square or hand slot, to + 0x80 promotes): 256 when the
// side threatens mate in one after it, else the largest gain of a new capture of a moved
// bishop and of a new plan the move creates (0 when none). Plays the move on the ply above and
// takes it back; cur_ply, the board, the maps of cur_ply and the flags are as they were, apart
// from the search line entry of cur_ply and cur_move, which hold the move tried.
int score_root_move(int side, int from, int to);

// 1 when a lance drop on the square is pointless: the own pawn in front of it is not attacked
// and the file ahead is closed or only half open.
int lance_drop_shape(int side, int square);

}  // namespace quendo
