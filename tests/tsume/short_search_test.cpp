// Method 0 on its own: depths, the useless-interposition rule, the checks onto a square, the
// root-move tests and the path records.
#include <gtest/gtest.h>

#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "program/shell_state.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "support/scoped_globals.h"
#include "tsume/check_order.h"
#include "tsume/path_keys.h"
#include "tsume/quick_helpers.h"
#include "tsume/short_search.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_solve.h"

namespace quendo {
namespace {

class ShortSearch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::ensure_tables();
        normal_play = 0;
        tsume_mode = tsume_mode_kind::off;
    }
    void TearDown() override {
        mate_hash_free();
        kai_hash_free();
        normal_play = 1;
        test::BackendFixture::TearDown();
    }
    void load(const char* sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
        start = p;
        test::set_up_problem(p);
        ASSERT_EQ(kai_hash_alloc(), 0);
        ASSERT_EQ(mate_hash_alloc(), 0);
    }
    ref::Pos start;
};

TEST_F(ShortSearch, DepthsAndLimits) {
    // A mate in 1 by a drop: cur_move holds the hand slot.
    load("6+N1k/7ln/9/9/9/9/9/7R1/9 b BGL 1");
    EXPECT_EQ(tsume_short_search(sente, 0, 9, 0), 1);
    EXPECT_EQ(ply_board[0][cur_move.from], sente | kind_gold);
    EXPECT_EQ(cur_move.to, 21);
    // A mate in 7 is not found with 5 plies.
    load("9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1");
    EXPECT_EQ(tsume_short_search(sente, 0, 5, 0), 0);
    load("9/5B3/6SkN/8r/9/9/9/9/9 b RSP 1");
    EXPECT_EQ(tsume_short_search(sente, 0, 7, 0), 7);
    // No check at all: proven that no mate exists.
    load("4k4/9/9/9/9/9/9/9/9 b - 1");
    EXPECT_EQ(tsume_short_search(sente, 0, 9, 0), tsume_no_mate);
    EXPECT_EQ(cur_ply, 0);
}

// Without the defender's king there is nothing to check: the generator lists nothing and the
// search refuses the position before it generates anything.
TEST_F(ShortSearch, NoDefendersKingIsRefused) {
    load("9/9/9/9/9/9/9/4R4/4K4 b GS 1");
    build_attack_map_raw();
    EXPECT_EQ(oute_gen_ordered(sente, 0), -1);
    EXPECT_EQ(cur_movlist().count, 0);
    EXPECT_EQ(tsume_short_search(sente, 0, 9, 0), tsume_no_king);
    EXPECT_EQ(cur_ply, 0);
}

// The rook comes down the file; every gold the defender could drop between is simply taken
// by the rook, and that is mate. Such drops change nothing (無駄合): the rook move itself is
// the mate, in one.
TEST_F(ShortSearch, UselessInterpositionsAreNotCounted) {
    load("7lk/7p1/9/7N1/6R2/9/9/9/9 b g 1");
    tsume_mode = tsume_mode_kind::solution_wanted;
    EXPECT_EQ(tsume_short_search(sente, 0, 9, 0), 1);
    EXPECT_EQ(cur_move.from, 35);
    EXPECT_EQ(cur_move.to, 15);
    ASSERT_EQ(test::solution_moves(start).size(), 1u);
    // The brute-force prover, which counts every interposition, needs three plies.
    ref::Prover prover;
    EXPECT_EQ(prover.mate_length(start, 5), 3);
    tsume_mode = tsume_mode_kind::off;
}

TEST_F(ShortSearch, ChecksOntoASquare) {
    // With the rook on 15, the checks onto 12: the rook coming along the line towards the king
    // (250), promoting first (250 + 10, kept at 254); the knight jumping in must promote and
    // checks as a gold (50 + its gain 2).
    load("7lk/7p1/9/7N1/8R/9/9/9/9 b g 1");
    quick_checks_onto(sente, 12);
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entry[0].from, 15);
    EXPECT_EQ(list.entry[0].to, 0x80 | 12);
    EXPECT_EQ(list.entry[0].priority, 254);
    EXPECT_EQ(list.entry[1].to, 12);
    EXPECT_EQ(list.entry[1].priority, 250);
    EXPECT_EQ(list.entry[2].from, 24);
    EXPECT_EQ(list.entry[2].to, 0x80 | 12);
    EXPECT_EQ(list.entry[2].priority, 52);
    // Drops onto 12 cannot help: the rook takes and mates.
    EXPECT_EQ(quick_drops_may_help(12, gote, sente, -1), 0);
    // Onto 14 they cannot either (the rook takes on 14 and mates along the file).
    EXPECT_EQ(quick_drops_may_help(14, gote, sente, -1), 0);
}

