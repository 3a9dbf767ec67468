// The file rules of the plan detector: lance chains and the lance drop behind an own pawn, pawn
// attacks on enemy lances, drops in front of a gold or rook that cannot leave its file, the
// support of a pawn push and the corner bishop drop. Each rule runs alone on small boards
// (the plans as "reason score from to extra_square extra_value", a drop written as the kind's
// letter and "*", a promotion as "+"), the same board mirrored for gote, and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_files.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using files_rule_fn = void (*)();

struct files_node {
    int stage = 0;
    int ply = 0;
};

// How a gote run's board was made from the sente one: turned half round (square s to 110 - s),
// or its ranks reflected with the files kept (file f rank r to file f rank 10 - r), the
// reflection for rules that walk the files in one order for both sides.
enum class view { same, turned, ranks };

int files_view_square(int s, view v) {
    if (!is_board_square(s) || v == view::same) return s;
    return v == view::turned ? 110 - s : make_square(file_of(s), 10 - rank_of(s));
}

// The position with its ranks reflected and the colours exchanged, the files kept.
std::string reflect_ranks(const std::string& sfen) {
    const std::string turned = test::mirror_sfen(sfen);
    const std::size_t space = turned.find(' ');
    std::string out;
    std::vector<std::string> tokens;
    auto flush = [&] {
        for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) out += *t;
        tokens.clear();
    };
    for (std::size_t i = 0; i < space; ++i) {
        const char c = turned[i];
        if (c == '/') {
            flush();
            out += '/';
        } else if (c == '+') {
            tokens.push_back(std::string("+") + turned[++i]);
        } else {
            tokens.push_back(std::string(1, c));
        }
    }
    flush();
    return out + turned.substr(space);
}

// The plans of plan_list in list order, with the squares of a gote run read back through the
// view, so that it reads as the sente run.
std::string files_plans_text(view v = view::same) {
    static const char letters[] = ".PLNSGBRK";
    auto sq = [v](int s) { return std::to_string(files_view_square(s, v)); };
    std::string out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (i) out += ", ";
        out += std::to_string(e.reason) + " " + std::to_string(e.score) + " ";
        if (is_hand_slot(e.from))
            out += std::string(1, letters[unpromoted_kind(cur_board[e.from]) & 7]) + "*";
        else
            out += sq(e.from);
        out += " " + sq(e.to & 0x7F) + ((e.to & 0x80) ? "+" : "");
        out += " " + sq(e.extra_square) + " " + sq(e.extra_value);
    }
    return out;
}

// The rule alone for the side on the position as a quiet node of the ply and stage.
std::string files_run_rule(files_rule_fn rule, const std::string& sfen, int side, files_node n = {},
                           view v = view::turned) {
    EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{n.stage, n.ply, 0}));
    best_gain = own_best_gain = opp_best_gain = 0;
    plan_setup_side(side);
    rule();
    return files_plans_text(side == gote ? v : view::same);
}

struct files_case {
    const char* what;
    std::string sfen;
    const char* expected;
    files_node n = {};
};

// Each case for sente, then for gote on the board turned half round (or with its ranks
// reflected).
void files_check_cases(files_rule_fn rule, const std::vector<files_case>& cases,
                       view v = view::turned) {
    for (const files_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(files_run_rule(rule, c.sfen, sente, c.n), c.expected) << c.sfen;
        const std::string other =
            v == view::turned ? test::mirror_sfen(c.sfen) : reflect_ranks(c.sfen);
        EXPECT_EQ(files_run_rule(rule, other, gote, c.n, v), c.expected) << other;
    }
}

using test::sfen_of;

// ---- Lance chains ------------------------------------------------------------------------------

void lance_file_chain() {
    plan_lance_file_chain(plan_context.side_colour);
}

TEST(RulesFilesLanceChain, ChainsAlongAFile) {
    files_check_cases(
        lance_file_chain,
        {
            // Silver 52 and gold 53 make the chain; the lance on 57 (backed by the rook) takes
            // the knight on 54: 14 + min(20, 18).
            {"lance takes the piece behind a chain",
             sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {54, "n"}, {57, "L"}, {58, "R"}, {19, "K"}}),
             "4 32 57 54 53 52"},
            // The same on file 2 beside a chain on file 5 that no lance takes: only the
            // lance's file plans.
            {"lance takes the piece behind a chain on its own file",
             sfen_of({{91, "k"},
                      {22, "s"},
                      {23, "g"},
                      {24, "n"},
                      {27, "L"},
                      {28, "R"},
                      {52, "s"},
                      {53, "g"},
                      {54, "n"},
                      {59, "K"}}),
             "4 32 27 24 23 22"},
            {"a single piece is no chain",
             sfen_of({{91, "k"}, {53, "g"}, {54, "n"}, {57, "L"}, {58, "R"}, {19, "K"}}), ""},
            // Empty squares do not end the chain; the drop goes where the square behind it is
            // occupied (the own pawn on 57).
            {"lance drop behind a chain",
             sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {57, "P"}, {19, "K"}}, "L"),
             "4 18 L* 56 53 52"},
            {"an enemy pawn ends the chain",
             sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {54, "p"}, {57, "P"}, {19, "K"}}, "L"), ""},
            {"an own piece ends the chain",
             sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {54, "G"}, {57, "P"}, {19, "K"}}, "L"), ""},
            {"no lance in hand", sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {57, "P"}, {19, "K"}}),
             ""},
            // 55 is covered by the gold on 54 and gote can drop a pawn: the chain keeps its
            // second piece (53), and the bishop on 56 joins it.
            {"a cut chain keeps its second piece",
             sfen_of({{91, "k"}, {52, "s"}, {53, "s"}, {54, "g"}, {56, "b"}, {58, "P"}, {19, "K"}},
                     "Lp"),
             "4 18 L* 57 56 53"},
        });
}

