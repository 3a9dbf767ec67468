// The material terms of the evaluation: attack force, material balance, pieces in hand and
// the entering king, on small positions with hand-checked values, then the mirror and
// no-mutation properties over the corpus.
//
// Value set 0 throughout: board pawn 1, lance 5, knight 6, silver 8, gold 9, bishop 14, rook 17,
// promoted pawn 11, horse 21, dragon 27; in hand pawn 1, lance 7, rook 22, bishop 18.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "analysis_support.h"
#include "eval/eval_cells.h"
#include "eval/eval_material.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::placement;
using test::sfen_of;

// The position as an evaluation node of the side: stage and value set, maps built, the cells
// set, then the phase forced to the one the case asks for.
void eval_node(const std::string& sfen, int side, int stage, int phase) {
    ASSERT_TRUE(test::set_target_node(sfen, {.stage = stage}));
    set_eval_cells(side);
    node_phase = phase;
    eval_weight = eval_weight_of_phase(phase);
}

struct material_globals {
    int teai_code = 0;
    int senkei = 0;
};
void set_globals(material_globals g) {
    teai = g.teai_code;
    current_senkei = static_cast<std::uint8_t>(g.senkei);
}

// ---- The evaluation cells -------------------------------------------------------------------

TEST(EvalMaterialCells, PhaseWeightKingsAndIndexes) {
    const std::string sfen = sfen_of({{59, "K"}, {51, "k"}});
    ASSERT_TRUE(test::set_target_node(sfen, {.stage = 0}));
    set_eval_cells(gote);
    EXPECT_EQ(node_phase, 0);
    EXPECT_EQ(eval_weight, 27);
    EXPECT_EQ(eval_own_king, 51);
    EXPECT_EQ(eval_enemy_king, 59);
    EXPECT_EQ(eval_own_index, 0);
    EXPECT_EQ(eval_enemy_index, 1);
    // A think in stage 2 weighs an opening-phase node as phase 2.
    ASSERT_TRUE(test::set_target_node(sfen, {.stage = 2}));
    set_eval_cells(sente);
    EXPECT_EQ(node_phase, 2);
    EXPECT_EQ(eval_weight, 12);
    EXPECT_EQ(eval_own_king, 59);
    EXPECT_EQ(eval_own_index, 1);
    ASSERT_TRUE(test::set_target_node(sfen_of({{59, "K"}}), {.stage = 0}));
    set_eval_cells(sente);
    EXPECT_EQ(eval_enemy_king, 0);
    EXPECT_EQ(eval_weight_of_phase(3), 9);
}

// ---- attack_force ------------------------------------------------------------------------

struct force_case {
    const char* name;
    std::string sfen;
    int c;
    int expected;
};

TEST(EvalMaterialAttackForce, CountsPiecesNearTheOtherKing) {
    const force_case cases[] = {
        // Gold next to the king near, silver at distance 4 far (halved away), rook 2, the pawn
        // and the knight five ranks off nothing.
        {"near, far and big",
         sfen_of({{51, "k"}, {99, "K"}, {52, "G"}, {55, "S"}, {59, "R"}, {53, "P"}, {16, "N"}}),
         sente, 3},
        {"two far pieces make one",
         sfen_of({{51, "k"}, {99, "K"}, {52, "G"}, {55, "S"}, {15, "S"}, {59, "R"}}), sente, 4},
        // Gote pieces behind sente's king: two ranks behind only on the king's file or the next,
        // one rank behind within three files.
        {"behind the king",
         sfen_of({{57, "K"}, {11, "k"}, {59, "g"}, {79, "g"}, {18, "s"}, {78, "s"}}), gote, 2},
        {"dragon and horse count 2 wherever they stand",
         sfen_of({{57, "K"}, {11, "k"}, {12, "+r"}, {13, "+b"}}), gote, 4},
        // An unpromoted rook at home behind its own pawn while the other king is at home.
        {"rook behind pawn", sfen_of({{59, "K"}, {11, "k"}, {82, "r"}, {83, "p"}}), gote, 0},
        {"rook two behind pawn", sfen_of({{59, "K"}, {11, "k"}, {82, "r"}, {84, "p"}}), gote, 0},
        {"pawn too far ahead", sfen_of({{59, "K"}, {11, "k"}, {82, "r"}, {85, "p"}}), gote, 2},
        {"king out of its camp", sfen_of({{55, "K"}, {11, "k"}, {82, "r"}, {83, "p"}}), gote, 2},
        {"promoted rook is never held", sfen_of({{59, "K"}, {11, "k"}, {82, "+r"}, {83, "p"}}),
         gote, 2},
        {"no king to attack", sfen_of({{59, "K"}, {52, "G"}, {58, "R"}}), sente, 0},
    };
    for (const force_case& c : cases) {
        SCOPED_TRACE(c.name);
        eval_node(c.sfen, c.c, 0, 0);
        EXPECT_EQ(attack_force(c.c), c.expected);
    }
}

