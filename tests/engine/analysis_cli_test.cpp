// quendo-cli engine analyse: the analysis lines of both sides and the refusal of bad flags.
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(AnalysisCli, AnalysePrintsBothSides) {
    const CliResult start = run_cli({"engine", "analyse"});
    ASSERT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.out.rfind(
                  "stage 0 side b\nb king 59 danger 0 zone 0\nw king 51 danger 0 zone 0\n", 0),
              0u)
        << start.out;

    const CliResult gote_first = run_cli({"engine", "analyse", "--side", "w", "--stage", "3"});
    ASSERT_EQ(gote_first.status, 0) << gote_first.err;
    EXPECT_EQ(gote_first.out.rfind(
                  "stage 3 side w\nw king 51 danger 0 zone 0\nb king 59 danger 0 zone 0\n", 0),
              0u)
        << gote_first.out;
}

TEST(AnalysisCli, BadFlagsAreRefused) {
    EXPECT_EQ(run_cli({"engine", "analyse", "--side", "x"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "--stage", "4"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "--level", "9"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "extra"}).status, 1);
}

TEST(AnalysisCli, HistoryNamesTheRejectedMoves) {
    // Gote's rook took the pawn on 86, sente dropped a pawn on 87 and the rook went back to
    // 82: pushing that pawn to 86 again undoes nothing.
    const CliResult r =
        run_cli({"engine", "history", "--moves",
                 "+7776FU,-3334FU,+2726FU,-8384FU,+2625FU,-8485FU,+6978KI,-4132KI,+2524FU,-2324FU,"
                 "+2824HI,-0023FU,+2428HI,-8586FU,+8786FU,-8286HI,+0087FU,-8682HI"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "move 18 recaptured_twice 0\n87 86 futile_root\n");
    EXPECT_EQ(run_cli({"engine", "history"}).out, "move 0 recaptured_twice 0\n");
    EXPECT_EQ(run_cli({"engine", "history", "--moves", "+7776FU,+3334FU"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