TEST(RulesFilesLanceChain, LanceDropSandwich) {
    files_check_cases(
        lance_file_chain,
        {
            // The own pawn on 54, a silver behind it, the gold on 57 closes the square behind
            // 56: min(18, 10 + 5).
            {"lance dropped behind an enemy piece",
             sfen_of({{91, "k"}, {54, "P"}, {55, "s"}, {57, "G"}, {19, "K"}}, "L"),
             "199 15 L* 56 55 54"},
            {"pawn not on the fourth rank",
             sfen_of({{91, "k"}, {53, "P"}, {54, "s"}, {56, "G"}, {19, "K"}}, "L"), ""},
            {"an enemy lance behind the pawn",
             sfen_of({{91, "k"}, {54, "P"}, {55, "l"}, {57, "G"}, {19, "K"}}, "L"), ""},
            {"the square ahead of the pawn taken",
             sfen_of({{91, "k"}, {53, "p"}, {54, "P"}, {55, "s"}, {57, "G"}, {19, "K"}}, "L"), ""},
            // With a pawn in gote's hand, the silver on 55 covering 56 more often than sente.
            {"gote can defend by a pawn drop",
             sfen_of({{91, "k"}, {54, "P"}, {55, "s"}, {57, "N"}, {19, "K"}}, "Lp"), ""},
        });
}

// ---- Pawn attacks on enemy lances --------------------------------------------------------------

void attack_enemy_lance() {
    plan_attack_enemy_lance(0);
}
void attack_enemy_lance_quick() {
    plan_attack_enemy_lance(1);
}

TEST(RulesFilesEnemyLance, PawnAgainstTheLance) {
    files_check_cases(
        attack_enemy_lance,
        {
            // Gote's lance on 13; the pawn on 15 with the lance on 19 behind it covers 14
            // twice: 12 - 2.
            {"pawn push in front of the lance",
             sfen_of({{51, "k"}, {13, "l"}, {15, "P"}, {19, "L"}, {59, "K"}}), "8 10 15 14 13 0"},
            {"pawn push taking the piece in front",
             sfen_of({{51, "k"}, {13, "l"}, {14, "s"}, {15, "P"}, {19, "L"}, {59, "K"}}),
             "8 10 15 14 13 0"},
            {"king beside the lance's file adds 5",
             sfen_of({{21, "k"}, {13, "l"}, {15, "P"}, {19, "L"}, {59, "K"}}), "8 15 15 14 13 0"},
            {"an own piece in front", sfen_of({{51, "k"}, {13, "l"}, {14, "G"}, {59, "K"}}, "P"),
             ""},
            // The gold on 25 covers 14 as often as the lance does.
            {"pawn drop in front of the lance",
             sfen_of({{51, "k"}, {13, "l"}, {25, "G"}, {59, "K"}}, "P"), "8 10 P* 14 13 0"},
            {"a lance the side can simply take",
             sfen_of({{51, "k"}, {13, "l"}, {24, "G"}, {25, "G"}, {59, "K"}}, "P"), ""},
            // Nothing covers 14 but the lance; the gold on 26 holds 15 against it, from where
            // the second pawn retakes: 12 - 2 * 2.
            {"two pawns against one guard",
             sfen_of({{51, "k"}, {13, "l"}, {26, "G"}, {59, "K"}}, "2P"), "8 8 P* 14 13 0"},
            {"one pawn against one guard",
             sfen_of({{51, "k"}, {13, "l"}, {26, "G"}, {59, "K"}}, "P"), ""},
            {"two pawns, 15 held by gote",
             sfen_of({{51, "k"}, {13, "l"}, {24, "s"}, {26, "G"}, {59, "K"}}, "2P"), ""},
            // A pawn of the side on file 1 beyond the lance: it goes on and promotes on 13,
            // where gote's gold stands next to it.
            {"the file's own pawn promotes past the lance",
             sfen_of({{51, "k"}, {12, "g"}, {14, "P"}, {15, "l"}, {27, "G"}, {59, "K"}}, "P"),
             "184 5 14 13+ 15 16"},
            {"no gote piece near the promotion square",
             sfen_of({{51, "k"}, {14, "P"}, {15, "l"}, {27, "G"}, {59, "K"}}, "P"), ""},
            {"16 guarded twice by gote",
             sfen_of({{51, "k"}, {12, "g"}, {14, "P"}, {15, "l"}, {25, "s"}, {27, "G"}, {59, "K"}},
                     "P"),
             ""},
        });
}

