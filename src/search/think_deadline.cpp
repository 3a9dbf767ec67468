/*
 * Turns the think's limit in seconds and its elapsed milliseconds into the time a step has left.
 */
#include "search/think_deadline.h"

#include <limits>

#include "search/node_leaf.h"
#include "search/run_time.h"

namespace quendo {

thread_local think_step current_think_step = think_step::none;

bool think_deadline_applies() {
    return think_time_limit > 0 && !(ponder_started && pondering);
}

// A set time_check_clock takes precedence over the tick count.
std::int64_t think_elapsed_ms() {
    return time_check_clock ? time_check_clock() : think_ticks_elapsed();
}

// With a 10 s limit and 4000 ms elapsed, 10000 - 100 - 4000 leaves 5900; the cast widens before
// multiplying.
std::int64_t think_time_left_ms() {
    if (!think_deadline_applies()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int64_t>(think_time_limit) * 1000 - think_finish_reserve_ms -
           think_elapsed_ms();
}

bool think_out_of_time() {
    return think_time_left_ms() <= 0;
}

void enter_think_step(think_step step) {
    current_think_step = step;
}

}  // namespace quendo
