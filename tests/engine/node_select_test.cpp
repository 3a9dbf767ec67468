// The node move selection: the two list cuts over tables of lists, the pass move's rules, the
// ordering helpers, and the pipeline's answers on small positions (check, mate, the root's
// caps).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/castle_plans.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "search/capture_list.h"
#include "search/node_select.h"
#include "target_fixture.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

movlist_t list_of(const std::vector<int>& priorities) {
    movlist_t list;
    for (int p : priorities) {
        list.entry[list.count] = movlist_entry{11, 12, static_cast<std::uint8_t>(p), 0, 0, 0};
        ++list.count;
    }
    return list;
}
// n entries of priority p, then m of priority q.
std::vector<int> runs(int n, int p, int m = 0, int q = 0) {
    std::vector<int> out(n, p);
    out.insert(out.end(), m, q);
    return out;
}

TEST(NodeSelectCuts, EarlyCutByNode) {
    select_piece_values(0);
    const int bishop = piece_values.value[kind_bishop];
    struct row {
        const char* what;
        std::vector<int> list;
        int ply, depth, gain, kept;
    };
    const row rows[] = {
        {"root keeps all when the gain is 0", runs(12, 0), 0, 0, 0, 12},
        {"root cuts from the ninth below G/4", runs(12, 8), 0, 0, bishop - 1, 8},
        {"root keeps strong entries", runs(12, 44), 0, 0, 40, 12},
        {"root keeps seven under a big gain", runs(12, 4), 0, 0, bishop, 7},
        {"depth 1 from the eighth below G/3", runs(12, 8), 1, 1, 30, 7},
        {"depth 0 off the root keeps seven under a big gain", runs(12, 4), 2, 0, bishop, 7},
        {"depth 2 from the seventh", runs(12, 4), 2, 2, 10, 6},
        {"depth 2 keeps p of 6 and more", runs(12, 24), 2, 2, 12, 12},
        {"depth 3 from the sixth", runs(12, 4), 3, 3, 10, 5},
        {"depth 4 cuts at p <= 2G/3 even for a zero gain", runs(12, 0), 4, 4, 0, 5},
        {"depth 5 needs p < 2G/3", runs(12, 0), 5, 5, 0, 12},
        {"depth 6 from the sixth", runs(12, 8), 6, 6, 12, 5},
        {"depth 7 from the fifth at p <= 3G/4", runs(12, 0), 7, 7, 0, 4},
        {"a big gain keeps the first four off the root", runs(12, 4), 1, 1, bishop, 4},
        {"a big gain spares p of 11", runs(12, 44), 1, 1, bishop, 12},
        {"a strong head, then the cut", runs(9, 100, 5, 4), 1, 1, 30, 9},
    };
    for (const row& r : rows) {
        const movlist_t list = list_of(r.list);
        EXPECT_EQ(early_cut_length(list, r.ply, r.depth, r.gain), r.kept) << r.what;
    }
}

TEST(NodeSelectCuts, EarlyCutNeverDropsTheHead) {
    select_piece_values(0);
    const movlist_t list = list_of(runs(20, 0));
    for (int depth = 0; depth <= 12; ++depth)
        for (int gain : {0, 10, 40, 200}) {
            EXPECT_GE(early_cut_length(list, depth == 0 ? 0 : 3, depth, gain), depth == 0 ? 7 : 4);
            EXPECT_GE(early_cut_length(list, 0, 0, gain), 7);
        }
}

