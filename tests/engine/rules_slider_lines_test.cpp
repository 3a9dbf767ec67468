// The slider-line plan rules on worked positions (sente, and gote on the mirrored board), the
// score clamp of a double check, the missing-king returns, the rows they fill, and over the
// corpus: nothing changed, every plan a move of the side's own piece, the mirror image.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_slider_lines.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using slider_lines_rule_fn = void (*)();

// "code score from to extra_square extra_value", as the plans driver prints a plan.
std::string plan_text(const plan_entry& e) {
    return std::to_string(e.reason) + " " + std::to_string(e.score) + " " + std::to_string(e.from) +
           " " + std::to_string(e.to) + " " + std::to_string(e.extra_square) + " " +
           std::to_string(e.extra_value);
}

// The reasons whose extra value is a square (the slider, or the piece behind a skewer).
bool extra_value_is_square(int reason) {
    return reason == 19 || reason == 21 || reason == 22;
}

// The plan as the mirrored position gives it: board squares turned, hand slots kept.
plan_entry mirrored(plan_entry e) {
    auto turn = [](int s) { return is_board_square(s) ? 110 - s : s; };
    e.from = static_cast<std::uint8_t>(turn(e.from));
    e.to = static_cast<std::uint8_t>(turn(e.to & 0x7F) | (e.to & 0x80));
    e.extra_square = static_cast<std::uint8_t>(turn(e.extra_square));
    if (extra_value_is_square(e.reason))
        e.extra_value = static_cast<std::uint8_t>(turn(e.extra_value));
    return e;
}

void set_node(const std::string& sfen, int stage) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    select_piece_values(0);
    game_stage = static_cast<std::uint8_t>(stage);
    build_attack_maps();
}

// The plans one rule adds for the side, in the order it adds them.
std::vector<plan_entry> slider_lines_run_rule(slider_lines_rule_fn rule, int side) {
    plan_setup_side(side);
    rule();
    return {plan_list.entry, plan_list.entry + plan_list.count};
}

std::vector<std::string> texts(const std::vector<plan_entry>& plans) {
    std::vector<std::string> out;
    for (const plan_entry& e : plans) out.push_back(plan_text(e));
    return out;
}

