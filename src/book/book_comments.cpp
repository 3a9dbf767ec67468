/*
 * Holds one comment string per book slot and turns that table, together with the bookmarks, into
 * comment file text and back. Writing builds UTF-8 text with LF line ends and converts it as a
 * whole; reading decodes the bytes, checks the digest line before any entry is placed, then lets
 * each "$" line select the node for the "*" lines after it. The table has to exist before a file
 * is read, because "*" lines without a slot are dropped. What book_comment_backup returns is what
 * book_comment_restore needs to undo a replacement.
 */
#include "book/book_comments.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "book/book_bookmarks.h"
#include "book/book_store.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace quendo {

namespace {

// book_comment_of returns a reference, so a node without a slot needs a lasting empty string to
// refer to.
const std::string no_comment;

// The remark line that ties a comment file to its book: the book's digest in hex.
constexpr std::string_view pair_line_head = "# 定跡照合 ";

// The table may be absent, and an index from a file or from book_index_of may be negative or past
// the end.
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
        // Growth stops once the value reaches 0x7FFFFFFF, so it never passes 21474836469 and
        // cannot overflow, while the remaining digits are still consumed.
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
    // Both widths count CP932 bytes, not the UTF-8 length held in memory, and include the line
    // feed.
    if (codec::cp932_width(comment) + codec::cp932_width(added) > book_comment_max_bytes) {
        if (!comment.empty()) return;
        // Only a first line can get here. It is cut to 2045 bytes, which also drops its old line
        // feed, so that the new one still fits within 2046.
        added = codec::cp932_truncate(added, book_comment_max_bytes - 1) + '\n';
    }
    comment += added;
}

}  // namespace

std::string book_comment_file_name(const std::string& book_path) {
    const std::size_t slash = book_path.find_last_of('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = book_path.find_last_of('.');
    // "a.b/book" has its last dot before the name and gives "a.b/book.CMT"; "a/book.x" gives
    // "a/book.CMT".
    if (dot == std::string::npos || dot < name_start) return book_path + ".CMT";
    return book_path.substr(0, dot + 1) + "CMT";
}

// The factor 3 covers the worst comment, one made of empty lines: each takes a single byte in
// memory, its line feed, and becomes "*", CR and LF in the file. The 13 is "$", ten digits and CR
// LF, so a slot needs at most 13 + 6138 = 6151 bytes.
std::size_t book_comment_file_limit(std::size_t nodes) {
    // "$index" and CR LF per comment, "*" and CR per line on top of the comment's own bytes.
    constexpr std::size_t per_slot = 13 + 3 * book_comment_max_bytes;
    // The 16 is "&", ten digits, a space, two quotes and CR LF.
    constexpr std::size_t per_bookmark = 16 + book_bookmark_name_max;
    constexpr std::size_t fixed = 256 + std::size_t{book_bookmark_max} * per_bookmark;
    // Dividing the ceiling instead of multiplying the nodes avoids overflow for a huge count. With
    // these constants the ceiling applies above 43595 nodes.
    if (nodes > (book_comment_file_ceiling - fixed) / per_slot) return book_comment_file_ceiling;
    return fixed + nodes * per_slot;
}

namespace {

// The backup of a comment file in the "bak" folder beside it ("" for a bare name). It is put
// there only when that folder is the user's own (files::write_atomic_into_own_folder), else
// beside the file as "<path>.bak".
std::string backup_in_bak_folder(const std::string& comment_path) {
    const std::size_t slash = comment_path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return comment_path.substr(0, slash) + "/bak/" + comment_path.substr(slash + 1) + ".bak";
}

}  // namespace

book_comment_old_file book_comment_backup(const std::string& comment_path, std::size_t limit) {
    book_comment_old_file old;
    unsigned mode = 0;
    const files::read_status got =
        files::read_regular_for_copy(comment_path, old.bytes, limit, mode);
    const std::string in_bak = backup_in_bak_folder(comment_path);
    if (got == files::read_status::too_large) {
        // A file the program would not read is still the user's, and it is about to be
        // replaced: it becomes the backup itself, moved rather than held in memory. Moving
        // the name never reads what it names.
        std::string target = in_bak;
        if (target.empty() || !files::rename_entry_into_own_folder(comment_path, target)) {
            target = comment_path + ".bak";
            // When both moves fail, the result stays empty and a later restore does nothing.
            if (!files::rename_entry(comment_path, target)) return old;
        }
        old.moved_to = target;
        return old;
    }
    // A missing or refused file leaves kept false and moved_to empty, which book_comment_restore
    // takes as nothing to put back.
    if (got != files::read_status::ok) return old;
    // The copy is no more open than its original, even where an older backup allowed more.
    old.kept = true;
    old.mode = mode & 0777;
    // A bare name or a failed write in the folder falls back to the place beside the file. The
    // bytes stay in the result either way, so a restore does not depend on the copy having been
    // written.
    if (in_bak.empty() || !files::write_atomic_into_own_folder(in_bak, old.bytes, old.mode))
        files::write_atomic_with_mode(comment_path + ".bak", old.bytes, old.mode);
    return old;
}

void book_comment_restore(const std::string& comment_path, const book_comment_old_file& old) {
    if (old.kept)
        files::write_atomic_with_mode(comment_path, old.bytes, old.mode);
    else if (!old.moved_to.empty())
        files::rename_entry(old.moved_to, comment_path);
}

int book_comment_read(const std::string& path) {
    std::string bytes;
    const files::read_status got = files::read_regular(
        path, bytes, book_comment_file_limit(static_cast<std::size_t>(book_store.file_count)));
    if (got == files::read_status::too_large)
        platform::show_error("定跡コメントファイル'" + path +
                             "'は大きすぎるため、読み込めません。");
    if (got != files::read_status::ok) {
        // Reading no bytes still removes the bookmarks of the book loaded before.
        book_comment_read_bytes({}, book_store.digest);
        return -1;
    }
    if (!book_comment_read_bytes(bytes, book_store.digest)) {
        platform::show_error("定跡コメントファイル'" + path +
                             "'は、この定跡ファイルと対になっていないため、読み込めません。");
        return -1;
    }
    return 0;
}

bool book_comment_read_bytes(std::string_view bytes, std::uint64_t book_digest) {
    // Bookmarks go before the digest check, so a refused file leaves none behind. Deleting from
    // the end shifts nothing, and book_bookmark_clear is not used because it would mark the book
    // modified.
    for (int i = book_bookmark_table.count - 1; i >= 0; --i) book_bookmark_delete_at(i);
    const std::string text = codec::from_cp932(bytes);
    if (const std::optional<std::uint64_t> digest = book_comment_pair_digest(text);
        digest && *digest != book_digest)
        return false;
    // A "*" line before any "$" line belongs to node 0.
    int current = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed still counts; start then passes the end and stops the
        // loop.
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
                // The name lies between the first two quotes. Without a closing quote it runs to
                // the end of the line, and without any quote it is empty.
                if (const std::size_t q = line.find('"'); q != std::string_view::npos) {
                    name = line.substr(q + 1);
                    if (const std::size_t q2 = name.find('"'); q2 != std::string_view::npos)
                        name = name.substr(0, q2);
                }
                book_bookmark_append(static_cast<int>(value), std::string(name));
                break;
            }
            case '$':
                // A bad number selects -1 rather than keeping the previous node, so the lines
                // after it are dropped instead of joining the wrong comment.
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
    return true;
}

