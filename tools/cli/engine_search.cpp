// quendo-cli engine search: a root-like loop over the root candidates of the driver's position
// with the node search below each, printing the value, the best line, the node count and how
// the nodes ended.
#include <cstdio>
#include <string>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "movegen/move_history.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/leaf_plan_record.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_state.h"
#include "search/run_time.h"

namespace quendo::cli {
namespace {

// Takes an optional minus and digits, six characters in all, so the result lies within -99999 to
// 999999 and std::stoi cannot overflow. On false, value keeps what it had.
bool read_int(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone '-' has i equal to the size and is refused here; the digit search alone would find
    // nothing wrong with it, and std::stoi would throw.
    if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos)
        return false;
    value = std::stoi(text);
    return true;
}

// A move of the line: "77-76", "+" after a promotion, "FU*55" for a drop, "pass".
std::string move_text(const pv_move& m) {
    static const char* const kinds[8] = {"", "FU", "KY", "KE", "GI", "KI", "KA", "HI"};
    // The pair 1, 0 stands for a pass and is no real move, so it is sorted out before the numbers
    // are read as squares.
    if (m.from == 1 && m.to == 0) return "pass";
    const int to = target_of(m.to);
    if (is_drop_from(m.from)) {
        const int kind = unpromoted_kind(m.piece);
        return std::string(kind >= 1 && kind <= 7 ? kinds[kind] : "??") + "*" + std::to_string(to);
    }
    return std::to_string(m.from) + "-" + std::to_string(to) + (promotes(m.to) ? "+" : "");
}

// Takes its own options out of the arguments, lets set_up_engine_node read the rest, completes the
// state a think would have prepared, and hands the search to run_node_search. Everything printed
// comes from the result or from the leaf plan counters.
int run_search(const Args& args) {
    Args rest;
    node_search_options options;
    std::string depth_text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--window") {
            // The length test comes first, so both values exist before they are read. Negative
            // bounds are accepted, and an empty window such as '50 50' is refused.
            if (i + 2 >= args.size() || !read_int(args[i + 1], options.alpha) ||
                !read_int(args[i + 2], options.beta) || options.alpha >= options.beta)
                return fail("--window takes A B with A < B");
            i += 2;
        } else if (args[i] == "--depth") {
            if (i + 1 >= args.size()) return fail("--depth takes 0-20");
            // Kept out of rest on purpose: set_up_engine_node has a --depth of its own for the
            // node state, while here the number becomes the search width. It is checked after the
            // loop, so the last --depth given counts.
            depth_text = args[++i];
        } else if (args[i] == "--deterministic") {
            options.deterministic = true;
        } else if (args[i] == "--rebuild-leaf-captures") {
            node_search_keeps_leaf_captures = 0;
        } else if (args[i] == "--verify-leaf-plans") {
            leaf_plan_verify = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    // Makes the flag alone decide, whatever value node_search_options starts with.
    if (!has_flag(args, "--deterministic")) options.deterministic = false;
    // Without --depth the width stays as node_search_options set it, which stands for the level's
    // own width; 0 is a valid width and not the same as leaving the option out.
    if (!depth_text.empty()) {
        if (!read_int(depth_text, options.width) || options.width < 0 || options.width > 20)
            return fail("--depth takes 0-20");
    }
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    // Must follow the set-up, which handles --level, and come before search_level is copied to the
    // options, so that the shared level and the one in the options agree.
    if (option_value(rest, "--level", "").empty()) search_level = 3;
    options.level = search_level;
    // The order of the two sides matters: the opponent comes second, so current_senkei is left
    // with the opponent's class.
    install_castle_plans(rest, side, opponent_of(side));
    fill_game_line();
    // Shared search state is put back to zero, so that values from earlier work in the process do
    // not carry over into this run.
    threat_length = 0;
    root_threat_mode = 0;
    think_time_limit = 0;
    // The driver's clock stands still unless told; the mate searches inside the nodes are
    // bounded by time, so it moves one millisecond per reading: their budgets then count
    // clock readings, the same on every run.
    if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend()))
        recording->set_auto_advance_ms(1);
    // Comes last before the search, so that a stop requested during earlier work does not end it
    // at once.
    begin_stoppable_work();
    node_search_result r;
    try {
        r = run_node_search(side, options);
    } catch (const search_stop&) {
        // A stopped search reports no partial value or line, since r is assigned only when
        // run_node_search returns.
        return fail("the search was stopped");
    }
    std::printf("value %d\n", r.value);
    std::string line;
    // The space goes before each move but the first, giving '77-76 33-34' with no blank at the
    // end.
    for (const pv_move& m : r.line) line += (line.empty() ? "" : " ") + move_text(m);
    std::printf("line %s\n", line.c_str());
    std::printf("nodes %u\n", r.nodes);
    std::printf("root %d searched %d deepest %d\n", r.root_moves, r.searched, r.stats.max_ply);
    // Kinds of exit that never happened are left out, so the number of 'exit' lines varies from
    // run to run.
    for (int k = 0; k < node_exit_count; ++k)
        if (r.stats.exits[k])
            std::printf("exit %s %llu\n", node_exit_name(k),
                        static_cast<unsigned long long>(r.stats.exits[k]));
    std::printf("stores node-hash %llu tt %llu\n",
                static_cast<unsigned long long>(r.stats.node_hash_stores),
                static_cast<unsigned long long>(r.stats.tt_stores));
    // Printed only under --verify-leaf-plans, so the normal output keeps its shape for comparison.
    if (leaf_plan_verify)
        std::printf("leaf-plans replayed %llu rerun %llu mismatches %llu\n",
                    static_cast<unsigned long long>(leaf_plan_stats.replayed),
                    static_cast<unsigned long long>(leaf_plan_stats.rerun),
                    static_cast<unsigned long long>(leaf_plan_mismatches));
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "search",
    "  engine search [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--stage S]\n"
    "                [--level L] [--depth D] [--window A B] [--deterministic]\n"
    "                [--rebuild-leaf-captures] [--verify-leaf-plans]\n"
    "      searches the side's root candidates (the node move selection at ply 0) with the\n"
    "      node search below each, at level L (default 3) with D effective plies at full\n"
    "      selection (default: the level's width), in the window (default: full). Prints\n"
    "      'value N', 'line M ...' (77-76, 77-76+, FU*55, pass), 'nodes N',\n"
    "      'root N searched M deepest P', 'exit KIND N' per way a node ended, and\n"
    "      'stores node-hash N tt M'. --deterministic: no evaluation noise, every table\n"
    "      cleared first. --rebuild-leaf-captures: a node's evaluation builds the capture\n"
    "      lists again instead of taking the leaf decision's (the output must not change).\n"
    "      --verify-leaf-plans: each plan detection the selection replays from its leaf\n"
    "      decision's record is also run afresh, and a last line says\n"
    "      'leaf-plans replayed N rerun M mismatches K' (K must be 0)",
    run_search);

}  // namespace quendo::cli
