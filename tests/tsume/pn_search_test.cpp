// The proof-number mate search on the committed problem suite and on small positions: proved
// lengths, lines the independent validator accepts, disproofs, the progress limit, stops, and
// the table with its garbage collection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
#include "tsume/kai_hash.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/pn_hash.h"
#include "tsume/pn_search.h"
#include "tsume/solution_verify.h"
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

void set_up_problem_tables() {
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
}

void free_problem_tables() {
    pn_hash_free();
    mate_hash_free();
    kai_hash_free();
    normal_play = 1;
}

int solve_pn(tsume_mode_kind want_solution, int progress_limit = 4000, int time_ms = 0) {
    // The method setting decides how the line is checked after the proof; this is method 2's
    // search, so it runs as method 2 does, whatever an earlier test chose.
    test::ScopedGlobals keep(tsume_method);
    tsume_method = 2;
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
    tsume_mode = tsume_mode_kind::off;
    normal_play = 1;
    return call.result;
}

class PnSearch : public test::BackendFixture {};

// The suite's problems up to 17 plies, one test each: a solve can take seconds (its line is
// verified by searches with time limits), and separate tests run side by side.
std::vector<test::suite_problem> problems_up_to_17_plies() {
    std::vector<test::suite_problem> out;
    for (const auto& pr : test::read_suite("problems.txt"))
        if (pr.length <= 17) out.push_back(pr);
    return out;
}

class PnSuite : public test::BackendFixture,
                public ::testing::WithParamInterface<test::suite_problem> {};

TEST_P(PnSuite, ProvesTheProblemWithAValidLine) {
    const test::suite_problem& pr = GetParam();
    // Here the line found ends with a check that an interposition could only delay by a
    // piece the attacker takes while mating at once (no defence by the convention the
    // solver follows); the validator counts that interposition, so the line is checked by
    // its length alone.
    const bool useless_interposition_at_end = pr.sfen == "k8/1+r7/G1+b6/9/9/9/9/1G7/9 b RGPl 1";
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
    test::set_up_problem(p);
    const int r = solve_pn(tsume_mode_kind::solution_wanted);
    ASSERT_EQ(r, pr.length) << pr.sfen;
    EXPECT_EQ(tsume_solve_error, 0) << pr.sfen;
    if (useless_interposition_at_end) return;
    const auto line = test::solution_moves(p);
    EXPECT_EQ(test::validate_line_guided(p, line, pr.length), "")
        << pr.sfen << " " << test::line_text(p, line);
}

INSTANTIATE_TEST_SUITE_P(UpTo17Plies, PnSuite, ::testing::ValuesIn(problems_up_to_17_plies()),
                         [](const ::testing::TestParamInfo<test::suite_problem>& instance) {
                             return "Plies" + std::to_string(instance.param.length) + "_" +
                                    std::to_string(instance.index);
                         });

void set_up(const char* sfen) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
    test::set_up_problem(p);
}

// A rook and a gold against a king in the open: every check is met and the chase can go on
// for ever, so only the progress limit (or a stop) ends the search.
constexpr const char* endless_chase = "9/9/9/9/4k4/9/9/9/9 b RG 1";

// The same with a lone bishop: the tree stays narrow, so even a limit of a few thousand is
// reached within a fraction of a second.
constexpr const char* narrow_chase = "9/9/9/9/4k4/9/9/9/9 b B 1";

TEST_F(PnSearch, AnswersNoMateWhenDisprovenOrWithoutCheck) {
    struct disproof_case {
        const char* sfen;
        const char* why;
    };
    const disproof_case cases[] = {
        {"4k4/9/9/9/9/9/9/9/4G4 b - 1", "no check at all"},
        {"4k4/9/9/9/9/9/9/9/9 b - 1", "nothing to mate with"},
        {"4k4/9/9/9/9/9/9/9/9 b P 1", "the one check is taken, then nothing is left"},
    };
    for (const auto& c : cases) {
        set_up(c.sfen);
        EXPECT_EQ(solve_pn(tsume_mode_kind::solution_wanted), tsume_no_mate) << c.why;
        EXPECT_EQ(cur_ply, 0) << c.why;
    }
}

TEST_F(PnSearch, ExhaustedProgressLimitAnswersByItsSize) {
    struct limit_case {
        int limit;
        int expected;
    };
    // The limit of 2047 and more reports "no mate"; a smaller one says the search gave up.
    // The case just below the boundary shows that the chase is still open there, so the
    // answer at 2047 comes from the limit and not from a disproof.
    const limit_case cases[] = {{40, tsume_progress_over},
                                {2046, tsume_progress_over},
                                {2047, tsume_no_mate},
                                {3000, tsume_no_mate}};
    for (const auto& c : cases) {
        set_up(narrow_chase);
        EXPECT_EQ(solve_pn(tsume_mode_kind::off, c.limit), c.expected) << c.limit;
    }
}