TEST(RulesFilesEnemyLance, QuickModeLeavesOutTheSlowPlans) {
    files_check_cases(
        attack_enemy_lance_quick,
        {
            {"two pawns against one guard",
             sfen_of({{51, "k"}, {13, "l"}, {26, "G"}, {59, "K"}}, "2P"), ""},
            {"the file's own pawn promotes past the lance",
             sfen_of({{51, "k"}, {12, "g"}, {14, "P"}, {15, "l"}, {27, "G"}, {59, "K"}}, "P"), ""},
            {"pawn drop in front of the lance",
             sfen_of({{51, "k"}, {13, "l"}, {25, "G"}, {59, "K"}}, "P"), "8 10 P* 14 13 0"},
        });
}

TEST(RulesFilesEnemyLance, OwnLanceTakesAPinnedPawn) {
    files_check_cases(
        attack_enemy_lance,
        {
            // Pawn 56, bishop 54, gold 53 in front of the lance on 59: min(32, 20) - 12.
            {"pawn in front of a bishop and a gold",
             sfen_of({{91, "k"}, {53, "g"}, {54, "b"}, {56, "p"}, {59, "L"}, {19, "K"}}),
             "4 8 59 56 55 53"},
            {"knight and a dragon",
             sfen_of({{91, "k"}, {52, "+r"}, {54, "n"}, {56, "p"}, {59, "L"}, {19, "K"}}),
             "4 2 59 56 55 52"},
            {"an undefended lance last",
             sfen_of({{91, "k"}, {53, "l"}, {54, "b"}, {56, "p"}, {59, "L"}, {19, "K"}}),
             "4 12 59 56 55 53"},
            {"a defended lance last",
             sfen_of({{91, "k"}, {52, "g"}, {53, "l"}, {54, "b"}, {56, "p"}, {59, "L"}, {19, "K"}}),
             ""},
            {"a pawn last",
             sfen_of({{91, "k"}, {53, "p"}, {54, "b"}, {56, "p"}, {59, "L"}, {19, "K"}}), ""},
            {"a gold behind the pawn",
             sfen_of({{91, "k"}, {53, "g"}, {54, "g"}, {56, "p"}, {59, "L"}, {19, "K"}}), ""},
            // 55 is covered by the silver on 44 and gote holds a pawn to drop there.
            {"gote can drop a pawn between",
             sfen_of({{91, "k"}, {44, "s"}, {53, "g"}, {54, "b"}, {56, "p"}, {59, "L"}, {19, "K"}},
                     "p"),
             ""},
        });
}

// ---- Golds and rooks held on their file
// ----------------------------------------------------------

TEST(RulesFilesGoldRook, DropsInFrontOfAPieceThatCannotLeaveItsFile) {
    // Gote's gold on 51 hemmed in by silvers on 41 and 61 and pawns on 42 and 62; sente's
    // tokin covers 52.
    const std::string hemmed = sfen_of(
        {{91, "k"}, {51, "g"}, {41, "s"}, {61, "s"}, {42, "p"}, {62, "p"}, {53, "+P"}, {19, "K"}},
        "P");
    files_check_cases(
        plan_attack_gold_rook,
        {
            {"pawn drop in front of the gold on its back rank", hemmed, "35 18 P* 52 0 0"},
            {"a pawn on the file: the lance instead",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {61, "s"},
                      {42, "p"},
                      {62, "p"},
                      {53, "+P"},
                      {57, "P"},
                      {19, "K"}},
                     "LP"),
             "35 10 L* 52 0 0"},
            // The lance on 59 (the king guards it) stands behind the tokin; the tokin steps
            // to 63, which the gold on 73 also covers, and its next move (54) is on its file.
            {"the tokin steps aside for the lance",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {61, "s"},
                      {42, "p"},
                      {62, "p"},
                      {53, "+P"},
                      {73, "G"},
                      {59, "L"},
                      {49, "K"}},
                     "P"),
             "35 18 P* 52 0 0, 140 10 53 63 51 0"},
            {"an unguarded lance is not uncovered",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {61, "s"},
                      {42, "p"},
                      {62, "p"},
                      {53, "+P"},
                      {73, "G"},
                      {59, "L"},
                      {19, "K"}},
                     "P"),
             "35 18 P* 52 0 0"},
            // A gote pawn on 52, sente's lance on 53 and silver on 63 behind it: the lance
            // takes.
            {"lance takes the piece in front",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {61, "s"},
                      {42, "p"},
                      {52, "p"},
                      {62, "p"},
                      {53, "L"},
                      {63, "S"},
                      {19, "K"}}),
             "18 10 53 52 0 0"},
            {"two flights", sfen_of({{91, "k"}, {51, "g"}, {53, "+P"}, {19, "K"}}, "P"), ""},
            // A rook in the corner whose only moves run down its file: 39 - 2.
            {"rook held on its file",
             sfen_of({{91, "k"}, {11, "r"}, {21, "s"}, {13, "+P"}, {59, "K"}}, "P"),
             "35 37 P* 12 0 0"},
            // The one flight is 61; from there the gold reaches 51, 52 (covered by the tokin)
            // and nothing else, 71 and 72 being gote's own.
            {"one flight without a way on",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {42, "p"},
                      {62, "p"},
                      {71, "l"},
                      {72, "p"},
                      {53, "+P"},
                      {19, "K"}},
                     "LP"),
             "35 18 P* 52 0 0"},
            {"one flight: a pawn alone is not enough",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {42, "p"},
                      {62, "p"},
                      {71, "l"},
                      {72, "p"},
                      {53, "+P"},
                      {19, "K"}},
                     "P"),
             ""},
            {"one flight: two lances",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {42, "p"},
                      {62, "p"},
                      {71, "l"},
                      {72, "p"},
                      {53, "+P"},
                      {19, "K"}},
                     "2L"),
             "35 10 L* 52 0 0"},
            {"one flight leading on to 72",
             sfen_of({{91, "k"},
                      {51, "g"},
                      {41, "s"},
                      {42, "p"},
                      {62, "p"},
                      {71, "l"},
                      {53, "+P"},
                      {19, "K"}},
                     "LP"),
             ""},
        });
}

