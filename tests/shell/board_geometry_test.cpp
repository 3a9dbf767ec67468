// Where the view finds squares, hand pieces and box kinds under a point, on a normal and a
// turned board.
#include <gtest/gtest.h>

#include "position/board_tables.h"
#include "position/position_stack.h"
#include "record/record_state.h"
#include "shell/board_geometry.h"

namespace quendo {
namespace {

class BoardGeometry : public ::testing::Test {
  protected:
    void SetUp() override {
        init_board_tables();
        cell_w = 36;
        cell_h = 39;
        rotated_board = 0;
    }
    void TearDown() override { rotated_board = 0; }

    // Puts pieces into the hands of ply 0 from hand slot 111 on.
    static void give_hands(std::initializer_list<int> codes) {
        int slot = first_hand_slot;
        for (int code : codes) ply_board[0][slot++] = static_cast<std::uint8_t>(code);
        hand_end[0] = static_cast<std::uint8_t>(slot);
    }

    static view_point centre_of_square(int square) {
        view_point p = square_image_pos(square);
        return {p.x + cell_w / 2, p.y + cell_h / 2};
    }
    static view_point centre_of_stand_kind(int side, int kind, int dx = 0) {
        view_point p = stand_cell_pos(side, kind);
        return {p.x + cell_w / 2 + dx, p.y + cell_h / 2};
    }
};

TEST_F(BoardGeometry, CornerSquaresMapBothWays) {
    struct Case {
        int rotated;
        int square;
        int column, row;
    };
    const Case cases[] = {{0, 11, 8, 0}, {0, 91, 0, 0}, {0, 19, 8, 8}, {0, 99, 0, 8},
                          {1, 11, 0, 8}, {1, 91, 8, 8}, {1, 19, 0, 0}, {1, 99, 8, 0}};
    for (const Case& c : cases) {
        rotated_board = c.rotated;
        int column = -1, row = -1;
        square_cell(c.square, column, row);
        EXPECT_EQ(column, c.column) << "square " << c.square << " rotated " << c.rotated;
        EXPECT_EQ(row, c.row) << "square " << c.square << " rotated " << c.rotated;
        const view_point p = centre_of_square(c.square);
        // Pick 4 answers any square; pick 0 only a square with a piece of the side.
        EXPECT_EQ(hit_test_board(shell_mode::normal, sente, p.x, p.y, 0), c.square) << c.square;
        const int owner = c.square % 10 == 9 ? sente : gote;
        EXPECT_EQ(hit_test_board(shell_mode::game, owner, p.x, p.y, 0), c.square) << c.square;
        EXPECT_EQ(hit_test_board(shell_mode::game, owner ^ 0x80, p.x, p.y, 0), 0) << c.square;
    }
    // Turned a half turn, square 11 is the bottom-left image: file 1 on the left, rank 1 at
    // the bottom.
    rotated_board = 1;
    EXPECT_EQ(square_image_pos(11), (view_point{coord_margin_x() + 3 * cell_w + 22,
                                                coord_margin_y() + 8 * (cell_h + 3) + 4}));
}

TEST_F(BoardGeometry, GridLinesAndSeamsAreDead) {
    const int left = coord_margin_x() + 3 * cell_w + 20;
    const int top = coord_margin_y() + 2;
    EXPECT_EQ(hit_test_board(shell_mode::normal, sente, left + 1, top + 10, 0),
              0);  // vertical line
    EXPECT_EQ(hit_test_board(shell_mode::normal, sente, left + 10, top + cell_h + 2, 0),
              0);  // seam below a row
    EXPECT_EQ(hit_test_board(shell_mode::normal, sente, left + 10, top - 1, 0),
              -1);  // above the board
    EXPECT_EQ(hit_test_board(shell_mode::normal, sente, left + 10, top + 10, 0), 91);
}

TEST_F(BoardGeometry, StandsAnswerTheirOwnSideOnly) {
    // Sente: three pawns and a rook; gote: a rook and two pawns and a bishop.
    give_hands({0x81, 0x81, 0x81, 0x87, 0x07, 0x01, 0x01, 0x06});
    for (int rotated : {0, 1}) {
        rotated_board = rotated;
        for (int side : {sente, gote})
            for (int kind : {kind_pawn, kind_rook}) {
                const view_point p = centre_of_stand_kind(side, kind);
                const int slot = hit_test_board(shell_mode::game, side, p.x, p.y, 0);
                ASSERT_TRUE(is_hand_slot(slot)) << "rotated " << rotated << " kind " << kind;
                EXPECT_EQ(ply_board[0][slot], make_piece(side, kind));
                // The other side cannot lift it; board editing (pick 2) can.
                EXPECT_EQ(hit_test_board(shell_mode::game, side ^ 0x80, p.x, p.y, 0), 0);
                EXPECT_EQ(hit_test_board(shell_mode::editing, sente, p.x, p.y, 0), slot);
            }
    }
}

TEST_F(BoardGeometry, StandLayoutFollowsTheKindOrder) {
    give_hands({0x81, 0x81, 0x81, 0x07, 0x01, 0x01, 0x01});
    // Sente holds only pawns: row 0 of the lower stand, left column.
    EXPECT_EQ(stand_position(sente, kind_pawn), 1);
    // Gote's rook is at the bottom-right of the upper stand, the pawns on the row above.
    EXPECT_EQ(stand_position(gote, kind_rook), 1);
    EXPECT_EQ(stand_position(gote, kind_pawn), 4);
    const view_point rook = stand_cell_pos(gote, kind_rook);
    const view_point pawns = stand_cell_pos(gote, kind_pawn);
    EXPECT_GT(rook.x, pawns.x);
    EXPECT_GT(rook.y, pawns.y);
    // A pile of more than two pawns answers in both columns of its row.
    const int d = stand_column_width();
    const view_point right_half = centre_of_stand_kind(gote, kind_pawn, d);
    EXPECT_EQ(ply_board[0][hit_test_board(shell_mode::game, gote, right_half.x, right_half.y, 0)],
              0x01);
}

TEST_F(BoardGeometry, PawnPileStep) {
    cell_w = 31;
    EXPECT_EQ(stand_column_width(), 51);
    EXPECT_EQ(pile_step(kind_pawn, 18), 4);
    EXPECT_EQ(pile_step(kind_pawn, 2), 28);
    EXPECT_EQ(pile_step(kind_gold, 1), 0);
}

TEST_F(BoardGeometry, EditingDropTargets) {
    give_hands({0x81});
    // Two lances in the box.
    for (int s = 19; s <= 22; ++s)
        if (piece_list[0][s] == 11 || piece_list[0][s] == 19) {
            ply_board[0][piece_list[0][s]] = 0;
            piece_list[0][s] = 0;
        }
    ASSERT_EQ(box_count(kind_lance), 2);
    const view_rect box = piece_box_rect();
    const view_point lance = box_cell_pos(kind_lance);
    EXPECT_EQ(hit_test_box(lance.x + 5, lance.y + 5), kind_lance);
    EXPECT_EQ(
        hit_test_board(shell_mode::editing_piece_held, sente, box.left + 10, box.bottom - 10, 77),
        3);
    // A box piece back into the box, a king onto a stand and a hand piece onto its own stand.
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, box.left + 10, box.bottom - 10,
                             kind_lance),
              0);
    const view_rect lower = lower_stand_rect();
    EXPECT_EQ(
        hit_test_board(shell_mode::editing_piece_held, sente, lower.left + 20, lower.top + 30, 59),
        0);
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, lower.left + 20, lower.top + 30,
                             first_hand_slot),
              0);
    EXPECT_EQ(
        hit_test_board(shell_mode::editing_piece_held, sente, lower.left + 20, lower.top + 30, 77),
        1);
    const view_rect upper = upper_stand_rect();
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, upper.left + 20, upper.top + 30,
                             first_hand_slot),
              2);
    // A board piece may land on an occupied square, but not on a king.
    const view_point p = centre_of_square(33);
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, p.x, p.y, 77), 33);
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, p.x, p.y, kind_lance), 0);
    const view_point king = centre_of_square(51);
    EXPECT_EQ(hit_test_board(shell_mode::editing_piece_held, sente, king.x, king.y, 77), 0);
}

TEST_F(BoardGeometry, WindowFitting) {
    EXPECT_EQ(fitting_size_class(100, 100), 0);
    EXPECT_EQ(fitting_size_class(36 * 15 + 24 + 85, 39 * 9 + 24 + 32), 3);
    EXPECT_EQ(fitting_size_class(36 * 15 + 24 + 84, 39 * 9 + 24 + 32), 2);
    EXPECT_EQ(fitting_size_class(5000, 5000), 6);
}

}  // namespace
}  // namespace quendo
