// The last-moved piece on the drawn board: its face takes the mark colour while the wood
// around it keeps its own, and the sheetless small set on a plain board tints its square.
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "app/board_draw.h"
#include "app/board_pieces.h"
#include "position/position_stack.h"
#include "record/record_state.h"
#include "shell/board_geometry.h"
#include "shell/board_play.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class BoardDraw : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        ASSERT_EQ(play_board_move(77, 76), 0);
        show_last_piece = 1;
        display_colours.last_piece = {255, 0, 0};
    }
    QImage draw() {
        app::load_grains();
        app::load_piece_bitmaps();
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        app::draw_board(painter);
        return image;
    }
    int red_pixels(const QImage& image, view_point at) {
        int n = 0;
        for (int y = at.y; y < at.y + cell_h; ++y)
            for (int x = at.x; x < at.x + cell_w; ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0)) ++n;
        return n;
    }
};

TEST_F(BoardDraw, LastMovedFaceIsRecolouredAndTheWoodIsNot) {
    for (int grain : {0, 4}) {
        board_grain = static_cast<std::uint8_t>(grain);
        piece_set = 11;
        const QImage image = draw();
        const view_point moved = square_image_pos(76);
        const view_point other = square_image_pos(27);
        EXPECT_GT(red_pixels(image, moved), cell_w * cell_h / 4) << grain;
        EXPECT_EQ(red_pixels(image, other), 0) << grain;
        // The corner outside the piece's outline is the board.
        EXPECT_NE(image.pixel(moved.x, moved.y), qRgb(255, 0, 0)) << grain;
    }
}

TEST_F(BoardDraw, SheetlessSetOnAPlainBoardTintsTheSquare) {
    board_grain = 4;
    piece_set = 2;
    const QImage image = draw();
    const view_point moved = square_image_pos(76);
    // Board colour (228, 132, 0) ANDed with red.
    EXPECT_EQ(image.pixel(moved.x, moved.y), qRgb(228, 0, 0));
    const view_point other = square_image_pos(27);
    EXPECT_EQ(image.pixel(other.x, other.y), qRgb(228, 132, 0));
}

// Which king glyph a drawn square shows: the opaque pixels of the image compared.
bool square_shows(const QImage& board, view_point at, const QImage& piece) {
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x) {
            const QRgb p = piece.pixel(x, y);
            if (qAlpha(p) && (board.pixel(at.x + x, at.y + y) & 0xFFFFFF) != (p & 0xFFFFFF))
                return false;
        }
    return true;
}

// The glyph follows the side, not the screen: on the reversed board sente's king is still 玉
// (index 8, drawn inverted) and gote's 王 (index 0, upright).
TEST_F(BoardDraw, KingGlyphsFollowTheSideOnTheReversedBoard) {
    show_last_piece = 0;
    for (int set : {0, 4, 11, 25}) {
        piece_set = static_cast<std::uint8_t>(set);
        for (int rotated : {0, 1}) {
            rotated_board = rotated;
            const QImage image = draw();
            const int up = rotated ? 1 : 0;
            EXPECT_TRUE(square_shows(image, square_image_pos(59), app::piece_image(up, 8)))
                << set << " " << rotated;
            EXPECT_FALSE(square_shows(image, square_image_pos(59), app::piece_image(up, 0)));
            EXPECT_TRUE(square_shows(image, square_image_pos(51), app::piece_image(1 - up, 0)))
                << set << " " << rotated;
        }
    }
    rotated_board = 0;
}

}  // namespace
}  // namespace quendo::test