// ---- The corner bishop drop --------------------------------------------------------------------

TEST(RulesFilesBishopCorner, DropInFrontOfACornerLance) {
    const std::string corner = sfen_of({{51, "k"}, {11, "l"}, {59, "K"}}, "B");
    files_check_cases(
        plan_bishop_drop_corner,
        {
            {"undefended corner lance", corner, "12 12 B* 22 0 0"},
            {"gote holds a gold", sfen_of({{51, "k"}, {11, "l"}, {59, "K"}}, "Bg"), ""},
            {"gote holds a rook", sfen_of({{51, "k"}, {11, "l"}, {59, "K"}}, "Br"), ""},
            {"the endgame", corner, "", {3, 0}},
            {"the lance defended", sfen_of({{51, "k"}, {11, "l"}, {12, "g"}, {59, "K"}}, "B"), ""},
            {"22 covered by gote", sfen_of({{51, "k"}, {11, "l"}, {31, "g"}, {59, "K"}}, "B"), ""},
            {"a promoted lance", sfen_of({{51, "k"}, {11, "+l"}, {59, "K"}}, "B"), ""},
            // Gote's silver on 42 covers 33, where a gote bishop could be dropped against ours.
            {"33 open to gote's bishop",
             sfen_of({{51, "k"}, {11, "l"}, {42, "s"}, {59, "K"}}, "Bb"), ""},
            {"33 closed", sfen_of({{51, "k"}, {11, "l"}, {33, "p"}, {42, "s"}, {59, "K"}}, "Bb"),
             "12 12 B* 22 0 0"},
            {"already attacked, middle game",
             sfen_of({{51, "k"}, {11, "l"}, {19, "L"}, {59, "K"}}, "B"),
             "12 12 B* 22 0 0",
             {1, 0}},
            {"already attacked, stage 2",
             sfen_of({{51, "k"}, {11, "l"}, {19, "L"}, {59, "K"}}, "B"),
             "",
             {2, 0}},
        });
}

// Sente tries its right corner first, gote its own right corner (sente's left) first: with both
// corners open the mirrored lists differ in order.
TEST(RulesFilesBishopCorner, EachSideTriesItsRightCornerFirst) {
    const std::string both = sfen_of({{51, "k"}, {11, "l"}, {91, "l"}, {59, "K"}}, "B");
    EXPECT_EQ(files_run_rule(plan_bishop_drop_corner, both, sente),
              "12 12 B* 22 0 0, 12 12 B* 82 0 0");
    EXPECT_EQ(files_run_rule(plan_bishop_drop_corner, test::mirror_sfen(both), gote),
              "12 12 B* 82 0 0, 12 12 B* 22 0 0");
}

// ---- Support for a pawn push --------------------------------------------------------------------

