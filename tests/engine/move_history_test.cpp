// The move-history predicates, reading the search line and the game record through one helper.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "movegen/move_history.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "record/kifu_tree.h"
#include "search/node_state.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"

namespace quendo {
namespace {

// A move as the line and the record hold it (a drop's from is a hand slot in the line, the
// drop code 0x80 + kind in the record; both count as drops).
struct mv {
    int from, to, piece, captured;
};
constexpr int drop = 111;          // a hand slot, for line moves
constexpr int record_drop = 0x80;  // a drop code, for record moves
constexpr int S = 0x80;            // sente bit of piece codes

// The board of ply 0 from the SFEN, copied up to `ply`; the search line below `ply` holds
// `line` (line[0] is the move made at ply 0) and the record holds `record` (its last move is
// move N, the one that led to ply 0).
void set_history(const char* sfen, int ply, std::initializer_list<mv> line,
                 std::initializer_list<mv> record) {
    ASSERT_TRUE(test::set_sfen(sfen));
    for (int p = 1; p <= ply; ++p) copy_ply(0, p);
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    int p = 0;
    for (const mv& m : line) {
        search_line[p].from = static_cast<std::uint8_t>(m.from);
        search_line[p].to = static_cast<std::uint8_t>(m.to);
        search_line[p].piece = static_cast<std::uint8_t>(m.piece);
        search_line[p].captured = static_cast<std::uint8_t>(m.captured);
        ++p;
    }
    ASSERT_EQ(p, ply);
    kifu_alloc_pool_sized(16);
    kifu_clear();
    kifu_node* at = kifu_start_node();
    for (const mv& m : record) {
        kifu_node* n = kifu_new_node();
        ASSERT_NE(n, nullptr);
        n->from = static_cast<std::uint8_t>(m.from);
        n->to = static_cast<std::uint8_t>(m.to);
        n->piece = static_cast<std::uint8_t>(m.piece);
        n->captured = static_cast<std::uint8_t>(m.captured);
        at->child = n;
        at = n;
    }
    kifu_current = at;
    cur_move_no = static_cast<int>(record.size());
    cur_ply = ply;
    refresh_cur_pointers();
}

constexpr const char* empty_board = "9/9/9/9/9/9/9/9/9 b SGP 1";

TEST(HistoryMove, LineThenRecord) {
    set_history(empty_board, 2, {{77, 76, S | 1, 0}, {33, 34, 1, 0}},
                {{27, 26, S | 1, 0}, {83, 84, 1, 0}, {59, 58, S | 8, 0}});
    EXPECT_EQ(history_move(2, 1).from, 33);  // the opponent's last move: made at ply 1
    EXPECT_EQ(history_move(2, 2).from, 77);
    EXPECT_EQ(history_move(2, 3).from, 59);  // record move N
    EXPECT_EQ(history_move(2, 4).from, 83);
    EXPECT_EQ(history_move(2, 5).from, 27);
    EXPECT_FALSE(history_move(2, 6).exists);  // before the first record move
}

TEST(HistFutileDropCycle, Cases) {
    // Gote drops a pawn on 53, sente drops a gold on 45, the pawn takes a gold on 54.
    const mv pawn_drop{drop, 53, 1, 0}, gold_drop{drop, 45, S | 5, 0}, pawn_takes{53, 54, 1, S | 5};
    set_history(empty_board, 3, {pawn_drop, gold_drop, pawn_takes}, {});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 1);
    EXPECT_EQ(hist_futile_drop_cycle(45, 54 | 0x80), 0);  // a promoting candidate never matches
    EXPECT_EQ(hist_futile_drop_cycle(46, 54), 0);
    // One ply further the same moves are M4..M2: nothing.
    set_history(empty_board, 4, {pawn_drop, gold_drop, pawn_takes, {77, 76, S | 1, 0}}, {});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 0);
    // A silver drop of sente and a pawn taking a silver on 54.
    set_history(empty_board, 3, {pawn_drop, {drop, 45, S | 4, 0}, {53, 54, 1, S | 4}}, {});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 1);
    // A knight is not among the kinds.
    set_history(empty_board, 3, {pawn_drop, {drop, 45, S | 3, 0}, {53, 54, 1, S | 3}}, {});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 0);
    // At ply 1 the pawn drop and the gold drop are record moves N - 1 and N.
    set_history(empty_board, 1, {pawn_takes},
                {{record_drop | 1, 53, 1, 0}, {record_drop | 0x15, 45, S | 5, 0}});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 1);
    // At ply 0 the pattern is not tested.
    set_history(empty_board, 0, {},
                {{record_drop | 1, 53, 1, 0}, {record_drop | 0x15, 45, S | 5, 0}, pawn_takes});
    EXPECT_EQ(hist_futile_drop_cycle(45, 54), 0);
}

