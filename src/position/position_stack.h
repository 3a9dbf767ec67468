// The position stack: 1600 plies of board, slot board, piece list and hand end, the current
// ply and its pointers, the game position's side to move and move number, and the routines
// that make, unmake, push and pop moves.
//
// Ply 0 is the game position; plies 1..1599 are the working stack of the engine and the
// solvers. A routine goes one ply deeper by push_move (or cur_ply + 1 and copy_parent_ply)
// and back by pop_move (or cur_ply - 1 and the matching unhash); a deeper ply is never
// restored on the way back, it is simply overwritten by the next copy.
#pragma once

#include <cstdint>

#include "position/hand_tally.h"
#include "position/types.h"

namespace quendo {

// Per ply: one piece code per index. 0..10, 20, 30, .. 90 and 100..110 are walls; the 81
// squares are 11..99; 111 up to the hand end minus one are hand slots (0 = free slot).
extern std::uint8_t ply_board[ply_count][board_bytes];
// Per ply, parallel to ply_board: the piece list slot of the piece on each occupied index.
// Entries of empty indexes may be stale and are never read.
extern std::uint8_t slot_board[ply_count][board_bytes];
// Per ply: where each of the 40 pieces is (11..99 on the board, 111+ a hand slot, 0 the piece
// box). Slots are fixed by kind: 1-18 pawns, 19-22 lances, 23-26 knights, 27-30 silvers,
// 31-34 golds, 35-36 bishops, 37-38 rooks, 39 sente's king, 40 gote's king.
extern std::uint8_t piece_list[ply_count][piece_slots];
// Per ply: the first index above the used hand slots (111 when no slot was ever used).
extern std::uint8_t hand_end[ply_count];

// The ply every primitive works on, and pointers into its arrays (refreshed by every
// primitive; callers may read them afterwards).
extern int cur_ply;
extern std::uint8_t* cur_board;
extern std::uint8_t* cur_piece_list;
extern std::uint8_t* cur_slot_board;
// Points cur_board, cur_piece_list and cur_slot_board at cur_ply. Inline: nearly every
// position primitive starts with it, and a call per primitive was a visible part of a search.
inline void refresh_cur_pointers() {
    cur_board = ply_board[cur_ply];
    cur_piece_list = piece_list[cur_ply];
    cur_slot_board = slot_board[cur_ply];
}

// Works on ply 0 for the life of the object, then goes back to the ply it found.
struct ply0_scope {
    int saved = cur_ply;
    ply0_scope() {
        cur_ply = 0;
        refresh_cur_pointers();
    }
    ~ply0_scope() {
        cur_ply = saved;
        refresh_cur_pointers();
    }
    ply0_scope(const ply0_scope&) = delete;
    ply0_scope& operator=(const ply0_scope&) = delete;
};

// Side code of the side to move at ply 0; deeper plies know it from their parity.
extern int teban;
// Record move number of the position at ply 0 (0 = the start position).
extern int cur_move_no;

// A move as a (from, to) byte pair; to + 0x80 promotes.
struct move_pair {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};
// The move just chosen or played; make_current_move makes it.
extern move_pair cur_move;
// Counts every make_move call, result and null moves included: the searches' node count.
extern std::uint32_t node_count;

// Result of push_move, push_move_fast and copy_parent_ply when the stack is full.
inline constexpr int stack_full = -1;

// Copies ply cur_ply - 1 into cur_ply (hand end, board and slot board from index 11 up to the
// hand end, piece list slots 1-40). Called right after cur_ply was raised. Returns 0, or
// stack_full (with nothing copied) when cur_ply is not within 1..1599.
int copy_parent_ply();
// Copies the same parts of ply a into ply b.
void copy_ply(int a, int b);

// Moves the piece on the square into the hand of the side capturing it, turned to that side
// and unpromoted (a king only changes side). Reuses the lowest free hand slot.
void capture_to_hand(int square);
// Moves the byte at from to the empty index to, with its slot.
void move_piece(int from, int to);
// Makes the move (to << 8 | from, bit 15 = promote) on cur_ply and keeps zobrist_key current.
// A to byte of 10 or less (null or result move) only counts the node. Trusts the move.
void make_move(int move);
void make_current_move();

// cur_ply + 1, copy_parent_ply, then unless to is 0 make_move and hand_tally_make. Returns 0,
// or stack_full when cur_ply is already 1599 (nothing changes; asserts in debug builds).
int push_move(int from, int to, int piece, int captured);
// As push_move without the hand tallies.
int push_move_fast(int from, int to);
// cur_ply - 1; for a board move (to >= 11) hand_tally_unmake and unhash_popped_move.
void pop_move(int from, int to, int piece, int captured);
// cur_ply - 1; for a board move unhash_popped_move. The piece argument is not used.
void pop_move_fast(int from, int to, int piece, int captured);

// Undoes the move in place on cur_ply: piece is the moving piece code before the move,
// captured the captured code (0 none). Returns 0, or -1 when the captured piece was not found
// in the capturer's hand (the board is still restored). Key and tallies are not touched.
int unmake_move(int from, int to, int piece, int captured);

// The lowest hand slot of cur_ply holding exactly (kind | side); the kind itself (below 11)
// when there is none.
int find_hand_slot(int side, int kind);

}  // namespace quendo
