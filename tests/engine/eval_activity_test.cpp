// Attacking potential, big-piece ownership, bishop and rook activity and rook placement: hand-
// checked values on small positions, the colour mirror over the corpus, and no state changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "eval/eval_activity.h"
#include "eval/eval_cells.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::placement;
using test::sfen_of;

// The node state the terms read besides the position.
struct eval_node {
    int phase = 0;
    int ply = 0;
    int stage = 0;
    int teai = 0;
    int senkei = 0;
    int force_gote = 0;   // gote's attack force against sente's king
    int force_sente = 0;  // sente's against gote's
};

class EvalActivity : public ::testing::Test {
  protected:
    void TearDown() override {
        teai = 0;
        current_senkei = 0;
        node_phase = 0;
        game_stage = 0;
        eval_attack_force[0] = eval_attack_force[1] = 0;
    }

    static void set_node(const std::string& sfen, const eval_node& n) {
        ASSERT_TRUE(test::set_target_node(sfen, {.stage = n.stage, .ply = n.ply}));
        node_phase = n.phase;
        teai = n.teai;
        current_senkei = static_cast<std::uint8_t>(n.senkei);
        eval_attack_force[0] = n.force_gote;
        eval_attack_force[1] = n.force_sente;
    }
};

// Kings in their camps, away from files 1, 2 and 8.
const placement sk{59, "K"};
const placement gk{51, "k"};

