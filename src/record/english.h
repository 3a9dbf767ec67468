// English notation texts: the board framed by its own template (英語盤面書式) and the record
// in one of three numbering styles (英語棋譜形式), as files (.txt board, .gam record) and as
// clipboard texts. The fixed words are English; names and header fields stay as stored.
#pragma once

#include <string>

namespace quendo {

// Files, written atomically as CP932 with CR LF: 0 written; 1 the file cannot be created
// or written (an old file stays whole).
int write_english_board_file(const std::string& path);
int write_english_record_file(const std::string& path);

// Clipboard forms appended to text with CR LF line ends; 0. The board's clipboard form
// reports template codes it does not know (warning beep and "盤面書式エラー") and ends with
// one more CR LF.
int clip_english_board_text(std::string& text);
int clip_english_record_text(std::string& text);

// The texts as the files hold them (UTF-8, LF line ends).
std::string english_board_file_text();
std::string english_record_text();

// Installs the writers into the file commands' hooks (Save as .txt and .gam).
void install_english_hooks();

}  // namespace quendo
