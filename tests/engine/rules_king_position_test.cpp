// The king-position groups from the fourth on: each group's rule alone on small boards (the
// plans as "reason score from to extra_square extra_value", a drop written as the kind's letter
// and "*", a promotion as "+"), the same board turned half round for gote, the groups whose
// gote form is not the mirror pinned apart, and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_position.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// The groups read king_plan_context: the runner's plan_setup_side names the side, and the
// wrapper sets the king context from it before running the group.
template <void (*Rule)()>
void king_rule() {
    king_plan_setup(plan_context.side_colour);
    Rule();
}

void plan_king_fork_drops_all() {
    plan_king_fork_drops(0);
}
void plan_king_fork_drops_first() {
    plan_king_fork_drops(1);
}

// ---- Corner attack with gold and bishop ----------------------------------------------------

TEST(RulesKingPosition, CornerGoldBishop) {
    // Gote's king on 92 with its knight on 81 and lance on 91; nothing of gote's reaches 71
    // or 72.
    auto corner92 = [](std::initializer_list<test::placement> extra, const std::string& hands) {
        std::vector<test::placement> p = {{59, "K"}, {92, "k"}, {81, "n"}, {91, "l"}};
        p.insert(p.end(), extra.begin(), extra.end());
        return test::sfen_of(std::span<const test::placement>(p), hands);
    };
    check_cases(
        king_rule<plan_king_corner_gold_bishop>,
        {
            {"gold to 72 beside the bishop, then the gold drop",
             corner92({{71, "B"}, {63, "G"}}, "G"), "80 100 63 72 0 0, 80 100 G* 72 0 0"},
            {"a tokin goes too", corner92({{71, "B"}, {73, "+P"}}, ""), "80 100 73 72 0 0"},
            {"a silver does not: the drop alone", corner92({{71, "B"}, {63, "S"}}, "G"),
             "80 100 G* 72 0 0"},
            // One attacker each: not more often, so no move; as often, so the drop.
            {"72 defended once", corner92({{71, "B"}, {63, "G"}, {82, "g"}}, "G"),
             "80 100 G* 72 0 0"},
            {"no attacker of 72 on either side: the drop", corner92({{71, "B"}}, "G"),
             "80 100 G* 72 0 0"},
            // The gold on 72 attacks 71 and is listed before any bishop: the drop alone.
            {"gold on 72: the bishop drop", corner92({{72, "G"}, {53, "B"}}, "B"),
             "80 100 B* 71 0 0"},
            {"71 attacked by the enemy", corner92({{72, "G"}, {53, "B"}, {61, "g"}}, "B"), ""},
            {"the bishop branch keeps the gold branch out",
             corner92({{71, "B"}, {72, "G"}, {53, "B"}}, ""), ""},
            {"the knight not at home",
             sfen_of({{59, "K"}, {92, "k"}, {91, "l"}, {71, "B"}, {63, "G"}}, "G"), ""},
            {"the other corner",
             sfen_of({{59, "K"}, {12, "k"}, {21, "n"}, {11, "l"}, {31, "B"}, {43, "G"}}, "G"),
             "80 100 43 32 0 0, 80 100 G* 32 0 0"},
            {"no enemy king", sfen_of({{59, "K"}, {81, "n"}, {91, "l"}, {71, "B"}, {63, "G"}}, "G"),
             ""},
        });
}

// With the gold on 72 pinned against its king by the bishop on 61, the free map leaves its
// attack on 71 out and the bishop (or horse) on 53 is the first attacker. (Both bishops are
// on the board, so there is none to drop.)
TEST(RulesKingPosition, CornerGoldBishopMovesTheBishop) {
    auto pinned = [](const char* bishop) {
        return sfen_of(
            {{94, "K"}, {92, "k"}, {81, "n"}, {91, "l"}, {72, "G"}, {61, "b"}, {53, bishop}});
    };
    check_cases(
        king_rule<plan_king_corner_gold_bishop>,
        {
            {"the bishop promotes", pinned("B"), "80 100 53 71+ 0 0"},
            {"a horse goes plainly", pinned("+B"), "80 100 53 71 0 0"},
            {"the other corner",
             sfen_of({{14, "K"}, {12, "k"}, {21, "n"}, {11, "l"}, {32, "G"}, {41, "b"}, {53, "B"}},
                     ""),
             "80 100 53 31+ 0 0"},
        });
}

