// The silver trap rules on worked positions: each rule's plans (code, score, move and extras)
// for sente and, on the mirrored board, for gote; the node-state gates; and over the corpus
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
#include "plans/rules_silver_traps.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using test::plan_rule_cases::node;

// Each case for sente in the exact order, then for gote on the turned board as a set: both
// sides walk the silvers by slot, so gote's order need not be sente's.
constexpr test::plan_rule_cases::case_options silver_traps_options{.gote_any_order = true};
using RulesSilverTraps = test::plan_rule_cases::rule_table_test<silver_traps_options>;

using test::sfen_of;

// ---- plan_silver_pawn_wedge -----------------------------------------------------------------

// Gote's silver on 53 between its golds on 43 and 63; its back squares 42 and 62 hold gote
// pawns, the sente pawns on 45 and 65 take 44 and 64, and the gold on 56 covers 55, 45 and 65.
// A pawn on 54 leaves the silver without a move: 18 - 2.
TEST_F(RulesSilverTraps, PawnWedge) {
    const auto boxed = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> p{{99, "K"}, {91, "k"}, {53, "s"}, {43, "g"}, {63, "g"},
                                       {42, "p"}, {62, "p"}, {45, "P"}, {65, "P"}, {56, "G"}};
        for (const auto& m : more) {
            std::erase_if(p, [&](const test::placement& q) { return q.square == m.square; });
            if (*m.piece) p.push_back(m);
        }
        return sfen_of(std::span<const test::placement>(p), hand);
    };
    check(
        {
            {"pawn drop", boxed({}, "2P"), "103 16 P* 54 53 0"},
            {"a drop needs two pawns in hand", boxed({}, "P"), {}},
            {"push from behind", boxed({{55, "P"}}, "P"), "103 16 55 54 53 0"},
            {"no pawn in hand at all", boxed({{55, "P"}}, ""), {}},
            {"the square behind the drop square occupied", boxed({{55, "S"}}, "2P"), {}},
            {"an own pawn in the file", boxed({{58, "P"}}, "2P"), {}},
            {"one side of the silver open", boxed({{43, ""}}, "2P"), {}},
            // 62 empty: the silver and the gold on 63 cover it, sente nothing.
            {"a back square open", boxed({{62, ""}}, "2P"), {}},
            // A gold on 45 covers 44 once against the silver and the gold on 43: only a
            // pawn, lance or knight closes a square it cannot win.
            {"a diagonal square covered by a gold", boxed({{45, "G"}}, "2P"), {}},
            // Without the gold on 56 sente does not hold 55.
            {"the push square not held", boxed({{56, ""}, {57, "N"}}, "2P"), {}},
            // The knight on 42 also covers 54.
            {"a third guard of the pawn's square", boxed({{42, "n"}}, "2P"), {}},
            // One rank up the push promotes and the back squares no longer matter; 44 and 64
            // are covered by the gold on 55 alone.
            {"promoting push",
             sfen_of({{99, "K"}, {91, "k"}, {52, "s"}, {42, "g"}, {62, "g"}, {54, "P"}, {55, "G"}},
                     "P"),
             "103 16 54 53+ 52 0"},
            {"promoted silver",
             sfen_of({{99, "K"}, {91, "k"}, {52, "+s"}, {42, "g"}, {62, "g"}, {54, "P"}, {55, "G"}},
                     "P"),
             "103 16 54 53+ 52 0"},
        },
        plan_silver_pawn_wedge);
}

// ---- plan_rook_drop_silver_trap -------------------------------------------------------------

// Gote's silver on 53, its forward squares 44, 54 and 64 each covered by a sente pawn: a rook
// behind it on 52 wins it.
TEST_F(RulesSilverTraps, RookDropSilverTrap) {
    const auto trap = [](std::initializer_list<test::placement> more, const char* hand = "R") {
        std::vector<test::placement> p{{99, "K"}, {91, "k"}, {53, "s"},
                                       {45, "P"}, {55, "P"}, {65, "P"}};
        for (const auto& m : more) {
            std::erase_if(p, [&](const test::placement& q) { return q.square == m.square; });
            if (*m.piece) p.push_back(m);
        }
        return sfen_of(std::span<const test::placement>(p), hand);
    };
    check(
        {
            {"rook drop behind", trap({}), "165 10 R* 52 53 0"},
            {"no rook in hand", trap({}, "B"), {}},
            {"sente already attacks the silver", trap({{43, "G"}}), {}},
            {"gote guards the silver", trap({{41, "n"}}), {}},
            {"a forward square open", trap({{45, ""}}), {}},
            // A gote pawn on 44 is the silver's own piece: that square is closed as well.
            {"a forward square held by gote", trap({{45, ""}, {44, "p"}}), "165 10 R* 52 53 0"},
            {"the drop square held", trap({{52, "p"}}), {}},
            {"promoted silver", trap({{53, "+s"}}), {}},
        },
        plan_rook_drop_silver_trap);
}