TEST_F(EvalActivity, RookPlacement) {
    struct row {
        const char* what;
        std::vector<placement> pieces;
        eval_node node;
        int sq;
        int side;
        int expected;
        int behind_pawn;
    };
    const std::vector<row> rows = {
        {"open file, stage 0", {sk, gk, {28, "R"}}, {}, 28, sente, 18, 0},
        {"open file, stage 1", {sk, gk, {28, "R"}}, {.stage = 1}, 28, sente, 13, 0},
        {"open file, one-sided class", {sk, gk, {28, "R"}}, {.senkei = 7}, 28, sente, 21, 0},
        {"enemy pawn on the file", {sk, gk, {28, "R"}, {23, "p"}}, {}, 28, sente, 15, 0},
        {"own pawn ahead on the file", {sk, gk, {28, "R"}, {26, "P"}}, {}, 28, sente, 0, 0},
        {"own pawn behind", {sk, gk, {26, "R"}, {27, "P"}}, {}, 26, sente, -10, 1},
        {"own pawn behind, static class",
         {sk, gk, {26, "R"}, {27, "P"}},
         {.senkei = 2},
         26,
         sente,
         -25,
         1},
        {"own pawn behind past empty squares",
         {sk, gk, {24, "R"}, {27, "P"}},
         {},
         24,
         sente,
         -10,
         1},
        {"a piece between rook and pawn",
         {sk, gk, {24, "R"}, {26, "S"}, {27, "P"}},
         {},
         24,
         sente,
         0,
         0},
        {"own lance behind, open file", {sk, gk, {18, "R"}, {19, "L"}}, {}, 18, sente, 8, 0},
        {"phase 3 outside the enemy camp", {sk, gk, {28, "R"}}, {.phase = 3}, 28, sente, 0, 0},
        {"enemy camp, phase 0", {sk, gk, {23, "R"}}, {}, 23, sente, 35, 0},
        {"enemy camp, static class", {sk, gk, {23, "R"}}, {.senkei = 8}, 23, sente, 45, 0},
        {"enemy camp, phase 2", {sk, gk, {23, "R"}}, {.phase = 2}, 23, sente, 15, 0},
        {"enemy camp, phase 3", {sk, gk, {23, "R"}}, {.phase = 3}, 23, sente, 15, 0},
        {"enemy camp, enemy king out", {sk, {54, "k"}, {23, "R"}}, {}, 23, sente, 0, 0},
        {"dragon in the enemy camp", {sk, gk, {23, "+R"}}, {}, 23, sente, 35, 0},
        {"gote rook, open file", {sk, gk, {82, "r"}}, {}, 82, gote, 18, 0},
        {"gote rook, own pawn behind", {sk, gk, {84, "r"}, {83, "p"}}, {}, 84, gote, -10, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set_node(sfen_of(std::span(r.pieces)), r.node);
        rook_behind_pawn = 1 - r.behind_pawn;
        EXPECT_EQ(rook_placement(r.sq, r.side), r.expected);
        EXPECT_EQ(rook_behind_pawn, r.behind_pawn);
    }
}

TEST_F(EvalActivity, AttackPotential) {
    struct row {
        const char* what;
        const char* hands;
        eval_node node;
        int side;
        int M;
        int expected;
    };
    const std::vector<row> rows = {
        {"phase 0 base", "-", {}, sente, 0, 2},
        {"phase 1 base", "-", {.phase = 1}, sente, 0, 5},
        {"rook in hand", "R", {.phase = 1}, sente, 0, 15},
        {"rook in hand, far behind", "R", {.phase = 1}, sente, -300, 15 + 10 - 100},
        {"bishop in hand, other has none", "B", {}, sente, 0, 7},
        {"bishops in both hands", "Bb", {}, sente, 0, 4},
        {"ahead, other holds a rook", "r", {}, sente, 300, 2 - 10 + 100},
        {"ahead, e = 2", "-", {.force_gote = 2}, sente, 699, 2 + 50},
        {"ahead, e = 3", "-", {.force_gote = 3}, sente, 699, 2},
        {"far ahead, e < 2", "-", {.force_gote = 1}, sente, 700, 2 + 200},
        {"far ahead, e = 2", "g", {.force_gote = 1}, sente, 700, 2 + 100},
        {"just below the bonus", "-", {}, sente, 299, 2},
        {"behind, f = 2", "-", {.force_sente = 2}, sente, -300, 2 - 50},
        {"far behind, f < 2", "-", {}, sente, -700, 2 - 200},
        {"far behind, f = 2", "G", {.force_sente = 1}, sente, -700, 2 - 100},
        {"just above the malus", "-", {}, sente, -299, 2},
        {"the other side's forces for gote", "-", {.force_sente = 2}, gote, 300, 2 + 50},
        {"handicap: no material bonuses", "r", {.teai = 2}, sente, 300, 2},
        {"handicap, far behind", "-", {.teai = 5}, sente, -700, 2},
        // The catch-up bonus of a big piece in hand belongs to the hand, not to the even-game
        // bonuses.
        {"handicap keeps the hand catch-up", "R", {.teai = 2}, sente, -300, 2 + 10 + 10},
        {"lance handicap keeps them", "-", {.teai = 1}, sente, 700, 2 + 200},
        // Phases 2 and 3 add big_piece_ownership: sente owns one big piece and no hand attack
        // count reaches a class boundary except As 3 (+30) in the last row.
        {"phase 2, pawns only in hand", "P", {.phase = 2}, sente, 0, 5},
        {"phase 2, a knight in hand", "N", {.phase = 2}, sente, 0, 10},
        {"phase 3, two golds in hand", "2G", {.phase = 3}, sente, 0, 20},
        {"phase 3, gold and two silvers", "G2S", {.phase = 3}, sente, 0, 30 + 30},
    };
    const std::vector<placement> board = {sk, gk, {28, "R"}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set_node(sfen_of(std::span(board), r.hands), r.node);
        EXPECT_EQ(attack_potential(r.side, r.M), r.expected);
    }
}

// Two null moves in a row into the node (made at plies 1 and 2 for the node of ply 3) leave
// no attacking potential; the moves at plies 0 and 3 do not count.
TEST_F(EvalActivity, AttackPotentialAfterTwoNullMoves) {
    set_node(sfen_of({sk, gk}, "R"), {.ply = 3});
    const search_line_entry null_move{.from = 1, .to = 0};
    const search_line_entry board_move{.from = 77, .to = 76};
    search_line[0] = search_line[3] = board_move;
    search_line[1] = search_line[2] = null_move;
    EXPECT_EQ(attack_potential(sente, 0), 0);
    search_line[0] = search_line[3] = null_move;
    search_line[1] = board_move;
    EXPECT_EQ(attack_potential(sente, 0), 2 + 10);
    for (int p = 0; p <= 3; ++p) search_line[p] = {};
}

TEST_F(EvalActivity, BigPieceOwnership) {
    struct row {
        const char* what;
        std::vector<placement> pieces;
        const char* hands;
        eval_node node;
        int side;
        int M;
        int expected;
    };
    const std::vector<placement> two_each = {sk, gk, {88, "B"}, {28, "R"}, {22, "b"}, {82, "r"}};
    const std::vector<placement> sente_four = {sk, gk, {88, "B"}, {28, "R"}, {77, "B"}, {38, "R"}};
    const std::vector<placement> gote_four = {sk, gk, {22, "b"}, {82, "r"}, {33, "b"}, {72, "r"}};
    const std::vector<placement> three = {sk, gk, {88, "B"}, {28, "R"}, {77, "B"}, {82, "r"}};
    const std::vector<placement> hunting = {{55, "K"}, {11, "k"}, {88, "B"},
                                            {28, "R"}, {77, "B"}, {38, "R"}};
    const std::vector<placement> hunted = {{19, "K"}, {55, "k"}, {22, "b"},
                                           {82, "r"}, {33, "b"}, {72, "r"}};
    const eval_node p2{.phase = 2};
    const eval_node p3{.phase = 3};
    const std::vector<row> rows = {
        {"two each: nothing", two_each, "-", p2, sente, 0, 0},
        {"As 0, Ag class 2", two_each, "gsn", p2, sente, 0, -30},
        {"As 1, Ag class 2", two_each, "Ggsn", p2, sente, 0, -15},
        {"As 3, Ag 0", two_each, "GSN", p2, sente, 0, 30},
        {"As 3, Ag 1", two_each, "GSNg", p2, sente, 0, 15},
        {"As 3, Ag 3: nothing", two_each, "GSNgsn", p2, sente, 0, 0},
        {"forces count in Ag", two_each, "-", {.phase = 2, .force_gote = 3}, sente, 0, -30},
        {"phase 3, ahead", two_each, "-", p3, sente, 200, 100},
        {"phase 3, ahead but Ag 5", two_each, "-", {.phase = 3, .force_gote = 5}, sente, 200, -30},
        {"phase 3, behind", two_each, "-", p3, sente, -200, -100},
        {"phase 3, M -199", two_each, "-", p3, sente, -199, 0},
        {"phase 2 has no M rule", two_each, "-", p2, sente, 200, 0},
        {"four, M 500", sente_four, "-", p2, sente, 500, 1300},
        {"four, M 499", sente_four, "-", p2, sente, 499, 300},
        {"four, for gote", sente_four, "-", p2, gote, -500, -1300},
        {"four, Ag 3", sente_four, "-", {.phase = 2, .force_gote = 3}, sente, 0, -30 + 200},
        {"four, king hunting", hunting, "-", p2, sente, 0, 300 + 100},
        {"three: no hunt", three, "-", p2, sente, 0, 0},
        {"none, M -500", gote_four, "-", p2, sente, -500, -1300},
        {"none, M -499", gote_four, "-", p2, sente, -499, -300},
        {"none, As 3", gote_four, "-", {.phase = 2, .force_sente = 3}, sente, 0, 30 - 200},
        {"none, king hunted", hunted, "-", p2, sente, 0, -300 - 100},
        {"none, king hunted, for gote", hunted, "-", p2, gote, 0, 400},
        {"handicap: 0", sente_four, "-", {.phase = 2, .teai = 2}, sente, 500, 0},
        {"lance handicap counts", sente_four, "-", {.phase = 2, .teai = 1}, sente, 500, 1300},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set_node(sfen_of(std::span(r.pieces), r.hands), r.node);
        EXPECT_EQ(big_piece_ownership(r.side, r.M), r.expected);
    }
}

TEST_F(EvalActivity, HandAttackCountsKeptInHandicapGames) {
    set_node(sfen_of({sk, gk}, "RGgs"), {.phase = 2, .force_gote = 1, .force_sente = 2});
    big_piece_ownership(sente, 0);
    EXPECT_EQ(hand_attack_count[1], 2 + 2 + 1);  // R, G; sente's force; the rook again
    EXPECT_EQ(hand_attack_count[0], 2 + 1);
    set_node(sfen_of({sk, gk}, "-"), {.phase = 2, .teai = 3});
    EXPECT_EQ(big_piece_ownership(sente, 0), 0);
    EXPECT_EQ(hand_attack_count[1], 5);
    EXPECT_EQ(hand_attack_count[0], 3);
}

TEST_F(EvalActivity, BigPieceActivity) {
    struct row {
        const char* what;
        std::vector<placement> pieces;
        const char* hands;
        eval_node node;
        int side;
        int expected;
    };
    // A sente bishop shut in on 88 (one target, 99).
    const std::vector<placement> shut = {sk, gk, {88, "B"}, {77, "P"}, {79, "S"}, {97, "G"}};
    // A sente rook on 18 with nowhere to go and its own pawn behind it.
    const std::vector<placement> boxed = {sk, gk, {18, "R"}, {19, "P"}, {17, "S"}, {28, "G"}};
    const std::vector<row> rows = {
        {"in hand", {sk, gk}, "Br", {}, sente, 0},
        {"two in hand", {sk, gk}, "BR", {}, gote, -40},
        // 16 targets, no enemy attack on them; rook_placement 18.
        {"open rook", {sk, gk, {28, "R"}}, "-", {}, sente, 18 + 16},
        // 13 targets; the silver (8) is taken at full value in phase 0, at 3/2 when the own
        // count is not below the enemy's later; 25 drops (the silver's first attack).
        {"rook hits a silver", {sk, gk, {28, "R"}, {24, "s"}}, "-", {}, sente, 18 + 8 + 12},
        {"rook hits a silver, phase 2",
         {sk, gk, {28, "R"}, {24, "s"}},
         "-",
         {.phase = 2},
         sente,
         18 + 12 + 12},
        // 14 targets, 24 drops (the pawn's attack); rook_placement 15 (an enemy pawn on the
        // file). The pawn on 23 with at most one defender gives 5 (the rook may promote there);
        // defended twice it is an ordinary target worth its base value 1, and 23 drops too.
        {"rook hits a pawn it promotes on",
         {sk, gk, {28, "R"}, {23, "p"}},
         "-",
         {},
         sente,
         15 + 5 + 13},
        {"rook hits a pawn defended twice",
         {sk, gk, {28, "R"}, {23, "p"}, {22, "g"}, {12, "s"}},
         "-",
         {},
         sente,
         15 + 1 + 12},
        // A bishop in the corner whose one target is a gote silver (8): undefended it gives v/2
        // early and v late; defended once 88 drops; defended twice (own count below the
        // enemy's) it gives v/4 early and v/2 late.
        {"bishop hits a silver", {sk, gk, {99, "B"}, {88, "s"}}, "-", {}, sente, 4 + 1 - 6},
        {"bishop hits a silver, phase 2",
         {sk, gk, {99, "B"}, {88, "s"}},
         "-",
         {.phase = 2},
         sente,
         8 + 1 - 15},
        {"bishop hits a defended silver",
         {sk, gk, {99, "B"}, {88, "s"}, {87, "g"}},
         "-",
         {},
         sente,
         4 - 8},
        {"bishop hits a defended silver, phase 2",
         {sk, gk, {99, "B"}, {88, "s"}, {87, "g"}},
         "-",
         {.phase = 2},
         sente,
         8 - 20},
        {"bishop hits a silver defended twice",
         {sk, gk, {99, "B"}, {88, "s"}, {87, "g"}, {77, "s"}},
         "-",
         {},
         sente,
         2 - 8},
        {"bishop hits a silver defended twice, phase 2",
         {sk, gk, {99, "B"}, {88, "s"}, {87, "g"}, {77, "s"}},
         "-",
         {.phase = 2},
         sente,
         4 - 20},
        {"shut bishop", shut, "-", {}, sente, 1 - 6},
        {"shut bishop, phase 2", shut, "-", {.phase = 2}, sente, 1 - 15},
        {"shut bishop, own class exempts", shut, "-", {.senkei = 7}, sente, 1},
        {"shut bishop, other's class does not", shut, "-", {.senkei = 7}, gote, -(1 - 6)},
        {"shut bishop, gote's class", shut, "-", {.senkei = 4}, sente, 1 - 6},
        {"bishop trapped in the enemy camp",
         {sk, gk, {11, "B"}, {22, "P"}},
         "-",
         {},
         sente,
         -8 - 4},
        {"horse: halved, no camp extra",
         {sk, gk, {11, "+B"}, {22, "P"}},
         "-",
         {},
         sente,
         2 - 4 / 2},
        {"boxed rook behind its pawn", boxed, "-", {}, sente, -10 - 24 * 4},
        {"boxed rook, phase 2", boxed, "-", {.phase = 2}, sente, -10 - 24 * 2},
        {"boxed rook, big handicap", boxed, "-", {.teai = 5}, sente, -10 - 24 * 4 * 2},
        {"own piece pinned", {sk, gk, {58, "G"}, {55, "l"}}, "-", {}, sente, -18},
        {"enemy piece pinned", {sk, gk, {58, "G"}, {55, "l"}}, "-", {}, gote, 18},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        set_node(sfen_of(std::span(r.pieces), r.hands), r.node);
        EXPECT_EQ(big_piece_activity(r.side), r.expected);
    }
}

// The gote reading of the mirrored position equals the sente reading, for every term; the
// opening-class exemption of the bishop penalty is one-sided and is pinned above, so the run
// keeps the class at 0. Every call leaves the position and its maps as they were.
TEST_F(EvalActivity, MirrorAndNoMutationOverCorpus) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    struct reading {
        std::vector<int> values;
    };
    // big_piece_ownership counts sente's bishops and rooks, so a position with some of them in
    // the box (a problem diagram) reads differently from its mirror image; the ownership part
    // is compared only where all four are in play.
    auto read_all = [](int side) {
        std::vector<int> v;
        const bool all_big = count_big_pieces(sente) + count_big_pieces(gote) == 4;
        const test::state_snapshot before = test::state_snapshot::take();
        for (int slot = 37; slot <= 38; ++slot) {
            const int sq = cur_piece_list[slot];
            if (!is_board_square(sq)) continue;
            const int owner = owner_of(cur_board[sq]);
            v.push_back(rook_placement(sq, owner) * 2 + rook_behind_pawn);
        }
        std::sort(v.begin(), v.end());
        for (int M : {-800, -400, 0, 350, 600}) {
            if (node_phase < 2 || all_big) v.push_back(attack_potential(side, M));
            if (all_big) v.push_back(big_piece_ownership(side, M));
        }
        v.push_back(big_piece_activity(side));
        EXPECT_TRUE(before == test::state_snapshot::take());
        return v;
    };
    int compared = 0;
    for (const std::string& sfen : corpus) {
        SCOPED_TRACE(sfen);
        for (int phase : {0, 2, 3}) {
            const eval_node n{
                .phase = phase, .stage = phase == 3 ? 2 : 0, .force_gote = 1, .force_sente = 3};
            set_node(sfen, n);
            const std::vector<int> a = read_all(sente);
            const eval_node m{.phase = phase, .stage = n.stage, .force_gote = 3, .force_sente = 1};
            set_node(test::mirror_sfen(sfen), m);
            const std::vector<int> b = read_all(gote);
            ASSERT_EQ(a, b) << "phase " << phase;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace quendo
