// The back-rank rules: each sub-rule alone on small boards around an enemy king on its back
// rank (the plans as "reason score from to extra_square extra_value", a drop written as the
// kind's letter and "*", a promotion as "+"), the same board turned half round for gote, the
// hub with its own drops, positions without a king, the rows of the orders, and over the
// corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plan_rule_cases.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_backrank.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::placement;
using test::sfen_of;

// A square of the fixtures (sente's numbering) as the examined side sees it.
int seen(int s) {
    return plan_context.side_colour ? s : 110 - s;
}
// The enemy king's front square and the square in front of that, as the hub passes them.
int backrank_front() {
    return plan_context.enemy_king_sq + plan_context.backward_step;
}
int backrank_two_in_front() {
    return plan_context.enemy_king_sq + 2 * plan_context.backward_step;
}

// The reason codes of this family's own rules; the hub also runs the front-square rules,
// whose plans these tests leave to their own file.
constexpr int backrank_own_codes[] = {36, 97, 102, 143, 157, 164, 186, 200};
bool own_code(int code) {
    return std::ranges::find(backrank_own_codes, code) != std::end(backrank_own_codes);
}
std::string only_own_codes(const std::string& text) {
    std::string out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        part = part.substr(part.find_first_not_of(' '));
        if (!own_code(std::stoi(part))) continue;
        out += (out.empty() ? "" : ", ") + part;
    }
    return out;
}
// The hub's plans of this family: sente, then gote on the board turned half round.
void check_hub_cases(const std::vector<rule_case>& cases) {
    for (const rule_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(only_own_codes(run_rule(plan_backrank_hub, c.sfen, sente, c.n)), c.expected)
            << c.sfen;
        const std::string other = test::mirror_sfen(c.sfen);
        EXPECT_EQ(only_own_codes(run_rule(plan_backrank_hub, other, gote, c.n)), c.expected)
            << other;
    }
}

// ---- The corner group ---------------------------------------------------------------------------

TEST(RulesBackrank, CornerDrops) {
    check_cases(
        plan_backrank_corner_drops,
        {
            // 21 is held by the king alone, so no gold drop on 31; with the lance on 12 the
            // silver goes to 31 (the bishop is not held).
            {"drops on both corner squares", sfen_of({{59, "K"}, {11, "k"}, {12, "l"}}, "GSP"),
             "97 50 P* 23 0 0, 97 50 G* 23 0 0, 97 50 S* 23 0 0, 97 50 P* 32 0 0, "
             "97 50 G* 32 0 0, 97 50 S* 32 0 0, 200 50 S* 31 0 0"},
            {"an own pawn on the second file", sfen_of({{59, "K"}, {11, "k"}, {27, "P"}}, "P"),
             "97 50 P* 32 0 0"},
            // The knight on 33 holds 21 as often as the king: the gold goes to 31.
            {"gold drop beside the king's guard", sfen_of({{59, "K"}, {11, "k"}, {33, "N"}}, "G"),
             "97 50 G* 23 0 0, 97 50 G* 32 0 0, 102 50 G* 31 0 0"},
            // The silver takes the lance on 23 promoting; the king is the last attacker and
            // never moves, also not to 32.
            {"moves onto the square, not the king",
             sfen_of({{33, "K"}, {11, "k"}, {34, "S"}, {23, "l"}}), "97 50 34 23+ 0 0"},
            {"the other corner", sfen_of({{59, "K"}, {91, "k"}, {92, "l"}}, "GS"),
             "97 50 G* 83 0 0, 97 50 S* 83 0 0, 97 50 G* 72 0 0, 97 50 S* 72 0 0, "
             "200 50 S* 71 0 0"},
            {"king off the corner", sfen_of({{59, "K"}, {21, "k"}}, "GSP"), ""},
            {"king in the corner of its second rank", sfen_of({{59, "K"}, {12, "k"}}, "GSP"), ""},
        });
}

