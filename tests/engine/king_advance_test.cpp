// The king advance: its ply and rank gates with the priority by rank, the entered king that
// needs no more moves, the crowded way ahead, the board's edge, and over the corpus the
// mirror, no-mutation and validity properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/king_advance.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

TEST(KingAdvance, PliesRanksAndPriorities) {
    const char* rank5 = "4k4/9/9/9/4K4/9/9/9/9 b - 1";
    const struct {
        const char* name;
        const char* position;
        int ply;
        const char* expected;
    } cases[] = {
        {"rank 5 at the root: 50", rank5, 0, "55 44 50, 55 54 50, 55 64 50"},
        {"", rank5, 3, "55 44 50, 55 54 50, 55 64 50"},
        {"not from ply 4 on", rank5, 4, ""},
        {"", rank5, 7, ""},
        {"rank 4 still at ply 6: 60", "4k4/9/9/4K4/9/9/9/9/9 b - 1", 6,
         "54 43 60, 54 53 60, 54 63 60"},
        {"not at ply 7", "4k4/9/9/4K4/9/9/9/9/9 b - 1", 7, ""},
        {"rank 7 shallow: 30", "4k4/9/9/9/9/9/4K4/9/9 b - 1", 0, "57 46 30, 57 56 30, 57 66 30"},
        {"rank 8 stays", "4k4/9/9/9/9/9/9/4K4/9 b - 1", 0, ""},
        {"gote on rank 5: 50 toward rank 9", "9/9/9/9/4k4/9/9/9/4K4 w - 1", 0,
         "55 46 50, 55 56 50, 55 66 50"},
        {"gote on rank 3 shallow: 30", "9/9/4k4/9/9/9/9/9/4K4 w - 1", 3,
         "53 44 30, 53 54 30, 53 64 30"},
        {"gote on rank 2 stays", "9/4k4/9/9/9/9/9/9/4K4 w - 1", 0, ""},
        // Gote's silver on 43 holds 44 and 54.
        {"not onto squares the enemy attacks", "4k4/9/5s3/9/4K4/9/9/9/9 b - 1", 0, "55 64 50"},
        {"without the own king nothing", "4k4/9/9/9/9/9/9/9/9 b - 1", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position + " ply " + std::to_string(c.ply));
        ASSERT_TRUE(set_target_node(c.position, node_setup{0, c.ply}));
        gen_king_advance(teban);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

TEST(KingAdvance, EntryDoneAndCrowdedWay) {
    const struct {
        const char* name;
        const char* position;
        const char* expected;
    } cases[] = {
        // The king on 33 in the enemy camp, the enemy without bishop or rook.
        {"one gold near: the entry is done", "9/9/6K2/9/8g/9/9/9/4k4 b 2p 1", ""},
        {"two golds near: not done", "9/9/6K2/9/4g3g/9/9/9/4k4 b 2p 1",
         "33 22 70, 33 32 70, 33 42 70"},
        {"a gold in the enemy's hand: not done", "9/9/6K2/9/8g/9/9/9/4k4 b g 1",
         "33 22 70, 33 32 70, 33 42 70"},
        {"an enemy bishop left: not done", "b8/9/6K2/9/8g/9/9/9/4k4 b 2p 1",
         "33 22 70, 33 32 70, 33 42 70"},
        {"a gold three files away is not near", "9/9/6K2/9/3g4g/9/9/9/4k4 b 2p 1", ""},
        // 61, 51, 41 and 52 crowd the way to 54 (files 4-6, ranks 1-2), three of them that to
        // 44 and to 64.
        {"four enemy pieces ahead: not that way", "3gkg3/4p4/9/9/4K4/9/9/9/9 b - 1",
         "55 44 50, 55 64 50"},
        // Gote's king on 15: the files beside file 1 end at the board, so 18, 28 and 19 are
        // three, not crowded.
        {"a gote king at the edge never counts the wall", "9/9/9/9/8k/9/9/7PP/4K3L w - 1",
         "15 16 50, 15 26 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_target_node(c.position));
        gen_king_advance(teban);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

TEST(KingAdvance, EdgeSquaresReadOnlyTheBoard) {
    // A gote king in the corner with one sente gold near: done; a wall square read as a
    // piece would count as a second stopper.
    ASSERT_TRUE(set_target_node("9/9/9/9/9/9/6G2/9/4K3k w 3P 1"));
    EXPECT_EQ(king_entry_done(gote, 19), 1);
    ASSERT_TRUE(set_target_node("9/9/9/9/9/9/6GG1/9/4K3k w 3P 1"));
    EXPECT_EQ(king_entry_done(gote, 19), 0);
    // A rank past 9 taken as file * 10 + rank lands on rank 1 of the next file (file 2, rank
    // 11 gives 31): the tokin on 31 is far from the king and no stopper.
    ASSERT_TRUE(set_target_node("6+P2/9/9/9/9/9/6G2/9/4K3k w 3P 1"));
    EXPECT_EQ(king_entry_done(gote, 19), 1);

    // Gote's way to 16 and 26: three sente pieces below 16 on files 1-2, four for 26 on
    // files 1-3.
    ASSERT_TRUE(set_target_node("9/9/9/9/8k/9/9/6PPP/4K3L w - 1"));
    EXPECT_EQ(king_path_crowded(gote, 16), 0);
    EXPECT_EQ(king_path_crowded(gote, 26), 1);
    EXPECT_EQ(king_path_crowded(gote, 18), 0);  // within two ranks of the back rank
    EXPECT_EQ(king_path_crowded(gote, 0), 0);
    EXPECT_EQ(king_entry_done(gote, 0), 0);
}

using test::candidate;

std::vector<candidate> run_advance(int ply, bool mirrored, int& total) {
    cur_ply = 0;
    refresh_cur_pointers();
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    select_piece_values(0);
    count_hands();
    build_attack_maps();
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen_king_advance(teban);
    EXPECT_TRUE(before == test::state_snapshot::take());
    auto out = test::take_candidates(teban, mirrored, total);
    cur_ply = 0;
    refresh_cur_pointers();
    return out;
}

TEST(KingAdvanceCorpus, MirroredAndUnchanged) {
    int total = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int ply : {0, 4}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const auto a = run_advance(ply, false, total);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = run_advance(ply, true, total);
            EXPECT_EQ(a, b) << "ply " << ply;
        }
        if (HasFailure()) break;
    }
    // Kings leave their camp in some of the played-out games.
    EXPECT_GT(total, 0);
}

TEST(KingAdvanceCorpus, RandomLines) {
    const int total = test::soak_generator([](int side) { gen_king_advance(side); }, 1215u, 6);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
