// quendo-cli checks and solve on problems saved as KIF files.
#include <gtest/gtest.h>

#include "solve_support.h"

namespace quendo {
namespace {

class SolveCli : public test::BackendFixture {};

TEST_F(SolveCli, SolvePrintsResultFirstMoveAndLine) {
    const std::string path = test::save_problem_kif("8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1", "three.kif");
    const auto r = test::run_cli({"solve", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "result=3 len=3 first=+0021HI\nline=+0021HI,-1112OU,+3414HI\n");
    // With the limit below the mate there is none; the exit status says so.
    const auto limited = test::run_cli({"solve", path, "--max-plies", "1"});
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.out, "result=0 len=0 first=-\nline=\n");
    // --write saves the record with the solution as its main line.
    const std::string out = path + ".out.kif";
    ASSERT_EQ(test::run_cli({"solve", path, "--write", out}).status, 0);
    const auto moves = test::run_cli({"moves", out});
    EXPECT_EQ(moves.status, 0) << moves.err;
    EXPECT_NE(moves.out.find("+0021HI"), std::string::npos) << moves.out;
    EXPECT_NE(moves.out.find("+3414HI"), std::string::npos) << moves.out;
}

TEST_F(SolveCli, TimeLimitUsesTheRealClock) {
    // 21 plies: far more than 20 ms of work even in a release build.
    const std::string path = test::save_problem_kif("9/6k2/8l/9/8n/9/9/9/9 b R2L 1", "long.kif");
    const auto r = test::run_cli({"solve", path, "--time-ms", "20"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "result=-6 len=0 first=-\nline=\n");
}

TEST_F(SolveCli, RefusalsAndBadOptions) {
    const std::string none = test::save_problem_kif("4k4/9/9/9/9/9/9/9/9 b - 1", "none.kif");
    const auto r = test::run_cli({"solve", none});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "result=-8 len=0 first=-\nline=\n");
    EXPECT_EQ(test::run_cli({"solve", none, "--time-ms", "soon"}).status, 1);
    EXPECT_EQ(test::run_cli({"solve", none, "--method", "7"}).status, 1);
    EXPECT_EQ(test::run_cli({"solve", none + ".missing.kif"}).status, 1);
    const std::string kingless =
        test::save_problem_kif("9/9/9/9/9/9/9/9/4K4 b G 1", "kingless.kif");
    EXPECT_EQ(test::run_cli({"solve", kingless}).out, "result=-2 len=0 first=-\nline=\n");
    EXPECT_EQ(test::run_cli({"checks", kingless}).status, 1);
}

TEST_F(SolveCli, ChecksListsTheOrderedChecks) {
    // One gold in hand against a lone king on 51: the five gold drops that check, all with the
    // same priority (50 - 20 for an unsupported drop); the board is its own mirror image around
    // the king's file, so the half on files 6 to 9 is cut.
    const std::string path = test::save_problem_kif("4k4/9/9/9/9/9/9/9/9 b G 1", "gold.kif");
    const auto r = test::run_cli({"checks", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "111 52 30 0\n111 42 30 0\n111 41 30 0\n");
    const auto full = test::run_cli({"checks", path, "--mode", "4"});
    // Full mode: the whole set, in the order of the gold's steps.
    EXPECT_EQ(full.out, "111 52 30 0\n111 62 30 0\n111 42 30 0\n111 41 30 0\n111 61 30 0\n");
}

}  // namespace
}  // namespace quendo
