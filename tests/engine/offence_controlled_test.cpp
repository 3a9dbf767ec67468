// The controlled-square moves: the exchange test on the destination, the shape filters, the
// promotion variants, the acceptance thresholds, and over the corpus the mirror, no-mutation
// and validity properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/offence_controlled.h"
#include "movegen/sacrifice_test.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;

int sacrifice_answer = 0;
int fixed_sacrifice(int, int, int) {
    return sacrifice_answer;
}

// The fixtures pin the sacrifice test's answer (0 unless a test says otherwise).
class ControlledSquares : public ::testing::Test {
  protected:
    void SetUp() override {
        sacrifice_answer = 0;
        controlled_sacrifice = fixed_sacrifice;
    }
    void TearDown() override { controlled_sacrifice = test_piece_sacrifice; }
};

struct controlled_node {
    node_setup node{};
    int level = 4;
    int gain = 0;  // best_gain, own_best_gain and opp_best_gain alike
    int mode = 0;
};

// The hub's context for the side to move, empty capture lists unless a test fills them.
void set_context(int side, const controlled_node& n) {
    search_level = n.level;
    best_gain = own_best_gain = opp_best_gain = n.gain;
    exchange_rich = 0;
    capture_list[0].count = capture_list[1].count = 0;
    assess_king_danger(side);
    fill_offence_context(side, game_phase());
}

bool set_node(const std::string& sfen, const controlled_node& n = {}) {
    if (!set_target_node(sfen, n.node)) return false;
    set_context(teban, n);
    return true;
}

// The candidates of the piece on `from`, in list order.
std::string moves_of(int from) {
    const movlist_t& list = cur_movlist();
    std::string out;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (e.from != from) continue;
        if (!out.empty()) out += ", ";
        out +=
            std::to_string(e.to) + " " + std::to_string(e.priority) + " " + std::to_string(e.tag);
    }
    return out.empty() ? "none" : out;
}

TEST_F(ControlledSquares, ExchangeClasses) {
    // Sente's piece goes to 55; values: pawn 2, silver 18, gold 20, rook 39.
    const struct {
        const char* name;
        const char* sfen;
        int from, expected;
    } cases[] = {
        {"nothing takes it, one attacker", "k8/9/9/9/9/9/9/4R4/K8 b - 1", 58, 1},
        {"nothing takes it, two attackers", "k8/9/9/9/9/5G3/9/4R4/K8 b - 1", 58, 1},
        // Sente's gold on 46 is pinned by the bishop on 13 against the king on 79: it attacks
        // 55 in the full map only.
        {"one taker, a pinned supporter behind", "k8/9/8b/4g4/9/5G3/9/4R4/2K6 b - 1", 58, 1},
        // The lance x-rays through the rook: A counts the rook twice, against one cheap taker.
        {"the lance behind makes two attackers, not safe", "k8/9/9/4g4/9/9/9/4R4/K3L4 b - 1", 58,
         0},
        {"one taker and it is free to take", "k8/9/9/4g4/9/9/9/4R4/K8 b - 1", 58, 0},
        {"the taker alone guards a silver the knight attacks", "k8/9/4s4/4g4/5N3/9/9/4R4/K8 b - 1",
         58, 1},
        {"a second, free taker", "k8/9/9/4gs3/9/6N2/9/4R4/K8 b - 1", 58, 0},
        {"two attackers, the rook taking pays for both", "k3r4/9/9/9/9/4PG3/9/9/K8 b - 1", 56, 1},
        {"two attackers, a pawn takes: outnumbered but not safe", "k8/9/9/4p4/9/4PG3/9/9/K8 b - 1",
         46, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.sfen);
        ASSERT_TRUE(set_node(c.sfen));
        EXPECT_EQ(controlled_exchange_safe(teban, c.from, 55), c.expected);
    }
}

struct list_case {
    const char* name;
    const char* sfen;
    controlled_node n;
    int from;
    const char* expected;  // the candidates of the piece on `from`: "to priority tag", ...
};

void expect_lists(const list_case* begin, const list_case* end) {
    for (const list_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->name) + " " + c->sfen);
        ASSERT_TRUE(set_node(c->sfen, c->n));
        gen_controlled_square_moves(c->n.mode, teban);
        EXPECT_EQ(moves_of(c->from), c->expected);
    }
}

