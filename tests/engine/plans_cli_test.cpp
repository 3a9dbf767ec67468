// quendo-cli engine plans: the plan lines of a detector, the row trace with its conditions,
// and the refused arguments.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Gote's king on 22 beside its gold on 31; sente's rook on 39 and silver on 43.
std::string king_side_capture_file() {
    const std::string path = make_temp_dir() + "plans.csa";
    std::ofstream out(path);
    out << "V2.2\n"
           "P1 *  *  *  *  *  * -KI *  * \n"
           "P2 *  *  *  *  *  *  * -OU * \n"
           "P3 *  *  *  *  * +GI *  *  * \n"
           "P4 *  *  *  *  *  *  *  *  * \n"
           "P5 *  *  *  *  *  *  *  *  * \n"
           "P6 *  *  *  *  *  *  *  *  * \n"
           "P7 *  *  *  *  *  *  *  *  * \n"
           "P8 *  *  *  *  *  *  *  *  * \n"
           "P9 *  *  *  * +OU * +HI *  * \n"
           "+\n";
    return path;
}

TEST(PlansCli, DetectorsPrintTheirPlans) {
    const std::string file = king_side_capture_file();
    const CliResult mid = run_cli({"engine", "plans", "mid", "--file", file});
    ASSERT_EQ(mid.status, 0) << mid.err;
    // Before it, the check of the silver promoting on 32: every escape of the king leaves its
    // gold on 31 to the rook.
    // The rook on 39 also gets its side entries into the camp (reasons 108 and 77).
    EXPECT_EQ(mid.out,
              "plans 5\n14 30 43 160 22 31\n33 50 39 159 0 0\n108 10 39 29 23 0\n"
              "108 10 39 19 13 0\n77 10 39 19 0 0\n");
    // The capture belongs to the mid order only; gote has nothing there.
    EXPECT_EQ(run_cli({"engine", "plans", "full", "--file", file}).out,
              "plans 4\n14 30 43 160 22 31\n108 10 39 29 23 0\n108 10 39 19 13 0\n"
              "77 10 39 19 0 0\n");
    EXPECT_EQ(run_cli({"engine", "plans", "mid", "--file", file, "--side", "w"}).out, "plans 0\n");
}

// Under the row that ran it, each plan a rule hands in and what became of it.
TEST(PlansCli, TraceShowsEachPlanUnderItsRule) {
    const CliResult mid =
        run_cli({"engine", "plans", "mid", "--file", king_side_capture_file(), "--trace"});
    ASSERT_EQ(mid.status, 0) << mid.err;
    EXPECT_NE(mid.out.find("row mid 19 plan_king_side_capture_hub run\n"
                           "  plan 33 50 39 159 0 0 added\n"),
              std::string::npos)
        << mid.out;
}

TEST(PlansCli, TraceShowsEveryRowAndItsCondition) {
    const CliResult quick =
        run_cli({"engine", "plans", "full", "--quick", "1", "--stage", "2", "--trace"});
    ASSERT_EQ(quick.status, 0) << quick.err;
    EXPECT_TRUE(has_line(quick.out, "row full 1 plan_lance_file_chain(side) run"));
    EXPECT_TRUE(has_line(quick.out, "row full 16 plan_bishop_drop_corner skipped"));
    EXPECT_TRUE(has_line(quick.out, "row full 58 plan_take_knight_guarded_pawn skipped"));
    EXPECT_TRUE(has_line(quick.out, "row full 117 plan_capture_near_mate skipped"));
    const CliResult root =
        run_cli({"engine", "plans", "full", "--level", "3", "--ply", "1", "--trace"});
    EXPECT_TRUE(has_line(root.out, "row full 58 plan_take_knight_guarded_pawn run"));
    const CliResult deeper =
        run_cli({"engine", "plans", "full", "--level", "3", "--ply", "2", "--trace"});
    EXPECT_TRUE(has_line(deeper.out, "row full 58 plan_take_knight_guarded_pawn skipped"));
    const CliResult mid = run_cli({"engine", "plans", "mid", "--trace"});
    EXPECT_TRUE(has_line(mid.out, "row mid 19 plan_king_side_capture_hub run"));
    const CliResult king = run_cli({"engine", "plans", "king", "--trace"});
    EXPECT_TRUE(has_line(king.out, "row king 3 king_guard_drops run"));
    // At the root the groups past the third wait for a depth beyond the rule depth limit.
    EXPECT_FALSE(has_line(king.out, "row king 4 king_corner_gold_bishop run"));
}

TEST(PlansCli, RefusesBadArguments) {
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"engine", "plans"},
             {"engine", "plans", "deep"},
             {"engine", "plans", "full", "--quick", "2"},
             {"engine", "plans", "full", "--ply", "x"},
             {"engine", "plans", "full", "--side", "q"},
             {"engine", "plans", "full", "extra"},
         }) {
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace quendo::test