TEST(NodeSelectCuts, ListCutByNode) {
    struct row {
        const char* what;
        std::vector<int> list;
        list_cut_node node;
        int kept;
    };
    const row rows[] = {
        {"root at level 0", runs(60, 1), {0, 0, 0, 0, false}, 3},
        {"root at level 0 with a rook in hand", runs(60, 1), {0, 0, 0, 0, true}, 5},
        {"root in the opening", runs(60, 1), {0, 0, 3, 1, false}, 35},
        {"root in the endgame", runs(60, 1), {0, 0, 3, 2, false}, 38},
        {"root in the endgame with a bishop in hand", runs(60, 1), {0, 0, 3, 3, true}, 40},
        {"root keeps a short list", runs(20, 1), {0, 0, 3, 1, false}, 20},
        // Base 5 + 10 at depth 2 is 15, then entries of 25 or more stay.
        {"depth 2 keeps strong entries past the limit", runs(20, 30, 20, 10), {2, 2, 0, 0}, 20},
        {"depth 2 stops at the first weak entry", runs(40, 10), {2, 2, 0, 0}, 15},
        // Base 13 at depth 1 is 26; threshold 8 keeps 50; the second cap at ply 1 and level
        // 5 up is 26, keeping 27 and the entries of 40 and more.
        {"second cap keeps entries of 40", runs(30, 50, 20, 30), {1, 1, 7, 0}, 30},
        // Base 5 + 1 in stage 3, less 2 deep: 4; threshold 50.
        {"deep endgame node", runs(30, 45), {5, 5, 0, 3}, 4},
        {"the second cap keeps entries of 40 and more", runs(30, 50), {5, 5, 0, 3}, 30},
        {"the second cap", runs(25, 30), {5, 5, 0, 0}, 21},
        // Depth 3 at level 5 in stage 3: 12 + 6 = 18, threshold 40, second cap 22 then 40.
        {"depth 3 endgame at level 5", runs(30, 39), {3, 3, 5, 3}, 18},
    };
    for (const row& r : rows) {
        const movlist_t list = list_of(r.list);
        EXPECT_EQ(node_list_cut_length(list, r.node), r.kept) << r.what;
    }
}

// ---- Helpers on small positions --------------------------------------------------------------

void clear_line() {
    for (int p = 0; p < 8; ++p) search_line[p] = {};
    for (search_line_entry& e : game_line_before_root) e = {};
    for (int p = 0; p < 8; ++p) killer_moves[p] = {};
}

TEST(NodeSelectHelpers, KillerBonuses) {
    ASSERT_TRUE(set_target_node(sfen_of({{59, "K"}, {51, "k"}, {77, "P"}, {27, "P"}, {28, "R"}}),
                                {0, 1, 1}));
    clear_line();
    movlist_add(77, 76, 10);
    movlist_add(27, 26, 20);
    movlist_add(28, 38, 30);
    killer_moves[1].slot[0] = {77, 76};
    killer_moves[1].slot[1] = {27, 26};
    apply_killer_bonuses(sente);
    EXPECT_EQ(candidates_text(), "77 76 255, 27 26 220, 28 38 30");
    // At the root the killers are not read.
    ASSERT_TRUE(set_target_node(sfen_of({{59, "K"}, {51, "k"}, {77, "P"}})));
    killer_moves[0].slot[0] = {77, 76};
    movlist_add(77, 76, 10);
    apply_killer_bonuses(sente);
    EXPECT_EQ(candidates_text(), "77 76 10");
}

TEST(NodeSelectHelpers, UnsafePawnDropsAreDemoted) {
    // 54 is attacked by gote's pawn on 53 only; 44 by nobody; 64 by gote's gold and sente's rook.
    ASSERT_TRUE(set_target_node(
        sfen_of({{59, "K"}, {51, "k"}, {53, "p"}, {63, "g"}, {69, "R"}}, "P", sente), {0, 1, 1}));
    const int pawn = find_hand_slot(sente, kind_pawn);
    movlist_add(pawn, 54, 20);
    movlist_add(pawn, 44, 20);
    movlist_add(pawn, 64, 20);
    movlist_add_tagged(pawn, 55, 20, tag_pattern_step);
    demote_unsafe_pawn_drops(sente);
    const std::string p = std::to_string(pawn);
    EXPECT_EQ(sorted_candidates(), p + " 44 20, " + p + " 54 2, " + p + " 55 20, " + p + " 64 20");
}

