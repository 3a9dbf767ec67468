/*
 * Turns CSA text into the current record. kifu_read_csa_text clears the old record, decodes the
 * text and hands it line by line to read_statement, which goes by the first character. Diagram and
 * hand lines write straight into the board of ply 0 while the start is still open. setup() then
 * fixes that start once, at the first move, a result, a lone "-" or the end of the text, and moves
 * are appended after it through kifu_apply_parsed_move. The progress of a reading sits in the
 * file-wide csa, so two readings must not overlap.
 */
#include "record/csa_reader.h"

#include <cstdio>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "position/board_edit.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/kif_reader.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Reset at the start of each reading and left in place afterwards, because csa_statements_read
// answers from it.
struct CsaState {
    int moves = 0;       // moves read so far
    int statements = 0;  // statements of a record met so far (see csa_statements_read)
    bool setup_done = false;
};
CsaState csa;

// These share one int with the failures 1 (unusable statement) and -2 (pool full). stop_ok stays
// inside the reader: the line loop ends on it and still answers 0.
enum { go_on = 0, stop_ok = 2 };

void set_error(int n, std::string_view text) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d手目:\"", n);
    kifu_read_error = buf + codec::cp932_truncate(text, 250) + "\"";
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// hand_end[0] is one past the last slot in use, and slots below it may be empty, so the slots have
// to be counted one by one.
int used_hand_slots() {
    int n = 0;
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (ply_board[0][s] != 0) ++n;
    return n;
}

// Counts both sides, on the board and in hand. The mask 0x07 drops the promotion and owner bits,
// so a promoted pawn still counts as one of the 18 pawns.
int count_kind(int kind) {
    int n = 0;
    const std::uint8_t* board = ply_board[0];
    for (int s = 11; s <= 99; ++s)
        if (is_board_square(s) && is_piece(board[s]) && !is_king(board[s]) &&
            (board[s] & 0x07) == kind)
            ++n;
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (board[s] != 0 && (board[s] & 0x07) == kind) ++n;
    return n;
}

// The PI line's removals from the even position: groups of a square and a piece code, such as
// 82HI22KA. A group that names no such piece on its square (or a king) removes nothing.
// Returns whether a piece was removed.
bool remove_listed_pieces(std::string_view list) {
    std::uint8_t* board = ply_board[0];
    bool removed = false;
    for (; list.size() >= 4; list.remove_prefix(4)) {
        // A group that does not start with two digits ends the list, while one that merely fits no
        // piece is skipped by the continue below, which still moves on four bytes.
        if (!is_digit(list[0]) || !is_digit(list[1])) break;
        const int square = (list[0] - '0') * 10 + (list[1] - '0');
        const int kind = csa_piece_kind(list.substr(2, 2));
        if (!is_board_square(square) || !is_piece(board[square]) || is_king(board[square]) ||
            kind_of(board[square]) != kind)
            continue;
        board[square] = 0;
        removed = true;
    }
    return removed;
}

// Fixes the start position once, before the first move.
int setup() {
    if (csa.setup_done) return 0;
    // Set before the work is done, so a start that was refused is not tried again at the end of
    // the text.
    csa.setup_done = true;
    cur_ply = 0;
    refresh_cur_pointers();
    // Taken before setup_new_game, since the even start below has to be given its side to move
    // again afterwards.
    int side = teban;
    if (custom_start_flag) {
        // A diagram with more pieces than the set holds (81 pawns) is refused whole, not cut.
        std::string refusal;
        if (!pieces_fit_the_set())
            refusal = "駒の数が多すぎます。";
        else if (int r = commit_edited_position(side); r < 0)
            refusal = setup_error_text(r);
        // A refused diagram leaves the ordinary even start behind, so ply 0 still holds a usable
        // position when the reading stops.
        if (!refusal.empty()) {
            kifu_read_error = refusal;
            custom_start_flag = 0;
            setup_new_game(teai_even);
            return 1;
        }
    } else {
        setup_new_game(teai_even);
        if (side != sente) {
            // The even position with gote to move is a start of its own.
            teban = side;
            save_start_position();
            check_custom_start(teai_even, side);
        }
    }
    cur_move_no = 0;
    kifu_current = kifu_start_node();
    return 0;
}