TEST(HistWastedMove, W1DropTradedBack) {
    // Sente drops a silver on 44; gote's silver takes a silver on 33.
    set_history(empty_board, 2, {{drop, 44, S | 4, 0}, {32, 33, 4, S | 4}}, {});
    EXPECT_EQ(hist_wasted_move(44, 33), 1);
    EXPECT_EQ(hist_wasted_move(44, 33 | 0x80), 0);
    set_history(empty_board, 2, {{drop, 44, S | 4, 0}, {32, 33, 5, S | 4}}, {});
    EXPECT_EQ(hist_wasted_move(44, 33), 0);  // taken by a gold
}

TEST(HistWastedMove, W2SameKindDropped) {
    // Sente's gold dropped on 56, gote's gold dropped on 52; a gold of gote on 53.
    const char* board = "9/4g4/4g4/9/9/4G4/9/9/9 b - 1";
    set_history(board, 2, {{drop, 56, S | 5, 0}, {drop, 52, 5, 0}}, {});
    EXPECT_EQ(hist_wasted_move(56, 53), 1);
    EXPECT_EQ(hist_wasted_move(56, 53 | 0x80), 1);  // W2 compares the square without the bit
    EXPECT_EQ(hist_wasted_move(56, 52), 0);         // onto y itself
    EXPECT_EQ(hist_wasted_move(56, 55), 0);         // 55 holds no gold
}

TEST(HistWastedMove, W3RecaptureByDrop) {
    // Sente's silver took a silver 46 -> 45, gote's silver took back on 45; sente holds a silver.
    const char* board = "9/9/9/9/4s4/9/9/9/9 b S 1";
    set_history(board, 2, {{46, 45, S | 4, 4}, {34, 45, 4, S | 4}}, {});
    EXPECT_EQ(hist_wasted_move(111, 46), 1);
    set_history(board, 2, {{46, 45, S | 4, 4}, {34, 45 | 0x80, 4, S | 4}}, {});
    EXPECT_EQ(hist_wasted_move(111, 46), 0);  // the retake promoted
}

TEST(HistWastedMove, W4BackAndForth) {
    const char* board = "9/9/6b2/9/4R4/9/9/9/9 b - 1";  // rook on 55, gote's bishop on 33
    set_history(board, 2, {{25, 55, S | 7, 0}, {22, 33, 6, 0}}, {});
    EXPECT_EQ(hist_wasted_move(55, 25), 1);
    EXPECT_EQ(hist_wasted_move(55, 25 | 0x80), 0);
    // The opponent's piece captured something: not a back-and-forth.
    set_history(board, 2, {{25, 55, S | 7, 0}, {22, 33, 6, S | 1}}, {});
    EXPECT_EQ(hist_wasted_move(55, 25), 0);
    // The square left is occupied again.
    set_history("9/9/6b2/9/4R2P1/9/9/9/9 b - 1", 2, {{25, 55, S | 7, 0}, {22, 33, 6, 0}}, {});
    EXPECT_EQ(hist_wasted_move(55, 25), 0);
    // The same moves one ply further back are M3 and M2: nothing.
    set_history(board, 3, {{25, 55, S | 7, 0}, {22, 33, 6, 0}, {99, 98, S | 2, 0}}, {});
    EXPECT_EQ(hist_wasted_move(55, 25), 0);
}

TEST(HistWastedMove, RecordMovesAtTheGamePosition) {
    const char* board = "9/9/6b2/9/4R4/9/9/9/9 b - 1";
    const mv rook{25, 55, S | 7, 0}, bishop{22, 33, 6, 0}, first{77, 76, S | 1, 0};
    set_history(board, 0, {}, {rook, bishop});  // N = 2: fewer than three record moves
    EXPECT_EQ(hist_wasted_move(55, 25), 0);
    set_history(board, 0, {}, {first, rook, bishop});
    EXPECT_EQ(hist_wasted_move(55, 25), 1);
    set_history(board, 1, {bishop}, {rook});  // at ply 1, N = 1 is enough for W4
    EXPECT_EQ(hist_wasted_move(55, 25), 1);
}

TEST(HistRedropAfterCapture, Cases) {
    const mv d1{record_drop | 0x14, 55, S | 4, 0}, c1{44, 55, 4, S | 4}, c2{56, 55, S | 5, 4},
        d2{record_drop | 0x04, 44, 4, 0};
    set_history(empty_board, 0, {}, {d1, c1, c2, d2});
    EXPECT_EQ(hist_redrop_after_capture(55, 56), 1);
    EXPECT_EQ(hist_redrop_after_capture(55, 56 | 0x80), 0);
    set_history(empty_board, 0, {}, {d1, c1, {56, 55 | 0x80, S | 7, 4}, d2});
    EXPECT_EQ(hist_redrop_after_capture(55, 56), 0);  // the recapture promoted
    set_history(empty_board, 0, {}, {d1, c1, c2, {record_drop | 0x04, 45, 4, 0}});
    EXPECT_EQ(hist_redrop_after_capture(55, 56), 0);  // dropped elsewhere
}