// The attack force reads a table by the piece's offset from the king. Against the plain tests
// of the distances: two like pieces of the attacking side, the second mirrored across the
// king's file (the same distances), on every square around the other king on every square, for
// both sides, for golds, promoted pawns and pawns (which never count). Two far pieces count 1,
// two near ones 2.
TEST(EvalMaterialAttackForce, OffsetTableFollowsThePlainTests) {
    const auto plain = [](int c, int s, int k, int code) {
        if (kind_of(code) == kind_pawn) return 0;
        const int df = std::abs(file_of(s) - file_of(k));
        const int dr = std::abs(rank_of(s) - rank_of(k));
        const int behind = c == sente ? rank_of(k) - rank_of(s) : rank_of(s) - rank_of(k);
        if (df >= 5 || dr >= 5 || behind > 2 || (behind == 2 && df > 1) || (behind > 0 && df > 3))
            return 0;
        return std::max(df, dr) < 4 ? 2 : 1;
    };
    int cases = 0, mismatches = 0;
    for (const int c : {sente, gote}) {
        // The attacker's own king parks in a corner; the pieces start beside another one.
        const bool s = c == sente;
        const int parked = s ? 99 : 11;
        eval_node(sfen_of({{parked, s ? "K" : "k"},
                           {s ? 11 : 99, s ? "k" : "K"},
                           {91, s ? "G" : "g"},
                           {81, s ? "G" : "g"}}),
                  c, 0, 0);
        const int other_king = opponent_king_slot(c);
        int slots[2] = {}, found = 0;
        for (int slot = 1; slot <= 38 && found < 2; ++slot)
            if (is_board_square(cur_piece_list[slot])) slots[found++] = slot;
        ASSERT_EQ(found, 2);
        const auto put = [](int slot, int square, int code) {
            cur_board[cur_piece_list[slot]] = empty_code;
            cur_piece_list[slot] = static_cast<std::uint8_t>(square);
            cur_board[square] = static_cast<std::uint8_t>(code);
        };
        for (const int kind : {kind_gold, kind_tokin, kind_pawn}) {
            const int code = make_piece(c, kind);
            for (int k = 11; k <= 99; ++k)
                for (int p = 11; p <= 99; ++p) {
                    const int q = make_square(2 * file_of(k) - file_of(p), rank_of(p));
                    const bool usable = [&] {
                        for (const int x : {k, p, q})
                            if (!is_board_square(x) || x == parked) return false;
                        return k != p && p < q;
                    }();
                    if (!usable) continue;
                    // Empty the squares first so that no move overwrites another piece.
                    for (const int slot : {other_king, slots[0], slots[1]})
                        cur_board[cur_piece_list[slot]] = empty_code;
                    put(other_king, k, make_piece(opponent_of(c), kind_king));
                    put(slots[0], p, code);
                    put(slots[1], q, code);
                    ++cases;
                    if (attack_force(c) != plain(c, p, k, code) && ++mismatches <= 5)
                        ADD_FAILURE() << "side " << c << " kind " << kind << " on " << p << " and "
                                      << q << ", king " << k << ": " << attack_force(c);
                }
        }
    }
    EXPECT_GT(cases, 5000);
    EXPECT_EQ(mismatches, 0);
}

// ---- material_balance --------------------------------------------------------------------

struct material_case {
    const char* name;
    std::string sfen;
    int side;
    int stage;
    int phase;
    int expected;
    material_globals globals = {};
};

