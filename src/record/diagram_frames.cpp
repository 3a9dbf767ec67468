// The board of a diagram (the code %d): the single-byte frame of .bod files and the box
// drawing of .gbd files, with both hands, read from the game position (ply 0).
#include <array>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "record/diagram.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Offsets of the gaiji piece font by the low four bits of a piece code; a gote piece is
// "外字先頭" + offset, a sente piece the code before it.
constexpr std::array<int, 16> gaiji_piece_offset = {0,  1, 5, 9,  13, 17, 21, 25,
                                                    31, 3, 7, 11, 15, 17, 23, 27};
constexpr int gaiji_sente_mark = 0xF0A7;
constexpr int gaiji_gote_mark = 0xF0A6;
constexpr int gaiji_gote_empty_upper = 0xF0B3;
constexpr int gaiji_gote_empty_lower = 0xF0B2;
constexpr int gaiji_numeral_base = 0xF0B3;  // + n for 1..10

// Hand kinds in the order a hand is listed.
constexpr std::array<int, 7> hand_order = {kind_rook,   kind_bishop, kind_gold, kind_silver,
                                           kind_knight, kind_lance,  kind_pawn};

using HandCounts = std::array<int, 8>;

// The hand of one side on ply 0, counted from its hand slots.
HandCounts hand_of(int side) {
    HandCounts counts{};
    for (int s = first_hand_slot; s < hand_end[0] && s < board_bytes; ++s) {
        int code = ply_board[0][s];
        if (is_piece(code) && owner_of(code) == side && (code & 0x07) != 0)
            ++counts[static_cast<std::size_t>(code & 0x07)];
    }
    return counts;
}

std::string gaiji_piece(int code) {
    int offset = gaiji_piece_offset[static_cast<std::size_t>(kind_of(code))];
    return cp932_char(gaiji_first_code + offset - (is_sente_piece(code) ? 1 : 0));
}

// A sente piece of the gaiji board: its gaiji code or its kanji name by "先手外字".
std::string sente_gaiji_or_kanji(int code) {
    if (gaiji_sente_pieces) return gaiji_piece(code);
    return std::string(piece_name(kind_of(code)));
}

void hand_line(std::string& out, int side) {
    HandCounts counts = hand_of(side);
    out += side_word(side);
    out += "手の持駒：";
    bool any = false;
    for (int kind : hand_order) {
        int n = counts[static_cast<std::size_t>(kind)];
        if (n == 0) continue;
        any = true;
        out += piece_name(kind);
        if (n > 1) out += kanji_number(n);
        out += "　";
    }
    if (!any) out += "なし";
    out += "\n";
}

// A frame line of the gaiji board: left corner, nine fills with eight joints, right corner.
std::string frame_line(int left, int fill, int joint, int right) {
    std::string out = "      " + cp932_char(left);
    for (int i = 0; i < 9; ++i) {
        if (i > 0) out += cp932_char(joint);
        out += cp932_char(fill);
    }
    return out + cp932_char(right) + "\n";
}

// Gote's hand in the left margin (six bytes a row), read upside down from gote's side.
std::array<std::string, 10> gote_margin() {
    std::array<std::string, 10> rows;
    rows.fill("      ");
    HandCounts counts = hand_of(gote);
    int row = 7;
    bool any = false;
    for (int kind : hand_order) {
        int n = counts[static_cast<std::size_t>(kind)];
        if (n == 0) continue;
        any = true;
        std::string piece = gaiji_piece(make_piece(gote, kind));
        std::string text;
        if (n <= 10) {
            text = "  " + (n == 1 ? std::string("  ") : cp932_char(gaiji_numeral_base + n)) + piece;
        } else {
            text = cp932_char(gaiji_numeral_base + n - 10) + cp932_char(gaiji_numeral_base + 10) +
                   piece;
        }
        if (row >= 1) rows[static_cast<std::size_t>(row)] = text;
        --row;
    }
    rows[8] = "    " + cp932_char(gaiji_gote_mark);
    if (!any) {
        rows[6] = "    " + cp932_char(gaiji_gote_empty_upper);
        rows[7] = "    " + cp932_char(gaiji_gote_empty_lower);
    }
    return rows;
}

// Sente's hand in the right margin, read from sente's side.
std::array<std::string, 10> sente_margin() {
    std::array<std::string, 10> rows;
    HandCounts counts = hand_of(sente);
    rows[2] = " " + cp932_char(gaiji_sente_mark);
    int row = 3;
    for (int kind : hand_order) {
        int n = counts[static_cast<std::size_t>(kind)];
        if (n == 0) continue;
        std::string text = " " + sente_gaiji_or_kanji(make_piece(sente, kind));
        if (n > 1) text += kanji_number(n);
        if (row <= 9) rows[static_cast<std::size_t>(row)] = text;
        ++row;
    }
    if (row == 3) {
        rows[3] = " な";
        rows[4] = " し";
    }
    return rows;
}

std::string gaiji_square(int code) {
    if (!is_piece(code)) return "　";
    if (is_sente_piece(code)) return sente_gaiji_or_kanji(code);
    return gaiji_piece(code);
}

}  // namespace

std::string cp932_char(int code) {
    std::string bytes;
    bytes += static_cast<char>((code >> 8) & 0xFF);
    bytes += static_cast<char>(code & 0xFF);
    return codec::from_cp932(bytes);
}

void write_diagram_board_single_byte(std::string& out) {
    const std::string& gote_name = player_names[0];
    const std::string& sente_name = player_names[1];
    if (!gote_name.empty()) out += (teai == teai_even ? "後手：" : "上手：") + gote_name + "\n";
    hand_line(out, gote);
    append_kif_board_rows(out, ply_board[0]);
    if (!sente_name.empty()) out += (teai == teai_even ? "先手：" : "下手：") + sente_name + "\n";
    hand_line(out, sente);
}

void write_diagram_board_gaiji(std::string& out) {
    std::array<std::string, 10> left = gote_margin();
    std::array<std::string, 10> right = sente_margin();
    out += "      　９　８　７　６　５　４　３　２　１\n";
    out += frame_line(0x84AC, 0x84AA, 0x84B6, 0x84AD);
    for (int rank = 1; rank <= 9; ++rank) {
        out += left[static_cast<std::size_t>(rank)];
        out += cp932_char(0x84AB);
        for (int file = 9; file >= 1; --file) {
            if (file != 9) out += cp932_char(0x84A0);
            out += gaiji_square(ply_board[0][make_square(file, rank)]);
        }
        out += cp932_char(0x84AB);
        out += kanji_rank(rank);
        out += right[static_cast<std::size_t>(rank)];
        out += "\n";
        if (rank < 9) out += frame_line(0x84B5, 0x849F, 0x84A9, 0x84B7);
    }
    out += frame_line(0x84AF, 0x84AA, 0x84B8, 0x84AE);
}

void clip_diagram_board_single_byte(std::string& text) {
    std::string board;
    write_diagram_board_single_byte(board);
    text += codec::lf_to_crlf(board);
}

void clip_diagram_board_gaiji(std::string& text) {
    std::string board;
    write_diagram_board_gaiji(board);
    text += codec::lf_to_crlf(board);
}

std::string diagram_side_to_move_line() {
    if ((teban & 0x80) == gote) return teai == teai_even ? "後手番" : "上手番";
    return teai == teai_even ? "" : "下手番";
}

}  // namespace quendo
