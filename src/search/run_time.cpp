/*
 * Holds the stop flags and clocks as process-wide atomics, while the choice of flag is
 * thread-local. A stop_consumer_scope sets that choice, and begin_stoppable_work and
 * poll_stop_requested follow it. A poll clears the request it reports, so a caller that drops the
 * answer loses the stop.
 */
#include "search/run_time.h"

#include "platform/platform.h"

namespace quendo {

std::atomic<int> user_abort{0};
std::atomic<int> ponder_abort{0};
std::atomic<int> solve_abort{0};
std::atomic<int> pondering{0};

std::atomic<std::uint32_t> think_ticks_base{0};
std::atomic<std::int64_t> time_stamp_slots[time_stamp_slot_count] = {};

namespace {

thread_local stop_consumer thread_consumer = stop_consumer::user;

// The exchange reads and clears in one step, so a request stored between the two cannot be wiped
// unseen; a flag of 2 also answers 1.
int consume(std::atomic<int>& flag) {
    return flag.exchange(0) != 0 ? 1 : 0;
}

}  // namespace

std::atomic<int>& stop_flag_of(stop_consumer consumer) {
    switch (consumer) {
        case stop_consumer::ponder:
            return ponder_abort;
        case stop_consumer::solver:
            return solve_abort;
        case stop_consumer::user:
            break;
    }
    return user_abort;
}

stop_consumer current_stop_consumer() {
    return thread_consumer;
}

stop_consumer_scope::stop_consumer_scope(stop_consumer consumer) : saved_(thread_consumer) {
    thread_consumer = consumer;
}

// Nested scopes must end in reverse order, on the thread that made them.
stop_consumer_scope::~stop_consumer_scope() {
    thread_consumer = saved_;
}

void begin_stoppable_work() {
    stop_flag_of(thread_consumer).store(0);
}

int poll_stop_requested() {
    std::atomic<int>& flag = stop_flag_of(thread_consumer);
    if (flag.load() != 0) return consume(flag);
    // Only the UI thread has window messages to serve; the workers just read their flag.
    if (thread_consumer == stop_consumer::user) platform::pump_one_message();
    // Reads again because a message dispatched by the pump may have set the flag.
    return consume(flag);
}

void poll_abort() {
    if (poll_stop_requested()) throw search_stop{-1};
}

int poll_user_abort() {
    if (user_abort.load() != 0) return consume(user_abort);
    platform::pump_one_message();
    return consume(user_abort);
}

std::uint32_t tick_count() {
    return static_cast<std::uint32_t>(platform::monotonic_ms());
}

std::uint32_t think_ticks_start() {
    think_ticks_base = tick_count();
    return think_ticks_base;
}

std::uint32_t think_ticks_elapsed() {
    // Unsigned wrap keeps the difference right: base 0xFFFFFFF0 and tick 0x10 give 32.
    return tick_count() - think_ticks_base;
}

void time_stamp(int slot) {
    if (slot < 0 || slot >= time_stamp_slot_count) return;
    time_stamp_slots[slot] = platform::monotonic_ms();
}

int elapsed_seconds(int slot) {
    if (slot < 0 || slot >= time_stamp_slot_count) return 0;
    const std::int64_t ms = platform::monotonic_ms() - time_stamp_slots[slot];
    // Rounds down, so 1999 ms gives 1 and the x100 form gives 100, not 199.
    return ms <= 0 ? 0 : static_cast<int>(ms / 1000);
}

int elapsed_seconds_x100(int slot) {
    return elapsed_seconds(slot) * 100;
}

}  // namespace quendo
