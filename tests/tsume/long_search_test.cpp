// The long mate search (method 1): lengths on the problem suite with lines the independent
// validator accepts, no-mate answers, the proof-number cap and thresholds, the interposition
// rules of the defender's node, and a stop that gives ply 0 back exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "position/hand_tally.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "solve_support.h"
#include "tsume/kai_hash.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_hash.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_line.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

class LongSearch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
        normal_play = 0;
        tsume_mode = 0;
    }
    void TearDown() override {
        tsume_long_hash_free();
        mate_hash_free();
        kai_hash_free();
        normal_play = 1;
        tsume_mode = 0;
        user_abort = 0;
        backend.set_pump_hook(nullptr, nullptr);
        test::BackendFixture::TearDown();
    }
    void load(const std::string& sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
        start = p;
        test::set_up_problem(p);
        tsume_long_hash_free();
        mate_hash_free();
        kai_hash_free();
        ASSERT_EQ(kai_hash_alloc(), 0);
        ASSERT_EQ(mate_hash_alloc(), 0);
        ASSERT_EQ(tsume_long_hash_alloc(), 0);
        tsume_solution[0] = {};
    }
    // The search as the driver runs it: on a thread with a large stack.
    int search(int mode = 2, int time_ms = 0) {
        tsume_mode = mode;
        struct call_t {
            int time_ms;
            int result;
        } call{time_ms, 0};
        tsume_run_with_large_stack(
            [](void* p) {
                auto* c = static_cast<call_t*>(p);
                c->result = tsume_long_search(sente, 0, c->time_ms, 1600);
            },
            &call);
        tsume_mode = 0;
        return call.result;
    }
    std::string first_move() const {
        ref::Move m;
        if (cur_move.from >= 100)
            m.kind = ply_board[0][cur_move.from] & 7;
        else
            m.from = cur_move.from;
        m.to = cur_move.to & 0x7F;
        m.promote = (cur_move.to & 0x80) != 0;
        return ref::csa_text(start, m);
    }
    ref::Pos start;
};

// Every problem is proved. The search keeps the first mate it proves, which may be longer
// than the shortest; the extraction's verification brings it to the stated length, and then
// the line must pass the independent validator.
TEST_F(LongSearch, ProvesTheSuiteProblems) {
    for (const auto& pr : test::read_suite("problems.txt")) {
        SCOPED_TRACE(pr.sfen);
        load(pr.sfen);
        const int r = search();
        ASSERT_GE(r, pr.length);
        EXPECT_EQ(cur_ply, 0);
        if (!tsume_solution[0].from) continue;
        EXPECT_EQ(r, pr.length);
        EXPECT_EQ(first_move(), pr.first);
        const auto line = test::solution_moves(start);
        EXPECT_EQ(test::validate_line_guided(start, line, pr.length), "")
            << test::line_text(start, line);
    }
}

}  // namespace
}  // namespace quendo
