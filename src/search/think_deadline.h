// The think's deadline. A think with a time limit returns by it, by its own stopwatch (started
// when the think entry was called): a remote opponent's clock or a short byo-yomi does not
// forgive the work the think does after its search. The node search stops itself well before
// the limit (time_check); every other step of the think (the root mate, threat and brinkmate
// tests, the evasion filter, the mate searches between the iterations, the safety check of the
// chosen move, the wait for the minimum think time) takes what is left from here, and a step
// with nothing left is skipped or cut short: the think then goes on with the best move it
// already knows. A small reserve stays for what the think does after its last step (the
// learning store, the release of its tables).
//
// The think also says which step it is in (current_think_step), so that a test can move its
// clock during one particular step.
#pragma once

#include <cstdint>

namespace quendo {

// Kept back from every step for the think's own finishing work.
inline constexpr int think_finish_reserve_ms = 100;

// A deadline applies: the think has a time limit and is not a ponder search still running
// before the opponent's move (its stopwatch restarts when the prediction is confirmed).
bool think_deadline_applies();
// Milliseconds since the think began, on the clock the node search's time check reads.
std::int64_t think_elapsed_ms();
// What a step may still spend: the time to the deadline less the finishing reserve (0 or less
// when nothing is left). Without a deadline, a number no budget reaches.
std::int64_t think_time_left_ms();
// The deadline applies and nothing is left for another step.
bool think_out_of_time();

// The steps of a think, in their order.
enum class think_step : std::uint8_t {
    none,           // no think runs
    book,           // the opening book and the built-in opening moves
    root_mate,      // the side's own mate at the root
    threat,         // the opponent's mate threat and the defences that survive it
    evasions,       // the evasions from check that survive a mate search
    brinkmate,      // a brinkmate and the opponent's mate after it
    root_list,      // the root candidates and the attack-line look-ahead
    iterations,     // the preliminary iterations
    expected_line,  // the mate test on the expected line after an iteration
    final_search,   // the final root search and its re-searches
    safety,         // the opponent's mate after the chosen move
    finish          // the learning store, the tables released, the minimum think time
};
// The step the think on this thread is in; none outside a think.
extern thread_local think_step current_think_step;
// Marks the start of a step.
void enter_think_step(think_step step);
// A step nested in another, for the scope's duration.
class think_step_scope {
  public:
    explicit think_step_scope(think_step step) : saved_(current_think_step) {
        current_think_step = step;
    }
    ~think_step_scope() { current_think_step = saved_; }
    think_step_scope(const think_step_scope&) = delete;
    think_step_scope& operator=(const think_step_scope&) = delete;

  private:
    think_step saved_;
};

}  // namespace quendo
