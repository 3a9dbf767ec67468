// The analysis run: the walk over the range on the game board with everything the engine
// needs around it, and the engine's and mate solvers' own answers for one position.
#include <array>

#include "analysis/analysis.h"
#include "book/book_engine.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "platform/platform.h"
#include "play/engine_game.h"
#include "play/game_clock.h"
#include "play/replay.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_search_run.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/thinking_text.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/short_search.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {

std::string analysis_last_report;

namespace {

constexpr std::uint64_t megabyte = 1024 * 1024;

// Restores the long-mate table's size and frees the table however the mate part ends.
class long_table_scope {
  public:
    explicit long_table_scope(int seconds) : saved_(tsume_long_requested_entries) {
        const std::uint64_t mb = platform::installed_memory() / megabyte;
        tsume_long_requested_entries = mb > 33 && seconds >= 2 ? 0x40000u : 0x20000u;
        ok_ = tsume_long_hash_alloc() == 0;
    }
    ~long_table_scope() {
        tsume_long_hash_free();
        tsume_long_requested_entries = saved_;
    }
    bool ok() const { return ok_; }
    long_table_scope(const long_table_scope&) = delete;
    long_table_scope& operator=(const long_table_scope&) = delete;

  private:
    std::uint32_t saved_;
    bool ok_ = false;
};

void at_ply0() {
    cur_ply = 0;
    refresh_cur_pointers();
}

// The settings a run replaces, put back on every way out.
class run_settings_scope {
  public:
    run_settings_scope() : books_(book_choice) { book_choice = {0, 0}; }
    ~run_settings_scope() { book_choice = books_; }
    run_settings_scope(const run_settings_scope&) = delete;
    run_settings_scope& operator=(const run_settings_scope&) = delete;

  private:
    std::array<int, 2> books_;
};

// Busy state, locked menus and the engine's tables for the length of the run.
class run_state_scope {
  public:
    run_state_scope() : busy_(busy_kind::analysing) {
        if (analysis_hooks.enable_menus) analysis_hooks.enable_menus(false);
        if (analysis_hooks.refresh) analysis_hooks.refresh();
        analysis_engine_tables(true);
    }
    ~run_state_scope() {
        analysis_engine_tables(false);
        if (book_held_) book_release_play();
        if (analysis_hooks.enable_menus) analysis_hooks.enable_menus(true);
        user_abort = 0;
    }
    void hold_book() { book_held_ = true; }
    run_state_scope(const run_state_scope&) = delete;
    run_state_scope& operator=(const run_state_scope&) = delete;

  private:
    busy_guard busy_;
    bool book_held_ = false;
};

}  // namespace

analysis_think_answer analysis_think(int side, int seconds) {
    analysis_think_answer a;
    move_pair r;
    // The clock runs while the engine thinks, as it does in a game; afterwards the panel shows
    // the record's times again.
    start_clock();
    a.status = think(side, 0, 0, seconds, r, think_mode_hint, analysis_think_level);
    stop_clock();
    at_ply0();
    notify_position_changed();
    if (think_score < -1500 && r.to >= 11) {
        build_attack_maps();
        if (is_futile_check(side, r.from, r.to)) r.to = 0;
    }
    a.move = r;
    a.score = think_score;
    a.score_valid = think_score_valid;
    a.line = best_line_text(r.from, r.to, 0);
    return a;
}

analysis_mate_answer analysis_mate_search(int side, int seconds, move_pair played) {
    analysis_mate_answer a;
    at_ply0();
    long_table_scope table(seconds);
    if (!table.ok()) return a;
    const int d = tsume_long_search(side, 0, seconds * 1000, 99);
    at_ply0();
    a.long_result = d;
    if (d <= 0) return a;
    a.mate_move = cur_move;
    // The root's candidates as the long search left them, before the next search reuses
    // ply 0's list.
    const movlist_t candidates = movlist[0];

    if (mate_hash_alloc() == 0) {
        const int e = tsume_short_search(side, 0, 25, seconds * 2000);
        at_ply0();
        mate_hash_free();
        if (e == -1) {
            a.long_result = -1;
            return a;
        }
        if (e > 0) {
            a.short_result = e;
            a.mate_move = cur_move;
        }
    }
    if (analysis_same_move(played, a.mate_move) || !is_board_move_target(played.to)) return a;
    bool candidate = false;
    for (int i = 0; i < candidates.count; ++i) {
        const movlist_entry& e = candidates.entry[i];
        if (analysis_same_move({e.from, e.to}, played)) candidate = true;
    }
    if (!candidate) return a;
    const int r = tsume_long_search_first_move(side, 0, seconds * 1000, 99, played);
    at_ply0();
    a.played_mates = r == -1 ? -1 : r > 0 ? 1 : 0;
    return a;
}

