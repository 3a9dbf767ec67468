// The escape tests of the mate-problem conventions: one position per branch of
// can_escape_check, the checker taken from the solvers' move line, and the interposition
// tests' simulated captures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/check_escape.h"
#include "position/tsume_line.h"
#include "reference_shogi.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

class CheckEscape : public RulesTest {
  protected:
    void TearDown() override {
        cur_ply = 0;
        tsume_root_ply = 0;
    }
    // Copies ply 0 to `ply` with the move that led there in the solvers' line.
    void at_ply(int ply, int from, int to, int check) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
        count_hands();
        tsume_line[ply - 1].from = static_cast<std::uint8_t>(from);
        tsume_line[ply - 1].to = static_cast<std::uint8_t>(to);
        tsume_line[ply - 1].check = static_cast<std::uint8_t>(check);
    }
    bool escape_is(int from, int to) const { return cur_move.from == from && cur_move.to == to; }
};

TEST_F(CheckEscape, DoubleCheckOnlyByAKingStep) {
    // Rook on 19 and knight on 23 check the king on 11; the pawn on 22 could take the knight.
    ASSERT_TRUE(
        set_position({{11, "k"}, {22, "p"}, {19, "R"}, {23, "N"}, {32, "G"}, {59, "K"}}, "", gote));
    EXPECT_EQ(can_escape_check(gote), 0);
    EXPECT_EQ(is_checkmated(gote), 1);
    ASSERT_TRUE(set_position({{11, "k"}, {22, "p"}, {19, "R"}, {23, "N"}, {59, "K"}}, "", gote));
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_TRUE(escape_is(11, 21));
}

TEST_F(CheckEscape, CaptureOfTheCheckerAndPinnedCapturers) {
    // The gold on 52 checks, defended by the pawn on 53; the silver on 41 takes it.
    ASSERT_TRUE(set_position({{51, "k"}, {41, "s"}, {52, "G"}, {53, "P"}, {99, "K"}}, "", gote));
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_TRUE(escape_is(41, 52));
    // The same silver pinned along rank 1 by the rook on 21 is never used.
    ASSERT_TRUE(
        set_position({{51, "k"}, {41, "s"}, {21, "R"}, {52, "G"}, {53, "P"}, {99, "K"}}, "", gote));
    EXPECT_EQ(can_escape_check(gote), 0);
    EXPECT_EQ(is_checkmated(gote), 1);
}

TEST_F(CheckEscape, CheckerFromTheMoveLine) {
    ASSERT_TRUE(set_position({{51, "k"}, {41, "s"}, {52, "G"}, {53, "P"}, {99, "K"}}, "", gote));
    // A check given by a drop deep in a solve is taken as one that cannot be captured.
    tsume_root_ply = 4;
    at_ply(7, 115, 52, 0);
    EXPECT_EQ(can_escape_check(gote), 0);
    // Right after the root of the solve the capture is tried.
    at_ply(5, 115, 52, 0);
    EXPECT_EQ(can_escape_check(gote), 1);
    // Check byte 3: the checkers are counted on the board.
    at_ply(7, 115, 52, 3);
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_TRUE(escape_is(41, 52));
    // A board move with check byte 0: the moved piece checks and may be taken.
    at_ply(7, 62, 52, 0);
    EXPECT_EQ(can_escape_check(gote), 1);
    // Bit 7: a double check with the moved piece as one checker: only king steps count.
    at_ply(7, 62, 52, 0x80 | 59);
    EXPECT_EQ(can_escape_check(gote), 0);
    // Any other byte names the checker's square (a discovered check).
    at_ply(7, 62, 63, 52);
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_EQ(escape_state.checker, 52);
}

TEST_F(CheckEscape, KingStepLeavingOutTheChecker) {
    // A knight checks from 63; nothing takes it; the first free step in the scan order is 41.
    ASSERT_TRUE(set_position({{51, "k"}, {63, "N"}, {99, "K"}}, "", gote));
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_TRUE(escape_is(51, 41));
}

