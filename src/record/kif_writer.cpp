/*
 * Turns the record held in globals into two text layouts: KIF, one move to a line with its times,
 * and KI2, moves packed into columns. kifu_kif_text and kifu_ki2_text append to a single string in
 * reading order: headings, names, a diagram for a custom start, the start node's comment, then the
 * tree from the start node's first child. Both tree walks follow first children down to a leaf and
 * put the siblings they pass on a stack. They then resume at the latest one under a heading that
 * carries its move number. The tree is only read; write_file is where state changes.
 */
#include "record/kif_writer.h"

#include <cstdio>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "record/record_state.h"
#include "record/time_text.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// An empty field leaves no line at all, so a label does not stand without a value. The index is
// not checked, so field must be one of the hdr_ constants.
void header_line(std::string& out, std::string_view label, int field) {
    const std::string& value = kifu_header[static_cast<std::size_t>(field)];
    if (value.empty()) return;
    out += label;
    out += "：";
    out += value;
    out += "\n";
}

// The format must take exactly one int. snprintf would cut a result longer than 127 bytes, which
// the short formats used here do not reach.
std::string format_number(const char* format, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

const std::string& sente_name() {
    return player_names[1];
}
const std::string& gote_name() {
    return player_names[0];
}

}  // namespace

// The first slot with the label decides, even if a later slot repeats it. Unused slots have empty
// labels, so an empty label is refused instead of matching one of them.
int user_key_state(std::string_view label) {
    for (int i = 0; i < 5; ++i) {
        if (user_key_labels[static_cast<std::size_t>(i)] == label && !label.empty())
            return kifu_header[static_cast<std::size_t>(hdr_user1 + i)].empty() ? 1 : 2;
    }
    return 0;
}

void kifu_write_header(std::string& out) {
    header_line(out, "開始日時", hdr_start_time);
    header_line(out, "終了日時", hdr_end_time);
    header_line(out, "持ち時間", hdr_time_limit);
    header_line(out, "表題", hdr_hyoudai);
    header_line(out, "棋戦", hdr_kisen);
    header_line(out, "戦型", hdr_sengata);
    header_line(out, "場所", hdr_place);
    // Only a filled user key replaces this line; one with an empty value (state 1) still lets the
    // built-in field through.
    if (user_key_state("掲載") != 2) header_line(out, "掲載", hdr_keisai);
    struct Line {
        std::string_view label;
        int field;
    };
    static constexpr Line kWorkLines[] = {
        {"作品番号", hdr_work_number}, {"作品名", hdr_work_name},
        {"作者", hdr_author},          {"発表誌", hdr_magazine},
        {"発表年月", hdr_published},   {"出典", hdr_source},
        {"手数", hdr_length},          {"完全性", hdr_completeness},
        {"分類", hdr_category},        {"受賞", hdr_prize}};
    // Here the mere existence of a user key with the label, filled or not, holds the built-in line
    // back, so the same label is not written twice.
    for (const auto& line : kWorkLines)
        if (user_key_state(line.label) == 0) header_line(out, line.label, line.field);
    // A user key under either label stands in for the remarks field.
    if (user_key_state("記事") == 0 && user_key_state("備考") == 0)
        header_line(out, "備考", hdr_remarks);
    for (int i = 0; i < 5; ++i) {
        const std::string& label = user_key_labels[static_cast<std::size_t>(i)];
        const std::string& value = kifu_header[static_cast<std::size_t>(hdr_user1 + i)];
        if (label.empty() || value.empty()) continue;
        out += label + "：" + value + "\n";
    }
}

void kifu_write_hand(std::string& out, int side) {
    int counts[8] = {};
    const position_snapshot& p = start_position;
    for (int s = first_hand_slot; s < p.hand_end && s < board_bytes; ++s) {
        // The low three bits drop the side and promotion bits, which leaves an index of 1 to 7
        // into counts. A king (low bits 8) gives 0 and is passed over, as an empty slot is.
        int code = p.board[s];
        if (code != 0 && owner_of(code) == side && (code & 0x07) != 0) ++counts[code & 0x07];
    }
    out += side_word(side);
    out += "手の持駒：";
    bool any = false;
    for (int kind :
         {kind_rook, kind_bishop, kind_gold, kind_silver, kind_knight, kind_lance, kind_pawn}) {
        if (counts[kind] == 0) continue;
        any = true;
        out += piece_name(kind);
        // A single piece is written as its bare name; the numeral appears from two upwards.
        if (counts[kind] > 1) out += kanji_number(counts[kind]);
        out += "　";
    }
    if (!any) out += "なし";
    out += "\n";
}

