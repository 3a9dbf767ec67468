/*
 * Runs a folder of mate problems through reading, solving, alternative-mate checking and writing
 * back, one file at a time, while a text report grows alongside. The run writes the report head,
 * then the folder walk hands files to the per-file step, which works on the one global record:
 * reading fills it, the solver and the check change it, and the writer saves it. Results therefore
 * have to be reported before the next file is read. Stopping goes through batch_stop rather than
 * return values: the walk tests it between entries, so a file already begun runs to its own end
 * first.
 */
#include "tsume/batch.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/file_commands_stamps.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "tsume/alt_mate.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

// Files whose reading was tried, failed ones included. It is the number shown in the report and
// the window title.
int batch_count = 0;
// Set by a user stop, a failed report write or a missing search thread; it ends the walk at all
// folder depths.
int batch_stop = 0;
int batch_running = 0;
std::string batch_report;
batch_ui_hooks batch_ui;

namespace {

// The report as written so far (UTF-8, LF); every append rewrites the whole file, so it is
// complete up to the last finished step even when the run is stopped.
std::string report_text;

// Callers ignore the result, because a failed write already raises batch_stop. The text stays in
// report_text, so a later append would write it too.
bool append_report(const std::string& text) {
    report_text += text;
    std::string error;
    // The conversion is applied to a copy of the whole text on each call; report_text itself stays
    // unconverted, so line ends are not doubled by the next append.
    if (files::write_atomic(batch_report, codec::to_cp932(codec::lf_to_crlf(report_text)), &error))
        return true;
    platform::show_error(error, tsume_product_name);
    batch_stop = 1;
    return false;
}

// The result is cut at 1023 bytes. Arguments go straight to snprintf, so strings must be passed as
// c_str() and match the pattern's types.
template <typename... Args>
std::string format(const char* pattern, Args... args) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, pattern, args...);
    return buffer;
}

// The smallest k for which 65536 * 2^k holds the entries, capped at 10, the last index of both
// megabyte tables. 65536 gives 0, 65537 gives 1, 1000000 gives 4; zero or less gives 0.
int memory_step(int entries) {
    int k = 0;
    while (k < 10 && (0x10000 << k) < entries) ++k;
    return k;
}

// Changes ASCII letters only, so the bytes of multibyte UTF-8 characters in a name pass through
// untouched.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

void set_state(solve_kind state) {
    if (batch_ui.set_solve_state) batch_ui.set_solve_state(state);
}

// The pattern must take the file number, the name and the product name, in that order.
void show_title(const char* pattern, const std::string& name) {
    if (batch_ui.show_title)
        batch_ui.show_title(format(pattern, batch_count, name.c_str(), tsume_product_name));
}

// Writes the record in the output format beside the input: false when it failed (the report
// says so; the old file stays whole).
bool write_output(const std::string& input) {
    // Only the extension changes: "a.bod" becomes "a.kif" beside it, while "a.kif" written as KIF
    // replaces the input itself.
    std::filesystem::path out(input);
    out.replace_extension(batch_output_format == 1 ? ".ki2" : ".kif");
    const int r =
        batch_output_format == 1 ? kifu_write_ki2(out.string()) : kifu_write_kif(out.string());
    if (r == 0) return true;
    append_report("***棋譜書き込みエラー(" + out.filename().string() + ")\n" + kifu_write_error +
                  "\n");
    return false;
}

// The two texts are globals filled by stamp_date_time, so that call has to come first.
std::string stamp() {
    stamp_date_time();
    return date_stamp_text + " " + time_stamp_text;
}

// Follows first children from the start node and stops before a result node, so the count depends
// neither on the current move nor on variations. Three moves and a mate mark give 3.
int main_line_moves() {
    int n = 0;
    for (const kifu_node* node = kifu_start_node()->child; node && !node->is_result();
         node = node->child)
        ++n;
    return n;
}

