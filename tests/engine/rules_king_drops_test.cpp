// The drops around the enemy king: each rule runs alone on small boards (the plans as "reason
// score from to extra_square extra_value", a drop written as the kind's letter and "*"), the
// same board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <string>

#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_drops.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// ---- Gold and rook drops beside the pieces in front of the king ---------------------------------

TEST(RulesKingDrops, DropBesideKingPiece) {
    // Fork: the pawn on 54 covers 53 in front of the king on 52; the silvers on 63 and 43 are
    // guarded by the king alone. The beside case: the pawn on 53 stands in front of the king,
    // the knight on 34 covers 42 beside the silver on 43. Each plan scores the silver's value
    // 18 plus 5.
    const std::string fork = sfen_of({{59, "K"}, {52, "k"}, {63, "s"}, {43, "s"}, {54, "P"}}, "GR");
    auto beside = [](const char* on43, const char* hand) {
        return sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {43, on43}, {34, "N"}}, hand);
    };
    check_cases(plan_drop_beside_king_piece,
                {
                    {"fork on 53, the file above first", fork,
                     "54 23 G* 53 63 0, 54 23 R* 53 63 0, 54 23 G* 53 43 0, 54 23 R* 53 43 0"},
                    {"beside the silver", beside("s", "GR"), "54 23 G* 42 43 0, 54 23 R* 42 43 0"},
                    {"a rook alone in hand", beside("s", "R"), "54 23 R* 42 43 0"},
                    {"an enemy gold diagonally in front", beside("g", "GR"), ""},
                    {"no gold or rook in hand", beside("s", "SB"), ""},
                    {"the beside square not covered",
                     sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {43, "s"}}, "G"), ""},
                });
}

// ---- The king on its second rank ---------------------------------------------------------------

TEST(RulesKingDrops, Rank2WallDrop) {
    // The knight on 51 behind the king on 52; the walls 42-41 and 62-61, the sente knight on 53
    // covering 41 and 61.
    auto wall = [](bool low, bool high, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {52, "k"}, {51, "n"}, {53, "N"}};
        if (low) pieces.insert(pieces.end(), {{42, "p"}, {41, "l"}});
        if (high) pieces.insert(pieces.end(), {{62, "p"}, {61, "l"}});
        return sfen_of(pieces, hand);
    };
    check_cases(plan_rank2_wall_drop,
                {
                    {"the lower wall", wall(true, false, "G"), "188 30 G* 31 0 0"},
                    {"the upper wall, gold and rook", wall(false, true, "GR"),
                     "188 30 G* 71 0 0, 188 30 R* 71 0 0"},
                    {"nothing behind the king",
                     sfen_of({{59, "K"}, {52, "k"}, {53, "N"}, {42, "p"}, {41, "l"}}, "G"), ""},
                    {"a silver in hand only", wall(true, true, "S"), ""},
                });
    // The order is fixed per colour: both look first at the board's lower files, so gote's
    // plans come in the other order on the board turned half round.
    EXPECT_EQ(run_rule(plan_rank2_wall_drop, wall(true, true, "G"), sente),
              "188 30 G* 31 0 0, 188 30 G* 71 0 0");
    EXPECT_EQ(run_rule(plan_rank2_wall_drop, test::mirror_sfen(wall(true, true, "G")), gote),
              "188 30 G* 71 0 0, 188 30 G* 31 0 0");
}

TEST(RulesKingDrops, Rank2SilverGoldDrop) {
    // With 53 held by the enemy pawn, the rooks on 68 and 48 cover 63 and 43.
    check_cases(plan_rank2_silver_gold_drop,
                {
                    {"in front of the king", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "SG"),
                     "154 50 S* 53 0 0, 154 50 G* 53 0 0"},
                    {"front occupied: the file above first",
                     sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {68, "R"}, {48, "R"}}, "SG"),
                     "154 50 S* 63 0 0, 154 50 G* 63 0 0, 154 50 S* 43 0 0, 154 50 G* 43 0 0"},
                    // The front square is empty but not covered: the two beside it are tried.
                    {"front not covered", sfen_of({{59, "K"}, {52, "k"}, {48, "R"}}, "G"),
                     "154 50 G* 43 0 0"},
                    {"the king on rank 3", sfen_of({{59, "K"}, {53, "k"}, {55, "P"}}, "SG"), ""},
                });
}