void kifu_write_diagram(std::string& out) {
    const position_snapshot& p = start_position;
    kifu_write_hand(out, gote);
    append_kif_board_rows(out, p.board);
    kifu_write_hand(out, sente);
    int side = p.side_to_move & 0x80;
    // The side to move is named only when it is not the expected one: gote is taken for granted in
    // a handicap game and sente in an even one.
    if (teai != teai_even && side == sente) out += "下手番\n";
    if (teai == teai_even && side == gote) out += "後手番\n";
}

// Each comment line gets its own "*", blank ones too, and a final line end adds no extra line:
// "a\n\nb\n" becomes "*a", "*" and "*b".
void kifu_write_comment_and_bookmark(std::string& out, const kifu_node* node) {
    if (!node) return;
    std::string_view comment = node->comment;
    while (!comment.empty()) {
        std::size_t end = comment.find('\n');
        std::string_view line = comment.substr(0, end);
        out += "*";
        out += line;
        out += "\n";
        // Without this break npos + 1 would wrap to 0, nothing would be removed, and a last line
        // lacking its line end would repeat forever.
        if (end == std::string_view::npos) break;
        comment.remove_prefix(end + 1);
    }
    if (const std::string* name = bookmark_name_of_node(node)) {
        out += "&";
        out += *name;
        out += "\n";
    }
}

// n is the number of the result entry itself, so n - 1 moves were played. A resignation stored as
// entry 102 gives 101 moves and a win for the side that made move 101. A node that is not a result
// writes nothing, so the walks can call this at every leaf.
void kifu_write_result(std::string& out, int n, const kifu_node* node) {
    if (!node || n < 1 || !node->is_result()) return;
    // The side that made the last board move; at move 1 that is the side not to move at the
    // start, so a resignation there names the start side's opponent as the winner.
    int last_mover = kifu_side_of_move(n - 1);
    out += format_number("まで%d手で", n - 1);
    switch (node->to) {
        case kifu_resign:
            out += side_word(last_mover);
            out += "手の勝ち\n";
            break;
        case kifu_interrupt:
            out += "中断\n";
            break;
        case kifu_foul_win:
            // The win goes to the side whose turn it is, the opponent of the last mover;
            // resignation and time loss go the other way.
            out += side_word(last_mover ^ 0x80);
            out += "手の反則勝ち\n";
            break;
        case kifu_jishogi:
            out += "持将棋\n";
            break;
        case kifu_mated:
            out += "詰み\n";
            break;
        case kifu_sennichite:
            out += "千日手\n";
            break;
        case kifu_no_mate:
            out += "不詰\n";
            break;
        case kifu_time_loss:
            out += "時間切れにより";
            out += side_word(last_mover);
            out += "手の勝ち\n";
            break;
        case kifu_entering_king_win:
            out += "入玉勝ち\n";
            break;
        default:
            out += "\n";
            break;
    }
}

