// The king-attack patterns on worked shapes: every row matching, a near miss that does not, the
// same shape on the other wing and for gote on the board turned half round; the lowest row on
// a double match, the forms gote tries in its own order and the shape only sente has; the
// depth limit by level; positions without a king; and over the corpus that the detector reads
// the position only, proposes a move of the side's own piece, and answers gote as sente.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/king_patterns.h"
#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::sfen_of;

// The position with its files mirrored (file f to 10 - f), colours kept.
std::string wing_sfen(const std::string& sfen) {
    std::istringstream in(sfen);
    std::string board, rest;
    in >> board;
    std::getline(in, rest);
    std::string out, row;
    auto flush = [&] {
        // Tokens (a piece with its "+", or a digit) in reverse order.
        std::vector<std::string> tokens;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (row[i] == '+') {
                tokens.push_back(row.substr(i, 2));
                ++i;
            } else {
                tokens.emplace_back(1, row[i]);
            }
        }
        for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) out += *t;
        row.clear();
    };
    for (char c : board) {
        if (c == '/') {
            flush();
            out += '/';
        } else {
            row += c;
        }
    }
    flush();
    return out + rest;
}

enum class turn { none, colour, wing };

int king_patterns_view_square(int s, turn t) {
    if (!is_board_square(s)) return s;
    if (t == turn::colour) return 110 - s;
    if (t == turn::wing) return (10 - file_of(s)) * 10 + rank_of(s);
    return s;
}

// "ROW FROM TO" (a drop as the kind's letter and "*", "+" for a promotion) or "0", with the
// squares read back through the turn.
std::string pattern_text(int side, turn t, int level = 4, int depth = 0,
                         const std::string& sfen = {}) {
    if (!sfen.empty()) {
        EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, depth}));
    }
    search_level = level;
    search_depth = depth;
    const int row = detect_king_attack_pattern(side);
    if (row == 0) return "0";
    static const char letters[] = ".PLNSGBRK";
    const std::string from =
        is_hand_slot(cur_move.from)
            ? std::string(1, letters[unpromoted_kind(cur_board[cur_move.from]) & 7]) + "*"
            : std::to_string(king_patterns_view_square(cur_move.from, t));
    return std::to_string(row) + " " + from + " " +
           std::to_string(king_patterns_view_square(target_of(cur_move.to), t)) +
           (promotes(cur_move.to) ? "+" : "");
}

std::string run(const std::string& sfen, int side, turn t, int level = 4, int depth = 0) {
    return pattern_text(side, t, level, depth, sfen);
}

struct pattern_case {
    const char* what;
    std::string sfen;
    const char* expected;
    // For gote on the turned board and for sente on the other wing, read back; nullptr when
    // the same as expected, "-" to skip the wing.
    const char* gote = nullptr;
    const char* wing = nullptr;
};

void check(const std::vector<pattern_case>& cases) {
    for (const pattern_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(c.sfen, sente, turn::none), c.expected) << c.sfen;
        const std::string turned = test::mirror_sfen(c.sfen);
        EXPECT_EQ(run(turned, gote, turn::colour), c.gote ? c.gote : c.expected) << turned;
        if (c.wing && std::string(c.wing) == "-") continue;
        const std::string other = wing_sfen(c.sfen);
        EXPECT_EQ(run(other, sente, turn::wing), c.wing ? c.wing : c.expected) << other;
    }
}

