/*
 * Builds the strings of the information panel from the record, the headers, the settings and the
 * game state held in shared tables, and keeps nothing between calls. The fixed lines are made one
 * per function, while a user line takes two steps: info_line_format picks its template and
 * expand_info_format replaces the escapes, with the helpers at the top supplying moves, dates and
 * headers. Texts about the current move start from panel_move_number, so they agree on the
 * position shown. The running clock works from the times and rules passed in, plus busy_state, and
 * returns text, colour and any due voice together.
 */
#include "shell/info_panel_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/codec.h"
#include "play/ponder.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "record/record_state.h"
#include "record/time_text.h"
#include "settings/settings.h"

namespace quendo {

namespace {
// The low bit of notation_style picks one of two neighbouring styles: 1 or 2 for plain marks, 3 or
// 4 for gaiji. For example, gaiji with notation_style 3 gives 4.
int mark_style(bool gaiji) {
    const int base = gaiji ? 3 : 1;
    return base + (notation_style & 1);
}

// Used for the last-move line. It is stricter than move_text_for, which goes by notation_style
// alone, so the two can write the same move in different notations.
bool traditional_text() {
    return (notation_style == 2 || notation_style == 3) &&
           (rule_check || player_type[0] == player_computer || player_type[1] == player_computer ||
            app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held);
}

// traditional_style counts only under notation styles 2 and 3, and no_dou only under the others,
// so callers pass both and one is ignored.
std::string move_text_for(int n, bool marks, int traditional_style, int no_dou) {
    // Move 0 and numbers without a node give an empty text, which lets the caller pass n - 1 even
    // at the start of the record.
    if (n <= 0 || !kifu_get_node(n)) return {};
    const int marks_style =
        marks ? mark_style(gaiji_display != 0 || app_mode == shell_mode::game_piece_held) : 0;
    if (notation_style == 2 || notation_style == 3)
        return move_text_at(traditional_style, marks_style, n, 0);
    return kif_move_text_at(no_dou, marks_style, n, 0);
}

// A date-and-time header cut to its date: at the first blank and the first "(".
std::string date_only(std::string text) {
    // Each cut works on what the previous one left, so the text ends at the earliest of the three:
    // "2001/05/03 10:00" becomes "2001/05/03".
    for (const char* cut : {" ", "　", "("}) {
        const auto at = text.find(cut);
        if (at != std::string::npos) text.erase(at);
    }
    return text;
}

// The field must be a real index: -1 would turn into a huge unsigned number, so results of
// slash_field are tested first.
const std::string& header(int field) {
    return kifu_header[static_cast<std::size_t>(field)];
}

// %/0 .. %/9, %/a.
int slash_field(char c) {
    switch (c) {
        case '0':
            return hdr_remarks;
        case '1':
            return hdr_work_number;
        case '2':
            return hdr_work_name;
        case '3':
            return hdr_author;
        case '4':
            return hdr_magazine;
        case '5':
            return hdr_published;
        case '6':
            return hdr_source;
        case '7':
            return hdr_length;
        case '8':
            return hdr_completeness;
        case '9':
            return hdr_category;
        case 'a':
        case 'A':
            return hdr_prize;
        default:
            return -1;
    }
}
}  // namespace

std::string pad_to_20(const std::string& text) {
    return pad_to_width(text, 20);
}

// Minutes wrap at 100: 125 seconds give "02:05", but 6000 seconds give "00:00".
std::string format_ms(int seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", (seconds / 60) % 100, seconds % 60);
    return buf;
}

int panel_move_number() {
    return shown_move_no();
}

// When gote starts, the parity flips: move 1 is gote's and move 2 is sente's.
bool move_made_by_sente(int m) {
    const bool odd = (m % 2) != 0;
    return start_position.side_to_move == sente ? odd : !odd;
}

// Move 0 shows zero for both times. If a later move has no node, its own time is zero but the
// side's total is still looked up.
std::string panel_move_time_text(int m) {
    const kifu_node* node = m > 0 ? kifu_get_node(m) : nullptr;
    const int seconds = node ? node->seconds : 0;
    return format_ms(seconds) + " / " + format_hms(m > 0 ? kifu_side_time_at(m) : 0);
}

std::string panel_player_line(int side) {
    const std::string& name = player_names[static_cast<std::size_t>(side_index(side))];
    const std::string mark =
        gaiji_display ? side_mark(3, side == sente) : std::string(side == sente ? "▲" : "△");
    return mark + pad_to_20(name);
}

std::string panel_handicap_line() {
    return "手合割：" + std::string(handicap_name(teai));
}

std::string panel_move_number_line() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%3d ", panel_move_number());
    return "手　数：" + std::string(buf);
}

std::string panel_last_move_line() {
    const int n = panel_move_number();
    // The six full-width blanks take the place of the move text, which is otherwise padded to 12
    // below.
    if (n == 0) return "　　　　　　まで　";
    const kifu_node* node = kifu_get_node(n);
    if (!node) return "　　　　　　まで　";
    const int style = mark_style(gaiji_display != 0);
    std::string text =
        traditional_text() ? move_text_at(2, style, n, 0) : kif_move_text_at(0, style, n, 0);
    return pad_to_width(text, 12) + "まで　";
}

std::string panel_side_to_move_line() {
    const int side = shown_side_to_move();
    // Any handicap other than 0 changes the names of the sides, with sente shown as 下手.
    if (teai) return side == sente ? "下手番" : "上手番";
    return side == sente ? "先手番" : "後手番";
}

