// quendo-cli engine select: the node's list with its result line, the step trace, and the
// messages for options it does not take.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(SelectCli, ListsTheRootCandidatesAndTheSteps) {
    const CliResult r = run_cli({"engine", "select", "--level", "3", "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    int moves = 0;
    std::string result;
    std::vector<std::string> steps;
    for (const std::string& line : lines) {
        if (line.rfind("result ", 0) == 0)
            result = line;
        else if (line.rfind("trace ", 0) == 0)
            steps.push_back(line.substr(6, line.rfind(' ') - 6));
        else
            ++moves;
    }
    EXPECT_EQ(result, "result " + std::to_string(moves));
    EXPECT_GT(moves, 3);
    EXPECT_LE(moves, 35);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front(), "2 begin");
    EXPECT_EQ(steps.back(), "30 ordering");

    const CliResult low = run_cli({"engine", "select", "--level", "0"});
    ASSERT_EQ(low.status, 0) << low.err;
    EXPECT_LE(lines_of(low.out).size(), 4u);
}

TEST(SelectCli, DeeperNodeMayPass) {
    // After the first two moves, ply 1 of a quiet opening: the list ends in the pass move.
    const CliResult r = run_cli({"engine", "select", "--moves", "+7776FU,-3334FU", "--ply", "1",
                                 "--depth", "1", "--level", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "1 0 0 0");
    EXPECT_EQ(lines.back(), "result " + std::to_string(lines.size() - 1));
}

TEST(SelectCli, RefusesBadOptions) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"engine", "select", "--ply", "x"},
                                               {"engine", "select", "--type", "3"},
                                               {"engine", "select", "--level", "9"}}) {
        const CliResult r = run_cli(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace quendo::test
