/*
 * Defines the mode flags, starting in normal play with ties kept.
 */
#include "position/list_modes.h"

namespace quendo {

int normal_play = 1;
int engine_thinking = 0;
std::uint8_t sort_ties_reversed = 0;

}  // namespace quendo
