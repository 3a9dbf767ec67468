// The node cache: six words a search node keeps for itself and hands to the move selection
// and the evaluation, so that the capture lists, the plan detections and the attack maps run
// at most once per node. Every word starts at -1 ("not done yet"); each reader and writer goes
// through the accessors below, never through a raw index.
//
// Layout (word: meaning)
//   0 own captures      the side to move's capture_list[0] is built (>= 0)
//   1 opponent captures the opponent's capture_list[1] is built (>= 0)
//   2 own plans         the best score of the own plan cache once detected (>= 0)
//   3 opponent plans    the best score of the opponent plan cache once detected (>= 0)
//   4 king plans        the number of king-position plans cached (>= 0)
//   5 maps built        the attack maps of the node's ply are current (>= 1)
//
// Beside the words, one byte says which quick plan detections the node's leaf decision kept a
// record of (search/leaf_plan_record.h); reset() leaves it, since a record carries its own
// inputs and is replayed only when they are unchanged.
#pragma once

#include <array>
#include <cstdint>

namespace quendo {

struct node_cache_t {
    std::array<int, 6> word{-1, -1, -1, -1, -1, -1};
    std::uint8_t leaf_plans = 0;

    static constexpr int own_captures_word = 0;
    static constexpr int opp_captures_word = 1;
    static constexpr int own_plans_word = 2;
    static constexpr int opp_plans_word = 3;
    static constexpr int king_plans_word = 4;
    static constexpr int maps_word = 5;

    void reset() { word.fill(-1); }
    // Forgets everything but the two capture lists' words: for a node whose lists are still
    // those its caller built (see node_search's leaf path).
    void reset_keeping_captures() {
        const int own = word[own_captures_word];
        const int opp = word[opp_captures_word];
        word.fill(-1);
        word[own_captures_word] = own;
        word[opp_captures_word] = opp;
    }

    bool own_captures_built() const { return word[own_captures_word] >= 0; }
    bool opp_captures_built() const { return word[opp_captures_word] >= 0; }
    // Marks a capture list as built; the value kept is its best net gain.
    void set_own_captures(int best_net) { word[own_captures_word] = best_net; }
    void set_opp_captures(int best_net) { word[opp_captures_word] = best_net; }

    // -1 while the plans are not detected, else their best score.
    int own_plans_best() const { return word[own_plans_word]; }
    int opp_plans_best() const { return word[opp_plans_word]; }
    void set_own_plans_best(int score) { word[own_plans_word] = score; }
    void set_opp_plans_best(int score) { word[opp_plans_word] = score; }

    // -1 while the king plans are not detected, else how many are cached.
    int king_plan_count() const { return word[king_plans_word]; }
    void set_king_plan_count(int count) { word[king_plans_word] = count; }

    bool maps_built() const { return word[maps_word] >= 1; }
    void set_maps_built() { word[maps_word] = 1; }

    // Bit k: the leaf recorded the detection of kind k (leaf_plan_kind) on this node.
    bool leaf_plan_recorded(std::uint8_t bit) const { return (leaf_plans & bit) != 0; }
    void set_leaf_plan_recorded(std::uint8_t bit) { leaf_plans |= bit; }
};

}  // namespace quendo
