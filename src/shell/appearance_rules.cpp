#include "shell/appearance_rules.h"

#include <algorithm>

namespace quendo {

namespace {
// Sets per class from class 3 on: true colour has five typefaces (with 錦旗), a palette
// display four.
int sets_per_class(bool true_colour) {
    return true_colour ? 5 : 4;
}
}  // namespace

int appearance_size_class(int set, bool true_colour) {
    if (set <= 1) return std::max(0, set);
    if (set <= 4) return 2;
    if (set == 5) return 3;
    return std::min(6, 3 + (set - 6) / sets_per_class(true_colour));
}

std::vector<std::string> typeface_items(int size_class, bool true_colour) {
    if (size_class <= 1) return {"１字"};
    if (size_class == 2) return {"１字", "ルヴァ", "ルヴァ(16色用)"};
    if (true_colour) return {"ルヴァ", "デクス", "オスカ", "錦旗", "１字"};
    return {"ルヴァ", "デクス", "オスカ", "１字"};
}

int set_of_choice(int size_class, int item, bool true_colour) {
    if (size_class <= 1) return std::max(0, size_class);
    if (size_class == 2) return item == 1 ? 4 : item == 2 ? 2 : 3;
    const int per = sets_per_class(true_colour);
    return 6 + (std::min(size_class, 6) - 3) * per + std::clamp(item, 0, per - 1);
}

int typeface_item_of_set(int set, bool true_colour) {
    if (set <= 1 || set == 3) return 0;
    if (set == 4) return 1;
    if (set == 2) return 2;
    if (set == 5) return 0;
    return (set - 6) % sets_per_class(true_colour);
}

int typeface_item_after_size_change(int old_class, int old_item, int new_class, bool true_colour) {
    if (new_class == 2 && old_class > 2) return old_item <= 2 ? 1 : 0;
    if (new_class <= 2) return 0;
    // From class 2 the one-character pieces stay one-character pieces: the last item,
    // which is the fifth in true colour, where 錦旗 comes before it.
    if (old_class == 2) return old_item == 0 ? sets_per_class(true_colour) - 1 : 0;
    if (old_class < 2) return 0;
    return old_item;
}

bool last_move_tints_square(int board_grain, int piece_set) {
    return board_grain >= 4 && (piece_set == 2 || piece_set == 5);
}

int last_move_threshold(int board_grain, int board_green, const std::vector<int>& texture_greens) {
    if (board_grain >= 4) return board_green <= 100 ? 108 : board_green + 8;
    int lightest = 0;
    for (int g : texture_greens)
        if (g != 255) lightest = std::max(lightest, g);
    return lightest + 4;
}

}  // namespace quendo
