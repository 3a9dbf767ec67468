// The neighbourhood tests of the node state: zone_attack_level, near_enemy_max_kind,
// slider_line_through and count_big_pieces.
#include <gtest/gtest.h>

#include <string>

#include "analysis_support.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Pins the neighbourhood queries with small positions, then checks them over the whole corpus.
// Each case loads its position with test::set_sfen and asks about one square, numbered file times
// ten plus rank, so 55 is the centre. Ahead and behind depend on the side asked about, which is
// why gote has cases of its own. The corpus test replaces fixed answers by symmetry: turning the
// board and swapping the sides must give the same results, and asking must leave the engine state
// as it was.
struct square_case {
    const char* name;
    const char* position;
    int side;
    int square;
    int answer;
};

TEST(ZoneAttackLevel, Cases) {
    // The rank 1 case is placed where plain arithmetic would go wrong: two ahead of 51 is 51 - 2 =
    // 49, exactly where the pawn stands, on another file. An own king counts like a strong enemy
    // piece, while an own gold adds nothing.
    const square_case cases[] = {
        {"empty surroundings", "9/9/9/9/9/9/9/9/9 b - 1", sente, 55, 0},
        {"an enemy pawn two ahead", "9/9/4p4/9/9/9/9/9/9 b - 1", sente, 55, 1},
        {"an enemy knight one file aside, two ahead", "9/9/3n5/9/9/9/9/9/9 b - 1", sente, 55, 2},
        {"an enemy tokin two behind", "9/9/9/9/9/9/4+p4/9/9 b - 1", sente, 55, 3},
        {"the side's own king", "9/9/9/9/9/4K4/9/9/9 b - 1", sente, 55, 3},
        {"an own gold is not counted", "9/9/9/9/9/4G4/9/9/9 b - 1", sente, 55, 0},
        {"even in the endgame an attacked, undefended pawn counts", "9/9/4p4/4P4/9/9/9/9/9 b - 1",
         sente, 55, 1},
        {"rank 1: no wrap onto rank 9", "9/9/9/9/9/9/9/9/5p3 b - 1", sente, 51, 0},
        {"gote: a sente lance two below", "9/9/9/9/9/9/4L4/9/9 b - 1", gote, 55, 2},
        {"gote: two files aside and one rank above is behind, outside the zone",
         "9/9/9/2P6/9/9/9/9/9 b - 1", gote, 55, 0},
        {"gote: two files aside and one rank below is ahead", "9/9/9/9/9/2P6/9/9/9 b - 1", gote, 55,
         1},
    };
    for (const square_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        EXPECT_EQ(zone_attack_level(c.side, c.square), c.answer);
    }
}

TEST(NearEnemyMaxKind, Cases) {
    // Together the cases mark out the six squares a gold could move to: straight and diagonally
    // ahead, beside and straight behind. Pawn, lance, knight and gold answer 1 to 4, and with
    // several near the largest is returned, so pawn and knight together give 3.
    const square_case cases[] = {
        {"nothing near", "9/9/9/9/9/9/9/9/9 b - 1", sente, 55, 0},
        {"a pawn ahead", "9/9/9/4p4/9/9/9/9/9 b - 1", sente, 55, 1},
        {"a lance beside", "9/9/9/9/3l5/9/9/9/9 b - 1", sente, 55, 2},
        {"a knight straight behind", "9/9/9/9/9/4n4/9/9/9 b - 1", sente, 55, 3},
        {"a gold diagonally ahead", "9/9/9/5g3/9/9/9/9/9 b - 1", sente, 55, 4},
        {"diagonally behind is not near", "9/9/9/9/9/5g3/9/9/9 b - 1", sente, 55, 0},
        {"two ahead is not near", "9/9/4g4/9/9/9/9/9/9 b - 1", sente, 55, 0},
        {"the highest kind wins", "9/9/9/3pn4/9/9/9/9/9 b - 1", sente, 55, 3},
        {"an own piece is not counted", "9/9/9/4G4/9/9/9/9/9 b - 1", sente, 55, 0},
        {"gote: diagonally below is ahead", "9/9/9/9/9/5G3/9/9/9 b - 1", gote, 55, 4},
        {"gote: diagonally above is behind", "9/9/9/5G3/9/9/9/9/9 b - 1", gote, 55, 0},
    };
    for (const square_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        EXPECT_EQ(near_enemy_max_kind(c.side, c.square), c.answer);
    }
}