// ---- Corner attack with silver and horse ---------------------------------------------------

std::string corner_with_pawns(int king, std::initializer_list<test::placement> extra,
                              const std::string& hands) {
    std::vector<test::placement> p = {{59, "K"}, {king, "k"}};
    const bool far = king == 92;
    for (test::placement home : std::initializer_list<test::placement>{{far ? 81 : 21, "n"},
                                                                       {far ? 91 : 11, "l"},
                                                                       {far ? 93 : 13, "p"},
                                                                       {far ? 83 : 23, "p"}})
        p.push_back(home);
    p.insert(p.end(), extra.begin(), extra.end());
    return test::sfen_of(std::span<const test::placement>(p), hands);
}

TEST(RulesKingPosition, CornerSilverHorse) {
    check_cases(
        king_rule<plan_king_corner_silver_horse>,
        {
            {"a bishop to 72 beside the silver promotes",
             corner_with_pawns(92, {{71, "S"}, {54, "B"}}, ""), "81 100 54 72+ 0 0"},
            {"a rook promotes", corner_with_pawns(92, {{71, "S"}, {77, "R"}}, ""),
             "81 100 77 72+ 0 0"},
            {"a horse goes plainly", corner_with_pawns(92, {{71, "S"}, {54, "+B"}}, ""),
             "81 100 54 72 0 0"},
            {"a gold does not go", corner_with_pawns(92, {{71, "S"}, {63, "G"}}, ""), ""},
            {"the pawn on 83 missing",
             sfen_of({{59, "K"}, {92, "k"}, {81, "n"}, {91, "l"}, {93, "p"}, {71, "S"}, {54, "B"}}),
             ""},
            {"72 guarded as often", corner_with_pawns(92, {{71, "S"}, {54, "B"}, {61, "g"}}, ""),
             ""},
            {"the horse's own attack on 71 is no silver move",
             corner_with_pawns(92, {{72, "+B"}}, ""), ""},
            {"71 attacked by the enemy",
             corner_with_pawns(92, {{72, "+B"}, {62, "S"}, {61, "g"}}, "S"), ""},
        });
}

