// The corner king attack shapes: fixed shapes of the castle around an enemy king on 22, 82,
// 12, 42 or 51. Each rule runs alone on small boards (the plans as "reason score from to
// extra_square extra_value", a drop written as the kind's letter and "*", a promotion as "+"),
// the same board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/rules_corner_shapes.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// ---- The king on 22 ----------------------------------------------------------------------------

TEST(RulesCornerShapes, Pawn14Capture) {
    // 13 is held twice by the king and the lance on 11 and hit twice by the knight on 25 and
    // the bishop on 46.
    check_cases(
        plan_king22_pawn14_capture,
        {
            {"the pawn takes",
             sfen_of({{59, "K"}, {22, "k"}, {11, "l"}, {14, "p"}, {15, "P"}, {25, "N"}, {46, "B"}}),
             "201 20 15 14 0 0"},
            {"the lance takes",
             sfen_of({{59, "K"}, {22, "k"}, {11, "l"}, {14, "p"}, {18, "L"}, {25, "N"}, {46, "B"}}),
             "201 20 18 14 0 0"},
            {"a silver is not the striker",
             sfen_of({{59, "K"}, {22, "k"}, {11, "l"}, {14, "p"}, {15, "S"}, {25, "N"}, {46, "B"}}),
             ""},
            {"13 held once",
             sfen_of({{59, "K"}, {22, "k"}, {14, "p"}, {15, "P"}, {25, "N"}, {46, "B"}}), ""},
            {"the king on 32",
             sfen_of({{59, "K"}, {32, "k"}, {11, "l"}, {14, "p"}, {15, "P"}, {25, "N"}, {46, "B"}}),
             ""},
        });
}

TEST(RulesCornerShapes, BackCheckDrop) {
    // The rook on 39 hits the gold, the bishop on 64 the empty square behind it; the king
    // holds 32 once and 31 with the gold.
    check_cases(
        plan_king22_back_check_drop,
        {
            {"silver, then bishop",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {39, "R"}, {64, "B"}}, "BS"),
             "173 20 S* 31 0 0, 173 20 B* 31 0 0"},
            {"the other wing, silver only",
             sfen_of({{59, "K"}, {82, "k"}, {72, "g"}, {79, "R"}, {44, "B"}}, "S"),
             "173 20 S* 71 0 0"},
            // The gold on 42 is the only piece on 31 and on 32.
            {"one piece hits both squares",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {42, "G"}}, "S"), ""},
            {"the gold held twice",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {43, "s"}, {39, "R"}, {64, "B"}}, "S"), ""},
            {"nothing to drop",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {39, "R"}, {64, "B"}}, "G"), ""},
        });
}

void drop43_full() {
    plan_king22_drop43(0);
}
void drop43_quick() {
    plan_king22_drop43(1);
}

TEST(RulesCornerShapes, Drop43AndKnightDrops) {
    // The king and the gold on 32 hold 23 twice; the gold alone holds 43.
    const std::string gold43 = sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "B"}}, "SG");
    // The rook on 28 backs the pawn on 25; nothing of the enemy reaches 24 or 16.
    const std::string knights =
        sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {25, "P"}, {28, "R"}}, "N");
    check_cases(
        drop43_full,
        {
            {"gold drop on 43", gold43, "185 30 G* 43 0 0"},
            {"two silvers, a silver drop",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "B"}}, "2S"), "185 30 S* 43 0 0"},
            {"two golds and no silver", sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "B"}}, "2G"),
             ""},
            {"a horse on 41", sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "+B"}}, "SG"), ""},
            {"past the fourth ply", gold43, "", {0, 5, 0}},
            {"knight drops on 24 and 16", knights, "115 5 N* 24 0 0, 114 5 N* 16 0 0"},
            {"no gold on 32, only 16", sfen_of({{59, "K"}, {22, "k"}, {25, "P"}, {28, "R"}}, "N"),
             "114 5 N* 16 0 0"},
            {"all three",
             sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "B"}, {25, "P"}, {28, "R"}}, "NSG"),
             "115 5 N* 24 0 0, 114 5 N* 16 0 0, 185 30 G* 43 0 0"},
            // Without a piece behind the pawn neither knight drop is tried, 24 included.
            {"the pawn not backed", sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {25, "P"}}, "N"), ""},
            {"no pawn on 25", sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {28, "R"}}, "N"), ""},
            {"the knights past ply 1", knights, "", {0, 2, 0}},
            {"the king on 21", sfen_of({{59, "K"}, {21, "k"}, {32, "g"}, {41, "B"}}, "SG"), ""},
        });
    check_cases(drop43_quick, {{"quick", gold43, ""}, {"quick, knights", knights, ""}});
}

