// The play rules on worked positions: each rule's plans (code, score, move and extras) for
// sente and, on the mirrored board, for gote; the node-state gates; king-less boards; and over
// the corpus that no rule changes what it reads, that every plan moves a piece the side holds,
// and that gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_play.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using test::plan_rule_cases::node;
using test::plan_rule_cases::square_extras;

// The extras are squares only for code 48 (the bishop's line); elsewhere they are values.
square_extras play_extras_of(int reason) {
    return {reason == 48, reason == 48};
}

// Each case for sente in the exact order, then for gote on the turned board as a set (both
// sides walk the piece list and the king steps in the same order, so gote's order differs).
constexpr test::plan_rule_cases::case_options play_options{.extras = play_extras_of,
                                                           .gote_any_order = true};
using RulesPlay = test::plan_rule_cases::rule_table_test<play_options>;

using test::sfen_of;

// ---- plan_promoted_approach -----------------------------------------------------------------

// Gote's king on 51 throughout; the strong pieces are silvers, which do not cover the squares
// the sente pieces step to.
TEST_F(RulesPlay, PromotedApproach) {
    check(
        {
            // Back from 31 to 32 beside the silver on 42; sideways to 41 the king covers it.
            {"tokin on rank 1 steps back", sfen_of({{99, "K"}, {51, "k"}, {31, "+P"}, {42, "s"}}),
             "198 20 31 32 0 0"},
            {"on the king's file only the step back",
             sfen_of({{99, "K"}, {54, "k"}, {51, "+P"}, {62, "s"}}), "198 20 51 52 0 0"},
            // To 43 next to the silver on 44; the diagonal 42 is the king's as much as ours.
            {"sideways towards the king's file",
             sfen_of({{99, "K"}, {51, "k"}, {33, "+P"}, {44, "s"}}), "198 20 33 43 0 0"},
            {"diagonally forward", sfen_of({{99, "K"}, {71, "k"}, {33, "+N"}, {52, "s"}}),
             "198 20 33 42 0 0"},
            {"from file 3 towards a lower king file nothing",
             sfen_of({{99, "K"}, {11, "k"}, {33, "+L"}, {22, "s"}, {21, "s"}}),
             {}},
            {"pawn steps up beside a silver, promoting",
             sfen_of({{99, "K"}, {51, "k"}, {34, "P"}, {43, "s"}}), "198 20 34 33+ 0 0"},
            {"pawn on rank 5 stays", sfen_of({{99, "K"}, {51, "k"}, {35, "P"}, {44, "s"}}), {}},
            {"a pawn beside is no strong piece",
             sfen_of({{99, "K"}, {51, "k"}, {34, "P"}, {43, "p"}}),
             {}},
            {"more than five files from the king",
             sfen_of({{99, "K"}, {91, "k"}, {31, "+P"}, {42, "s"}}),
             {}},
            {"no enemy king",
             sfen_of({{99, "K"}, {31, "+P"}, {42, "s"}, {34, "P"}, {43, "s"}}),
             {}},
        },
        plan_promoted_approach);
}

// ---- plan_lance_rook_file_drop --------------------------------------------------------------

// The lance on 45 covers 42 behind gote's king on 51 from the next file; the squares behind
// the lance are walked down the file until the next one is occupied or covered.
TEST_F(RulesPlay, LanceRookFileDrop) {
    check(
        {
            {"empty file to the edge: drop on the last square",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}}, "L"), "47 50 L* 49 0 0"},
            // 48 holds a pawn; the rook on 27 reaches 47 along the rank.
            {"occupied square ends the walk, rook joins",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {48, "P"}, {27, "R"}}, "LR"),
             "47 50 27 47 0 0, 47 50 L* 47 0 0, 47 50 R* 47 0 0"},
            // The bishop on 66 covers 48.
            {"covered square ends the walk",
             sfen_of({{19, "K"}, {51, "k"}, {45, "L"}, {66, "b"}}, "R"), "47 50 R* 47 0 0"},
            {"a rook on the next file", sfen_of({{99, "K"}, {51, "k"}, {44, "R"}}, "L"),
             "47 50 L* 49 0 0"},
            {"nothing in hand, no rook to join", sfen_of({{99, "K"}, {51, "k"}, {45, "L"}}), {}},
            // The gold on 32 also covers 42: the king is not its first attacker, and two
            // attackers against one qualify early only while gote's hand is empty.
            {"two enemy guards, gote's hand empty",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {32, "g"}}, "L"), "47 50 L* 49 0 0"},
            {"two enemy guards, gote holds a pawn",
             sfen_of({{99, "K"}, {51, "k"}, {45, "L"}, {32, "g"}}, "Lp"),
             {}},
            {"lance straight below the square", sfen_of({{99, "K"}, {51, "k"}, {43, "L"}}, "L"),
             "47 50 L* 49 0 0"},
            {"enemy pawn in front of the lance",
             sfen_of({{99, "K"}, {51, "k"}, {43, "L"}, {42, "p"}}, "L"),
             {}},
            {"two files from the king", sfen_of({{99, "K"}, {61, "k"}, {45, "L"}}, "L"), {}},
            {"no enemy king", sfen_of({{99, "K"}, {45, "L"}}, "L"), {}},
        },
        plan_lance_rook_file_drop);
}