TEST(RulesFilesPawnPush, BackingThePushOfAPawn) {
    // Sente's pawn on 54 against 53, which gote's gold covers once, as the pawn does.
    const std::string gold_62 =
        sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "L");
    files_check_cases(
        plan_support_pawn_push,
        {
            // Rook drops behind the pawn up to the silver, then rook drops on rank 3 that
            // attack 53 (five at most); 53 is two steps from the king: 10 + 10.
            {"rook in hand", sfen_of({{51, "k"}, {52, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "R"),
             "17 20 R* 55 53 0, 17 20 R* 56 53 0, 17 20 R* 33 53 0, 17 20 R* 23 53 0, "
             "17 20 R* 13 53 0, 17 20 R* 73 53 0, 17 20 R* 83 53 0"},
            {"the square in front of the king: 10 + 20",
             sfen_of({{52, "k"}, {54, "P"}, {57, "S"}, {19, "K"}}, "R"),
             "17 30 R* 55 53 0, 17 30 R* 56 53 0, 17 30 R* 33 53 0, 17 30 R* 23 53 0, "
             "17 30 R* 13 53 0, 17 30 R* 73 53 0, 17 30 R* 83 53 0"},
            // The lance drop of its own (score 10) and then the one backing the push.
            {"lance in hand", gold_62, "17 10 L* 56 53 0, 17 20 L* 56 53 0"},
            // Gote's pawn on 51 can step to 52 and cover 53 once more: only the lance drop of
            // its own is left (gote cannot drop its pawn on 52, its file holding one).
            {"gote can add a pawn on the square",
             sfen_of({{41, "k"}, {51, "p"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "RLp"),
             "17 10 L* 56 53 0"},
            {"gote can drop a pawn in front of 53",
             sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "Lp"), ""},
            {"a rook on rank 5 goes behind the pawn, or to rank 3",
             sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}, {85, "R"}}),
             "17 20 85 55 53 0, 17 20 85 83+ 53 0"},
            {"a rook takes the undefended bishop behind the pawn",
             sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {56, "b"}, {96, "R"}, {19, "K"}}),
             "17 20 96 56 53 0, 17 20 96 93+ 53 0"},
            {"gold drops that attack 53",
             sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "G"),
             "17 20 G* 64 53 0, 17 20 G* 44 53 0, 17 20 G* 43 53 0"},
            {"more gote than sente on 53",
             sfen_of({{51, "k"}, {62, "g"}, {42, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "L"),
             "17 10 L* 56 53 0"},
            {"the pawn on its fifth rank",
             sfen_of({{51, "k"}, {63, "g"}, {55, "P"}, {58, "S"}, {19, "K"}}, "L"), ""},
        });
}

TEST(RulesFilesPawnPush, GameStages) {
    // The pawn on 14 and gote's rook on 93 cover 13 once each; the king is far off on 91 and
    // no gote piece stands near 13. The rook as gote's first attacker adds 10.
    const std::string edge = sfen_of({{91, "k"}, {93, "r"}, {14, "P"}, {17, "S"}, {59, "K"}}, "L");
    files_check_cases(plan_support_pawn_push,
                      {
                          {"opening", edge, "17 10 L* 16 13 0, 17 20 L* 16 13 0"},
                          {"stage 2: no gote piece near 13", edge, "17 10 L* 16 13 0", {2, 0}},
                          {"stage 3: more than 4 files from the king", edge, "", {3, 0}},
                      });
}

// ---- Pawn drops in front of the enemy king ------------------------------------------------------

void pawn_drop_king_files() {
    plan_pawn_drop_king_files(0);
}
void pawn_drop_king_files_zone() {
    plan_pawn_drop_king_files(4);
}