TEST(RulesBackrank, BishopSilverDropByHand) {
    // Silver or bishop, and a gold or two pieces of silvers and bishops together.
    const struct {
        const char* hand;
        const char* expected;
    } hands[] = {
        {"SB", "97 50 S* 23 0 0, 97 50 S* 32 0 0, 200 50 B* 31 0 0, 200 50 S* 31 0 0"},
        {"SS", "97 50 S* 23 0 0, 97 50 S* 32 0 0, 200 50 S* 31 0 0"},
        {"GB", "97 50 G* 23 0 0, 97 50 G* 32 0 0, 200 50 B* 31 0 0"},
        {"BB", "200 50 B* 31 0 0"},
        {"S", "97 50 S* 23 0 0, 97 50 S* 32 0 0"},
        {"B", ""},
    };
    for (const auto& h : hands) {
        SCOPED_TRACE(h.hand);
        check_cases(
            plan_backrank_corner_drops,
            {{"lance on 12", sfen_of({{59, "K"}, {11, "k"}, {12, "l"}}, h.hand), h.expected}});
    }
    // 22 attacked twice by the enemy (the king and the silver on 33), not at all by the side.
    check_cases(plan_backrank_corner_drops,
                {{"22 held by the enemy",
                  sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {33, "s"}}, "BB"), ""}});
}

// The pawn drop onto a square next to the king is not tested for a pawn-drop mate: the corner
// group only uses squares where it never gives check.
TEST(RulesBackrank, OccupyMakesNoPawnDropMateTest) {
    // The gold on 13 guards 12 and 22; the lance on 21 blocks the king's last square.
    const std::string mate = sfen_of({{59, "K"}, {11, "k"}, {21, "l"}, {13, "G"}}, "P");
    ASSERT_TRUE(test::set_target_node(mate));
    EXPECT_EQ(is_pawn_drop_mate(hand_slot(side_index(sente), kind_pawn), 12), 1);
    check_cases([] { plan_backrank_occupy(seen(12)); },
                {{"pawn-drop mate proposed", mate, "97 50 P* 12 0 0"}});
}

// ---- Around the front square --------------------------------------------------------------------

TEST(RulesBackrank, PawnAtSilver) {
    // The front square 52 is held twice by each side (the king and the enemy silver, the gold
    // on 53 and a knight).
    check_cases(
        [] { plan_backrank_pawn_at_silver(backrank_front()); },
        {
            {"silver on E + 12",
             sfen_of({{59, "K"}, {51, "k"}, {63, "s"}, {53, "G"}, {44, "N"}}, "P"),
             "186 30 P* 64 52 0"},
            {"silver on E - 8",
             sfen_of({{59, "K"}, {51, "k"}, {43, "s"}, {53, "G"}, {64, "N"}}, "P"),
             "186 30 P* 44 52 0"},
            {"front square held more by the enemy",
             sfen_of({{59, "K"}, {51, "k"}, {63, "s"}, {53, "G"}}, "P"), ""},
            {"own pawn in the file",
             sfen_of({{59, "K"}, {51, "k"}, {63, "s"}, {53, "G"}, {44, "N"}, {67, "P"}}, "P"), ""},
            // Moving like a gold it does not attack 52: each side holds it once.
            {"a promoted silver", sfen_of({{59, "K"}, {51, "k"}, {63, "+s"}, {53, "G"}}, "P"), ""},
        });
}

TEST(RulesBackrank, FlankAttack) {
    // The knight on 64 attacks the front square 52.
    check_cases(
        [] { plan_backrank_flank_attack(backrank_front()); },
        {
            // 73 is behind the gold on 62, which guards it once.
            {"behind a gold on E + 11",
             sfen_of({{59, "K"}, {51, "k"}, {62, "g"}, {64, "N"}, {85, "N"}}, "G"),
             "164 50 85 73+ 0 0"},
            {"behind a dragon on E - 9",
             sfen_of({{59, "K"}, {51, "k"}, {42, "+r"}, {64, "N"}, {34, "S"}}, "G"),
             "164 50 34 33+ 0 0"},
            // The silver on 84 guards 73 a second time.
            {"the square behind guarded twice",
             sfen_of({{59, "K"}, {51, "k"}, {62, "g"}, {84, "s"}, {64, "N"}, {85, "N"}}, "G"), ""},
            {"no gold in hand", sfen_of({{59, "K"}, {51, "k"}, {62, "g"}, {64, "N"}, {85, "N"}}),
             ""},
            {"a silver is no such defender",
             sfen_of({{59, "K"}, {51, "k"}, {62, "s"}, {64, "N"}, {85, "N"}}, "G"), ""},
            {"front square not attacked",
             sfen_of({{59, "K"}, {51, "k"}, {62, "g"}, {85, "N"}}, "G"), ""},
        });
}

