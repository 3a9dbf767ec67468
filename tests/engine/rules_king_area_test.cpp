// The king-area and line plan rules on worked positions: each rule's plans (code, score, move
// and extras) for sente and, on the mirrored board, for gote; the kept asymmetry of the line
// pawn push and the duplicate gold drops; positions without an enemy king; and over the corpus
// that no rule changes what it reads, that every plan moves a piece the side holds, and that
// gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_area.h"
#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using test::plan_rule_cases::run_rule;
using test::plan_rule_cases::square_extras;

// The codes whose extras are squares (turned with the board); elsewhere they are values.
square_extras king_area_extras_of(int reason) {
    switch (reason) {
        case 124:
        case 142:
        case 144:
        case 156:
            return {true, true};
        case 117:
        case 148:
        case 169:
            return {true, false};
        default:
            return {false, false};
    }
}
constexpr test::plan_rule_cases::case_options king_area_options{.extras = king_area_extras_of,
                                                                .gote_any_order = true};

using test::sfen_of;

// Each case for sente in the exact order, then for gote on the turned board as a set.
using RulesKingArea = test::plan_rule_cases::rule_table_test<king_area_options>;

// ---- plan_king_near_drops -------------------------------------------------------------------

// Gote's gold on 41 stands behind its king on 52 and the rook on 49 hits it first: drops go on
// the squares in front of the king that sente covers (43 by the rook, 53 by the pawn).
TEST_F(RulesKingArea, KingNearDrops) {
    const auto base = [](const char* hand) {
        return sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {49, "R"}, {54, "P"}}, hand);
    };
    check(
        {
            {"silver, gold, bishop on 43; no bishop on 53", base("BGS"),
             "169 30 S* 43 41 0, 169 30 G* 43 41 0, 169 30 B* 43 41 0, 169 30 S* 53 41 0, 169 30 "
             "G* 53 41 0"},
            {"only a pawn in hand", base("P"), {}},
            {"the first attacker is a lance",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {49, "L"}, {54, "P"}}, "G"),
             {}},
            {"the piece behind is defended three times",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {31, "g"}, {32, "s"}, {49, "R"}, {54, "P"}},
                     "G"),
             {}},
            {"king on its back rank",
             sfen_of({{19, "K"}, {51, "k"}, {42, "g"}, {49, "R"}, {55, "P"}}, "G"),
             {}},
            {"no enemy king", sfen_of({{19, "K"}, {41, "g"}, {49, "R"}, {54, "P"}}, "G"), {}},
        },
        plan_king_near_drops);
}

// ---- plan_vacate_king_front -----------------------------------------------------------------

// Every square behind the king on 52 is held by gote or covered by the knight on 53: the knight
// leaves the square in front of the king (promoting on rank 1) for a gold drop.
TEST_F(RulesKingArea, VacateKingFront) {
    check(
        {
            {"knight in front of the king",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {51, "p"}, {61, "g"}, {53, "N"}, {54, "G"}},
                     "G"),
             "125 20 53 61+ 0 0, 125 20 53 41+ 0 0"},
            {"no gold in hand",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {51, "p"}, {61, "g"}, {53, "N"}, {54, "G"}},
                     "S"),
             {}},
            {"51 is open",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {61, "g"}, {53, "N"}, {54, "G"}}, "G"),
             {}},
            {"the front piece is not defended",
             sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {51, "p"}, {61, "g"}, {53, "N"}}, "G"),
             {}},
            {"no enemy king",
             sfen_of({{19, "K"}, {41, "g"}, {51, "p"}, {61, "g"}, {53, "N"}, {54, "G"}}, "G"),
             {}},
        },
        plan_vacate_king_front);
}

// ---- plan_doubled_rooks_king_drop -----------------------------------------------------------

