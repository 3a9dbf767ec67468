// The plan rules against single enemy pieces on worked positions: each rule's plans (code,
// score, move and extras) for sente and, on the mirrored board, for gote; the node-state
// gates; and over the corpus that no rule changes what it reads, that every plan moves a piece
// the side holds, and that gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_piece_attacks.h"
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

using test::plan_rule_cases::named_rule;
using test::plan_rule_cases::node;

// Each case for sente in the exact order, then for gote on the turned board as a set: both
// sides scan files from 1 up and pieces by slot, so gote's order is not sente's. The
// extras of this family are squares or 0.
constexpr test::plan_rule_cases::case_options piece_attacks_options{.gote_any_order = true};
using RulesPieceAttacks = test::plan_rule_cases::rule_table_test<piece_attacks_options>;

using test::sfen_of;

// ---- Lances and the pawns in front of them ----------------------------------------------------

// Gote's lance on 11 stands over the empty 12 and its pawn on 14; sente's pawn on 16 steps to
// 15 to exchange on the file. The extra square is where sente's cover meets the lone lance:
// 12 (gold on 23), else 13 (gold on 24) when a second pawn is in hand.
TEST_F(RulesPieceAttacks, LancePawnFront) {
    const auto board = [](int gold, const std::string& hand) {
        return sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {14, "p"}, {16, "P"}, {gold, "G"}}, hand);
    };
    const std::string far =
        sfen_of({{59, "K"}, {71, "k"}, {11, "l"}, {14, "p"}, {16, "P"}, {23, "G"}}, "P");
    check(
        {
            {"cover under the lance", board(23, "P"), "172 10 16 15 12 0"},
            {"cover on the next square", board(24, "2P"), "172 10 16 15 13 0"},
            {"next square needs a second pawn", board(24, "P"), {}},
            {"no pawn in hand", board(23, ""), {}},
            {"lance hanging",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {14, "p"}, {16, "P"}, {23, "G"}, {21, "+R"}},
                     "P"),
             {}},
            {"no pawn behind the gap",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {14, "p"}, {17, "P"}, {23, "G"}}, "P"),
             {}},
            // Gote's king on 71 is six files from the lance: the endgame gives up, stage 2
            // still looks.
            {"endgame, king far", far, {}, {.stage = 3}},
            {"stage 2, king far", far, "172 10 16 15 12 0", {.stage = 2}},
            {"endgame, king five files off", board(23, "P"), "172 10 16 15 12 0", {.stage = 3}},
        },
        plan_lance_pawn_front);
}

// Sente's lance on 14 takes the pawn on 13 that only gote's lance on 11 defends, when a rook
// behind the lance repeats it in the attacker list of 13 and backs it.
TEST_F(RulesPieceAttacks, LanceBatteryTakesPawn) {
    const auto board = [](const char* behind) {
        return sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "p"}, {14, "L"}, {16, behind}});
    };
    check(
        {
            {"rook behind", board("R"), "147 10 14 13 0 0"},
            {"dragon behind", board("+R"), "147 10 14 13 0 0"},
            // A second lance repeats the lance in the list but is no rook.
            {"lance behind", board("L"), {}},
            // A gold beside the pawn makes three attackers; the lance is still named twice.
            {"gold also attacks",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "p"}, {14, "L"}, {16, "R"}, {23, "G"}}),
             "147 10 14 13 0 0"},
            {"lone lance", sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "p"}, {14, "L"}}), {}},
            {"pawn guarded twice",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {22, "g"}, {13, "p"}, {14, "L"}, {16, "R"}}),
             {}},
        },
        plan_lance_battery_takes_pawn);
}