TEST_F(ControlledSquares, MoversAndVariants) {
    const char* silver = "4k4/9/9/4Sb3/9/9/9/9/4K4 b - 1";
    const list_case cases[] = {
        // The lance is never moved unpromoted onto an empty square (94, 93; gote's silver on 92
        // guards 93 against the promoted one); it takes the silver.
        {"lance", "4k4/s8/9/9/L8/9/9/9/4K4 b - 1", {}, 95, "92 18 8"},
        // Promoted, the silver on 43 attacks gote's bishop on 44 behind it: offered promoted
        // first, then as its own entry unpromoted; from 45 it attacks the bishop head on.
        {"silver variants", silver, {}, 54, "171 33 8, 43 2 8, 45 32 8, 63 2 8"},
        {"the mode-1 call drops values below 3", silver, {{}, 4, 0, 1}, 54, "171 33 8, 45 32 8"},
    };
    expect_lists(std::begin(cases), std::end(cases));
}

TEST_F(ControlledSquares, SwingThresholds) {
    // The rook on 58 scores 20 across the board and 10 beside its king. Below the root at depth
    // 0 a quiet move needs best_gain / 2 - 1 (9 at a swing of 20, 11 at 24), and above a swing
    // of 15 the added value is halved. At the root of stage 0 a swing up to 10 lets all in.
    const char* rook = "4k4/9/9/9/9/9/9/4R4/4K4 b - 1";
    const char* all = "18 20 8, 28 20 8, 38 20 8, 48 10 8, 68 10 8, 78 20 8, 88 20 8, 98 20 8";
    const char* halved = "18 10 8, 28 10 8, 38 10 8, 48 5 8, 68 5 8, 78 10 8, 88 10 8, 98 10 8";
    const char* high = "18 10 8, 28 10 8, 38 10 8, 78 10 8, 88 10 8, 98 10 8";
    const list_case cases[] = {
        {"swing 0", rook, {{0, 1, 0}}, 58, all},
        {"swing 20", rook, {{0, 1, 0}, 4, 20}, 58, halved},
        {"swing 22", rook, {{0, 1, 0}, 4, 22}, 58, halved},
        {"swing 24", rook, {{0, 1, 0}, 4, 24}, 58, high},
        {"swing 24 at the root", rook, {{0, 0, 0}, 4, 24}, 58, high},
        {"swing 10 at the root", rook, {{0, 0, 0}, 4, 10}, 58, all},
    };
    expect_lists(std::begin(cases), std::end(cases));
}

TEST_F(ControlledSquares, DepthRules) {
    // The rook on 58 takes gote's gold on 54 (level 4: full width to depth 2). Alone, the gold
    // is taken at any depth; with gote's silver on 53 behind it the rook is taken back, and
    // beyond the full width a capture of a piece worth less than the mover, where the enemy
    // defends as often as the side attacks, is passed over.
    const char* lone = "k8/9/9/4g4/9/9/9/4R4/K8 b - 1";
    const char* guarded = "k8/9/4s4/4g4/5N3/9/9/4R4/K8 b - 1";
    const list_case cases[] = {
        {"lone gold, depth 0",
         lone,
         {{0, 1, 0}},
         58,
         "18 20 8, 28 20 8, 38 20 8, 48 20 8, 54 60 8, 68 20 8, 78 20 8, 88 10 8, 98 170 2"},
        {"lone gold, depth 3",
         lone,
         {{0, 1, 3}},
         58,
         "18 20 8, 28 20 8, 38 20 8, 48 20 8, 54 60 8, 68 20 8, 78 20 8, 88 10 8, 98 170 2"},
        {"guarded gold, depth 0",
         guarded,
         {{0, 1, 0}},
         58,
         "18 20 8, 28 20 8, 38 20 8, 54 48 8, 68 20 8, 78 20 8, 88 10 8, 98 170 2"},
        {"guarded gold, depth 3",
         guarded,
         {{0, 1, 3}},
         58,
         "18 20 8, 28 20 8, 38 20 8, 68 20 8, 78 20 8, 88 10 8, 98 170 2"},
    };
    expect_lists(std::begin(cases), std::end(cases));
}

