// The fork plans: fork_value on worked positions (the rating line of a sliding rook, one
// target per direction, the promotion gain as the floor, the silver on two tokins, the
// counter-capture cap), the two rules on worked positions with their quick and depth limits,
// their rows in the three orders, and over the corpus the no-mutation, validity and mirror
// properties (the quick bound the rules ask before fork_value is tested in
// fork_bounds_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_forks.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// "code score from to extra_square extra_value" of one plan.
std::string plan_text(const plan_entry& e) {
    return std::to_string(e.reason) + " " + std::to_string(e.score) + " " + std::to_string(e.from) +
           " " + std::to_string(e.to) + " " + std::to_string(e.extra_square) + " " +
           std::to_string(e.extra_value);
}

// The same plan seen on the mirrored board: board squares turned, hand slots kept (the mirror
// text keeps the order of the hand).
plan_entry mirrored(plan_entry e) {
    auto turn = [](int s) { return is_board_square(s) ? 110 - s : s; };
    e.from = static_cast<std::uint8_t>(turn(e.from));
    e.to = static_cast<std::uint8_t>(turn(e.to & 0x7F) | (e.to & 0x80));
    e.extra_square = static_cast<std::uint8_t>(turn(e.extra_square));
    e.extra_value = static_cast<std::uint8_t>(turn(e.extra_value));
    return e;
}

std::vector<std::string> list_text(bool mirror = false) {
    std::vector<std::string> out;
    for (int i = 0; i < plan_list.count; ++i)
        out.push_back(plan_text(mirror ? mirrored(plan_list.entry[i]) : plan_list.entry[i]));
    return out;
}

// The position as a node of the given stage and ply, the side's plan context set, no pending
// captures.
void set_node(const std::string& sfen, int side, test::node_setup n = {}) {
    ASSERT_TRUE(test::set_target_node(sfen, n)) << sfen;
    best_gain = 0;
    capture_list[0].count = 0;
    capture_list[1].count = 0;
    king_danger_code[0] = king_danger_code[1] = 0;
    plan_setup_side(side);
}

enum class rule { move, drop };
std::vector<std::string> forks_run_rule(rule r, const std::string& sfen, int side,
                                        test::node_setup n = {}, int quick = 0,
                                        bool mirror = false) {
    set_node(sfen, side, n);
    if (r == rule::move)
        plan_fork_move(quick);
    else
        plan_fork_drop(quick);
    return list_text(mirror);
}

// Runs the rule on the position for sente and on its mirror for gote: the lists must match
// once the squares are turned (the mirror scans the squares in the other order, so the lists
// are compared as sets).
void expect_rule(rule r, const std::string& sfen, const std::vector<std::string>& expected,
                 test::node_setup n = {}, int quick = 0) {
    EXPECT_EQ(forks_run_rule(r, sfen, sente, n, quick), expected) << sfen;
    std::vector<std::string> a = expected;
    std::vector<std::string> b = forks_run_rule(r, test::mirror_sfen(sfen), gote, n, quick, true);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(b, a) << "mirrored " << sfen;
}

struct fork_answer {
    int value, first, second;
    bool operator==(const fork_answer&) const = default;
};
std::ostream& operator<<(std::ostream& os, const fork_answer& a) {
    return os << a.value << " (" << a.first << ", " << a.second << ")";
}

// fork_value for the side on the position; the fork squares are read only for a positive
// answer (they keep the last fork's otherwise).
fork_answer fork_of(const std::string& sfen, int side, int from, int to, test::node_setup n = {}) {
    set_node(sfen, side, n);
    plan_context.fork_first_sq = plan_context.fork_second_sq = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    const int v = fork_value(from, to);
    EXPECT_TRUE(before == test::state_snapshot::take()) << sfen;
    return {v, plan_context.fork_first_sq, plan_context.fork_second_sq};
}

constexpr int slot0 = first_hand_slot;  // the first piece of the hand text

