// The book file (".QJ2"): a 512-byte header, then one 100-byte record per node, all numbers
// little-endian.
//
//   header: 0 "QJSK", 4 zero, 8 "3.00" (8 bytes), 16 node count (i32), 20 handicap (i32),
//           24 scrambled flag (i32, 1 = scrambled, anything else plain), 28 "V7.00" (8 bytes),
//           36 the path it was saved under (476 bytes, zero-terminated)
//   node:   0 16 moves (from, to), 32 16 links (u32), 96 class, 97 evaluation, 98 flags,
//           99 spare
//
// Every value is checked before the book is used: a file that fails a check is refused as
// unreadable and the book held before stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_store.h"

namespace quendo {

inline constexpr int book_header_size = 512;
inline constexpr int book_record_size = 100;
// The largest slot count: a link addresses its child in 24 bits.
inline constexpr int book_slot_limit = 0x1000000;

// book_read kinds.
enum book_read_kind : int { book_for_play = 0, book_for_edit = 1, book_for_play_silent = 2 };

struct book_file_header {
    int node_count = 0;
    int teai = 0;
    int scrambled = 1;
};

// Checks and decodes a whole book file image into its node records (unscrambled). False when
// any check fails: the header is short, the node count is negative or more than the file
// holds, a handicap outside 0-10, a child index at or above the node count, a mark, class or
// evaluation out of range, or a move byte no board move can have.
bool book_parse(std::string_view bytes, book_file_header& header, std::vector<book_node>& nodes);
// The file image of nodes (scrambled), as the saver writes it.
std::string book_image(const std::vector<book_node>& nodes, int count, int teai,
                       const std::string& path, bool scrambled = true);

// The digest that ties a book file to its comment file: over the node count, handicap and
// scrambled flag of the header and the node records, as stored (0 for an image too short to
// have a header). The path in the header is left out, so a copy under another name still
// pairs with its comments.
std::uint64_t book_pair_digest(std::string_view image);

// The bytes of a book file the reader needs: the header and the node records it counts,
// never what follows them, so a file's size cannot cost more than the book it declares.
// False when the file is missing, unreadable or not a regular file.
bool book_file_bytes(const std::string& path, std::string& bytes);
// Reads a book file into the store: 0, -1 unreadable (or the user went on without it, kind
// 0), -2 the user declined to go on (kind 0), -4 too large for editing (kind 1).
int book_read(int kind, const std::string& path);
// book_read of a file image already in memory; path names it in the messages.
int book_read_bytes(int kind, const std::string& path, std::string_view bytes);
// The handicap of a book file from its header, or -1 with the message.
int book_read_teai(const std::string& path);
// The slots left after dropping the unused slots at the end.
int book_trim_count();
// Writes the book file and its comment file as a pair: both are written out beside their
// targets first, then the comment file and last the book replace their old files, each
// atomically. Any failure leaves the old pair (the old comment file is put back should the
// book fail to take its place): 0, or -2 with a message (the book stays modified).
int book_save(const std::string& path);

}  // namespace quendo