TEST(EvalMaterialBalance, ValuesAndCorrections) {
    // Kings on 59 and 51; every side without pawns loses 2 in phases 0-2 (no pawn in hand,
    // fewer than nine pawns), so an empty board reads -2 for either side.
    const auto kings = [](std::initializer_list<placement> extra, const std::string& hands = "") {
        std::vector<placement> all{{59, "K"}, {51, "k"}};
        all.insert(all.end(), extra.begin(), extra.end());
        return sfen_of(std::span<const placement>(all), hands);
    };
    const material_case cases[] = {
        {"kings only", kings({}), sente, 0, 0, -2},
        {"kings only, gote", kings({}), gote, 0, 0, -2},
        {"rook in the enemy camp", kings({{23, "R"}}), sente, 0, 0, 17 + 3 - 2},
        {"rook elsewhere", kings({{55, "R"}}), sente, 0, 0, 17 - 2},
        // The promoted pawn is a pawn slot: sente has one pawn, still below nine.
        {"promoted pawn alone", kings({{55, "+P"}}), sente, 0, 0, -2},
        {"promoted pawn before an enemy pawn", kings({{55, "+P"}, {54, "p"}}), sente, 0, 0,
         11 - 1 - 2},
        {"handicap promoted pawn",
         kings({{55, "+P"}, {54, "p"}}),
         sente,
         0,
         0,
         11 - 2 - 1 - 2,
         {.teai_code = 5}},
        {"handicap of 4 leaves it",
         kings({{55, "+P"}, {54, "p"}}),
         sente,
         0,
         0,
         11 - 1 - 2,
         {.teai_code = 4}},
        {"promoted knight at the corner king", sfen_of({{59, "K"}, {11, "k"}, {22, "+N"}}), sente,
         0, 0, 8 + 2 - 2},
        {"promoted pawn at the corner king", sfen_of({{59, "K"}, {91, "k"}, {93, "+P"}}), sente, 0,
         0, 11 + 3 - 2},
        {"corner king too far", sfen_of({{59, "K"}, {91, "k"}, {96, "+P"}, {97, "p"}}), sente, 0, 0,
         11 - 1 - 2},
        {"gote promoted pawn at sente's corner king", sfen_of({{19, "K"}, {51, "k"}, {17, "+p"}}),
         gote, 0, 0, 11 + 3 - 2},
        {"knight on the edge file", kings({{19, "N"}}), sente, 0, 0, 6 - 1 - 2},
        // Late: both pawn rules of phase 2 apply (-2 -2 +2).
        {"late knight near its king", kings({{47, "N"}}), sente, 2, 2, 6 + 1 - 2},
        {"knight near its king, not late", kings({{47, "N"}}), sente, 1, 2, 6 - 2},
        {"late knight far from its king", sfen_of({{99, "K"}, {51, "k"}, {27, "N"}}), sente, 2, 2,
         6 - 1 - 2},
        {"lance near its king", kings({{58, "L"}}), sente, 0, 0, 5 + 1 - 2},
        {"lance four files off", kings({{19, "L"}}), sente, 0, 0, 5 - 2},
        {"lance eight files off", sfen_of({{99, "K"}, {51, "k"}, {19, "L"}}), sente, 0, 0,
         5 - 1 - 2},
        {"late rook at home", kings({{58, "R"}}), sente, 2, 2, 17 - 3 - 2},
        {"late rook at home, early phase", kings({{58, "R"}}), sente, 2, 1, 17 - 2},
        {"dragon outside the enemy camp", kings({{55, "+R"}}), sente, 0, 0, 27 - 2 - 2},
        {"dragon in the enemy camp", kings({{53, "+R"}}), sente, 0, 0, 27 - 2},
        {"bishop in the enemy camp", kings({{33, "B"}}), sente, 0, 0, 14 + 2 - 2},
        {"horse in the enemy camp", kings({{33, "+B"}}), sente, 0, 0, 21 + 2 - 2},
        {"horse in the enemy camp in stage 3", kings({{33, "+B"}}), sente, 3, 3, 21},
        {"gote's horse in sente's camp", kings({{77, "+b"}}), sente, 0, 0, -21 - 2 - 2},
        {"hand values", kings({}, "Rp"), sente, 0, 0, 22 - 1 - 2},
        // Ten pawns with one in hand, the other side without one in hand: +2.
        {"more than nine pawns", kings({}, "10P"), sente, 0, 0, 10 + 2},
        {"more than nine pawns, phase 3", kings({}, "10P"), sente, 3, 3, 10 + 2},
        {"enemy lance in hand, phase 3", kings({}, "l"), sente, 3, 3, -7 - 4 + 2},
        {"own lance in hand, phase 2", kings({}, "L"), sente, 2, 2, 7 - 2 - 2 + 4},
        // Bishops exchanged in the opening: the opening family's side gains 1.
        {"family 1, sente", kings({}, "Bb"), sente, 0, 0, -2 - 1, {.senkei = 7}},
        {"family 1, gote", kings({}, "Bb"), gote, 0, 0, -2 + 1, {.senkei = 7}},
        {"family 2, sente", kings({}, "Bb"), sente, 0, 0, -2 + 1, {.senkei = 4}},
        {"family 2, gote", kings({}, "Bb"), gote, 0, 0, -2 - 1, {.senkei = 4}},
        {"family 1, one bishop on the board",
         kings({{88, "B"}}, "b"),
         sente,
         0,
         0,
         14 - 18 - 2,
         {.senkei = 7}},
        {"family 1, stage 2", kings({}, "Bb"), sente, 2, 1, -2, {.senkei = 7}},
    };
    for (const material_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_globals(c.globals);
        eval_node(c.sfen, c.side, c.stage, c.phase);
        EXPECT_EQ(material_balance(c.side), c.expected);
    }
    set_globals({});
}

