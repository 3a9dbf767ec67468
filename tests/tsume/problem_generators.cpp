// Makes mate problems for the committed suite; run on demand:
//   quendo_tsume_generators --gtest_filter='*GenerateProblems*'
// (GEN_SEED, GEN_COUNT, GEN_MAX, GEN_NODES and GEN_METHOD, the solver's method, in the
// environment). Random positions around
// gote's king are proved by the independent brute-force prover; a position is printed in the
// suite's line format when its shortest mate has a single first move and the solver agrees
// with the prover on length and first move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "settings/settings.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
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

TEST(ProblemGenerator, GenerateProblems) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    const int wanted = env_int("GEN_COUNT", 10);
    const int max_length = env_int("GEN_MAX", 11);
    const int min_length = env_int("GEN_MIN", 1);
    const long nodes = env_int("GEN_NODES", 200000);
    test::ScopedGlobals keep(tsume_method);
    tsume_method = env_int("GEN_METHOD", 0);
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

// ---- Growing long problems ---------------------------------------------------------------

bool valid_problem(const ref::Pos& p) {
    static const int limit[9] = {0, 18, 4, 4, 4, 4, 2, 2, 2};
    int count[9] = {};
    int kings = 0;
    for (int s = 11; s <= 99; ++s) {
        if (!ref::on_board(s) || !p.b[s]) continue;
        const int code = p.b[s];
        const int kind = (code & 15) == 8 ? 8 : (code & 7);
        ++count[kind];
        if (kind == 8) ++kings;
        const int side = code & ref::S;
        if (!(code & 8) && !ref::can_stand(side, kind, s)) return false;
        if (kind == 1 && !(code & 8))
            for (int r = 1; r <= 9; ++r)
                if (r != s % 10 && p.b[s / 10 * 10 + r] == code) return false;
    }
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 7; ++kind) count[kind] += p.hand[side][kind];
    for (int kind = 1; kind <= 8; ++kind)
        if (count[kind] > limit[kind]) return false;
    if (kings != 1 || !ref::king_square(p, ref::G)) return false;
    return !ref::in_check(p, ref::G);
}

void mutate(std::mt19937& rng, ref::Pos& p) {
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int k = ref::king_square(p, ref::G);
    const auto near = [&](int range) {
        return (k / 10 + rnd(2 * range + 1) - range) * 10 + k % 10 + rnd(2 * range + 1) - range;
    };
    const auto random_piece_square = [&] {
        for (int tries = 0; tries < 50; ++tries) {
            const int s = (1 + rnd(9)) * 10 + 1 + rnd(9);
            if (p.b[s] && (p.b[s] & 15) != 8) return s;
        }
        return 0;
    };
    switch (rnd(8)) {
        case 0:
        case 1: {  // a piece near the king, of either side
            const int s = near(2);
            if (!ref::on_board(s) || p.b[s]) break;
            int code = (rnd(3) ? ref::G : ref::S) | (1 + rnd(7));
            if ((code & 7) != 5 && rnd(4) == 0) code |= 8;
            p.b[s] = static_cast<std::uint8_t>(code);
            break;
        }
        case 2: {  // remove a piece
            if (const int s = random_piece_square()) p.b[s] = 0;
            break;
        }
        case 3:
        case 4: {  // move a piece to a nearby empty square (the king too)
            const int from = rnd(4) ? random_piece_square() : k;
            const int to = from + (rnd(3) - 1) * 10 + rnd(3) - 1;
            if (!from || !ref::on_board(to) || p.b[to]) break;
            p.b[to] = p.b[from];
            p.b[from] = 0;
            break;
        }
        case 5: {  // the attacker's hand
            const int kind = 1 + rnd(7);
            if (rnd(2) && p.hand[1][kind])
                --p.hand[1][kind];
            else
                ++p.hand[1][kind];
            break;
        }
        case 6: {  // promote or demote
            const int s = random_piece_square();
            if (s && (p.b[s] & 7) != 5) p.b[s] ^= 8;
            break;
        }
        default: {  // a board piece of the attacker into its hand or back
            const int s = random_piece_square();
            if (s && (p.b[s] & ref::S)) {
                ++p.hand[1][p.b[s] & 7];
                p.b[s] = 0;
            }
            break;
        }
    }
}