std::optional<std::uint64_t> book_comment_pair_digest(std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind(pair_line_head, 0) != 0) continue;
        // A damaged tag names no book: it cannot match.
        line.remove_prefix(pair_line_head.size());
        std::uint64_t value = 0;
        std::size_t digits = 0;
        // Reading up to 17 digits exposes a number that is too long: 16 digits are accepted, 15 or
        // 17 give 0. A lower-case letter ends the count, as the writer uses upper case.
        for (; digits < line.size() && digits < 17; ++digits) {
            const char c = line[digits];
            const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (v < 0) break;
            value = value << 4 | static_cast<unsigned>(v);
        }
        if (digits != 16) return std::uint64_t{0};
        return value;
    }
    return std::nullopt;
}

std::string book_comment_file_text(int node_count, std::uint64_t book_digest) {
    char tag[40];
    // The reader wants exactly sixteen digits, hence the leading zeros: 0x1F becomes
    // 000000000000001F.
    std::snprintf(tag, sizeof tag, "%016llX", static_cast<unsigned long long>(book_digest));
    std::string out = "# Quendo V7.00 定跡コメントファイル\n";
    out += std::string(pair_line_head) + tag + "\n";
    for (int i = 0; i < book_bookmark_table.count; ++i) {
        const book_bookmark_entry& e = book_bookmark_table.entries[static_cast<std::size_t>(i)];
        out += "&" + std::to_string(e.index) + " \"" + e.name + "\"\n";
    }
    // Slots past the book's node count hold no position: a comment there (read from an
    // older file) belongs to nothing and is left out.
    const std::size_t slots =
        std::min(book_store.comments.size(), static_cast<std::size_t>(std::max(node_count, 0)));
    for (std::size_t k = 0; k < slots; ++k) {
        const std::string& comment = book_store.comments[k];
        if (comment.empty()) continue;
        out += "$" + std::to_string(k) + "\n";
        std::size_t start = 0;
        // The closing line feed ends the loop and adds no empty line: "a", an empty line and "b"
        // become "*a", "*" and "*b".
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

std::string book_comment_file_bytes(int node_count, std::uint64_t book_digest) {
    return codec::to_cp932(codec::lf_to_crlf(book_comment_file_text(node_count, book_digest)));
}

bool book_comment_table_create() {
    // An existing table is left as it is, with its comments; false tells the caller that nothing
    // was created.
    if (book_store.has_comment_table) return false;
    book_store.comments.assign(static_cast<std::size_t>(book_slot_count()), std::string());
    book_store.has_comment_table = true;
    return true;
}

void book_comment_table_free() {
    // Swapping with an empty vector gives the memory back, which clear() need not do.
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
    // The line feed is added before measuring, so it counts toward the limit: on a comment of 2040
    // bytes an addition of 6 fits, one of 7 is refused.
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
    // Without this return, deleting nothing would mark the book modified.
    if (comment.empty()) return;
    std::string().swap(comment);
    book_set_modified();
}

void book_comment_delete_current() {
    book_comment_delete(book_index_of(book_editor_node));
}

const std::string* book_comment_current() {
    const int index = book_index_of(book_editor_node);
    // A null result covers no table, no node and an empty comment alike, so a caller needs one
    // test.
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
