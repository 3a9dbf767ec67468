// Saves from the command line: a write-protected file is refused with a message that names the
// reason and a failing exit, new files honour the user's umask (or the folder's default access
// list) and a replaced file lends its bits only when it is the user's own, a file system that
// keeps no bits still takes saves, and another user watching the folder neither reads a save
// nor stalls it.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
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
#include "platform/paths.h"
#include "support/acl.h"
#include "support/child_process.h"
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

// A save run on a file system that cannot change a file's bits: the preloaded library makes
// fchmod fail with `fchmod_error` and, unless `unnamed`, makes no unnamed files. Nothing is
// asked of it when both are empty.
struct FileSystemTraits {
    const char* fchmod_error;  // "" for a working fchmod
    bool unnamed;              // whether unnamed files can be made
};

CliResult run_save_on(const SaveCommand& c, const std::string& dir, const FileSystemTraits& fs) {
    std::vector<std::string> command = {cli_path()};
    command.insert(command.end(), c.args.begin(), c.args.end());
    command.push_back(c.target_is_folder_argument ? dir : dir + c.target);
    const char* asan = std::getenv("ASAN_OPTIONS");
    ChildProcess child(
        command, {"XDG_CONFIG_HOME=" + dir + "config", "LD_PRELOAD=" QUENDO_NO_MODES_SHIM,
                  // The library comes before the sanitizer's runtime; it only forwards calls.
                  "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":verify_asan_link_order=0",
                  std::string("QUENDO_SHIM_FCHMOD=") + fs.fchmod_error,
                  std::string("QUENDO_SHIM_NO_TMPFILE=") + (fs.unnamed ? "0" : "1"),
                  "QUENDO_SHIM_MARK=" + dir + "config/shim-loaded"});
    child.wait();
    return {child.status(), child.out(), child.err()};
}

std::vector<std::string> temporaries_left_in(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(".qtmp-") != std::string::npos)
            left.push_back(e.path().filename().string());
    return left;
}

// Network shares, phones and some FUSE file systems refuse fchmod and make no unnamed files.
// The bits are the only thing they cannot keep, so a new file and an overwrite are both saved
// there: the named temporary starts 0600 and at worst stays so, and where an unnamed file
// cannot get a replaced file's bits the named way is taken.
TEST(SavesFromTheCommandLine, AFileSystemThatKeepsNoBitsStillTakesSaves) {
    const mode_t saved = ::umask(022);
    const FileSystemTraits systems[] = {
        {"EOPNOTSUPP", false}, {"EPERM", false}, {"ENOSYS", false}, {"EOPNOTSUPP", true}};
    for (const FileSystemTraits& fs : systems) {
        for (const SaveCommand& c : {save_commands()[0], save_commands()[1]}) {
            SCOPED_TRACE(std::string(c.name) + ", fchmod " + fs.fchmod_error +
                         (fs.unnamed ? ", unnamed files" : ", no unnamed files"));
            const std::string dir = make_temp_dir();
            ASSERT_TRUE(files::make_directories(dir + "config"));
            for (const char* step : {"new", "overwrite"}) {
                SCOPED_TRACE(step);
                const CliResult r = run_save_on(c, dir, fs);
                ASSERT_TRUE(files::exists(dir + "config/shim-loaded")) << "not preloaded";
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_TRUE(files::exists(dir + c.target));
                EXPECT_EQ(mode_of(dir + c.target) & ~0644u, 0u)
                    << std::oct << mode_of(dir + c.target);
                EXPECT_TRUE(temporaries_left_in(dir).empty());
            }
        }
    }
    ::umask(saved);
}

// Another user who may write in the folder (by a shared group or an access list) replaced the
// user's private record with a 0666 file of their own. The next save gives the file the bits a
// new file gets, not that user's: under umask 077 it is private again. The same holds for the
// named way, taken where unnamed files cannot be made, and for that file's access list.
TEST(SavesFromTheCommandLine, AReplacedFileOfAnotherUserLendsNoBits) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const mode_t saved = ::umask(077);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const std::string dir = make_temp_dir();
        ASSERT_TRUE(files::make_directories(dir + "config"));
        const std::string mine = dir + "mine.kif";
        ASSERT_TRUE(files::write_atomic(mine, "planted"));
        ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(mine.c_str(), 0666), 0);
        const bool acl = set_acl(mine, acl_access,
                                 acl_bytes({{acl_user_obj, 6},
                                            {acl_named_user, 6, 65533},
                                            {acl_group_obj, 6},
                                            {acl_mask_entry, 6},
                                            {acl_other_entry, 6}}));
        const CliResult r = run_save_on({"convert", save_commands()[1].args, "mine.kif", false},
                                        dir, {"", unnamed});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(contents(mine), "planted");
        EXPECT_EQ(mode_of(mine), 0600u);
        if (acl) {
            EXPECT_EQ(acl_of(mine, acl_access), "") << "the other user's list is not kept";
        }
    }
    ::umask(saved);
}

