// The opening book in memory: a graph of positions, one book at a time. Node 0 is the start
// position of the book's handicap; each node holds up to 16 moves, and each move links the
// node of the position it leads to. Several moves may link one node (transpositions) and
// cycles are possible, so every walk over the graph marks what it has seen.
//
// The store mirrors the book file node for node; the file's layout is in book_file.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quendo {

inline constexpr int book_entries = 16;

// The to byte of a book move below the board squares.
inline constexpr int book_to_empty = 0;    // unused entry
inline constexpr int book_to_in_use = 1;   // entry 0 of a node in use without moves
inline constexpr int book_to_deleted = 2;  // a deleted entry
inline constexpr int book_to_stop = 3;     // entry 0: the engine leaves the book here

// book_mark: the mark carried in the top byte of a link.
enum book_mark : int { book_good = 0, book_bad = 1, book_dubious = 2, book_not_adopted = 3 };
inline constexpr int book_mark_count = 4;
// book_eval codes 0 (not set, inherit) .. 8.
inline constexpr int book_eval_count = 9;
// Opening classes 1..49; 0 inherits. Larger values count as 0.
inline constexpr int book_class_count = 50;
// Flag bits of a node: the edge pawn of file 1 (bit 0) and of file 9 (bit 1) is not examined.
inline constexpr int book_flag_file1 = 1;
inline constexpr int book_flag_file9 = 2;

// A move as stored: from is a board square or, for a drop, the dropped kind 1-7 (older files
// may hold a hand slot of 100 or more); to is the target square, + 0x80 to promote, or one of
// the book_to_* values.
struct book_move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
};

// Bits 0-23 of a link: the child's node index (0 = none); bits 24-31: the move's book_mark.
inline constexpr std::uint32_t book_link_index_mask = 0xFFFFFF;
constexpr int book_link_child(std::uint32_t link) {
    return static_cast<int>(link & book_link_index_mask);
}
constexpr int book_link_mark(std::uint32_t link) {
    return static_cast<int>(link >> 24);
}
constexpr std::uint32_t book_make_link(int child, int mark) {
    return static_cast<std::uint32_t>(child) | static_cast<std::uint32_t>(mark) << 24;
}
// A to byte that names a board move (11 or more).
constexpr bool book_is_move_to(int to) {
    return to >= 11;
}

struct book_node {
    book_move moves[book_entries];
    std::uint32_t links[book_entries] = {};
    std::uint8_t klass = 0;  // book_class
    std::uint8_t eval = 0;   // book_eval
    std::uint8_t flags = 0;
    std::uint8_t spare = 0;
};

// The process-wide book.
struct book_store_t {
    std::vector<book_node> nodes;       // the slots; nodes.size() is the slot count
    int file_count = 0;                 // the node count read from the file
    std::uint64_t digest = 0;           // book_pair_digest of the file read or last saved
    std::vector<std::uint8_t> visit;    // one byte per slot for graph walks
    bool has_comment_table = false;     // the comments are held (editing, reference)
    std::vector<std::string> comments;  // book_comment_table, UTF-8 lines ending in '\n'
    unsigned modified = 0;              // the modification counter; 0 = no unsaved change
    int ref_count = 0;                  // book_ref_count: the holders of the loaded book
    std::string name;                   // the loaded book's name (its path, or "(新規定跡)")
};
extern book_store_t book_store;
// The path of the book being edited; "(新規定跡)" for a new book without a file.
extern std::string book_edit_path;
inline constexpr const char* book_new_name = "(新規定跡)";
// The engine's node of the game position (book_engine.h) and the editor's current node.
extern book_node* book_engine_node;
extern book_node* book_editor_node;

inline int& book_ref_count = book_store.ref_count;

// Walk marks in book_visit.
inline constexpr std::uint8_t book_visit_done = 1;
inline constexpr std::uint8_t book_visit_path = 2;

int book_slot_count();
// The node of an index, none when out of range.
book_node* book_node_at(int index);
// The index of a node of the store, -1 for none.
int book_index_of(const book_node* node);
book_node* book_root();
// The child of entry i, none when the entry has no child.
book_node* book_child(const book_node* node, int i);
int book_mark_of(const book_node* node, int i);
void book_set_mark(book_node* node, int i, int mark);
// A live entry: a board move with a child.
bool book_entry_live(const book_node& node, int i);
// A slot in use: entry 0 has a move or to = 1 or 3; a slot whose entries are all empty or
// deleted counts as unused.
bool book_slot_used(const book_node& node);

// The modification counter: book_set_modified raises it and never lets it wrap to 0.
void book_set_modified();
unsigned book_modified();
void book_clear_modified();

// Allocates slots cleared to zero, with their visit bytes, replacing any old array. False
// when memory runs out (nothing is held then).
bool book_alloc_slots(int slots);
// Frees the node array, the visit bytes and the pointers into them.
void book_free_slots();
void book_clear_visit();

// The program's own scrambler over count node records of a file image (100 bytes each); the
// same call restores them.
void book_scramble(std::uint8_t* records, std::size_t count);

// An opening class counted as 0 when it is out of range.
inline int book_class_of(const book_node& node) {
    return node.klass < book_class_count ? node.klass : 0;
}

}  // namespace quendo