// Gote's lance on 11 and pawn on 12 (sente's gold on 23 covers 12): sente's pawn on 14 steps
// to 13 with promotion, or with no pawn there a second pawn in hand is dropped on 13.
// Score: lance 12 - pawn 2.
TEST_F(RulesPieceAttacks, PawnAtLancePawn) {
    const std::string push =
        sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {12, "p"}, {14, "P"}, {23, "G"}}, "P");
    const auto drop = [](const std::string& hand) {
        return sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {12, "p"}, {23, "G"}}, hand);
    };
    const auto far = [](const std::string& hand) {
        return sfen_of({{59, "K"}, {61, "k"}, {11, "l"}, {12, "p"}, {23, "G"}}, hand);
    };
    check(
        {
            {"push", push, "127 10 14 13+ 0 0"},
            {"drop", drop("2P"), "127 10 P* 13 0 0"},
            {"drop needs two pawns", drop("P"), {}},
            {"exchanges pending", push, {}, {.melee = 1}},
            {"pawn out-guarded",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {12, "p"}, {14, "P"}}, "P"),
             {}},
            {"lance on the third rank",
             sfen_of({{59, "K"}, {51, "k"}, {13, "l"}, {14, "p"}, {16, "P"}, {25, "G"}}, "P"),
             {}},
            // Endgame with gote's king on 61, five files from the lance: a lance, silver and
            // gold in hand make the side look elsewhere; on 51 the king is near enough.
            {"endgame with a full hand", far("2PLSG"), {}, {.stage = 3}},
            {"endgame with two pieces", far("2PLS"), "127 10 P* 13 0 0", {.stage = 3}},
            {"endgame, king four files off", drop("2PLSG"), "127 10 P* 13 0 0", {.stage = 3}},
        },
        plan_pawn_at_lance_pawn);
}

// Gote's pawn on 13 is guarded by its knight on 21 and king on 22; sente's lance on 14 with a
// second lance behind takes it promoting early in the line: knight 14 - lance 12 + 5.
TEST_F(RulesPieceAttacks, LanceTakesThirdRankPawn) {
    const std::string doubled =
        sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {13, "p"}, {14, "L"}, {15, "L"}});
    check(
        {
            {"doubled lances", doubled, "101 7 14 13+ 0 0"},
            {"ply 3", doubled, "101 7 14 13+ 0 0", {.ply = 3}},
            {"ply 4", doubled, {}, {.ply = 4}},
            {"single lance",
             sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {13, "p"}, {14, "L"}, {16, "G"}}),
             {}},
            {"no knight guard",
             sfen_of({{59, "K"}, {22, "k"}, {33, "g"}, {13, "p"}, {14, "L"}, {15, "L"}}),
             {}},
        },
        plan_lance_takes_third_rank_pawn);
}

// ---- Knight forks -----------------------------------------------------------------------------

// Sente's knight on 55 jumps to 43 and 63; a knight dropped on 43 forks gote's silver on 31 and
// gold on 51; gote's pawn on 42 is 43's one guard: pawn 2 - 2 * knight 14 + 15 + silver 18.
TEST_F(RulesPieceAttacks, KnightForkHub) {
    const auto board = [](int knight, const char* x, const char* y) {
        return sfen_of({{99, "K"}, {91, "k"}, {knight, "N"}, {31, x}, {51, y}, {42, "p"}}, "N");
    };
    check(
        {
            {"silver and gold", board(55, "s", "g"), "95 7 N* 43 31 51"},
            {"gold and rook", board(55, "g", "r"), "95 9 N* 43 31 51"},
            {"knight on the fourth rank", board(54, "s", "g"), {}},
            {"a knight is no target", board(55, "n", "g"), {}},
            {"no knight in hand",
             sfen_of({{99, "K"}, {91, "k"}, {55, "N"}, {31, "s"}, {51, "g"}, {42, "p"}}),
             {}},
            {"43 unguarded",
             sfen_of({{99, "K"}, {91, "k"}, {55, "N"}, {31, "s"}, {51, "g"}}, "N"),
             {}},
            // Value set 3: pawn 2 - 28 + 15 + tokin 7 = -4, stored as 0.
            {"negative score", board(55, "+p", "+p"), "95 0 N* 43 31 51", {.values = 3}},
        },
        plan_knight_fork_hub);
}

