// The printed board diagram of the board page: the 9×9 grid with heavier outer lines,
// column numbers above and rank numerals to the right, the pieces as kanji (or gaiji) with
// the far side's pieces upside down, the last-moved piece emphasised, and each side's name
// and pieces in hand as a column of text beside the board. Everything derives from the print
// font's metrics (print_layout), so the diagram scales with the print font.
#pragma once

#include <string>
#include <string_view>

#include "platform/print_surface.h"

namespace quendo {

// Draws the diagram of the game position; the board's top edge lies h + 48 above the
// reference line d.
void print_board_diagram(platform::PrintSurface& surface, int reference_line);

void print_board_coordinates(platform::PrintSurface& surface, int top);
void print_board_piece(platform::PrintSurface& surface, int top, int square);
void print_hands(platform::PrintSurface& surface, int top);

// The name up to its first blank (full-width or half-width), or up to the character that
// reaches 2 × n CP932 bytes; the first character always stays.
std::string cut_player_name(std::string_view name, int n);
// One of 一 二 三 四 五 六 七 八 九 十.
bool is_kanji_numeral(std::string_view character);

// A side's pieces in hand as printed: 飛 角 金 銀 桂 香 歩, each followed by its count from
// two on ("角歩十一"); "なし" (or "ナシ") for an empty hand. *characters gets the number of
// full-width characters (0 for an empty hand).
std::string printed_hand_text(int side, int* characters);

// A hand text cut in two for two columns: the first part takes half of the characters,
// rounded up, or one less when the cut would part a piece from its count.
struct HandColumns {
    std::string first;
    std::string second;
};
HandColumns split_hand_text(std::string_view text, int characters);

}  // namespace quendo
