// The text of the book tree diagram: the part of the book below a node as a tree of moves
// with their marks and evaluations, one line per leaf, CR LF line ends (the clipboard form).
#pragma once

#include <cstddef>
#include <string>

#include "book/book_store.h"

namespace quendo {

struct book_tree_options_t {
    int depth = 8;       // 手数 (0..100)
    int format = 0;      // 0 全角, 1 半角
    int zen_width = 10;  // the column width of each format (1..20)
    int han_width = 8;
};
extern book_tree_options_t book_tree_options;

// The state of one diagram: its text, the byte count of the current line, the column width,
// the move style, the size the text must stay below, and the abort flag.
struct book_tree_state {
    std::string text;
    std::size_t column = 0;
    int width = 10;
    int style = 1;  // move_text style: 1 全角, 3 半角
    std::size_t limit = 9 * 1024 * 1024;
    bool aborted = false;
    int targets[100] = {};  // the destination of the line's move at each depth
};

// Writes the moves below the node, whose position is cur_ply, for the side to move: 0, or
// -1 once the text has reached the limit.
int book_tree_write(book_tree_state& state, const book_node* node, int side, int depth,
                    int max_depth);
// The whole diagram of the node at ply 0's position with the options: header (product,
// stamp, book path, board, last move), the tree and the legend. error_out is set to the
// program's message when the tree did not fit.
std::string book_tree_text(const book_node* node, const book_tree_options_t& options,
                           std::string* error_out = nullptr);

}  // namespace quendo