// The time each solve of the growing generators may take (GEN_TIME_MS).
int solve_time_ms() {
    return env_int("GEN_TIME_MS", 200000);
}

// The solver's mate length and first move within the time budget; 0 when none was found.
int solver_length(const ref::Pos& p, int max_plies, std::string& first) {
    test::set_up_problem(p);
    int seconds = 0;
    const int r = tsume_solve(sente, max_plies, solve_time_ms(), &seconds);
    if (r <= 0) return 0;
    first = first_move_text(p);
    return r;
}

// True when no other first move mates within the same length: the solver runs again with the
// first move excluded at the root.
bool unique_first(const ref::Pos& p, int length) {
    test::set_up_problem(p);
    int seconds = 0;
    if (tsume_solve(sente, length, solve_time_ms(), &seconds) != length) return false;
    const move_pair first = cur_move;
    yozume_excluded[0] = {
        static_cast<std::uint8_t>(first.from >= 100 ? (ply_board[0][first.from] & 7) : first.from),
        first.to};
    yozume_excluded_count = 1;
    tsume_exclude_on = 1;
    test::set_up_problem(p);
    const int r = tsume_solve(sente, length, solve_time_ms(), &seconds);
    tsume_exclude_on = 0;
    yozume_excluded_count = 0;
    return r <= 0 || r > length;
}

int hand_size(const ref::Pos& p, int side) {
    int n = 0;
    for (int kind = 1; kind <= 7; ++kind) n += p.hand[side][kind];
    return n;
}

// Grows problems by mutation: a change is kept when the solver still finds a mate with a single
// first move, at least as long as before (equal ones now and then, so the search drifts).
// Every new length of at least GEN_MIN is printed.
TEST(ProblemGenerator, GrowProblems) {
    platform::RecordingBackend backend;
    backend.set_auto_advance_ms(1);
    platform::set_backend(&backend);
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    const int target = env_int("GEN_MIN", 15);
    const int top = env_int("GEN_MAX", 29);
    const int rounds = env_int("GEN_ROUNDS", 3000);
    const int max_hand = env_int("GEN_HAND", 3);
    const int lineages = env_int("GEN_COUNT", 5);
    for (int lineage = 0; lineage < lineages; ++lineage) {
        ref::Pos best;
        // GEN_START grows one given problem further instead of random ones.
        if (const char* start = std::getenv("GEN_START")) {
            ASSERT_TRUE(ref::parse_sfen(start, best)) << start;
        } else if (!random_problem(rng, best) || hand_size(best, 1) > max_hand) {
            --lineage;
            continue;
        }
        std::string first;
        int length = solver_length(best, std::getenv("GEN_START") ? top : 9, first);
        if (length < 3) {
            --lineage;
            continue;
        }
        int printed = 0;
        for (int round = 0; round < rounds && length < top; ++round) {
            ref::Pos q = best;
            for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) mutate(rng, q);
            if (!valid_problem(q) || hand_size(q, 1) > max_hand) continue;
            // A mutation seldom adds more than GEN_STEP plies at once; a lower bound lets the
            // many positions without a mate fail sooner.
            std::string f;
            const int l = solver_length(q, std::min(top, length + env_int("GEN_STEP", top)), f);
            if (l < length || (l == length && rng() % 3)) continue;
            if (!unique_first(q, l)) continue;
            // With GEN_VALIDATE the line must also hold under the plain rules, where every
            // interposition counts.
            if (std::getenv("GEN_VALIDATE")) {
                test::set_up_problem(q);
                int seconds = 0;
                if (tsume_solve(sente, l, solve_time_ms(), &seconds) != l) continue;
                if (!test::validate_line_guided(q, test::solution_moves(q), l, 200000).empty())
                    continue;
            }
            best = q;
            length = l;
            first = f;
            if (length >= target && length > printed) {
                std::printf("%d %s %s\n", length, first.c_str(), ref::to_sfen(best).c_str());
                std::fflush(stdout);
                printed = length;
            }
        }
    }
}