// A hinted drop the defender cannot make is no defence: the node goes on with its own moves.
TEST_F(ShortSearch, IllegalHintedDropIsNoDefence) {
    load("7lk/7p1/9/7N1/8R/9/9/9/9 b g 1");
    refresh_cur_pointers();
    const int empty_slot = hand_end[0];  // no piece stands there
    EXPECT_EQ(quick_try_hint_drop(empty_slot, 13, gote, -1, 3, sente, 0, tsume_or_node), 1);
    // The gold it holds could go there, but the rook takes it and mates: useless, nothing to
    // learn either.
    const int gold = hand_slot(0, kind_gold);
    EXPECT_EQ(quick_try_hint_drop(gold, 13, gote, -1, 3, sente, 0, tsume_or_node), 1);
}

TEST_F(ShortSearch, HintGoesFirst) {
    load("4k4/9/4P4/9/9/9/9/9/9 b G 1");
    build_attack_map_raw();
    ASSERT_GT(oute_gen_ordered(sente, 0), 1);
    const movlist_t& list = cur_movlist();
    const movlist_entry last = list.entry[list.count - 1];
    ASSERT_LT(last.priority, 255);
    tsume_hint[0] = {last.from, last.to};
    tsume_hint_first();
    EXPECT_EQ(list.entry[0].from, last.from);
    EXPECT_EQ(list.entry[0].to, last.to);
    EXPECT_EQ(list.entry[0].priority, 255);
    tsume_hint[0] = {};
}

TEST(RootMoves, ExcludedAndRootOnlyMatches) {
    test::ensure_tables();
    struct match_case {
        const char* what;
        int pair_from, pair_to;
        int promo_free, drop_free, all;
        int from, to, kind;
        int expected;
    };
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("4k4/9/9/9/9/9/9/9/9 b RB 1", p));
    test::load_ref_position(p);
    tsume_defender = 0;
    const match_case cases[] = {
        {"same board move", 33, 32, 0, 0, 0, 33, 32, 0, 1},
        {"other promotion", 33, 32 | 0x80, 0, 0, 0, 33, 32, 0, 0},
        {"promotion ignored", 33, 32 | 0x80, 1, 0, 0, 33, 32, 0, 1},
        {"same drop", 7, 55, 0, 0, 0, 111, 55, 7, 1},
        {"drop of another kind", 6, 55, 0, 0, 0, 111, 55, 7, 0},
        {"board move against a drop pair", 7, 55, 0, 0, 0, 57, 55, 0, 0},
        {"rook drop on the same line", 7, 55, 0, 0, 0, 111, 57, 7, 0},
        {"same line, drop place free", 7, 55, 0, 1, 0, 111, 57, 7, 1},
        {"other line, drop place free", 7, 55, 0, 1, 0, 111, 41, 7, 0},
    };
    for (const auto& c : cases) {
        yozume_excluded[0] = {static_cast<std::uint8_t>(c.pair_from),
                              static_cast<std::uint8_t>(c.pair_to)};
        yozume_excluded_count = 1;
        yozume_promo_free = c.promo_free;
        yozume_drop_free = c.drop_free;
        yozume_check_all = c.all;
        EXPECT_EQ(tsume_excluded_match(c.from, c.to, c.kind), c.expected) << c.what;
    }
    // Only the first pair counts unless every alternative is collected.
    yozume_promo_free = yozume_drop_free = 0;
    yozume_excluded[0] = {33, 32};
    yozume_excluded[1] = {44, 43};
    yozume_excluded_count = 2;
    yozume_check_all = 0;
    EXPECT_EQ(tsume_excluded_match(44, 43, 0), 0);
    yozume_check_all = 1;
    EXPECT_EQ(tsume_excluded_match(44, 43, 0), 1);
    yozume_excluded_count = 0;
    // The analysis' single move: a board square needs from and to, a kind a drop of it.
    tsume_root_only_from = 33;
    tsume_root_only_to = 32;
    EXPECT_EQ(tsume_root_only_match(33, 32, 0), 1);
    EXPECT_EQ(tsume_root_only_match(33, 32 | 0x80, 0), 0);
    tsume_root_only_from = 7;
    tsume_root_only_to = 55;
    EXPECT_EQ(tsume_root_only_match(112, 55, 7), 1);
    EXPECT_EQ(tsume_root_only_match(112, 55, 6), 0);
    EXPECT_EQ(tsume_root_only_match(112, 54, 7), 0);
}