// The node's own younger siblings are written as well, not just the line that starts at it. n has
// to be its real move number, since the lookups of earlier moves depend on it.
void kifu_write_kif_moves(std::string& out, const kifu_node* node, int n) {
    // Variations wait on a stack: the latest one found (the deepest) is written first, after
    // the whole continuation of the move it replaces, as the recursive form of this walk would.
    std::vector<std::pair<const kifu_node*, int>> pending;
    // Per move number along the line being written: the move's target and its side's running
    // total of seconds. A variation shares every entry before its own number with the line it
    // branches from, and the deeper lines written in between only touch later entries.
    std::vector<int> targets, totals;
    // The returned reference holds only until the next call, which may resize the vector, so it is
    // used at once and not kept.
    auto entry = [](std::vector<int>& v, int index) -> int& {
        if (v.size() <= static_cast<std::size_t>(index))
            v.resize(static_cast<std::size_t>(index) + 1);
        return v[static_cast<std::size_t>(index)];
    };
    if (n > 1) {
        // Writing from inside the tree: take what lies before from the tree itself.
        const kifu_node* parent = kifu_parent(node);
        entry(targets, n - 1) = parent ? parent->to : 0;
        entry(totals, n - 1) = kifu_side_time_of_node(parent);
        const kifu_node* grand = parent ? kifu_parent(parent) : nullptr;
        // The first move written needs two earlier entries: the previous target at n - 1 and its
        // own side's total at n - 2. For n = 2 the latter is index 0, the start node, whose time
        // is 0.
        entry(totals, n - 2) = kifu_side_time_of_node(grand);
    }
    const kifu_node* x = node;
    int k = n;
    for (;;) {
        while (x) {
            int previous = k >= 2 ? entry(targets, k - 1) : 0;
            entry(targets, k) = x->to;
            // The same side moved two entries earlier: with 10 seconds on move 1 and 5 on move 3,
            // the total at 3 is 15.
            int total = x->seconds + (k >= 2 ? entry(totals, k - 2) : 0);
            entry(totals, k) = total;
            out += format_number("%4d ", k);
            out += pad_to_width(kif_move_text(x->from, x->to, x->piece, previous, 1), 12);
            out += " (" + move_time_text_of(x->seconds, total) + ")";
            // The "+" tells a reader that another variation for this move number follows further
            // down.
            out += x->sibling ? "+\n" : "\n";
            kifu_write_comment_and_bookmark(out, x);
            if (x->sibling) pending.emplace_back(x->sibling, k);
            if (!x->child) {
                kifu_write_result(out, k, x);
                break;
            }
            x = x->child;
            ++k;
        }
        if (pending.empty()) return;
        x = pending.back().first;
        k = pending.back().second;
        pending.pop_back();
        out += format_number("\n変化：%d手\n", k);
    }
}

namespace {

// Yields 1 or 2, or 3 or 4 when gaiji_in_files is set.
int ki2_mark_style() {
    int style = (ki2_marks_setting == 2 || ki2_marks_setting == 4) ? 1 : 2;
    if (gaiji_in_files) style += 2;
    return style;
}

// The two text functions code half-width output differently in their first argument, 4 for one and
// 1 for the other, so the values cannot be swapped.
std::string ki2_move_text(const kifu_node* node) {
    if (ki2_marks_setting < 4 && rule_check)
        return move_text_of_node(ki2_halfwidth ? 4 : 0, ki2_mark_style(), node, 0);
    return kif_move_text_of_node(ki2_halfwidth ? 1 : 0, ki2_mark_style(), node, 0);
}

}  // namespace

void kifu_write_ki2_moves(std::string& out, const kifu_node* node, int n) {
    const int w = ki2_halfwidth ? 8 : 12;
    int m = ki2_halfwidth ? ki2_halfwidth_per_line : ki2_moves_per_line;
    if (m < 1) m = 1;
    std::vector<std::pair<const kifu_node*, int>> pending;
    const kifu_node* x = node;
    int k = n;
    int a = 0, b = 1;  // the byte position in the line and the column of the next move
    for (;;) {
        while (x) {
            if (!x->is_result()) {
                // Column b starts at byte (b - 1) * w. With w = 12 and b = 3 that is 24: a line
                // filled to 22 gets two spaces, while one already at 26 gets none and the move
                // starts at 26.
                int c = (b - 1) * w;
                if (a < c)
                    out.append(static_cast<std::size_t>(c - a), ' ');
                else
                    c = a;
                std::string text = ki2_move_text(x);
                out += text;
                ++b;
                if (b > m) {
                    out += "\n";
                    a = 0;
                    b = 1;
                } else {
                    // Width is counted in CP932 bytes, as in the finished file; the UTF-8 length
                    // of the string would put the columns out of step.
                    a = c + static_cast<int>(codec::cp932_width(text));
                }
                if (!x->comment.empty() || bookmark_name_of_node(x)) {
                    // A move that filled its line has already ended it and set b to 1, so a second
                    // line end here would leave a blank line.
                    if (b > 1) out += "\n";
                    kifu_write_comment_and_bookmark(out, x);
                    a = 0;
                    b = 1;
                }
            } else if (b != 1) {
                // A result has no move text of its own. The part-filled line is closed so that the
                // result sentence starts on a fresh one.
                out += "\n";
                a = 0;
                b = 1;
            }
            if (x->sibling) pending.emplace_back(x->sibling, k);
            if (!x->child) {
                kifu_write_result(out, k, x);
                break;
            }
            x = x->child;
            ++k;
        }
        if (pending.empty()) break;
        x = pending.back().first;
        k = pending.back().second;
        pending.pop_back();
        out += format_number("\n変化：%d手\n", k);
        a = 0;
        b = 1;
    }
    // A line of moves without a result after it is closed, so the file ends in a line end.
    if (!out.empty() && out.back() != '\n') out += "\n";
}

