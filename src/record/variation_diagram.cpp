/*
 * Writes the moves after the current position as a text tree and puts it on the clipboard.
 * copy_variation_diagram gets the heading, board, comment and tree from variation_diagram_text.
 * variation_diagram_branch goes down into the first child before it turns to the next sibling, so
 * a line of play is finished before its alternatives. VariationDiagramState carries the column
 * from move to move and must be brought up to date with each text appended.
 */
#include "record/variation_diagram.h"

#include <algorithm>
#include <cstdio>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "record/clipboard_export.h"
#include "record/diagram.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"

namespace quendo {

namespace {

constexpr std::size_t variation_block = 1048576;
// Spaces and dashes of one lead-in stop here, whatever the depth and width.
constexpr int lead_in_max = 16383;

// A negative count gives an empty string, which the dashes rely on when a move text has run past
// its column.
std::string repeat(char c, int n) {
    n = std::clamp(n, 0, lead_in_max);
    return std::string(static_cast<std::size_t>(n), c);
}

// The column after text was appended: bytes since its last line end.
void advance_column(VariationDiagramState& state, std::string_view added) {
    std::size_t nl = added.rfind('\n');
    if (nl == std::string_view::npos)
        state.column += static_cast<int>(codec::cp932_width(added));
    else
        state.column = static_cast<int>(codec::cp932_width(added.substr(nl + 1)));
}

}  // namespace

std::string variation_move_text(const kifu_node* node, const VariationDiagramState& state) {
    if (!node) return std::string();
    const bool odd = (notation_style & 1) != 0;
    int mark = 0;
    if (!node->is_result()) mark = gaiji_in_display ? (odd ? 4 : 3) : (odd ? 2 : 1);
    const int style = state.half_width ? 4 : 0;
    if (notation_style > 1) return move_text_of_node(style, mark, node, 0);
    return kif_move_text_of_node(style, mark, node, 0);
}

// A call ends its line at a leaf or at the depth limit and leaves column 0. That zero makes the
// next sibling start a new line, while a nonzero column makes a child go on in its parent's line.
void variation_diagram_branch(const kifu_node* node, std::string& text, int depth, int limit,
                              VariationDiagramState& state) {
    if (!node || depth >= limit) {
        text += "\r\n";
        state.column = 0;
        return;
    }
    const int w = state.width;
    int k = 1;
    for (const kifu_node* x = node; x; x = x->sibling, ++k) {
        if (depth == 0) platform::set_status_text("変化図出力中... " + std::to_string(k));
        std::string lead;
        // At width 10 an alternative at depth 2 gets 19 spaces and "|", then 19 spaces and "+".
        // Its move starts at column 20, where the dashes bring a continued line too.
        const int c = state.column;
        if (c == 0 && depth == 0) {
            // An empty line before each alternative at the top level.
            lead = "\r\n";
        } else if (c == 0) {
            // An alternative below the top level starts a new line under its parent's column.
            lead = repeat(' ', w * depth - 1) + "|\r\n" + repeat(' ', w * depth - 1) + "+";
        } else {
            // The move continues its parent's line.
            lead = repeat('-', w * depth - c);
        }
        text += lead;
        advance_column(state, lead);
        // A result has no side mark, so one space is put before it after "+" or a line end.
        if (x->is_result() && !lead.empty() && lead.back() != '-') {
            text += ' ';
            ++state.column;
        }
        std::string move = variation_move_text(x, state);
        text += move;
        // Widths are CP932 bytes, so a kanji counts as two columns whatever its length in the
        // string.
        state.column += static_cast<int>(codec::cp932_width(move));
        variation_diagram_branch(x->child, text, depth + 1, limit, state);
        // A huge tree stops growing once the clipboard block is full.
        if (text.size() >= variation_block) return;
    }
}

std::string variation_diagram_text() {
    const VariationDiagramSettings& s = variation_diagram_settings;
    VariationDiagramState state;
    state.half_width = s.move_form == 1 ? 1 : 0;
    state.width = std::max(1, state.half_width ? s.half_width_column : s.full_width_column);
    std::string text = "Quendo V7.00 棋譜変化図\r\n";
    text += "日時：" + date_stamp_text + " " + time_stamp_text + "\r\n";
    text += "棋譜：" + record_file_path + "\r\n\r\n";
    clip_diagram_board_single_byte(text);
    text += "\r\n";
    if (cur_move_no != 0) {
        const bool sente_moved = kifu_side_of_move(cur_move_no) == 0x80;
        const char* mark = sente_moved ? "▲" : ((notation_style & 1) ? "▽" : "△");
        char head[64];
        std::snprintf(head, sizeof head, "第%d手、", cur_move_no);
        text += head;
        text += mark;
        text += move_text_at(2, 0, cur_move_no, 0);
        text += "まで\r\n\r\n";
    }
    if (const std::string* comment = kifu_comment_at(cur_move_no); comment && !comment->empty()) {
        clip_comment_lines(text, *comment);
        text += "\r\n";
    }
    state.column = 0;
    // The current move itself is not drawn, only what follows it. Without a successor the tree is
    // a bare line end.
    variation_diagram_branch(kifu_current ? kifu_current->child : nullptr, text, 0,
                             std::max(1, s.depth_limit), state);
    return text;
}

int copy_variation_diagram() {
    std::string text = variation_diagram_text();
    // The limit is measured in CP932 bytes; a text of variation_block or more is cut to one byte
    // less.
    if (!platform::set_clipboard_text(codec::cp932_width(text) < variation_block
                                          ? text
                                          : codec::cp932_truncate(text, variation_block - 1))) {
        platform::show_error("クリップボードが使用できません。");
        return -2;
    }
    platform::set_status_text("クリップボードへ棋譜の変化図を出力しました。");
    platform::play_warning_beep();
    return 0;
}

}  // namespace quendo
