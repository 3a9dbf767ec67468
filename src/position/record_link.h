// What the position code needs of the game record, supplied by the record code: the moves of
// the current line (for counting repetitions) and moving the current node back to the start
// node (for a new game). Until the record code installs its functions
// the record is taken as empty and the reset does nothing.
#pragma once

namespace quendo {

// One move of the record line, as the record node stores it.
struct record_line_move {
    int from = 0;      // board square, or 100 and above for a drop
    int to = 0;        // target square, + 0x80 to promote
    int piece = 0;     // moving piece code before the move
    int captured = 0;  // captured piece code, 0 none
    int parent = -1;   // the node before this move, negative when none
};

struct record_link_hooks {
    // The record's current node, negative when there is none.
    int (*current_node)() = nullptr;
    // The move that led to a node and the node's parent; false when the node holds no move.
    bool (*node_move)(int node, record_line_move& out) = nullptr;
    // Makes the start node the current node.
    void (*go_to_start_node)() = nullptr;
};
extern record_link_hooks record_link;

}  // namespace quendo
