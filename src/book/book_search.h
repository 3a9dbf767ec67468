// The position searches of the book editor and of book reference mode: find the node of the
// game position (ply 0) by walking the whole graph from the start, and rebuild the record
// along the path to it.
#pragma once

#include <vector>

#include "book/book_store.h"
#include "book/book_walk.h"

namespace quendo {

// book_search_same options: bits 0 and 1 tolerate the edge pawns of files 1 and 9, bit 2 also
// finds the position turned round with the other side to move.
inline constexpr int book_search_mirror = 4;

struct book_search_result {
    int node = -1;                 // the node found, -1 none
    int side = 0;                  // the walk's side to move there
    bool mirrored = false;         // found as the turned-round position
    std::vector<walk_frame> path;  // the frames from node 0 to the node
};

// The walk of the record position search, without touching the record: every move is
// checked by the rules, and an illegal one asks whether to stop there.
book_search_result book_search_position(int side, int options);
// The record position search: the node, with the record rebuilt along the path to it (each
// node's book comment as its move's comment) and teban its side to move; none when not found
// (the record is then at the start).
book_node* book_search_same(int side, int options);
// Book reference mode: the node whose position equals ply 0 exactly for the side.
book_node* book_search_same_ref(int side);
// Rebuilds the record from the start to the node of the index; none when it is not reached.
book_node* book_path_to_node(int index);

}  // namespace quendo