TEST(RulesCornerShapes, RookTakes24) {
    // The silver on 33 is the one guard of 24; the rook on 29 looks up the file.
    const auto shape = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {
            {59, "K"}, {22, "k"}, {24, "p"}, {33, "s"}, {82, "r"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(plan_rook_takes_24,
                {
                    {"the rook takes", shape({{29, "R"}}, "B"), "160 10 29 24 0 0"},
                    {"no bishop in hand", shape({{29, "R"}}, ""), ""},
                    {"24 held twice", shape({{29, "R"}, {13, "g"}}, "B"), ""},
                    {"the diagonal to 82 closed", shape({{29, "R"}, {64, "p"}}, "B"), ""},
                    {"a dragon", shape({{29, "+R"}}, "B"), ""},
                });
}

TEST(RulesCornerShapes, Knight25) {
    // The gold on 34 backs the pawn on 24.
    check_cases(
        plan_king22_knight25,
        {
            {"both knights and the drop",
             sfen_of({{59, "K"}, {22, "k"}, {33, "g"}, {24, "P"}, {34, "G"}, {37, "N"}, {17, "N"}},
                     "N"),
             "167 10 37 25 0 0, 167 10 17 25 0 0, 167 10 N* 25 0 0"},
            {"gold on 13, an enemy pawn on 25",
             sfen_of({{59, "K"},
                      {22, "k"},
                      {13, "g"},
                      {24, "P"},
                      {25, "p"},
                      {34, "G"},
                      {37, "N"},
                      {17, "N"}},
                     "N"),
             "167 10 37 25 0 0, 167 10 17 25 0 0"},
            {"the other wing",
             sfen_of({{59, "K"}, {82, "k"}, {73, "g"}, {84, "P"}, {74, "G"}, {77, "N"}}, "N"),
             "167 10 77 85 0 0, 167 10 N* 85 0 0"},
            {"the pawn not backed",
             sfen_of({{59, "K"}, {22, "k"}, {33, "g"}, {24, "P"}, {37, "N"}}, "N"), ""},
            {"no gold", sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {34, "G"}, {37, "N"}}, "N"), ""},
            {"an own piece on 25",
             sfen_of({{59, "K"}, {22, "k"}, {33, "g"}, {24, "P"}, {25, "S"}, {37, "N"}}, "N"), ""},
        });
}

TEST(RulesCornerShapes, SilverDrop22) {
    check_cases(
        plan_silver_drop_22_bishop,
        {
            {"bishop behind the drop",
             sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {55, "B"}}, "S"),
             "149 20 S* 22 55 0"},
            {"a horse", sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {55, "+B"}}, "S"),
             "149 20 S* 22 55 0"},
            {"the other wing",
             sfen_of({{59, "K"}, {92, "k"}, {91, "l"}, {81, "n"}, {46, "B"}}, "S"),
             "149 20 S* 82 46 0"},
            // The silver on 23 comes first among the attackers of 22.
            {"a silver first",
             sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {23, "S"}, {55, "B"}}, "S"), ""},
            {"22 held twice",
             sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {32, "g"}, {55, "B"}}, "S"), ""},
            {"no silver in hand",
             sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {55, "B"}}, "G"), ""},
        });
}

