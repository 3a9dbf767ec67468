// The candidate-list adders refuse moves that cannot be moves: a board move from a square
// without a piece, a drop from a hand slot without one, a target off the board.
#include <gtest/gtest.h>

#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using adder = int (*)(int from, int to);

// Runs every adder against one table of moves on a single position. Acceptance is read from the
// length of the current candidate list, because the adders return 0 for accepted and refused moves
// alike.
TEST(Adders, RefuseMovesThatAreNoMoves) {
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/9/9/7R1/4K4 b G 1"));
    build_attack_maps();
    const int gold = find_hand_slot(sente, kind_gold);
    // The cases below use both gold and gold + 1, so a failed lookup has to stop the test here.
    ASSERT_GE(gold, first_hand_slot);
    // Lambdas without captures convert to plain function pointers; fixing the extra arguments
    // gives six different signatures one common type.
    const adder adders[] = {
        [](int f, int t) { return movlist_add(f, t, 5); },
        [](int f, int t) { return movlist_add_promo(f, t, 5); },
        [](int f, int t) { return movlist_add_replace(f, t, 5); },
        [](int f, int t) { return movlist_add_promo_replace(f, t, 5); },
        [](int f, int t) { return movlist_add_tagged(f, t, 5, 2); },
        [](int f, int t) { return movlist_add_tagged2(f, t, 5, 8, 33); },
    };
    struct move_case {
        const char* name;
        int from, to;
        bool accepted;
    };
    // Squares are file * 10 + rank: 28 to 24 runs up the open file 2, while 20 and 30 have rank 0.
    // The gold is the only piece in hand, so gold + 1 is just past it. 0x80 | 100 is 228, whose
    // low seven bits are again 100: the promotion bit must not hide a bad target.
    const move_case cases[] = {
        {"rook move", 28, 24, true},
        {"gold drop", gold, 55, true},
        {"from an empty square", 27, 26, false},
        {"from a wall", 20, 21, false},
        {"from 0", 0, 55, false},
        {"from the hand end", gold + 1, 55, false},
        {"from beyond the hand slots", 149, 55, false},
        {"from a wall slot of the hand area", 105, 55, false},
        {"to 0", 28, 0, false},
        {"to a wall", 28, 20, false},
        {"to beyond the board", 28, 100, false},
        {"promoting to beyond the board", 28, 0x80 | 100, false},
        {"drop onto a wall", gold, 30, false},
    };
    for (std::size_t a = 0; a < std::size(adders); ++a)
        for (const move_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", adder " + std::to_string(a));
            // Emptied before each call, so a positive count can only come from this move.
            cur_movlist().count = 0;
            EXPECT_EQ(adders[a](c.from, c.to), 0);
            EXPECT_EQ(cur_movlist().count > 0, c.accepted);
        }
    cur_movlist().count = 0;
}

}  // namespace
}  // namespace quendo
