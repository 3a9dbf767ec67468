// The offence drops: the kind and shape tests, the exchange classification (backed, weak,
// line), the scoring thresholds and the x-ray cost, and over the corpus the mirror,
// no-mutation and validity properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/guard_measures.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/offence_drops.h"
#include "movegen/sacrifice_test.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;

// The sacrifice test's answer for the fixtures, and how often the drops asked it.
int offence_drops_sacrifice_answer = 0;
int sacrifice_calls = 0;
int offence_drops_fixed_sacrifice(int, int, int) {
    ++sacrifice_calls;
    return offence_drops_sacrifice_answer;
}

// The fixtures pin the sacrifice test's answer (0 unless a test says otherwise) so that their
// lists do not hang on what the short searches find; the real test is put back after each.
class OffenceDrops : public ::testing::Test {
  protected:
    void SetUp() override {
        offence_drops_sacrifice_answer = 0;
        sacrifice_calls = 0;
        offence_drops_sacrifice = offence_drops_fixed_sacrifice;
    }
    void TearDown() override { offence_drops_sacrifice = test_piece_sacrifice; }
};

struct drop_node {
    node_setup node{};
    int level = 4;
    int gain = 0;  // best_gain, own_best_gain and opp_best_gain alike
};

// No capture of either side: the capture lists and hanging targets an earlier test left would
// steer the drops' value estimate.
void clear_captures() {
    capture_list[0].count = capture_list[1].count = 0;
    hanging_targets.count = 0;
}

// The position as a node of the offence: the hub's context for the side to move, the king
// danger state, no capture gains unless asked.
bool set_drop_node(const std::string& sfen, const drop_node& n = {}) {
    if (!set_target_node(sfen, n.node)) return false;
    search_level = n.level;
    best_gain = own_best_gain = opp_best_gain = n.gain;
    clear_captures();
    exchange_rich = 0;
    recapture_square = 0;
    const int side = teban;
    assess_king_danger(side);
    fill_offence_context(side, game_phase());
    return true;
}

// The priority and tag of the drop of the kind (letter) on the square, or "none".
std::string drop_at(char kind, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (e.to == to && " PLNSGBR"[cur_board[e.from] & 0x07] == kind)
            return std::to_string(e.priority) + " " + std::to_string(e.tag);
    }
    return "none";
}

struct drop_case {
    const char* name;
    const char* sfen;
    drop_node n;
    char kind;
    int to;
    const char* expected;  // "priority tag" or "none"
};

void expect_drops(const drop_case* begin, const drop_case* end) {
    for (const drop_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->name) + " " + c->sfen);
        ASSERT_TRUE(set_drop_node(c->sfen, c->n));
        gen_offence_drops(teban);
        EXPECT_EQ(drop_at(c->kind, c->to), c->expected);
    }
}

TEST_F(OffenceDrops, ExchangeClasses) {
    // Tag 8 carries the drop as an attack on a piece; tag 64 marks a silver or better that is
    // only weakly useful (a third of its value); tag 66 the same when it checks.
    const drop_case cases[] = {
        // Gote's gold on 52 takes a silver on 53 only by opening sente's rook on 51 onto 52.
        {"line: the taker stands on the rook's line",
         "4R4/4g4/9/9/9/9/9/9/K7k b S 1",
         {},
         'S',
         53,
         "22 8"},
        {"without the rook the same drop is weak",
         "9/4g4/9/9/9/9/9/9/K7k b S 1",
         {},
         'S',
         53,
         "7 64"},
        // Gote's gold on 62 alone guards its silver on 72, which sente's rook attacks: taking a
        // silver on 52 costs gote its silver.
        {"backed: the only taker is overloaded",
         "8k/2sg5/9/9/9/9/9/9/K1R6 b S 1",
         {},
         'S',
         52,
         "2 8"},
        {"without the rook the taker is free", "8k/2sg5/9/9/9/9/9/9/K8 b S 1", {}, 'S', 52, "1 64"},
        {"unattacked drops are plain", "4k4/9/9/9/9/9/9/9/4K4 b R 1", {}, 'R', 44, "10 8"},
        {"a weak check is tag 66", "4k4/9/9/9/9/9/9/9/4K4 b G 1", {}, 'G', 41, "50 66"},
        {"an unattacked check is tag 2", "4k4/9/9/9/9/9/9/9/4K4 b R 1", {}, 'R', 53, "174 2"},
    };
    expect_drops(std::begin(cases), std::end(cases));
}

