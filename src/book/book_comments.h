// The book's comments and its comment file (".CMT", CP932 text with CR LF):
//
//   # Quendo V7.00 定跡コメントファイル      first line; every "#" line is a remark
//   # 定跡照合 0123456789ABCDEF              the digest of the book saved with it
//   &12 "name"                               a book bookmark: node index and name
//   $12                                      the node the following lines belong to
//   *text                                    one line of that node's comment
//
// A comment is lines each ending in '\n', at most 2046 bytes in CP932. The digest line ties
// the file to its book (book_pair_digest): a save killed between its two files leaves a pair
// whose digests differ, and the reader says so instead of placing the comments on the wrong
// positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendo {

inline constexpr std::size_t book_comment_max_bytes = 2046;
// No comment file is larger, whatever the book: 256 MiB holds a long comment on over a
// hundred thousand positions.
inline constexpr std::size_t book_comment_file_ceiling = std::size_t{256} << 20;

// The comment file of a book: the text after the last "." of the file name replaced by
// "CMT", or ".CMT" appended when the file name has no "." (a "." in a folder name counts
// for nothing).
std::string book_comment_file_name(const std::string& book_path);
// What a save's backup kept of the comment file it is about to replace, so that a save
// failing after the new comment file is in place can put the old one back.
struct book_comment_old_file {
    bool kept = false;     // bytes and mode hold the old file
    std::string bytes;     // CP932, as read
    unsigned mode = 0;     // its permission bits
    std::string moved_to;  // a file too large to read was moved here instead
};
// Copies an existing comment file to "bak/<name>.bak" beside it, or, when that folder does
// not exist, to "<path>.bak", with the original's permission bits. A file larger than limit
// is moved there instead of copied. A comment file that is a symbolic link another user could
// have planted is neither read nor copied. Failures are ignored.
book_comment_old_file book_comment_backup(const std::string& comment_path, std::size_t limit);
// Puts the old comment file back in place (nothing when there was none).
void book_comment_restore(const std::string& comment_path, const book_comment_old_file& old);
// The largest comment file the writer can make for a book of `nodes` nodes: every node's
// comment at its longest in lines of one character, and every bookmark, but never more than
// book_comment_file_ceiling. A larger file is not one of ours and is refused before it is
// read; the writer refuses to make one.
std::size_t book_comment_file_limit(std::size_t nodes);
// 0, or -1 when the file is missing (the comments stay empty). A file beyond the limit of the
// loaded book, or one that names another book, is refused with a message, the comments
// staying empty.
int book_comment_read(const std::string& path);
// The lines of a comment file's bytes (CP932): bookmarks and comments. False, with nothing
// read, when the file carries the digest of another book than book_digest; a file without a
// digest (written before they were) is read.
bool book_comment_read_bytes(std::string_view bytes, std::uint64_t book_digest);
// The digest a comment file's text (UTF-8) names, 0 for a damaged one, none without one.
std::optional<std::uint64_t> book_comment_pair_digest(std::string_view text);
// The text of the comment file as written for a book of node_count nodes whose digest is
// book_digest (UTF-8, LF line ends), and its bytes as written (CP932, CR LF).
std::string book_comment_file_text(int node_count, std::uint64_t book_digest);
std::string book_comment_file_bytes(int node_count, std::uint64_t book_digest);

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