// Looks for a mate in 3 whose first move leaves exactly two defences, both mated at once,
// one only by drops and the other only by board moves that capture nothing: the line should
// take the first (the attacker ends with fewer pieces).
TEST(ProblemGenerator, FindEqualLengthDefences) {
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    for (int found = 0; found < env_int("GEN_COUNT", 3);) {
        ref::Pos p;
        if (!random_problem(rng, p)) continue;
        ref::Prover prover;
        prover.node_limit = 20000;
        try {
            if (prover.mate_length(p, 3) != 3) continue;
        } catch (const std::length_error&) {
            continue;
        }
        for (const auto& m : ref::checking_moves(p)) {
            const ref::Pos q = ref::make(p, m);
            if (!prover.and_node(q, 2)) continue;
            const auto defences = ref::legal_moves(q);
            if (defences.size() != 2) continue;
            int kinds[2] = {0, 0};  // 1 only drops, 2 only quiet board moves, 3 mixed
            for (int i = 0; i < 2; ++i) {
                const ref::Pos r = ref::make(q, defences[static_cast<std::size_t>(i)]);
                for (const auto& mate : ref::checking_moves(r)) {
                    if (!ref::is_mate(ref::make(r, mate))) continue;
                    const int k = mate.from == 0 ? 1 : (r.b[mate.to] ? 3 : 2);
                    kinds[i] = kinds[i] ? (kinds[i] == k ? k : 3) : k;
                }
            }
            if (!((kinds[0] == 1 && kinds[1] == 2) || (kinds[0] == 2 && kinds[1] == 1))) continue;
            std::printf("%s first %s drop-mated %s\n", ref::to_sfen(p).c_str(),
                        ref::csa_text(p, m).c_str(),
                        ref::csa_text(q, defences[kinds[0] == 1 ? 0 : 1]).c_str());
            std::fflush(stdout);
            ++found;
            break;
        }
    }
}

// Proves candidate problems by brute force (PROVE_FILE: an absolute path to lines in the
// suite's format) and checks the solver's line with the validator; prints each verdict.
TEST(ProblemGenerator, ProveCandidates) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    std::ifstream in(std::getenv("PROVE_FILE") ? std::getenv("PROVE_FILE") : "");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        int length = 0;
        std::string first, board, side, hands, number;
        words >> length >> first >> board >> side >> hands >> number;
        const std::string sfen = board + " " + side + " " + hands + " " + number;
        ref::Pos p;
        if (!ref::parse_sfen(sfen, p)) continue;
        test::set_up_problem(p);
        int seconds = 0;
        const int r = tsume_solve(sente, length, 0, &seconds);
        const std::string got = r > 0 ? first_move_text(p) : "-";
        if (std::getenv("PROVE_SOLVER_ONLY")) {
            std::printf("SOLVER %d %s %s\n", r, got.c_str(), sfen.c_str());
            std::fflush(stdout);
            continue;
        }
        const std::string why =
            r > 0 ? test::validate_line_guided(p, test::solution_moves(p), r) : "no mate";
        ref::Prover prover;
        const int proved = prover.mate_length(p, length);
        int firsts = 0;
        std::string ref_first;
        for (const auto& m : ref::checking_moves(p))
            if (proved && prover.and_node(ref::make(p, m), proved - 1)) {
                ++firsts;
                ref_first = ref::csa_text(p, m);
            }
        const bool ok = r == length && got == first && why.empty() && proved == length &&
                        firsts == 1 && ref_first == first;
        std::printf("%s %d %s %s # solver %d %s, prover %d %s (%d firsts)%s%s\n",
                    ok ? "PROVED" : "FAILED", length, first.c_str(), sfen.c_str(), r, got.c_str(),
                    proved, ref_first.c_str(), firsts, why.empty() ? "" : ", ", why.c_str());
        std::fflush(stdout);
    }
}

