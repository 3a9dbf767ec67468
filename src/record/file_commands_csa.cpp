// Saving a record as a CSA file. CSA holds one line of moves, so the main line is written
// (names, header fields the format knows, the start position, moves with their times, the
// result); comments go into "'" lines, which CSA readers skip.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/codec.h"
#include "platform/files.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/csa_reader.h"
#include "record/file_commands.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"

namespace quendo {

namespace {

void comment_lines(std::string& out, const std::string& comment) {
    std::size_t start = 0;
    while (start < comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        out += "'" + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
}

void position_lines(std::string& out) {
    const position_snapshot& p = start_position;
    if (!custom_start_flag && teai == teai_even) {
        out += "PI\n";
    } else {
        append_csa_board_rows(out, p.board);
        for (int side : {sente, gote}) {
            std::string hand;
            for (int s = first_hand_slot; s < p.hand_end && s < board_bytes; ++s) {
                int code = p.board[s];
                if (is_piece(code) && owner_of(code) == side && (code & 0x07) != 0)
                    hand += "00" + std::string(csa_piece_code(code & 0x07));
            }
            if (!hand.empty()) out += std::string(side == sente ? "P+" : "P-") + hand + "\n";
        }
    }
    out += (p.side_to_move & 0x80) ? "+\n" : "-\n";
}

// The header texts as typed may use full-width digits, signs and brackets; the CSA forms
// want ASCII, so those are turned into their ASCII twins first.
std::string ascii_digits(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kWide[] = {
        {"０", '0'}, {"１", '1'}, {"２", '2'}, {"３", '3'}, {"４", '4'}, {"５", '5'},
        {"６", '6'}, {"７", '7'}, {"８", '8'}, {"９", '9'}, {"＋", '+'}, {"：", ':'},
        {"／", '/'}, {"（", '('}, {"）", ')'}, {"　", ' '}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [wide, ascii] : kWide) {
            if (text.substr(i, wide.size()) == wide) {
                out += ascii;
                i += wide.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// A left-to-right reader of the header texts, so that each form is spelled out as it is read.
struct TextScan {
    std::string_view s;
    std::size_t i = 0;

    bool at_end() const { return i >= s.size(); }
    void blanks() {
        while (i < s.size() && s[i] == ' ') ++i;
    }
    bool take(std::string_view word) {
        if (s.substr(i, word.size()) != word) return false;
        i += word.size();
        return true;
    }
    // A number of min to max digits.
    bool number(std::size_t min, std::size_t max, int& value) {
        std::size_t n = 0;
        value = 0;
        while (i + n < s.size() && n < max && s[i + n] >= '0' && s[i + n] <= '9')
            value = value * 10 + (s[i + n++] - '0');
        if (n < min) return false;
        i += n;
        return true;
    }
};

// "2026/12/17(木) 19:23:53" (the stamp the program writes) or "2026年12月17日" becomes
// "2026/12/17 19:23:53" or "2026/12/17"; a text that is not such a date gives "".
std::string csa_date_time(std::string_view text) {
    const std::string ascii = ascii_digits(text);
    TextScan t{ascii};
    int year = 0, month = 0, day = 0;
    t.blanks();
    if (!t.number(4, 4, year) || !(t.take("/") || t.take("-") || t.take("年")) ||
        !t.number(1, 2, month) || !(t.take("/") || t.take("-") || t.take("月")) ||
        !t.number(1, 2, day))
        return "";
    t.take("日");
    t.blanks();
    if (t.take("(")) {  // the weekday
        while (!t.at_end() && !t.take(")")) ++t.i;
        t.blanks();
    }
    if (month < 1 || month > 12 || day < 1 || day > 31) return "";
    char out[48];
    std::snprintf(out, sizeof out, "%04d/%02d/%02d", year, month, day);
    if (t.at_end()) return out;
    int hour = 0, minute = 0, second = 0;
    if (!t.number(1, 2, hour) || !t.take(":") || !t.number(2, 2, minute)) return "";
    if (t.take(":") && !t.number(2, 2, second)) return "";
    t.blanks();
    if (!t.at_end() || hour > 23 || minute > 59 || second > 59) return "";
    char time[48];
    std::snprintf(time, sizeof time, " %02d:%02d:%02d", hour, minute, second);
    return std::string(out) + time;
}

// One player's limit, "10分＋30秒", "1時間30分", "各10分切れ負け": main minutes and seconds per
// move; false when the text is no such limit.
bool read_limit(std::string_view text, int& minutes, int& seconds) {
    TextScan t{text};
    t.blanks();
    t.take("各");
    t.blanks();
    int value = 0;
    bool any = false;
    minutes = seconds = 0;
    const std::size_t before = t.i;
    if (t.number(1, 4, value) && t.take("時間")) {
        minutes = value * 60;
        any = true;
        t.blanks();
    } else {
        t.i = before;
    }
    const std::size_t before_minutes = t.i;
    if (t.number(1, 4, value) && t.take("分")) {
        minutes += value;
        any = true;
    } else {
        t.i = before_minutes;
    }
    t.blanks();
    if (t.take("+")) {
        t.blanks();
        if (!t.number(1, 4, seconds) || !t.take("秒")) return false;
    } else {
        t.take("切れ負け");
    }
    t.blanks();
    return any && t.at_end();
}

// The time limit as "HH:MM+SS" (main time, then seconds per move). The text may name each
// player ("人：10分＋30秒、コンピュータ：0分＋5秒"); CSA holds one limit for both, so the
// field is left out ("") when the parts differ or a part is not a time.
std::string csa_time_limit(std::string_view text) {
    const std::string s = ascii_digits(text);
    std::string limit;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find("、", start);
        if (end == std::string::npos) end = s.size();
        std::string_view part = std::string_view(s).substr(start, end - start);
        const std::size_t label = part.rfind(':');
        if (label != std::string_view::npos) part.remove_prefix(label + 1);
        int minutes = 0, seconds = 0;
        if (!read_limit(part, minutes, seconds) || minutes / 60 > 99 || seconds > 99) return "";
        char out[48];
        std::snprintf(out, sizeof out, "%02d:%02d+%02d", minutes / 60, minutes % 60, seconds);
        if (!limit.empty() && limit != out) return "";
        limit = out;
        start = end + std::string_view("、").size();
    }
    return limit;
}

// The header fields CSA knows, each in the format's own form; a field whose text has no
// such form is left out rather than written in a form other programs cannot read.
struct HeaderKey {
    int field;
    const char* key;
    std::string (*form)(std::string_view);
};
constexpr HeaderKey kHeaderKeys[] = {{hdr_kisen, "$EVENT:", nullptr},
                                     {hdr_place, "$SITE:", nullptr},
                                     {hdr_start_time, "$START_TIME:", csa_date_time},
                                     {hdr_end_time, "$END_TIME:", csa_date_time},
                                     {hdr_time_limit, "$TIME_LIMIT:", csa_time_limit},
                                     {hdr_sengata, "$OPENING:", nullptr}};

// The text a header line gets for the field, "" when it is left out.
std::string csa_header_value(const HeaderKey& k) {
    const std::string& text = kifu_header[static_cast<std::size_t>(k.field)];
    return k.form ? k.form(text) : text;
}

// Whether a result move comes back from the file as it is in the record: its word is one the
// CSA reader takes (it ends the record at any other "%" line, so 切れ負け, 反則勝ち and 不詰
// are lost), and it has no time, since the format has no line for the time of a result.
bool csa_keeps_result(const kifu_node& node) {
    const std::string_view word = csa_result_word(node.to);
    return node.seconds == 0 && !word.empty() && csa_record_result_code(word.substr(1)) == node.to;
}

// Whether the CSA file holds the whole record: the names (as long as the reader keeps
// them), the start position, the main line's moves and times, a result the reader takes back,
// and the header fields it writes in its "$" lines. What it leaves out: variations,
// bookmarks, a header field it has no line for (or whose text has no form of the format),
// comments, which go into "'" lines that every CSA reader skips, and a result move's time.
bool csa_keeps_whole_record() {
    if (bookmark_count() > 0) return false;
    for (const std::string& name : player_names)
        if (codec::cp932_width(name) > csa_name_max_bytes) return false;
    for (std::size_t field = 0; field < kifu_header.size(); ++field) {
        if (kifu_header[field].empty()) continue;
        const auto written = std::find_if(
            std::begin(kHeaderKeys), std::end(kHeaderKeys), [field](const HeaderKey& k) {
                return static_cast<std::size_t>(k.field) == field && !csa_header_value(k).empty();
            });
        if (written == std::end(kHeaderKeys)) return false;
    }
    // Every variation branches off the main line somewhere: a sibling of a main-line node.
    for (const kifu_node* node = kifu_start_node(); node; node = node->child) {
        if (node->sibling || !node->comment.empty()) return false;
        if (node != kifu_start_node() && node->is_result())
            return !node->child && csa_keeps_result(*node);
    }
    return true;
}

}  // namespace

std::string kifu_csa_text() {
    std::string out = "V2.2\n";
    out += "N+" + player_names[1] + "\n";
    out += "N-" + player_names[0] + "\n";
    for (const HeaderKey& k : kHeaderKeys) {
        const std::string value = csa_header_value(k);
        if (!value.empty()) out += k.key + value + "\n";
    }
    position_lines(out);
    const kifu_node* start = kifu_start_node();
    if (start) comment_lines(out, start->comment);
    for (const kifu_node* node = start ? start->child : nullptr; node; node = node->child) {
        std::string move = csa_move_text(node);
        if (!move.empty()) {
            out += move + "\n";
            if (!node->is_result()) out += "T" + std::to_string(node->seconds) + "\n";
        }
        comment_lines(out, node->comment);
        if (node->is_result()) break;
    }
    return out;
}

int save_csa_file(const std::string& path) {
    std::string bytes = kifu_file_bytes(kifu_csa_text());
    if (!files::write_atomic(path, bytes, &kifu_write_error)) return 1;
    // A record the file holds whole is saved; one it holds only in part is marked modified,
    // even when it was not before (a record just opened from a KIF file with a variation), so
    // that the title shows it and leaving still asks about it.
    if (csa_keeps_whole_record())
        kifu_modified_count = 0;
    else if (kifu_modified_count == 0)
        kifu_modified_count = 1;
    return 0;
}

}  // namespace quendo
