// The fixed answers of the first moves: the first pawn push of the second player, the two
// recognised even-game setups with their silver defence and edge-pawn push, and the limits by
// move number, ply, handicap and the parent ply's pattern.
#include <gtest/gtest.h>

#include <string>

#include "analysis_support.h"
#include "opening_fixture.h"
#include "position/snapshot.h"
#include "search/node_state.h"
#include "search/opening_first_move.h"

namespace quendo {
namespace {

// Setup 0 (bishops exchanged) and setup 1 (bishops and rooks at home) with the moves that
// reach them from the start position.
const char* const setup0_base = "7776 3334 8822 3122 7988";
const char* const setup1_base = "7776 3334 7968 8384 6978";

struct first_move_case {
    const char* what;
    const char* moves;
    int side;
    int handicap;
    int move_no;
    int ply;
    int parent_pattern;  // opening_pattern_by_ply of the parent ply (plies above 0)
    int expected;
    int from;
    int to;
    int pattern;  // fixed_opening_style afterwards
};

std::string with(const char* base, const char* more) {
    return std::string(base) + " " + more;
}

// Runs the case on its ply (ply 0 copied up) and returns the result; cur_move and
// fixed_opening_style are the service's.
int run(const first_move_case& c) {
    test::reset_opening_state();
    test::opening_position(c.moves, c.side, c.handicap);
    custom_start_flag = 0;
    cur_move_no = c.move_no;
    fixed_opening_style = -1;
    if (c.ply > 0) {
        opening_pattern_by_ply[c.ply - 1] = c.parent_pattern;
        copy_ply(0, c.ply);
        cur_ply = c.ply;
        refresh_cur_pointers();
        count_hands();
        build_attack_maps();
    }
    cur_move = {};
    const int r = opening_first_move(c.side);
    cur_ply = 0;
    refresh_cur_pointers();
    return r;
}

TEST(OpeningFirstMove, FixedAnswers) {
    const std::string s0_edge = with(setup0_base, "9394");
    const std::string s0_edge_gote = with(setup0_base, "9394 1716");
    const std::string s0_silver = with(setup0_base, "8384 3948 8485");
    const std::string s0_silver_gote = "7776 3334 8822 3122 2726 7162 2625";
    const std::string s1_silver = with(setup1_base, "8485");
    const std::string s1_quiet = "7776 3334";
    const first_move_case cases[] = {
        {"even game, gote's first answer", "7776", gote, 0, 1, 0, 0, 1, 33, 34, -1},
        // Not the first answer; the position is setup 1, which fixes no move for gote here.
        {"even game, 34 taken", "7776 3334", gote, 0, 1, 0, 0, 0, 0, 0, 1},
        {"handicap, sente's first answer", "3334", sente, 2, 1, 0, 0, 1, 77, 76, -1},
        {"handicap, 76 taken", "7776 3334", sente, 2, 1, 0, 0, -1, 0, 0, -1},
        {"handicap, later move", "3334", sente, 2, 3, 0, 0, -1, 0, 0, -1},
        {"setup 0, edge pawn 97-96", s0_edge.c_str(), sente, 0, 6, 0, 0, 1, 97, 96, 0},
        {"setup 0, gote's edge pawn 13-14", s0_edge_gote.c_str(), gote, 0, 7, 0, 0, 1, 13, 14, 0},
        {"setup 0, sente silver on 79", "7776 3334 8822 3122", sente, 0, 4, 0, 0, 0, 0, 0, 0},
        {"setup 0, silver defence from 88", s0_silver.c_str(), sente, 0, 8, 0, 0, 1, 88, 77, 0},
        {"setup 0, gote's silver defence from 22", s0_silver_gote.c_str(), gote, 0, 7, 0, 0, 1, 22,
         33, 0},
        {"setup 0, no edge push at ply 1", s0_edge.c_str(), sente, 0, 6, 1, 0, 0, 0, 0, 0},
        {"setup 0, edge push at ply 2", s0_edge.c_str(), sente, 0, 6, 2, 0, 1, 97, 96, 0},
        {"setup 0, silver defence at ply 1", s0_silver.c_str(), sente, 0, 8, 1, 0, 1, 88, 77, 0},
        {"setup 1, silver defence from 68", s1_silver.c_str(), sente, 0, 6, 0, 0, 1, 68, 77, 1},
        {"setup 1, nothing else is fixed", s1_quiet.c_str(), sente, 0, 2, 0, 0, 0, 0, 0, 1},
        {"after move 40", s0_edge.c_str(), sente, 0, 41, 0, 0, -1, 0, 0, -1},
        {"move 40 still answers", s0_edge.c_str(), sente, 0, 40, 0, 0, 1, 97, 96, 0},
        {"ply 3", s0_edge.c_str(), sente, 0, 6, 3, 0, -1, 0, 0, -1},
        {"parent ply without a pattern", s0_edge.c_str(), sente, 0, 6, 2, -1, -1, 0, 0, -1},
        {"handicap setup position", s0_edge.c_str(), sente, 2, 6, 0, 0, -1, 0, 0, -1},
        {"start position matches nothing", "", sente, 0, 0, 0, 0, -1, 0, 0, -1},
    };
    for (const first_move_case& c : cases) {
        const int r = run(c);
        EXPECT_EQ(r, c.expected) << c.what;
        EXPECT_EQ(fixed_opening_style, c.pattern) << c.what;
        EXPECT_EQ(opening_pattern_by_ply[c.ply], c.expected >= 0 && c.pattern >= 0 ? c.pattern : -1)
            << c.what;
        if (r == 1) {
            EXPECT_EQ(cur_move.from, c.from) << c.what;
            EXPECT_EQ(cur_move.to, c.to) << c.what;
        }
    }
}

TEST(OpeningFirstMove, FirstAnswerNeedsTheStandardStart) {
    test::reset_opening_state();
    test::opening_position("7776", gote);
    cur_move_no = 1;
    custom_start_flag = 1;
    EXPECT_EQ(opening_first_move(gote), -1);
    custom_start_flag = 0;
    // The answer belongs to the side that moves second; sente never gets gote's push.
    EXPECT_EQ(opening_first_move(sente), -1);
}

TEST(OpeningFirstMove, PatternMatchRows) {
    test::reset_opening_state();
    // A piece on a square its row does not list breaks the match; so does a piece of the other
    // colour on a listed square, and a rook away from home in setup 1.
    const struct {
        const char* what;
        std::string moves;
        int handicap;
        int expected;
    } cases[] = {
        {"setup 0", setup0_base, 0, 0},
        {"setup 1", setup1_base, 0, 1},
        {"setup 0 with a wandering gold", with(setup0_base, "4938"), 0, -1},
        {"setup 1 with the rook moved", with(setup1_base, "2838"), 0, -1},
        {"handicap", setup1_base, 2, -1},
    };
    for (const auto& c : cases) {
        test::opening_position(c.moves, sente, c.handicap);
        EXPECT_EQ(opening_pattern_match(), c.expected) << c.what;
    }
    // Sente's edge pawn turned into gote's on its own square: the slot's owner changed.
    test::opening_position(setup0_base, sente);
    ply_board[0][17] = make_piece(gote, kind_pawn);
    EXPECT_EQ(opening_pattern_match(), -1);

    fixed_opening_style = 1;
    opening_pattern_reset();
    EXPECT_EQ(fixed_opening_style, -1);
}

TEST(OpeningFirstMove, LeavesThePositionAlone) {
    test::reset_opening_state();
    test::opening_position(with(setup0_base, "8384 3948 8485"), sente);
    cur_move_no = 8;
    const test::state_snapshot before = test::state_snapshot::take();
    EXPECT_EQ(opening_first_move(sente), 1);
    EXPECT_TRUE(test::state_snapshot::take() == before);
}

}  // namespace
}  // namespace quendo
