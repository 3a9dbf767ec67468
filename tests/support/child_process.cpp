/*
 * Runs a program for a test with its output in files of a temporary directory, and lets the test
 * wait for it, search its output or end it. pid_ is the shared state: it names a child not yet
 * collected and is -1 after a failed start or once the child is reaped. Waiting, searching and
 * killing all go through reap, which sets status_ and clears pid_.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/files.h"
#include "support/paths.h"

namespace quendo::test {

namespace {

// This process's environment with the entries of `env` added, each replacing the entry of
// its name.
std::vector<std::string> environment_with(const std::vector<std::string>& env) {
    // An entry without "=" is its own name, because substr takes npos as the whole string.
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& over : env) replaced = replaced || name_of(over) == name_of(entry);
        if (!replaced) out.push_back(entry);
    }
    out.insert(out.end(), env.begin(), env.end());
    return out;
}

// The pointers lead into the given strings, which must outlive the result and stay unchanged. The
// closing null ends the list for posix_spawnp.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::string read_file(const std::string& path) {
    std::string text;
    files::read_all(path, text);
    return text;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::vector<std::string>& env)
    : dir_(make_temp_dir()), out_path_(dir_ + "out"), err_path_(dir_ + "err") {
    // Output goes into files, so that neither pipe can fill up and block the child while
    // the test is busy elsewhere; everything the child needs is made here, before it starts.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> args = command;
    std::vector<std::string> envs = environment_with(env);
    const std::vector<char*> argv = pointers_to(args);
    const std::vector<char*> envp = pointers_to(envs);
    // The empty test comes first because args[0] does not exist for an empty command.
    started_ = !command.empty() && ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr,
                                                  argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started_) {
        // A failed spawn leaves the pid unspecified, so it is reset to keep later calls off it.
        pid_ = -1;
        status_ = 127;
    }
}

ChildProcess::~ChildProcess() {
    kill();
    ::unlink(out_path_.c_str());
    ::unlink(err_path_.c_str());
    ::rmdir(dir_.c_str());
}

bool ChildProcess::reap(bool block) {
    if (pid_ < 0) return true;
    int wait_status = 0;
    pid_t ended;
    while ((ended = ::waitpid(pid_, &wait_status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (ended == 0) return false;
    // An exit code is kept as it is and a signal is added to 128, so SIGKILL (9) gives 137.
    status_ = ended < 0                ? 127
              : WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                       : 128 + WTERMSIG(wait_status);
    // The system may reuse a collected pid, so it must not be waited for or signalled again.
    pid_ = -1;
    return true;
}

// A negative time waits without limit. The deadline is tested after reaping, so 0 still makes one
// check.
bool ChildProcess::wait(int ms) {
    if (ms < 0) return reap(true);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool ChildProcess::wait_for_output(const std::string& text, int ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Reaped first: what an ended child wrote is all there will be.
        const bool ended = reap(false);
        // Searching before reaping could miss text written between the two steps by a child that
        // then ended.
        if (out().find(text) != std::string::npos) return true;
        if (ended || std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ChildProcess::kill() {
    // This guard matters: a pid of -1 would send the signal to every process this one may signal.
    if (pid_ < 0) return;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so the blocking wait ends, and it leaves no zombie.
    reap(true);
}

std::string ChildProcess::out() const {
    return read_file(out_path_);
}
std::string ChildProcess::err() const {
    return read_file(err_path_);
}

}  // namespace quendo::test