// Solves each position with GEN_METHOD (or `method`) and prints it when the validator accepts the
// line at the solver's length, the line appended in CSA texts: the form of
// tests/data/tsume/long_problems.txt. A refused or missing line is printed as a comment with
// the reason, and so is a first move that is not the only one as fast.
void print_verified_lines(const std::vector<ref::Pos>& positions, int min_length, int method) {
    test::ScopedGlobals keep(tsume_method);
    tsume_method = env_int("GEN_METHOD", method);
    for (const auto& p : positions) {
        const std::string sfen = ref::to_sfen(p);
        test::set_up_problem(p);
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, solve_time_ms(), &seconds);
        if (r <= 0) {
            std::printf("# no mate (%d) %s\n", r, sfen.c_str());
            continue;
        }
        if (r < min_length) continue;
        const auto line = test::solution_moves(p);
        const std::string why = test::validate_line_guided(p, line, r);
        if (!why.empty()) {
            std::printf("# refused (%s) %d %s %s\n", why.c_str(), r, sfen.c_str(),
                        test::line_text(p, line).c_str());
        } else {
            if (!unique_first(p, r)) std::printf("# another first move as fast:\n");
            std::printf("%d %s %s %s\n", r, ref::csa_text(p, line.front()).c_str(), sfen.c_str(),
                        test::line_text(p, line).c_str());
        }
        std::fflush(stdout);
    }
}

// The candidate problems of PROVE_FILE (lines in the suite's format) through
// print_verified_lines, with method 0 unless GEN_METHOD says otherwise.
TEST(ProblemGenerator, PrintVerifiedLines) {
    platform::RecordingBackend backend;
    platform::set_backend(&backend);
    std::vector<ref::Pos> positions;
    for (const auto& pr :
         test::read_suite_file(std::getenv("PROVE_FILE") ? std::getenv("PROVE_FILE") : "")) {
        ref::Pos p;
        if (ref::parse_sfen(pr.sfen, p)) positions.push_back(p);
    }
    print_verified_lines(positions, 1, 0);
}

// ---- Edge chases ---------------------------------------------------------------------------

// Gote's king on rank 1 at `king_file` behind a wall of its own pawns on 92 to 22, which it
// cannot step onto, with sente's lance on 29 fencing file 2 below the wall. Sente drops a
// rook two files towards file 1, gote interposes its rook, sente takes and the king takes
// back: four plies a file, each side's rook back in hand. In the corner sente gives a bishop
// on 12 and chases the king down file 1 with lance and rook drops. With `dragon` gote's rook
// stands beside the king towards file 1 and sente's dragon beyond it: the first move takes
// the rook, is the only one (a rook dropped further along the rank comes to the same
// exchange) and adds two plies. Otherwise both rooks start in hand. Sente also holds a bishop
// and `lances` lances. A gote knight on 17 (`knight`), which stops the chase down file 1
// halfway, lengthens the corner by two plies; a second lance shortens it by ten.
ref::Pos edge_chase(int king_file, bool dragon, bool knight, int lances) {
    ref::Pos p;
    for (int f = 2; f <= 9; ++f) p.b[f * 10 + 2] = ref::G | 1;
    p.b[29] = ref::S | 2;
    if (knight) p.b[17] = ref::G | 3;
    p.b[king_file * 10 + 1] = ref::G | 8;
    if (dragon) {
        p.b[(king_file - 1) * 10 + 1] = ref::G | 7;
        p.b[(king_file - 2) * 10 + 1] = ref::S | 7 | 8;
    } else {
        p.hand[1][7] = 1;
        p.hand[0][7] = 1;
    }
    p.hand[1][6] = 1;
    p.hand[1][2] = lances;
    p.stm = ref::S;
    return p;
}