TEST(RulesForksValue, WorkedPositions) {
    const struct {
        const char* what;
        std::string sfen;
        int from, to;
        fork_answer expected;
    } cases[] = {
        // The dropped knight on 64 sees the bishop on 72 (2 + 32 + 5) and the gold on 52
        // (2 + 20): the second best is the answer.
        {"knight drop on two pieces",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {59, "K"}}, "N"),
         slot0,
         64,
         {22, 72, 52}},
        // Gote's gold on 74 can take on 64, which sente's pawn on 65 defends: the knight is
        // worth less than the gold that takes it, and the fork wins at most 20 - 14.
        {"counter-capture cap",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {74, "g"}, {65, "P"}, {59, "K"}}, "N"),
         slot0,
         64,
         {6, 72, 52}},
        // A pawn takes the knight: 2 - 14 is no cap.
        {"a cheaper taker leaves the answer",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {63, "p"}, {65, "P"}, {59, "K"}}, "N"),
         slot0,
         64,
         {22, 72, 52}},
        // The rook slides up its file from 28 to 24: only rank 4 counts (silver 64, knight
        // 14); the gold straight ahead on 22 is left out.
        {"rook along its file",
         test::sfen_of({{51, "k"}, {22, "g"}, {64, "s"}, {14, "n"}, {28, "R"}, {59, "K"}}),
         28,
         24,
         {14, 64, 14}},
        // Dropped, the same rook sees its file too: gold 22 and silver 64.
        {"rook dropped on the same square",
         test::sfen_of({{51, "k"}, {22, "g"}, {64, "s"}, {14, "n"}, {59, "K"}}, "R"),
         slot0,
         24,
         {18, 22, 64}},
        // Up the file from 54 the promotion squares 53 (12) and the gold on 51 (32) lie in
        // one direction: the gold replaces 53 as the best and 53 never becomes the second;
        // the pawn on 24 (2) is.
        {"targets in one direction",
         test::sfen_of({{91, "k"}, {51, "g"}, {24, "p"}, {19, "K"}}, "R"),
         slot0,
         54,
         {2, 51, 24}},
        // Promoting on 33 (gain 1) the silver sees the knight on 22 and empty squares worth
        // the gain only: no fork. Unpromoted, the empty promotion square 32 is worth 1.
        {"second no more than the promotion gain",
         test::sfen_of({{99, "k"}, {22, "n"}, {42, "P"}, {24, "P"}, {44, "S"}, {59, "K"}}),
         44,
         33 | 0x80,
         {0, 0, 0}},
        {"the same move unpromoted",
         test::sfen_of({{99, "k"}, {22, "n"}, {42, "P"}, {24, "P"}, {44, "S"}, {59, "K"}}),
         44,
         33,
         {1, 22, 32}},
        // A rook dropped between a gold (53, worth 32 with the promotion) and a silver (57):
        // with a lance in gote's hand, a lance dropped on 54, where the gold covers it, would
        // save the gold, so the fork is worth nothing; a bishop on 53 does not cover 54.
        {"rook between two targets, no lance in hand",
         test::sfen_of({{91, "k"}, {53, "g"}, {57, "s"}, {19, "K"}}, "R"),
         slot0,
         55,
         {18, 53, 57}},
        {"lance in hand, the square in front covered",
         test::sfen_of({{91, "k"}, {53, "g"}, {57, "s"}, {19, "K"}}, "Rl"),
         slot0,
         55,
         {0, 0, 0}},
        {"lance in hand, the square in front free",
         test::sfen_of({{91, "k"}, {53, "b"}, {57, "s"}, {19, "K"}}, "Rl"),
         slot0,
         55,
         {18, 53, 57}},
        // The dropped bishop sees the rook on 97 (44) and the knight on 42, which the gold on
        // 43 defends: with the side's rook behind that gold on its file the knight counts
        // 7 + 14 + 20 - 32 = 9; without it the knight is left out and the promotion square 73
        // (7) is the second.
        {"defender with a rook behind it",
         test::sfen_of({{11, "k"}, {42, "n"}, {43, "g"}, {97, "r"}, {47, "R"}, {59, "K"}}, "B"),
         slot0,
         64,
         {9, 97, 42}},
        {"defender alone",
         test::sfen_of({{11, "k"}, {42, "n"}, {43, "g"}, {97, "r"}, {59, "K"}}, "B"),
         slot0,
         64,
         {7, 97, 73}},
        {"silver drop on two tokins",
         test::sfen_of({{91, "k"}, {22, "+p"}, {42, "+p"}, {59, "K"}}, "S"),
         slot0,
         33,
         {0, 0, 0}},
        {"gold drop on two tokins",
         test::sfen_of({{91, "k"}, {22, "+p"}, {42, "+l"}, {59, "K"}}, "G"),
         slot0,
         33,
         {12, 42, 22}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fork_of(c.sfen, sente, c.from, c.to), c.expected);
        auto turn = [](int s) { return s ? 110 - s : 0; };
        const int from = is_board_square(c.from) ? 110 - c.from : c.from;
        const fork_answer m{c.expected.value, turn(c.expected.first), turn(c.expected.second)};
        EXPECT_EQ(fork_of(test::mirror_sfen(c.sfen), gote, from, turn(c.to & 0x7F) | (c.to & 0x80)),
                  m);
    }
}

