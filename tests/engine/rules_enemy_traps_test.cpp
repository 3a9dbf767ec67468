// The trap rules for single enemy pieces on worked positions: each rule's plans (code, score,
// move and extras) for sente and, on the mirrored board, for gote; and over the corpus that no
// rule changes what it reads, that every plan moves a piece the side holds, and that gote's
// plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/material_tests.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_enemy_traps.h"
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

// Every extra square here is a board square; the extra value is a square only for code 183
// (the follow-up square).
square_extras extras_of(int reason) {
    return {true, reason == 183};
}
constexpr test::plan_rule_cases::case_options options{.extras = extras_of, .gote_any_order = true};

// The rules that take an enemy rook's square, run for each enemy rook on the board.
void for_enemy_rooks(void (*rule)(int)) {
    refresh_cur_pointers();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = cur_piece_list[slot];
        if (is_board_square(r) && cur_board[r] == make_piece(plan_context.enemy_colour, kind_rook))
            rule(r);
    }
}

// Each case for sente in the exact order, then for gote on the turned board as a set (both
// sides walk the piece list in slot order, so gote's order need not be sente's).
using RulesEnemyTraps = test::plan_rule_cases::rule_table_test<options>;

using test::sfen_of;

// ---- plan_trap_silver -----------------------------------------------------------------------

// Gote's silver on 54 with its king on 91; sente's king on 19 and gold on 46 (which covers 45
// and 55) stand in every case, with the pieces listed.
std::string silver_case(std::initializer_list<test::placement> pieces,
                        const std::string& hands = "") {
    std::vector<test::placement> all{{19, "K"}, {91, "k"}, {54, "s"}, {46, "G"}};
    all.insert(all.end(), pieces.begin(), pieces.end());
    return test::sfen_of(all, hands);
}