// The drops on the back ranks and in the corner (rows 1-5).
const std::vector<pattern_case>& drop_cases() {
    static const std::vector<pattern_case> cases = {
        {"1: two golds, the square in front covered by a pawn",
         sfen_of({{59, "K"}, {32, "k"}, {34, "P"}}, "2G"), "1 G* 33"},
        {"1: one gold and no silver", sfen_of({{59, "K"}, {32, "k"}, {34, "P"}}, "G"), "0"},
        {"1: one gold and a silver, the sides of the square open",
         sfen_of({{59, "K"}, {32, "k"}, {34, "P"}}, "GS"), "0"},
        {"1: one gold and a silver, the sides sealed: the silver drops",
         sfen_of({{59, "K"}, {32, "k"}, {34, "P"}, {24, "P"}, {44, "P"}}, "GS"), "1 S* 33"},
        {"1 second form: gold beside the king on the rook's rank",
         sfen_of({{59, "K"}, {22, "k"}, {51, "R"}, {23, "p"}, {13, "p"}, {33, "p"}, {43, "p"}},
                 "G"),
         "1 G* 21"},
        {"1 second form: a rook drop when no gold is held",
         sfen_of({{59, "K"}, {22, "k"}, {51, "R"}, {23, "p"}, {13, "p"}, {33, "p"}, {43, "p"}},
                 "R"),
         "1 R* 21"},
        {"1 second form: the rook on the king's edge side",
         sfen_of({{59, "K"}, {22, "k"}, {11, "R"}, {23, "p"}, {13, "p"}, {33, "p"}, {43, "p"}},
                 "G"),
         "0"},
        {"1 second form: a square of the line neither held nor covered",
         sfen_of({{59, "K"}, {22, "k"}, {51, "R"}, {23, "p"}, {33, "p"}, {43, "p"}}, "G"), "0"},
        {"2: gold on the square in front, two attackers",
         sfen_of({{59, "K"}, {31, "k"}, {33, "P"}, {43, "S"}}, "G"), "2 G* 32"},
        {"1 second form: an enemy bishop on the king's diagonal",
         sfen_of({{59, "K"},
                  {22, "k"},
                  {51, "R"},
                  {23, "p"},
                  {13, "p"},
                  {33, "p"},
                  {43, "p"},
                  {11, "b"}},
                 "G"),
         "0"},
        {"2: a rook straight down the attacker's file is allowed",
         sfen_of({{59, "K"}, {31, "k"}, {33, "P"}, {43, "S"}, {41, "r"}}, "G"), "2 G* 32"},
        {"2: a rook beside an attacker",
         sfen_of({{59, "K"}, {31, "k"}, {33, "P"}, {43, "S"}, {53, "r"}}, "G"), "0"},
        {"2: corner king, the diagonal square with a silver",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {23, "P"}, {33, "S"}}, "S"), "2 S* 22"},
        {"3: bishop drop on 31 behind the walls",
         sfen_of({{59, "K"}, {22, "k"}, {42, "G"}, {33, "p"}, {14, "p"}, {24, "p"}, {34, "p"}},
                 "BG"),
         "3 B* 31"},
        {"3: no pawn on 33",
         sfen_of({{59, "K"}, {22, "k"}, {42, "G"}, {14, "p"}, {24, "p"}, {34, "p"}}, "BG"), "0"},
        {"4: silver on 31",
         sfen_of({{59, "K"}, {22, "k"}, {42, "G"}, {23, "p"}, {13, "p"}, {33, "p"}}, "SG"),
         "4 S* 31"},
        {"4: 13 open", sfen_of({{59, "K"}, {22, "k"}, {42, "G"}, {23, "p"}, {33, "p"}}, "SG"), "0"},
        {"5 first form: a lance before the gold",
         sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {13, "p"}, {33, "p"}, {49, "R"}}, "GL"),
         "5 L* 23"},
        {"5 second form: a silver with a lance",
         sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {13, "p"}, {33, "p"}, {31, "p"}}, "SL"),
         "5 S* 23"},
        {"5 and 1 both: the lower row",
         sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {13, "p"}, {33, "p"}, {31, "p"}}, "GS"),
         "1 S* 23"},
        {"5: 33 open", sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {13, "p"}, {49, "R"}}, "GL"), "0"},
    };
    return cases;
}

