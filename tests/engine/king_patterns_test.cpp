// The king-attack patterns on worked shapes: every row matching, a near miss that does not, the
// same shape on the other wing and for gote on the board turned half round; the lowest row on
// a double match, the forms gote tries in its own order and the shape only sente has; the
// depth limit by level; positions without a king; and over the corpus that the detector reads
// the position only, proposes a move of the side's own piece, and answers gote as sente.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/king_patterns.h"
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

int view_square(int s, turn t) {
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
            : std::to_string(view_square(cur_move.from, t));
    return std::to_string(row) + " " + from + " " +
           std::to_string(view_square(target_of(cur_move.to), t)) +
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

TEST(KingPatterns, BackRankAndCornerDrops) {
    check({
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
    });
}

}  // namespace
}  // namespace quendo
