// Operations on the book graph: registering and deleting moves, counting and ordering, the
// position searches used by registration and the editor, parents and inherited evaluations,
// and the edge-pawn flags. A move word is (to << 8 | from) as make_move takes it; a drop's
// from is a hand slot of ply 0, stored in the book as the dropped kind.
#pragma once

#include <vector>

#include "book/book_store.h"

namespace quendo {

// Set while an add operation gives the added data priority: registering an existing move then
// overwrites its mark and the child's evaluation, class and flags.
extern int book_add_priority;

// The from byte of entry i converted for the side on ply 0 (book_entry_from on ply 0).
int book_move_from(int side, const book_move& move);
// True when entry i of the node holds the move (to << 8 | from) of the side on cur_ply.
bool book_entry_matches(const book_node& node, int i, int move, int side);

// Registers the move of the side to move (teban) at the node, whose position is ply 0: the
// child node, node 0 when the move leads back to the start (nothing linked), or none.
book_node* book_regist_move(book_node* node, int move, int mark, int eval, int klass, int flags);
int book_alloc_node();
// The number of nodes with a live entry linking to the node, counting stops at 2.
int book_parent_count(int index);
// Deletes entry i and the part of the graph only it reaches.
int book_del_cmd(book_node* node, int i);
// The registered positions, node 0 not counted.
int book_count_nodes();
void book_top(book_node* node, int i);
void book_bottom(book_node* node, int i);
// 1 when an entry with a child holds the move of the side to move, else 0.
int book_is_regist(const book_node* node, int move);
// The child along the move, else the node of ply 0 after it by a full search.
book_node* book_tree_susumeru(book_node* node, int move);
// The parent along the record's current move (confirmed by the move before), or none.
book_node* book_parent(const book_node* node);
// The evaluation a node inherits from its first parent (0 when none or on a cycle).
int book_inherit_eval(const book_node* node);
// The node of the position after the move on ply 0, or none.
book_node* book_find_position(int move);
// Sets or clears the edge-pawn flags of the node and of every node below it.
void book_set_edge_flags(book_node* node, int file1, int file9);

// Compares the walk's position with the target's: 0 equal, 1 different, 2 equal except the
// edge pawns the flags tolerate (bit 0 file 1, bit 1 file 9).
int book_walk_compare(int target_ply, int walk_ply, int flags);
// 0 when the target is the walk's position turned round (colours and hands swapped), else 1;
// flags bit 1 tolerates the edge pawns of files 1 and 9.
int book_mirror_compare(int target_ply, int walk_ply, int flags);

}  // namespace quendo