// ---- hand_piece_total ----------------------------------------------------------------------

TEST(EvalMaterialHandTotal, AddsBothHands) {
    eval_node(sfen_of({{59, "K"}, {51, "k"}}, "RP2p"), sente, 0, 0);
    EXPECT_EQ(hand_piece_total(), 4);
    eval_node(sfen_of({{59, "K"}, {51, "k"}}), sente, 0, 0);
    EXPECT_EQ(hand_piece_total(), 0);
}

// ---- king_entry_level and king_entry_balance ---------------------------------------------------

struct material_entry_case {
    const char* name;
    std::string sfen;
    int c;
    int k;
    int expected;
};

TEST(EvalMaterialKingEntry, Levels) {
    const material_entry_case cases[] = {
        {"back rank, free beside", sfen_of({{51, "K"}, {99, "k"}}), sente, 51, 4},
        {"back rank, a side square covered", sfen_of({{51, "K"}, {99, "k"}, {68, "r"}}), sente, 51,
         3},
        {"own camp rank 8", sfen_of({{58, "K"}, {11, "k"}}), sente, 58, 0},
        {"own camp rank 9", sfen_of({{59, "K"}, {11, "k"}}), sente, 59, 0},
        // Rank 2: nothing to look at ahead, and the step forward is free.
        {"rank 2", sfen_of({{52, "K"}, {99, "k"}}), sente, 52, 4},
        // Rank 3, three open squares, light enemy hand; a gold in hand makes it 2, pawns and
        // knights do not.
        {"rank 3, empty enemy hand", sfen_of({{53, "K"}, {99, "k"}}), sente, 53, 4},
        {"rank 3, pawns and knights", sfen_of({{53, "K"}, {99, "k"}}, "2pn"), sente, 53, 4},
        {"rank 3, a gold in hand", sfen_of({{53, "K"}, {99, "k"}}, "g"), sente, 53, 2},
        // Every square ahead covered by a sente gold: 4 whatever the hand holds.
        {"rank 3, all covered", sfen_of({{53, "K"}, {99, "k"}, {52, "G"}}, "g"), sente, 53, 4},
        {"rank 4, open", sfen_of({{54, "K"}, {99, "k"}}), sente, 54, 2},
        {"rank 5, open", sfen_of({{55, "K"}, {99, "k"}}), sente, 55, 1},
        // A rook covering five of the twelve squares: three.
        {"rank 6 with a rook", sfen_of({{56, "K"}, {99, "k"}, {44, "R"}}), sente, 56, 3},
        {"rank 6, open", sfen_of({{56, "K"}, {99, "k"}}), sente, 56, 2},
        // On the edge file the square off the board counts as blocked: with 21 covered by the
        // silver, two blocked squares and one open make 3 (4 if the wall were left out).
        {"rank 3 on the edge file", sfen_of({{13, "K"}, {99, "k"}, {32, "S"}}), sente, 13, 3},
        // One uncovered square of six on rank 4 with five covered: 3.
        {"rank 4, one open square", sfen_of({{54, "K"}, {99, "k"}, {52, "+R"}}), sente, 54, 3},
        // The same with one of the covered squares also attacked: 1.
        {"rank 4, one attacked", sfen_of({{54, "K"}, {99, "k"}, {52, "+R"}, {61, "l"}}), sente, 54,
         1},
        // An empty square only gote reaches: 0; a gote attack on an own piece only: 1.
        {"open enemy square", sfen_of({{53, "K"}, {99, "k"}, {41, "g"}}), sente, 53, 0},
        {"attacked own piece", sfen_of({{53, "K"}, {99, "k"}, {11, "r"}, {41, "P"}}), sente, 53, 1},
        // No step forward (own pieces on all three squares ahead): halved.
        {"no step forward", sfen_of({{53, "K"}, {99, "k"}, {42, "P"}, {52, "P"}, {62, "P"}}), sente,
         53, 2},
        // A gote pawn ahead can be taken, so the step stands; 51 is the one open square of
        // rank 1 (3 without the halving).
        {"enemy piece ahead", sfen_of({{53, "K"}, {99, "k"}, {42, "P"}, {52, "p"}, {62, "P"}}),
         sente, 53, 3},
        {"gote king on the back rank", sfen_of({{59, "k"}, {11, "K"}}), gote, 59, 4},
        {"gote king at home", sfen_of({{51, "k"}, {19, "K"}}), gote, 51, 0},
        {"no king", sfen_of({{51, "k"}, {19, "K"}}), sente, 0, 0},
    };
    for (const material_entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        eval_node(c.sfen, c.c, 0, 0);
        EXPECT_EQ(king_entry_level(c.c, c.k), c.expected);
    }
}

