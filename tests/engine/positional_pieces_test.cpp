// Piece development: the square-value tables, the gold's value and castle-plan rules, and
// over the corpus the mirror, no-mutation and validity properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

// A square's index is ten times its file plus its rank, so 55 is the centre and 91 and 99 are the
// two ends of file 9. What matters to move choice is the difference between two entries: a silver
// going from 55 to 65 drops from 4 to 3.
TEST(SquareValues, TablesReadAsWritten) {
    // Corners, the centre and the gold's uneven back ranks; the silver table is symmetric.
    EXPECT_EQ(silver_square_value[55], 4);
    EXPECT_EQ(silver_square_value[65], 3);
    EXPECT_EQ(silver_square_value[91], -2);
    EXPECT_EQ(silver_square_value[28], 0);
    EXPECT_EQ(gold_square_value[55], 3);
    EXPECT_EQ(gold_square_value[57], 0);
    EXPECT_EQ(gold_square_value[58], 1);
    // The same value as 58, which makes 69-58 a move between equals: the gold cases below expect
    // it at the root and refuse it at ply 1.
    EXPECT_EQ(gold_square_value[69], 1);
    EXPECT_EQ(gold_square_value[99], -1);
    EXPECT_EQ(gold_square_value[91], -2);
    // Indexes ending in 0 have no rank and are skipped. 110 - s turns the board by half a turn, so
    // 28 is compared with 82 and 91 with 19, and one table can serve both sides.
    for (int s = 11; s <= 99; ++s)
        if (s % 10) {
            EXPECT_EQ(silver_square_value[s], silver_square_value[110 - s]) << s;
        }
}

// The side's active plan reduced to one entry: the piece on `from` sent to `target`.
void set_one_entry_plan(int side, int plan, int from, int target, int flag) {
    const int i = side_index(side);
    // The plan's number is kept in two places, here and inside active_castle_plan, and both must
    // agree for a case to mean one plan.
    castle_plan_index[i] = plan;
    active_castle_plan[i] = active_castle_plan_t{};
    active_castle_plan[i].plan = plan;
    active_castle_plan[i].count = 1;
    // The entry names the piece by its piece-list slot, not by its square, so the position has to
    // be set up before this lookup.
    active_castle_plan[i].slot[0] = cur_slot_board[from];
    active_castle_plan[i].target[0] = static_cast<std::uint8_t>(target);
    active_castle_plan[i].flag[0] = static_cast<std::uint8_t>(flag);
}

