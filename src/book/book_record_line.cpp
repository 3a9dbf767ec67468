/*
 * Steps through the record on ply 0 and enters its moves in the book, each from the node that the
 * registration before it returned.
 */
#include "book/book_record_line.h"

#include "book/book_graph.h"
#include "book/book_store.h"
#include "position/position_stack.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"

namespace quendo {

int book_regist_record_line(int moves) {
    kifu_go_to_start();
    cur_ply = 0;
    refresh_cur_pointers();
    book_node* node = book_root();
    int added = 0;
    while (added < moves && node) {
        const kifu_node* next = kifu_current ? kifu_current->child : nullptr;
        if (!next || next->is_result()) break;
        int from = next->from;
        // The record keeps the dropped kind in the low three bits, while the packed move needs a
        // slot in the mover's hand.
        if (next->is_drop()) from = find_hand_slot(teban, next->from & 0x07);
        node = book_regist_move(node, move_word(from, next->to), book_good, 0, 0, 0);
        if (kifu_susumeru() != 0) break;
        ++added;
    }
    return added;
}

}  // namespace quendo