TEST(SliderLineThrough, Cases) {
    // The answer is 1 when the piece on square can slide over via and on to target.
    struct line_case {
        const char* name;
        const char* position;
        int square, via, target, answer;
    };
    // A piece on via does not stop the line, but one between via and target does: the gold on 53
    // cuts 55 from 52. Target may equal via but not come before it. In the last case 59, 47 and 35
    // are evenly spaced by -12, which is no sliding direction, so equal steps alone are not
    // enough.
    const line_case cases[] = {
        {"a rook through an occupied square", "9/9/9/9/4p4/9/9/9/4R4 b - 1", 59, 55, 52, 1},
        {"a rook blocked beyond via", "9/9/4g4/9/4p4/9/9/9/4R4 b - 1", 59, 55, 52, 0},
        {"target before via is not through via", "9/9/9/9/9/9/9/9/4R4 b - 1", 59, 55, 57, 0},
        {"target equal to via", "9/9/9/9/9/9/9/9/4R4 b - 1", 59, 55, 55, 1},
        {"a bishop on its diagonal", "9/9/9/9/9/9/9/9/B8 b - 1", 99, 88, 55, 1},
        {"a bishop along a file", "9/9/9/9/9/9/9/9/4B4 b - 1", 59, 55, 52, 0},
        {"a horse along its diagonal", "9/9/9/9/9/9/9/9/+B8 b - 1", 99, 77, 44, 1},
        {"a dragon along a rank", "9/9/9/9/+R8/9/9/9/9 b - 1", 95, 75, 15, 1},
        {"a sente lance forward", "9/9/9/9/9/9/9/9/4L4 b - 1", 59, 57, 51, 1},
        {"a sente lance backward", "9/9/9/9/4L4/9/9/9/9 b - 1", 55, 57, 59, 0},
        {"a gote lance forward", "9/9/9/9/4l4/9/9/9/9 b - 1", 55, 57, 59, 1},
        {"a gold is no slider", "9/9/9/9/9/9/9/9/4G4 b - 1", 59, 58, 57, 0},
        {"via not on a line", "9/9/9/9/9/9/9/9/4R4 b - 1", 59, 47, 35, 0},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        EXPECT_EQ(slider_line_through(c.square, c.via, c.target), c.answer);
    }
}

TEST(CountBigPieces, BoardAndHand) {
    // A promoted bishop still counts, and so does the hand: sente has the rook on 19 and a bishop
    // in hand, gote the horse on 88 and a rook in hand.
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/9/9/1+b7/4K3R b Br 1"));
    EXPECT_EQ(count_big_pieces(sente), 2);
    EXPECT_EQ(count_big_pieces(gote), 2);
}

TEST(NeighbourhoodTests, MirrorAndNoMutationOverTheCorpus) {
    for (const std::string& sfen : test::read_corpus()) {
        int zone[2][100] = {}, near[2][100] = {};
        ASSERT_TRUE(test::set_sfen(sfen));
        // Taken before the first query, so a write by any of the calls below shows in the
        // comparison after them.
        const test::state_snapshot before = test::state_snapshot::take();
        for (int i = 0; i < 2; ++i)
            for (int sq = 11; sq <= 99; ++sq) {
                // Multiples of ten have rank 0 and are not squares of the board.
                if (sq % 10 == 0) continue;
                zone[i][sq] = zone_attack_level(side_of_index(i), sq);
                near[i][sq] = near_enemy_max_kind(side_of_index(i), sq);
            }
        // Gote comes first to match side_of_index, where index 0 is gote.
        const int big[2] = {count_big_pieces(gote), count_big_pieces(sente)};
        // Must be compared before the mirrored position is loaded, which changes the state by
        // itself.
        ASSERT_TRUE(before == test::state_snapshot::take()) << sfen;
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(count_big_pieces(side_of_index(i ^ 1)), big[i]) << sfen;
            for (int sq = 11; sq <= 99; ++sq) {
                if (sq % 10 == 0) continue;
                // Turning the board maps a square to 110 - sq: 11 becomes 99, 27 becomes 83 and 55
                // stays. The pieces change owner as well, so the side index is flipped with ^ 1.
                ASSERT_EQ(zone_attack_level(side_of_index(i ^ 1), 110 - sq), zone[i][sq]) << sfen;
                ASSERT_EQ(near_enemy_max_kind(side_of_index(i ^ 1), 110 - sq), near[i][sq]) << sfen;
            }
        }
    }
}

}  // namespace
}  // namespace quendo