TEST_F(OffenceDrops, KindAndShapeTests) {
    const drop_node late{{3, 1, 2}, 4, 0};  // stage 3 at the full-width depth of level 4
    const drop_case cases[] = {
        {"knight beside the 22 king, 11 21 31 unattacked",
         "9/7k1/9/9/9/9/9/9/K8 b N 1",
         {},
         'N',
         33,
         "none"},
        {"knight: 11 attacked along the edge", "9/7k1/9/9/9/9/9/9/K7L b N 1", {}, 'N', 33, "x"},
        {"gold on the corner of the enemy camp in stage 2",
         "k6p1/6pr1/7p1/9/9/9/9/9/K8 b G 1",
         {{2}},
         'G',
         11,
         "none"},
        {"silver there beside a boxed-in rook on 22",
         "k6p1/6pr1/7p1/9/9/9/9/9/K8 b S 1",
         {{2}},
         'S',
         11,
         "x"},
        {"silver there without the rook",
         "k6p1/6p2/7p1/9/9/9/9/9/K8 b S 1",
         {{2}},
         'S',
         11,
         "none"},
        // Gote's knight on 11 is the lance's target; the rook on 63 covers 13 behind it.
        {"lance on rank 2 while a pawn would do",
         "4k3n/9/3R5/9/9/9/9/9/4K4 b LP 1",
         {},
         'L',
         12,
         "none"},
        {"lance on rank 2 with the file's pawn on the board",
         "4k3n/9/3R5/9/9/9/8P/9/4K4 b LP 1",
         {},
         'L',
         12,
         "x"},
        {"lance on an empty, unguarded square",
         "4k3n/9/9/9/9/9/8P/9/4K4 b LP 1",
         {},
         'L',
         12,
         "none"},
        // A knight behind closes the lance's back without guarding the square.
        {"edge square 15 under an enemy pawn",
         "4k4/9/9/8p/9/8N/9/9/4K4 b L 1",
         {},
         'L',
         15,
         "none"},
        {"16 is not such a square", "4k4/9/9/9/8p/9/8N/9/4K4 b L 1", {}, 'L', 16, "x"},
        {"a pawn far from any enemy", "4k4/9/9/9/9/9/9/9/4K4 b P 1", {}, 'P', 55, "none"},
        // Stage 3 at the full-width depth: a silver more than 4 squares from both kings is
        // refused; the corner king on 91 counts from 82.
        {"corner king counted from 82", "k8/9/9/9/2l6/9/9/9/8K b S 1", late, 'S', 86, "x"},
        {"a king on 81 is not", "1k7/9/9/9/2l6/9/9/9/8K b S 1", late, 'S', 86, "none"},
    };
    for (const drop_case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.sfen);
        ASSERT_TRUE(set_drop_node(c.sfen, c.n));
        gen_offence_drops(teban);
        // "x": listed, whatever its score.
        if (std::string(c.expected) == "x")
            EXPECT_NE(drop_at(c.kind, c.to), "none");
        else
            EXPECT_EQ(drop_at(c.kind, c.to), c.expected);
    }
}

TEST_F(OffenceDrops, NeverOntoASquareTheOpponentPlansToMoveTo) {
    const char* open = "4k4/9/9/9/9/9/9/9/4K4 b R 1";
    for (int score : {7, 8}) {
        SCOPED_TRACE(score);
        ASSERT_TRUE(set_drop_node(open));
        plan_list_t& plans = plan_cache[1];
        plans.count = 1;
        plans.entry[0] = {55, 44, static_cast<std::uint8_t>(score), 1, 0, 0};
        gen_offence_drops(sente);
        plans.count = 0;
        EXPECT_EQ(drop_at('R', 44), score >= 8 ? "none" : "10 8");
    }
}

TEST_F(OffenceDrops, SacrificeTestBacksAnOutnumberedDrop) {
    // The silver on 53 that gote's gold takes for nothing is weak; when the sacrifice test
    // finds a follow-up it is backed and keeps its whole value. Below its depth limit the test
    // is not asked.
    const char* sfen = "9/4g4/9/9/9/9/9/9/K7k b S 1";
    ASSERT_TRUE(set_drop_node(sfen));
    const int value = estimate_move_value(hand_slot(side_index(sente), kind_silver), 53, sente);
    gen_offence_drops(sente);
    EXPECT_EQ(drop_at('S', 53), std::to_string(value / 3) + " 64");
    EXPECT_GT(sacrifice_calls, 0);

    ASSERT_TRUE(set_drop_node(sfen));
    offence_drops_sacrifice_answer = 1;
    gen_offence_drops(sente);
    EXPECT_EQ(drop_at('S', 53), std::to_string(value) + " 8");

    sacrifice_calls = 0;
    ASSERT_TRUE(set_drop_node(sfen, {{0, 1, 2}}));
    gen_offence_drops(sente);
    EXPECT_EQ(sacrifice_calls, 0);
}

