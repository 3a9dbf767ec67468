/*
 * Builds the status lines in layers: a head with the root move, then up to two following moves
 * from the best line, then the score in words and digits. The settings choose the marks and length
 * of the best line on screen, while the analysis text and the hint keep mark style 1. Nothing is
 * stored here, so the best-line row must be filled beforehand and the current board must still
 * stand before the root move.
 */
#include "search/thinking_text.h"

#include <cstdio>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "tsume/tsume_progress.h"

namespace quendo {

namespace {

constexpr std::string_view kBlank = "　";

// The side mark style of the screen texts: the gaiji marks when enabled, and the ▽ form
// when the low bit of the notation style asks for it.
int screen_mark_style() {
    // Gives 1 to 4: with gaiji on and an odd notation style 3 + 1 = 4, with gaiji off and an even
    // one 1.
    return (gaiji_display ? 3 : 1) + (notation_style & 1);
}

// The full-width blank takes several bytes, so it is compared and removed as a whole; the loop
// handles any mix of both blanks.
void trim_end(std::string& text) {
    for (;;) {
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        } else if (text.size() >= kBlank.size() &&
                   text.compare(text.size() - kBlank.size(), kBlank.size(), kBlank) == 0) {
            text.resize(text.size() - kBlank.size());
        } else {
            return;
        }
    }
}

int piece_on(int from) {
    return (from > 0 && from < board_bytes) ? ply_board[cur_ply][from] : 0;
}

// Entries 1 and 2 of the root best line, each with its side mark.
std::string following_moves(int mark_style) {
    std::string text;
    for (int i = 1; i <= 2; ++i) {
        const pv_move& e = pv_table[0][i];
        // An empty entry ends the line, so the second move never appears without the first.
        if (e.from == 0 || e.to == 0) break;
        text += side_mark(mark_style, (e.piece & 0x80) != 0);
        text += line_move_text(e.from, e.to, e.piece, pv_table[0][i - 1].to);
    }
    return text;
}

std::string head_text(const char* prefix, int from, int to) {
    std::string move = root_move_text(from, to, 1);
    trim_end(move);
    return prefix + move;
}

// The side comes from the piece still standing on the from square; after the move was made it
// would be read wrongly.
void append_evaluation(std::string& text, int from, int score) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %s(%d)",
                  evaluation_words(piece_on(from) & 0x80, score).c_str(), score);
    text += buffer;
}

}  // namespace

// The tests run downwards, so each needs only its lower bound. 1000 is already 優勢, but -1000 is
// still やや優勢 for the other side and -1001 is 優勢.
std::string evaluation_words(int side, int score) {
    const bool even = teai == teai_even;
    const char* mover = (side & 0x80) ? (even ? "先手" : "下手") : (even ? "後手" : "上手");
    const char* other = (side & 0x80) ? (even ? "後手" : "上手") : (even ? "先手" : "下手");
    if (score >= score_inf) return std::string(mover) + "の勝ち";
    if (score >= 1000) return std::string(mover) + "優勢";
    if (score >= 300) return std::string(mover) + "やや優勢";
    if (score >= -300) return "互角";
    if (score >= -1000) return std::string(other) + "やや優勢";
    if (score > -score_inf) return std::string(other) + "優勢";
    return std::string(other) + "の勝ち";
}

std::string best_line_text(int from, int to, int cut_if_single) {
    const pv_move& head = pv_table[0][0];
    // With another move at the head, the following entries would be replies to that move.
    if (head.from != from || head.to != to) return std::string();
    const std::string rest = following_moves(1);
    if (cut_if_single && rest.empty()) return std::string();
    return head_text("最善：", from, to) + rest;
}

void show_thinking_message() {
    platform::set_status_text("コンピュータが思考中です...");
}

void show_reading_move(int from, int to) {
    if (!thinking_display || ponder_search_silent()) return;
    std::string text = root_move_text(from, to, 0) + " を読んでいます...";
    // A pondered search that goes on after a hit shows one dot more than a search of its own.
    if (current_stop_consumer() == stop_consumer::ponder) text += ".";
    platform::set_status_left(text);
}

void show_best_line(int from, int to, int score) {
    if (!thinking_display || ponder_search_silent()) return;
    std::string text = head_text("最善：", from, to);
    // Level 1 shows the best move alone. The following entries are taken without comparing the
    // head, so the row must already hold this move's line.
    if (thinking_display >= 2) text += following_moves(screen_mark_style());
    if (evaluation_display) append_evaluation(text, from, score);
    platform::set_status_right(text);
}

void show_hint_line(int from, int to, int score) {
    // The hint ignores the display settings and shows a score only when the search produced one.
    std::string text = head_text("読み：", from, to) + following_moves(1);
    if (search_scored) append_evaluation(text, from, score);
    platform::set_status_right(text);
}

void clear_status_text() {
    platform::set_status_text("");
}

void show_cook_check_counts(int cooks, int non_unique, int order_swaps, int detours) {
    if (!thinking_display) return;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "余詰：%d 非限定：%d 手順前後：%d 迂回：%d", cooks,
                  non_unique, order_swaps, detours);
    platform::set_status_right(buffer);
}

}  // namespace quendo
