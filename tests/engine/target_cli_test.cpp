// quendo-cli engine targets: the threat line and the candidates of the whole family in list
// order, and the messages for an index the list does not hold.
#include <string>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(TargetsCli, PrintsTheThreatAndItsAnswers) {
    // The horse on 22 threatens the knight on 21: the silver and the rook take the horse, the
    // knight jumps away, the silver steps to 32 to guard it.
    const CliResult r = run_cli({"engine", "targets", "--moves", "+7776FU,-3334FU,+8822UM"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "threat 22 21 56\n31 22 254\n82 22 254\n21 33 4\n31 32 56\n");

    // The second threat, the lance on 11: taking the horse answers it as well.
    const CliResult second =
        run_cli({"engine", "targets", "--moves", "+7776FU,-3334FU,+8822UM", "--index", "2"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "threat 22 11 48\n31 22 254\n82 22 254\n");

    const CliResult none = run_cli({"engine", "targets", "--moves", "+7776FU", "--index", "1"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "no threat 1 (the opponent has 0)\n");
    EXPECT_EQ(run_cli({"engine", "targets", "--index", "x"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "targets", "--index"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
