// The UI tests' own main: one QApplication for the whole run, on the stack, so that it is
// torn down in order before the process ends (the widgets need it, and a leaked one would
// show up in the leak checker).
#include <unistd.h>
#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/child_process.h"
#include "support/paths.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The build lists the tests (to register each with ctest) outside the test environment:
    // a listing runs no test and needs no application. Made anyway, the application would
    // look for a display, and without XDG_RUNTIME_DIR Qt would make a runtime folder in the
    // temporary folder and leave it there.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

namespace quendo::test {
namespace {

TEST(TestListing, ListsWithoutTheApplicationAndLeavesNothingInTheTemporaryFolder) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self);
    ASSERT_GT(length, 0);
    const std::string tmp = make_temp_dir();
    // As the build lists them: no runtime folder named.
    ChildProcess listing(
        {std::string(self, static_cast<std::size_t>(length)), "--gtest_list_tests"},
        {"TMPDIR=" + tmp, "XDG_RUNTIME_DIR="});
    ASSERT_TRUE(listing.wait(60000));
    EXPECT_EQ(listing.status(), 0) << listing.err();
    EXPECT_NE(listing.out().find("ListsWithoutTheApplication"), std::string::npos);
    EXPECT_EQ(listing.err().find("QStandardPaths"), std::string::npos) << listing.err();
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace quendo::test
