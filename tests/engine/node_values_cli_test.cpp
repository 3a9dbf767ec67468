// quendo-cli engine analyse's node values and engine estimate.
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(NodeValuesCli, AnalysePrintsTheCaptureListsOfBothSides) {
    // Sente's bishop has taken on 22 and promoted: gote can take the horse twice, the horse
    // can take the knight, the lance or the pawn.
    const CliResult r = run_cli({"engine", "analyse", "--moves", "+7776FU,-3334FU,+8822UM"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tail =
        "king-danger b 0 w 0 own 51 enemy 59 escape 0 pressure 0 weight 0\n"
        "w captures 2 best 37\n  31 22 37 37\n  82 22 37 37\n"
        "b captures 3 best 14\n  22 21 14 14\n  22 11 12 12\n  22 23 2 2\n"
        "best-gain 37 exchange-rich 0\nhanging 22\n";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(NodeValuesCli, EstimatePrintsTheValueAndItsSideResults) {
    const CliResult quiet = run_cli({"engine", "estimate", "77", "76"});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "estimate 0 check 0 target 0\n");

    // After the bishop exchange sente drops the bishop on 33, checking through 42: the king
    // is the best target, and the sum above 150 loses 50.
    const CliResult drop =
        run_cli({"engine", "estimate", "KA", "33", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI"});
    ASSERT_EQ(drop.status, 0) << drop.err;
    EXPECT_EQ(drop.out, "estimate 134 check 1 target 51\n");

    EXPECT_EQ(run_cli({"engine", "estimate", "55", "54"}).status, 1);  // no piece there
    EXPECT_EQ(run_cli({"engine", "estimate", "KA", "55"}).status, 1);  // none in hand
    EXPECT_EQ(run_cli({"engine", "estimate", "77"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "estimate", "77", "76", "--side", "x"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
