// Silver and rook development: the silver's square values and castle-plan rules with their
// opening exceptions, the rook's plan squares, pawn-lever priority and edge-lance squares, and
// over the corpus the mirror, no-mutation and validity properties.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/positional.h"
#include "plans/castle_plans.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

// The side's castle plan: -1 none; otherwise one entry sending the piece on `from` to
// `target` with `flag`. The other plan bytes as a fresh game has them.
struct plan_setup {
    int plan = -1;
    // 0 is no square and means that the plan has no entry: {2} gives plan 2 by number alone, while
    // {0, 79, 57} gives plan 0 and sends the piece on 79 to 57.
    int from = 0;
    int target = 0;
    int flag = 0;
};

// Sets up everything a silver or rook case depends on, in a fixed order: the position, then
// cleared plans, then the case's own plan, then the generator context. Returns false without
// touching the plans if the position cannot be set.
bool set_node(const char* sfen, node_setup n, plan_setup p, int opening_style = -1) {
    if (!set_target_node(sfen, n)) return false;
    reset_castle_plans();
    active_castle_plan[0] = active_castle_plan[1] = active_castle_plan_t{};
    // Set on every call, also to the default -1, so that the case with style 0 does not carry over
    // into the next one.
    fixed_opening_style = opening_style;
    const int side = teban;
    const int i = side_index(side);
    // -1 is stored as well, which is how a case without a plan is told apart from plan 0.
    castle_plan_index[i] = p.plan;
    if (p.plan >= 0) {
        active_castle_plan[i].plan = p.plan;
        // The number is stored even when no piece is named; the entry count then stays 0 from the
        // clearing above.
        if (p.from) {
            active_castle_plan[i].count = 1;
            // Reads the slot of whatever stands on the square now, so it relies on the position
            // having been set first. If the piece moves later, the slot still names the piece and
            // not the square.
            active_castle_plan[i].slot[0] = cur_slot_board[p.from];
            active_castle_plan[i].target[0] = static_cast<std::uint8_t>(p.target);
            active_castle_plan[i].flag[0] = static_cast<std::uint8_t>(p.flag);
        }
    }
    // Comes last, once the plan is in place, and before any generator runs.
    set_movegen_context(side);
    return true;
}

struct positional_silver_rook_generator_case {
    const char* name;
    const char* position;
    node_setup node;
    plan_setup plan;
    const char* expected;
    // Last and with a default, so that only the case about a fixed opening style has to write it.
    int opening_style = -1;
};

// The generator is passed in so that the silver and rook tables share one loop. Rows with an empty
// name repeat the row before them with one condition changed, and the difference between the two
// lists shows what the rule does.
void run_cases(const std::vector<positional_silver_rook_generator_case>& cases,
               void (*generator)(int)) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.position);
        // A failed setup returns from this function and so skips the remaining rows, whereas a
        // wrong list below is reported and the loop goes on.
        ASSERT_TRUE(set_node(c.position, c.node, c.plan, c.opening_style));
        generator(teban);
        EXPECT_EQ(sorted_candidates(), c.expected);
    }
}

// In the last case gote's lance on 64 looks down the open file to 68, so 79-68 drops out while 78
// and 88 stay. The stage 0 and stage 1 rows are both at ply 1, so the stage alone decides whether
// the back-rank silver may leave.
TEST(SilverMoves, SquareValuesWithoutATarget) {
    run_cases(
        {
            // The promoted silver steps sideways: 65 and 45 (value 3) are worse than 55 (4).
            {"55 keeps its silver against lower values",
             "4k4/9/9/9/4+S4/9/9/9/4K4 b - 1",
             {},
             {},
             "55 44 1, 55 54 1, 55 64 1"},
            {"unless an own pawn stands behind it",
             "4k4/9/9/9/4+S4/4P4/9/9/4K4 b - 1",
             {},
             {},
             "55 44 1, 55 45 1, 55 54 1, 55 64 1, 55 65 1"},
            {"a plain silver's retreats alike",
             "4k4/9/9/9/4S4/4P4/9/9/4K4 b - 1",
             {},
             {},
             "55 44 1, 55 46 1, 55 54 1, 55 64 1, 55 66 1"},
            {"", "4k4/9/9/9/4S4/9/9/9/4K4 b - 1", {}, {}, "55 44 1, 55 54 1, 55 64 1"},
            {"gote: 55 to 45 refused alike",
             "4k4/9/9/9/4+s4/9/9/9/4K4 w - 1",
             {},
             {},
             "55 46 1, 55 56 1, 55 66 1"},
            {"the back-rank silver stays beyond the root in stage 0",
             "4k4/9/9/9/9/9/9/9/2S1K4 b - 1",
             {0, 1},
             {},
             ""},
            {"", "4k4/9/9/9/9/9/9/9/2S1K4 b - 1", {1, 1}, {}, "79 68 1, 79 78 1, 79 88 1"},
            {"never onto a square the enemy holds",
             "4k4/9/9/3l5/9/9/9/9/2S1K4 b - 1",
             {},
             {},
             "79 78 1, 79 88 1"},
        },
        gen_silver_moves);
}

