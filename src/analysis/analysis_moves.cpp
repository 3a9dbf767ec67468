// The per-move parts of the analysis: the book's verdict, the mate checks and the engine's
// value comparison with the position before.
#include <cstdio>
#include <cstdlib>

#include "analysis/analysis.h"
#include "book/book_engine.h"
#include "book/book_graph.h"
#include "book/book_store.h"
#include "platform/codec.h"
#include "platform/platform.h"
#include "position/setup.h"
#include "position/types.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "search/think.h"
#include "settings/settings.h"

namespace quendo {

// Judges one position of the record at a time and reports what the move played there, or the one
// before it, gave away. analyze_move tries the book, then the mate solver, then the engine, and
// the first part that settles the position ends it. Each position's value, best move and mark go
// into analysis_table under its move number, and the checks at position n read entry n - 1, so
// positions have to be visited in ascending order. analysis_best_text and analysis_line_text carry
// the previous position's answer to the next call. A -1 from a finding's dialog passes up through
// every part and stops the run.
std::array<analysis_entry, analysis_table_size> analysis_table;
std::string analysis_best_text;
std::string analysis_line_text;
int analysis_first_move = 0;
int book_miss_count = 0;
std::function<analysis_think_answer(int, int)> analysis_engine_hook;
std::function<analysis_mate_answer(int, int, move_pair)> analysis_mate_hook;
analysis_hooks_t analysis_hooks;

namespace {

// A number outside the table gets a freshly cleared spare entry, so at n = 0 a look at n - 1 finds
// an unscored position without a mark or best move. The spare is shared: whatever is written to it
// is lost at the next out-of-range call.
analysis_entry& entry_at(int n) {
    static analysis_entry spare;
    if (n < 0 || n >= analysis_table_size) {
        spare = {};
        return spare;
    }
    return analysis_table[static_cast<std::size_t>(n)];
}

// Yields 1 to 4: the gaiji setting picks the pair 1/2 or 3/4, and an odd notation_style the second
// of the pair. With gaiji on and notation_style 1 the result is 4.
int mark_style() {
    int style = gaiji_display ? 3 : 1;
    if (notation_style & 1) ++style;
    return style;
}

// The pattern must hold exactly the conversions its overload passes, here a single %s. Text beyond
// 1023 bytes is cut off.
std::string format(const char* pattern, const std::string& a) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, pattern, a.c_str());
    return buf;
}
std::string format(const char* pattern, const std::string& a, const std::string& b) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, pattern, a.c_str(), b.c_str());
    return buf;
}
std::string format(const char* pattern, int n, const std::string& a, const std::string& b) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, pattern, n, a.c_str(), b.c_str());
    return buf;
}

// The side setting names the side that made the move a finding is about.
bool mover_selected(int side_setting, int mover) {
    if (side_setting == 0) return true;
    return side_setting == 1 ? mover == sente : mover == gote;
}

// The four steps of every finding: the report line, the comment, the beep and the dialog.
int report_finding(analysis_report& report, const std::string& line, int comment_move,
                   const std::string& dialog_text) {
    // The report line and the comment are written before the dialog can answer, so a finding at
    // which the user stops is still kept.
    report.add_line(line);
    add_analysis_comment(comment_move, line);
    return show_analysis_finding(dialog_text);
}

// The record code of move n as the record holds it (0 when there is no board move).
int record_code_at(int n) {
    // The node's own from and to are used, not kifu_move_at, because they are in the record form
    // that best_move is stored in; the two codes can then be compared directly.
    const kifu_node* node = kifu_node_at(n);
    if (!node || node == kifu_start_node() || node->is_result()) return 0;
    return node->from | node->to << 8;
}

}  // namespace

// A hand slot's number means something only on the board it was taken from, so a drop is coded by
// its piece instead: a sente piece of kind 3 gives from 0x93, a gote one 0x83. The piece is read
// from ply 0, so the call must come while ply 0 still holds the position before the move.
int record_move_code(int from, int to) {
    if (is_hand_slot(from)) {
        const int piece = ply_board[0][from];
        from = 0x80 + kind_of(piece) + ((piece & sente) ? 0x10 : 0);
    }
    return (from & 0xFF) | (to & 0xFF) << 8;
}

