/*
 * Lays out a game record as lines of text on a print surface. The parts get the position d of
 * their first line by value and return a line count, from which print_record_listing works out
 * where the next part starts. Moves go through ListingWalk, which gathers a row of move texts,
 * draws it when it is full or a comment, a result or the end of the line of play interrupts it,
 * and calls itself for variations. Margin and line advance are read from print_layout, so that
 * must be set before anything here runs.
 */
#include "print/record_listing.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/codec.h"
#include "position/setup.h"
#include "position/types.h"
#include "print/print_layout.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// A move takes a column of 12 bytes (six full-width characters).
constexpr int column_bytes = 12;

int width_of(const std::string& text) {
    return static_cast<int>(codec::cp932_width(text));
}

// The format must take exactly one int; a result longer than 63 bytes is cut.
std::string format_number(const char* format, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, n);
    return buf;
}

void draw_line_text(platform::PrintSurface& surface, int d, const std::string& text) {
    // Nothing is drawn for an empty text, but callers still advance past its line, which is how
    // blank lines arise.
    if (text.empty()) return;
    select_print_font(surface);
    surface.draw_text(print_layout.left, d, text);
}

// The walk keeps the line being filled and the line it will be drawn on.
struct ListingWalk {
    platform::PrintSurface& surface;
    std::string text;
    // Width of the pending text in CP932 bytes, the unit of column_bytes, and not text.size().
    int bytes = 0;
    // The column the next move goes into, counted from 1; at 1 no move is pending.
    int column = 1;
    int d = 0;
    int count = 0;

    void next_line() {
        d += print_layout.line_advance;
        ++count;
    }
    // Draws the pending text on its line and starts an empty line in column 1.
    void flush() {
        draw_line_text(surface, d, text);
        next_line();
        text.clear();
        bytes = 0;
        column = 1;
    }
    void comment(const std::string& lines) {
        const int n = print_comment_lines(surface, d, lines);
        d += n * print_layout.line_advance;
        count += n;
    }

    void walk(const kifu_node* first, int m);
};

void ListingWalk::walk(const kifu_node* first, int m) {
    // The line of play first; its variations wait until its end line is drawn, and then
    // go from the deepest branch point back to the first.
    std::vector<std::pair<const kifu_node*, int>> line;
    const kifu_node* node = first;
    int n = m;
    while (node) {
        if (!node->is_result()) {
            const int start = column_bytes * (column - 1);
            if (bytes < start) {
                // Full-width spaces are two bytes wide, so the gap is rounded up. After a 7-byte
                // move, column 2 should start at 12: the gap of 5 takes 3 spaces and the move
                // starts at 13. A text already past the start gets no space.
                const int spaces = (start - bytes + 1) / 2;
                for (int i = 0; i < spaces; ++i) text += "　";
                bytes += 2 * spaces;
            }
            const std::string move = print_move_text(node);
            text += move;
            bytes += width_of(move);
            // With 6 moves per line the sixth raises column to 7, which draws the row and returns
            // to column 1.
            if (++column > ki2_moves_per_line) flush();
            if (print_comments && !node->comment.empty()) {
                // A comment interrupts a partly filled row. If the move just completed its row,
                // column is 1 again and a second flush would only add a blank line.
                if (column > 1) flush();
                comment(node->comment);
                text.clear();
                bytes = 0;
                column = 1;
            }
        } else if (column > 1) {
            // The result itself goes into the end line.
            flush();
        }
        // The move number is kept with the node, since the variations are headed with it after the
        // whole line has been walked.
        line.emplace_back(node, n);
        // Leaving the loop here keeps node on the last node and n at its number; the end line
        // needs both.
        if (!node->child) break;
        node = node->child;
        ++n;
    }
    // The end of the line of play: the pending moves, then the end line on the next line.
    flush();
    if (print_end_line(surface, n, d, node)) ++count;
    d += print_layout.line_advance;
    ++count;
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        // Only the next sibling is started here, because its own walk goes on to the sibling after
        // it. With a, b and c as alternatives at move 3, walking a starts b and walking b starts
        // c, each headed 変化：3手.
        const kifu_node* sibling = it->first->sibling;
        if (!sibling) continue;
        next_line();
        draw_line_text(surface, d, format_number("変化：%d手", it->second));
        next_line();
        // The nested walk shares d and count and so continues below the heading; it needs the
        // empty text and column 1 that the flush above left.
        walk(sibling, it->second);
    }
}

}  // namespace

std::string print_move_text(const kifu_node* node) {
    const bool marks_up_and_down = ki2_marks_setting == 2 || ki2_marks_setting == 4;
    int mark;
    if (gaiji_in_print)
        mark = marks_up_and_down ? 3 : 4;
    else
        mark = marks_up_and_down ? 1 : 2;
    // The setting picks both the mark and the writer. Setting 4 without gaiji gives mark 1 and,
    // not being below 4, the kif form whatever rule_check says; setting 2 gives the same mark but
    // uses the other writer when rule_check is on.
    if (ki2_marks_setting < 4 && rule_check) return move_text_of_node(0, mark, node, 0);
    return kif_move_text_of_node(0, mark, node, 0);
}

int print_comment_lines(platform::PrintSurface& surface, int d, const std::string& text) {
    int count = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Empty lines inside the text count, but a final line break opens no further line:
        // "a\n\nb" uses three lines and "a\n" one.
        const std::size_t end = rest.find('\n');
        draw_line_text(surface, d, std::string(rest.substr(0, end)));
        d += print_layout.line_advance;
        ++count;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return count;
}

