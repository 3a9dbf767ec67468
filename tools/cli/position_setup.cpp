/*
 * Builds the position a subcommand works on and reads CSA move text against it. Setting up goes in
 * a fixed order: board tables, handicap start, record file if one is named, hand counts and key,
 * then the listed moves. Each move is parsed, checked and played before the next is parsed,
 * because parsing looks at the board and hands on ply 0. The functions share that global position
 * and report failure through a result and an error string.
 */
#include "position_setup.h"

#include <stdexcept>

#include "position/board_tables.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/csa_reader.h"
#include "record/record_files.h"
#include "record_file.h"

namespace quendo::cli {
namespace {

// Indexed by piece kind, with a promoted kind 8 above its base: FU 1 and TO 9, HI 7 and RY 15.
// Entry 13 is blank because gold (KI, 5) does not promote.
const char* const csa_kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                   "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

// Gives 0 for an unknown name. The name must not be empty, as that would match the blank entry 13.
int csa_kind(const std::string& name) {
    for (int k = 1; k < 16; ++k)
        if (name == csa_kinds[k]) return k;
    return 0;
}

// Accepts "9" and "09" but refuses "10"; code keeps its old value on failure.
bool parse_handicap(const std::string& text, int& code) {
    if (text.empty() || text.size() > 2) return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > 9) return false;
    code = v;
    return true;
}

}  // namespace

bool parse_move(const std::string& text, parsed_move& move, std::string& error, bool check_kind) {
    // The message is filled in first so that the plain failure returns below carry it. It remains
    // set on success too, so callers must go by the result.
    error = "bad move text '" + text + "'";
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-')) return false;
    move.side = text[0] == '+' ? sente : gote;
    // The raw form skips the square and kind checks: "+77:76" gives from 77 and to 76. An empty
    // number makes stoi throw, which is answered as bad text.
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
    // "+7776FU" gives from 77, to 76 and kind 1.
    const int from = (text[1] - '0') * 10 + (text[2] - '0');
    const int to = (text[3] - '0') * 10 + (text[4] - '0');
    const int kind = csa_kind(text.substr(5));
    if (kind == 0 || !is_board_square(to)) return false;
    move.to = to;
    if (from == 0) {
        // Kinds above the rook, which are the king and the promoted pieces, cannot be dropped.
        if (kind > kind_rook) return false;
        move.from = find_hand_slot(move.side, kind);
        return true;
    }
    if (!is_board_square(from)) return false;
    move.from = from;
    const int on_board = kind_of(ply_board[0][from]);
    // CSA text names the piece as it stands after the move, so promotion has to be derived:
    // "+2423TO" with an unpromoted pawn on 24 sets the flag on 23.
    if (is_promoted(kind) && !is_promoted(on_board)) move.to |= promote_flag;
    // With FU (1) on the source square, both FU and TO (9) are accepted.
    if (check_kind && kind != on_board &&
        (kind != (on_board | promoted_bit) || !can_promote_kind(on_board))) {
        error = "'" + text + "': the piece on the source square is not " + text.substr(5);
        return false;
    }
    return true;
}

bool play_move_list(const std::string& list, std::string& error,
                    const std::function<bool(const parsed_move&)>& play) {
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string text = list.substr(start, comma - start);
        // Moved on before the empty-item test, so that its continue cannot loop on the same comma.
        start = comma + 1;
        if (text.empty()) continue;
        parsed_move move;
        if (!parse_move(text, move, error, true)) return false;
        // The side to move is read afresh for each item, so play has to pass the turn on or the
        // next move of the list is refused.
        if (move.side != teban) {
            error = "move '" + text + "' is not by the side to move";
            return false;
        }
        if (const int reason = check_move(move.from, move.to, move.side); reason != move_legal) {
            error = "illegal move '" + text + "' (reason " + std::to_string(reason) + ")";
            return false;
        }
        if (!play(move)) return false;
    }
    return true;
}

bool set_up_position(const Args& args, std::string& error) {
    init_board_tables();
    int code = teai_even;
    if (!parse_handicap(option_value(args, "--teai", "0"), code)) {
        error = "--teai takes a handicap code 0-9";
        return false;
    }
    setup_new_game(code);
    cur_ply = 0;
    refresh_cur_pointers();
    if (!set_up_from_record_file(args, error)) return false;
    // The CSA reader takes an empty file, or one without a CSA line, for the even start: a
    // position the user never gave. Refused here as a file that cannot be read.
    const std::string path = option_value(args, "--file", "");
    if (!path.empty() && file_extension(path) == "csa" && csa_statements_read() == 0) {
        error = "棋譜読込みエラー(" + path + ")\nCSA形式の棋譜として読める行がありません。";
        return false;
    }
    // Both are computed from the finished start position, so they must follow the record; after
    // this each move only updates them.
    count_hands();
    compute_hash();
    const std::string list = option_value(args, "--moves", "");
    return play_move_list(list, error, [](const parsed_move& move) {
        // The moving and the captured piece are read before the board changes. target_of strips
        // the promotion flag, which would otherwise spoil the index.
        const int piece = cur_board[move.from];
        const int captured = cur_board[target_of(move.to)];
        advance_game_position(move.from, move.to);
        hand_tally_make(move.from, piece, captured);
        return true;
    });
}

}  // namespace quendo::cli
