// Attack primitives: the small questions about attacks and reach that every rule test,
// generator and solver asks of one board: is a square attacked, which pieces attack it,
// where can a piece go, which squares lie along a line, does a piece reach a square.
//
// The plain routines work on the board of cur_ply (they refresh cur_board first). The *_on
// forms ask the same of any board, so that the root snapshot can be questioned while the
// pondering thread owns the position stack; they touch no process-wide state at all.
//
// Steps are stored from gote's side; a sente piece uses the negated steps. Every walk ends at
// a wall byte; knight jumps, the only steps that can pass a wall column, count as walls when
// they leave the board or wrap round its edge (a knight on its dead last rank attacks
// nothing past the edge).
#pragma once

#include <cstdint>

#include "position/board_tables.h"
#include "position/types.h"

namespace quendo {

// A square list: a count and up to 20 squares (the most one piece reaches is 20 squares, a
// dragon or horse on an open board; a square has at most ten attackers per side).
inline constexpr int sq_list_capacity = 20;
struct sq_list {
    std::uint8_t count = 0;
    std::uint8_t square[sq_list_capacity] = {};

    void clear() { count = 0; }
    void push(int s) {
        if (count < sq_list_capacity) square[count++] = static_cast<std::uint8_t>(s);
    }
    bool contains(int s) const {
        for (int i = 0; i < count; ++i)
            if (square[i] == s) return true;
        return false;
    }
};

// Written by list_attackers, and by list_move_targets / list_piece_targets; read them right
// after the call.
extern sq_list attacker_list;
extern sq_list target_list;

// ---- Piece and step helpers shared by the rules code --------------------------------------

// A piece of the side (side code 0x80 or 0); walls and empty squares belong to nobody.
constexpr bool is_side_piece(int code, int side) {
    return side ? (code & sente_bit) && code != wall_code : code != empty_code && !(code & 0x80);
}
// A piece of the other side than `side`.
constexpr bool is_enemy_piece(int code, int side) {
    return is_side_piece(code, side ^ sente_bit);
}
// Lance, bishop, rook, horse and dragon.
constexpr bool is_slider_code(int code) {
    const int k = code & 0x0F;
    return k == kind_lance || k == kind_bishop || k == kind_rook || k == kind_horse ||
           k == kind_dragon;
}
constexpr bool is_knight_step(int step) {
    return step == 8 || step == -8 || step == 12 || step == -12;
}
// The index one step from the board square s, or 0 (a wall index) when the step leaves the
// board. Only knight jumps can pass the wall column between two files, so only they are
// checked; every other step lands on a wall byte at worst.
constexpr int step_from(int s, int step) {
    const int t = s + step;
    if (is_knight_step(step)) {
        if (!is_board_square(t)) return 0;
        const int gap = rank_of(t) - rank_of(s);
        if (gap != 2 && gap != -2) return 0;
    }
    return t;
}
// The i-th step of a piece code, turned for its side (sente negates). Inline: the attack-map
// build and the move walks ask it for every step of every piece.
inline int signed_step(int code, int i) {
    const int step = piece_steps[code & 0x0F][i];
    return is_sente_piece(code) ? -step : step;
}

// ---- On the board of cur_ply -----------------------------------------------------------------

// 1 when a piece of the side (non-zero = sente) attacks the square.
int is_attacked(int square, int side);
int is_attacked_by_sente(int square);
// The side's pieces attacking the square, in piece-list slot order (pawns, lances, knights,
// silvers, golds, bishops, rooks, the king last), at most `limit`; returns the count.
int attackers_of(int square, int side, int limit, sq_list& out);
int attackers_of_sente(int square, int limit, sq_list& out);
// attackers_of into attacker_list.
int list_attackers(int square, int side, int limit);
// The squares the piece on the square can move to (empty or enemy-held); side must be the
// piece's own. Count 0 for anything but a board square holding a piece.
int move_targets(int square, int side, sq_list& out);
int move_targets_sente(int square, sq_list& out);
// move_targets with the side taken from the piece.
int piece_targets(int square, sq_list& out);
int list_move_targets(int square, int side);
int list_piece_targets(int square);
// Every square the piece attacks, own-occupied ones included; rays stop at the first piece,
// which is listed. Count 0 outside the board or on an empty square.
int piece_control(int square, sq_list& out);
// 1 when the piece on the square attacks the target (slides blocked by any piece).
int piece_attacks(int square, int target);
// The same for a piece code imagined on the square, on the present board.
int piece_code_attacks(int code, int square, int target);
// 1 when the piece reaches the target along a sliding step of its unpromoted kind (code & 7)
// over empty squares.
int slider_reaches(int code, int square, int target);
// 1 when every square strictly between the two squares of one rank is empty.
int rank_path_clear(int square, int target);
// The squares along the line through the square (step 10, 1, 11 or 9): each direction lists
// the empty squares and then the first piece when it belongs to the other side.
int ray_horizontal(int square, int side, sq_list& out);
int ray_vertical(int square, int side, sq_list& out);
int ray_diagonal_11(int square, int side, sq_list& out);
int ray_diagonal_9(int square, int side, sq_list& out);
// 1 when the piece could go from one square to the other on an empty board (0x80 of `to`
// ignored): the step table gives the line; the adjacent square needs any step of the piece,
// a farther one a sliding step.
int piece_can_reach(int code, int from, int to);
// As piece_can_reach, and every square between them on cur_board must be empty.
int piece_can_reach_clear(int code, int from, int to);

// ---- On any board ------------------------------------------------------------------------

bool is_attacked_on(const std::uint8_t* board, int square, int side);
int attackers_of_on(const std::uint8_t* board, const std::uint8_t* list, int square, int side,
                    int limit, sq_list& out);
// The attackers of attackers_of_on one at a time, in its order, for a caller that can stop at
// the first that serves it: slot starts at 0 and is moved past each attacker returned; the
// answer is the attacker's square, or 0 when none is left.
int next_attacker_on(const std::uint8_t* board, const std::uint8_t* list, int square, int side,
                     int& slot);
// The same attackers as a set of their piece-list slots (bit k for slot k, the king's slot
// among them): walking the set upwards visits them in attackers_of_on's order, the king last.
// The pieces that step onto the square are read off the board round it and named through the
// slot board; only the slots of the kinds that slide (lances 19-22, bishops and rooks 35-38)
// are looked up in the list. When a piece found on the board is not listed under the slot the
// slot board names, the whole list is walked instead, so a wrong slot byte never changes the
// answer.
std::uint64_t attacker_slots_on(const std::uint8_t* board, const std::uint8_t* list,
                                const std::uint8_t* slots, int square, int side);
// attacker_slots_on in two parts, for a caller that may stop before it needs the far
// attackers. The first gives the attackers found round the square (next to it or a knight's
// jump away) and sets `whole` when its set is already attacker_slots_on's: the slot board
// misnamed one of them and every slot was walked instead, or the square is off the board. The
// second gives the lances, bishops and rooks among slots [first, last] that reach the square.
// Without `whole`, the first set with the second's for 19-22 and 35-38 is attacker_slots_on.
struct stepping_attacker_slots {
    std::uint64_t set;
    bool whole;
};
stepping_attacker_slots stepping_attacker_slots_on(const std::uint8_t* board,
                                                   const std::uint8_t* list,
                                                   const std::uint8_t* slots, int square, int side);
std::uint64_t sliding_attacker_slots_on(const std::uint8_t* board, const std::uint8_t* list,
                                        int square, int side, int first, int last);
int move_targets_on(const std::uint8_t* board, int square, int side, sq_list& out);
bool code_attacks_on(const std::uint8_t* board, int code, int square, int target);
int piece_control_on(const std::uint8_t* board, int square, sq_list& out);
bool slider_reaches_on(const std::uint8_t* board, int code, int square, int target);

// The walks of every kind from every board square, for each side index: in the order of the
// kind's steps, the first square of each step that stays on the board (a knight jump that
// wraps round the edge is left out, as step_from refuses it) and the step a sliding walk goes
// on with (0 for a single step). A walk reads these instead of turning the steps for the side
// and testing knight jumps on every call. A step off the board lands on a wall, where every
// walk ends before recording anything, so leaving it out changes no list.
struct square_walk {
    std::uint8_t count = 0;
    std::uint8_t first[8] = {};
    std::int8_t slide[8] = {};
};
struct walk_start_table {
    square_walk walk[2][16][100];  // [side index][kind][square]
};
extern const walk_start_table walk_starts;

}  // namespace quendo