// ---- plan_attack_lone_guard_hub -------------------------------------------------------------

// Gote's silver on 53 has one guard; sente's pawn on 54 takes it with promotion:
// 18 - 2 + 5 + 20.
TEST_F(RulesSilverTraps, LoneGuard) {
    check(
        {
            // The gold on 62 guards; t = 62 itself, the rook partner on 73, 63 occupied.
            {"gold guard, first choice",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "g"}, {73, "r"}, {63, "p"}, {54, "P"}}),
             "161 41 54 53+ 62 0"},
            // The rook on 63 covers 62 as well as the silver: the second choice, 42 with the
            // rook on 33 and the pawn on 43.
            {"rook guard, second choice",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {63, "r"}, {33, "r"}, {43, "p"}, {54, "P"}}),
             "161 41 54 53+ 42 0"},
            {"no partner rook",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "g"}, {73, "b"}, {63, "p"}, {54, "P"}}),
             {}},
            {"the side square empty",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "g"}, {73, "r"}, {54, "P"}}),
             {}},
            {"a silver guard",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "s"}, {73, "r"}, {63, "p"}, {54, "P"}}),
             {}},
            {"two guards",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {53, "s"},
                      {62, "g"},
                      {41, "n"},
                      {73, "r"},
                      {63, "p"},
                      {54, "P"}}),
             {}},
            {"sente does not attack the silver",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "g"}, {73, "r"}, {63, "p"}}),
             {}},
            // A gold takes outside the camp: no promotion, 18 - 20 + 5 + 20.
            {"promoted silver, gold takes",
             sfen_of(
                 {{99, "K"}, {91, "k"}, {54, "+s"}, {63, "g"}, {74, "r"}, {64, "p"}, {55, "G"}}),
             "161 23 55 54 63 0"},
        },
        plan_attack_lone_guard_hub);
}

// ---- plan_silver_rook_drop ------------------------------------------------------------------

TEST_F(RulesSilverTraps, SilverRookDrop) {
    // Sente pawns on 43, 53 and 63 hold the forward squares of gote's silver on 51.
    const std::string back_rank =
        sfen_of({{99, "K"}, {19, "k"}, {51, "s"}, {43, "P"}, {53, "P"}, {63, "P"}}, "R");
    check(
        {
            // The bishop on 54 stands in front of the silver on 53: a rook on 52 skewers them.
            {"bishop behind the silver", sfen_of({{99, "K"}, {19, "k"}, {53, "s"}, {54, "b"}}, "R"),
             "130 10 R* 52 53 54"},
            {"no rook in hand", sfen_of({{99, "K"}, {19, "k"}, {53, "s"}, {54, "b"}}, "G"), {}},
            {"a horse is not a bishop",
             sfen_of({{99, "K"}, {19, "k"}, {53, "s"}, {54, "+b"}}, "R"),
             {}},
            {"back rank, both sides", back_rank, "131 10 R* 41 51 0, 131 10 R* 61 51 0"},
            // Without the pawn on 43 the square 42 is the silver's way out: the rook must go
            // to 41, which covers it.
            {"back rank, one side",
             sfen_of({{99, "K"}, {19, "k"}, {51, "s"}, {53, "P"}, {63, "P"}}, "R"),
             "131 10 R* 41 51 0"},
            {"back rank, forward square free",
             sfen_of({{99, "K"}, {19, "k"}, {51, "s"}, {43, "P"}, {63, "P"}}, "R"),
             {}},
            {"sente attacks the silver",
             sfen_of({{99, "K"}, {19, "k"}, {51, "s"}, {43, "P"}, {53, "P"}, {63, "P"}, {61, "G"}},
                     "R"),
             {}},
        },
        plan_silver_rook_drop);
}

// ---- plan_tokin_beside_silver ---------------------------------------------------------------