// Two rooks on rank 2 behind gote's pieces on 62 and 72 beside the king on 52: drops on 73,
// which the pawn on 74 covers.
TEST_F(RulesKingArea, DoubledRooksKingDrop) {
    check(
        {
            {"two rooks on the rank",
             sfen_of({{19, "K"}, {52, "k"}, {62, "s"}, {72, "g"}, {82, "R"}, {92, "R"}, {74, "P"}},
                     "LSG"),
             "124 30 L* 73 82 92, 124 30 S* 73 82 92, 124 30 G* 73 82 92"},
            {"the other side of the king",
             sfen_of({{99, "K"}, {72, "k"}, {62, "s"}, {52, "g"}, {42, "R"}, {12, "+R"}, {54, "P"}},
                     "G"),
             "124 30 G* 53 42 12"},
            {"one rook",
             sfen_of({{19, "K"}, {52, "k"}, {62, "s"}, {72, "g"}, {82, "R"}, {74, "P"}}, "LSG"),
             {}},
            {"the drop square is not covered",
             sfen_of({{19, "K"}, {52, "k"}, {62, "s"}, {72, "g"}, {82, "R"}, {92, "R"}}, "LSG"),
             {}},
            {"no enemy king",
             sfen_of({{19, "K"}, {62, "s"}, {72, "g"}, {82, "R"}, {92, "R"}, {74, "P"}}, "G"),
             {}},
        },
        plan_doubled_rooks_king_drop);
}

// ---- plan_rook_beside_king_hub --------------------------------------------------------------

// Gote's gold on 72, two files beside the king on 52, is hit by the silver on 83 and the rook
// on 92 and defended once: the silver (first attacker) takes, promoting; the rook does not.
TEST_F(RulesKingArea, RookBesideKing) {
    check(
        {
            {"silver and rook against one defender",
             sfen_of({{19, "K"}, {52, "k"}, {72, "g"}, {61, "s"}, {83, "S"}, {92, "R"}}),
             "98 50 83 72+ 0 0"},
            {"knight and silver take, the rook does not",
             sfen_of({{19, "K"}, {52, "k"}, {72, "g"}, {61, "s"}, {83, "S"}, {84, "N"}, {92, "R"}}),
             "98 50 84 72+ 0 0, 98 50 83 72+ 0 0"},
            {"both sides of the king, the higher file first",
             sfen_of({{19, "K"},
                      {52, "k"},
                      {72, "g"},
                      {61, "s"},
                      {83, "S"},
                      {92, "R"},
                      {32, "g"},
                      {21, "s"},
                      {23, "S"},
                      {12, "R"}}),
             "98 50 83 72+ 0 0, 98 50 23 32+ 0 0"},
            {"no rook among the attackers",
             sfen_of({{19, "K"}, {52, "k"}, {72, "g"}, {61, "s"}, {83, "S"}, {82, "G"}}),
             {}},
            {"as many defenders as attackers",
             sfen_of({{19, "K"}, {52, "k"}, {72, "g"}, {61, "s"}, {71, "g"}, {83, "S"}, {92, "R"}}),
             {}},
            {"no enemy king", sfen_of({{19, "K"}, {72, "g"}, {61, "s"}, {83, "S"}, {92, "R"}}), {}},
        },
        plan_rook_beside_king_hub);
}

// ---- plan_gold_drop_king_back ---------------------------------------------------------------

// The square in front of the king on 52 is empty and covered by the pawn on 54; each gote piece
// beside it on 43 and 63 gives the gold drop on 53 once more.
TEST_F(RulesKingArea, GoldDropKingBack) {
    check(
        {
            {"the same drop twice, once per flanking silver",
             sfen_of({{19, "K"}, {52, "k"}, {43, "s"}, {63, "s"}, {54, "P"}}, "G"),
             "93 28 G* 53 0 0, 93 28 G* 53 0 0"},
            {"silver and knight",
             sfen_of({{19, "K"}, {52, "k"}, {43, "s"}, {63, "n"}, {54, "P"}}, "G"),
             "93 28 G* 53 0 0, 93 24 G* 53 0 0"},
            {"no flanking piece", sfen_of({{19, "K"}, {52, "k"}, {54, "P"}}, "G"), {}},
            {"the drop square is not covered",
             sfen_of({{19, "K"}, {52, "k"}, {43, "s"}, {63, "s"}}, "G"),
             {}},
            {"no gold in hand",
             sfen_of({{19, "K"}, {52, "k"}, {43, "s"}, {63, "s"}, {54, "P"}}, "S"),
             {}},
            {"no enemy king", sfen_of({{19, "K"}, {43, "s"}, {63, "s"}, {54, "P"}}, "G"), {}},
        },
        plan_gold_drop_king_back);
}

