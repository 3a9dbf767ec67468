// The target generators: small generators that answer one concrete threat of the opponent's
// capture_list against one of the side's pieces. The node's target loop calls them per
// threat with A (the attacker's square), T (the threatened square), S (four times the
// threat's net gain as the search adjusts it), the side to move and, where a generator takes
// it, index: the 1-based position of the threat in the opponent's capture_list.
//
// Everything reads cur_ply's board, piece list, hand tallies, both attack maps and pin lists,
// which the caller keeps current; candidates go into cur_ply's movlist through the adders.
// T is the side's threatened piece or, for a promotion threat, the empty square the attacker
// reaches and may promote on. A threat that has gone stale (T holds an enemy piece, or is
// empty while the attacker no longer reaches it with a promotion; A no longer holds an enemy
// piece; the side's king is off the board) adds nothing: every generator first asks
// target::threat_is_current.
#pragma once

#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

// 1 when game_stage is 2 or more and the square holds an unpromoted lance or knight far from
// the enemy king (more than 4) that stands either at least 4 ranks behind its own king or in
// its owner's three back ranks more than 4 files away from its own king: a piece the side may
// give up rather than spend moves on.
int is_expendable_lance_knight(int square);

// Takes the attackers of T; 1 when the threatened piece itself takes an attacker cleanly.
// Raises threat_max.
int gen_target_exchange(int target, int priority, int side);
// Counter-drops near T's destinations, captures by the pieces T protects and counter-threats
// by cheaper protected pieces; returns the number of candidates added.
int gen_counter_capture(int attacker, int target, int priority, int side);
// Pawn drops guarded by the threatened knight or silver that attack an enemy piece.
void gen_guarded_pawn_strike(int attacker, int target, int priority, int side);
// Moves of the threatened piece; returns the number of full escapes.
int gen_target_escape(int attacker, int target, int priority, int side, int index);
// Moves and drops that defend T, pieces behind its defenders and behind the attacker; returns
// the number of candidates added.
int gen_target_guard(int attacker, int target, int priority, int side, int index);

// ---- Helpers shared by the family -------------------------------------------------------------

namespace target {

// capture_value of the piece code's kind (0 for empty).
inline int value(int code) {
    return is_piece(code) ? capture_value[code & 0x0F] : 0;
}
// The board byte of cur_ply at the square; 0 for anything that is not a board square.
inline int piece_at(int square) {
    return is_board_square(square) ? ply_board[cur_ply][square] : 0;
}
// The kind with its promotion (1..15), 0 for empty squares and off-board indexes.
inline int kind_at(int square) {
    const int code = piece_at(square);
    return is_piece(code) ? kind_of(code) : 0;
}
inline bool side_piece_at(int square, int side) {
    const int code = piece_at(square);
    return is_piece(code) && owner_of(code) == side;
}
// The side's king square, 0 when that king is not on the board.
inline int king_square(int side) {
    const int k = piece_list[cur_ply][king_slot(side)];
    return is_board_square(k) && ply_board[cur_ply][k] == make_piece(side, kind_king) ? k : 0;
}
// King-step distance; 99 when either square is off the board (a missing king is far away).
inline int distance(int from, int to) {
    return is_board_square(from) && is_board_square(to) ? distance_table[from][to] : 99;
}
inline int file_distance(int from, int to) {
    if (!is_board_square(from) || !is_board_square(to)) return 99;
    const int d = file_of(from) - file_of(to);
    return d < 0 ? -d : d;
}
// Free attack counts and attackers by side code.
inline int count(int square, int side) {
    return attack_map.free.count(square, side_index(side));
}
inline int attacker(int square, int side, int index) {
    return attack_map.free.attacker(square, side_index(side), index);
}
inline int full_count(int square, int side) {
    return attack_map.full.count(square, side_index(side));
}
// Bishop, rook, horse or dragon.
inline bool is_major_kind(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}
// Gold or a piece that moves as one (promoted pawn, lance, knight or silver).
inline bool is_gold_mover_kind(int kind) {
    return kind == kind_gold || (kind >= kind_tokin && kind <= kind_promoted_silver);
}
// One rank towards the side's own back rank (+1 for sente), and towards the enemy.
inline int back_step(int side) {
    return side ? 1 : -1;
}
inline int forward_step(int side) {
    return side ? -1 : 1;
}
// The square seen from sente: gote's rules read sente's squares through it.
inline int oriented(int side, int square) {
    return side ? square : 110 - square;
}
// The side's hand slot of the kind, 0 when none is in hand.
inline int hand_slot_of(int side, int kind) {
    const int si = side_index(side);
    return hand_count(si, kind) > 0 ? hand_slot(si, kind) : 0;
}
// True when the threat still stands: the side's king is on the board, A (when given, else 0)
// holds an enemy piece, and T holds the side's piece or is empty while A reaches T and may
// promote there (with no A: while some enemy attacker of T may).
bool threat_is_current(int attacker_square, int target_square, int side);
// The adders with the priority clamped into 0..254; each returns 1 when the list grew.
int add(int from, int to, int priority);
int add_promo(int from, int to, int priority);

}  // namespace target

}  // namespace quendo
