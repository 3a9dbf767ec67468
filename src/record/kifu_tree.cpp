/*
 * Keeps the game record as a tree inside one preallocated vector whose element 0 stands for the
 * start position. A node's child is its first continuation and the sibling links chain the
 * alternatives to it; no link leads upward, so kifu_parent searches the pool. kifu_current and
 * cur_move_no together say where the game stands, and lookups by move number count from that pair,
 * so both must change in step. Recording a move reads the pieces from the current ply and
 * therefore has to come before the move is made on the board. Nodes are freed by zeroing them, not
 * by returning memory.
 */
#include "record/kifu_tree.h"

#include <algorithm>

#include "platform/codec.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/notation.h"
#include "settings/settings.h"

namespace quendo {

// child, sibling and kifu_current are plain pointers into this vector, so it must not grow while a
// record is in use; reallocation would leave them dangling.
std::vector<kifu_node> kifu_pool;
kifu_node* kifu_current = nullptr;
// Number of the latest move that was added together with a thinking time.
int kifu_last_timed_move = 0;
// Raised by added moves and comment changes, and set to 0 when the record is cleared or written to
// a file.
int kifu_modified_count = 0;
int kifu_tsume_flag = 0;
std::array<std::string, kifu_header_count> kifu_header;

namespace {

// Every node from index 1 up to this one (excluded) holds a move: the search for a free node
// starts here instead of at the pool's start, which made reading a long record quadratic.
// Only clear_node frees a node (a written move never has from and to both 0), and it lowers
// the mark; a node handed out stays free until it is written, so the mark stays on it.
std::size_t first_maybe_free = 1;

// from and to both 0 is what marks a node as free. The mark is lowered only for nodes inside the
// pool and never below 1, so the start node cannot be handed out as a move. Piece, time and hand
// slots keep old values until kifu_new_node resets them.
void clear_node(kifu_node& n) {
    if (!kifu_pool.empty() && &n >= kifu_pool.data() && &n < kifu_pool.data() + kifu_pool.size())
        first_maybe_free =
            std::min(first_maybe_free, std::max<std::size_t>(1, &n - kifu_pool.data()));
    n.from = n.to = 0;
    n.child = n.sibling = nullptr;
    n.comment.clear();
    n.comment.shrink_to_fit();
}

bool in_pool(const kifu_node* node) {
    return node && !kifu_pool.empty() && node >= kifu_pool.data() &&
           node < kifu_pool.data() + kifu_pool.size();
}

// The same move in record form: equal from and to bytes.
bool same_move(const kifu_node* n, int from, int to) {
    // from must be in record form: for a drop that is the code from kifu_drop_code, not the hand
    // slot.
    return n->from == (from & 0xFF) && n->to == (to & 0xFF);
}

// The record-form from of a result move: a resignation (from 0, to 0) is stored with from 1,
// so that it is never taken for a free node.
int stored_from(int from, int to) {
    return from == 0 && to == 0 ? 1 : from;
}

}  // namespace

int kifu_alloc_pool_sized(int nodes) {
    kifu_free_pool();
    // The start node needs one element and the first move another, so fewer than two would leave
    // nothing to record in.
    nodes = std::max(nodes, 2);
    first_maybe_free = 1;
    try {
        kifu_pool.assign(static_cast<std::size_t>(nodes), kifu_node{});
    } catch (const std::bad_alloc&) {
        // On failure the module is left as if freed: empty pool, null current node, and -1 to the
        // caller.
        kifu_pool.clear();
        kifu_current = nullptr;
        return -1;
    }
    kifu_current = kifu_pool.data();
    kifu_install_record_link();
    return 0;
}

int kifu_alloc_pool() {
    int size = record_pool_size > 0 ? record_pool_size : max_record_length;
    return kifu_alloc_pool_sized(size);
}

void kifu_free_pool() {
    first_maybe_free = 1;
    kifu_pool.clear();
    kifu_pool.shrink_to_fit();
    kifu_current = nullptr;
}

kifu_node* kifu_start_node() {
    return kifu_pool.empty() ? nullptr : kifu_pool.data();
}

int kifu_node_index(const kifu_node* node) {
    return in_pool(node) ? static_cast<int>(node - kifu_pool.data()) : -1;
}

kifu_node* kifu_node_of_index(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= kifu_pool.size()) return nullptr;
    return &kifu_pool[static_cast<std::size_t>(index)];
}

