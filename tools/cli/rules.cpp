// quendo-cli perft and check: the rules of the position code, driven from a handicap start
// position and a list of moves in CSA move text.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/perft.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "position_setup.h"

namespace quendo::cli {
namespace {

int run_perft(const Args& args) {
    const Args rest = positional(args, position_options);
    if (rest.size() != 1)
        return fail("usage: perft DEPTH [--teai N | --file FILE] [--moves M1,M2,...]");
    // Digits only: "abc", "2x" or a number past int are refused with the same message.
    int depth = 0;
    // Testing depth before each multiplication keeps it small however long the word is: "999" is
    // refused at its third digit, when depth is 99. "200" passes the loop, as depth is just 20 at
    // its last digit, and is refused by the range test below.
    for (char c : rest[0]) {
        if (c < '0' || c > '9' || depth > 20) return fail("DEPTH must be 1..20");
        depth = depth * 10 + (c - '0');
    }
    // Also refuses "0" and an empty word, which both leave depth at 0.
    if (depth < 1 || depth > 20) return fail("DEPTH must be 1..20");
    std::string error;
    if (!set_up_position(args, error)) return fail(error);
#ifdef NDEBUG
    const bool verify = has_flag(args, "--verify");
#else
    // Here --verify changes nothing but is still accepted, because positional drops it from the
    // words.
    const bool verify = true;
#endif
    const perft_result result = perft(depth, teban, verify);
    // Exit status 3 keeps a fault reported by the count itself apart from a refused argument or
    // position.
    if (!result.fault.empty()) return fail("perft: " + result.fault, 3);
    std::string line;
    // The separator is empty only for the first count, so counts of 30 and 900 print as "30 900"
    // with no stray space.
    for (std::uint64_t n : result.counts) line += (line.empty() ? "" : " ") + std::to_string(n);
    std::printf("%s\n", line.c_str());
    return 0;
}

int run_check(const Args& args) {
    const Args rest = positional(args, position_options);
    if (rest.size() != 1)
        return fail("usage: check [--teai N | --file FILE] [--moves M1,M2,...] MOVE");
    std::string error;
    // The position comes before the parsing of MOVE, since parse_move looks up the source piece,
    // or the hand slot for a drop, on ply 0.
    if (!set_up_position(args, error)) return fail(error);
    parsed_move move;
    // The kind check is left off, so a move naming another piece than the one on its source square
    // still reaches check_move. The side is taken from the sign and not compared with the side to
    // move.
    if (!parse_move(rest[0], move, error)) return fail(error);
    // An illegal move still ends with status 0: the reason code on stdout is the answer, not a
    // failure of the command.
    std::printf("%d\n", check_move(move.from, move.to, move.side));
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND("perft",
                   "  perft DEPTH [--teai N | --file FILE] [--moves M1,M2,...] [--verify]\n"
                   "      leaf counts of all legal move sequences of length 1..DEPTH from the\n"
                   "      handicap start position after the moves (CSA move text); debug builds\n"
                   "      (and --verify) also check every take-back and the incremental key",
                   run_perft);
QUENDO_CLI_COMMAND("check",
                   "  check [--teai N | --file FILE] [--moves M1,M2,...] MOVE\n"
                   "      the rule check's reason code (0 legal) of MOVE in that position;\n"
                   "      MOVE is CSA move text, or +FROM:TO / -FROM:TO with raw move bytes",
                   run_check);

}  // namespace quendo::cli
