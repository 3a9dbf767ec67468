// Shared helpers for all test programs.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/recording_backend.h"

namespace quendo::test {

// tests/data/ in the source tree, with a trailing '/'.
std::string data_dir();
std::string source_dir();
// A fresh empty folder under the system's temporary folder, with a trailing '/'. It is
// removed with everything in it when the test program ends.
std::string make_temp_dir();
// make_temp_dir in a place where saves follow the user's own links: every folder above it is
// owned by root or the user and writable by nobody else, unless its sticky bit keeps others
// from moving what they do not own (so nobody else could swap it). The temporary folder when it
// is such a place, else /tmp; empty when neither is, with *why saying what is wrong.
std::string make_safe_temp_dir(std::string* why = nullptr);
// make_temp_dir (mode 0755) where another user may pass through every folder above it, as
// through a home folder, so that a test can act as someone watching the folder: under the
// temporary folder when that user may enter it, else under /tmp; empty when neither lets
// that user in, with *why saying so.
std::string make_temp_dir_others_can_enter(std::string* why = nullptr);

// The lines of a program's output, without their line ends (no empty line after the last).
std::vector<std::string> lines_of(const std::string& text);

struct CliResult {
    int status;
    std::string out;
    std::string err;
};
// Runs the check without root's right to write anywhere: on a thread with another user's
// file-system ids when the tests run as root, else directly. True when the check answered
// true. The check must not start threads of its own (they would keep those ids).
bool run_unprivileged(bool (*check)(const std::string&), const std::string& dir);

// Runs the built quendo-cli with the arguments (no shell involved).
CliResult run_cli(const std::vector<std::string>& args);
// The path of the built quendo-cli.
std::string cli_path();
// Runs the program command[0] (looked up in PATH when it holds no '/') with the arguments that
// follow (no shell involved), its input empty, and waits for it to end.
CliResult run_program(const std::vector<std::string>& command);

// A port on the loopback that nobody listens on at the moment.
int free_port();

// Installs a fresh recording backend for the test's duration.
class BackendFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    platform::RecordingBackend backend;
};

}  // namespace quendo::test
