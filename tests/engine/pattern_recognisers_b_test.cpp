// Recognisers 8-14 of the built-in pattern sequences. Each family has a position where its
// recogniser fires, built from a list of pieces; the cases change a few squares, the hand or
// the node state and say whether it still fires (and what recognisers 9 and 10 write into
// their records). Every case runs for sente and again for gote on the board turned half
// round; a required piece taken away always stops the recogniser.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "search/pattern_recognisers.h"
#include "search/pattern_sequences.h"
#include "support/board_text.h"

namespace quendo::test {
namespace {

using plan_rule_cases::node;

// Squares changed from the family's base position: a piece in SFEN letters, or "" to empty it.
struct change {
    int square;
    const char* piece;
};

struct recogniser_case {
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
        return std::string(" ") + (drop.from < 9 ? drop_letters[drop.from] : '?') + "* " + std::to_string(capture.from) + "x" +
               square_text(capture.to);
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

class pattern_recognisers_b : public plan_rule_cases::rule_test {
  protected:
    void TearDown() override {
        pattern_table_reset();
        rule_test::TearDown();
    }

    // The base position fires; every required piece taken away stops it; then the cases.
    static void check(int number, bool (*recogniser)(), const family& f,
                      const std::string& base_expected, const node& base_node,
                      const std::vector<recogniser_case>& cases) {
        std::vector<recogniser_case> all = cases;
        all.insert(all.begin(), recogniser_case{"base position", {}, base_expected, f.hand, base_node});
        for (int s : f.required) {
            const placement* p = nullptr;
            for (const placement& b : f.base)
                if (b.square == s) p = &b;
            ASSERT_NE(p, nullptr) << "required square " << s << " is empty in the base";
            all.push_back(recogniser_case{"without the piece on its square", {{s, ""}}, "no", f.hand, base_node});
        }
        for (const recogniser_case& c : all) {
            const std::string sfen = with_hand(family_sfen(f, c.changes), c.hand);
            SCOPED_TRACE(std::string(c.what) + ": " + sfen);
            EXPECT_EQ(recognise(number, recogniser, sfen, sente, c.n), c.expected) << "sente";
            EXPECT_EQ(recognise(number, recogniser, mirror_sfen(sfen), gote, c.n), c.expected)
                << "gote";
        }
    }
};

TEST_F(pattern_recognisers_b, second_file_break_with_the_knight_jump) {
    const family f{{{59, "K"},
                    {51, "k"},
                    {45, "P"},
                    {25, "P"},
                    {37, "N"},
                    {28, "R"},
                    {88, "B"},
                    {44, "p"},
                    {23, "p"},
                    {43, "s"}},
                   "",
                   {45, 25, 37, 28, 88, 44, 23, 43}};
    check(8, pattern_recognise_8, f, "yes", node{.ply = 3},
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
TEST_F(pattern_recognisers_b, first_file_pawn_climb_and_the_rook_on_23) {
    const family f{{{59, "K"},
                    {51, "k"},
                    {28, "R"},
                    {32, "g"},
                    {23, "p"},
                    {21, "n"},
                    {11, "l"}},
                   "S2P",
                   {28, 32, 23, 21, 11}};
    check(9, pattern_recognise_9, f, "yes S* 28x23+", node{.ply = 2},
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
TEST_F(pattern_recognisers_b, edge_attack_with_the_silver_and_the_rook_swing) {
    const family f{{{59, "K"},
                    {22, "k"},
                    {26, "S"},
                    {28, "R"},
                    {14, "p"},
                    {16, "P"},
                    {11, "l"},
                    {19, "L"}},
                   "",
                   {26, 22, 14, 16, 11, 19}};
    check(10, pattern_recognise_10, f, "yes 28x18", node{.ply = 1},
          {
              {"two plies into the search", {}, "no", "", node{.ply = 2}},
              {"the enemy king on 31", {{22, ""}, {31, "k"}}, "yes 28x18"},
              {"the enemy king on 32", {{22, ""}, {32, "k"}}, "no"},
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
TEST_F(pattern_recognisers_b, rook_swing_only_for_the_sides_own_first_rook) {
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

TEST_F(pattern_recognisers_b, third_file_thrust_under_the_bishop) {
    const family f{{{59, "K"},
                    {51, "k"},
                    {35, "P"},
                    {28, "R"},
                    {46, "S"},
                    {34, "p"},
                    {43, "s"},
                    {33, "b"}},
                   "",
                   {35, 28, 46, 34, 43, 33}};
    check(11, pattern_recognise_11, f, "yes", node{.ply = 3},
          {
              {"four plies into the search", {}, "no", "", node{.ply = 4}},
              {"a gold on 46", {{46, "G"}}, "yes"},
              {"a promoted silver on 46", {{46, "+S"}}, "no"},
              {"a horse on 33", {{33, "+b"}}, "no"},
              {"a gold on 43 in place of the silver", {{43, "g"}}, "no"},
              {"the rook on 29 instead of 28", {{28, ""}, {29, "R"}}, "no"},
          });
}

TEST_F(pattern_recognisers_b, edge_attack_with_a_rook_drop) {
    const family f{{{59, "K"}, {41, "k"}, {11, "l"}, {19, "L"}, {14, "p"}, {16, "P"}},
                   "R",
                   {11, 19, 14, 16}};
    const node quiet{.stage = 2, .ply = 1, .gain = 29};
    check(12, pattern_recognise_12, f, "yes", quiet,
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
TEST_F(pattern_recognisers_b, silver_sacrifice_on_35_opening_the_bishop) {
    const std::vector<placement> base{{59, "K"}, {22, "k"}, {46, "S"}, {25, "N"},
                                      {68, "B"}, {24, "s"}, {35, "p"}};
    const family f13{base, "", {22, 46, 25, 68, 24, 35}};
    check(13, pattern_recognise_13, f13, "yes", node{.ply = 2},
          {
              {"three plies into the search", {}, "no", "", node{.ply = 3}},
              {"the enemy king on 31", {{22, ""}, {31, "k"}}, "yes"},
              {"the enemy king on 21", {{22, ""}, {21, "k"}}, "no"},
              {"the silver on 34, not 24", {{24, ""}, {34, "s"}}, "no"},
              {"silvers on 24 and 34", {{34, "s"}}, "yes"},
              {"the pawn on 35 is sente's", {{35, "P"}}, "no"},
              {"a horse on 68", {{68, "+B"}}, "no"},
          });
    std::vector<placement> with_34 = base;
    for (placement& p : with_34)
        if (p.square == 24) p.square = 34;
    const family f14{with_34, "", {22, 46, 25, 68, 34, 35}};
    check(14, pattern_recognise_14, f14, "yes", node{.ply = 2},
          {
              {"three plies into the search", {}, "no", "", node{.ply = 3}},
              {"the enemy king on 31", {{22, ""}, {31, "k"}}, "yes"},
              {"the silver on 24, not 34", {{34, ""}, {24, "s"}}, "no"},
              {"a knight on 46 in place of the silver", {{46, "N"}}, "no"},
          });
}

}  // namespace
}  // namespace quendo::test
