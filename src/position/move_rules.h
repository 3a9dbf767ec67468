// The rules of shogi for one move: whether it is legal and, if not, why; whether a piece may
// or must promote; whether a piece may stand on a square; whether a pawn drop mates; whether
// a side is in check or checkmated.
#pragma once

#include <cstdint>

#include "position/types.h"

namespace quendo {

// Reason codes of check_move (code 1 is not used).
enum move_check_result : int {
    move_legal = 0,
    move_pawn_drop_mate = 2,
    move_no_source = 3,       // the from byte is below 11
    move_source_empty = 4,    //
    move_not_own_piece = 5,   // an opponent's piece or a wall on the source
    move_onto_own_piece = 6,  //
    move_drop_occupied = 7,   //
    move_dead_drop = 8,       // the dropped piece could never move from the target
    move_bad_promotion = 9,   // promotion asked where it is impossible
    move_missing_promotion = 10,
    move_unreachable = 11,     // the piece cannot move to the target
    move_leaves_check = 12,    // the mover's own king would be attacked
    move_double_pawn = 13,     //
    move_off_board = 14,       // the target is not a board square
    move_bad_hand_index = 15,  // the hand index is at or above the hand end (or past the hand)
};

// promotion_status results.
enum promo_answer : int { promo_never = 0, promo_may = 1, promo_must = 2 };

// The reason code of the move (from: a board square, or a hand slot for a drop; to: the
// target, + 0x80 to promote) by the side (side code) in the position of cur_ply. Any byte
// values are accepted: the from index is checked before the board is read with it. The board
// is restored before returning; the pin lists of cur_ply are rebuilt when a pawn drop is
// tested.
int check_move(int from, int to, int side);

// ---- The legal-move walk's shortcut ----------------------------------------------------------

// What the candidate moves of one position share: the side's king (0 when it has none on the
// board), whether it stands in check, and which of the side's pieces stand first on a line
// from it. While the king is not in check, only a king move or a move of one of those pieces
// can leave it attacked (a drop or any other move only adds a blocker or takes an attacker),
// so every other candidate skips the king test.
struct move_walk_facts {
    int side = 0;
    int king = 0;
    bool in_check = false;
    bool opens_line[board_bytes] = {};
};
// The facts of cur_ply for the side (side code).
void gather_move_walk_facts(int side, move_walk_facts& facts);
// check_move's answers, on the position the facts were gathered on, for the board piece on
// `from` moving to `to`, a square move_targets listed for it: codes[0] without, codes[1] with
// the promotion mark.
void check_target_move(const move_walk_facts& facts, int from, int to, int (&codes)[2]);
// check_move's answer for the drop of the side's piece in hand slot `slot` (below the hand
// end) onto the empty board square `to`. Only a pawn dropped in front of the other king
// rebuilds the pin lists (it asks check_move itself).
int check_drop_move(const move_walk_facts& facts, int slot, int to);

// 0 cannot, 1 may, 2 must promote (a drop, a marked target, a promoted piece, a king or a gold
// cannot; a move touching the mover's zone may; a pawn or lance to the last rank, a knight to
// the last two ranks must).
int promotion_status(int from, int to, int piece);
namespace detail {
// What promotion_status_nodrop asks of a square, by side index and index 0..127: whether it is
// a board square in the side's promotion zone, and whether its rank (index % 10, read for any
// index, as the rule reads it) is the side's last rank or one of its last two.
enum : std::uint8_t { zone_square = 1, last_rank_of = 2, last_two_ranks_of = 4 };
struct promotion_square_table {
    std::uint8_t of[2][128] = {};
};
inline constexpr promotion_square_table promotion_squares = [] {
    promotion_square_table table;
    for (int index = 0; index < 2; ++index) {
        const int side = side_of_index(index);
        for (int s = 0; s < 128; ++s) {
            const int rank = rank_of(s);
            std::uint8_t bits = 0;
            if (is_board_square(s) && in_promotion_zone(side, s)) bits |= zone_square;
            if (rank == (side ? 1 : 9)) bits |= last_rank_of;
            if (side ? rank <= 2 : rank >= 8) bits |= last_two_ranks_of;
            table.of[index][s] = bits;
        }
    }
    return table;
}();
}  // namespace detail

// The same without the tests for a drop and for a marked target. Inline, and the squares read
// from a table: the generators ask it for every target of every piece they walk.
inline int promotion_status_nodrop(int from, int to, int piece) {
    const int kind = kind_of(piece);
    if (!is_piece(piece) || (piece & promoted_bit) || kind == kind_gold || kind == 0)
        return promo_never;
    const std::uint8_t* squares = detail::promotion_squares.of[side_index(owner_of(piece))];
    const int from_bits = static_cast<unsigned>(from) < 128u ? squares[from] : 0;
    const int to_bits = squares[target_of(to)];
    if (!((from_bits | to_bits) & detail::zone_square)) return promo_never;
    if (kind == kind_pawn || kind == kind_lance)
        return to_bits & detail::last_rank_of ? promo_must : promo_may;
    if (kind == kind_knight) return to_bits & detail::last_two_ranks_of ? promo_must : promo_may;
    return promo_may;
}
// promotion_status of the kind on `from` in cur_ply with the given side bit.
int promotion_status_side(int from, int to, int side);
// promotion_status of the piece on `from` in cur_ply.
int promotion_status_at(int from, int to);

// 1 when the square is a board square where the piece (kind from the code's low nibble) would
// still have a move: pawns and lances not on the last rank, knights not on the last two.
int can_stand_on(int piece, int square, int side);
// can_stand_on, and for a pawn also no unpromoted own pawn in the file of cur_ply.
int can_place_piece(int piece, int square, int side);
// 1 when the file of the square holds the side's unpromoted pawn on cur_ply.
int has_pawn_in_file(int square, int side);
// 1 when dropping the pawn of the hand slot on `to` mates (pawn-drop mate). Needs the pin
// lists of cur_ply current.
int is_pawn_drop_mate(int from, int to);

// 1 when the side's king stands on the board and the other side attacks it.
int is_in_check(int side);
// 1 when the side is in check and has no legal move at all (every move check_move accepts
// is tried, drops and promotions included).
int is_checkmated(int side);
// The number of king slots of cur_ply holding board squares.
int count_kings();

// ---- Shared by check_move and its snapshot twin -----------------------------------------

struct pin_list_t;
// One position to test moves on: the board (written while testing, always restored), the
// piece list, the hand end and that position's own pair of pin lists.
struct rules_position {
    std::uint8_t* board;
    const std::uint8_t* list;
    int hand_end;
    pin_list_t* pins;  // [2], by side index
    // true: the own king test lists attackers (the snapshot's way); same answer either way.
    bool list_king_attackers;
};
int check_move_in(const rules_position& pos, int from, int to, int side);
bool is_pawn_drop_mate_in(const rules_position& pos, int from, int to);
bool has_pawn_in_file_on(const std::uint8_t* board, int square, int side);
void build_pin_lists_in(const rules_position& pos);

}  // namespace quendo
