// The king-position groups from the fourth on: each group's rule alone on small boards (the
// plans as "reason score from to extra_square extra_value", a drop written as the kind's letter
// and "*", a promotion as "+"), the same board turned half round for gote, the groups whose
// gote form is not the mirror pinned apart, and over the corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_position.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "support/paths.h"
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

// ---- Traps for bishops and rooks ----------------------------------------------------------------

// The trap group with empty capture lists (a test that wants entries writes them after).
void trap_with_empty_lists() {
    capture_list[0].count = capture_list[1].count = 0;
    king_rule<plan_king_trap_major>();
}

TEST(RulesKingPosition, TrapMajor) {
    // Gote's rook on 21 between its lance on 11 and knight on 31; sente's silver on 33 covers
    // 22.
    auto rook21 = [](std::initializer_list<test::placement> extra, const std::string& hands) {
        std::vector<test::placement> p = {{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}};
        p.insert(p.end(), extra.begin(), extra.end());
        return test::sfen_of(std::span<const test::placement>(p), hands);
    };
    check_cases(
        trap_with_empty_lists,
        {
            // The rook's only move takes the guarded pawn: no escape, the rook's value.
            {"pawn drop in front, no escape", rook21({{31, "n"}, {33, "S"}}, "P"),
             "20 39 P* 22 21 0"},
            // Unguarded, the pawn is an escape worth less than itself.
            {"the pawn hangs", rook21({{31, "n"}}, "P"), ""},
            // With 31 open the rook escapes there and stops guarding 22, where the silver then
            // promotes: 1, the threat square 22 as the extra value.
            {"one escape: its threat value", rook21({{41, "g"}, {33, "S"}}, "P"),
             "20 1 P* 22 21 22"},
            {"below 3 in stage 3", rook21({{41, "g"}, {33, "S"}}, "P"), "", node{3}},
            // The lance on 24 covers 23 and 22 in front of it; dropped on 23 it would hang.
            {"lance drops", rook21({{31, "n"}, {33, "S"}}, "L"),
             "20 39 L* 22 21 0, 20 39 L* 24 21 0"},
            // The silver steps in front, backed by the bishop on 66 once it has left 33.
            {"silver to 22, either way", rook21({{31, "n"}, {33, "S"}, {66, "B"}}, ""),
             "20 39 33 22+ 21 0, 20 39 33 22 21 0"},
            {"the bishop's line cut", rook21({{31, "n"}, {33, "S"}, {66, "B"}, {55, "g"}}, ""), ""},
            // The bishop on 13 has no move at all between its pawns on 22 and 24.
            {"a bishop with no move",
             sfen_of({{59, "K"}, {51, "k"}, {13, "b"}, {22, "p"}, {24, "p"}, {33, "S"}}, "P"),
             "20 32 P* 14 13 0"},
        });
}

// The two capture lists, each read below its own count: an enemy major the side can already
// win is left alone, and so is a bishop that attacks a rook or dragon in the opponent's list.
TEST(RulesKingPosition, TrapMajorCaptureLists) {
    const std::string rook =
        sfen_of({{59, "K"}, {51, "k"}, {21, "r"}, {11, "l"}, {31, "n"}, {33, "S"}}, "P");
    const std::string bishop =
        sfen_of({{59, "K"}, {51, "k"}, {13, "b"}, {22, "p"}, {24, "p"}, {33, "S"}, {88, "R"}}, "P");
    struct lists {
        int own_count, own_attacker, own_target;
        int opp_count, opp_attacker, opp_target;
    };
    const struct {
        const char* what;
        const std::string& sfen;
        lists l;
        int plans;
    } cases[] = {
        {"the rook a target of the side's list", rook, {1, 33, 21, 0, 0, 0}, 0},
        {"a stale entry past the side's count", rook, {0, 33, 21, 0, 0, 0}, 1},
        {"the bishop attacks the rook on 88", bishop, {0, 0, 0, 1, 13, 88}, 0},
        // The side's own list has an entry, the opponent's none: the opponent's stale entry
        // past its own count is not read.
        {"the opponent's list read by its own count", bishop, {1, 33, 22, 0, 13, 88}, 2},
        {"the bishop attacks a silver", bishop, {0, 0, 0, 1, 13, 33}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int side : {sente, gote}) {
            const bool turned = side == gote;
            auto sq = [turned](int s) { return view_square(s, turned); };
            ASSERT_TRUE(test::set_target_node(turned ? test::mirror_sfen(c.sfen) : c.sfen));
            best_gain = 0;
            capture_list[0].count = static_cast<std::uint8_t>(c.l.own_count);
            capture_list[0].entry[0] = {static_cast<std::uint8_t>(sq(c.l.own_attacker)),
                                        static_cast<std::uint8_t>(sq(c.l.own_target)), 10, 10};
            capture_list[1].count = static_cast<std::uint8_t>(c.l.opp_count);
            capture_list[1].entry[0] = {static_cast<std::uint8_t>(sq(c.l.opp_attacker)),
                                        static_cast<std::uint8_t>(sq(c.l.opp_target)), 10, 10};
            plan_setup_side(side);
            king_plan_setup(side);
            plan_king_trap_major();
            EXPECT_EQ(plan_list.count, c.plans)
                << (turned ? "gote" : "sente") << test::plan_rule_cases::plans_text(turned);
        }
    }
    capture_list[0].count = capture_list[1].count = 0;
}

