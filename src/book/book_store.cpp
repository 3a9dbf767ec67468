/*
 * Holds the nodes of the loaded book in one array and gives access to them by index, by link and
 * by pointer. The engine's and the editor's node pointers point into that array, so allocating or
 * freeing it also clears them. Changing a mark raises the modification counter. The scrambler
 * works on the records of a file image, apart from the nodes in memory.
 */
#include "book/book_store.h"

#include <algorithm>
#include <new>

namespace quendo {

book_store_t book_store;
std::string book_edit_path;
book_node* book_engine_node = nullptr;
book_node* book_editor_node = nullptr;

int book_slot_count() {
    return static_cast<int>(book_store.nodes.size());
}

book_node* book_node_at(int index) {
    if (index < 0 || index >= book_slot_count()) return nullptr;
    return &book_store.nodes[static_cast<std::size_t>(index)];
}

int book_index_of(const book_node* node) {
    if (!node || book_store.nodes.empty()) return -1;
    const book_node* first = book_store.nodes.data();
    // A pointer outside the current array gives -1, so the subtraction below is done just within
    // it.
    if (node < first || node >= first + book_store.nodes.size()) return -1;
    return static_cast<int>(node - first);
}

book_node* book_root() {
    return book_node_at(0);
}

book_node* book_child(const book_node* node, int i) {
    if (!node || i < 0 || i >= book_entries) return nullptr;
    const int child = book_link_child(node->links[i]);
    // Index 0 is the sign for no child, so the start position cannot be reached through a link.
    return child == 0 ? nullptr : book_node_at(child);
}

int book_mark_of(const book_node* node, int i) {
    if (!node || i < 0 || i >= book_entries) return 0;
    return book_link_mark(node->links[i]);
}

void book_set_mark(book_node* node, int i, int mark) {
    if (!node || i < 0 || i >= book_entries) return;
    // The child index is kept and just the top byte changes: child 5 with mark 2 becomes
    // 0x02000005. The mask keeps the mark within that byte.
    node->links[i] = book_make_link(book_link_child(node->links[i]), mark & 0xFF);
    book_set_modified();
}

bool book_entry_live(const book_node& node, int i) {
    return book_is_move_to(node.moves[i].to) && book_link_child(node.links[i]) != 0;
}

bool book_slot_used(const book_node& node) {
    // A slot whose entry 0 is all zero is unused whatever the others hold. A deleted entry 0 does
    // not decide it, and the loop then looks for another entry in use.
    if (node.moves[0].from == 0 && node.moves[0].to == 0) return false;
    for (const book_move& m : node.moves)
        if (m.to != book_to_empty && m.to != book_to_deleted) return true;
    return false;
}

void book_set_modified() {
    // 0 means no unsaved change, so a counter that wraps round goes on at 1.
    if (++book_store.modified == 0) book_store.modified = 1;
}

unsigned book_modified() {
    return book_store.modified;
}

void book_clear_modified() {
    book_store.modified = 0;
}

bool book_alloc_slots(int slots) {
    // The old array goes first, so a failed allocation does not bring the former book back.
    book_free_slots();
    try {
        book_store.nodes.assign(static_cast<std::size_t>(slots), book_node{});
        book_store.visit.assign(static_cast<std::size_t>(slots), 0);
    } catch (const std::bad_alloc&) {
        book_free_slots();
        return false;
    }
    return true;
}

void book_free_slots() {
    // Swapping with an empty vector gives the memory back, which clear would not do.
    std::vector<book_node>().swap(book_store.nodes);
    std::vector<std::uint8_t>().swap(book_store.visit);
    book_engine_node = nullptr;
    book_editor_node = nullptr;
}

void book_clear_visit() {
    std::fill(book_store.visit.begin(), book_store.visit.end(), 0);
}

namespace {
// The scrambler's generator: our own seed and constants (a full-period generator modulo 2^32:
// the multiplier is 5 mod 8 and the increment odd).
constexpr std::uint32_t scramble_seed = 0x5175E4D0u;
constexpr std::uint32_t scramble_multiplier = 0x2C9277B5u;
constexpr std::uint32_t scramble_increment = 0x6D2B79F5u;
}  // namespace

void book_scramble(std::uint8_t* records, std::size_t count) {
    // Both calls must start from this seed and take the bytes in the same order, since XOR
    // restores them just with the same stream.
    std::uint32_t state = scramble_seed;
    auto next = [&state] {
        state = state * scramble_multiplier + scramble_increment;
        return state;
    };
    for (std::size_t r = 0; r < count; ++r) {
        std::uint8_t* rec = records + r * 100;
        // A record has 32 bytes of moves, 64 of links and these last 4, which take the first
        // values. With three values for each entry a record uses 52, and the stream runs on into
        // the next record.
        for (int b = 96; b < 100; ++b) rec[b] ^= static_cast<std::uint8_t>(next());
        for (int e = 0; e < book_entries; ++e) {
            rec[2 * e] ^= static_cast<std::uint8_t>(next());
            rec[2 * e + 1] ^= static_cast<std::uint8_t>(next());
            const std::uint32_t mask = next();
            std::uint8_t* link = rec + 32 + 4 * e;
            // The mask is applied byte by byte from its low end, so the result does not depend on
            // the machine's byte order. Entry 1 covers bytes 2, 3 and 36 to 39.
            for (int k = 0; k < 4; ++k) link[k] ^= static_cast<std::uint8_t>(mask >> (8 * k));
        }
    }
}

}  // namespace quendo