// Each exception removes particular moves and leaves the others. Style 0 takes away 38-27 and
// 38-37 but not 38-47; a bishop in hand takes away 27-16, which a pawn in hand allows. A change to
// one rule should therefore alter only its own rows.
TEST(SilverMoves, OpeningExceptions) {
    run_cases(
        {
            {"fixed opening style 0 keeps the 38 silver",
             "4k4/9/9/9/9/9/9/6S2/4K4 b - 1",
             {},
             {},
             "38 47 1",
             0},
            {"", "4k4/9/9/9/9/9/9/6S2/4K4 b - 1", {}, {}, "38 27 1, 38 37 1, 38 47 1"},
            {"pawn-only hands: 38-27 waits for the rook on 26 and the pawn on 36",
             "4k4/9/9/9/9/6PR1/9/6S2/4K4 b P 1",
             {},
             {},
             "38 37 1, 38 47 1"},
            {"", "4k4/9/9/9/9/6PR1/9/6S2/4K4 b G 1", {}, {}, "38 27 1, 38 37 1, 38 47 1"},
            // The pawn behind the silver lifts the value test, so only the exchange rule
            // refuses 38.
            {"bishop exchange: 47-38 while the king is on the left",
             "4k4/9/9/9/9/9/5S3/5P3/4K4 b Bb 1",
             {},
             {},
             "47 36 1, 47 46 1, 47 56 1, 47 58 1"},
            {"",
             "4k4/9/9/9/9/9/5S3/5P3/4K4 b - 1",
             {},
             {},
             "47 36 1, 47 38 1, 47 46 1, 47 56 1, 47 58 1"},
            {"Yagura: 79-68 waits while the bishop is on 77",
             "4k4/9/9/9/9/9/2B6/9/2S1K4 b - 1",
             {},
             {2},
             "79 78 1, 79 88 1"},
            {"", "4k4/9/9/9/9/9/2B6/9/2S1K4 b - 1", {}, {}, "79 68 1, 79 78 1, 79 88 1"},
            {"Yagura, empty hands: 47-36 waits before the pawn on 37",
             "4k4/9/9/9/9/9/5SP2/9/4K4 b - 1",
             {},
             {2},
             "47 46 1, 47 56 1"},
            {"", "4k4/9/9/9/9/9/5SP2/9/4K4 b - 1", {}, {}, "47 36 1, 47 46 1, 47 56 1"},
            {"bishop-only hands: no 27-16",
             "4k4/9/9/9/9/9/7S1/9/4K4 b B 1",
             {},
             {},
             "27 26 1, 27 36 1, 27 38 1"},
            {"", "4k4/9/9/9/9/9/7S1/9/4K4 b P 1", {}, {}, "27 16 1, 27 26 1, 27 36 1, 27 38 1"},
        },
        gen_silver_moves);
}

