// quendo-cli brinkmate: the brinkmate search for the side to move at the end of a record's
// main line (any record or board-diagram file the program reads).
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_node_values.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "real_clock.h"
#include "search/engine_flags.h"
#include "search/run_time.h"
#include "tsume/brinkmate_search.h"

namespace quendo::cli {
namespace {

// Indexed by piece code 0-15. Each promoted kind sits eight above its plain one, so 7 is HI and 15
// is RY; 0 and 13 have no text, since gold (5) does not promote.
const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

// The move of the side at ply 0 in CSA text ("+0033KI", "-2324FU").
std::string csa_text(int side, int from, int to) {
    const bool drop = is_drop_from(from);
    int code = kind_of(ply_board[0][from]);
    // CSA names the piece as it stands after the move, so a promoting pawn, code 1, is written TO,
    // code 9. The promotion mark travels inside to, which is why target_of strips it before
    // printing.
    if (!drop && promotes(to)) code |= promoted_bit;
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d%02d%s", side ? '+' : '-', drop ? 0 : from,
                  target_of(to), csa_kinds[code & 15]);
    return text;
}

int run_brinkmate(const Args& args) {
    const Args rest = positional(args, {"--time-ms", "--depth", "--level"});
    if (rest.size() != 1)
        return fail("usage: brinkmate FILE [--time-ms T] [--depth D] [--level L]");
    int time_ms = 0, depth = 3;
    try {
        time_ms = std::stoi(option_value(args, "--time-ms", "0"));
        depth = std::stoi(option_value(args, "--depth", "3"));
    } catch (const std::exception&) {
        return fail("--time-ms and --depth need numbers");
    }
    if (time_ms < 0 || depth < 1 || depth > 31) return fail("--time-ms >= 0, --depth 1 to 31");
    // set_up_engine_node refuses stray words, so FILE is handed on as the value of --file. --depth
    // is held back because there it would set search_depth; here it is only an argument of
    // hissi_search.
    Args node_args = {"--file", rest[0]};
    if (has_flag(args, "--level")) {
        node_args.push_back("--level");
        node_args.push_back(option_value(args, "--level", "6"));
    }
    int side = 0;
    std::string error;
    if (!set_up_engine_node(node_args, side, error)) return fail(error);
    // Must follow the set-up, which writes level 0 into search_level when no --level is passed.
    if (!has_flag(args, "--level")) search_level = 6;
    use_real_clock();
    begin_stoppable_work();
    // A negative result means stopped, 1 means a brinkmate whose move is left in cur_move, and
    // anything else prints none.
    const int r = hissi_search(side, 1, depth, time_ms);
    if (r < 0) return fail("stopped");
    if (r == 1)
        std::printf("brinkmate %s\n", csa_text(side, cur_move.from, cur_move.to).c_str());
    else
        std::printf("none\n");
    // The threats are printed after either answer, so none can still be followed by threat lines.
    const movlist_t& list = movlist[0];
    for (int i = 0; i < list.count; ++i)
        std::printf("threat %s %d\n", csa_text(side, list.entry[i].from, list.entry[i].to).c_str(),
                    list.entry[i].priority);
    return 0;
}

}  // namespace

// The defaults 3 and 6 quoted here repeat those in run_brinkmate; change them together.
QUENDO_CLI_COMMAND(
    "brinkmate",
    "  brinkmate FILE [--time-ms T] [--depth D] [--level L]\n"
    "      the brinkmate search for the side to move at the end of FILE's main line:\n"
    "      'brinkmate MOVE' (CSA text) or 'none', then 'threat MOVE PRIORITY' for each\n"
    "      mate-threatening candidate found (T caps the whole search, 0 none; D the\n"
    "      threat depth, 3 unless given; L the search level, 6 unless given)",
    run_brinkmate);

}  // namespace quendo::cli
