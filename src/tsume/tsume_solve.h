// The mate-solve driver: one question about the game position at ply 0 — can the attacker
// force mate by checks, and how — answered by a result code (tsume_result_code), the first
// move in cur_move, and, when the attacker is the side to move, the solution written into the
// game record with its comment and bookmark.
#pragma once

namespace quendo {

// The product tag of the solver comment.
inline constexpr const char* tsume_product_name = "Quendo";
inline constexpr const char* tsume_product_version = "V7.00";

// attacker: side code; max_plies: the longest mate looked for (callers pass 1599);
// time_limit_ms: 0 for none; elapsed_seconds receives the whole seconds the solve took.
int tsume_solve(int attacker, int max_plies, int time_limit_ms, int* elapsed_seconds);
// Plays tsume_solution into the record at its current node and steps back: 0, or -2 when
// the record became full (the moves written so far stay).
int tsume_write_solution(int first_from, int first_to, int seconds, int method);

// Runs fn on a thread with a stack large enough for the deepest search while the calling
// thread keeps dispatching messages; exceptions of fn reach the caller. When no such thread
// can be started, fn does not run and tsume_thread_failure is thrown (tsume/tsume_stop.h).
void tsume_run_with_large_stack(void (*fn)(void*), void* arg);

}  // namespace quendo
