// Move notation: the Japanese move texts with relative words (KI2 style), the KIF column
// style with the origin in parentheses, a compact style, the English (Western) notation and
// CSA move text; and ki2_flags, computed when a move is added to the record, which tells the
// relative word that sets a move apart from another piece of the same kind, whether 不成 must
// be written and whether a drop needs 打. Every function returns a new string: the pondering
// worker and the UI format moves at the same time.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quendo {

struct kifu_node;

// Relative words by index: 0 and 1 have none (0: the reader's search order, 1: no word
// needed), 2 行, 3 直, 4 引, 5 上, 6 寄, 7 右, 8 左, 9 右引, 10 右寄, 11 右上, 12 左引,
// 13 左寄, 14 左上.
inline constexpr int relative_word_count = 15;
extern const std::array<std::string_view, relative_word_count> relative_words;
// The steps (target minus origin, as the step table gives it) each word stands for, written
// for sente; gote negates them. In rows 7 and 8 the steps -1 and 1 count only for sliders
// (角 飛 馬 龍).
extern const std::array<std::vector<int>, relative_word_count> ki2_word_rows;
// Whether row r holds the step for a piece (slider or not), the step given for sente.
bool ki2_row_has_step(int row, int step, bool slider);
// 角 飛 馬 龍: a kind whose unpromoted kind is 6 or 7.
bool is_slider_kind(int kind);

// ki2_flags bits.
inline constexpr int ki2_word_mask = 0x3F;
inline constexpr int ki2_no_promotion = 0x40;

// ki2_flags of a move (engine form) on cur_ply.
int kifu_ki2_flags(int from, int to);

// Japanese move text. Style 0: 「同　歩」 and ７六; 1: always the square; 2: the square
// followed by 同, and 打 on every drop; 3 and 4: 同 or single-byte digits; 5 and above: always
// single-byte digits. record_flag is set when the text is made for a record node.
std::string move_text(int from, int to, int piece, int flags, int previous_target, int style,
                      int mark_style, int width, int record_flag);
std::string move_text_of_node(int style, int mark_style, const kifu_node* node, int width);
std::string move_text_at(int style, int mark_style, int move_number, int width);
std::string move_text_on_board(int style, int mark_style, int from, int to, int width);

// KIF column text: 「７六歩(77)」「同　歩(77)」「２二角成(88)」「５五角打」「１三成香(12)」.
std::string kif_move_text(int from, int to, int piece, int previous_target, int record_flag);
std::string kif_move_text_padded(int from, int to, int piece, int previous_target);
std::string kif_move_text_of_node(int no_dou, int mark_style, const kifu_node* node, int width);
std::string kif_move_text_at(int no_dou, int mark_style, int move_number, int width);
std::string kif_move_text_on_board(int mark_style, int from, int to, int width);
std::string kif_move_text_marked(int from, int to);
std::string kif_move_text_piece(int from, int to, int piece);
std::string kif_move_text_board(int from, int to);

// Compact text, padded to 10 bytes: 「76歩(77)  」.
std::string short_move_text(int from, int to, int piece, int previous_target);

// English notation: P-7f, Px7f, P*5e, B-2b+, G6h-5h.
std::string english_move_text(int from, int to, int piece, int captured, int flags, int width);
std::string english_move_text_of_node(const kifu_node* node, int width);
std::string english_move_text_at(int move_number, int width);

// CSA move text of a record node: "+7776FU", "-0055KA", or the result word ("%TORYO" ...);
// empty for a result without a CSA word.
std::string csa_move_text(const kifu_node* node);
// CSA result word of a kifu_result ("%TORYO" ...); empty when there is none.
std::string_view csa_result_word(int code);

// Pads with blanks to a CP932 width (a longer text is returned whole).
std::string pad_to_width(std::string text, int width);
void rtrim_spaces(std::string& text);

}  // namespace quendo
