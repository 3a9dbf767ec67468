// The engine's process-wide flags and scalars that the mate solvers and the views read, and
// engine_init, the engine's start-up routine. The modes of the candidate list (normal_play and
// its kin) belong to the position layer, which reads them: position/list_modes.h.
#pragma once

#include <cstdint>

#include "position/list_modes.h"
#include "search/run_time.h"
#include "search/think_state.h"

namespace quendo {

// game_stage, search_depth and search_level are fields of the node state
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