TEST(EvalMaterialKingEntry, BalanceIsOwnLevelMinusOther) {
    // Sente's king on gote's back rank (4), gote's king on rank 5 with nothing ahead (1).
    const std::string sfen = sfen_of({{51, "K"}, {55, "k"}});
    eval_node(sfen, sente, 2, 2);
    EXPECT_EQ(king_entry_balance(sente), 3);
    eval_node(sfen, gote, 2, 2);
    EXPECT_EQ(king_entry_balance(gote), -3);
}

// ---- piece_placement -----------------------------------------------------------------------

struct placement_case {
    const char* name;
    std::string sfen;
    int side;
    int phase;
    int expected;
    material_globals globals = {};
};

TEST(EvalMaterialPlacement, WeightsTablesAndPawns) {
    const auto kings = [](std::initializer_list<placement> extra, const std::string& hands = "") {
        std::vector<placement> all{{59, "K"}, {51, "k"}};
        all.insert(all.end(), extra.begin(), extra.end());
        return sfen_of(std::span<const placement>(all), hands);
    };
    const placement_case cases[] = {
        {"kings only", kings({}), sente, 0, 0},
        // A gold in hand: weight 1 by the kings, 2 in the square tables.
        {"gold in hand", kings({}, "G"), sente, 0, 9 + 18},
        {"gold in hand, phase 2", kings({}, "G"), sente, 2, 9 * 12 / 4 + 18},
        {"gold in hand, phase 3", kings({}, "G"), sente, 3, 9 * 9 / 4},
        // Silver on 48 in its camp: index 1 (the king beside it), camp weight 2; table 0.
        {"silver at home", kings({{48, "S"}}), sente, 0, 16},
        // Silver on 55 with its king on 99: toward gote's king the own side's rank measure is
        // two thirds (index 1, weight 2), the other side's the plain distance (index 3, weight
        // 0); the square table gives 4 either way.
        {"centre silver, own", sfen_of({{99, "K"}, {51, "k"}, {55, "S"}}), sente, 0, 16 + 32},
        {"centre silver, other side's", sfen_of({{99, "K"}, {51, "k"}, {55, "S"}}), gote, 0, -32},
        {"attacked silver, phase 3", kings({{55, "S"}, {53, "p"}, {54, "p"}}), sente, 3,
         16 * 9 / 4 - 1},
        // Promoted pawns by the nearer king; a negative value keeps two thirds.
        {"promoted pawn near the enemy king", kings({{53, "+P"}}), sente, 0, 11},
        {"promoted pawn midway", kings({{55, "+P"}}), sente, 0, -22 * 2 / 3},
        {"promoted pawn midway beside an enemy pawn", kings({{55, "+P"}, {54, "p"}}), sente, 0,
         -11 * 2 / 3 - 15},
        {"promoted pawn at the corner king", sfen_of({{59, "K"}, {11, "k"}, {22, "+P"}}), sente, 0,
         22 + 15},
        {"promoted pawn on rank 1 in a big handicap",
         sfen_of({{59, "K"}, {11, "k"}, {21, "+P"}}),
         sente,
         0,
         (11 * -3) * 2 / 3 + 15,
         {.teai_code = 6}},
        // Bishops on the edge, rooks on their third rank or exposed on 38, and in phases 0-1
        // rooks by their distance to their king.
        {"bishop on the edge", kings({{19, "B"}}), sente, 0, -14},
        {"rook on its third rank", kings({{57, "R"}}), sente, 0, -17 - 40},
        {"rook on 38", kings({{38, "R"}}), sente, 0, -40},
        {"rook on 38 before a bishop in hand", kings({{38, "R"}}, "b"), sente, 0, -17 - 40},
        {"rook on 38, phase 2", kings({{38, "R"}}), sente, 2, 0},
        {"pawns in hand", kings({}, "3Pp"), sente, 0, 25 + 20 + 15 - 25},
        // Gote pawns on ranks 4-7.
        {"pawn on rank 4", kings({{54, "p"}}), gote, 0, 15},
        {"pawn on rank 4 before a rook", kings({{54, "p"}, {58, "R"}}), gote, 0, 0 + 50},
        {"pawn on rank 5, undefended", kings({{55, "p"}}), gote, 0, 25},
        {"pawn on 85 before its rook", kings({{85, "p"}, {82, "r"}}), gote, 0, 20 - 30},
        {"defended pawn pair on rank 5", kings({{55, "p"}, {53, "l"}, {65, "p"}}), gote, 0,
         60 + 25},
        {"pawn meeting a pawn two ahead", kings({{56, "p"}, {58, "P"}}), gote, 0, 20},
        {"pawn on the king's file", kings({{56, "p"}}), gote, 0, 70},
        {"pawn on rank 7 six files from the king", sfen_of({{99, "K"}, {51, "k"}, {17, "p"}}), gote,
         0, 30},
        {"pawn attacked by a gold", kings({{57, "p"}, {58, "G"}}), gote, 0, 90 - 27},
        {"pawn attacked by a rook before the king", kings({{57, "p"}, {77, "R"}}), gote, 0,
         70 + 100 + 30 + 17 + 40},
        {"pawn halved by a pawn ahead", kings({{56, "p"}, {57, "P"}}), gote, 0, 90 / 2},
        // In the end game only the kings' distances count: no pawns, no square tables.
        {"pawn on the king's file, phase 3", kings({{56, "p"}}), gote, 3, 0},
        {"no king", sfen_of({{59, "K"}, {55, "S"}}), sente, 0, 0},
    };
    castle_plan_index[0] = castle_plan_index[1] = -1;
    for (const placement_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_globals(c.globals);
        eval_node(c.sfen, c.side, 0, c.phase);
        EXPECT_EQ(piece_placement(c.side), c.expected);
    }
    set_globals({});
}

