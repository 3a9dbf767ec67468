// Makes mate problems for the committed suite; run on demand:
//   quendo_test_tsume --gtest_also_run_disabled_tests --gtest_filter='*GenerateProblems*'
// (GEN_SEED, GEN_COUNT, GEN_MAX and GEN_NODES in the environment). Random positions around
// gote's king are proved by the independent brute-force prover; a position is printed in the
// suite's line format when its shortest mate has a single first move and the solver agrees
// with the prover on length and first move.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "solve_support.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

// A random problem: gote's king near its own side, a few defenders, sente's pieces around the
// king and some pieces in hand; piece counts stay within one set.
bool random_problem(std::mt19937& rng, ref::Pos& out) {
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const int limit[8] = {0, 18, 4, 4, 4, 4, 2, 2};
    ref::Pos p;
    int used[8] = {};
    const int kf = 1 + rnd(9), kr = 1 + rnd(3);
    const int k = kf * 10 + kr;
    p.b[k] = 8;
    const auto place = [&](int side, int near_range) {
        int kind = 1 + rnd(7);
        if (used[kind] >= limit[kind]) return;
        int s = (kf + rnd(2 * near_range + 1) - near_range) * 10 + kr + rnd(2 * near_range + 1) -
                near_range;
        if (rnd(5) == 0) s = (1 + rnd(9)) * 10 + 1 + rnd(9);
        if (!ref::on_board(s) || p.b[s]) return;
        int code = side | kind;
        if (kind != 5 && rnd(5) == 0) code |= 8;
        if (!(code & 8) && !ref::can_stand(side, kind, s)) return;
        if (kind == 1 && !(code & 8)) {
            for (int r = 1; r <= 9; ++r)
                if (p.b[s / 10 * 10 + r] == (side | 1)) return;
        }
        p.b[s] = static_cast<std::uint8_t>(code);
        ++used[kind];
    };
    for (int i = rnd(4); i > 0; --i) place(ref::G, 1);
    for (int i = 1 + rnd(4); i > 0; --i) place(ref::S, 2);
    for (int i = 1 + rnd(3); i > 0; --i) {
        const int kind = 1 + rnd(7);
        if (used[kind] >= limit[kind]) continue;
        ++p.hand[1][kind];
        ++used[kind];
    }
    if (rnd(4) == 0) {
        const int kind = 1 + rnd(7);
        if (used[kind] < limit[kind]) {
            ++p.hand[0][kind];
            ++used[kind];
        }
    }
    p.stm = ref::S;
    if (ref::in_check(p, ref::G)) return false;
    out = p;
    return true;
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

TEST(ProblemGenerator, DISABLED_GenerateProblems) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    const int wanted = env_int("GEN_COUNT", 10);
    const int max_length = env_int("GEN_MAX", 11);
    const int min_length = env_int("GEN_MIN", 1);
    const long nodes = env_int("GEN_NODES", 200000);
    int found = 0;
    while (found < wanted) {
        ref::Pos p;
        if (!random_problem(rng, p)) continue;
        int length = 0;
        std::string first;
        try {
            ref::Prover prover;
            prover.node_limit = nodes;
            length = prover.mate_length(p, max_length);
            if (length < min_length) continue;
            int firsts = 0;
            for (const auto& m : ref::checking_moves(p)) {
                if (prover.and_node(ref::make(p, m), length - 1)) {
                    ++firsts;
                    first = ref::csa_text(p, m);
                }
            }
            if (firsts != 1) continue;
        } catch (const std::length_error&) {
            continue;
        }
        test::set_up_problem(p);
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, 0, &seconds);
        const std::string got = r > 0 ? first_move_text(p) : "-";
        if (r != length || got != first) {
            std::fprintf(stderr, "# disagree %d %s / %d %s %s\n", length, first.c_str(), r,
                         got.c_str(), ref::to_sfen(p).c_str());
            continue;
        }
        const std::string why = test::validate_line(p, test::solution_moves(p), length, true);
        if (!why.empty()) {
            std::fprintf(stderr, "# line refused (%s) %s\n", why.c_str(), ref::to_sfen(p).c_str());
            continue;
        }
        std::printf("%d %s %s\n", length, first.c_str(), ref::to_sfen(p).c_str());
        std::fflush(stdout);
        ++found;
    }
}

}  // namespace
}  // namespace quendo