TEST(RulesBackrank, GoldTakesAroundAnEmptyFrontSquare) {
    // The gold on 42 and the king hold 52; the rook on 22 reaches the gold along the rank.
    const std::string base = sfen_of(
        {{59, "K"}, {51, "k"}, {42, "g"}, {22, "R"}, {43, "p"}, {55, "N"}, {33, "p"}, {24, "S"}},
        "G");
    check_cases(
        [] { plan_backrank_gold_takes(backrank_front()); },
        {
            {"the gold's squares taken", base, "157 22 55 43+ 0 0, 157 22 24 33+ 0 0"},
            {"no rook on the gold's rank",
             sfen_of({{59, "K"}, {51, "k"}, {42, "g"}, {43, "p"}, {55, "N"}, {33, "p"}, {24, "S"}},
                     "G"),
             ""},
            // Pawns are taken only with a gold in hand to follow.
            {"no gold in hand",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {42, "g"},
                      {22, "R"},
                      {43, "p"},
                      {55, "N"},
                      {33, "p"},
                      {24, "S"}}),
             ""},
            // The second gold holds 52 a third time.
            {"a gold on both sides",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {42, "g"},
                      {62, "g"},
                      {22, "R"},
                      {82, "R"},
                      {43, "p"},
                      {55, "N"},
                      {33, "p"},
                      {24, "S"}},
                     "G"),
             ""},
        });
}

// Each side looks first at the gold on the board's first files, and a gold there that no rook
// reaches ends the rule. Two golds beside the king hold the front square three times, so this
// shows only when one of them is pinned: here the bishop on 33 pins the gold on 42, the rook on
// 82 reaches the gold on 62, whose pawns on 63 and 73 the knight and the silver take.
TEST(RulesBackrank, GoldTakesEndsAtTheFirstFilesGold) {
    const std::string pinned = sfen_of({{59, "K"},
                                        {51, "k"},
                                        {42, "g"},
                                        {62, "g"},
                                        {33, "B"},
                                        {82, "R"},
                                        {63, "p"},
                                        {73, "p"},
                                        {75, "N"},
                                        {74, "S"}},
                                       "G");
    EXPECT_EQ(run_rule([] { plan_backrank_gold_takes(backrank_front()); }, pinned, sente), "");
    EXPECT_EQ(run_rule([] { plan_backrank_gold_takes(backrank_front()); },
                       test::mirror_sfen(pinned), gote),
              "157 22 75 63+ 0 0, 157 22 74 73+ 0 0");
}