// Gote's king on 51 checked by the rook on 59; its own pawns on 41 and 61, the silver on 33
// covering 42. Only interpositions on the file can answer.
TEST_F(CheckEscape, LoneInterposerTakenWithARenewedCheckIsNoEscape) {
    // The gold on 62 is the only interposer: the knight takes on 52 (promoting, checking),
    // the rook on 53; either way the king is boxed in. Legal moves exist, but by the
    // conventions of mate problems this is mate.
    ASSERT_TRUE(set_position(
        {{51, "k"}, {41, "p"}, {61, "p"}, {62, "g"}, {59, "R"}, {33, "S"}, {64, "N"}, {99, "K"}},
        "", gote));
    EXPECT_EQ(can_escape_check(gote), 0);
    EXPECT_EQ(is_checkmated(gote), 0);
    EXPECT_EQ(can_interpose_drop(gote, 1), 0);  // nothing in hand
    // A second interposer on 52 (the gold on 42) makes it an escape at once.
    ASSERT_TRUE(set_position(
        {{51, "k"}, {41, "p"}, {61, "p"}, {62, "g"}, {42, "g"}, {59, "R"}, {64, "N"}, {99, "K"}},
        "", gote));
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_EQ(cur_move.to, 52);
}

TEST_F(CheckEscape, InterposerOnlyTheAttackersKingCanTakeIsAnEscape) {
    // The rook on 57 checks down the file but is pinned along rank 7 (king 47, gote rook 67);
    // the gold on 66 interposes on 56, where only sente's king could take it.
    ASSERT_TRUE(set_position({{51, "k"}, {57, "R"}, {47, "K"}, {67, "r"}, {66, "g"}}, "", gote));
    EXPECT_EQ(can_escape_by_interposing(gote), 1);
    EXPECT_TRUE(escape_is(66, 56));
}

TEST_F(CheckEscape, DropInterpositions) {
    // A gold in hand dropped on 52: the rook takes it promoting, and the king takes back.
    ASSERT_TRUE(set_position(
        {{51, "k"}, {41, "p"}, {61, "p"}, {59, "R"}, {33, "S"}, {73, "S"}, {99, "K"}}, "g", gote));
    EXPECT_EQ(can_escape_check(gote), 1);
    EXPECT_TRUE(escape_is(hand_slot_of(gote, kind_gold), 52));
}

// A capture of the dropped piece that gives double check with the king boxed in refutes the
// drop: nothing put on one line can meet two checkers.
TEST_F(CheckEscape, DoubleCheckAfterTheCaptureRefutesTheDrop) {
    // The lance on 53 checks; a gold dropped on 52 is taken by the rook from 42, which opens
    // the bishop on 24 onto the king as well.
    const std::string sfen = sfen_of(
        {{51, "k"}, {41, "p"}, {61, "p"}, {62, "g"}, {53, "L"}, {42, "R"}, {24, "B"}, {99, "K"}},
        "g", gote);
    ASSERT_TRUE(set_sfen(sfen));
    build_pin_lists();
    escape_state = check_escape_state{51, 0, 1, sente, 53};
    EXPECT_EQ(can_interpose_drop(gote, 1), 0);
    // The reference generator agrees that after G*52 R42x52+ gote has no move.
    ref::Pos p = ref::from_ply_bytes(cur_board, hand_end[0], gote);
    ASSERT_TRUE(ref::play_csa(p, "-0052KI"));
    ASSERT_TRUE(ref::play_csa(p, "+4252RY"));
    EXPECT_TRUE(ref::legal_moves(p).empty());
}

TEST_F(CheckEscape, KingHasEscape) {
    ASSERT_TRUE(set_position({{51, "k"}, {63, "N"}, {99, "K"}}, "", gote));
    EXPECT_EQ(king_has_escape(51, gote), 1);
    ASSERT_TRUE(
        set_position({{11, "k"}, {22, "p"}, {19, "R"}, {23, "N"}, {32, "G"}, {59, "K"}}, "", gote));
    EXPECT_EQ(king_has_escape(11, gote), 0);
}