// ---- plan_bishop_lines ----------------------------------------------------------------------

// Sente's bishop on 77 looks up the diagonal 66-55-44-33-22-11; gote's piece on 44 can be hit
// by a pawn on 45.
TEST_F(RulesPlay, BishopLines) {
    check(
        {
            // Behind the rook 33, 22 and 11 are empty and uncovered: dragon value 13 + half
            // the bishop's promotion gain, capped at 10; the extras are the last and first.
            {"through uncovered squares to the edge",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}}), "48 10 46 45 11 33"},
            {"pawn drop when none stands behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}}, "P"), "48 10 P* 45 11 33"},
            // The silver on 22 covers 33 and is guarded by nobody: half its base value 8 plus
            // half the promotion gain 7.
            {"enemy piece behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}, {22, "s"}}),
             "48 7 46 45 22 0"},
            {"own piece behind",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}, {22, "S"}}),
             {}},
            // The gold on 44 could step to 55 where the bishop takes it unguarded.
            {"gold that cannot step back",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "g"}, {46, "P"}}), "48 10 46 45 11 33"},
            // With the silver on 64 guarding 55 it steps back without loss.
            {"gold that steps back safely",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "g"}, {46, "P"}, {64, "s"}}),
             {}},
            {"own piece first", sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {55, "S"}}, "P"), {}},
            {"no pawn to use", sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}}), {}},
            {"pawn in the file already",
             sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {48, "P"}}, "P"),
             {}},
        },
        plan_bishop_lines);
}

// An enemy pawn first on the diagonal is looked through only near the root, or in the opening
// a little deeper.
TEST_F(RulesPlay, BishopLinesPawnDepth) {
    const std::string pawn = sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "p"}}, "P");
    const std::string hit = "48 10 P* 45 11 33";
    check({{"depth 2", pawn, hit, {.stage = 2, .depth = 2}},
           {"depth 3 in the middle game", pawn, {}, {.stage = 2, .depth = 3}},
           {"depth 4 in the opening", pawn, hit, {.stage = 1, .depth = 4}},
           {"depth 5 in the opening", pawn, {}, {.stage = 1, .depth = 5}}},
          plan_bishop_lines);
}

// ---- plan_clear_pawn_path -------------------------------------------------------------------

