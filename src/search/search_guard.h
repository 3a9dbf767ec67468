// Puts the node state back on every way out of a routine that plays moves on higher plies or
// changes the search's flags (the sacrifice test, the look-ahead, the probes, a nested search):
// cur_ply with its board pointers, teban, the look-ahead flag, the mate flags, the level, the
// width and the table flags are saved when the guard is made and restored when it goes, also
// when a stop unwinds through it.
#pragma once

#include <cstdint>

namespace quendo {

class search_state_guard {
  public:
    search_state_guard();
    ~search_state_guard();
    search_state_guard(const search_state_guard&) = delete;
    search_state_guard& operator=(const search_state_guard&) = delete;

  private:
    int cur_ply_;
    int teban_;
    int tseme_active_;
    std::uint8_t mate_result_store_on_;
    int related_probe_on_;
    int search_level_;
    int search_width_;
    int search_depth_;
    std::uint8_t table_enable_flags_;
};

// The highest ply a nested search of the given depth may start from: it needs that many plies
// above it on the stack (the last ply is 1599).
constexpr int nested_search_ply_limit(int depth) {
    return 1599 - depth;
}
constexpr bool has_ply_headroom(int ply, int depth) {
    return ply >= 0 && ply <= nested_search_ply_limit(depth);
}

}  // namespace quendo