// ---- Fork drops -------------------------------------------------------------------------------

// king_fork_value of a drop of the kind on the square (written for sente), for sente and on
// the mirrored board for gote, with the two target squares read back for sente; both sides
// must agree.
struct king_position_fork_answer {
    int value = 0, best = 0, second = 0;
    bool operator==(const king_position_fork_answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const king_position_fork_answer& f) {
    return os << f.value << " " << f.best << " " << f.second;
}
king_position_fork_answer king_position_fork_of(const std::string& sfen, int kind, int square,
                                                int stage = 0) {
    king_position_fork_answer out[2];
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
    EXPECT_EQ(king_position_fork_of(king_and_rook, kind_knight, 63),
              (king_position_fork_answer{41, 51, 71}));
    // The same targets in stage 2 past ply 4 would lose the promotion; at ply 0 they keep it.
    EXPECT_EQ(king_position_fork_of(king_and_rook, kind_knight, 63, 2),
              (king_position_fork_answer{41, 51, 71}));
    // One target only: the empty square 31 is worth its promotion gain, 2.
    EXPECT_EQ(king_position_fork_of(king_and_rook, kind_knight, 43).value, 2);
    // Two golds are no serious fork.
    EXPECT_EQ(king_position_fork_of(sfen_of({{99, "K"}, {11, "k"}, {51, "g"}, {71, "g"}}, "N"),
                                    kind_knight, 63)
                  .value,
              0);
    // The silver on 74 can take the knight: at most silver minus knight, 18 - 14.
    EXPECT_EQ(king_position_fork_of(sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {74, "s"}}, "N"),
                                    kind_knight, 63)
                  .value,
              4);
    // The rook on 55 between the king on 51 (10 + 200) and the gold on 58 (20); the empty 53
    // ahead on the king's line only replaces the best. With a lance in gote's hand and 52
    // covered by the king, the lance drop saves the king's side: 0.
    EXPECT_EQ(king_position_fork_of(sfen_of({{99, "K"}, {51, "k"}, {58, "g"}}, "R"), kind_rook, 55),
              (king_position_fork_answer{20, 51, 58}));
    EXPECT_EQ(king_position_fork_of(sfen_of({{99, "K"}, {51, "k"}, {58, "g"}}, "Rl"), kind_rook, 55)
                  .value,
              0);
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

// ---- The groups in the detector ----------------------------------------------------------------

// plan_detect_king at a search depth and level; only this family's reason codes are read
// (the first three groups belong to another family).
std::string king_position_detect_king(const std::string& sfen, int depth, int first_only,
                                      int level = 3) {
    EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, depth}));
    capture_list[0].count = capture_list[1].count = 0;
    best_gain = 0;
    search_level = level;
    const int count = plan_detect_king(first_only, sente);
    EXPECT_EQ(count, plan_list.count);
    std::string out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        static const std::set<int> codes = {3, 18, 20, 33, 35, 36, 40, 80, 81};
        if (!codes.count(e.reason)) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(e.reason) + " " +
               std::to_string(e.score) + " " + std::to_string(e.to & 0x7F);
    }
    return out;
}

TEST(RulesKingPosition, DetectorDepthsAndFirstOnly) {
    // Two knight forks (on 43 and 63) and nothing else of these groups.
    const std::string forks = sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {31, "r"}}, "N");
    // Level 3 in the opening: the groups from the fourth on run past depth 4 and up to 6.
    EXPECT_EQ(king_position_detect_king(forks, 4, 0), "");
    EXPECT_EQ(king_position_detect_king(forks, 5, 0), "3 41 43, 3 41 63");
    EXPECT_EQ(king_position_detect_king(forks, 6, 0), "3 41 43, 3 41 63");
    EXPECT_EQ(king_position_detect_king(forks, 7, 0), "");
    EXPECT_EQ(plan_list.count, 0);
    // first_only: the fork group stops after its first plan.
    EXPECT_EQ(king_position_detect_king(forks, 5, 1), "3 41 43");
    EXPECT_EQ(plan_list.count, 1);
    // first_only keeps the whole of the first group that adds plans: the corner group's gold
    // move and gold drop, without the confined rook's pawn drop after it.
    const std::string corner = sfen_of({{59, "K"},
                                        {92, "k"},
                                        {81, "n"},
                                        {91, "l"},
                                        {71, "B"},
                                        {63, "G"},
                                        {21, "r"},
                                        {11, "l"},
                                        {31, "n"},
                                        {23, "+P"}},
                                       "GP");
    EXPECT_EQ(king_position_detect_king(corner, 5, 1), "80 100 72, 80 100 72");
    EXPECT_EQ(plan_list.count, 2);
    // Without it: then the pawn drop behind the confined rook, and the pawn and gold drops on
    // 22 that leave the rook no escape.
    EXPECT_EQ(king_position_detect_king(corner, 5, 0),
              "80 100 72, 80 100 72, 35 37 22, 20 39 22, 20 39 22");
    search_level = 3;
}

