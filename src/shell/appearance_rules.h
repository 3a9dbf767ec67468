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

}  // namespace quendo
