/*
 * Renders a book subtree as a fixed-pitch text diagram, depth first. The entry function writes the
 * header, copies ply 0 to ply 1 and starts the recursive writer there; the writer makes each
 * playable book move, descends and takes the move back. The first child continues its parent's
 * line, while a later sibling finds the line already ended below it and starts a new one under a
 * connector. The text, the current column and the abort flag travel in one state object shared by
 * all depths.
 */
#include "book/book_tree_text.h"

#include "book/book_engine.h"
#include "book/book_walk.h"
#include "platform/codec.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "record/clipboard_export.h"
#include "record/diagram.h"
#include "record/file_commands_stamps.h"
#include "record/notation.h"
#include "settings/settings.h"

namespace quendo {

book_tree_options_t book_tree_options;

namespace {

const char* const eval_suffix[book_eval_count] = {"",     " =",   " ∞",  " +/=", " =/+",
                                                  " +/-", " -/+", " +-", " -+"};

void end_line(book_tree_state& s) {
    s.text += "\r\n";
    s.column = 0;
}

// The column advances by the CP932 width, not by the string's own length, so that the dashes and
// spaces line up.
void append(book_tree_state& s, const std::string& piece) {
    s.text += piece;
    s.column += codec::cp932_width(piece);
}

// The lead of an item: a new line starts under a "|" connector with "+" before the move; a
// move that continues its parent's line is joined to it by dashes.
void write_prefix(book_tree_state& s, int depth) {
    // Depth d starts at column d * width. With width 10, a new line at depth 2 gets 19 spaces and
    // "|", then 19 spaces and "+", so the move begins at column 20; a first move 8 columns wide is
    // followed by 2 dashes before depth 1. The subtractions of 1 need a width of at least 1.
    const std::size_t arrival = s.column;
    const std::size_t at = static_cast<std::size_t>(depth) * static_cast<std::size_t>(s.width);
    if (arrival == 0) {
        if (depth == 0) {
            s.text += "\r\n";
        } else {
            s.text += std::string(at - 1, ' ') + "|\r\n";
        }
        s.column = 0;
    }
    // True at depth 0, and also when the parent's text has filled its column; the move then
    // follows with no dash.
    if (s.column >= at) return;
    if (arrival == 0)
        append(s, std::string(at - 1, ' ') + "+");
    else
        append(s, std::string(at - s.column, '-'));
}

std::string mark_suffix(int mark) {
    if (mark == book_dubious) return "?";
    if (mark == book_bad) return "??";
    return "";
}

}  // namespace

int book_tree_write(book_tree_state& s, const book_node* node, int side, int depth, int max_depth) {
    if (depth >= max_depth) {
        end_line(s);
        return 0;
    }
    // The abort flag latches, so every level above unwinds without polling again. The result is 0:
    // an aborted diagram isn't reported as too large.
    if (s.aborted || (book_engine_hooks.poll_abort && book_engine_hooks.poll_abort())) {
        s.aborted = true;
        end_line(s);
        return 0;
    }
    if (s.text.size() >= s.limit) return -1;
    bool any = false;
    for (int i = 0; i < book_entries; ++i) {
        const book_node* child = book_child(node, i);
        if (!child || !book_is_move_to(node->moves[i].to)) continue;
        refresh_cur_pointers();
        const int from = book_entry_from(node->moves[i], side);
        const int to = node->moves[i].to;
        if (!book_move_makeable(from, to, side)) continue;
        any = true;
        if (depth == 0)
            platform::set_status_text("定跡樹状図出力中... " + std::to_string(i + 1) + " / 16");
        // Both squares are read before the move is made, because taking it back needs their old
        // contents.
        const int piece = cur_board[from];
        const int captured = cur_board[target_of(to)];
        // The parent's destination, or 0 at the root; the bounds keep the index within the 100
        // entries.
        const int previous = depth > 0 && depth <= 100 ? s.targets[depth - 1] : 0;
        if (depth < 100) s.targets[depth] = target_of(to);
        write_prefix(s, depth);
        std::string item = move_text(from, to, piece, kifu_ki2_flags(from, to), previous, s.style,
                                     ki2_mark_style_clip(), 0, 0);
        item += mark_suffix(book_mark_of(node, i));
        item += eval_suffix[child->eval < book_eval_count ? child->eval : 0];
        append(s, item);
        make_move(move_word(from, to));
        const int r = book_tree_write(s, child, opponent_of(side), depth + 1, max_depth);
        // Taken back before the result is looked at, so that a stop at the limit or by abort also
        // restores the position.
        unmake_move(from, to, piece, captured);
        refresh_cur_pointers();
        if (r < 0) return -1;
        if (s.aborted) return 0;
    }
    // A node without a playable move is a leaf and ends its line; otherwise the recursion below
    // has already ended it.
    if (!any) end_line(s);
    return 0;
}

std::string book_tree_text(const book_node* node, const book_tree_options_t& options,
                           std::string* error_out) {
    book_tree_state s;
    s.text = "Quendo V7.00 定跡樹状図\r\n";
    s.text += "日時：" + date_stamp_text + " " + time_stamp_text + "\r\n";
    s.text += "ファイル：" + book_edit_path + "\r\n";
    const int saved_ply = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    clip_diagram_board_single_byte(s.text);
    s.text += "\r\n";
    if (cur_move_no > 0) {
        // The side to move didn't play the last move, so gote to move means a sente mark.
        const char* mark = teban == gote ? "▲" : (notation_style % 2 ? "▽" : "△");
        s.text += "第" + std::to_string(cur_move_no) + "手、" + mark +
                  move_text_at(2, 0, cur_move_no, 0) + "まで\r\n";
    }
    s.text += "\r\n";
    s.width = options.format == 0 ? options.zen_width : options.han_width;
    if (s.width < 1) s.width = 1;
    s.style = options.format == 0 ? 1 : 3;
    const zobrist_words key = zobrist_key;
    copy_ply(0, 1);
    cur_ply = 1;
    refresh_cur_pointers();
    // A null node leaves just header and legend. At the limit the text written so far is kept, and
    // the legend still follows.
    if (node && book_tree_write(s, node, teban, 0, options.depth) < 0 && error_out)
        *error_out = "変化が膨大で、全データを出力できません。";
    zobrist_key = key;
    cur_ply = saved_ply;
    refresh_cur_pointers();
    s.text +=
        "\r\n形勢記号：\r\n"
        "+-  先手（下手）必勝      -+  後手（上手）必勝\r\n"
        "+/- 先手（下手）優勢      -/+ 後手（上手）優勢\r\n"
        "+/= 先手（下手）やや有利  =/+ 後手（上手）やや有利\r\n"
        "=   互角                  ∞  形勢不明\r\n"
        "\r\n"
        "指し手記号：\r\n悪手：??   疑問手：?\r\n";
    return s.text;
}

}  // namespace quendo
