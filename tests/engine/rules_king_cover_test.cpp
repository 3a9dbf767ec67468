// The first three groups of the king-position plans: pawn drops across rook and lance lines by
// the own king, the pawn drop that shields the bishop, and the guard drops by the own king.
// Each group runs alone on small boards (the plans as "reason score from to extra_square
// extra_value", a drop written as the kind's letter and "*"), the same board turned half round
// for gote, through plan_detect_king, and over the corpus.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_king_cover.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// The groups read the king-plan context, which the single-rule runner does not set.
void lines_group() {
    king_plan_setup(plan_context.side_colour);
    king_lines_by_own_king();
}
void shield_group() {
    king_plan_setup(plan_context.side_colour);
    king_shield_bishop();
}
void guard_group() {
    king_plan_setup(plan_context.side_colour);
    king_guard_drops();
}

// ---- Group 1 ------------------------------------------------------------------------------------

TEST(RulesKingCover, LinesByOwnKing) {
    // Sente's king on 88 watches 96 (drop on 97) and 76 (drop on 77); the king covers both
    // drop squares once, as the rook or lance does.
    check_cases(
        lines_group,
        {
            {"rook on 96", sfen_of({{88, "K"}, {51, "k"}, {96, "r"}}, "P"), "0 50 P* 97 0 0"},
            {"dragon on 96 and lance on 76",
             sfen_of({{88, "K"}, {51, "k"}, {96, "+r"}, {76, "l"}}, "P"),
             "0 50 P* 97 0 0, 0 50 P* 77 0 0"},
            {"a gold on 96 is no line", sfen_of({{88, "K"}, {51, "k"}, {96, "g"}}, "P"), ""},
            // The table holds both sides' castles: a sente king on 22 watches 14 and 34.
            {"king on 22", sfen_of({{22, "K"}, {59, "k"}, {14, "r"}}, "P"), "0 50 P* 13 0 0"},
            {"no pawn in hand", sfen_of({{88, "K"}, {51, "k"}, {96, "r"}}, "G"), ""},
            {"own pawn on the file", sfen_of({{88, "K"}, {51, "k"}, {96, "r"}, {99, "P"}}, "P"),
             ""},
            // The knight on 85 covers 97 a second time.
            {"drop square held by the enemy",
             sfen_of({{88, "K"}, {51, "k"}, {96, "r"}, {85, "n"}}, "P"), ""},
            {"king not on a table square", sfen_of({{87, "K"}, {51, "k"}, {96, "r"}}, "P"), ""},
            {"no own king", sfen_of({{51, "k"}, {96, "r"}}, "P"), ""},
        });
}

// ---- Group 2 ------------------------------------------------------------------------------------

TEST(RulesKingCover, ShieldBishop) {
    // The golds on 78 and 67 cover the drop squares.
    check_cases(
        shield_group,
        {
            {"bishop on 88", sfen_of({{59, "K"}, {51, "k"}, {88, "B"}, {78, "G"}, {86, "r"}}, "P"),
             "0 50 P* 87 0 0"},
            {"bishop on 77", sfen_of({{59, "K"}, {51, "k"}, {77, "B"}, {67, "G"}, {75, "r"}}, "P"),
             "0 50 P* 76 0 0"},
            {"endgame",
             sfen_of({{59, "K"}, {51, "k"}, {88, "B"}, {78, "G"}, {86, "r"}}, "P"),
             "",
             {2}},
            // Only an unpromoted rook: a dragon is not shielded against.
            {"dragon on 86", sfen_of({{59, "K"}, {51, "k"}, {88, "B"}, {78, "G"}, {86, "+r"}}, "P"),
             ""},
            {"drop square not covered", sfen_of({{59, "K"}, {51, "k"}, {88, "B"}, {86, "r"}}, "P"),
             ""},
        });
}

// ---- Group 3 ------------------------------------------------------------------------------------

