// Painting the main view with QPainter: the board with its grid, star points, coordinates
// and pieces, the two piece stands with their name plates, the piece box, the last-move
// mark, the squares a piece can reach and the piece that follows the mouse. Every position
// comes from board_geometry; the pieces from the loaded piece set.
#pragma once

class QPainter;

namespace quendo::app {

// The whole view: background, board, stands, last-move mark, move display, piece box (in
// board editing) or comment box, information panel, and the dragged piece on top.
void draw_main_view(QPainter& p, int width, int height);

void draw_board(QPainter& p);
void draw_stand(QPainter& p, int side);
void draw_piece_box(QPainter& p);
// One piece, transparent over what is there; highlighted: the face in the last-move colour.
void draw_piece_image(QPainter& p, int x, int y, int piece, bool highlighted = false);
// A one-pixel outline with a second one a pixel to the right and below.
void draw_frame(QPainter& p, int left, int top, int right, int bottom);

}  // namespace quendo::app