void write_head(const tsume_batch_choices& choices, const std::string& folder) {
    const bool solving = choices.solve != 0;
    const bool checking = choices.check != 0;
    std::string h = "--- " + batch_report + " ---\n";
    h += format(solving || checking ? "%s %s 詰将棋連続実行結果\n" : "%s %s 棋譜変換実行結果\n",
                tsume_product_name, tsume_product_version);
    h += "フォルダ：" + folder + "\n";
    h += "開始日時：" + stamp() + "\n";
    if (solving || checking) {
        h += "ＯＳ：" + (os_name.empty() ? std::string("不明") : os_name) + "\n";
        h += format("搭載メモリ：%dMB\n", installed_memory_mb);
    }
    const int short_mb = tsume_short_mem_mb(short_mate_memory);
    const int long_mb = tsume_long_mem_mb(long_mate_memory);
    if (solving) {
        h += "・詰将棋設定\n";
        if (tsume_method == 0) {
            h += format("方式：短手数用\nメモリ：%dMB\n", short_mb);
        } else {
            // The first figure is the sum of the two: with 65536 entries each, short 1 and long 9
            // give 10.
            h += format("方式：長手数用\nメモリ：%dMB(短：%dMB 長：%dMB)\n", short_mb + long_mb,
                        short_mb, long_mb);
            h += format("変化別詰チェック：%d手\n", variation_check_moves);
        }
        h += batch_time_limit ? format("詰将棋時間制限：%d分\n", batch_time_limit)
                              : std::string("詰将棋時間制限：なし\n");
        h += tsume_futile_check ? "無駄合防止：オン\n" : "無駄合防止：オフ（性能優先）\n";
    } else if (checking) {
        h += "・詰将棋設定\n";
        h += format("メモリ：%dMB(短：%dMB 長：%dMB)\n", short_mb + long_mb, short_mb, long_mb);
        h += format("変化別詰チェック：%d手\n", variation_check_moves);
    }
    if (checking) {
        h += "・余詰検査設定\n";
        // 90 seconds are shown as 1分30秒, 45 as 45秒.
        const int s = yozume_seconds_per_position;
        if (!yozume_time_limit_on)
            h += "余詰検査時間制限：なし\n";
        else if (s >= 60)
            h += format("余詰検査時間制限：%d分%02d秒\n", s / 60, s % 60);
        else
            h += format("余詰検査時間制限：%d秒\n", s);
        h += yozume_progress_limit_on ? format("余詰検査進行度制限：%d\n", yozume_progress_limit)
                                      : std::string("余詰検査進行度制限：なし\n");
        h += yozume_promo_free ? "成不成の違いを調べない\n" : "成不成の違いを調べる\n";
        if (yozume_drop_free) h += "打つ位置の違いを調べない\n";
    }
    if (!choices.comment.empty()) h += "コメント：" + choices.comment + "\n";
    // report_text outlives a run, so the previous report has to be dropped before the head goes
    // in.
    report_text.clear();
    append_report(h);
}

// A search that could not start will not start for the next file either: the run ends here,
// said in the report and once to the user.
int stop_on_thread_failure() {
    append_report("**探索スレッドを作成できません**\n");
    platform::show_error(std::string(tsume_no_thread_text) + "連続実行を中止します。",
                         tsume_product_name);
    batch_stop = 1;
    return -1;
}

// The line of a solve's result.
std::string solve_line(int result, int seconds) {
    // The named codes must be sorted out before the general negative test below, which reports
    // what is left with its number.
    switch (result) {
        case 0:
        case tsume_no_mate:
            return format("**不詰** %d:%02d\n", seconds / 60, seconds % 60);
        case tsume_no_memory:
            return "**メモリ不足**\n";
        case tsume_time_over:
            return "**時間切れ**\n";
        case tsume_no_line:
            return "***求解エラー***\n";
        case tsume_no_king:
            return "**相手玉がありません**\n";
        case tsume_in_check:
            return "**相手玉が王手です**\n";
        default:
            break;
    }
    if (result < 0) return format("**求解中止(%d)**\n", result);
    // The solution's first move is shown, so the ply goes back to 0 and the pointers are refreshed
    // before cur_move is read. This moves the global current position. A 7-move mate after 65
    // seconds ends in "  7手 1:05".
    cur_ply = 0;
    refresh_cur_pointers();
    std::string line =
        format("%s  %3d手 %d:%02d", move_text_on_board(3, 1, cur_move.from, cur_move.to, 0).c_str(),
               result, seconds / 60, seconds % 60);
    // One asterisk per leftover piece: two give 駒余り**.
    if (tsume_leftover > 0) line += " 駒余り" + std::string(tsume_leftover, '*');
    if (tsume_solve_error) line += " ***求解エラー***";
    return line + "\n";
}

}  // namespace