// ---- Golds ------------------------------------------------------------------------------------

// Gote's gold on 12: 13 is covered by sente's pawn on 14, 22 and 23 by the rook on 29; the
// knight on 34 covers 22 first and takes the square beside the gold promoting: gold 20 -
// knight 14.
TEST_F(RulesPieceAttacks, GoldAttack) {
    const auto board = [](std::initializer_list<test::placement> more) {
        std::vector<test::placement> p = {{99, "K"}, {91, "k"}, {12, "g"}, {34, "N"}, {29, "R"}};
        p.insert(p.end(), more);
        return test::sfen_of(std::span<const test::placement>(p));
    };
    const auto escape = [](std::initializer_list<test::placement> more) {
        std::vector<test::placement> p = {{99, "K"}, {91, "k"}, {12, "g"},
                                          {34, "N"}, {92, "R"}, {14, "P"}};
        p.insert(p.end(), more);
        return test::sfen_of(std::span<const test::placement>(p));
    };
    check(
        {
            {"flight squares covered", board({{14, "P"}}), "69 6 34 22+ 12 0"},
            {"safe step forward", board({}), {}},
            // The rook on 92 covers 22 along the rank and leaves 23 free: one escape, in the
            // candidate's file, still lets the knight come.
            {"escape in the candidate's file", escape({}), "69 6 34 22+ 12 0"},
            {"safe capture of a bishop", escape({{23, "B"}}), {}},
            // A sente piece beside the gold is not a square to occupy.
            {"own piece beside", board({{14, "P"}, {22, "P"}}), {}},
        },
        plan_gold_attack);
}

// Every move of gote's gold on 12 loses it (the dragon on 31 covers 11 and 22, the rook on 93
// covers 13 and 23): a piece of sente's that outnumbers gote on the square a diagonal
// step behind the gold (3 is off the board) or a knight's jump behind it (24) steps there.
// Here the tokin on 25 takes the pawn on 24: pawn 2 + gold 20 - tokin 12.
TEST_F(RulesPieceAttacks, GoldAttackDiagonal) {
    const auto board = [](const char* x) {
        return sfen_of(
            {{99, "K"}, {91, "k"}, {12, "g"}, {31, "+R"}, {93, "R"}, {25, "+P"}, {24, x}});
    };
    check(
        {
            {"pawn on 24", board("p"), "69 10 25 24 12 0"},
            {"sente's piece on 24", board("P"), {}},
        },
        plan_gold_attack);
}

// ---- Bishops ----------------------------------------------------------------------------------

// Gote's bishop on 28 cannot leave: 18 is empty but sente covers 17 (lance on 19), 39 and 37
// (gold on 38, pawn on 37). Sente takes gote's gold on 55 with the pawn on 56: bishop 32 -
// pawn 2 + gold 20.
TEST_F(RulesPieceAttacks, TrappedBishopGoldCapture) {
    const auto board = [](int corner_piece) {
        return sfen_of({{59, "K"},
                        {51, "k"},
                        {28, "b"},
                        {19, "L"},
                        {38, "G"},
                        {37, "P"},
                        {55, "g"},
                        {56, "P"},
                        {corner_piece, "p"}});
    };
    check(
        {
            {"bishop trapped", board(99), "159 50 56 55 0 0"},
            {"18 occupied", board(18), {}},
        },
        plan_trapped_bishop_gold_capture);
}

// ---- Rooks ------------------------------------------------------------------------------------

