#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"
#include "support/scoped_env.h"

namespace quendo::files {
namespace {

TEST(AtomicWrite, ReplacesWholeFileAndLeavesNoTemporary) {
    std::string dir = test::make_temp_dir();
    std::string path = dir + "a.kif";
    ASSERT_TRUE(write_atomic(path, "old contents"));
    ASSERT_TRUE(write_atomic(path, "new"));
    std::string got;
    ASSERT_TRUE(read_all(path, got));
    EXPECT_EQ(got, "new");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove_all(dir);
}

TEST(AtomicWrite, FailureLeavesOldStateAndSaysWhy) {
    std::string dir = test::make_temp_dir();
    std::string error;
    EXPECT_FALSE(write_atomic(dir + "missing/a.kif", "x", &error));
    EXPECT_NE(error.find("a.kif"), std::string::npos);

    // The rename fails when the target is a folder that holds a file (even for root):
    // the folder and its file stay, and no temporary is left beside them.
    ASSERT_TRUE(make_directories(dir + "target"));
    ASSERT_TRUE(write_atomic(dir + "target/keep", "keep"));
    EXPECT_FALSE(write_atomic(dir + "target", "lost"));
    std::string got;
    ASSERT_TRUE(read_all(dir + "target/keep", got));
    EXPECT_EQ(got, "keep");
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove_all(dir);
}

TEST(AtomicWrite, ThroughALinkWritesTheTargetAndKeepsTheLink) {
    namespace fs = std::filesystem;
    std::string dir = test::make_temp_dir();
    ASSERT_TRUE(make_directories(dir + "records"));
    ASSERT_TRUE(write_atomic(dir + "records/game.kif", "old"));
    // A relative link, and a link to that link in another folder.
    fs::create_symlink("records/game.kif", dir + "link.kif");
    ASSERT_TRUE(make_directories(dir + "other"));
    fs::create_symlink(dir + "link.kif", dir + "other/chain.kif");
    // A link whose target does not exist yet: the save makes the target.
    fs::create_symlink("records/new.kif", dir + "dangling.kif");
    struct Case {
        const char* saved_as;
        const char* target;
    } cases[] = {
        {"link.kif", "records/game.kif"},
        {"other/chain.kif", "records/game.kif"},
        {"dangling.kif", "records/new.kif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved_as);
        const std::string text = std::string("saved as ") + c.saved_as;
        ASSERT_TRUE(write_atomic(dir + c.saved_as, text));
        EXPECT_TRUE(fs::is_symlink(dir + c.saved_as));
        std::string got;
        ASSERT_TRUE(read_all(dir + c.target, got));
        EXPECT_EQ(got, text);
    }
    // No temporary is left beside a link or a target.
    for (const char* folder : {"", "records", "other"}) {
        for (auto& e : fs::directory_iterator(dir + folder))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
    // A loop of links is refused with the system's reason, and the links stay as they were.
    fs::create_symlink("loop-b", dir + "loop-a");
    fs::create_symlink("loop-a", dir + "loop-b");
    std::string error;
    EXPECT_FALSE(write_atomic(dir + "loop-a", "x", &error));
    EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(dir + "loop-a"));
    EXPECT_TRUE(fs::is_symlink(dir + "loop-b"));
    fs::remove_all(dir);
}

// Another user may plant a link in a shared folder (one anybody can write, like the temporary
// folder) under a name the program saves to: the save refuses instead of writing through it.
// The same link in a private folder is the user's own and is followed.
TEST(AtomicWrite, ALinkInASharedFolderIsNotFollowed) {
    namespace fs = std::filesystem;
    std::string dir = test::make_temp_dir();
    ASSERT_TRUE(write_atomic(dir + "victim", "precious"));
    ASSERT_TRUE(make_directories(dir + "shared"));
    fs::permissions(dir + "shared", fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(dir + "victim", dir + "shared/report.txt");
    std::string error;
    EXPECT_FALSE(write_atomic(dir + "shared/report.txt", "planted", &error));
    EXPECT_NE(error.find("shared/report.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("シンボリックリンク"), std::string::npos) << error;
    std::string got;
    ASSERT_TRUE(read_all(dir + "victim", got));
    EXPECT_EQ(got, "precious");
    EXPECT_TRUE(fs::is_symlink(dir + "shared/report.txt"));
    // A private folder's link to that shared link stops at the shared hop too.
    fs::create_symlink(dir + "shared/report.txt", dir + "mine.txt");
    EXPECT_FALSE(write_atomic(dir + "mine.txt", "planted"));
    ASSERT_TRUE(read_all(dir + "victim", got));
    EXPECT_EQ(got, "precious");
    fs::remove_all(dir);
}

// A device, FIFO or socket at the target is not replaced by a regular file.
TEST(AtomicWrite, ASpecialFileIsRefusedAndStays) {
    namespace fs = std::filesystem;
    std::string dir = test::make_temp_dir();
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir + "fifo", dir + "to-fifo");
    for (const char* name : {"fifo", "to-fifo"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(write_atomic(dir + name, "x", &error));
        EXPECT_NE(error.find("通常のファイルではありません。"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(dir + "fifo"));
    int entries = 0;
    for (auto& e : fs::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 2);
    fs::remove_all(dir);
}

// A save killed between creating its temporary and the rename leaves the temporary; the next
// save to that name removes it. A temporary whose writer still holds its lock is left alone,
// and so are files that merely look alike.
TEST(AtomicWrite, TheNextSaveRemovesTemporariesOfKilledSaves) {
    namespace fs = std::filesystem;
    std::string dir = test::make_temp_dir();
    const std::string stale = dir + "book.QJ2.tmpAb12Cd";
    const std::string alive = dir + "book.QJ2.tmpZz99Yy";
    for (const std::string& name : {stale, alive, dir + "book.QJ2.tmpXX", dir + "other.tmpAb12Cd"})
        ASSERT_TRUE(write_atomic(name, "partial"));
    const int held = ::open(alive.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_TRUE(write_atomic(dir + "book.QJ2", "whole"));
    ::close(held);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(alive));
    EXPECT_TRUE(fs::exists(dir + "book.QJ2.tmpXX"));
    EXPECT_TRUE(fs::exists(dir + "other.tmpAb12Cd"));
    fs::remove_all(dir);
}

// The reason of a failure is told in the program's words, with the system's text after it.
TEST(AtomicWrite, AFailureSaysWhyInTheProgramsWords) {
    std::string dir = test::make_temp_dir();
    ASSERT_TRUE(write_atomic(dir + "file", "x"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir + "missing/a.kif", "保存先のフォルダがありません。"},
        {dir + "file/a.kif", "保存先のフォルダがありません。"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(write_atomic(c.path, "x", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::filesystem::remove_all(dir);
}

// The private folder: the preferred one when only the user can write it, else the user's own
// folder in the temporary folder, made when missing; a link there under that name is passed
// over.
TEST(PrivateFolder, IsOnlyEverAFolderNobodyElseCanWrite) {
    namespace fs = std::filesystem;
    const std::string temp = test::make_temp_dir();
    const test::ScopedEnv tmpdir("TMPDIR", temp);
    const std::string mine = test::make_temp_dir();
    EXPECT_EQ(private_folder(mine), mine);

    fs::permissions(mine, fs::perms::all);
    const std::string own = temp + "quendo-" + std::to_string(::geteuid()) + "/";
    EXPECT_EQ(private_folder(mine), own);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(private_folder(""), own);

    fs::remove(own);
    fs::create_directory_symlink(mine, temp + "quendo-" + std::to_string(::geteuid()));
    const std::string fresh = private_folder("");
    EXPECT_EQ(fresh.rfind(temp + "quendo-", 0), 0u);
    EXPECT_NE(fresh, own);
    EXPECT_TRUE(is_directory(fresh));
    fs::remove_all(temp);
    fs::remove_all(mine);
}

TEST(AtomicWrite, ReadOfMissingFileFails) {
    std::string out;
    EXPECT_FALSE(read_all("/nonexistent/quendo/file", out));
}

TEST(FolderListing, TellsFilesFoldersAndLinksApartAndFailsOnAMissingFolder) {
    std::string dir = test::make_temp_dir();
    ASSERT_TRUE(write_atomic(dir + "a.kif", "x"));
    ASSERT_TRUE(make_directories(dir + "sub"));
    std::filesystem::create_directory_symlink(dir + "sub", dir + "link");
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(list_folder(dir, entries));
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "a.kif");
    EXPECT_TRUE(entries[0].is_file);
    EXPECT_FALSE(entries[0].is_folder);
    EXPECT_EQ(entries[1].name, "link");
    EXPECT_TRUE(entries[1].is_folder);
    EXPECT_TRUE(entries[1].is_link);
    EXPECT_EQ(entries[2].name, "sub");
    EXPECT_TRUE(entries[2].is_folder);
    EXPECT_FALSE(entries[2].is_link);

    EXPECT_FALSE(list_folder(dir + "missing/", entries));
    EXPECT_TRUE(entries.empty());
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quendo::files
