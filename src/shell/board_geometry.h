// Where everything of the main view lies: the board squares, the two piece stands, the piece
// box and the information panel, all computed from the size of one piece image and the
// coordinate margins, and which square, hand slot, stand or box kind lies under a point.
// Plain C++ over the game position of ply 0, so the tests check it without drawing.
#pragma once

#include <cstdint>

#include "program/shell_state.h"

namespace quendo {

// The size of one piece image in pixels and its size class 0..6 (set when a piece set is
// loaded); a board square is cell_w + 3 by cell_h + 3 pixels.
extern int cell_w;
extern int cell_h;
extern std::uint8_t piece_size_class;

// The coordinate margins for the current cell width.
int coord_margin_x();
int coord_margin_y();
int coord_margin_x_for(int cw);
int coord_margin_y_for(int cw);

struct view_point {
    int x = 0;
    int y = 0;
    bool operator==(const view_point&) const = default;
};

// A rectangle with inclusive left/top and exclusive right/bottom, as a frame is drawn.
struct view_rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The width of one stand column: (3 * cell_w + 9) / 2.
int stand_column_width();

view_rect board_rect();
view_rect upper_stand_rect();
view_rect lower_stand_rect();
view_rect piece_box_rect();
view_rect info_panel_rect();

// The side whose hand lies on the lower stand: sente, or gote on a turned board.
int lower_stand_side();

// Column 0..8 from the left and row 0..8 from the top of a square on the screen.
void square_cell(int square, int& column, int& row);
// The top-left corner of the piece image of a square.
view_point square_image_pos(int square);

// Hand contents of ply 0: the count of one kind (1..7) of a side, and the lowest hand slot
// holding it (0 when none).
int stand_count(int side, int kind);
int hand_slot_of_kind(int side, int kind);
// The pieces of a kind (1..8) in the piece box: piece-list slots of ply 0 at location 0.
int box_count(int kind);

// Stand position 1..8 of a kind on a side's stand, counted as if the kind were present.
int stand_position(int side, int kind);
// The kind at a stand position of a side (0 when none).
int stand_kind_at(int side, int position);
// The top-left corner of a kind's cell on a side's stand (stand_cell_pos).
view_point stand_cell_pos(int side, int kind);
// Box position p (0 up) of a present kind, or -1; the kind at a position (0 when none).
int box_position(int kind);
int box_kind_at(int position);
view_point box_cell_pos(int kind);
// The x step between the pieces of a pile of count pieces of a kind on a stand or in the box.
int pile_step(int kind, int count);

// The location under a point for a kind of pick (the application mode, or on a button
// release the mode before the piece was picked up), the mover's side and, in board editing, the
// lifted location: a square, a hand slot, or for a piece held in editing a stand (1 lower, 2 upper)
// or the box (3); 0 nothing, -1 above the board or the upper stand.
int hit_test_board(shell_mode pick, int side, int x, int y, int source);
// The box kind under a point, or 0.
int hit_test_box(int x, int y);

// Where a point lies in the cell grid the pointer keys walk: column 0 the left stand column,
// 1..9 the board files from the left, 10 the right column; row 0..8 a board rank or a stand
// or box row. False when the point is outside every column.
struct pointer_cell {
    int column = 0;
    int row = 0;
};
pointer_cell pointer_cell_of(int x, int y);
// The centre of a pointer cell.
view_point pointer_cell_centre(pointer_cell cell);

// The largest size class whose board fits the client size (0 when none does).
int fitting_size_class(int width, int height);

}  // namespace quendo
