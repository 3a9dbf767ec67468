// The move-value estimate and its table-driven helpers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "analysis_support.h"
#include "position/attack_maps.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/move_estimate.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// A quiet node on ply 0: empty capture lists and hanging targets, the king squares of the
// king-danger state taken from the board.
void set_node(const std::string& sfen, int stage = 0, int depth = 0) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(0);
    search_depth = depth;
    capture_list[0].count = capture_list[1].count = 0;
    hanging_targets.count = 0;
    own_best_gain = opp_best_gain = 0;
    recapture_square = 0;
    build_attack_maps();
    king_danger_state = {};
    king_danger_state.own_king = cur_piece_list[king_slot(teban)];
    king_danger_state.enemy_king = cur_piece_list[opponent_king_slot(teban)];
}

// A board of the given squares (letters as in SFEN, "+" before a promoted one).
std::string sfen_of(const std::map<int, std::string>& pieces, char side, const char* hands) {
    std::string out;
    for (int rank = 1; rank <= 9; ++rank) {
        int gap = 0;
        for (int file = 9; file >= 1; --file) {
            const auto it = pieces.find(file * 10 + rank);
            if (it == pieces.end()) {
                ++gap;
                continue;
            }
            if (gap) out += std::to_string(gap);
            gap = 0;
            out += it->second;
        }
        if (gap) out += std::to_string(gap);
        if (rank < 9) out += '/';
    }
    return out + " " + side + " " + hands + " 1";
}

// Sente's knight and rook in hand sit in hand slots 111 and 112.
constexpr int knight_slot = 111;
constexpr int rook_slot = 112;

TEST(MoveEstimate, ForksCountTheBestTwoThreats) {
    // Knight dropped on 54 forks the gold on 42 and the silver on 62, both undefended and
    // both worth more than the knight: 20 + 2 (the knight may promote there), 18 + 2.
    set_node("k8/3s1g3/9/9/9/9/9/9/4K4 b NR 1");
    move_value_best_target = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    EXPECT_EQ(estimate_move_value(knight_slot, 54, sente), 22 + 20);
    EXPECT_TRUE(before == test::state_snapshot::take());
    EXPECT_EQ(move_value_best_target, 42);
    EXPECT_EQ(move_value_gives_check, 0);

    // A rook dropped on 55 reaches a knight on 53 (14 + the rook's promotion 10), a gold on
    // 25 (20) and a silver on 85 (18): only the best two count.
    set_node("k8/9/4n4/9/1s5g1/9/9/9/4K4 b NR 1");
    EXPECT_EQ(estimate_move_value(rook_slot, 55, sente), 24 + 20);
    EXPECT_EQ(move_value_best_target, 53);
}

TEST(MoveEstimate, CheckSetsTheFlagAndLargeSumsLose50) {
    // The rook reaches the king: 200 + 10 for the promotion there, plus 10 for promoting on
    // the free square 53 (52 is the king's), 220 - 50.
    set_node("4k4/9/9/9/9/9/9/9/K8 b NR 1");
    EXPECT_EQ(estimate_move_value(rook_slot, 55, sente), 170);
    EXPECT_EQ(move_value_gives_check, 1);
    EXPECT_EQ(move_value_best_target, 51);
    // The next call clears the flag.
    EXPECT_EQ(estimate_move_value(knight_slot, 57, sente), 0);
    EXPECT_EQ(move_value_gives_check, 0);
}

TEST(MoveEstimate, HangingTargets) {
    const char* fork = "k8/3s1g3/9/9/9/9/9/9/4K4 b NR 1";
    // At depth 2 a target on the hanging list is not a threat of this move.
    set_node(fork, 0, 2);
    hanging_targets.count = 2;
    hanging_targets.square[0] = 42;
    hanging_targets.square[1] = 62;
    move_value_best_target = 77;
    EXPECT_EQ(estimate_move_value(knight_slot, 54, sente), 0);
    EXPECT_EQ(move_value_best_target, 77);
    // Shallower, each such threat is halved.
    search_depth = 0;
    EXPECT_EQ(estimate_move_value(knight_slot, 54, sente), 22 / 2 + 20 / 2);
}

struct edge_row {
    int side;
    int to;
    std::map<int, std::string> kings;
    int clear_square;
};

