// The sacrifice test: which capture the opponent plays, the mate and plan verdicts after it,
// the start ply left as it was on every exit (a stop included), the stack headroom and the
// mate search's time rule.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/sacrifice_test.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "search/run_time.h"
#include "support/paths.h"
#include "target_fixture.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

using reason = sacrifice_reason;

struct verdict_case {
    const char* name;
    std::string sfen;
    int from;  // a board square, or minus the kind for a drop
    int to;
    int answer;
    reason why;
    int capture_from;  // 0: no capture played
};

const std::vector<verdict_case>& verdict_cases() {
    static const std::vector<verdict_case> cases = {
        {"drop on a square the opponent does not attack",
         test::sfen_of({{99, "K"}, {51, "k"}}, "G"), -kind_gold, 55, 1, reason::not_attacked, 0},
        {"only the king attacks and the side defends",
         test::sfen_of({{99, "K"}, {51, "k"}, {73, "G"}}, "P"), -kind_pawn, 62, 1,
         reason::king_defended, 0},
        {"only the king attacks an undefended piece: it takes",
         test::sfen_of({{99, "K"}, {51, "k"}}, "P"), -kind_pawn, 62, 0, reason::lost, 51},
        {"the only taker is pinned off the line",
         test::sfen_of({{99, "K"}, {51, "k"}, {52, "s"}, {55, "R"}}, "P"), -kind_pawn, 43, 1,
         reason::pinned, 0},
        {"a pinned taker moving along its pin line takes",
         test::sfen_of({{99, "K"}, {51, "k"}, {52, "s"}, {56, "R"}}, "P"), -kind_pawn, 53, 0,
         reason::lost, 52},
        {"a check whose piece no evasion takes",
         test::sfen_of({{99, "K"}, {51, "k"}, {53, "P"}}, "S"), -kind_silver, 52, 1,
         reason::evasion_other, 0},
        {"a check the king answers by taking", test::sfen_of({{99, "K"}, {51, "k"}}, "G"),
         -kind_gold, 52, 0, reason::lost, 51},
        {"a board move taken by a rook",
         test::sfen_of({{99, "K"}, {51, "k"}, {58, "G"}, {55, "r"}}, ""), 58, 57, 0, reason::lost,
         55},
        // After 94P 93x94 the side mates in three: B drop, king move, B drop.
        {"a pawn given up for a mate in three",
         test::sfen_of({{99, "K"}, {21, "k"}, {42, "R"}, {93, "p"}}, "2BP"), -kind_pawn, 94, 2,
         reason::mate, 93},
    };
    return cases;
}

class SacrificeTest : public test::BackendFixture {
  protected:
    void TearDown() override {
        set_tsume_poll_observer(nullptr, nullptr);
        user_abort = 0;
        mate_result_store_on = 0;
        plan_cache[0].count = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    // Sets up the case at the ply (the side to move of the text moves, whatever the ply) and
    // resolves a drop to the side's hand slot.
    int set_up(const verdict_case& c, int ply, bool mirrored = false) {
        EXPECT_TRUE(
            test::set_target_node(mirrored ? test::mirror_sfen(c.sfen) : c.sfen, {.ply = ply}))
            << c.name;
        side = teban;
        return c.from < 0 ? find_hand_slot(side, -c.from)
                          : (mirrored ? test::mirror_square(c.from) : c.from);
    }
    // Runs the test and checks that the start ply is left as it was: board, maps, hands, key,
    // the mate flag, and the node counter apart from the plies the test itself played.
    sacrifice_verdict run(int from, int to) {
        sacrifice_verdict why;
        const test::state_snapshot before = test::state_snapshot::take();
        const std::uint32_t nodes = node_count;
        test_piece_sacrifice_why(side, from, to, why);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(mate_result_store_on, 0);
        const int played = why.reason == reason::no_headroom || why.reason == reason::refused ? 0
                           : why.capture_from                                                 ? 2
                                                                                              : 1;
        EXPECT_EQ(node_count - nodes, static_cast<std::uint32_t>(played));
        return why;
    }
    int side = sente;
};

TEST_F(SacrificeTest, VerdictsForBothSides) {
    for (const verdict_case& c : verdict_cases()) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (mirrored ? " (gote)" : ""));
            const int from = set_up(c, 0, mirrored);
            const int to = mirrored ? test::mirror_square(c.to) : c.to;
            const sacrifice_verdict why = run(from, to);
            EXPECT_EQ(why.answer, c.answer);
            EXPECT_EQ(why.reason, c.why);
            const int taker =
                mirrored && c.capture_from ? test::mirror_square(c.capture_from) : c.capture_from;
            EXPECT_EQ(why.capture_from, taker);
            if (why.capture_from) {
                EXPECT_EQ(target_of(why.capture_to), to);
            }
            if (c.why == reason::mate) {
                EXPECT_EQ(why.mate_length, 3);
            }
        }
    }
}

