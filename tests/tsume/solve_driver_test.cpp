// The mate-solve driver: result codes, what it leaves in ply 0 and the record, and the record
// it writes (moves, result, comment, bookmark, solution text).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "position/hand_tally.h"
#include "position/zobrist.h"
#include "record/bookmarks.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
#include "tsume/mate_hash.h"
#include "tsume/table_alloc.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

// Mate in 1 by a gold drop; the attacker keeps a bishop and a lance.
constexpr const char* drop_mate = "6+N1k/7ln/9/9/9/9/9/7R1/9 b BGL 1";
// Mate in 3: R*21 K12 R14.
constexpr const char* three_ply = "8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1";
// A 13-ply problem: far more than a handful of nodes.
constexpr const char* long_problem = "1k7/9/2l6/9/9/9/9/9/1G7 b RBSN2P 1";

// Everything of ply 0 a solve must give back exactly.
struct ply0_state {
    std::uint8_t board[board_bytes];
    std::uint8_t slots[board_bytes];
    std::uint8_t list[piece_slots];
    std::uint8_t end;
    zobrist_words key;
    std::uint8_t tally[2][16];
    int side;
    int move_no;

    static ply0_state take() {
        ply0_state s;
        std::memcpy(s.board, ply_board[0], sizeof s.board);
        std::memcpy(s.slots, slot_board[0], sizeof s.slots);
        std::memcpy(s.list, piece_list[0], sizeof s.list);
        s.end = hand_end[0];
        s.key = zobrist_key;
        std::memcpy(s.tally, hand_tally, sizeof s.tally);
        s.side = teban;
        s.move_no = cur_move_no;
        return s;
    }
    // Slot-board entries of empty indexes and slot bytes of kinds not in hand are stale by
    // design and never read; everything else must be equal.
    bool operator==(const ply0_state& o) const {
        if (std::memcmp(board, o.board, sizeof board) || std::memcmp(list, o.list, sizeof list) ||
            end != o.end || !(key == o.key) || side != o.side || move_no != o.move_no)
            return false;
        for (int i = 0; i < board_bytes; ++i)
            if (board[i] && board[i] != wall_code && slots[i] != o.slots[i]) return false;
        for (int s = 0; s < 2; ++s) {
            if (tally[s][0] != o.tally[s][0]) return false;
            for (int kind = 1; kind <= 7; ++kind) {
                if (tally[s][2 * kind] != o.tally[s][2 * kind]) return false;
                if (tally[s][2 * kind] && tally[s][2 * kind + 1] != o.tally[s][2 * kind + 1])
                    return false;
            }
        }
        return true;
    }
};

// Plays a record move on ply 0 as the record code does.
void play(int from, int to) {
    ASSERT_EQ(kifu_add_move(0, from, to, 0), 0);
    make_move(move_word(from, to));
    teban ^= 0x80;
    ++cur_move_no;
}

class SolveDriver : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        tsume_comment_record = 1;
        tsume_bookmark_record = 0;
        tsume_method = 0;
    }
    void TearDown() override {
        user_abort = 0;
        backend.set_pump_hook(nullptr, nullptr);
        table_enable_flags |= 1;
        tsume_method = 0;
        test::BackendFixture::TearDown();
    }
    int solve(const char* sfen, int max_plies = 1599, int time_ms = 0) {
        test::set_up_problem(test::ref_position(sfen));
        before = ply0_state::take();
        int seconds = 0;
        return tsume_solve(sente, max_plies, time_ms, &seconds);
    }
    ply0_state before;
};

TEST_F(SolveDriver, RefusalsLeaveTheRecordUntouched) {
    // -2: no defender's king at all.
    EXPECT_EQ(solve("9/9/9/9/9/9/9/9/4K4 b G 1"), tsume_no_king);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_TRUE(ply0_state::take() == before);
    // -3: the defender is already in check.
    EXPECT_EQ(solve("4k4/4R4/9/9/9/9/9/9/9 b G 1"), tsume_in_check);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_TRUE(ply0_state::take() == before);
}

TEST_F(SolveDriver, LimitsAndNoMate) {
    EXPECT_EQ(solve(three_ply, 1), 0) << "a length limit below the mate";
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_EQ(solve("4k4/9/9/9/9/9/9/9/9 b - 1"), tsume_no_mate) << "no check at all";
    EXPECT_EQ(solve("4k4/9/9/9/9/9/9/9/9 b P 1"), tsume_no_mate) << "pawns cannot mate alone";
}

