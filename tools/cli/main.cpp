// quendo-cli: the headless driver used by tests, benchmarks and acceptance checks. It runs
// the program's own logic on the recording platform backend, which echoes messages to
// stderr.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "command.h"
#include "platform/headless/recording_backend.h"

namespace quendo::cli {

namespace {
// The list is a function-local static, so it is built at the first call. A registration made
// during static initialization, where the order between source files is unspecified, therefore
// finds a constructed vector.
std::vector<Command>& registry() {
    static std::vector<Command> all;
    return all;
}
}  // namespace

// The constant result gives a namespace-scope variable something to be initialized with, so a
// command can be registered before main runs.
bool register_command(const Command& command) {
    registry().push_back(command);
    return true;
}

const std::vector<Command>& commands() {
    return registry();
}

bool has_flag(const Args& args, const std::string& name) {
    for (const auto& a : args)
        if (a == name) return true;
    return false;
}

// The first occurrence of name wins, and the word after it is taken whatever it looks like:
// "--file --moves" yields "--moves" as the file.
std::string option_value(const Args& args, const std::string& name, const std::string& fallback) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            // A name in last place throws instead of giving the fallback; main turns the exception
            // into exit status 2.
            if (i + 1 >= args.size()) throw std::invalid_argument(name + " needs a value");
            return args[i + 1];
        }
    }
    return fallback;
}

// An option that takes a value has to be listed in valued_options, or its value stays among the
// positional words: with an empty list, "--mode 1" leaves "1".
Args positional(const Args& args, const std::vector<std::string>& valued_options) {
    Args out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        bool valued = false;
        for (const auto& v : valued_options) valued = valued || args[i] == v;
        if (valued) {
            // Together with the loop's own increment this passes over the name and its value.
            ++i;
            continue;
        }
        // A CSA move such as "-3334FU" has a single dash and is kept.
        if (args[i].rfind("--", 0) == 0) continue;
        out.push_back(args[i]);
    }
    return out;
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "quendo-cli: %s\n", message.c_str());
    return status;
}

}  // namespace quendo::cli

namespace {
void print_help() {
    std::printf("usage: quendo-cli COMMAND [ARGS...]\n\ncommands:\n");
    for (const auto& c : quendo::cli::commands()) std::printf("%s\n", c.usage);
}
}  // namespace

int main(int argc, char** argv) {
    // The backend lives in main's frame and is installed by address before a command runs, since
    // commands cast the current backend to this type.
    quendo::platform::RecordingBackend backend;
    backend.set_echo_to_stderr(true);
    quendo::platform::set_backend(&backend);

    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        print_help();
        return argc < 2 ? 2 : 0;
    }
    quendo::cli::Args args(argv + 2, argv + argc);
    for (const auto& c : quendo::cli::commands()) {
        // The conversion to std::string makes this a comparison of text, not of pointers.
        if (c.name == std::string(argv[1])) {
            try {
                return c.run(args);
            } catch (const std::exception& e) {
                return quendo::cli::fail(e.what(), 2);
            }
        }
    }
    std::fprintf(stderr, "quendo-cli: unknown command '%s' (see --help)\n", argv[1]);
    return 2;
}
