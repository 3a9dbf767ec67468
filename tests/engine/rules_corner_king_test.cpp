// The corner king attacks: an enemy king on 11 or 91 behind its silver, knight, lance and gold.
// Each rule runs alone on small boards (the plans as "reason score from to extra_square
// extra_value", a drop written as the kind's letter and "*", a promotion as "+"), the same
// board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/rules_corner_king.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

void corner_king_hub_full() {
    plan_corner_hub(0);
}
void corner_king_hub_quick() {
    plan_corner_hub(1);
}
void knight_or_pawn_full() {
    plan_corner_knight_or_pawn_23(0);
}
void knight_or_pawn_quick() {
    plan_corner_knight_or_pawn_23(1);
}

// ---- The hub -----------------------------------------------------------------------------------

TEST(RulesCornerKing, Hub) {
    // The bishop diagonal from 21 runs to the gold on 65 (32 is held by the gold on 31); the
    // knight on 15 takes the pawn on 23; the lance goes below the pawn, down to 29.
    const std::string corner11 = sfen_of(
        {{59, "K"}, {11, "k"}, {22, "s"}, {23, "p"}, {31, "g"}, {39, "R"}, {65, "G"}, {15, "N"}},
        "BL");
    const std::string corner91 = sfen_of(
        {{59, "K"}, {91, "k"}, {82, "s"}, {83, "p"}, {71, "g"}, {79, "R"}, {45, "G"}, {95, "N"}},
        "BL");
    const std::string king21 = sfen_of(
        {{59, "K"}, {21, "k"}, {22, "s"}, {23, "p"}, {31, "g"}, {39, "R"}, {65, "G"}, {15, "N"}},
        "BL");
    // The gold on 32 stands beside the silver that the knight on 21 and the silver hold.
    const auto drop33 = [](const char* hand, int king = 11) {
        return sfen_of({{59, "K"}, {king, "k"}, {22, "s"}, {21, "n"}, {32, "G"}}, hand);
    };
    check_cases(corner_king_hub_full,
                {
                    {"corner 11", corner11,
                     "123 10 B* 43 0 0, 123 10 B* 54 0 0, 113 20 15 23 31 0, 152 5 L* 29 23 0"},
                    {"corner 91", corner91,
                     "123 10 B* 63 0 0, 123 10 B* 54 0 0, 113 20 95 83 71 0, 152 5 L* 89 83 0"},
                    {"king on 21", king21, ""},
                    {"silver on 33", drop33("GS"), "197 100 S* 33 0 0"},
                    {"gold on 33", drop33("2G"), "197 100 G* 33 0 0"},
                    {"silver and rook, no gold", drop33("SR"), "197 100 S* 33 0 0"},
                    {"two silvers and a bishop", drop33("2SB"), ""},
                    {"king on 12", drop33("GS", 12), ""},
                });
    check_cases(corner_king_hub_quick,
                {{"quick: no diagonal, no lance", corner11, "113 20 15 23 31 0"}});
}

// ---- Drops around the silver -------------------------------------------------------------------

TEST(RulesCornerKing, SilverFrontDrop) {
    // The silver on 22 holds 23, the king holds 12 and 22.
    const auto shape = [](const char* hand, const char* back) {
        return sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {31, back}}, hand);
    };
    check_cases(plan_corner_silver_front_drop,
                {
                    {"silver drop", shape("GS", "B"), "109 100 S* 23 0 0"},
                    {"gold drop", shape("2G", "+R"), "109 100 G* 23 0 0"},
                    {"one gold", shape("G", "S"), ""},
                    {"no gold", shape("2S", "B"), ""},
                    {"a gold on 31", shape("GS", "G"), ""},
                });
}