TEST_F(ControlledSquares, EdgePawnPushes) {
    // Late in the game (stage 3) with a swing above 4, a push on an edge file against the
    // enemy's edge pawn is left to other rules. Each shape stands beside twins that break one
    // condition and are listed again. The enemy lance on the edge keeps the move estimate from
    // calling the push quiet, so the shapes alone decide.
    const controlled_node on{{3, 1, 0}, 4, 5};
    const controlled_node off{{3, 1, 0}, 4, 4};
    const controlled_node early{{2, 1, 0}, 4, 5};
    const char* far_kings = "1k6l/9/9/9/8p/9/8P/9/2K6 b - 1";
    const char* sixteen = "1k6l/9/9/8p/9/8P/9/9/2K6 b P 1";
    const char* fifteen = "1k6l/9/8p/9/8P/9/9/9/2K6 b P 1";
    const char* near_kings = "l6k1/9/9/9/p8/9/P8/9/6K2 b - 1";
    const char* ninety_six = "l6k1/9/9/p8/9/P8/9/9/6K2 b P 1";
    const char* ninety_five = "l6k1/9/p8/9/P8/9/9/9/6K2 b P 1";
    // Gote's form reflects the ranks: the mirror image of the 97-96 shape is gote's 93-94.
    const std::string gote_shape = test::mirror_sfen(far_kings);
    const list_case cases[] = {
        {"17-16", far_kings, on, 17, "none"},
        {"17-16, swing 4", far_kings, off, 17, "16 1 8"},
        {"17-16, stage 2", far_kings, early, 17, "16 1 8"},
        {"17-16, enemy king on file 6", "3k4l/9/9/9/8p/9/8P/9/2K6 b - 1", on, 17, "16 1 8"},
        {"17-16, own king on file 6", "1k6l/9/9/9/8p/9/8P/9/3K5 b - 1", on, 17, "16 1 8"},
        {"17-16, 14 taken", "1k6l/9/9/8p/8p/9/8P/9/2K6 b - 1", on, 17, "16 1 8"},
        // The compare rows: one attacker each on the destination and a pawn in hand.
        {"16-15", sixteen, on, 16, "none"},
        {"16-15, swing 4", sixteen, off, 16, "15 1 8"},
        {"16-15, no pawn in hand", "1k6l/9/9/8p/9/8P/9/9/2K6 b - 1", on, 16, "15 1 8"},
        {"16-15, enemy king on file 5", "4k3l/9/9/8p/9/8P/9/9/2K6 b P 1", on, 16, "15 1 8"},
        {"16-15, 13 taken", "1k6l/9/8p/8p/9/8P/9/9/2K6 b P 1", on, 16, "15 1 8"},
        {"15-14", fifteen, on, 15, "none"},
        {"15-14, swing 4", fifteen, off, 15, "14 11 8"},
        {"15-14, no pawn in hand", "1k6l/9/8p/9/8P/9/9/9/2K6 b - 1", on, 15, "14 11 8"},
        {"15-14, a knight on 11", "1k6n/9/8p/9/8P/9/9/9/2K6 b P 1", on, 15, "14 12 8"},
        {"97-96", near_kings, on, 97, "none"},
        {"97-96, swing 4", near_kings, off, 97, "96 1 8"},
        {"97-96, own king on file 4", "l6k1/9/9/9/p8/9/P8/9/5K3 b - 1", on, 97, "96 1 8"},
        {"97-96, enemy king on file 4", "l4k3/9/9/9/p8/9/P8/9/6K2 b - 1", on, 97, "96 1 8"},
        {"96-95", ninety_six, on, 96, "none"},
        {"96-95, swing 4", ninety_six, off, 96, "95 1 8"},
        {"96-95, enemy king on file 5", "l3k4/9/9/p8/9/P8/9/9/6K2 b P 1", on, 96, "95 1 8"},
        {"95-94", ninety_five, on, 95, "none"},
        {"95-94, swing 4", ninety_five, off, 95, "94 11 8"},
        {"95-94, 92 taken", "l6k1/p8/p8/9/P8/9/9/9/6K2 b P 1", on, 95, "94 12 8"},
        {"gote 93-94", gote_shape.c_str(), on, 93, "none"},
        {"gote 93-94, swing 4", gote_shape.c_str(), off, 93, "94 1 8"},
    };
    expect_lists(std::begin(cases), std::end(cases));
}

