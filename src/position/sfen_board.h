// The board field of an SFEN text ("lnsgkgsnl/1r5b1/..." upper case sente, "+" promoted, digits
// for runs of empty squares), read square by square for every place that sets a position up
// from such text: the test fixtures, the benchmark problems and the command-line bench.
#pragma once

#include <cstddef>
#include <string_view>

#include "position/types.h"

namespace quendo {

// The piece code of an SFEN letter (upper case sente), 0 when the letter names no piece.
constexpr int sfen_piece_code(char c, bool promoted) {
    constexpr std::string_view letters = "PLNSGBRK";
    const bool sente_piece = c >= 'A' && c <= 'Z';
    const char upper = sente_piece ? c : static_cast<char>(c - 'a' + 'A');
    const auto k = letters.find(upper);
    if (k == std::string_view::npos) return 0;
    const int code = make_piece(sente_piece ? sente : gote, static_cast<int>(k) + 1);
    return promoted ? promote_code(code) : code;
}

// Reads the board field from the start of text up to the first space (or the end), calling
// put(square, code) for each piece from file 9 to 1 along ranks 1 to 9; pos is left on the
// space that ends the field. False when a letter names no piece, a piece falls off the board
// or put returns false.
template <class Put>
bool read_sfen_board(std::string_view text, std::size_t& pos, Put&& put) {
    int rank = 1, file = 9;
    bool promoted = false;
    for (pos = 0; pos < text.size() && text[pos] != ' '; ++pos) {
        const char c = text[pos];
        if (c == '/') {
            ++rank;
            file = 9;
        } else if (c >= '1' && c <= '9') {
            file -= c - '0';
        } else if (c == '+') {
            promoted = true;
        } else {
            const int code = sfen_piece_code(c, promoted);
            promoted = false;
            if (!code || file < 1 || rank > 9) return false;
            if (!put(make_square(file, rank), code)) return false;
            --file;
        }
    }
    return true;
}

}  // namespace quendo
