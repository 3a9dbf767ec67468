// The fixed castle-shape rules: each rule runs alone on small boards (the plans as "reason
// score from to extra_square extra_value", a drop written as the kind's letter and "*", a
// promotion as "+"), the same board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <string>

#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_castle_shapes.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// ---- The king on 82 behind a silver on 72 -------------------------------------------------------

TEST(RulesCastleShapes, RookSilverBreak) {
    // The gold on 71 is held by the king alone; the pawn on 62 is watched by the gold only; the
    // bishop on 26 backs the pawn along the diagonal that runs up to 62.
    auto shape = [](const char* rook, const char* bishop_square_piece, int bishop_square) {
        return sfen_of({{59, "K"},
                        {82, "k"},
                        {72, "s"},
                        {71, "g"},
                        {62, "P"},
                        {31, rook},
                        {bishop_square, bishop_square_piece}});
    };
    check_cases(
        plan_castle82_rook_silver_break,
        {
            {"rook takes the gold, promoting", shape("R", "B", 26), "178 50 31 71+ 0 0"},
            {"a dragon takes without the bit", shape("+R", "B", 26), "178 50 31 71 0 0"},
            {"a horse backs the pawn", shape("R", "+B", 26), "178 50 31 71+ 0 0"},
            // From 95 the step to 62 runs the other way along the diagonal.
            {"the bishop on the other diagonal", shape("R", "B", 95), ""},
            {"the gold held twice",
             sfen_of({{59, "K"},
                      {82, "k"},
                      {72, "s"},
                      {71, "g"},
                      {81, "g"},
                      {62, "P"},
                      {31, "R"},
                      {26, "B"}}),
             ""},
            {"a lance in front of the silver",
             sfen_of({{59, "K"}, {82, "k"}, {72, "s"}, {71, "g"}, {62, "L"}, {31, "R"}, {26, "B"}}),
             "178 50 31 71+ 0 0"},
            {"the king elsewhere",
             sfen_of({{59, "K"}, {83, "k"}, {72, "s"}, {71, "g"}, {62, "P"}, {31, "R"}, {26, "B"}}),
             ""},
        });
}

TEST(RulesCastleShapes, BishopTakes52) {
    // The rook on 11 sees the piece beside the corner along the first rank; the bishop on 96
    // reaches 52 over 85, 74 and 63.
    auto shape = [](int king, int silver, int side_square, const char* side_piece,
                    const char* attacker, const char* hand, int rook = 11) {
        return sfen_of({{59, "K"},
                        {king, "k"},
                        {silver, "s"},
                        {side_square, side_piece},
                        {rook, "R"},
                        {52, "p"},
                        {96, attacker}},
                       hand);
    };
    check_cases(
        plan_bishop_takes_52,
        {
            {"bishop takes promoting", shape(82, 72, 61, "g", "B", "B"), "205 100 96 52+ 0 0"},
            {"a horse takes", shape(82, 72, 61, "g", "+B", "S"), "205 100 96 52 0 0"},
            {"a silver beside the corner", shape(82, 72, 61, "s", "B", "B"), "205 100 96 52+ 0 0"},
            {"the king on 22", shape(22, 32, 41, "g", "B", "S", 91), "205 100 96 52+ 0 0"},
            {"nothing in hand", shape(82, 72, 61, "g", "B", ""), ""},
            {"a rook is the attacker", shape(82, 72, 61, "g", "R", "B"), ""},
            // The gold on 81 is a second enemy guard of 71: too many for a silver on 61.
            {"the corner watched twice beside a silver",
             sfen_of({{59, "K"},
                      {82, "k"},
                      {72, "s"},
                      {61, "s"},
                      {81, "g"},
                      {11, "R"},
                      {52, "p"},
                      {96, "B"}},
                     "B"),
             ""},
            {"the corner not empty",
             sfen_of({{59, "K"},
                      {82, "k"},
                      {72, "s"},
                      {71, "l"},
                      {61, "g"},
                      {11, "R"},
                      {52, "p"},
                      {96, "B"}},
                     "B"),
             ""},
        });
}

// ---- The king in the 99 corner --------------------------------------------------------------

