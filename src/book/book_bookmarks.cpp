/*
 * Keeps the bookmarks as a packed array whose first count entries are live. A table position and a
 * node index are two different keys: calls by position check the range, calls by node index scan
 * for it and then work on the position found. Setting, deleting by index and clearing mark the
 * book modified; appending, deleting by position, moving and the copy pair do not. The saved copy
 * is a single slot for the whole table, overwritten by each save.
 */
#include "book/book_bookmarks.h"

#include <utility>

#include "platform/codec.h"

namespace quendo {

book_bookmark_table_t book_bookmark_table;

namespace {

book_bookmark_table_t bookmark_copy;

bool in_range(int i) {
    return i >= 0 && i < book_bookmark_table.count;
}

book_bookmark_entry& at(int i) {
    return book_bookmark_table.entries[static_cast<std::size_t>(i)];
}

int position_of_index(int k) {
    for (int i = 0; i < book_bookmark_table.count; ++i)
        if (at(i).index == k) return i;
    return -1;
}

}  // namespace

int book_bookmark_count() {
    return book_bookmark_table.count;
}

const std::string* book_bookmark_name_at(int i) {
    return in_range(i) ? &at(i).name : nullptr;
}

int book_bookmark_index_at(int i) {
    return in_range(i) ? at(i).index : -1;
}

const std::string* book_bookmark_name_of_index(int k) {
    const int i = position_of_index(k);
    return i < 0 ? nullptr : &at(i).name;
}

const std::string* book_bookmark_name_of_node(const book_node* node) {
    const int k = book_index_of(node);
    return k < 0 ? nullptr : book_bookmark_name_of_index(k);
}

int book_bookmark_set(int k, const std::string& name) {
    // Cut before the comparison, as stored names are cut too: two long names that differ only past
    // the limit count as the same.
    const std::string cut = codec::cp932_truncate(name, book_bookmark_name_max);
    for (int i = 0; i < book_bookmark_table.count; ++i)
        if (at(i).index != k && at(i).name == cut) return -2;
    const int i = position_of_index(k);
    if (i >= 0) {
        at(i).name = cut;
    } else {
        // Only a new entry needs room, so renaming still works in a full table.
        if (book_bookmark_table.count >= book_bookmark_max) return -1;
        at(book_bookmark_table.count++) = {k, cut};
    }
    book_set_modified();
    return 0;
}

void book_bookmark_append(int k, const std::string& name) {
    if (book_bookmark_table.count >= book_bookmark_max) return;
    at(book_bookmark_table.count++) = {k, codec::cp932_truncate(name, book_bookmark_name_max)};
}

int book_bookmark_delete_at(int i) {
    if (!in_range(i)) return -1;
    // Shifting keeps the order: deleting position 1 of A, B, C moves C to position 1, and position
    // 2 is then emptied.
    for (int j = i; j + 1 < book_bookmark_table.count; ++j) at(j) = std::move(at(j + 1));
    at(--book_bookmark_table.count) = {};
    return 0;
}

int book_bookmark_delete_index(int k) {
    const int i = position_of_index(k);
    if (i < 0) return -1;
    book_bookmark_delete_at(i);
    book_set_modified();
    return 0;
}

void book_bookmark_clear() {
    for (int i = 0; i < book_bookmark_table.count; ++i) at(i) = {};
    book_bookmark_table.count = 0;
    book_set_modified();
}

void book_bookmark_up(int i) {
    if (i <= 0 || i >= book_bookmark_table.count) return;
    std::swap(at(i), at(i - 1));
}

void book_bookmark_down(int i) {
    if (i < 0 || i >= book_bookmark_table.count - 1) return;
    std::swap(at(i), at(i + 1));
}

void book_bookmark_save_copy() {
    bookmark_copy = book_bookmark_table;
}

void book_bookmark_restore_copy() {
    book_bookmark_table = bookmark_copy;
}

}  // namespace quendo
