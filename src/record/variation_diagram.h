// The variation diagram: every continuation of the record from the current position as a
// text tree for the clipboard. Each line of play runs left to right in columns of a fixed
// width; an alternative branches off below its parent with "|" and "+" connectors.
#pragma once

#include <string>

namespace quendo {

struct kifu_node;

// The column width and the move form in use while a diagram is written.
struct VariationDiagramState {
    int width = 10;      // W, bytes per column
    int half_width = 0;  // 1: half-width move texts
    int column = 0;      // bytes since the last line end of the text
};

// The text of one move: side mark by the notation setting (none for a result), traditional
// or KIF text by the notation setting, half-width digits in the half-width form.
std::string variation_move_text(const kifu_node* node, const VariationDiagramState& state);

// Writes node, its continuation and its later alternatives (CR LF line ends).
void variation_diagram_branch(const kifu_node* node, std::string& text, int depth, int limit,
                              VariationDiagramState& state);

// The whole clipboard text by variation_diagram_settings, from the current node.
std::string variation_diagram_text();

// The command after its options were stored: the text on the clipboard with the status text
// and the beep. 0 done; -2 the clipboard cannot be used (message shown).
int copy_variation_diagram();

}  // namespace quendo
