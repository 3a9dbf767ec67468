#include "book/book_comments.h"

#include <string_view>

#include "book/book_bookmarks.h"
#include "book/book_store.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quendo {

namespace {

const std::string no_comment;

bool has_table_slot(int index) {
    return book_store.has_comment_table && index >= 0 &&
           static_cast<std::size_t>(index) < book_store.comments.size();
}

// A decimal number at the start of text; false without a digit. Values past the int range
// stay above every table size.
bool read_index(std::string_view text, long long& value) {
    std::size_t i = 0;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 0x7FFFFFFF) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return i > 0;
}

// Appends one "*" line while reading: a line that would pass the limit is dropped.
void append_line(int index, std::string_view line) {
    std::string& comment = book_store.comments[static_cast<std::size_t>(index)];
    std::string added(line);
    added += '\n';
    if (codec::cp932_width(comment) + codec::cp932_width(added) > book_comment_max_bytes) {
        if (!comment.empty()) return;
        added = codec::cp932_truncate(added, book_comment_max_bytes - 1) + '\n';
    }
    comment += added;
}

}  // namespace

std::string book_comment_file_name(const std::string& book_path) {
    const std::size_t slash = book_path.find_last_of('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = book_path.find_last_of('.');
    if (dot == std::string::npos || dot < name_start) return book_path + ".CMT";
    return book_path.substr(0, dot + 1) + "CMT";
}

std::size_t book_comment_file_limit(std::size_t slots) {
    // "$index" and CR LF per comment, "*" and CR per line on top of the comment's own bytes.
    constexpr std::size_t per_slot = 13 + 3 * book_comment_max_bytes;
    constexpr std::size_t per_bookmark = 16 + book_bookmark_name_max;
    return 256 + slots * per_slot + std::size_t{book_bookmark_max} * per_bookmark;
}

void book_comment_backup(const std::string& comment_path) {
    std::string bytes;
    const files::read_status got = files::read_regular(
        comment_path, bytes, book_comment_file_limit(static_cast<std::size_t>(book_slot_count())));
    const std::size_t slash = comment_path.find_last_of('/');
    const std::string bak_folder =
        slash == std::string::npos ? std::string() : comment_path.substr(0, slash) + "/bak";
    if (got == files::read_status::too_large) {
        // A file the program would not read is still the user's, and it is about to be
        // replaced: it becomes the backup itself, moved rather than held in memory.
        if (!bak_folder.empty() && files::is_directory(bak_folder) &&
            files::rename_entry(comment_path,
                                bak_folder + "/" + comment_path.substr(slash + 1) + ".bak"))
            return;
        files::rename_entry(comment_path, comment_path + ".bak");
        return;
    }
    if (got != files::read_status::ok) return;
    if (!bak_folder.empty() && files::is_directory(bak_folder) &&
        files::write_atomic(bak_folder + "/" + comment_path.substr(slash + 1) + ".bak", bytes))
        return;
    files::write_atomic(comment_path + ".bak", bytes);
}

int book_comment_read(const std::string& path) {
    std::string bytes;
    const files::read_status got = files::read_regular(
        path, bytes, book_comment_file_limit(static_cast<std::size_t>(book_slot_count())));
    if (got == files::read_status::too_large)
        platform::show_error("定跡コメントファイル'" + path +
                             "'は大きすぎるため、読み込めません。");
    if (got != files::read_status::ok) {
        book_comment_read_bytes({});
        return -1;
    }
    book_comment_read_bytes(bytes);
    return 0;
}

void book_comment_read_bytes(std::string_view bytes) {
    for (int i = book_bookmark_table.count - 1; i >= 0; --i) book_bookmark_delete_at(i);
    const std::string text = codec::from_cp932(bytes);
    int current = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        long long value = 0;
        switch (line.front()) {
            case '&': {
                if (!read_index(line.substr(1), value) || value >= book_slot_count()) break;
                std::string_view name;
                if (const std::size_t q = line.find('"'); q != std::string_view::npos) {
                    name = line.substr(q + 1);
                    if (const std::size_t q2 = name.find('"'); q2 != std::string_view::npos)
                        name = name.substr(0, q2);
                }
                book_bookmark_append(static_cast<int>(value), std::string(name));
                break;
            }
            case '$':
                current = read_index(line.substr(1), value) && value <= 0x7FFFFFFF
                              ? static_cast<int>(value)
                              : -1;
                break;
            case '*':
                if (has_table_slot(current)) append_line(current, line.substr(1));
                break;
            default:
                break;
        }
    }
}

