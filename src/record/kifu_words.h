// The words of shogi notation shared by the record writers and readers: piece names,
// numerals, square texts, side marks and result words. All texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quendo {

// One-character piece name of a kind 0-15 (the low four bits of a piece code): 歩 .. 龍,
// と 杏 圭 全 for the promoted minor pieces, a full-width space for 0.
std::string_view piece_name(int kind);
// The name used in move texts: as piece_name, but 成香 成桂 成銀 for the kinds 10-12.
std::string_view move_piece_name(int kind);
// CSA two-letter code of a kind (FU .. RY); empty for kinds without one.
std::string_view csa_piece_code(int kind);
// Kind of a CSA two-letter code, 0 when it names no piece.
int csa_piece_kind(std::string_view code);
// Appends the nine board rows of a CSA position ("P1" .. "P9", each ended by LF) for a board
// indexed like ply_board.
void append_csa_board_rows(std::string& out, const std::uint8_t* board);
// Appends the KIF board diagram: the file numbers, the framed nine ranks (gote's pieces marked
// "v", empty squares "・", the rank numeral after each row) and the closing frame line.
void append_kif_board_rows(std::string& out, const std::uint8_t* board);

// Kanji numeral 一..九 for 1-9, 十 for 10, 十一..十八 for 11-18 (hand counts).
std::string kanji_number(int n);
// Rank numeral 一..九 of a rank 1-9.
std::string_view kanji_rank(int rank);
// Full-width digit ０..９.
std::string_view fullwidth_digit_text(int d);
// Full-width file digit followed by the kanji rank: ７六.
std::string square_text(int square);

// Side marks of a mark style 0-4 (0 none, 1 ▲△, 2 ▲▽, 3 and 4 the gaiji marks of the
// user-defined area) for sente (is_sente true) or gote.
std::string side_mark(int mark_style, bool is_sente);

// Result word of a kifu_result code (投了 .. 入玉勝ち); empty for codes without a word.
std::string_view result_word(int code);

// Reading helpers. Each looks at the start of the text.
// Kind 1-15 of the piece name at the start: 歩 .. 龍, と 杏 圭 全 馬, also 王 (8), 成香 (10),
// 成桂 (11), 成銀 (12) and 竜 (15); 0 when none. *length (when given) gets the name's bytes.
int piece_kind_of_name(std::string_view text, std::size_t* length = nullptr);
// 1-9 for 一..九, 10 for 十, 2 for the katakana ニ and 1 for ー and －; 0 otherwise.
int kanji_numeral(std::string_view text, std::size_t* length = nullptr);
// 0-9 for ０..９, -1 otherwise.
int fullwidth_digit(std::string_view text);

// Byte length of the UTF-8 character at the start of the text (1 for a stray byte, 0 for
// an empty text).
std::size_t utf8_char_length(std::string_view text);
// The text with leading ASCII blanks and full-width spaces removed.
std::string_view skip_blanks(std::string_view text);
// The text with leading full-width spaces removed (ASCII blanks stay).
std::string_view skip_fullwidth_spaces(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);
// Takes the next line off the text: a line ends at LF, CR LF or a lone CR (so files from any
// system read alike and no CR is ever part of a line's text).
std::string_view next_text_line(std::string_view& rest);
// The readers' longest line in bytes: a longer line keeps its head, cut on a character
// boundary, and its tail is dropped (never read as a line of its own).
inline constexpr std::size_t max_record_line = 65536;
// next_text_line, cut to max_record_line.
std::string_view next_record_line(std::string_view& rest);

}  // namespace quendo