void set_side(int side) {
    teban = side;
    start_position.side_to_move = static_cast<std::uint8_t>(side);
}

int read_move(std::string_view line) {
    if (setup() != 0) return 1;
    const int n = csa.moves + 1;
    // The shortest move is a sign, four digits and a two-letter piece code, as in +7776FU: 7
    // bytes. Testing the length first keeps the indexing in range.
    if (line.size() < 7 || !is_digit(line[1]) || !is_digit(line[2]) || !is_digit(line[3]) ||
        !is_digit(line[4])) {
        set_error(n, line);
        return 1;
    }
    int from = (line[1] - '0') * 10 + (line[2] - '0');
    int to = (line[3] - '0') * 10 + (line[4] - '0');
    // The code names the piece as it stands after the move, so a promotion shows only by
    // comparison with the piece on the origin square.
    int code_kind = csa_piece_kind(line.substr(5, 2));
    // The mover follows from the move's number, as in the KIF reader: the sign is not read.
    int side = kifu_side_of_move(n);
    // Each move is checked against ply 0, which therefore has to hold the position just before
    // that move throughout the reading.
    const std::uint8_t* board = ply_board[0];
    if (code_kind == 0 || !is_board_square(to)) {
        set_error(n, line);
        return 1;
    }
    int kind = code_kind;
    if (from == 0) {
        // A drop: the piece must be in the mover's hand.
        bool in_hand = false;
        for (int s = first_hand_slot; s < hand_end[0]; ++s)
            if (board[s] == (code_kind | side)) in_hand = true;
        // Kinds above the rook cannot be dropped; a hand slot holds kind and owner together, so
        // the match above tests both.
        if (code_kind > kind_rook || !in_hand) {
            set_error(n, line);
            return 1;
        }
    } else {
        if (!is_board_square(from) || !is_piece(board[from]) || owner_of(board[from]) != side) {
            set_error(n, line);
            return 1;
        }
        int on_origin = kind_of(board[from]);
        if (code_kind == on_origin) {
            kind = on_origin;
        } else if (code_kind == (on_origin | promoted_bit) && can_promote_kind(on_origin)) {
            kind = on_origin;
            // Promotion travels in the high bit of the target, and kind stays unpromoted. For
            // +8822UM with a bishop on 88, kind is the bishop and to becomes 22 + 128 = 150.
            to |= 0x80;
        } else {
            set_error(n, line);
            return 1;
        }
    }
    int r = kifu_apply_parsed_move(n, from, to, kind, 0, "");
    if (r == -2) return -2;
    if (r < 0) {
        set_error(n, line);
        return 1;
    }
    // A positive answer is only a warning: the move stays in the record and is counted.
    if (r > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, " %d手目 ", cur_move_no);
        kifu_warn_about_move(std::string("警告：ルールエラー：") + buf + std::string(line));
    }
    ++csa.moves;
    return go_on;
}

int read_result(std::string_view line) {
    if (setup() != 0) return 1;
    if (const int code = csa_record_result_code(line.substr(1)); code >= 0) {
        int r = kifu_apply_parsed_move(csa.moves + 1, 0, code, 0, 0, "");
        if (r == -2) return -2;
    }
    return stop_ok;
}

