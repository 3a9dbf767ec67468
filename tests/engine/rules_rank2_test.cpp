// The second-rank rules: plans against an enemy king on its second rank. Each rule runs alone on
// small boards (the plans as "reason score from to extra_square extra_value", a drop written as
// the kind's letter and "*", a promotion as "+"), the same board turned half round for gote, and
// over the corpus. The king's gote counterpart stands on rank 8.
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
#include "plans/rules_rank2.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// ---- Beside and behind the king ----------------------------------------------------------------

TEST(RulesRank2, KingSideGoldDrop) {
    // The silver on 51 stands behind the king on 52; the rook on 58 hits the pawn on 53, which
    // only the king defends; the pawn on 63 stands in front of the file of 62, so the drop goes
    // beside the king on 42. The score is the value of the pawn on 53 (2).
    const auto shape = [](const char* hand, const char* extra = nullptr) {
        std::vector<test::placement> p = {{59, "K"}, {52, "k"}, {51, "S"},
                                          {53, "p"}, {58, "R"}, {63, "p"}};
        if (extra) p.push_back({43, extra});
        return sfen_of(p, hand);
    };
    check_cases(
        plan_king_side_gold_drop,
        {
            {"gold drop", shape("G"), "44 2 G* 42 0 0"},
            {"gold then rook", shape("GR"), "44 2 G* 42 0 0, 44 2 R* 42 0 0"},
            // A rook in hand without a gold stops the rule.
            {"rook without gold", shape("R"), ""},
            // An enemy piece on 43 opens the other side too: 62 is empty.
            {"both sides", shape("G", "p"), "44 2 G* 42 0 0, 44 2 G* 62 0 0"},
            {"no piece behind",
             sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {58, "R"}, {63, "p"}}, "G"), ""},
            {"king on an edge file",
             sfen_of({{59, "K"}, {92, "k"}, {91, "S"}, {93, "p"}, {98, "R"}, {83, "p"}}, "G"), ""},
        });
}

TEST(RulesRank2, SilverByHorse) {
    check_cases(
        plan_rank2_silver_by_horse,
        {
            {"king on 22", sfen_of({{59, "K"}, {22, "k"}, {41, "+B"}}, "S"), "68 20 S* 32 0 0"},
            {"king on 82", sfen_of({{59, "K"}, {82, "k"}, {61, "+B"}}, "S"), "68 20 S* 72 0 0"},
            {"no silver", sfen_of({{59, "K"}, {22, "k"}, {41, "+B"}}, "G"), ""},
            {"a bishop, not a horse", sfen_of({{59, "K"}, {22, "k"}, {41, "B"}}, "S"), ""},
            // The gold on 51 watches the horse.
            {"horse attacked", sfen_of({{59, "K"}, {22, "k"}, {41, "+B"}, {51, "g"}}, "S"), ""},
        });
}

TEST(RulesRank2, EarlyGoldDrop) {
    // The silver on 43 (63) covers the drop square; the pawns stand in front of the king.
    const std::string right =
        sfen_of({{59, "K"}, {12, "k"}, {13, "p"}, {23, "p"}, {43, "S"}}, "GG");
    const std::string left = sfen_of({{59, "K"}, {92, "k"}, {93, "p"}, {83, "p"}, {63, "S"}}, "GG");
    check_cases(
        plan_early_gold_drop,
        {
            {"king on 12", right, "71 50 G* 32 0 0"},
            {"king on 92", left, "71 50 G* 72 0 0"},
            {"one gold", sfen_of({{59, "K"}, {12, "k"}, {13, "p"}, {23, "p"}, {43, "S"}}, "G"), ""},
            {"drop square uncovered", sfen_of({{59, "K"}, {12, "k"}, {13, "p"}, {23, "p"}}, "GG"),
             ""},
            {"pawn missing on 23", sfen_of({{59, "K"}, {12, "k"}, {13, "p"}, {43, "S"}}, "GG"), ""},
        });
    // Only in the first plies of the search.
    ASSERT_TRUE(test::set_target_node(right, test::node_setup{0, 4, 0}));
    plan_setup_side(sente);
    plan_early_gold_drop();
    EXPECT_EQ(plan_list.count, 0);
    ASSERT_TRUE(test::set_target_node(right, test::node_setup{0, 3, 0}));
    plan_setup_side(sente);
    plan_early_gold_drop();
    EXPECT_EQ(plan_list.count, 1);
}