// ---- plan_rook_check_skewer -----------------------------------------------------------------

// A check from 42 skewers gote's undefended gold on 82 behind the king on 52: the rook drop,
// and the rook on 49 moving up (42 is covered twice, by the rook and the gold on 33).
TEST_F(RulesKingArea, RookCheckSkewer) {
    check(
        {
            {"drop and rook move",
             sfen_of({{19, "K"}, {52, "k"}, {82, "g"}, {33, "G"}, {49, "R"}}, "R"),
             "91 20 R* 42 0 0, 91 20 49 42+ 0 0"},
            {"covered once: the drop only",
             sfen_of({{19, "K"}, {52, "k"}, {82, "g"}, {33, "G"}}, "R"), "91 20 R* 42 0 0"},
            {"the piece behind is defended",
             sfen_of({{19, "K"}, {52, "k"}, {82, "g"}, {71, "s"}, {33, "G"}, {49, "R"}}, "R"),
             {}},
            {"nothing behind the king",
             sfen_of({{19, "K"}, {52, "k"}, {33, "G"}, {49, "R"}}, "R"),
             {}},
            {"no enemy king", sfen_of({{19, "K"}, {82, "g"}, {33, "G"}, {49, "R"}}, "R"), {}},
        },
        plan_rook_check_skewer);
}

// ---- plan_pawn_drop_king_back ---------------------------------------------------------------

// Gote's silver on 53 stands in front of its king on 52.
TEST_F(RulesKingArea, PawnDropKingBack) {
    check(
        {
            // Under the silver on 54; then 43 and 63, both covered by the golds.
            {"under the silver, then the empty front squares",
             sfen_of({{19, "K"}, {52, "k"}, {53, "s"}, {44, "G"}, {64, "G"}}, "P"),
             "82 10 P* 54 0 0, 82 10 P* 43 0 0, 82 10 P* 63 0 0"},
            // 43 is not covered: the second pass ends there and 63 (covered) gets nothing.
            {"the second pass stops at the first unsuitable square",
             sfen_of({{19, "K"}, {52, "k"}, {53, "s"}, {64, "G"}}, "P"), "82 10 P* 54 0 0"},
            {"own pawn in the file of 43",
             sfen_of({{19, "K"}, {52, "k"}, {53, "s"}, {44, "G"}, {64, "G"}, {47, "P"}}, "P"),
             "82 10 P* 54 0 0"},
            // A gote pawn in front of the king is passed over by the first pass.
            {"a pawn in front of the king",
             sfen_of({{19, "K"}, {52, "k"}, {53, "p"}, {44, "G"}, {64, "G"}}, "P"),
             "82 10 P* 43 0 0, 82 10 P* 63 0 0"},
            // A pawn on 12 would mate the king on 11 (21 its own, 22 and 12 covered): it is
            // left out and the pass goes on to 22.
            {"the mating drop is skipped",
             sfen_of({{99, "K"}, {11, "k"}, {21, "l"}, {13, "G"}, {33, "G"}}, "P"),
             "82 10 P* 22 0 0"},
            {"no pawn in hand",
             sfen_of({{19, "K"}, {52, "k"}, {53, "s"}, {44, "G"}, {64, "G"}}, "G"),
             {}},
            {"no enemy king", sfen_of({{19, "K"}, {53, "s"}, {44, "G"}, {64, "G"}}, "P"), {}},
        },
        plan_pawn_drop_king_back);
}

// ---- plan_edge_king_pawn_push ---------------------------------------------------------------