// Builds the edge chases of every start (king file 4 to 9, rooks in hand or the dragon's
// capture, with or without the knight, one or two lances) and prints those of GEN_MIN plies or more
// (default 33) through print_verified_lines, with method 1 unless GEN_METHOD says otherwise.
TEST(ProblemGenerator, BuildEdgeChases) {
    platform::RecordingBackend backend;
    backend.set_auto_advance_ms(1);
    platform::set_backend(&backend);
    std::vector<ref::Pos> positions;
    for (int king_file = 4; king_file <= 9; ++king_file)
        for (const bool dragon : {false, true})
            for (const bool knight : {false, true})
                for (const int lances : {1, 2}) {
                    const ref::Pos p = edge_chase(king_file, dragon, knight, lances);
                    ASSERT_TRUE(valid_problem(p)) << ref::to_sfen(p);
                    positions.push_back(p);
                }
    print_verified_lines(positions, env_int("GEN_MIN", 33), 1);
}

// Adds random pieces to a template (GEN_START) inside a region of the board (GEN_FILES and
// GEN_RANKS, two digits each: "13" is files 1 to 3) and random pieces to both hands, up to
// GEN_ADD of each; prints every position the solver mates in GEN_MIN plies or more with a
// single first move. A long chase written as a template without its ending is finished this way.
TEST(ProblemGenerator, DecorateTemplate) {
    platform::RecordingBackend backend;
    backend.set_auto_advance_ms(1);
    platform::set_backend(&backend);
    const char* start = std::getenv("GEN_START");
    ASSERT_TRUE(start);
    ref::Pos base;
    ASSERT_TRUE(ref::parse_sfen(start, base)) << start;
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int files = env_int("GEN_FILES", 13), ranks = env_int("GEN_RANKS", 19);
    const int adds = env_int("GEN_ADD", 3);
    const int target = env_int("GEN_MIN", 31);
    for (int round = 0; round < env_int("GEN_ROUNDS", 1000); ++round) {
        ref::Pos p = base;
        for (int n = rnd(adds + 1); n > 0; --n) {
            const int f = files / 10 + rnd(files % 10 - files / 10 + 1);
            const int r = ranks / 10 + rnd(ranks % 10 - ranks / 10 + 1);
            if (p.b[f * 10 + r]) continue;
            int code = (rnd(3) ? ref::S : ref::G) | (1 + rnd(7));
            if ((code & 7) != 5 && rnd(4) == 0) code |= 8;
            p.b[f * 10 + r] = static_cast<std::uint8_t>(code);
        }
        for (int n = rnd(adds + 1); n > 0; --n) ++p.hand[rnd(3) ? 1 : 0][1 + rnd(7)];
        if (!valid_problem(p)) continue;
        std::string first;
        const int l = solver_length(p, 1599, first);
        if (l < target || !unique_first(p, l)) continue;
        std::printf("%d %s %s\n", l, first.c_str(), ref::to_sfen(p).c_str());
        std::fflush(stdout);
    }
}