// Rows 6-23.
const std::vector<pattern_case>& later_row_cases() {
    // Row 6 reads the king's back-rank neighbours on 31 and 11 wherever the king is, so on the
    // other wing the same shape reads other squares.
    static const std::vector<pattern_case> cases = {
        {"6: rook up to the third rank behind the gold's square",
         sfen_of({{59, "K"}, {51, "k"}, {55, "R"}}, "G"), "6 55 53+"},
        {"6: both diagonal squares guarded twice",
         sfen_of({{59, "K"}, {51, "k"}, {55, "R"}, {72, "g"}, {32, "g"}}, "G"), "0"},
        {"6: 42 guarded twice and 11 empty",
         sfen_of({{59, "K"}, {51, "k"}, {55, "R"}, {32, "g"}}, "G"), "0", nullptr, "0"},
        {"6: 42 guarded twice, 11 occupied",
         sfen_of({{59, "K"}, {51, "k"}, {55, "R"}, {32, "g"}, {11, "l"}}, "G"), "6 55 53+", nullptr,
         "0"},
        {"7: gold in front of the king held in by its own pieces",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {51, "p"}, {41, "p"}, {61, "p"}}, "G"),
         "7 G* 53"},
        {"7: the square in front guarded twice, one guard held by a bishop",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {51, "p"}, {42, "g"}, {31, "B"}, {61, "p"}},
                 "G"),
         "7 G* 53"},
        {"7: guarded twice, the guard's attacker a silver",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {51, "p"}, {42, "g"}, {31, "S"}, {61, "p"}},
                 "G"),
         "0"},
        {"7: nothing behind the king",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {41, "p"}, {61, "p"}}, "G"), "0"},
        {"8: bishop beside the back rank",
         sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {73, "G"}, {42, "p"}, {41, "p"}}, "BG"),
         "8 B* 61"},
        {"8: 42 neither held nor covered",
         sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {73, "G"}, {41, "p"}}, "BG"), "0"},
        // Both forms fit: sente tries the one towards file 9 first, gote the one towards
        // file 1 (of its own board).
        {"8: both forms fit",
         sfen_of({{59, "K"}, {52, "k"}, {53, "p"}, {73, "G"}, {33, "G"}, {72, "S"}, {32, "S"}},
                 "BG"),
         "8 B* 61", "8 B* 41", "-"},
        {"9 (a): the gold on 32 takes 21",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "s"}, {32, "G"}, {39, "R"}}, "RG"),
         "9 32 21"},
        {"9: a gold on 22, not a silver",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "g"}, {32, "G"}, {39, "R"}}, "RG"), "0"},
        {"9 (b): the first attacker of 21 goes in",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "s"}, {42, "G"}, {33, "N"}}, "GS"),
         "9 33 21+"},
        {"9 (c): the gold takes the silver with 31 and 42 held",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {22, "s"},
                  {21, "n"},
                  {13, "p"},
                  {23, "p"},
                  {33, "p"},
                  {32, "G"},
                  {51, "R"}},
                 "G"),
         "9 32 22"},
        {"9 (c): no pawn on 33",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {22, "s"},
                  {21, "n"},
                  {13, "p"},
                  {23, "p"},
                  {32, "G"},
                  {51, "R"}},
                 "G"),
         "0"},
        {"9 (d): the gold on 32 takes the silver",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {22, "s"},
                  {21, "n"},
                  {13, "p"},
                  {23, "p"},
                  {32, "G"},
                  {39, "R"}},
                 "G"),
         "9 32 22"},
        {"10: gold on 12 with bishop and silver",
         sfen_of({{59, "K"}, {13, "k"}, {34, "B"}, {23, "S"}, {24, "p"}}, "G"), "10 G* 12"},
        {"10: a gold on 23", sfen_of({{59, "K"}, {13, "k"}, {34, "B"}, {23, "G"}, {24, "p"}}, "G"),
         "0"},
        {"11: gold on 23, 41 and 42 covered",
         sfen_of({{59, "K"}, {22, "k"}, {24, "P"}, {49, "R"}}, "GS"), "11 G* 23"},
        {"11: 41 and 42 open", sfen_of({{59, "K"}, {22, "k"}, {24, "P"}}, "GS"), "0"},
        // Row 12 drops only towards file 1: its mirror on the other wing is no shape.
        {"12: gold on the diagonal square",
         sfen_of({{59, "K"}, {52, "k"}, {44, "P"}, {69, "R"}}, "GS"), "12 G* 43", nullptr, "0"},
        {"12: the far side open", sfen_of({{59, "K"}, {52, "k"}, {44, "P"}, {79, "R"}}, "GS"), "0"},
        {"13: the silver takes the knight with the rook behind it",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {22, "s"},
                  {21, "n"},
                  {31, "g"},
                  {32, "S"},
                  {52, "R"},
                  {33, "N"}}),
         "13 32 21+"},
        {"13: no rook on the second rank",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {22, "s"},
                  {21, "n"},
                  {31, "g"},
                  {32, "S"},
                  {33, "N"}}),
         "0"},
        {"14: the knight goes in with a gold in hand",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "s"}, {33, "N"}, {52, "R"}}, "G"),
         "14 33 21+"},
        {"14: the knight takes a gold on 21",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "s"}, {21, "g"}, {33, "N"}, {52, "R"}}),
         "14 33 21+"},
        {"14: no gold in hand",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {22, "s"}, {33, "N"}, {52, "R"}}), "0"},
        {"15: the pawn pushes with a second attacker",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {64, "S"}}, "G"), "15 54 53+"},
        {"15: a rook attacks the pawn",
         sfen_of({{59, "K"}, {52, "k"}, {54, "P"}, {64, "S"}, {57, "r"}}, "G"), "0"},
        {"16: bishop on 41 against the edge pieces",
         sfen_of({{59, "K"}, {32, "k"}, {11, "l"}, {21, "n"}, {49, "R"}, {34, "P"}}, "GB"),
         "16 B* 41"},
        {"16: no knight on 21",
         sfen_of({{59, "K"}, {32, "k"}, {11, "l"}, {49, "R"}, {34, "P"}}, "GB"), "0"},
        // Only sente has the first form; gote's king on 99 in the same shape is let be.
        {"17 (a): silver on 12 under the enemy silver",
         sfen_of({{59, "K"}, {11, "k"}, {21, "s"}, {13, "G"}}, "GS"), "17 S* 12", "0"},
        {"17 (b): gold on 21 with 12 sealed",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {33, "N"}}, "G"), "17 G* 21"},
        {"17 (b): 21 guarded twice",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {33, "N"}, {31, "g"}}, "G"), "0"},
        {"17 (c): silver on 22 over the edge pawns",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {21, "n"}, {13, "p"}, {23, "p"}, {33, "P"}},
                 "GSB"),
         "17 S* 22"},
        {"17 (c): a bishop when no silver is held",
         sfen_of({{59, "K"}, {11, "k"}, {12, "l"}, {21, "n"}, {13, "p"}, {23, "p"}, {33, "P"}},
                 "2GB"),
         "17 B* 22"},
        {"17 (c): 32 guarded",
         sfen_of({{59, "K"},
                  {11, "k"},
                  {12, "l"},
                  {21, "n"},
                  {13, "p"},
                  {23, "p"},
                  {33, "P"},
                  {41, "g"}},
                 "GSB"),
         "0"},
        {"18: the rook takes the knight beside the king",
         sfen_of({{59, "K"}, {51, "k"}, {61, "n"}, {91, "R"}, {73, "S"}, {42, "p"}}, "G"),
         "18 91 61+"},
        {"18: nothing but the rook near the square in front",
         sfen_of({{59, "K"}, {51, "k"}, {61, "n"}, {91, "R"}, {42, "p"}}, "G"), "0"},
        {"19: the silver steps in with pawn and lance behind",
         sfen_of({{59, "K"}, {11, "k"}, {13, "S"}, {14, "P"}, {19, "L"}, {39, "R"}}), "19 13 12+"},
        {"19: no lance behind the pawn",
         sfen_of({{59, "K"}, {11, "k"}, {13, "S"}, {14, "P"}, {39, "R"}}), "0"},
        {"20: bishop on 33", sfen_of({{59, "K"}, {11, "k"}, {23, "G"}}, "B"), "20 B* 33"},
        {"20: 33 guarded", sfen_of({{59, "K"}, {11, "k"}, {23, "G"}, {44, "s"}}, "B"), "0"},
        // Row 21 has the one king square per side: the other wing has nothing.
        {"21: the rook takes the pinned gold",
         sfen_of({{59, "K"}, {71, "k"}, {61, "g"}, {72, "s"}, {74, "N"}, {21, "R"}}), "21 21 61+",
         nullptr, "0"},
        {"21: no knight on 74", sfen_of({{59, "K"}, {71, "k"}, {61, "g"}, {72, "s"}, {21, "R"}}),
         "0"},
        {"22 first form: gold on 22 with the bishop on 31",
         sfen_of({{59, "K"}, {12, "k"}, {31, "B"}, {33, "p"}, {14, "p"}, {24, "p"}, {34, "p"}},
                 "G"),
         "22 G* 22"},
        {"22 first form: 33 empty",
         sfen_of({{59, "K"}, {12, "k"}, {31, "B"}, {14, "p"}, {24, "p"}, {34, "p"}}, "G"), "0"},
        {"22 second form: two rooks on both sides of the king",
         sfen_of({{59, "K"}, {52, "k"}, {81, "R"}, {56, "R"}}, "G"), "22 81 51+"},
        // The neighbour test reads 12 whatever the king's file: on the other wing the pawn
        // beside the king is on 42 and 62 is free.
        {"22 second form: 62 and 12 both held",
         sfen_of({{59, "K"}, {52, "k"}, {81, "R"}, {56, "R"}, {62, "p"}, {12, "p"}}, "G"), "0",
         nullptr, "22 81 51+"},
        {"22 second form: one rook", sfen_of({{59, "K"}, {52, "k"}, {81, "R"}}, "G"), "0"},
        {"23: gold on 32 with the corner sealed",
         sfen_of({{59, "K"}, {22, "k"}, {23, "p"}, {13, "p"}, {12, "l"}, {33, "P"}}, "GS"),
         "23 G* 32"},
        {"23: 12 open", sfen_of({{59, "K"}, {22, "k"}, {23, "p"}, {13, "p"}, {33, "P"}}, "GS"),
         "0"},
    };
    return cases;
}

