#include "platform/files.h"

#include <filesystem>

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

TEST(AtomicWrite, ReadOfMissingFileFails) {
    std::string out;
    EXPECT_FALSE(read_all("/nonexistent/quendo/file", out));
}

}  // namespace
}  // namespace quendo::files