// One statement; the text after a comma of a move or time statement is a statement too. The
// statements of a line are read in a loop: a long line of them must not deepen the stack.
int read_statement(std::string_view line) {
    for (;;) {
        if (line.empty()) return go_on;
        char c = line[0];
        if (c == '\'') return go_on;
        // Names and diagram lines are handled before the split at commas, so a comma inside a name
        // is kept.
        if (c == 'N' && line.size() >= 2 && (line[1] == '+' || line[1] == '-')) {
            ++csa.statements;
            player_names[line[1] == '+' ? 1 : 0] =
                codec::cp932_truncate(line.substr(2), csa_name_max_bytes);
            return go_on;
        }
        if (c == 'P') {
            ++csa.statements;
            // The start position is fixed once moves begin; later diagram lines change nothing.
            if (csa.setup_done) return go_on;
            if (line.size() >= 2 && line[1] == 'I') {
                setup_new_game(teai_even);
                // A removal makes the start an edited one: committing it before the first move
                // classifies the handicap from the pieces left.
                custom_start_flag = remove_listed_pieces(line.substr(2)) ? 1 : 0;
                return go_on;
            }
            if (csa_read_position_line(line) != 0) {
                kifu_read_error = "持駒が多すぎます。";
                return 1;
            }
            custom_start_flag = 1;
            return go_on;
        }
        if (line == "+" || line == "-") {
            ++csa.statements;
            if (!csa.setup_done) set_side(line == "+" ? sente : gote);
            // "-" fixes the start at once, so diagram lines after it change nothing; after "+"
            // they still count until the first move or result.
            if (line == "-" && setup() != 0) return 1;
            return go_on;
        }
        // "+7776FU,T12" gives the move as head and "T12" as tail, which the next round of the loop
        // reads as its own statement.
        std::size_t comma = line.find(',');
        std::string_view head = line.substr(0, comma);
        std::string_view tail =
            comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        int r = go_on;
        if (c == '+' || c == '-' || c == '%' || c == 'T') ++csa.statements;
        if (c == '+' || c == '-') {
            r = read_move(head);
        } else if (c == '%') {
            return read_result(line);
        } else if (c == 'T') {
            int seconds = 0;
            std::size_t i = 1;
            // The bound stops the digits early: the value cannot pass 999999, so the int never
            // overflows. The 16-bit field then takes at most 65535.
            while (i < head.size() && is_digit(head[i]) && seconds < 100000)
                seconds = seconds * 10 + (head[i++] - '0');
            // A time belongs to the last move read; one without digits or before the first move is
            // dropped.
            if (i > 1 && csa.moves > 0) {
                kifu_node* node = kifu_node_at(csa.moves);
                if (node)
                    node->seconds = static_cast<std::uint16_t>(seconds > 0xFFFF ? 0xFFFF : seconds);
            }
        } else {
            // An unknown statement is skipped along with the rest of its line and is not counted.
            return go_on;
        }
        if (r != go_on) return r;
        if (tail.empty()) return go_on;
        line = tail;
    }
}

}  // namespace

int csa_record_result_code(std::string_view keyword) {
    struct Word {
        std::string_view word;
        int code;
    };
    static constexpr Word kWords[] = {{"TORYO", 0}, {"CHUDAN", 1},  {"SENNICHITE", 7},
                                      {"TSUMI", 6}, {"JISHOGI", 5}, {"HIKIWAKE", 5},
                                      {"KACHI", 10}};
    for (const auto& w : kWords) {
        // The word must end the keyword or be followed by a comma or space, so a longer word that
        // begins with TORYO is not taken for it.
        if (keyword.substr(0, w.word.size()) == w.word &&
            (keyword.size() == w.word.size() || keyword[w.word.size()] == ',' ||
             keyword[w.word.size()] == ' '))
            return w.code;
    }
    return -1;
}