TEST_F(OffenceDrops, WeakReductionOfARookAttackedTwice) {
    // Gote's silver on 44 and gold on 54 both attack 55. With sente's pawn on 56 and the gold
    // tied to the rook on 64 that sente's bishop attacks, the rook drop is backed and keeps its
    // value; without them it is weak at the root of stage 0 (a third of its value) and refused
    // deeper.
    const drop_case cases[] = {
        {"backed", "8k/9/9/3rgs3/8b/4P4/B8/9/K8 b R 1", {}, 'R', 55, "32 8"},
        {"unbacked below the root", "8k/9/9/4gs3/8b/9/9/9/K8 b R 1", {{0, 1, 1}}, 'R', 55, "none"},
    };
    expect_drops(std::begin(cases), std::end(cases));

    ASSERT_TRUE(set_drop_node("8k/9/9/4gs3/8b/9/9/9/K8 b R 1"));
    const int slot = hand_slot(side_index(sente), kind_rook);
    const int value = estimate_move_value(slot, 55, sente);
    ASSERT_GE(value, 4);
    gen_offence_drops(sente);
    EXPECT_EQ(drop_at('R', 55), std::to_string(value / 3) + " 64");
}

TEST_F(OffenceDrops, ScoreThresholds) {
    // The rook on 44 scores 10 (at level 4 the full-width depth is 2): deeper than 2 it must
    // reach best_gain - 1, at depth 2 half of it; stage 0 takes two thirds from 16 up.
    const char* open = "4k4/9/9/9/9/9/9/9/4K4 b R 1";
    const drop_case cases[] = {
        {"depth 3, gain 11", open, {{0, 1, 3}, 4, 11}, 'R', 44, "10 8"},
        {"depth 3, gain 12", open, {{0, 1, 3}, 4, 12}, 'R', 44, "none"},
        {"depth 3 gate holds at level 1 at any depth", open, {{0, 1, 1}, 1, 12}, 'R', 44, "none"},
        {"depth 2, gain 21", open, {{0, 1, 2}, 4, 21}, 'R', 44, "6 8"},
        {"depth 2, gain 22", open, {{0, 1, 2}, 4, 22}, 'R', 44, "none"},
        {"depth 1, gain 22", open, {{0, 1, 1}, 4, 22}, 'R', 44, "6 8"},
    };
    expect_drops(std::begin(cases), std::end(cases));
}

