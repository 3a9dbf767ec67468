// The rules against the enemy king's defenders. Each rule runs alone on small boards (the plans
// as "reason score from to extra_square extra_value", a drop written as the kind's letter and
// "*", a promotion as "+"), the same board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_defenders.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// ---- The depth-gated shapes by the king ------------------------------------------------------

TEST(RulesKingDefenders, BackrankGoldCapture) {
    // The gote king on 51 with its gold on 52; the knight on 64 and the gold on 53 attack 52,
    // the gold on 53 also covers 62 and 42.
    const std::string one_silver =
        sfen_of({{59, "K"}, {51, "k"}, {52, "g"}, {61, "s"}, {64, "N"}, {53, "G"}});
    // The rook on 91 pins the silver on 61: it no longer covers 52, so the gold stays covered
    // twice with silvers on both sides, and the capture comes once for each.
    const std::string two_silvers = sfen_of(
        {{59, "K"}, {51, "k"}, {52, "g"}, {61, "s"}, {41, "s"}, {91, "R"}, {64, "N"}, {53, "G"}});
    check_cases(
        plan_backrank_gold_capture,
        {
            {"one silver beside the king", one_silver, "180 15 64 52+ 0 0"},
            {"silvers on both sides: the same capture twice", two_silvers,
             "180 15 64 52+ 0 0, 180 15 64 52+ 0 0"},
            // Level 3 in stage 0: the limit is 4, the rule runs up to depth 2.
            {"at the deepest depth", one_silver, "180 15 64 52+ 0 0", {0, 0, 2, 3}},
            {"past the depth gate", one_silver, "", {0, 0, 3, 3}},
            {"the gold attacked three times",
             sfen_of({{59, "K"}, {51, "k"}, {52, "g"}, {61, "s"}, {64, "N"}, {53, "G"}, {63, "S"}}),
             ""},
            {"the king off its back rank",
             sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {62, "s"}, {65, "N"}, {54, "G"}}), ""},
        });
}

TEST(RulesKingDefenders, Rank2SilverBehind) {
    // The gote king on 52 guards its silver on 42 alone; the pawn on 43 attacks it, the pawn on
    // 33 holds 32, which no gote piece covers.
    const std::string base = sfen_of({{59, "K"}, {52, "k"}, {42, "s"}, {43, "P"}, {33, "P"}}, "GS");
    const std::string bishop =
        sfen_of({{59, "K"}, {52, "k"}, {42, "b"}, {43, "P"}, {33, "P"}}, "GB");
    check_cases(
        plan_rank2_silver_behind,
        {
            {"silver drop behind the silver", base, "179 10 S* 41 0 0"},
            {"bishop drop behind a bishop", bishop, "179 10 B* 41 0 0"},
            {"no gold in hand",
             sfen_of({{59, "K"}, {52, "k"}, {42, "s"}, {43, "P"}, {33, "P"}}, "S"), ""},
            {"the silver guarded twice",
             sfen_of({{59, "K"}, {52, "k"}, {42, "s"}, {31, "g"}, {43, "P"}, {33, "P"}}, "GS"), ""},
            {"past the depth gate", base, "", {0, 0, 3, 3}},
        });
}

TEST(RulesKingDefenders, Rank2GoldCapture) {
    // The gote gold on 41 behind the silver on 42; the knight on 53 attacks the gold, the pawns
    // on 43 and 33 attack the silver and hold 32.
    const std::string base =
        sfen_of({{59, "K"}, {52, "k"}, {42, "s"}, {41, "g"}, {53, "N"}, {43, "P"}, {33, "P"}});
    check_cases(
        plan_rank2_gold_capture,
        {
            {"the knight takes the gold", base, "181 24 53 41+ 0 0"},
            {"32 not held by the side",
             sfen_of({{59, "K"}, {52, "k"}, {42, "s"}, {41, "g"}, {53, "N"}, {43, "P"}}), ""},
            {"past the depth gate", base, "", {0, 0, 3, 3}},
        });
}

// ---- Checks and drops at the king ----------------------------------------------------------

TEST(RulesKingDefenders, AttackKingOnlyGuard) {
    // The gote silver on 62 is defended by its king alone and attacked once by the pawn on 63;
    // the king's squares next to the silver (52, 61) hold its own pieces. The knight drop on 43
    // checks from a square no gote piece covers; gold drops on 41 or 42 lack the side's support.
    const std::string base =
        sfen_of({{59, "K"}, {51, "k"}, {62, "s"}, {52, "p"}, {61, "n"}, {63, "P"}}, "NG");
    select_piece_values(0);
    const int silver = capture_value[kind_silver];
    const std::string expected = "51 " + std::to_string(silver) + " N* 43 51 0";
    check_cases(
        plan_attack_king_only_guard,
        {
            {"knight drop check", base, expected.c_str()},
            {"the king steps to 52 and keeps the guard",
             sfen_of({{59, "K"}, {51, "k"}, {62, "s"}, {61, "n"}, {63, "P"}}, "NG"), ""},
            {"the silver attacked twice",
             sfen_of({{59, "K"}, {51, "k"}, {62, "s"}, {52, "p"}, {61, "n"}, {63, "P"}, {74, "N"}},
                     "NG"),
             ""},
            {"no king to attack",
             sfen_of({{59, "K"}, {62, "s"}, {52, "p"}, {61, "n"}, {63, "P"}}, "NG"), ""},
        });
}

