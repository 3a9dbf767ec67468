// quendo-cli subcommands. Each file under tools/cli/ registers its subcommands with
// QUENDO_CLI_COMMAND; main.cpp dispatches on the first argument and prints --help from the
// registered usage lines.
#pragma once

#include <string>
#include <vector>

namespace quendo::cli {

using Args = std::vector<std::string>;
// A subcommand gets the arguments after its name and returns the exit status.
using CommandFn = int (*)(const Args& args);

struct Command {
    const char* name;
    const char* usage;  // one or more lines for --help
    CommandFn run;
};

bool register_command(const Command& command);
const std::vector<Command>& commands();

// Option helpers: "--name value" pairs anywhere in the arguments.
bool has_flag(const Args& args, const std::string& name);
// The value after --name, or fallback when absent. A missing value is an error.
std::string option_value(const Args& args, const std::string& name, const std::string& fallback);
// The arguments that are neither options nor option values.
Args positional(const Args& args, const std::vector<std::string>& valued_options);
// Prints "quendo-cli: message" to stderr and returns exit status 1 (or the given status).
int fail(const std::string& message, int status = 1);

}  // namespace quendo::cli

#define QUENDO_CLI_CONCAT_(a, b) a##b
#define QUENDO_CLI_CONCAT(a, b) QUENDO_CLI_CONCAT_(a, b)
#define QUENDO_CLI_COMMAND(name, usage, fn)                                 \
    static const bool QUENDO_CLI_CONCAT(quendo_cli_registered_, __LINE__) = \
        ::quendo::cli::register_command({name, usage, fn})