// The silver beside the horse: its reasons are not the mirror of each other. Sente's drop
// beside the king on 12 has 80 (the move keeps 81); gote's move and drop beside the king on 18
// (sente's 92 turned round) have 80, its drop beside the king on 98 keeps 81. The horse on 72
// reaches 71 too, but the silver is listed first.
TEST(RulesKingPosition, CornerSilverHorseGoteReasons) {
    const auto rule = king_rule<plan_king_corner_silver_horse>;
    const std::string far = corner_with_pawns(92, {{72, "+B"}, {62, "S"}}, "S");
    const std::string near = corner_with_pawns(12, {{32, "+B"}, {42, "S"}}, "S");
    EXPECT_EQ(run_rule(rule, far, sente), "81 100 62 71 0 0, 81 100 S* 71 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(far), gote), "80 100 62 71 0 0, 80 100 S* 71 0 0");
    EXPECT_EQ(run_rule(rule, near, sente), "81 100 42 31 0 0, 80 100 S* 31 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(near), gote), "81 100 42 31 0 0, 81 100 S* 31 0 0");
}

// ---- Rook confined to its file -------------------------------------------------------------

TEST(RulesKingPosition, ConfinedRook) {
    // Gote's rook on 21 between its lance on 11 and knight on 31: it can only come down the
    // file. The tokin on 23 attacks 22 once, as the rook defends it.
    const std::string shut =
        sfen_of({{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}, {31, "n"}, {23, "+P"}}, "PL");
    check_cases(
        king_rule<plan_king_confined_rook>,
        {
            {"pawn drop behind the rook on rank 2", shut, "35 37 P* 22 0 0"},
            {"a pawn on the file: the lance drop",
             sfen_of({{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}, {31, "n"}, {23, "+P"}, {27, "P"}},
                     "PL"),
             "35 29 L* 22 0 0"},
            {"no lance either",
             sfen_of({{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}, {31, "n"}, {23, "+P"}, {27, "P"}},
                     "P"),
             ""},
            {"the rook free along its rank",
             sfen_of({{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}, {23, "+P"}}, "PL"), ""},
            // Two defenders of 24 against the pawn's one: the pawn as first attacker carries it.
            // Off rank 2 the lance is dropped though a pawn is in hand.
            {"rook on rank 3: lance drop by the pawn's attack",
             sfen_of({{59, "K"}, {51, "k"}, {23, "r"}, {22, "s"}, {13, "g"}, {33, "g"}, {25, "P"}},
                     "PL"),
             "35 29 L* 24 0 0"},
            {"the same with a gold as the attacker",
             sfen_of({{59, "K"}, {51, "k"}, {23, "r"}, {22, "s"}, {13, "g"}, {33, "g"}, {35, "G"}},
                     "PL"),
             ""},
            // The rook has no move at all; the lance and the gold attack the pawn in front of it.
            {"the lance takes the piece behind the rook",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {21, "r"},
                      {11, "l"},
                      {31, "n"},
                      {22, "p"},
                      {25, "L"},
                      {33, "G"}}),
             "18 29 25 22 0 0"},
            {"a dragon is worth more",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {21, "+r"},
                      {11, "l"},
                      {31, "n"},
                      {12, "p"},
                      {32, "p"},
                      {23, "+P"}},
                     "PL"),
             "35 47 P* 22 0 0"},
        });
}

// ---- Fork drops -------------------------------------------------------------------------------

// king_fork_value of a drop of the kind on the square (written for sente), for sente and on
// the mirrored board for gote, with the two target squares read back for sente; both sides
// must agree.
struct fork_answer {
    int value = 0, best = 0, second = 0;
    bool operator==(const fork_answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const fork_answer& f) {
    return os << f.value << " " << f.best << " " << f.second;
}
fork_answer fork_of(const std::string& sfen, int kind, int square, int stage = 0) {
    fork_answer out[2];
    for (int side : {sente, gote}) {
        const bool turned = side == gote;
        EXPECT_TRUE(test::set_target_node(turned ? test::mirror_sfen(sfen) : sfen,
                                          test::node_setup{stage, 0, 0}));
        best_gain = own_best_gain = opp_best_gain = 0;
        king_plan_setup(side);
        const test::state_snapshot before = test::state_snapshot::take();
        const int slot = hand_slot(side_index(side), kind);
        out[turned].value = king_fork_value(slot, view_square(square, turned), 0);
        EXPECT_TRUE(before == test::state_snapshot::take());
        out[turned].best = view_square(king_plan_context.fork_best_sq, turned);
        out[turned].second = view_square(king_plan_context.fork_second_sq, turned);
    }
    EXPECT_EQ(out[0], out[1]) << "gote differs";
    return out[0];
}

TEST(RulesKingPosition, KingForkValue) {
    // Values of set 0: knight 14 (promoted 16), silver 18, gold 20, rook 39 (dragon 49),
    // king 200.
    // The knight on 63 hits the king on 51 (the rook defends it: 2 + 200 - 14) and the rook on
    // 71 (2 + 39, both promoting on rank 1): the second best, 41.
    const std::string king_and_rook = sfen_of({{99, "K"}, {51, "k"}, {71, "r"}}, "N");
    EXPECT_EQ(fork_of(king_and_rook, kind_knight, 63), (fork_answer{41, 51, 71}));
    // The same targets in stage 2 past ply 4 would lose the promotion; at ply 0 they keep it.
    EXPECT_EQ(fork_of(king_and_rook, kind_knight, 63, 2), (fork_answer{41, 51, 71}));
    // One target only: the empty square 31 is worth its promotion gain, 2.
    EXPECT_EQ(fork_of(king_and_rook, kind_knight, 43).value, 2);
    // Two golds are no serious fork.
    EXPECT_EQ(
        fork_of(sfen_of({{99, "K"}, {11, "k"}, {51, "g"}, {71, "g"}}, "N"), kind_knight, 63).value,
        0);
    // The silver on 74 can take the knight: at most silver minus knight, 18 - 14.
    EXPECT_EQ(
        fork_of(sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {74, "s"}}, "N"), kind_knight, 63).value,
        4);
    // The rook on 55 between the king on 51 (10 + 200) and the gold on 58 (20); the empty 53
    // ahead on the king's line only replaces the best. With a lance in gote's hand and 52
    // covered by the king, the lance drop saves the king's side: 0.
    EXPECT_EQ(fork_of(sfen_of({{99, "K"}, {51, "k"}, {58, "g"}}, "R"), kind_rook, 55),
              (fork_answer{20, 51, 58}));
    EXPECT_EQ(fork_of(sfen_of({{99, "K"}, {51, "k"}, {58, "g"}}, "Rl"), kind_rook, 55).value, 0);
}