// Sorted texts: the mirror image visits squares in another order.
std::vector<std::string> sorted_texts(const std::vector<plan_entry>& plans) {
    std::vector<std::string> out = texts(plans);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> mirrored_texts(const std::vector<plan_entry>& plans) {
    std::vector<plan_entry> turned;
    for (const plan_entry& e : plans) turned.push_back(mirrored(e));
    return sorted_texts(turned);
}

struct slider_lines_case {
    const char* what;
    slider_lines_rule_fn rule;
    std::string sfen;
    std::vector<std::string> expected;  // in insertion order, for sente
    int stage = 0;
};

void slider_lines_check_cases(const std::vector<slider_lines_case>& cases) {
    for (const slider_lines_case& c : cases) {
        SCOPED_TRACE(c.what);
        set_node(c.sfen, c.stage);
        const std::vector<plan_entry> got = slider_lines_run_rule(c.rule, sente);
        EXPECT_EQ(texts(got), c.expected);
        // Gote on the mirrored board proposes the mirrored plans.
        set_node(test::mirror_sfen(c.sfen), c.stage);
        EXPECT_EQ(sorted_texts(slider_lines_run_rule(c.rule, gote)), mirrored_texts(got));
    }
    game_stage = 0;
}

// ---- slider_line_plans and its sub-rules ------------------------------------------------------

std::vector<slider_lines_case> blocker_cases() {
    return {
        // The rook on 29 sees past its silver only empty squares to the edge; 21 is covered by
        // the rook on 61, so 22 is the farthest free zone square: every silver move earns the
        // rook's promotion gain (10), the capture of the pawn on 17 two more.
        {"promotion square as the target",
         plan_slider_lines,
         test::sfen_of({{29, "R"}, {28, "S"}, {17, "p"}, {59, "K"}, {61, "r"}, {91, "k"}}),
         {"16 12 28 17 22 0", "16 10 28 37 22 0", "16 10 28 39 22 0", "16 10 28 19 22 0"}},
        // The silver on 43 blocks the rook's line onto the king on 41. Onto 32 and 52 (both
        // guarded by the king) it checks by itself: a double check (21) worth the king, less
        // the silver the king does not attack, plus the rook's promotion gain. Elsewhere it
        // promotes for 1 (16); on 34 it also attacks the gold on 23 (25, the gold's 20).
        {"discovered check",
         plan_slider_lines,
         test::sfen_of({{44, "R"}, {43, "S"}, {41, "k"}, {23, "g"}, {59, "K"}}),
         {"21 192 43 160 41 44", "21 192 43 180 41 44", "16 1 43 182 41 0", "16 1 43 54 41 0",
          "25 20 43 162 41 0", "25 20 43 34 41 0", "16 1 43 162 41 0", "16 1 43 34 41 0"}},
        // The pawn on 84 blocks the rook's rank; its promotion on 83 earns the pawn's gain and
        // 5 more beside the king's reach (distance 2 from 62). Only the promotion is proposed.
        {"pawn blocker promoting near the king",
         plan_slider_lines,
         test::sfen_of({{94, "R"}, {84, "P"}, {54, "g"}, {62, "k"}, {59, "K"}}),
         {"22 15 84 211 54 94"}},
        {"own king first on the line",
         plan_slider_lines,
         test::sfen_of({{58, "L"}, {57, "K"}, {53, "g"}, {46, "p"}, {91, "k"}}),
         {}},
        {"a rook does not aim at a dragon",
         plan_slider_lines,
         test::sfen_of({{79, "R"}, {77, "B"}, {73, "+r"}, {55, "b"}, {59, "K"}, {51, "k"}}),
         {}},
    };
}
TEST(RulesSliderLines, BlockerMovesAndPromotionSquare) {
    slider_lines_check_cases(blocker_cases());
}

std::vector<slider_lines_case> defender_cases() {
    return {
        // The silver on 73 is guarded only by the bishop on 55, which the blocking bishop
        // takes: the rook then wins the silver, with its promotion gain (18 + 10).
        {"lone defender",
         plan_slider_lines,
         test::sfen_of({{79, "R"}, {77, "B"}, {73, "s"}, {55, "b"}, {59, "K"}, {51, "k"}}),
         {"22 28 77 55 0 0"}},
        // The silver's one guard is the gold on 63, which the bishop cannot reach: no plan.
        {"lone defender out of the blocker's reach",
         plan_slider_lines,
         test::sfen_of({{79, "R"}, {77, "B"}, {73, "s"}, {63, "g"}, {59, "K"}, {51, "k"}}),
         {}},
        // The lance aims at the gold on 13, guarded only by the bishop on 35. The silver takes
        // the pawn on 26 that only the bishop guards, and the bishop cannot take back and
        // still guard 13 (133); on 26 the silver also attacks the bishop (25, capped at the
        // gold's 20); as a blocker move it wins the pawn and pays the silver for the gold (22).
        {"defender of the target",
         plan_slider_lines,
         test::sfen_of(
             {{19, "L"}, {17, "S"}, {13, "g"}, {35, "b"}, {26, "p"}, {59, "K"}, {91, "k"}}),
         {"133 2 17 26 13 0", "25 20 17 26 13 0", "22 4 17 26 13 19"}},
    };
}
TEST(RulesSliderLines, DefenderCaptures) {
    slider_lines_check_cases(defender_cases());
}

std::vector<slider_lines_case> xray_cases() {
    return {
        // Behind the gold on 75 (guarded by the pawn on 74) the bishop on 55; the pawn is
        // guarded by the gold alone: the silver takes it and the gold that takes back opens
        // the line to the bishop (2 + 32 - 18). Taking the gold's guard is no lone-defender
        // capture, since the gold itself guards the pawn.
        {"x-ray onto an unguarded piece",
         plan_slider_lines,
         test::sfen_of(
             {{95, "R"}, {85, "S"}, {75, "g"}, {74, "p"}, {55, "b"}, {59, "K"}, {13, "k"}}),
         {"100 16 85 74 55 0"}},
        // The gold on 65 is guarded only by the gold on 75, which could take back on 74 and
        // still guard it: no x-ray.
        {"x-ray refused when the guard still reaches",
         plan_slider_lines,
         test::sfen_of(
             {{95, "R"}, {85, "S"}, {75, "g"}, {74, "p"}, {65, "g"}, {59, "K"}, {13, "k"}}),
         {}},
        // With the king behind the gold, the gold is pinned once the silver moves: the x-ray
        // onto the king, and the pawn the gold alone guards (capped at its value + 5).
        {"x-ray onto the king",
         plan_slider_lines,
         test::sfen_of({{95, "R"}, {85, "S"}, {75, "g"}, {74, "p"}, {55, "k"}, {59, "K"}}),
         {"100 184 85 74 55 0", "100 7 85 74 74 0"}},
    };
}
TEST(RulesSliderLines, Xrays) {
    slider_lines_check_cases(xray_cases());
}

// A double check that also takes a dragon adds up past a byte (49 + 200 + 10); it is kept at
// the highest score instead of wrapping round to 3.
std::vector<slider_lines_case> double_check_cases() {
    return {
        {"gold takes a dragon with double check",
         plan_slider_lines,
         test::sfen_of({{15, "R"}, {14, "G"}, {23, "+r"}, {12, "k"}, {59, "K"}}),
         {"21 255 14 23 12 15"}},
    };
}
TEST(RulesSliderLines, DoubleCheckScoreStaysInAByte) {
    slider_lines_check_cases(double_check_cases());
}

// ---- Skewers ----------------------------------------------------------------------------------

std::vector<slider_lines_case> skewer_cases() {
    return {
        // From 64 the bishop sees the rook on 46 with the undefended gold behind it, and the
        // other way the undefended silver on 82.
        {"rook shielding a gold",
         plan_bishop_skewer,
         test::sfen_of({{97, "B"}, {46, "r"}, {37, "g"}, {82, "s"}, {99, "K"}, {12, "k"}}),
         {"19 20 97 64 46 37", "19 18 97 64 46 82"}},
        // 44 is covered by the king alone and twice by sente (bishop and gold): the king on
        // 53 shields the rook on 71.
        {"king shielding a rook",
         plan_bishop_skewer,
         test::sfen_of({{66, "B"}, {45, "G"}, {53, "k"}, {71, "r"}, {59, "K"}}),
         {"19 39 66 44 53 71"}},
        // Past the rook on 46 a second rook, and past that the gold on 28: each rook in turn
        // shields the next piece, since nothing of gote's stands the other way from 64.
        {"two rooks in a row",
         plan_bishop_skewer,
         test::sfen_of({{97, "B"}, {46, "r"}, {37, "r"}, {28, "g"}, {99, "K"}, {12, "k"}}),
         {"19 39 97 64 46 37", "19 20 97 64 37 28"}},
        // As the first case with sente's own rook on the board, which takes the first of the
        // two rook slots: gote's rook in the second is still aimed at.
        {"own rook beside the enemy's",
         plan_bishop_skewer,
         test::sfen_of(
             {{97, "B"}, {46, "r"}, {37, "g"}, {82, "s"}, {99, "K"}, {12, "k"}, {19, "R"}}),
         {"19 20 97 64 46 37", "19 18 97 64 46 82"}},
        {"king-covered square needs two guards",
         plan_bishop_skewer,
         test::sfen_of({{66, "B"}, {53, "k"}, {71, "r"}, {59, "K"}}),
         {}},
    };
}
TEST(RulesSliderLines, BishopSkewers) {
    slider_lines_check_cases(skewer_cases());
}

std::vector<slider_lines_case> drop_skewer_cases() {
    return {
        // Behind the rook on 55 the undefended bishop on 33: the drop on 66 scores the bishop
        // capped at 20, plus the bishop's promotion gain; 77 is covered by the gold on 87.
        {"drop behind a rook",
         plan_bishop_skewer,
         test::sfen_of({{55, "r"}, {33, "b"}, {87, "g"}, {81, "k"}, {59, "K"}}, "B"),
         {"19 27 111 66 55 33"}},
        // Behind the rook on 85 the king (capped at 20); the check on 41, which the king
        // cannot take, with the rook behind the king (not capped: 39 + 7).
        {"drop behind a rook onto the king, and the check skewer",
         plan_bishop_skewer,
         test::sfen_of({{52, "k"}, {85, "r"}, {31, "G"}, {99, "K"}}, "B"),
         {"19 27 111 96 85 52", "19 46 111 41 52 85"}},
        // An undefended knight counts in the opening (14 + 7), but late in the game only
        // within four files of the enemy king.
        {"small piece, early",
         plan_bishop_skewer,
         test::sfen_of({{55, "r"}, {33, "n"}, {87, "g"}, {81, "k"}, {59, "K"}}, "B"),
         {"19 21 111 66 55 33"}},
        {"small piece far from the king, late",
         plan_bishop_skewer,
         test::sfen_of({{55, "r"}, {33, "n"}, {87, "g"}, {81, "k"}, {59, "K"}}, "B"),
         {},
         3},
        {"no enemy king",
         plan_bishop_skewer,
         test::sfen_of({{55, "r"}, {33, "b"}, {87, "g"}, {59, "K"}}, "B"),
         {}},
    };
}
TEST(RulesSliderLines, BishopDropSkewers) {
    slider_lines_check_cases(drop_skewer_cases());
}

// ---- The gold drop at the rook's line ---------------------------------------------------------

std::vector<slider_lines_case> gold_drop_cases() {
    return {
        // The silver on 41 is guarded by its king alone. Gold drops on 61 and 62 check and
        // only the king covers them; taking there leaves the silver: 18 - 20 + 3 + 10.
        {"gold drop pulls the king away",
         plan_rook_line_gold_drop,
         test::sfen_of({{49, "R"}, {41, "s"}, {51, "k"}, {99, "K"}}, "G"),
         {"26 11 111 61 0 0", "26 11 111 62 0 0"}},
        {"second guard on the piece",
         plan_rook_line_gold_drop,
         test::sfen_of({{49, "R"}, {41, "s"}, {31, "g"}, {51, "k"}, {99, "K"}}, "G"),
         {}},
        {"no gold in hand",
         plan_rook_line_gold_drop,
         test::sfen_of({{49, "R"}, {41, "s"}, {51, "k"}, {99, "K"}}, "S"),
         {}},
        {"no enemy king",
         plan_rook_line_gold_drop,
         test::sfen_of({{49, "R"}, {41, "s"}, {99, "K"}}, "G"),
         {}},
    };
}
TEST(RulesSliderLines, RookLineGoldDrop) {
    slider_lines_check_cases(gold_drop_cases());
}

TEST(RulesSliderLines, EveryReasonFiresOnTheFixtures) {
    std::set<int> seen;
    for (const auto& table : {blocker_cases(), defender_cases(), xray_cases(), double_check_cases(),
                              skewer_cases(), drop_skewer_cases(), gold_drop_cases()})
        for (const slider_lines_case& c : table) {
            set_node(c.sfen, c.stage);
            for (const plan_entry& e : slider_lines_run_rule(c.rule, sente)) seen.insert(e.reason);
        }
    game_stage = 0;
    for (int reason : {16, 19, 21, 22, 25, 26, 100, 133}) EXPECT_TRUE(seen.count(reason)) << reason;
}

// ---- Registry and detector --------------------------------------------------------------------

TEST(RulesSliderLines, RowsRunThroughTheDetectors) {
    const std::string sfen =
        test::sfen_of({{79, "R"}, {77, "B"}, {73, "s"}, {55, "b"}, {59, "K"}, {51, "k"}});
    // Only this family's plans: the rook on 79 also gets other families' entries.
    const auto ours = [] {
        int n = 0;
        for (int i = 0; i < plan_list.count; ++i)
            if (std::set<int>{16, 19, 21, 22, 25, 26, 100, 133}.count(plan_list.entry[i].reason))
                ++n;
        return n;
    };
    set_node(sfen, 0);
    plan_detect(sente, 0, 0);
    EXPECT_EQ(ours(), 1);
    EXPECT_EQ(plan_text(plan_list.entry[0]), "22 28 77 55 0 0");
    set_node(sfen, 0);
    plan_detect_short(sente, 0);
    EXPECT_EQ(ours(), 1);
    set_node(sfen, 0);
    plan_detect_mid(sente, 0);
    EXPECT_EQ(ours(), 1);
}

// ---- Corpus -----------------------------------------------------------------------------------

TEST(RulesSliderLinesCorpus, NoChangeOwnMovesAndMirror) {
    const struct {
        const char* name;
        slider_lines_rule_fn rule;
    } rules[] = {
        {"plan_slider_lines", plan_slider_lines},
        {"plan_bishop_skewer", plan_bishop_skewer},
        {"plan_rook_line_gold_drop", plan_rook_line_gold_drop},
    };
    std::set<int> reasons;
    int plans = 0;
    for (const std::string& sfen : test::read_corpus()) {
        for (int side : {sente, gote}) {
            for (const auto& r : rules) {
                SCOPED_TRACE(std::string(r.name) + " " + sfen);
                set_node(sfen, 0);
                game_stage = static_cast<std::uint8_t>(game_phase());
                const int stage = game_stage;
                const test::state_snapshot before = test::state_snapshot::take();
                const std::vector<plan_entry> got = slider_lines_run_rule(r.rule, side);
                ASSERT_TRUE(before == test::state_snapshot::take());
                for (const plan_entry& e : got) {
                    const int code = cur_board[e.from];
                    EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << plan_text(e);
                    reasons.insert(e.reason);
                }
                plans += static_cast<int>(got.size());
                set_node(test::mirror_sfen(sfen), stage);
                const std::vector<plan_entry> turned =
                    slider_lines_run_rule(r.rule, opponent_of(side));
                // A full list keeps the first of equal lowest scores, in visiting order.
                if (got.size() < plan_list_capacity && turned.size() < plan_list_capacity) {
                    EXPECT_EQ(sorted_texts(turned), mirrored_texts(got));
                }
                if (::testing::Test::HasFailure()) return;
            }
        }
    }
    game_stage = 0;
    RecordProperty("plans", plans);
    std::string fired;
    for (int reason : reasons) fired += std::to_string(reason) + " ";
    RecordProperty("reasons", fired);
}

// Along random lines from the corpus: the rules change nothing, and for a side not in check
// every plan is a legal move.
TEST(RulesSliderLinesCorpus, SoakPlansAreLegalMoves) {
    int plans = 0;
    test::soak_generator(
        [&](int side) {
            plan_setup_side(side);
            plan_slider_lines();
            plan_bishop_skewer();
            plan_rook_line_gold_drop();
            const bool in_check = is_in_check(side) != 0;
            for (int i = 0; i < plan_list.count; ++i) {
                const plan_entry& e = plan_list.entry[i];
                const int code = cur_board[e.from];
                EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << plan_text(e);
                if (!in_check) {
                    EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << plan_text(e);
                }
            }
            plans += plan_list.count;
        },
        20261215u, 4, 1);
    game_stage = 0;
    RecordProperty("plans", plans);
}

}  // namespace
}  // namespace quendo