TEST(RulesCastleShapes, Corner99EdgePromoteIsGotesOnly) {
    // Gote's tokin on 87 stands beside 97; the pawn on 96 steps there and promotes. The silver
    // on 89 adds a second guard of 98 and 88, which the rule allows. A gote run reads its
    // squares turned half round: 96 to 97 reads 14 to 13.
    auto corner = [](const char* on87, const char* on89) {
        return sfen_of({{99, "K"}, {11, "k"}, {87, on87}, {96, "p"}, {89, on89}}, "s");
    };
    const struct {
        const char* what;
        std::string sfen;
        node n;
        const char* expected;
    } cases[] = {
        {"pawn promotes on 97", corner("+p", "S"), {}, "73 100 14 13+ 0 0"},
        {"ply 4", corner("+p", "S"), {0, 4}, "73 100 14 13+ 0 0"},
        {"past ply 4", corner("+p", "S"), {0, 5}, ""},
        {"a sente gold on 89", corner("+p", "G"), {}, ""},
        {"an unpromoted pawn on 87", corner("p", "S"), {}, ""},
        {"nothing in hand", sfen_of({{99, "K"}, {11, "k"}, {87, "+p"}, {96, "p"}}), {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_rule(plan_corner99_edge_promote, c.sfen, gote, c.n), c.expected);
    }
    // The board turned half round gives sente nothing.
    EXPECT_EQ(run_rule(plan_corner99_edge_promote, test::mirror_sfen(corner("+p", "S")), sente),
              "");
}

// ---- Gold drops and moves beside the silver on 72 ----------------------------------------------

TEST(RulesCastleShapes, GoldDrop62) {
    check_cases(plan_gold_drop_62,
                {
                    {"gold drop beside the silver",
                     sfen_of({{59, "K"}, {82, "k"}, {72, "s"}}, "GS"), "192 20 G* 62 0 0"},
                    {"the king on 22", sfen_of({{59, "K"}, {22, "k"}, {32, "s"}}, "GB"),
                     "192 20 G* 42 0 0"},
                    {"a gold alone in hand", sfen_of({{59, "K"}, {82, "k"}, {72, "s"}}, "G"), ""},
                    // The gold on 81 watches 71 beside the king.
                    {"the corner watched twice",
                     sfen_of({{59, "K"}, {82, "k"}, {72, "s"}, {81, "g"}}, "GS"), ""},
                    {"62 watched", sfen_of({{59, "K"}, {82, "k"}, {72, "s"}, {61, "g"}}, "GS"), ""},
                });
}

TEST(RulesCastleShapes, Occupy42) {
    // Attackers of 42: the pawn on 43, the silver on 53, the gold on 52 and the bishop on 15;
    // the plans follow the order of the attacker list.
    check_cases(
        plan_occupy_42,
        {
            {"pawn and silver promote, gold plain, bishop stays",
             sfen_of({{59, "K"}, {22, "k"}, {43, "P"}, {53, "S"}, {52, "G"}, {15, "B"}}),
             "168 30 43 42+ 0 0, 168 30 53 42+ 0 0, 168 30 52 42 0 0"},
            {"a tokin moves without the bit",
             sfen_of({{59, "K"}, {22, "k"}, {52, "+P"}, {15, "B"}}), "168 30 52 42 0 0"},
            {"the king on 82", sfen_of({{59, "K"}, {82, "k"}, {63, "P"}}), "168 30 63 62+ 0 0"},
            {"42 watched", sfen_of({{59, "K"}, {22, "k"}, {43, "P"}, {41, "g"}}), ""},
            {"42 occupied", sfen_of({{59, "K"}, {22, "k"}, {42, "p"}, {53, "S"}}), ""},
            {"the king elsewhere", sfen_of({{59, "K"}, {32, "k"}, {43, "P"}}), ""},
        });
}

TEST(RulesCastleShapes, GoldDrop72) {
    // The enemy's edge stands whole (knight 81, lance 91, pawns 93 and 83); the rook on 79
    // reaches 72 up the file.
    auto edge = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {82, "k"}, {81, "n"}, {91, "l"},
                                               {93, "p"}, {83, "p"}, {79, "R"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(
        plan_gold_drop_72,
        {
            {"a bishop in hand", edge({}, "GB"), "80 100 G* 72 0 0"},
            {"a bishop on the board sees 71", edge({{35, "B"}}, "G"), "80 100 G* 72 0 0"},
            {"no bishop", edge({}, "G"), ""},
            {"the knight gone from 81",
             sfen_of({{59, "K"}, {82, "k"}, {91, "l"}, {93, "p"}, {83, "p"}, {79, "R"}}, "GB"), ""},
            {"the king on 22",
             sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {11, "l"}, {13, "p"}, {23, "p"}, {39, "R"}},
                     "GB"),
             "80 100 G* 32 0 0"},
        });
}

// ---- The edge pawns on file 2 ------------------------------------------------------------------