TEST_F(ControlledSquares, CornerShapes) {
    const controlled_node mid{{2, 1, 0}};
    const list_case cases[] = {
        // A lone piece that nothing backs does not step onto 14, 15, 94 or 95 in front of an
        // enemy pawn far from the enemy king.
        {"silver onto 14", "4k4/9/8p/9/7S1/9/9/9/4K4 b - 1", mid, 25, "24 9 8, 34 12 8"},
        {"silver onto 14, backed", "4k4/9/8p/9/7S1/7G1/9/9/4K4 b - 1", mid, 25,
         "14 4 8, 24 9 8, 34 12 8"},
        {"silver onto 14, no pawn on 13", "4k4/9/9/9/7S1/9/9/9/4K4 b - 1", mid, 25,
         "14 2 8, 24 7 8, 34 12 8"},
        {"silver onto 94", "4k4/9/p8/9/1S7/9/9/9/4K4 b - 1", mid, 85, "74 12 8, 84 9 8"},
        {"silver onto 94, backed", "4k4/9/p8/9/1S7/1G7/9/9/4K4 b - 1", mid, 85,
         "74 12 8, 84 9 8, 94 4 8"},
        // Beside a king on 22 (82) the knight goes to 13 or 33 (73 or 93) promoted only while
        // the side attacks none of 11, 21, 31 (91, 81, 71); the promoted jumps check (tag 2).
        // Once a pawn covers 31 (71) the plain jump to 33 (73) is offered too; the plain one to
        // 13 (93) attacks nothing and is worth nothing.
        {"knight beside a king on 22", "9/7k1/9/9/7N1/9/9/9/4K4 b - 1", mid, 25,
         "141 152 2, 161 152 2"},
        {"knight, 31 attacked", "9/6Pk1/9/9/7N1/9/9/9/4K4 b - 1", mid, 25,
         "141 152 2, 161 152 2, 33 7 8"},
        {"knight beside a king on 82", "9/1k7/9/9/1N7/9/9/9/4K4 b - 1", mid, 85,
         "201 152 2, 221 152 2"},
        {"knight, 71 attacked", "9/1kP6/9/9/1N7/9/9/9/4K4 b - 1", mid, 85,
         "201 152 2, 73 7 8, 221 152 2"},
    };
    expect_lists(std::begin(cases), std::end(cases));
}

// (from, to, priority, tag) per candidate, squares mirrored when asked, sorted. Every
// candidate moves a piece of the side onto an empty or enemy square it attacks; a king never
// goes where the enemy attacks, a lance never unpromoted onto an empty square; at the root of
// a side not in check each is legal. Empties the list.
using item = std::tuple<int, int, int, int>;
std::vector<item> take_candidates(int side, bool mirrored, int& total) {
    const bool legal_only = !is_in_check(side);
    const int si = side_index(side);
    std::vector<item> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int to = e.to & 0x7F;
        const int mover = cur_board[e.from];
        EXPECT_TRUE(is_board_square(e.from) && is_side_piece(mover, side)) << int(e.from);
        EXPECT_TRUE(is_board_square(to) && !is_side_piece(cur_board[to], side)) << to;
        EXPECT_GT(attack_map.free.count(to, si), 0) << int(e.from) << " " << to;
        if (kind_of(mover) == kind_king) {
            EXPECT_EQ(attack_map.free.count(to, si ^ 1), 0) << to;
        }
        if (kind_of(mover) == kind_lance && (e.to & 0x80) == 0) {
            EXPECT_NE(cur_board[to], empty_code) << int(e.from) << " " << to;
        }
        EXPECT_TRUE(!legal_only || check_move(e.from, e.to, side) == move_legal)
            << int(e.from) << " " << int(e.to);
        const int from = mirrored ? 110 - e.from : e.from;
        const int target = mirrored ? 110 - to : to;
        // With two attackers or more the exchange reads the side's first and second attacker
        // in piece-list order, which a mirrored position text need not keep.
        const int priority = attack_map.free.count(to, si) < 2 ? e.priority : -1;
        out.emplace_back(from, target | (e.to & 0x80), priority, e.tag);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

TEST_F(ControlledSquares, CorpusMirroredUnchangedAndValid) {
    // The target square of tag 8 mirrors with the board.
    const int total = test::corpus_mirror_run(
        [](int side) {
            search_depth = 0;
            set_context(side, {});
        },
        [](int side) { gen_controlled_square_moves(0, side); }, take_candidates, true);
    EXPECT_GT(total, 20);
}

TEST(ControlledSquaresCorpus, RandomLines) {
    const int total = test::soak_generator(
        [](int side) {
            assess_king_danger(side);
            best_gain = own_best_gain = opp_best_gain = 0;
            search_level = 4;
            search_depth = cur_ply;
            fill_offence_context(side, game_phase());
            gen_controlled_square_moves(cur_ply > 1 ? 1 : 0, side);
        },
        20261215u, 4, 2);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