// Sente's pawn on 34 waits behind its own piece on 33.
TEST_F(RulesPlay, ClearPawnPath) {
    check(
        {
            // The silver takes the pawn on 42 with and without promotion: a tokin's gain 10.
            {"silver takes out of the way",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             "58 10 33 42+ 0 0, 58 10 33 42 0 0"},
            // 33 is two squares below the king on 31: + 10.
            {"near the enemy king",
             sfen_of({{99, "K"}, {31, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             "58 20 33 42+ 0 0, 58 20 33 42 0 0"},
            // Gote's knight on 41 covers 33 once, the pawn guards it once: knight mode, the
            // knight only takes a knight.
            {"knight takes a knight",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "N"}, {41, "n"}}), "58 10 33 41+ 0 0"},
            // The gold takes a bishop, a piece numerically above it: + 32 - 20. The knight
            // on 45 makes 33 twice guarded against the bishop's one.
            {"gold takes a higher piece",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "G"}, {45, "N"}, {42, "b"}}),
             "58 22 33 42 0 0"},
            // Two guards against the bishop on 42 and the silver on 22: equal mode keeps
            // only captures; the bishop is above the silver (+ 32 - 18).
            {"equal mode captures only",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {45, "N"}, {42, "b"}, {22, "s"}}),
             "58 10 33 22+ 0 0, 58 10 33 22 0 0, 58 24 33 42+ 0 0, 58 24 33 42 0 0"},
            // One guard each and the enemy's is the king on 23: the path may still clear.
            {"the king alone covers the square",
             sfen_of({{99, "K"}, {23, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             "58 10 33 42+ 0 0, 58 10 33 42 0 0"},
            {"a gold alone covers the square",
             sfen_of({{99, "K"}, {91, "k"}, {23, "g"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {}},
            {"pawn on rank 5",
             sfen_of({{99, "K"}, {91, "k"}, {35, "P"}, {34, "S"}, {43, "p"}}),
             {}},
            {"endgame, nothing around the square",
             sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             {},
             {.stage = 3}},
            {"endgame next to the king",
             sfen_of({{99, "K"}, {31, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             "58 20 33 42+ 0 0, 58 20 33 42 0 0",
             {.stage = 3}},
            {"no enemy king", sfen_of({{99, "K"}, {34, "P"}, {33, "S"}, {42, "p"}}),
             "58 10 33 42+ 0 0, 58 10 33 42 0 0"},
        },
        plan_clear_pawn_path);
}

// ---- Through the detectors ------------------------------------------------------------------

// The full order runs all four rules; the mid order runs the bishop lines. Only this family's
// codes are read: other families' rules run in the same orders.
TEST_F(RulesPlay, RowsOfTheOrders) {
    const auto plans_of = [](const std::string& sfen, int (*detect)(int, int)) {
        return test::plan_rule_cases::sorted_plans(test::plan_rule_cases::detect_text(
            sfen, sente, [detect](int side) { detect(side, 0); }, {47, 48, 58, 198}));
    };
    const auto full = [](int side, int quick) { return plan_detect(side, quick, 0); };
    const std::string bishop = sfen_of({{99, "K"}, {91, "k"}, {77, "B"}, {44, "r"}, {46, "P"}});
    EXPECT_EQ(plans_of(bishop, plan_detect_mid), "48 10 46 45 11 33");
    EXPECT_EQ(plans_of(bishop, full), "48 10 46 45 11 33");
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {51, "k"}, {31, "+P"}, {42, "s"}}), full),
              "198 20 31 32 0 0");
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {91, "k"}, {34, "P"}, {33, "S"}, {42, "p"}}), full),
              "58 10 33 42 0 0, 58 10 33 42+ 0 0");
}

// ---- Corpus ---------------------------------------------------------------------------------

// Over the corpus, for both sides and two node states: no rule changes what it reads, every
// plan moves a piece of the side from the board or its hand onto a board square, and the
// mirrored position gives gote the mirrored plans.
TEST_F(RulesPlay, CorpusProperties) {
    const test::plan_rule_cases::named_rule rules[] = {
        {"plan_clear_pawn_path", plan_clear_pawn_path},
        {"plan_promoted_approach", plan_promoted_approach},
        {"plan_bishop_lines", plan_bishop_lines},
        {"plan_lance_rook_file_drop", plan_lance_rook_file_drop},
    };
    const node states[] = {{}, {.stage = 3, .depth = 3}};
    std::string codes;
    for (int code : test::plan_rule_cases::check_corpus(rules, states, play_extras_of))
        codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

// Positions without one king or both: every rule runs and the king-keyed ones add nothing.
TEST_F(RulesPlay, KinglessBoards) {
    const std::string boards[] = {
        sfen_of({{45, "L"}, {34, "P"}, {33, "S"}, {42, "p"}, {31, "+P"}, {77, "B"}, {44, "r"}},
                "LRP"),
        sfen_of({{51, "k"}, {45, "L"}, {34, "P"}, {33, "+P"}, {43, "s"}}, "L"),
    };
    for (const std::string& sfen : boards) {
        for (int side : {sente, gote}) {
            SCOPED_TRACE(testing::Message() << sfen << " side " << side);
            EXPECT_TRUE(test::set_sfen(sfen));
            build_attack_maps();
            plan_setup_side(side);
            const test::state_snapshot before = test::state_snapshot::take();
            plan_clear_pawn_path();
            plan_bishop_lines();
            EXPECT_TRUE(before == test::state_snapshot::take());
            if (target::king_square(plan_context.enemy_colour) != 0) continue;
            plan_list.count = 0;
            plan_promoted_approach();
            plan_lance_rook_file_drop();
            EXPECT_EQ(plan_list.count, 0);
        }
    }
}

}  // namespace
}  // namespace quendo
