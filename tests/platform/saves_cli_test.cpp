// Saves from the command line: a write-protected file is refused with a message that names the
// reason and a failing exit, and new files honour the user's umask.
#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

unsigned mode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
}

std::string contents(const std::string& path) {
    std::string bytes;
    files::read_all(path, bytes);
    return bytes;
}

struct SaveCommand {
    const char* name;
    std::vector<std::string> args;  // the target is appended unless it is a folder argument
    const char* target;             // the file the command writes, in the test's folder
    bool target_is_folder_argument;
};

const std::vector<SaveCommand>& save_commands() {
    static const std::vector<SaveCommand> commands = {
        {"book new", {"book", "new", "0"}, "b.QJ2", false},
        {"convert", {"convert", data_dir() + "record/game.kif"}, "out.kif", false},
        {"engine learn-clear", {"engine", "learn-clear", "0"}, "HIRATE.LRN", true},
        {"analyse --report",
         {"analyse", data_dir() + "record/game.kif", "--deterministic", "--items", "1", "--report"},
         "report.txt",
         false},
    };
    return commands;
}

CliResult run_save(const SaveCommand& c, const std::string& dir) {
    std::vector<std::string> args = c.args;
    args.push_back(c.target_is_folder_argument ? dir : dir + c.target);
    return run_cli(args);
}

TEST(SavesFromTheCommandLine, AWriteProtectedFileIsRefusedAndKept) {
    for (const SaveCommand& c : save_commands()) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_temp_dir();
        const std::string target = dir + c.target;
        ASSERT_EQ(run_save(c, dir).status, 0) << "the first save makes the file";
        ASSERT_TRUE(files::exists(target));
        ASSERT_TRUE(files::write_atomic(target, "kept"));
        ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        const CliResult r = run_save(c, dir);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("書き込みが禁止されたファイルです。"), std::string::npos)
            << "the reason is named: " << r.err;
        EXPECT_EQ(contents(target), "kept");
        EXPECT_EQ(mode_of(target), 0444u);
    }
}

TEST(SavesFromTheCommandLine, NewFilesHonourTheUmask) {
    const mode_t saved = ::umask(077);
    for (const SaveCommand& c : save_commands()) {
        SCOPED_TRACE(c.name);
        const std::string dir = make_temp_dir();
        ASSERT_EQ(run_save(c, dir).status, 0);
        EXPECT_EQ(mode_of(dir + c.target), 0600u);
    }
    const std::string dir = make_temp_dir();
    ASSERT_EQ(run_save(save_commands()[0], dir).status, 0);
    EXPECT_EQ(mode_of(dir + "b.CMT"), 0600u) << "the comment file too";
    ::umask(saved);
}

}  // namespace
}  // namespace quendo::test