TEST(KingPatterns, BackRankAndCornerDrops) {
    check(drop_cases());
}

TEST(KingPatterns, LaterRows) {
    check(later_row_cases());
}

// The patterns are tried down to the depth of the level's table entry and not below it.
TEST(KingPatterns, DepthLimitByLevel) {
    const std::string shape = sfen_of({{59, "K"}, {11, "k"}, {23, "G"}}, "B");
    struct depth_case {
        int level, depth;
        const char* expected;
    };
    for (const depth_case& c : std::vector<depth_case>{
             {0, 0, "20 B* 33"},
             {0, 1, "20 B* 33"},
             {0, 2, "0"},
             {1, 5, "20 B* 33"},
             {1, 6, "0"},
             {4, 8, "20 B* 33"},
             {4, 9, "0"},
             {7, 11, "20 B* 33"},
             {7, 12, "0"},
         }) {
        EXPECT_EQ(run(shape, sente, turn::none, c.level, c.depth), c.expected)
            << "level " << c.level << " depth " << c.depth;
    }
}

// The detector reads the position only; a proposed move is a drop onto an empty square from a
// hand slot the side holds, or a board move of the side's piece to a square it attacks.
void expect_sound_answer(int side, int row, const test::state_snapshot& before) {
    EXPECT_TRUE(before == test::state_snapshot::take());
    if (row == 0) return;
    const int from = cur_move.from, to = target_of(cur_move.to);
    ASSERT_TRUE(is_board_square(to)) << to;
    const int code = cur_board[from];
    EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << "row " << row << " from " << from;
    if (is_hand_slot(from)) {
        EXPECT_EQ(cur_board[to], empty_code) << "row " << row;
        EXPECT_FALSE(promotes(cur_move.to));
    } else {
        ASSERT_TRUE(is_board_square(from)) << from;
        bool attacks = false;
        for (int i = 0; i < attack_map.full.count(to, side_index(side)); ++i)
            attacks |= attack_map.full.attacker(to, side_index(side), i) == from;
        EXPECT_TRUE(attacks) << "row " << row << " " << from << " " << to;
        if (promotes(cur_move.to)) {
            EXPECT_TRUE(can_promote_kind(kind_of(code)));
        }
    }
}

