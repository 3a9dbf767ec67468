// Shared set-up of the position tests: fresh tables and the even game on ply 0, and small
// helpers that play moves on the stack the way the engine does.
#pragma once

#include <array>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "position/board_edit.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/zobrist.h"
#include "support/scoped_globals.h"

namespace quendo::test {

class PositionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        init_board_tables();
        setup_handicap(teai_even, 0);
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        compute_hash();
    }
};

// A move given as (from, to): the moving and captured pieces are read from the board of
// cur_ply before the move, as a generator would.
struct stack_move {
    int from;
    int to;
    int piece = 0;
    int captured = 0;
};

inline stack_move describe(int from, int to) {
    return {from, to, cur_board[from], to > 10 ? cur_board[target_of(to)] : 0};
}

// Pushes the move one ply deeper (hand tallies and key follow) and returns its description.
inline stack_move push(int from, int to) {
    refresh_cur_pointers();
    stack_move m = describe(from, to);
    EXPECT_EQ(push_move(m.from, m.to, m.piece, m.captured), 0);
    return m;
}

inline void pop(const stack_move& m) {
    pop_move(m.from, m.to, m.piece, m.captured);
}

// The bytes of one ply that a position consists of.
struct ply_bytes {
    std::array<std::uint8_t, board_bytes> board;
    std::array<std::uint8_t, board_bytes> slots;
    std::array<std::uint8_t, piece_slots> list;
    int end;
    bool operator==(const ply_bytes&) const = default;
};

inline ply_bytes take_ply_bytes(int ply) {
    ply_bytes b{};
    std::memcpy(b.board.data(), ply_board[ply], board_bytes);
    std::memcpy(b.slots.data(), slot_board[ply], board_bytes);
    std::memcpy(b.list.data(), piece_list[ply], piece_slots);
    b.end = hand_end[ply];
    return b;
}

using tally_bytes = std::array<std::uint8_t, 32>;
inline tally_bytes take_tally() {
    tally_bytes t{};
    std::memcpy(t.data(), hand_tally, sizeof hand_tally);
    return t;
}

// hand_tally as count_hands would leave it for cur_ply, without touching the real one.
inline tally_bytes fresh_tally() {
    ScopedGlobals keep(hand_tally);
    count_hands();
    return take_tally();  // copied out before `keep` puts the real one back
}

// The counts and, for kinds in hand, the slot bytes: slot bytes of a kind with count 0 are
// stale by design and not compared.
inline tally_bytes meaningful_tally(tally_bytes t) {
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 7; ++kind) {
            t[16 * side + 1] = 0;
            if (t[16 * side + 2 * kind] == 0) t[16 * side + 2 * kind + 1] = 0;
        }
    return t;
}

inline zobrist_words key_from_scratch() {
    ScopedGlobals keep(zobrist_key);
    compute_hash();
    return zobrist_key;  // copied out before `keep` puts the real one back
}

}  // namespace quendo::test