TEST(RulesRank2, SilverDropSide) {
    check_cases(
        plan_silver_drop_side,
        {
            // The dragon on 61 hits the knight on 81 behind the king along the back rank.
            {"dragon on the lower side",
             sfen_of({{59, "K"}, {82, "k"}, {81, "n"}, {61, "+R"}}, "S"), "40 40 S* 72 0 0"},
            {"dragons on both sides",
             sfen_of({{59, "K"}, {72, "k"}, {71, "n"}, {51, "+R"}, {91, "+R"}}, "S"),
             "40 40 S* 62 0 0, 40 40 S* 82 0 0"},
            {"lance behind, king on file 9",
             sfen_of({{59, "K"}, {92, "k"}, {91, "l"}, {71, "+R"}}, "S"), "40 40 S* 82 0 0"},
            {"a rook, not a dragon", sfen_of({{59, "K"}, {82, "k"}, {81, "n"}, {61, "R"}}, "S"),
             ""},
            {"gold behind the king", sfen_of({{59, "K"}, {82, "k"}, {81, "g"}, {61, "+R"}}, "S"),
             ""},
            {"no silver", sfen_of({{59, "K"}, {82, "k"}, {81, "n"}, {61, "+R"}}, "G"), ""},
            // The gold on 73 covers 72 a second time.
            {"beside square covered twice",
             sfen_of({{59, "K"}, {82, "k"}, {81, "n"}, {61, "+R"}, {73, "g"}}, "S"), ""},
        });
}

// ---- In front of the king ----------------------------------------------------------------------

TEST(RulesRank2, PawnLure) {
    // The pawn on 54 is backed by the gold on 55; the king alone covers 53.
    const std::string front = sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}}, "PNSGB");
    check_cases(
        plan_rank2_pawn_lure,
        {
            {"every kind in order", front,
             "63 20 N* 53 0 0, 63 20 S* 53 0 0, 63 20 G* 53 0 0, 63 20 B* 53 0 0"},
            {"pawns only", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}}, "PPP"), ""},
            {"a pawn and a knight", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}}, "PN"),
             "63 20 N* 53 0 0"},
            {"pawn not backed", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "N"), ""},
            // The silver on 62 is the second defender of 53 and is worth more than a knight,
            // less than a gold.
            {"two defenders",
             sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}, {62, "s"}}, "NG"),
             "63 20 N* 53 0 0, 63 10 G* 53 0 0"},
            {"three defenders",
             sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}, {62, "s"}, {42, "s"}}, "N"),
             "63 10 N* 53 0 0"},
            // The rook behind the pawn on 14 ends the loop: the bishop drop on 41 follows and
            // the pawn on 34 is not looked at.
            {"rook behind the first pawn",
             sfen_of({{59, "K"}, {22, "k"}, {14, "P"}, {18, "R"}, {34, "P"}, {35, "G"}}, "NB"),
             "63 20 N* 13 0 0, 63 20 B* 13 0 0, 64 10 B* 41 0 0"},
            {"enemy holds a silver",
             sfen_of({{59, "K"}, {22, "k"}, {14, "P"}, {18, "R"}, {34, "P"}, {35, "G"}}, "NBs"),
             "63 20 N* 13 0 0, 63 20 B* 13 0 0"},
            // Two files away: the gold on 32 stands over an empty 33 and the pawn on 34.
            {"between gold and pawn", sfen_of({{59, "K"}, {52, "k"}, {32, "g"}, {34, "P"}}, "SG"),
             "63 10 S* 33 0 0, 63 10 G* 33 0 0"},
            {"gold defended",
             sfen_of({{59, "K"}, {52, "k"}, {32, "g"}, {34, "P"}, {31, "s"}}, "SG"), ""},
        });
}