int tsume_short_mem_mb(int entries) {
    static const int mb[] = {1, 2, 3, 6, 12, 24, 48, 96, 192, 384, 768};
    return mb[memory_step(entries)];
}

int tsume_long_mem_mb(int entries) {
    static const int extra[] = {8, 10, 12, 16, 24, 32, 48, 64, 120, 140, 350};
    // 16 bytes per entry in whole megabytes, plus an extra from the table: 1048576 entries give 16
    // + 24 = 40. The product is widened first because it can exceed an int.
    return static_cast<int>(static_cast<long long>(entries) * 16 / 1024 / 1024) +
           extra[memory_step(entries)];
}

// Type 2, and any value without a case, means board diagrams.
const char* batch_target_extension(int type) {
    switch (type) {
        case 0:
            return "kif";
        case 1:
            return "ki2";
        case 3:
            return "rsk";
        default:
            return "bod";
    }
}

int tsume_batch_file(const tsume_batch_choices& choices, const std::string& name, int type,
                     const std::string& folder) {
    // The extension is compared in lower case, so "A.KIF" matches "kif". Files turned away here
    // get no number and no report entry.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || lower(name.substr(dot + 1)) != batch_target_extension(type))
        return 0;
    const std::string input = folder + name;
    const int read = kifu_read_file(input);
    ++batch_count;
    // The tree and headers are consulted only after a full read; otherwise the heading has no move
    // count or author.
    const int moves = read == 0 ? main_line_moves() : 0;
    const std::string author = read == 0 ? kifu_header[hdr_author] : std::string();
    if (moves > 0)
        append_report(format("-----\n%3d. %s %s %s %d手\n", batch_count, name.c_str(),
                             author.c_str(), kifu_header[hdr_work_name].c_str(), moves));
    else
        append_report(format("-----\n%3d. %s %s\n", batch_count, name.c_str(), author.c_str()));
    // A file read only in part is never written back: that would cut off the rest of it.
    if (read != 0) {
        platform::play_warning_beep();
        append_report("***棋譜読み込みエラー\n");
        return 1;
    }
    if (batch_ui.record_changed) batch_ui.record_changed();

    if (choices.solve) {
        show_title("No.%d %s - %s（連続解答中）", name);
        // Set before the solve so that a file written after a stop carries it as well; the end
        // time is added only for a mate.
        kifu_set_header(hdr_start_time, stamp());
        set_state(solve_kind::solving);
        int seconds = 0;
        // The limit is kept in minutes and passed in milliseconds: 5 becomes 300000, and 0 stays 0
        // for no limit.
        const int result = tsume_solve(teban, 1599, batch_time_limit * 60000, &seconds);
        set_state(solve_kind::idle);
        if (result > 0) kifu_set_header(hdr_end_time, stamp());
        if (result == tsume_stopped) {
            write_output(input);
            append_report("**中断**\n");
            batch_stop = 1;
            return -1;
        }
        // Nothing was searched, so the file is as it was read and is not written.
        if (result == tsume_no_thread) return stop_on_thread_failure();
        // Without a solution or after running out of time or memory, nothing is written here. If a
        // check follows, its own paths write the file anyway.
        if (result != 0 && result != tsume_no_mate && result != tsume_time_over &&
            result != tsume_no_memory)
            write_output(input);
        append_report(solve_line(result, seconds));
        if (result == 0 || result == tsume_no_mate || result == tsume_no_memory) {
            if (batch_ui.speak_no_mate) batch_ui.speak_no_mate();
        } else if (result == tsume_time_over) {
            if (batch_ui.speak_time_over) batch_ui.speak_time_over();
        }
        // Comes after solve_line, which may have moved the current position back to the start.
        if (batch_ui.record_changed) batch_ui.record_changed();
        if (!choices.check) return 0;
    } else if (!choices.check) {
        write_output(input);
        return 0;
    }

    // Counted anew, since the solve may have given the record a main line that it lacked when
    // read.
    if (main_line_moves() == 0) {
        write_output(input);
        append_report("***作意手順がないため、余詰検査を実行できませんでした。\n");
        return 0;
    }
    show_title("No.%d %s - %s（連続余詰検査中）", name);
    set_state(solve_kind::checking_alternatives);
    const int n = yozume_limit_mode == 1 ? yozume_n_absolute : yozume_n_relative;
    const int r = run_yozume_check(yozume_limit_mode, teban, n, yozume_promo_free,
                                   yozume_time_limit_on ? yozume_seconds_per_position : 0,
                                   yozume_method, yozume_check_order, yozume_drop_free);
    set_state(solve_kind::idle);
    if (batch_ui.record_changed) batch_ui.record_changed();
    if (r == tsume_stopped) {
        write_output(input);
        append_report("**中断**\n");
        batch_stop = 1;
        return -1;
    }
    // Written before the result is examined, so a record that could not be checked is still put
    // into the output format.
    write_output(input);
    // The solve before the check may have written its solution: that is kept above.
    if (r == tsume_no_thread) return stop_on_thread_failure();
    if (r == yozume_bad_line)
        append_report("***棋譜が詰みで終わってないため、余詰検査を実行できませんでした。\n");
    else if (r == tsume_no_memory)
        append_report("**メモリ不足**\n");
    else if (r == tsume_no_king)
        append_report("**相手玉がありません**\n");
    else if (r == tsume_in_check)
        append_report("**相手玉が王手です**\n");
    else
        append_report(format("余詰検出数：%d 非限定検出数：%d 手順前後：%d 迂回：%d\n", r,
                             higentei_count, tejun_zengo_count, ukai_count));
    return 0;
}

