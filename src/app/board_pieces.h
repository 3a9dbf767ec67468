// The piece images of the chosen piece set, cut from its sheet, with transparency taken
// from the sheet's masks, and the wood-grain textures of the board and the stands.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace quendo::app {

// Loads the piece images and sets cell_w, cell_h from the sheet: the user's BMP file of
// piece_bmp_path when external_pieces is set (the file's size decides the cells), else the
// sheet of piece_set (true-colour list), which also sets piece_size_class. A user file that
// cannot be read is reported, external_pieces is cleared and the built-in set is loaded.
// False when no sheet could be loaded (the message is shown; drawing then shows no pieces).
bool load_piece_bitmaps();
void free_piece_bitmaps();
// The image of a piece index (low four bits of the code) in an orientation (0 upright, 1
// inverted); a null image when none is loaded.
const QImage& piece_image(int orientation, int index);
// The sheet name of a set in the true-colour list ("" when the set has none).
QString piece_sheet_name(int set);
// The set of a size class in a typeface style (true-colour list).
int piece_set_for_class(int size_class, int style);
// The style of a set: its column in that table.
int piece_style_of_set(int set);

// Board and stand textures for the grain settings (null for the plain colour).
const QImage& board_texture();
// The green levels of the board texture's colours (for the last-move threshold).
const std::vector<int>& board_texture_greens();
const QImage& stand_texture();
void load_grains();

// Refits the piece set to the view's client size: true when the set changed.
bool fit_piece_set_to_window(int width, int height);

}  // namespace quendo::app