TEST(RulesBackrank, GoldTakesAroundAGoldOnTheFrontSquare) {
    // The rook on 55 attacks the gold on 52 and pins it, so it guards neither 43 nor 63; the
    // silver takes the pawn on 43 (a gold in hand), the pawn on 64 the gold on 63.
    const std::string both = sfen_of(
        {{59, "K"}, {51, "k"}, {52, "g"}, {55, "R"}, {43, "p"}, {44, "S"}, {63, "g"}, {64, "P"}},
        "G");
    EXPECT_EQ(run_rule([] { plan_backrank_gold_takes(backrank_front()); }, both, sente),
              "157 22 44 43+ 0 0, 157 40 64 63+ 0 0");
    // Gote looks at the same files of the board first: the mirror of the gold's capture first.
    EXPECT_EQ(
        run_rule([] { plan_backrank_gold_takes(backrank_front()); }, test::mirror_sfen(both), gote),
        "157 40 64 63+ 0 0, 157 22 44 43+ 0 0");
    check_cases(
        [] { plan_backrank_gold_takes(backrank_front()); },
        {
            {"an enemy gold taken without a gold in hand",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {52, "g"},
                      {55, "R"},
                      {43, "p"},
                      {44, "S"},
                      {63, "g"},
                      {64, "P"}}),
             "157 40 64 63+ 0 0"},
            // The silver on 34 and the pawn on 42 guard the pawn on 43.
            {"the pawn defended twice",
             sfen_of({{59, "K"},
                      {51, "k"},
                      {42, "p"},
                      {52, "g"},
                      {55, "R"},
                      {43, "p"},
                      {34, "s"},
                      {44, "S"},
                      {63, "g"},
                      {64, "P"}},
                     "G"),
             "157 40 64 63+ 0 0"},
            {"the front gold not attacked",
             sfen_of({{59, "K"}, {51, "k"}, {52, "g"}, {43, "p"}, {44, "S"}, {63, "g"}, {64, "P"}},
                     "G"),
             ""},
            // The silver on 61 guards the gold on 52 a second time.
            {"the front gold defended twice",
             sfen_of({{59, "K"}, {51, "k"}, {52, "g"}, {61, "s"}, {55, "R"}, {43, "p"}, {44, "S"}},
                     "G"),
             ""},
        });
}

TEST(RulesBackrank, KnightAttack) {
    // The enemy silver on 53, two squares in front of the king; the knight squares are 65 and
    // 45.
    check_cases(
        [] { plan_backrank_knight_attack(backrank_two_in_front()); },
        {
            {"drop and move on the same square",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {77, "N"}}, "N"),
             "143 50 N* 65 0 0, 143 50 77 65 0 0, 143 50 N* 45 0 0"},
            // The pawn on 64 guards 65: no drop, and the knight is not stronger there.
            {"a pawn guards the square",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {64, "p"}, {77, "N"}}, "N"),
             "143 50 N* 45 0 0"},
            {"a gold guards the square",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {75, "g"}, {77, "N"}}, "N"),
             "143 50 N* 65 0 0, 143 50 N* 45 0 0"},
            {"an own piece on the first square",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {65, "P"}}, "N"), "143 50 N* 45 0 0"},
            {"an own piece on the second square",
             sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {45, "P"}}, "N"), "143 50 N* 65 0 0"},
            // A promoted knight is not a knight.
            {"only knights move", sfen_of({{59, "K"}, {51, "k"}, {53, "s"}, {66, "+N"}}), ""},
            {"a tokin is worth attacking", sfen_of({{59, "K"}, {51, "k"}, {53, "+p"}, {77, "N"}}),
             "143 50 77 65 0 0"},
            {"a pawn is not", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}, {77, "N"}}, "N"), ""},
        });
}

// ---- The hub
// --------------------------------------------------------------------------------------

TEST(RulesBackrank, HubDrops) {
    check_hub_cases({
        {"one gold only", sfen_of({{59, "K"}, {51, "k"}}, "G"), ""},
        {"silver and gold on the open square", sfen_of({{59, "K"}, {51, "k"}}, "GS"),
         "36 30 S* 53 0 0, 36 30 G* 53 0 0"},
        {"and the bishop", sfen_of({{59, "K"}, {51, "k"}}, "GSB"),
         "36 30 S* 53 0 0, 36 30 G* 53 0 0, 36 30 B* 53 0 0"},
        // The gold on 42 and the knight on 65 cover 53 once each.
        {"the square covered once by each side",
         sfen_of({{59, "K"}, {51, "k"}, {42, "g"}, {65, "N"}}, "GS"),
         "36 30 S* 53 0 0, 36 30 G* 53 0 0"},
        {"gold and bishop", sfen_of({{59, "K"}, {51, "k"}}, "GB"),
         "36 30 G* 53 0 0, 36 30 B* 53 0 0"},
        {"two golds beside an occupied square", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}}, "GG"),
         "36 30 G* 63 0 0, 36 30 G* 43 0 0"},
        {"silver and bishop beside it", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}}, "SSB"),
         "36 30 S* 63 0 0, 36 30 B* 63 0 0, 36 30 S* 43 0 0, 36 30 B* 43 0 0"},
        {"one side occupied", sfen_of({{59, "K"}, {51, "k"}, {53, "p"}, {63, "p"}}, "SS"),
         "36 30 S* 43 0 0"},
        // The gold on 42 covers 53 and 43; it holds 52 with the king, and no rook reaches it.
        {"the square covered by the enemy", sfen_of({{59, "K"}, {51, "k"}, {42, "g"}}, "GS"),
         "36 30 S* 63 0 0"},
        {"king on the edge file", sfen_of({{59, "K"}, {11, "k"}, {13, "p"}}, "GG"),
         "97 50 G* 23 0 0, 97 50 G* 32 0 0, 36 30 G* 23 0 0"},
    });
}