// Gote's rook on 55 and its pawn on 37, guarded only by the gold on 36: sente's pawn on 38
// takes it when a silver or bishop in hand threatens the square 46 between.
// Pawn: 5 + min(2, 20) - 2 + 2.
TEST_F(RulesPieceAttacks, RookDiagGuard) {
    const auto board = [](const char* piece, const std::string& hand) {
        return sfen_of({{59, "K"}, {51, "k"}, {55, "r"}, {36, "g"}, {37, piece}, {38, "P"}}, hand);
    };
    const auto behind = [](const char* piece, const std::string& hand) {
        return sfen_of({{59, "K"}, {51, "k"}, {55, "r"}, {38, "g"}, {37, piece}, {49, "N"}}, hand);
    };
    check(
        {
            {"pawn with a silver in hand", board("p", "S"), "150 7 38 37 46 0"},
            {"pawn with a bishop in hand", board("p", "B"), "150 7 38 37 46 0"},
            {"pawn, nothing in hand", board("p", ""), {}},
            // Gote's silver on 37 covers 46 itself: with the gold on 36 that is twice.
            {"silver beside the gold", board("s", ""), {}},
            // Guarded by the gold on 38 instead, the silver alone covers 46; sente's knight
            // on 49 takes it: 5 + min(18, 20) - 14 + 18.
            {"silver, guard behind", behind("s", ""), "150 27 49 37 46 0"},
            // A pawn guarded from behind needs 46 free of gote's cover (score -5 stored as 0).
            {"pawn, guard behind", behind("p", "S"), "150 0 49 37 46 0"},
            {"pawn, guard behind, 46 covered",
             sfen_of({{59, "K"}, {51, "k"}, {55, "r"}, {38, "g"}, {37, "p"}, {49, "N"}, {45, "p"}},
                     "S"),
             {}},
            {"46 occupied",
             sfen_of({{59, "K"}, {51, "k"}, {55, "r"}, {36, "g"}, {37, "p"}, {38, "P"}, {46, "P"}},
                     "S"),
             {}},
        },
        plan_rook_diag_guard_hub);
}

// Gote's rook on 11 stands against the wall with its lance on 12 behind: sente covers 22, the
// square beside the lance, by a gold drop and with its tokin on 33 and knight on 34 (which
// must promote there). Score: lance 12; extras rook and lance.
TEST_F(RulesPieceAttacks, BoxedRookBlocker) {
    const auto board = [](const char* behind, const std::string& hand) {
        return sfen_of({{59, "K"}, {51, "k"}, {11, "r"}, {12, behind}, {33, "+P"}, {34, "N"}},
                       hand);
    };
    check(
        {
            {"lance behind", board("l", "G"),
             "145 12 G* 22 11 12, 145 12 33 22 11 12, 145 12 34 22+ 11 12"},
            {"silver behind, no gold", board("s", ""), "145 18 33 22 11 12, 145 18 34 22+ 11 12"},
            {"gold behind", board("g", "G"), {}},
            {"22 guarded by gote",
             sfen_of({{59, "K"}, {51, "k"}, {11, "r"}, {12, "l"}, {33, "+P"}, {21, "g"}}, "G"),
             {}},
        },
        plan_boxed_rook_blocker);
}

// Gote's rook on 18, hemmed in by its pawn on 28: its only safe squares lie up its file, so a
// pawn dropped on 17 (covered by sente's knight on 29) cuts it off.
TEST_F(RulesPieceAttacks, PawnDropRook) {
    const auto board = [](std::initializer_list<test::placement> more) {
        std::vector<test::placement> p = {{59, "K"}, {51, "k"}, {18, "r"}, {28, "p"}, {29, "N"}};
        p.insert(p.end(), more);
        return test::sfen_of(std::span<const test::placement>(p), "P");
    };
    check(
        {
            {"file retreat only", board({}), "129 10 P* 17 18 0"},
            {"depth 3", board({}), "129 10 P* 17 18 0", {.depth = 3}},
            {"depth 4", board({}), {}, {.depth = 4}},
            {"own rook on the file", board({{14, "R"}}), {}},
            {"pawn already in the file", board({{13, "P"}}), {}},
            // Nothing of sente's on the file: 16 and above are free, but a rook that can also
            // reach the open rank has two side escapes.
            {"open rank", test::sfen_of({{59, "K"}, {51, "k"}, {18, "r"}, {29, "N"}}, "P"), {}},
        },
        plan_pawn_drop_rook);
}

// ---- Every rule -------------------------------------------------------------------------------

