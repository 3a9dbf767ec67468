#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "support/acl.h"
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
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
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

// An access-control list as the kernel stores it: (tag, permissions, id) entries.
std::string acl_blob(const std::vector<std::array<unsigned, 3>>& entries) {
    std::string out = {2, 0, 0, 0};
    for (const auto& [tag, perm, id] : entries) {
        for (unsigned v : {tag, perm}) out += {char(v & 0xFF), char(v >> 8)};
        for (int k = 0; k < 4; ++k) out += char((id >> (8 * k)) & 0xFF);
    }
    return out;
}

// A folder that somebody else may write is shared, whether the mode bits say so (group write,
// even for the user's own group) or its access-control list does (a named user or group). A
// list that leaves the writing to the owner makes the folder private even where the group bits
// (then the list's mask) show a write bit.
TEST(AtomicWrite, ALinkIsFollowedOnlyWhereNobodyElseMayWrite) {
    namespace fs = std::filesystem;
    constexpr unsigned user_obj = 1, user = 2, group_obj = 4, group = 8, mask = 0x10, other = 0x20;
    constexpr unsigned all = 0xFFFFFFFF;
    const struct {
        const char* name;
        mode_t mode;
        std::vector<std::array<unsigned, 3>> acl;  // none: the mode bits alone
        bool followed;
    } cases[] = {
        {"private", 0700, {}, true},
        {"group-writable", 0770, {}, false},
        {"named user may write",
         0700,
         {{user_obj, 7, all},
          {user, 7, 12345},
          {group_obj, 5, all},
          {mask, 7, all},
          {other, 5, all}},
         false},
        {"named group may write",
         0700,
         {{user_obj, 7, all},
          {group_obj, 5, all},
          {group, 3, 4242},
          {mask, 7, all},
          {other, 5, all}},
         false},
        {"named user masked off",
         0700,
         {{user_obj, 7, all},
          {user, 7, 12345},
          {group_obj, 5, all},
          {mask, 5, all},
          {other, 5, all}},
         true},
        {"only the owner writes",
         0700,
         {{user_obj, 7, all},
          {user, 5, 12345},
          {group_obj, 5, all},
          {mask, 7, all},
          {other, 5, all}},
         true},
    };
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(write_atomic(dir + "victim", "precious"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir + c.name;
        ASSERT_TRUE(make_directories(folder));
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (!c.acl.empty()) {
            const std::string blob = acl_blob(c.acl);
            if (::setxattr(folder.c_str(), "system.posix_acl_access", blob.data(), blob.size(),
                           0) != 0)
                GTEST_SKIP() << "no access-control lists here: " << std::strerror(errno);
        }
        fs::create_symlink(dir + "victim", folder + "/link");
        EXPECT_EQ(write_atomic(folder + "/link", c.name), c.followed);
        std::string got;
        ASSERT_TRUE(read_all(dir + "victim", got));
        EXPECT_EQ(got, c.followed ? c.name : "precious");
        ASSERT_TRUE(write_atomic(dir + "victim", "precious"));
    }
    fs::remove_all(dir);
}

// A device, FIFO or socket at the target is not replaced by a regular file.
TEST(AtomicWrite, ASpecialFileIsRefusedAndStays) {
    namespace fs = std::filesystem;
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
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

// The temporaries a save has made and not yet renamed, in the folder.
std::vector<std::string> temporaries_in(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(".qtmp-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// A link is followed only where the folder holding it keeps its place: every folder above it
// is owned by root or the user and nobody else may write in it, unless its sticky bit stops
// the others from moving what they do not own. Otherwise another user could rename the folder
// away and put one of their own, with a link of their choosing, in its place.
TEST(AtomicWrite, ALinkIsFollowedOnlyWhereNoFolderAboveCanBeSwapped) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        std::vector<mode_t> modes;  // the folders above "mine", outermost first
        bool followed;
    } cases[] = {
        {"shared without sticky bit", {0777}, false},
        {"shared with sticky bit", {01777}, true},
        {"group may write", {0775}, false},
        {"only the owner writes", {0755}, true},
        {"shared two levels up", {0777, 0755}, false},
    };
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(write_atomic(dir + "victim", "precious"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = dir + c.name;
        std::vector<std::string> above;
        for (std::size_t i = 0; i < c.modes.size(); ++i) {
            ASSERT_TRUE(make_directories(folder));
            above.push_back(folder);
            folder += "/level";
        }
        folder = above.back() + "/mine";
        ASSERT_TRUE(make_directories(folder));
        ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
        for (std::size_t i = 0; i < above.size(); ++i)
            ASSERT_EQ(::chmod(above[i].c_str(), c.modes[i]), 0);
        fs::create_symlink(dir + "victim", folder + "/link");
        std::string error;
        EXPECT_EQ(write_atomic(folder + "/link", c.name, &error), c.followed) << error;
        std::string got;
        ASSERT_TRUE(read_all(dir + "victim", got));
        EXPECT_EQ(got, c.followed ? c.name : "precious");
        EXPECT_TRUE(fs::is_symlink(folder + "/link"));
        unsigned mode = 0;
        EXPECT_EQ(read_regular_for_copy(folder + "/link", got, 100, mode),
                  c.followed ? read_status::ok : read_status::foreign_link);
        EXPECT_TRUE(is_directory_without_foreign_link(folder)) << "no link on the way";
        if (!c.followed) {
            EXPECT_NE(error.find("入れ替えられるフォルダ"), std::string::npos) << error;
        }
        ASSERT_TRUE(write_atomic(dir + "victim", "precious"));
    }
    fs::remove_all(dir);
}

// Makes the link as another user would have (owned by nobody), where the tests may do that.
void plant_link(const std::string& target, const std::string& link) {
    std::filesystem::create_symlink(target, link);
    if (::geteuid() == 0) ::lchown(link.c_str(), 65534, 65534);
}

// The folder part of a path follows the same rule as its last name: a link is followed only
// from a folder that is the user's own and keeps its place. Another user's link in a shared
// folder, a link in a folder another user may write through its access-control list, a link
// in a folder that could be swapped, and a link of the user's own that leads on to one of
// those are all refused with the reason, and the user's private folder is not touched.
TEST(AtomicWrite, EveryFolderOfThePathFollowsTheLinkRule) {
    namespace fs = std::filesystem;
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    const std::string secret = dir + "private/";
    ASSERT_TRUE(make_directories(secret));
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    ASSERT_TRUE(write_atomic(secret + "X.qj2", "precious"));
    ASSERT_TRUE(make_directories(dir + "shared"));
    ASSERT_EQ(::chmod((dir + "shared").c_str(), 01777), 0);
    plant_link(secret, dir + "shared/proj");
    ASSERT_TRUE(make_directories(dir + "open/mine"));
    ASSERT_EQ(::chmod((dir + "open").c_str(), 0777), 0);
    fs::create_symlink(secret, dir + "open/mine/link");
    ASSERT_TRUE(make_directories(dir + "mine"));
    fs::create_symlink(secret, dir + "mine/link");
    fs::create_symlink("../shared/proj", dir + "mine/hop");
    fs::create_symlink(dir + "mine/hop/X.qj2", dir + "mine/to-file");
    // A subfolder of a folder another user may write through its access-control list, replaced
    // by that user with a link.
    ASSERT_TRUE(make_directories(dir + "acl"));
    const unsigned other_user = ::geteuid() == 65534 ? 65533 : 65534;
    const std::string acl = acl_blob({{1, 7, 0xFFFFFFFF},
                                      {2, 7, other_user},
                                      {4, 5, 0xFFFFFFFF},
                                      {0x10, 7, 0xFFFFFFFF},
                                      {0x20, 5, 0xFFFFFFFF}});
    const bool acl_set = ::setxattr((dir + "acl").c_str(), "system.posix_acl_access", acl.data(),
                                    acl.size(), 0) == 0;
    plant_link(secret, dir + "acl/sub");
    const std::string shared_link = "共有のフォルダにあるシンボリックリンクには書き込みません。";
    const std::string swappable = "入れ替えられるフォルダ";
    const struct {
        const char* path;
        const std::string& reason;  // empty: followed
    } cases[] = {
        {"shared/proj/X.qj2", shared_link},
        {"acl/sub/rep.txt", shared_link},
        {"open/mine/link/X.qj2", swappable},
        {"mine/hop/X.qj2", shared_link},
        {"mine/to-file", shared_link},
        {"mine/hop/../private/X.qj2", shared_link},
        {"mine/link/X.qj2", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        if (std::string(c.path).rfind("acl/", 0) == 0 && !acl_set) continue;
        std::string error;
        EXPECT_EQ(write_atomic(dir + c.path, "planted", &error), c.reason.empty());
        std::string got;
        ASSERT_TRUE(read_all(secret + "X.qj2", got));
        if (c.reason.empty()) {
            EXPECT_EQ(got, "planted");
            ASSERT_TRUE(write_atomic(secret + "X.qj2", "precious"));
            continue;
        }
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_EQ(got, "precious");
        unsigned mode = 0;
        EXPECT_EQ(read_regular_for_copy(dir + c.path, got, 100, mode), read_status::foreign_link);
        EXPECT_FALSE(is_directory_without_foreign_link(dir + c.path + "/.."));
    }
    int entries = 0;
    for (const auto& e : fs::directory_iterator(secret)) (void)e, ++entries;
    EXPECT_EQ(entries, 1) << "the private folder holds only its file";
}

// Another user swaps a folder of the path between the save's checks and its write: "mine" is
// renamed away and a link to another folder takes its name. The save still goes where it was
// checked, into the folder now called "moved"; the other folder is not touched.
TEST(AtomicWrite, ASwapBetweenTheChecksAndTheWriteChangesNothing) {
    namespace fs = std::filesystem;
    for (const char* saved_as : {"game.kif", "link.kif"}) {
        SCOPED_TRACE(saved_as);
        std::string why;
        const std::string dir = test::make_safe_temp_dir(&why);
        if (dir.empty()) GTEST_SKIP() << why;
        ASSERT_TRUE(make_directories(dir + "mine"));
        ASSERT_TRUE(make_directories(dir + "elsewhere"));
        ASSERT_TRUE(write_atomic(dir + "mine/game.kif", "old"));
        ASSERT_TRUE(write_atomic(dir + "elsewhere/game.kif", "precious"));
        fs::create_symlink("game.kif", dir + "mine/link.kif");
        int swaps = 0;
        set_checked_observer([&](const std::string&) {
            ++swaps;
            fs::rename(dir + "mine", dir + "moved");
            fs::create_symlink(dir + "elsewhere", dir + "mine");
        });
        const bool written = write_atomic(dir + "mine/" + saved_as, "new");
        set_checked_observer(nullptr);
        ASSERT_TRUE(written);
        EXPECT_EQ(swaps, 1);
        std::string got;
        ASSERT_TRUE(read_all(dir + "moved/game.kif", got));
        EXPECT_EQ(got, "new");
        ASSERT_TRUE(read_all(dir + "elsewhere/game.kif", got));
        EXPECT_EQ(got, "precious");
        EXPECT_TRUE(temporaries_in(dir + "moved").empty());
        EXPECT_TRUE(temporaries_in(dir + "elsewhere").empty());
        fs::remove_all(dir);
    }
}

// Descriptors another user got on a save's temporaries, holding a shared lock where one could
// be taken: what a reader watching the folder would keep while the save goes on.
std::vector<int> opened_by_another_user;

// Opens every temporary in the folder as the caller is allowed to, and locks it.
bool open_temporaries(const std::string& dir) {
    for (const std::string& name : temporaries_in(dir)) {
        const int fd = ::open((dir + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ::flock(fd, LOCK_SH | LOCK_NB);
        opened_by_another_user.push_back(fd);
    }
    return true;
}

// Another user who can pass through the folder (a home folder is commonly 0755) opens the
// save's temporary the moment it appears and holds a shared lock on it. Whatever the file's
// mode and the user's umask, that user gets no descriptor through which the new content could
// be read, and the save never waits for the lock. Each save runs in a child process that a
// save waiting for ever would not outlive.
TEST(AtomicWrite, TheTemporaryIsPrivateFromItsFirstMoment) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    const struct {
        const char* name;
        int old_mode;  // -1: a new file
        bool unnamed;  // the temporary made without a name first
    } cases[] = {{"private.kif", 0600, true},  {"new.kif", -1, true},  {"public.kif", 0644, true},
                 {"private.kif", 0600, false}, {"new.kif", -1, false}, {"public.kif", 0644, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.unnamed ? " unnamed" : " named"));
        std::string why;
        const std::string dir = test::make_temp_dir_others_can_enter(&why);
        if (dir.empty()) GTEST_SKIP() << why;
        const std::string path = dir + c.name;
        if (c.old_mode >= 0) {
            ASSERT_TRUE(write_atomic(path, "old"));
            ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.old_mode)), 0);
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            ::umask(022);
            use_unnamed_temporaries(c.unnamed);
            // Whether another user looked at the folder at all: a look that could not act as
            // that user, or never came, opens nothing and would prove nothing.
            static bool looked = false;
            set_temporary_observer([](const std::string& target) {
                looked = test::run_unprivileged(open_temporaries,
                                                target.substr(0, target.rfind('/') + 1));
            });
            const bool written = write_atomic(path, "the new secret");
            ::_exit(!written ? 1 : !looked ? 3 : !opened_by_another_user.empty() ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_FALSE(WIFSIGNALED(status)) << "the save waited for another user's lock";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 1) << "the save failed";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2)
            << "another user opened the temporary";
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
            << "no other user looked at the temporary";
        EXPECT_TRUE(temporaries_in(dir).empty());
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.old_mode >= 0 ? unsigned(c.old_mode) : 0644u);
    }
}