TEST_F(SacrificeTest, PriceAndGain) {
    // A drop costs twice its hand value; a board move its capture value, and what it takes
    // counts towards the plan it must pay for.
    const verdict_case& drop = verdict_cases()[6];
    sacrifice_verdict why = run(set_up(drop, 0), drop.to);
    EXPECT_EQ(why.price, 2 * hand_value[kind_gold]);
    EXPECT_EQ(why.gained, 0);

    test::set_target_node(test::sfen_of({{99, "K"}, {51, "k"}, {58, "R"}, {54, "s"}, {44, "g"}}));
    side = sente;
    why = run(58, 54);
    EXPECT_EQ(why.price, capture_value[kind_rook]);
    EXPECT_EQ(why.gained, capture_value[kind_silver]);
    EXPECT_EQ(why.capture_from, 44);
}

TEST_F(SacrificeTest, MoveThatIsNotTheSidesIsRefused) {
    const verdict_case& c = verdict_cases()[7];
    set_up(c, 0);
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{
             {55, 57},               // the opponent's piece
             {57, 56},               // an empty square
             {58, 51},               // onto the king
             {58, 100},              // off the board
             {first_hand_slot, 57},  // an empty hand slot
         }) {
        SCOPED_TRACE(std::to_string(from) + " " + std::to_string(to));
        const sacrifice_verdict why = run(from, to);
        EXPECT_EQ(why.answer, 0);
        EXPECT_EQ(why.reason, reason::refused);
    }
}

TEST_F(SacrificeTest, HeadroomForTheMovesAndTheMateSearch) {
    // Two plies for the move and the capture plus the three of the mate search: 1594 is the
    // last start ply with room for them.
    const verdict_case& c = verdict_cases()[6];
    for (const auto& [ply, refused] :
         std::vector<std::pair<int, bool>>{{1594, false}, {1595, true}, {1598, true}}) {
        SCOPED_TRACE(ply);
        const int from = set_up(c, ply);
        const sacrifice_verdict why = run(from, c.to);
        EXPECT_EQ(why.reason == reason::no_headroom, refused);
        EXPECT_EQ(why.answer, refused ? 1 : 0);
        EXPECT_EQ(cur_ply, ply);
    }
}

TEST_F(SacrificeTest, MateSearchHasNoTimeLimitOnlyNearTheRoot) {
    // Every clock read advances 11 ms: the 10 ms budget of a deeper start runs out at once,
    // while from plies 0 and 1 the mate is found.
    const verdict_case& c = verdict_cases().back();
    backend.set_auto_advance_ms(11);
    for (const auto& [ply, mates] :
         std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, false}}) {
        SCOPED_TRACE(ply);
        const sacrifice_verdict why = run(set_up(c, ply), c.to);
        EXPECT_EQ(why.reason == reason::mate, mates);
        EXPECT_EQ(cur_ply, ply);
    }
    backend.set_auto_advance_ms(0);
    EXPECT_EQ(run(set_up(c, 2), c.to).reason, reason::mate);
}

TEST_F(SacrificeTest, StopDuringTheMateSearchLeavesTheStartPlyIntact) {
    const verdict_case& c = verdict_cases().back();
    const int from = set_up(c, 2);
    int polls = 0;
    test::stop_at_next_poll(polls);
    const test::state_snapshot before = test::state_snapshot::take();
    const std::uint32_t nodes = node_count;
    bool stopped = false;
    try {
        test_piece_sacrifice(side, from, c.to);
    } catch (const search_stop& stop) {
        stopped = stop.code == -1;
    }
    EXPECT_TRUE(stopped);
    EXPECT_GT(polls, 0);
    EXPECT_EQ(cur_ply, 2);
    EXPECT_EQ(cur_board, ply_board[2]);
    EXPECT_TRUE(before == test::state_snapshot::take());
    EXPECT_EQ(mate_result_store_on, 0);
    EXPECT_EQ(node_count - nodes, 2u);
}

// Over the corpus, at a node two plies deep, every legal move onto a square the opponent
// attacks: the start ply is left as it was, and the corpus reaches the verdicts that need no
// constructed position.
TEST_F(SacrificeTest, CorpusLeavesTheNodeAsItWas) {
    std::array<int, 9> seen{};
    int index = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (index++ % 3 != 0) continue;
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_target_node(sfen, {.ply = 2}));
        side = teban;
        if (is_in_check(side)) continue;
        std::vector<std::pair<int, int>> moves;
        for_each_candidate(side, [&](int from, int to, int code) {
            if (code == move_legal && attack_map.full.count(target_of(to), side_index(side) ^ 1))
                moves.emplace_back(from, to);
            return false;
        });
        build_attack_maps();
        for (const auto& [from, to] : moves) ++seen[static_cast<int>(run(from, to).reason)];
        if (HasFailure()) break;
    }
    for (const reason r :
         {reason::evasion_other, reason::king_defended, reason::pinned, reason::lost})
        EXPECT_GT(seen[static_cast<int>(r)], 0) << static_cast<int>(r);
}

