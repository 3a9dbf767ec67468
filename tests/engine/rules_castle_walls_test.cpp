// The castle wall rules: fixed shapes in and in front of the enemy castle. Each rule runs alone
// on small boards (the plans as "reason score from to extra_square extra_value", a drop written
// as the kind's letter and "*", a promotion as "+"), the same board turned half round for gote,
// and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plans/plan_list.h"
#include "plans/rules_castle_walls.h"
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

// ---- Shapes around 24
// ----------------------------------------------------------------------------

TEST(RulesCastleWalls, RookBehindPawn24) {
    // The silver on 13 defends 24, the silver on 35 attacks it; 25 is watched by the pawn, so
    // the rook on 66 goes to 26.
    const std::string base =
        sfen_of({{59, "K"}, {51, "k"}, {13, "s"}, {23, "P"}, {24, "p"}, {35, "S"}, {66, "R"}});
    // The rook's path from 66 along the sixth rank over 56, 46 and 36 is open. Only one own
    // attacker of 24 is allowed: the knight added on 16 jumps to 24 beside the silver's attack
    // from 35, and the plan goes away.
    check_cases(
        plan_rook_behind_pawn24,
        {
            {"rook behind the pawn", base, "194 15 66 26 0 0"},
            {"no own pawn on 23",
             sfen_of({{59, "K"}, {51, "k"}, {13, "s"}, {24, "p"}, {35, "S"}, {66, "R"}}), ""},
            {"a second attacker",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {13, "s"},
                      {23, "P"},
                      {24, "p"},
                      {35, "S"},
                      {66, "R"},
                      {16, "N"}}),
             ""},
            {"an occupied square behind",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {13, "s"},
                      {23, "P"},
                      {24, "p"},
                      {25, "G"},
                      {35, "S"},
                      {66, "R"}}),
             ""},
        });
}

// Three rules meet here, with 24 as the destination of the move in each. The first board has
// silvers on both 35 and 15 and expects one plan, from 35, so the rule prefers 35 and adds nothing
// for 15; the second board leaves 15 alone to show it is still used. The gold on 26 cuts the rook
// on 28 off from 24. The trailing 3 in braces sets the stage of the node, which alone turns the
// plan off.
TEST(RulesCastleWalls, SilversTo24) {
    // The bishop on 33 defends 24 once; the rook on 28 sees it up the file.
    check_cases(
        plan_pawn24_rook_file,
        {
            {"silver from 35",
             sfen_of({{59, "K"}, {51, "k"}, {24, "p"}, {33, "b"}, {28, "R"}, {35, "S"}, {15, "S"}}),
             "191 12 35 24 0 0"},
            {"silver from 15",
             sfen_of({{59, "K"}, {51, "k"}, {24, "p"}, {33, "b"}, {28, "R"}, {15, "S"}}),
             "191 12 15 24 0 0"},
            {"late stage",
             sfen_of({{59, "K"}, {51, "k"}, {24, "p"}, {33, "b"}, {28, "R"}, {35, "S"}}),
             "",
             {3}},
            {"no rook on the file",
             sfen_of({{59, "K"}, {51, "k"}, {24, "p"}, {33, "b"}, {26, "G"}, {28, "R"}, {35, "S"}}),
             ""},
        });
    // The gold on 44 and the silver on 35 back the pawn on 34.
    check_cases(
        plan_silver_takes_24,
        {
            {"silver takes the pawn",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {24, "p"},
                      {22, "b"},
                      {32, "r"},
                      {34, "P"},
                      {35, "S"},
                      {44, "G"}}),
             "204 12 35 24 0 0"},
            {"the pawn on 34 backed once",
             sfen_of({{59, "K"}, {51, "k"}, {24, "p"}, {22, "b"}, {32, "r"}, {34, "P"}, {35, "S"}}),
             ""},
            {"the pawn on 24 defended",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {24, "p"},
                      {13, "s"},
                      {22, "b"},
                      {32, "r"},
                      {34, "P"},
                      {35, "S"},
                      {44, "G"}}),
             ""},
        });
    // 24 lies on the diagonal from the bishop on 33 to the pawn on 15, so the pushed pawn stands
    // between them while the lance on 16 attacks 15. The two boards are the same and differ only
    // in the lance in hand, so the hand alone decides.
    check_cases(
        plan_pawn25_push,
        {
            {"pawn push under the bishop",
             sfen_of({{59, "K"}, {51, "k"}, {16, "L"}, {15, "p"}, {33, "b"}, {25, "P"}, {23, "p"}},
                     "L"),
             "155 15 25 24 0 0"},
            {"no lance in hand",
             sfen_of({{59, "K"}, {51, "k"}, {16, "L"}, {15, "p"}, {33, "b"}, {25, "P"}, {23, "p"}}),
             ""},
        });
}