TEST(RulesKingCover, GuardDropsInTheCorners) {
    check_cases(
        guard_group,
        {
            // King 99, bishop on 67: both drops go to 78, which the pawn on 79 and the bishop
            // cover once each (gote: king 11, bishop 43, drops on 32).
            {"bishop on 67", sfen_of({{99, "K"}, {51, "k"}, {67, "b"}, {79, "P"}}, "GS"),
             "0 50 G* 78 0 0, 0 50 S* 78 0 0"},
            {"horse on 67", sfen_of({{99, "K"}, {51, "k"}, {67, "+b"}, {79, "P"}}, "GS"),
             "0 50 G* 78 0 0, 0 50 S* 78 0 0"},
            // The gold on 68 covers 78, the king 88.
            {"rook on 79", sfen_of({{99, "K"}, {51, "k"}, {79, "r"}, {68, "G"}}, "GS"),
             "0 50 G* 78 0 0, 0 50 S* 88 0 0"},
            // The gold on 69 defends the rook; no bishop either.
            {"a defended rook",
             sfen_of({{99, "K"}, {51, "k"}, {79, "r"}, {68, "G"}, {69, "g"}}, "GS"), ""},
            {"only a gold in hand", sfen_of({{99, "K"}, {51, "k"}, {79, "r"}, {68, "G"}}, "G"),
             "0 50 G* 78 0 0"},
            {"three guards near the king",
             sfen_of({{99, "K"}, {51, "k"}, {79, "r"}, {89, "G"}, {98, "S"}, {77, "+P"}}, "GS"),
             ""},
            {"nothing to drop", sfen_of({{99, "K"}, {51, "k"}, {79, "r"}}, "P"), ""},
            // King 19: the gold and the silver both go on 39 (the gold on 49 covers it).
            {"king 19, bishop on 38", sfen_of({{19, "K"}, {51, "k"}, {38, "b"}, {49, "G"}}, "GS"),
             "0 50 G* 39 0 0, 0 50 S* 39 0 0"},
            {"king 19, bishop on 47", sfen_of({{19, "K"}, {51, "k"}, {47, "b"}, {48, "G"}}, "GS"),
             "0 50 G* 38 0 0, 0 50 S* 38 0 0"},
            // The bishop beside the corner is tried first, as in every corner.
            {"king 19, bishops on 39 and 47",
             sfen_of({{19, "K"}, {51, "k"}, {39, "b"}, {47, "b"}, {48, "G"}}, "GS"),
             "0 50 S* 28 0 0"},
            // The knight on 86 covers 78 a second time.
            {"drop square covered twice",
             sfen_of({{99, "K"}, {51, "k"}, {67, "b"}, {79, "P"}, {86, "n"}}, "GS"), ""},
        });
}

TEST(RulesKingCover, GuardDropsByTheCastle) {
    // King 22 (a table square for either side), undefended rook on 42: the forced drops on 41
    // come once without the side's cover and twice with it.
    const std::string forced = "0 50 G* 41 0 0, 0 50 S* 41 0 0, 0 50 G* 31 0 0, 0 50 S* 31 0 0";
    const std::string forced_twice =
        "0 50 G* 41 0 0, 0 50 G* 41 0 0, 0 50 S* 41 0 0, 0 50 S* 41 0 0, 0 50 G* 31 0 0, "
        "0 50 S* 31 0 0";
    check_cases(
        guard_group,
        {
            {"rook on 41", sfen_of({{22, "K"}, {59, "k"}, {41, "r"}}, "GS"),
             "0 50 G* 31 0 0, 0 50 S* 32 0 0"},
            {"rook on 42", sfen_of({{22, "K"}, {59, "k"}, {42, "r"}}, "GS"), forced.c_str()},
            {"rook on 42, the knight on 53 covers 41",
             sfen_of({{22, "K"}, {59, "k"}, {42, "r"}, {53, "N"}}, "GS"), forced_twice.c_str()},
            {"king 31, rook on 52", sfen_of({{31, "K"}, {59, "k"}, {52, "r"}}, "GS"),
             "0 50 G* 41 0 0, 0 50 S* 41 0 0"},
            // A king on its first rank with a dragon two ranks ahead on the next file.
            {"first rank, dragon on 47", sfen_of({{59, "K"}, {51, "k"}, {47, "+r"}}, "G"),
             "0 50 G* 58 0 0"},
            {"first rank, rook three ranks ahead", sfen_of({{59, "K"}, {51, "k"}, {46, "r"}}, "G"),
             ""},
        });
}