TEST(RulesCornerShapes, King42AndKing51) {
    // The rook on 39 hits the gold; the pawn on 23 takes the silver, promoting.
    check_cases(
        plan_king42_capture,
        {
            {"the pawn takes the silver",
             sfen_of({{59, "K"}, {42, "k"}, {32, "g"}, {22, "s"}, {39, "R"}, {23, "P"}}),
             "110 40 23 22+ 0 0"},
            {"a gold first on 32",
             sfen_of({{59, "K"}, {42, "k"}, {32, "g"}, {22, "s"}, {39, "R"}, {33, "G"}, {23, "P"}}),
             ""},
            {"31 occupied",
             sfen_of({{59, "K"}, {42, "k"}, {32, "g"}, {31, "l"}, {22, "s"}, {39, "R"}, {23, "P"}}),
             ""},
        });
    check_cases(
        plan_king51_knight_drop,
        {
            {"gold on 61", sfen_of({{59, "K"}, {51, "k"}, {61, "g"}}, "RN"), "87 50 N* 53 0 0"},
            {"gold on 41", sfen_of({{59, "K"}, {51, "k"}, {41, "g"}}, "RN"), "87 50 N* 53 0 0"},
            {"golds on both sides", sfen_of({{59, "K"}, {51, "k"}, {41, "g"}, {61, "g"}}, "RN"),
             ""},
            // The rook in hand is required although only the knight is dropped.
            {"no rook in hand", sfen_of({{59, "K"}, {51, "k"}, {61, "g"}}, "N"), ""},
        });
}

// ---- The knight at the king's exit and the square behind the king ------------------------------

TEST(RulesCornerShapes, ExitKnight) {
    // The knight on 46 jumps to 34.
    check_cases(
        plan_king_exit_knight_hub,
        {
            {"drop, then the knight", sfen_of({{59, "K"}, {22, "k"}, {46, "N"}}, "N"),
             "138 15 N* 34 0 0, 138 15 46 34 0 0"},
            {"the other wing", sfen_of({{59, "K"}, {82, "k"}, {66, "N"}}, "N"),
             "138 15 N* 74 0 0, 138 15 66 74 0 0"},
            {"an enemy gold on 34", sfen_of({{59, "K"}, {22, "k"}, {34, "g"}, {46, "N"}}, "N"),
             "138 15 46 34 0 0"},
            // The silver on 43 holds 34 as often as the knight hits it: the drop only.
            {"34 held once", sfen_of({{59, "K"}, {22, "k"}, {43, "s"}, {46, "N"}}, "N"),
             "138 15 N* 34 0 0"},
            {"a pawn guards 34", sfen_of({{59, "K"}, {22, "k"}, {33, "p"}, {46, "N"}}, "N"), ""},
            {"the king guarded", sfen_of({{59, "K"}, {22, "k"}, {21, "g"}, {46, "N"}}, "N"), ""},
            {"an own piece on 34", sfen_of({{59, "K"}, {22, "k"}, {34, "P"}, {46, "N"}}, "N"), ""},
        });
}

void back_diag_hub_0() {
    plan_king_back_diag_hub(0);
}
void back_diag_hub_1() {
    plan_king_back_diag_hub(1);
}

TEST(RulesCornerShapes, BackDiagonal) {
    // The rook on 39 and the gold on 41 hit 31; the king holds it once.
    const std::string rook_and_gold = sfen_of({{59, "K"}, {22, "k"}, {39, "R"}, {41, "G"}}, "BS");
    check_cases(back_diag_hub_0,
                {
                    {"rook promotes, then the drops", rook_and_gold,
                     "175 31 39 31+ 39 0, 79 10 B* 31 0 0, 79 10 S* 31 0 0"},
                    {"a dragon", sfen_of({{59, "K"}, {22, "k"}, {39, "+R"}, {41, "G"}}),
                     "175 30 39 31 39 0"},
                    // The rook on 39 sees 31 through the one on 38: its list names 38 twice.
                    {"doubled rooks", sfen_of({{59, "K"}, {22, "k"}, {38, "R"}, {39, "R"}}),
                     "175 31 38 31+ 38 0"},
                    {"one attacker, the drops only",
                     sfen_of({{59, "K"}, {22, "k"}, {39, "R"}}, "B"), "79 10 B* 31 0 0"},
                    {"the other wing", sfen_of({{59, "K"}, {82, "k"}, {79, "R"}, {61, "G"}}),
                     "175 31 79 71+ 79 0"},
                    {"31 held twice",
                     sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {39, "R"}, {41, "G"}}, "BS"), ""},
                    {"depth 4", rook_and_gold, "", {0, 0, 4}},
                });
    check_cases(back_diag_hub_1, {{"forced at depth 4",
                                   rook_and_gold,
                                   "175 31 39 31+ 39 0, 79 10 B* 31 0 0, 79 10 S* 31 0 0",
                                   {0, 0, 4}}});
}

// ---- Over the corpus and without kings ----------------------------------------------------------

