// The book-hash table: when it is consulted, the slot walk, hands, and the files it reads. The
// program ships no book-hash file; the tests make their own with the producer below.
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "program/shell_state.h"
#include "search/book_hash.h"
#include "search/table_slot.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "support/paths.h"

namespace quendo {
namespace {

// A book-hash file in the layout the program reads: the 40-byte header ("QJH", "2.00" at 8,
// the move limit at 36) and 16384 entries of 16 bytes, little-endian.
struct book_hash_file_maker {
    // The zero fill matters: a slot that put() never writes stays an empty entry, so a test lists
    // just the entries it cares about.
    std::string bytes = std::string(book_hash_file_bytes, '\0');
    explicit book_hash_file_maker(int limit) {
        std::memcpy(bytes.data(), "QJH", 3);
        std::memcpy(bytes.data() + 8, "2.00", 4);
        put32(36, static_cast<std::uint32_t>(limit));
    }
    // Shifts the bytes out low end first, so the layout does not depend on the host's byte order:
    // a limit of 30 at offset 36 becomes 1E 00 00 00.
    void put32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    }
    void put(std::uint32_t slot, std::uint32_t key, const packed_hand& hand, int value, int from,
             int to) {
        // Entries follow the 40-byte header directly, so slot 12 starts at 40 + 16 * 12 = 232.
        const std::size_t at = 40 + 16 * static_cast<std::size_t>(slot);
        put32(at, key);
        std::memcpy(bytes.data() + at + 4, hand.data(), 4);
        // The value takes two bytes in two's complement, low byte first: -5 is stored as FB FF and
        // must read back signed.
        bytes[at + 8] = static_cast<char>(value & 0xFF);
        bytes[at + 9] = static_cast<char>((value >> 8) & 0xFF);
        // Non-zero in each entry written here, while the zero fill leaves it 0 in untouched slots.
        bytes[at + 11] = 1;
        bytes[at + 12] = static_cast<char>(from);
        bytes[at + 13] = static_cast<char>(to);
    }
};

// Points the book-hash globals at a fresh folder for each test and puts them back afterwards. The
// table, its user count and the settings are global, so a test that changes them relies on SetUp
// and TearDown to keep the next one unaffected.
class BookHash : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        dir = test::make_temp_dir();
        book_hash_folder = dir;
        teai = 0;
        book_choice = {1, 1};
        cur_move_no = 0;
        ASSERT_TRUE(
            test::set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"));
        // Must follow set_sfen, because the slot comes from the key of the position just set. The
        // entry count is a power of two (16384), so count - 1 serves as the index mask.
        home = table_home_slot(zobrist_key.index, sente, book_hash_entry_count - 1);
    }
    void TearDown() override {
        book_hash_release();
        book_choice = {1, 1};
        cur_move_no = 0;
        std::filesystem::remove_all(dir);
        BackendFixture::TearDown();
    }
    void install(const book_hash_file_maker& file) {
        ASSERT_TRUE(files::write_atomic(dir + "HIRATE.QJH", file.bytes));
        // A load while the table already has users only raises the count, so without this release
        // the new file would not be read.
        book_hash_release();
        book_hash_load();
    }
    std::string dir;
    std::uint32_t home = 0;
};

TEST_F(BookHash, ConsultedUpToTheMoveLimitWhileTheSideUsesTheBook) {
    book_hash_file_maker file(30);
    file.put(home, zobrist_key.stored, {}, 120, 77, 76);
    install(file);
    ASSERT_EQ(book_hash_users, 1);
    EXPECT_EQ(book_hash_limit, 30);
    // The limit is inclusive: with 30 in the header, move 30 still consults the table and move 31
    // does not.
    cur_move_no = 30;
    const book_hash_entry* e = book_hash_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, 120);
    EXPECT_EQ(e->from, 77);
    EXPECT_EQ(e->to, 76);
    cur_move_no = 31;
    EXPECT_EQ(book_hash_probe(sente), nullptr);
    // Back within the limit, so that the next null can come from the book choice alone.
    cur_move_no = 30;
    book_choice[0] = 0;  // sente, the side to move at ply 0, plays without the book
    EXPECT_EQ(book_hash_probe(sente), nullptr);
    book_choice = {1, 0};
    EXPECT_NE(book_hash_probe(sente), nullptr) << "gote's choice does not matter";
    EXPECT_EQ(book_hash_probe(gote), nullptr) << "gote's slots are the odd ones";
}

