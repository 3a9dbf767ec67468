// The long mate search (method 1): lengths on the problem suite with lines the independent
// validator accepts, no-mate answers, the proof-number cap and thresholds, the interposition
// rules of the defender's node, and a stop that gives ply 0 back exactly.
#include <gtest/gtest.h>

#include <cstring>

#include "position/hand_tally.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
#include "tsume/kai_hash.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_hash.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

class LongSearch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
        normal_play = 0;
        tsume_mode = tsume_mode_kind::off;
    }
    void TearDown() override {
        tsume_long_hash_free();
        mate_hash_free();
        kai_hash_free();
        normal_play = 1;
        tsume_mode = tsume_mode_kind::off;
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
    // With `first`, the search narrowed to that first move.
    int search(tsume_mode_kind mode = tsume_mode_kind::solution_wanted, int time_ms = 0,
               const move_pair* first = nullptr) {
        normal_play = 0;
        tsume_mode = mode;
        struct call_t {
            int time_ms;
            const move_pair* first;
            int result;
        } call{time_ms, first, 0};
        tsume_run_with_large_stack(
            [](void* p) {
                auto* c = static_cast<call_t*>(p);
                c->result =
                    c->first ? tsume_long_search_first_move(sente, 0, c->time_ms, 1600, *c->first)
                             : tsume_long_search(sente, 0, c->time_ms, 1600);
            },
            &call);
        tsume_mode = tsume_mode_kind::off;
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

// The short problems of the suite. The search keeps the first mate it proves, which may be
// longer than the shortest; the extraction's verification brings it to the stated length,
// and the line must pass the independent validator.
TEST_F(LongSearch, SolvesTheShortSuiteProblems) {
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length > 9) continue;
        SCOPED_TRACE(pr.sfen);
        load(pr.sfen);
        const int r = search();
        EXPECT_EQ(cur_ply, 0);
        ASSERT_EQ(r, pr.length);
        EXPECT_EQ(first_move(), pr.first);
        const auto line = test::solution_moves(start);
        EXPECT_EQ(test::validate_line_guided(start, line, pr.length), "")
            << test::line_text(start, line);
    }
}

// The longer problems are proved without a line: the first mate proved is never shorter
// than the stated shortest.
TEST_F(LongSearch, ProvesTheLongSuiteProblems) {
    for (const auto& pr : test::read_suite("problems.txt")) {
        if (pr.length <= 9) continue;
        SCOPED_TRACE(pr.sfen);
        load(pr.sfen);
        EXPECT_GE(search(tsume_mode_kind::off), pr.length);
        EXPECT_EQ(cur_ply, 0);
    }
}

TEST_F(LongSearch, NoMateAnswers) {
    // No check at all, and a lone gold that cannot mate: proven at once, -8.
    load("4k4/9/9/9/9/9/9/9/9 b - 1");
    EXPECT_EQ(search(), tsume_no_mate);
    load("4k4/9/9/9/9/9/9/9/9 b G 1");
    EXPECT_EQ(search(), tsume_no_mate);
    // A rook alone gives checks, but every one is disproven: no mate within the limits (0),
    // and the root's entry holds the cap, 127.
    load("8k/9/9/9/9/9/9/9/9 b R 1");
    EXPECT_EQ(search(), 0);
    EXPECT_EQ(cur_ply, 0);
    const tsume_long_hash_entry* e = tsume_long_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pn, long_pn_disproven);
}

// Narrowed to one first move, the search proves a mate only through that move (0 when that
// move does not mate, though another would): a drop is named by its hand slot and matched by
// the kind it drops, a board move by its squares (promotion included). The restriction ends
// with its search.
TEST_F(LongSearch, FirstMoveRestriction) {
    const std::string sfen = "4k4/9/4P4/9/9/9/9/9/9 b G 1";
    load(sfen);
    int gold_slot = 0;
    for (int s = first_hand_slot; s < hand_slot_limit; ++s)
        if (is_piece(ply_board[0][s]) && owner_of(ply_board[0][s]) == sente &&
            kind_of(ply_board[0][s]) == kind_gold)
            gold_slot = s;
    ASSERT_NE(gold_slot, 0);
    const struct {
        move_pair first;
        int expected;
    } cases[] = {
        {{static_cast<std::uint8_t>(gold_slot), 52}, 1},  // G*5b mates
        {{53, 52 | promote_flag}, 0},                     // P5b+: the king takes it
        {{53, 52}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first.from) + "-" + std::to_string(c.first.to));
        load(sfen);
        EXPECT_EQ(search(tsume_mode_kind::off, 0, &c.first), c.expected);
        EXPECT_EQ(cur_ply, 0);
    }
    load(sfen);
    EXPECT_EQ(search(tsume_mode_kind::off), 1) << "the restriction outlived its search";
}