std::string kifu_kif_text(std::string_view path) {
    std::string out = "# ----  Quendo V7.00 棋譜ファイル  ----\n";
    out += "# ファイル名：";
    out += path;
    out += "\n";
    if (tournament_clock == 0 &&
        (player_type[0] == player_computer || player_type[1] == player_computer)) {
        out += format_number("コンピュータの持ち時間：%d\n", com_main_time);
        out += format_number("思考時間制限：%d\n", think_seconds);
    }
    if (rotated_board) out += "盤面回転\n";
    kifu_write_header(out);
    out += "手合割：";
    out += handicap_name(teai);
    out += "\n";
    if (custom_start_flag) kifu_write_diagram(out);
    out += teai == teai_even ? "先手：" : "下手：";
    out += sente_name() + "\n";
    out += teai == teai_even ? "後手：" : "上手：";
    out += gote_name() + "\n";
    out += "手数----指手---------消費時間--\n";
    const kifu_node* start = kifu_start_node();
    kifu_write_comment_and_bookmark(out, start);
    // With no pool the start node is null and the text ends after the column heading.
    if (start && start->child) kifu_write_kif_moves(out, start->child, 1);
    return out;
}

std::string kifu_ki2_text() {
    std::string out;
    if (rotated_board) out += "盤面回転\n";
    kifu_write_header(out);
    if (teai != teai_even) {
        out += "手合割：";
        out += handicap_name(teai);
        out += "\n";
    }
    // Both lines are prepared first because their order depends on the diagram: gote stands above
    // it and sente below, but without one sente comes first. Unlike in KIF, an empty name drops
    // its line.
    std::string sente_line =
        std::string(teai == teai_even ? "先手：" : "下手：") + sente_name() + "\n";
    std::string gote_line =
        std::string(teai == teai_even ? "後手：" : "上手：") + gote_name() + "\n";
    if (custom_start_flag) {
        if (!gote_name().empty()) out += gote_line;
        kifu_write_diagram(out);
        if (!sente_name().empty()) out += sente_line;
    } else {
        if (!sente_name().empty()) out += sente_line;
        if (!gote_name().empty()) out += gote_line;
    }
    out += "\n";
    const kifu_node* start = kifu_start_node();
    kifu_write_comment_and_bookmark(out, start);
    if (start && start->child) kifu_write_ki2_moves(out, start->child, 1);
    return out;
}

std::string kifu_file_bytes(std::string_view text) {
    return codec::to_cp932(codec::lf_to_crlf(text));
}

std::string kifu_write_error;

namespace {
int write_file(const std::string& path, const std::string& text) {
    kifu_write_error.clear();
    if (!files::write_atomic(path, kifu_file_bytes(text), &kifu_write_error)) return 1;
    // Reached only after a successful write, so a failed save still counts as unsaved changes.
    kifu_modified_count = 0;
    return 0;
}
}  // namespace

int kifu_write_kif(const std::string& path) {
    return write_file(path, kifu_kif_text(path));
}

int kifu_write_ki2(const std::string& path) {
    return write_file(path, kifu_ki2_text());
}

}  // namespace quendo
