// The committed mate problems (tests/data/tsume/problems.txt: length, first move in CSA text,
// position in SFEN). The independent brute-force prover re-proves the problems up to nine
// plies in every run and the longer ones on demand (a few hours in all; best on a build
// without sanitizers):
//   PROVE_MAX=29 quendo_test_tsume --gtest_filter='*ProblemSuiteBruteForce*'
// The solver must find every stated length and first move, with a line the independent
// validator accepts; methods 1 and 2 are held to the long problems.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <set>

#include "position/position_stack.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

// Re-proved by brute force in every run up to this length, on demand beyond it.
constexpr int proved_every_run = 7;
// Solved in two groups, so that the two can run side by side.
constexpr int short_group = 17;

std::vector<test::suite_problem> problems() {
    return test::read_suite("problems.txt");
}

std::string first_move_text(const ref::Pos& p) {
    ref::Move m;
    if (cur_move.from >= 100) {
        m.kind = ply_board[0][cur_move.from] & 7;
    } else {
        m.from = cur_move.from;
    }
    m.to = cur_move.to & 0x7F;
    m.promote = (cur_move.to & 0x80) != 0;
    return ref::csa_text(p, m);
}

// The shortest mate has the stated length, and the stated first move is the only first move
// that mates that fast.
void prove_by_brute_force(const test::suite_problem& pr) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
    ref::Prover prover;
    ASSERT_EQ(prover.mate_length(p, pr.length), pr.length) << pr.sfen;
    int mating_firsts = 0;
    std::string first;
    for (const auto& m : ref::checking_moves(p)) {
        if (prover.and_node(ref::make(p, m), pr.length - 1)) {
            ++mating_firsts;
            first = ref::csa_text(p, m);
        }
    }
    EXPECT_EQ(mating_firsts, 1) << pr.sfen;
    EXPECT_EQ(first, pr.first) << pr.sfen;
}

void solve_and_validate(const test::suite_problem& pr) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
    test::set_up_problem(p);
    int seconds = 0;
    const std::uint32_t start = node_count;
    const int r = tsume_solve(sente, 1599, 0, &seconds);
    const std::uint32_t nodes = node_count - start;
    ASSERT_EQ(r, pr.length) << pr.sfen;
    EXPECT_EQ(first_move_text(p), pr.first) << pr.sfen;
    const auto line = test::solution_moves(p);
    EXPECT_EQ(test::validate_line_guided(p, line, pr.length), "")
        << pr.sfen << " " << test::line_text(p, line);
    // Problems up to 17 plies finish within seconds: the longest of them needs about 0.7
    // million nodes, which the benchmark solves at over a million nodes a second in a release
    // build. A count, unlike a clock, does not depend on the machine's load.
    if (pr.length <= short_group) {
        EXPECT_LT(nodes, 3'000'000u) << pr.sfen;
    }
}

class ProblemSuite : public test::BackendFixture {};

TEST_F(ProblemSuite, CoversOneToTwentyNinePlies) {
    const auto all = problems();
    ASSERT_GE(all.size(), 60u);
    std::set<int> lengths;
    std::set<std::string> positions;
    for (const auto& pr : all) {
        lengths.insert(pr.length);
        EXPECT_TRUE(positions.insert(pr.sfen).second) << "twice: " << pr.sfen;
    }
    for (int length = 1; length <= 29; length += 2)
        EXPECT_TRUE(lengths.count(length)) << "no problem of " << length << " plies";
}

// One test per short problem: the brute-force proofs of the longest of them take seconds
// under the sanitizers, and separate tests run side by side.
std::vector<test::suite_problem> proved_group() {
    std::vector<test::suite_problem> out;
    for (const auto& pr : problems())
        if (pr.length <= proved_every_run) out.push_back(pr);
    return out;
}

class ProblemSuiteShort : public test::BackendFixture,
                          public ::testing::WithParamInterface<test::suite_problem> {};

TEST_P(ProblemSuiteShort, HoldsUnderBruteForce) {
    prove_by_brute_force(GetParam());
}

INSTANTIATE_TEST_SUITE_P(UpToSevenPlies, ProblemSuiteShort, ::testing::ValuesIn(proved_group()),
                         [](const ::testing::TestParamInfo<test::suite_problem>& instance) {
                             return "Plies" + std::to_string(instance.param.length) + "_" +
                                    std::to_string(instance.index);
                         });

// The brute-force proofs beyond seven plies, one test each under the label tsume_long. Nine
// plies take seconds each under the sanitizers; longer proofs grow by an order of magnitude
// per two plies and stay on demand (PROVE_MAX, up to 29).
std::vector<test::suite_problem> brute_force_group() {
    const char* max = std::getenv("PROVE_MAX");
    const int longest_proved = max ? std::atoi(max) : 9;
    std::vector<test::suite_problem> out;
    for (const auto& pr : problems())
        if (pr.length > proved_every_run && pr.length <= longest_proved) out.push_back(pr);
    return out;
}

class ProblemSuiteBruteForce : public test::BackendFixture,
                               public ::testing::WithParamInterface<test::suite_problem> {};