// ---- Pushes and drops ------------------------------------------------------------------------

TEST(RulesCastleWalls, FifthRankPushIsAsymmetric) {
    // The bishop on 53 does not defend 54: 55 -> 54, the bishop's value 32.
    const std::string empty_front = sfen_of({{99, "K"}, {11, "k"}, {55, "P"}, {53, "b"}});
    // The pushed pawn would attack the bishop on 53. The two sides are run by hand here because
    // they expect different answers: half a turn leaves the pawn on 55 and moves the bishop to 57,
    // with 56 empty in front of gote's pawn.
    EXPECT_EQ(run_rule(plan_fifth_rank_pawn_push, empty_front, sente), "202 32 55 54 0 0");
    // Gote's pawn needs an enemy piece in front of it.
    EXPECT_EQ(run_rule(plan_fifth_rank_pawn_push, test::mirror_sfen(empty_front), gote), "");
    // These boards hold for both sides, so the one that gives a plan has an enemy piece on 54,
    // which gote needs. The score stays 32 with a knight to capture, so it comes from the piece on
    // 53 and not from the captured one. Equal counts are not enough: one pawn attack against one
    // silver defence gives no plan.
    check_cases(
        plan_fifth_rank_pawn_push,
        {
            {"capturing in front", sfen_of({{99, "K"}, {11, "k"}, {55, "P"}, {54, "n"}, {53, "b"}}),
             "202 32 55 54 0 0"},
            {"a pawn behind", sfen_of({{99, "K"}, {11, "k"}, {55, "P"}, {54, "n"}, {53, "p"}}), ""},
            {"an own piece in front",
             sfen_of({{99, "K"}, {11, "k"}, {55, "P"}, {54, "G"}, {53, "b"}}), ""},
            // The silver on 53 defends 54 as often as the pawn attacks it.
            {"the square held", sfen_of({{99, "K"}, {11, "k"}, {55, "P"}, {54, "n"}, {53, "s"}}),
             ""},
        });
}

// A knight on 26 or on 46 jumps to 34, so both drops aim at the gold there; on the other wing 86
// and 66 aim at 74 in the same way. The rule also wants a pawn in hand and no own pawn on the
// third file, where a second unpromoted pawn could not be dropped.
TEST(RulesCastleWalls, KnightDropCastle) {
    // With the king on 22 only the block on files 2-4 is tried. The last board has no enemy king,
    // and the rule must then add nothing, whatever shape stands on the board.
    check_cases(
        plan_knight_drop_castle,
        {
            {"king on the right wing", sfen_of({{59, "K"}, {22, "k"}, {33, "s"}, {34, "g"}}, "NP"),
             "203 15 N* 26 0 0, 203 15 N* 46 0 0"},
            {"own pawn on the third file",
             sfen_of({{59, "K"}, {22, "k"}, {33, "s"}, {34, "g"}, {37, "P"}}, "NP"), ""},
            {"no pawn in hand", sfen_of({{59, "K"}, {22, "k"}, {33, "s"}, {34, "g"}}, "N"), ""},
            {"a pawn on 34", sfen_of({{59, "K"}, {22, "k"}, {33, "s"}, {34, "p"}}, "NP"), ""},
            {"no enemy king", sfen_of({{59, "K"}, {33, "s"}, {34, "g"}}, "NP"), ""},
        });
    // On the fifth file both wings: sente tries its block on files 2-4 first, gote the image
    // of the other block first (the same files of the board).
    const std::string both =
        sfen_of({{59, "K"}, {51, "k"}, {33, "s"}, {34, "g"}, {73, "s"}, {74, "g"}}, "NP");
    // The second pair is the first with the files reflected: 26 becomes 86 and 46 becomes 66, on
    // the same rank. The order of the text is the order in which the plans were added.
    EXPECT_EQ(run_rule(plan_knight_drop_castle, both, sente),
              "203 15 N* 26 0 0, 203 15 N* 46 0 0, 203 15 N* 86 0 0, 203 15 N* 66 0 0");
    // Gote's squares are read turned half round, so the first two, 86 and 66, are 24 and 44 on the
    // real board, again on files 2-4. A change to the order of the blocks for one side only shows
    // up here, since the corpus test sorts the plans.
    EXPECT_EQ(run_rule(plan_knight_drop_castle, test::mirror_sfen(both), gote),
              "203 15 N* 86 0 0, 203 15 N* 66 0 0, 203 15 N* 26 0 0, 203 15 N* 46 0 0");
}