TEST(RulesBackrank, HubRunsItsRulesInOrder) {
    // The gold takes on 43 and 33, the knight drops on 65 and 45 at the silver on 53, then the
    // hub's own silver drops beside it.
    check_hub_cases({
        {"gold takes, knight attack, own drops",
         sfen_of({{59, "K"},
                  {51, "k"},
                  {42, "g"},
                  {22, "R"},
                  {43, "p"},
                  {55, "N"},
                  {33, "p"},
                  {24, "S"},
                  {53, "s"}},
                 "GSN"),
         "157 22 55 43+ 0 0, 157 22 24 33+ 0 0, 143 50 N* 65 0 0, 143 50 N* 45 0 0, "
         "36 30 S* 63 0 0"},
        {"corner drops before the own drops", sfen_of({{59, "K"}, {11, "k"}}, "GS"),
         "97 50 G* 23 0 0, 97 50 S* 23 0 0, 97 50 G* 32 0 0, 97 50 S* 32 0 0, "
         "36 30 S* 13 0 0, 36 30 G* 13 0 0"},
    });
}

// The hub acts only with the king on its back rank; it leaves the front square as it was
// otherwise and writes it before its rules run.
TEST(RulesBackrank, HubFrontSquare) {
    for (int side : {sente, gote}) {
        const bool turned = side == gote;
        auto on = [turned](const std::string& sfen) {
            return turned ? test::mirror_sfen(sfen) : sfen;
        };
        const auto keep_77 = [] {
            plan_context.backrank_front_sq = 77;
            plan_backrank_hub();
        };
        EXPECT_EQ(run_rule(keep_77, on(sfen_of({{59, "K"}, {52, "k"}}, "GGSB")), side), "");
        EXPECT_EQ(plan_context.backrank_front_sq, 77);
        EXPECT_EQ(run_rule(keep_77, on(sfen_of({{59, "K"}, {51, "k"}})), side), "");
        EXPECT_EQ(plan_context.backrank_front_sq, turned ? 58 : 52);
    }
}

// Mate problems have no attacker king: the side that misses its enemy king gets nothing, the
// other side runs as usual, and nothing breaks (the sanitizers watch).
TEST(RulesBackrank, WithoutKings) {
    const std::string no_sente_king =
        sfen_of({{51, "k"}, {42, "g"}, {22, "R"}, {53, "s"}, {43, "p"}}, "GSBNLPgsbnlp");
    const std::string no_kings =
        sfen_of({{42, "g"}, {53, "s"}, {12, "l"}, {58, "G"}}, "GSBNLPgsbnlp");
    EXPECT_NE(run_rule(plan_backrank_hub, no_sente_king, sente), "");
    EXPECT_EQ(run_rule(plan_backrank_hub, no_sente_king, gote), "");
    for (int side : {sente, gote}) {
        const std::string text = run_rule(
            [] {
                plan_backrank_hub();
                plan_backrank_corner_drops();
                plan_backrank_pawn_at_silver(backrank_front());
                plan_backrank_flank_attack(backrank_front());
                plan_backrank_gold_takes(backrank_front());
                plan_backrank_knight_attack(backrank_two_in_front());
            },
            no_kings, side);
        EXPECT_EQ(text, "");
    }
}

