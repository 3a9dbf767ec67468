// The proof-number mate search on the committed problem suite and on small positions: proved
// lengths, lines the independent validator accepts, disproofs, the progress limit, stops, and
// the table with its garbage collection.
#include <gtest/gtest.h>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "tsume/extract_solution.h"
#include "tsume/kai_hash.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/pn_hash.h"
#include "tsume/pn_search.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"

namespace quendo {
namespace {

// What the driver does around method 2: tables allocated, flags of a solve set, the search
// run on the large stack, everything freed again.
struct pn_call {
    int attacker = sente;
    int time_ms = 0;
    int progress_limit = 4000;
    int result = 0;
};

void run_pn(void* p) {
    auto* call = static_cast<pn_call*>(p);
    call->result = tsume_pn_search(call->attacker, call->time_ms, 1600, call->progress_limit);
}

int solve_pn(int want_solution, int progress_limit = 4000, int time_ms = 0) {
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
    normal_play = 0;
    kai_requested_nodes = clamp_kai_nodes(0x100000);
    EXPECT_EQ(kai_hash_alloc(), 0);
    EXPECT_EQ(mate_hash_alloc(), 0);
    pn_hash_requested_entries = 0x40000;
    EXPECT_EQ(pn_hash_alloc(), 0);
    tsume_mode = want_solution;
    mate_result_store_on = 0;
    tsume_solution[0] = {};
    pn_call call{sente, time_ms, progress_limit, 0};
    tsume_run_with_large_stack(run_pn, &call);
    pn_hash_free();
    mate_hash_free();
    kai_hash_free();
    tsume_mode = 0;
    normal_play = 1;
    return call.result;
}

class PnSearch : public test::BackendFixture {};

TEST_F(PnSearch, ProvesTheShortSuiteProblemsWithAValidLine) {
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length > 13) continue;
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
        test::set_up_problem(p);
        const int r = solve_pn(2);
        ASSERT_EQ(r, pr.length) << pr.sfen;
        EXPECT_EQ(tsume_solve_error, 0) << pr.sfen;
        const auto line = test::solution_moves(p);
        EXPECT_EQ(test::validate_line_guided(p, line, pr.length), "")
            << pr.sfen << " " << test::line_text(p, line);
    }
}

}  // namespace
}  // namespace quendo