int csa_read_position_line(std::string_view line) {
    std::uint8_t* board = ply_board[0];
    if (line.size() >= 2 && (line[1] == '+' || line[1] == '-')) {
        int side = line[1] == '+' ? sente : gote;
        std::string_view t = line.substr(2);
        // Pieces in a full set by kind, 1 to 7; index 0 is unused.
        static constexpr int kSet[8] = {0, 18, 4, 4, 4, 4, 2, 2};
        while (!t.empty()) {
            // Skipping zeros one at a time removes the "00" that stands for the hand: "00FU00KI"
            // is read as FU, then KI.
            if (t[0] == ' ' || t[0] == ',' || t[0] == '0') {
                t.remove_prefix(1);
                continue;
            }
            if (starts_with(t, "　")) {
                t.remove_prefix(3);
                continue;
            }
            int kind = csa_piece_kind(t.substr(0, 2));
            if (kind < 1 || kind > kind_rook) break;
            t.remove_prefix(2);
            // Tested before the piece is placed, against both hands and the board as read so far.
            // Pieces placed earlier from this line stay when -1 is returned.
            if (count_kind(kind) + 1 > kSet[kind] || used_hand_slots() + 1 > hand_slot_count)
                return -1;
            // An emptied slot is filled first; hand_end grows only when there is no gap.
            int slot = first_hand_slot;
            while (slot < hand_end[0] && board[slot] != 0) ++slot;
            board[slot] = static_cast<std::uint8_t>(kind | side);
            if (slot >= hand_end[0]) hand_end[0] = static_cast<std::uint8_t>(slot + 1);
        }
        return 0;
    }
    if (line.size() < 2 || line[1] < '1' || line[1] > '9') return 0;
    int rank = line[1] - '0';
    std::string_view t = line.substr(2);
    // Squares take three bytes each, from file 9 down: "P1-KY-KE" puts gote's lance on 91 and
    // knight on 81. A row cut short leaves its remaining squares as they were.
    for (int file = 9; file >= 1 && t.size() >= 3; --file, t.remove_prefix(3)) {
        char sign = t[0];
        int side;
        if (sign == ' ' || sign == '+' || sign == '^')
            side = sente;
        else if (sign == '-' || sign == 'V' || sign == 'v')
            side = gote;
        else
            break;
        int kind = csa_piece_kind(t.substr(1, 2));
        // An empty square such as " * " has no kind and writes nothing, so it does not clear a
        // piece already there. Rows are not counted here; setup() checks the whole set.
        if (kind) board[make_square(file, rank)] = static_cast<std::uint8_t>(kind | side);
    }
    return 0;
}

int kifu_read_csa_text(std::string_view bytes) {
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return -2;
    kifu_move_warning_scope warnings;
    // Forced to 1 for the reading and put back below; the loop leaves by break, not return, so
    // that the restore is always reached.
    int saved_branching = kifu_branching;
    kifu_branching = 1;
    kifu_read_error.clear();
    cur_ply = 0;
    refresh_cur_pointers();
    edit_clear_board();
    teai = teai_even;
    kifu_clear();
    init_start_position();
    kifu_clear_header();
    player_names[0].clear();
    player_names[1].clear();
    rotated_board = 0;
    teban = sente;
    cur_move_no = 0;
    csa = CsaState{};

    // The line views point into this string, so it has to outlive the loop.
    std::string text = codec::from_cp932(bytes);
    std::string_view rest = text;
    int result = 0;
    while (!rest.empty()) {
        std::string_view line = next_record_line(rest);
        int r = read_statement(line);
        if (r == stop_ok) break;
        if (r != go_on) {
            result = r;
            break;
        }
    }
    // A text without moves or a result still gets its start fixed here. An error found earlier
    // keeps its own result code.
    if (!csa.setup_done && setup() != 0 && result == 0) result = 1;
    kifu_branching = saved_branching;
    kifu_reset_to_start();
    kifu_modified_count = 0;
    return result;
}

int csa_statements_read() {
    return csa.statements;
}

int kifu_read_csa(const std::string& path) {
    std::string bytes;
    if (int r = kifu_read_file_bytes(path, bytes); r != 0) return r;
    return kifu_read_csa_text(bytes);
}

}  // namespace quendo
