// The engine's process-wide flags and scalars that the mate solvers and the views read, and
// engine_init, the engine's start-up routine. The modes of the candidate list (normal_play and
// its kin) belong to the position layer, which reads them: position/list_modes.h.
#pragma once

#include <cstdint>

#include "position/list_modes.h"
#include "search/run_time.h"

namespace quendo {

// Game stage 0 (opening) .. 3 (endgame), set at each think.
extern std::uint8_t game_stage;
// The effective depth of the current node: 0 at the game position, growing along the search
// path (forcing moves add less), and the level of the running iteration (0..7).
extern int search_depth;
extern int search_level;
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