// Sente holds the silver's forward squares 55, 45 and 65 (pawn on 56, golds on 46 and 66); its
// retreats are 63 and 43. The pawn on 64 closes 63, so the push aims at 43: the pawn on 45
// steps to 44. Silver 18 - pawn 2 = 16.
TEST_F(RulesEnemyTraps, TrapSilver) {
    const auto rule = [] { plan_trap_silver(); };
    check(
        {
            // The drop under 43 is barred by the pawn on 45 in that file.
            {"push towards the open retreat",
             silver_case({{56, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}, "P"), "70 16 45 44 54 0"},
            {"drop under the open retreat", silver_case({{56, "P"}, {64, "P"}, {66, "G"}}, "P"),
             "55 16 P* 44 54 0"},
            {"one pawn in hand and no pawn ready to push",
             silver_case({{64, "P"}, {66, "G"}}, "P"),
             {}},
            {"two pawns in hand and no pawn ready to push",
             silver_case({{64, "P"}, {66, "G"}}, "2P"), "55 16 P* 44 54 0"},
            {"no pawn ready and none in hand", silver_case({{64, "P"}, {66, "G"}}), {}},
            // An enemy piece on 43 closes it: the push aims at 63, from 65 to 64.
            {"retreat closed by an enemy piece",
             silver_case({{43, "p"}, {56, "P"}, {65, "P"}, {66, "G"}}), "70 16 65 64 54 0"},
            {"both retreats open", silver_case({{56, "P"}, {65, "P"}, {66, "G"}}), {}},
            // 63 is closed, so the push aims at 43 whatever stands there, here an own silver.
            // (An enemy piece there would cover 44, 55 or, as a bishop, 65 through the silver.)
            {"the open retreat holds an own piece",
             silver_case({{43, "S"}, {56, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}),
             "70 16 45 44 54 0"},
            // The silver on 34 covers 43 (not a pawn): 63 is left, and the drop goes under it.
            {"drop under the other retreat", silver_case({{56, "P"}, {34, "S"}, {66, "G"}}, "P"),
             "55 16 P* 64 54 0"},
            // A gote gold on 43 covers 44, which only the pushed pawn would hold.
            {"the pushed pawn is taken",
             silver_case({{43, "g"}, {56, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}),
             {}},
            {"the square in front of the silver is held",
             silver_case({{55, "p"}, {57, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}, "P"),
             {}},
            {"a forward diagonal not covered",
             silver_case({{56, "P"}, {64, "P"}, {45, "P"}}, "P"),
             {}},
        },
        rule);
    // A promoted silver is no target.
    std::string promoted = silver_case({{56, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}, "P");
    promoted.replace(promoted.find('s'), 1, "+s");
    check({{"a promoted silver", promoted, {}}}, rule);
}

// ---- Gold drops beside major pieces -----------------------------------------------------------

// Gote's bishop on 42 beside its king on 51: 52 is covered by the king, 32 by nobody.
TEST_F(RulesEnemyTraps, GoldBesideMajor) {
    const auto rule = [] { plan_gold_beside_major(); };
    check(
        {
            {"bishop near its king", sfen_of({{19, "K"}, {51, "k"}, {42, "b"}}, "G"),
             "136 20 G* 32 0 0"},
            // The rook covers both squares beside it; the gold on 73 matches it on 72.
            {"rook near its king", sfen_of({{19, "K"}, {51, "k"}, {62, "r"}, {73, "G"}}, "G"),
             "136 20 G* 72 0 0"},
            {"a horse is not looked at", sfen_of({{19, "K"}, {51, "k"}, {42, "+b"}}, "G"), {}},
            {"no gold in hand", sfen_of({{19, "K"}, {51, "k"}, {42, "b"}}, "S"), {}},
            {"king far away", sfen_of({{19, "K"}, {91, "k"}, {42, "b"}}, "G"), {}},
            {"no enemy king", sfen_of({{19, "K"}, {42, "b"}}, "G"), {}},
            {"own bishop", sfen_of({{19, "K"}, {51, "k"}, {42, "B"}}, "G"), {}},
        },
        rule);
}

// Gote's rook on 52 with its king on 51: the squares beside 53, in front of the rook, are 63
// and 43, both within two squares of the king.
TEST_F(RulesEnemyTraps, GoldBesideSquare) {
    const auto rule = [] { for_enemy_rooks(plan_gold_beside_square); };
    check(
        {
            {"both sides of the square in front", sfen_of({{19, "K"}, {51, "k"}, {52, "r"}}, "G"),
             "122 20 G* 63 0 0, 122 20 G* 43 0 0"},
            // The gote silver on 74 covers 63.
            {"one side covered by the enemy",
             sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {74, "s"}}, "G"), "122 20 G* 43 0 0"},
            {"king far away", sfen_of({{19, "K"}, {91, "k"}, {52, "r"}}, "G"), {}},
            {"no gold in hand", sfen_of({{19, "K"}, {51, "k"}, {52, "r"}}), {}},
        },
        rule);
    // Squares off the board are refused before anything is read.
    static int square;
    for (int s : {0, 10, 100, 255}) {
        square = s;
        EXPECT_EQ(run_rule([] { plan_gold_beside_square(square); },
                           sfen_of({{19, "K"}, {51, "k"}, {52, "r"}}, "G"), sente),
                  "")
            << s;
    }
}

// ---- Rook traps -------------------------------------------------------------------------------

// The edge push: gote's rook on 12 behind its lance on 11, sente's silver on 22 beside it
// (guarded by the gold on 23); the pawn on 15, backed by the lance on 16, steps to 14.
// Rook 39 - silver 18 = 21.
TEST_F(RulesEnemyTraps, RookTrapPush) {
    const auto rule = [] { plan_rook_trap_push(); };
    const auto edge = [](const char* beside, const char* behind, const char* backer) {
        return sfen_of({{59, "K"},
                        {91, "k"},
                        {12, "r"},
                        {11, behind},
                        {22, beside},
                        {23, "G"},
                        {15, "P"},
                        {16, backer}});
    };
    check(
        {
            {"silver beside the rook", edge("S", "l", "L"), "53 21 15 14 12 0"},
            {"gold beside, pawn behind", edge("G", "p", "L"), "53 19 15 14 12 0"},
            {"dragon beside", edge("+R", "l", "L"), {}},
            {"rook beside", edge("R", "l", "L"), {}},
            {"a knight behind the rook", edge("S", "n", "L"), {}},
            {"a rook backs the pawn", edge("S", "l", "R"), {}},
            {"a promoted lance backs the pawn", edge("S", "l", "+L"), {}},
            {"an own piece on 14",
             sfen_of({{59, "K"},
                      {91, "k"},
                      {12, "r"},
                      {11, "l"},
                      {22, "S"},
                      {23, "G"},
                      {14, "S"},
                      {15, "P"},
                      {16, "L"}}),
             {}},
            {"an enemy piece on 14 is taken",
             sfen_of({{59, "K"},
                      {91, "k"},
                      {12, "r"},
                      {11, "l"},
                      {22, "S"},
                      {23, "G"},
                      {14, "p"},
                      {15, "P"},
                      {16, "L"}}),
             "53 21 15 14 12 0"},
            {"not on the edge file",
             sfen_of({{59, "K"},
                      {91, "k"},
                      {22, "r"},
                      {21, "l"},
                      {32, "S"},
                      {33, "G"},
                      {25, "P"},
                      {26, "L"}}),
             {}},
        },
        rule);
}

// The pawn drop in front of gote's rook on 52 with its silver on 54 behind the drop square:
// the knight on 66 covers 54, and the follow-up square is 44 (else 64).
TEST_F(RulesEnemyTraps, RookFrontPawn) {
    const auto rule = [] { plan_rook_trap_push(); };
    check(
        {
            {"gold in hand", sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {66, "N"}}, "GP"),
             "183 20 P* 53 54 44"},
            // The gote pawn on 43 covers 44.
            {"the second follow-up square",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {43, "p"}, {66, "N"}}, "GP"),
             "183 20 P* 53 54 64"},
            // The gold on 45 covers 44 first (and 54).
            {"a gold aimed at the follow-up square",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "b"}, {45, "G"}}, "P"),
             "183 20 P* 53 54 44"},
            {"no gold for the follow-up",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "n"}, {66, "N"}}, "P"),
             {}},
            {"no pawn in hand",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {66, "N"}}, "G"),
             {}},
            {"own pawn in the file",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {66, "N"}, {57, "P"}}, "GP"),
             {}},
            // The gold on 63 guards the silver as the rook does.
            {"the piece behind guarded twice",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {63, "g"}, {66, "N"}}, "GP"),
             {}},
            {"a gold behind",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "g"}, {66, "N"}}, "GP"),
             {}},
            // On file 9 the second follow-up square would be off the board: no plan, although
            // the first is covered by the gote pawn on 83.
            {"follow-up off the board",
             sfen_of({{19, "K"}, {11, "k"}, {92, "r"}, {94, "s"}, {83, "p"}, {86, "N"}}, "GP"),
             {}},
        },
        rule);
}