// Gote's king on the edge file; the pawn on that file backed by the lance on 19 steps forward.
TEST_F(RulesKingArea, EdgeKingPawnPush) {
    check(
        {
            {"pawn below the king, king in front of the target",
             sfen_of({{59, "K"}, {13, "k"}, {15, "P"}, {19, "L"}}), "67 10 15 14 0 0"},
            {"too deep", sfen_of({{59, "K"}, {13, "k"}, {15, "P"}, {19, "L"}}), {}, {.depth = 5}},
            {"deep enough at 4",
             sfen_of({{59, "K"}, {13, "k"}, {15, "P"}, {19, "L"}}),
             "67 10 15 14 0 0",
             {.depth = 4}},
            {"the first attacker is a gold",
             sfen_of({{59, "K"}, {13, "k"}, {15, "P"}, {25, "G"}, {19, "R"}}),
             {}},
            {"king on rank 2, pawn on rank 6",
             sfen_of({{59, "K"}, {12, "k"}, {16, "P"}, {19, "L"}}), "67 10 16 15 0 0"},
            {"king on rank 2, pawn on rank 7",
             sfen_of({{59, "K"}, {12, "k"}, {17, "P"}, {19, "L"}}),
             {}},
            {"capture swing 30 with nothing ahead of the target",
             sfen_of({{59, "K"}, {12, "k"}, {16, "P"}, {19, "L"}}),
             {},
             {.gain = 30}},
            {"capture swing 30, the king ahead of the target",
             sfen_of({{59, "K"}, {13, "k"}, {15, "P"}, {19, "L"}}),
             "67 10 15 14 0 0",
             {.gain = 30}},
            {"king not on an edge file", sfen_of({{59, "K"}, {23, "k"}, {15, "P"}, {19, "L"}}), {}},
        },
        plan_edge_king_pawn_push);
}

// ---- plan_rook_bishop_line_pawn -------------------------------------------------------------

// Gote's king on 21 and rook on 81 meet the diagonals' crossing 54: sente's pawn on 35 pushes
// at gote's pawn on 33 below the king's neighbour 32, towards opening the line.
TEST_F(RulesKingArea, RookBishopLinePawn) {
    const auto position = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {
            {59, "K"}, {21, "k"}, {81, "r"}, {33, "p"}, {35, "P"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hand);
    };
    check(
        {
            {"a gote piece on 32", position({{32, "s"}}, "BP"), "65 5 35 34 0 0"},
            {"ply 1", position({{32, "s"}}, "BP"), "65 5 35 34 0 0", {.ply = 1}},
            {"ply 2", position({{32, "s"}}, "BP"), {}, {.ply = 2}},
            {"no bishop in hand", position({{32, "s"}}, "P"), {}},
            {"a piece between the crossing and the rook",
             position({{32, "s"}, {72, "G"}}, "BP"),
             {}},
            {"a piece on the crossing", position({{32, "s"}, {54, "G"}}, "BP"), {}},
            {"a dragon is not a rook",
             sfen_of({{59, "K"}, {21, "k"}, {81, "+r"}, {32, "s"}, {33, "p"}, {35, "P"}}, "BP"),
             {}},
            // The crossing would be file -3: nothing is read there.
            {"crossing off the board", sfen_of({{99, "K"}, {19, "k"}, {11, "r"}}, "BP"), {}},
            {"no enemy king", sfen_of({{59, "K"}, {81, "r"}, {33, "p"}, {35, "P"}}, "BP"), {}},
        },
        plan_rook_bishop_line_pawn);
}

// Kept as it is: for sente an empty square next to the king passes where gote needs a piece.
TEST_F(RulesKingArea, RookBishopLinePawnEmptyNeighbourSenteOnly) {
    const std::string sfen = sfen_of({{59, "K"}, {21, "k"}, {81, "r"}, {33, "p"}, {35, "P"}}, "BP");
    EXPECT_EQ(run_rule(plan_rook_bishop_line_pawn, sfen, sente, {}, king_area_options),
              "65 5 35 34 0 0");
    EXPECT_EQ(
        run_rule(plan_rook_bishop_line_pawn, test::mirror_sfen(sfen), gote, {}, king_area_options),
        "");
}

// ---- plan_gold_silver_drop_pawn -------------------------------------------------------------

// Gote's gold on 52 with its rook beside it on 42; sente's pawn on 54 backs drops on 53.
TEST_F(RulesKingArea, GoldSilverDropPawn) {
    check(
        {
            {"gold then silver",
             sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {42, "r"}, {54, "P"}}, "GS"),
             "193 20 G* 53 0 0, 193 20 S* 53 0 0"},
            {"silver with the rook on the other side",
             sfen_of({{19, "K"}, {91, "k"}, {52, "s"}, {62, "r"}, {54, "P"}}, "S"),
             "193 20 S* 53 0 0"},
            {"no rook beside", sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {54, "P"}}, "GS"), {}},
            {"the drop square is covered twice",
             sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {42, "r"}, {44, "s"}, {54, "P"}}, "GS"),
             {}},
            {"no pawn below", sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {42, "r"}}, "GS"), {}},
            {"only a pawn in hand",
             sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {42, "r"}, {54, "P"}}, "P"),
             {}},
        },
        plan_gold_silver_drop_pawn);
}

