// The book-hash table: evaluated opening positions, one read-only file per handicap, that the
// node search consults during the first moves of a game: a hit gives the position's value and
// a move without searching. The program only reads these files; with none the table is off.
//
// A file is used only when it is whole: magic, version, size and every used entry are checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "position/zobrist.h"

namespace quendo {

struct book_hash_entry {
    std::uint32_t key = 0;  // the stored word of the position's key
    packed_hand hand{};     // the side to move's hand
    std::int16_t value = 0;
    std::uint8_t used = 0;  // nonzero when the entry holds a position
    std::uint8_t from = 0;  // a board square, or the dropped kind
    std::uint8_t to = 0;    // + 0x80 promotes
};

inline constexpr std::uint32_t book_hash_entry_count = 0x4000;
inline constexpr std::size_t book_hash_file_bytes = 40 + book_hash_entry_count * 16;
inline constexpr int book_hash_walk_steps = 16;
inline constexpr int book_hash_max_limit = 9999;
inline constexpr int book_hash_max_value = 13500;

extern book_hash_entry* book_hash;
extern int book_hash_users;
// The last game move number at which the table is consulted (0 while nothing is loaded).
extern int book_hash_limit;

// The book-hash file of the handicap in the book-hash folder, "" for handicap 10.
std::string book_hash_file_path(int teai_code);

// The first user (teai below 10) allocates, clears and reads the table; a missing or refused
// file or a failed allocation puts the count back to 0, so the table is never consulted.
void book_hash_load();
// 0, -1 when the file cannot be read, -3 when it is refused.
int book_hash_read();
void book_hash_release();
// The entry of the current position for the side with an identical hand, or nullptr: only
// while loaded, up to the file's move limit, and while the side to move at ply 0 uses the book.
const book_hash_entry* book_hash_probe(int side);
const book_hash_entry* book_hash_probe_at(const zobrist_words& key, int side,
                                          const packed_hand& hand);

// Reads file bytes into table (book_hash_entry_count entries) and limit: "" when accepted,
// else the reason in the program's words (table and limit untouched).
std::string book_hash_parse(std::string_view bytes, book_hash_entry* table, int& limit);

}  // namespace quendo