// ---- Drops behind the king ----------------------------------------------------------------------

TEST(RulesKingDrops, KingFrontDrop) {
    // The king on 53 with the enemy pawn on 54; the knight covers 52 behind the king. The gold
    // beside the king is guarded by the king alone and attacked by the rook; the plans score
    // its value, 20.
    auto upper = [](const char* hand) {
        return sfen_of({{59, "K"}, {53, "k"}, {54, "p"}, {63, "g"}, {69, "R"}, {44, "N"}}, hand);
    };
    check_cases(
        plan_king_front_drop,
        {
            {"gold beside on the file above", upper("G"), "45 20 G* 52 0 0"},
            {"gold then rook", upper("GR"), "45 20 G* 52 0 0, 45 20 R* 52 0 0"},
            {"a rook without a gold", upper("R"), ""},
            {"gold beside on the file below",
             sfen_of({{59, "K"}, {53, "k"}, {54, "p"}, {43, "g"}, {49, "R"}, {64, "N"}}, "G"),
             "45 20 G* 52 0 0"},
            {"the front square empty and not covered",
             sfen_of({{59, "K"}, {53, "k"}, {63, "g"}, {69, "R"}, {44, "N"}}, "G"), ""},
            {"the king on the edge file",
             sfen_of({{59, "K"}, {13, "k"}, {14, "p"}, {23, "g"}, {29, "R"}, {24, "N"}}, "G"), ""},
        });
    // The rook on 93 reaches 63 along the rank and leaves 64 empty and uncovered: only the
    // colour bit of 64 is read, which an empty square passes for sente and not for gote.
    const std::string open =
        sfen_of({{59, "K"}, {53, "k"}, {54, "p"}, {63, "g"}, {93, "R"}, {44, "N"}}, "G");
    EXPECT_EQ(run_rule(plan_king_front_drop, open, sente), "45 20 G* 52 0 0");
    EXPECT_EQ(run_rule(plan_king_front_drop, test::mirror_sfen(open), gote), "");
}

// ---- The king on its back rank: drops in front of the pawn beside it --------------------------

TEST(RulesKingDrops, KingSidePawnDrop) {
    // The king on 51 between the silver on 41 and the lance on 61; the silver on 53 two squares
    // in front of it, the gold on 63 behind the drop square 62.
    auto side = [](std::initializer_list<test::placement> more, const char* hand) {
        std::vector<test::placement> pieces = {{59, "K"}, {51, "k"}, {41, "s"},
                                               {61, "l"}, {53, "S"}, {63, "G"}};
        pieces.insert(pieces.end(), more);
        return sfen_of(pieces, hand);
    };
    check_cases(
        plan_king_side_pawn_drop,
        {
            {"pawn drop", side({}, "P"), "39 100 P* 62 0 0"},
            {"pawn, lance and rook", side({}, "PLR"),
             "39 100 P* 62 0 0, 39 100 L* 62 0 0, 39 100 R* 62 0 0"},
            {"lance and rook without a pawn", side({}, "LR"), ""},
            {"a pawn on the file", side({{67, "P"}}, "PL"), "39 100 L* 62 0 0"},
            {"a tokin on the file does not count", side({{67, "+P"}}, "P"), "39 100 P* 62 0 0"},
            {"the enemy holds a gold", side({}, "Pg"), ""},
            {"the square in front of the king taken", side({{52, "p"}}, "P"), ""},
            {"no piece behind the drop square",
             sfen_of({{59, "K"}, {51, "k"}, {41, "s"}, {61, "l"}, {53, "S"}}, "P"), ""},
        });
}

// ---- Knight checks beside the enemy king --------------------------------------------------------

