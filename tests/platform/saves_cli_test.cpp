// Saves from the command line: a write-protected file is refused with a message that names the
// reason and a failing exit, new files honour the user's umask, and another user watching the
// folder neither reads a save nor stalls it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/paths.h"
#include "support/scoped_env.h"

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

// The analysis keeps the engine's learning file in the settings folder: each save gets one
// of its own in the test's folder, so no run writes into the user's settings.
CliResult run_save(const SaveCommand& c, const std::string& dir) {
    const ScopedEnv config("XDG_CONFIG_HOME", dir + "config");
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

// The two ways another user redirected a save through a folder of its path: a link
// "shared/proj" to the user's private folder, made in a shared sticky folder, and a subfolder
// "proj/sub" of a folder that user may write through its access-control list, replaced with
// such a link. The book made there and the analysis report written there are refused, and the
// private folder keeps what it had.
TEST(SavesFromTheCommandLine, AFolderLinkAnotherUserMadeIsNotFollowed) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir();
    const std::string secret = dir + "private/";
    ASSERT_TRUE(files::make_directories(secret));
    ASSERT_EQ(::chmod(secret.c_str(), 0700), 0);
    ASSERT_TRUE(files::write_atomic(secret + "X.qj2", "precious"));
    ASSERT_TRUE(files::write_atomic(secret + "rep.txt", "precious"));
    ASSERT_TRUE(files::make_directories(dir + "shared"));
    ASSERT_EQ(::chmod((dir + "shared").c_str(), 01777), 0);
    fs::create_symlink(secret, dir + "shared/proj");
    ASSERT_TRUE(files::make_directories(dir + "proj/sub"));
    // user::rwx, user:<another>:rwx, group::r-x, mask::rwx, other::r-x, as the kernel stores
    // the list: a version word, then (tag, permissions, id) entries, little-endian.
    const unsigned other_user = ::geteuid() == 65534 ? 65533 : 65534;
    std::string acl = {2, 0, 0, 0};
    for (const auto& [tag, perm, id] : std::vector<std::array<unsigned, 3>>{
             {1, 7, ~0u}, {2, 7, other_user}, {4, 5, ~0u}, {0x10, 7, ~0u}, {0x20, 5, ~0u}}) {
        for (unsigned v : {tag, perm}) acl += {char(v & 0xFF), char(v >> 8)};
        for (int k = 0; k < 4; ++k) acl += char((id >> (8 * k)) & 0xFF);
    }
    const bool acl_set = ::setxattr((dir + "proj").c_str(), "system.posix_acl_access", acl.data(),
                                    acl.size(), 0) == 0;
    fs::remove(dir + "proj/sub");
    fs::create_symlink(secret, dir + "proj/sub");
    if (::geteuid() == 0) {
        ::lchown((dir + "shared/proj").c_str(), 65534, 65534);
        ::lchown((dir + "proj/sub").c_str(), 65534, 65534);
    }
    const ScopedEnv config("XDG_CONFIG_HOME", dir + "config");
    const std::vector<std::vector<std::string>> commands = {
        {"book", "new", "0", dir + "shared/proj/X.qj2"},
        {"analyse", data_dir() + "record/game.kif", "--deterministic", "--items", "2", "--report",
         dir + "proj/sub/rep.txt"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args.back());
        if (args[0] == "analyse" && !acl_set) continue;
        const CliResult r = run_cli(args);
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(args.back()), std::string::npos) << r.err;
    }
    EXPECT_EQ(contents(secret + "X.qj2"), "precious");
    EXPECT_EQ(contents(secret + "rep.txt"), "precious");
    int entries = 0;
    for (const auto& e : fs::directory_iterator(secret)) (void)e, ++entries;
    EXPECT_EQ(entries, 2) << "nothing new in the private folder";
}

// Another user watches the folder of a private record (the folder 0755, as home folders commonly
// are), opens every file the moment it is made there, reads it and holds a shared lock on it.
// The record saved over itself again and again gives that user nothing to read, and no save
// waits for the lock: each ends on its own (a save that waited would be stopped by `timeout`).
TEST(SavesFromTheCommandLine, AnotherUserWatchingTheFolderNeitherReadsNorStallsASave) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    std::string why;
    const std::string dir = make_temp_dir_others_can_enter(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    const std::string record = dir + "private.kif";
    ASSERT_EQ(run_cli({"convert", data_dir() + "record/game.kif", record}).status, 0);
    ASSERT_EQ(::chmod(record.c_str(), 0600), 0);

    std::atomic<bool> ready = false, stop = false;
    std::atomic<int> opened = 0;
    std::string read_bytes;
    // Why the watch could not be set up ("" when it was): a watcher that is not another user
    // or that watches nothing would let every save pass unseen.
    std::string watch_failure;
    bool watch_limit = false;
    std::thread watcher([&] {
        ::syscall(SYS_setfsgid, 65534);
        ::syscall(SYS_setfsuid, 65534);
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (::syscall(SYS_setfsuid, -1) != 65534) {
            watch_failure = "the watcher could not act as another user";
        } else if (watch < 0 ||
                   ::inotify_add_watch(watch, dir.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            // The machine's inotify limits may be used up by others; any other refusal is ours.
            watch_limit = errno == EMFILE || errno == ENFILE || errno == ENOSPC;
            watch_failure = "inotify refused the watch on " + dir + ": " + std::strerror(errno);
        }
        ready = true;
        if (!watch_failure.empty()) {
            if (watch >= 0) ::close(watch);
            return;
        }
        std::vector<int> held;
        while (!stop) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            alignas(inotify_event) char buf[4096];
            const ssize_t n = ::read(watch, buf, sizeof buf);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                if (e->len == 0 || std::string(e->name) == "private.kif") continue;
                const int fd = ::open((dir + e->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) continue;
                ++opened;
                ::flock(fd, LOCK_SH | LOCK_NB);
                held.push_back(fd);
            }
        }
        for (int fd : held) {
            char chunk[4096];
            for (ssize_t got; (got = ::pread(fd, chunk, sizeof chunk, 0)) > 0;) {
                read_bytes.append(chunk, static_cast<std::size_t>(got));
                break;
            }
            ::close(fd);
        }
        ::close(watch);
    });
    while (!ready) std::this_thread::yield();
    if (!watch_failure.empty()) {
        watcher.join();
        if (watch_limit) GTEST_SKIP() << watch_failure;
        FAIL() << watch_failure;
    }
    int saved = 0;
    for (int i = 0; i < 20; ++i) {
        const CliResult r =
            run_program({"/usr/bin/timeout", "10", cli_path(), "convert", record, record});
        EXPECT_EQ(r.status, 0) << "save " << i << (r.status == 124 ? " waited for the lock" : "")
                               << r.err;
        saved += r.status == 0;
    }
    stop = true;
    watcher.join();
    EXPECT_EQ(saved, 20);
    EXPECT_EQ(opened, 0) << "another user opened a save's temporary";
    EXPECT_TRUE(read_bytes.empty()) << read_bytes.size() << " bytes read by another user";
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1) << "no temporary is left behind";
}

}  // namespace
}  // namespace quendo::test
