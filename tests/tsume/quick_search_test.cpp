// The quick mate search: it finds again a mate the mate-result table holds for the position
// one move back, proves every defence, and answers no mate where the move played since
// spoiled it. Positions come from the problem suite; the independent prover judges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "solve_support.h"
#include "tsume/mate_result.h"
#include "tsume/quick_search.h"
#include "tsume/table_ops.h"

namespace quendo {
namespace {

// Suite problems up to this length are used.
constexpr int longest_quick_problem = 7;

class QuickSearch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
        mate_result_alloc();
        ASSERT_TRUE(mate_result_on);
    }
    void TearDown() override {
        mate_result_store_on = 0;
        mate_result_free();
        mate_hash_free();
        normal_play = 1;
        tsume_mode = tsume_mode_kind::off;
        user_abort = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }

    // The short search solves p (sente to move) and leaves its mates in the mate-result table.
    int learn(ref::Pos p, int depth) {
        p.stm = ref::S;
        test::set_up_problem(p);
        mate_result_clear();
        mate_hash_alloc();
        normal_play = 0;
        tsume_mode = tsume_mode_kind::off;
        mate_result_store_on = 1;
        const int r = tsume_short_search(sente, 0, depth, 0);
        mate_result_store_on = 0;
        normal_play = 1;
        return r;
    }

    // Gote plays m in p; the quick search looks for sente's mate one ply up, in normal play.
    int quick_after(ref::Pos p, const ref::Move& m, int depth, int mode = quick_skip1) {
        p.stm = ref::G;
        test::set_up_problem(p);
        mate_hash_alloc();
        refresh_cur_pointers();
        const int from = m.from ? m.from : find_hand_slot(gote, m.kind);
        const int to = m.to | (m.promote ? 0x80 : 0);
        const int piece = cur_board[from];
        const int captured = cur_board[m.to];
        tsume_line[0] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                         static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured), 0};
        push_move(from, to, piece, captured);
        before = zobrist_key;
        std::memcpy(tallies, hand_tally, sizeof tallies);
        normal_play = 1;
        return tsume_quick_search(sente, mode, depth, 0);
    }

    // The quick search's first move as a move of the independent engine at ply 1.
    ref::Move first_move() const {
        ref::Move m;
        if (cur_move.from >= 100) {
            m.kind = ply_board[1][cur_move.from] & 7;
        } else {
            m.from = cur_move.from;
        }
        m.to = cur_move.to & 0x7F;
        m.promote = (cur_move.to & 0x80) != 0;
        return m;
    }

    // A positive answer must be a mate the prover confirms: the first move is legal and
    // every defence loses within the length claimed.
    void expect_confirmed(const ref::Pos& here, int r, const std::string& what) {
        ASSERT_GT(r, 0);
        const ref::Move m = first_move();
        const auto legal = ref::legal_moves(here);
        ASSERT_NE(std::find(legal.begin(), legal.end(), m), legal.end()) << what;
        ref::Prover prover;
        EXPECT_TRUE(prover.and_node(ref::make(here, m), r - 1)) << what << " " << r;
    }

    zobrist_words before;
    std::uint8_t tallies[2][16] = {};
};

// A gote pawn far from the mate, free to step forward: a move that should change nothing.
bool add_idle_pawn(const ref::Pos& p, ref::Pos& with, ref::Move& push) {
    int king = 0;
    for (int s = 11; s <= 99; ++s)
        if (ref::on_board(s) && p.b[s] == (ref::G | 8)) king = s;
    for (int file = 9; file >= 1; --file) {
        if (std::abs(file - ref::file(king)) < 4) continue;
        bool pawn = false;
        for (int r = 1; r <= 9; ++r) pawn |= p.b[file * 10 + r] == (ref::G | 1);
        if (pawn) continue;
        for (int rank = 4; rank <= 6; ++rank) {
            const int s = file * 10 + rank;
            if (p.b[s] || p.b[s + 1]) continue;
            with = p;
            with.b[s] = ref::G | 1;
            push = {s, 0, s + 1, false};
            return true;
        }
    }
    return false;
}

TEST_F(QuickSearch, FindsTheMateSeenOneMoveBack) {
    int tried = 0;
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length > longest_quick_problem) continue;
        SCOPED_TRACE(pr.sfen);
        ref::Pos p, with;
        ref::Move push;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p));
        if (!add_idle_pawn(p, with, push)) continue;
        ref::Pos after = ref::make(
            [&] {
                ref::Pos g = with;
                g.stm = ref::G;
                return g;
            }(),
            push);
        ref::Prover prover;
        if (prover.mate_length(after, pr.length) != pr.length) continue;  // the pawn mattered
        ASSERT_EQ(learn(with, pr.length), pr.length);
        const int r = quick_after(with, push, pr.length);
        EXPECT_EQ(r, pr.length);
        EXPECT_EQ(cur_ply, 1);
        if (r > 0) expect_confirmed(after, r, pr.sfen);
        ++tried;
    }
    EXPECT_GE(tried, 10);
}

TEST_F(QuickSearch, EveryReplyEitherKeepsTheMateOrSpoilsIt) {
    // Every gote move in the problem position, then the quick search with the mate learnt
    // there: a mate it reports holds, and where the move spoiled the mate it says so.
    int spoiled = 0, kept = 0;
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length > 3) continue;
        SCOPED_TRACE(pr.sfen);
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p));
        ref::Pos g = p;
        g.stm = ref::G;
        for (const ref::Move& m : ref::legal_moves(g)) {
            const ref::Pos after = ref::make(g, m);
            ASSERT_EQ(learn(p, pr.length), pr.length);
            const int r = quick_after(p, m, pr.length);
            const std::string what = pr.sfen + " after " + ref::csa_text(g, m);
            EXPECT_EQ(cur_ply, 1) << what;
            EXPECT_EQ(zobrist_key, before) << what;
            if (r > 0) {
                expect_confirmed(after, r, what);
                ++kept;
            } else {
                EXPECT_EQ(r, 0) << what;
                ref::Prover prover;
                spoiled += prover.mate_length(after, pr.length) == 0;
            }
        }
    }
    EXPECT_GT(spoiled, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(QuickSearch, NothingLearntNothingFound) {
    // A mate in one stands on the board, but the quick search generates no checks itself.
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("4k4/9/4G4/9/8p/9/9/9/9 b G 1", p));
    mate_result_clear();
    const std::uint32_t nodes = node_count;
    EXPECT_EQ(quick_after(p, {15, 0, 16, false}, 1), 0);
    EXPECT_LT(node_count - nodes, 4u);
    EXPECT_EQ(learn(p, 1), 1);
    EXPECT_EQ(quick_after(p, {15, 0, 16, false}, 1), 1);
    // Depth 1 tries the stored move as a mate in one.
    EXPECT_EQ(cur_move.to, 52);
}

TEST_F(QuickSearch, AStopRestoresThePly) {
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("9/5B3/6SkN/8r/p8/9/9/9/9 b RSP 1", p));
    ASSERT_EQ(learn(p, 7), 7);
    user_abort = 1;
    EXPECT_EQ(quick_after(p, {95, 0, 96, false}, 7), -1);
    EXPECT_EQ(cur_ply, 1);
    EXPECT_EQ(zobrist_key, before);
    EXPECT_EQ(std::memcmp(tallies, hand_tally, sizeof tallies), 0);
    EXPECT_EQ(user_abort, 0);
}

}  // namespace
}  // namespace quendo
