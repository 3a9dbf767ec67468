// How a mate search is left early. A stop request, a time-out or a verification time-out
// unwinds the search as an exception to the frame that started it; that frame puts cur_ply,
// the key and the hand tallies back and answers its code. A method's entry also answers a
// code for anything else that leaves a search (tsume_caught_code), so no solve ends the
// process.
#pragma once

#include <string>

namespace quendo {

// Codes carried to the solver's frame: -1 stop request, -3 time limit (answered as -6).
struct tsume_jump {
    int code;
};
// The verification re-solve's own time limit, caught by tsume_verify_short (answered -6).
struct tsume_verify_jump {
    int code;
};

[[noreturn]] void tsume_jump_to(int code);

// Thrown by tsume_run_with_large_stack when the operating system gives no thread with the
// search's stack: the search does not run at all (the calling thread's stack is too small
// for the deepest lines, so it is not run there either).
struct tsume_thread_failure {};
// What the user is told then.
inline constexpr const char* tsume_no_thread_text = "探索用のスレッドを作成できませんでした。";

// The result code of the exception being handled; only for use inside a catch block. A stop
// request answers tsume_stopped, a stop inside the line's walk 0, a time limit and a
// verification time-out that reached the entry tsume_time_over, a failed allocation
// tsume_no_memory, a search thread that could not be started tsume_no_thread, anything else
// tsume_no_line.
int tsume_caught_code() noexcept;
// The same, for a method's entry: also puts ply `start` back as the search found it (the
// current-ply pointers, the key, the hand tallies) and ends any verification state.
int tsume_unwind_caught(int start);

// The solver's poll: 1 when the stop request of the consumer the calling thread polls for was
// set (and clears it; see search/run_time.h). Another consumer's request is left alone.
int tsume_poll_abort();
// Called at every poll of a solve, on the thread that searches (which lets no window message
// through, so the pump cannot serve there); tests act inside a running search with it.
using tsume_poll_observer = void (*)(void* context);
void set_tsume_poll_observer(tsume_poll_observer observer, void* context);

// Messages and beeps a search wants to give. The search may run on a worker thread with a
// large stack; there they are kept and given by tsume_flush_notices on the calling thread.
void tsume_notice_error(const std::string& text);
void tsume_notice_beep();
void tsume_set_deferred_notices(bool on);
void tsume_flush_notices();

}  // namespace quendo