TEST_F(RulesSilverTraps, TokinBesideSilver) {
    // Gote's silver on 53 can go only to 42 and 62 (pawns on 44, 54 and 64); sente's tokin on
    // 33 steps to 43 and takes 42 from it: 18 - 12.
    const std::string beside =
        sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {44, "p"}, {54, "p"}, {64, "p"}, {33, "+P"}});
    check(
        {
            {"tokin beside, a square the tokin takes", beside, "90 6 33 43 53 0"},
            {"next to the gote king: + 5",
             sfen_of(
                 {{99, "K"}, {51, "k"}, {53, "s"}, {44, "p"}, {54, "p"}, {64, "p"}, {33, "+P"}}),
             "90 11 33 43 53 0"},
            {"a promoted knight",
             sfen_of(
                 {{99, "K"}, {91, "k"}, {53, "s"}, {44, "p"}, {54, "p"}, {64, "p"}, {33, "+N"}}),
             "90 2 33 43 53 0"},
            {"a gold does not count",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {44, "p"}, {54, "p"}, {64, "p"}, {33, "G"}}),
             {}},
            {"three moves: the silver is left",
             sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {44, "p"}, {64, "p"}, {33, "+P"}}),
             {}},
            // The knight on 42 closes 42 and covers 54, the pawns close 44 and 64: the silver
            // has 54 and 62, and 54 is safe straight ahead.
            {"a safe step straight ahead",
             sfen_of(
                 {{99, "K"}, {91, "k"}, {53, "s"}, {42, "n"}, {44, "p"}, {64, "p"}, {33, "+P"}}),
             {}},
            {"the step ahead unsafe",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {53, "s"},
                      {42, "n"},
                      {44, "p"},
                      {64, "p"},
                      {55, "P"},
                      {33, "+P"}}),
             "90 6 33 43 53 0"},
            // Only 44 is left; it is safe and on the tokin's file.
            {"a safe move in the tokin's file",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {53, "s"},
                      {42, "n"},
                      {54, "p"},
                      {64, "p"},
                      {62, "p"},
                      {33, "+P"}}),
             "90 6 33 43 53 0"},
            // Gote's silver on 52 has only 41 (the tokin) and 61; the tokin goes behind it to
            // 51 (reason 177) and beside it to 42, the file of the silver's capture.
            {"tokin behind",
             sfen_of(
                 {{99, "K"}, {91, "k"}, {52, "s"}, {43, "p"}, {53, "p"}, {63, "p"}, {41, "+P"}}),
             "177 6 41 51 52 0, 90 6 41 42 52 0"},
        },
        plan_tokin_beside_silver);
    // The sub-rule alone. Gote's silver on 52 keeps 53 and the tokin on 41: a safe step
    // towards sente's camp frees it; with 53 covered by a pawn it is trapped.
    const auto behind = [] { plan_tokin_behind_silver(plan_context.side_colour ? 52 : 58); };
    check(
        {
            {"a safe step back into sente's camp",
             sfen_of(
                 {{99, "K"}, {91, "k"}, {52, "s"}, {43, "p"}, {63, "p"}, {61, "p"}, {41, "+P"}}),
             {}},
            {"that step covered",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {52, "s"},
                      {43, "p"},
                      {63, "p"},
                      {61, "p"},
                      {54, "P"},
                      {41, "+P"}}),
             "177 6 41 51 52 0"},
            {"the tokin's square guarded as often",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {52, "s"},
                      {43, "p"},
                      {53, "p"},
                      {63, "p"},
                      {61, "g"},
                      {41, "+P"}}),
             {}},
        },
        behind);
}

// ---- plan_silver_retreat_hub ----------------------------------------------------------------

// Sente's silver on 53 steps back to 44 promoting: it hits the bishop on 43, the pawn on 34 and
// the gold beyond; pv(pawn) + pg(silver) = 2 + 1.
TEST_F(RulesSilverTraps, SilverRetreatFork) {
    const std::string fork =
        sfen_of({{99, "K"}, {91, "k"}, {53, "S"}, {43, "b"}, {34, "p"}, {52, "g"}});
    check(
        {
            {"bishop and pawn", fork, "59 3 53 44+ 0 0"},
            {"stage 2", fork, {}, {.stage = 2}},
            {"capture swing 2", fork, {}, {.gain = 2}},
            {"pawn guarded twice",
             sfen_of({{99, "K"}, {91, "k"}, {53, "S"}, {43, "b"}, {34, "p"}, {52, "g"}, {24, "g"}}),
             {}},
            {"nothing beyond the bishop",
             sfen_of({{99, "K"}, {91, "k"}, {53, "S"}, {43, "b"}, {34, "p"}}),
             {}},
            {"the retreat square held",
             sfen_of({{99, "K"}, {91, "k"}, {53, "S"}, {43, "b"}, {34, "p"}, {52, "g"}, {44, "P"}}),
             {}},
            {"silver on rank 4",
             sfen_of({{99, "K"}, {91, "k"}, {54, "S"}, {44, "b"}, {35, "p"}, {53, "g"}}),
             {}},
            // Pawns on 34 and 54 with pieces beyond both: the two forks give the same move.
            {"both diagonals",
             sfen_of({{99, "K"},
                      {91, "k"},
                      {53, "S"},
                      {43, "b"},
                      {34, "p"},
                      {52, "g"},
                      {54, "p"},
                      {32, "g"}}),
             "59 3 53 44+ 0 0, 59 3 53 44+ 0 0"},
        },
        plan_silver_retreat_hub);
}

