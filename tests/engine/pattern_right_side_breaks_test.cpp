// Recognisers 8-14 of the built-in pattern sequences. Each family has a position where its
// recogniser fires, built from a list of pieces; the cases change a few squares, the hand or
// the node state and say whether it still fires (and what recognisers 9 and 10 write into
// their records). Every case runs for sente and again for gote on the board turned half
// round; a required piece taken away always stops the recogniser. Last, each record's line is
// played out through the sequence step.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "eval/pattern_recognisers.h"
#include "eval/pattern_sequences.h"
#include "pattern_fixture.h"
#include "plan_rule_cases.h"
#include "support/board_text.h"

namespace quendo::test {
namespace {

using plan_rule_cases::node;

// Squares changed from the family's base position: a piece in SFEN letters, or "" to empty it.
struct change {
    int square;
    const char* piece;
};

struct pattern_right_side_breaks_recogniser_case {
    const char* what;
    std::vector<change> changes;
    // "yes" or "no", followed for recognisers 9 and 10 by what the record was given.
    std::string expected;
    std::string hand = "";
    node n = {};
};

struct family {
    std::vector<placement> base;
    std::string hand;
    // Squares whose piece the recogniser needs: emptying any of them stops it.
    std::vector<int> required;
};

std::string family_sfen(const family& f, const std::vector<change>& changes, int side = sente) {
    std::map<int, std::string> pieces;
    for (const placement& p : f.base) pieces[p.square] = p.piece;
    for (const change& c : changes) {
        if (*c.piece)
            pieces[c.square] = c.piece;
        else
            pieces.erase(c.square);
    }
    std::vector<placement> list;
    for (const auto& [square, piece] : pieces) list.push_back({square, piece.c_str()});
    return sfen_of(list, "", side);
}

std::string with_hand(std::string sfen, const std::string& hand) {
    const std::size_t dash = sfen.rfind(" - ");
    return sfen.replace(dash, 3, " " + (hand.empty() ? std::string("-") : hand) + " ");
}

std::string square_text(int s) {
    return std::to_string(s & 0x7F) + ((s & 0x80) ? "+" : "");
}

// The steps recognisers 9 and 10 rewrite, cleared before each run so that a write shows.
void clear_written_steps() {
    pattern_table[9].variation[0][4] = {};
    pattern_table[9].variation[0][8] = {};
    pattern_table[10].variation[0][6] = {};
}

std::string written_steps(int number) {
    static const char drop_letters[] = ".PLNSGBRK";
    if (number == 9) {
        const pattern_step drop = pattern_table[9].variation[0][4];
        const pattern_step capture = pattern_table[9].variation[0][8];
        return std::string(" ") + (drop.from < 9 ? drop_letters[drop.from] : '?') + "* " +
               std::to_string(capture.from) + "x" + square_text(capture.to);
    }
    if (number == 10) {
        const pattern_step swing = pattern_table[10].variation[0][6];
        return " " + std::to_string(swing.from) + "x" + square_text(swing.to);
    }
    return "";
}

// Runs recogniser `number` for the side on the position; the board, maps, hands and ply must
// be as they were, and only a recogniser that fires may write into its record.
std::string recognise(int number, bool (*recogniser)(), const std::string& sfen, int side,
                      const node& n) {
    plan_rule_cases::set_rule_node(sfen, n);
    clear_written_steps();
    const state_snapshot before = state_snapshot::take();
    bool fired;
    {
        pattern_side_scope scope(side);
        fired = recogniser();
    }
    EXPECT_TRUE(before == state_snapshot::take()) << "the recogniser changed the position";
    const std::string written = written_steps(number);
    if (!fired) {
        clear_written_steps();
        EXPECT_EQ(written, written_steps(number)) << "wrote into its record without firing";
        return "no";
    }
    return "yes" + written;
}

// The shape each recogniser fires on, for sente at the root. Records 8, 13 and 14 carry a few
// gote pieces the recognisers do not look at, so that their whole sequences can be
// played out on these boards.
family base_family(int number) {
    switch (number) {
        case 8:
            return {{{59, "K"},
                     {51, "k"},
                     {45, "P"},
                     {25, "P"},
                     {37, "N"},
                     {28, "R"},
                     {88, "B"},
                     {44, "p"},
                     {23, "p"},
                     {43, "s"},
                     {42, "r"},
                     {21, "n"}},
                    "",
                    {45, 25, 37, 28, 88, 44, 23, 43}};
        case 9:
            return {{{59, "K"}, {51, "k"}, {28, "R"}, {32, "g"}, {23, "p"}, {21, "n"}, {11, "l"}},
                    "S2P",
                    {28, 32, 23, 21, 11}};
        case 10:
            return {{{59, "K"},
                     {31, "k"},
                     {26, "S"},
                     {28, "R"},
                     {14, "p"},
                     {16, "P"},
                     {11, "l"},
                     {19, "L"}},
                    "",
                    {26, 31, 14, 16, 11, 19}};
        case 11:
            return {{{59, "K"},
                     {51, "k"},
                     {35, "P"},
                     {28, "R"},
                     {46, "S"},
                     {34, "p"},
                     {43, "s"},
                     {33, "b"}},
                    "",
                    {35, 28, 46, 34, 43, 33}};
        case 12:
            return {{{59, "K"}, {41, "k"}, {11, "l"}, {19, "L"}, {14, "p"}, {16, "P"}},
                    "R",
                    {11, 19, 14, 16}};
        case 13:
        case 14: {
            const int silver = number == 13 ? 24 : 34;
            return {{{59, "K"},
                     {22, "k"},
                     {46, "S"},
                     {25, "N"},
                     {68, "B"},
                     {silver, "s"},
                     {35, "p"},
                     {23, "p"},
                     {32, "g"}},
                    "",
                    {22, 46, 25, 68, silver, 35}};
        }
        default:
            return {};
    }
}

class pattern_right_side_breaks : public plan_rule_cases::rule_test {
  protected:
    void TearDown() override {
        pattern_table_reset();
        rule_test::TearDown();
    }

