#include "support/paths.h"

#include <arpa/inet.h>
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

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quendo-test-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    temp_folders().add(templ);
    return templ + "/";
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
