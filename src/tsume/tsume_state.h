// Process-wide state shared by the mate solvers: result codes, the solution of the last
// solve, the path records that detect repetitions on the search path, the hints, and the
// per-search settings of the running solver. (The move line itself, tsume_line, has its own
// header, position/tsume_line.h, since the rules read it too.)
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tsume/table_key.h"

namespace quendo {

// Results of tsume_solve and of every method.
enum tsume_result_code : int {
    tsume_stopped = -1,
    tsume_no_king = -2,
    tsume_in_check = -3,
    tsume_no_memory = -4,
    tsume_time_over = -6,
    tsume_no_line = -7,
    tsume_no_mate = -8,
    tsume_no_thread = -9,  // the search thread could not be started; nothing was searched
    tsume_progress_over = -10,
};

constexpr int tsume_max_ply = 1600;

// One move of the solution: from (square, or the hand slot of the root for a drop), to
// (+0x80 promote), the moved piece code. An entry whose from is 0 ends the line.
struct tsume_solution_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t piece = 0;
};
extern std::array<tsume_solution_move, tsume_max_ply + 1> tsume_solution;
extern std::string tsume_solution_text;
extern int tsume_leftover;
extern int tsume_solve_error;

// Moves made while a proof's line is extracted and checked (tsume_shorten,
// tsume_extract_solution and what they call). They count in node_count as every move does;
// this keeps them apart as well, so that the search signature reports the proof's share
// (node_count less these) and the extraction's on its own.
extern std::uint32_t tsume_extraction_nodes;
// The CPU time spent in those extractions, in nanoseconds, summed since the program started
// (the benchmarks set the proof's time against it).
extern std::int64_t tsume_extraction_cpu_ns;

// Adds the moves made during its life to tsume_extraction_nodes and the CPU time to
// tsume_extraction_cpu_ns. Nested scopes count once.
class extraction_count_scope {
  public:
    extraction_count_scope();
    ~extraction_count_scope();
    extraction_count_scope(const extraction_count_scope&) = delete;
    extraction_count_scope& operator=(const extraction_count_scope&) = delete;

  private:
    std::uint32_t start_;
    std::int64_t start_cpu_ns_ = 0;
    bool outermost_;
};

// Whether the running search records the mates it finds for the solution (a solve for the
// record) or only answers (the interposition tests, the match's replies). The searches copy it
// at their root into tsume_want_solution.
enum class tsume_mode_kind : int {
    off = 0,
    solution_wanted = 2,
};
extern tsume_mode_kind tsume_mode;

// tsume_mode is off for the life of the guard, then back as it was: the small searches of the
// interposition tests look for any mate, not for a solution line.
class tsume_mode_off_guard {
  public:
    tsume_mode_off_guard() : saved_(tsume_mode) { tsume_mode = tsume_mode_kind::off; }
    ~tsume_mode_off_guard() { tsume_mode = saved_; }
    tsume_mode_off_guard(const tsume_mode_off_guard&) = delete;
    tsume_mode_off_guard& operator=(const tsume_mode_off_guard&) = delete;

  private:
    tsume_mode_kind saved_;
};
// tsume_method (the setting 詰将棋の方式) lives with the settings.

// Search state of the running solver.
// tsume_root_ply is declared with tsume_line (position/tsume_line.h).
extern int tsume_base_ply;
extern int tsume_attacker;  // side index 1 sente, 0 gote
extern int tsume_defender;
extern int tsume_own_king;  // the attacker's own king square, 0 when none
extern std::int64_t tsume_time_limit;
extern std::int64_t tsume_start_tick;
extern int tsume_search_mode;
extern tsume_mode_kind tsume_want_solution;
extern int tsume_verify_state;
extern std::int64_t tsume_verify_limit;
extern std::int64_t tsume_verify_start_tick;
extern int tsume_path_dep;
extern int tsume_exclude_on;

// The end of the running solve's time limit on the monotonic clock, 0 when it has none. The
// proof searches check their own limit; this one also bounds what a solve does after its
// proof (the line's extraction and the verification re-solves), which would otherwise run
// on their own much longer clocks.
extern std::int64_t tsume_solve_deadline;
// True once a deadline is set and the clock has passed it.
bool tsume_deadline_passed();
// Sets the deadline `limit_ms` from `start_ms` for the life of the scope, unless a deadline
// already set ends sooner (a limit of 0 sets none), then puts back the one set before.
class tsume_deadline_scope {
  public:
    tsume_deadline_scope(std::int64_t start_ms, std::int64_t limit_ms);
    ~tsume_deadline_scope();
    tsume_deadline_scope(const tsume_deadline_scope&) = delete;
    tsume_deadline_scope& operator=(const tsume_deadline_scope&) = delete;

  private:
    std::int64_t saved_;
};

// Per-ply records of the search path: key, the hand of the side given by the caller, and
// whether that ply's result leaned on a repetition.
struct tsume_path_record {
    std::uint32_t key = 0;
    hand_word hand = 0;
    bool dependent = false;
};
extern std::array<tsume_path_record, tsume_max_ply> tsume_path_keys;

// A mating move suggested for the attacker at each ply (from, to; 0 = none).
struct tsume_hint_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};
extern std::array<tsume_hint_move, tsume_max_ply + 1> tsume_hint;

// The root's checks in list order with the defence that refuted each, kept across the
// depth iterations.
struct tsume_root_check {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t refute_from = 0;
    std::uint8_t refute_to = 0;
};
extern std::array<tsume_root_check, 128> tsume_root_checks;

// The alternative-mate check's excluded root moves (origin square, or kind 1..7 of a
// drop; destination with the promote bit) and its relaxations.
struct tsume_excluded_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};
extern int yozume_excluded_count;
extern std::array<tsume_excluded_move, 128> yozume_excluded;
// yozume_promo_free and yozume_drop_free are settings (settings/settings.h).
extern int yozume_check_all;

// The single root move a search is narrowed to (kind below 11 for a drop); set by
// tsume_long_search_first_move for its search only.
extern int tsume_root_only;
extern std::uint8_t tsume_root_only_from;
extern std::uint8_t tsume_root_only_to;

}  // namespace quendo