// Distance decides most rows. From 79 to target 57 is two files and two ranks: 68 shortens both,
// 78 shortens only the ranks and 88 adds a file, so only 68 is listed. With the flag set and
// target 99, the silver on 77 may also step forward to 66, 76 and 86, though these lead away from
// the corner; 68, a retreat that leads away, stays out.
TEST(SilverMoves, CastlePlanTargets) {
    run_cases(
        {
            {"flag 0: only moves nearer the target",
             "4k4/9/9/9/9/9/9/9/2S1K4 b - 1",
             {},
             {0, 79, 57},
             "79 68 1"},
            {"68-79 for target 78 always",
             "4k4/9/9/9/9/9/9/3S5/4K4 b - 1",
             {},
             {0, 68, 78},
             "68 79 1"},
            {"plan 8 from 88 also aside",
             "4k4/9/9/9/9/9/9/1S7/4K4 b - 1",
             {},
             {8, 88, 57},
             "88 77 1, 88 79 1, 88 87 1, 88 97 1, 88 99 1"},
            {"plan 4: 88-87 with an own piece on the target",
             "4k4/9/9/9/9/9/9/1S7/2G1K4 b - 1",
             {},
             {4, 88, 79},
             "88 87 1"},
            {"", "4k4/9/9/9/9/9/9/1S7/4K4 b - 1", {}, {4, 88, 79}, "88 79 1"},
            {"gote: 22-23 with its gold on the target 31",
             "4k1g2/7s1/9/9/9/9/9/9/4K4 w - 1",
             {},
             {4, 22, 31},
             "22 23 1"},
            {"plan 13: 88-77 unless the king is on 99",
             "4k4/9/9/9/9/9/9/1S7/3K5 b - 1",
             {},
             {13, 88, 79},
             "88 77 1, 88 79 1"},
            {"flag set: farther only when advancing",
             "4k4/9/9/9/9/9/2S6/9/4K4 b - 1",
             {},
             {0, 77, 99, 1},
             "77 66 1, 77 76 1, 77 86 1, 77 88 1"},
            {"", "4k4/9/9/9/9/9/2S6/9/4K4 b - 1", {}, {0, 77, 99, 0}, "77 88 1"},
            {"corner plan: only with the king on files 1-2",
             "4k4/9/9/9/9/9/9/6S2/4K4 b - 1",
             {},
             {14, 38, 17},
             ""},
            {"", "4k4/9/9/9/9/9/9/6S2/8K b - 1", {}, {14, 38, 17}, "38 27 1"},
            {"beyond the root the corner silver on 39 goes only to 28",
             "4k4/9/9/9/9/9/9/8K/6S2 b - 1",
             {1, 1},
             {14, 39, 17},
             "39 28 1"},
            {"plan 13: 79-88 only with the king on 99 or 98",
             "4k4/9/9/9/9/9/9/9/2S1K4 b - 1",
             {},
             {13, 79, 99},
             ""},
            {"", "4k4/9/9/9/9/9/9/K8/2S6 b - 1", {}, {13, 79, 99}, "79 88 1"},
        },
        gen_silver_moves);
}

// A lone number means the stage in the third field and the plan in the fourth. In stage 0 the
// square 18 is missing from the lever list and in stage 2 it is there, while the swing keeps
// priority 2 in both. For gote the squares are 110 minus sente's: the rook on 82 swings to 22 and
// leaves out 92.
TEST(RookMoves, PlanSquaresLeverAndEdgeLances) {
    // The rook on 28 behind the 87 pawn facing the enemy's 85 pawn: the swing to 88 gets 2.
    const char* lever = "4k4/9/9/9/1p7/9/1P5P1/7R1/4K3L b - 1";
    run_cases(
        {
            {"the lever swing; 18 stays free before the lance on 19",
             lever,
             {},
             {},
             "28 29 1, 28 38 1, 28 48 1, 28 58 1, 28 68 1, 28 78 1, 28 88 2, 28 98 1"},
            {"",
             lever,
             {2},
             {},
             "28 18 1, 28 29 1, 28 38 1, 28 48 1, 28 58 1, 28 68 1, 28 78 1, 28 88 2, 28 98 1"},
            {"gote: the same on the mirrored squares",
             "l3k4/1r7/1p5p1/9/7P1/9/9/9/4K4 w - 1",
             {},
             {},
             "82 12 1, 82 22 2, 82 32 1, 82 42 1, 82 52 1, 82 62 1, 82 72 1, 82 81 1"},
            {"plan 6 keeps the rook off 26",
             "4k4/9/9/9/7P1/9/9/6GRG/4K4 b - 1",
             {},
             {6},
             "28 27 1, 28 29 1"},
            {"", "4k4/9/9/9/7P1/9/9/6GRG/4K4 b - 1", {}, {}, "28 26 1, 28 27 1, 28 29 1"},
            {"plan 4, a bishop in each hand: not to 59 while 58 is occupied",
             "4k4/9/9/9/9/9/5P3/4S4/3G1R1K1 b Bb 1",
             {},
             {4},
             "49 39 1, 49 48 1"},
            {"", "4k4/9/9/9/9/9/5P3/4S4/3G1R1K1 b Bb 1", {}, {}, "49 39 1, 49 48 1, 49 59 1"},
        },
        gen_rook_moves);
}

