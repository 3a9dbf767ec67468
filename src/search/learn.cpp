/*
 * Keeps one table of searched positions in memory, shared by its users through a count: the first
 * learn_load allocates and fills it, and the last learn_release writes it back and frees it.
 * Between the two, learn_store fills slots and the probes read them, both finding the slot from
 * the zobrist key's index and the side. The file path follows teai at the moment of the call, so
 * teai has to be the same at the release as at the load. learn_store computes the key itself,
 * while the probes take zobrist_key as it stands, so it must be current before they run.
 */
#include "search/learn.h"

#include <cstring>
#include <new>

#include "platform/files.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "search/engine_files.h"
#include "search/engine_flags.h"
#include "search/table_slot.h"
#include "settings/settings.h"
#include "settings/sheet_rules.h"

namespace quendo {

learn_entry* learn_table = nullptr;
int learn_users = 0;
unsigned char learn_header[40];

namespace {

// Works as a mask because the entry count is a power of two: 0x4000 - 1 = 0x3FFF.
constexpr std::uint32_t learn_mask = learn_entry_count - 1;
// sizeof counts the terminating zero, so one is taken off, which leaves 12 bytes to compare.
constexpr std::size_t magic_length = sizeof learn_magic - 1;  // "QLRN:0:2.00:"
constexpr std::size_t digit_offset = 5;

// Gives a table that has no file yet a header learn_parse will accept once it is written. The
// bytes after the magic are zero.
void default_header(unsigned char* header) {
    std::memset(header, 0, engine_file_header_bytes);
    std::memcpy(header, learn_magic, magic_length);
}

bool learning_on() {
    return learning_enabled != 0 && teai >= 0 && teai < teai_other;
}

learn_entry* slot_of(const zobrist_words& key, int side) {
    return &learn_table[table_home_slot(key.index, side, learn_mask)];
}

// The checks of one used entry read from a file.
bool entry_in_range(const learn_entry& e) {
    // The level is unsigned, so an upper bound is enough; the value is signed and needs both ends.
    if (e.level > learn_max_level) return false;
    if (e.value < -learn_max_value || e.value > learn_max_value) return false;
    return packed_hand_in_range(e.hand) && stored_move_in_range(e.from, e.to);
}

// One entry of the file: little-endian key and value, the hand bytes as packed, the reserved
// bytes ignored.
learn_entry decode_entry(const unsigned char* q) {
    learn_entry e;
    e.key = read_u32(q);
    std::memcpy(e.hand.data(), q + 4, 4);
    e.value = static_cast<std::int16_t>(read_u16(q + 8));
    e.level = q[10];
    e.move_no = q[11];
    e.from = q[12];
    e.to = q[13];
    return e;
}

}  // namespace

std::string learn_file_path(int teai_code) {
    const char* stem = engine_file_stem(teai_code);
    return stem ? learn_folder + stem + ".LRN" : std::string();
}

// Entry i starts at 40 + 16 * i, so entry 1 is at byte 56. Bytes 14 and 15 of an entry are not
// written and stay zero from the string's construction.
std::string learn_file_bytes_of(const learn_entry* table, const unsigned char* header,
                                int teai_code) {
    std::string out(learn_file_bytes, '\0');
    auto* p = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(p, header, engine_file_header_bytes);
    p[digit_offset] = static_cast<unsigned char>('0' + teai_code);
    for (std::uint32_t i = 0; i < learn_entry_count; ++i) {
        const learn_entry& e = table[i];
        unsigned char* q = p + engine_file_header_bytes + i * engine_file_entry_bytes;
        write_u32(q, e.key);
        std::memcpy(q + 4, e.hand.data(), 4);
        write_u16(q + 8, static_cast<std::uint16_t>(e.value));
        q[10] = e.level;
        q[11] = e.move_no;
        q[12] = e.from;
        q[13] = e.to;
    }
    return out;
}

// Makes two passes over the entries, checking first and copying second, so a bad last entry cannot
// leave a half-filled table. Entries with move number 0 are empty and their other bytes are not
// checked.
std::string learn_parse(std::string_view bytes, int teai_code, learn_entry* table,
                        unsigned char* header) {
    if (bytes.size() != learn_file_bytes) return "学習ファイルの大きさが正しくありません。";
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < magic_length; ++i)
        if (i != digit_offset && p[i] != static_cast<unsigned char>(learn_magic[i]))
            return "学習ファイルではありません。";
    const int digit = p[digit_offset] - '0';
    if (digit < 0 || digit > 9 || (teai_code >= 0 && digit != teai_code))
        return "学習ファイルの手合が違います。";
    // Everything is checked before the table is touched.
    const unsigned char* entries = p + engine_file_header_bytes;
    for (std::uint32_t i = 0; i < learn_entry_count; ++i) {
        const learn_entry e = decode_entry(entries + i * engine_file_entry_bytes);
        if (e.move_no != 0 && !entry_in_range(e)) return "学習ファイルの内容が正しくありません。";
    }
    std::memcpy(header, p, engine_file_header_bytes);
    for (std::uint32_t i = 0; i < learn_entry_count; ++i)
        table[i] = decode_entry(entries + i * engine_file_entry_bytes);
    return {};
}