// The target is the enemy pawn two squares behind the own pawn: 13 gives 15 and 14 gives 16. The
// lance on 19 needs the squares up to it empty, and a rook in its place does not count although it
// sees the same pawn.
TEST(RulesCastleWalls, EdgeLanceTakesPawn) {
    // The two boards with the silver on 22 are identical, so the stage alone decides: stage 2
    // drops the plan and the default stage 0 keeps it.
    check_cases(
        plan_edge_lance_takes_pawn,
        {
            {"the lance takes the pawn behind",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "P"}, {15, "p"}, {19, "L"}}),
             "134 10 19 15 0 0"},
            {"pawn on the fourth rank",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {14, "P"}, {16, "p"}, {19, "L"}}),
             "134 10 19 16 0 0"},
            {"pawns on 13 and 14",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "P"}, {14, "P"}, {16, "p"}, {19, "L"}}),
             ""},
            {"no lance behind",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {13, "P"}, {15, "p"}, {19, "R"}}), ""},
            // The silver on 22 attacks the undefended corner lance and the king is far.
            {"late stage, lance already won",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {22, "S"}, {13, "P"}, {15, "p"}, {19, "L"}}),
             "",
             {2}},
            {"early stage, the same shape",
             sfen_of({{59, "K"}, {51, "k"}, {11, "l"}, {22, "S"}, {13, "P"}, {15, "p"}, {19, "L"}}),
             "134 10 19 15 0 0"},
            {"the other corner",
             sfen_of({{59, "K"}, {51, "k"}, {91, "l"}, {93, "P"}, {95, "p"}, {99, "L"}}),
             "134 10 99 95 0 0"},
        });
}

// ---- The diagonal to 82 and the bishop shapes --------------------------------------------------

TEST(RulesCastleWalls, DiagonalTo82) {
    // From 71 the bishop attacks the gold on 82 and, over 62 and 53, the silver on 44. The gold
    // cannot take it, since a gold does not move diagonally backwards, and the king on 91 does not
    // reach 71. A pawn on 62 cuts the long line, and a bishop on 33 guards 44, so either one
    // removes the fork.
    check_cases(
        plan_bishop_drop71_gold82,
        {
            {"bishop drop at the gold", sfen_of({{59, "K"}, {91, "k"}, {82, "g"}, {44, "s"}}, "B"),
             "107 18 B* 71 0 0"},
            {"the diagonal closed",
             sfen_of({{59, "K"}, {91, "k"}, {82, "g"}, {62, "p"}, {44, "s"}}, "B"), ""},
            {"the piece on 44 defended",
             sfen_of({{59, "K"}, {91, "k"}, {82, "g"}, {44, "s"}, {33, "b"}}, "B"), ""},
        });
    // The pawn arriving on 34 attacks the silver on 33. The score is taken from 44 alone: 0 when
    // it is empty, 14 with a knight there, and a score of 0 still gives a plan. The pawn on 37 can
    // neither reach 34 in one step nor allow a drop on its file, so that board gives nothing.
    check_cases(
        plan_pawn34_rook82,
        {
            {"push with nothing on 44 scores 0",
             sfen_of({{59, "K"}, {91, "k"}, {82, "r"}, {33, "s"}, {35, "P"}}, "B"),
             "106 0 35 34 0 0"},
            {"push scored by the piece on 44",
             sfen_of({{59, "K"}, {91, "k"}, {82, "r"}, {33, "s"}, {35, "P"}, {44, "n"}}, "B"),
             "106 14 35 34 0 0"},
            {"pawn drop", sfen_of({{59, "K"}, {91, "k"}, {82, "r"}, {33, "s"}}, "BP"),
             "106 0 P* 34 0 0"},
            {"pawn drop with a pawn on the file",
             sfen_of({{59, "K"}, {91, "k"}, {82, "r"}, {33, "s"}, {37, "P"}}, "BP"), ""},
            {"no bishop in hand", sfen_of({{59, "K"}, {91, "k"}, {82, "r"}, {33, "s"}, {35, "P"}}),
             ""},
        });
}

