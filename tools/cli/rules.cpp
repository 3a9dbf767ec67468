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

namespace quendo::cli {
namespace {

const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

int csa_kind(const std::string& name) {
    for (int k = 1; k < 16; ++k)
        if (name == csa_kinds[k]) return k;
    return 0;
}

struct parsed_move {
    int side = sente;
    int from = 0;
    int to = 0;
};

// CSA move text: "+7776FU", "-3334FU", "+2822UM" (promotes), "+0055KA" (a drop, from the
// lowest hand slot holding the kind; a kind not in hand gives the kind itself as from, which
// check_move answers as "no source"). Also "+FROM:TO" with the raw from and to bytes, to
// question check_move about any byte values.
bool parse_move(const std::string& text, parsed_move& move, std::string& error) {
    error = "bad move text '" + text + "'";
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    move.side = text[0] == '+' ? sente : gote;
    if (const auto colon = text.find(':'); colon != std::string::npos) {
        try {
            move.from = std::stoi(text.substr(1, colon - 1));
            move.to = std::stoi(text.substr(colon + 1));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }
    if (text.size() != 7) return false;
    for (int i = 1; i <= 4; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    const int from = (text[1] - '0') * 10 + (text[2] - '0');
    const int to = (text[3] - '0') * 10 + (text[4] - '0');
    const int kind = csa_kind(text.substr(5));
    if (kind == 0 || !is_board_square(to)) return false;
    move.to = to;
    if (from == 0) {
        if (kind > kind_rook) return false;
        move.from = find_hand_slot(move.side, kind);
        return true;
    }
    if (!is_board_square(from)) return false;
    move.from = from;
    const int on_board = ply_board[0][from];
    if (is_promoted(kind) && !is_promoted(on_board)) move.to |= promote_flag;
    return true;
}

// Sets up handicap --teai on ply 0 and plays --moves; false with a message on an illegal or
// unreadable move.
bool set_up(const Args& args, std::string& error) {
    init_board_tables();
    const int code = std::stoi(option_value(args, "--teai", "0"));
    if (code < 0 || code > 9) {
        error = "--teai must be 0..9";
        return false;
    }
    setup_new_game(code);
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
    std::string list = option_value(args, "--moves", "");
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string text = list.substr(start, comma - start);
        start = comma + 1;
        if (text.empty()) continue;
        parsed_move move;
        if (!parse_move(text, move, error)) return false;
        if (move.side != teban) {
            error = "move '" + text + "' is not by the side to move";
            return false;
        }
        if (const int reason = check_move(move.from, move.to, move.side); reason != move_legal) {
            error = "illegal move '" + text + "' (reason " + std::to_string(reason) + ")";
            return false;
        }
        const int piece = cur_board[move.from];
        const int captured = cur_board[target_of(move.to)];
        make_move(move_word(move.from, move.to));
        hand_tally_make(move.from, piece, captured);
        teban = opponent_of(teban);
        ++cur_move_no;
    }
    return true;
}

int run_perft(const Args& args) {
    const Args rest = positional(args, {"--teai", "--moves"});
    if (rest.size() != 1) return fail("usage: perft DEPTH [--teai N] [--moves M1,M2,...]");
    const int depth = std::stoi(rest[0]);
    if (depth < 1 || depth > 20) return fail("DEPTH must be 1..20");
    std::string error;
    if (!set_up(args, error)) return fail(error);
#ifdef NDEBUG
    const bool verify = has_flag(args, "--verify");
#else
    const bool verify = true;
#endif
    const perft_result result = perft(depth, teban, verify);
    if (!result.fault.empty()) return fail("perft: " + result.fault, 3);
    std::string line;
    for (std::uint64_t n : result.counts) line += (line.empty() ? "" : " ") + std::to_string(n);
    std::printf("%s\n", line.c_str());
    return 0;
}

int run_check(const Args& args) {
    const Args rest = positional(args, {"--teai", "--moves"});
    if (rest.size() != 1) return fail("usage: check [--teai N] [--moves M1,M2,...] MOVE");
    std::string error;
    if (!set_up(args, error)) return fail(error);
    parsed_move move;
    if (!parse_move(rest[0], move, error)) return fail(error);
    std::printf("%d\n", check_move(move.from, move.to, move.side));
    return 0;
}

}  // namespace

QUENDO_CLI_COMMAND("perft",
                   "  perft DEPTH [--teai N] [--moves M1,M2,...] [--verify]\n"
                   "      leaf counts of all legal move sequences of length 1..DEPTH from the\n"
                   "      handicap start position after the moves (CSA move text); debug builds\n"
                   "      (and --verify) also check every take-back and the incremental key",
                   run_perft);
QUENDO_CLI_COMMAND("check",
                   "  check [--teai N] [--moves M1,M2,...] MOVE\n"
                   "      the rule check's reason code (0 legal) of MOVE in that position;\n"
                   "      MOVE is CSA move text, or +FROM:TO / -FROM:TO with raw move bytes",
                   run_check);

}  // namespace quendo::cli
