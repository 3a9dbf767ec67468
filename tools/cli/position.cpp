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
#include "record_file.h"

namespace quendo::cli {
namespace {

const char* const csa_names[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

int csa_kind(const std::string& name) {
    for (int kind = 1; kind < 16; ++kind)
        if (name == csa_names[kind]) return kind;
    return 0;
}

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

std::vector<std::string> split_commas(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Turns CSA move text ("+7776FU", "+2822UM", "+0055KA") into the from and to bytes of the
// position on ply 0 with teban to move; an error text when it names no move of that side.
bool move_from_csa(const std::string& text, int& from, int& to, std::string& error) {
    error = "bad move text '" + text + "'";
    if (text.size() != 7 || (text[0] != '+' && text[0] != '-')) return false;
    for (int i = 1; i <= 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const int side = text[0] == '+' ? sente : gote;
    const int source = (text[1] - '0') * 10 + (text[2] - '0');
    const int target = (text[3] - '0') * 10 + (text[4] - '0');
    const int kind = csa_kind(text.substr(5));
    if (kind == 0 || !is_board_square(target)) return false;
    if (side != teban) {
        error = "'" + text + "' is not the move of the side to move";
        return false;
    }
    to = target;
    if (source == 0) {
        from = kind <= kind_rook ? find_hand_slot(side, kind) : 0;
        if (from < first_hand_slot) {
            error = "'" + text + "': no such piece in hand";
            return false;
        }
        return true;
    }
    if (!is_board_square(source)) return false;
    from = source;
    const int before = kind_of(cur_board[source]);
    if (kind != before) {
        if (kind != (before | promoted_bit) || !can_promote_kind(before)) {
            error = "'" + text + "': the piece on the source square is not " + text.substr(5);
            return false;
        }
        to |= promote_flag;
    }
    return true;
}

void print_key(const zobrist_words& key) {
    std::printf("%08X %08X\n", key.stored, key.index);
}

int run_key(const Args& args) {
    int code = teai_even;
    if (!parse_int(option_value(args, "--teai", "0"), 0, 9, code))
        return fail("--teai takes a handicap code 0-9");
    if (!positional(args, {"--teai", "--moves", "--file"}).empty())
        return fail("key takes only options");
    init_board_tables();
    cur_ply = 0;
    setup_handicap(code, 0);
    cur_move_no = 0;
    std::string file_error;
    if (!set_up_from_record_file(args, file_error)) return fail(file_error);
    compute_hash();
    const std::string moves = option_value(args, "--moves", "");
    if (!moves.empty()) {
        for (const std::string& text : split_commas(moves)) {
            int from = 0;
            int to = 0;
            std::string error;
            if (!move_from_csa(text, from, to, error)) return fail(error);
            const int reason = check_move(from, to, teban);
            if (reason != move_legal)
                return fail("'" + text + "' is not legal here (reason " + std::to_string(reason) +
                            ")");
            cur_ply = 0;
            make_move(move_word(from, to));
            teban = opponent_of(teban);
            ++cur_move_no;
        }
    }
    print_key(zobrist_key);
    return 0;
}

int run_zobrist(const Args& args) {
    const Args words = positional(args, {});
    int side = 0;
    int code = 0;
    int square = 0;
    if (words.size() != 3 || !parse_int(words[0], 0, 1, side) ||
        !parse_int(words[1], 1, 15, code) || !parse_int(words[2], 11, 99, square))
        return fail("zobrist takes SIDE (0 gote, 1 sente), CODE (1-15) and SQUARE (11-99)");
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
