/*
 * Turns a solver's result and a few facts about the game into the Japanese text, box kind, beep
 * and voice for the user. Known codes are matched first; what is left is split by sign, a positive
 * result being a mate length. Nothing is shown or remembered here: the message functions fill a
 * MateMessage and return it, and the caller acts on its fields. The remaining functions build the
 * no-mate comment and check or read dialog input.
 */
#include "tsume/mate_messages.h"

#include <cstdio>

#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

// The pattern must hold two int conversions, minutes and then seconds in the calls below. A longer
// text is cut to 255 bytes and still terminated.
std::string format(const char* pattern, int a, int b) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

MateMessage box(MateMessage::Box kind, std::string text) {
    MateMessage m;
    m.box = kind;
    m.text = std::move(text);
    return m;
}

// No king to mate: with the side to move attacking, the opponent's king is named (and how
// to mate the other king); checking one's own king names the side to move's.
std::string missing_king_text(const MateOutcome& o) {
    // Handicap games call the sides 上手 and 下手 instead of 後手 and 先手, so each case needs two texts.
    if (o.for_side_to_move) {
        if (o.sente_to_move)
            return o.handicap ? "相手玉（上手玉）がありません。" : "相手玉（後手玉）がありません。";
        return o.handicap
                   ? "相手玉（下手玉）がありません。"
                   : "相手玉（先手玉）がありません。\n後手玉を詰ます場合は、先手番にして下さい。";
    }
    if (o.sente_to_move) return o.handicap ? "下手玉がありません。" : "先手玉がありません。";
    return o.handicap ? "上手玉がありません。" : "後手玉がありません。";
}

// With an author and at least one move played, the total from the start is added: a mate in 7
// after move 4 reads 計11手.
std::string mate_text(const MateOutcome& o) {
    const int n = o.result;
    // 125 seconds becomes 2 and 5, printed as 2:05.
    const int minutes = o.seconds / 60;
    const int seconds = o.seconds % 60;
    char buffer[512];
    if (!o.for_side_to_move)
        std::snprintf(buffer, sizeof buffer, "%d手で詰みます(%s、%d:%02d)。", n,
                      o.first_move.c_str(), minutes, seconds);
    else if (o.has_author && o.cur_move_no >= 1)
        std::snprintf(buffer, sizeof buffer, "%d手（計%d手）で詰みました(%s、%d:%02d)。", n,
                      o.cur_move_no + n, o.first_move.c_str(), minutes, seconds);
    else
        std::snprintf(buffer, sizeof buffer, "%d手で詰みました(%s、%d:%02d)。", n,
                      o.first_move.c_str(), minutes, seconds);
    return buffer;
}

}  // namespace

std::string no_mate_comment(int seconds) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s %s 不詰 %d:%02d", tsume_product_name,
                  tsume_product_version, seconds / 60, seconds % 60);
    return buffer;
}

MateMessage mate_result_message(const MateOutcome& o) {
    // Codes with a text of their own return from the switch; mate lengths, 0 and the other codes
    // go on to the tests below it.
    switch (o.result) {
        case tsume_no_king:
            return box(MateMessage::error, missing_king_text(o));
        case tsume_in_check:
            return box(MateMessage::error,
                       o.for_side_to_move ? "相手玉が王手です。" : "王手です。");
        case tsume_no_memory:
            return box(MateMessage::error, "メモリが足りません。");
        case tsume_no_thread:
            return box(MateMessage::error, tsume_no_thread_text);
        // A stop opens no box: the kind stays none, and the text goes to the status bar with a
        // beep.
        case tsume_stopped: {
            MateMessage m;
            m.text = "中断されました。";
            m.status = true;
            m.beep = true;
            return m;
        }
        case tsume_no_line:
            return box(MateMessage::error, "解が得られませんでした。");
        // This text gives the time the command waited, while the no-mate text below gives the
        // solver's own seconds.
        case -5:
            return box(MateMessage::warning, format("メモリ不足で詰みませんでした。%d:%02d",
                                                    o.wall_seconds / 60, o.wall_seconds % 60));
        case tsume_no_mate: {
            MateMessage m =
                box(MateMessage::info, format("不詰です。%d:%02d", o.seconds / 60, o.seconds % 60));
            m.voice = "fuzumi";
            return m;
        }
        default:
            break;
    }
    if (o.result > 0) {
        MateMessage m = box(MateMessage::info, mate_text(o));
        m.status = true;
        m.voice = "tumi";
        return m;
    }
    // 0 (no mate within the limits), a time-out and a progress limit: not mated.
    MateMessage m = box(MateMessage::info, "詰みませんでした。");
    m.voice = "fuzumi";
    return m;
}

}  // namespace quendo

namespace quendo {

// The number of the other mode is ignored. Mode 1 takes 7 and refuses 8; mode 0 takes 2 and
// refuses 3. Comparing with 0 also catches negative odd numbers, whose remainder is -1.
std::string yozume_limit_error(int limit_mode, int n_relative, int n_absolute) {
    if (limit_mode == 1 && n_absolute % 2 == 0) return "偶数の手数は設定できません。";
    if (limit_mode == 0 && n_relative % 2 != 0) return "奇数の手数は設定できません。";
    return "";
}

// sscanf reads the leading number and ignores the rest, so "30分" gives 30. A negative number
// becomes 0, no limit.
int batch_minutes_from_text(const std::string& text) {
    int minutes = 0;
    if (text == "なし" || std::sscanf(text.c_str(), "%d", &minutes) != 1) return 0;
    return minutes > 0 ? minutes : 0;
}

MateMessage yozume_result_message(int result, int cooks, int non_unique, int order_swaps,
                                  int detours, bool sente_to_move, bool handicap) {
    const int sum = cooks + non_unique + order_swaps + detours;
    char counts[256];
    switch (result) {
        case tsume_no_king:
            if (sente_to_move)
                return box(MateMessage::error, handicap ? "相手玉（上手玉）がありません。"
                                                        : "相手玉（後手玉）がありません。");
            return box(MateMessage::error, handicap ? "相手玉（下手玉）がありません。"
                                                    : "相手玉（先手玉）がありません。");
        case tsume_in_check:
            return box(MateMessage::error, "相手玉が王手です。");
        case tsume_no_memory:
            return box(MateMessage::error, "メモリが足りません。");
        case tsume_no_thread:
            return box(MateMessage::error, tsume_no_thread_text);
        case tsume_stopped: {
            MateMessage m;
            m.beep = true;
            // A stop with nothing found is just a status line; once something was found, the
            // partial counts are shown in a box instead.
            if (sum == 0) {
                m.text = "中断されました。";
                m.status = true;
                return m;
            }
            std::snprintf(counts, sizeof counts,
                          "中断されました。余詰：%d、非限定：%d、手順前後：%d、迂回：%d", cooks,
                          non_unique, order_swaps, detours);
            m.box = MateMessage::info;
            m.text = counts;
            return m;
        }
        default:
            break;
    }
    // Negative codes without a case above end silently: a default message has no box, text or
    // beep.
    if (result < 0) return {};
    MateMessage m;
    m.box = MateMessage::info;
    m.beep = true;
    // Zero and positive results both arrive here, so the text depends on the counts alone.
    if (sum == 0) {
        m.text = "余詰、非限定等は見つかりませんでした。";
        return m;
    }
    std::snprintf(counts, sizeof counts,
                  "余詰：%d、非限定：%d、手順前後：%d、迂回：%d　検出しました。\n", cooks,
                  non_unique, order_swaps, detours);
    m.text = counts;
    return m;
}

}  // namespace quendo
