// Small shared helpers for squares, piece codes, sides and move bytes. Every board routine
// reads these instead of repeating bit masks.
//
// Squares are file * 10 + rank (11..99); file 1 is on sente's right, rank 1 on gote's side.
// A piece code is one byte: 0 empty, 0xFF wall, low four bits the kind (+8 promoted), bit 7
// set for sente. A side code is 0x80 (sente) or 0 (gote); tables indexed by side use 1 for
// sente and 0 for gote. A move is two bytes (from, to): from 11..99 is a board square, 100 or
// more a hand slot (a drop); to is the target square, +0x80 to promote.
#pragma once

#include <cstdint>

namespace quendo {

// ---- Stack and board layout -------------------------------------------------------------

inline constexpr int ply_count = 1600;  // plies 0..1599; ply 0 is the game position
inline constexpr int max_ply = ply_count - 1;
inline constexpr int board_bytes = 149;  // indexes 0..148 of a ply's board and slot board
inline constexpr int piece_slots = 41;   // piece list slots 0..40; pieces use 1..40
inline constexpr int first_hand_slot = 111;
inline constexpr int hand_slot_limit = board_bytes;  // hand slots are 111..148
inline constexpr int hand_slot_count = hand_slot_limit - first_hand_slot;  // 38

inline constexpr std::uint8_t empty_code = 0;
inline constexpr std::uint8_t wall_code = 0xFF;

// ---- Sides -------------------------------------------------------------------------------

inline constexpr int sente = 0x80;
inline constexpr int gote = 0;

constexpr int opponent_of(int side) {
    return side ^ 0x80;
}
// 1 for sente, 0 for gote: the index of side-indexed tables.
constexpr int side_index(int side) {
    return side ? 1 : 0;
}
constexpr int side_of_index(int index) {
    return index ? sente : gote;
}

// ---- Piece codes -------------------------------------------------------------------------

inline constexpr int kind_pawn = 1;
inline constexpr int kind_lance = 2;
inline constexpr int kind_knight = 3;
inline constexpr int kind_silver = 4;
inline constexpr int kind_gold = 5;
inline constexpr int kind_bishop = 6;
inline constexpr int kind_rook = 7;
inline constexpr int kind_king = 8;
inline constexpr int kind_tokin = 9;
inline constexpr int kind_promoted_lance = 10;
inline constexpr int kind_promoted_knight = 11;
inline constexpr int kind_promoted_silver = 12;
inline constexpr int kind_horse = 14;
inline constexpr int kind_dragon = 15;

inline constexpr int promoted_bit = 0x08;
inline constexpr int sente_bit = 0x80;

constexpr bool is_piece(int code) {
    return code != empty_code && code != wall_code;
}
constexpr bool is_sente_piece(int code) {
    return (code & sente_bit) != 0;
}
// The side code of a piece (0x80 or 0); meaningless for empty and wall.
constexpr int owner_of(int code) {
    return code & sente_bit;
}
// The low four bits: the kind with its promotion (1..15).
constexpr int kind_of(int code) {
    return code & 0x0F;
}
// The kind without promotion: 1..7, or 8 for a king.
constexpr int unpromoted_kind(int code) {
    return (code & 0x0F) == kind_king ? kind_king : code & 0x07;
}
constexpr bool is_promoted(int code) {
    return (code & 0x0F) > kind_king;
}
constexpr bool is_king(int code) {
    return (code & 0x0F) == kind_king;
}
// Kinds that can promote: pawn to rook, unpromoted; golds and kings cannot.
constexpr bool can_promote_kind(int kind) {
    return kind >= kind_pawn && kind <= kind_rook && kind != kind_gold;
}
constexpr int make_piece(int side, int kind) {
    return side | kind;
}
constexpr int promote_code(int code) {
    return code | promoted_bit;
}
constexpr int unpromote_code(int code) {
    return code & 0x87;
}

// ---- Piece list slots --------------------------------------------------------------------

inline constexpr int sente_king_slot = 39;
inline constexpr int gote_king_slot = 40;

// The piece-list slot of the side's king. side is a side code (sente 0x80, gote 0) or a side
// index (1, 0): both are true for sente.
constexpr int king_slot(int side) {
    return side ? sente_king_slot : gote_king_slot;
}
// The slot of the king the side attacks: the other side's.
constexpr int opponent_king_slot(int side) {
    return side ? gote_king_slot : sente_king_slot;
}

// ---- Squares and indexes -----------------------------------------------------------------

constexpr int file_of(int square) {
    return square / 10;
}
constexpr int rank_of(int square) {
    return square % 10;
}
constexpr int make_square(int file, int rank) {
    return file * 10 + rank;
}
namespace detail {
// Index 0..99 to "is one of the 81 squares". Nearly every board routine asks this of each
// square it walks, so it is a table lookup rather than a division by ten.
struct board_square_table {
    bool on_board[100] = {};
};
inline constexpr board_square_table board_squares = [] {
    board_square_table table;
    for (int index = 11; index <= 99; ++index) table.on_board[index] = index % 10 != 0;
    return table;
}();
}  // namespace detail

// One of the 81 squares: 11..99 and not a multiple of 10. Every step walk treats anything
// else as a wall, so a knight jump from the edge never indexes outside the board.
constexpr bool is_board_square(int index) {
    return static_cast<unsigned>(index) < 100u && detail::board_squares.on_board[index];
}
constexpr bool is_hand_slot(int index) {
    return index >= first_hand_slot && index < hand_slot_limit;
}
// The same square seen from the other side.
constexpr int mirror_square(int square) {
    return 110 - square;
}
// Ranks 1..3 are sente's promotion zone, ranks 7..9 gote's.
constexpr bool in_promotion_zone(int side, int square) {
    return side ? rank_of(square) <= 3 : rank_of(square) >= 7;
}

static_assert(is_board_square(11) && is_board_square(99) && !is_board_square(10) &&
              !is_board_square(20) && !is_board_square(100) && !is_board_square(-91));

// ---- Move bytes --------------------------------------------------------------------------

inline constexpr int promote_flag = 0x80;

constexpr int target_of(int to) {
    return to & 0x7F;
}
constexpr bool promotes(int to) {
    return (to & promote_flag) != 0;
}
// The to byte of the promoting move onto the target square.
constexpr int promote_to(int target) {
    return target | promote_flag;
}
// A to byte of 10 or less is no board move: 0 is the null move, 1..10 a result code.
constexpr bool is_board_move_target(int to) {
    return (to & 0x7F) > 10;
}
constexpr bool is_drop_from(int from) {
    return from >= 100;
}
// The 16-bit form that make_move takes: to << 8 | from (bit 15 = promote).
constexpr int move_word(int from, int to) {
    return (to & 0xFF) << 8 | (from & 0xFF);
}
constexpr int move_from(int word) {
    return word & 0xFF;
}
constexpr int move_to(int word) {
    return (word >> 8) & 0xFF;
}

// ---- Handicap codes ----------------------------------------------------------------------

// The values of teai, as records, book and engine files and the peers store them. Codes 1 to 9
// are the standard handicaps, each with a fixed start position in which gote moves first; 10 is
// any other position.
inline constexpr int teai_even = 0;          // 平手
inline constexpr int teai_lance = 1;         // 香落ち
inline constexpr int teai_bishop = 2;        // 角落ち
inline constexpr int teai_rook = 3;          // 飛車落ち
inline constexpr int teai_rook_lance = 4;    // 飛香落ち
inline constexpr int teai_two_pieces = 5;    // 二枚落ち: rook and bishop
inline constexpr int teai_four_pieces = 6;   // 四枚落ち: and both lances
inline constexpr int teai_six_pieces = 7;    // 六枚落ち: and both knights
inline constexpr int teai_eight_pieces = 8;  // 八枚落ち: and both silvers
inline constexpr int teai_ten_pieces = 9;    // 十枚落ち: and both golds
inline constexpr int teai_other = 10;        // その他

}  // namespace quendo