// ---- plan_pinned_pawn_push ------------------------------------------------------------------

// The bishop on 85 pins gote's gold on 52 to the king on 41; the pawn on 55 steps up to 54 at
// gote's pawn on 53, which the pinned gold cannot defend.
TEST_F(RulesKingArea, PinnedPawnPush) {
    check(
        {
            {"gold pinned by the bishop",
             sfen_of({{19, "K"}, {41, "k"}, {52, "g"}, {85, "B"}, {53, "p"}, {55, "P"}}, "P"),
             "117 20 55 54 52 0"},
            {"pinned by a rook",
             sfen_of({{19, "K"}, {41, "k"}, {51, "g"}, {91, "R"}, {52, "p"}, {54, "P"}}, "P"),
             {}},
            {"no pawn in hand",
             sfen_of({{19, "K"}, {41, "k"}, {52, "g"}, {85, "B"}, {53, "p"}, {55, "P"}}, "G"),
             {}},
            {"the pawn is defended",
             sfen_of({{19, "K"}, {41, "k"}, {52, "g"}, {85, "B"}, {53, "p"}, {55, "P"}, {62, "g"}},
                     "P"),
             {}},
        },
        plan_pinned_pawn_push);
}

// ---- plan_pawn_lance_file_break ------------------------------------------------------------

// A piece between a rank-4 or rank-3 pawn and the lance or rook behind it steps off the file.
TEST_F(RulesKingArea, PawnLanceFileBreak) {
    check(
        {
            {"silver between pawn and lance",
             sfen_of({{59, "K"}, {91, "k"}, {12, "p"}, {14, "P"}, {16, "S"}, {19, "L"}}),
             "144 30 16 25 13 19, 144 30 16 27 13 19"},
            // The knight may promote on rank 3: promoted and not.
            {"knight between a rank-3 pawn and the lance",
             sfen_of({{59, "K"}, {91, "k"}, {31, "g"}, {33, "P"}, {35, "N"}, {39, "L"}}),
             "144 30 35 43+ 32 39, 144 30 35 43 32 39, 144 30 35 23+ 32 39, 144 30 35 23 32 39"},
            {"the square ahead covered more by gote",
             sfen_of({{59, "K"}, {91, "k"}, {12, "p"}, {22, "g"}, {14, "P"}, {16, "S"}, {19, "L"}}),
             {}},
            {"no slider behind",
             sfen_of({{59, "K"}, {91, "k"}, {12, "p"}, {14, "P"}, {16, "S"}, {19, "G"}}),
             {}},
            {"the rook right behind the pawn",
             sfen_of({{59, "K"}, {91, "k"}, {12, "p"}, {14, "P"}, {16, "R"}, {19, "L"}}),
             {}},
            {"pawn on rank 5",
             sfen_of({{59, "K"}, {91, "k"}, {13, "p"}, {15, "P"}, {17, "S"}, {19, "L"}}),
             {}},
        },
        plan_pawn_lance_file_break);
}

// ---- plan_lance_drop_behind_piece -----------------------------------------------------------

// Gote's pawn on 52 with its silver on 53 under it, the lance on 59 hitting the silver: a lance
// dropped as low as it can stand before a gote-covered or occupied square.
TEST_F(RulesKingArea, LanceDropBehindPiece) {
    check(
        {
            {"down to the square above the own lance",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "s"}, {59, "L"}}, "L"),
             "156 3 L* 58 53 52"},
            {"a gote-covered square stops the walk",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "s"}, {46, "s"}, {59, "L"}}, "L"),
             "156 3 L* 54 53 52"},
            {"the piece under the pawn is a lance",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "l"}, {59, "L"}}, "L"),
             {}},
            // The pawn is defended once more than attacked: the silver must be hit by a lance
            // or rook on the file first.
            {"no file attacker on the silver",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "s"}}, "L"),
             {}},
            {"late stage, king too far",
             sfen_of({{19, "K"}, {91, "k"}, {52, "p"}, {53, "s"}}, "L"),
             {},
             {.stage = 2}},
            {"late stage, king near",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "s"}, {59, "L"}}, "L"),
             "156 3 L* 58 53 52",
             {.stage = 2}},
            {"no lance in hand",
             sfen_of({{19, "K"}, {51, "k"}, {52, "p"}, {53, "s"}, {59, "L"}}, "P"),
             {}},
        },
        plan_lance_drop_behind_piece);
}