// ---- opening_shape_bonus -------------------------------------------------------------------

struct shape_case {
    const char* name;
    int senkei;
    std::string sfen;
    int side;
    int expected;
};

TEST(EvalMaterialShapes, FixedShapesByOpeningClass) {
    const auto kings = [](std::initializer_list<placement> extra) {
        std::vector<placement> all{{59, "K"}, {51, "k"}};
        all.insert(all.end(), extra.begin(), extra.end());
        return sfen_of(std::span<const placement>(all));
    };
    const shape_case cases[] = {
        {"kings only", 0, kings({}), sente, 0},
        {"hole between silvers", 0, kings({{67, "S"}, {87, "S"}}), sente, -5},
        {"hole covered by a pawn", 0, kings({{67, "S"}, {87, "S"}, {76, "P"}}), sente, 0},
        {"hole filled", 0, kings({{67, "G"}, {87, "S"}, {75, "p"}}), sente, 0},
        {"hole between gold and silver on the right", 0, kings({{47, "G"}, {27, "S"}}), sente, -5},
        {"golds on 58 and 78", 0, sfen_of({{49, "K"}, {51, "k"}, {58, "G"}, {78, "G"}}), sente, -5},
        {"golds on 58 and 78 with the king beside 69", 0, kings({{58, "G"}, {78, "G"}}), sente, 0},
        {"blocked bishop", 0, kings({{88, "B"}, {77, "P"}, {75, "p"}}), sente, -10},
        {"gote golds on 52 and 32", 0, sfen_of({{59, "K"}, {11, "k"}, {52, "g"}, {32, "g"}}), gote,
         -5},
        {"sente silver on 55", 0, kings({{55, "S"}}), sente, 20},
        {"sente silver on 55 with its pawn", 0, kings({{55, "S"}, {54, "P"}}), sente, 30},
        {"gote silver on 55 with its pawn", 0, kings({{55, "s"}, {56, "p"}}), sente, -30},
        // Yagura: 77 and 76 for gote, 33 and 34 for sente; the right-side attack shapes.
        {"yagura, all pawns home", 2, kings({{77, "P"}, {76, "P"}, {33, "p"}, {34, "p"}}), sente,
         0},
        {"yagura, gote pawn on 76", 2, kings({{76, "p"}, {33, "p"}, {34, "p"}}), sente, -30},
        {"yagura, sente pawn on 34", 2, kings({{77, "P"}, {76, "P"}, {34, "P"}}), sente, 30},
        {"yagura, sente's attack shape", 2,
         kings({{77, "P"}, {76, "P"}, {33, "p"}, {34, "p"}, {25, "P"}, {37, "N"}, {46, "B"}}),
         sente, -10},
        {"yagura, gote's attack shape", 2,
         kings({{77, "P"}, {76, "P"}, {33, "p"}, {34, "p"}, {85, "p"}, {73, "n"}, {64, "b"}}),
         sente, 10},
        {"class 1 pawn on 86", 1, kings({{86, "P"}}), sente, -5},
        {"class 1 pawn on 24", 1, kings({{24, "p"}}), sente, 5},
        {"class 3 adds the yagura pawns", 3, kings({{86, "P"}, {33, "p"}, {34, "p"}}), sente, -25},
        // The family of side class 1 (code 7).
        {"family 1, gote silver on 75", 7, kings({{75, "s"}}), sente, -25},
        {"family 1, gote silver on 75 with its pawn", 7, kings({{75, "s"}, {76, "p"}}), sente, -55},
        {"family 1, gote pawn on 45", 7, kings({{45, "p"}}), sente, -20},
        {"family 1, edge pawns", 7, kings({{17, "P"}, {15, "p"}}), sente, -10},
        {"family 1, covered pawn on 46", 7, kings({{46, "p"}, {45, "g"}}), sente, -10},
        {"family 1, covered pawn on 36", 7, kings({{36, "p"}, {35, "g"}}), sente, -15},
        {"family 1, sente silver on 65", 7, kings({{65, "S"}, {64, "P"}}), sente, 30},
        {"family 1, bare sente king on 19", 7, sfen_of({{19, "K"}, {51, "k"}, {16, "p"}}), sente,
         -50},
        {"family 1, sente king on 19 with its pawns", 7,
         sfen_of({{19, "K"}, {51, "k"}, {17, "P"}, {27, "P"}}), sente, 0},
        {"family 1, bare gote king on 11", 7, sfen_of({{59, "K"}, {11, "k"}, {14, "P"}}), sente,
         50},
        // Only the sente king's rows when both kings stand in the corners.
        {"family 1, both corner kings", 7, sfen_of({{19, "K"}, {11, "k"}}), sente, -30},
        // The family of side class 2 (code 4); its edge-pawn row scores for gote as well.
        {"family 2, sente silver on 35 with its pawn", 4, kings({{35, "S"}, {34, "P"}}), sente, 55},
        {"family 2, sente pawn on 65", 4, kings({{65, "P"}}), sente, 20},
        {"family 2, edge pawns", 4, kings({{97, "P"}, {95, "p"}}), sente, -10},
        {"family 2, covered pawn on 74", 4, kings({{74, "P"}, {75, "G"}}), sente, 15},
        {"family 2, gote silver on 45", 4, kings({{45, "s"}}), sente, -20},
        {"family 2, bare sente king on 99", 4, sfen_of({{99, "K"}, {51, "k"}}), sente, -30},
        {"family 2, bare gote king on 91", 4, sfen_of({{59, "K"}, {91, "k"}, {94, "P"}}), gote,
         -50},
        {"class 15, king on 38", 15, sfen_of({{38, "K"}, {51, "k"}}), sente, -10},
        {"class 15, king on 38 with 47 taken", 15, sfen_of({{38, "K"}, {51, "k"}, {47, "S"}}),
         sente, 0},
        {"class 25, gote king on 91", 25, sfen_of({{59, "K"}, {91, "k"}}), gote, -10},
        {"class 25, sente king on 19", 25, sfen_of({{19, "K"}, {51, "k"}}), gote, 10},
    };
    for (const shape_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_globals({.senkei = c.senkei});
        eval_node(c.sfen, c.side, 0, 0);
        EXPECT_EQ(opening_shape_bonus(c.side), c.expected);
    }
    set_globals({});
}

