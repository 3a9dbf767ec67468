// quendo-cli engine analyse: the analysis lines of both sides and the refusal of bad flags.
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(AnalysisCli, AnalysePrintsBothSides) {
    const CliResult start = run_cli({"engine", "analyse"});
    ASSERT_EQ(start.status, 0) << start.err;
    EXPECT_EQ(start.out, "stage 0 side b\nb king 59 danger 0 zone 0\nw king 51 danger 0 zone 0\n");

    const CliResult gote_first = run_cli({"engine", "analyse", "--side", "w", "--stage", "3"});
    ASSERT_EQ(gote_first.status, 0) << gote_first.err;
    EXPECT_EQ(gote_first.out,
              "stage 3 side w\nw king 51 danger 0 zone 0\nb king 59 danger 0 zone 0\n");
}

TEST(AnalysisCli, BadFlagsAreRefused) {
    EXPECT_EQ(run_cli({"engine", "analyse", "--side", "x"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "--stage", "4"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "--level", "9"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "analyse", "extra"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