// ---- Through plan_detect_king ----------------------------------------------------------------

// The plans of plan_detect_king with reason 0, the code of these groups (the later groups,
// which run past the rule depth limit, use others).
std::string detect_king(const std::string& sfen, int side, int first_only, int depth) {
    EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, depth}));
    int count = 0;
    {
        test::ScopedGlobals keep(search_level);
        search_level = 3;
        count = plan_detect_king(first_only, side);
    }
    EXPECT_EQ(count, plan_list.count);
    const plan_list_t all = plan_list;
    plan_list.count = 0;
    for (int i = 0; i < all.count; ++i)
        if (all.entry[i].reason == 0) plan_list.entry[plan_list.count++] = all.entry[i];
    const std::string text = plans_text(side == gote);
    plan_list = all;
    return text;
}

TEST(RulesKingCover, DetectKingGroupsAndLimits) {
    // King 88: group 1 blocks the rook on 96, group 3 answers the rook on 69.
    const std::string sfen = sfen_of({{88, "K"}, {51, "k"}, {96, "r"}, {69, "r"}}, "PGS");
    const std::string all = "0 50 P* 97 0 0, 0 50 G* 79 0 0, 0 50 S* 78 0 0";
    const struct {
        const char* what;
        int first_only;
        int depth;
        const char* expected;
    } cases[] = {
        {"every group", 0, 0, all.c_str()},
        {"first group only", 1, 0, "0 50 P* 97 0 0"},
        // Level 3 in stage 0: the rule depth limit is 4, the table entry 6.
        {"at the rule depth limit", 0, 4, all.c_str()},
        {"at the table's depth", 0, 6, all.c_str()},
        {"past the table's depth", 0, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detect_king(sfen, sente, c.first_only, c.depth), c.expected);
        EXPECT_EQ(detect_king(test::mirror_sfen(sfen), gote, c.first_only, c.depth), c.expected);
    }
}

// ---- Over the corpus ---------------------------------------------------------------------------

struct king_cover_rule {
    const char* name;
    rule_fn rule;
};
const king_cover_rule all_groups[] = {
    {"king_lines_by_own_king", lines_group},
    {"king_shield_bishop", shield_group},
    {"king_guard_drops", guard_group},
};

TEST(RulesKingCoverCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const king_cover_rule& r : all_groups) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = corpus_plans(r.rule, r.name, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    const std::string mirrored =
                        corpus_plans(r.rule, r.name, opponent_of(side), true, reasons);
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                }
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

TEST(RulesKingCoverCorpus, PositionsWithoutAKing) {
    // Mate problems have no king for the attacker; the groups look at the own king.
    const std::string no_sente_king =
        sfen_of({{51, "k"}, {96, "r"}, {67, "b"}, {47, "+r"}, {88, "B"}}, "PGS");
    const std::string no_kings = sfen_of({{96, "r"}, {67, "b"}, {88, "B"}}, "PGS");
    std::set<int> reasons;
    for (const std::string& sfen : {no_sente_king, no_kings})
        for (int side : {sente, gote}) {
            for (const king_cover_rule& r : all_groups) {
                ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, 0}));
                corpus_plans(r.rule, r.name, side, false, reasons);
            }
            ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, 0}));
            const test::state_snapshot before = test::state_snapshot::take();
            plan_detect_king(0, side);
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
}

}  // namespace
}  // namespace quendo