TEST(RulesFilesKingFiles, PawnDropsInFrontOfTheKing) {
    // Gote's king on 51; sente's gold on 44 holds 53 and 33 alone.
    const std::string gold_44 = sfen_of({{51, "k"}, {44, "G"}, {59, "K"}}, "P");
    // Nothing but the kings: the king's steps refuse every drop up to files 8 and 2.
    const std::string bare = sfen_of({{51, "k"}, {59, "K"}}, "P");
    files_check_cases(
        pawn_drop_king_files,
        {
            // The king's file gives 54 (15: its file), then the scan toward file 1 stops at
            // the first file with a drop: 34 (15: two files away).
            {"one drop each way", gold_44, "6 15 P* 54 0 0, 6 15 P* 34 0 0"},
            // The king's file holds a sente pawn: the scan toward file 9 goes on to file 8.
            {"a file with an own pawn is skipped",
             sfen_of({{51, "k"}, {44, "G"}, {57, "P"}, {59, "K"}}, "P"),
             "6 10 P* 84 0 0, 6 10 P* 83 0 0, 6 10 P* 82 0 0, 6 15 P* 34 0 0"},
            {"no pawn in hand", sfen_of({{51, "k"}, {44, "G"}, {59, "K"}}), ""},
            {"opening: every rank of the first file", bare,
             "6 10 P* 84 0 0, 6 10 P* 83 0 0, 6 10 P* 82 0 0, 6 10 P* 24 0 0, "
             "6 10 P* 23 0 0, 6 10 P* 22 0 0"},
            {"endgame: a drop on the third rank ends the scan",
             bare,
             "6 10 P* 84 0 0, 6 10 P* 83 0 0, 6 10 P* 24 0 0, 6 10 P* 23 0 0",
             {3, 0}},
            // Two tokins, the nearer one file from the king: the scans stop past file 4.
            {"tokins narrow the endgame scan",
             sfen_of({{51, "k"}, {35, "+P"}, {45, "+P"}, {44, "G"}, {59, "K"}}, "P"),
             "6 15 P* 54 0 0",
             {2, 0}},
            {"tokins do not narrow the opening scan",
             sfen_of({{51, "k"}, {35, "+P"}, {45, "+P"}, {44, "G"}, {59, "K"}}, "P"),
             "6 15 P* 54 0 0, 6 15 P* 34 0 0"},
            // The lance on 57 backs 54 and 53 from behind.
            {"lance behind the drop", sfen_of({{51, "k"}, {57, "L"}, {59, "K"}}, "P"),
             "6 15 P* 54 0 0, 6 15 P* 53 0 0, 6 10 P* 24 0 0, 6 10 P* 23 0 0, 6 10 P* 22 0 0"},
            // The lance alone would hold 53 and 52: gote drops a pawn on 52 against 54.
            // Gote's pawn drops also answer 24 and 23.
            {"lance behind the drop, gote holding a pawn",
             sfen_of({{51, "k"}, {57, "L"}, {59, "K"}}, "Pp"), "6 15 P* 53 0 0, 6 10 P* 22 0 0"},
            // The knight on 65 holds 53, and gote's gold on 52 stands in front of it: no
            // need to ask about gote's king steps. A silver on 64 in its place does not do.
            {"knight behind the square ahead",
             sfen_of({{51, "k"}, {65, "N"}, {52, "g"}, {59, "K"}}, "P"),
             "6 15 P* 54 0 0, 6 10 P* 24 0 0, 6 10 P* 23 0 0, 6 10 P* 22 0 0"},
            {"silver behind the square ahead",
             sfen_of({{51, "k"}, {64, "S"}, {52, "g"}, {59, "K"}}, "P"),
             "6 15 P* 74 0 0, 6 10 P* 24 0 0, 6 10 P* 23 0 0, 6 10 P* 22 0 0"},
            // 53 covered twice by gote, once by sente.
            // The tokin on 55 backs 54 against gote's silver and gold; without a gote pawn to
            // drop, the pawn stands: 10 + 5 + 10 (the gold on 43 beside 53). With one, the
            // gold's hold on 53 refuses it.
            {"a tokin behind the drop",
             sfen_of({{51, "k"}, {55, "+P"}, {65, "s"}, {43, "g"}, {59, "K"}}, "P"),
             "6 25 P* 54 0 0, 6 10 P* 23 0 0, 6 10 P* 22 0 0"},
            {"a tokin behind the drop, gote holding a pawn",
             sfen_of({{51, "k"}, {55, "+P"}, {65, "s"}, {43, "g"}, {59, "K"}}, "Pp"),
             "6 10 P* 82 0 0, 6 10 P* 22 0 0"},
            {"the square ahead held by gote",
             sfen_of({{51, "k"}, {42, "s"}, {62, "g"}, {44, "G"}, {59, "K"}}, "P"),
             "6 10 P* 82 0 0, 6 15 P* 34 0 0"},
            // Gote's bishop on 63 beside 53: 10 + 5 + 10.
            {"a gote piece beside the square ahead",
             sfen_of({{51, "k"}, {44, "G"}, {63, "b"}, {59, "K"}}, "P"),
             "6 25 P* 54 0 0, 6 15 P* 34 0 0"},
        },
        view::ranks);
    // Mode 4 asks for gote pieces near the square ahead: only the drops next to the king stay.
    files_check_cases(pawn_drop_king_files_zone,
                      {
                          {"mode 4 on the bare board", bare, ""},
                          {"mode 4 near the king", gold_44, "6 15 P* 54 0 0, 6 15 P* 34 0 0"},
                      },
                      view::ranks);
}

// The rook and knight corner is gote's 27 and 29, sente's 83 and 81 turned half round, so
// these cases run on the turned board; the files are still scanned in the one order.
TEST(RulesFilesKingFiles, RookAndKnightCorner) {
    const std::string corner = sfen_of({{61, "k"}, {85, "R"}, {81, "n"}, {59, "K"}}, "P");
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, corner, sente),
              "6 15 P* 84 0 0, 6 15 P* 83 0 0, 6 10 P* 34 0 0, 6 10 P* 33 0 0, 6 10 P* 32 0 0");
    // From stage 2 the drop on 83 between the rook and the undefended knight is left out.
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, corner, sente, {2, 0}),
              "6 15 P* 84 0 0, 6 10 P* 34 0 0, 6 10 P* 33 0 0, 6 10 P* 32 0 0");
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, test::mirror_sfen(corner), gote),
              "6 10 P* 34 0 0, 6 10 P* 33 0 0, 6 10 P* 32 0 0, 6 15 P* 84 0 0, 6 15 P* 83 0 0");
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, test::mirror_sfen(corner), gote, {2, 0}),
              "6 10 P* 34 0 0, 6 10 P* 33 0 0, 6 10 P* 32 0 0, 6 15 P* 84 0 0");
}