// A save killed between writing its temporary and the rename: a child process prepares the
// write and ends without committing or cleaning up.
void kill_a_save_to(const std::string& path) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PendingWrite write;
        ::_exit(write.prepare(path, "partial") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A killed save leaves its temporary; the next save to that name removes it. A temporary whose
// save is still alive stays, and so does every file the program did not make, however much its
// name looks like a temporary: the user's "book.QJ2.tmpbackup", a name of the program's
// pattern without its check, or a temporary of another file.
TEST(AtomicWrite, TheNextSaveRemovesOnlyTemporariesOfKilledSaves) {
    namespace fs = std::filesystem;
    const std::string dir = test::make_temp_dir();
    kill_a_save_to(dir + "book.QJ2");
    kill_a_save_to(dir + "other.QJ2");
    std::vector<std::string> killed = temporaries_in(dir);
    ASSERT_EQ(killed.size(), 2u);
    std::sort(killed.begin(), killed.end());  // ".book.QJ2..." before ".other.QJ2..."
    const std::vector<std::string> users = {"book.QJ2.tmpbackup", "book.QJ2.tmpAb12Cd",
                                            ".book.QJ2.qtmp-0123456789abcdef", "book.QJ2.qtmp-x"};
    for (const std::string& name : users) ASSERT_TRUE(write_atomic(dir + name, "mine"));

    PendingWrite alive;
    ASSERT_TRUE(alive.prepare(dir + "book.QJ2", "alive"));
    ASSERT_TRUE(write_atomic(dir + "book.QJ2", "whole"));
    EXPECT_FALSE(fs::exists(dir + killed[0]));
    EXPECT_TRUE(fs::exists(dir + killed[1])) << "another file's temporary";
    for (const std::string& name : users) EXPECT_TRUE(fs::exists(dir + name)) << name;
    EXPECT_EQ(temporaries_in(dir).size(), 4u) << "the other's, two look-alikes, the living one";
    ASSERT_TRUE(alive.commit());
    std::string got;
    ASSERT_TRUE(read_all(dir + "book.QJ2", got));
    EXPECT_EQ(got, "alive");
    EXPECT_EQ(temporaries_in(dir).size(), 3u);
    fs::remove_all(dir);
}

// Only a file the user may write is replaced: the write bit of the user's class decides, also
// for root, who could write anything. The file, or the file a link names, stays as it was.
TEST(AtomicWrite, AWriteProtectedFileIsNotReplaced) {
    namespace fs = std::filesystem;
    std::string why;
    const std::string dir = test::make_safe_temp_dir(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(write_atomic(dir + "kept.kif", "kept"));
    fs::permissions(dir + "kept.kif",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_symlink(dir + "kept.kif", dir + "link.kif");
    for (const char* name : {"kept.kif", "link.kif"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(write_atomic(dir + name, "lost", &error));
        EXPECT_EQ(error, "ファイル(" + dir +
                             "kept.kif)に保存できません。書き込みが禁止されたファイルです。");
    }
    std::string got;
    ASSERT_TRUE(read_all(dir + "kept.kif", got));
    EXPECT_EQ(got, "kept");
    EXPECT_TRUE(temporaries_in(dir).empty());
    fs::remove_all(dir);
}

// New files get what the user's umask leaves; a replaced file keeps the bits it had; a copy
// made with its original's bits has exactly those, even over a more open file.
// Both ways of making the temporary end with the same bits.
TEST(AtomicWrite, PermissionsFollowTheUmaskAndTheReplacedFile) {
    const auto mode_of = [](const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
    };
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const std::string dir = test::make_temp_dir();
        use_unnamed_temporaries(unnamed);
        const mode_t saved = ::umask(077);
        EXPECT_TRUE(write_atomic(dir + "private", "x"));
        ::umask(022);
        EXPECT_TRUE(write_atomic(dir + "public", "x"));
        ASSERT_EQ(::chmod((dir + "public").c_str(), 0640), 0);
        EXPECT_TRUE(write_atomic(dir + "public", "y"));
        ASSERT_TRUE(write_atomic(dir + "copy", "old"));
        ASSERT_EQ(::chmod((dir + "copy").c_str(), 0666), 0);
        EXPECT_TRUE(write_atomic_with_mode(dir + "copy", "new", 0600));
        ::umask(saved);
        use_unnamed_temporaries(true);
        EXPECT_EQ(mode_of(dir + "private"), 0600u);
        EXPECT_EQ(mode_of(dir + "public"), 0640u);
        EXPECT_EQ(mode_of(dir + "copy"), 0600u);
        EXPECT_TRUE(temporaries_in(dir).empty());
    }
}

// Both ways of making the temporary give a new file what a plain open(O_CREAT, 0666) gives in
// that folder: the umask's bits, or, where the folder has a default access list, that list
// in place of the umask, its named entries included.
TEST(AtomicWrite, ANewFileGetsWhatTheFolderGivesNewFiles) {
    using namespace test;
    const struct {
        const char* name;
        std::string folder_default;  // empty: none
    } folders[] = {
        {"no default list", ""},
        {"private default",
         acl_bytes({{acl_user_obj, 6}, {acl_group_obj, 0}, {acl_other_entry, 0}})},
        {"a collaborator by default", acl_bytes({{acl_user_obj, 7},
                                                 {acl_named_user, 6, 65534},
                                                 {acl_group_obj, 5},
                                                 {acl_mask_entry, 7},
                                                 {acl_other_entry, 0}})},
    };
    const mode_t saved = ::umask(022);
    for (const auto& f : folders) {
        SCOPED_TRACE(f.name);
        const std::string dir = make_temp_dir();
        if (!f.folder_default.empty() && !set_acl(dir, acl_default, f.folder_default))
            GTEST_SKIP() << "the temporary folder keeps no access lists";
        const int fd = ::open((dir + "plain").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        struct stat plain;
        ASSERT_EQ(::stat((dir + "plain").c_str(), &plain), 0);
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed" : "named");
            use_unnamed_temporaries(unnamed);
            const std::string path = dir + (unnamed ? "unnamed" : "named");
            EXPECT_TRUE(write_atomic(path, "x"));
            use_unnamed_temporaries(true);
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, plain.st_mode & 07777);
            EXPECT_EQ(acl_of(path, acl_access), acl_of(dir + "plain", acl_access));
        }
    }
    ::umask(saved);
}

// A replaced file of the user's own keeps its bits and its access list, whatever the folder
// would give a new file: a collaborator the user took off the file does not come back with the
// folder's default, and one the user gave the file stays.
TEST(AtomicWrite, AReplacedFileKeepsItsOwnAccessList) {
    using namespace test;
    const std::string collaborator_by_default = acl_bytes({{acl_user_obj, 7},
                                                           {acl_named_user, 6, 65534},
                                                           {acl_group_obj, 0},
                                                           {acl_mask_entry, 6},
                                                           {acl_other_entry, 0}});
    const struct {
        const char* name;
        std::string folder_default;
        std::string file_list;  // empty: none beyond the mode
        unsigned file_mode;
    } cases[] = {
        {"collaborator taken off", collaborator_by_default,
         acl_bytes(
             {{acl_user_obj, 6}, {acl_group_obj, 0}, {acl_mask_entry, 6}, {acl_other_entry, 0}}),
         0660},
        {"no list left", collaborator_by_default, "", 0640},
        {"a collaborator given", "",
         acl_bytes({{acl_user_obj, 6},
                    {acl_named_user, 4, 65533},
                    {acl_group_obj, 0},
                    {acl_mask_entry, 4},
                    {acl_other_entry, 0}}),
         0640},
    };
    for (const auto& c : cases) {
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (unnamed ? ", unnamed" : ", named"));
            const std::string dir = make_temp_dir();
            if (!c.folder_default.empty() && !set_acl(dir, acl_default, c.folder_default))
                GTEST_SKIP() << "the temporary folder keeps no access lists";
            const std::string path = dir + "game.kif";
            ASSERT_TRUE(write_atomic(path, "old"));
            ::removexattr(path.c_str(), acl_access);
            ASSERT_EQ(::chmod(path.c_str(), c.file_mode), 0);
            if (!c.file_list.empty()) {
                ASSERT_TRUE(set_acl(path, acl_access, c.file_list));
            }
            const std::string before = acl_of(path, acl_access);
            use_unnamed_temporaries(unnamed);
            EXPECT_TRUE(write_atomic(path, "new"));
            use_unnamed_temporaries(true);
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, c.file_mode);
            EXPECT_EQ(acl_of(path, acl_access), before);
        }
    }
}

// A write that fails midway (here at the file size limit) leaves the old file whole and no
// temporary behind, whichever way the temporary was made.
TEST(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const std::string dir = test::make_temp_dir();
    ASSERT_TRUE(write_atomic(dir + "game.kif", "old"));
    rlimit saved_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    const auto saved_signal = ::signal(SIGXFSZ, SIG_IGN);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        use_unnamed_temporaries(unnamed);
        rlimit small = saved_limit;
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string error;
        const bool written = write_atomic(dir + "game.kif", std::string(4096, 'x'), &error);
        ::setrlimit(RLIMIT_FSIZE, &saved_limit);
        use_unnamed_temporaries(true);
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("game.kif"), std::string::npos) << error;
        std::string got;
        ASSERT_TRUE(read_all(dir + "game.kif", got));
        EXPECT_EQ(got, "old");
        EXPECT_TRUE(temporaries_in(dir).empty());
    }
    ::signal(SIGXFSZ, saved_signal);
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