// The attacker's node raises its threshold one step at a time and leaves the bound it
// reached in the table; a later call below that bound is answered by the table alone.
TEST_F(LongSearch, ThresholdStepsAndStoredBounds) {
    load("8k/9/9/9/9/9/9/9/9 b R 1");
    long_set_sides(sente);
    tsume_root_ply = tsume_base_ply = 0;
    tsume_want_solution = tsume_mode_kind::off;
    long_mode = 0;
    long_time_limit = 0;
    EXPECT_EQ(long_or_node(0, sente, 5, 1600), 0);
    const int reached = long_pn_out;
    EXPECT_GE(reached, 5);
    EXPECT_LT(reached, long_pn_disproven);
    const tsume_long_hash_entry* e = tsume_long_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pn, reached);
    const std::uint32_t nodes = node_count;
    EXPECT_EQ(long_or_node(0, sente, reached, 1600), 0);
    EXPECT_EQ(long_pn_out, reached);
    EXPECT_EQ(node_count, nodes) << "answered from the table";
    // Raised to the cap, the same node is disproven.
    EXPECT_EQ(long_or_node(0, sente, long_pn_disproven, 1600), 0);
    EXPECT_EQ(long_pn_out, long_pn_disproven);
    EXPECT_EQ(cur_ply, 0);
}

// The defender's node right after a check: whether it is mate at once decides between the
// interposition rules. Squares are file * 10 + rank.
struct and_case {
    const char* what;
    const char* sfen;
    int from, to, tag;
    bool mated_at_once;
};

TEST_F(LongSearch, DefenderNodeInterpositionRules) {
    const and_case cases[] = {
        {"double check (a promoting knight and the rook behind it), the king boxed in",
         "7lk/6Sp1/8N/9/8R/9/9/9/9 b - 1", 13, 21 | 0x80, 0x80 | 15, true},
        {"a knight's check has no square to interpose on", "7lk/7b1/8G/9/7N1/9/9/9/9 b - 1", 25, 13,
         0, false},
        {"a gold the rook takes with mate is a futile interposition",
         "7lk/7p1/9/7N1/6R2/9/9/9/9 b g 1", 35, 15, 0, true},
        {"without the knight the rook's capture is no mate: the gold defends",
         "7lk/7p1/9/9/6R2/9/9/9/9 b g 1", 35, 15, 0, false},
        {"a pawn may not be dropped on a file holding the defender's pawn",
         "7lk/7p1/9/9/6R2/9/8p/9/9 b p 1", 35, 15, 0, true},
        {"the same pawn with its file free defends", "7lk/7p1/9/9/6R2/9/9/9/9 b p 1", 35, 15, 0,
         false},
    };
    for (const and_case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.sfen);
        long_set_sides(sente);
        tsume_root_ply = tsume_base_ply = 0;
        tsume_want_solution = tsume_mode_kind::off;
        long_time_limit = 0;
        refresh_cur_pointers();
        const int piece = cur_board[c.from];
        const int captured = cur_board[target_of(c.to)];
        tsume_line[0] = {static_cast<std::uint8_t>(c.from), static_cast<std::uint8_t>(c.to),
                         static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured),
                         static_cast<std::uint8_t>(c.tag)};
        push_move(c.from, c.to, piece, captured);
        const int r = long_and_node(0, gote, long_pn_disproven, 1600);
        if (c.mated_at_once) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(long_pn_out, 0);
            const tsume_long_hash_entry* e = tsume_long_probe_defence(gote);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->pn, 0);
            EXPECT_EQ(e->distance, 1);
        } else {
            EXPECT_NE(r, 1);
            EXPECT_GT(long_pn_out, 0);
        }
        pop_move(c.from, c.to, piece, captured);
    }
}

