// xray_value, sum_attacks_around and count_guards_near.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/guard_measures.h"
#include "position/attack_maps.h"
#include "position/piece_values.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Sets the board, then rebuilds the attack maps from it. The order matters, as maps built earlier
// would still describe the previous position.
void set_position(const std::string& sfen) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    build_attack_maps();
}

TEST(XrayValue, Cases) {
    // Selected before the table below is filled, because the table copies
    // capture_value[kind_silver] at that moment.
    select_piece_values(0);
    struct xray_case {
        const char* name;
        const char* position;
        int side, square, kind, value;
    };
    // Sente's rook on 59 guards its silver on 53 once; gote's pawn on 52 attacks it once.
    const char* rook_line = "9/4p4/4S4/9/9/9/9/9/4R4 b - 1";
    // With guards and attacks level at 1 to 1, a pawn on 56 stops the rook from 59, leaving the
    // silver on 53 with 0 guards against 1 attack, so its whole capture value is expected. A rook
    // on 56 attacks up the same file and a gold on 54 attacks 53, so the count stays level and the
    // value is 0. In the gote case the line runs 91, 82, 73, 64, 55, 46, 37.
    const xray_case cases[] = {
        {"a pawn drop cuts the rook's guard of the silver", rook_line, sente, 56, kind_pawn,
         capture_value[kind_silver]},
        {"a rook drop continues the line", rook_line, sente, 56, kind_rook, 0},
        {"a gold dropped next to the silver guards it itself", rook_line, sente, 54, kind_gold, 0},
        {"a knight dropped next to the silver does not", rook_line, sente, 54, kind_knight,
         capture_value[kind_silver]},
        {"guarded more often than attacked: no loss", "9/4p4/4S4/4G4/9/9/9/9/4R4 b - 1", sente, 55,
         kind_pawn, 0},
        {"not attacked: no loss", "9/9/4S4/9/9/9/9/9/4R4 b - 1", sente, 56, kind_pawn, 0},
        {"a lance's line, a lance drop continues it", "9/4p4/4S4/9/9/9/9/9/4L4 b - 1", sente, 56,
         kind_lance, 0},
        {"a lance's line cut by a pawn", "9/4p4/4S4/9/9/9/9/9/4L4 b - 1", sente, 56, kind_pawn,
         capture_value[kind_silver]},
        {"gote's bishop line", "b8/9/9/9/9/9/6s2/6P2/9 w - 1", gote, 55, kind_pawn,
         capture_value[kind_silver]},
    };
    for (const xray_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_position(c.position);
        // The measure answers for a drop that is not on the board, so the state must be the same
        // after the call.
        const test::state_snapshot before = test::state_snapshot::take();
        EXPECT_EQ(xray_value(c.side, c.square, c.kind), c.value);
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

TEST(SumAttacksAround, CountsTheOtherSideOnTheNeighbours) {
    // Gote's gold on 53 attacks 54, 44, 64, 43, 63, 52; the king on 55 has 54, 44 and 64 as
    // neighbours.
    set_position("9/9/4g4/9/4K4/9/9/9/9 b - 1");
    EXPECT_EQ(sum_attacks_around(55, sente), 3);
    // A corner square: only the three board neighbours are read.
    set_position("9/9/9/9/9/9/9/9/7nK b - 1");
    // Gote's knight on 29 would jump to rank 11, off the board, so 18, 28 and 29 are all
    // unattacked.
    EXPECT_EQ(sum_attacks_around(19, sente), 0);
    set_position("9/9/9/9/9/7n1/9/9/8K b - 1");
    EXPECT_EQ(sum_attacks_around(19, sente), 1);  // the knight on 26 attacks 18
}

TEST(CountGuardsNear, SilversGoldsAndPromotedPieces) {
    set_position("9/9/9/2S1G1+P2/4K4/3+B1g3/6N2/9/9 b - 1");
    // Around 55: silver 74, gold 54, tokin 34, horse 66; the knight and gote's gold do not
    // count.
    EXPECT_EQ(count_guards_near(sente, 55), 4);
    // For gote the same surroundings hold just its gold on 46.
    EXPECT_EQ(count_guards_near(gote, 55), 1);
    set_position("G8/9/9/9/9/9/9/9/9 b - 1");
    EXPECT_EQ(count_guards_near(sente, 11), 0);
    // The gold stands on 91, a diagonal neighbour of 82 but eight files away from 11.
    EXPECT_EQ(count_guards_near(sente, 82), 1);
}

// Records each measure for both sides on every fifth corpus position, then expects the same
// numbers from the mirrored position with sides swapped.
TEST(GuardMeasures, MirrorAndNoMutationOverTheCorpus) {
    select_piece_values(0);
    const std::vector<std::string> corpus = test::read_corpus();
    for (std::size_t n = 0; n < corpus.size(); n += 5) {
        int xray[2][100][8] = {}, sum[2][100] = {}, guards[2][100] = {};
        set_position(corpus[n]);
        const test::state_snapshot before = test::state_snapshot::take();
        for (int i = 0; i < 2; ++i)
            for (int sq = 11; sq <= 99; ++sq) {
                // Squares are file * 10 + rank with ranks 1 to 9, so multiples of ten are no
                // squares.
                if (sq % 10 == 0) continue;
                // Here the square comes first, while the other two measures take the side first.
                sum[i][sq] = sum_attacks_around(sq, side_of_index(i));
                guards[i][sq] = count_guards_near(side_of_index(i), sq);
                for (int k = kind_pawn; k <= kind_rook; ++k)
                    xray[i][sq][k] = xray_value(side_of_index(i), sq, k);
            }
        // Compared before the mirrored position replaces the state.
        ASSERT_TRUE(before == test::state_snapshot::take()) << corpus[n];
        set_position(test::mirror_sfen(corpus[n]));
        for (int i = 0; i < 2; ++i)
            for (int sq = 11; sq <= 99; ++sq) {
                if (sq % 10 == 0) continue;
                // Turning the board by 180 degrees takes 27 to 83 and leaves 55 in place; i ^ 1
                // picks the other side.
                const int m = 110 - sq, side = side_of_index(i ^ 1);
                ASSERT_EQ(sum_attacks_around(m, side), sum[i][sq]) << corpus[n];
                ASSERT_EQ(count_guards_near(side, m), guards[i][sq]) << corpus[n];
                for (int k = kind_pawn; k <= kind_rook; ++k)
                    ASSERT_EQ(xray_value(side, m, k), xray[i][sq][k]) << corpus[n] << " " << sq;
            }
    }
}

}  // namespace
}  // namespace quendo