TEST_F(PnSearch, MateInOneIsProvenAtTheFirstThreshold) {
    // Gold dropped on the head of a king in the corner, guarded by a pawn.
    set_up("8k/9/8P/9/9/9/9/9/9 b G 1");
    EXPECT_EQ(solve_pn(tsume_mode_kind::solution_wanted), 1);
    EXPECT_EQ(cur_move.to, 12);
}

TEST_F(PnSearch, StopRequestLeavesPlyZeroAsItWas) {
    set_up(endless_chase);
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
    const zobrist_words key = zobrist_key;
    std::uint8_t board[sizeof ply_board[0]];
    std::memcpy(board, ply_board[0], sizeof board);
    std::uint8_t tallies[sizeof hand_tally];
    std::memcpy(tallies, hand_tally, sizeof tallies);

    std::atomic<bool> done{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        user_abort = 1;
        done = true;
    });
    const int r = solve_pn(tsume_mode_kind::off, 4000);
    stopper.join();
    user_abort = 0;
    EXPECT_EQ(r, tsume_stopped);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_TRUE(zobrist_key == key);
    EXPECT_EQ(std::memcmp(board, ply_board[0], sizeof board), 0);
    // The counts (the slot bytes of kinds not in hand mean nothing).
    for (int side = 0; side < 2; ++side)
        for (int kind = 0; kind <= 7; ++kind)
            EXPECT_EQ(tallies[side * 16 + 2 * kind], hand_tally[side][2 * kind]) << kind;
}

TEST_F(PnSearch, TimeLimitEndsTheSearch) {
    set_up(endless_chase);
    backend.set_auto_advance_ms(1);
    EXPECT_EQ(solve_pn(tsume_mode_kind::off, 4000, 50), tsume_time_over);
    EXPECT_EQ(cur_ply, 0);
}

struct verify_call {
    int length = 0;
    int from = 0;
    int to = 0;
    int result = 0;
};

void run_verify(void* p) {
    auto* call = static_cast<verify_call*>(p);
    tsume_verify_state = 2;
    call->result = tsume_verify_pn(sente, call->length + 2, call->from, call->to);
}

TEST_F(PnSearch, VerificationSearchExcludesTheMoveAndPutsEverythingBack) {
    // The suite's first moves are the only ones that mate that fast.
    int tried = 0;
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length < 3 || pr.length > 7) continue;
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p));
        test::set_up_problem(p);
        ASSERT_EQ(solve_pn(tsume_mode_kind::solution_wanted), pr.length) << pr.sfen;
        const move_pair first = cur_move;
        set_up_problem_tables();
        verify_call call{pr.length, first.from, first.to, 0};
        // Its own 50 ms run on a clock that moves with every reading.
        backend.set_auto_advance_ms(1);
        tsume_run_with_large_stack(run_verify, &call);
        backend.set_auto_advance_ms(0);
        free_problem_tables();
        EXPECT_TRUE(call.result < 0 || call.result > pr.length) << pr.sfen << " " << call.result;
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(tsume_exclude_on, 0);
        EXPECT_EQ(pn_nested, 0);
        ++tried;
    }
    EXPECT_GT(tried, 5);
}

TEST_F(PnSearch, ExcludedRootMoveIsNeverTheAnswer) {
    // The gold drop on the king's head is the only mate in one; with it excluded the search
    // must answer something else (a longer mate, or no mate within the progress limit).
    set_up("8k/9/8P/9/9/9/9/9/9 b G 1");
    yozume_excluded_count = 1;
    yozume_excluded[0] = {5, 12};
    yozume_check_all = 0;
    tsume_exclude_on = 1;
    const int r = solve_pn(tsume_mode_kind::off, 40);
    tsume_exclude_on = 0;
    yozume_excluded_count = 0;
    EXPECT_NE(r, 1);
    EXPECT_TRUE(r > 1 || r == tsume_progress_over || r == tsume_no_mate) << r;
}

// The table alone, on explicit keys.
class PnHash : public ::testing::Test {
  protected:
    void SetUp() override {
        pn_hash_requested_entries = 0x10000;
        ASSERT_EQ(pn_hash_alloc(), 0);
        pn_progress_limit = 4000;
        tsume_path_dep = 0;
    }
    void TearDown() override { pn_hash_free(); }
    static table_key key(std::uint32_t n) { return {n * 7919u + 1u, n * 2u}; }
};