const std::string& info_line_format(int line) {
    const int index = (kifu_check_tsume() ? 3 : 0) + line - 1;
    return info_format[static_cast<std::size_t>(std::clamp(index, 0, 5))];
}

// An unknown escape does not stop the expansion: the rest of the template is still expanded and
// the result padded.
std::string expand_info_format(const std::string& format, char& bad_escape) {
    bad_escape = 0;
    const int n = panel_move_number();
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A "%" at the very end has no letter after it and is copied as it stands.
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char e = format[++i];
        switch (e) {
            case 'a':
            case 'l':
                out += move_text_for(n, false, 2, 0);
                break;
            case 'A':
                out += move_text_for(n, true, 2, 0);
                break;
            case 'L':
                out += move_text_for(n, true, 1, 0);
                break;
            case 'p':
                // The previous move: at move 1 this asks for move 0 and adds nothing.
                out += move_text_for(n - 1, false, 1, 1);
                break;
            case 'P':
                out += move_text_for(n - 1, true, 1, 1);
                break;
            case 'b':
            case 'B':
                out += player_names[1];
                break;
            case 'w':
            case 'W':
                out += player_names[0];
                break;
            case 'c':
            case 'C':
                out += "\r\n";
                break;
            case 'f':
            case 'F':
                out += record_name;
                break;
            case 'n':
            case 'N':
                out += std::to_string(n);
                break;
            case '%':
                out += '%';
                break;
            case 'E':
                out += header(hdr_end_time);
                break;
            case 'e':
                out += date_only(header(hdr_end_time));
                break;
            case 'G':
                out += header(hdr_start_time);
                break;
            case 'g':
                out += date_only(header(hdr_start_time));
                break;
            case 'h':
            case 'H':
                out += header(hdr_place);
                break;
            case 'i':
            case 'I':
                out += header(hdr_kisen);
                break;
            case 'm':
            case 'M':
                out += header(hdr_time_limit);
                break;
            case 'r':
            case 'R':
                out += header(hdr_keisai);
                break;
            case 's':
            case 'S':
                out += header(hdr_sengata);
                break;
            case 'u':
            case 'U':
                out += header(hdr_hyoudai);
                break;
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
                // Relies on the five user headers having consecutive indices: "%3" reads hdr_user1
                // + 2.
                out += header(hdr_user1 + (e - '1'));
                break;
            case 'y':
            case 'Y':
                out += date_stamp_text;
                break;
            case 't':
            case 'T':
                out += time_stamp_text;
                break;
            case '+':
                out += kifu_on_variation(kifu_node_at(n)) ? "変化手順" : "本手順";
                break;
            case '*': {
                const std::string* comment = kifu_comment_at(n);
                if (comment) out += *comment;
                break;
            }
            case '/': {
                if (i + 1 < format.size()) {
                    // Consumes the character after the slash even when it names no field. Such a
                    // character adds nothing and is not noted in bad_escape.
                    const int field = slash_field(format[++i]);
                    if (field >= 0) out += header(field);
                }
                break;
            }
            default:
                // Keeps the first unknown letter; later ones do not replace it.
                if (!bad_escape) bad_escape = e;
                break;
        }
    }
    return pad_to_20(out);
}

running_clock_view running_clock(int e, int s, const clock_rules& rules) {
    running_clock_view view;
    const int g = e + s;
    const int main_seconds = rules.main_minutes * 60;
    const int r = rules.byoyomi;
    // Set before the early return, so the time is shown for every player, in black when no limit
    // applies.
    view.text = format_ms(s) + " / " + format_hms(g);
    // Warnings and voices only for a person under a time limit, and not while the computer
    // thinks on the person's time.
    if (!rules.human || !rules.clock_applies || rules.main_minutes < 0 ||
        busy_state != busy_kind::idle)
        return view;
    // A move begun in main time may run through it into byo-yomi, so it is measured by the total;
    // later moves are measured by their own seconds. With 10 minutes, byo-yomi 30 and 590 seconds
    // used, red starts at second 31, when the total is 621.
    const bool last_ten = e < main_seconds ? g >= main_seconds + r - 9 : s >= r - 9;
    view.colour = last_ten ? clock_red : clock_blue;
    // The count of the last ten seconds starts at 1; a five-second byo-yomi counts from 6.
    auto count = [&](int value) {
        view.call = call_count;
        // With byo-yomi 30, second 21 calls 1 and second 30 calls 10. With byo-yomi 5, second 1
        // arrives as 6 and calls 1.
        view.call_value = value - (r == 5 ? 5 : 0);
    };
    auto tens = [&](int value) {
        // Calls 10, 20 and so on up to 50, and stays silent for a byo-yomi longer than 60 seconds.
        if (r <= 60 && value >= 10 && value < 60 && value % 10 == 0) {
            view.call = call_seconds;
            view.call_value = value;
        }
    };
    if (e < main_seconds) {
        // No voice while main time lasts, even if the colour is already red: with 10 minutes and
        // byo-yomi 5, red starts at 596 but calls wait for 600.
        if (g < main_seconds) return view;
        // Seconds of byo-yomi used by the move that crossed over, counted from the end of main
        // time and not from the start of the move.
        const int d = g - main_seconds;
        if (g < main_seconds + r - 9)
            tens(d);
        else
            count(d - r + 10);
    } else if (s >= r - 9 && s > 0) {
        count(s - r + 10);
    } else {
        // Also reached at second 0 of a short byo-yomi, where the test above would otherwise start
        // the count before a second has passed; tens ignores 0.
        tens(s);
    }
    return view;
}

}  // namespace quendo