TEST(RulesKingPosition, ForkDrops) {
    // Knight forks of the king and a rook on 43 and 63; every other knight drop hits one piece.
    const std::string two = sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {31, "r"}}, "N");
    check_cases(
        king_rule<plan_king_fork_drops_all>,
        {
            {"both forks", two, "3 41 N* 43 51 0, 3 41 N* 63 51 0"},
            // No promotion gains in stage 3: the rook's 39 is the second best, above 17.
            {"stage 3", two, "3 39 N* 43 51 0, 3 39 N* 63 51 0", node{3}},
            // 63 is guarded by the silver: the fork there is worth 4.
            {"a guarded square", sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {74, "s"}}, "N"), ""},
            {"pawns and lances only", sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {31, "r"}}, "PL"),
             ""},
        });
    check_cases(king_rule<plan_king_fork_drops_first>, {{"first only", two, "3 41 N* 43 51 0"}});
}

// ---- Silver beside the enemy king ------------------------------------------------------------

TEST(RulesKingPosition, SilverBesideKing) {
    // Gote's king on 22 with its knight on 21 beyond it; the dragon on 41 backs 31.
    check_cases(
        king_rule<plan_king_silver_beside>,
        {
            {"silver beside the king", sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {41, "+R"}}, "SG"),
             "40 40 S* 32 0 0"},
            {"a lance beyond, a horse over",
             sfen_of({{59, "K"}, {22, "k"}, {21, "l"}, {41, "+B"}}, "SG"), "40 40 S* 32 0 0"},
            {"no gold in hand", sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {41, "+R"}}, "S"), ""},
            {"a silver beyond", sfen_of({{59, "K"}, {22, "k"}, {21, "s"}, {41, "+R"}}, "SG"), ""},
            {"a rook over", sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {41, "R"}}, "SG"), ""},
            {"the square beside guarded twice",
             sfen_of({{59, "K"}, {22, "k"}, {21, "n"}, {41, "+R"}, {33, "g"}}, "SG"), ""},
            {"the king elsewhere", sfen_of({{59, "K"}, {32, "k"}, {31, "n"}, {51, "+R"}}, "SG"),
             ""},
        });
}

