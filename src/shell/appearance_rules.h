// The rules of the board and piece dialog as plain functions: which typefaces a size class
// offers, which built-in set a choice names (the numbering differs between true-colour and
// palette displays), which item shows a set, and where the selection goes when the size
// class changes.
#pragma once

#include <string>
#include <vector>

namespace quendo {

// Size class 0..6 of a built-in set in the list of the colour depth.
int appearance_size_class(int set, bool true_colour);
// The typeface items of a size class, in order.
std::vector<std::string> typeface_items(int size_class, bool true_colour);
// The set of a size class and typeface item.
int set_of_choice(int size_class, int item, bool true_colour);
// The typeface item that shows a set when the dialog opens.
int typeface_item_of_set(int set, bool true_colour);
// The item selected after the size class changes from old_class (with old_item selected) to
// new_class.
int typeface_item_after_size_change(int old_class, int old_item, int new_class, bool true_colour);

// The last-moved piece. On a textured board or with a sheet set its face is recoloured: every
// pixel whose green is above the threshold, which lies just above the board's wood (the
// texture's lightest green that is not pure 255, plus 4) or plain colour (green + 8, and 108
// for a dark board), so the wood around the face keeps its colour. Sets 2 and 5 on a plain
// board have no face to find: their square is tinted (ANDed) with the mark colour instead.
bool last_move_tints_square(int board_grain, int piece_set);
int last_move_threshold(int board_grain, int board_green, const std::vector<int>& texture_greens);

}  // namespace quendo