TEST_F(SolveDriver, TimeLimitAndStopGiveBackPlyZeroExactly) {
    backend.set_auto_advance_ms(1);
    EXPECT_EQ(solve(long_problem, 1599, 200), tsume_time_over);
    EXPECT_TRUE(ply0_state::take() == before);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_EQ(normal_play, 1);
    EXPECT_EQ(tsume_mode, tsume_mode_kind::off);
    backend.set_auto_advance_ms(0);
    backend.set_pump_hook([](void*) { user_abort = 1; }, nullptr);
    EXPECT_EQ(solve(long_problem), tsume_stopped);
    EXPECT_TRUE(ply0_state::take() == before);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    EXPECT_EQ(normal_play, 1);
}

TEST_F(SolveDriver, DropMateWritesMovesResultAndComment) {
    ASSERT_EQ(solve(drop_mate), 1);
    // cur_move holds the drop as a hand slot of ply 0 holding a gold.
    ASSERT_GE(cur_move.from, first_hand_slot);
    EXPECT_EQ(ply_board[0][cur_move.from], sente | kind_gold);
    EXPECT_EQ(cur_move.to, 21);
    EXPECT_TRUE(ply0_state::take() == before) << "the record steps back to the start";
    const kifu_node* move = kifu_start_node()->child;
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(move->is_drop());
    ASSERT_NE(move->child, nullptr);
    EXPECT_EQ(move->child->to, kifu_mated);
    // Solved at move 0 in no time; the attacker keeps a bishop and a lance.
    EXPECT_EQ(move->comment, "Quendo V7.00(短) 解 0:00\n駒余り\n");
    EXPECT_EQ(tsume_leftover, 2);
    EXPECT_NE(tsume_solution_text.find("まで1手詰"), std::string::npos);
    EXPECT_EQ(tsume_solution_text.find("（計"), std::string::npos);
    EXPECT_EQ(tsume_solution_text.find("*早詰"), std::string::npos);
}

TEST_F(SolveDriver, FromMoveTwelveWithBookmarkCollisionAndQuickerMate) {
    tsume_bookmark_record = 1;
    // Twelve moves of two silvers far from the problem's king, back and forth.
    test::set_up_problem(test::ref_position("s5+N1k/7ln/9/9/9/9/9/7R1/S8 b BGL 1"));
    for (int round = 0; round < 3; ++round) {
        play(99, 88);
        play(91, 82);
        play(88, 99);
        play(82, 91);
    }
    ASSERT_EQ(cur_move_no, 12);
    // Another node already has the bookmark the solution would get first.
    ASSERT_EQ(bookmark_set(kifu_node_index(kifu_current), "12手からの解"), 0);
    // The record's own line goes on past the mate: two more moves.
    play(99, 88);
    play(91, 82);
    kifu_modosu_to(12);
    int seconds = 0;
    ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
    EXPECT_EQ(cur_move_no, 12);
    const kifu_node* here = kifu_node_at(12);
    ASSERT_NE(here, nullptr);
    // The solution is a variation beside the record's own move 13.
    const kifu_node* solution = here->child ? here->child->sibling : nullptr;
    ASSERT_NE(solution, nullptr);
    EXPECT_EQ(solution->comment, "Quendo V7.00(短) 12手からの解 0:00\n駒余り\n");
    const std::string* name = bookmark_name_of_node(solution);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, "12手からの解2");
    EXPECT_NE(tsume_solution_text.find("まで1手詰（計13手詰）"), std::string::npos);
    EXPECT_NE(tsume_solution_text.find("*早詰"), std::string::npos);
}

// The mate's node already stands in the record with a bookmark of its own: both names are
// kept, joined by "+", as long as they fit 256 bytes together (counted as saved, in CP932).
TEST_F(SolveDriver, ExistingBookmarkIsJoinedWhenItFits) {
    tsume_bookmark_record = 1;
    struct join_case {
        std::string old_name;
        std::string expected;
    };
    const std::string long_name(120, 'x');
    // 84 kana: 252 bytes in UTF-8, 168 in CP932; with "0手からの解" (11 bytes) it still fits.
    std::string kana;
    for (int i = 0; i < 84; ++i) kana += "あ";
    const join_case cases[] = {
        {"印", "印+0手からの解"},
        {kana, kana + "+0手からの解"},
        {long_name + long_name + "xxxxxx", "0手からの解"},
    };
    for (const auto& c : cases) {
        test::set_up_problem(test::ref_position(drop_mate));
        bookmark_clear();
        refresh_cur_pointers();
        count_hands();
        play(hand_slot(side_index(sente), kind_gold), 21);
        ASSERT_EQ(bookmark_set(kifu_node_index(kifu_current), c.old_name), 0);
        kifu_modosu_to(0);
        int seconds = 0;
        ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
        const kifu_node* mate = kifu_start_node()->child;
        ASSERT_NE(mate, nullptr);
        EXPECT_EQ(mate->sibling, nullptr) << "the solution follows the existing move";
        const std::string* name = bookmark_name_of_node(mate);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(*name, c.expected);
    }
}

