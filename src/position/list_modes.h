// The modes the candidate list's adders and its sort follow. The engine and the mate solvers
// set them around their searches; the list reads them on every move it adds.
#pragma once

#include <cstdint>

namespace quendo {

// 1 in normal play, 0 while a mate solver runs.
extern int normal_play;
// 1 while the think entry runs its main search.
extern int engine_thinking;
// 1 when the candidate sort also exchanges equal priorities (set at each think).
extern std::uint8_t sort_ties_reversed;

}  // namespace quendo