// The test of a board interposition takes the interposed piece off the board and searches
// on without it. Here gote's gold goes between king and rook; without it the rook's capture
// on 13 mates at once. That mate belongs to a position gote cannot reach with the gold still
// in hand: the same board with the gold in gote's hand is no mate (the gold is dropped on 12),
// and the table must not answer it with the mate of the board without the gold.
TEST_F(LongSearch, MateWithAPieceTakenOffIsNotReadForTheRealPosition) {
    const auto play_check = [](int from, int to) {
        refresh_cur_pointers();
        const int piece = cur_board[from];
        tsume_line[0] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                         static_cast<std::uint8_t>(piece), 0, 0};
        push_move(from, to, piece, 0);
        return piece;
    };
    const auto set_up = [](const char* sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
        test::set_up_problem(p);
        compute_hash();
        count_hands();
        long_set_sides(sente);
        tsume_root_ply = tsume_base_ply = 0;
        tsume_want_solution = tsume_mode_kind::off;
        long_time_limit = 0;
    };
    load("7lk/9/7g1/6N2/6R2/9/9/9/9 b - 1");
    set_up("7lk/9/7g1/6N2/6R2/9/9/9/9 b - 1");
    const int rook = play_check(35, 15);
    cur_move = {23, 13};
    EXPECT_EQ(long_futile_move(13, long_pn_disproven, 0), 0) << "the gold on 13 is futile";
    pop_move(35, 15, rook, 0);

    // The board the test searched, reached for real: the gold is in gote's hand.
    set_up("7lk/9/6R2/6N2/9/9/9/9/9 b g 1");
    play_check(33, 13 | 0x80);
    long_and_node(0, gote, long_pn_disproven, 1600);
    EXPECT_NE(long_pn_out, 0) << "a gold dropped on 12 holds the mate off";
    pop_move(33, 13 | 0x80, rook, 0);
}

// A mate proven with solution writes off (as an interposition test proves it) is proved
// again by a search that writes lines, once, even when it is reached with a small threshold:
// the rook's check on 62 leaves the king two squares (51, 71), more than a threshold of 2
// allows, and a search that stopped there would write a lower bound over the mate and find
// it afresh on the next visit.
TEST_F(LongSearch, MateWithoutItsLineIsProvedOnceAtAnyThreshold) {
    const test::ScopedGlobals keep(tsume_want_solution);
    load("3k5/9/2S6/9/9/9/9/9/3R5 b R 1");
    long_set_sides(sente);
    tsume_root_ply = tsume_base_ply = 0;
    long_time_limit = 0;
    refresh_cur_pointers();
    const int rook = cur_board[69];
    tsume_line[0] = {69, 62, static_cast<std::uint8_t>(rook), 0, 0};
    push_move(69, 62, rook, 0);

    tsume_want_solution = tsume_mode = tsume_mode_kind::off;
    EXPECT_EQ(long_and_node(0, gote, long_pn_disproven, 1600), 3);
    const tsume_long_hash_entry* e = tsume_long_probe_defence(gote);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->pn, 0);
    EXPECT_FALSE(e->recorded);

    tsume_want_solution = tsume_mode = tsume_mode_kind::solution_wanted;
    EXPECT_EQ(long_and_node(0, gote, 2, 1600), 3);
    EXPECT_EQ(long_pn_out, 0);
    e = tsume_long_probe_defence(gote);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pn, 0) << "the mate stays in the table";
    EXPECT_TRUE(e->recorded);
    EXPECT_TRUE(kai_hash_has_move(gote, 61, 71)) << "the defender's record";
    refresh_cur_pointers();
    const int king = cur_board[61];
    for (const int escape : {51, 71}) {
        push_move(61, escape, king, 0);
        EXPECT_NE(kai_hash_lookup(sente), nullptr) << "the mating move after the king's " << escape;
        pop_move(61, escape, king, 0);
    }
    pop_move(69, 62, rook, 0);
}

TEST_F(LongSearch, StopAndTimeLimitGiveBackPlyZero) {
    constexpr const char* problem = "1k7/9/2l6/9/9/9/9/9/1G7 b RBSN2P 1";
    load(problem);
    const test::ply0_copy before = test::ply0_copy::take();
    backend.set_pump_hook([](void*) { user_abort = 1; }, nullptr);
    EXPECT_EQ(search(), tsume_stopped);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_TRUE(test::ply0_copy::take() == before);
    backend.set_pump_hook(nullptr, nullptr);
    user_abort = 0;
    load(problem);
    const test::ply0_copy again = test::ply0_copy::take();
    backend.set_auto_advance_ms(1);
    EXPECT_EQ(search(tsume_mode_kind::solution_wanted, 20), tsume_time_over);
    backend.set_auto_advance_ms(0);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_TRUE(test::ply0_copy::take() == again);
}

}  // namespace
}  // namespace quendo