TEST(HistFutileRootMove, Patterns) {
    // R1: sente dropped a gold on 55, gote's rook stepped 52 -> 42; the gold steps to 52.
    set_history(empty_board, 0, {}, {{record_drop | 0x15, 55, S | 5, 0}, {52, 42, 7, 0}});
    EXPECT_EQ(hist_futile_root_move(55, 52), 1);
    EXPECT_EQ(hist_futile_root_move(55, 52 | 0x80), 1);  // R1 removes the bit
    {
        test::ScopedGlobals keep(max_record_length);
        max_record_length = 2;
        EXPECT_EQ(hist_futile_root_move(55, 52), 0);  // N reaches the maximum length
    }
    set_history(empty_board, 0, {}, {{record_drop | 0x15, 55, S | 5, 0}, {52, 42, 7, S | 1}});
    EXPECT_EQ(hist_futile_root_move(55, 52), 0);  // the rook captured

    // R2: a drop on 44 taken by gote's silver from 33; sente drops onto 33.
    set_history(empty_board, 0, {}, {{record_drop | 0x11, 44, S | 1, 0}, {33, 44, 4, S | 1}});
    EXPECT_EQ(hist_futile_root_move(111, 33), 1);
    set_history(empty_board, 0, {},
                {{record_drop | 0x11, 44, S | 1, 0}, {33, 44 | 0x80, 4, S | 1}});
    EXPECT_EQ(hist_futile_root_move(111, 33), 0);  // a silver's promotion bit counts
    set_history(empty_board, 0, {},
                {{record_drop | 0x11, 44, S | 1, 0}, {34, 44 | 0x80, 7, S | 1}});
    EXPECT_EQ(hist_futile_root_move(111, 34), 1);  // a rook's does not

    // R3: sente's gold stepped 58 -> 57, gote's gold took it from 56; sente drops a gold on 58
    // (the hand holds a silver first: slot 111, then a gold: 112).
    set_history("9/9/9/9/9/9/9/9/9 b SG 1", 0, {}, {{58, 57, S | 5, 0}, {56, 57, 5, S | 5}});
    EXPECT_EQ(hist_futile_root_move(112, 58), 1);
    EXPECT_EQ(hist_futile_root_move(111, 58), 0);  // a silver is not the kind
    // A tokin counts as a gold.
    set_history("9/9/9/9/9/9/9/9/9 b SG 1", 0, {}, {{58, 57, S | 9, 0}, {56, 57, 5, S | 9}});
    EXPECT_EQ(hist_futile_root_move(112, 58), 1);

    // R4: silvers dropped on 55 and 54, sente's silver takes on 54, gote's gold from 53 takes
    // back; sente drops onto 53.
    set_history(empty_board, 0, {},
                {{77, 76, S | 1, 0},
                 {record_drop | 0x14, 55, S | 4, 0},
                 {record_drop | 0x04, 54, 4, 0},
                 {55, 54, S | 4, 4},
                 {53, 54, 5, S | 4}});
    EXPECT_EQ(hist_futile_root_move(111, 53), 1);
    EXPECT_EQ(hist_futile_root_move(111, 52), 0);

    // R5: a drop on 55 taken from 53, a drop on 56 taken by the same piece from 55.
    set_history(empty_board, 0, {},
                {{record_drop | 0x11, 55, S | 1, 0},
                 {53, 55, 5, S | 1},
                 {record_drop | 0x11, 56, S | 1, 0},
                 {55, 56, 5, S | 1}});
    EXPECT_EQ(hist_drop_recaptured_twice(), 53);
    EXPECT_EQ(hist_futile_root_move(111, 53), 1);
    EXPECT_EQ(hist_futile_root_move(111, 53 | 0x80), 0);
}

TEST(HistSamePieceDetour, Cases) {
    // The side's rook went 28 -> 58 two plies back; at that ply it could also go to 38.
    const mv rook{28, 58, S | 7, 0}, reply{33, 34, 1, 0};
    set_history(empty_board, 2, {rook, reply}, {});
    movlist[0].count = 2;
    movlist[0].entry[0] = {28, 38, 5, 0, 0, 0};
    movlist[0].entry[1] = {77, 76, 5, 0, 0, 0};
    EXPECT_EQ(hist_same_piece_detour(58, 28), 1);  // back to its origin
    EXPECT_EQ(hist_same_piece_detour(58, 38), 1);  // where it could have gone at once
    EXPECT_EQ(hist_same_piece_detour(58, 76), 0);  // another piece's candidate
    EXPECT_EQ(hist_same_piece_detour(57, 28), 0);  // not the piece that moved
    // A capture is no detour; plies 0 and 1 answer 0.
    set_history(empty_board, 2, {{28, 58, S | 7, 1}, reply}, {});
    EXPECT_EQ(hist_same_piece_detour(58, 28), 0);
    set_history(empty_board, 1, {reply}, {rook});
    EXPECT_EQ(hist_same_piece_detour(58, 28), 0);
    // At ply 3 the side's previous move is the reply of ply 1, not the rook's move three plies
    // back.
    set_history(empty_board, 3, {rook, reply, {99, 98, S | 2, 0}}, {});
    EXPECT_EQ(hist_same_piece_detour(58, 28), 0);
    movlist[0].count = 0;
}

}  // namespace
}  // namespace quendo