const named_rule all_rules[] = {
    {"plan_lance_pawn_front", plan_lance_pawn_front},
    {"plan_lance_battery_takes_pawn", plan_lance_battery_takes_pawn},
    {"plan_pawn_at_lance_pawn", plan_pawn_at_lance_pawn},
    {"plan_lance_takes_third_rank_pawn", plan_lance_takes_third_rank_pawn},
    {"plan_knight_fork_hub", plan_knight_fork_hub},
    {"plan_gold_attack", plan_gold_attack},
    {"plan_trapped_bishop_gold_capture", plan_trapped_bishop_gold_capture},
    {"plan_rook_diag_guard_hub", plan_rook_diag_guard_hub},
    {"plan_boxed_rook_blocker", plan_boxed_rook_blocker},
    {"plan_pawn_drop_rook", plan_pawn_drop_rook},
};

// Positions without one king or both (edited boards, mate problems) and pieces on the edges,
// where the rules' fixed offsets leave the board: every rule runs clean for both sides.
TEST_F(RulesPieceAttacks, KinglessAndEdgeBoards) {
    const std::string boards[] = {
        sfen_of({{11, "r"}, {19, "l"}, {91, "g"}, {99, "R"}, {28, "b"}, {12, "N"}}, "2PNGSBL"),
        sfen_of({{59, "K"}, {11, "r"}, {12, "l"}, {21, "g"}, {98, "n"}, {95, "N"}}, "2PNG"),
        sfen_of({{51, "k"}, {19, "r"}, {18, "l"}, {81, "r"}, {82, "s"}, {15, "N"}}, "2PNGS"),
        sfen_of({{12, "g"}, {22, "S"}, {92, "R"}, {93, "R"}, {25, "+P"}, {24, "p"}}),
    };
    const node root[] = {{}};
    test::plan_rule_cases::check_positions(all_rules, {std::begin(boards), std::end(boards)}, root);
}

// The rows of the orders run these rules: the full order all of them, the mid order the gold
// attack.
TEST_F(RulesPieceAttacks, RowsOfTheOrders) {
    const auto plans_of = [](const std::string& sfen, int (*detect)(int, int)) {
        return test::plan_rule_cases::sorted_plans(
            test::plan_rule_cases::detect_text(sfen, sente, [detect](int side) { detect(side, 0); },
                                               {69, 95, 101, 127, 129, 145, 147, 150, 159, 172}));
    };
    const auto full = [](int side, int quick) { return plan_detect(side, quick, 0); };
    // The silver on 39 keeps the rook from its rank-9 entries, which would fill the list.
    const std::string gold =
        sfen_of({{99, "K"}, {91, "k"}, {12, "g"}, {34, "N"}, {29, "R"}, {39, "S"}, {14, "P"}});
    EXPECT_EQ(plans_of(gold, full), "69 6 34 22+ 12 0");
    EXPECT_EQ(plans_of(gold, plan_detect_mid), "69 6 34 22+ 12 0");
    EXPECT_EQ(plans_of(sfen_of({{59, "K"}, {51, "k"}, {11, "r"}, {12, "l"}, {33, "+P"}}), full),
              "145 12 33 22 11 12");
    EXPECT_EQ(plans_of(sfen_of({{59, "K"}, {51, "k"}, {18, "r"}, {28, "p"}, {29, "N"}}, "P"), full),
              "129 10 P* 17 18 0");
}

// ---- Corpus -----------------------------------------------------------------------------------

// Over the corpus, for both sides and two node states: no rule changes what it reads, every
// plan moves a piece of the side from the board or its hand onto a board square, and the
// mirrored position gives gote the mirrored plans.
TEST_F(RulesPieceAttacks, CorpusProperties) {
    const node states[] = {{}, {.stage = 3, .ply = 1, .depth = 3}};
    std::string codes;
    for (int code : test::plan_rule_cases::check_corpus(all_rules, states))
        codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

}  // namespace
}  // namespace quendo