TEST(RulesRank2, BishopDrop41) {
    check_cases(plan_rank2_bishop_drop_41,
                {
                    {"enemy hand of pawns and lances", sfen_of({{59, "K"}, {22, "k"}}, "Bppl"),
                     "64 10 B* 41 0 0"},
                    {"enemy holds a knight", sfen_of({{59, "K"}, {22, "k"}}, "Bn"), ""},
                    {"41 covered", sfen_of({{59, "K"}, {22, "k"}, {52, "s"}}, "B"), ""},
                    {"king on 32", sfen_of({{59, "K"}, {32, "k"}}, "B"), ""},
                });
}

TEST(RulesRank2, LanceDrop) {
    // The own pawn on 54 stands two in front of the king; the lance goes as far back as the
    // file stays empty and uncovered (the own king on 59 ends it).
    check_cases(
        plan_rank2_lance_drop,
        {
            {"back of the run", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "L"), "60 10 L* 58 0 0"},
            // The silver on 67 covers 56.
            {"enemy covers E + 4", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {67, "s"}}, "L"),
             "60 10 L* 55 0 0"},
            {"E + 3 covered", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {66, "s"}}, "L"), ""},
            {"front square taken", sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {54, "P"}}, "L"), ""},
            {"no lance", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "N"), ""},
        });
}

TEST(RulesRank2, PawnDrop) {
    // The enemy pawn on 54; the drop on 55 is backed along the file.
    check_cases(
        plan_rank2_pawn_drop,
        {
            {"rook backs the square", sfen_of({{59, "K"}, {52, "k"}, {54, "p"}, {58, "R"}}, "P"),
             "62 10 P* 55 0 0"},
            {"lance and rook, one plan",
             sfen_of({{59, "K"}, {52, "k"}, {54, "p"}, {57, "L"}, {58, "R"}}, "P"),
             "62 10 P* 55 0 0"},
            {"a gold backs it", sfen_of({{59, "K"}, {52, "k"}, {54, "p"}, {56, "G"}}, "P"), ""},
            {"own pawn in the file",
             sfen_of({{69, "K"}, {52, "k"}, {54, "p"}, {58, "R"}, {59, "P"}}, "P"), ""},
            {"an own pawn two in front", sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {58, "R"}}, "P"),
             ""},
        });
}

// ---- Around the corner of the castle -----------------------------------------------------------

TEST(RulesRank2, SilverGoldAtCorner) {
    // King 82, pawn 83, knight 81 (hit by the rook on 11 along the back rank), silver 72 hit
    // only by the bishop on 54 and defended only by the king; 71 is covered by the king alone.
    // The score is the silver's value (18).
    const std::string shape = sfen_of(
        {{59, "K"}, {82, "k"}, {83, "p"}, {81, "n"}, {11, "R"}, {72, "s"}, {73, "p"}, {54, "B"}},
        "SB");
    check_cases(
        plan_silver_gold_at_corner,
        {
            {"silver and bishop drops", shape, "32 18 S* 71 0 0, 32 18 B* 71 0 0"},
            {"nothing to drop",
             sfen_of({{59, "K"},
                      {82, "k"},
                      {83, "p"},
                      {81, "n"},
                      {11, "R"},
                      {72, "s"},
                      {73, "p"},
                      {54, "B"}},
                     "G"),
             ""},
            {"73 empty",
             sfen_of({{59, "K"}, {82, "k"}, {83, "p"}, {81, "n"}, {11, "R"}, {72, "s"}, {54, "B"}},
                     "S"),
             ""},
            {"no rook on 81",
             sfen_of({{59, "K"}, {82, "k"}, {83, "p"}, {81, "n"}, {72, "s"}, {73, "p"}, {54, "B"}},
                     "S"),
             ""},
            // The silver on 62 covers 71 before the king does.
            {"71 held by another defender",
             sfen_of({{59, "K"},
                      {82, "k"},
                      {83, "p"},
                      {81, "n"},
                      {11, "R"},
                      {72, "s"},
                      {73, "p"},
                      {54, "B"},
                      {62, "s"}},
                     "S"),
             ""},
        });
}