// ---- Gold drops at the rook -------------------------------------------------------------------

TEST_F(RulesEnemyTraps, GoldDropAtRook) {
    const auto rule = [] { plan_gold_drop_at_rook(); };
    check(
        {
            // Gote's rook on 52 and silver on 54; the knight on 65 matches the rook on 53, the
            // gold on 55 covers the silver. Silver 18, extra square the rook's.
            {"between the rook and the silver",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {65, "N"}, {55, "G"}}, "G"),
             "61 18 G* 53 52 0"},
            {"a gold in front is not worth it",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "g"}, {65, "N"}, {55, "G"}}, "G"),
             {}},
            {"the rook's square ahead not matched",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {55, "G"}}, "G"),
             {}},
            // The rook on 52 between its king on 51 and its pawn on 53: golds on 63 and 43 hit
            // both rook and pawn. Pawn 2.
            {"diagonally in front of a boxed rook",
             sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "p"}}, "G"),
             "46 2 G* 63 0 0, 46 2 G* 43 0 0"},
            // The gote knight on 71 covers 63.
            {"one diagonal covered",
             sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "s"}, {71, "n"}}, "G"),
             "46 18 G* 43 0 0"},
            {"nothing behind the rook",
             sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {53, "p"}}, "G"),
             {}},
            {"a gold in front of the rook",
             sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "g"}}, "G"),
             {}},
            // The gold on 43 guards the pawn as the rook does.
            {"the piece in front guarded twice",
             sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "p"}, {43, "g"}}, "G"),
             {}},
            {"rook on the edge file",
             sfen_of({{19, "K"}, {91, "k"}, {12, "r"}, {11, "l"}, {13, "p"}}, "G"),
             {}},
            {"no gold in hand", sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "p"}}, "S"), {}},
        },
        rule);
}