std::string book_comment_file_text() {
    std::string out = "# Quendo V7.00 定跡コメントファイル\n";
    for (int i = 0; i < book_bookmark_table.count; ++i) {
        const book_bookmark_entry& e = book_bookmark_table.entries[static_cast<std::size_t>(i)];
        out += "&" + std::to_string(e.index) + " \"" + e.name + "\"\n";
    }
    for (std::size_t k = 0; k < book_store.comments.size(); ++k) {
        const std::string& comment = book_store.comments[k];
        if (comment.empty()) continue;
        out += "$" + std::to_string(k) + "\n";
        std::size_t start = 0;
        while (start < comment.size()) {
            std::size_t end = comment.find('\n', start);
            if (end == std::string::npos) end = comment.size();
            out += "*";
            out.append(comment, start, end - start);
            out += "\n";
            start = end + 1;
        }
    }
    return out;
}

int book_comment_write(const std::string& path, std::string* error) {
    const std::string bytes = codec::to_cp932(codec::lf_to_crlf(book_comment_file_text()));
    return files::write_atomic(path, bytes, error) ? 0 : -1;
}

bool book_comment_table_create() {
    if (book_store.has_comment_table) return false;
    book_store.comments.assign(static_cast<std::size_t>(book_slot_count()), std::string());
    book_store.has_comment_table = true;
    return true;
}

void book_comment_table_free() {
    std::vector<std::string>().swap(book_store.comments);
    book_store.has_comment_table = false;
}

const std::string& book_comment_of(int index) {
    return has_table_slot(index) ? book_store.comments[static_cast<std::size_t>(index)]
                                 : no_comment;
}

int book_comment_add(int index, const std::string& text) {
    if (!has_table_slot(index)) return -1;
    std::string& comment = book_store.comments[static_cast<std::size_t>(index)];
    std::string added = text;
    if (added.empty() || added.back() != '\n') added += '\n';
    if (comment.empty()) {
        if (codec::cp932_width(added) > book_comment_max_bytes)
            added = codec::cp932_truncate(added, book_comment_max_bytes - 1) + '\n';
    } else if (codec::cp932_width(comment) + codec::cp932_width(added) > book_comment_max_bytes) {
        return -3;
    }
    comment += added;
    book_set_modified();
    return 0;
}

int book_comment_add_current(const std::string& text) {
    return book_comment_add(book_index_of(book_editor_node), text);
}

void book_comment_delete(int index) {
    if (!has_table_slot(index)) return;
    std::string& comment = book_store.comments[static_cast<std::size_t>(index)];
    if (comment.empty()) return;
    std::string().swap(comment);
    book_set_modified();
}

void book_comment_delete_current() {
    book_comment_delete(book_index_of(book_editor_node));
}

const std::string* book_comment_current() {
    const int index = book_index_of(book_editor_node);
    if (!has_table_slot(index) || book_comment_of(index).empty()) return nullptr;
    return &book_comment_of(index);
}

void del_book_comment_all() {
    for (std::string& c : book_store.comments) std::string().swap(c);
    book_set_modified();
}

int book_comment_exists() {
    for (const std::string& c : book_store.comments)
        if (!c.empty()) return 1;
    return 0;
}

void clear_book_comment() {
    for (std::string& c : book_store.comments) c.clear();
}

}  // namespace quendo