// Both sides scan the files in the same order, from the king's file toward file 9 and then
// toward file 1, so the board turned half round gives gote other drops: here gote's scan
// toward file 9 finds 74 (seen from sente), where sente's toward file 1 finds 24 to 22.
TEST(RulesFilesKingFiles, FilesAreScannedInOneOrderForBothSides) {
    const std::string knight = sfen_of({{51, "k"}, {65, "N"}, {52, "g"}, {59, "K"}}, "P");
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, knight, sente),
              "6 15 P* 54 0 0, 6 10 P* 24 0 0, 6 10 P* 23 0 0, 6 10 P* 22 0 0");
    EXPECT_EQ(files_run_rule(pawn_drop_king_files, test::mirror_sfen(knight), gote),
              "6 15 P* 54 0 0, 6 15 P* 74 0 0");
}

// A plan already in the list asks for the zone test as mode 4 does.
TEST(RulesFilesKingFiles, APlanInTheListAsksForTheZoneTest) {
    const std::string bare = sfen_of({{51, "k"}, {59, "K"}}, "P");
    ASSERT_TRUE(test::set_target_node(bare));
    best_gain = own_best_gain = opp_best_gain = 0;
    plan_setup_side(sente);
    plan_add(59, 58, 1, 1, 0, 0);
    plan_pawn_drop_king_files(0);
    EXPECT_EQ(files_plans_text(), "1 1 59 58 0 0");
    // A capture gain of the side above 2 does the same.
    ASSERT_TRUE(test::set_target_node(bare));
    best_gain = opp_best_gain = 0;
    own_best_gain = 3;
    plan_setup_side(sente);
    plan_pawn_drop_king_files(0);
    EXPECT_EQ(files_plans_text(), "");
    own_best_gain = 0;
}

TEST(RulesFilesKingFiles, WeakSquares) {
    // Gote's king on 52, sente's on 99; a gote gold on 17 near 16.
    const std::string board = sfen_of({{52, "k"}, {17, "g"}, {99, "K"}});
    const struct {
        int square;
        int stage;
        int weak;
        const char* why;
    } cases[] = {
        {13, 3, 1, "nothing of gote's near, far from both kings"},
        {13, 2, 0, "only in the endgame"},
        {16, 3, 0, "a gote gold next to it"},
        {54, 3, 0, "two ranks from the king"},
        {22, 3, 0, "on the king's rank, three files off"},
        {55, 3, 0, "three ranks from the king toward sente"},
        {88, 3, 0, "next to sente's king"},
    };
    for (const auto& c : cases) {
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(c.why);
            ASSERT_TRUE(test::set_target_node(mirrored ? reflect_ranks(board) : board,
                                              test::node_setup{c.stage, 0, 0}));
            plan_setup_side(mirrored ? gote : sente);
            const int q = mirrored ? files_view_square(c.square, view::ranks) : c.square;
            EXPECT_EQ(pawn_drop_square_weak(q), c.weak) << mirrored;
        }
    }
    // A king in its corner is never a weak target's king.
    ASSERT_TRUE(test::set_target_node(sfen_of({{11, "k"}, {99, "K"}}), test::node_setup{3, 0, 0}));
    plan_setup_side(sente);
    EXPECT_EQ(pawn_drop_square_weak(45), 0);
}

// ---- Over the corpus
// ------------------------------------------------------------------------------

struct files_rule {
    const char* name;
    files_rule_fn rule;
    bool order_by_side;  // the rule tries squares in an order of its own per side
    view reflection = view::turned;
};
const files_rule files_rules[] = {
    {"plan_lance_file_chain", lance_file_chain, false},
    {"plan_attack_enemy_lance", attack_enemy_lance, false},
    {"plan_attack_enemy_lance(quick)", attack_enemy_lance_quick, false},
    {"plan_attack_gold_rook", plan_attack_gold_rook, false},
    {"plan_support_pawn_push", plan_support_pawn_push, false},
    {"plan_bishop_drop_corner", plan_bishop_drop_corner, true},
    {"plan_pawn_drop_king_files", pawn_drop_king_files, false, view::ranks},
    {"plan_pawn_drop_king_files(4)", pawn_drop_king_files_zone, false, view::ranks},
};

