/*
 * Defines the shared pair of player names; both start empty.
 */
#include "record/players.h"

namespace quendo {

std::array<std::string, 2> player_names;

}  // namespace quendo