TEST(RulesRank2, RookFileBishop) {
    // The pawn on 41 is defended by the king alone. The bishop on 31, backed by the rook on 11 on
    // the back rank, goes through the empty 42 to the front square 53.
    check_cases(
        plan_rook_file_bishop,
        {
            {"bishop promotes on 53",
             sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {41, "p"}, {31, "B"}, {11, "R"}}),
             "43 20 31 53+ 0 0"},
            {"horse", sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {41, "p"}, {31, "+B"}, {11, "R"}}),
             "43 20 31 53 0 0"},
            {"both sides",
             sfen_of({{59, "K"},
                      {52, "k"},
                      {53, "p"},
                      {41, "p"},
                      {31, "B"},
                      {11, "R"},
                      {61, "p"},
                      {71, "+B"},
                      {91, "+R"}}),
             "43 20 31 53+ 0 0, 43 20 71 53 0 0"},
            {"rook off the back rank",
             sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {41, "p"}, {31, "B"}, {38, "R"}}), ""},
            {"42 occupied",
             sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {41, "p"}, {42, "p"}, {31, "B"}, {11, "R"}}),
             ""},
            {"front square empty", sfen_of({{59, "K"}, {52, "k"}, {41, "p"}, {31, "B"}, {11, "R"}}),
             ""},
        });
}

// ---- The king's diagonals and the square behind it ---------------------------------------------

TEST(RulesRank2, KingDiagonalDrop) {
    check_cases(
        plan_king_diagonal_drop,
        {
            // (a) The gold on 63, hit by the pawn on 64 and defended by the king alone.
            {"diagonal towards 61", sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}}, "SB"),
             "56 20 S* 61 63 0, 56 20 B* 61 63 0"},
            {"61 taken", sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}, {61, "n"}}, "S"), ""},
            {"the gold defended twice",
             sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}, {72, "s"}}, "S"), ""},
            // (b) The silver on 43 is no gold, but a gold in hand will do.
            {"diagonal towards 41, gold in hand",
             sfen_of({{59, "K"}, {52, "k"}, {43, "s"}, {44, "P"}}, "SG"), "56 20 S* 41 43 0"},
            {"diagonal towards 41, no gold in hand",
             sfen_of({{59, "K"}, {52, "k"}, {43, "s"}, {44, "P"}}, "S"), ""},
            // (c) The gold in front, hit by the pawn on 54; the rook on 11 moves behind the king.
            {"behind the king",
             sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {54, "P"}, {11, "R"}}, "R"),
             "56 20 R* 51 53 0, 56 20 11 51+ 53 0"},
            {"dragon behind the king",
             sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {54, "P"}, {11, "+R"}}), "56 20 11 51 53 0"},
            {"own piece behind",
             sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {54, "P"}, {11, "R"}, {51, "S"}}, "R"), ""},
            {"enemy piece behind",
             sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {54, "P"}, {11, "R"}, {51, "l"}}, "R"), ""},
        });
}

// The tests of (b) and (c) that compare only the colour bit let an empty square through for
// sente, not for gote.
TEST(RulesRank2, KingDiagonalDropEmptySquareIsSenteOnly) {
    const std::string empty_s = sfen_of({{59, "K"}, {52, "k"}, {44, "P"}}, "SG");
    EXPECT_EQ(run_rule(plan_king_diagonal_drop, empty_s, sente), "56 20 S* 41 43 0");
    EXPECT_EQ(run_rule(plan_king_diagonal_drop, test::mirror_sfen(empty_s), gote), "");
    const std::string empty_f = sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "GR");
    EXPECT_EQ(run_rule(plan_king_diagonal_drop, empty_f, sente), "56 20 R* 51 53 0");
    EXPECT_EQ(run_rule(plan_king_diagonal_drop, test::mirror_sfen(empty_f), gote), "");
}

// ---- The hub and the mid order's pair
// ------------------------------------------------------------

void hub_full() {
    plan_rank2_hub(0);
}
void hub_quick() {
    plan_rank2_hub(1);
}

