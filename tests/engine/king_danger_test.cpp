// king_danger_level and move_gives_check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/king_danger.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Loads a position and then derives the attack maps from it, in that order because the maps
// describe the pieces now on the board. The function returns void because ASSERT_TRUE needs that,
// and a rejected SFEN leaves it before the maps are built.
void king_danger_set_position(const std::string& sfen) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    build_attack_maps();
}

// One position with the danger level expected for the king of the given side. The expected levels
// run from 0 to 2.
struct danger_case {
    const char* name;
    const char* position;
    int side;
    int level;
};

TEST(KingDangerLevel, Cases) {
    // The expected levels hold for this value set, and the helper that loads positions selects
    // none. The hand sums in the names can be checked by hand: 3g is 9 + 9 + 9 = 27 and gives
    // level 1, while 2gs is 9 + 9 + 8 = 26 and stays at 0.
    select_piece_values(0);
    // Value set 0: G (gold) = 20, N (knight) = 14, S8 = 8, S9 = 9; the enemy hand H counts
    // base values (bishop 14).
    const danger_case cases[] = {
        {"quiet king, empty enemy hand", "k8/9/9/9/9/9/9/9/4K4 b - 1", sente, 0},
        {"five free neighbours, H = 27: the sum rule", "k8/9/9/9/9/9/9/9/4K4 b 3g 1", sente, 1},
        {"five free neighbours, H = 26", "k8/9/9/9/9/9/9/9/4K4 b 2gs 1", sente, 0},
        {"five free neighbours, H = 14 + 9 + 9 (a bishop counts 14)",
         "k8/9/9/9/9/9/9/9/4K4 b b2g 1", sente, 1},
        {"surrounded by own pieces, H = 8", "k8/9/9/9/9/9/9/3GSG3/3LKL3 b s 1", sente, 1},
        {"surrounded by own pieces, H = 7", "k8/9/9/9/9/9/9/3GSG3/3LKL3 b 7p 1", sente, 0},
        // Corner king, no free neighbour: 18 attacked by a pawn (and a knight), guarded by the
        // king only.
        {"attacked twice, guarded once: 2G", "k8/9/9/9/9/7n1/8p/7S1/7LK b - 1", sente, 2},
        {"attacked once, guarded once: G", "k8/9/9/9/9/9/8p/7S1/7LK b - 1", sente, 1},
        // King on 55 with three free neighbours and a gold and a silver in the enemy hand;
        // 54 attacked by the pawn on 53.
        {"once against once weighs G", "k8/9/4p4/3P1P3/3LKL3/9/9/9/9 b gs 1", sente, 2},
        {"once against twice weighs N", "k8/9/3Sp4/3P1P3/3LKL3/9/9/9/9 b gs 1", sente, 1},
        {"twice against twice weighs G", "k8/5n3/3Sp4/3P1P3/3LKL3/9/9/9/9 b gs 1", sente, 2},
        // Two neighbours attacked once each (W = 2G), six free.
        {"a rook and a gold in hand", "k8/9/3p1p3/9/4K4/9/9/9/9 b rg 1", sente, 2},
        {"a rook and a silver in hand", "k8/9/3p1p3/9/4K4/9/9/9/9 b rs 1", sente, 1},
        {"the side has no king", "k8/9/9/9/9/9/9/9/9 b 2r2b 1", sente, 0},
        {"gote's king, mirrored attack", "9/9/9/9/4k4/9/3P1P3/9/8K w RG 1", gote, 2},
    };
    for (const danger_case& c : cases) {
        SCOPED_TRACE(c.name);
        king_danger_set_position(c.position);
        // Taken after the maps are built, so that only a change made by king_danger_level itself
        // can make the comparison fail.
        const test::state_snapshot before = test::state_snapshot::take();
        EXPECT_EQ(king_danger_level(c.side), c.level);
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

// Squares are file times ten plus rank, so 52 is file 5, rank 2. An origin of 111 is sente's gold
// in hand, and 0x80 added to the target marks a promotion.
struct check_case {
    const char* name;
    const char* position;
    int from;
    int to;
    int check;
};

// The moves are asked about, not played. The pawn going from 63 to 62 shows why the promotion bit
// matters: unpromoted it attacks only 61, promoted it moves like a gold and reaches the king on
// 51.
TEST(MoveGivesCheck, Cases) {
    const check_case cases[] = {
        {"a gold dropped in front of the king", "4k4/9/9/9/9/9/9/9/4K4 b G 1", 111, 52, 1},
        {"a gold dropped two squares away", "4k4/9/9/9/9/9/9/9/4K4 b G 1", 111, 53, 0},
        {"a rook stepping back along the king's file", "4k4/9/4R4/9/9/9/9/9/4K4 b - 1", 53, 54, 0},
        {"a rook moving onto the king's file", "4k4/9/R8/9/9/9/9/9/4K4 b - 1", 93, 53, 1},
        {"a pawn to a square beside the king, not promoted", "4k4/9/3P5/9/9/9/9/9/4K4 b - 1", 63,
         62, 0},
        {"the same pawn promoting attacks as a tokin", "4k4/9/3P5/9/9/9/9/9/4K4 b - 1", 63,
         62 | 0x80, 1},
        {"a check uncovered by the move is not reported", "4k4/9/9/9/4S4/9/9/4R4/4K4 b - 1", 55, 46,
         0},
        {"gote's knight jumping in front of the king", "4k4/9/9/9/5n3/9/9/9/4K4 w - 1", 45, 57, 0},
        {"gote's knight giving check", "4k4/9/9/9/4n4/9/9/9/4K4 w - 1", 55, 67, 1},
        {"no enemy king", "9/9/9/9/9/9/9/9/4K4 b G 1", 111, 52, 0},
        {"an empty origin", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 55, 52, 0},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        king_danger_set_position(c.position);
        const test::state_snapshot before = test::state_snapshot::take();
        EXPECT_EQ(move_gives_check(c.from, c.to), c.check);
        // The answer must leave no trace of the tried move, whether it is a check or not.
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

// No level is stored for the corpus: turning the board round and swapping the colours must swap
// the two sides' levels. A sente king on 59 becomes a gote king on 51 (110 - 59).
TEST(KingDangerLevel, MirrorAndNoMutationOverTheCorpus) {
    select_piece_values(0);
    for (const std::string& sfen : test::read_corpus()) {
        king_danger_set_position(sfen);
        const test::state_snapshot before = test::state_snapshot::take();
        // Both levels are kept before the mirror image is loaded, since that replaces the position
        // and its maps.
        const int sente_level = king_danger_level(sente);
        const int gote_level = king_danger_level(gote);
        ASSERT_TRUE(before == test::state_snapshot::take()) << sfen;
        king_danger_set_position(test::mirror_sfen(sfen));
        // The sides are crossed here, gote in the image answering for sente in the original. A
        // mismatch ends the test at once and prints the original SFEN.
        ASSERT_EQ(king_danger_level(gote), sente_level) << sfen;
        ASSERT_EQ(king_danger_level(sente), gote_level) << sfen;
    }
}

}  // namespace
}  // namespace quendo
