// quendo-cli engine ...: the stage and value lines of a position, the empty learning file and
// the dumps of the engine files.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(EngineCli, StatePrintsStageValueSetAndKey) {
    const CliResult start = run_cli({"engine", "state"});
    ASSERT_EQ(start.status, 0) << start.err;
    EXPECT_TRUE(has_line(start.out, "stage 0"));
    EXPECT_TRUE(has_line(start.out, "set 0"));
    EXPECT_TRUE(has_line(start.out, "code 7 base 17 capture 39 gain 10"));
    EXPECT_TRUE(has_line(start.out, "code 1 base 1 capture 2 gain 10"));
    EXPECT_TRUE(has_line(start.out, "code 8 base 200 capture 200 gain 0"));
    const CliResult key = run_cli({"key"});
    EXPECT_TRUE(has_line(start.out, "key " + key.out.substr(0, key.out.size() - 1)));

    // Bishops exchanged: stage 1, and its value set.
    const CliResult traded =
        run_cli({"engine", "state", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI"});
    ASSERT_EQ(traded.status, 0) << traded.err;
    EXPECT_TRUE(has_line(traded.out, "stage 1"));
    EXPECT_TRUE(has_line(traded.out, "code 7 base 17 capture 38 gain 9"));
    const CliResult late = run_cli({"engine", "state", "--stage", "3"});
    EXPECT_TRUE(has_line(late.out, "stage 0"));
    EXPECT_TRUE(has_line(late.out, "set 3"));
    EXPECT_TRUE(has_line(late.out, "code 1 base 1 capture 2 gain 5"));
    EXPECT_EQ(run_cli({"engine", "state", "--stage", "4"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "nothing"}).status, 1);
}

TEST(EngineCli, LearnClearWritesTheEmptyFileThatLearnDumpReads) {
    const std::string dir = make_temp_dir();
    const CliResult r = run_cli({"engine", "learn-clear", "3", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "HISYA.LRN", bytes));
    ASSERT_EQ(bytes.size(), 262184u);
    EXPECT_EQ(bytes.substr(0, 12), "QLRN:3:2.00:");
    EXPECT_EQ(bytes.find_first_not_of('\0', 12), std::string::npos);
    const CliResult dump = run_cli({"engine", "learn-dump", dir + "HISYA.LRN"});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(dump.out, "teai 3\n");

    // An entry written in: the dump shows it; a damaged copy is refused with the reason.
    bytes[40 + 16 * 5 + 11] = 9;
    bytes[40 + 16 * 5 + 12] = 77;
    bytes[40 + 16 * 5 + 13] = 76;
    bytes[40 + 16 * 5 + 8] = 10;
    ASSERT_TRUE(files::write_atomic(dir + "x.LRN", bytes));
    EXPECT_EQ(run_cli({"engine", "learn-dump", dir + "x.LRN"}).out,
              "teai 3\n5 00000000 00000000 10 0 9 77 76\n");
    ASSERT_TRUE(files::write_atomic(dir + "short.LRN", bytes.substr(0, 1000)));
    const CliResult refused = run_cli({"engine", "learn-dump", dir + "short.LRN"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("学習ファイルの大きさが正しくありません。"), std::string::npos);

    // Handicap 10 has no learning file: a beep, nothing written.
    const std::string other = make_temp_dir();
    const CliResult none = run_cli({"engine", "learn-clear", "10", other});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("beep"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(other));
    EXPECT_EQ(run_cli({"engine", "learn-clear", "11", other}).status, 1);

    // A learning file that cannot be replaced (a folder holding a file stands at its name,
    // which stops root too): the failure is told and the exit is not 0.
    ASSERT_TRUE(files::make_directories(other + "HISYA.LRN"));
    ASSERT_TRUE(files::write_atomic(other + "HISYA.LRN/keep", "x"));
    const CliResult blocked = run_cli({"engine", "learn-clear", "3", other});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find("学習ファイル " + other + "HISYA.LRN に書き込めません。\n"),
              std::string::npos)
        << blocked.err;
    EXPECT_NE(blocked.err.find("同じ名前のフォルダがあります。"), std::string::npos)
        << "the reason follows: " << blocked.err;
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(other);
}

}  // namespace
}  // namespace quendo::test