// Along random lines from the corpus (plies 0 to 3, so both mate depths and a search line
// below the node), every move onto an attacked square leaves the node as it was.
TEST_F(SacrificeTest, SoakAlongRandomLines) {
    int calls = 0;
    test::soak_generator(
        [&calls](int mover) {
            std::vector<std::pair<int, int>> moves;
            const int opp = side_index(mover) ^ 1;
            for_each_candidate(mover, [&](int from, int to, int code) {
                if (code == move_legal && attack_map.full.count(target_of(to), opp))
                    moves.emplace_back(from, to);
                return false;
            });
            build_attack_maps();
            for (const auto& [from, to] : moves) {
                test_piece_sacrifice(mover, from, to);
                ++calls;
            }
        },
        20261215u, 3, 5);
    EXPECT_GT(calls, 1000);
    EXPECT_EQ(mate_result_store_on, 0);
}

// The plan detector's rows replaced by one that lists fixed plans, so the plan test's
// threshold, order and cache rule can be read exactly.
std::vector<plan_entry> spy_plans;
void list_spy_plans(const plan_rule_call& call) {
    if (plan_list.count != 0) return;
    for (plan_entry p : spy_plans) {
        // A from below 8 names a kind dropped from the side's hand.
        if (p.from < 8) p.from = static_cast<std::uint8_t>(find_hand_slot(call.side, p.from));
        plan_list.entry[plan_list.count++] = p;
    }
}

class SacrificePlans : public SacrificeTest {
  protected:
    void SetUp() override {
        SacrificeTest::SetUp();
        plan_rule_stand_in[static_cast<int>(plan_order::short_order)] = list_spy_plans;
    }
    void TearDown() override {
        plan_rule_stand_in[static_cast<int>(plan_order::short_order)] = nullptr;
        spy_plans.clear();
        SacrificeTest::TearDown();
    }
};

struct plan_case {
    const char* name;
    std::vector<plan_entry> plans;  // from below 8: a drop of that kind
    std::vector<plan_entry> cached;
    int answer;
    int plan_index;
};

TEST_F(SacrificePlans, PlanMustPayTwoThirdsAndBeNew) {
    // 58G-57 is taken by the rook on 55; the side keeps its king and a pawn in hand.
    const std::string sfen = test::sfen_of({{99, "K"}, {51, "k"}, {58, "G"}, {55, "r"}}, "P");
    ASSERT_TRUE(test::set_target_node(sfen));
    const int need = 2 * capture_value[kind_gold] / 3;
    const auto s = [](int v) { return static_cast<std::uint8_t>(v); };
    const plan_entry king_step{99, 98, s(need), 30};
    const plan_entry low_step{99, 98, s(need - 1), 30};
    const plan_entry pawn_drop{kind_pawn, 95, s(need), 12};
    const std::vector<plan_case> cases = {
        {"no plan", {}, {}, 0, -1},
        {"one point short", {low_step}, {}, 0, -1},
        {"exactly two thirds", {king_step}, {}, 1, 0},
        {"the first plan that counts", {low_step, pawn_drop}, {}, 1, 1},
        {"the side had the plan already", {king_step}, {king_step}, 0, -1},
        {"it had it with a lower score", {king_step}, {low_step}, 1, 0},
        {"another reason is another plan", {king_step}, {{99, 98, s(need), 31}}, 1, 0},
        {"a drop had already, kept as its kind", {pawn_drop}, {pawn_drop}, 0, -1},
        {"a drop of another kind", {pawn_drop}, {{kind_lance, 95, s(need), 12}}, 1, 0},
    };
    for (const plan_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_target_node(sfen));
        side = sente;
        spy_plans = c.plans;
        plan_cache[0].count = 0;
        for (const plan_entry& p : c.cached) plan_cache[0].entry[plan_cache[0].count++] = p;
        const sacrifice_verdict why = run(58, 57);
        EXPECT_EQ(why.capture_from, 55);
        EXPECT_EQ(why.answer, c.answer);
        EXPECT_EQ(why.reason, c.answer ? reason::plan : reason::lost);
        EXPECT_EQ(why.plan_index, c.plan_index);
    }
}

TEST_F(SacrificePlans, WhatTheMoveTookCountsTowardsThePrice) {
    // 58R takes the silver on 54 and is taken back by the gold: the silver pays part of it.
    const std::string sfen = test::sfen_of({{99, "K"}, {51, "k"}, {58, "R"}, {54, "s"}, {44, "g"}});
    ASSERT_TRUE(test::set_target_node(sfen));  // installs the value set read below
    const int short_by = 2 * capture_value[kind_rook] / 3 - capture_value[kind_silver];
    ASSERT_GT(short_by, 0);
    for (const auto& [score, answer] :
         std::vector<std::pair<int, int>>{{short_by - 1, 0}, {short_by, 1}}) {
        SCOPED_TRACE(score);
        ASSERT_TRUE(test::set_target_node(sfen));
        side = sente;
        spy_plans = {{99, 98, static_cast<std::uint8_t>(score), 30}};
        EXPECT_EQ(run(58, 54).answer, answer);
    }
}

}  // namespace
}  // namespace quendo
