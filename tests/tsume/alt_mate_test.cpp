// The alternative-mate check: a second mating first move is found, counted, classified and
// written as a variation; a unique solution gives nothing; a line ending in resignation is
// refused. Every fixture's property is first proved by the independent prover.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "position/hand_tally.h"
#include "position/zobrist.h"
#include "record/kifu_step.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "tsume/alt_mate.h"
#include "tsume/tsume_state.h"

namespace quendo {
namespace {

// Gote's king on 11, sente's pawn on 13 and knight on 33, two golds in hand: G*12 and G*21
// both mate at once.
constexpr const char* two_mates = "8k/9/6N1P/9/9/9/9/9/9 b 2G 1";
// The same without the knight: only G*12 mates.
constexpr const char* one_mate = "8k/9/8P/9/9/9/9/9/9 b G 1";

// The first moves that mate within `plies`, by the independent prover.
int mating_first_moves(const ref::Pos& p, int plies) {
    ref::Prover prover;
    int n = 0;
    for (const ref::Move& m : ref::checking_moves(p))
        if (prover.and_node(ref::make(p, m), plies - 1)) ++n;
    return n;
}

class AltMate : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        kifu_branching = 1;
        yozume_check_all = 1;
        tsume_comment_record = 1;
        tsume_bookmark_record = 0;
        yozume_progress_limit_on = 0;
    }
    void TearDown() override {
        kifu_branching = 1;
        test::BackendFixture::TearDown();
    }
    // The problem with the author's line G*12 and the result move `last`.
    void set_up(const char* sfen, int last = kifu_mated) {
        test::set_up_problem(test::ref_position(sfen));
        refresh_cur_pointers();
        count_hands();
        ASSERT_EQ(kifu_add_move(0, hand_slot(side_index(sente), kind_gold), 12, 0), 0);
        make_move(move_word(hand_slot(side_index(sente), kind_gold), 12));
        teban ^= 0x80;
        ++cur_move_no;
        ASSERT_EQ(kifu_add_move(0, 0, last, 0), 0);
        kifu_modosu_to(0);
        kifu_current = kifu_start_node();
        cur_ply = 0;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
    }
    int run(int order = 0) { return run_yozume_check(0, teban, 4, 0, 0, 0, order, 0); }
};

TEST_F(AltMate, SecondMatingDropIsFoundAndWrittenAsVariation) {
    const ref::Pos p = test::ref_position(two_mates);
    ASSERT_EQ(mating_first_moves(p, 7), 2) << "the fixture has exactly two mating first moves";
    for (int order : {0, 1}) {
        set_up(two_mates);
        EXPECT_EQ(run(order), 1) << "order " << order;
        EXPECT_EQ(yozume_count, 1);
        EXPECT_EQ(higentei_count + tejun_zengo_count + ukai_count, 0);
        EXPECT_EQ(cur_move_no, 0) << "the record is back where the check started";
        const kifu_node* author = kifu_start_node()->child;
        ASSERT_NE(author, nullptr);
        EXPECT_EQ(author->to, 12) << "the author's line stays the main line";
        ASSERT_NE(author->sibling, nullptr);
        EXPECT_EQ(author->sibling->to, 21);
        EXPECT_EQ(author->sibling->sibling, nullptr) << "nothing else mates";
        ASSERT_NE(author->sibling->child, nullptr);
        EXPECT_EQ(author->sibling->child->to, kifu_mated);
        EXPECT_NE(kifu_start_node()->comment.find("余詰"), std::string::npos);
    }
}

// With no thread for the searches nothing is checked in either order: the command answers so,
// and the record stays as it was, at the move where the check started. The line is five king
// steps long, so the check from the end first walks forward (no search reads the moves).
TEST_F(AltMate, NoSearchThreadChecksNothing) {
    backend.set_workers_fail(true);
    for (int order : {0, 1}) {
        SCOPED_TRACE("order " + std::to_string(order));
        test::set_up_problem(test::ref_position("4k4/9/9/9/9/9/9/9/4K4 b G 1"));
        refresh_cur_pointers();
        for (const auto& [from, to] : {std::pair{59, 58}, {51, 52}, {58, 57}, {52, 53}, {57, 56}}) {
            ASSERT_EQ(kifu_add_move(0, from, to, 0), 0);
            make_move(move_word(from, to));
            teban ^= 0x80;
            ++cur_move_no;
        }
        ASSERT_EQ(kifu_add_move(0, 0, kifu_mated, 0), 0);
        kifu_modosu_to(0);
        kifu_current = kifu_start_node();
        EXPECT_EQ(run(order), tsume_no_thread);
        EXPECT_EQ(cur_move_no, 0);
        EXPECT_EQ(kifu_current, kifu_start_node());
        EXPECT_EQ(kifu_start_node()->child->sibling, nullptr);
        EXPECT_EQ(yozume_count, 0);
    }
}