std::string analysis_move_text(int from, int to) {
    const int style = mark_style();
    if (notation_style <= 1) return kif_move_text_on_board(style, from, to, 10);
    return move_text_on_board(1, style, from, to, 0);
}

std::string analysis_prev_move_text(int move_number) {
    const int style = mark_style();
    if (notation_style <= 1) return kif_move_text_at(1, style, move_number, 10);
    return move_text_at(1, style, move_number, 0);
}

// The margin widens as the game gets more one-sided. At level 30 a score of 150 needs a change of
// 170, 200 to 1000 on either side needs 270, and anything beyond 1000 needs 470.
int analysis_threshold(int s, int level) {
    if (s > -200 && s < 200) return 200 - level;
    if (s < -1000 || s > 1000) return 500 - level;
    return 300 - level;
}

bool analysis_same_move(move_pair a, move_pair b) {
    if (a.to != b.to) return false;
    if (a.from == b.from) return true;
    // Equal pieces in hand can lie in different slots, so two drops to the same square count as
    // one move when the slots hold the same piece code.
    return is_hand_slot(a.from) && is_hand_slot(b.from) &&
           ply_board[0][a.from] == ply_board[0][b.from];
}

int show_analysis_finding(const std::string& dialog_text) {
    // The beep sounds even when the run is set not to stop at findings.
    platform::play_warning_beep();
    if (!analyze_settings.stop_at_finding) return 0;
    if (analysis_hooks.finding_dialog) return analysis_hooks.finding_dialog(dialog_text);
    // Without a dialog hook only a scripted answer of 2, cancel, stops the run; another answer or
    // none lets it go on.
    const auto scripted = platform::scripted_dialog("CAnalyzeResultDlg");
    return scripted && *scripted == 2 ? -1 : 0;
}

void add_analysis_comment(int move_number, const std::string& text) {
    if (!analyze_settings.write_to_record) return;
    kifu_add_comment(move_number, codec::cp932_truncate(text, 511));
    if (analysis_hooks.record_changed) analysis_hooks.record_changed();
}

int analyze_move(analysis_report& report, int side_setting, int items, int engine_seconds,
                 int mate_seconds) {
    const int n = cur_move_no;
    const kifu_node* node = kifu_node_at(n + 1);
    // The start node is no move, so it is treated like a missing one. The header then says なし, and
    // the enabled mate and engine parts still run on the position.
    if (node == kifu_start_node()) node = nullptr;
    // A result entry such as a resignation is not a move to judge, so the position is left without
    // any check.
    if (node && node->is_result()) return 0;
    move_pair played;
    std::string text = "なし";
    if (node) {
        const int word = kifu_move_at(n + 1);
        played.from = static_cast<std::uint8_t>(move_from(word));
        played.to = static_cast<std::uint8_t>(move_to(word));
        text = analysis_move_text(played.from, played.to);
    }
    char buf[512];
    std::snprintf(buf, sizeof buf, "第%d手、%s：", n + 1, text.c_str());
    const std::string header = buf;

    if ((items & 1) && teai < teai_other) {
        const int r = analyze_book_move(report, header, side_setting);
        // Any positive book answer settles the position, so neither the mate search nor the engine
        // runs for it; only 0 hands it on.
        if (r != 0) return r < 0 ? -1 : 0;
    }
    if (items & 2) {
        const int r =
            analyze_mate(report, header, played.from, played.to, mate_seconds, side_setting);
        if (r == -1) return -1;
        // A mate for the side to move leaves nothing for the engine to compare, so its thinking
        // time is saved.
        if (r > 0) return 0;
    }
    if (items & 4)
        return analyze_engine(report, header, played.from, played.to, engine_seconds, side_setting);
    return 0;
}

