// Shared by the target generator tests: a position set up as a quiet node of a given ply,
// stage and depth, and the candidate list of cur_ply as text.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/run_time.h"
#include "support/board_text.h"
#include "tsume/tsume_stop.h"

namespace quendo::test {

struct node_setup {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int width = 6;
};

// From now on every poll of the mate solvers counts in `polls` and raises the user's stop, so
// the first poll unwinds the search (clear it with set_tsume_poll_observer(nullptr, nullptr)).
inline void stop_at_next_poll(int& polls) {
    set_tsume_poll_observer(
        [](void* context) {
            ++*static_cast<int*>(context);
            user_abort = 1;
        },
        &polls);
}

// The position on ply 0, copied to `ply` when it is deeper, with an empty candidate list and
// the maps built.
inline bool set_target_node(const std::string& sfen, node_setup n = {}) {
    if (!set_sfen(sfen)) return false;
    if (n.ply > 0) {
        copy_ply(0, n.ply);
        cur_ply = n.ply;
        refresh_cur_pointers();
    }
    game_stage = static_cast<std::uint8_t>(n.stage);
    select_piece_values(0);
    search_depth = n.depth;
    search_width = n.width;
    threat_max = 0;
    // The hanging pieces are the last node's until the selection lists them again; a think
    // starts with none, and so does every node set up here.
    hanging_targets = {};
    cur_movlist().count = 0;
    count_hands();
    build_attack_maps();
    return true;
}

// "from to priority" per candidate in list order, joined by ", ".
inline std::string candidates_text() {
    const movlist_t& list = cur_movlist();
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (i) out += ", ";
        out +=
            std::to_string(e.from) + " " + std::to_string(e.to) + " " + std::to_string(e.priority);
    }
    return out;
}

// The same, sorted: the generators visit piece-list slots, which a position text assigns in
// its own order.
inline std::string sorted_candidates() {
    std::vector<std::string> items;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        items.push_back(std::to_string(e.from) + " " + std::to_string(e.to) + " " +
                        std::to_string(e.priority));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

using candidate = std::tuple<int, int, int>;

// Takes cur_ply's list as sorted (from, to, priority), squares mirrored when asked, and
// empties it; every candidate must be legal unless the side is in check (a side in check
// answers with its evasions, never with the quiet generators: only the adder rules hold).
inline std::vector<candidate> take_candidates(int side, bool mirrored, int& total) {
    const bool legal_only = !is_in_check(side);
    std::vector<candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (legal_only) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << int(e.from) << " " << int(e.to);
        }
        const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
        out.emplace_back(sq(e.from), sq(e.to & 0x7F), e.priority);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

}  // namespace quendo::test