TEST(RulesCornerKing, KnightOrPawn23) {
    // The rook on 39 hits the gold on 31, which the silver holds once.
    const auto shape = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {
            {59, "K"}, {11, "k"}, {22, "s"}, {31, "g"}, {39, "R"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(
        knight_or_pawn_full,
        {
            {"pawn drop", shape({}, "P"), "113 20 P* 23 31 0"},
            {"own pawn on the file", shape({{27, "P"}}, "P"), ""},
            {"knight takes, not promoting", shape({{23, "p"}, {15, "N"}}, ""), "113 20 15 23 31 0"},
            {"lance takes, promoting", shape({{23, "p"}, {29, "L"}}, ""), "113 20 29 23+ 31 0"},
            {"a silver takes nothing", shape({{23, "p"}, {24, "S"}}, ""), ""},
            {"a gold first on 31", shape({{41, "G"}}, "P"), ""},
            // The diagonal 32-43-54 up to the bishop on 65: a drop and the bishop's move on
            // each square the enemy leaves free, promoting in the camp.
            {"bishop diagonal", shape({{65, "B"}}, "BP"),
             "123 10 B* 43 0 0, 123 10 65 43+ 0 0, 123 10 B* 54 0 0, 123 10 65 54 0 0, "
             "113 20 P* 23 31 0"},
            {"a horse", shape({{65, "+B"}}, "P"),
             "123 10 65 43 0 0, 123 10 65 54 0 0, 113 20 P* 23 31 0"},
            {"21 occupied", shape({{21, "n"}, {65, "B"}}, "BP"), "113 20 P* 23 31 0"},
        });
    check_cases(knight_or_pawn_quick, {{"quick", shape({{65, "B"}}, "BP"), "113 20 P* 23 31 0"}});
}

TEST(RulesCornerKing, DropsOn32) {
    // The gold on 31 hits the knight, which only the king holds; nothing of the enemy sees 32.
    check_cases(
        plan_corner_drop_32,
        {
            {"silver, gold, bishop",
             sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {31, "G"}}, "SGB"),
             "151 100 S* 32 0 0, 151 100 G* 32 0 0, 151 100 B* 32 0 0"},
            {"32 watched",
             sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {31, "G"}, {42, "g"}}, "SGB"),
             ""},
            {"only a pawn", sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {31, "G"}}, "P"),
             ""},
        });
    // The rook on 29 hits the empty 22, which the king and the silver on 31 hold.
    const auto gold_shape = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {11, "k"}, {21, "n"},
                                               {12, "l"}, {31, "s"}, {29, "R"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(plan_corner_gold_drop_32,
                {
                    {"gold drop", gold_shape({}, "GS"), "189 100 G* 32 0 0"},
                    {"two golds", gold_shape({}, "2G"), "189 100 G* 32 0 0"},
                    {"a lone gold", gold_shape({}, "G"), ""},
                    {"22 held three times", gold_shape({{44, "b"}}, "GS"), ""},
                });
    // The rook on 29 hits 21; the king and the gold on 31 hold it.
    check_cases(plan_corner_pawn_drop_32,
                {
                    {"pawn drop", sfen_of({{59, "K"}, {11, "k"}, {31, "g"}, {29, "R"}}, "PG"),
                     "196 25 P* 32 0 0"},
                    {"a pawn on the file: the lance",
                     sfen_of({{59, "K"}, {11, "k"}, {31, "g"}, {29, "R"}, {37, "P"}}, "PLG"),
                     "196 25 L* 32 0 0"},
                    {"no gold or rook in hand",
                     sfen_of({{59, "K"}, {11, "k"}, {31, "g"}, {29, "R"}}, "P"), ""},
                    {"21 not hit", sfen_of({{59, "K"}, {11, "k"}, {31, "g"}}, "PG"), ""},
                });
}

TEST(RulesCornerKing, LanceBehindPawn) {
    const auto shape = [](std::initializer_list<test::placement> more) {
        std::vector<test::placement> pieces = {{59, "K"}, {11, "k"}, {22, "s"}, {23, "p"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, "L");
    };
    check_cases(plan_corner_lance_behind_pawn,
                {
                    {"above the silver on 28", shape({{28, "S"}}), "152 5 L* 27 23 0"},
                    {"the file empty to the edge", shape({}), "152 5 L* 29 23 0"},
                    // The bishop on 47 hits 29, which nothing of the side covers.
                    {"the last square held by the enemy", shape({{47, "b"}}), ""},
                    {"25 occupied", shape({{25, "P"}}), ""},
                });
}

// ---- Captures ----------------------------------------------------------------------------------

TEST(RulesCornerKing, KnightCapture) {
    // A tokin on 22 leaves 23 free of the enemy; 12, 21 and 22 are occupied.
    check_cases(
        plan_corner_king_knight_capture,
        {
            {"a knight far from the corner",
             sfen_of(
                 {{59, "K"}, {11, "k"}, {12, "l"}, {21, "g"}, {22, "+P"}, {75, "n"}, {76, "P"}}),
             "86 100 76 75 0 0"},
            {"the corner knight", sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {21, "n"}, {22, "+P"}}),
             "86 100 22 21 0 0"},
            {"23 held by the silver",
             sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {21, "g"}, {22, "s"}, {75, "n"}, {76, "P"}}),
             ""},
            {"12 empty",
             sfen_of({{59, "K"}, {11, "k"}, {21, "g"}, {22, "+P"}, {75, "n"}, {76, "P"}}), ""},
        });
}

