// quendo-cli engine select: runs the node move selection on the driver's position, lifted to
// the ply asked for, and prints the candidate list it leaves with its result.
#include <cstdio>
#include <string>

#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "movegen/move_history.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/run_time.h"

namespace quendo::cli {
namespace {

// Works on shared state throughout: the position, the castle plans, the width and the move tables
// are set first, then select_node_moves fills the current ply's list, which is printed from there.
int run_select(const Args& args) {
    Args rest;
    std::string ply_text = "0";
    std::string type_text = "0";
    bool trace = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Both options take a value, so they share a branch; the conditional below picks which
        // string receives it.
        if (args[i] == "--ply" || args[i] == "--type") {
            if (i + 1 >= args.size())
                return fail(args[i] == "--ply" ? "--ply takes 0-99" : "--type takes 0, 1 or 2");
            (args[i] == "--ply" ? ply_text : type_text) = args[i + 1];
            ++i;
        } else if (args[i] == "--trace") {
            trace = true;
        } else {
            rest.push_back(args[i]);
        }
    }
    int ply = 0;
    if (!read_ply(ply_text, ply)) return fail("--ply takes 0-99");
    // Comparing the text with the three allowed values also refuses forms such as '01', and leaves
    // std::stoi nothing it could fail on.
    if (type_text != "0" && type_text != "1" && type_text != "2")
        return fail("--type takes 0, 1 or 2");
    const int type = std::stoi(type_text);
    int side = sente;
    std::string error;
    if (!set_up_engine_node(rest, side, error)) return fail(error);
    install_castle_plans(rest, side, opponent_of(side));
    fill_game_line();
    // Depends on search_level, so it has to come after set_up_engine_node.
    search_width = level_search_width[search_level];
    threat_length = 0;
    root_threat_mode = 0;
    no_pass_move = 0;
    // Set only for a look-ahead node, and put back to 0 on both ways out below, so that later work
    // does not run as if inside a look-ahead.
    tseme_active = type == node_type_lookahead ? 1 : 0;
    // Clears the entries from the root through the chosen ply, both included: --ply 3 resets 0, 1,
    // 2 and 3. Old moves left there could otherwise influence the selection.
    for (int p = 0; p <= ply; ++p) {
        search_line[p] = {};
        killer_moves[p] = {};
    }
    // Leaves cur_ply at the chosen ply, which is the ply whose list is read back through
    // cur_movlist below.
    lift_node_to_ply(ply);
    // A stop left over from earlier work must not end this selection.
    begin_stoppable_work();
    select_trace_on = trace;
    node_cache_t cache;
    int result = 0;
    try {
        result = select_node_moves(type, side, cache);
    } catch (const search_stop&) {
        // The catch returns before the normal reset is reached, so both switches are cleared here
        // as well.
        select_trace_on = false;
        tseme_active = 0;
        return fail("the selection was stopped");
    }
    select_trace_on = false;
    tseme_active = 0;
    const movlist_t& list = cur_movlist();
    // The length comes from the list, not from the result, because the two can differ: a single
    // mate move gives result 100 with one entry, and looping to 100 would print entries that were
    // never filled. A negative result prints no candidates.
    const int shown = result < 0 ? 0 : list.count;
    for (int i = 0; i < shown; ++i)
        std::printf("%d %d %d %d\n", list.entry[i].from, list.entry[i].to, list.entry[i].priority,
                    list.entry[i].tag);
    std::printf("result %d\n", result);
    // The steps come after the result line, so the candidate output reads the same with and
    // without --trace.
    if (trace)
        for (const select_trace_entry& e : select_trace)
            std::printf("trace %s %d\n", e.step.c_str(), e.added);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "select",
    "  engine select [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--ply N]\n"
    "                [--level L] [--stage S] [--depth D] [--type T] [--trace]\n"
    "      runs the node move selection for the side (default: to move) on the position\n"
    "      copied to ply N (default 0), both castle plans chosen as a think would, and\n"
    "      prints its candidates as 'from to priority tag' in list order, then 'result R'\n"
    "      (the count, 100 for a single mate move, -1 in check without a move). --type:\n"
    "      0 normal node, 1 look-ahead node, 2 node far below alpha. --trace adds\n"
    "      'trace STEP CHANGE' per pipeline step run, with the change of the list's count",
    run_select);

}  // namespace quendo::cli
