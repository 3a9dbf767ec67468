// Internal pieces of the proof-number search's defender nodes (pn_and_node.cpp and
// pn_and_support.cpp).
#pragma once

#include <cstdint>

namespace quendo::pn_detail {

// The list priority of the attacker's check that led to the defender's node being entered
// (254 and above: a hinted first move), set by the attacker's node before the call.
extern int pn_check_priority;

// The move made one ply deeper (with its line entry) for the lifetime of the object.
class guarded_play {
  public:
    guarded_play(int from, int to, int tag);
    ~guarded_play();
    guarded_play(const guarded_play&) = delete;
    guarded_play& operator=(const guarded_play&) = delete;

  private:
    int from_, to_, piece_ = 0, captured_ = 0;
};

}  // namespace quendo::pn_detail
