// The learning table: the value the engine found for positions it thought about, kept from
// one game to the next in one learning file per handicap. After each think the root position
// is stored with the chosen move, its score and the level; the node search looks positions up
// exactly and with a superior hand. Direct-mapped: each position has one slot.
//
// The file is read only when it is whole: the magic, the handicap digit, the size and every
// used entry are checked, and anything else gives an empty table. It is written atomically.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "position/zobrist.h"

namespace quendo {

struct learn_entry {
    std::uint32_t key = 0;     // the stored word of the position's key
    packed_hand hand{};        // the side to move's hand
    std::int16_t value = 0;    // for the side to move
    std::uint8_t level = 0;    // the level the storing think gave
    std::uint8_t move_no = 0;  // cur_move_no when stored, 1..255; 0 marks an empty entry
    std::uint8_t from = 0;     // a board square, or the dropped kind
    std::uint8_t to = 0;       // + 0x80 promotes
};

inline constexpr std::uint32_t learn_entry_count = 0x4000;
inline constexpr std::size_t learn_file_bytes = 40 + learn_entry_count * 16;  // 262,184
inline constexpr char learn_magic[] = "QLRN:0:2.00:";
// Levels and values a used entry may hold.
inline constexpr int learn_max_level = 7;
inline constexpr int learn_max_value = 13500;

extern learn_entry* learn_table;
extern int learn_users;
// The header as last read (byte 5, the handicap digit, is set on writing).
extern unsigned char learn_header[40];

// The learning file of the handicap in the learning folder, "" for handicap 10.
std::string learn_file_path(int teai_code);

// The first user (teai below 10, learning on) allocates, clears and reads the table; later
// users only count. A failed allocation leaves the count at 0.
void learn_load();
// Empties every entry; with no table only the warning beep.
void learn_clear();
// 0, -1 when the file cannot be read, -3 when it is refused (the table is then empty).
int learn_read();
// 0, or -2 when the file cannot be written (the old file stays as it was; *error, when given,
// says why in the file layer's words).
int learn_write(std::string* error = nullptr);
// The last user writes the file and frees the table: 0, or -2 when the write failed (*error
// as for learn_write).
int learn_release(std::string* error = nullptr);
// End of a game: writes and frees whatever the count.
void learn_flush();
// Empties the learning data of the current handicap, in memory when loaded (the file is
// written empty at the release), else in the file through load, clear and release. 0 done,
// -1 nothing to clear (no learning file for the handicap), -2 the file could not be written
// (*error, when given, says why).
int learn_clear_file(std::string* error = nullptr);
// The message of a learning file that could not be written: its path, then why.
std::string learn_write_failure(const std::string& path, const std::string& why);
// The settings sheet's 初期化 button for a handicap: clears its learning data and says so
// when the file could not be written. Always true, since it reports its own failure; false
// from the hook is kept for a program without the engine.
bool learn_clear_handicap(int teai_code);
// Gives the settings sheets the learning table (settings::learning_clear_hook).
void install_learning_hooks();

// Stores the current position: an occupied slot is overwritten only from the same or an
// earlier move number with at least its level. The from of a drop is kept as the kind.
void learn_store(int side, int value, int from, int to, int level);
// The entry of the current position for the side (identical hand, level at least
// search_level - 1), or nullptr.
const learn_entry* learn_probe(int side);
// The same, accepting a stored hand that holds at least as many of every kind.
const learn_entry* learn_probe_superior(int side);

// What the node search may conclude from a superior-hand entry. The side holds no more now
// than when the value was found, so the value is an upper bound: a stored loss (at or below
// -score_inf + 200) is a loss here too; another value cuts only when it is at most alpha.
enum class learn_superior_use { ignore, loss, upper_bound };
learn_superior_use learn_superior_verdict(int stored_value, int alpha);

// The file's bytes for the table (header with the handicap digit, entries in slot order).
std::string learn_file_bytes_of(const learn_entry* table, const unsigned char* header,
                                int teai_code);
// Reads file bytes into table (learn_entry_count entries) and header: "" when accepted, else
// the reason in the program's words (table and header then untouched). teai_code -1 accepts
// any handicap digit 0..9.
std::string learn_parse(std::string_view bytes, int teai_code, learn_entry* table,
                        unsigned char* header);

}  // namespace quendo