TEST(PathRecords, RepetitionNeedsTheSameSideAndNoStrongerHand) {
    test::ensure_tables();
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("4k4/9/9/9/9/9/9/9/9 b G 1", p));
    test::load_ref_position(p);
    tsume_root_ply = 0;
    tsume_path_dep = 0;
    // Ply 0 recorded with a gold in hand, as path-dependent.
    path_push_key_dep(sente);
    // Ply 2 holds the same position: a repetition, and it leaned on a dependent record.
    copy_ply(0, 2);
    cur_ply = 2;
    refresh_cur_pointers();
    count_hands();
    EXPECT_EQ(path_is_repetition(sente), 1);
    EXPECT_EQ(tsume_path_dep, 1);
    // With one more gold than recorded it is not a repetition (the attacker gained).
    tsume_path_keys[0].hand = make_hand_word(0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(path_is_repetition(sente), 0);
    // Ply 1 has the other side to move: never compared.
    tsume_path_keys[0].key = 0;
    tsume_path_keys[1] = {zobrist_key.stored, make_hand_word(0, 0, 0, 0, 1, 0, 0), false};
    EXPECT_EQ(path_is_repetition(sente), 0);
    // Three plies back is what the interposition test compares.
    cur_ply = 4;
    copy_ply(0, 4);
    refresh_cur_pointers();
    count_hands();
    EXPECT_EQ(path_is_repetition_all(sente), 1);
    cur_ply = 0;
    refresh_cur_pointers();
}

// The short form of a line's following moves: the source square goes where no other piece of
// that name could have come, 打 where only a drop could put the piece there.
TEST(ProgressText, LineMovesInShortForm) {
    struct text_case {
        int from, to, piece, previous_to;
        const char* expected;
    };
    const int s = sente, g = gote;
    const text_case cases[] = {
        {24, 23, s | kind_pawn, 23, "同歩"},
        {24, 23, s | kind_pawn, 0, "２三歩"},
        {24, 23 | 0x80, s | kind_pawn, 0, "２三歩成"},
        {65, 53, s | kind_knight, 0, "５三桂(65)"},
        {25, 13, s | kind_knight, 0, "１三桂"},
        {25, 13 | 0x80, s | kind_knight, 0, "１三桂成"},
        {55, 11 | 0x80, s | kind_bishop, 0, "１一角成"},
        {88, 22 | 0x80, s | kind_bishop, 0, "２二角成(88)"},
        {59, 58, s | kind_king, 0, "５八玉"},
        {52, 51, s | kind_gold, 51, "同金(52)"},
        {112, 55, s | kind_pawn, 0, "５五歩"},
        {112, 59, s | kind_lance, 0, "５九香"},
        {112, 51, s | kind_lance, 0, "５一香打"},
        {112, 51, g | kind_lance, 0, "５一香"},
        {112, 58, s | kind_knight, 0, "５八桂"},
        {112, 57, s | kind_knight, 0, "５七桂打"},
        {112, 55, s | kind_gold, 0, "５五金打"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_move_text(c.from, c.to, c.piece, c.previous_to), c.expected) << c.expected;
}

// The solver shows the length it tries and the checking move in the left status column,
// except during a mate-problem match.
TEST_F(ShortSearch, ProgressTextOfTheSolve) {
    test::ScopedGlobals keep(thinking_display, notation_style, app_mode);
    thinking_display = 1;
    notation_style = 0;
    ref::Pos p;
    ASSERT_TRUE(ref::parse_sfen("6+N1k/7ln/9/9/9/9/9/7R1/9 b G 1", p));
    test::set_up_problem(p);
    int seconds = 0;
    ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
    EXPECT_EQ(backend.last_status().rfind(" 1手詰、▲２一金打を読んでいます...", 0), 0u)
        << backend.last_status();
    // The traditional notation: no 打 where no board piece could go, and an 8-byte text gets an
    // ideographic blank when only the checking move is shown.
    notation_style = 2;
    test::set_up_problem(p);
    ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
    EXPECT_EQ(backend.last_status().rfind(" 1手詰、▲２一金　を読んでいます...", 0), 0u)
        << backend.last_status();
    backend.clear();
    app_mode = shell_mode::match;
    test::set_up_problem(p);
    ASSERT_EQ(tsume_solve(sente, 1599, 0, &seconds), 1);
    EXPECT_EQ(backend.last_status(), "");
}

}  // namespace
}  // namespace quendo