TEST(RulesKingDrops, KnightCheckDrop) {
    // The dragon on 32 two files from the king on 52, the gold on 42 between them with the
    // pawn on 43 in front of it: a knight on 44 checks the king.
    auto knight = [](int dragon, const char* on43, const char* hand) {
        return sfen_of({{59, "K"}, {52, "k"}, {dragon, "+R"}, {42, "g"}, {43, on43}}, hand);
    };
    check_cases(plan_knight_check_drop,
                {
                    {"knight drop", knight(32, "p", "N"), "38 50 N* 44 0 0"},
                    {"a silver without a gold", knight(32, "p", "NS"), ""},
                    {"a silver and a gold", knight(32, "p", "NSG"), "38 50 N* 44 0 0"},
                    {"the dragon three files away", knight(22, "p", "N"), ""},
                    {"a silver in front of the gold", knight(32, "s", "N"), "38 50 N* 44 0 0"},
                    {"a gold in front of the gold", knight(32, "g", "N"), ""},
                    {"the side's own pawn in front", knight(32, "P", "N"), ""},
                    {"on the other side of the king",
                     sfen_of({{59, "K"}, {52, "k"}, {72, "+R"}, {62, "g"}, {63, "p"}}, "N"),
                     "38 50 N* 64 0 0"},
                });
}

// ---- In the detector's orders -------------------------------------------------------------------

TEST(RulesKingDrops, RowsOfTheOrders) {
    const std::initializer_list<int> codes = {54, 188, 154, 45, 39, 38};
    auto full = [](int quick) { return [quick](int side) { plan_detect(side, quick, 0); }; };
    // The wall drop and the knight check run only at full width.
    const std::string wall =
        sfen_of({{59, "K"}, {52, "k"}, {51, "n"}, {53, "N"}, {42, "p"}, {41, "l"}}, "G");
    EXPECT_EQ(detect_text(wall, sente, full(0), codes), "188 30 G* 31 0 0");
    EXPECT_EQ(detect_text(wall, sente, full(1), codes), "");
    const std::string knight =
        sfen_of({{59, "K"}, {52, "k"}, {32, "+R"}, {42, "g"}, {43, "p"}}, "N");
    EXPECT_EQ(detect_text(knight, sente, full(0), codes), "38 50 N* 44 0 0");
    EXPECT_EQ(detect_text(knight, sente, full(1), codes), "");
}

// ---- Over the corpus ---------------------------------------------------------------------------

// plan_rank2_wall_drop and plan_king_front_drop are compared too: the corpus runner sorts the
// plans, and no corpus position leaves the colour-bit test of an empty square deciding.
const std::vector<named_rule> king_drops_rules = {
    {"plan_drop_beside_king_piece", plan_drop_beside_king_piece},
    {"plan_rank2_wall_drop", plan_rank2_wall_drop},
    {"plan_rank2_silver_gold_drop", plan_rank2_silver_gold_drop},
    {"plan_king_front_drop", plan_king_front_drop},
    {"plan_king_side_pawn_drop", plan_king_side_pawn_drop},
    {"plan_knight_check_drop", plan_knight_check_drop},
};

TEST(RulesKingDropsCorpus, NoChangeOwnMovesAndMirror) {
    const std::set<int> reasons = check_positions(king_drops_rules, test::read_corpus());
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

TEST(RulesKingDropsCorpus, WithoutTheEnemyKing) {
    // Mate problems have no attacker king; every rule is keyed on the enemy king and adds
    // nothing without it.
    const std::string no_gote_king =
        sfen_of({{59, "K"}, {53, "p"}, {43, "s"}, {34, "N"}}, "GRSNPL");
    for (const named_rule& r : king_drops_rules) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(run_rule(r.rule, no_gote_king, sente), "");
        EXPECT_EQ(run_rule(r.rule, test::mirror_sfen(no_gote_king), gote), "");
    }
    check_positions(king_drops_rules, {no_gote_king, sfen_of({{52, "k"}, {54, "P"}}, "GRSN")});
}

}  // namespace
}  // namespace quendo
