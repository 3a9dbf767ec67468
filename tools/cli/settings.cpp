// quendo-cli settings: writes and round-trips the environment file as the program does.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "command.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "settings/env_file.h"

namespace quendo::cli {

namespace {

// This machine's system name and memory, for the header when no option overrides them.
std::string machine_os_name() {
    struct utsname u;
    // uname fails with a nonzero result; the name then has no release part.
    if (uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

std::uint64_t machine_memory_bytes() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page_size = sysconf(_SC_PAGE_SIZE);
    // sysconf answers -1 for a value it cannot determine, and the memory is then given as 0.
    if (pages <= 0 || page_size <= 0) return 0;
    // Widened before multiplying, so the product does not depend on the size of long: 4194304
    // pages of 4096 bytes make 17179869184 bytes.
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// Has to run before the environment file is written, because the header takes the OS name and
// memory from the backend. On another backend the reference cast throws, which main reports with
// status 2.
void set_machine(const Args& args) {
    auto& backend = dynamic_cast<platform::RecordingBackend&>(platform::backend());
    backend.set_os_name(option_value(args, "--os", machine_os_name()));
    std::string mem = option_value(args, "--mem", "");
    if (mem.empty()) {
        backend.set_installed_memory(machine_memory_bytes());
    } else {
        std::size_t used = 0;
        unsigned long long mb = 0;
        try {
            mb = std::stoull(mem, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // used is 0 when nothing could be read and falls short of the length for "512MB", where
        // only three characters are digits. stoull wraps "-1" to a huge number, which the upper
        // limit refuses. That limit also keeps the shift below at 2 to the power 60 or less,
        // inside 64 bits.
        if (used == 0 || used != mem.size() || mb > (1ull << 40))
            throw std::invalid_argument("--mem needs a number of megabytes");
        // Megabytes to bytes: 512 becomes 536870912.
        backend.set_installed_memory(static_cast<std::uint64_t>(mb) << 20);
    }
}

int write_default(const Args& args) {
    // The names listed here must match the options set_machine reads, or a value such as the one
    // after --mem would count as a file.
    Args files = positional(args, {"--os", "--mem"});
    if (files.size() != 1) return fail("settings write-default needs OUT");
    set_machine(args);
    // No file is read first, so the settings go out with the values they have at start. Any
    // nonzero result of the writer becomes status 1.
    return settings::write_env_file(files[0]) == 0 ? 0 : 1;
}

int roundtrip(const Args& args) {
    Args files = positional(args, {"--os", "--mem"});
    if (files.size() != 2) return fail("settings roundtrip needs IN and OUT");
    set_machine(args);
    // A missing file leaves the defaults, as at start-up with a file named on the command line.
    if (settings::read_env_file(files[0]) == -1)
        platform::show_warning(settings::missing_env_file_message(files[0]));
    // OUT is written even when IN was missing, after the warning.
    return settings::write_env_file(files[1]) == 0 ? 0 : 1;
}

int run(const Args& args) {
    if (args.empty()) return fail("settings needs write-default or roundtrip (see --help)", 2);
    // Drops the subcommand's name, so that the handlers see only their own files and options. The
    // empty case has returned above, which keeps begin() + 1 valid.
    Args rest(args.begin() + 1, args.end());
    if (args[0] == "write-default") return write_default(rest);
    if (args[0] == "roundtrip") return roundtrip(rest);
    return fail("unknown settings command '" + args[0] + "'", 2);
}

}  // namespace

QUENDO_CLI_COMMAND("settings",
                   "  settings write-default OUT [--os NAME] [--mem MB]\n"
                   "      writes the environment file as the program writes it with every\n"
                   "      setting at its default (header: OS name and memory, default this\n"
                   "      machine's)\n"
                   "  settings roundtrip IN OUT [--os NAME] [--mem MB]\n"
                   "      reads IN as at start-up (messages to stderr) and writes OUT as at exit",
                   run);

}  // namespace quendo::cli
