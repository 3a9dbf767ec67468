// The engine's process-wide flags and scalars that the rules, the mate solvers and the views
// read, and engine_init, the engine's start-up routine.
#pragma once

#include <cstdint>

#include "search/run_time.h"
#include "search/think_state.h"

namespace quendo {

// 1 in normal play, 0 while a mate solver runs.
extern int normal_play;
// 1 while the think entry runs its main search.
extern int engine_thinking;
// 1 when the candidate sort also exchanges equal priorities (set at each think).
extern std::uint8_t sort_ties_reversed;
// game_stage, search_depth and search_level are fields of the think's state
// (search/think_state.h).
// The score that means a forced win; 1 once the think main scores its root search.
extern int score_inf;
// The score_inf of a game at handicap teai (0..10): three times the handicap's score base,
// which runs 3500, 3600, ... 4500. The think sets score_inf from it.
int score_inf_for(int teai);
extern int search_scored;
// Set around the engine's related-position mate probes.
extern int related_probe_on;

// Engine start-up: normal_play = 1, piece-value set 0, the key tables.
void engine_init();

}  // namespace quendo
