/*
 * Keeps the names of record nodes in one fixed table, searched from front to back, and a second
 * table as its snapshot. Live entries fill slots 0 to count - 1 without gaps, and the functions
 * here look no further than count. Setting, deleting and clearing entries put the record's
 * modified counter to 1 when they succeed; saving and restoring the snapshot leave that counter
 * alone.
 */
#include "record/bookmarks.h"

#include "platform/codec.h"
#include "record/kifu_tree.h"

namespace quendo {

bookmark_table_t bookmark_table;

namespace {

bookmark_table_t bookmark_copy;

// Must stop at count: an unused slot holds node index 0, which is also the start node's index, so
// a longer search would find a bookmark that does not exist.
int position_of_index(int node_index) {
    for (int i = 0; i < bookmark_table.count; ++i)
        if (bookmark_table.entries[static_cast<std::size_t>(i)].node_index == node_index) return i;
    return -1;
}

bool in_range(int i) {
    return i >= 0 && i < bookmark_table.count;
}

}  // namespace

int bookmark_count() {
    return bookmark_table.count;
}

int bookmark_node_of_entry(int i) {
    return in_range(i) ? bookmark_table.entries[static_cast<std::size_t>(i)].node_index : -1;
}

const std::string* bookmark_name_of_entry(int i) {
    return in_range(i) ? &bookmark_table.entries[static_cast<std::size_t>(i)].name : nullptr;
}

const std::string* bookmark_name_of_index(int node_index) {
    return bookmark_name_of_entry(position_of_index(node_index));
}

const std::string* bookmark_name_of_node(const kifu_node* node) {
    int index = kifu_node_index(node);
    return index < 0 ? nullptr : bookmark_name_of_index(index);
}

const std::string* bookmark_name_at_move(int move_number) {
    return bookmark_name_of_node(kifu_node_at(move_number));
}

int bookmark_find_node(std::string_view name) {
    for (int i = 0; i < bookmark_table.count; ++i) {
        const auto& e = bookmark_table.entries[static_cast<std::size_t>(i)];
        if (e.name == name) return e.node_index;
    }
    return -1;
}

int bookmark_set(int node_index, std::string_view name) {
    // Cut on a character boundary, so that a name never ends in half a character.
    std::string cut = codec::cp932_truncate(name, bookmark_name_max_bytes);
    // Compares the name as cut, so two long names that agree up to the cut count as the same.
    // Nothing has been written yet, so a refused rename keeps the old name.
    for (int i = 0; i < bookmark_table.count; ++i) {
        const auto& e = bookmark_table.entries[static_cast<std::size_t>(i)];
        if (e.name == cut && e.node_index != node_index) return -2;
    }
    int at = position_of_index(node_index);
    if (at >= 0) {
        bookmark_table.entries[static_cast<std::size_t>(at)].name = cut;
        kifu_modified_count = 1;
        return 0;
    }
    // Only a new entry needs a free slot; a rename has returned above and works even when the
    // table is full.
    if (bookmark_table.count >= bookmark_capacity) return -1;
    auto& e = bookmark_table.entries[static_cast<std::size_t>(bookmark_table.count++)];
    e.node_index = node_index;
    e.name = cut;
    kifu_modified_count = 1;
    return 0;
}

int bookmark_delete_at(int i) {
    if (!in_range(i)) return -1;
    auto& entries = bookmark_table.entries;
    // Closes the gap and keeps the order: with three entries, deleting 0 moves 1 to 0 and 2 to 1,
    // then slot 2 is blanked. Later entries change their numbers.
    for (int k = i; k + 1 < bookmark_table.count; ++k)
        entries[static_cast<std::size_t>(k)] = std::move(entries[static_cast<std::size_t>(k + 1)]);
    --bookmark_table.count;
    entries[static_cast<std::size_t>(bookmark_table.count)] = bookmark_entry{};
    kifu_modified_count = 1;
    return 0;
}

int bookmark_delete_index(int node_index) {
    return bookmark_delete_at(position_of_index(node_index));
}

int bookmark_delete_name(std::string_view name) {
    for (int i = 0; i < bookmark_table.count; ++i)
        if (bookmark_table.entries[static_cast<std::size_t>(i)].name == name)
            return bookmark_delete_at(i);
    return -1;
}

int bookmark_delete_node(const kifu_node* node) {
    int index = kifu_node_index(node);
    return index < 0 ? -1 : bookmark_delete_index(index);
}

void bookmark_clear() {
    for (int i = 0; i < bookmark_table.count; ++i)
        bookmark_table.entries[static_cast<std::size_t>(i)] = bookmark_entry{};
    bookmark_table.count = 0;
    kifu_modified_count = 1;
}

void bookmark_save_copy() {
    bookmark_copy.count = bookmark_table.count;
    for (int i = 0; i < bookmark_table.count; ++i)
        bookmark_copy.entries[static_cast<std::size_t>(i)] =
            bookmark_table.entries[static_cast<std::size_t>(i)];
}

void bookmark_restore_copy() {
    // Slots past the restored count may keep old contents; bookmark_set overwrites both fields
    // when it uses one again.
    bookmark_table.count = bookmark_copy.count;
    for (int i = 0; i < bookmark_copy.count; ++i)
        bookmark_table.entries[static_cast<std::size_t>(i)] =
            bookmark_copy.entries[static_cast<std::size_t>(i)];
}

}  // namespace quendo
