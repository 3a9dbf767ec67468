/*
 * Defines the process-wide node state and its constructor, whose unnamed members keep their
 * in-class defaults.
 */
#include "search/think_state.h"

namespace quendo {

search_node_state_t search_node_state;

search_node_state_t::search_node_state_t(int side, int stage, int level, int width)
    : node_side(side),
      search_level(level),
      search_width(width),
      game_stage(static_cast<std::uint8_t>(stage)) {}

}  // namespace quendo