int tsume_batch_folder(const tsume_batch_choices& choices, const std::string& folder, int type) {
    std::vector<files::FolderEntry> entries;
    // Listed once before any file here is processed, so outputs created in this folder during the
    // loop are not picked up as inputs.
    files::list_folder(folder, entries);
    // The walk goes in name order, so that a report is the same on every run.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    for (const auto& e : entries) {
        // The file step's result is not used; this test is what ends the loop, and the outer
        // folders' loops after a recursive call.
        if (batch_stop) break;
        const std::string& name = e.name;
        if (e.is_folder) {
            // A link to a folder is not followed: a link to a parent would make the walk
            // endless, solving the same problems again and again.
            if (choices.subfolders && !e.is_link)
                tsume_batch_folder(choices, base + name + "/", type);
        } else if (e.is_file) {
            tsume_batch_file(choices, name, type, base);
        }
    }
    return 0;
}

int run_tsume_batch(tsume_batch_choices& choices) {
    std::string& folder = choices.folder;
    // Names are appended to the folder directly, so the slash is needed. An empty folder is left
    // as it is, which keeps the paths relative.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // A board diagram has no author's solution to check: it is solved first.
    if (choices.check && batch_target_type == 2) choices.solve = 1;
    stamp_date_time();
    batch_report = folder + make_unique_record_name(folder, "txt") + ".txt";
    // Must be cleared before the head is written: a failed write sets it again, and the test after
    // write_head relies on that.
    batch_stop = 0;
    write_head(choices, folder);
    if (batch_stop) return 255;
    batch_count = 0;
    batch_running = 1;
    tsume_batch_folder(choices, folder, batch_target_type);
    batch_running = 0;
    set_state(solve_kind::idle);
    // Also reached after a stopped run, which likewise returns 0; the report's earlier lines tell
    // the two apart.
    append_report("\n終了日時：" + stamp() + "\n");
    return 0;
}

}  // namespace quendo
