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
// A fresh empty folder under the system's temporary folder, with a trailing '/'.
std::string make_temp_dir();

// The lines of a program's output, without their line ends (no empty line after the last).
std::vector<std::string> lines_of(const std::string& text);

struct CliResult {
    int status;
    std::string out;
    std::string err;
};
// Runs the check without root's right to write anywhere: in a child process with another user
// id when the tests run as root, else directly. True when the check answered true.
bool run_unprivileged(bool (*check)(const std::string&), const std::string& dir);

// Runs the built quendo-cli with the arguments (no shell involved).
CliResult run_cli(const std::vector<std::string>& args);
// The path of the built quendo-cli.
std::string cli_path();
// Runs the program command[0] with the arguments that follow (no shell involved).
CliResult run_program(const std::vector<std::string>& command);

// Installs a fresh recording backend for the test's duration.
class BackendFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    platform::RecordingBackend backend;
};

}  // namespace quendo::test