int analyze_book_move(analysis_report& report, const std::string& header, int side_setting) {
    const int n = cur_move_no;
    analysis_entry& here = entry_at(n);
    here.mark = mark_none;
    // The count is of misses in a row, since a hit sets it back to 0. The eleventh miss brings it
    // to 11, and from then on this function no longer looks the position up, nor can it reset the
    // count itself.
    if (book_miss_count > 10) return 0;
    book_node* node = book_store.ref_count > 0 ? book_engine_node_or_search() : nullptr;
    if (!node) {
        ++book_miss_count;
        return 0;
    }
    book_miss_count = 0;
    const kifu_node* next = kifu_node_at(n + 1);
    if (!next || next == kifu_start_node()) return 0;
    const int played = kifu_move_at(n + 1);
    const int side = teban;

    int goods = 0;
    int good_index = -1;
    int played_index = -1;
    for (int i = 0; i < book_entries; ++i) {
        if (!book_child(node, i) || !book_is_move_to(node->moves[i].to)) continue;
        // goods counts every good move but good_index keeps the first. With good marks at entries
        // 2 and 5, goods is 2 and the text names entry 2 followed by 等.
        if (book_mark_of(node, i) == book_good && goods++ == 0) good_index = i;
        if (played_index < 0 && book_entry_matches(*node, i, played, side)) played_index = i;
    }
    std::string good_text;
    int good_code = 0;
    if (good_index >= 0) {
        const book_move& g = node->moves[good_index];
        const int from = book_move_from(side, g);
        good_text = analysis_move_text(from, g.to);
        good_code = record_move_code(from, g.to);
    }
    const bool selected = mover_selected(side_setting, side);

    if (played_index >= 0) {
        const int mark = book_mark_of(node, played_index);
        // A book move with neither mark is accepted as handled, without a finding and without a
        // score in the entry.
        if (mark != book_bad && mark != book_dubious) return 1;
        const bool bad = mark == book_bad;
        // The mark is set even when this side's findings are not wanted, because the next position
        // reads it to report a missed refutation by the other side.
        here.mark = bad ? mark_bad_book_move : mark_dubious_book_move;
        if (selected) {
            const char* verdict =
                bad ? "定跡では、悪手となっています。" : "定跡では、疑問手となっています。";
            std::string suffix;
            if (goods == 1) suffix = format("好手としては、%sがあります。", good_text);
            if (goods > 1) suffix = format("好手としては、%s等があります。", good_text);
            const std::string line = header + verdict + suffix;
            const std::string dialog = header + "\r\n　" + verdict + suffix;
            if (report_finding(report, line, n + 1, dialog) < 0) return -1;
        }
        return bad ? 2 : 3;
    }

    // The played move is not in the book: first a bad move just before that the book
    // refutes, then the position's value from the book, then the missing move itself.
    if (selected && n > 0 && entry_at(n - 1).mark == mark_bad_book_move && goods > 0) {
        const std::string previous = analysis_prev_move_text(n);
        const char* pattern =
            "定跡では、直前の悪手（%s）をとがめる手として、%sが登録されています。";
        const std::string finding = format(pattern, previous, good_text);
        if (report_finding(report, header + finding, n, header + "\r\n　" + finding) < 0) return -1;
    }
    here.kind = kind_scored_from_book;
    // A stored value of 0 counts as not set, and the value is then inherited through the graph.
    const int eval = node->eval != 0 ? node->eval : book_inherit_eval(node);
    here.score = static_cast<std::int16_t>(book_eval_value(side, eval));
    // Without a good move this is 0, which is_board_record_move rejects, so the next position will
    // not claim that a better move was expected here.
    here.best_move = static_cast<std::uint16_t>(good_code);
    analysis_best_text = good_text;
    analysis_line_text.clear();
    if (goods > 0 && analyze_settings.report_missing_book && selected) {
        const std::string finding = format(
            goods == 1
                ? "定跡に登録されていない手です。定跡では好手として、%sが登録されています。"
                : "定跡に登録されていない手です。定跡では好手として、%s等が登録されています。",
            good_text);
        if (report_finding(report, header + finding, n + 1, header + "\r\n　" + finding) < 0)
            return -1;
    }
    return 1;
}