// ---- Corpus properties ---------------------------------------------------------------------

struct term_values {
    int force[2];
    int material[2];
    int entry[2];
    int hands;
    int shapes[6];
    int placement[2];
    bool operator==(const term_values&) const = default;
};

// The terms of the position on ply 0; with `mirrored` the roles of the two sides exchanged,
// so a position and its mirror image read the same. Each call must leave the state as it was.
term_values collect(bool mirrored) {
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    build_attack_maps();
    term_values v{};
    const test::state_snapshot before = test::state_snapshot::take();
    for (int i : {0, 1}) {
        const int side = (i == 1) != mirrored ? sente : gote;
        set_eval_cells(side);
        v.force[i] = attack_force(side);
        v.material[i] = material_balance(side);
        v.entry[i] = king_entry_level(side, eval_own_king);
        v.placement[i] = piece_placement(side);
    }
    v.hands = hand_piece_total();
    // The opening classes whose shapes are the same for both colours (the two families'
    // rows differ: see FixedShapesByOpeningClass).
    const int symmetric_classes[6] = {0, 1, 2, 3, 15, 25};
    for (int i = 0; i < 6; ++i) {
        current_senkei = static_cast<std::uint8_t>(symmetric_classes[i]);
        v.shapes[i] = opening_shape_bonus(mirrored ? gote : sente);
    }
    current_senkei = 0;
    EXPECT_TRUE(before == test::state_snapshot::take());
    return v;
}

