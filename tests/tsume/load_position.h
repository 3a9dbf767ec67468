// Puts a position of the independent test engine onto ply 0 of the program's stack.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "position/board_edit.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "ref_shogi.h"

namespace quendo::test {

inline void ensure_tables() {
    static bool done = false;
    if (!done) init_board_tables();
    done = true;
}

inline void load_ref_position(const ref::Pos& p) {
    ensure_tables();
    cur_ply = 0;
    edit_clear_board();
    refresh_cur_pointers();
    for (int s = 11; s <= 99; ++s)
        if (ref::on_board(s)) ply_board[0][s] = p.b[s];
    int slot = first_hand_slot;
    for (int side : {1, 0})
        for (int kind = 1; kind <= 7; ++kind)
            for (int n = 0; n < p.hand[side][kind]; ++n)
                ply_board[0][slot++] = static_cast<std::uint8_t>((side ? 0x80 : 0) | kind);
    hand_end[0] = static_cast<std::uint8_t>(slot);
    classify_handicap();
    teban = p.stm;
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

// The independent engine's position for an SFEN line; a line it cannot read fails the test.
inline ref::Pos ref_position(const std::string& sfen) {
    ref::Pos p;
    EXPECT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
    return p;
}

// A move as a comparable key: from (0 for a drop), the dropped kind, to, promotion.
using RefMoveKey = std::tuple<int, int, int, bool>;

inline RefMoveKey ref_move_key(const ref::Move& m) {
    return {m.from, m.from ? 0 : m.kind, m.to, m.promote};
}
}  // namespace quendo::test