// ---- Through the detectors --------------------------------------------------------------------

TEST(RulesBackrank, RowsOfTheOrders) {
    // The silver and gold drops on 53; a silver on 39 keeps the other families quiet enough.
    const std::string sfen = sfen_of({{59, "K"}, {51, "k"}, {39, "S"}}, "GS");
    const auto own_plans = [&](int (*detect)(int, int)) {
        EXPECT_TRUE(test::set_target_node(sfen));
        detect(sente, 0);
        return only_own_codes(plans_text(false));
    };
    const std::string expected = "36 30 S* 53 0 0, 36 30 G* 53 0 0";
    EXPECT_EQ(own_plans(plan_detect_short), expected);
    EXPECT_EQ(own_plans(plan_detect_mid), expected);
    EXPECT_EQ(own_plans([](int side, int quick) { return plan_detect(side, quick, 0); }), expected);
    EXPECT_EQ(own_plans([](int side, int quick) { return plan_detect(side, quick, 1); }), expected);
}

// ---- Over the corpus
// ------------------------------------------------------------------------------

struct backrank_rule {
    const char* name;
    rule_fn rule;
};
// Gote's gold captures look at the board's first files first, and the attacker lists run in
// piece-list slot order, which a turned board fills in another order among pieces of one
// kind: the two runs are compared as sets.
const backrank_rule backrank_rules[] = {
    {"plan_backrank_hub", plan_backrank_hub},
    {"plan_backrank_corner_drops", plan_backrank_corner_drops},
    {"plan_backrank_pawn_at_silver", [] { plan_backrank_pawn_at_silver(backrank_front()); }},
    {"plan_backrank_flank_attack", [] { plan_backrank_flank_attack(backrank_front()); }},
    {"plan_backrank_gold_takes", [] { plan_backrank_gold_takes(backrank_front()); }},
    {"plan_backrank_knight_attack", [] { plan_backrank_knight_attack(backrank_two_in_front()); }},
};

std::string backrank_sorted_plans(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part.substr(part.find_first_not_of(' ')));
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (const std::string& part : parts) out += part + ";";
    return out;
}

// One run on the position just set: nothing changed, every plan moves a piece of the side
// from the board or its hand onto a board square; the plans of this family as text.
std::string corpus_run(const backrank_rule& r, int side, bool turned, std::set<int>& reasons) {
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
    return backrank_sorted_plans(only_own_codes(plans_text(turned)));
}