void kifu_clear() {
    kifu_last_timed_move = 0;
    kifu_delete_comments_from(0);
    bookmark_clear();
    // Comes after the comments are deleted, because each one removed there counts as a change. The
    // comment walk in turn has to precede clear_node, which wipes the links it follows.
    kifu_modified_count = 0;
    for (auto& n : kifu_pool) clear_node(n);
    kifu_current = kifu_start_node();
}

void kifu_clear_header() {
    for (auto& f : kifu_header) f.clear();
}

// An index out of range is ignored, and a long value is cut to kifu_header_max_bytes measured in
// CP932.
void kifu_set_header(int field, std::string_view value) {
    if (field < 0 || field >= kifu_header_count) return;
    kifu_header[static_cast<std::size_t>(field)] =
        codec::cp932_truncate(value, kifu_header_max_bytes);
}

// Odd moves belong to the side that starts. n = 0 gives the opponent of that side, which
// kifu_write_result relies on when a game ends at entry 1.
int kifu_side_of_move(int n) {
    int start_side = start_position.side_to_move & 0x80;
    return (n % 2 == 1) ? start_side : (start_side ^ 0x80);
}

// The node stays free until the caller writes from and to, so a second call before that returns
// the same one. Null means the pool is full.
kifu_node* kifu_new_node() {
    for (std::size_t i = std::max<std::size_t>(first_maybe_free, 1); i < kifu_pool.size(); ++i) {
        kifu_node& n = kifu_pool[i];
        if (n.is_free()) {
            first_maybe_free = i;
            clear_node(n);
            n.piece = n.captured = n.flags = 0;
            n.seconds = 0;
            n.hand_slot = n.capture_slot = n.hand_end_before = 0;
            return &n;
        }
    }
    return nullptr;
}

// from and to are in board form, with a hand slot as from for a drop. Returns 0 when the move is
// recorded or deliberately passed over, -1 without a current node and -2 when the pool is full.
int kifu_add_move(int mode, int from, int to, int seconds) {
    from &= 0xFF;
    to &= 0xFF;
    // An interruption at the start position records nothing.
    if (cur_move_no == 0 && to == kifu_interrupt) return 0;
    // Targets from 0 to 10 are result codes, not squares.
    const bool result = to <= 10;
    const std::uint8_t* board = ply_board[cur_ply];
    // A hand slot can hold different pieces as the game goes on, so a drop is stored by side and
    // kind. The original from is still needed below to read the piece off the board.
    int record_from = from;
    if (!result && is_drop_from(from)) {
        record_from = from;
        kifu_drop_code(record_from);
    }
    if (!kifu_current) return -1;

    kifu_node* p = nullptr;
    kifu_node* first = kifu_current->child;
    if (!first) {
        p = kifu_new_node();
        if (!p) return -2;
        kifu_current->child = p;
    } else if (first->to == kifu_interrupt) {
        p = first;  // an interruption is overwritten by whatever comes next
    } else if (first->is_result() && result) {
        // An interruption does not displace a result already recorded; any other result overwrites
        // it in place.
        if (to == kifu_interrupt) return 0;
        p = first;
    } else {
        // Replaying the record (or playing the recorded move again) descends into the
        // existing continuation whatever the branching mode, so nothing is lost.
        int want_from = stored_from(record_from, to);
        for (kifu_node* c = first; c; c = c->sibling)
            if (same_move(c, want_from, to)) {
                p = c;
                break;
            }
        if (!p) {
            // While branching is on, an interruption is not added as a variation beside existing
            // continuations.
            if (to == kifu_interrupt && kifu_branching) return 0;
            // Asked for before anything is freed, so a full pool returns -2 and leaves the old
            // continuation whole.
            kifu_node* fresh = kifu_new_node();
            if (!fresh) return -2;
            if (!kifu_branching) {
                // Unlinked first, since freeing the subtree does not touch the parent. The whole
                // sibling chain goes, not only the first continuation.
                kifu_current->child = nullptr;
                kifu_free_subtree(first);
                // The freed nodes may include the one just taken; take it again.
                fresh = kifu_new_node();
                if (!fresh) return -2;
                kifu_current->child = fresh;
            } else {
                // New variations join at the end, so those already there keep their numbers.
                kifu_node* last = first;
                while (last->sibling) last = last->sibling;
                last->sibling = fresh;
            }
            p = fresh;
        }
    }

    p->from = static_cast<std::uint8_t>(stored_from(record_from, to));
    p->to = static_cast<std::uint8_t>(to);
    if (!result) {
        p->piece = board[from];
        p->captured = board[target_of(to)];
        p->flags = static_cast<std::uint8_t>(kifu_ki2_flags(from, to));
        kifu_note_hand_slots(p, from);
        kifu_current = p;
    } else {
        p->captured = 0;
        // For a result, piece holds only the side whose turn it was. kifu_current stays on the
        // last board move, so a later move can still be recorded from there.
        p->piece = static_cast<std::uint8_t>(kifu_side_of_move(cur_move_no + 1));
        p->flags = 0;
    }
    // Modes 1 and 4 leave the stored time as it was. Otherwise it is clamped to what 16 bits hold:
    // 70000 seconds become 65535.
    if (mode != 1 && mode != 4) {
        p->seconds = static_cast<std::uint16_t>(std::clamp(seconds, 0, 0xFFFF));
        kifu_last_timed_move = cur_move_no + 1;
    }
    ++kifu_modified_count;
    return 0;
}

