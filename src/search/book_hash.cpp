/*
 * Loads a fixed-size table of opening positions and looks them up by key and hand. Loading clears
 * the table, then has the whole file checked before any entry is stored. Probes answer only while
 * the user count is positive, so a failed load turns them off by zeroing it. The pointers they
 * return lead into the shared table and die with its release.
 */
#include "search/book_hash.h"

#include <cstring>
#include <new>

#include "platform/files.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "search/engine_files.h"
#include "search/table_slot.h"
#include "settings/settings.h"

namespace quendo {

book_hash_entry* book_hash = nullptr;
int book_hash_users = 0;
int book_hash_limit = 0;

namespace {

// Works as a mask because the entry count is a power of two: 0x4000 gives 0x3FFF.
constexpr std::uint32_t book_hash_mask = book_hash_entry_count - 1;

book_hash_entry decode_entry(const unsigned char* q) {
    book_hash_entry e;
    e.key = read_u32(q);
    std::memcpy(e.hand.data(), q + 4, 4);
    // The cast restores the sign: stored 0xFF9C reads as -100.
    e.value = static_cast<std::int16_t>(read_u16(q + 8));
    e.used = q[11];
    e.from = q[12];
    e.to = q[13];
    return e;
}

bool entry_in_range(const book_hash_entry& e) {
    if (e.value < -book_hash_max_value || e.value > book_hash_max_value) return false;
    return packed_hand_in_range(e.hand) && stored_move_in_range(e.from, e.to);
}

void clear_table() {
    for (std::uint32_t i = 0; i < book_hash_entry_count; ++i) book_hash[i] = {};
    book_hash_limit = 0;
}

}  // namespace

std::string book_hash_file_path(int teai_code) {
    const char* stem = engine_file_stem(teai_code);
    return stem ? book_hash_folder + stem + ".QJH" : std::string();
}

std::string book_hash_parse(std::string_view bytes, book_hash_entry* table, int& limit) {
    if (bytes.size() != book_hash_file_bytes)
        return "定跡ハッシュファイルの大きさが正しくありません。";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, "QJH", 3) != 0 || std::memcmp(p + 8, "2.00", 4) != 0)
        return "定跡ハッシュファイルではありません。";
    // Read as signed, so 0xFFFFFFFF becomes -1 and is refused below.
    const auto stored_limit = static_cast<std::int32_t>(read_u32(p + 36));
    if (stored_limit < 0 || stored_limit > book_hash_max_limit)
        return "定跡ハッシュファイルの内容が正しくありません。";
    const unsigned char* entries = p + engine_file_header_bytes;
    for (std::uint32_t i = 0; i < book_hash_entry_count; ++i) {
        const book_hash_entry e = decode_entry(entries + i * engine_file_entry_bytes);
        // Unused slots may hold anything, since the probe skips them.
        if (e.used != 0 && !entry_in_range(e))
            return "定跡ハッシュファイルの内容が正しくありません。";
    }
    // A second pass, so that a bad last entry cannot leave the table half overwritten.
    for (std::uint32_t i = 0; i < book_hash_entry_count; ++i)
        table[i] = decode_entry(entries + i * engine_file_entry_bytes);
    limit = stored_limit;
    return {};
}

void book_hash_load() {
    if (teai < 0 || teai >= teai_other) return;
    // Later users only raise the count; the first one's table serves them.
    if (++book_hash_users != 1) return;
    if (!book_hash) {
        book_hash = new (std::nothrow) book_hash_entry[book_hash_entry_count];
        if (!book_hash) {
            book_hash_users = 0;
            return;
        }
    }
    clear_table();
    // The allocation stays, and the zero count lets the next call try again.
    if (book_hash_read() != 0) book_hash_users = 0;
}

int book_hash_read() {
    if (!book_hash) return -1;
    std::string bytes;
    // The file has one size: anything larger is refused before it is read.
    switch (files::read_regular(book_hash_file_path(teai), bytes, book_hash_file_bytes)) {
        case files::read_status::ok:
            break;
        case files::read_status::too_large:
            clear_table();
            return -3;
        default:
            // Unlike a refused file, an unreadable one leaves the table as it was; the load has
            // already cleared it.
            return -1;
    }
    if (!book_hash_parse(bytes, book_hash, book_hash_limit).empty()) {
        clear_table();
        return -3;
    }
    return 0;
}

void book_hash_release() {
    // One release ends the table for every user, whatever the count was.
    book_hash_users = 0;
    delete[] book_hash;
    book_hash = nullptr;
    book_hash_limit = 0;
}

const book_hash_entry* book_hash_probe_at(const zobrist_words& key, int side,
                                          const packed_hand& hand) {
    // The limit is inclusive: with 40, move 40 is still looked up and move 41 is not.
    if (!book_hash || book_hash_users <= 0 || cur_move_no > book_hash_limit) return nullptr;
    if (book_choice[teban == sente ? 0 : 1] == 0) return nullptr;
    const std::uint32_t home = table_home_slot(key.index, side, book_hash_mask);
    const book_hash_entry* found = nullptr;
    walk_table_slots(home, book_hash_walk_steps, [&](std::uint32_t i) {
        const book_hash_entry& e = book_hash[i];
        if (e.used == 0 || e.key != key.stored) return false;
        found = &e;
        return true;
    });
    // The hand is compared only after the walk, so a key match with another hand is a miss.
    return found && found->hand == hand ? found : nullptr;
}

const book_hash_entry* book_hash_probe(int side) {
    // Tested here too, so that no hand is packed while the table is off.
    if (!book_hash || book_hash_users <= 0) return nullptr;
    return book_hash_probe_at(zobrist_key, side, pack_hand(side));
}

}  // namespace quendo