// In each of these rules the boards without a plan differ from the first one by a single piece
// added, removed, moved or exchanged, so a failure points at one condition. The first and the pawn
// drop on 22 turn on an overloaded guard: if the gold on 32 takes on 43 it no longer guards 22,
// and if the bishop on 33 takes on 22 it no longer guards 24.
TEST(RulesCastleWalls, BishopShapes) {
    // The gold on 32 defends 22 and 43 once each; the rook on 29 sees 22 up the file.
    check_cases(
        plan_bishop_promote_43,
        {
            {"bishop promotes on 43",
             sfen_of({{59, "K"}, {51, "k"}, {43, "p"}, {32, "g"}, {22, "s"}, {29, "R"}, {76, "B"}}),
             "182 10 76 43+ 0 0"},
            {"22 defended twice",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {43, "p"},
                      {32, "g"},
                      {22, "s"},
                      {11, "g"},
                      {29, "R"},
                      {76, "B"}}),
             ""},
            {"a horse is not the bishop",
             sfen_of(
                 {{59, "K"}, {51, "k"}, {43, "p"}, {32, "g"}, {22, "s"}, {29, "R"}, {76, "+B"}}),
             ""},
        });
    // The bishop on 33 defends 44 once; the bishop on 77 attacks it.
    const std::string pawn34 =
        sfen_of({{59, "K"}, {51, "k"}, {33, "b"}, {44, "s"}, {22, "g"}, {77, "B"}}, "P");
    // The dropped pawn attacks the bishop on 33, the one guard of the silver on 44, while the
    // bishop on 77 reaches 44 over 66 and 55. The pawn on 37 makes a second pawn on the file
    // illegal.
    check_cases(
        plan_pawn_drop_34_bishop,
        {
            {"pawn drop on 34", pawn34, "162 10 P* 34 0 0"},
            {"own pawn on the file",
             sfen_of({{59, "K"}, {51, "k"}, {33, "b"}, {44, "s"}, {22, "g"}, {77, "B"}, {37, "P"}},
                     "P"),
             ""},
            {"22 empty", sfen_of({{59, "K"}, {51, "k"}, {33, "b"}, {44, "s"}, {77, "B"}}, "P"), ""},
        });
    // The knight on 14 takes the bishop on 22, promoting as it must.
    check_cases(
        plan_gold32_rook_capture,
        {
            {"knight takes the bishop",
             sfen_of({{59, "K"}, {51, "k"}, {32, "g"}, {31, "s"}, {22, "b"}, {39, "R"}, {14, "N"}}),
             "119 40 14 22+ 0 0"},
            {"the gold defended twice",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {32, "g"},
                      {31, "s"},
                      {42, "g"},
                      {22, "b"},
                      {39, "R"},
                      {14, "N"}}),
             ""},
        });
    // The bishop on 33 is the only guard of 22; the rook on 28 attacks 24.
    check_cases(
        plan_pawn_drop_22,
        {
            {"pawn drop on 22",
             sfen_of({{59, "K"}, {51, "k"}, {21, "n"}, {24, "p"}, {33, "b"}, {13, "l"}, {28, "R"}},
                     "P"),
             "118 14 P* 22 0 0"},
            {"a dragon is not the rook",
             sfen_of({{59, "K"}, {51, "k"}, {21, "n"}, {24, "p"}, {33, "b"}, {13, "l"}, {28, "+R"}},
                     "P"),
             ""},
            {"13 empty",
             sfen_of({{59, "K"}, {51, "k"}, {21, "n"}, {24, "p"}, {33, "b"}, {28, "R"}}, "P"), ""},
        });
    // The lance on 19 looks up the empty squares 18, 17 and 16 at the bishop on 15. The king on 28
    // stands next to 19 and guards it, which a king on 38 does not; the pawn on 17 would block the
    // line.
    check_cases(
        plan_lance_drop_corner,
        {
            {"lance drop in the corner", sfen_of({{28, "K"}, {51, "k"}, {15, "b"}}, "L"),
             "126 20 L* 19 0 0"},
            {"king elsewhere", sfen_of({{38, "K"}, {51, "k"}, {15, "b"}}, "L"), ""},
            {"the file not empty", sfen_of({{28, "K"}, {51, "k"}, {15, "b"}, {17, "P"}}, "L"), ""},
        });
}