TEST(RulesKingDefenders, GoldDropKingDiagonal) {
    // Gote king on 51: the target is 32, with the own piece on 72.
    const std::string gold72 = sfen_of({{59, "K"}, {51, "k"}, {72, "G"}}, "2G");
    check_cases(
        plan_gold_drop_king_diagonal,
        {
            {"two golds: a drop", gold72, "50 200 G* 32 51 0"},
            // The silver on 43 reaches 32 and may promote there.
            {"one gold: the attackers move",
             sfen_of({{59, "K"}, {51, "k"}, {72, "G"}, {43, "S"}}, "G"), "50 200 43 32+ 51 0"},
            {"one gold and no attacker of the target",
             sfen_of({{59, "K"}, {51, "k"}, {72, "G"}}, "G"), ""},
            {"the target covered by the enemy",
             sfen_of({{59, "K"}, {51, "k"}, {72, "G"}, {35, "r"}}, "2G"), ""},
            {"king on file 2", sfen_of({{59, "K"}, {21, "k"}, {42, "G"}}, "2G"), ""},
        });
}

TEST(RulesKingDefenders, GoldDropKingDiagonalColoursDiffer) {
    // Sente takes any own piece on 72; gote needs a gold, king or promoted piece there.
    const std::string pawn72 = sfen_of({{59, "K"}, {51, "k"}, {72, "P"}}, "2G");
    EXPECT_EQ(run_rule(plan_gold_drop_king_diagonal, pawn72, sente), "50 200 G* 32 51 0");
    EXPECT_EQ(run_rule(plan_gold_drop_king_diagonal, test::mirror_sfen(pawn72), gote), "");
    // With the own gold on 32 and 72 empty, gote drops on the other diagonal; sente never does.
    const std::string gold32 = sfen_of({{59, "K"}, {51, "k"}, {32, "G"}}, "2G");
    EXPECT_EQ(run_rule(plan_gold_drop_king_diagonal, gold32, sente), "");
    EXPECT_EQ(run_rule(plan_gold_drop_king_diagonal, test::mirror_sfen(gold32), gote),
              "50 200 G* 72 51 0");
}

TEST(RulesKingDefenders, KingsSameFile) {
    // Kings on file 5; the gote silver on 53 and the sente gold on 55 stand between them. The
    // gold steps off the file: 44 is covered once by each side, by the silver for gote.
    const std::string base = sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {55, "G"}});
    select_piece_values(0);
    const int silver = base_value[kind_silver];
    const std::string s = std::to_string(silver);
    // In the order of the gold's steps.
    const std::string all = "37 " + s + " 55 44 0 0, 37 " + s + " 55 64 0 0, 37 " + s +
                            " 55 65 0 0, 37 " + s + " 55 45 0 0";
    // The lance on 41 covers 44 a second time and is the only gote cover of 45.
    const std::string with_lance = "37 " + s + " 55 64 0 0, 37 " + s + " 55 65 0 0";
    check_cases(
        plan_kings_same_file,
        {
            {"the gold leaves the file", base, all.c_str()},
            {"counts against the side or an equal count held by another piece",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {55, "G"}, {41, "l"}}), with_lance.c_str()},
            {"a pawn between", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}, {55, "G"}}), ""},
            {"three pieces between",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {55, "G"}, {57, "S"}}), ""},
            {"another gote piece covers the king",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {55, "G"}, {61, "g"}}), ""},
        });
}

// ---- Captures near mate --------------------------------------------------------------------

TEST(RulesKingDefenders, CaptureNearMate) {
    // The gote king on 51 has one flight (52); the knight on 53 attacks the gold on 41 and the
    // silver on 61, the lance on 95 the undefended rook on 91. Rooks come first, and the rule
    // ends after the second capture: the silver is left.
    const std::string base = sfen_of({{59, "K"},
                                      {51, "k"},
                                      {41, "g"},
                                      {61, "s"},
                                      {42, "p"},
                                      {62, "p"},
                                      {91, "r"},
                                      {53, "N"},
                                      {95, "L"}});
    select_piece_values(0);
    const int rook = capture_value[kind_rook], gold = capture_value[kind_gold];
    const int lance = capture_value[kind_lance], knight = capture_value[kind_knight];
    const std::string two = "34 " + std::to_string(2 * rook - lance + 20) + " 95 91+ 0 0, 34 " +
                            std::to_string(2 * gold - knight + 20) + " 53 41+ 0 0";
    // The silver on 84 may promote taking the rook on 93: the plain capture follows.
    const std::string optional = sfen_of(
        {{59, "K"}, {51, "k"}, {41, "g"}, {61, "s"}, {42, "p"}, {62, "p"}, {93, "r"}, {84, "S"}});
    const int silver = capture_value[kind_silver];
    const std::string score = std::to_string(2 * rook - silver + 20);
    const std::string both = "34 " + score + " 84 93+ 0 0, 34 " + score + " 84 93 0 0";
    // Without the pawn on 62 the king has two flights.
    const std::string two_flights =
        sfen_of({{59, "K"}, {51, "k"}, {41, "g"}, {61, "s"}, {42, "p"}, {93, "r"}, {84, "S"}});
    check_cases(plan_capture_near_mate,
                {
                    {"two captures, rook first", base, two.c_str(), {1}},
                    {"optional promotion", optional, both.c_str(), {1}},
                    {"two flights near the root", two_flights, both.c_str(), {1, 2, 0}},
                    {"two flights deeper", two_flights, "", {1, 3, 0}},
                    {"opening stage", base, "", {0}},
                    {"past ply 5", base, "", {1, 6, 0}},
                });
}