TEST_P(ProblemSuiteBruteForce, LongProblemsHoldUnderBruteForce) {
    prove_by_brute_force(GetParam());
}

INSTANTIATE_TEST_SUITE_P(OverSevenPlies, ProblemSuiteBruteForce,
                         ::testing::ValuesIn(brute_force_group()),
                         [](const ::testing::TestParamInfo<test::suite_problem>& instance) {
                             return "Plies" + std::to_string(instance.param.length) + "_" +
                                    std::to_string(instance.index);
                         });

TEST_F(ProblemSuite, SolverFindsTheShortMates) {
    for (const auto& pr : problems())
        if (pr.length <= short_group) solve_and_validate(pr);
}

// The longer problems one test each, so that they run side by side.
std::vector<test::suite_problem> long_group() {
    std::vector<test::suite_problem> out;
    for (const auto& pr : problems())
        if (pr.length > short_group) out.push_back(pr);
    return out;
}

class ProblemSuiteLong : public test::BackendFixture,
                         public ::testing::WithParamInterface<test::suite_problem> {};

TEST_P(ProblemSuiteLong, SolverFindsTheMate) {
    solve_and_validate(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Over17Plies, ProblemSuiteLong, ::testing::ValuesIn(long_group()),
                         [](const ::testing::TestParamInfo<test::suite_problem>& instance) {
                             return "Plies" + std::to_string(instance.param.length) + "_" +
                                    std::to_string(instance.index);
                         });

// The long problems (tests/data/tsume/long_problems.txt) carry the line the solver found,
// in CSA texts. Their solves take too long for every run (quendo_bench_tsume_long times
// methods 1 and 2 on them); here the independent validator holds each committed line: legal
// checks, no defence that lasts longer, mate at the stated length. Every odd length from 31
// to 41 plies is there.
TEST_F(ProblemSuite, LongProblemLinesHoldUnderTheValidator) {
    const auto all = test::read_suite("long_problems.txt");
    std::set<int> lengths;
    for (const auto& pr : all) lengths.insert(pr.length);
    for (int length = 31; length <= 41; length += 2)
        EXPECT_TRUE(lengths.count(length)) << "no long problem of " << length << " plies";
    for (const auto& pr : all) {
        SCOPED_TRACE(pr.sfen);
        EXPECT_GT(pr.length, 29);
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p));
        const auto line = test::line_moves(p, pr.line);
        ASSERT_EQ(static_cast<int>(line.size()), pr.length) << pr.line;
        EXPECT_EQ(ref::csa_text(p, line.front()), pr.first);
        EXPECT_EQ(test::validate_line_guided(p, line, pr.length), "") << pr.line;
    }
}

// Methods 1 and 2 on every problem of 15 plies or more, on demand (minutes under the
// sanitizers; quendo_bench_tsume_long times them): a mate no shorter than the shortest, whose
// line the validator accepts with the 無駄合 rule these methods follow (where they find
// another line than the suite's, it may end in such an interposition). A proof-based method
// may keep a longer mate than the shortest, so only the defender's side is held to the length.
// Methods 1 and 2 on the suite's problems from 15 plies and on the long problems, one test
// per method and problem under the label tsume_long: the length at least the stated one, no
// refused line, and a line the validator accepts with the useless-interposition rule.
struct method_problem {
    int method;
    test::suite_problem problem;
};

void PrintTo(const method_problem& mp, std::ostream* os) {
    *os << "method " << mp.method << " " << mp.problem.sfen;
}

std::vector<method_problem> long_method_group() {
    auto all = problems();
    for (const auto& pr : test::read_suite("long_problems.txt")) all.push_back(pr);
    std::vector<method_problem> out;
    for (const int method : {1, 2})
        for (const auto& pr : all)
            if (pr.length >= 15) out.push_back({method, pr});
    return out;
}

class ProblemSuiteMethods : public test::BackendFixture,
                            public ::testing::WithParamInterface<method_problem> {};

TEST_P(ProblemSuiteMethods, LongMethodsSolveTheLongProblems) {
    test::ScopedGlobals keep(tsume_method);
    const method_problem& mp = GetParam();
    tsume_method = mp.method;
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen(mp.problem.sfen, p));
    test::set_up_problem(p);
    int seconds = 0;
    const int r = tsume_solve(sente, 1599, 0, &seconds);
    EXPECT_GE(r, mp.problem.length);
    EXPECT_EQ(tsume_solve_error, 0);
    if (r <= 0) return;
    const auto line = test::solution_moves(p);
    EXPECT_EQ(test::validate_line_allowing_useless_interpositions(p, line, r), "")
        << test::line_text(p, line);
}

INSTANTIATE_TEST_SUITE_P(FifteenPliesAndMore, ProblemSuiteMethods,
                         ::testing::ValuesIn(long_method_group()),
                         [](const ::testing::TestParamInfo<method_problem>& instance) {
                             return "Method" + std::to_string(instance.param.method) + "_Plies" +
                                    std::to_string(instance.param.problem.length) + "_" +
                                    std::to_string(instance.index);
                         });

}  // namespace
}  // namespace quendo
