// The English board and record texts. Both are built as UTF-8 with LF line ends; the file
// writers turn them into CP932 with CR LF, the clipboard forms into CR LF text.
#include "record/english.h"

#include <cctype>
#include <cstdio>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Name lengths are counted in bytes of the UTF-8 template between the quotes. The clipboard text
// limit is counted in CP932 bytes with CR LF line ends, so a line break costs two.
constexpr std::size_t include_name_max_file = 512;
constexpr std::size_t include_name_max_clip = 511;
constexpr std::size_t include_clip_bytes = 20479;

// Two characters per piece: a one-letter name takes a trailing space.
constexpr const char* kBoardNames[16] = {"  ", "P ", "L ", "N ", "S ", "G ", "B ", "R ",
                                         "K ", "P+", "L+", "N+", "S+", "G+", "B+", "R+"};
// Indexed by teai. The padding spaces are part of the text and reach the record's "Handicap: "
// line.
constexpr const char* kHandicapNames[11] = {"Even     ", "Lance   ",  "Bishop  ", "Rook    ",
                                            "Lance&Ro.", "2 pieces",  "4 pieces", "6 pieces",
                                            "8 pieces",  "10 pieces", "Other   "};

// The format must hold exactly one int conversion. snprintf cuts a result longer than 63
// characters to fit the buffer.
std::string format_int(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// The hand line of one side: "White in hand: R B2 P3 " or "... nothing".
void hand_line(std::string& out, const std::uint8_t* board, int end, int side) {
    // Indexed by the low three bits of the piece code, so a promoted code would count under its
    // unpromoted kind. The king's code 8 gives 0 there and is skipped, as is an empty slot.
    int counts[8] = {};
    // The second bound keeps the loop inside the board array even when end is larger than it.
    for (int s = first_hand_slot; s < end && s < board_bytes; ++s) {
        int code = board[s];
        if (is_piece(code) && owner_of(code) == side && (code & 0x07) != 0) ++counts[code & 0x07];
    }
    out += side == sente ? "Black in hand: " : "White in hand: ";
    bool any = false;
    // Fixes the listing order, strongest piece first, whatever order the pieces have in their
    // slots. A count of 1 prints the letter alone.
    static constexpr struct {
        int kind;
        char letter;
    } kOrder[] = {{kind_rook, 'R'},   {kind_bishop, 'B'}, {kind_gold, 'G'}, {kind_silver, 'S'},
                  {kind_knight, 'N'}, {kind_lance, 'L'},  {kind_pawn, 'P'}};
    for (const auto& k : kOrder) {
        if (counts[k.kind] == 0) continue;
        any = true;
        out += k.letter;
        if (counts[k.kind] > 1) out += std::to_string(counts[k.kind]);
        out += ' ';
    }
    if (!any) out += "nothing";
    out += '\n';
}

// The coordinate line, the frame and the nine rows. letters: "bw" (code d) or " v" (code v).
void board_rows(std::string& out, const std::uint8_t* board, const char* letters) {
    // Each digit stands over the middle character of its three-column square: the frame bar takes
    // column 0, file 9 takes columns 1 to 3, and its digit is in column 2.
    out += "  9  8  7  6  5  4  3  2  1\n";
    out += "+---------------------------+\n";
    for (int rank = 1; rank <= 9; ++rank) {
        out += '|';
        for (int file = 9; file >= 1; --file) {
            int code = board[make_square(file, rank)];
            if (!is_piece(code)) {
                // An empty square fills three columns, the same as a side letter plus a
                // two-character name. Changing one width without the other breaks the frame.
                out += " * ";
                continue;
            }
            // letters[0] marks sente and letters[1] gote. With "bw" a rook is "bR " or "wR "; with
            // " v" it is " R " or "vR ".
            out += is_sente_piece(code) ? letters[0] : letters[1];
            out += kBoardNames[code & 0x0F];
        }
        out += '|';
        // Ranks are lettered from the top: rank 1 gives 'a', rank 9 gives 'i'.
        out += static_cast<char>('a' + rank - 1);
        out += '\n';
    }
    out += "+---------------------------+\n";
}

// The whole English board of ply 0 (codes d and v).
void english_board(std::string& out, const char* letters) {
    const std::uint8_t* board = ply_board[0];
    // Index 0 holds gote's name and index 1 sente's. An empty name drops its whole line, while the
    // hand lines are written even for an empty hand.
    if (!player_names[0].empty()) out += "White: " + player_names[0] + "\n";
    hand_line(out, board, hand_end[0], gote);
    board_rows(out, board, letters);
    if (!player_names[1].empty()) out += "Black: " + player_names[1] + "\n";
    hand_line(out, board, hand_end[0], sente);
}

// Puts "*" before each line of a comment, blank ones included: "a\n\nb" becomes "*a\n*\n*b". An
// empty comment adds nothing. A comment without a final LF leaves the output line open, so the
// caller has to close it if something must start on a new line.
void comment_lines(std::string& out, std::string_view comment) {
    bool line_start = true;
    for (char c : comment) {
        if (line_start) out += '*';
        out += c;
        line_start = c == '\n';
    }
}

// Bit 0x80 set means sente. This reads the start position rather than the current side to move,
// because move numbers must not depend on where the user stands in the record.
bool start_gote_to_move() {
    return (start_position.side_to_move & 0x80) == 0;
}

// The last (previous = false) or the previous move; dots put ".." before gote's move.
void expand_move(std::string& out, bool previous, bool dots) {
    // At the start position there is no last move, and at move 1 no previous one; both give a
    // number below 1 and write nothing.
    int n = cur_move_no - (previous ? 1 : 0);
    if (n < 1) return;
    if (dots && kifu_side_of_move(n) == gote) out += "..";
    out += english_move_text_at(n, 0);
}

// %"name": a text file brought into the output; the result is where expansion goes on.
std::size_t expand_include(std::string& out, bool clipboard, const std::string& tmpl,
                           std::size_t pos) {
    // pos is the first character after the opening quote. The returned index is used directly as
    // the next read position in the template.
    std::size_t close = tmpl.find('"', pos);
    std::size_t length = (close == std::string::npos ? tmpl.size() : close) - pos;
    std::size_t limit = clipboard ? include_name_max_clip : include_name_max_file;
    // This test comes before the one for a missing quote, so an overlong unclosed name is handled
    // here too. The file form passes over the name silently; the clipboard form reports it and
    // goes on expanding limit bytes into the name.
    if (length > limit) {
        if (clipboard) platform::show_error("ファイル名の指定が正しくありません。");
        return clipboard ? pos + limit : (close == std::string::npos ? tmpl.size() : close + 1);
    }
    // Without its closing quote the name runs to the end of the template: nothing is read.
    if (close == std::string::npos) return tmpl.size();
    std::string name = tmpl.substr(pos, length);
    std::string full = name;
    // The file form uses the name as written. The clipboard form puts the program folder before
    // it, unless it begins with "." or "/" or has ":" as its second character: "head.txt" gets the
    // folder, "./head.txt" does not.
    if (clipboard) {
        bool absolute = !name.empty() &&
                        (name[0] == '.' || name[0] == '/' || (name.size() > 1 && name[1] == ':'));
        if (!absolute) full = program_folder + name;
    }
    std::string bytes;
    // An empty name counts as unreadable and is tested first, so no read is tried. The file form
    // leaves the text out without a message.
    if (name.empty() || !files::read_all(full, bytes)) {
        if (clipboard) {
            platform::show_error("ファイル(" + full +
                                 ")が読めません。\nカレントフォルダ=" + files::current_folder());
        }
        return close + 1;
    }
    // Line ends become LF here because the callers convert the whole result to CR LF at the end.
    // The text is appended to the output, not to the template, so "%" codes inside it are not
    // expanded.
    std::string text = codec::crlf_to_lf(codec::from_cp932(bytes));
    // The limit applies to the CP932 form with CR LF, so the text is converted to CR LF for the
    // cut and back to LF afterwards.
    if (clipboard)
        text =
            codec::crlf_to_lf(codec::cp932_truncate(codec::lf_to_crlf(text), include_clip_bytes));
    out += text;
    return close + 1;
}

// No range check is made: field must be a valid index of kifu_header.
const std::string& header(int field) {
    return kifu_header[static_cast<std::size_t>(field)];
}

// Expands the English board template; LF line ends.
std::string expand_board_template(bool clipboard) {
    // i stands just past whatever has been consumed. The first switch takes the codes whose case
    // matters and leaves with continue; only codes it does not know reach the digits and then the
    // switch that ignores case.
    const std::string& tmpl = english_board_template;
    const bool sente_to_move = (teban & 0x80) != 0;
    std::string out;
    std::size_t i = 0;
    while (i < tmpl.size()) {
        char c = tmpl[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // A "%" at the very end ends the expansion.
        if (i >= tmpl.size()) break;
        char code = tmpl[i++];
        // Codes that keep their case.
        switch (code) {
            case 'n': {
                // The number counts pairs of moves. When sente starts, moves 1 and 2 give 1 and
                // move 3 gives (3-1)/2+1 = 2. When gote starts, the count shifts by one, so move 1
                // gives 1, move 2 gives 2, and the start position itself gives 1 instead of 0.
                int k = cur_move_no + (start_gote_to_move() ? 1 : 0);
                out += k == 0 ? std::string("0") : std::to_string((k - 1) / 2 + 1);
                continue;
            }
            case 'N':
                out += std::to_string(cur_move_no);
                continue;
            case 'f':
                out += record_name;
                continue;
            case 'F':
                out += record_folder + record_name;
                continue;
            case '%':
                out += '%';
                continue;
            case '{':
                out += '{';
                continue;
            case '"':
                i = expand_include(out, clipboard, tmpl, i);
                continue;
            case '*':
                if (const std::string* comment = kifu_comment_at(cur_move_no)) {
                    comment_lines(out, *comment);
                }
                continue;
            // Lower-case move codes put ".." before a gote move; the upper-case ones leave it out.
            case 'a':
            case 'l':
                expand_move(out, false, true);
                continue;
            case 'A':
            case 'L':
                expand_move(out, false, false);
                continue;
            case 'p':
                expand_move(out, true, true);
                continue;
            case 'P':
                expand_move(out, true, false);
                continue;
            default:
                break;
        }
        if (code >= '1' && code <= '5') {
            // Relies on the five user fields being consecutive: "%3" reads hdr_user1 + 2.
            out += header(hdr_user1 + (code - '1'));
            continue;
        }
        // The cast is needed because tolower is undefined for negative char values, which bytes of
        // UTF-8 characters can be.
        switch (std::tolower(static_cast<unsigned char>(code))) {
            case 'c':
                out += '\n';
                break;
            case 'd':
                english_board(out, "bw");
                break;
            case 'v':
                english_board(out, " v");
                break;
            case 'b':
                out += player_names[1];
                break;
            case 'w':
                out += player_names[0];
                break;
            // "h" names the player who is not to move, and "o" the one who is. With sente to move,
            // "h" gives index 0, gote's name.
            case 'h':
                out += player_names[sente_to_move ? 0 : 1];
                break;
            case 'o':
                out += player_names[sente_to_move ? 1 : 0];
                break;
            case 'i':
                out += header(hdr_kisen);
                break;
            case 'u':
            case 'm':
                out += header(hdr_hyoudai);
                break;
            case 's':
                out += header(hdr_sengata);
                break;
            case 'g':
                out += header(hdr_start_time);
                break;
            case 'e':
                out += header(hdr_end_time);
                break;
            case 'y':
                out += date_stamp_text;
                break;
            case 't':
                out += time_stamp_text;
                break;
            default:
                if (clipboard) {
                    platform::play_warning_beep();
                    // i is already past the first byte of the code, so the character starts at i -
                    // 1. The message shows the whole character, and i then skips its remaining
                    // bytes, two more for a three-byte one; otherwise they would be copied as
                    // loose bytes. A length of 0 is taken as 1.
                    std::size_t length = utf8_char_length(std::string_view(tmpl).substr(i - 1));
                    if (length == 0) length = 1;
                    platform::show_error("%" + tmpl.substr(i - 1, length) + " は、使用できません。",
                                         "盤面書式エラー");
                    i += length - 1;
                } else {
                    // A multi-byte character after "%" is one code: skip it whole.
                    std::size_t length = utf8_char_length(std::string_view(tmpl).substr(i - 1));
                    if (length > 1) i += length - 1;
                }
                break;
        }
    }
    return out;
}

// Ends the current line of moves when it holds anything.
void end_line(std::string& out, std::string& line) {
    if (line.empty()) return;
    out += line;
    out += '\n';
    line.clear();
}

// Writes moves in numbered pairs, sente's and gote's under one number. A line ends when its
// columns are full, at the last move, or before a comment, which must begin on its own line.
void moves_chess_style(std::string& out) {
    const int columns = english_moves_per_line < 1 ? 1 : english_moves_per_line;
    const int length = kifu_length();
    const bool gote_first = start_gote_to_move();
    std::string line;
    int items = 0;
    if (gote_first && length > 0) {
        // Stands in for the missing sente move. It is 11 columns wide, the four of "%3d." plus the
        // seven of a padded move, and counts as an item, so the columns stay aligned.
        line += "  1. ...   ";
        items = 1;
    }
    for (int i = 1; i <= length; ++i) {
        // The number goes before sente's moves. If sente starts, moves 1 and 3 are numbered 1 and
        // 2; if gote starts, moves 2 and 4 are numbered 2 and 3, following the "1. ..."
        // placeholder.
        bool numbered = gote_first ? i % 2 == 0 : i % 2 == 1;
        if (numbered) line += format_int("%3d.", i / 2 + 1);
        line += pad_to_width(english_move_text_at(i, 0), 7);
        ++items;
        const std::string* comment = kifu_comment_at(i);
        if (items >= columns || i == length || (comment && !comment->empty())) {
            end_line(out, line);
            items = 0;
        }
        if (comment && !comment->empty()) comment_lines(out, *comment);
    }
}

// Numbers each move separately, or not at all, and places move k of a line (from 0) at column k *
// step. A setting below 1 is treated as one move a line.
void moves_shogi_style(std::string& out, bool numbers) {
    const int columns = english_moves_per_line < 1 ? 1 : english_moves_per_line;
    const int step = numbers ? 10 : 8;
    const int length = kifu_length();
    std::string line;
    int k = 0;  // moves on the current line
    for (int i = 1; i <= length; ++i) {
        int column = k * step;
        // Measured as CP932 width, not as UTF-8 bytes, which would misplace the columns after any
        // multi-byte character.
        int width = static_cast<int>(codec::cp932_width(line));
        if (width < column) line.append(static_cast<std::size_t>(column - width), ' ');
        // A long move pushes the next one past its column, and the narrower number wins one column
        // back. With step 10, "  1." plus a six-character move and a space is 11 wide, so move 2
        // is written " 2.". From 100 on, the number needs three digits anyway.
        if (numbers) line += format_int(width > column && i < 100 ? "%2d." : "%3d.", i);
        line += english_move_text_at(i, 0);
        ++k;
        // This space keeps neighbours apart when a move fills or overruns its column. The last
        // move of a full line gets none.
        if (k < columns) line += ' ';
        const std::string* comment = kifu_comment_at(i);
        bool commented = comment && !comment->empty();
        if (k >= columns || i == length || commented) {
            end_line(out, line);
            k = 0;
        }
        if (commented) comment_lines(out, *comment);
    }
}

}  // namespace

std::string english_board_file_text() {
    return expand_board_template(false);
}

std::string english_record_text() {
    std::string out;
    // The range check also guards the table index. An even game gets no handicap line.
    if (teai > teai_even && teai <= teai_other) {
        out += "Handicap: ";
        out += kHandicapNames[teai];
        out += '\n';
    }
    if (custom_start_flag) {
        // The board comes from the start position, not from ply 0, so the user's place in the
        // record does not affect it.
        const position_snapshot& p = start_position;
        hand_line(out, p.board, p.hand_end, gote);
        board_rows(out, p.board, "bw");
        hand_line(out, p.board, p.hand_end, sente);
        bool gote_first = (p.side_to_move & 0x80) == 0;
        // Only an unusual first player is stated: White in an even game, Black in a handicap game.
        if (teai == teai_even && gote_first) out += "White to Move\n";
        if (teai != teai_even && !gote_first) out += "Black to Move\n";
    }
    if (!player_names[1].empty()) out += "Black: " + player_names[1] + "\n";
    if (!player_names[0].empty()) out += "White: " + player_names[0] + "\n";
    out += '\n';
    if (const std::string* comment = kifu_comment_at(0)) comment_lines(out, *comment);
    // The text ends in LF at this point unless the opening comment lacked one; without this the
    // first move would join the comment's last line.
    if (!out.empty() && out.back() != '\n') out += '\n';
    // Any setting other than 1 or 2 falls back to the chess style.
    switch (english_record_numbering) {
        case 1:
            moves_shogi_style(out, true);
            break;
        case 2:
            moves_shogi_style(out, false);
            break;
        default:
            moves_chess_style(out);
            break;
    }
    out += '\n';
    return out;
}

int write_english_board_file(const std::string& path) {
    // Line ends are converted before the encoding. The reason for a failure is left in
    // kifu_write_error, since the result only tells success from failure.
    return files::write_atomic(path, codec::to_cp932(codec::lf_to_crlf(english_board_file_text())),
                               &kifu_write_error)
               ? 0
               : 1;
}

int write_english_record_file(const std::string& path) {
    return files::write_atomic(path, codec::to_cp932(codec::lf_to_crlf(english_record_text())),
                               &kifu_write_error)
               ? 0
               : 1;
}

int clip_english_board_text(std::string& text) {
    text += codec::lf_to_crlf(expand_board_template(true));
    text += "\r\n";
    return 0;
}

int clip_english_record_text(std::string& text) {
    text += codec::lf_to_crlf(english_record_text());
    return 0;
}

void install_english_hooks() {
    // The file commands reach these writers through the shared hook table, so this must run before
    // a save in either format.
    shell_hooks.write_english_record = write_english_record_file;
    shell_hooks.write_english_board = write_english_board_file;
}

}  // namespace quendo