// In a folder whose default access list keeps new files private, a new file is private, also
// by the named way (the only way on file systems without unnamed files), as `touch` makes it
// there whatever the umask.
TEST(SavesFromTheCommandLine, ANewFileGetsTheBitsTheFolderGivesNewFiles) {
    const mode_t saved = ::umask(022);
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "unnamed" : "named");
        const std::string dir = make_temp_dir();
        ASSERT_TRUE(files::make_directories(dir + "config"));
        ASSERT_TRUE(files::make_directories(dir + "shared"));
        if (!set_acl(dir + "shared", acl_default,
                     acl_bytes({{acl_user_obj, 6}, {acl_group_obj, 0}, {acl_other_entry, 0}})))
            GTEST_SKIP() << "the temporary folder keeps no access lists: " << std::strerror(errno);
        const CliResult r = run_save_on(
            {"convert", save_commands()[1].args, "shared/new.kif", false}, dir, {"", unnamed});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(mode_of(dir + "shared/new.kif"), 0600u);
    }
    ::umask(saved);
}

// Without HOME (cron, `env -i`) the user's home comes from the password database; no shared
// folder stands in for it, since any local user could make the folders there first.
TEST(UserFolders, AMissingHomeIsTakenFromThePasswordDatabase) {
    const passwd* user = ::getpwuid(::geteuid());
    if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "the user has no home";
    const std::string home = user->pw_dir;
    const ScopedEnv home_variable("HOME"), config_variable("XDG_CONFIG_HOME");
    for (const char* value : {"", "relative/home"}) {
        SCOPED_TRACE(std::string("HOME=") + value);
        ::unsetenv("XDG_CONFIG_HOME");
        if (*value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(files::home_folder(), home);
        EXPECT_EQ(files::config_folder(), (home == "/" ? "" : home) + "/.config");
        ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
        EXPECT_EQ(files::config_folder(), (home == "/" ? "" : home) + "/.config");
    }
}

// The analysis run from cron or `env -i` keeps its learning file in the user's home from the
// password database, never in "/tmp/.config". It runs here as another user whose home is
// missing, so the run refuses, naming where it looked, and writes nothing anywhere.
TEST(UserFolders, AnAnalysisWithoutHomeDoesNotUseTheTemporaryFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    const passwd* nobody = ::getpwuid(65534);
    if (!nobody || !nobody->pw_dir || nobody->pw_dir[0] != '/')
        GTEST_SKIP() << "user 65534 has no home in the password database";
    const std::string home = nobody->pw_dir;
    if (files::exists(home)) GTEST_SKIP() << "the home of user 65534, " << home << ", exists";
    std::string why;
    const std::string dir = make_temp_dir_others_can_enter(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    std::vector<std::string> shared = {"/tmp/.config", files::temporary_folder() + ".config"};
    std::vector<bool> existed;
    for (const std::string& folder : shared) existed.push_back(files::exists(folder));
    const char* asan = std::getenv("ASAN_OPTIONS");
    const CliResult r =
        run_program({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                     "/usr/bin/env", "-i", std::string("ASAN_OPTIONS=") + (asan ? asan : ""),
                     "TMPDIR=" + dir, cli_path(), "analyse", data_dir() + "record/game.kif",
                     "--deterministic", "--items", "1", "--report", dir + "rep.txt"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(home + "/.config/VELMORA/Quendo7"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("/tmp/.config"), std::string::npos) << r.err;
    for (std::size_t i = 0; i < shared.size(); ++i) {
        EXPECT_EQ(files::exists(shared[i]), existed[i]) << shared[i];
        if (!existed[i]) std::filesystem::remove_all(shared[i]);
    }
    EXPECT_FALSE(files::exists(dir + "rep.txt"));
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
