// The think's rules that stand on their own: the level tables, the level and time budget of a
// move (as pure functions of the clock), the forced recaptures read from the record, the
// repetition counts, the demotion of hanging pawn moves at the root, the entered-kings test,
// and the engine's reset.
#pragma once

#include <cstdint>

#include "position/position_stack.h"
#include "search/node_search_run.h"

namespace quendo {

// ---- Level tables (by search_level 0..7) -----------------------------------------------------

inline constexpr int think_level_count = 8;
// Nominal depth of the final root search.
extern const int level_value_table[think_level_count];
// The search width of each level (the node search's own table).
inline const std::uint8_t (&level_width_table)[think_level_count] = level_search_width;
// Milliseconds for the root mate searches; entries 8 and 9 hold the settings 思考時間上限 and
// 思考遅延 (seconds), copied by level_budget_table_refresh.
inline constexpr int level_budget_upper_time = 8;
inline constexpr int level_budget_min_time = 9;
extern int level_budget_table[10];
void level_budget_table_refresh();

// The side's configured level (com_level by side code), 0..7.
int configured_level(int side);
// search_level = the side's com_level (side code), search_width from it; returns the level's
// nominal depth.
int level_from_setting(int side);

// ---- Time and level of a move ----------------------------------------------------------------

// The think entry's time arguments after normalisation: main minutes (0 or less = none) and
// the per-move seconds (0 = the think main decides, or no limit when there is no main time).
struct think_time_args {
    int main_minutes = 0;
    int seconds = 0;
};
// With a negative main time the seconds go; with neither, the main time becomes -1; an
// unset limit is the upper think time when that is above 30 s, except when a main time
// exists and the seconds are 0 (then the remaining main time decides).
think_time_args normalise_think_time(int main_minutes, int seconds, int upper_seconds);

// One band of the remaining main time: the level cap and the seconds per move.
struct time_band {
    int level = -1;  // -1: the configured level stays
    int seconds = 0;
};
// The band of `remaining` seconds of main time (time_level_steps' table). Above 1800 s the
// level stays and the seconds are a share of the remaining time (40..60).
time_band time_band_for(int remaining);

// Tournament clock (大会): 1 and 2 are sudden death of 25 and 30 minutes, 3 byo-yomi only.
struct think_time_inputs {
    int com_level = 3;     // the side's configured level (0..7)
    int seconds = 0;       // per-move seconds after normalise_think_time
    int main_minutes = 0;  // main time after normalise_think_time
    int used_seconds = 0;  // seconds the side has spent so far
    int tournament = 0;
};
struct think_time_plan {
    int level = 0;
    int level_value = 0;
    int seconds = 0;           // the per-move seconds the think works with
    int think_time_limit = 0;  // seconds, 0 = none (only when no main time exists)
    int mate_budget_ms = 0;    // the root mate searches' budget
};
think_time_plan plan_think_time(const think_time_inputs& inputs);
// The same for the move at ply 0 at the level the think was given (0..7), with the record's
// clock and the tournament setting (the think entry's view, before the think main runs).
think_time_plan plan_think_time_for(int level, int seconds, int main_minutes);

// The band step for the side from the record's clock (the seconds of the side's moves up to
// move cur_move_no - 1): sets search_level and search_width when the band caps the level (not
// above 1800 s, where the level stays); returns the band's seconds.
int time_level_steps(int side, int main_minutes);

// A sub-budget (ms) capped by what is left of the move's limit: limit_seconds 0 means none.
int budget_within_time_left(int budget_ms, int limit_seconds, int elapsed_ms);

// ---- Depths and windows of the root searches ----------------------------------------------

// Plies of the evasion filter: 3 at level 1 or below or with 1..10 seconds, 5 with 11..20
// seconds, else 9 above level 4, 7 at level 4, 5 below.
int evasion_filter_plies(int level, int seconds);
// Plies of the side's root mate search by the opponent's king danger (0..2).
int root_mate_plies(int level_value, int opp_danger, bool mate_line);
// Budget of the root mate searches: doubled after a think that found a mate.
int root_mate_budget(int budget_ms, bool mate_line);
// Plies of the opponent's mate-threat search by the side's king danger.
int threat_plies(int level_value, int own_danger, int level);
// Depth of the final root search: deeper for a king in danger when time allows (no limit or
// more than a minute) above level 1, shallower for a safe king.
int final_search_depth(int level_value, int own_danger, int limit_seconds, int level);
// The final search's window around the root estimate: +-500 in stages 2 and 3, +-250 before,
// clipped to +-score_inf.
struct score_window {
    int alpha = 0;
    int beta = 0;
};
score_window final_search_window(int estimate, int stage, int score_inf_value);
// In a tournament with both kings safe and entered the search drops to level 1.
int entered_kings_level(int level, int tournament, int own_danger, int opp_danger, bool entered);

// The evaluation noise of a think: on when the randomness setting's bit 1 asks for it and the
// clock's seconds are odd, so about every second think is noisy. The seconds come from the
// platform's clock, which tests set.
std::uint8_t random_seed_from_clock(int random_bits);

// ---- Root rules ------------------------------------------------------------------------------

// From the last three record moves (the opponent's move two plies back, the side's previous
// move, the opponent's last move) one of three exchange patterns that leave a single sound
// recapture or retreat: that move, or (0, 0). Needs cur_move_no >= 3 and ply 0's position.
move_pair forced_recapture(int side);

// From move 5 on and when not in check: how often the game position has occurred (itself
// included), 0 when below 2.
int game_repeat_count(int side, bool in_check);
// The same for the position after cur_move (made on ply 1), counted for the opponent.
int move_repeat_count(int side, bool in_check);

// Ply 0's list: pawn moves and drops to empty squares the opponent controls at least as
// strongly (drops: strictly more) get priority 1 when the side has two or more attackers there
// (drops: at least one), else 0; the list is re-sorted. Rebuilds ply 0's attack maps.
void root_demote_hanging_pawns(int side);

// Both kings in the other's camp: sente's on rank 3 or less, gote's on rank 7 or more.
bool kings_entered();

// 1 after a think found a forced mate: the next root mate search gets twice its budget.
extern int mate_line_flag;
void search_line_clear_prev();

// New game or set-up position: clears mate_line_flag and the castle plans, normal play, no
// mate-problem mode.
void engine_reset();

}  // namespace quendo