TEST(RulesCornerKing, GoldCapture) {
    // The knight on 33 hits the empty 21, which the king and the gold on 31 hold.
    const auto shape = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {11, "k"}, {22, "s"}, {33, "N"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(
        plan_corner_king_gold_capture,
        {
            {"the rook takes the gold", shape({{31, "g"}, {81, "R"}}, ""), "85 100 81 31+ 0 0"},
            {"the rook takes a rook", shape({{31, "r"}, {81, "R"}}, ""), "85 100 81 31+ 0 0"},
            // The knight takes the gold on 41; the rook on 71 on the back rank lets the gold
            // drop on 21.
            {"41 and the gold drop", shape({{31, "g"}, {41, "g"}, {71, "R"}}, "GS"),
             "85 100 33 41+ 0 0, 85 100 G* 21 0 0"},
            {"41, no silver for the drop", shape({{31, "g"}, {41, "g"}, {71, "R"}}, "G"),
             "85 100 33 41+ 0 0"},
            {"a silver on 42", shape({{31, "g"}, {42, "s"}, {43, "P"}}, "G"), "85 100 43 42+ 0 0"},
            {"a silver on 42, no gold in hand", shape({{31, "g"}, {42, "s"}, {43, "P"}}, ""), ""},
            {"a gold on 42", shape({{31, "g"}, {42, "g"}, {43, "P"}}, ""), "85 100 43 42+ 0 0"},
            {"21 occupied", shape({{31, "g"}, {81, "R"}, {21, "n"}}, ""), ""},
            {"king on 12",
             sfen_of({{59, "K"}, {12, "k"}, {22, "s"}, {33, "N"}, {31, "g"}, {81, "R"}}), ""},
        });
}

// ---- Over the corpus and without kings ----------------------------------------------------------

const named_rule corner_king_rules[] = {
    {"plan_corner_hub(0)", corner_king_hub_full},
    {"plan_corner_hub(1)", corner_king_hub_quick},
    {"plan_corner_king_gold_capture", plan_corner_king_gold_capture},
};

TEST(RulesCornerKingCorpus, NoChangeOwnMovesAndMirror) {
    const std::set<int> reasons = check_corpus(corner_king_rules);
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Every rule on the shapes of the others: the plans legal, the position untouched, the turned
// board alike, and every reason code of the family fired.
TEST(RulesCornerKingCorpus, OverTheShapes) {
    const std::vector<std::string> shapes = {
        sfen_of({{59, "K"},
                 {11, "k"},
                 {22, "s"},
                 {23, "p"},
                 {31, "g"},
                 {39, "R"},
                 {65, "G"},
                 {15, "N"}},
                "BL"),
        sfen_of({{59, "K"},
                 {91, "k"},
                 {82, "s"},
                 {83, "p"},
                 {71, "g"},
                 {79, "R"},
                 {45, "G"},
                 {95, "N"}},
                "BL"),
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {32, "G"}}, "GS"),
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {31, "B"}}, "GS"),
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {31, "G"}}, "SGB"),
        sfen_of({{59, "K"}, {11, "k"}, {21, "n"}, {12, "l"}, {31, "s"}, {29, "R"}}, "GS"),
        sfen_of({{59, "K"}, {11, "k"}, {31, "g"}, {29, "R"}}, "PG"),
        sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {21, "g"}, {22, "+P"}, {75, "n"}, {76, "P"}}),
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {33, "N"}, {31, "g"}, {41, "g"}, {71, "R"}},
                "GS"),
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {31, "g"}, {39, "R"}, {65, "B"}}, "BP"),
    };
    EXPECT_EQ(check_positions(corner_king_rules, shapes),
              (std::set<int>{85, 86, 109, 113, 123, 151, 152, 189, 196, 197}));
}

TEST(RulesCornerKingCorpus, WithoutKings) {
    check_without_kings(corner_king_rules);
}

// The rows of the detector's orders run these rules: only their own codes are read, since the
// other families fill the same orders.
TEST(RulesCornerKing, RowsOfTheOrders) {
    const std::string gold =
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {33, "N"}, {31, "g"}, {81, "R"}});
    const std::string drop33 =
        sfen_of({{59, "K"}, {11, "k"}, {22, "s"}, {21, "n"}, {32, "G"}}, "GS");
    auto own_codes = [] {
        std::vector<int> codes;
        for (int i = 0; i < plan_list.count; ++i) {
            const int r = plan_list.entry[i].reason;
            if (r == 85 || r == 86 || r == 197) codes.push_back(r);
        }
        std::sort(codes.begin(), codes.end());
        std::string out;
        for (int r : codes) out += (out.empty() ? "" : " ") + std::to_string(r);
        return out;
    };
    ASSERT_TRUE(test::set_target_node(gold));
    plan_detect(sente, 0, 0);
    EXPECT_EQ(own_codes(), "85") << plans_text(false);
    ASSERT_TRUE(test::set_target_node(gold));
    plan_detect_mid(sente, 0);
    EXPECT_EQ(own_codes(), "85");
    // The answer mode leaves the gold capture out.
    ASSERT_TRUE(test::set_target_node(gold));
    plan_detect(sente, 0, 1);
    EXPECT_EQ(own_codes(), "");
    // The hub runs in the answer mode and in quick mode.
    ASSERT_TRUE(test::set_target_node(drop33));
    plan_detect(sente, 1, 1);
    EXPECT_EQ(own_codes(), "197") << plans_text(false);
}

}  // namespace
}  // namespace quendo