TEST_F(AltMate, WithoutVariationsTheFindIsOnlyCommented) {
    kifu_branching = 0;
    set_up(two_mates);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(kifu_start_node()->child->sibling, nullptr);
    const std::string& comment = kifu_start_node()->comment;
    EXPECT_EQ(comment.rfind("余詰", 0), 0u) << comment;
    EXPECT_NE(comment.find("まで1手詰"), std::string::npos) << comment;
}

// The find's line as a comment with variations off is the tidy text: no origin for the king
// moves and the promoting pawn, no 打 for the pawn drop; a silver keeps its origin.
TEST_F(AltMate, LineTextWithoutVariationsIsTidy) {
    test::set_up_problem(test::ref_position("6k2/9/6P2/9/8S/9/9/9/9 b P 1"));
    refresh_cur_pointers();
    count_hands();
    const int pawn_slot = hand_slot(side_index(sente), kind_pawn);
    tsume_solution[0] = {33, 32 | 0x80, static_cast<std::uint8_t>(sente | kind_pawn)};
    tsume_solution[1] = {31, 32, static_cast<std::uint8_t>(gote | kind_king)};
    tsume_solution[2] = {static_cast<std::uint8_t>(pawn_slot), 33,
                         static_cast<std::uint8_t>(sente | kind_pawn)};
    tsume_solution[3] = {32, 42, static_cast<std::uint8_t>(gote | kind_king)};
    tsume_solution[4] = {15, 24, static_cast<std::uint8_t>(sente | kind_silver)};
    tsume_solution[5] = {};
    const std::string text = yozume_line_text();
    EXPECT_EQ(text.substr(text.find("△")), "△同玉▲33歩△42玉▲24銀(15)まで5手詰");
    EXPECT_EQ(cur_ply, 0);
}

// Author and variation differ only in promoting the silver; after the king takes it the
// positions are the same, but the promotion walk reaches the end of the lines first: not
// found (-1), never a transposition.
TEST_F(AltMate, PromotionWalkToTheEndIsNotFound) {
    test::set_up_problem(test::ref_position("9/8k/9/7S1/9/9/9/9/9 b G 1"));
    const auto line = [&](bool promote) {
        kifu_modosu_to(0);
        kifu_current = kifu_start_node();
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        const int gold = hand_slot(side_index(sente), kind_gold);
        const int moves[5][2] = {
            {24, promote ? 23 | 0x80 : 23}, {12, 11}, {23, 22}, {11, 22}, {gold, 32}};
        for (const auto& m : moves) {
            ASSERT_EQ(kifu_add_move(0, m[0], m[1], 0), 0);
            make_move(move_word(m[0], m[1]));
            teban ^= 0x80;
            ++cur_move_no;
            refresh_cur_pointers();
        }
        ASSERT_EQ(kifu_add_move(0, 0, kifu_mated, 0), 0);
    };
    line(true);
    line(false);
    kifu_modosu_to(0);
    kifu_current = kifu_start_node();
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    ASSERT_NE(kifu_start_node()->child->sibling, nullptr) << "the variation is a sibling";
    EXPECT_EQ(yozume_classify(24, 23), -1);
}

TEST_F(AltMate, UniqueSolutionFindsNothing) {
    ASSERT_EQ(mating_first_moves(test::ref_position(one_mate), 7), 1);
    set_up(one_mate);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(yozume_count + higentei_count + tejun_zengo_count + ukai_count, 0);
    EXPECT_EQ(kifu_start_node()->child->sibling, nullptr);
    EXPECT_TRUE(kifu_start_node()->comment.empty());
}

TEST_F(AltMate, RefusedLines) {
    set_up(two_mates, kifu_resign);
    EXPECT_EQ(run(), yozume_bad_line) << "a line ending in resignation is no solution";
    EXPECT_EQ(kifu_start_node()->child->sibling, nullptr);
    test::set_up_problem(test::ref_position("8k/8P/9/9/9/9/9/9/9 b G 1"));
    EXPECT_EQ(run(), tsume_in_check);
    test::set_up_problem(test::ref_position("9/9/8P/9/9/9/9/9/9 b G 1"));
    EXPECT_EQ(run(), tsume_no_king);
}

}  // namespace
}  // namespace quendo