int analyze_mate(analysis_report& report, const std::string& header, int played_from, int played_to,
                 int mate_seconds, int side_setting) {
    const int n = cur_move_no;
    const int side = teban;
    move_pair played{static_cast<std::uint8_t>(played_from), static_cast<std::uint8_t>(played_to)};
    const analysis_mate_answer a = analysis_mate_hook
                                       ? analysis_mate_hook(side, mate_seconds, played)
                                       : analysis_mate_search(side, mate_seconds, played);
    const int d = a.long_result;
    // Both 0, no mate found, and -1, stopped, return here before the entry is touched.
    if (d <= 0) return d;

    analysis_entry& here = entry_at(n);
    here.kind = kind_scored;
    here.score = static_cast<std::int16_t>(side == sente ? score_inf : -score_inf);
    here.mark = mark_has_mate;

    // The move before walked into this mate when the position before it was not lost for
    // its mover and a different move was expected there.
    const analysis_entry& before = entry_at(n - 1);
    const int previous_mover = opponent_of(side);
    // Table scores are from sente's view; the sign is turned so that -score_inf means the previous
    // mover was already being mated and had nothing left to lose.
    const int before_score = previous_mover == sente ? before.score : -before.score;
    const int move_n = record_code_at(n);
    // All conditions must hold: an earlier position of this run, a score for it, no such finding
    // already made there by the engine's single-evasion case, a position not yet lost, and a known
    // best move other than the one played.
    if (n > analysis_first_move && before.kind != kind_not_scored &&
        before.mark != mark_walked_into_mate && before_score > -score_inf &&
        is_board_record_move(before.best_move) && before.best_move != move_n) {
        here.mark = mark_walked_into_mate;
        if (mover_selected(side_setting, previous_mover)) {
            const std::string move_text = analysis_prev_move_text(n);
            // analysis_best_text still holds the previous position's best move here; it is
            // overwritten with the mating move only further down, so this finding has to be built
            // first.
            const std::string line = format("第%d手、%s：頓死、%sで詰みませんでした。", n,
                                            move_text, analysis_best_text);
            const std::string dialog = format("第%d手、%s：頓死\r\n　%sで詰みませんでした。", n,
                                              move_text, analysis_best_text);
            if (report_finding(report, line, n, dialog) < 0) return -1;
        }
    }

    here.best_move = static_cast<std::uint16_t>(record_move_code(a.mate_move.from, a.mate_move.to));
    const std::string mate_text = analysis_move_text(a.mate_move.from, a.mate_move.to);
    analysis_best_text = mate_text;
    analysis_line_text.clear();
    if (analysis_same_move(played, a.mate_move)) return d;
    // The entry already holds the mate and its best move at this point; only whether the played
    // move mates as well was left open by the stopped search.
    if (a.played_mates < 0) return -1;
    if (a.played_mates > 0) return d;

    // Replaces mark_has_mate, or mark_walked_into_mate if the move before blundered too. The
    // engine part at the next position skips its value comparison when it sees this mark.
    here.mark = mark_missed_mate;
    if (mover_selected(side_setting, side)) {
        char length[64];
        // The shortest search's length is exact. Without one, only the long search's d is known,
        // so the text says 以内, within d plies.
        if (a.short_result > 0)
            std::snprintf(length, sizeof length, "（%d手）。", a.short_result);
        else
            std::snprintf(length, sizeof length, "（%d手以内）。", d);
        const std::string line = header + mate_text + "で詰みです" + length + "\n";
        const std::string dialog = header + "\r\n　" + mate_text + "で詰みです" + length;
        if (report_finding(report, line, n + 1, dialog) < 0) return -1;
    }
    return d;
}

namespace {

// The engine's line comes with the label of the status bar ("最善：▲２六歩…"); the report
// writes it behind its own label "読み：".
std::string reading_line(const std::string& line) {
    static const std::string label = "最善：";
    return line.rfind(label, 0) == 0 ? line.substr(label.size()) : line;
}

}  // namespace