// Must run before the move is made, because it notes where the hand ends and which slots the move
// will use. kifu_modosu relies on these notes to put every piece back into its old slot.
void kifu_note_hand_slots(kifu_node* node, int engine_from) {
    const std::uint8_t* board = ply_board[cur_ply];
    int end = hand_end[cur_ply];
    node->hand_end_before = static_cast<std::uint8_t>(end);
    node->hand_slot = static_cast<std::uint8_t>(is_drop_from(engine_from) ? engine_from : 0);
    node->capture_slot = 0;
    if (!is_drop_from(engine_from) && board[target_of(node->to)] != 0) {
        // A captured piece goes to the lowest free hand slot, or to the hand end.
        int slot = first_hand_slot;
        while (slot < end && board[slot] != 0) ++slot;
        node->capture_slot = static_cast<std::uint8_t>(slot);
    }
}

// Moves only the record's current node. The position and cur_move_no are left to the caller.
int kifu_select_child(int from, int to) {
    if (!kifu_current) return -1;
    for (kifu_node* c = kifu_current->child; c; c = c->sibling)
        if (same_move(c, from, to)) {
            kifu_current = c;
            return 0;
        }
    return -1;
}

kifu_node* kifu_parent(const kifu_node* x) {
    if (!in_pool(x) || x == kifu_pool.data()) return nullptr;
    // Each round either finds the parent or moves to an elder sibling, which lies earlier in
    // the chain; the count bounds the walk even if the links were ever damaged.
    for (std::size_t rounds = 0; rounds <= kifu_pool.size(); ++rounds) {
        // Moves recorded one after another usually lie side by side in the pool, so this one
        // comparison often saves scanning it.
        const kifu_node* before = x - 1;
        if (before->child == x) return const_cast<kifu_node*>(before);
        const kifu_node* elder = nullptr;
        for (auto& n : kifu_pool) {
            // A node is referred to by either a parent's child link or an elder's sibling link.
            // For a third variation the outer loop therefore climbs to the second, then the first,
            // and only then finds the parent.
            if (n.child == x) return &n;
            if (n.sibling == x) {
                elder = &n;
                break;
            }
        }
        if (!elder || elder == kifu_pool.data()) return nullptr;
        x = elder;
    }
    return nullptr;
}

// The depth equals the move number. A node that is not linked to the start gives -1.
int kifu_depth(const kifu_node* node) {
    if (!in_pool(node)) return -1;
    int depth = 0;
    while (node != kifu_pool.data()) {
        node = kifu_parent(node);
        if (!node || ++depth > static_cast<int>(kifu_pool.size())) return -1;
    }
    return depth;
}