TEST_F(BookHash, TheWalkPassesEmptyEntriesForSixteenDoubleSteps) {
    const packed_hand pawn{0, 0, 0, 1};
    book_hash_file_maker file(99);
    file.put(home, 0x1111, {}, 1, 77, 76);                       // another position at home
    file.put(home - 32, zobrist_key.stored, {}, 2, 27, 26);      // 16 double steps down
    // Its key differs from the one above, so a hit on it could only mean that the walk went past
    // home - 32.
    file.put(home - 34, zobrist_key.stored + 1, {}, 3, 27, 26);  // one step too far
    // Slots near the bottom: home 6 walks 6, 4, 2, 0 and stops; the top is never reached.
    file.put(0, 0x2222, {}, 4, 57, 56);
    // Slot 16382 is where a walk from 6 would land next if it wrapped below 0.
    file.put(book_hash_entry_count - 2, 0x3333, {}, 5, 57, 56);
    file.put(7, 0x4444, pawn, 6, 57, 56);
    // Keeps home - 34 at 6 or more, clear of the fixed entries in slots 0 and 7.
    ASSERT_GE(home, 40u);
    install(file);
    ASSERT_EQ(book_hash_users, 1);
    const packed_hand none{};
    const book_hash_entry* e = book_hash_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, 2);
    EXPECT_EQ(book_hash_probe_at({zobrist_key.stored + 1, zobrist_key.index}, sente, none),
              nullptr);
    EXPECT_NE(book_hash_probe_at({0x2222, 6}, sente, none), nullptr);
    EXPECT_EQ(book_hash_probe_at({0x3333, 6}, sente, none), nullptr);
    // A hand that differs in any count gives none.
    EXPECT_NE(book_hash_probe_at({0x4444, 7}, gote, pawn), nullptr);
    EXPECT_EQ(book_hash_probe_at({0x4444, 7}, gote, none), nullptr);
    EXPECT_EQ(book_hash_probe_at({0x4444, 7}, gote, packed_hand{0, 0, 0, 2}), nullptr);
}

TEST_F(BookHash, WithoutAUsableFileTheTableIsNeverConsulted) {
    book_hash_load();
    EXPECT_EQ(book_hash_users, 0) << "no file";
    EXPECT_EQ(book_hash_probe(sente), nullptr);

    book_hash_file_maker good(30);
    // A matching entry at home, so a damaged file that was accepted would show up as a hit in the
    // probe below.
    good.put(home, zobrist_key.stored, {}, 120, 77, 76);
    struct damage {
        const char* name;
        std::size_t offset;
        char value;
    };
    // Byte offset of the home entry, computed as in put(): +7 is the last hand count, +12 from and
    // +13 to.
    const std::size_t e = 40 + 16 * static_cast<std::size_t>(home);
    // Each case changes one byte of a good file. Offset 39 is the top byte of the limit, so 0x80
    // there turns 30 into 0x8000001E, negative as a signed number.
    const damage cases[] = {
        {"wrong magic", 1, 'K'},
        {"wrong version", 8, '3'},
        {"negative move limit", 39, '\x80'},
        {"from off the board", e + 12, 100},
        {"to off the board", e + 13, 10},
        {"a drop of kind 8", e + 12, 8},
        {"nineteen pawns in hand", e + 7, 19},
    };
    for (const damage& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time, so damage from one case does not carry over into the next.
        book_hash_file_maker bad = good;
        bad.bytes[c.offset] = c.value;
        install(bad);
        EXPECT_EQ(book_hash_users, 0);
        EXPECT_EQ(book_hash_probe(sente), nullptr);
    }
    // Gigabytes (a sparse file) are refused from the size alone, before anything is read.
    install(good);
    std::filesystem::resize_file(dir + "HIRATE.QJH", std::uintmax_t{4} << 30);
    book_hash_release();
    book_hash_load();
    EXPECT_EQ(book_hash_users, 0) << "huge";
    // One byte short and one byte long: the size has to match exactly, even though the header and
    // the home entry are intact.
    for (long change : {-1L, 1L}) {
        book_hash_file_maker bad = good;
        bad.bytes.resize(static_cast<std::size_t>(static_cast<long>(bad.bytes.size()) + change));
        install(bad);
        EXPECT_EQ(book_hash_users, 0) << change;
    }
    teai = 10;
    book_hash_release();
    book_hash_load();
    EXPECT_EQ(book_hash_users, 0) << "handicap 10 has no file";
    teai = 0;
    install(good);
    EXPECT_EQ(book_hash_users, 1);
    // No release this time, so the table stays loaded and the count goes from 1 to 2.
    book_hash_load();
    EXPECT_EQ(book_hash_users, 2) << "later users only count";
}

TEST_F(BookHash, TheDumpShowsTheLimitAndTheUsedEntriesOrWhyTheFileIsRefused) {
    book_hash_file_maker file(30);
    // Covers the fields that are easy to print wrongly: a key with its top bit set, hand bytes
    // shown in file order as 10000002, a negative value, and a from of 3, which is a drop rather
    // than a square.
    file.put(12, 0xA1B2C3D4, {0x10, 0, 0, 2}, -5, 3, 55);
    ASSERT_TRUE(files::write_atomic(dir + "HIRATE.QJH", file.bytes));
    const test::CliResult dump = test::run_cli({"engine", "bookhash-dump", dir + "HIRATE.QJH"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, "limit 30\n12 A1B2C3D4 10000002 -5 3 55\n");
    file.bytes[0] = 'X';
    ASSERT_TRUE(files::write_atomic(dir + "bad.QJH", file.bytes));
    const test::CliResult refused = test::run_cli({"engine", "bookhash-dump", dir + "bad.QJH"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("定跡ハッシュファイルではありません。"), std::string::npos);
    // A missing file ends with the same status as a refused one.
    EXPECT_EQ(test::run_cli({"engine", "bookhash-dump", dir + "none.QJH"}).status, 1);
}

}  // namespace
}  // namespace quendo