TEST_F(SolveDriver, DefenderToMoveGetsTheAnswerButNoRecord) {
    test::set_up_problem(test::ref_position(drop_mate));
    teban = gote;
    int seconds = 0;
    EXPECT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    teban = sente;
}

TEST_F(SolveDriver, FullRecordCutsTheLine) {
    test::set_up_problem(test::ref_position(three_ply), 3);
    int seconds = 0;
    EXPECT_EQ(tsume_solve(sente, 1599, 0, &seconds), 3);
    const auto messages = backend.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "棋譜サイズオーバです。");
    // Start node and two moves fit: the line is cut after the second.
    const kifu_node* first = kifu_start_node()->child;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->child, nullptr);
    EXPECT_EQ(first->child->child, nullptr);
    test::set_up_problem(test::ref_position(three_ply), 4000);
}

TEST_F(SolveDriver, MemoryFailureAndOutOfRangeSettings) {
    tsume_inject_alloc_failure(0);
    EXPECT_EQ(solve(drop_mate), tsume_no_memory);
    EXPECT_EQ(normal_play, 1);
    EXPECT_EQ(kifu_start_node()->child, nullptr);
    tsume_inject_alloc_failure(2);  // the solution table is had, the mate hash is not
    EXPECT_EQ(solve(drop_mate), tsume_no_memory);
    table_enable_flags |= 1;
    tsume_inject_alloc_failure(-1);
    // Nonsense sizes are clamped, an unknown method number falls back to the short search.
    test::ScopedGlobals keep(kai_hash_memory, short_mate_memory);
    kai_hash_memory = -5;
    short_mate_memory = 3;
    tsume_method = 9;
    EXPECT_EQ(solve(three_ply), 3);
}

// Without a thread for its deep stack no method runs, not even on the caller's smaller stack:
// the answer says so and ply 0, the record, the flags and the tables are as before.
TEST_F(SolveDriver, NoSearchThreadRunsNothing) {
    backend.set_workers_fail(true);
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE("method " + std::to_string(method));
        tsume_method = method;
        EXPECT_EQ(solve(three_ply), tsume_no_thread);
        EXPECT_TRUE(ply0_state::take() == before);
        EXPECT_EQ(kifu_start_node()->child, nullptr);
        EXPECT_EQ(normal_play, 1);
        EXPECT_EQ(tsume_mode, tsume_mode_kind::off);
        EXPECT_EQ(mate_hash, nullptr);
    }
    backend.set_workers_fail(false);
    EXPECT_EQ(solve(three_ply), 3);
}

// Every method runs through the driver with its own table: the same mate, a line the
// independent validator accepts, the record written with the method's tag, a time limit that
// gives ply 0 back, and the method's table failing to allocate answers -4.
TEST_F(SolveDriver, EveryMethodSolvesThroughTheDriver) {
    for (int method = 0; method <= 3; ++method) {
        SCOPED_TRACE("method " + std::to_string(method));
        tsume_method = method;
        ASSERT_EQ(solve(three_ply), 3);
        const ref::Pos start = test::ref_position(three_ply);
        EXPECT_EQ(test::validate_line(start, test::solution_moves(start), 3, true), "");
        const kifu_node* first = kifu_start_node()->child;
        ASSERT_NE(first, nullptr);
        const kifu_node* last = first->child ? first->child->child : nullptr;
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->comment.rfind(
                      method == 0 ? "Quendo V7.00(短) 解 0:00" : "Quendo V7.00(長) 解 0:00", 0),
                  0u)
            << last->comment;
        EXPECT_TRUE(ply0_state::take() == before);

        backend.set_auto_advance_ms(1);
        EXPECT_EQ(solve(long_problem, 1599, 200), tsume_time_over);
        backend.set_auto_advance_ms(0);
        EXPECT_TRUE(ply0_state::take() == before);
        EXPECT_EQ(normal_play, 1);

        if (method != 0) {
            // The solution table (two blocks) and the mate hash are had; the method's own
            // table is not.
            tsume_inject_alloc_failure(3);
            EXPECT_EQ(solve(drop_mate), tsume_no_memory);
            tsume_inject_alloc_failure(-1);
            table_enable_flags |= 1;
            EXPECT_EQ(kifu_start_node()->child, nullptr);
        }
    }
}

}  // namespace
}  // namespace quendo
