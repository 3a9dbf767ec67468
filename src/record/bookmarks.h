// Bookmarks (しおり): names attached to nodes of the record tree, written into KIF and KI2
// files as "&" lines after their move. Names are unique within the table and a node has at
// most one bookmark.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quendo {

struct kifu_node;

struct bookmark_entry {
    int node_index = 0;  // position of the node in kifu_pool, 0 for the start node
    std::string name;    // at most 255 CP932 bytes
};

inline constexpr int bookmark_capacity = 1024;
inline constexpr std::size_t bookmark_name_max_bytes = 255;

struct bookmark_table_t {
    std::array<bookmark_entry, bookmark_capacity> entries;
    int count = 0;
};
extern bookmark_table_t bookmark_table;

int bookmark_count();
int bookmark_node_of_entry(int i);
// Names are returned as pointers into the table: valid until the table changes.
const std::string* bookmark_name_of_entry(int i);
const std::string* bookmark_name_of_index(int node_index);
const std::string* bookmark_name_of_node(const kifu_node* node);
const std::string* bookmark_name_at_move(int move_number);
int bookmark_find_node(std::string_view name);
// Adds or renames: 0, -2 the name belongs to another node, -1 the table is full.
int bookmark_set(int node_index, std::string_view name);
int bookmark_delete_at(int i);
int bookmark_delete_index(int node_index);
int bookmark_delete_name(std::string_view name);
int bookmark_delete_node(const kifu_node* node);
void bookmark_clear();
// The copy that lets the edit dialog's Cancel undo its changes.
void bookmark_save_copy();
void bookmark_restore_copy();

}  // namespace quendo