int print_record_header(platform::PrintSurface& surface, int d) {
    struct Field {
        const char* label;
        int field;
        // Left out also when a user-defined key carries this label (and for 備考, 記事).
        bool hidden_by_user_key;
    };
    static constexpr Field kFields[] = {
        {"開始日時", hdr_start_time, false}, {"終了日時", hdr_end_time, false},
        {"持ち時間", hdr_time_limit, false}, {"表題", hdr_hyoudai, false},
        {"棋戦", hdr_kisen, false},          {"戦型", hdr_sengata, false},
        {"場所", hdr_place, false},          {"掲載", hdr_keisai, false},
        {"作品番号", hdr_work_number, true}, {"作品名", hdr_work_name, true},
        {"作者", hdr_author, true},          {"発表誌", hdr_magazine, true},
        {"発表年月", hdr_published, true},   {"出典", hdr_source, true},
        {"手数", hdr_length, true},          {"完全性", hdr_completeness, true},
        {"分類", hdr_category, true},        {"受賞", hdr_prize, true},
        {"備考", hdr_remarks, true},
    };
    int count = 0;
    auto line = [&](const std::string& text) {
        draw_line_text(surface, d, text);
        d += print_layout.line_advance;
        ++count;
    };
    for (const Field& f : kFields) {
        const std::string& value = kifu_header[static_cast<std::size_t>(f.field)];
        if (value.empty()) continue;
        if (f.hidden_by_user_key) {
            if (user_key_state(f.label) != 0) continue;
            if (f.field == hdr_remarks && user_key_state("記事") != 0) continue;
        }
        line(std::string(f.label) + "：" + value);
    }
    // The user fields must follow one another from hdr_user1 in the order of user_key_labels. One
    // is printed only if it has both a label and a value.
    for (int i = 0; i < 5; ++i) {
        const std::string& label = user_key_labels[static_cast<std::size_t>(i)];
        const std::string& value = kifu_header[static_cast<std::size_t>(hdr_user1 + i)];
        if (!label.empty() && !value.empty()) line(label + "：" + value);
    }
    return count;
}

// Here m is the number of the result node itself, so m - 1 moves were made on the board. A
// resignation at move 15 after a move by gote gives まで14手で後手の勝ち. An empty string means that there
// is no end line to draw.
std::string end_line_text(int m, const kifu_node* last) {
    if (m < 1 || !last || !last->is_result()) return std::string();
    const kifu_node* parent = kifu_parent(last);
    if (!parent) return std::string();
    // The side that made the last board move: the parent's moving piece, or at move 1 the
    // side that did not move first.
    const int last_mover =
        parent != kifu_start_node() ? owner_of(parent->piece) : opponent_of(kifu_side_of_move(1));
    std::string text = format_number("まで%d手で", m - 1);
    switch (last->to) {
        case kifu_resign:
        case kifu_time_loss:
            text += side_word(last_mover);
            text += "手の勝ち";
            break;
        case kifu_foul_win:
            // Unlike resignation and loss on time, this result gives the win to the side that did
            // not make the last move.
            text += side_word(opponent_of(last_mover));
            text += "手の反則勝ち";
            break;
        case kifu_interrupt:
            text += "中断";
            break;
        case kifu_jishogi:
            text += "持将棋";
            break;
        case kifu_mated:
            text += "詰み";
            break;
        case kifu_sennichite:
            text += "千日手";
            break;
        case kifu_no_mate:
            text += "不詰";
            break;
        // Other result codes keep just the opening words with the move count, so their end line is
        // still drawn.
        default:
            break;
    }
    return text;
}

int print_end_line(platform::PrintSurface& surface, int m, int d, const kifu_node* last) {
    const std::string text = end_line_text(m, last);
    if (text.empty()) return 0;
    draw_line_text(surface, d, text);
    return 1;
}

int print_move_lines(platform::PrintSurface& surface, const kifu_node* node, int m, int d) {
    // The values follow the order of the fields: surface, text, bytes, column, d and count.
    ListingWalk walk{surface, {}, 0, 1, d, 0};
    walk.walk(node, m);
    return walk.count;
}

int print_record_listing(platform::PrintSurface& surface, int d, bool with_header) {
    int count = 0;
    // Count and position move together, so that each part starts right below the one before it.
    auto advance = [&](int lines) {
        count += lines;
        d += lines * print_layout.line_advance;
    };
    auto line = [&](const std::string& text) {
        draw_line_text(surface, d, text);
        advance(1);
    };
    if (with_header) advance(print_record_header(surface, d));
    if (teai != teai_even) line("手合割：" + std::string(handicap_name(teai)));
    if (with_header) {
        const std::string& sente_name = player_names[1];
        const std::string& gote_name = player_names[0];
        if (!sente_name.empty()) line((teai == teai_even ? "先手：" : "下手：") + sente_name);
        if (!gote_name.empty()) line((teai == teai_even ? "後手：" : "上手：") + gote_name);
    }
    // A blank line comes before the start comment and the moves, even if nothing was printed
    // above.
    advance(1);
    const kifu_node* start = kifu_start_node();
    if (!start) return count;
    if (print_comments && !start->comment.empty())
        advance(print_comment_lines(surface, d, start->comment));
    // The start node carries no move, so the numbering begins with its child as move 1.
    if (start->child) count += print_move_lines(surface, start->child, 1, d);
    return count;
}

}  // namespace quendo