// The rule on a corpus position for the side: the position and everything derived from it
// unchanged, every plan a move of the side's own piece or a drop from a hand slot it holds
// onto a board square; the plans' text, and their reason codes into `reasons`.
std::string corpus_run(const files_rule& r, int side, view v, int stage, std::set<int>& reasons) {
    game_stage = static_cast<std::uint8_t>(stage);
    plan_setup_side(side);
    const test::state_snapshot before = test::state_snapshot::take();
    r.rule();
    EXPECT_TRUE(before == test::state_snapshot::take()) << r.name;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        const int code = cur_board[e.from];
        EXPECT_TRUE(is_side_piece(code, side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        reasons.insert(e.reason);
    }
    std::string text = files_plans_text(v);
    if (r.order_by_side) {
        std::vector<std::string> parts;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(part.substr(part.find_first_not_of(' ')));
        std::sort(parts.begin(), parts.end());
        text.clear();
        for (const std::string& part : parts) text += part + ";";
    }
    return text;
}

TEST(RulesFilesCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    int plans = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int stage : {0, 3}) {
            for (int side : {sente, gote}) {
                for (const files_rule& r : files_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = corpus_run(r, side, view::same, stage, reasons);
                    const std::string other = r.reflection == view::turned ? test::mirror_sfen(sfen)
                                                                           : reflect_ranks(sfen);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    const std::string mirrored =
                        corpus_run(r, opponent_of(side), r.reflection, stage, reasons);
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                    plans += plan_list.count;
                }
            }
        }
        if (HasFailure()) break;
    }
    RecordProperty("plans", plans);
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Every reason code of these rules fires on one of these boards (a few from the tables above)
// or on the corpus.
TEST(RulesFilesCorpus, EveryReasonCodeFires) {
    const std::vector<std::string> boards = {
        sfen_of({{91, "k"}, {52, "s"}, {53, "g"}, {54, "n"}, {57, "L"}, {58, "R"}, {19, "K"}}),
        sfen_of({{91, "k"}, {54, "P"}, {55, "s"}, {57, "G"}, {19, "K"}}, "L"),
        sfen_of({{51, "k"}, {13, "l"}, {25, "G"}, {59, "K"}}, "P"),
        sfen_of({{51, "k"}, {12, "g"}, {14, "P"}, {15, "l"}, {27, "G"}, {59, "K"}}, "P"),
        sfen_of({{91, "k"},
                 {51, "g"},
                 {41, "s"},
                 {61, "s"},
                 {42, "p"},
                 {62, "p"},
                 {53, "+P"},
                 {73, "G"},
                 {59, "L"},
                 {49, "K"}},
                "P"),
        sfen_of({{91, "k"},
                 {51, "g"},
                 {41, "s"},
                 {61, "s"},
                 {42, "p"},
                 {52, "p"},
                 {62, "p"},
                 {53, "L"},
                 {63, "S"},
                 {19, "K"}}),
        sfen_of({{51, "k"}, {62, "g"}, {54, "P"}, {57, "S"}, {19, "K"}}, "L"),
        sfen_of({{51, "k"}, {11, "l"}, {59, "K"}}, "B"),
    };
    std::set<int> reasons;
    for (const std::string& sfen : boards) {
        for (const files_rule& r : files_rules) {
            ASSERT_TRUE(test::set_target_node(sfen));
            corpus_run(r, sente, view::same, 0, reasons);
        }
    }
    for (const std::string& sfen : test::read_corpus()) {
        for (const files_rule& r : files_rules) {
            ASSERT_TRUE(test::set_target_node(sfen));
            corpus_run(r, teban, view::same, game_phase(), reasons);
        }
    }
    EXPECT_EQ(reasons, (std::set<int>{4, 6, 8, 12, 17, 18, 35, 140, 184, 199}));
}

// The detectors pass their quick flag to the enemy-lance rule: the two-pawn plan is a slow one.
TEST(RulesFilesRows, DetectorsPassTheQuickFlag) {
    const std::string sfen = sfen_of({{51, "k"}, {13, "l"}, {26, "G"}, {59, "K"}}, "2P");
    const struct {
        int (*detect)(int quick);
        int quick;
        const char* expected;
    } cases[] = {
        {[](int q) { return plan_detect(sente, q, 0); }, 0, "8 8 P* 14 13 0"},
        {[](int q) { return plan_detect(sente, q, 0); }, 1, ""},
        {[](int q) { return plan_detect_mid(sente, q); }, 0, "8 8 P* 14 13 0"},
        {[](int q) { return plan_detect_mid(sente, q); }, 1, ""},
        // The short order has no enemy-lance row.
        {[](int q) { return plan_detect_short(sente, q); }, 0, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(test::set_target_node(sfen));
        c.detect(c.quick);
        // Only this rule's plans: other families' rules may find something on the board too.
        int kept = 0;
        for (int i = 0; i < plan_list.count; ++i)
            if (plan_list.entry[i].reason == 8) plan_list.entry[kept++] = plan_list.entry[i];
        plan_list.count = static_cast<std::uint8_t>(kept);
        EXPECT_EQ(files_plans_text(), c.expected) << c.quick;
    }
}

// Random lines of a few plies from the corpus: at every ply each rule leaves the position as it
// found it and proposes only moves of the side's own pieces and drops from its hand.
TEST(RulesFilesCorpus, Soak) {
    int plans = 0;
    test::soak_generator(
        [&](int side) {
            for (const files_rule& r : files_rules) {
                plan_setup_side(side);
                r.rule();
                for (int i = 0; i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name;
                    EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name;
                }
                plans += plan_list.count;
            }
        },
        0x6f11e5u, 5, 3);
    RecordProperty("plans", plans);
}

}  // namespace
}  // namespace quendo
