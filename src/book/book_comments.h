// The book's comments and its comment file (".CMT", CP932 text with CR LF):
//
//   # Quendo V7.00 定跡コメントファイル      first line; every "#" line is a remark
//   &12 "name"                               a book bookmark: node index and name
//   $12                                      the node the following lines belong to
//   *text                                    one line of that node's comment
//
// A comment is lines each ending in '\n', at most 2046 bytes in CP932.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendo {

inline constexpr std::size_t book_comment_max_bytes = 2046;

// The comment file of a book: the text after the last "." of the file name replaced by
// "CMT", or ".CMT" appended when the file name has no "." (a "." in a folder name counts
// for nothing).
std::string book_comment_file_name(const std::string& book_path);
// Copies an existing comment file to "bak/<name>.bak" beside it, or, when that folder does
// not exist, to "<path>.bak". A file too large to read is moved there instead of copied.
// Failures are ignored.
void book_comment_backup(const std::string& comment_path);
// The largest comment file the writer can make for a book of `slots` slots: every slot's
// comment at its longest in lines of one character, and every bookmark. A larger file is not
// one of ours and is refused before it is read.
std::size_t book_comment_file_limit(std::size_t slots);
// 0, or -1 when the file is missing (the comments stay empty). A file beyond the limit of the
// loaded book is refused with a message, the comments staying empty.
int book_comment_read(const std::string& path);
// The lines of a comment file's bytes (CP932): bookmarks and comments.
void book_comment_read_bytes(std::string_view bytes);
// 0, or -1 when the file cannot be written (the old file stays; *error says why).
int book_comment_write(const std::string& path, std::string* error = nullptr);
// The text of the comment file as written (UTF-8, LF line ends).
std::string book_comment_file_text();

// The comment table exists while a book is edited or referenced.
bool book_comment_table_create();
void book_comment_table_free();

// The comment of a node, empty when none.
const std::string& book_comment_of(int index);
// Adds text to the node's comment (a line feed is added when missing): 0, -1 no table or no
// such node, -3 the comment would pass 2046 bytes (nothing changes). A first comment longer
// than the limit is cut on a character boundary.
int book_comment_add(int index, const std::string& text);
int book_comment_add_current(const std::string& text);
void book_comment_delete(int index);
void book_comment_delete_current();
const std::string* book_comment_current();
void del_book_comment_all();
// 1 when any node has a comment.
int book_comment_exists();
// Empties the table without marking the book modified.
void clear_book_comment();

}  // namespace quendo