TEST(MoveEstimate, EdgePawnPushTableRowByRow) {
    // Sente's king is upper case; each row's kings stand on the files and ranks the row asks.
    const std::map<int, std::string> s_right = {{48, "K"}, {82, "k"}};
    const std::map<int, std::string> s_left = {{48, "K"}, {22, "k"}};
    const std::map<int, std::string> g_right = {{88, "K"}, {42, "k"}};
    const std::map<int, std::string> g_left = {{28, "K"}, {42, "k"}};
    const edge_row rows[] = {
        {sente, 14, s_right, 22}, {sente, 15, s_right, 13}, {sente, 16, s_right, 14},
        {sente, 94, s_left, 82},  {sente, 95, s_left, 93},  {sente, 96, s_left, 94},
        {gote, 14, g_right, 16},  {gote, 15, g_right, 17},  {gote, 16, g_right, 28},
        {gote, 94, g_left, 96},   {gote, 95, g_left, 97},   {gote, 96, g_left, 88},
    };
    for (const edge_row& row : rows) {
        SCOPED_TRACE("row to " + std::to_string(row.to) + (row.side ? " sente" : " gote"));
        const char mover = row.side ? 'b' : 'w';
        const char* hands = row.side ? "2P" : "2p";
        set_node(sfen_of(row.kings, mover, hands), 2);
        king_danger_state.own_weight = 7;
        EXPECT_EQ(edge_pawn_push_idle(row.side, 111, row.to), 1);
        EXPECT_EQ(estimate_move_value(111, row.to, row.side), 0);
        EXPECT_EQ(edge_pawn_push_idle(row.side, 111, row.to | promote_flag), 0);
        king_danger_state.own_weight = 6;
        EXPECT_EQ(edge_pawn_push_idle(row.side, 111, row.to), 0);
        // An enemy silver on one of the squares that must stay clear.
        std::map<int, std::string> blocked = row.kings;
        blocked[row.clear_square] = row.side ? "s" : "S";
        set_node(sfen_of(blocked, mover, hands), 2);
        king_danger_state.own_weight = 7;
        EXPECT_EQ(edge_pawn_push_idle(row.side, 111, row.to), 0);
    }
}

struct gap_row {
    int side;
    int from;
    const char* piece;
    int to;
    int target;
    int gap;
};

TEST(MoveEstimate, CastleGapTableRowByRow) {
    const gap_row rows[] = {
        {gote, 22, "s", 33, 24, 23},  {gote, 22, "s", 13, 24, 23},  {gote, 82, "s", 73, 84, 83},
        {gote, 82, "s", 93, 84, 83},  {gote, 32, "g", 33, 24, 23},  {gote, 72, "g", 73, 84, 83},
        {sente, 28, "S", 37, 26, 27}, {sente, 28, "S", 17, 26, 27}, {sente, 88, "S", 77, 86, 87},
        {sente, 88, "S", 97, 86, 87}, {sente, 38, "G", 37, 26, 27}, {sente, 78, "G", 77, 86, 87},
    };
    for (const gap_row& row : rows) {
        SCOPED_TRACE("row from " + std::to_string(row.from) + " to " + std::to_string(row.to));
        std::map<int, std::string> pieces = {
            {59, "K"}, {51, "k"}, {row.from, row.piece}, {row.target, row.side ? "r" : "R"}};
        set_node(sfen_of(pieces, row.side ? 'b' : 'w', "-"));
        EXPECT_EQ(castle_gap_exception(row.side, row.from, row.to, row.target), 1);
        // The gap filled, or a bishop instead of the rook: no exception.
        pieces[row.gap] = row.side ? "P" : "p";
        set_node(sfen_of(pieces, row.side ? 'b' : 'w', "-"));
        EXPECT_EQ(castle_gap_exception(row.side, row.from, row.to, row.target), 0);
        pieces.erase(row.gap);
        pieces[row.target] = row.side ? "b" : "B";
        set_node(sfen_of(pieces, row.side ? 'b' : 'w', "-"));
        EXPECT_EQ(castle_gap_exception(row.side, row.from, row.to, row.target), 0);
    }
    // A gold on 28 guards 29 itself, so it never leaves the corner open.
    set_node("4k4/9/9/9/9/7r1/9/7G1/4K4 b - 1");
    EXPECT_EQ(castle_gap_exception(sente, 28, 37, 26), 0);
}

TEST(MoveEstimate, NonpawnSquareTests) {
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/4p4/4s4/4P4/4S4/4K4 b - 1"));
    EXPECT_EQ(enemy_nonpawn_on(55), 0);
    EXPECT_EQ(enemy_nonpawn_on(56), 1);
    EXPECT_EQ(enemy_nonpawn_on(57), 0);
    EXPECT_EQ(sente_nonpawn_on(57), 0);
    EXPECT_EQ(sente_nonpawn_on(58), 1);
    EXPECT_EQ(sente_nonpawn_on(10), 0);  // a wall
    EXPECT_EQ(enemy_nonpawn_on(10), 0);
}

}  // namespace
}  // namespace quendo
