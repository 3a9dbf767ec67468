#include "support/paths.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/platform.h"
#include "support/child_process.h"

namespace quendo::test {

std::string data_dir() {
    return std::string(QUENDO_TEST_DATA_DIR) + "/";
}
std::string source_dir() {
    return std::string(QUENDO_SOURCE_DIR) + "/";
}

namespace {

// Gives the owner full rights on every folder below (a test may leave one read-only), so
// that the whole tree can be removed; links are not followed.
void open_up(const std::filesystem::path& folder) {
    ::chmod(folder.c_str(), 0700);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec)) open_up(it->path());
}

// The folders make_temp_dir handed out. They are removed when the process ends normally,
// whatever the test did with them, so no test needs its own clean-up and none can forget
// it. A forked child that exits through exit() does not remove its parent's folders.
class TempFolders {
  public:
    ~TempFolders() {
        if (::getpid() != owner_) return;
        for (const std::string& folder : folders_) {
            std::error_code ec;
            if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) continue;
            open_up(folder);
            std::filesystem::remove_all(folder, ec);
        }
    }
    void add(const std::string& folder) {
        const std::lock_guard lock(mutex_);
        folders_.push_back(folder);
    }

  private:
    const pid_t owner_ = ::getpid();
    std::mutex mutex_;
    std::vector<std::string> folders_;
};

TempFolders& temp_folders() {
    static TempFolders folders;
    return folders;
}

}  // namespace

namespace {

std::string make_temp_dir_in(const std::string& base) {
    std::string templ = base + "/quendo-test-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    temp_folders().add(templ);
    return templ + "/";
}

// The first folder at or above `folder` (by its real path) that another user could rename or
// replace, by its owner and mode bits; empty when there is none.
std::string swappable_folder_above(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path at = std::filesystem::canonical(folder, ec);
    if (ec) return folder;
    for (;;) {
        struct stat st;
        if (::stat(at.c_str(), &st) != 0) return at.string();
        const bool owner_ok = st.st_uid == ::geteuid() || st.st_uid == 0;
        const bool others_write = st.st_mode & (S_IWGRP | S_IWOTH);
        if (!owner_ok || (others_write && !(st.st_mode & S_ISVTX))) return at.string();
        if (at == at.root_path()) return {};
        at = at.parent_path();
    }
}

}  // namespace

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    return make_temp_dir_in(base && *base ? base : "/tmp");
}

std::string make_safe_temp_dir(std::string* why) {
    const char* env = std::getenv("TMPDIR");
    const std::string tmpdir = env && *env ? env : "/tmp";
    std::string reasons;
    for (const std::string& base : {tmpdir, std::string("/tmp")}) {
        const std::string swappable = swappable_folder_above(base);
        if (swappable.empty()) return make_temp_dir_in(base);
        reasons += "another user could swap " + swappable + " (above " + base + "); ";
    }
    if (why) *why = "no temporary folder keeps its place: " + reasons;
    return {};
}

std::string make_temp_dir_others_can_enter(std::string* why) {
    const char* env = std::getenv("TMPDIR");
    const std::string tmpdir = env && *env ? env : "/tmp";
    for (const std::string& base : {tmpdir, std::string("/tmp")}) {
        const std::string dir = make_temp_dir_in(base);
        // Opened as that user would, which also passes every folder above it.
        const auto lists = [](const std::string& folder) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
            return fd >= 0;
        };
        if (::chmod(dir.c_str(), 0755) == 0 && run_unprivileged(lists, dir)) return dir;
        ::rmdir(dir.c_str());
    }
    if (why) *why = "another user may enter neither " + tmpdir + " nor /tmp";
    return {};
}

bool run_unprivileged(bool (*check)(const std::string&), const std::string& dir) {
    if (geteuid() != 0) return check(dir);
    // The check runs on a thread of its own whose file-system ids are nobody's: Linux keeps
    // those per thread and drops root's right to pass over file permissions with them, while
    // the rest of the process stays as it was. (A forked child would have to run the check in
    // a copy of a process that already runs threads, which only exec may safely do.)
    bool answer = false;
    bool switched = false;
    std::thread worker([&] {
        ::syscall(SYS_setfsgid, 65534);
        ::syscall(SYS_setfsuid, 65534);
        switched = ::syscall(SYS_setfsuid, -1) == 65534;
        if (switched) answer = check(dir);
    });
    worker.join();
    return switched && answer;
}

std::string cli_path() {
    return QUENDO_CLI_PATH;
}

CliResult run_cli(const std::vector<std::string>& args) {
    std::vector<std::string> command{cli_path()};
    command.insert(command.end(), args.begin(), args.end());
    return run_program(command);
}

CliResult run_program(const std::vector<std::string>& command) {
    ChildProcess child(command);
    child.wait();
    return {child.status(), child.out(), child.err()};
}

void BackendFixture::SetUp() {
    platform::set_backend(&backend);
    // The status bar's two columns are process-wide: a column an earlier test left would
    // stand beside this test's text. The emptying is not one of the test's own events.
    platform::set_status_text("");
    backend.clear();
}
void BackendFixture::TearDown() {
    platform::set_backend(nullptr);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

int free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

}  // namespace quendo::test