TEST(RulesCastleShapes, EdgePawn25) {
    auto push = [](const char* behind, int square) {
        return sfen_of({{59, "K"}, {51, "k"}, {35, "S"}, {23, "p"}, {25, "P"}, {square, behind}});
    };
    check_cases(
        plan_edge_pawn_25,
        {
            {"rook behind the pawn", push("R", 28), "42 20 25 24 0 0"},
            {"lance behind the pawn", push("L", 27), "42 20 25 24 0 0"},
            {"a dragon does not count", push("+R", 28), ""},
            // The silver and the rook both reach 24; only the rook sees 23 through it.
            {"pawn drop on 24",
             sfen_of({{59, "K"}, {51, "k"}, {35, "S"}, {23, "p"}, {28, "R"}}, "P"),
             "42 20 P* 24 0 0"},
            {"a pawn already on the file",
             sfen_of({{59, "K"}, {51, "k"}, {35, "S"}, {23, "p"}, {28, "R"}, {29, "P"}}, "P"), ""},
            {"no silver or gold on 35 or 15",
             sfen_of({{59, "K"}, {51, "k"}, {23, "p"}, {28, "R"}}, "P"), ""},
            {"a gold on 15", sfen_of({{59, "K"}, {51, "k"}, {15, "G"}, {23, "p"}, {28, "R"}}, "P"),
             "42 20 P* 24 0 0"},
            {"the enemy pawn defended twice",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {35, "S"},
                      {23, "p"},
                      {22, "g"},
                      {33, "s"},
                      {25, "P"},
                      {28, "R"}}),
             ""},
        });
}

// ---- In the detector's orders -------------------------------------------------------------------

TEST(RulesCastleShapes, RowsOfTheOrders) {
    const std::initializer_list<int> codes = {178, 205, 73, 192, 168, 80, 42};
    auto full = [](int quick, int answer_mode) {
        return [quick, answer_mode](int side) { plan_detect(side, quick, answer_mode); };
    };
    const std::string castle82 =
        sfen_of({{59, "K"}, {82, "k"}, {72, "s"}, {71, "g"}, {62, "P"}, {31, "R"}, {26, "B"}});
    EXPECT_EQ(detect_text(castle82, sente, full(0, 0), codes), "178 50 31 71+ 0 0");
    EXPECT_EQ(detect_text(
                  castle82, sente, [](int side) { plan_detect_mid(side, 0); }, codes),
              "178 50 31 71+ 0 0");
    // The edge shape runs only for the side's own plans at full width.
    const std::string edge = sfen_of(
        {{59, "K"}, {82, "k"}, {81, "n"}, {91, "l"}, {93, "p"}, {83, "p"}, {79, "R"}}, "GB");
    EXPECT_EQ(detect_text(edge, sente, full(0, 0), codes), "80 100 G* 72 0 0");
    EXPECT_EQ(detect_text(edge, sente, full(1, 0), codes), "");
    EXPECT_EQ(detect_text(edge, sente, full(0, 1), codes), "");
    const std::string corner =
        sfen_of({{99, "K"}, {11, "k"}, {87, "+p"}, {96, "p"}, {89, "S"}}, "s");
    EXPECT_EQ(detect_text(corner, gote, full(1, 0), codes), "73 100 14 13+ 0 0");
    EXPECT_EQ(detect_text(corner, gote, full(0, 1), codes), "");
    const std::string pawn25 =
        sfen_of({{59, "K"}, {51, "k"}, {35, "S"}, {23, "p"}, {25, "P"}, {28, "R"}});
    EXPECT_EQ(detect_text(pawn25, sente, full(0, 1), codes), "42 20 25 24 0 0");
    EXPECT_EQ(detect_text(pawn25, sente, full(1, 0), codes), "");
}

// ---- Over the corpus ---------------------------------------------------------------------------

// plan_corner99_edge_promote stays out: gote has it and sente has not.
const std::vector<named_rule> castle_shapes_rules = {
    {"plan_castle82_rook_silver_break", plan_castle82_rook_silver_break},
    {"plan_bishop_takes_52", plan_bishop_takes_52},
    {"plan_gold_drop_62", plan_gold_drop_62},
    {"plan_occupy_42", plan_occupy_42},
    {"plan_gold_drop_72", plan_gold_drop_72},
    {"plan_edge_pawn_25", plan_edge_pawn_25},
};

TEST(RulesCastleShapesCorpus, NoChangeOwnMovesAndMirror) {
    const std::set<int> reasons = check_positions(castle_shapes_rules, test::read_corpus());
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

TEST(RulesCastleShapesCorpus, WithoutAKing) {
    // Mate problems have no attacker king; edited positions may lack either.
    const std::vector<std::string> positions = {
        sfen_of({{82, "k"}, {72, "s"}, {71, "g"}, {62, "P"}, {31, "R"}, {26, "B"}}, "GSBP"),
        sfen_of({{59, "K"}, {35, "S"}, {23, "p"}, {25, "P"}, {28, "R"}}, "G"),
    };
    check_positions(castle_shapes_rules, positions);
    for (const std::string& sfen : positions)
        EXPECT_EQ(run_rule(plan_corner99_edge_promote, sfen, gote), "");
}

}  // namespace
}  // namespace quendo
