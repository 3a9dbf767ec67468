#include "record/kifu_step.h"

#include <vector>

#include "position/game_position.h"
#include "position/position_stack.h"
#include "position/record_link.h"
#include "position/snapshot.h"
#include "record/kifu_tree.h"

namespace quendo {

namespace {

// The piece code a captured piece becomes in the capturer's hand: a king only changes side;
// any other piece changes side and loses its promotion.
int hand_code_of_captured(int captured) {
    if ((captured & 0x0F) == 8) return captured ^ 0x80;
    return (captured ^ 0x88) & 0xF7;
}

// Takes the node's move back on ply 0 using the hand slots noted when it was made, so that
// every piece returns to the very slot it came from and the hand end shrinks back. Returns
// false (changing nothing) when the position does not show the move as noted.
bool exact_unmake(const kifu_node* node) {
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    int end = hand_end[0];
    int to = target_of(node->to);
    int before = node->hand_end_before;
    if (!is_board_square(to) || before < first_hand_slot || before > end) return false;
    int moved = node->piece;
    int after = promotes(node->to) ? (moved | promoted_bit) : moved;
    if (board[to] != after) return false;
    int moved_slot = slots[to];
    if (is_drop_from(node->from)) {
        int hs = node->hand_slot;
        if (!is_hand_slot(hs) || hs >= end || board[hs] != 0) return false;
        board[hs] = static_cast<std::uint8_t>(moved);
        slots[hs] = static_cast<std::uint8_t>(moved_slot);
        list[moved_slot] = static_cast<std::uint8_t>(hs);
        board[to] = 0;
    } else {
        int from = node->from;
        if (!is_board_square(from) || board[from] != 0) return false;
        int cs = node->capture_slot;
        if (node->captured) {
            if (!is_hand_slot(cs) || cs >= end ||
                board[cs] != hand_code_of_captured(node->captured))
                return false;
        }
        board[from] = static_cast<std::uint8_t>(moved);
        slots[from] = static_cast<std::uint8_t>(moved_slot);
        list[moved_slot] = static_cast<std::uint8_t>(from);
        if (node->captured) {
            int captured_slot = slots[cs];
            board[cs] = 0;
            board[to] = node->captured;
            slots[to] = static_cast<std::uint8_t>(captured_slot);
            list[captured_slot] = static_cast<std::uint8_t>(to);
        } else {
            board[to] = 0;
        }
    }
    // The hand end goes back only as far as every slot above it is free again.
    int new_end = end;
    while (new_end > before && board[new_end - 1] == 0) --new_end;
    hand_end[0] = static_cast<std::uint8_t>(new_end);
    return true;
}

// Rebuilds ply 0 by replaying the path from the start node to the node.
bool replay_path_to(kifu_node* target);

}  // namespace

void kifu_go_to_start() {
    int saved = cur_ply;
    restore_start_position(0);
    cur_ply = saved;
    refresh_cur_pointers();
    teban = start_position.side_to_move;
    cur_move_no = 0;
    kifu_current = kifu_start_node();
}

int kifu_susumeru() {
    if (!kifu_current || cur_ply != 0) return -1;
    kifu_node* next = kifu_current->child;
    if (!next) return -1;
    int from = next->from;
    if (!next->is_result()) {
        from = kifu_from_square(next->from);
        if (from == 0) return -1;  // a drop of a piece that is not in hand
        kifu_note_hand_slots(next, from);
    }
    kifu_current = next;
    advance_game_position(from, next->to);
    return 0;
}

int kifu_modosu() {
    if (cur_move_no <= 0 || !kifu_current || kifu_current == kifu_start_node()) return 1;
    kifu_node* node = kifu_current;
    kifu_node* parent = kifu_parent(node);
    if (!parent) return 1;
    int saved = cur_ply;
    cur_ply = 0;
    refresh_cur_pointers();
    int status = 0;
    if (!node->is_result() && !exact_unmake(node)) {
        status = unmake_move(node->from, node->to, node->piece, node->captured);
    }
    cur_ply = saved;
    refresh_cur_pointers();
    kifu_current = parent;
    retreat_game_position();
    if (status != 0) {
        // The hand did not hold the captured piece: the position no longer matches the record.
        // Rebuild it from the start so that ply 0 is right again, and report the fault.
        replay_path_to(parent);
        return -1;
    }
    return 0;
}

void kifu_modosu_to(int n) {
    while (cur_move_no > n && cur_move_no > 0) {
        int before = cur_move_no;
        kifu_modosu();
        if (cur_move_no == before) break;
    }
}

namespace {

bool replay_path_to(kifu_node* target) {
    std::vector<kifu_node*> path;
    for (kifu_node* x = target; x && x != kifu_start_node(); x = kifu_parent(x)) {
        path.push_back(x);
        if (path.size() > kifu_pool.size()) break;
    }
    kifu_go_to_start();
    if (!target) return false;
    kifu_node* root = kifu_start_node();
    if (target != root && (path.empty() || kifu_parent(path.back()) != root)) return false;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        kifu_node* x = *it;
        // A result move ends its line: nothing lies below it.
        if (x->is_result() && x != target) {
            kifu_go_to_start();
            return false;
        }
        // Make this continuation the first child for the step, then put the order back.
        kifu_node* parent = kifu_current;
        kifu_node* first = parent->child;
        parent->child = x;
        int status = kifu_susumeru();
        parent->child = first;
        if (status != 0) {
            kifu_go_to_start();
            return false;
        }
    }
    return true;
}

}  // namespace

int kifu_go_to_node(int node_index) {
    kifu_node* target = kifu_node_of_index(node_index);
    if (!target || (target != kifu_start_node() && target->is_free())) {
        kifu_go_to_start();
        return -1;
    }
    if (target->is_result() && target != kifu_start_node()) {
        kifu_go_to_start();
        return -1;
    }
    return replay_path_to(target) ? 0 : -1;
}

namespace {

int link_current_node() {
    return kifu_node_index(kifu_current);
}

bool link_node_move(int index, record_line_move& out) {
    const kifu_node* node = kifu_node_of_index(index);
    if (!node || node == kifu_start_node() || node->is_free()) return false;
    out.from = node->from;
    out.to = node->to;
    out.piece = node->piece;
    out.captured = node->captured;
    out.parent = kifu_node_index(kifu_parent(node));
    return true;
}

void link_go_to_start_node() {
    kifu_current = kifu_start_node();
}

}  // namespace

void kifu_install_record_link() {
    record_link.current_node = link_current_node;
    record_link.node_move = link_node_move;
    record_link.go_to_start_node = link_go_to_start_node;
}

}  // namespace quendo