// Before the current move it climbs parents, after it it follows first children. With the current
// node at move 5, n = 3 climbs twice and n = 7 descends twice. Null means the line is shorter than
// n.
kifu_node* kifu_node_at(int n) {
    if (kifu_pool.empty() || n < 0) return nullptr;
    if (n == 0) return kifu_start_node();
    kifu_node* x = kifu_current;
    if (!x) return nullptr;
    if (n >= cur_move_no) {
        for (int i = cur_move_no; i < n && x; ++i) x = x->child;
        return x;
    }
    for (int i = cur_move_no; i > n && x; --i) x = kifu_parent(x);
    return x;
}

int kifu_current_move() {
    if (!kifu_current || kifu_current == kifu_start_node()) return 0;
    return move_word(kifu_current->from, kifu_current->to);
}

namespace {
const kifu_node* last_of_chain(const kifu_node* x) {
    while (x && x->child) x = x->child;
    return x;
}
}  // namespace

int kifu_last_move_of_main_line() {
    const kifu_node* x = last_of_chain(kifu_start_node());
    if (!x || x == kifu_start_node()) return 0;
    return move_word(x->from, x->to);
}

int kifu_last_move_of_line() {
    const kifu_node* x = last_of_chain(kifu_current);
    if (!x || x == kifu_start_node()) return 0;
    return move_word(x->from, x->to);
}

int kifu_next_move() {
    if (!kifu_current) return 0;
    if (cur_move_no > 0 && kifu_current != kifu_start_node() && kifu_current->to < 2)
        return move_word(0, 1);
    const kifu_node* c = kifu_current->child;
    if (!c) return 0;
    // A drop is stored by piece, so the hand slot is looked up in the position as it stands now
    // and is 0 if no such piece is in hand.
    int from = c->is_result() ? c->from : kifu_from_square(c->from);
    return move_word(from, c->to);
}

int kifu_has_next_move() {
    return move_to(kifu_next_move()) > 10 ? 1 : 0;
}

int kifu_move_at(int n) {
    const kifu_node* x = kifu_node_at(n);
    if (!x || x == kifu_start_node()) return 0;
    if (x->is_result() || !is_drop_from(x->from)) return move_word(x->from, x->to);
    const std::uint8_t* board = ply_board[0];
    // The search uses the hand on ply 0 at this moment, not at move n. If the piece is not there
    // now, the move comes back with from 0.
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (board[s] == x->piece) return move_word(s, x->to);
    return move_word(0, x->to);
}

// Values below 100 are returned unchanged. Larger ones are drop codes: bit 0x10 means sente and
// the low four bits give the piece. This reverses kifu_drop_code as long as the piece is in hand
// on the current ply.
int kifu_from_square(int from_byte) {
    if (from_byte < 100) return from_byte;
    int side = (from_byte & 0x10) ? sente : gote;
    int code = side | (from_byte & 0x0F);
    const std::uint8_t* board = ply_board[cur_ply];
    for (int s = first_hand_slot; s < hand_end[cur_ply]; ++s)
        if (board[s] == code) return s;
    return 0;
}

void kifu_drop_code(int& from_byte) {
    if (from_byte < 100) return;
    int code = (from_byte < board_bytes) ? ply_board[cur_ply][from_byte] : 0;
    // Piece code 0x81 becomes 0x91 and 0x01 becomes 0x81. Bit 0x80 keeps every drop code above 99,
    // apart from the board squares. The input must be a slot, since converting a code again would
    // read the board at the wrong place.
    from_byte = 0x80 | (code & 0x0F) | ((code & 0x80) ? 0x10 : 0);
}

int kifu_is_branch_point(int n) {
    const kifu_node* x = kifu_node_at(n);
    if (!x || x == kifu_start_node()) return 0;
    if (x->sibling) return 1;
    const kifu_node* parent = kifu_parent(x);
    // With no younger sibling, the move still has alternatives if it is not its parent's first
    // child.
    return parent && parent->child != x ? 1 : 0;
}

// One step on the way up that is not a first child is enough, so moves deep inside a variation
// count too.
int kifu_on_variation(const kifu_node* x) {
    if (!in_pool(x)) return 0;
    for (std::size_t guard = 0; x != kifu_pool.data() && guard <= kifu_pool.size(); ++guard) {
        const kifu_node* parent = kifu_parent(x);
        if (!parent) return 0;
        if (parent->child != x) return 1;
        x = parent;
    }
    return 0;
}

