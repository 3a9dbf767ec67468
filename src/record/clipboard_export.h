// Record and board texts for the desktop clipboard: the KIF and KI2 texts (whole record,
// current line, mate-problem form), the CSA main line, the board diagrams and the English
// texts. Every text has CR LF line ends and is cut, on a character boundary, to the size of
// the block its command allows (counted in CP932 bytes, the closing NUL included).
#pragma once

#include <cstddef>
#include <string>

namespace quendo {

struct kifu_node;

// Block sizes of the copy commands.
inline constexpr std::size_t clip_board_block = 40960;
inline constexpr std::size_t clip_english_board_block = 1024;
inline constexpr std::size_t clip_record_block = 204800;
inline constexpr std::size_t clip_english_record_block = 65536;
inline constexpr std::size_t clip_string_block = 512;

// Which part of the record a KIF or KI2 copy writes.
enum ClipRecordForm : int {
    clip_whole = 0,    // every line of the tree
    clip_tsume = 1,    // KI2 only: the mate-problem form (moves run on, ended by "、")
    clip_current = 3,  // the current line without alternatives
};

// The side-mark style of moves on the clipboard, by the KI2 mark and gaiji settings.
int ki2_mark_style_clip();

// The header lines of a clipboard record (LF line ends).
void clip_record_header(std::string& out);
// The result line of a line whose last node is at move n (LF line end); "" for a real move.
std::string clip_result_line(int n, const kifu_node* node);

// The texts appended with CR LF line ends; 0.
int clip_record_kif(int form, std::string& text);
int clip_record_ki2(int form, std::string& text);
int clip_record_csa(std::string& text);

// Puts text on the clipboard, cut to the block: 0 done (status text shown), -2 the clipboard
// cannot be used ("クリップボードが使用できません。" with the caption).
int copy_text_to_clipboard(const std::string& text, std::size_t block_bytes,
                           const std::string& status, const std::string& caption);

// The copy commands of the Edit menu. copy_board_text and copy_string_to_clipboard answer 0
// or -2 (the clipboard cannot be used).
int copy_board_text();
void copy_board_gaiji();
void copy_board_english();
void copy_record_kif(int form);
void copy_record_ki2(int form);
void copy_record_english();
void copy_record_csa();
int copy_string_to_clipboard(const std::string& text);

}  // namespace quendo