TEST(RulesRank2, Hub) {
    // The lance drop runs only in the full form; a pawn lure in both.
    const std::string lance = sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "L");
    const std::string lure = sfen_of({{59, "K"}, {52, "k"}, {44, "P"}, {45, "G"}}, "N");
    check_cases(hub_full,
                {
                    {"lance drop", lance, "60 10 L* 58 0 0"},
                    {"lure", lure, "63 20 N* 43 0 0"},
                    {"king on rank 1", sfen_of({{59, "K"}, {51, "k"}, {53, "P"}}, "L"), ""},
                    {"king on rank 3", sfen_of({{59, "K"}, {53, "k"}, {55, "P"}}, "L"), ""},
                    {"no enemy king", sfen_of({{59, "K"}, {54, "P"}}, "L"), ""},
                });
    check_cases(hub_quick, {
                               {"lance drop left out", lance, ""},
                               {"lure", lure, "63 20 N* 43 0 0"},
                           });
}

TEST(RulesRank2, Pair) {
    // The diagonal drop first, then the lure in front of the pawn on 44.
    const std::string both =
        sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}, {44, "P"}, {45, "G"}}, "S");
    check_cases(
        plan_rank2_pair,
        {
            {"diagonal then lure", both, "56 20 S* 61 63 0, 63 20 S* 43 0 0"},
            {"lure", sfen_of({{59, "K"}, {52, "k"}, {44, "P"}, {45, "G"}}, "N"), "63 20 N* 43 0 0"},
            {"king on rank 3",
             sfen_of({{59, "K"}, {53, "k"}, {64, "g"}, {65, "P"}, {66, "G"}}, "S"), ""},
        });
}

// Through the detectors: the full order's row 20 runs the hub with the call's quick flag, the
// mid order's row 14 the pair. Only this family's codes are read (other families run too).
TEST(RulesRank2, RowsOfTheOrders) {
    static constexpr int rank2_codes[] = {32, 40, 43, 44, 56, 60, 62, 63, 64, 68, 71};
    const auto codes_of = [](const std::string& sfen, auto detect) {
        EXPECT_TRUE(test::set_target_node(sfen));
        detect();
        std::vector<int> out;
        for (int i = 0; i < plan_list.count; ++i)
            if (std::ranges::find(rank2_codes, int(plan_list.entry[i].reason)) !=
                std::end(rank2_codes))
                out.push_back(plan_list.entry[i].reason);
        std::ranges::sort(out);
        return out;
    };
    // The lance drop (60) is a full-form rule; the diagonal drop (56) runs in the pair too.
    const std::string lance = sfen_of({{59, "K"}, {52, "k"}, {54, "P"}}, "L");
    const std::string diagonal = sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}}, "S");
    EXPECT_EQ(codes_of(lance, [] { plan_detect(sente, 0, 0); }), std::vector<int>{60});
    EXPECT_EQ(codes_of(lance, [] { plan_detect(sente, 1, 0); }), std::vector<int>{});
    EXPECT_EQ(codes_of(diagonal, [] { plan_detect(sente, 0, 0); }), std::vector<int>{56});
    EXPECT_EQ(codes_of(lance, [] { plan_detect_mid(sente, 0); }), std::vector<int>{});
    EXPECT_EQ(codes_of(diagonal, [] { plan_detect_mid(sente, 0); }), std::vector<int>{56});
}

// ---- Over the corpus
// -----------------------------------------------------------------------------

struct rank2_rule {
    const char* name;
    rule_fn rule;
    bool mirrored;  // the gote run reads back as the sente run
};
// The diagonal drop (and the hub and pair that run it) compare only the colour bit of two
// squares: the mirrored run may differ on an empty square.
const rank2_rule rank2_rules[] = {
    {"plan_king_side_gold_drop", plan_king_side_gold_drop, true},
    {"plan_rank2_silver_by_horse", plan_rank2_silver_by_horse, true},
    {"plan_early_gold_drop", plan_early_gold_drop, true},
    {"plan_silver_drop_side", plan_silver_drop_side, true},
    {"plan_rank2_pawn_lure", plan_rank2_pawn_lure, true},
    {"plan_rank2_bishop_drop_41", plan_rank2_bishop_drop_41, true},
    {"plan_silver_gold_at_corner", plan_silver_gold_at_corner, true},
    {"plan_rook_file_bishop", plan_rook_file_bishop, true},
    {"plan_rank2_lance_drop", plan_rank2_lance_drop, true},
    {"plan_rank2_pawn_drop", plan_rank2_pawn_drop, true},
    {"plan_king_diagonal_drop", plan_king_diagonal_drop, false},
    {"plan_rank2_hub(0)", hub_full, false},
    {"plan_rank2_hub(1)", hub_quick, false},
    {"plan_rank2_pair", plan_rank2_pair, false},
};

