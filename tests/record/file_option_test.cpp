// The position subcommands start from the end of a record's main line with --file; the
// position reached that way must be the one reached by playing the same moves.
#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(FileOption, KeyAfterRecordEqualsKeyAfterItsMoves) {
    const std::string file = data_dir() + "record/game.kif";
    CliResult moves = run_cli({"moves", file});
    ASSERT_EQ(moves.status, 0) << moves.err;
    std::string list;
    std::size_t pos = 0;
    while (pos < moves.out.size()) {
        std::size_t end = moves.out.find('\n', pos);
        std::string line = moves.out.substr(pos, end - pos);
        pos = end == std::string::npos ? moves.out.size() : end + 1;
        if (line.empty() || line[0] == '%') continue;
        line = line.substr(0, line.find(','));
        list += (list.empty() ? "" : ",") + line;
    }
    CliResult by_file = run_cli({"key", "--file", file});
    CliResult by_moves = run_cli({"key", "--moves", list});
    ASSERT_EQ(by_file.status, 0) << by_file.err;
    ASSERT_EQ(by_moves.status, 0) << by_moves.err;
    EXPECT_EQ(by_file.out, by_moves.out);
    EXPECT_NE(by_file.out, run_cli({"key"}).out);
}

TEST(FileOption, UnreadableRecordFails) {
    CliResult r = run_cli({"key", "--file", data_dir() + "record/no-such-file.kif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace quendo::test