// ---- The stuck lance --------------------------------------------------------------------------

// Gote's lance on 11 behind its pawn on 12, with nothing of gote able to guard it once more;
// sente's moves that attack it (each scored 50 by the attack generator: nobody covers the
// square) win a lance, 12.
std::string lance_case(std::initializer_list<test::placement> pieces, const std::string& hands) {
    std::vector<test::placement> all{{59, "K"}, {11, "l"}, {12, "p"}};
    all.insert(all.end(), pieces.begin(), pieces.end());
    return test::sfen_of(all, hands);
}

TEST_F(RulesEnemyTraps, AttackStuckLance) {
    const auto rule = [] { plan_attack_stuck_lance(); };
    const std::string golds = "49 12 G* 22 11 0, 49 12 G* 21 11 0";
    check(
        {
            {"knight drop", lance_case({{51, "k"}}, "N"), "49 12 N* 23 11 0"},
            {"gold drops", lance_case({{51, "k"}}, "G"), golds},
            {"the enemy holds pawns", lance_case({{51, "k"}}, "N2p"), "49 12 N* 23 11 0"},
            {"the enemy holds a silver", lance_case({{51, "k"}}, "Ns"), {}},
            // The silver on 33 would guard the lance from 22.
            {"the enemy can guard the lance", lance_case({{51, "k"}, {33, "s"}}, "N"), {}},
            {"a silver in front", sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {12, "s"}}, "N"), {}},
            // Late in the game, with the lance more than four files from its king, golds and
            // silvers are kept for better use; other drops and board moves stay.
            {"gold drops near the king in stage 2",
             lance_case({{51, "k"}}, "G"),
             golds,
             {.stage = 2}},
            {"gold drops far from the king", lance_case({{91, "k"}}, "G"), {}, {.stage = 2}},
            {"silver drops far from the king", lance_case({{91, "k"}}, "S"), {}, {.stage = 2}},
            {"gold drops far from the king early", lance_case({{91, "k"}}, "G"), golds},
            {"knight drop far from the king",
             lance_case({{91, "k"}}, "N"),
             "49 12 N* 23 11 0",
             {.stage = 2}},
            {"silver move far from the king",
             lance_case({{91, "k"}, {33, "S"}}, ""),
             "49 12 33 22+ 11 0, 49 12 33 22 11 0",
             {.stage = 2}},
            {"no enemy king counts as far", lance_case({}, "G"), {}, {.stage = 2}},
            {"endgame", lance_case({{51, "k"}}, "N"), {}, {.stage = 3}},
        },
        rule);
}

// ---- Through the detector ---------------------------------------------------------------------

// The codes of this family: the full order runs its rules in rows 22, 63, 64, 87 and 91, the
// silver and rook traps only when the quick flag is 0.
TEST_F(RulesEnemyTraps, RowsOfTheFullOrder) {
    const auto plans_of = [](const std::string& sfen, int quick) {
        return test::plan_rule_cases::detect_text(
            sfen, sente, [quick](int side) { plan_detect(side, quick, 0); },
            {46, 49, 53, 55, 61, 70, 136, 183});
    };
    const std::string silver = silver_case({{56, "P"}, {64, "P"}, {45, "P"}, {66, "G"}}, "P");
    EXPECT_EQ(plans_of(silver, 0), "70 16 45 44 54 0");
    EXPECT_EQ(plans_of(silver, 1), "");
    const std::string rook = sfen_of({{19, "K"}, {91, "k"}, {52, "r"}, {54, "s"}, {66, "N"}}, "GP");
    EXPECT_EQ(plans_of(rook, 0), "183 20 P* 53 54 44");
    EXPECT_EQ(plans_of(rook, 1), "");
    // Always run: the gold drops at a boxed rook and beside a major piece, sorted by score.
    EXPECT_EQ(
        test::plan_rule_cases::sorted_plans(
            plans_of(sfen_of({{19, "K"}, {51, "k"}, {52, "r"}, {53, "s"}, {41, "b"}}, "G"), 1)),
        test::plan_rule_cases::sorted_plans("46 18 G* 63 0 0, 46 18 G* 43 0 0, 136 20 G* 31 0 0"));
}