int kifu_current_on_variation() {
    return kifu_on_variation(kifu_current);
}

// The first continuation is number 1; 0 stands for the start node or one that is not linked.
int kifu_variation_number(const kifu_node* x) {
    if (!in_pool(x) || x == kifu_pool.data()) return 0;
    const kifu_node* parent = kifu_parent(x);
    if (!parent) return 0;
    int k = 1;
    for (const kifu_node* c = parent->child; c; c = c->sibling, ++k)
        if (c == x) return k;
    return 0;
}

void kifu_free_subtree(kifu_node* node) {
    // An explicit stack: a record of thousands of moves would overflow the call stack if the
    // chain of first children were followed by recursion.
    std::vector<kifu_node*> pending;
    if (in_pool(node)) pending.push_back(node);
    while (!pending.empty()) {
        kifu_node* x = pending.back();
        pending.pop_back();
        // Both links have to be read before clear_node wipes them. Following sibling means that
        // the younger alternatives of the node passed in are freed too, and the link pointing to
        // it is left for the caller to clear.
        if (x->child) pending.push_back(x->child);
        if (x->sibling) pending.push_back(x->sibling);
        bookmark_delete_node(x);
        clear_node(*x);
    }
}

int kifu_delete_variation(kifu_node* x) {
    if (!in_pool(x) || x == kifu_pool.data()) return -1;
    kifu_node* parent = kifu_parent(x);
    if (!parent || !parent->child) return -1;
    if (parent->child == x) {
        parent->child = x->sibling;
    } else {
        kifu_node* elder = parent->child;
        while (elder && elder->sibling != x) elder = elder->sibling;
        if (!elder) return -1;
        elder->sibling = x->sibling;
    }
    // Without this the younger variations, which have just been linked past x, would be freed
    // along with it.
    x->sibling = nullptr;
    kifu_free_subtree(x);
    return 0;
}

int kifu_promote_variation(kifu_node* x) {
    if (!in_pool(x) || x == kifu_pool.data()) return -1;
    kifu_node* parent = kifu_parent(x);
    if (!parent) return -1;
    if (parent->child == x) return 0;
    kifu_node* elder = parent->child;
    while (elder && elder->sibling != x) elder = elder->sibling;
    if (!elder) return -1;
    // x has to be taken out of its old place before its sibling link is overwritten. Promoting C
    // in A, B, C gives C, A, B.
    elder->sibling = x->sibling;
    x->sibling = parent->child;
    parent->child = x;
    return 0;
}

// Cuts the matching continuation together with its younger siblings: with A, B, C, cutting B
// leaves only A. from is in record form.
int kifu_cut_child(kifu_node* node, int from, int to) {
    if (!in_pool(node) || !node->child) return -1;
    kifu_node* first = node->child;
    if (same_move(first, from, to)) {
        node->child = nullptr;
        kifu_free_subtree(first);
        return 0;
    }
    for (kifu_node* elder = first; elder->sibling; elder = elder->sibling) {
        if (same_move(elder->sibling, from, to)) {
            kifu_node* cut = elder->sibling;
            elder->sibling = nullptr;
            kifu_free_subtree(cut);
            return 0;
        }
    }
    return -1;
}

kifu_node* kifu_truncate_after(int n) {
    kifu_delete_comments_from(n + 1);
    // Reset after the comments are deleted, since each deletion raised the counter.
    kifu_modified_count = 0;
    kifu_node* next = kifu_node_at(n + 1);
    if (!next) return nullptr;
    kifu_node* at = kifu_node_at(n);
    if (at && at->child == next) {
        at->child = nullptr;
        kifu_free_subtree(next);
    } else {
        kifu_node* parent = kifu_parent(next);
        if (parent) parent->child = nullptr;
        kifu_free_subtree(next);
        at = parent;
    }
    if (n == 0) {
        kifu_current = kifu_start_node();
        return kifu_current;
    }
    return at;
}

// Follows first children beyond the current move and counts a closing result as an entry;
// kifu_length_moves stops before it.
int kifu_length() {
    if (!kifu_current) return 0;
    int n = cur_move_no;
    for (const kifu_node* x = kifu_current->child; x; x = x->child) ++n;
    return n;
}

