// The depth-first walk over the book graph that the searches share. It makes the book's moves
// on one working ply and takes them back in place, with an explicit stack, so a chain of any
// length or a cycle neither deepens the call stack nor uses more plies. Each node is entered
// once per walk (book_visit).
#pragma once

#include <vector>

#include "book/book_store.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "position/zobrist.h"

namespace quendo {

// The side to move at node 0: sente in the even game, gote (the stronger side) in handicaps.
int book_start_side();

// The from byte of entry i for the side on cur_ply: a dropped kind becomes the lowest hand
// slot holding it (the kind itself when there is none); a square passes unchanged.
int book_entry_from(const book_move& move, int side);

// True when the move can be made on cur_ply without breaking the position: the mover's own
// piece on the source (or in the hand slot), a target that is no own piece (a drop: empty),
// and a promotion only of a piece that can promote. Guards the walks against corrupt data.
bool book_move_makeable(int from, int to, int side);

enum class walk_node { expand, found, skip };
enum class walk_move { take, skip, stop };

struct walk_frame {
    int node = 0;
    int entry = 0;  // the next entry to try
    int side = 0;   // the side to move at the node
    // The move that led here from the frame below (for taking it back).
    int from = 0, to = 0, piece = 0, captured = 0;
};

// Walks from node 0 on the ply, whose position must be node 0's. on_node(index, side, depth)
// decides about each node entered; on_move(index, entry, from, to, side) about each live
// move before it is made; on_back(depth) is told after a move was taken back. Returns the
// index of the node found (the ply then holds its position and path the frames from the
// root, the found node last), or -1 (the ply is back at node 0). stop from on_move returns
// the node of that move.
template <class OnNode, class OnMove, class OnBack>
int book_walk(int ply, OnNode on_node, OnMove on_move, OnBack on_back,
              std::vector<walk_frame>* path = nullptr) {
    if (book_store.nodes.empty()) return -1;
    book_clear_visit();
    const int saved_ply = cur_ply;
    const zobrist_words saved_key = zobrist_key;
    cur_ply = ply;
    refresh_cur_pointers();
    std::vector<walk_frame> stack;
    int found = -1;
    auto enter = [&](walk_frame frame) {
        std::uint8_t& mark = book_store.visit[static_cast<std::size_t>(frame.node)];
        if (mark != 0) return false;
        const walk_node answer = on_node(frame.node, frame.side, static_cast<int>(stack.size()));
        if (answer == walk_node::found) {
            stack.push_back(frame);
            found = frame.node;
            return true;
        }
        if (answer == walk_node::skip) return false;
        mark = book_visit_path;
        stack.push_back(frame);
        return true;
    };
    walk_frame root;
    root.side = book_start_side();
    enter(root);
    while (found < 0 && !stack.empty()) {
        // top is not used once a frame was pushed (the push may move the stack).
        walk_frame& top = stack.back();
        const book_node& node = book_store.nodes[static_cast<std::size_t>(top.node)];
        bool descended = false;
        while (!descended && found < 0 && top.entry < book_entries) {
            const int i = top.entry++;
            if (!book_entry_live(node, i)) continue;
            const int child = book_link_child(node.links[i]);
            if (book_store.visit[static_cast<std::size_t>(child)] != 0) continue;
            const int from = book_entry_from(node.moves[i], top.side);
            const int to = node.moves[i].to;
            if (!book_move_makeable(from, to, top.side)) continue;
            const walk_move decision = on_move(top.node, i, from, to, top.side);
            if (decision == walk_move::skip) continue;
            if (decision == walk_move::stop) {
                found = top.node;
                break;
            }
            walk_frame next;
            next.node = child;
            next.side = opponent_of(top.side);
            next.from = from;
            next.to = to;
            next.piece = cur_board[from];
            next.captured = cur_board[target_of(to)];
            make_move(move_word(from, to));
            refresh_cur_pointers();
            const std::size_t before = stack.size();
            if (enter(next)) {
                descended = true;
            } else {
                unmake_move(from, to, next.piece, next.captured);
                refresh_cur_pointers();
                on_back(static_cast<int>(before));
            }
        }
        if (found >= 0) break;
        if (descended) continue;
        walk_frame done = stack.back();
        book_store.visit[static_cast<std::size_t>(done.node)] = book_visit_done;
        stack.pop_back();
        if (!stack.empty()) {
            unmake_move(done.from, done.to, done.piece, done.captured);
            refresh_cur_pointers();
            on_back(static_cast<int>(stack.size()));
        }
    }
    if (found < 0) stack.clear();
    if (path) *path = stack;
    zobrist_key = saved_key;
    cur_ply = saved_ply;
    refresh_cur_pointers();
    return found;
}

}  // namespace quendo