// ---- The rows in the detectors ---------------------------------------------------------------

TEST(RulesKingDefenders, RowsOfTheOrders) {
    // The two-gold shape of plan_gold_drop_king_diagonal through the full detector finds
    // reason 50 among the other families' plans.
    ASSERT_TRUE(test::set_target_node(sfen_of({{59, "K"}, {51, "k"}, {72, "G"}}, "2G")));
    plan_detect(sente, 0, 0);
    int found = 0;
    for (int i = 0; i < plan_list.count; ++i)
        if (plan_list.entry[i].reason == 50) ++found;
    EXPECT_EQ(found, 1);
    // The back-rank capture runs in the short and mid orders.
    const std::string shape =
        sfen_of({{59, "K"}, {51, "k"}, {52, "g"}, {61, "s"}, {64, "N"}, {53, "G"}});
    for (auto detect : {plan_detect_short, plan_detect_mid}) {
        ASSERT_TRUE(test::set_target_node(shape));
        detect(sente, 0);
        found = 0;
        for (int i = 0; i < plan_list.count; ++i)
            if (plan_list.entry[i].reason == 180) ++found;
        EXPECT_EQ(found, 1);
    }
}

// ---- Over the corpus ---------------------------------------------------------------------------

struct king_defenders_rule {
    const char* name;
    rule_fn rule;
    // The rule stops after its second capture, taking the attackers in piece-list slot order:
    // of two attackers of one kind a position and its mirror image take different ones (the
    // position text numbers the slots), so the mirror comparison leaves out the from squares.
    bool first_attackers_by_slot = false;
};
// plan_gold_drop_king_diagonal stays out: its gote form is not the mirror of its sente form.
const king_defenders_rule king_defenders_rules[] = {
    {"plan_backrank_gold_capture", plan_backrank_gold_capture},
    {"plan_rank2_silver_behind", plan_rank2_silver_behind},
    {"plan_rank2_gold_capture", plan_rank2_gold_capture},
    {"plan_attack_king_only_guard", plan_attack_king_only_guard},
    {"plan_kings_same_file", plan_kings_same_file},
    {"plan_capture_near_mate", plan_capture_near_mate, true},
};

// The plans text of corpus_plans with the from square of each plan left out.
std::string without_from(const std::string& plans) {
    std::string out;
    std::stringstream in(plans);
    for (std::string part; std::getline(in, part, ';');) {
        std::stringstream words(part);
        std::string w, kept;
        for (int i = 0; words >> w; ++i)
            if (i != 2) kept += (kept.empty() ? "" : " ") + w;
        out += kept + ";";
    }
    return out;
}

TEST(RulesKingDefendersCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const king_defenders_rule& r : king_defenders_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = corpus_plans(r.rule, r.name, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    const std::string mirrored =
                        corpus_plans(r.rule, r.name, opponent_of(side), true, reasons);
                    if (r.first_attackers_by_slot) {
                        EXPECT_EQ(without_from(direct), without_from(mirrored))
                            << r.name << (side ? " sente" : " gote");
                    } else {
                        EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                    }
                }
                // The asymmetric rule still keeps the position and proposes only own moves.
                ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                corpus_plans(plan_gold_drop_king_diagonal, "plan_gold_drop_king_diagonal", side,
                             false, reasons);
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

TEST(RulesKingDefendersCorpus, PositionsWithoutAKing) {
    // Mate problems have no attacker king; edited positions may have none at all.
    const std::string no_sente_king = sfen_of(
        {{51, "k"}, {41, "g"}, {61, "s"}, {52, "g"}, {53, "N"}, {55, "G"}, {72, "G"}}, "SBN");
    const std::string no_kings =
        sfen_of({{41, "g"}, {61, "s"}, {52, "g"}, {53, "N"}, {55, "G"}, {72, "G"}}, "S");
    std::set<int> reasons;
    for (const std::string& sfen : {no_sente_king, no_kings})
        for (int side : {sente, gote})
            for (const king_defenders_rule& r : king_defenders_rules) {
                ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{1, 0, 0}));
                corpus_plans(r.rule, r.name, side, false, reasons);
            }
}

}  // namespace
}  // namespace quendo