// The knight on 75 may promote on 63: promoted it sees nothing but empty squares worth its own
// gain, so the rule tries it again unpromoted, forking the gold (22) and the silver (20). On
// 83 it forks the silver and the promotion square 91 (2), which quick mode drops.
const std::string knight_fork =
    test::sfen_of({{99, "k"}, {51, "g"}, {71, "s"}, {75, "N"}, {59, "K"}});
// The knight drop of the first worked fork_value position, and its other drop squares: 23 checks
// the king on 11 with the promotion square 31 beside it (2 + 5 near the king); the others fork
// a piece and an empty square of the zone, or two such squares (2).
const std::string knight_drops = test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {59, "K"}}, "N");

TEST(RulesForksMove, WorkedPositions) {
    const struct {
        const char* what;
        std::string sfen;
        int quick;
        std::vector<std::string> expected;
    } cases[] = {
        {"promoting first, then unpromoted",
         knight_fork,
         0,
         {"11 20 75 63 51 71", "11 2 75 83 71 91"}},
        {"quick mode needs a lance's value", knight_fork, 1, {"11 20 75 63 51 71"}},
        // A gote pawn on 62 guards 63 and nothing of gote's would give up as much as the
        // knight by taking there.
        {"a guarded square",
         test::sfen_of({{99, "k"}, {51, "g"}, {71, "s"}, {62, "p"}, {75, "N"}, {59, "K"}}),
         0,
         {"11 2 75 83 71 91"}},
        // The silver takes the pawn on 44 and forks the knight on 33 (1 + 14) and the lance
        // on 53 (1 + 12). On 54 the lance covers it and gote would give up nothing to take;
        // on 64 it sees the lance and empty promotion squares (1).
        {"a capture that forks",
         test::sfen_of({{91, "k"}, {33, "n"}, {53, "l"}, {44, "p"}, {55, "S"}, {19, "K"}}),
         0,
         {"11 13 55 44 33 53", "11 1 55 64 53 63"}},
        // Alone the knight forks the gold and the promotion square 71 from 63, and two
        // promotion squares from 83.
        {"a piece and a promotion square",
         test::sfen_of({{99, "k"}, {51, "g"}, {75, "N"}, {59, "K"}}),
         0,
         {"11 2 75 63 51 71", "11 2 75 83 91 71"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expect_rule(rule::move, c.sfen, c.expected, {}, c.quick);
    }
}

TEST(RulesForksDrop, WorkedPositions) {
    const std::vector<std::string> all{"3 7 111 23 11 31",  "3 2 111 25 33 13", "3 2 111 44 52 32",
                                       "3 22 111 64 72 52", "3 2 111 84 72 92", "3 2 111 85 93 73"};
    expect_rule(rule::drop, knight_drops, all);
    // From stage 2 a quick drop fork needs 8; stage 2 alone needs 3.
    expect_rule(rule::drop, knight_drops, {"3 22 111 64 72 52"}, {2, 0, 0}, 1);
    expect_rule(rule::drop, knight_drops, {"3 7 111 23 11 31", "3 22 111 64 72 52"}, {2, 0, 0});
    // A hand without a knight, silver, gold, bishop or rook has nothing to drop.
    expect_rule(rule::drop, test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {59, "K"}}, "2PL"), {});
}