// Mate problems have no king for the attacker, and a position may lack the defender's: both
// sides run, an absent defender's king gives 0.
TEST(KingPatterns, PositionsWithoutAKing) {
    EXPECT_EQ(run(sfen_of({{11, "k"}, {23, "G"}}, "B"), sente, turn::none), "20 B* 33");
    EXPECT_EQ(run(sfen_of({{59, "K"}, {23, "G"}}, "B"), sente, turn::none), "0");
    EXPECT_EQ(run(sfen_of({{11, "k"}, {23, "G"}}, "B"), gote, turn::none), "0");
    const std::vector<std::string> problems = test::read_mate_problem_positions();
    ASSERT_FALSE(problems.empty());
    int matched = 0;
    for (const std::string& sfen : problems) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{}));
            search_level = 7;
            search_depth = 0;
            const test::state_snapshot before = test::state_snapshot::take();
            const int row = detect_king_attack_pattern(side);
            expect_sound_answer(side, row, before);
            matched += row != 0;
        }
    }
    RecordProperty("matched", matched);
}

// Gote's answer on the turned board may differ from sente's only where the rows say so: the
// two forms of rows 8 and 18 come in the other order for gote, and row 17's first form is
// sente's alone.
bool known_asymmetry(int side, const std::string& got, const std::string& turned) {
    auto starts = [](const std::string& s, const char* p) { return s.rfind(p, 0) == 0; };
    if ((starts(got, "8 ") && starts(turned, "8 ")) ||
        (starts(got, "18 ") && starts(turned, "18 ")))
        return true;
    // Sente's answer, with its drop square read on whichever board it was asked.
    const std::string& sente_answer = side == sente ? got : turned;
    return starts(sente_answer, "17 ") &&
           (sente_answer.ends_with("* 12") || sente_answer.ends_with("* 98"));
}

