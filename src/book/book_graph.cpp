/*
 * Edits and searches the book as a graph of nodes in book_store, where several moves may lead to
 * one shared node and links may form cycles. Registration works on the position of ply 0: it looks
 * for the move at the node, then for the resulting position in the whole book, and takes a new
 * slot only when both fail. Deletion marks entries as deleted instead of emptying them, so slot
 * reuse and counting must tell the two states apart. Parents are not stored, so finding one means
 * scanning the slots. The position search overwrites plies 1 and 2, so callers must keep nothing
 * there.
 */
#include "book/book_graph.h"

#include <vector>

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_engine.h"
#include "book/book_walk.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/kifu_tree.h"

namespace quendo {

int book_add_priority = 0;

// Even games and the values from teai_other up start with sente; the handicaps in between start
// with gote.
int book_start_side() {
    return teai == teai_even || teai >= teai_other ? sente : gote;
}

// Board squares start at 11, so a from of 10 or less is the kind of a dropped piece and is turned
// into the hand slot where the side holds that kind. Entries whose to is only a marker keep their
// from unchanged.
int book_entry_from(const book_move& move, int side) {
    if (move.from <= 10 && book_is_move_to(move.to)) return find_hand_slot(side, move.from);
    return move.from;
}

// Tests ownership, occupancy and promotion on the current ply. It does not test how the piece
// moves, the promotion zone or check, so true does not prove that the move is legal.
bool book_move_makeable(int from, int to, int side) {
    refresh_cur_pointers();
    const int target = target_of(to);
    if (!is_board_square(target)) return false;
    const int on_target = cur_board[target];
    if (is_hand_slot(from)) {
        // The hand of this ply ends before hand_end; a slot from there on must not be read as a
        // held piece.
        if (from >= hand_end[cur_ply]) return false;
        const int piece = cur_board[from];
        return is_piece(piece) && owner_of(piece) == side && !is_king(piece) &&
               on_target == empty_code && !promotes(to);
    }
    if (!is_board_square(from)) return false;
    const int piece = cur_board[from];
    if (!is_piece(piece) || owner_of(piece) != side) return false;
    // Capturing a king is no move, and would put a 39th piece into the hands.
    if (on_target != empty_code && (owner_of(on_target) == side || is_king(on_target)))
        return false;
    if (promotes(to) && (is_promoted(piece) || !can_promote_kind(kind_of(piece)))) return false;
    return true;
}

// The lookup depends on the current ply, so cur_ply is switched to 0 for it; afterwards it is put
// back and the pointers refreshed, so the caller goes on with its own ply.
int book_move_from(int side, const book_move& move) {
    const int saved = cur_ply;
    cur_ply = 0;
    const int from = book_entry_from(move, side);
    cur_ply = saved;
    refresh_cur_pointers();
    return from;
}

// The to bytes must be equal first, promotion included. A from matches directly, or through the
// kind of the piece in the hand slot: with two pieces of one kind in hand, a drop from either slot
// matches the same entry. The hand is read from the current ply, so that ply must hold the
// position before the move.
bool book_entry_matches(const book_node& node, int i, int move, int side) {
    const book_move& m = node.moves[i];
    if (m.to != move_to(move)) return false;
    const int from = move_from(move);
    if (m.from == from) return true;
    if (!is_hand_slot(from) || m.from > 10) return false;
    refresh_cur_pointers();
    const int piece = cur_board[from];
    return owner_of(piece) == side && unpromoted_kind(piece) == m.from;
}

namespace {

// The stored from of a move of ply 0: the square, or the kind of the dropped piece.
int stored_from(int from) {
    if (!is_hand_slot(from)) return from;
    return unpromoted_kind(ply_board[0][from]);
}

// The link packs the child index into 24 bits and the mark into the other 8, so the mark is cut to
// a byte: 0x101 is stored as 1.
void fill_entry(book_node& node, int i, int move, int child, int mark) {
    node.moves[i].from = static_cast<std::uint8_t>(stored_from(move_from(move)));
    node.moves[i].to = static_cast<std::uint8_t>(move_to(move));
    node.links[i] = book_make_link(child, mark & 0xFF);
}

// Pass -1 as except to test all the entries. An entry marked in use counts as alive although it
// holds no move.
bool other_entry_alive(const book_node& node, int except) {
    for (int e = 0; e < book_entries; ++e)
        if (e != except && node.moves[e].to != book_to_empty && node.moves[e].to != book_to_deleted)
            return true;
    return false;
}

}  // namespace

// An existing entry is looked for before room is, so a move already registered is found even at a
// full node. Without book_add_priority its mark and the child's values stay as they are.
book_node* book_regist_move(book_node* node, int move, int mark, int eval, int klass, int flags) {
    if (!node || book_index_of(node) < 0) return nullptr;
    ply0_scope guard;
    int free_entry = -1;
    for (int i = 0; i < book_entries; ++i) {
        book_node* child = book_child(node, i);
        if (!child || !book_is_move_to(node->moves[i].to)) {
            // Only the first entry without a child is remembered, and the loop goes on because the
            // move may still stand in a later entry.
            if (free_entry < 0 && !child) free_entry = i;
            continue;
        }
        if (!book_entry_matches(*node, i, move, teban)) continue;
        // An entry that holds a raw hand slot is rewritten to the kind, since slot numbers depend
        // on the position while the kind does not.
        if (is_hand_slot(node->moves[i].from))
            node->moves[i].from = static_cast<std::uint8_t>(stored_from(move_from(move)));
        if (book_add_priority) {
            book_set_mark(node, i, mark);
            child->eval = static_cast<std::uint8_t>(eval);
            child->klass = static_cast<std::uint8_t>(klass);
            child->flags = static_cast<std::uint8_t>(flags);
        }
        return child;
    }
    if (free_entry < 0) {
        platform::show_error("この局面に、これ以上、手は登録できません。");
        return nullptr;
    }
    // The position may already be in the book by another order of moves. It is then linked instead
    // of copied, and of the passed values only the mark is used; the node keeps its own
    // evaluation, class and flags.
    if (book_node* existing = book_find_position(move)) {
        if (existing == book_root()) {
            platform::show_error("開始局面へ戻る手は登録できません。");
            return existing;
        }
        fill_entry(*node, free_entry, move, book_index_of(existing), mark);
        book_set_modified();
        return existing;
    }
    const int fresh = book_alloc_node();
    if (fresh < 0) {
        platform::show_error("定跡データの容量オーバーです。");
        return nullptr;
    }
    if (fresh > static_cast<int>(book_link_index_mask)) return nullptr;
    book_node& child = book_store.nodes[static_cast<std::size_t>(fresh)];
    // A reused slot still holds its old entries, so it is blanked first. Entry 0 is then marked in
    // use, because an empty one would let book_alloc_node hand out the same slot again.
    child = book_node{};
    child.moves[0].to = book_to_in_use;
    child.eval = static_cast<std::uint8_t>(eval);
    child.klass = static_cast<std::uint8_t>(klass);
    child.flags = static_cast<std::uint8_t>(flags);
    // The slot may have belonged to another position, whose comment must not show up at the new
    // node.
    if (book_store.has_comment_table) book_comment_delete(fresh);
    fill_entry(*node, free_entry, move, fresh, mark);
    book_set_modified();
    return &child;
}

// Returns the lowest free slot from 1 up, as slot 0 is the start position, or -1 when the store is
// full. The slot is not reserved until the caller marks entry 0. A deleted slot is reusable only
// when no entry is alive and no node links to it; that scan of the whole store comes last because
// it is the costly test.
int book_alloc_node() {
    for (int k = 1; k < book_slot_count(); ++k) {
        const book_node& n = book_store.nodes[static_cast<std::size_t>(k)];
        if (n.moves[0].to == book_to_empty) return k;
        if (n.moves[0].to == book_to_deleted && !other_entry_alive(n, 0) &&
            book_parent_count(k) == 0)
            return k;
    }
    return -1;
}

int book_parent_count(int index) {
    int count = 0;
    for (const book_node& n : book_store.nodes) {
        for (int e = 0; e < book_entries; ++e) {
            // One hit is enough for a node: two entries of the same node leading to the child
            // count as one parent.
            if (n.moves[e].to > book_to_stop && book_link_child(n.links[e]) == index) {
                ++count;
                break;
            }
        }
        if (count >= 2) break;
    }
    return count;
}

// Removes the entry, and the child as well when nothing else links to it, then goes on in the same
// way with the child's children. A child with another parent stays and only loses this link. The
// result is 0 on every path.
int book_del_cmd(book_node* node, int i) {
    if (!node || i < 0 || i >= book_entries) return 0;
    book_node* c = book_child(node, i);
    if (!c) return 0;
    const int root = book_index_of(c);
    int deleted = 0;
    // An explicit stack: a long chain below the move must not deepen the call stack.
    std::vector<int> pending{root};
    while (!pending.empty()) {
        const int k = pending.back();
        pending.pop_back();
        // Node 0 is the start position and is never deleted, even when a link leads to it.
        if (k == 0) continue;
        book_node& n = book_store.nodes[static_cast<std::size_t>(k)];
        if (k != root && !book_slot_used(n)) continue;  // reached twice, already gone
        // The first child is still linked from the node, so its count includes that link. The
        // links to deeper nodes were cleared with their parent, so 1 is added back. A deeper node
        // with one other parent gives 1 + 1 = 2 and is kept; with none it gives 0 + 1 = 1 and
        // goes.
        const int parents = book_parent_count(k) + (k == root ? 0 : 1);
        if (parents > 1) continue;
        // Comment and bookmark are tied to the slot index, so they go with the node; otherwise
        // they would pass to the next position stored there.
        book_comment_delete(k);
        book_bookmark_delete_index(k);
        for (int e = 0; e < book_entries; ++e) n.moves[e].to = book_to_deleted;
        for (int e = 0; e < book_entries; ++e) {
            const int child = book_link_child(n.links[e]);
            n.links[e] = 0;
            if (child != 0) pending.push_back(child);
        }
        book_set_modified();
        platform::set_status_text("削除中... " + std::to_string(++deleted));
        platform::pump_one_message();
    }
    node->moves[i].to = book_to_deleted;
    // A node left without any move stays in use (it is still linked): entry 0 says so, and
    // its evaluation and class go back to inherit.
    if (!other_entry_alive(*node, -1)) {
        node->moves[0] = {0, book_to_in_use};
        node->eval = 0;
        node->klass = 0;
    }
    node->links[i] = 0;
    book_set_modified();
    return 0;
}

int book_count_nodes() {
    int count = 0;
    for (int k = 1; k < book_slot_count(); ++k) {
        const book_node& n = book_store.nodes[static_cast<std::size_t>(k)];
        const int to = n.moves[0].to;
        if (to == book_to_empty) continue;
        // Entry 0 may be deleted while a later entry is still alive; such a node counts.
        if (to == book_to_deleted && !other_entry_alive(n, 0)) continue;
        ++count;
    }
    return count;
}

// Moves entry i to the front and shifts the ones before it back by one: with i = 2, a b c d
// becomes c a b d. Links travel with their moves because they carry both child and mark.
void book_top(book_node* node, int i) {
    if (!node || i <= 0 || i >= book_entries) return;
    const book_move m = node->moves[i];
    const std::uint32_t link = node->links[i];
    for (int e = i; e > 0; --e) {
        node->moves[e] = node->moves[e - 1];
        node->links[e] = node->links[e - 1];
    }
    node->moves[0] = m;
    node->links[0] = link;
    book_set_modified();
}

void book_bottom(book_node* node, int i) {
    if (!node || i < 0 || i >= book_entries) return;
    int n = 0;
    while (n < book_entries && node->moves[n].to != book_to_empty) ++n;
    // n counts the entries before the first empty one, deleted ones included. This also turns away
    // an i in the empty part. With a b c d and i = 1, n is 4 and the result is a c d b.
    if (i >= n - 1) return;
    const book_move m = node->moves[i];
    const std::uint32_t link = node->links[i];
    for (int e = i; e < n - 1; ++e) {
        node->moves[e] = node->moves[e + 1];
        node->links[e] = node->links[e + 1];
    }
    node->moves[n - 1] = m;
    node->links[n - 1] = link;
    book_set_modified();
}

int book_is_regist(const book_node* node, int move) {
    if (!node) return 0;
    ply0_scope guard;
    for (int i = 0; i < book_entries; ++i)
        if (book_child(node, i) && book_entry_matches(*node, i, move, teban)) return 1;
    return 0;
}

book_node* book_tree_susumeru(book_node* node, int move) {
    if (node) {
        ply0_scope guard;
        for (int i = 0; i < book_entries; ++i)
            if (book_child(node, i) && book_is_move_to(node->moves[i].to) &&
                book_entry_matches(*node, i, move, teban))
                return book_child(node, i);
    }
    // Reached with no node or when no linked entry holds the move; the search can still find a
    // position the book knows by another route.
    return book_search_engine(0);
}

namespace {

// The from and to of the record move at a move number, a drop as its kind.
bool record_move_at(int n, int& from, int& to) {
    const kifu_node* k = kifu_get_move_node(n);
    if (!k || n <= 0 || k->is_result()) return false;
    // The low three bits of a drop's from give the kind, 1 to 7, the form in which the book stores
    // drops.
    from = k->is_drop() ? (k->from & 0x07) : k->from;
    to = k->to;
    return true;
}

bool links_by_move(const book_node& parent, int child, int from, int to) {
    for (int e = 0; e < book_entries; ++e)
        if (parent.moves[e].to > book_to_stop && book_link_child(parent.links[e]) == child &&
            parent.moves[e].to == to &&
            (parent.moves[e].from == from || (from <= 7 && parent.moves[e].from == from)))
            return true;
    return false;
}

// Scans the slots below k downwards, then above it upwards, until fn returns true; the slot
// that satisfied it, or -1.
template <class Fn>
int scan_around(int k, Fn fn) {
    for (int s = k - 1; s >= 0; --s)
        if (fn(s)) return s;
    for (int s = k + 1; s < book_slot_count(); ++s)
        if (fn(s)) return s;
    return -1;
}

}  // namespace

// Several nodes may lead here, so the parent must do so by the record's current move. From move 2
// on it must itself be reached by the move before: at move 5, the slot needs move 5 to this node
// and some other slot needs move 4 to it. If the record has no such earlier move, the first test
// alone decides.
book_node* book_parent(const book_node* node) {
    const int k = book_index_of(node);
    if (k <= 0) return nullptr;
    int from = 0, to = 0;
    if (!record_move_at(cur_move_no, from, to)) return nullptr;
    int prev_from = 0, prev_to = 0;
    const bool confirm = cur_move_no >= 2 && record_move_at(cur_move_no - 1, prev_from, prev_to);
    const int found = scan_around(k, [&](int s) {
        if (!links_by_move(book_store.nodes[static_cast<std::size_t>(s)], k, from, to))
            return false;
        if (!confirm) return true;
        return scan_around(s, [&](int g) {
                   return links_by_move(book_store.nodes[static_cast<std::size_t>(g)], s, prev_from,
                                        prev_to);
               }) >= 0;
    });
    return found < 0 ? nullptr : book_node_at(found);
}

// Climbs from parent to parent until an evaluation other than 0 turns up; the node's own is not
// looked at first. If the parent has 0 and its parent has 3, the result is 3. Only the first
// parent found is followed at each step, so the answer can depend on slot order.
int book_inherit_eval(const book_node* node) {
    int k = book_index_of(node);
    if (k < 0) return 0;
    std::vector<bool> seen(static_cast<std::size_t>(book_slot_count()), false);
    while (true) {
        seen[static_cast<std::size_t>(k)] = true;
        const int child = k;
        const int parent = scan_around(child, [&](int s) {
            const book_node& n = book_store.nodes[static_cast<std::size_t>(s)];
            for (int e = 0; e < book_entries; ++e)
                if (n.moves[e].to > book_to_stop && book_link_child(n.links[e]) == child)
                    return true;
            return false;
        });
        if (parent < 0) return 0;
        const int eval = book_store.nodes[static_cast<std::size_t>(parent)].eval;
        if (eval != 0) return eval;
        if (seen[static_cast<std::size_t>(parent)]) return 0;  // a cycle without an evaluation
        k = parent;
    }
}

book_node* book_find_position(int move) {
    if (book_store.nodes.empty()) return nullptr;
    const int mover = teban;
    copy_ply(0, 1);
    {
        const int saved = cur_ply;
        cur_ply = 1;
        refresh_cur_pointers();
        // The move is tried on ply 1 only, so the key of the real position is kept and put back
        // after make_move.
        const zobrist_words key = zobrist_key;
        make_move(move);
        zobrist_key = key;
        cur_ply = saved;
        refresh_cur_pointers();
    }
    restore_start_position(2);
    // After the move the other side is to move, so an equal board with the wrong side to move is
    // no match.
    const int target_side = opponent_of(mover);
    const int found = book_walk(
        2,
        [&](int, int side, int) {
            return side == target_side && compare_plies(1, 2) == 0 ? walk_node::found
                                                                   : walk_node::expand;
        },
        [](int, int, int, int, int) { return walk_move::take; }, [](int) {});
    return found < 0 ? nullptr : book_node_at(found);
}

void book_set_edge_flags(book_node* node, int file1, int file9) {
    const int start = book_index_of(node);
    if (start < 0) return;
    // Marks left by an earlier walk would make nodes look done and cut off everything below them.
    // Within this walk the marks stop cycles and repeated work on shared nodes.
    book_clear_visit();
    std::vector<int> pending{start};
    while (!pending.empty()) {
        const int k = pending.back();
        pending.pop_back();
        std::uint8_t& mark = book_store.visit[static_cast<std::size_t>(k)];
        if (mark) continue;
        mark = book_visit_done;
        book_node& n = book_store.nodes[static_cast<std::size_t>(k)];
        // Only the two low bits are replaced: flags 5 with file1 off and file9 on gives 4 | 2 = 6.
        n.flags = static_cast<std::uint8_t>((n.flags & ~3) | (file1 ? book_flag_file1 : 0) |
                                            (file9 ? book_flag_file9 : 0));
        for (int e = 0; e < book_entries; ++e)
            if (book_entry_live(n, e)) pending.push_back(book_link_child(n.links[e]));
    }
    book_set_modified();
}

namespace {

// The counts hold gote's kinds at 1 to 7 and sente's at 9 to 15. When swapped, ca[3] is compared
// with cb[11] and ca[11] with cb[3].
bool hands_equal(int a, int b, bool swapped) {
    int ca[16];
    int cb[16];
    count_hand_kinds(a, ca);
    count_hand_kinds(b, cb);
    for (int kind = 1; kind <= 7; ++kind) {
        const int a_gote = ca[kind], a_sente = ca[8 + kind];
        const int b_gote = swapped ? cb[8 + kind] : cb[kind];
        const int b_sente = swapped ? cb[kind] : cb[8 + kind];
        if (a_gote != b_gote || a_sente != b_sente) return false;
    }
    return true;
}

bool tolerated_pawn(int piece, int square, int flags) {
    if (kind_of(piece) != kind_pawn) return false;
    return (file_of(square) == 1 && (flags & book_flag_file1)) ||
           (file_of(square) == 9 && (flags & book_flag_file9));
}

}  // namespace

// Goes through the walk's pieces on the board and compares the target at their squares; pieces in
// hand are left to hands_equal. A tolerated pawn turns the result into 2 but never excuses a
// difference in the hands.
int book_walk_compare(int target_ply, int walk_ply, int flags) {
    const std::uint8_t* target = ply_board[target_ply];
    const std::uint8_t* walk = ply_board[walk_ply];
    bool tolerated = false;
    for (int slot = 1; slot < piece_slots; ++slot) {
        const int square = piece_list[walk_ply][slot];
        if (!is_board_square(square)) continue;
        if (target[square] == walk[square]) continue;
        if (!tolerated_pawn(walk[square], square, flags)) return 1;
        tolerated = true;
    }
    if (!hands_equal(target_ply, walk_ply, false)) return 1;
    return tolerated ? 2 : 0;
}

int book_mirror_compare(int target_ply, int walk_ply, int flags) {
    const std::uint8_t* target = ply_board[target_ply];
    const std::uint8_t* walk = ply_board[walk_ply];
    for (int square = 11; square <= 99; ++square) {
        if (!is_board_square(square)) continue;
        const int piece = walk[square];
        if (!is_piece(piece)) continue;
        // A turned position has the same piece on the mirrored square with the owner bit flipped.
        if (target[mirror_square(square)] == (piece ^ sente_bit)) continue;
        const int file = file_of(square);
        // Flag bit 1 alone covers both edge files here, and a tolerated pawn still gives 0, not
        // the 2 of book_walk_compare.
        if ((flags & book_flag_file9) && kind_of(piece) == kind_pawn && (file == 1 || file == 9))
            continue;
        return 1;
    }
    return hands_equal(target_ply, walk_ply, true) ? 0 : 1;
}

}  // namespace quendo
