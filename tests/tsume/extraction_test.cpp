// Solution extraction: at equal length the defence that leaves the attacker fewer pieces, and
// a stop request during the extraction.
#include <gtest/gtest.h>

#include "search/engine_flags.h"
#include "solve_support.h"
#include "tsume/kai_extract.h"
#include "tsume/short_search.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

class Extraction : public test::BackendFixture {};

// After the bishop's check the king has two moves, both mated at once: after K11 only by a
// bishop drop (the attacker ends with everything on the board, nothing in hand), after K31
// only by a board move (a bishop left in hand). The king's own order lists K31 first; the line
// takes K11.
TEST_F(Extraction, EqualLengthKeepsTheDefenceLeavingFewerPieces) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("7k1/5R3/9/9/9/9/9/9/9 b 2B 1", p));
    test::set_up_problem(p);
    int seconds = 0;
    ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 3);
    const auto line = test::solution_moves(p);
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(test::validate_line(p, line, 3, true), "");
    // The two defences as the independent engine sees them.
    const ref::Pos q = ref::make(p, line[0]);
    const auto defences = ref::legal_moves(q);
    ASSERT_EQ(defences.size(), 2u);
    for (const auto& d : defences) {
        const ref::Pos r = ref::make(q, d);
        bool drop = false, board = false;
        for (const auto& m : ref::checking_moves(r)) {
            if (!ref::is_mate(ref::make(r, m))) continue;
            (m.from ? board : drop) = true;
            if (m.from) {
                EXPECT_EQ(r.b[m.to], 0) << "a quiet mate";
            }
        }
        EXPECT_NE(drop, board) << ref::csa_text(q, d);
        EXPECT_EQ(d == line[1], drop) << ref::csa_text(q, d);
    }
}

// A stop request while the line is extracted answers -2 and leaves the last solution alone.
TEST_F(Extraction, StopRequestLeavesTheSolutionUnchanged) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1", p));
    test::set_up_problem(p);
    normal_play = 0;
    tsume_mode = tsume_mode_kind::off;
    ASSERT_EQ(kai_hash_alloc(), 0);
    ASSERT_EQ(mate_hash_alloc(), 0);
    tsume_solution[0] = {1, 2, 3};
    tsume_solution[1] = {};
    ASSERT_EQ(tsume_short_search(sente, 0, 5, 0), 3);
    user_abort = 1;
    EXPECT_EQ(kai_extract(sente, 3), -2);
    EXPECT_EQ(tsume_solution[0].from, 1);
    EXPECT_EQ(tsume_solution[0].to, 2);
    EXPECT_EQ(user_abort, 0);
    mate_hash_free();
    kai_hash_free();
    normal_play = 1;
}

// The verification re-solve that picks the line's first move keeps the failures of its
// attacker's nodes between iterations and transpositions. Over the committed problems it
// must answer the same mate ply and the same first move as a re-solve that keeps nothing, on
// fresh tables each time, and search less in all.
TEST_F(Extraction, KeptFailuresLeaveTheVerificationAnswerAlone) {
    struct answer {
        int ply;
        int from;
        int to;
    };
    const auto verify = [](const ref::Pos& p, int length, bool keep, std::uint64_t& nodes) {
        test::set_up_problem(p);
        normal_play = 0;
        tsume_mode = tsume_mode_kind::off;
        EXPECT_EQ(kai_hash_alloc(), 0);
        EXPECT_EQ(mate_hash_alloc(), 0);
        tsume_set_sides(0, side_index(sente));
        verify_failures_enabled = keep;
        tsume_verify_state = 2;
        const std::uint32_t before = node_count;
        const int r = tsume_verify_short(sente, length, 2);
        nodes += node_count - before;
        tsume_verify_state = 0;
        verify_failures_enabled = true;
        const answer a{r, cur_move.from, cur_move.to};
        mate_hash_free();
        kai_hash_free();
        normal_play = 1;
        return a;
    };
    std::uint64_t plain_nodes = 0, kept_nodes = 0;
    int checked = 0;
    for (const test::suite_problem& pr : test::read_suite("problems.txt")) {
        if (pr.length > 11) continue;
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
        const answer plain = verify(p, pr.length, false, plain_nodes);
        const answer kept = verify(p, pr.length, true, kept_nodes);
        EXPECT_EQ(kept.ply, plain.ply) << pr.sfen;
        EXPECT_EQ(kept.from, plain.from) << pr.sfen;
        EXPECT_EQ(kept.to, plain.to) << pr.sfen;
        ++checked;
    }
    EXPECT_GT(checked, 20);
    EXPECT_LT(kept_nodes, plain_nodes);
}

}  // namespace
}  // namespace quendo