TEST(NodeSelectHelpers, LastMoveHistoryRules) {
    ASSERT_TRUE(set_target_node(
        sfen_of({{59, "K"}, {51, "k"}, {55, "s"}, {57, "G"}, {44, "p"}, {46, "P"}}, "", sente),
        {0, 3, 3}));
    clear_line();
    // Side's move two plies back went to 55 (empty); the opponent took there.
    search_line[1] = {66, 55, 0x84, 0, 0, 0, 0, 0};
    search_line[2] = {44, 55, 0x04, 0x84, 0, 0, 0, 0};
    EXPECT_TRUE(last_move_was_captured());
    search_line[1].captured = 0x01;  // it had captured itself
    EXPECT_FALSE(last_move_was_captured());
    search_line[1].captured = 0;
    search_line[2].to = 56;
    EXPECT_FALSE(last_move_was_captured());

    // Gote's pawn just moved to 45 guarded by nobody: sente's attackers take it back.
    ASSERT_TRUE(set_target_node(
        sfen_of({{59, "K"}, {51, "k"}, {45, "p"}, {46, "P"}, {56, "G"}}, "", sente), {0, 3, 3}));
    clear_line();
    search_line[2] = {44, 45, 0x01, 0, 0, 0, 0, 0};
    add_pawn_recaptures(sente);
    EXPECT_EQ(sorted_candidates(), "46 45 1, 56 45 1");
    cur_movlist().count = 0;
    search_depth = 5;
    add_pawn_recaptures(sente);
    EXPECT_EQ(candidates_text(), "");
}

TEST(NodeSelectHelpers, RedropAfterTrade) {
    // Gote dropped a silver on 55, sente's silver from 66 took it, gote took back on 55: sente
    // drops a silver on 66.
    ASSERT_TRUE(set_target_node(sfen_of({{59, "K"}, {51, "k"}, {55, "g"}}, "S", sente), {0, 4, 4}));
    clear_line();
    search_line[1] = {120, 55, 0x04, 0, 0, 0, 0, 0};
    search_line[2] = {66, 55, 0x84, 0x04, 0, 0, 0, 0};
    search_line[3] = {45, 55, 0x05, 0x84, 0, 0, 0, 0};
    int square = 0, origin = 0;
    EXPECT_EQ(drop_trade_kind(&square, &origin), kind_silver);
    EXPECT_EQ(square, 55);
    EXPECT_EQ(origin, 66);
    add_redrop_after_trade(sente);
    EXPECT_EQ(candidates_text(), std::to_string(find_hand_slot(sente, kind_silver)) + " 66 30");
    // Taken by another kind: no pattern.
    search_line[2].piece = 0x85;
    EXPECT_EQ(drop_trade_kind(nullptr, nullptr), 0);
}

TEST(NodeSelectHelpers, EdgePawnReply) {
    const std::string sfen = sfen_of({{59, "K"}, {51, "k"}, {17, "P"}, {14, "p"}}, "B", sente);
    for (const auto& [plan, root_from, expect] : std::vector<std::tuple<int, int, std::string>>{
             {4, 13, "17 16 10"}, {4, 33, ""}, {3, 13, ""}}) {
        ASSERT_TRUE(set_target_node(sfen, {0, 1, 1}));
        clear_line();
        castle_plan_index[0] = plan;
        castle_plan_index[1] = -1;
        no_pass_move = 0;
        search_line[0] = {static_cast<std::uint8_t>(root_from), 14, 0x01, 0, 0, 0, 0, 0};
        EXPECT_EQ(edge_pawn_reply(sente), expect.empty() ? 0 : 1);
        EXPECT_EQ(candidates_text(), expect);
        EXPECT_EQ(no_pass_move, plan == 4 ? 1 : 0) << plan << " " << root_from;
    }
    castle_plan_index[0] = castle_plan_index[1] = -1;
    no_pass_move = 0;
}

TEST(NodeSelectHelpers, ExchangePattern) {
    ASSERT_TRUE(set_target_node(sfen_of({{59, "K"}, {51, "k"}}), {0, 4, 4}));
    clear_line();
    search_line[0] = {77, 76, 0x81, 0, 0, 0, 0, 0};
    search_line[1] = {75, 76, 0x07, 0x81, 0, 0, 0, 0};
    search_line[2] = {27, 26, 0x81, 0, 0, 0, 0, 0};
    search_line[3] = {22, 26, 0x06, 0x81, 0, 0, 0, 0};
    EXPECT_TRUE(exchange_pattern());
    search_line[2].to = 76;  // the third move goes back to the first square
    EXPECT_FALSE(exchange_pattern());
    search_line[2].to = 26;
    search_line[0].captured = 0x05;  // the first move took a gold
    EXPECT_FALSE(exchange_pattern());
}

}  // namespace
}  // namespace quendo::test
