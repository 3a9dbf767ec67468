/*
 * Loads, creates and releases the one book in memory and counts its holders in
 * book_store.ref_count. Opening for play or for reference reads the file when the count rises from
 * 0 and otherwise shares the nodes already held. The editor's opening and a new book replace the
 * nodes and set the count to 1. A release lowers the count and frees the nodes at 0, while the
 * comment table is freed separately by book_close.
 */
#include "book/book_load.h"

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_engine.h"
#include "book/book_file.h"
#include "book/book_store.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "settings/settings.h"

namespace quendo {

int book_reference_mode = 0;

book_play_reference::book_play_reference(int kind) {
    // The handicap is tested here because book_load_play also returns 0 when it has no book and
    // took no reference. After -2 the count is still raised and the destructor must lower it;
    // after -1 it is already back at 0.
    const bool has_book = teai < teai_other;
    result_ = book_load_play(kind);
    taken_ = has_book && (result_ == 0 || result_ == -2);
}

int book_load_play(int kind) {
    if (teai >= teai_other) return 0;
    // Later holders skip the reading, so kind matters just for the first one.
    if (++book_store.ref_count == 1) {
        const std::string& path = book_file_table[static_cast<std::size_t>(teai)];
        book_store.name = path;
        const int r = book_read(kind, path);
        if (r == -2) return -2;
        if (r != 0) {
            book_store.ref_count = 0;
            return -1;
        }
    }
    // Past the first move or from an edited start the engine must search for its node.
    if (cur_move_no > 0 || custom_start_flag) book_engine_node = nullptr;
    return 0;
}

namespace {

void read_comments(const std::string& path) {
    clear_book_comment();
    book_comment_read(book_comment_file_name(path));
}

}  // namespace

int book_open_edit(const std::string& path) {
    const int r = book_read(book_for_edit, path);
    if (r != 0) return r;
    if (!book_comment_table_create()) {
        book_release();
        return -1;
    }
    book_store.name = path;
    read_comments(path);
    book_clear_modified();
    book_store.ref_count = 1;
    setup_new_game(teai);
    book_editor_node = book_root();
    return 0;
}

int book_open_ref(const std::string& path) {
    if (++book_store.ref_count == 1) {
        const int r = book_read(book_for_edit, path);
        if (r != 0) {
            book_store.ref_count = 0;
            return r;
        }
        book_store.name = path;
    }
    if (!book_comment_table_create()) {
        // Undoes the increment above, so holders that came earlier keep the nodes.
        book_release();
        return -1;
    }
    read_comments(path);
    book_clear_modified();
    return 0;
}

int book_open_standard() {
    if (teai >= teai_other) return -2;
    const std::string path = book_file_table[static_cast<std::size_t>(teai)];
    if (book_open_edit(path) != 0) return -1;
    book_edit_path = path;
    return 0;
}

int book_new(int teai_code) {
    unsigned slots = book_max_positions;
    // At least one slot is needed, because the root is dereferenced below.
    if (slots < 1) slots = 1;
    if (slots > static_cast<unsigned>(book_slot_limit)) slots = book_slot_limit;
    if (!book_alloc_slots(static_cast<int>(slots))) return -1;
    teai = teai_code;
    if (!book_comment_table_create()) {
        book_release();
        return -1;
    }
    book_node& root = *book_root();
    if (teai_code == teai_even) root.eval = 1;
    // Class 18 is 未定 in the list of class names.
    root.klass = 18;
    book_store.name = book_new_name;
    book_store.file_count = 0;
    book_store.digest = 0;
    book_store.ref_count = 1;
    book_engine_misses = 0;
    setup_new_game(teai_code);
    book_editor_node = book_root();
    book_engine_node = book_root();
    book_bookmark_clear();
    book_clear_modified();
    return 0;
}

void book_release() {
    // A count already at 0 stays there and the nodes are still freed, which covers a failed
    // opening that had not set the count yet.
    if (book_store.ref_count > 0) --book_store.ref_count;
    if (book_store.ref_count == 0) book_free_slots();
}

void book_release_play() {
    if (book_reference_mode) {
        book_release();
        return;
    }
    book_free_slots();
    book_store.ref_count = 0;
}

void book_close() {
    book_release();
    book_comment_table_free();
}

}  // namespace quendo
