// The engine's process-wide flags and scalars that the rules, the mate solvers and the views
// read, and engine_init, the engine's start-up routine.
#pragma once

#include <atomic>
#include <cstdint>

namespace quendo {

// 1 in normal play, 0 while a mate solver runs.
extern int normal_play;
// 1 while the think entry runs its main search.
extern int engine_thinking;
// 1 when the candidate sort also exchanges equal priorities (set at each think).
extern std::uint8_t sort_ties_reversed;
// Game stage 0 (opening) .. 3 (endgame), set at each think.
extern std::uint8_t game_stage;
// Remaining depth of the current node and nominal level of the running iteration.
extern int search_depth;
extern int search_level;
// The score that means a forced win; 1 once the think main scores its root search.
extern int score_inf;
extern int search_scored;
// Set around the engine's related-position mate probes.
extern int related_probe_on;
// Stop requests read and cleared by the message pump: the user's (1 stop, 2 take back) and
// the pondering search's. Shared between the UI thread and the pondering worker.
extern std::atomic<int> user_abort;
extern std::atomic<int> ponder_abort;

// Engine start-up: normal_play = 1, piece-value set 0, the key tables.
void engine_init();

}  // namespace quendo