std::string corpus_run(const rank2_rule& r, int side, bool turned, std::set<int>& reasons) {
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

// Positions where the rules fire, added to the corpus (its games seldom bring a king to its
// second rank with the hands these rules need).
std::vector<std::string> shapes() {
    return {
        sfen_of({{59, "K"}, {52, "k"}, {51, "S"}, {53, "p"}, {58, "R"}, {63, "p"}, {43, "p"}},
                "GR"),
        sfen_of({{59, "K"}, {22, "k"}, {41, "+B"}}, "S"),
        sfen_of({{59, "K"}, {12, "k"}, {13, "p"}, {23, "p"}, {43, "S"}}, "GG"),
        sfen_of({{59, "K"}, {72, "k"}, {71, "n"}, {51, "+R"}, {91, "+R"}}, "S"),
        sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {55, "G"}, {62, "s"}}, "PNSGB"),
        sfen_of({{59, "K"}, {22, "k"}, {14, "P"}, {18, "R"}, {34, "P"}, {35, "G"}}, "NB"),
        sfen_of({{59, "K"}, {52, "k"}, {32, "g"}, {34, "P"}}, "SG"),
        sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {67, "s"}}, "L"),
        sfen_of({{59, "K"}, {52, "k"}, {54, "p"}, {58, "R"}}, "P"),
        sfen_of({{59, "K"},
                 {82, "k"},
                 {83, "p"},
                 {81, "n"},
                 {11, "R"},
                 {72, "s"},
                 {73, "p"},
                 {54, "B"}},
                "SB"),
        sfen_of({{59, "K"},
                 {52, "k"},
                 {53, "p"},
                 {41, "p"},
                 {31, "B"},
                 {11, "R"},
                 {61, "p"},
                 {71, "+B"},
                 {91, "+R"}}),
        sfen_of({{59, "K"}, {52, "k"}, {63, "g"}, {64, "P"}, {44, "P"}, {45, "G"}}, "SB"),
        sfen_of({{59, "K"}, {52, "k"}, {53, "g"}, {54, "P"}, {11, "R"}}, "R"),
    };
}

TEST(RulesRank2Corpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    std::vector<std::string> positions = test::read_corpus();
    for (const std::string& shape : shapes()) positions.push_back(shape);
    for (const std::string& sfen : positions) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int ply : {0, 4}) {
            for (int side : {sente, gote}) {
                for (const rank2_rule& r : rank2_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{0, ply, 0}));
                    const std::string direct = corpus_run(r, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{0, ply, 0}));
                    const std::string mirrored = corpus_run(r, opponent_of(side), true, reasons);
                    if (r.mirrored) {
                        EXPECT_EQ(direct, mirrored) << r.name << " side " << side;
                    }
                }
            }
        }
        if (HasFailure()) break;
    }
    EXPECT_EQ(reasons, (std::set<int>{32, 40, 43, 44, 56, 60, 62, 63, 64, 68, 71}));
}

// Mate problems have no attacking king, and edited positions may lack either king: every rule
// runs clean for both sides and proposes nothing against a missing king.
TEST(RulesRank2Corpus, KingsAbsent) {
    const std::string no_gote_king =
        sfen_of({{59, "K"}, {54, "P"}, {55, "G"}, {31, "B"}, {11, "R"}}, "PLNSGBR");
    const std::string no_sente_king = sfen_of({{52, "k"}, {54, "P"}, {55, "G"}}, "LNSGBRpl");
    for (const rank2_rule& r : rank2_rules) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(run_rule(r.rule, no_gote_king, sente), "");
        run_rule(r.rule, no_gote_king, gote);
        run_rule(r.rule, no_sente_king, gote);
    }
    // The sente side still sees the gote king.
    EXPECT_EQ(run_rule(plan_rank2_pawn_lure, no_sente_king, sente),
              "63 20 N* 53 0 0, 63 20 S* 53 0 0, 63 20 G* 53 0 0, 63 20 B* 53 0 0");
}

}  // namespace
}  // namespace quendo
