// quendo-cli engine pattern: the king-attack pattern the side has against the other king on a
// position, with the node state (level, depth) set from flags.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "plans/king_patterns.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position_setup.h"

namespace quendo::cli {
namespace {

// A board square as its number, a drop as the CSA name of the kind in hand.
std::string from_text(int from) {
    static const char* const names[] = {"", "FU", "KY", "KE", "GI", "KI", "KA", "HI"};
    if (is_hand_slot(from)) return names[unpromoted_kind(cur_board[from]) & 7];
    return std::to_string(from);
}

int run_pattern(const Args& args) {
    std::vector<std::string> options = position_options;
    for (const char* o : {"--stage", "--level", "--depth", "--side"}) options.push_back(o);
    if (!positional(args, options).empty()) return fail("engine pattern takes only options");
    int side = sente;
    std::string error;
    if (!set_up_engine_node(args, side, error)) return fail(error);
    count_hands();
    const int row = detect_king_attack_pattern(side);
    if (row == 0) {
        std::printf("none\n");
        return 0;
    }
    std::printf("pattern %d %s %d%s\n", row, from_text(cur_move.from).c_str(),
                target_of(cur_move.to), promotes(cur_move.to) ? "+" : "");
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "pattern",
    "  engine pattern [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--level L]\n"
    "                 [--depth D]\n"
    "      prints 'pattern ROW FROM TO' for the first king-attack pattern (1-23) the side has\n"
    "      against the other king (FROM a square, or FU..HI for a drop; TO with + when the\n"
    "      move promotes), or 'none'",
    run_pattern);

}  // namespace quendo::cli
