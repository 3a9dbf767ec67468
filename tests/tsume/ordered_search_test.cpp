// The ordered mate search (method 3): the suite's short problems solved to their stated
// length with a line the independent prover accepts, the table switched off or missing, and
// a stop that leaves the root position as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "solve_support.h"
#include "tsume/mate_hash.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_nodes.h"
#include "tsume/ordered_search.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"

namespace quendo {
namespace {

// Problems up to this length are solved in every run.
constexpr int longest_ordered_problem = 11;

class OrderedSearch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
    }
    void TearDown() override {
        ordered_hash_free();
        mate_hash_free();
        kai_hash_free();
        table_enable_flags = 3;
        tsume_inject_alloc_failure(-1);
        normal_play = 1;
        tsume_mode = tsume_mode_kind::off;
        user_abort = 0;
        test::BackendFixture::TearDown();
    }
    // The tables as the driver sets them up for a solve with a solution wanted.
    void load(const std::string& sfen) {
        ASSERT_TRUE(ref::parse_sfen(sfen, start)) << sfen;
        test::set_up_problem(start);
        ASSERT_EQ(kai_hash_alloc(), 0);
        ASSERT_EQ(mate_hash_alloc(), 0);
        ASSERT_EQ(ordered_hash_alloc(), 0);
        normal_play = 0;
        tsume_mode = tsume_mode_kind::solution_wanted;
        tsume_solution[0] = {};
    }
    std::string first_move_text() const {
        const auto line = test::solution_moves(start);
        return line.empty() ? std::string() : ref::csa_text(start, line.front());
    }
    ref::Pos start;
};

TEST_F(OrderedSearch, SolvesTheShortProblems) {
    int solved = 0;
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length > longest_ordered_problem) continue;
        SCOPED_TRACE(pr.sfen);
        load(pr.sfen);
        const int r = tsume_ordered_search(sente, 0, 1599, 0);
        ASSERT_EQ(r, pr.length);
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(first_move_text(), pr.first);
        const auto line = test::solution_moves(start);
        tsume_mode = tsume_mode_kind::off;
        normal_play = 1;
        EXPECT_EQ(test::validate_line_allowing_useless_interpositions(start, line, pr.length), "")
            << test::line_text(start, line);
        ++solved;
    }
    EXPECT_GE(solved, 30);
}

TEST_F(OrderedSearch, NoMateIsProven) {
    // A lone king and a gold in hand against a king in the open: every check is refuted.
    load("9/9/9/4k4/9/9/9/9/9 b G 1");
    EXPECT_EQ(tsume_ordered_search(sente, 0, 9, 0), tsume_no_mate);
    // Within too few plies the mate in 7 is not there.
    load("9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1");
    EXPECT_EQ(tsume_ordered_search(sente, 0, 5, 0), 0);
}

TEST_F(OrderedSearch, WithoutItsTableItStillSolves) {
    table_enable_flags = 2;
    load("9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1");
    EXPECT_EQ(tsume_ordered_hash, nullptr);
    EXPECT_EQ(tsume_ordered_search(sente, 0, 1599, 0), 7);
    EXPECT_EQ(first_move_text(), "+0024HI");
}

TEST_F(OrderedSearch, AFailedAllocationSwitchesTheTableOff) {
    test::set_up_problem(ref::Pos{});
    tsume_inject_alloc_failure(0);
    EXPECT_EQ(ordered_hash_alloc(), -1);
    EXPECT_EQ(table_enable_flags & 1, 0);
    EXPECT_EQ(tsume_ordered_hash, nullptr);
}

TEST_F(OrderedSearch, AKnownMateOfAChildEndsTheCountPass) {
    // The root was searched before without result (its entry is not deep enough), and the
    // table knows the defender is mated after the gold drop: the node answers that mate from
    // the counts, without making a move.
    load("2g1+b4/1Glk5/9/N3G4/9/4P4/9/9/9 b GN 1");
    tsume_mode = tsume_mode_kind::off;
    tsume_want_solution = tsume_mode_kind::off;
    tsume_root_ply = tsume_base_ply = -1;  // an inner node: the root keeps lists of its own
    tsume_set_sides(0, side_index(sente));
    tsume_hint[0] = {};
    ordered_store_or(sente, -1, 0, 0, 1, 1);
    const int drop = find_hand_slot(sente, kind_gold);
    {
        ordered::key_move made(drop, 63);
        ordered_store_and(gote, 3, 0, 0, 0, 0, 255);
    }
    const std::uint32_t nodes = node_count;
    mate_counts counts;
    EXPECT_EQ(ordered_or_node(sente, 3, 0, counts), 3);
    EXPECT_EQ(counts.p, 0);
    EXPECT_EQ(counts.q, 254);
    EXPECT_EQ(cur_move.from, drop);
    EXPECT_EQ(cur_move.to, 63);
    EXPECT_EQ(node_count, nodes);
    // The node stored its mate: asked again it answers from its own entry.
    EXPECT_EQ(ordered_or_node(sente, 3, 0, counts), 3);
    EXPECT_EQ(counts.q, 255);
}

TEST_F(OrderedSearch, AnEscapeProvenInTheCountPassIsTheMoveThatProvedIt) {
    // Gote's king on 5a in check from the rook on 5i, with four king moves. The node was met
    // before (its stored escape is too shallow and can no longer be played); the table holds
    // "no mate at any depth" after exactly one king move. The node answers -1 with that move
    // as the escape, and stores it, whichever place it has in the list.
    for (int target : {41, 61, 42, 62}) {
        SCOPED_TRACE(target);
        load("4k4/9/9/9/9/9/9/9/4R3K w - 1");
        tsume_mode = tsume_mode_kind::off;
        tsume_want_solution = tsume_mode_kind::off;
        tsume_root_ply = tsume_base_ply = 0;
        tsume_set_sides(19, side_index(sente));
        ordered_store_and(gote, -1, 11, 12, 0, 1, 1);
        {
            ordered::key_move made(51, target);
            ordered_store_or(sente, ordered_no_mate, 0, 0, 255, 0);
        }
        const std::uint32_t nodes = node_count;
        mate_counts counts;
        EXPECT_EQ(ordered_and_node(gote, 5, 0, 0, counts), -1);
        EXPECT_EQ(counts.p, 255);
        EXPECT_EQ(counts.q, 0);
        EXPECT_EQ(cur_move.from, 51);
        EXPECT_EQ(cur_move.to, target);
        EXPECT_EQ(node_count, nodes);
        const ordered_hash_entry* e = ordered_probe_and(gote);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->result, ordered_no_mate);
        EXPECT_EQ(e->to, target);
    }
}

TEST_F(OrderedSearch, AStopRestoresTheRoot) {
    load("9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1");
    std::uint8_t board[board_bytes], pieces[piece_slots], tallies[2][16];
    std::memcpy(board, ply_board[0], sizeof board);
    std::memcpy(pieces, piece_list[0], sizeof pieces);
    std::memcpy(tallies, hand_tally, sizeof tallies);
    const zobrist_words key = zobrist_key;
    user_abort = 1;
    EXPECT_EQ(tsume_ordered_search(sente, 0, 1599, 0), tsume_stopped);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(ordered_search_running, 0);
    EXPECT_EQ(std::memcmp(board, ply_board[0], sizeof board), 0);
    EXPECT_EQ(std::memcmp(pieces, piece_list[0], sizeof pieces), 0);
    EXPECT_EQ(std::memcmp(tallies, hand_tally, sizeof tallies), 0);
    EXPECT_EQ(zobrist_key, key);
}

}  // namespace
}  // namespace quendo
