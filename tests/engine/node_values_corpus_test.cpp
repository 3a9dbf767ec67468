// Mirror and no-mutation properties of the king-danger state, the capture lists, the hanging
// targets and the move-value estimate over the position corpus.
//
// Asymmetries of the rules themselves, pinned by their own cases elsewhere:
// - the advance measure of a gote king counts the squares ahead differently from a sente
//   king's, so king-danger codes are compared only where both kings' measures mirror;
// - the capture scan runs from square 11 to 98 and stops at 19 entries, so a full list of the
//   mirrored position may hold other entries; full lists are compared by count only;
// - the late prune of a bishop's or rook's quiet entries keys on the board byte above 3,
//   which leaves out gote pawns, lances and knights but not sente's: only at plies above 0,
//   which this test does not reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using entry_key = std::tuple<int, int, int, int>;  // net, gross, attacker, target

struct node_values {
    int codes[2] = {};  // by side index
    int measures[2] = {};
    king_danger_state_t state;
    int counts[2] = {};
    std::vector<entry_key> lists[2];
    std::vector<int> hanging;
    // (from or drop kind + 200, to) -> (value, check, best target)
    std::map<std::pair<int, int>, std::tuple<int, int, int>> estimates;
};

int mirror(int square) {
    return is_board_square(square) ? 110 - square : square;
}

// The values of the side to move on ply 0; with `mirrored` every square is turned round, so
// the two positions' values compare directly.
node_values collect(bool mirrored) {
    node_values v;
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    recapture_square = 0;
    build_attack_maps();
    const int side = teban;
    plan_setup_side(side);
    const auto sq = [mirrored](int s) { return mirrored ? mirror(s) : s; };
    const auto colour = [mirrored](int index) { return mirrored ? 1 - index : index; };

    const test::state_snapshot before = test::state_snapshot::take();
    assess_king_danger(side);
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    list_hanging_pieces(side);
    EXPECT_TRUE(before == test::state_snapshot::take()) << "node values";

    for (int i = 0; i < 2; ++i) {
        v.codes[colour(i)] = king_danger_code[i];
        v.measures[colour(i)] =
            king_advance_measure(side_of_index(i), cur_piece_list[king_slot(i)]);
    }
    v.state = king_danger_state;
    v.state.own_king = static_cast<std::uint8_t>(sq(v.state.own_king));
    v.state.enemy_king = static_cast<std::uint8_t>(sq(v.state.enemy_king));
    for (int role = 0; role < 2; ++role) {
        const capture_list_t& list = capture_list[role];
        v.counts[role] = list.count;
        for (int i = 0; i < list.count; ++i)
            v.lists[role].emplace_back(list.entry[i].net, list.entry[i].gross,
                                       sq(list.entry[i].attacker), sq(list.entry[i].target));
        std::sort(v.lists[role].begin(), v.lists[role].end());
        for (int i = 1; i < list.count; ++i)
            EXPECT_GE(list.entry[i - 1].net, list.entry[i].net) << "sorted by net gain";
    }
    for (int i = 0; i < hanging_targets.count; ++i)
        v.hanging.push_back(sq(hanging_targets.square[i]));
    std::sort(v.hanging.begin(), v.hanging.end());

    for_each_candidate(side, [&](int from, int to, int code) {
        if (code != move_legal) return false;
        const int key_from = is_board_square(from) ? sq(from) : 200 + kind_of(cur_board[from]);
        const int key_to = sq(target_of(to)) | (to & promote_flag);
        const int value = estimate_move_value(from, to, side);
        v.estimates[{key_from, key_to}] = {value, move_value_gives_check,
                                           value ? sq(move_value_best_target) : 0};
        return false;
    });
    EXPECT_TRUE(before == test::state_snapshot::take()) << "estimates";
    return v;
}

TEST(NodeValuesCorpus, MirroredPositionsGiveMirroredValuesAndNothingChanges) {
    int compared_lists = 0, estimates = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const node_values a = collect(false);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        const node_values b = collect(true);

        if (a.measures[0] == b.measures[0] && a.measures[1] == b.measures[1]) {
            EXPECT_EQ(a.codes[0], b.codes[0]);
            EXPECT_EQ(a.codes[1], b.codes[1]);
        }
        EXPECT_EQ(a.state.own_king, b.state.own_king);
        EXPECT_EQ(a.state.enemy_king, b.state.enemy_king);
        EXPECT_EQ(a.state.enemy_pressure, b.state.enemy_pressure);
        EXPECT_EQ(a.state.own_weight, b.state.own_weight);
        for (int role = 0; role < 2; ++role) {
            EXPECT_EQ(a.counts[role], b.counts[role]);
            if (a.counts[role] < capture_list_capacity) {
                EXPECT_EQ(a.lists[role], b.lists[role]);
                ++compared_lists;
            }
        }
        if (a.counts[0] < capture_list_capacity) {
            EXPECT_EQ(a.hanging, b.hanging);
        }
        EXPECT_EQ(a.estimates, b.estimates);
        estimates += static_cast<int>(a.estimates.size());
        if (HasFailure()) break;
    }
    EXPECT_GT(compared_lists, 1000);
    EXPECT_GT(estimates, 10000);
}

}  // namespace
}  // namespace quendo