// For both sides on each position and on a few random plies from it: the answer is sound, and
// the position turned half round gives gote sente's row and move.
void check_properties(const std::vector<std::string>& positions, int walk_every,
                      std::vector<int>& fired) {
    test::play_rng rng(2031);
    int index = 0;
    for (const std::string& sfen : positions) {
        std::vector<std::string> line = {sfen};
        if (index++ % walk_every == 0) {
            ASSERT_TRUE(test::set_sfen(sfen));
            for (int ply = 0; ply < 4; ++ply) {
                std::vector<std::pair<int, int>> moves;
                for_each_candidate(teban, [&](int from, int to, int code) {
                    if (code == move_legal) moves.emplace_back(from, to);
                    return false;
                });
                if (moves.empty()) break;
                const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
                test::play_on_ply0(from, to);
                line.push_back(test::board_text_of_ply(0));
            }
        }
        for (const std::string& position : line) {
            SCOPED_TRACE(position);
            const std::string turned = test::mirror_sfen(position);
            for (int side : {sente, gote}) {
                ASSERT_TRUE(test::set_target_node(position, test::node_setup{}));
                search_level = 7;
                search_depth = 0;
                const test::state_snapshot before = test::state_snapshot::take();
                const int row = detect_king_attack_pattern(side);
                expect_sound_answer(side, row, before);
                ++fired[row];
                const std::string got = pattern_text(side, turn::none, 7);
                const std::string mirrored = run(turned, opponent_of(side), turn::colour, 7);
                if (mirrored != got) {
                    EXPECT_TRUE(known_asymmetry(side, got, mirrored)) << got << " / " << mirrored;
                }
            }
        }
        if (testing::Test::HasFailure()) return;
    }
}

std::string fired_text(const std::vector<int>& fired) {
    std::string rows;
    for (int r = 1; r <= king_pattern_count; ++r)
        if (fired[r]) rows += std::to_string(r) + ":" + std::to_string(fired[r]) + " ";
    return rows;
}

TEST(KingPatterns, CorpusProperties) {
    std::vector<int> fired(king_pattern_count + 1, 0);
    check_properties(test::read_corpus(), 5, fired);
    RecordProperty("rows", fired_text(fired));
    RecordProperty("positions", std::accumulate(fired.begin(), fired.end(), 0));
}

// The same from every worked shape, on its sente and gote form, with random plies after it:
// the shapes and what play makes of them reach every row.
TEST(KingPatterns, ShapeProperties) {
    std::vector<std::string> positions;
    for (const auto* cases : {&drop_cases(), &later_row_cases()})
        for (const pattern_case& c : *cases) {
            positions.push_back(c.sfen);
            positions.push_back(test::mirror_sfen(c.sfen));
        }
    std::vector<int> fired(king_pattern_count + 1, 0);
    check_properties(positions, 1, fired);
    for (int r = 1; r <= king_pattern_count; ++r) EXPECT_GT(fired[r], 0) << "row " << r;
    RecordProperty("rows", fired_text(fired));
}

}  // namespace
}  // namespace quendo