// ---- plan_pawn_promote_push ----------------------------------------------------------------

// A pawn in the enemy camp backed by a rook from home steps on, promoting: the rook's
// promotion gain, plus the value of what it takes.
TEST_F(RulesKingArea, PawnPromotePush) {
    check(
        {
            {"takes a knight", sfen_of({{59, "K"}, {91, "k"}, {32, "n"}, {33, "P"}, {39, "R"}}),
             "135 24 33 32+ 0 0"},
            {"takes the pawn that attacks it",
             sfen_of({{59, "K"}, {91, "k"}, {32, "p"}, {33, "P"}, {39, "R"}}), "135 12 33 32+ 0 0"},
            // The tokin on 32 would hit the loose silver on 21.
            {"an empty square with a threat behind it",
             sfen_of({{59, "K"}, {91, "k"}, {21, "s"}, {33, "P"}, {39, "R"}}), "135 10 33 32+ 0 0"},
            {"nothing to gain on the empty square",
             sfen_of({{59, "K"}, {91, "k"}, {33, "P"}, {39, "R"}}),
             {}},
            {"the rook already in the camp",
             sfen_of({{59, "K"}, {91, "k"}, {32, "n"}, {33, "P"}, {13, "R"}}),
             {}},
            {"attacked by a gold",
             sfen_of({{59, "K"}, {91, "k"}, {32, "n"}, {33, "P"}, {39, "R"}, {43, "g"}}),
             {}},
            {"not defended", sfen_of({{59, "K"}, {91, "k"}, {32, "n"}, {33, "P"}}), {}},
        },
        plan_pawn_promote_push);
}

// ---- plan_diagonal_approach_hub ------------------------------------------------------------

// Bishop drops on the diagonals from gote's king (or a rook on rank 4 or above) towards sente.
TEST_F(RulesKingArea, DiagonalApproach) {
    check(
        {
            // Up to the own pawn on 74 on one diagonal, to the edge on the other.
            {"drops on both diagonals of the king", sfen_of({{19, "K"}, {41, "k"}, {74, "P"}}, "B"),
             "163 10 B* 63 0 0, 163 10 B* 23 0 0, 163 10 B* 14 0 0"},
            // 63 and 74, covered by the gold, are passed over.
            {"covered squares get no drop", sfen_of({{19, "K"}, {41, "k"}, {64, "g"}}, "B"),
             "163 10 B* 85 0 0, 163 10 B* 96 0 0, 163 10 B* 23 0 0, 163 10 B* 14 0 0"},
            {"gote could drop a pawn on the covered square: the diagonal ends",
             sfen_of({{19, "K"}, {41, "k"}, {64, "g"}}, "Bp"),
             "163 10 B* 23 0 0, 163 10 B* 14 0 0"},
            {"the silver in front of the bishop steps aside",
             sfen_of({{19, "K"}, {41, "k"}, {74, "S"}, {96, "B"}}),
             "163 10 74 73+ 0 0, 163 10 74 63+ 0 0, 163 10 74 83+ 0 0, 163 10 74 85 0 0, 163 10 74 "
             "65 0 0"},
            {"the bishop takes a loose piece on the diagonal",
             sfen_of({{19, "K"}, {41, "k"}, {74, "g"}, {96, "B"}}), "163 10 96 74 0 0"},
            {"the loose piece is defended",
             sfen_of({{19, "K"}, {41, "k"}, {74, "g"}, {73, "g"}, {96, "B"}}),
             {}},
            {"a rook on rank 4", sfen_of({{19, "K"}, {91, "k"}, {82, "g"}, {24, "r"}}, "B"),
             "163 10 B* 46 0 0, 163 10 B* 57 0 0, 163 10 B* 68 0 0, 163 10 B* 79 0 0"},
            {"a rook on rank 5", sfen_of({{19, "K"}, {91, "k"}, {82, "g"}, {25, "r"}}, "B"), {}},
        },
        plan_diagonal_approach_hub);
}

