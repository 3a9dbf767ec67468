// The game clock: each move's time for the record, and the human's time limit (main time,
// then byo-yomi, or a loss on time when there is no byo-yomi). A one-second timer drives
// it; the computer's own limits are the engine's business, this clock only measures them.
#pragma once

#include <cstdint>
#include <functional>

namespace quendo {

struct GameClock {
    int clock_running = 0;            // the clock has been started at least once
    std::int64_t clock_start_ms = 0;  // when the running move's time began
    int timer_ticks = 0;              // ticks since the last start (the replay watches it)
    int byoyomi_announced = 0;        // the start of byo-yomi was announced in this move
    std::int64_t move_stamp = 0;      // start of the current move's time for the record
    std::int64_t human_turn_start = 0;
    std::int64_t remote_turn_start = 0;
};
extern GameClock game_clock;

inline constexpr int replay_timer_id = 1;
inline constexpr int game_timer_id = 2;

// The view shows the running clock of the side to move: that side's total before this
// move and the seconds of the running move. Empty in tests and the driver.
extern std::function<void(int total_before, int seconds)> show_running_clock_hook;

void stamp_move_time();
void set_move_time_stamp(std::int64_t ms);
// Whole seconds since the stamp; the stamp moves on to now.
int move_time_seconds();
// The human's clock counts: two humans with the clock setting on, or a machine plays, or
// the mate-problem match.
int clock_applies();

void start_clock();
void stop_clock();
void handle_timer(int id);
void announce_byoyomi();
// The human's time ran out while thinking: the game is lost on time.
void time_out();

}  // namespace quendo