// The checker's taker is found without asking for the far attackers (lances, bishops, rooks)
// until the walk reaches their slots; it must be the taker of the walk over the whole set:
// the first of the first ten attackers in slot order that is not pinned, or the king when
// nothing defends the checker. Every piece of the other side stands in for the checker.
TEST_F(CheckEscape, CheckerTakerIsTheWholeSetsFirstFreeAttacker) {
    int taken = 0, refused = 0;
    for (const auto& pos : playout_positions(60, 120, 77)) {
        load_playout(pos);
        for (int side : {gote, sente}) {
            const int other = opponent_of(side);
            for (int t = 11; t <= 99; ++t) {
                if (!is_board_square(t) || !is_side_piece(cur_board[t], other)) continue;
                escape_state.checker = t;
                cur_move = {};
                const int got = can_capture_checker(side);
                const int got_from = cur_move.from, got_to = target_of(cur_move.to);

                int want = 0, want_from = 0;
                std::uint64_t takers =
                    attacker_slots_on(cur_board, cur_piece_list, cur_slot_board, t, side);
                if (takers != 0) build_pin_lists();
                for (int n = 0; n < 10 && takers != 0 && !want; ++n, takers &= takers - 1) {
                    const int a = cur_piece_list[std::countr_zero(takers)];
                    const bool free = is_king(cur_board[a]) ? list_attackers(t, other, 1) == 0
                                                            : !pin_list[side_index(side)].find(a);
                    if (free) want = 1, want_from = a;
                }
                ASSERT_EQ(got, want) << "checker on " << t << " side " << side;
                if (want) {
                    ASSERT_EQ(got_from, want_from) << "checker on " << t << " side " << side;
                    ASSERT_EQ(got_to, t);
                    ++taken;
                } else {
                    ++refused;
                }
            }
        }
    }
    EXPECT_GT(taken, 1000);
    EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace quendo::test

namespace quendo::test {
namespace {

// The escape left in cur_move is a move the rules accept as it stands: a pawn or knight that
// answers the check on a square where it could never move again carries the promotion mark.
TEST_F(CheckEscape, EscapeIsAPlayableMove) {
    // The knight on 93 is the only piece that can come between the king on 91 and the rook on
    // 11; it lands on rank 1 and must promote.
    ASSERT_TRUE(set_position({{91, "K"}, {92, "P"}, {82, "B"}, {93, "N"}, {11, "r"}, {59, "k"}}, "",
                             sente));
    EXPECT_EQ(can_escape_check(sente), 1);
    EXPECT_TRUE(escape_is(93, 81 | promote_flag));
    EXPECT_EQ(check_move(cur_move.from, cur_move.to, sente), move_legal);
    // The pawn on 52 takes the checking gold on its last rank.
    ASSERT_TRUE(set_position({{62, "K"}, {52, "P"}, {51, "g"}, {19, "k"}}, "", sente));
    EXPECT_EQ(can_escape_check(sente), 1);
    EXPECT_TRUE(escape_is(52, 51 | promote_flag));
    EXPECT_EQ(check_move(cur_move.from, cur_move.to, sente), move_legal);
}

// The king in the corner, boxed in, checked down the file by the rook on 19: every piece put
// between is taken with a renewed check, so the tests nest square by square. A search's
// clock check is asked as they nest; a check that throws leaves the test with the board put
// back, and one that does not changes nothing.
TEST_F(CheckEscape, ClockCheckIsAskedInsideTheNestedTestsAndLeavesTheBoardWhole) {
    ASSERT_TRUE(set_sfen("7pk/9/6G2/+R5+B2/9/9/9/9/8R w b3g4s4n4l17p 1"));
    struct bytes {
        std::array<std::uint8_t, board_bytes> board, slots;
        std::array<std::uint8_t, 41> list;
        bool operator==(const bytes&) const = default;
    };
    const auto take = [] {
        refresh_cur_pointers();
        bytes b;
        std::copy_n(cur_board, b.board.size(), b.board.begin());
        std::copy_n(cur_slot_board, b.slots.size(), b.slots.begin());
        std::copy_n(cur_piece_list, b.list.size(), b.list.begin());
        return b;
    };
    const bytes before = take();
    EXPECT_EQ(can_escape_check(gote), 0);

    static int asks;
    asks = 0;
    {
        const escape_clock_scope counting([] { ++asks; });
        EXPECT_EQ(can_escape_check(gote), 0);
    }
    EXPECT_GT(asks, 0);

    struct time_up {};
    {
        const escape_clock_scope throwing([] { throw time_up{}; });
        EXPECT_THROW(can_escape_check(gote), time_up);
    }
    EXPECT_TRUE(take() == before);
    // The nesting bound and the working state are whole too: the same test answers as before.
    EXPECT_EQ(can_escape_check(gote), 0);
}

// A rook checks down rank 3 with gote's whole hand left to put in between, and a crowd of
// sente pieces takes every piece put there with a renewed check from another line. Unclocked,
// this one test simulates some 27 million captures (tens of seconds); a clock check that ends
// it after a thousand asks is met there, and it leaves the board as it found it.
TEST_F(CheckEscape, LongChaseOfInterpositionsEndsAtTheClock) {
    ASSERT_TRUE(set_sfen("S2S5/1G2L4/k7R/2G6/B+P7/1G1S5/R6B1/9/L8 w gs4n2l17p 1"));
    refresh_cur_pointers();
    const std::array<std::uint8_t, board_bytes> before_board = [] {
        std::array<std::uint8_t, board_bytes> b;
        std::copy_n(cur_board, b.size(), b.begin());
        return b;
    }();
    static int asks;
    asks = 0;
    struct time_up {};
    {
        const escape_clock_scope clock([] {
            if (++asks == 1000) throw time_up{};
        });
        EXPECT_THROW(can_escape_check(gote), time_up);
    }
    EXPECT_EQ(asks, 1000);
    refresh_cur_pointers();
    EXPECT_TRUE(std::equal(before_board.begin(), before_board.end(), cur_board));
}

// On every position in check of seeded play-outs: an escape that is found is a legal move,
// none is found where no legal move exists, and a legal king move or capture of a single
// checker is never overlooked.
TEST_F(CheckEscape, PlayoutEscapesAgreeWithTheLegalMoves) {
    const auto positions = playout_positions(300, 150, 4242);
    int checks = 0, escapes = 0;
    for (const auto& pos : positions) {
        load_playout(pos);
        const int side = pos.side;
        if (!is_in_check(side)) continue;
        ++checks;
        const int king = cur_piece_list[king_slot(side)];
        sq_list checkers;
        attackers_of(king, opponent_of(side), 2, checkers);
        bool simple = false;
        for_each_candidate(side, [&](int from, int to, int code) {
            if (code == move_legal &&
                (from == king || (checkers.count == 1 && target_of(to) == checkers.square[0])))
                simple = true;
            return false;
        });
        const int mated = is_checkmated(side);
        const int escape = can_escape_check(side);
        cur_ply = 0;
        refresh_cur_pointers();
        if (escape) {
            ++escapes;
            EXPECT_EQ(check_move(cur_move.from, cur_move.to, side), move_legal)
                << "escape " << int{cur_move.from} << "-" << int{cur_move.to};
            EXPECT_EQ(mated, 0);
        } else {
            EXPECT_FALSE(simple) << "a king move or capture of the checker was overlooked";
        }
        if (HasFailure()) return;
    }
    EXPECT_GT(checks, 500);
    EXPECT_GT(escapes, 400);
}

}  // namespace
}  // namespace quendo::test
