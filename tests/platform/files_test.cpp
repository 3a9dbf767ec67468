#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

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