    // The base position fires; every required piece taken away stops it; then the cases.
    static void check(int number, bool (*recogniser)(), const std::string& base_expected,
                      const node& base_node,
                      const std::vector<pattern_right_side_breaks_recogniser_case>& cases) {
        const family f = base_family(number);
        std::vector<pattern_right_side_breaks_recogniser_case> all = cases;
        all.insert(all.begin(), pattern_right_side_breaks_recogniser_case{
                                    "base position", {}, base_expected, f.hand, base_node});
        for (int s : f.required) {
            const placement* p = nullptr;
            for (const placement& b : f.base)
                if (b.square == s) p = &b;
            ASSERT_NE(p, nullptr) << "required square " << s << " is empty in the base";
            all.push_back(pattern_right_side_breaks_recogniser_case{
                "without the piece on its square", {{s, ""}}, "no", f.hand, base_node});
        }
        for (const pattern_right_side_breaks_recogniser_case& c : all) {
            const std::string sfen = with_hand(family_sfen(f, c.changes), c.hand);
            SCOPED_TRACE(std::string(c.what) + ": " + sfen);
            EXPECT_EQ(recognise(number, recogniser, sfen, sente, c.n), c.expected) << "sente";
            EXPECT_EQ(recognise(number, recogniser, mirror_sfen(sfen), gote, c.n), c.expected)
                << "gote";
        }
    }
};

TEST_F(pattern_right_side_breaks, second_file_break_with_the_knight_jump) {
    check(8, pattern_recognise_8, "yes", node{.ply = 3},
          {
              {"four plies into the search", {}, "no", "", node{.ply = 4}},
              {"a dragon on 28 is not the rook", {{28, "+R"}}, "no"},
              {"a horse on 88 is not the bishop", {{88, "+B"}}, "no"},
              {"a gold on 43 in place of the silver", {{43, "g"}}, "no"},
              {"the knight on 37 is gote's", {{37, "n"}}, "no"},
              {"the pawn on 44 is sente's", {{44, "P"}}, "no"},
          });
}

// Record 9 learns the rook's square for its last step and drops a bishop where the hand holds
// no silver; a dragon takes on 23 without the promotion flag.
TEST_F(pattern_right_side_breaks, first_file_pawn_climb_and_the_rook_on_23) {
    check(9, pattern_recognise_9, "yes S* 28x23+", node{.ply = 2},
          {
              {"three plies into the search", {}, "no", "S2P", node{.ply = 3}},
              {"a bishop in hand instead of the silver", {}, "yes B* 28x23+", "B2P"},
              {"silver and bishop in hand: the silver", {}, "yes S* 28x23+", "BS2P"},
              {"a single pawn in hand", {}, "no", "SP"},
              {"no silver or bishop in hand", {}, "no", "G2P"},
              {"the rook further up the file", {{28, ""}, {26, "R"}}, "yes S* 26x23+", "S2P"},
              {"a dragon takes without promoting", {{28, "+R"}}, "yes S* 28x23", "S2P"},
              {"a rook on the third rank attacks 23 from the side",
               {{28, ""}, {53, "R"}},
               "no",
               "S2P"},
              {"the rook's file is blocked", {{25, "S"}}, "no", "S2P"},
              {"23 defended twice", {{34, "s"}}, "no", "S2P"},
              {"the knight on 21 defended", {{31, "g"}}, "no", "S2P"},
              {"12 occupied", {{12, "p"}}, "no", "S2P"},
              {"13 occupied", {{13, "p"}}, "no", "S2P"},
              {"a pawn of the side in the first file", {{17, "P"}}, "no", "S2P"},
              {"a silver on 21 in place of the knight", {{21, "s"}}, "no", "S2P"},
          });
}

// Record 10's seventh step moves the piece of the first rook slot along its rank to the first
// file when that piece is the side's rook on the board; otherwise the table's 28x18 stays.
TEST_F(pattern_right_side_breaks, edge_attack_with_the_silver_and_the_rook_swing) {
    check(10, pattern_recognise_10, "yes 28x18", node{.ply = 1},
          {
              {"two plies into the search", {}, "no", "", node{.ply = 2}},
              {"the enemy king on 22", {{31, ""}, {22, "k"}}, "yes 28x18"},
              {"the enemy king on 32", {{31, ""}, {32, "k"}}, "no"},
              {"the rook on 58 swings along rank 8", {{28, ""}, {58, "R"}}, "yes 58x18"},
              {"a dragon on 37 swings along rank 7", {{28, ""}, {37, "+R"}}, "yes 37x17"},
              {"the rook in hand: the table's step", {{28, ""}}, "yes 28x18", "R"},
              {"15 occupied", {{15, "s"}}, "no"},
              {"a gold on 26 in place of the silver", {{26, "G"}}, "no"},
              {"the lance on 19 is gote's", {{19, "l"}}, "no"},
          });
}

// The first rook slot is the rook met first in the board text: when it is the enemy's, the
// step stays as the table has it, for either side.
TEST_F(pattern_right_side_breaks, rook_swing_only_for_the_sides_own_first_rook) {
    const std::string sente_case = sfen_of({{59, "K"},
                                            {22, "k"},
                                            {81, "r"},
                                            {38, "R"},
                                            {26, "S"},
                                            {14, "p"},
                                            {16, "P"},
                                            {11, "l"},
                                            {19, "L"}});
    EXPECT_EQ(recognise(10, pattern_recognise_10, sente_case, sente, {}), "yes 28x18");
    // Gote's rook on 72 (38 from its side) comes after sente's rook on 81 in the text.
    const std::string gote_case = sfen_of({{51, "k"},
                                           {88, "K"},
                                           {81, "R"},
                                           {72, "r"},
                                           {84, "s"},
                                           {96, "P"},
                                           {94, "p"},
                                           {99, "L"},
                                           {91, "l"}},
                                          "", gote);
    EXPECT_EQ(recognise(10, pattern_recognise_10, gote_case, gote, {}), "yes 28x18");
    const std::string own_first = sfen_of({{51, "k"},
                                           {88, "K"},
                                           {72, "r"},
                                           {89, "R"},
                                           {84, "s"},
                                           {96, "P"},
                                           {94, "p"},
                                           {99, "L"},
                                           {91, "l"}},
                                          "", gote);
    EXPECT_EQ(recognise(10, pattern_recognise_10, own_first, gote, {}), "yes 38x18");
}

TEST_F(pattern_right_side_breaks, third_file_thrust_under_the_bishop) {
    check(11, pattern_recognise_11, "yes", node{.ply = 3},
          {
              {"four plies into the search", {}, "no", "", node{.ply = 4}},
              {"a gold on 46", {{46, "G"}}, "yes"},
              {"a promoted silver on 46", {{46, "+S"}}, "no"},
              {"a horse on 33", {{33, "+b"}}, "no"},
              {"a gold on 43 in place of the silver", {{43, "g"}}, "no"},
              {"the rook on 29 instead of 28", {{28, ""}, {29, "R"}}, "no"},
          });
}

TEST_F(pattern_right_side_breaks, edge_attack_with_a_rook_drop) {
    const node quiet{.stage = 2, .ply = 1, .gain = 29};
    check(12, pattern_recognise_12, "yes", quiet,
          {
              {"two plies into the search", {}, "no", "R", node{.stage = 2, .ply = 2}},
              {"a capture worth 30 pending", {}, "no", "R", node{.ply = 1, .gain = 30}},
              {"stage 3", {}, "no", "R", node{.stage = 3}},
              {"no rook in hand", {}, "no", "BG"},
              {"the enemy king on 32", {{41, ""}, {32, "k"}}, "yes", "R"},
              {"a gote silver on 32", {{32, "s"}}, "no", "R"},
              {"12 occupied", {{12, "s"}}, "no", "R"},
              {"13 occupied", {{13, "s"}}, "no", "R"},
              {"15 occupied", {{15, "s"}}, "no", "R"},
              {"22 occupied", {{22, "s"}}, "no", "R"},
              {"the lance on 19 promoted", {{19, "+L"}}, "no", "R"},
          });
}

// Recognisers 13 and 14 share the position but for gote's silver, on 24 or on 34.
TEST_F(pattern_right_side_breaks, silver_sacrifice_on_35_opening_the_bishop) {
    check(13, pattern_recognise_13, "yes", node{.ply = 2},
          {
              {"three plies into the search", {}, "no", "", node{.ply = 3}},
              {"the enemy king on 31", {{22, ""}, {31, "k"}}, "yes"},
              {"the enemy king on 21", {{22, ""}, {21, "k"}}, "no"},
              {"the silver on 34, not 24", {{24, ""}, {34, "s"}}, "no"},
              {"silvers on 24 and 34", {{34, "s"}}, "yes"},
              {"the pawn on 35 is sente's", {{35, "P"}}, "no"},
              {"a horse on 68", {{68, "+B"}}, "no"},
          });
    check(14, pattern_recognise_14, "yes", node{.ply = 2},
          {
              {"three plies into the search", {}, "no", "", node{.ply = 3}},
              {"the enemy king on 31", {{22, ""}, {31, "k"}}, "yes"},
              {"the silver on 24, not 34", {{34, ""}, {24, "s"}}, "no"},
              {"a knight on 46 in place of the silver", {{46, "N"}}, "no"},
          });
}

// Through the sequence step: on each family's board the first move is proposed with the
// record's tag and priority 50, for sente and for gote on the mirrored board, and following
// the line proposes every later step (tag 7) to the side to move, down to the steps recognisers
// 9 and 10 rewrote.
struct line_case {
    int number;
    std::vector<change> changes;
    std::string hand;
    int steps;
    pattern_step last;
};

TEST_F(pattern_right_side_breaks, sequence_step_proposes_the_first_move_and_follows_the_line) {
    const std::vector<line_case> cases{
        {8, {}, "", 11, {28, 24}},
        {9, {}, "S2P", 9, {28, 23 | 0x80}},
        {9, {{28, ""}, {27, "+R"}}, "B2P", 9, {27, 23}},
        // A bishop in gote's hand keeps recogniser 5, which shares the first move, quiet.
        {10, {}, "b", 7, {28, 18}},
        {10, {{28, ""}, {58, "R"}}, "b", 7, {58, 18}},
        {11, {}, "", 3, {28, 38}},
        {12, {}, "R", 5, {kind_rook, 12}},
        {13, {}, "", 7, {kind_silver, 32}},
        {14, {}, "", 7, {kind_silver, 32}},
    };
    for (const line_case& lc : cases) {
        const std::string text =
            with_hand(family_sfen(base_family(lc.number), lc.changes), lc.hand);
        for (const pattern_view_of& v : pattern_views) {
            SCOPED_TRACE(testing::Message() << "record " << lc.number << ", " << v << ": " << text);
            pattern_table_reset();
            ASSERT_TRUE(set_pattern_node(v.sfen(text)));
            const pattern_step* steps = pattern_table[lc.number].variation[0];
            int k = 0;
            for (; k < pattern_step_count && steps[k].to; ++k) {
                SCOPED_TRACE(testing::Message() << "step " << k);
                const auto list = run_pattern_step(v);
                std::optional<pattern_candidate> c =
                    find_candidate(list, steps[k].from, steps[k].to);
                ASSERT_TRUE(c);
                EXPECT_EQ(c->priority, 50);
                EXPECT_EQ(c->tag, k == 0 ? tag_pattern_first + lc.number : tag_pattern_step);
                if (k == 0) {
                    EXPECT_TRUE(pattern_active(lc.number, v.side()));
                }
                play_pattern_move(v, steps[k].from, steps[k].to);
            }
            EXPECT_EQ(k, lc.steps);
            EXPECT_EQ(steps[k - 1].from, lc.last.from);
            EXPECT_EQ(steps[k - 1].to, lc.last.to);
        }
    }
}

}  // namespace
}  // namespace quendo::test
