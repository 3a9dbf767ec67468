// Game analysis: a walk through a range of moves of the record on the game board (ply 0),
// asking at each position whether the book calls the played move bad or dubious or misses it,
// whether the mover missed a mate or walked into one, and whether the engine finds that the
// move lost value against a better one. Each finding goes to the report, optionally into the
// record as a comment, and optionally to the finding dialog, whose "中断" stops the run.
//
//   analysis_run_options o;          // range and settings (the dialog's values)
//   const int r = analyze_record(o); // 0 done, 1 stopped, -1 no book, -2 no report file
//   // analysis_last_report holds the report's path for the shell to open.
//
// The run lives in the logic (no Qt): the dialogs, the menus and the record window's repaint
// come in through analysis_hooks; the engine and the mate solvers may be replaced by a fixed
// answer per position through analysis_engine_hook and analysis_mate_hook (tests, the
// driver's deterministic mode).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "analysis/analysis_report.h"
#include "position/position_stack.h"

namespace quendo {

// Marks of analysed positions.
enum analysis_mark : int {
    mark_none = 0,
    mark_bad_book_move = 1,
    mark_dubious_book_move = 2,
    mark_has_mate = 3,
    mark_missed_mate = 4,
    mark_walked_into_mate = 5,
    mark_missed_brinkmate = 6,
};
enum analysis_kind : int { kind_not_scored = 0, kind_scored = 1, kind_scored_from_book = 2 };

// One position of a run, indexed by its move number n (the analysed move is n + 1). Scores
// are from sente's point of view; the best move is in record form (record_move_code).
struct analysis_entry {
    std::int16_t kind = 0;
    std::int16_t score = 0;
    std::uint16_t best_move = 0;  // from | to << 8; 0 none
    std::uint8_t mark = 0;
};
inline constexpr int analysis_table_size = 10000;
extern std::array<analysis_entry, analysis_table_size> analysis_table;
extern std::string analysis_best_text;
extern std::string analysis_line_text;
extern int analysis_first_move;
extern int book_miss_count;

// The record form of a move on ply 0: a board move as it stands, a drop's from as 0x80 + kind,
// + 0x10 for a sente piece. from | to << 8.
int record_move_code(int from, int to);
// Whether a record-form move is a board move (to 11 or more).
inline bool is_board_record_move(int code) {
    return ((code >> 8) & 0x7F) > 10;
}

// The move's text on the current board in the record's notation style; analysis_prev_move_text
// the text of record move n.
std::string analysis_move_text(int from, int to);
std::string analysis_prev_move_text(int move_number);

// The value-loss threshold for a score s (sente's view) at a detection level.
int analysis_threshold(int score, int level);

// ---- Replaceable searches -----------------------------------------------------------------

// What the engine answered for the side to move: think's status and move, the score for the
// mover with its validity, and the expected line ("最善：..." or empty).
struct analysis_think_answer {
    int status = 0;
    move_pair move;
    int score = 0;
    int score_valid = 0;
    std::string line;
};
// What the mate part learnt: the long search's result d (> 0 a mate, -1 stopped), the
// shortest search's length e (> 0 when it found one), the mate move, and for a played move
// that is not the mate move whether it mates too (1), does not (0) or the search was
// stopped (-1).
struct analysis_mate_answer {
    int long_result = 0;
    int short_result = 0;
    move_pair mate_move;
    int played_mates = 0;
};
// Empty in normal use: then think and the mate solvers answer.
extern std::function<analysis_think_answer(int side, int seconds)> analysis_engine_hook;
extern std::function<analysis_mate_answer(int side, int seconds, move_pair played)>
    analysis_mate_hook;

// The engine's and solvers' own answers (what runs when no hook is set). The engine thinks at
// analysis_think_level, whatever the players' levels are.
inline constexpr int analysis_think_level = 6;
analysis_think_answer analysis_think(int side, int seconds);
analysis_mate_answer analysis_mate_search(int side, int seconds, move_pair played);
// Whether two moves on ply 0 are the same: same to, and the same from or two hand slots
// holding the same piece.
bool analysis_same_move(move_pair a, move_pair b);
// The driver's deterministic engine: material on board and in hand (times 10, for the mover)
// plus the best capture, and the first legal move that takes the most.
analysis_think_answer analysis_fixed_engine(int side);

// ---- User interface ------------------------------------------------------------------------

struct analysis_hooks_t {
    // The finding dialog: 0 continue, -1 stop. Empty: the platform's scripted answer decides
    // (cancel stops), and without one the run goes on.
    std::function<int(const std::string& text)> finding_dialog;
    // Greys (false) or restores (true) the main menu's items the run locks.
    std::function<void(bool enabled)> enable_menus;
    // The title, the toolbars and the record window follow the run's state.
    std::function<void()> refresh;
    std::function<void()> record_changed;
};
extern analysis_hooks_t analysis_hooks;

// ---- The per-move parts --------------------------------------------------------------------

// 0 go on, -1 stop. The position is ply 0 at move number cur_move_no.
int analyze_move(analysis_report& report, int side_setting, int items, int engine_seconds,
                 int mate_seconds);
// 0 no book position, 1 handled, 2 bad, 3 dubious, -1 stop.
int analyze_book_move(analysis_report& report, const std::string& header, int side_setting);
// The long search's result (> 0: a mate for the side to move), -1 stop.
int analyze_mate(analysis_report& report, const std::string& header, int played_from, int played_to,
                 int mate_seconds, int side_setting);
// 0 go on, -1 stop.
int analyze_engine(analysis_report& report, const std::string& header, int played_from,
                   int played_to, int engine_seconds, int side_setting);

// The finding's beep and dialog: 0 go on, -1 stop.
int show_analysis_finding(const std::string& dialog_text);
// Appends the finding to move n's comment (at most 511 bytes) when findings go to the record.
void add_analysis_comment(int move_number, const std::string& text);

// ---- The run -------------------------------------------------------------------------------

struct analysis_run_options {
    int start_move = 1;
    int end_move = 1;
    int side = 0;
    int items = 7;
    int mate_seconds = 2;
    int engine_seconds = 20;
    int detection_level = 30;
    int stop_at_finding = 1;
    int write_to_record = 1;
    int report_missing_book = 1;
    // Where the report goes; empty: by the report-name rules.
    std::string report_path;
};
// The proposals of the dialog: the next move when the record goes on with a board move after
// the current position, else 1; and the number of board moves of the line.
int analysis_proposed_start();
int analysis_proposed_end();

enum analysis_run_result : int {
    analysis_done = 0,
    analysis_stopped = 1,
    analysis_no_book = -1,
    analysis_no_report = -2,
};
// Runs the analysis; the settings in analyze_settings are set from the options.
int analyze_record(const analysis_run_options& options);
// The report written by the last run.
extern std::string analysis_last_report;

// The engine's tables around a run: allocated before the first position, freed after the last.
void analysis_engine_tables(bool on);

}  // namespace quendo