// Whether a drop square is taken at all, and the stage-3 skip of a big piece the side already
// attacks with a pawn: only the plans on 64 of the knight fork are read.
TEST(RulesForksDrop, SquareAcceptance) {
    auto on_64 = [](const std::vector<std::string>& plans) {
        std::vector<std::string> out;
        for (const std::string& p : plans)
            if (p.find(" 111 64 ") != std::string::npos) out.push_back(p);
        return out;
    };
    const struct {
        const char* what;
        std::string sfen;
        int stage;
        std::vector<std::string> expected;
    } cases[] = {
        {"free square", knight_drops, 0, {"3 22 111 64 72 52"}},
        // A gote pawn covers 64 and the side has nothing there.
        {"covered, not supported",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {63, "p"}, {59, "K"}}, "N"),
         0,
         {}},
        // Covered once and supported once by a pawn that cannot promote there: the knight is
        // worth more than the pawn that takes it.
        {"a pawn takes the knight",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {63, "p"}, {65, "P"}, {59, "K"}}, "N"),
         0,
         {}},
        // A gold takes it instead: the knight is the cheaper piece, the drop is taken, and the
        // fork is capped at 20 - 14.
        {"a gold takes the knight",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {74, "g"}, {65, "P"}, {59, "K"}}, "N"),
         0,
         {"3 6 111 64 72 52"}},
        // Stage 3 has no promotion gain: gold 20, bishop 37.
        {"stage 3", knight_drops, 3, {"3 20 111 64 72 52"}},
        {"stage 3, the bishop already attacked by a pawn",
         test::sfen_of({{11, "k"}, {52, "g"}, {72, "b"}, {73, "P"}, {59, "K"}}, "N"),
         3,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(on_64(forks_run_rule(rule::drop, c.sfen, sente, {c.stage})), c.expected);
    }
}

// Without a gote king (no square is near it) every bishop drop that sees the promotion zone on
// two diagonals is worth the bishop's promotion gain (7): halved to 3 and counted. At
// ply 2 in stage 2 the fifth is still added and the sixth is not; at ply 0 all are, and a
// pending capture of 30 drops them all.
TEST(RulesForksDrop, WeakBishopForks) {
    const std::string sfen = test::sfen_of({{59, "K"}}, "B");
    const std::vector<std::string> root = forks_run_rule(rule::drop, sfen, sente, {2, 0, 0});
    ASSERT_GT(root.size(), 5u);
    for (const std::string& p : root) EXPECT_EQ(p.substr(0, 4), "3 3 ") << p;
    const std::vector<std::string> deep = forks_run_rule(rule::drop, sfen, sente, {2, 2, 0});
    EXPECT_EQ(deep, std::vector<std::string>(root.begin(), root.begin() + 5));
    // Stage 1 has no limit at any ply.
    EXPECT_EQ(forks_run_rule(rule::drop, sfen, sente, {1, 2, 0}),
              forks_run_rule(rule::drop, sfen, sente, {1}));
    // The mirror image visits the squares the other way round: five again, others.
    EXPECT_EQ(forks_run_rule(rule::drop, test::mirror_sfen(sfen), gote, {2, 2, 0}).size(), 5u);
    set_node(sfen, sente, {2, 0, 0});
    best_gain = 30;
    plan_fork_drop(0);
    EXPECT_EQ(plan_list.count, 0);
}

