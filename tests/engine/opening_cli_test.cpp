// quendo-cli engine analyse: the opening class and castle plan lines of both sides.
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(OpeningCli, AnalyseNamesClassPlanAndDistance) {
    // At the start sente's class is 18 (plan 6, 21 to go: 11 for the side to move) and gote's
    // 12 (plan 20, 8 to go: 2 for the side not to move).
    const CliResult start = run_cli({"engine", "analyse"});
    ASSERT_EQ(start.status, 0) << start.err;
    EXPECT_NE(start.out.find("b opening 18 plan 6 distance 11\nw opening 12 plan 20 distance 2\n"),
              std::string::npos)
        << start.out;
    // Game stage 3 has no class and no plan.
    const CliResult late = run_cli({"engine", "analyse", "--side", "w", "--stage", "3"});
    EXPECT_NE(late.out.find("w opening 0 plan -1 distance 0\nb opening 0 plan -1 distance 0\n"),
              std::string::npos)
        << late.out;
    // A bishop handicap fixes plan 15 for both sides, class 1 for sente and 0 for gote.
    const CliResult handicap = run_cli({"engine", "analyse", "--teai", "2"});
    ASSERT_EQ(handicap.status, 0) << handicap.err;
    EXPECT_NE(handicap.out.find("w opening 0 plan 15 distance"), std::string::npos) << handicap.out;
    EXPECT_NE(handicap.out.find("b opening 1 plan 15 distance"), std::string::npos) << handicap.out;
}

}  // namespace
}  // namespace quendo::test
