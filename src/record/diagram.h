// Board diagrams: the game position (ply 0) written as text and framed by the user's
// template (the setting 盤面書式), for board files (.bod single-byte frame, .gbd box drawing
// with the gaiji piece font) and for the clipboard. Texts are UTF-8 in memory; gaiji and
// box-drawing characters are the CP932 codes' characters, so they leave the program as the
// very codes the gaiji font expects.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

// Writes a board file: the template expanded, then (single-byte form) the side-to-move line;
// CP932 with CR LF, atomically. 0 written; 1 the file cannot be created or written (the old
// file stays whole).
int write_diagram_file(const std::string& path, int gaiji);

// The template expanded as a file holds it (LF line ends, no side-to-move line). Codes the
// file form does not know yield nothing.
std::string diagram_template_file_text(int gaiji);

// Clipboard forms, appended to text with CR LF line ends. clip_diagram_text adds the
// side-to-move line after the template when gaiji is 0; clip_diagram_template ends the
// template with one CR LF. A code the clipboard form does not accept is reported with the
// message box "盤面書式エラー" and expansion goes on. Both return 0.
int clip_diagram_text(int gaiji, std::string& text);
int clip_diagram_template(int gaiji, std::string& text);

// The board alone (the code %d), LF forms and CR LF (clipboard) forms.
void write_diagram_board_single_byte(std::string& out);
void write_diagram_board_gaiji(std::string& out);
void clip_diagram_board_single_byte(std::string& text);
void clip_diagram_board_gaiji(std::string& text);

// A comment as "*" lines with CR LF; a comment that does not end in LF ends without a line
// end.
void clip_comment_lines(std::string& text, std::string_view comment);

// "後手番" / "上手番" when gote is to move, "下手番" when sente is to move in a handicap game,
// "" otherwise (no line end).
std::string diagram_side_to_move_line();

// The character of a CP932 double-byte code (a gaiji or box-drawing code) in UTF-8.
std::string cp932_char(int code);

}  // namespace quendo