// The driver shows the groups: gote's king on 92 in its corner, sente's bishop on 71 and gold
// on 73, a gold in hand (hand slot 111). The groups run only past the rule depth (4 at level 3
// in the opening) and up to the level's table depth (6).
TEST(RulesKingPosition, ShownByTheDriver) {
    const std::string path = test::make_temp_dir() + "corner.csa";
    std::ofstream(path) << "V2.2\n"
                           "P1-KY-KE+KA *  *  *  *  *  * \n"
                           "P2-OU *  *  *  *  *  *  *  * \n"
                           "P3 *  * +KI *  *  *  *  *  * \n"
                           "P4 *  *  *  *  *  *  *  *  * \n"
                           "P5 *  *  *  *  *  *  *  *  * \n"
                           "P6 *  *  *  *  *  *  *  *  * \n"
                           "P7 *  *  *  *  *  *  *  *  * \n"
                           "P8 *  *  *  *  *  *  *  *  * \n"
                           "P9 *  *  *  * +OU *  *  *  * \n"
                           "P+00KI\n"
                           "+\n";
    const auto plans = [&](const char* depth) {
        return test::run_cli({"engine", "plans", "king", "--file", path, "--level", "3", "--stage",
                              "0", "--depth", depth})
            .out;
    };
    EXPECT_EQ(plans("5"), "plans 2\n80 100 73 72 0 0\n80 100 111 72 0 0\n");
    EXPECT_EQ(plans("4"), "plans 0\n");
    EXPECT_EQ(plans("7"), "plans 0\n");
}

// ---- Over the corpus ---------------------------------------------------------------------------

struct king_position_rule {
    const char* name;
    rule_fn rule;
    bool mirrored;  // gote's plans are sente's turned round
};
const king_position_rule king_position_rules[] = {
    {"corner gold bishop", king_rule<plan_king_corner_gold_bishop>, true},
    {"corner silver horse", king_rule<plan_king_corner_silver_horse>, false},
    {"confined rook", king_rule<plan_king_confined_rook>, true},
    {"trap major", trap_with_empty_lists, true},
    {"fork drops", king_rule<plan_king_fork_drops_all>, true},
    {"silver beside", king_rule<plan_king_silver_beside>, false},
    {"side capture", king_rule<plan_king_side_capture_group>, true},
    {"backrank drops", king_rule<plan_king_backrank_drops>, true},
};

std::string corpus_run(const king_position_rule& r, int side, bool turned, std::set<int>& reasons) {
    plan_setup_side(side);
    const test::state_snapshot before = test::state_snapshot::take();
    r.rule();
    EXPECT_TRUE(before == test::state_snapshot::take()) << r.name;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        reasons.insert(e.reason);
    }
    return plans_text(turned);
}

TEST(RulesKingPositionCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int stage : {0, 2, 3}) {
            for (int side : {sente, gote}) {
                for (const king_position_rule& r : king_position_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    best_gain = 0;
                    const std::string direct = corpus_run(r, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    best_gain = 0;
                    const std::string mirrored = corpus_run(r, opponent_of(side), true, reasons);
                    if (r.mirrored) {
                        EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                    }
                }
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Positions without one king or both (mate problems, edited boards): every group and the
// detector run clean for both sides.
TEST(RulesKingPositionCorpus, WithoutKings) {
    std::set<int> reasons;
    for (const std::string& sfen :
         {sfen_of({{51, "k"}, {21, "r"}, {11, "l"}, {31, "n"}, {33, "S"}, {63, "G"}}, "PNSGBR"),
          sfen_of({{59, "K"}, {92, "+r"}, {81, "n"}, {91, "l"}, {71, "B"}}, "PLNSGB"),
          sfen_of({{22, "g"}, {21, "n"}, {41, "+R"}, {55, "b"}}, "2S2GR")}) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            for (int stage : {0, 3}) {
                for (const king_position_rule& r : king_position_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    corpus_run(r, side, false, reasons);
                }
                ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 5}));
                search_level = 3;
                plan_detect_king(0, side);
            }
        }
    }
}

}  // namespace
}  // namespace quendo