void analysis_engine_tables(bool on) {
    if (on) {
        // The engine's start as for a hint: its state reset, the learning, book-hash,
        // transposition and mate-result tables taken. A position the start refuses (which
        // returns before the tables) still gets what the searches need, since the run goes
        // over the positions of the whole range.
        if (engine_start_check(teai, teban) < 0) node_search_tables(true);
        return;
    }
    release_engine_tables();
    node_hash_free();
}

int analysis_proposed_start() {
    const int next = replay_next_move();
    return is_board_move_target(move_to(next)) ? cur_move_no + 1 : 1;
}

int analysis_proposed_end() {
    return kifu_length_moves();
}

int analyze_record(const analysis_run_options& o) {
    analyze_settings.start_move = o.start_move;
    analyze_settings.end_move = o.end_move;
    analyze_settings.side = o.side;
    analyze_settings.items = o.items;
    analyze_settings.mate_seconds = o.mate_seconds;
    analyze_settings.engine_seconds = o.engine_seconds;
    analyze_settings.detection_level = o.detection_level;
    analyze_settings.stop_at_finding = o.stop_at_finding;
    analyze_settings.write_to_record = o.write_to_record;
    analyze_settings.report_missing_book = o.report_missing_book;
    analysis_last_report.clear();

    replay_jump_to(o.start_move - 1);
    if (analysis_hooks.record_changed) analysis_hooks.record_changed();

    int result = analysis_done;
    {
        run_settings_scope settings;
        run_state_scope state;
        user_abort = 0;
        score_inf = score_inf_for(teai);
        book_engine_node = nullptr;
        const int loaded = book_load_play(2);
        if (teai < teai_other) {
            if (loaded != 0) {
                platform::show_error("定跡ファイルが読めませんので、解析を中止します。");
                return analysis_no_book;
            }
            state.hold_book();
        }

        analysis_header h;
        stamp_date_time();
        h.date_time = date_stamp_text + " " + time_stamp_text;
        h.record_name = record_name;
        h.start_move = o.start_move;
        h.end_move = o.end_move;
        h.items = o.items;
        h.mate_seconds = o.mate_seconds;
        h.engine_seconds = o.engine_seconds;
        h.detection_level = o.detection_level;
        h.side = o.side;
        h.teai = teai;
        const std::string header = analysis_header_text(h);
        std::string path = o.report_path;
        if (path.empty()) {
            const bool has_file = !record_file_path.empty() && record_name != new_record_name &&
                                  record_name != book_record_name;
            std::string folder =
                user_record_folder.empty() ? platform::folders().records : user_record_folder;
            if (!folder.empty() && folder.back() != '/') folder.push_back('/');
            path = analysis_report_name(record_file_path, has_file, folder);
        }
        // A report path the caller chose is used or the run fails: writing the report
        // somewhere else would hide the failure from whoever asked for that file.
        analysis_report report;
        // The refusal names the file, then why in the file layer's words.
        const auto refused = [&report](const std::string& name) {
            platform::show_error(name + " が作成できません。\n" + report.error());
        };
        if (!report.open(path, header)) {
            const std::string folder =
                o.report_path.empty() ? analysis_fallback_folder() : std::string();
            if (folder.empty()) {
                refused(path);
                return analysis_no_report;
            }
            path = analysis_report_fallback(path, folder);
            if (!report.open(path, header)) {
                refused(path);
                return analysis_no_report;
            }
        }
        analysis_last_report = path;

        analysis_first_move = cur_move_no;
        book_miss_count = 0;
        while (cur_move_no <= o.end_move) {
            if (poll_stop_requested()) {
                report.add_line(analysis_stopped_text);
                result = analysis_stopped;
                break;
            }
            if (cur_move_no >= 0 && cur_move_no < analysis_table_size)
                analysis_table[static_cast<std::size_t>(cur_move_no)].kind = kind_not_scored;
            if (analyze_move(report, o.side, o.items, o.engine_seconds, o.mate_seconds) == -1) {
                report.add_line(analysis_stopped_text);
                result = analysis_stopped;
                break;
            }
            const int next = replay_next_move();
            if (!is_board_move_target(move_to(next))) break;
            book_human(next);
            at_ply0();
            if (!replay_play_next(0)) break;
            if (analysis_hooks.record_changed) analysis_hooks.record_changed();
        }
    }
    platform::play_warning_beep();
    if (analysis_hooks.refresh) analysis_hooks.refresh();
    return result;
}

}  // namespace quendo
