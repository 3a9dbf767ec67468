// quendo-cli key and zobrist: the position keys, for checking stored keys against the tables.
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "position_setup.h"

namespace quendo::cli {
namespace {

// The limit of three characters keeps v at 999 or less, so the arithmetic cannot overflow. Leading
// zeros pass, "011" reading as 11, and value is written only on success.
bool parse_int(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 3) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    value = v;
    return true;
}

void print_key(const zobrist_words& key) {
    std::printf("%08X %08X\n", key.stored, key.index);
}

int run_key(const Args& args) {
    // Listing position_options removes the values of those options too, so a word that remains
    // belongs to no option.
    if (!positional(args, position_options).empty()) return fail("key takes only options");
    std::string error;
    if (!set_up_position(args, error)) return fail(error);
    // set_up_position computes the key before it plays the --moves list, so what is printed here
    // depends on each move carrying the key forward.
    print_key(zobrist_key);
    return 0;
}

int run_zobrist(const Args& args) {
    const Args words = positional(args, {});
    int side = 0;
    int code = 0;
    int square = 0;
    // The count is tested first, so the three words exist when they are read. The ranges bound the
    // three table indexes; SQUARE is only held to 11-99, so a number such as 20 is looked up as
    // well.
    if (words.size() != 3 || !parse_int(words[0], 0, 1, side) ||
        !parse_int(words[1], 1, 15, code) || !parse_int(words[2], 11, 99, square))
        return fail("zobrist takes SIDE (0 gote, 1 sente), CODE (1-15) and SQUARE (11-99)");
    // No position is set up for this command, so the tables have to be filled here before the
    // lookup.
    init_board_tables();
    print_key(zobrist_table[side][code][square]);
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND(
    "key",
    "  key [--teai N | --file FILE] [--moves M1,M2,...]\n"
    "      sets up handicap N (0-9, default 0 the even game) or the position at the\n"
    "      end of FILE's main line, makes the CSA moves\n"
    "      (+7776FU, -3334FU, a drop +0055KA) and prints the stored word and the\n"
    "      index word of the position key as two 8-digit hexadecimal numbers;\n"
    "      an illegal move is refused with exit status 1",
    run_key);
QUENDO_CLI_COMMAND("zobrist",
                   "  zobrist SIDE CODE SQUARE\n"
                   "      prints the key table entry (stored word, index word) of SIDE (0 gote,\n"
                   "      1 sente), piece CODE 1-15 and SQUARE 11-99",
                   run_zobrist);

}  // namespace quendo::cli
