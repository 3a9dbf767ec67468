#include "support/paths.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "platform/platform.h"

namespace quendo::test {

std::string data_dir() {
    return std::string(QUENDO_TEST_DATA_DIR) + "/";
}
std::string source_dir() {
    return std::string(QUENDO_SOURCE_DIR) + "/";
}

std::string make_temp_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/quendo-test-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    return templ + "/";
}

namespace {
std::string read_fd(int fd) {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
}
}  // namespace

bool run_unprivileged(bool (*check)(const std::string&), const std::string& dir) {
    if (geteuid() != 0) return check(dir);
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(check(dir) ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
    // Output goes through temporary files so that neither pipe can fill up and block.
    std::string dir = make_temp_dir();
    std::string out_path = dir + "out", err_path = dir + "err";
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        std::vector<char*> argv;
        std::vector<std::string> copy = command;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(copy[0].c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    CliResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    int fd = open(out_path.c_str(), O_RDONLY);
    r.out = read_fd(fd);
    close(fd);
    fd = open(err_path.c_str(), O_RDONLY);
    r.err = read_fd(fd);
    close(fd);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    rmdir(dir.c_str());
    return r;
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

}  // namespace quendo::test