int analyze_engine(analysis_report& report, const std::string& header, int played_from,
                   int played_to, int engine_seconds, int side_setting) {
    const int n = cur_move_no;
    const int side = teban;
    const analysis_think_answer a = analysis_engine_hook
                                        ? analysis_engine_hook(side, engine_seconds)
                                        : analysis_think(side, engine_seconds);
    // Both texts are copied before this position's answer replaces them, as the value-loss finding
    // quotes the move and line that were best one position earlier.
    const std::string previous_best = analysis_best_text;
    const std::string previous_line = analysis_line_text;
    const move_pair r = a.move;

    analysis_entry& here = entry_at(n);
    analysis_line_text = reading_line(a.line);
    here.best_move = static_cast<std::uint16_t>(record_move_code(r.from, r.to));
    const std::string best_text = analysis_move_text(r.from, r.to);
    analysis_best_text = best_text;

    if (a.score_valid) {
        // The engine scores for the mover and the table holds sente's view: a 300 for gote to move
        // is stored as -300.
        const int s = side == sente ? a.score : -a.score;
        here.kind = kind_scored;
        here.score = static_cast<std::int16_t>(s);
        // The first position of the run has no predecessor to be measured against; its entry only
        // serves as the base for the next one.
        if (n <= analysis_first_move) return 0;
        const int v = analysis_threshold(s, analyze_settings.detection_level);
        const analysis_entry& before = entry_at(n - 1);
        if (n > 0 && before.kind != kind_not_scored && before.mark != mark_has_mate &&
            before.mark != mark_missed_mate && before.mark != mark_missed_brinkmate) {
            const int change = s - before.score;
            // The side now to move profits from the other's mistake, so a rise counts with sente
            // to move and a fall with gote. At level 30, going from -50 to 150 with sente to move
            // is a change of 200 against a threshold of 170, and gote's last move is reported.
            const bool lost = side == sente ? change >= v : change <= -v;
            const int previous_mover = opponent_of(side);
            // Nothing is reported once the side to move stands at 2000 or more, nor when the
            // played move was the expected one and merely the evaluation shifted.
            if (lost && a.score < 2000 && mover_selected(side_setting, previous_mover) &&
                is_board_record_move(before.best_move) && before.best_move != record_code_at(n)) {
                const bool clear = std::abs(change) >= 800;
                const std::string move_text = analysis_prev_move_text(n);
                const char* verdict =
                    clear ? "が良かったと思われます。" : "が良かったかも知れません。";
                char head[512];
                std::snprintf(head, sizeof head, "第%d手、%s：", n, move_text.c_str());
                std::string line = head + previous_best + verdict;
                std::string dialog = std::string(head) + "\r\n　" + previous_best + verdict;
                // The line is empty when the previous position was valued from the book, which
                // clears it, or when the engine gave none.
                if (!previous_line.empty()) {
                    line += "\n　読み：" + previous_line;
                    dialog += "\r\n　読み：" + previous_line;
                }
                if (report_finding(report, line, n, dialog) < 0) return -1;
            }
        }
    }

    move_pair played{static_cast<std::uint8_t>(played_from), static_cast<std::uint8_t>(played_to)};
    // Up to here the findings concern move n; the status cases concern the move played from this
    // position, so their comments go to move n + 1.
    switch (a.status) {
        case think_interrupted:
            return -1;
        case think_brinkmate:
            if (analysis_same_move(r, played)) return 0;
            here.mark = mark_missed_brinkmate;
            if (mover_selected(side_setting, side)) {
                const std::string line = header + best_text + "で必至です。\n";
                const std::string dialog = header + "\r\n　" + best_text + "で必至です。";
                if (report_finding(report, line, n + 1, dialog) < 0) return -1;
            }
            return 0;
        case think_single_evasion:
            if (analysis_same_move(r, played)) return 0;
            // Set on the position before the losing move, so that analyze_mate, finding the mate
            // one position later, does not report the same blunder again.
            here.mark = mark_walked_into_mate;
            if (mover_selected(side_setting, side)) {
                const std::string line = header + "頓死、" + best_text + "で詰みませんでした。\n";
                const std::string dialog =
                    header + "頓死\r\n　" + best_text + "で詰みませんでした。";
                if (report_finding(report, line, n + 1, dialog) < 0) return -1;
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace quendo