// ---- plan_bishop_drop_fork -----------------------------------------------------------------

// The bishop on 77 hits gote's gold on 44 (as often defended as attacked); a second bishop
// dropped on 66 would hit it too and the rook on 93 along the other diagonal.
TEST_F(RulesKingArea, BishopDropFork) {
    const auto position = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {12, "k"}, {77, "B"},
                                               {44, "g"}, {33, "s"}, {93, "r"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hand);
    };
    check(
        {
            // min(rook 39, silver 18 - bishop 32 + gold 20).
            {"loose rook", position({}, "B"), "142 6 B* 66 44 93"},
            // rook 39 - bishop 32.
            {"defended rook", position({{92, "g"}}, "B"), "142 7 B* 66 44 93"},
            {"defended silver is no second target",
             sfen_of({{59, "K"}, {12, "k"}, {77, "B"}, {44, "g"}, {33, "s"}, {93, "s"}, {92, "g"}},
                     "B"),
             {}},
            {"no bishop in hand", position({}, "G"), {}},
            {"the gold defended twice", position({{53, "g"}}, "B"), {}},
        },
        plan_bishop_drop_fork);
}

// ---- plan_pinned_piece_attack --------------------------------------------------------------

// Sente's gold on 58 is pinned to its king by gote's rook on 51 and cannot take the loose
// bishop on 67: drops on the pin line that hit something (the silver on 57 hits the pawn on
// 46), and king steps off the line onto squares gote does not attack.
TEST_F(RulesKingArea, PinnedPieceAttack) {
    const auto position = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {58, "G"}, {51, "r"},
                                               {67, "b"}, {46, "p"}, {91, "k"}};
        pieces.insert(pieces.end(), more.begin(), more.end());
        return sfen_of(std::span<const test::placement>(pieces), hand);
    };
    check(
        {
            {"silver drop and king steps", position({}, "PS"),
             "148 32 S* 57 67 0, 148 32 59 69 67 0, 148 32 59 68 67 0, 148 32 59 49 67 0, 148 32 "
             "59 48 67 0"},
            {"the bishop is defended", position({{76, "s"}}, "PS"), {}},
        },
        plan_pinned_piece_attack);
}

// ---- Through the detectors ------------------------------------------------------------------

// The full order runs the rules; the mid order runs the drops next to the king.
TEST_F(RulesKingArea, RowsOfTheOrders) {
    const auto plans_of = [](const std::string& sfen, int (*detect)(int)) {
        return test::plan_rule_cases::detect_text(
            sfen, sente, detect,
            {65, 67, 82, 91, 93, 98, 117, 124, 125, 135, 142, 144, 148, 156, 163, 169, 193});
    };
    const std::string near = sfen_of({{19, "K"}, {52, "k"}, {41, "g"}, {49, "R"}, {54, "P"}}, "S");
    EXPECT_EQ(plans_of(near, [](int side) { return plan_detect_mid(side, 0); }),
              "169 30 S* 43 41 0, 169 30 S* 53 41 0");
    const std::string skewer = sfen_of({{19, "K"}, {52, "k"}, {82, "g"}, {33, "G"}}, "R");
    EXPECT_EQ(plans_of(skewer, [](int side) { return plan_detect(side, 0, 0); }),
              "91 20 R* 42 0 0");
}

// ---- Corpus ---------------------------------------------------------------------------------

const test::plan_rule_cases::named_rule king_area_rules[] = {
    {"plan_king_near_drops", plan_king_near_drops},
    {"plan_vacate_king_front", plan_vacate_king_front},
    {"plan_doubled_rooks_king_drop", plan_doubled_rooks_king_drop},
    {"plan_rook_beside_king_hub", plan_rook_beside_king_hub},
    {"plan_gold_drop_king_back", plan_gold_drop_king_back},
    {"plan_rook_check_skewer", plan_rook_check_skewer},
    {"plan_pawn_drop_king_back", plan_pawn_drop_king_back},
    {"plan_edge_king_pawn_push", plan_edge_king_pawn_push},
    {"plan_rook_bishop_line_pawn", plan_rook_bishop_line_pawn},
    {"plan_gold_silver_drop_pawn", plan_gold_silver_drop_pawn},
    {"plan_pinned_pawn_push", plan_pinned_pawn_push},
    {"plan_pawn_lance_file_break", plan_pawn_lance_file_break},
    {"plan_lance_drop_behind_piece", plan_lance_drop_behind_piece},
    {"plan_pawn_promote_push", plan_pawn_promote_push},
    {"plan_diagonal_approach_hub", plan_diagonal_approach_hub},
    {"plan_bishop_drop_fork", plan_bishop_drop_fork},
    {"plan_pinned_piece_attack", plan_pinned_piece_attack},
};