// The rows of the three orders: full passes its quick flag to both rules; the short order
// drops with 0 and moves only when not quick; the mid order runs both with 0.
TEST(RulesForksRows, OrdersPassTheirFlags) {
    const std::vector<std::string> both{"11 20 75 63 51 71", "11 2 75 83 71 91"};
    const struct {
        const char* what;
        int (*detect)();
        std::vector<std::string> expected;
    } cases[] = {
        {"full quick", [] { return plan_detect(sente, 1, 0); }, {"11 20 75 63 51 71"}},
        {"full", [] { return plan_detect(sente, 0, 0); }, both},
        {"short quick", [] { return plan_detect_short(sente, 1); }, {}},
        {"short", [] { return plan_detect_short(sente, 0); }, both},
        {"mid quick", [] { return plan_detect_mid(sente, 1); }, both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_node(knight_fork, sente);
        c.detect();
        EXPECT_EQ(list_text(), c.expected);
    }
    set_node(knight_drops, sente);
    plan_detect_short(sente, 1);
    EXPECT_EQ(list_text().size(), 6u);
}

// Over the corpus, both rules for both sides at the position's own stage: nothing they read is
// changed, every plan moves a piece of the side (or drops one it holds) onto the board with
// the rule's code, and the mirrored position gives the mirrored plans (compared when neither
// list is full: a full list keeps its entries in the order the squares were visited).
TEST(RulesForksCorpus, Properties) {
    int plans[2] = {0, 0};
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            for (rule r : {rule::move, rule::drop}) {
                auto run = [&](const std::string& text, int s) {
                    ASSERT_TRUE(test::set_sfen(text));
                    const int stage = game_phase();
                    set_node(text, s, {stage});
                    const test::state_snapshot before = test::state_snapshot::take();
                    if (r == rule::move)
                        plan_fork_move(0);
                    else
                        plan_fork_drop(0);
                    EXPECT_TRUE(before == test::state_snapshot::take());
                    for (int i = 0; i < plan_list.count; ++i) {
                        const plan_entry& e = plan_list.entry[i];
                        const int code = cur_board[e.from];
                        EXPECT_TRUE(is_piece(code) && owner_of(code) == s) << plan_text(e);
                        EXPECT_EQ(is_hand_slot(e.from), r == rule::drop) << plan_text(e);
                        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << plan_text(e);
                        EXPECT_EQ(e.reason, r == rule::move ? 11 : 3);
                    }
                };
                run(sfen, side);
                std::vector<std::string> a = list_text();
                plans[r == rule::move] += plan_list.count;
                run(test::mirror_sfen(sfen), opponent_of(side));
                std::vector<std::string> b = list_text(true);
                if (a.size() == plan_list_capacity || b.size() == plan_list_capacity) continue;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                EXPECT_EQ(a, b) << (r == rule::move ? "move " : "drop ") << side;
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(plans[0], 0);
    EXPECT_GT(plans[1], 0);
    RecordProperty("drop_plans", plans[0]);
    RecordProperty("move_plans", plans[1]);
}

// Random lines of a few plies from the corpus (plies 2 and 3 reach the depth rules): both rules
// leave the position as they found it, and a side not in check gets only legal moves.
TEST(RulesForksCorpus, Soak) {
    int plans = 0;
    test::soak_generator(
        [&](int side) {
            best_gain = 0;
            capture_list[0].count = 0;
            const bool legal_only = !is_in_check(side);
            for (rule r : {rule::move, rule::drop}) {
                plan_setup_side(side);
                if (r == rule::move)
                    plan_fork_move(0);
                else
                    plan_fork_drop(0);
                plans += plan_list.count;
                for (int i = 0; legal_only && i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << plan_text(e);
                }
            }
        },
        20261215u);
    EXPECT_GT(plans, 0);
}

}  // namespace
}  // namespace quendo