void learn_load() {
    if (!learning_on()) return;
    // A later user finds the table loaded already; reading again would discard what has been
    // stored since.
    if (++learn_users != 1) return;
    if (!learn_table) {
        learn_table = new (std::nothrow) learn_entry[learn_entry_count];
        if (!learn_table) {
            // Back to 0, so that the next call counts as the first user and tries the allocation
            // again.
            learn_users = 0;
            return;
        }
    }
    // Clearing and the default header come before the read, because a missing file makes
    // learn_read return -1 without touching either.
    learn_clear();
    default_header(learn_header);
    learn_read();
}

void learn_clear() {
    if (!learn_table) {
        platform::play_warning_beep();
        return;
    }
    for (std::uint32_t i = 0; i < learn_entry_count; ++i) learn_table[i] = {};
}

int learn_read() {
    if (!learn_table) return -1;
    std::string bytes;
    // The file has one size: anything larger is refused before it is read, so a huge file
    // costs neither time nor memory.
    switch (files::read_regular(learn_file_path(teai), bytes, learn_file_bytes)) {
        case files::read_status::ok:
            break;
        case files::read_status::too_large:
            learn_clear();
            return -3;
        default:
            return -1;
    }
    // A refused parse leaves the table as it was, so the clear is what makes it empty and drops
    // earlier contents.
    if (!learn_parse(bytes, teai, learn_table, learn_header).empty()) {
        learn_clear();
        return -3;
    }
    return 0;
}

int learn_write(std::string* error) {
    const std::string path = learn_file_path(teai);
    if (!learn_table || path.empty()) return -2;
    return files::write_atomic(path, learn_file_bytes_of(learn_table, learn_header, teai), error)
               ? 0
               : -2;
}

int learn_release(std::string* error) {
    if (!learning_enabled || learn_users <= 0) return 0;
    if (--learn_users != 0 || !learn_table) return 0;
    const int written = learn_write(error);
    delete[] learn_table;
    learn_table = nullptr;
    return written;
}

void learn_flush() {
    if (!learning_enabled) return;
    learn_users = 0;
    if (!learn_table) return;
    learn_write();
    delete[] learn_table;
    learn_table = nullptr;
}

int learn_clear_file(std::string* error) {
    if (learn_users > 0) {
        learn_clear();
        return 0;
    }
    const std::uint8_t saved = learning_enabled;
    // learn_load and learn_release both do nothing with learning off, so it is forced on for the
    // cycle and restored after it.
    learning_enabled = 1;
    learn_load();
    learn_clear();  // with no table (handicap 10, no memory) only the warning beep
    const int result = learn_table ? learn_release(error) : -1;
    learning_enabled = saved;
    return result;
}

std::string learn_write_failure(const std::string& path, const std::string& why) {
    std::string text = "学習ファイル " + path + " に書き込めません。";
    if (!why.empty()) text += "\n" + why;
    return text;
}

bool learn_clear_handicap(int teai_code) {
    const int saved = teai;
    // The load and the write take their path from teai, so it is switched for the call and put
    // back before the message is shown.
    teai = teai_code;
    std::string why;
    const int result = learn_clear_file(&why);
    teai = saved;
    if (result == -2) platform::show_error(learn_write_failure(learn_file_path(teai_code), why));
    return true;
}

void install_learning_hooks() {
    settings::learning_clear_hook = learn_clear_handicap;
}

void learn_store(int side, int value, int from, int to, int level) {
    if (!learn_table || learn_users <= 0) return;
    compute_hash();
    // The move number must fit a byte and must not be 0, which marks an empty slot: 0 is stored as
    // 1 and 300 as 255.
    const int n = cur_move_no < 1 ? 1 : cur_move_no > 255 ? 255 : cur_move_no;
    learn_entry& e = *slot_of(zobrist_key, side);
    // The key is not compared, so another position sharing the slot falls under the same rule.
    // With an entry from move 40 at level 3, a store at move 41 is dropped, and one at move 38
    // with level 3 replaces it.
    if (e.move_no != 0 && (n > e.move_no || e.level > level)) return;
    e.key = zobrist_key.stored;
    e.hand = pack_hand(side);
    e.value = static_cast<std::int16_t>(value);
    e.level = static_cast<std::uint8_t>(level);
    e.move_no = static_cast<std::uint8_t>(n);
    e.from = static_cast<std::uint8_t>(table_from_byte(from));
    e.to = static_cast<std::uint8_t>(to);
}

namespace {

// The index part of the key chose the slot, and the stored word then tells apart positions that
// share it. Hands are compared kind by kind: with two pawns stored and one held now, the superior
// probe accepts and the exact one refuses.
const learn_entry* probe(int side, bool superior) {
    if (!learn_table || learn_users <= 0) return nullptr;
    const learn_entry& e = *slot_of(zobrist_key, side);
    if (e.move_no == 0 || e.key != zobrist_key.stored || e.level < search_level - 1) return nullptr;
    const packed_hand hand = pack_hand(side);
    for (int kind = 1; kind <= 7; ++kind) {
        const int stored = packed_count(e.hand, kind), now = packed_count(hand, kind);
        if (superior ? stored < now : stored != now) return nullptr;
    }
    return &e;
}

}  // namespace

const learn_entry* learn_probe(int side) {
    return probe(side, false);
}

const learn_entry* learn_probe_superior(int side) {
    return probe(side, true);
}

learn_superior_use learn_superior_verdict(int stored_value, int alpha) {
    // Tested before alpha, so a stored loss is reported as a loss even when it is also at most
    // alpha.
    if (stored_value <= -score_inf + 200) return learn_superior_use::loss;
    if (stored_value <= alpha) return learn_superior_use::upper_bound;
    return learn_superior_use::ignore;
}

}  // namespace quendo