// ---- The rows of the orders -------------------------------------------------------------------

// The detectors run the rules in their rows; only this family's codes are read, since other
// families' rules run in the same orders.
TEST_F(RulesSilverTraps, RowsOfTheOrders) {
    const auto plans_of = [](const std::string& sfen, int (*detect)(int, int)) {
        return test::plan_rule_cases::detect_text(sfen, sente,
                                                  [detect](int side) { detect(side, 0); },
                                                  {59, 90, 103, 130, 131, 161, 165, 177});
    };
    const auto full = [](int side, int quick) { return plan_detect(side, quick, 0); };
    const std::string tokin =
        sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {44, "p"}, {54, "p"}, {64, "p"}, {33, "+P"}});
    EXPECT_EQ(plans_of(tokin, full), "90 6 33 43 53 0");
    EXPECT_EQ(plans_of(tokin, plan_detect_mid), "90 6 33 43 53 0");
    EXPECT_EQ(
        plans_of(sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {45, "P"}, {55, "P"}, {65, "P"}}, "R"),
                 full),
        "165 10 R* 52 53 0");
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {19, "k"}, {53, "s"}, {54, "b"}}, "R"), full),
              "130 10 R* 52 53 54");
    EXPECT_EQ(
        plans_of(
            sfen_of({{99, "K"}, {91, "k"}, {53, "s"}, {62, "g"}, {73, "r"}, {63, "p"}, {54, "P"}}),
            full),
        "161 41 54 53+ 62 0");
    EXPECT_EQ(
        plans_of(sfen_of({{99, "K"}, {91, "k"}, {53, "S"}, {43, "b"}, {34, "p"}, {52, "g"}}), full),
        "59 3 53 44+ 0 0");
    EXPECT_EQ(
        plans_of(
            sfen_of({{99, "K"}, {91, "k"}, {52, "s"}, {42, "g"}, {62, "g"}, {54, "P"}, {55, "G"}},
                    "P"),
            full),
        "103 16 54 53+ 52 0");
}

// ---- Corpus ---------------------------------------------------------------------------------

// Over the corpus, for both sides and two node states: no rule changes what it reads, every
// plan moves a piece of the side from the board or its hand onto a board square, and the
// mirrored position gives gote the mirrored plans.
TEST_F(RulesSilverTraps, CorpusProperties) {
    const test::plan_rule_cases::named_rule rules[] = {
        {"plan_silver_pawn_wedge", plan_silver_pawn_wedge},
        {"plan_rook_drop_silver_trap", plan_rook_drop_silver_trap},
        {"plan_attack_lone_guard_hub", plan_attack_lone_guard_hub},
        {"plan_silver_rook_drop", plan_silver_rook_drop},
        {"plan_tokin_beside_silver", plan_tokin_beside_silver},
        {"plan_silver_retreat_hub", plan_silver_retreat_hub},
    };
    const node states[] = {{}, {.stage = 2, .gain = 5}};
    std::string codes;
    for (int code : test::plan_rule_cases::check_corpus(rules, states))
        codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

// Positions without kings, and with pieces on the edges, run clean: the rules read nothing
// off the board.
TEST_F(RulesSilverTraps, KinglessAndEdges) {
    const std::string edges = sfen_of({{11, "s"},
                                       {91, "s"},
                                       {19, "S"},
                                       {99, "S"},
                                       {12, "b"},
                                       {92, "b"},
                                       {21, "g"},
                                       {81, "r"},
                                       {18, "+P"},
                                       {98, "+P"}},
                                      "R2P");
    std::set<int> reasons;
    for (const std::string& sfen : {edges, test::mirror_sfen(edges)}) {
        for (int side : {sente, gote}) {
            for (auto rule :
                 {plan_silver_pawn_wedge, plan_rook_drop_silver_trap, plan_attack_lone_guard_hub,
                  plan_silver_rook_drop, plan_tokin_beside_silver, plan_silver_retreat_hub}) {
                test::plan_rule_cases::set_rule_node(sfen, {});
                test::plan_rule_cases::checked_run({"rule", rule}, side, false, reasons, false);
            }
        }
    }
}

}  // namespace
}  // namespace quendo
