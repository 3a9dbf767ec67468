// Named bookmarks on book positions: up to 1024 entries in insertion order, at most one per
// node, names unique and at most 255 bytes in CP932. They are kept in the comment file.
#pragma once

#include <array>
#include <string>

#include "book/book_store.h"

namespace quendo {

inline constexpr int book_bookmark_max = 1024;
inline constexpr std::size_t book_bookmark_name_max = 255;

struct book_bookmark_entry {
    int index = 0;
    std::string name;
};

struct book_bookmark_table_t {
    int count = 0;
    std::array<book_bookmark_entry, book_bookmark_max> entries;
};
extern book_bookmark_table_t book_bookmark_table;

int book_bookmark_count();
// The name at table position i; none when out of range.
const std::string* book_bookmark_name_at(int i);
// The node index at table position i, -1 when out of range.
int book_bookmark_index_at(int i);
const std::string* book_bookmark_name_of_index(int k);
const std::string* book_bookmark_name_of_node(const book_node* node);
// 0 done (renamed or appended), -1 the table is full, -2 another node has that name.
int book_bookmark_set(int k, const std::string& name);
// Appends while the table has room, without the name and modification checks (reading the
// comment file).
void book_bookmark_append(int k, const std::string& name);
int book_bookmark_delete_at(int i);
int book_bookmark_delete_index(int k);
void book_bookmark_clear();
void book_bookmark_up(int i);
void book_bookmark_down(int i);
void book_bookmark_save_copy();
void book_bookmark_restore_copy();

}  // namespace quendo
