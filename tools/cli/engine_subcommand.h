// Engine subcommands defined outside engine.cpp ("engine analyse", ...): each topic's file
// registers its own with QUENDO_ENGINE_SUBCOMMAND, and "engine" dispatches to them. The usage
// lines join quendo-cli --help through a command entry of their own.
#pragma once

#include <string>
#include <vector>

#include "command.h"

namespace quendo::cli {

struct engine_subcommand {
    const char* name;
    CommandFn run;
};

inline std::vector<engine_subcommand>& engine_subcommands() {
    static std::vector<engine_subcommand> list;
    return list;
}

// The --help entry of a subcommand: its name holds a space, so no first argument reaches it;
// if one ever did, it says how to call the subcommand.
inline int engine_subcommand_help_entry(const Args&) {
    return fail("engine subcommands run as: quendo-cli engine NAME ...");
}

inline bool register_engine_subcommand(const engine_subcommand& sub, const char* usage) {
    engine_subcommands().push_back(sub);
    return register_command({"engine subcommand", usage, engine_subcommand_help_entry});
}

}  // namespace quendo::cli

#define QUENDO_ENGINE_SUBCOMMAND(name, usage, fn)                                  \
    static const bool QUENDO_CLI_CONCAT(quendo_engine_sub_registered_, __LINE__) = \
        ::quendo::cli::register_engine_subcommand({name, fn}, usage)