const named_rule corner_shapes_rules[] = {
    {"plan_king22_pawn14_capture", plan_king22_pawn14_capture},
    {"plan_king22_back_check_drop", plan_king22_back_check_drop},
    {"plan_king22_drop43(0)", drop43_full},
    {"plan_rook_takes_24", plan_rook_takes_24},
    {"plan_king22_knight25", plan_king22_knight25},
    {"plan_silver_drop_22_bishop", plan_silver_drop_22_bishop},
    {"plan_king42_capture", plan_king42_capture},
    {"plan_king51_knight_drop", plan_king51_knight_drop},
    {"plan_king_exit_knight_hub", plan_king_exit_knight_hub},
    {"plan_king_back_diag_hub(1)", back_diag_hub_1},
};

TEST(RulesCornerShapesCorpus, NoChangeOwnMovesAndMirror) {
    const std::set<int> reasons = check_corpus(corner_shapes_rules);
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Every rule on the shapes of the others: the plans legal, the position untouched, the turned
// board alike, and every reason code of the family fired.
TEST(RulesCornerShapesCorpus, OverTheShapes) {
    const std::vector<std::string> shapes = {
        sfen_of({{59, "K"}, {22, "k"}, {11, "l"}, {14, "p"}, {15, "P"}, {25, "N"}, {46, "B"}}),
        sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {39, "R"}, {64, "B"}}, "BS"),
        sfen_of({{59, "K"}, {22, "k"}, {32, "g"}, {41, "B"}, {25, "P"}, {28, "R"}}, "NSG"),
        sfen_of({{59, "K"}, {22, "k"}, {24, "p"}, {33, "s"}, {82, "r"}, {29, "R"}}, "B"),
        sfen_of({{59, "K"}, {22, "k"}, {33, "g"}, {24, "P"}, {34, "G"}, {37, "N"}, {17, "N"}}, "N"),
        sfen_of({{59, "K"}, {12, "k"}, {11, "l"}, {21, "n"}, {55, "B"}}, "S"),
        sfen_of({{59, "K"}, {42, "k"}, {32, "g"}, {22, "s"}, {39, "R"}, {23, "P"}}),
        sfen_of({{59, "K"}, {51, "k"}, {61, "g"}}, "RN"),
        sfen_of({{59, "K"}, {22, "k"}, {46, "N"}}, "N"),
        sfen_of({{59, "K"}, {22, "k"}, {39, "R"}, {41, "G"}}, "BS"),
    };
    EXPECT_EQ(check_positions(corner_shapes_rules, shapes),
              (std::set<int>{79, 87, 110, 114, 115, 138, 149, 160, 167, 173, 175, 185, 201}));
}

TEST(RulesCornerShapesCorpus, WithoutKings) {
    check_without_kings(corner_shapes_rules);
}

// The rows of the detector's orders run these rules: only their own codes are read, since the
// other families fill the same orders.
TEST(RulesCornerShapes, RowsOfTheOrders) {
    const std::string king22 =
        sfen_of({{59, "K"}, {22, "k"}, {39, "R"}, {41, "G"}, {46, "N"}}, "SN");
    auto own_codes = [] {
        std::vector<int> codes;
        for (int i = 0; i < plan_list.count; ++i) {
            const int r = plan_list.entry[i].reason;
            if (r == 79 || r == 138 || r == 175) codes.push_back(r);
        }
        std::sort(codes.begin(), codes.end());
        std::string out;
        for (int r : codes) out += (out.empty() ? "" : " ") + std::to_string(r);
        return out;
    };
    ASSERT_TRUE(test::set_target_node(king22));
    plan_detect(sente, 0, 0);
    EXPECT_EQ(own_codes(), "79 138 138 175") << plans_text(false);
    ASSERT_TRUE(test::set_target_node(king22));
    plan_detect_short(sente, 0);
    EXPECT_EQ(own_codes(), "79 138 138 175");
    ASSERT_TRUE(test::set_target_node(king22));
    plan_detect_mid(sente, 0);
    EXPECT_EQ(own_codes(), "138 138");
    // Quick: the full order leaves both hubs out.
    ASSERT_TRUE(test::set_target_node(king22));
    plan_detect(sente, 1, 0);
    EXPECT_EQ(own_codes(), "");
}

}  // namespace
}  // namespace quendo