// The evaluation takes the material and both attack forces in one walk of the pieces, or the
// two in walks of their own when an early cut may spare the forces; each must read what
// material_balance and attack_forces read, in every stage and node phase.
TEST(EvalMaterialCorpus, OneWalkGivesTheMaterialAndTheForces) {
    set_globals({});
    const auto corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    int compared = 0;
    for (const std::string& sfen : corpus) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        cur_ply = 0;
        refresh_cur_pointers();
        select_piece_values(0);
        build_attack_maps();
        for (int stage = 0; stage <= 3; ++stage) {
            game_stage = static_cast<std::uint8_t>(stage);
            for (const int side : {sente, gote}) {
                set_eval_cells(side);
                for (int phase = 0; phase <= 3; ++phase) {
                    node_phase = phase;
                    int apart[2], together[2], walked[2] = {-1, -1};
                    attack_forces(apart);
                    const int material = material_balance(side);
                    EXPECT_EQ(material_balance_and_forces(side, together), material);
                    EXPECT_EQ(together[0], apart[0]);
                    EXPECT_EQ(together[1], apart[1]);
                    EXPECT_EQ(material_balance_walked(side), material);
                    attack_forces_walked(walked);
                    EXPECT_EQ(walked[0], apart[0]);
                    EXPECT_EQ(walked[1], apart[1]);
                    ++compared;
                }
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(compared, 1000);
    set_globals({});
}

TEST(EvalMaterialCorpus, MirrorImageGivesTheSameTermsAndNothingChanges) {
    set_globals({});
    castle_plan_index[0] = castle_plan_index[1] = -1;
    const auto corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    for (const std::string& sfen : corpus) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const term_values a = collect(false);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        const term_values b = collect(true);
        EXPECT_EQ(a, b);
        for (int i : {0, 1}) {
            EXPECT_GE(a.entry[i], 0);
            EXPECT_LE(a.entry[i], 4);
        }
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace quendo