// The squares of the enemy king are not the mirror of each other: sente looks at 22 and 88,
// gote at 88 and 28.
TEST(RulesKingPosition, SilverBesideKingSquaresBySide) {
    const auto rule = king_rule<plan_king_silver_beside>;
    // Gote's king on 88 with its knight on 87; sente's horse on 67 backs 77.
    const std::string at88 = sfen_of({{59, "K"}, {88, "k"}, {87, "n"}, {67, "+B"}}, "SG");
    EXPECT_EQ(run_rule(rule, at88, sente), "40 40 S* 78 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(at88), gote), "");
    // Sente's king on 28 with its knight on 29: gote drops beside it on 38 (read back turned
    // round, 72); the mirror (gote's king on 82) gives sente nothing.
    const std::string at28 = sfen_of({{28, "K"}, {51, "k"}, {29, "N"}, {49, "+r"}}, "sg");
    EXPECT_EQ(run_rule(rule, at28, gote), "40 40 S* 72 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(at28), sente), "");
}

// ---- Capture beside the enemy king ------------------------------------------------------------

TEST(RulesKingPosition, SideCapture) {
    // Gote's king on 22 beside its gold on 31, which only the king guards; sente's silver on
    // 43 attacks 32 and the rook on 39 the gold.
    const std::string base = sfen_of({{59, "K"}, {22, "k"}, {31, "g"}, {43, "S"}, {39, "R"}});
    check_cases(
        king_rule<plan_king_side_capture_group>,
        {
            {"the rook takes the gold", base, "33 50 39 31+ 0 0"},
            {"the gold guarded by another piece",
             sfen_of({{59, "K"}, {22, "k"}, {31, "g"}, {41, "g"}, {43, "S"}, {39, "R"}}), ""},
            {"no enemy king", sfen_of({{59, "K"}, {31, "g"}, {43, "S"}, {39, "R"}}), ""},
        });
    // The detection in progress keeps its own context.
    ASSERT_TRUE(test::set_target_node(base));
    plan_setup_side(gote);
    const plan_context_t before = plan_context;
    king_plan_setup(sente);
    plan_king_side_capture_group();
    EXPECT_EQ(plan_list.count, 1);
    EXPECT_EQ(plan_context.side_colour, before.side_colour);
    EXPECT_EQ(plan_context.enemy_king_sq, before.enemy_king_sq);
}

// ---- Back-rank drops -------------------------------------------------------------------------

TEST(RulesKingPosition, BackrankDrops) {
    const node endgame{2};
    // Gote's king on 51: the drops go to 53, or beside it when 53 is guarded.
    check_cases(
        king_rule<plan_king_backrank_drops>,
        {
            {"gold and bishop on 53", sfen_of({{59, "K"}, {51, "k"}}, "GB"),
             "36 30 G* 53 0 0, 36 30 B* 53 0 0", endgame},
            {"silver and gold on 53", sfen_of({{59, "K"}, {51, "k"}}, "SG"),
             "36 30 S* 53 0 0, 36 30 G* 53 0 0", endgame},
            {"two silvers", sfen_of({{59, "K"}, {51, "k"}}, "2S"), "36 30 S* 53 0 0", endgame},
            {"a gold alone", sfen_of({{59, "K"}, {51, "k"}}, "GP"), "", endgame},
            {"a silver and a bishop", sfen_of({{59, "K"}, {51, "k"}}, "SB"), "", endgame},
            // The gold on 62 guards 53 and 63: only 43 is left, the silver before the gold.
            {"53 guarded: beside it", sfen_of({{59, "K"}, {51, "k"}, {62, "g"}}, "SGB"),
             "36 30 S* 43 0 0, 36 30 B* 43 0 0", endgame},
            {"no silver: the gold", sfen_of({{59, "K"}, {51, "k"}, {62, "g"}}, "GB"),
             "36 30 G* 43 0 0, 36 30 B* 43 0 0", endgame},
            {"both sides open", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}}, "GB"),
             "36 30 G* 63 0 0, 36 30 B* 63 0 0, 36 30 G* 43 0 0, 36 30 B* 43 0 0", endgame},
            {"before the endgame", sfen_of({{59, "K"}, {51, "k"}}, "GB"), "", node{1}},
            {"the king on its second rank", sfen_of({{59, "K"}, {52, "k"}}, "GB"), "", endgame},
        });
}

}  // namespace
}  // namespace quendo