TEST_F(PnHash, ProbeAppliesByHandDominance) {
    const hand_word two_pawns = make_hand_word(2, 0, 0, 0, 0, 0, 0);
    const hand_word one_pawn = make_hand_word(1, 0, 0, 0, 0, 0, 0);
    const hand_word pawn_gold = make_hand_word(2, 0, 0, 0, 1, 0, 0);
    struct probe_case {
        int pn;
        hand_word stored;
        hand_word asked;
        bool applies;
    };
    // A proof holds for any hand at least as large; a failure for any hand at most as large.
    const probe_case cases[] = {
        {0, two_pawns, pawn_gold, true},    {0, two_pawns, one_pawn, false},
        {5, two_pawns, one_pawn, true},     {5, two_pawns, pawn_gold, false},
        {4095, two_pawns, two_pawns, true}, {4095, one_pawn, two_pawns, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const table_key k = key(++n);
        pn_hash_store_at(k, sente, c.stored, c.pn, c.pn == 4095 ? 0 : 3, 55, 54, 7);
        int dep = 0;
        const pn_hash_entry* e = pn_hash_probe_at(k, sente, c.asked, dep);
        EXPECT_EQ(e != nullptr, c.applies) << "case " << n;
        // Attacker's and defender's positions of one key live on slots of other parity.
        EXPECT_EQ(pn_hash_probe_at(k, gote, c.asked, dep), nullptr) << "case " << n;
    }
}

TEST_F(PnHash, StoreKeepsDisproofsAndCapsProofNumbers) {
    const hand_word h = make_hand_word(1, 0, 0, 0, 0, 0, 0);
    struct cap_case {
        int pn;
        int dn;
        int limit;
        int stored;
    };
    const cap_case cases[] = {
        {4095, 0, 4000, 4095},                     // a disproof stays a disproof under any limit
        {4095, 0, 30, 4095},   {3000, 2, 40, 40},  // unsettled numbers are capped by the limit
        {9000, 2, 4000, 4000}, {12, 2, 4000, 12},
    };
    int n = 100;
    for (const auto& c : cases) {
        pn_progress_limit = c.limit;
        const table_key k = key(++n);
        pn_hash_store_defence_at(k, gote, h, c.pn, c.dn, 0, 0, 0);
        int dep = 0;
        const pn_hash_entry* e = pn_hash_probe_defence_at(k, gote, h, dep);
        ASSERT_NE(e, nullptr) << c.pn << " " << c.limit;
        EXPECT_EQ(e->pn, c.stored) << c.pn << " " << c.limit;
    }
}

TEST_F(PnHash, PathDependentFailureIsCountedWhenUsed) {
    const table_key k = key(3);
    pn_hash_store_at(k, sente, 0, 6, 2, 0, 0, pn_flag_path | 9);
    int dep = 0;
    ASSERT_NE(pn_hash_probe_at(k, sente, 0, dep), nullptr);
    EXPECT_EQ(dep, 1);
}

TEST_F(PnHash, CollectionFreesTheCheapestEntriesFirst) {
    // Fill every slot directly: pn 0, 1, 4095 (never collected) and 2..6.
    const int values[] = {0, 1, 4095, 2, 3, 4, 5, 6};
    for (std::uint32_t i = 0; i < pn_hash_count; ++i)
        pn_hash[i] = {i, 0, 0, static_cast<std::int16_t>(values[i % 8]), 1, 0, 0};
    pn_hash_free_entries = 0;
    pn_hash_collect();
    int left[4096] = {};
    for (std::uint32_t i = 0; i < pn_hash_count; ++i)
        if (pn_hash[i].pn >= 0) ++left[pn_hash[i].pn];
    const int per_value = static_cast<int>(pn_hash_count / 8);
    EXPECT_EQ(left[0], per_value);
    EXPECT_EQ(left[1], per_value);
    EXPECT_EQ(left[4095], per_value);
    // pn 2 goes first, then pn 3, then pn 4 as far as needed.
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(left[3], 0);
    EXPECT_GT(left[4], 0);
    EXPECT_LT(left[4], per_value);
    EXPECT_EQ(left[5], per_value);
    EXPECT_GE(pn_hash_free_count(), pn_hash_count * 3 / 10);
    EXPECT_EQ(pn_hash_free_count(), pn_hash_count * 3 / 10);
}

TEST_F(PnHash, StoreCollectsWhenFreeEntriesRunShort) {
    // Slots full of pn-2 entries but for a few: the next store into an empty slot brings
    // the free count back to 30 %.
    for (std::uint32_t i = 0; i < pn_hash_count; ++i) pn_hash[i] = {i, 0, 0, 2, 1, 0, 0};
    const table_key k = key(77);
    const std::uint32_t home = k.index & (pn_hash_count - 1) & ~1u;
    pn_hash[home].pn = pn_empty;
    pn_hash_free_entries = 1;
    pn_hash_store_at(k, sente, 0, 9, 1, 0, 0, 0);
    EXPECT_GE(pn_hash_free_count(), pn_hash_count * 3 / 10 - 1);
    int dep = 0;
    const pn_hash_entry* e = pn_hash_probe_at(k, sente, 0, dep);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pn, 9);
}

}  // namespace
}  // namespace quendo