// ---- Over the corpus ---------------------------------------------------------------------------

struct castle_walls_rule {
    // Goes into the failure messages, as one loop runs the whole table and a function pointer
    // would not tell which rule failed.
    const char* name;
    // Called without arguments: the rule works on the position and side set up beforehand and
    // leaves its plans in plan_list.
    rule_fn rule;
};
// plan_fifth_rank_pawn_push stays out: its gote form is not the mirror of its sente form.
const castle_walls_rule castle_walls_rules[] = {
    {"plan_rook_behind_pawn24", plan_rook_behind_pawn24},
    {"plan_knight_drop_castle", plan_knight_drop_castle},
    {"plan_edge_lance_takes_pawn", plan_edge_lance_takes_pawn},
    {"plan_bishop_drop71_gold82", plan_bishop_drop71_gold82},
    {"plan_pawn34_rook82", plan_pawn34_rook82},
    {"plan_pawn24_rook_file", plan_pawn24_rook_file},
    {"plan_silver_takes_24", plan_silver_takes_24},
    {"plan_bishop_promote_43", plan_bishop_promote_43},
    {"plan_pawn_drop_34_bishop", plan_pawn_drop_34_bishop},
    {"plan_pawn25_push", plan_pawn25_push},
    {"plan_lance_drop_corner", plan_lance_drop_corner},
    {"plan_pawn_drop_22", plan_pawn_drop_22},
    {"plan_gold32_rook_capture", plan_gold32_rook_capture},
};

// The plans sorted (the two-block rules order their blocks per side), the drops by kind.
std::string castle_walls_corpus_run(const castle_walls_rule& r, int side, bool turned,
                                    std::set<int>& reasons) {
    // The side is set up before the snapshot is taken, so what the setup itself changes is not
    // blamed on the rule.
    plan_setup_side(side);
    const test::state_snapshot before = test::state_snapshot::take();
    r.rule();
    // This function returns a string, so the checks in it must be EXPECT: the ASSERT forms return
    // without a value and compile only in void functions.
    EXPECT_TRUE(before == test::state_snapshot::take()) << r.name;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        // Hand slots are indexes into cur_board as well, so this one check covers drops and board
        // moves: the piece, on the board or in hand, must belong to the side to plan for.
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        // The low seven bits hold the square; the bit above them marks a promotion and must be
        // masked off first. The message prints the value with that bit still in it.
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        // The set is shared by the whole corpus run, so a reason that fires many times is kept
        // once.
        reasons.insert(e.reason);
    }
    // The text is cut at the commas and the space after each comma is dropped, so that a plan
    // compares the same whether it came first or later. No plans give an empty text, no parts and
    // an empty result. A part of spaces alone would make substr throw, so the list text must not
    // end in a comma.
    std::vector<std::string> parts;
    // For the mirrored run the squares are turned back here, which is what lets the two texts be
    // compared directly.
    std::stringstream in(plans_text(turned));
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part.substr(part.find_first_not_of(' ')));
    // Sorted as text, not by number, which is enough because both runs are sorted alike: "203 15
    // N* 86 0 0, 203 15 N* 66 0 0" comes out as "203 15 N* 66 0 0;203 15 N* 86 0 0;".
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += part + ";";
    return text;
}

TEST(RulesCastleWallsCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        // Two stages are run because a rule may answer differently by stage, as the edge lance
        // rule does between 0 and 2.
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const castle_walls_rule& r : castle_walls_rules) {
                    // The node is set afresh before every run, so no rule sees plans or state left
                    // by the one before. ASSERT ends the test if the position cannot be set, as
                    // comparing plans would then mean nothing.
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = castle_walls_corpus_run(r, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    // Turning the board swaps the owners of the pieces, so the plans of one side
                    // must return as those of its opponent.
                    const std::string mirrored =
                        castle_walls_corpus_run(r, opponent_of(side), true, reasons);
                    // The label relies on sente being nonzero and gote zero.
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                }
            }
        }
        // The failing position is still finished for both stages, both sides and the whole table;
        // only the later positions are skipped, to keep the output short.
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    // Recorded in the test report for information, in ascending order. Nothing is checked, so a
    // rule that never fires on the corpus does not fail the test.
    RecordProperty("reasons", fired);
}

}  // namespace
}  // namespace quendo