TEST(RookMoves, FromASquareWithoutTheSidesRook) {
    // Gote's rook stands on 28 although sente is asked, 27 is empty and 0 is not on the board.
    ASSERT_TRUE(set_node("4k4/9/9/9/9/9/9/7r1/4K4 b - 1", {}, {}));
    gen_rook_moves_from(sente, 28);
    gen_rook_moves_from(sente, 27);
    gen_rook_moves_from(sente, 0);
    // One check serves all three calls, since each adds to the same list and none may add
    // anything.
    EXPECT_EQ(sorted_candidates(), "");
}

using test::candidate;

// Both generators on the position; each one's additions are counted into its total.
std::vector<candidate> run_silver_rook(int plan, bool mirrored, int totals[2]) {
    // Works on the position the caller has just set, at the root. The steps down to the context
    // build on one another: pointers for this ply, stage from the board, attack maps, then plans.
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    build_attack_maps();
    reset_castle_plans();
    for (int side : {sente, gote}) install_castle_plan(side, plan);
    castle_plan_index[0] = castle_plan_index[1] = plan;
    // The earlier cases can leave a fixed style behind, and the corpus runs must not depend on
    // which test ran before.
    fixed_opening_style = -1;
    const int side = teban;
    set_movegen_context(side);
    // Emptied before the first generator, so that the count read after it is the silver's own.
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen_silver_moves(side);
    totals[0] += cur_movlist().count;
    // The rook's moves are appended to the same list, so the silver's share is subtracted: with 5
    // moves before and 8 after, the rook is credited with 3.
    const int before_rook = cur_movlist().count;
    gen_rook_moves(side);
    totals[1] += cur_movlist().count - before_rook;
    EXPECT_TRUE(before == test::state_snapshot::take());
    // take_candidates needs a counter, but this one is dropped because the totals are already kept
    // per generator.
    int listed = 0;
    return test::take_candidates(side, mirrored, listed);
}

// Every position is set afresh before each run, once as written and once mirrored, so no run
// starts from what an earlier one left.
TEST(SilverRookCorpus, MirroredAndUnchanged) {
    // Index 0 counts silver moves and index 1 rook moves, summed over all plans and both
    // orientations.
    int totals[2] = {};
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        // 13 and 14 have silver rules of their own in the cases above, and -1 is the run whose
        // lists can be compared.
        for (int plan : {-1, 2, 13, 14}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const auto a = run_silver_rook(plan, false, totals);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = run_silver_rook(plan, true, totals);
            // Plans name pieces by piece-list slots, which a position and its mirror image
            // assign in their own orders: only the planless lists mirror.
            if (plan < 0) {
                EXPECT_EQ(a, b);
            }
        }
        if (HasFailure()) break;
    }
    // Both generators propose moves somewhere on the corpus.
    EXPECT_GT(totals[0], 0);
    // Checked apart from the silver's total, because a rook generator that adds nothing would pass
    // every mirror comparison unnoticed.
    EXPECT_GT(totals[1], 0);
}

TEST(SilverRookCorpus, RandomLines) {
    // Plans installed from the start records at every ply: their slots go stale as pieces
    // move, which the generators must take in their stride.
    const int total = test::soak_generator(
        [](int side) {
            // Runs anew for each position the soak visits, so a plan set for an earlier position
            // does not linger.
            reset_castle_plans();
            for (int s : {sente, gote}) install_castle_plan(s, 13);
            // The installed entries and this number must name the same plan, and both sides get it
            // because the side to move varies.
            castle_plan_index[0] = castle_plan_index[1] = 13;
            // Repeated here because the position has changed since the last call.
            set_movegen_context(side);
            gen_silver_moves(side);
            gen_rook_moves(side);
        },
        20261215u, 3, 2);
    // Guards against a soak that passes only because hardly any moves were generated.
    EXPECT_GT(total, 100);
}

}  // namespace
}  // namespace quendo
