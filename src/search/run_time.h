// The engine's run-time: stop requests, the poll that every long computation calls, and the
// clocks a think reads.
//
// Stops. Each consumer of stop requests has a flag of its own, so that one consumer can never
// swallow another's request: the UI thread's searches, solves and waits read `user_abort`
// (set by the stop, stop-solving and stop-receiving commands; 2 for take-back while the
// computer thinks), the pondering worker reads `ponder_abort` (set when the human's move
// misses the prediction or pondering stops), and the mate solver's own worker thread reads
// `solve_abort`, which the thread that started it forwards from its own flag. A thread says
// which consumer it is with a `stop_consumer_scope`; a thread that says nothing is the UI
// thread's consumer. Whoever starts a think, a solve or a wait clears its own flag first
// (`begin_stoppable_work`), so a request left over from earlier never ends the new work.
//
// `poll_stop_requested` answers 1 once per request and clears the flag it saw; the search
// calls `poll_abort`, which throws `search_stop` instead, and the entry of the search catches
// it. Only the UI thread's consumer lets window messages through: one call of the platform
// pump per poll, which the platform itself throttles (the desktop backend dispatches at most
// every 10 ms, since a poll comes every few nodes).
#pragma once

#include <atomic>
#include <cstdint>

namespace quendo {

// The stop requests, one per consumer (see above). Written by one thread, read and cleared by
// another; a request may be seen one poll late, which is harmless.
extern std::atomic<int> user_abort;
extern std::atomic<int> ponder_abort;
extern std::atomic<int> solve_abort;
// Set while a pondered provisional move stands on the game position. The pondering worker's
// search reads it (no time checks while it is set) and the UI clears it on a hit, hence
// atomic.
extern std::atomic<int> pondering;

enum class stop_consumer : std::uint8_t { user, ponder, solver };

// The flag a consumer reads.
std::atomic<int>& stop_flag_of(stop_consumer consumer);
// The consumer the calling thread polls for (user unless a scope says otherwise).
stop_consumer current_stop_consumer();

// Makes the calling thread poll for the consumer until the scope ends.
class stop_consumer_scope {
  public:
    explicit stop_consumer_scope(stop_consumer consumer);
    ~stop_consumer_scope();
    stop_consumer_scope(const stop_consumer_scope&) = delete;
    stop_consumer_scope& operator=(const stop_consumer_scope&) = delete;

  private:
    stop_consumer saved_;
};

// Clears the calling thread's own flag: the first step of every think, solve and wait.
void begin_stoppable_work();

// What leaves a search early: -1 for a stop request. Thrown by poll_abort, caught by the
// entry of the search (the think main, the reply prediction), which answers its stop code.
struct search_stop {
    int code;
};

// 1 when the calling thread's consumer has a stop request (which is then cleared), else 0.
// The UI thread's consumer first lets the platform dispatch a pending message, unless a
// request is already there.
int poll_stop_requested();
// As poll_stop_requested, but throws search_stop{-1} on a request.
void poll_abort();
// As poll_stop_requested for user_abort alone, whatever the thread's consumer: the serial
// link's receive loop leaves a pending pondering stop alone.
int poll_user_abort();

// ---- Clocks -------------------------------------------------------------------------------

// The think's stopwatch: the low 32 bits of the platform's monotonic milliseconds at the
// start of the think (restarted by a pondering hit). Differences are taken modulo 2^32, so a
// wrap of the tick counter between start and reading is harmless. A pondering hit restarts it
// on the UI thread while the worker's search reads it, hence atomic (as are the stamps).
extern std::atomic<std::uint32_t> think_ticks_base;
// Restarts the stopwatch; returns the tick stored.
std::uint32_t think_ticks_start();
std::uint32_t think_ticks_elapsed();
// The platform's monotonic milliseconds cut to the 32-bit tick.
std::uint32_t tick_count();

// Ten time stamps (monotonic milliseconds): slot 0 the start of the current think (restamped
// when a ponder search starts), slot 1 the start of the think call, 2..9 free. A slot outside
// 0..9 is ignored (stamping) or reads as 0 (elapsed).
inline constexpr int time_stamp_slot_count = 10;
extern std::atomic<std::int64_t> time_stamp_slots[time_stamp_slot_count];
void time_stamp(int slot);
// Whole seconds since the slot's stamp, and the same times 100 (for percentages of a limit).
int elapsed_seconds(int slot);
int elapsed_seconds_x100(int slot);

}  // namespace quendo