TEST(RulesBackrankCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int side : {sente, gote}) {
            for (const backrank_rule& r : backrank_rules) {
                ASSERT_TRUE(test::set_target_node(sfen));
                const std::string direct = corpus_run(r, side, false, reasons);
                ASSERT_TRUE(test::set_target_node(other));
                const std::string mirrored = corpus_run(r, opponent_of(side), true, reasons);
                EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Random lines of a few plies from every third corpus position, where captures put pieces in
// hand: at each ply every rule leaves the position as it found it, and every plan of the side
// to move, when it is not in check, is a legal move.
TEST(RulesBackrankCorpus, SoakOverRandomLines) {
    test::play_rng rng(2031);
    int index = 0, checked = 0;
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        if (index++ % 3 != 0) continue;
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const int first = teban;
        for (int ply = 0; ply <= 6; ++ply) {
            const int side = (ply & 1) ? opponent_of(first) : first;
            refresh_cur_pointers();
            select_piece_values(0);
            game_stage = static_cast<std::uint8_t>(game_phase());
            build_attack_maps();
            for (const backrank_rule& r : backrank_rules) {
                plan_setup_side(side);
                const test::state_snapshot before = test::state_snapshot::take();
                r.rule();
                EXPECT_TRUE(before == test::state_snapshot::take()) << r.name << " ply " << ply;
                if (is_in_check(side)) continue;
                for (int i = 0; i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                        << r.name << " ply " << ply << " " << int(e.from) << " " << int(e.to);
                    reasons.insert(e.reason);
                    ++checked;
                }
            }
            if (ply == 6 || !test::push_random_legal_move(side, rng)) break;
        }
        cur_ply = 0;
        refresh_cur_pointers();
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
    RecordProperty("plans", checked);
}

// Small random boards around a gote king on its back rank, with pieces of both sides near it
// and a random sente hand: the shapes the corpus rarely shows. Each board is one that could
// arise (no pawn or lance without a move, no second pawn in a file, piece counts kept).
std::string random_backrank_board(test::play_rng& rng) {
    static const char* const kinds[] = {"p",  "l",  "n",  "s",  "g", "b", "r",
                                        "+p", "+s", "+b", "+r", "s", "g", "g"};
    static const int kind_index[] = {0, 1, 2, 3, 4, 5, 6, 0, 3, 5, 6, 3, 4, 4};
    static const char* const uppers[] = {"P",  "L",  "N",  "S",  "G", "B", "R",
                                         "+P", "+S", "+B", "+R", "S", "G", "G"};
    static const char hand_letters[] = "PLNSGBR";
    int left[7] = {18, 4, 4, 4, 4, 2, 2};
    const int king_file = 1 + rng.below(9);
    std::vector<placement> pieces{{king_file * 10 + 1, "k"}, {59, "K"}};
    if (king_file == 5) pieces[1].square = 99;
    bool pawn_file[2][10] = {};
    const int count = 3 + rng.below(7);
    for (int n = 0; n < count; ++n) {
        const int file = std::clamp(king_file - 2 + rng.below(5), 1, 9);
        const int rank = 1 + rng.below(5);
        const int sq = file * 10 + rank;
        if (std::ranges::any_of(pieces, [sq](const placement& p) { return p.square == sq; }))
            continue;
        const int k = rng.below(14);  // silvers and golds twice as often
        const bool sente_piece = rng.below(2) != 0;
        const int base = kind_index[k];
        if (left[base] == 0) continue;
        // Sente's pawns and lances need a rank ahead, its knights two.
        if (sente_piece && ((k <= 1 && rank == 1) || (k == 2 && rank <= 2))) continue;
        if (k == 0 && pawn_file[sente_piece][file]) continue;
        if (k == 0) pawn_file[sente_piece][file] = true;
        --left[base];
        pieces.push_back({sq, sente_piece ? uppers[k] : kinds[k]});
    }
    std::string hand;
    for (int base = 0; base < 7; ++base) {
        const int n = std::min(left[base], rng.below(3));
        left[base] -= n;
        hand.append(static_cast<std::size_t>(n), hand_letters[base]);
    }
    return sfen_of(std::span<const placement>(pieces), hand);
}

// On random boards: nothing changes, every plan is a legal move of sente, and gote on the
// board turned half round gets the same plans.
TEST(RulesBackrankCorpus, RandomBoards) {
    test::play_rng rng(4099);
    std::set<int> reasons;
    int boards = 0;
    for (int n = 0; n < 20000; ++n) {
        const std::string sfen = random_backrank_board(rng);
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_target_node(sfen));
        // Gote in check with sente to move cannot arise; sente in check answers with evasions.
        if (is_in_check(gote) || is_in_check(sente)) continue;
        ++boards;
        const std::string other = test::mirror_sfen(sfen);
        for (const backrank_rule& r : backrank_rules) {
            ASSERT_TRUE(test::set_target_node(sfen));
            const std::string direct = corpus_run(r, sente, false, reasons);
            for (int i = 0; i < plan_list.count; ++i)
                EXPECT_EQ(check_move(plan_list.entry[i].from, plan_list.entry[i].to, sente),
                          move_legal)
                    << r.name << " " << int(plan_list.entry[i].from) << " "
                    << int(plan_list.entry[i].to);
            ASSERT_TRUE(test::set_target_node(other));
            EXPECT_EQ(direct, corpus_run(r, gote, true, reasons)) << r.name;
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
    RecordProperty("boards", boards);
    // Every code of these rules shows up (the hub's front-square rules add theirs).
    for (int code : backrank_own_codes) EXPECT_TRUE(reasons.count(code)) << code << " in " << fired;
}

}  // namespace
}  // namespace quendo
