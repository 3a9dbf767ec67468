// Taking a record from the clipboard's text: paste replaces the record with the pasted KIF,
// KI2 or CSA record or board diagram; merge adds the pasted moves to the current record as
// branches when both start from the same position. Text that holds no record leaves the
// current record as it was.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

// Whether a text is a CSA record (its first statement is a version, name, position, move or
// "$" line) rather than KIF, KI2 or a board diagram.
bool is_csa_text(std::string_view text);

// Reads a clipboard text (UTF-8, LF or CR LF) into the record, replacing it: 1 a diagram,
// a header or at least one move was read; 0 nothing was recognised; -2 the record became
// longer than the record pool (what was read stays); -1 a reading error (kifu_read_error
// names it; what was read stays). The line readers are the file reader's, with the paste
// rules around them: lines of up to 8000 bytes, "#" lines are remarks, a bookmark may have an
// empty name, lines after a result count only from the next variation on, and a variation
// word without a number at a line's start ends the text. A "ファイル名：" line names the
// record, except when the text is read for a merge. The modified counter is left as it was.
int clip_read_record(std::string_view text, bool merging = false);

// The comparison before a merge, of the pasted text's start with the current record's
// start: 0 the same; 1 another handicap; 2 another side to move; 3 another position; -1
// the text cannot be read. The record is left as it was.
int clip_precheck_merge(std::string_view text);

// The commands. paste_record_from_clipboard answers the result of clip_read_record, or -3
// when nothing was read (cancelled, no clipboard text, an empty text); the rotation becomes
// the board's turned-round mark. Both show the record where 棋譜読込局面 says.
int paste_record_from_clipboard(int rotation);
// 1 merged; 0 nothing done (a message said why).
int merge_record_from_clipboard();

}  // namespace quendo
