// The node move selection's pipeline on small positions: a check gets its evasions alone, a
// mate within reach is played alone, the root's list is capped and never passes, and the pass
// move follows its rules.
#include <gtest/gtest.h>

#include <string>

#include "analysis_support.h"
#include "plans/castle_plans.h"
#include "position/move_rules.h"
#include "search/node_select.h"
#include "select_fixture.h"
#include "support/paths.h"
#include "target_fixture.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

// The position set up as a node of the search with a clean line, killers and root state.
void set_node(const std::string& sfen, select_node n) {
    ASSERT_TRUE(set_select_node(sfen, n));
}

// The selection polls for stops, which lets the platform dispatch: a backend is needed.
class NodeSelect : public BackendFixture {};

int select(int side, int type = node_type_normal) {
    node_cache_t cache;
    return select_node_moves(type, side, cache);
}

bool has_pass() {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == pass_from && list.entry[i].to == pass_to) return true;
    return false;
}

void expect_sorted_and_valid(int side) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (i) {
            EXPECT_LE(e.priority, list.entry[i - 1].priority) << "entry " << i;
        }
        if (e.from == pass_from && e.to == pass_to) continue;
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
    }
}

TEST_F(NodeSelect, InCheckOnlyEvasions) {
    // Gote's rook on 52 checks along the file; sente can interpose or step aside.
    set_node(sfen_of({{59, "K"}, {51, "k"}, {52, "r"}, {69, "G"}, {77, "P"}}, "", sente),
             {0, 2, 2, 3});
    const int n = select(sente);
    ASSERT_GT(n, 0);
    EXPECT_EQ(n, cur_movlist().count);
    EXPECT_FALSE(has_pass());
    expect_sorted_and_valid(sente);
    for (int i = 0; i < n; ++i) EXPECT_NE(cur_movlist().entry[i].from, 77) << "not an evasion";
}

TEST_F(NodeSelect, MatedGivesMinusOne) {
    // Gote's gold on 18, held by the pawn on 17, mates the king in the corner.
    set_node(sfen_of({{19, "K"}, {91, "k"}, {18, "g"}, {17, "p"}}, "", sente), {0, 2, 2, 3});
    EXPECT_EQ(select(sente), select_no_evasion);
}

TEST_F(NodeSelect, MateWithinReachIsPlayedAlone) {
    // A gold drop on 52, held by the pawn on 53, mates.
    const std::string sfen = sfen_of({{59, "K"}, {51, "k"}, {53, "P"}}, "G", sente);
    for (int ply : {1, 2, 5}) {
        set_node(sfen, {0, ply, ply, 3});
        const state_snapshot before = state_snapshot::take();
        EXPECT_EQ(select(sente), select_mate_found) << "ply " << ply;
        ASSERT_EQ(cur_movlist().count, 1);
        const movlist_entry& e = cur_movlist().entry[0];
        EXPECT_EQ(e.to, 52);
        EXPECT_EQ(e.priority, 100);
        EXPECT_EQ(e.tag, tag_check);
        EXPECT_EQ(mate_result_store_on, 0);
        EXPECT_TRUE(before == state_snapshot::take());
    }
    // The root is the think's business: no mate shortcut there.
    set_node(sfen, {0, 0, 0, 3});
    EXPECT_NE(select(sente), select_mate_found);
}

TEST_F(NodeSelect, RootListIsCappedAndNeverPasses) {
    // The opening position: 30 legal moves, at most 3 at level 0, 35 above.
    set_node("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {0, 0, 0, 0});
    EXPECT_LE(select(sente), 3);
    EXPECT_FALSE(has_pass());
    expect_sorted_and_valid(sente);
    set_node("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", {0, 0, 0, 3});
    const int n = select(sente);
    EXPECT_GT(n, 3);
    EXPECT_LE(n, 35);
    EXPECT_FALSE(has_pass());
    expect_sorted_and_valid(sente);
}

TEST_F(NodeSelect, PassMoveRules) {
    // A quiet position at ply 1: standing still is an option for a normal node.
    const std::string sfen =
        sfen_of({{59, "K"}, {51, "k"}, {77, "P"}, {33, "p"}, {69, "G"}, {41, "g"}}, "", sente);
    set_node(sfen, {1, 1, 1, 2});
    select(sente);
    EXPECT_TRUE(has_pass()) << candidates_text();
    expect_sorted_and_valid(sente);
    set_node(sfen, {1, 1, 1, 2});
    select(sente, node_type_hopeless);
    EXPECT_FALSE(has_pass());
    set_node(sfen, {1, 1, 1, 2});
    no_pass_move = 1;
    select(sente);
    EXPECT_FALSE(has_pass());
    // A rook that can promote for free makes standing still pointless.
    set_node(sfen_of({{59, "K"}, {51, "k"}, {77, "P"}, {33, "p"}, {28, "R"}, {82, "r"}}, "", sente),
             {1, 1, 1, 2});
    select(sente);
    EXPECT_GT(own_best_gain, 8);
    EXPECT_FALSE(has_pass());
}

TEST_F(NodeSelect, NoPassAfterARecapturableBigTrade) {
    // Gote's rook just took sente's rook on 28; sente's gold on 38 takes back unopposed.
    const std::string sfen =
        sfen_of({{59, "K"}, {51, "k"}, {28, "r"}, {38, "G"}, {77, "P"}, {33, "p"}}, "R", sente);
    set_node(sfen, {1, 1, 1, 2});
    search_line[0] = {22, 28, 0x07, 0x87, 0, 0, 0, 0};
    EXPECT_EQ(recapture_big_trade_square(sente), 28);
    select(sente);
    EXPECT_FALSE(has_pass()) << candidates_text();
    EXPECT_EQ(recapture_square, 28);
}

}  // namespace
}  // namespace quendo::test