bool keyed_on_king(const std::string& name) {
    return name != "plan_gold_silver_drop_pawn" && name != "plan_pawn_lance_file_break" &&
           name != "plan_lance_drop_behind_piece" && name != "plan_pawn_promote_push" &&
           name != "plan_diagonal_approach_hub" && name != "plan_bishop_drop_fork" &&
           name != "plan_pinned_piece_attack";
}

// Positions without one king or both, with hands full enough for every rule: nothing is
// proposed by the rules keyed on the enemy king and nothing breaks (the sanitizers watch).
TEST_F(RulesKingArea, WithoutKings) {
    // Neither king, then only sente's (the side examined is sente, so its enemy king is missing).
    const struct {
        std::string sfen;
        int sides[2];
    } boards[] = {
        {sfen_of({{52, "g"}, {53, "s"}, {72, "g"}, {82, "R"}, {54, "P"}, {11, "r"}}, "BGSNLP"),
         {sente, gote}},
        {sfen_of({{19, "K"}, {52, "g"}, {53, "s"}, {72, "g"}, {82, "R"}, {92, "R"}, {54, "P"}},
                 "BGSNLP"),
         {sente, sente}},
    };
    for (const auto& b : boards) {
        for (int side : b.sides) {
            for (const auto& r : king_area_rules) {
                SCOPED_TRACE(r.name);
                const std::string got = run_rule(r.rule, b.sfen, side, {}, king_area_options);
                if (keyed_on_king(r.name)) {
                    EXPECT_EQ(got, "") << b.sfen;
                }
            }
        }
    }
}

// Over the corpus, for both sides: no rule changes what it reads, every plan moves a piece of
// the side from the board or its hand onto a board square, and the mirrored position gives
// gote the mirrored plans.
TEST_F(RulesKingArea, CorpusProperties) {
    // The line pawn push lets sente through with an empty square next to the king, gote not:
    // it runs apart, its turned reading compared only when gote's is not empty.
    std::vector<test::plan_rule_cases::named_rule> symmetric;
    test::plan_rule_cases::named_rule line_pawn{};
    for (const auto& r : king_area_rules) {
        if (std::string(r.name) == "plan_rook_bishop_line_pawn") {
            line_pawn = r;
        } else {
            symmetric.push_back(r);
        }
    }
    const test::plan_rule_cases::node root[] = {{}};
    std::set<int> reasons =
        test::plan_rule_cases::check_corpus(symmetric, root, king_area_extras_of);
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string mirror = test::mirror_sfen(sfen);
        for (int side : {sente, gote}) {
            test::plan_rule_cases::set_rule_node(sfen, {});
            const std::string direct = test::plan_rule_cases::checked_run(
                line_pawn, side, false, reasons, true, nullptr, king_area_extras_of);
            test::plan_rule_cases::set_rule_node(mirror, {});
            const std::string turned = test::plan_rule_cases::checked_run(
                line_pawn, opponent_of(side), true, reasons, true, nullptr, king_area_extras_of);
            if (side == sente) {
                EXPECT_TRUE(turned.empty() || turned == direct) << turned << " / " << direct;
            } else {
                EXPECT_EQ(turned, direct);
            }
        }
        if (HasFailure()) break;
    }
    std::string codes;
    for (int code : reasons) codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

// Random lines of a few plies from every fifth corpus position: at each ply every rule of the
// family leaves the position as it found it, and every plan of a side not in check is a legal
// move.
TEST_F(RulesKingArea, SoakOverRandomLines) {
    RecordProperty("plans", test::plan_rule_cases::soak_rules(king_area_rules, 2027, 4, 5));
}

}  // namespace
}  // namespace quendo