// With target 47, the gold on 69 is two files and two ranks away. 58 shortens both distances,
// while 59 and 68 shorten just one; the two plan 1 cases show that these are offered when the rook
// occupies 58 and left out when 58 is free.
TEST(GoldMoves, ValuesAndPlanTargets) {
    const struct {
        const char* name;
        const char* position;
        // The fields are stage, ply and depth in that order: {} is the root in stage 0, and {1, 1}
        // is stage 1 at ply 1.
        node_setup node;
        int plan;  // -1: no plan; else one entry for the gold on `from`
        int from, target;
        // Items read "from to priority", and an empty string means that the generator must add
        // nothing.
        const char* expected;
    } cases[] = {
        {"no plan: higher or, at the root, equal values",
         "4k4/9/9/9/9/9/9/9/3G4K b - 1",
         {},
         -1,
         0,
         0,
         "69 58 1, 69 78 1"},
        {"no plan beyond the root: equal values refused",
         "4k4/9/9/9/9/9/9/9/3G4K b - 1",
         {1, 1},
         -1,
         0,
         0,
         ""},
        {"a gold beyond the side's rank 6 stays", "4k4/9/9/9/3G5/9/9/9/8K b - 1", {}, -1, 0, 0, ""},
        {"plan 1: 69-59 and 69-68 for target 47 with the rook on 58",
         "4k4/9/9/9/9/9/9/4R4/3G4K b - 1",
         {},
         1,
         69,
         47,
         "69 59 1, 69 68 1"},
        {"plan 1 without the rook: only the move nearer 47",
         "4k4/9/9/9/9/9/9/9/3G4K b - 1",
         {},
         1,
         69,
         47,
         "69 58 1"},
        {"Yagura, gote: 41-32 waits while the king is on 42 and the silver on 31",
         "5gs2/5k3/9/9/9/9/9/9/K8 w - 1",
         {},
         2,
         41,
         32,
         ""},
        {"", "5g3/5k3/9/9/9/9/9/9/K8 w - 1", {}, 2, 41, 32, "41 32 1"},
    };
    for (const auto& c : cases) {
        // The position is part of the trace because a case with an empty name, the counterpart of
        // the one before it, could not be told apart otherwise.
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_target_node(c.position, c.node));
        // Plans are global, so the previous case's plan is cleared for both sides before the new
        // entry goes in. Clearing after set_one_entry_plan would wipe the entry under test.
        reset_castle_plans();
        active_castle_plan[0] = active_castle_plan[1] = active_castle_plan_t{};
        // The side comes from the position text, so the gote cases need no field of their own.
        const int side = teban;
        if (c.plan >= 0) set_one_entry_plan(side, c.plan, c.from, c.target, 0);
        set_movegen_context(side);
        gen_gold_moves(side);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

// A promoting move gets 1 more than the plain move to the same square, as the lists show: 22 has 1
// and 150 (22 promoting) has 2; 33 has 4 and 161 (33 promoting) has 5.
TEST(BishopMoves, SightOfUnguardedPiecesAndTheKing) {
    const struct {
        const char* name;
        const char* position;
        // Items are ordered as text, not as numbers, which is why 139 stands between 11 and 22.
        const char* expected;
    } cases[] = {
        // From 33 the bishop sees the king on 51 past 42 (promoting there: 100 + 1); the
        // promotion squares also get their plain move.
        {"the enemy king seen from the new square", "4k4/9/9/9/9/9/9/1B7/8K b - 1",
         "88 11 1, 88 139 2, 88 150 2, 88 161 101, 88 22 1, 88 33 100, 88 44 1, 88 55 1, 88 66 1, "
         "88 77 1, 88 79 1, 88 97 1, 88 99 1"},
        // From 33 the unguarded gold on 51 is worth half its board value; from 44 the king on
        // 62 gives 100.
        {"unguarded pieces by half their value", "4g4/3k5/9/9/9/9/9/1B7/8K b - 1",
         "88 11 1, 88 139 2, 88 150 2, 88 161 5, 88 22 1, 88 33 4, 88 44 100, 88 55 1, 88 66 1, "
         "88 77 1, 88 79 1, 88 97 1, 88 99 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_target_node(c.position));
        reset_castle_plans();
        // Both positions have sente to move, so the side is fixed here and in the generator call.
        set_movegen_context(sente);
        gen_bishop_moves(sente);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

// In the last case gote's silver on 63 reaches 54 but not 34: the attacked square keeps its jump
// with priority 0 instead of losing it, unlike the promotion squares, whose jumps are left out
// altogether.
TEST(KnightMoves, StaysEdgesAndPromotionSquares) {
    const struct {
        const char* name;
        const char* position;
        int plan;
        const char* expected;
    } cases[] = {
        {"the knight on 89 stays beside the king on 99", "4k4/9/9/9/9/9/9/9/KN7 b - 1", -1, ""},
        {"no edge jump without the own piece on 77", "4k4/9/9/9/9/9/9/9/1N2K4 b - 1", -1,
         "89 77 1"},
        {"the edge jump with 77 held and 85 empty", "4k4/9/9/9/9/9/2P6/9/1N2K4 b - 1", -1,
         "89 97 1"},
        {"gote: the knight on 21 stays beside the king on 11", "7nk/9/9/9/9/9/9/9/4K4 w - 1", -1,
         ""},
        {"plan 6 keeps the knight on 29", "4k4/9/9/9/9/9/9/9/4K2N1 b - 1", 6, ""},
        {"", "4k4/9/9/9/9/9/9/9/4K2N1 b - 1", -1, "29 37 1"},
        {"no jump onto a promotion square", "4k4/9/9/9/5N3/9/9/9/4K4 b - 1", -1, ""},
        {"a jump onto a square the enemy attacks gets 0", "4k4/9/3s5/9/4G4/5N3/9/9/4K4 b - 1", -1,
         "46 34 1, 46 54 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        ASSERT_TRUE(set_target_node(c.position));
        reset_castle_plans();
        // The number alone is set, with no entry for a piece, which is enough for the plan 6 case
        // to hold the knight on 29.
        castle_plan_index[1] = castle_plan_index[0] = c.plan;
        gen_knight_moves(teban);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

using test::candidate;

std::vector<candidate> run_pieces(int plan, bool mirrored, int& total) {
    // The caller has just set a position, and the pointers follow cur_ply, so they are refreshed
    // after it changes and before anything reads the board.
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    build_attack_maps();
    reset_castle_plans();
    for (int side : {sente, gote}) install_castle_plan(side, plan);
    // Written after the installs so that both sides carry exactly this number, -1 included.
    castle_plan_index[0] = castle_plan_index[1] = plan;
    const int side = teban;
    set_movegen_context(side);
    cur_movlist().count = 0;
    // Taken once all the setup is done, so that a difference found afterwards can come only from
    // the three generators.
    const test::state_snapshot before = test::state_snapshot::take();
    gen_gold_moves(side);
    gen_bishop_moves(side);
    gen_knight_moves(side);
    // A non-fatal check, since googletest's fatal ones cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(before == test::state_snapshot::take());
    return test::take_candidates(side, mirrored, total);
}

TEST(PieceMovesCorpus, MirroredAndUnchanged) {
    int total = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        // Runs with a real plan are not compared with their mirror image, but they still go
        // through the no-mutation check in run_pieces.
        for (int plan : {-1, 0, 2, 13}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const auto a = run_pieces(plan, false, total);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = run_pieces(plan, true, total);
            // A plan names pieces by their piece-list slots, which a position text and its
            // mirror image assign in their own orders: only the planless lists mirror.
            if (plan < 0) {
                EXPECT_EQ(a, b);
            }
        }
        // One failing position is enough to work from; going on would bury it under the rest of
        // the corpus.
        if (HasFailure()) break;
    }
    // Empty lists would compare equal on every position, so the test also demands that moves were
    // really produced.
    EXPECT_GT(total, 100);
}

}  // namespace
}  // namespace quendo