// ---- Bad input and the corpus -----------------------------------------------------------------

void run_gold_beside_square() {
    for_enemy_rooks(plan_gold_beside_square);
}
void run_rook_front_pawn() {
    for_enemy_rooks(plan_rook_front_pawn);
}
void run_gold_drop_front_of_rook() {
    for_enemy_rooks(plan_gold_drop_front_of_rook);
}
const test::plan_rule_cases::named_rule all_rules[] = {
    {"plan_trap_silver", plan_trap_silver},
    {"plan_gold_beside_major", plan_gold_beside_major},
    {"plan_gold_beside_square", run_gold_beside_square},
    {"plan_rook_trap_push", plan_rook_trap_push},
    {"plan_rook_front_pawn", run_rook_front_pawn},
    {"plan_attack_stuck_lance", plan_attack_stuck_lance},
    {"plan_gold_drop_at_rook", plan_gold_drop_at_rook},
    {"plan_gold_drop_front_of_rook", run_gold_drop_front_of_rook},
};

const test::plan_rule_cases::node stages[] = {{.stage = 0}, {.stage = 2}};

// Pieces on the edges and no kings: every rule reads only board squares (the sanitizers watch),
// proposes only moves of the side's pieces onto the board, and mirrors. The enemy rook on 11
// with its king on 19 puts squares beside the one in front of the rook off the board: no plan.
TEST_F(RulesEnemyTraps, EdgesAndMissingKings) {
    const struct {
        std::string sfen;
        bool none;
    } cases[] = {
        {sfen_of({{11, "r"}, {19, "k"}, {59, "K"}}, "BP"), true},
        {sfen_of({{11, "r"}, {19, "k"}, {59, "K"}}, "GBP"), true},
        {sfen_of({{91, "r"}, {99, "k"}, {59, "K"}}, "GP"), true},
        {sfen_of({{11, "r"}, {12, "s"}, {13, "p"}, {21, "s"}, {92, "b"}, {81, "l"}, {82, "p"}},
                 "GSNP"),
         false},
        {sfen_of({{19, "s"}, {91, "s"}, {18, "l"}, {17, "p"}, {98, "r"}, {97, "n"}}, "G2P"), false},
    };
    for (const auto& c : cases) {
        test::plan_rule_cases::check_positions(all_rules, {c.sfen}, stages, extras_of);
        if (!c.none) continue;
        for (const auto& r : all_rules) {
            for (const auto& n : stages) {
                EXPECT_EQ(run_rule(r.rule, c.sfen, sente, n, options), "")
                    << r.name << " stage " << n.stage << " " << c.sfen;
            }
        }
    }
}

// Over the corpus, for both sides in two game stages: no rule changes what it reads, every plan
// moves a piece of the side from the board or its hand onto a board square (a legal move), and
// the mirrored position gives gote the mirrored plans.
TEST_F(RulesEnemyTraps, CorpusProperties) {
    std::string codes;
    for (int code : test::plan_rule_cases::check_corpus(all_rules, stages, extras_of))
        codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

// Random lines of a few plies from every fifth corpus position: at each ply every rule leaves
// the position as it found it, and every plan of a side not in check is a legal move.
TEST_F(RulesEnemyTraps, SoakOverRandomLines) {
    RecordProperty("plans", test::plan_rule_cases::soak_rules(all_rules, 1118, 4, 5, 2));
}

}  // namespace
}  // namespace quendo