// Prints the answer and line of GEN_METHOD for each position of PROVE_FILE (one SFEN a line),
// within GEN_TIME_MS clock reads: a quick look at hand-built candidates.
TEST(ProblemGenerator, ShowLines) {
    platform::RecordingBackend backend;
    backend.set_auto_advance_ms(1);
    platform::set_backend(&backend);
    test::ScopedGlobals keep(tsume_method);
    tsume_method = env_int("GEN_METHOD", 1);
    std::ifstream in(std::getenv("PROVE_FILE") ? std::getenv("PROVE_FILE") : "");
    std::string sfen;
    while (std::getline(in, sfen)) {
        ref::Pos p;
        if (sfen.empty() || sfen[0] == '#' || !ref::parse_sfen(sfen, p)) continue;
        if (!valid_problem(p)) {
            std::printf("invalid %s\n", sfen.c_str());
            continue;
        }
        test::set_up_problem(p);
        int seconds = 0;
        const int r = tsume_solve(sente, 1599, solve_time_ms(), &seconds);
        std::printf("%d %s %s\n", r, sfen.c_str(),
                    r > 0 ? test::line_text(p, test::solution_moves(p)).c_str() : "");
        // With GEN_VALIDATE the validator's verdicts on the line: under the plain rules, and
        // with interpositions the attacker simply takes not counted.
        if (r > 0 && std::getenv("GEN_VALIDATE")) {
            const auto line = test::solution_moves(p);
            const std::string plain = test::validate_line_guided(p, line, r);
            const std::string useless =
                test::validate_line_allowing_useless_interpositions(p, line, r);
            std::printf("  plain rules: %s; useless interpositions not counted: %s\n",
                        plain.empty() ? "accepted" : plain.c_str(),
                        useless.empty() ? "accepted" : useless.c_str());
        }
        // Another first move as fast, if any, with its line.
        if (r > 0 && !unique_first(p, r)) {
            std::printf("  also %s\n", test::line_text(p, test::solution_moves(p)).c_str());
        }
        std::fflush(stdout);
    }
}

// Looks for the long search accepting a line its verification then refuses: the suite's
// problems (or those of PROBE_SUITE, a file of tests/data/tsume) from PROBE_MIN plies
// (default 21) are mutated PROBE_ROUNDS times each (default 20) and solved with PROBE_METHOD
// (default 1) within PROBE_MS clock reads. Each position is printed with the method's answer; an
// answer -7 with the solve error set is marked REFUSED with the length the brute-force prover finds
// (PROBE_NODES nodes).
TEST(ProblemGenerator, ProbeRefusedLines) {
    platform::RecordingBackend backend;
    backend.set_auto_advance_ms(1);  // the time limit counts clock reads
    platform::set_backend(&backend);
    std::mt19937 rng(static_cast<unsigned>(env_int("GEN_SEED", 1)));
    test::ScopedGlobals keep(tsume_method);
    tsume_method = env_int("PROBE_METHOD", 1);
    const int min_length = env_int("PROBE_MIN", 21);
    const int rounds = env_int("PROBE_ROUNDS", 20);
    const int ms = env_int("PROBE_MS", 20000);
    int tried = 0, refused = 0;
    const char* suite = std::getenv("PROBE_SUITE");
    for (const auto& pr : test::read_suite(suite ? suite : "problems.txt")) {
        if (pr.length < min_length) continue;
        ref::Pos base;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, base));
        for (int round = 0; round < rounds; ++round) {
            ref::Pos q = base;
            for (int n = 1 + static_cast<int>(rng() % 3); n > 0; --n) mutate(rng, q);
            if (!valid_problem(q)) continue;
            ++tried;
            test::set_up_problem(q);
            int seconds = 0;
            const int r = tsume_solve(sente, 1599, ms, &seconds);
            std::printf("%d %s\n", r, ref::to_sfen(q).c_str());
            std::fflush(stdout);
            if (r != -7 || tsume_solve_error == 0) continue;
            ++refused;
            std::printf("REFUSED method %d: %s\n", tsume_method, ref::to_sfen(q).c_str());
            ref::Prover prover;
            prover.node_limit = env_int("PROBE_NODES", 2000000);
            try {
                std::printf("  prover: %d\n", prover.mate_length(q, 41));
            } catch (const std::length_error&) {
                std::printf("  prover: out of nodes\n");
            }
            std::fflush(stdout);
        }
    }
    std::printf("%d positions, %d refused lines\n", tried, refused);
}

}  // namespace
}  // namespace quendo