TEST_F(OffenceDrops, ExchangeRichGateNeedsALowGain) {
    // With exchange_rich set the drop must reach best_gain / 2 - 1, but only while one of the
    // two capture gains is below 25.
    const struct {
        int own, opp;
        const char* expected;
    } cases[] = {{24, 30, "none"}, {30, 24, "none"}, {25, 25, "6 8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " " + std::to_string(c.opp));
        ASSERT_TRUE(set_drop_node("4k4/9/9/9/9/9/9/9/4K4 b R 1", {{}, 4, 24}));
        own_best_gain = c.own;
        opp_best_gain = c.opp;
        exchange_rich = 1;
        gen_offence_drops(sente);
        EXPECT_EQ(drop_at('R', 44), c.expected);
    }
}

TEST_F(OffenceDrops, XrayCostOfCuttingAnOwnLine) {
    // Sente's rook on 59 guards its silver on 53 once against gote's pawn on 52: a bishop
    // dropped on 56 cuts that line. At the root it pays half the silver, deeper all of it.
    const char* line = "k8/4p4/4S4/9/9/9/9/9/K3R4 b B 1";
    const char* free_line = "k8/9/4S4/9/9/9/9/9/K3R4 b B 1";
    for (int ply : {0, 1}) {
        SCOPED_TRACE(ply);
        ASSERT_TRUE(set_drop_node(free_line, {{0, ply, 1}}));
        const int silver = capture_value[kind_silver];
        gen_offence_drops(sente);
        const std::string plain = drop_at('B', 56);
        ASSERT_NE(plain, "none");
        const int value = std::stoi(plain);
        ASSERT_TRUE(set_drop_node(line, {{0, ply, 1}}));
        EXPECT_EQ(xray_value(sente, 56, kind_bishop), silver);
        gen_offence_drops(sente);
        const int cost = ply == 0 ? silver / 2 : silver;
        EXPECT_EQ(drop_at('B', 56),
                  value < cost && ply > 0 ? "none" : std::to_string(value - cost) + " 8");
    }
}

// castle_drop_refuted with the arguments in the order of the other shape tests.
int castle_at(int side, int square, int kind) {
    return castle_drop_refuted(side, kind, square);
}

TEST_F(OffenceDrops, PrivateShapeTests) {
    const struct {
        const char* name;
        const char* sfen;
        int (*test)(int, int, int);
        int kind, square, expected;
    } cases[] = {
        {"silver behind an attacked, undefended lance", "8k/4l4/9/9/9/9/9/9/K3R4 b S 1",
         silver_gold_drop_behind_lance, kind_silver, 53, 1},
        {"gold likewise", "8k/4l4/9/9/9/9/9/9/K3R4 b G 1", silver_gold_drop_behind_lance, kind_gold,
         53, 1},
        {"a knight is not refused", "8k/4l4/9/9/9/9/9/9/K3R4 b N 1", silver_gold_drop_behind_lance,
         kind_knight, 53, 0},
        {"the lance defended", "8k/4lg3/9/9/9/9/9/9/K3R4 b S 1", silver_gold_drop_behind_lance,
         kind_silver, 53, 0},
        {"gote: in front is v + 1", "k3r4/9/9/9/9/9/9/4L4/K8 w s 1", silver_gold_drop_behind_lance,
         kind_silver, 57, 1},
        {"castle: silver on 31, gold on 32, king on 22, few pieces in hand",
         "9/6gk1/9/9/9/9/9/9/K8 b S 1", castle_at, kind_silver, 31, 1},
        {"castle: two silvers and bishops in hand, nothing on 42", "9/6gk1/9/9/9/9/9/9/K8 b SB 1",
         castle_at, kind_silver, 31, 0},
        {"castle: two in hand, an unattacked enemy piece on 42", "9/5sgk1/9/9/9/9/9/9/K8 b SB 1",
         castle_at, kind_bishop, 31, 1},
        {"castle: a gold is not refused there", "9/6gk1/9/9/9/9/9/9/K8 b G 1", castle_at, kind_gold,
         31, 0},
        {"castle: 82 king with 71, 72", "9/1kg6/9/9/9/9/9/9/8K b S 1", castle_at, kind_silver, 71,
         1},
        {"castle: 13 attacked three times", "7n1/7kp/9/9/9/9/9/9/K8 b G 1", castle_at, kind_gold,
         13, 1},
        {"castle: 13 attacked twice", "9/7kp/9/9/9/9/9/9/K8 b G 1", castle_at, kind_gold, 13, 0},
        {"castle: 73 beside the 82 king", "1n7/1kp6/9/9/9/9/9/9/8K b S 1", castle_at, kind_silver,
         73, 1},
        // Gote's forms reflect the ranks: king 28, gold 38, drop on 39.
        {"castle gote: 39 beside the 28 king", "k8/9/9/9/9/9/9/6GK1/9 w s 1", castle_at,
         kind_silver, 39, 1},
        {"castle gote: 79 beside the 88 king", "8k/9/9/9/9/9/9/1KG6/9 w s 1", castle_at,
         kind_silver, 79, 1},
        {"castle gote: 17 attacked three times", "k8/9/9/9/9/9/9/7KP/7N1 w g 1", castle_at,
         kind_gold, 17, 1},
        {"castle gote: 97 beside the 88 king", "8k/9/9/9/9/9/9/PK7/1N7 w g 1", castle_at, kind_gold,
         97, 1},
        {"castle gote: 37 is not a castle square", "k8/9/9/9/9/9/9/6KP1/6N2 w g 1", castle_at,
         kind_gold, 37, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.sfen);
        ASSERT_TRUE(set_drop_node(c.sfen));
        king_danger_state.enemy_pressure = 0;
        const test::state_snapshot before = test::state_snapshot::take();
        EXPECT_EQ(c.test(teban, c.square, c.kind), c.expected);
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

TEST_F(OffenceDrops, CastleRuleNeedsLowPressure) {
    ASSERT_TRUE(set_drop_node("9/6gk1/9/9/9/9/9/9/K8 b S 1"));
    king_danger_state.enemy_pressure = 1;
    EXPECT_EQ(castle_drop_refuted(sente, kind_silver, 31), 1);
    king_danger_state.enemy_pressure = 2;
    EXPECT_EQ(castle_drop_refuted(sente, kind_silver, 31), 0);
}

TEST_F(OffenceDrops, RookAndBishopTraps) {
    const struct {
        const char* name;
        const char* sfen;
        int square, rook_trapped, bishop_refused;
    } cases[] = {
        // Sente's knight on 39 and lance on 19 close the sides, the wall the back; gote's pawn
        // on 27 holds 28 and gote holds a gold to drop.
        {"rook shut in on 29", "4k4/9/9/9/9/9/7p1/9/4K1N1L b Rg 1", 29, 1, 0},
        {"the enemy has nothing to shut it with", "4k4/9/9/9/9/9/7p1/9/4K1N1L b R 1", 29, 0, 0},
        {"an empty side closed one further", "4k4/9/9/9/9/9/7p1/9/4KN2L b Rg 1", 29, 1, 0},
        // Gote's rule as it stands: the square behind must hold a piece, the wall does not do.
        {"gote: the wall behind does not shut it", "l1n1k4/1p7/9/9/9/9/9/9/4K4 w Gr 1", 81, 0, 0},
        {"gote: any piece behind", "1L7/l1n6/9/1P7/9/9/9/9/4K3k w Gr 1", 82, 1, 0},
        // A bishop on 78 between own pawns on 87 and 67, gote's gold on 69 far from the king.
        {"bishop on the own second rank", "4k4/9/9/9/9/9/1P1P5/9/3g4K b B 1", 78, 0, 1},
        {"the gold near the own king", "4k4/9/9/9/9/9/1P1P5/9/3gK4 b B 1", 78, 0, 0},
        {"gote: the mirrored shape", "k4G3/9/5p1p1/9/9/9/9/9/4K4 w b 1", 32, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.sfen);
        ASSERT_TRUE(set_drop_node(c.sfen));
        EXPECT_EQ(rook_drop_trapped(teban, c.square), c.rook_trapped);
        EXPECT_EQ(bishop_drop_on_own_second_rank(teban, c.square), c.bishop_refused);
    }
}

TEST_F(OffenceDrops, NothingWithAnEmptyHandAndSacrificeDepths) {
    ASSERT_TRUE(set_drop_node("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
    gen_offence_drops(sente);
    EXPECT_EQ(cur_movlist().count, 0);
    const int limits[] = {0, 0, 0, 1, 1, 1, 1, 1};
    for (int level = 0; level < 8; ++level) EXPECT_EQ(sacrifice_depth_limit[level], limits[level]);
}

TEST_F(OffenceDrops, CliListsTheDrops) {
    // After the bishop exchange sente's bishop in hand checks from 15 through the opened
    // diagonal; every line is a drop from the bishop's hand slot.
    const test::CliResult r =
        test::run_cli({"engine", "gen", "drops", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("111 15 126 2\n"), std::string::npos) << r.out;
    std::istringstream in(r.out);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) EXPECT_EQ(line.rfind("111 ", 0), 0u);
    EXPECT_GT(lines, 10);
}

// (kind, to, priority, tag) per drop, squares mirrored when asked, sorted; every drop must be
// legal (a side in check answers with its evasions, never with this generator: there only
// the adder rules hold). Empties the list.
using drop_item = std::tuple<int, int, int, int>;
std::vector<drop_item> take_drops(int side, bool mirrored, int& total) {
    const bool legal_only = !is_in_check(side);
    std::vector<drop_item> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_TRUE(is_hand_slot(e.from)) << int(e.from);
        EXPECT_TRUE(!legal_only || check_move(e.from, e.to, side) == move_legal)
            << int(e.from) << " " << int(e.to);
        out.emplace_back(cur_board[e.from] & 0x07, mirrored ? 110 - e.to : e.to, e.priority, e.tag);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

// The node of the drops on ply 0: the hub's context for the side to move, no capture gains.
void set_root_drop_node(int side) {
    assess_king_danger(side);
    best_gain = own_best_gain = opp_best_gain = 0;
    clear_captures();
    exchange_rich = 0;
    recapture_square = 0;
    search_level = 4;
    search_depth = 0;
    fill_offence_context(side, game_phase());
}

TEST(OffenceDropsCorpus, MirroredUnchangedAndLegal) {
    const int total =
        test::corpus_mirror_run(set_root_drop_node, gen_offence_drops, take_drops, true);
    EXPECT_GT(total, 20);
}

TEST(OffenceDropsCorpus, RandomLines) {
    const int total = test::soak_generator(
        [](int side) {
            assess_king_danger(side);
            best_gain = own_best_gain = opp_best_gain = 0;
            search_level = 4;
            search_depth = cur_ply;
            fill_offence_context(side, game_phase());
            gen_offence_drops(side);
        },
        20261215u, 4, 2);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
