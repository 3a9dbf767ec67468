// Board-editing primitives on the game position.
#include <vector>

#include "position_fixture.h"

namespace quendo::test {
namespace {

// The test writes only the piece code on 55, which is empty at the start, and leaves the lists
// alone. A piece that can promote goes through four codes: promoted, turned to the other side
// unpromoted, promoted there, and back. Each row ends on its starting code, so the cycle must
// close.
TEST_F(PositionTest, CyclePieceOrder) {
    struct cycle_case {
        const char* what;
        int start;
        std::vector<int> after;  // the codes after each call
    };
    const std::vector<cycle_case> cases = {
        {"silver",
         sente | kind_silver,
         {sente | kind_promoted_silver, gote | kind_silver, gote | kind_promoted_silver,
          sente | kind_silver}},
        {"rook",
         gote | kind_rook,
         {gote | kind_dragon, sente | kind_rook, sente | kind_dragon, gote | kind_rook}},
        {"pawn",
         sente | kind_pawn,
         {sente | kind_tokin, gote | kind_pawn, gote | kind_tokin, sente | kind_pawn}},
        {"gold only changes side", sente | kind_gold, {gote | kind_gold, sente | kind_gold}},
    };
    for (const cycle_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever the slot entry of 55 held before must still be there after the calls, since
        // cycling may change the piece code but not which slot the square names.
        const int slot = slot_board[0][55];
        ply_board[0][55] = static_cast<std::uint8_t>(c.start);
        for (int code : c.after) {
            EXPECT_EQ(edit_cycle_piece(55), 1);
            EXPECT_EQ(ply_board[0][55], code);
        }
        EXPECT_EQ(slot_board[0][55], slot);
    }
}

TEST_F(PositionTest, CycleRefusesTwoKingsOfOneColour) {
    // Both kings on the board: neither may change side.
    EXPECT_EQ(edit_cycle_piece(59), 0);
    // The refusal has to hold from both sides: turning either king would give one colour two.
    EXPECT_EQ(edit_cycle_piece(51), 0);
    EXPECT_EQ(ply_board[0][59], sente | kind_king);
    // With gote's king in the box, sente's king may turn round and back.
    edit_remove_piece(51);
    // Taking the king off 51 leaves one king on the board, so no colour can end up with two, and
    // the second call may turn it back for the same reason.
    EXPECT_EQ(edit_cycle_piece(59), 1);
    EXPECT_EQ(ply_board[0][59], gote | kind_king);
    EXPECT_EQ(edit_cycle_piece(59), 1);
    EXPECT_EQ(ply_board[0][59], sente | kind_king);
}

TEST_F(PositionTest, CycleOfEmptyOrOffBoardIndexChangesNothing) {
    const ply_bytes before = take_ply_bytes(0);
    // 55 is an empty square, 0, 10, 20 and 100 are walls, and 111 and 148 are hand slots with
    // nothing in them.
    for (int index : {55, 0, 10, 20, 100, 111, 148}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(edit_cycle_piece(index), 0);
    }
    EXPECT_TRUE(take_ply_bytes(0) == before);
}

TEST_F(PositionTest, SwappingSidesTwiceIsTheIdentity) {
    push(77, 76);
    push(33, 34);
    push(88, 22 | promote_flag);
    // The three pushes left the position on ply 3 with a bishop in sente's hand. It is copied down
    // because the checks below read ply 0, and cur_ply and its pointers must follow.
    copy_ply(cur_ply, 0);
    cur_ply = 0;
    refresh_cur_pointers();
    // Three moves from sente's start make it gote's turn, so the swap also has a side to move to
    // turn over.
    teban = gote;
    const ply_bytes before = take_ply_bytes(0);

    edit_swap_sides();
    EXPECT_EQ(teban, sente);
    // A square s goes to 110 - s, so 22 becomes 88, 76 becomes 34 and 34 becomes 76. Hand slots
    // such as 111 keep their index and only the owner changes.
    EXPECT_EQ(ply_board[0][88], gote | kind_horse);    // sente's horse on 22, turned round
    EXPECT_EQ(ply_board[0][34], gote | kind_pawn);     // sente's pawn of 76
    EXPECT_EQ(ply_board[0][76], sente | kind_pawn);    // gote's pawn of 34
    EXPECT_EQ(ply_board[0][111], gote | kind_bishop);  // sente's hand becomes gote's
    EXPECT_EQ(piece_list[0][slot_board[0][88]], 88);
    for (int slot = 1; slot <= 40; ++slot) {
        const int at = piece_list[0][slot];
        // A zero list entry means that the piece is neither on the board nor in a hand, so it has
        // no slot entry to compare.
        if (at) {
            EXPECT_EQ(slot_board[0][at], slot) << slot;
        }
    }

    edit_swap_sides();
    // This compares the whole ply, including slot entries and the hand end, so a swap that left
    // different stale bytes behind would fail too.
    EXPECT_TRUE(take_ply_bytes(0) == before);
    EXPECT_EQ(teban, gote);
}

TEST_F(PositionTest, MateProblemStart) {
    edit_tsume_start();
    // The 38 pieces other than kings fill 111 to 148, and the hand end is one past the last of
    // them.
    EXPECT_EQ(hand_end[0], 149);
    EXPECT_EQ(teban, sente);
    for (int square = 11; square <= 99; ++square)
        if (square != 51 && is_board_square(square)) {
            EXPECT_EQ(ply_board[0][square], 0);
        }
    EXPECT_EQ(ply_board[0][51], gote | kind_king);
    EXPECT_EQ(piece_list[0][40], 51);
    // Sente's king, slot 39, starts in the box, which the list shows as 0.
    EXPECT_EQ(piece_list[0][39], 0);
    for (int slot = 1; slot <= 38; ++slot) {
        const int hand = piece_list[0][slot];
        EXPECT_EQ(hand, 110 + slot);
        // kind_of_slot gives a bare kind, so equality here also means that a gote piece carries no
        // side bit.
        EXPECT_EQ(ply_board[0][hand], kind_of_slot(slot)) << "gote holds the piece of " << slot;
        EXPECT_EQ(slot_board[0][hand], slot);
    }
    // The tallies are rebuilt from the hand slots before they are read. Side 0 is gote.
    count_hands();
    EXPECT_EQ(hand_total(0), 38);
    EXPECT_EQ(hand_count(0, kind_pawn), 18);
    EXPECT_EQ(hand_total(1), 0);
}

TEST_F(PositionTest, ClearBoardAndFillGoteHand) {
    edit_clear_board();
    EXPECT_EQ(hand_end[0], first_hand_slot);
    for (int slot = 1; slot <= 40; ++slot) EXPECT_EQ(piece_list[0][slot], 0);
    for (int square = 11; square <= 99; ++square)
        if (is_board_square(square)) {
            EXPECT_EQ(ply_board[0][square], 0);
        }
    EXPECT_EQ(ply_board[0][20], wall_code);

    // A mate problem with only the kings placed: gote gets every other piece.
    ply_board[0][51] = gote | kind_king;
    ply_board[0][53] = sente | kind_gold;
    // A placed piece needs three entries that agree: its code on the board, its square in
    // piece_list and its slot in slot_board.
    piece_list[0][40] = 51;
    slot_board[0][51] = 40;
    piece_list[0][31] = 53;
    slot_board[0][53] = 31;
    fill_gote_hand();
    // Of the 38 pieces other than kings, the gold on 53 is already placed, which leaves 37 for the
    // hand and 3 of the 4 golds.
    EXPECT_EQ(hand_end[0], first_hand_slot + 37);
    EXPECT_EQ(piece_list[0][31], 53);
    EXPECT_EQ(piece_list[0][39], 0) << "kings stay in the box";
    count_hands();
    EXPECT_EQ(hand_total(0), 37);
    EXPECT_EQ(hand_count(0, kind_gold), 3);
}

TEST_F(PositionTest, PieceBoxListing) {
    edit_tsume_start();  // everything in hand; now put a silver and a pawn into the box
    // Clears the code and the list entry only. The slot entry and the hand end stay as they were.
    auto to_box_from_hand = [](int slot) {
        const int hand = piece_list[0][slot];
        ply_board[0][hand] = 0;
        piece_list[0][slot] = 0;
    };
    to_box_from_hand(29);
    to_box_from_hand(28);
    to_box_from_hand(5);
    // Only the list entry is written and square 59 stays empty, so the king must drop out of the
    // listing on the strength of piece_list alone.
    piece_list[0][39] = 59;  // sente's king back on the board
    piece_box_entry box[8];
    list_piece_box(box);
    EXPECT_EQ(box[0].kind, kind_silver);
    // Two silvers are in the box but share one entry, which names the lower slot, 28 and not 29.
    EXPECT_EQ(box[0].slot, 28);
    EXPECT_EQ(box[1].kind, kind_pawn);
    EXPECT_EQ(box[1].slot, 5);
    // The array is not initialised here, so the listing itself has to zero the entries it does not
    // use.
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(box[i].kind, 0);
        EXPECT_EQ(box[i].slot, 0);
    }

    // With sente's king boxed again, the king takes the first entry and the silver moves to the
    // second.
    piece_list[0][39] = 0;
    list_piece_box(box);
    EXPECT_EQ(box[0].kind, kind_king);
    EXPECT_EQ(box[0].slot, 39);
    EXPECT_EQ(box[1].kind, kind_silver);
}

TEST_F(PositionTest, RemovePieceIntoTheBox) {
    const int slot = slot_board[0][28];
    edit_remove_piece(28);
    EXPECT_EQ(ply_board[0][28], 0);
    EXPECT_EQ(piece_list[0][slot], 0);
    // The square's slot entry is stale now; removing again must not follow it.
    piece_list[0][slot] = 38;
    ply_board[0][38] = sente | kind_rook;  // as if the rook stood on 38
    edit_remove_piece(28);
    EXPECT_EQ(piece_list[0][slot], 38);
    // Puts the rook back in the box, so that the position is the even start without the rook of
    // 28, which is classified as handicap 3.
    piece_list[0][slot] = 0;
    ply_board[0][38] = 0;
    ASSERT_EQ(classify_handicap(), 0);
    EXPECT_EQ(teai, 3);
}

}  // namespace
}  // namespace quendo::test
