// A program a test starts and watches while it runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quendo::test {

// Starts command[0] (looked up in PATH when it holds no '/') with the arguments that follow,
// no shell involved, its input empty and its two outputs kept in files of its own.
//
// The child is started with posix_spawn, never through QProcess or fork: a forked copy of a
// process that runs threads may do nothing but exec, and QProcess starts its children with a
// vfork-style clone in which the child runs through the thread sanitizer's hooks on this
// process's memory; the sanitizer then no longer sees the locks this process's threads hold
// and reports races between threads that take the same mutex.
class ChildProcess {
  public:
    // `env` entries ("NAME=value") are added to this process's environment or replace the
    // entry of that name.
    explicit ChildProcess(const std::vector<std::string>& command,
                          const std::vector<std::string>& env = {});
    // A child still running is killed and waited for; its output files are removed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program could not be started (status() is then 127).
    bool started() const { return started_; }
    // Waits at most `ms` milliseconds (without a limit when negative) for the child to end;
    // true when it has ended.
    bool wait(int ms = -1);
    // Waits at most `ms` milliseconds for the standard output to hold `text`; true when it
    // does. False at once when the child ends without writing it.
    bool wait_for_output(const std::string& text, int ms);
    // Ends a child still running with SIGKILL and waits for it.
    void kill();
    // The exit status, or 128 + the number of the signal that ended it; -1 while it runs.
    int status() const { return status_; }
    // What the child has written so far.
    std::string out() const;
    std::string err() const;

  private:
    // Reaps the child if it has ended; true when it has.
    bool reap(bool block);

    std::string dir_, out_path_, err_path_;
    pid_t pid_ = -1;
    bool started_ = false;
    int status_ = -1;
};

}  // namespace quendo::test
