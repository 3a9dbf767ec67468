// quendo-cli engine sacrifice: the answer, what decided it, and the messages for a move the
// command does not take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(SacrificeCli, PrintsTheAnswerAndWhatDecidedIt) {
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"77", "76"}, "answer 1 not-attacked\nprice 2 gained 0\n"},
        // The bishop trade: the silver takes back, and the bishop in hand has a plan after it
        // (a drop on 45 forking 63 and 34).
        {{"88", "22+", "--moves", "+7776FU,-3334FU"},
         "answer 1 plan\nprice 32 gained 32\ncapture 31 22\nplan 3 1 111 45 63\n"},
        {{"33", "34", "--side", "w", "--moves", "+7776FU"},
         "answer 1 not-attacked\nprice 2 gained 0\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"engine", "sacrifice"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << args[2] << " " << args[3];
    }
}

TEST(SacrificeCli, RefusesWhatIsNoMoveOfTheSide) {
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"88", "11", "--moves", "+7776FU,-3334FU"}, "88 11 is not a legal move of the side"},
        {{"88"}, "engine sacrifice takes FROM TO and options"},
        {{"27", "26", "--side", "w"}, "no piece of the side on 27"},
        {{"KI", "55"}, "no KI in hand"},
        {{"77", "76", "--ply", "x"}, "--ply takes 0-99"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"engine", "sacrifice"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1) << c.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace quendo::test
