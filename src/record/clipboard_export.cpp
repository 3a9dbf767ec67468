// The clipboard texts of the record. They follow the file writers closely: the KIF and KI2
// texts share the move writers, and differ only where a text meant for pasting elsewhere
// reads better (no file name, no computer settings, the mate result as "まで%d手詰").
#include "record/clipboard_export.h"

#include <cstdio>
#include <vector>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/bookmarks.h"
#include "record/diagram.h"
#include "record/english.h"
#include "record/file_commands.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "record/players.h"
#include "record/record_state.h"
#include "record/time_text.h"
#include "settings/settings.h"

namespace quendo {

// Gives 1 or 2 by the mark setting, and 3 or 4 for the same choice with gaiji: setting 2 with
// gaiji on gives 1 + 2 = 3.
int ki2_mark_style_clip() {
    int style = ki2_marks_setting == 2 ? 1 : 2;
    if (gaiji_in_clipboard) style += 2;
    return style;
}

namespace {

// The format must take exactly one int. Output longer than 63 bytes would be cut by snprintf, so
// this is for short pieces such as move numbers.
std::string format_int(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

// An empty field leaves no trace, not even its label, so callers can list every field without
// testing it first.
void header_line(std::string& out, std::string_view label, int field) {
    const std::string& value = kifu_header[static_cast<std::size_t>(field)];
    if (value.empty()) return;
    out += label;
    out += "：";
    out += value;
    out += "\n";
}

// The file writers close a mated line with "まで%d手で詰み"; a pasted text says "まで%d手詰".
std::string mate_lines_short(const std::string& text) {
    // Works line by line and copies every line that does not match in full, so it can run over a
    // whole move text: "まで12手で詰み" becomes "まで12手詰". A last line without a line end stays without
    // one.
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    static const std::string prefix = "まで";
    static const std::string suffix = "手で詰み";
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string_view line(text.data() + pos, stop - pos);
        // The strict comparison leaves at least one byte between prefix and suffix, so the two
        // cannot overlap and the substr calls below stay in range. "まで手で詰み", with no number, is
        // therefore copied as it is.
        bool digits = line.size() > prefix.size() + suffix.size();
        if (digits && line.substr(0, prefix.size()) == prefix &&
            line.substr(line.size() - suffix.size()) == suffix) {
            std::string_view number =
                line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
            for (char c : number) digits = digits && c >= '0' && c <= '9';
            if (digits) {
                out += prefix;
                out += number;
                out += "手詰";
            } else {
                out += line;
            }
        } else {
            out += line;
        }
        if (end == std::string::npos) break;
        out += '\n';
        pos = end + 1;
    }
    return out;
}

// Restores a setting when the copy is done, so the file switch of the gaiji marks is never
// left on the clipboard's value.
struct GaijiFilesAsClipboard {
    // The member initializer runs before the constructor body, so the old value is kept before it
    // is overwritten.
    int saved = gaiji_in_files;
    GaijiFilesAsClipboard() { gaiji_in_files = gaiji_in_clipboard; }
    ~GaijiFilesAsClipboard() { gaiji_in_files = saved; }
};

// Index 1 of player_names is sente and index 0 gote. In a handicap game the labels change to 下手
// and 上手 for the same two indexes. With always set, a missing name still gets its label line, as
// the KIF text wants; the KI2 text leaves it out.
void names_lines(std::string& out, bool always) {
    const std::string& sente_name = player_names[1];
    const std::string& gote_name = player_names[0];
    if (always || !sente_name.empty())
        out += std::string(teai == teai_even ? "先手：" : "下手：") + sente_name + "\n";
    if (always || !gote_name.empty())
        out += std::string(teai == teai_even ? "後手：" : "上手：") + gote_name + "\n";
}

void kif_current_line(std::string& out) {
    const int length = kifu_length();
    int previous_target = 0;
    int total[2] = {0, 0};
    const kifu_node* last = nullptr;
    for (int i = 1; i <= length; ++i) {
        const kifu_node* node = kifu_node_at(i);
        if (!node) break;
        // Each side has its own running time, odd moves in total[1] and even moves in total[0].
        // With 10 seconds at move 1 and 5 at move 3, move 3 is written with 5 and a total of 15.
        int& side_total = total[i % 2];
        side_total += node->seconds;
        out += format_int("%4d ", i);
        out +=
            pad_to_width(kif_move_text(node->from, node->to, node->piece, previous_target, 1), 12);
        out += " (" + move_time_text_of(node->seconds, side_total) + ")\n";
        kifu_write_comment_and_bookmark(out, node);
        // The next move's text is made with this target square, so it has to be updated after the
        // line is written, not before.
        previous_target = node->to;
        last = node;
    }
    if (length > 0) {
        out += "\n";
        out += clip_result_line(length, last);
    }
}

// Sets the moves in columns of w bytes, at most m to a line. The state (a, b) goes back to (0, 1)
// whenever a line is ended, be it by a full line, a comment, a bookmark or the result; a break
// that skipped this would indent the next line wrongly.
void ki2_current_line(std::string& out) {
    const int w = ki2_halfwidth ? 8 : 12;
    int m = ki2_halfwidth ? ki2_halfwidth_per_line : ki2_moves_per_line;
    if (m < 1) m = 1;
    const int length = kifu_length();
    const kifu_node* last = nullptr;
    int a = 0, b = 1;  // the byte position in the line and the column of the next move
    for (int i = 1; i <= length; ++i) {
        const kifu_node* node = kifu_node_at(i);
        if (!node) break;
        last = node;
        if (node->is_result()) {
            if (b != 1) out += "\n";
            a = 0;
            b = 1;
            break;
        }
        // Column b starts at (b - 1) * w. After a first move 8 bytes wide with w = 12, the second
        // gets 4 blanks and starts at 12. A first move of 14 bytes has passed that column, so the
        // second follows at once at 14, and the third aims for 24 again.
        int c = (b - 1) * w;
        if (a < c)
            out.append(static_cast<std::size_t>(c - a), ' ');
        else
            c = a;
        std::string text = move_text_at(ki2_halfwidth ? 4 : 0, ki2_mark_style_clip(), i, 0);
        out += text;
        ++b;
        if (b > m || i == length) {
            out += "\n";
            a = 0;
            b = 1;
        } else {
            a = c + static_cast<int>(codec::cp932_width(text));
        }
        if (!node->comment.empty() || bookmark_name_of_node(node) != nullptr) {
            // b > 1 means that moves stand on the line without a line end; the comment has to
            // start on a line of its own.
            if (b > 1) out += "\n";
            kifu_write_comment_and_bookmark(out, node);
            a = 0;
            b = 1;
        }
    }
    out += "\n";
    out += clip_result_line(length, last);
}

// The mate-problem form: every line of the tree, moves running on, each ended by "、".
void ki2_tsume_moves(std::string& out, const kifu_node* node) {
    int m = ki2_halfwidth_per_line < 1 ? 1 : ki2_halfwidth_per_line;
    // Alternatives still to be written, each with its move number. The last one found is taken
    // first, so the variations come from the end of the line backwards: with alternatives at moves
    // 1 and 3, "変化：3手" is written before "変化：1手".
    std::vector<std::pair<const kifu_node*, int>> pending;
    const kifu_node* x = node;
    int k = 1;
    int count = 0;
    for (;;) {
        while (x) {
            if (!x->is_result()) {
                if (ki2_marks_setting < 4 && rule_check)
                    out += move_text_of_node(4, 0, x, 0);
                else
                    out += kif_move_text_of_node(1, 0, x, 0);
                out += "、";
                // count is the number of moves on the open line, and 0 means the output stands at
                // a line start. Each place below that needs a fresh line tests it, which avoids
                // blank lines after a line that was just full.
                if (++count >= m) {
                    out += "\n";
                    count = 0;
                }
                if (!x->comment.empty()) {
                    if (count > 0) out += "\n";
                    // The shared writer gets a temporary node with only the comment, so it never
                    // sees x itself or a bookmark attached to x.
                    kifu_node bare;
                    bare.comment = x->comment;
                    kifu_write_comment_and_bookmark(out, &bare);
                    count = 0;
                }
            } else if (count > 0) {
                out += "\n";
                count = 0;
            }
            // Only the next sibling is stored. When it is taken up later, its own sibling is
            // stored in turn with the same number, so a chain of alternatives is written
            // completely.
            if (x->sibling) pending.emplace_back(x->sibling, k);
            if (!x->child) {
                out += clip_result_line(k, x);
                break;
            }
            x = x->child;
            ++k;
        }
        if (pending.empty()) break;
        x = pending.back().first;
        k = pending.back().second;
        pending.pop_back();
        if (count > 0) out += "\n";
        count = 0;
        out += format_int("\n変化：%d手\n", k);
    }
    if (!out.empty() && out.back() != '\n') out += "\n";
}

}  // namespace

// The order of the lines is fixed here. The work lines and the remarks depend on user_key_state of
// their labels, the remarks on two of them: a nonzero state for either 記事 or 備考 leaves the line
// out.
void clip_record_header(std::string& out) {
    header_line(out, "開始日時", hdr_start_time);
    header_line(out, "終了日時", hdr_end_time);
    header_line(out, "持ち時間", hdr_time_limit);
    header_line(out, "表題", hdr_hyoudai);
    header_line(out, "棋戦", hdr_kisen);
    header_line(out, "戦型", hdr_sengata);
    header_line(out, "場所", hdr_place);
    header_line(out, "掲載", hdr_keisai);
    struct Line {
        std::string_view label;
        int field;
    };
    static constexpr Line kWorkLines[] = {
        {"作品番号", hdr_work_number}, {"作品名", hdr_work_name},    {"作者", hdr_author},
        {"発表誌", hdr_magazine},      {"発表年月", hdr_published},  {"出典", hdr_source},
        {"手数", hdr_length},          {"完全性", hdr_completeness}, {"受賞", hdr_prize},
        {"分類", hdr_category}};
    for (const auto& line : kWorkLines)
        if (user_key_state(line.label) == 0) header_line(out, line.label, line.field);
    if (user_key_state("記事") == 0 && user_key_state("備考") == 0)
        header_line(out, "備考", hdr_remarks);
    // The five user fields are reached as hdr_user1 + i, so they must stay consecutive in the
    // header's numbering. A line needs both a label and a value.
    for (int i = 0; i < 5; ++i) {
        const std::string& label = user_key_labels[static_cast<std::size_t>(i)];
        const std::string& value = kifu_header[static_cast<std::size_t>(hdr_user1 + i)];
        if (label.empty() || value.empty()) continue;
        out += label + "：" + value + "\n";
    }
}

std::string clip_result_line(int n, const kifu_node* node) {
    std::string out;
    kifu_write_result(out, n, node);
    return mate_lines_short(out);
}

// Builds the text with LF in a string of its own and converts it once while appending, so what the
// caller already has in text is not converted again. Any form but clip_current writes the whole
// tree.
int clip_record_kif(int form, std::string& text) {
    std::string out = "# ----  Quendo V7.00 棋譜ファイル  ----\n";
    clip_record_header(out);
    out += "手合割：";
    out += handicap_name(teai);
    out += "\n";
    if (custom_start_flag) kifu_write_diagram(out);
    names_lines(out, true);
    out += "手数----指手---------消費時間--\n";
    const kifu_node* start = kifu_start_node();
    kifu_write_comment_and_bookmark(out, start);
    if (form == clip_current) {
        kif_current_line(out);
    } else if (start && start->child) {
        std::string moves;
        kifu_write_kif_moves(moves, start->child, 1);
        out += mate_lines_short(moves);
    }
    text += codec::lf_to_crlf(out);
    return 0;
}

int clip_record_ki2(int form, std::string& text) {
    // Has to live until the function returns: the shared file writers called below read the file
    // setting, which holds the clipboard's value during that time.
    GaijiFilesAsClipboard gaiji;
    std::string out;
    clip_record_header(out);
    if (teai != teai_even) {
        out += "手合割：";
        out += handicap_name(teai);
        out += "\n";
    }
    // With a diagram the names stand around the board, gote above and sente below, so names_lines,
    // which writes them together, serves only the case without one.
    if (custom_start_flag) {
        if (!player_names[0].empty())
            out += std::string(teai == teai_even ? "後手：" : "上手：") + player_names[0] + "\n";
        kifu_write_diagram(out);
        if (!player_names[1].empty())
            out += std::string(teai == teai_even ? "先手：" : "下手：") + player_names[1] + "\n";
    } else {
        names_lines(out, false);
    }
    out += "\n";
    const kifu_node* start = kifu_start_node();
    kifu_write_comment_and_bookmark(out, start);
    if (form == clip_current) {
        ki2_current_line(out);
    } else if (start && start->child) {
        std::string moves;
        if (form == clip_tsume)
            ki2_tsume_moves(moves, start->child);
        else
            kifu_write_ki2_moves(moves, start->child, 1);
        // The mate-problem moves already have short result lines from clip_result_line; a second
        // pass leaves them alone, as they no longer end in the long form.
        out += mate_lines_short(moves);
    }
    text += codec::lf_to_crlf(out);
    return 0;
}

int clip_record_csa(std::string& text) {
    text += codec::lf_to_crlf(kifu_csa_text());
    return 0;
}

// block_bytes must be at least 1, since the cut length is block_bytes - 1. The comparison is
// strict to leave room for the NUL: in a block of 512, a text of 511 bytes goes in whole and one
// of 512 is cut to 511 or less.
int copy_text_to_clipboard(const std::string& text, std::size_t block_bytes,
                           const std::string& status, const std::string& caption) {
    // The block holds the text and its closing NUL.
    std::string cut = codec::cp932_width(text) < block_bytes
                          ? text
                          : codec::cp932_truncate(text, block_bytes - 1);
    if (!platform::set_clipboard_text(cut)) {
        platform::show_error("クリップボードが使用できません。", caption);
        return -2;
    }
    // Reached only after the clipboard took the text, so a failure shows the error and no success
    // message. An empty status leaves the status line as it was.
    if (!status.empty()) platform::set_status_text(status);
    return 0;
}

int copy_board_text() {
    std::string text;
    clip_diagram_text(0, text);
    return copy_text_to_clipboard(text, clip_board_block, "クリップボードへ盤面を出力しました。",
                                  "エラー");
}

void copy_board_gaiji() {
    std::string text;
    clip_diagram_text(1, text);
    copy_text_to_clipboard(text, clip_board_block, "クリップボードへ外字盤面を出力しました。",
                           "エラー");
}

void copy_board_english() {
    std::string text;
    clip_english_board_text(text);
    copy_text_to_clipboard(text, clip_english_board_block,
                           "クリップボードへ英語表記盤面を出力しました。", "エラー");
}

void copy_record_kif(int form) {
    std::string text;
    clip_record_kif(form, text);
    copy_text_to_clipboard(text, clip_record_block,
                           form == clip_current
                               ? "クリップボードへ棋譜(KIF形式、現変化だけ)を出力しました。"
                               : "クリップボードへ棋譜(KIF形式)を出力しました。",
                           "Quendo");
}

// form picks both the text and the message; a value other than clip_tsume and clip_current counts
// as the whole record in both places.
void copy_record_ki2(int form) {
    std::string text;
    clip_record_ki2(form, text);
    const char* status = form == clip_tsume ? "クリップボードへ棋譜(詰将棋形式)を出力しました。"
                         : form == clip_current
                             ? "クリップボードへ棋譜(KI2形式、現変化だけ)を出力しました。"
                             : "クリップボードへ棋譜(KI2形式)を出力しました。";
    copy_text_to_clipboard(text, clip_record_block, status, "Quendo");
}

void copy_record_english() {
    std::string text;
    clip_english_record_text(text);
    copy_text_to_clipboard(text, clip_english_record_block,
                           "クリップボードへ英語表記棋譜を出力しました。", "Quendo");
}

void copy_record_csa() {
    std::string text;
    clip_record_csa(text);
    copy_text_to_clipboard(text, clip_record_block, "クリップボードへ棋譜(CSA形式)を出力しました。",
                           "Quendo");
}

// Passes an empty status, so a successful copy is silent and only a failure is shown.
int copy_string_to_clipboard(const std::string& text) {
    return copy_text_to_clipboard(text, clip_string_block, "", "エラー");
}

}  // namespace quendo