int kifu_length_moves() {
    if (!kifu_current) return 0;
    int n = cur_move_no;
    for (const kifu_node* x = kifu_current->child; x && !x->is_result(); x = x->child) ++n;
    return n;
}

// Runs through the whole pool and so counts every variation. Results and free nodes fail the test.
int kifu_count_board_moves() {
    int count = 0;
    for (std::size_t i = 1; i < kifu_pool.size(); ++i)
        if (kifu_pool[i].from != 0 && kifu_pool[i].to > 10) ++count;
    return count;
}

int kifu_has_other_lines() {
    // If the current line accounts for every board move in the pool, there can be no moves outside
    // it.
    return kifu_length_moves() != kifu_count_board_moves() ? 1 : 0;
}

int kifu_add_comment_to(kifu_node* node, std::string_view text) {
    if (!in_pool(node)) return -4;
    std::string add(text);
    // Every addition ends in a line end, so the next one starts a new line. Empty text adds a
    // blank line.
    if (add.empty() || add.back() != '\n') add.push_back('\n');
    // Limits count CP932 bytes, as the text will stand in the file; a line end counts one.
    std::size_t old_width = codec::cp932_width(node->comment);
    if (old_width + codec::cp932_width(add) > kifu_comment_max_bytes) return -3;
    try {
        node->comment += add;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    ++kifu_modified_count;
    return 0;
}

int kifu_add_comment(int n, std::string_view text) {
    return kifu_add_comment_to(kifu_node_at(n), text);
}

const std::string* kifu_comment_at(int n) {
    const kifu_node* x = kifu_node_at(n);
    return x && !x->comment.empty() ? &x->comment : nullptr;
}

void kifu_delete_comment(int n) {
    kifu_node* x = kifu_node_at(n);
    if (x && !x->comment.empty()) {
        x->comment.clear();
        ++kifu_modified_count;
    }
}

// Follows first children from move n; comments in the variations branching off further down stay.
void kifu_delete_comments_from(int n) {
    for (kifu_node* x = kifu_node_at(n); x; x = x->child) {
        if (!x->comment.empty()) {
            x->comment.clear();
            ++kifu_modified_count;
        }
    }
}

// Climbs from move n to the start node, clearing both ends as well.
void kifu_delete_comments_upto(int n) {
    kifu_node* x = kifu_node_at(n);
    for (std::size_t guard = 0; x && guard <= kifu_pool.size(); ++guard) {
        if (!x->comment.empty()) {
            x->comment.clear();
            ++kifu_modified_count;
        }
        if (x == kifu_start_node()) break;
        x = kifu_parent(x);
    }
}

int kifu_has_comments() {
    for (const auto& n : kifu_pool)
        if (!n.comment.empty() && (&n == kifu_pool.data() || !n.is_free())) return 1;
    return 0;
}

void kifu_clear_times() {
    for (auto& n : kifu_pool) n.seconds = 0;
    kifu_modified_count = 1;
}

int kifu_side_time_of_node(const kifu_node* x) {
    int total = 0;
    for (std::size_t guard = 0; in_pool(x) && x != kifu_pool.data() && guard <= kifu_pool.size();
         ++guard) {
        total += x->seconds;
        const kifu_node* parent = kifu_parent(x);
        if (!parent || parent == kifu_pool.data()) break;
        // Two steps up lead to the same side's previous move: for a node at move 5 the sum takes
        // moves 5, 3 and 1.
        x = kifu_parent(parent);
    }
    return total;
}

int kifu_side_time_at(int n) {
    if (n <= 0) return 0;
    return kifu_side_time_of_node(kifu_node_at(n));
}

int kifu_check_tsume() {
    // The flag follows from the header alone: a filled author field sets it, whatever the
    // position.
    kifu_tsume_flag = kifu_header[hdr_author].empty() ? 0 : 1;
    return kifu_tsume_flag;
}

int is_tsume_setup() {
    const std::uint8_t* list = piece_list[cur_ply];
    // An entry of 0 means that the king has no square, so this asks for a board with gote's king
    // but without sente's, in an even game.
    return list[sente_king_slot] == 0 && list[gote_king_slot] != 0 && teai == teai_even ? 1 : 0;
}

}  // namespace quendo
