// The learning table and its file: the exact bytes written, the round trip, the replacement
// rules, the superior-hand verdict, and files that must be refused.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "search/engine_files.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/node_state.h"
#include "settings/settings.h"
#include "settings/sheet_rules.h"
#include "support/board_text.h"
#include "support/paths.h"

namespace quendo {
namespace {

// Tests the learning table through global engine state: the fixture points learn_folder at a
// temporary folder, sets the handicap in teai and puts a position on the board. A typical test
// loads the table, stores an entry for the current position, probes it, releases the table and
// then reads the file's raw bytes. The position, cur_move_no and search_level act as hidden inputs
// to storing and probing, so they have to be set first. Other tests write damaged files by hand
// and check that loading them yields only empty entries.
constexpr const char* start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

// A read that fails is not reported here, so tests assert the size before they index into the
// bytes.
std::string read_bytes(const std::string& path) {
    std::string bytes;
    files::read_all(path, bytes);
    return bytes;
}

class Learning : public test::BackendFixture {
  protected:
    // The value 3 in teai selects HISYA.LRN and is also the digit in its header. The score_inf of
    // 10500 is what the loss threshold in the verdict test is measured against.
    void SetUp() override {
        BackendFixture::SetUp();
        dir = test::make_temp_dir();
        learn_folder = dir;
        learning_enabled = 1;
        teai = 3;
        cur_move_no = 0;
        search_level = 0;
        score_inf = 10500;
        ASSERT_TRUE(test::set_sfen(start));
    }
    // Several tests end with the table still loaded and rely on the flush here to drop it, as
    // load() expects to be the only user.
    void TearDown() override {
        learn_flush();
        learning_enabled = 1;
        teai = 0;
        cur_move_no = 0;
        score_inf = 0;
        std::filesystem::remove_all(dir);
        BackendFixture::TearDown();
    }
    // Loads the table with the current file, as the engine start does.
    void load() {
        // A count of one means a test has to release the table before it loads again. A failed
        // assertion leaves only this helper, not the calling test.
        learn_load();
        ASSERT_EQ(learn_users, 1);
    }
    // Ends in a slash, because file names are appended to it directly.
    std::string dir;
};

TEST_F(Learning, ClearingWritesTheHeaderAndEmptyEntries) {
    learn_clear_file();
    const std::string bytes = read_bytes(dir + "HISYA.LRN");
    // A 40-byte header and 16384 entries of 16 bytes: 40 + 262144 = 262184.
    ASSERT_EQ(bytes.size(), 262184u);
    EXPECT_EQ(bytes.substr(0, 12), "QLRN:3:2.00:");
    EXPECT_EQ(bytes.find_first_not_of('\0', 12), std::string::npos);
    EXPECT_EQ(learn_table, nullptr) << "released after writing";
    EXPECT_EQ(backend.beep_count(), 0);
}

// The folder is still empty after the first call, so the file found at the end can only come from
// the second one, which writes even with learning switched off.
TEST_F(Learning, OtherHandicapWritesNothingAndBeepsOnce) {
    teai = 10;
    learn_clear_file();
    EXPECT_EQ(backend.beep_count(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_EQ(learning_enabled, 1);
    learning_enabled = 0;
    teai = 3;
    learn_clear_file();
    EXPECT_EQ(learning_enabled, 0) << "the setting is put back";
    EXPECT_TRUE(files::exists(dir + "HISYA.LRN"));
}

TEST_F(Learning, SettingsButtonClearsTheHandicapsFileOrSaysItCannotWrite) {
    install_learning_hooks();
    ASSERT_TRUE(settings::learning_clear_hook);
    teai = 1;  // a 香落ち file with one entry
    load();
    cur_move_no = 5;
    learn_store(sente, 100, 77, 76, 2);
    ASSERT_EQ(learn_release(), 0);
    // The handicap now differs from the one passed to the hook, so the test can tell whether the
    // hook works on its argument and then restores teai.
    teai = 3;
    EXPECT_TRUE(settings::learning_clear_hook(1));
    EXPECT_EQ(teai, 3) << "the current handicap is put back";
    const std::string bytes = read_bytes(dir + "KYO.LRN");
    ASSERT_EQ(bytes.size(), learn_file_bytes);
    EXPECT_EQ(bytes.find_first_not_of('\0', 12), std::string::npos) << "every entry empty";
    EXPECT_TRUE(backend.messages().empty());

    // A folder that cannot hold the file: the failure is said, not passed over.
    ASSERT_TRUE(files::write_atomic(dir + "plain", "x"));
    // The path runs through a regular file, so creating a file below it fails even for root, which
    // permission bits would not ensure.
    learn_folder = dir + "plain/";
    EXPECT_EQ(learn_clear_file(), -2);
    // The hook returns true even though the write fails; the failure shows only in the message.
    EXPECT_TRUE(settings::learning_clear_hook(3));
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back().rfind(
                  "学習ファイル " + dir + "plain/HISYA.LRN に書き込めません。\n", 0),
              0u)
        << backend.messages().back();
    EXPECT_NE(backend.messages().back().find("保存先のフォルダがありません。"), std::string::npos)
        << "the reason follows";
    settings::learning_clear_hook = nullptr;
}

TEST_F(Learning, AStoredEntryComesBackFromTheFileAsItWas) {
    load();
    cur_move_no = 37;
    search_level = 4;
    learn_store(sente, -321, 77, 76, 4);
    const learn_entry* stored = learn_probe(sente);
    ASSERT_NE(stored, nullptr);
    // Copied by value, because the release below frees the table that the pointer leads into.
    const learn_entry before = *stored;
    learn_release();
    ASSERT_EQ(learn_table, nullptr);
    load();
    const learn_entry* e = learn_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::memcmp(e, &before, sizeof before), 0);
    EXPECT_EQ(e->value, -321);
    EXPECT_EQ(e->level, 4);
    EXPECT_EQ(e->move_no, 37);
    EXPECT_EQ(e->from, 77);
    EXPECT_EQ(e->to, 76);
    // The entry's bytes in the file: key and value little-endian, the hand as packed.
    const std::size_t at = 40 + 16 * static_cast<std::size_t>(e - learn_table);
    // Taken, like the offset above, while the table is still loaded; e must not be followed after
    // the release.
    const std::uint32_t key = e->key;
    learn_release();
    const std::string bytes = read_bytes(dir + "HISYA.LRN");
    ASSERT_EQ(bytes.size(), learn_file_bytes);
    const auto* q = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    EXPECT_EQ(q[0] | q[1] << 8 | q[2] << 16 | static_cast<std::uint32_t>(q[3]) << 24, key);
    // The value -321 is 65536 - 321 = 65215 = 0xFEBF as 16 bits, so the low byte BF comes first.
    EXPECT_EQ(q[8], 0xBF);
    EXPECT_EQ(q[9], 0xFE);
    EXPECT_EQ(q[10], 4);
    EXPECT_EQ(q[11], 37);
    EXPECT_EQ(q[12], 77);
    EXPECT_EQ(q[13], 76);
    EXPECT_EQ(q[14] | q[15], 0);
}

TEST_F(Learning, MoveNumbersAreKeptWithinOneTo255AndADropAsItsKind) {
    ASSERT_TRUE(test::set_sfen("lnsgk1snl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b G 1"));
    load();
    // Move number 0 marks an empty entry, so a store at move 0 has to be raised to 1 to count as
    // used.
    cur_move_no = 0;
    // The move goes in with a hand slot but is kept as the piece kind, which stays meaningful when
    // the hand slots are laid out differently.
    learn_store(sente, 5, find_hand_slot(sente, kind_gold), 55, 2);
    ASSERT_NE(learn_probe(sente), nullptr);
    EXPECT_EQ(learn_probe(sente)->move_no, 1);
    EXPECT_EQ(learn_probe(sente)->from, kind_gold);
    // Without clearing, the entry at move 1 would stay, since a later move never replaces an
    // earlier one.
    learn_clear();
    cur_move_no = 300;
    learn_store(sente, 5, 77, 76, 2);
    EXPECT_EQ(learn_probe(sente)->move_no, 255);
}

TEST_F(Learning, ReplacementByMoveNumberAndLevel) {
    load();
    struct step {
        const char* name;
        int move_no, level, value;
        int expect_value;
    };
    // The steps build on one another. The slot holds move 10, level 3 until the fourth step
    // rewrites it with value 4; move 9 at level 3 then brings value 5, which move 8 at level 2
    // cannot displace.
    const step steps[] = {
        {"empty slot", 10, 3, 1, 1},
        {"a later move never replaces", 11, 5, 2, 1},
        {"the same move with a lower level does not", 10, 2, 3, 1},
        {"the same move with an equal level does", 10, 3, 4, 4},
        {"an earlier move with at least the level does", 9, 3, 5, 5},
        {"an earlier move with a lower level does not", 8, 2, 6, 5},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        cur_move_no = s.move_no;
        learn_store(sente, s.value, 77, 76, s.level);
        const learn_entry* e = learn_probe(sente);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value, s.expect_value);
    }
    // Probes: the level must reach search_level - 1, the hand must match (exactly or
    // superior).
    search_level = 5;
    EXPECT_EQ(learn_probe(sente), nullptr);
    search_level = 4;
    EXPECT_NE(learn_probe(sente), nullptr);
    EXPECT_EQ(learn_probe(gote), nullptr);
}

TEST_F(Learning, ASuperiorHandGivesAnUpperBoundAndOnlyALossIsALoss) {
    ASSERT_TRUE(test::set_sfen("lnsgkgsnl/1r5b1/pppppp3/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 2P 1"));
    load();
    // Stored with two pawns in hand. If that hand is worth only -40, the same board with one pawn
    // can be worth no more, which is why the score serves as an upper bound.
    learn_store(sente, -40, 77, 76, 3);
    // The same board with one pawn less in hand.
    ASSERT_TRUE(test::set_sfen("lnsgkgsnl/1r5b1/pppppp3/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1"));
    EXPECT_EQ(learn_probe(sente), nullptr);
    ASSERT_NE(learn_probe_superior(sente), nullptr);
    // With more in hand than stored, the entry says nothing.
    ASSERT_TRUE(test::set_sfen("lnsgkgsnl/1r5b1/pppppp3/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 3P 1"));
    EXPECT_EQ(learn_probe_superior(sente), nullptr);

    struct verdict_case {
        int stored, alpha;
        learn_superior_use use;
    };
    // With score_inf at 10500 a loss starts at -10300, so -10299 is an ordinary score. An ordinary
    // score is of use only when it is at or below alpha: -40 serves for alpha -40 and 200, but not
    // for -100.
    const verdict_case cases[] = {
        {-10500, 0, learn_superior_use::loss},        {-10300, 0, learn_superior_use::loss},
        {-10299, -20000, learn_superior_use::ignore}, {-40, -40, learn_superior_use::upper_bound},
        {-40, -100, learn_superior_use::ignore},      {-40, 200, learn_superior_use::upper_bound},
    };
    for (const verdict_case& c : cases)
        EXPECT_EQ(learn_superior_verdict(c.stored, c.alpha), c.use)
            << c.stored << " alpha " << c.alpha;
}

TEST_F(Learning, AStoredMoveIsUsedOnlyWhenItIsLegalHere) {
    ASSERT_TRUE(test::set_sfen("lnsgk1snl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b G 1"));
    std::uint8_t from = 0, to = 0;
    // A dropped kind becomes the side's hand slot holding it.
    ASSERT_TRUE(stored_move_for(kind_gold, 55, sente, from, to));
    EXPECT_EQ(from, find_hand_slot(sente, kind_gold));
    EXPECT_EQ(to, 55);
    EXPECT_TRUE(stored_move_for(77, 76, sente, from, to));
    struct refused_case {
        const char* name;
        int from, to, side;
    };
    // Sente holds just a gold and gote nothing, so each row fails for the reason it names; the
    // gold dropped on 77, for instance, is in hand but the square is taken.
    const refused_case cases[] = {
        {"a kind the side does not hold", kind_silver, 55, sente},
        {"the other side has no gold in hand", kind_gold, 55, gote},
        {"a drop onto a piece", kind_gold, 77, sente},
        {"a piece that cannot go there", 77, 75, sente},
        {"the opponent's piece", 33, 34, sente},
        {"an empty square", 55, 54, sente},
        {"off the board", 77, 0, sente},
    };
    for (const refused_case& c : cases)
        EXPECT_FALSE(stored_move_for(c.from, c.to, c.side, from, to)) << c.name;
}

// A good file of handicap 3 with one used entry, for the damaged variants below.
std::string good_file() {
    std::string bytes(learn_file_bytes, '\0');
    std::memcpy(bytes.data(), "QLRN:3:2.00:", 12);
    // Entry 100 starts at byte 1640. The damage table computes the same offset, so the two must
    // change together.
    const std::size_t at = 40 + 16 * 100;
    bytes[at + 10] = 2;   // level
    bytes[at + 11] = 12;  // move number
    bytes[at + 12] = 77;
    bytes[at + 13] = 76;
    return bytes;
}

TEST_F(Learning, DamagedFilesGiveAnEmptyTable) {
    struct damage {
        const char* name;
        std::size_t offset;       // byte to change, or npos to change the size
        int value;                // new byte, or for npos the size change
        std::size_t offset2 = 0;  // a second byte to change (0: none)
        int value2 = 0;
    };
    constexpr std::size_t npos = std::string::npos;
    const std::size_t e = 40 + 16 * 100;
    // The size change of -262144 leaves exactly the 40 header bytes. In the last row 0x60 is the
    // value's high byte, giving 0x6000 = 24576, far beyond score_inf.
    const damage cases[] = {
        {"truncated", npos, -1},
        {"truncated to the header", npos, -262144},
        {"oversized", npos, 1},
        {"wrong magic", 0, 'X'},
        {"wrong version", 9, '1'},
        {"another handicap", 5, '4'},
        {"no digit", 5, 'A'},
        {"level out of range", e + 10, 8},
        {"from is no square and no kind", e + 12, 0},
        {"from is a wall", e + 12, 50},
        {"drop kind 8", e + 12, 8},
        {"promoting drop", e + 12, 3, e + 13, 0x80 | 76},
        {"to off the board", e + 13, 0x80 | 100},
        {"too many pawns in hand", e + 7, 19},
        {"three rooks in hand", e + 4, 0x30},
        {"value past every score", e + 9, 0x60},
    };
    {
        // The undamaged file is read.
        ASSERT_TRUE(files::write_atomic(dir + "HISYA.LRN", good_file()));
        // Shows that the base file is accepted, so each refusal below is due to its own damage.
        learn_load();
        ASSERT_NE(learn_table, nullptr);
        EXPECT_EQ(learn_table[100].move_no, 12);
        // Drops the table so that the first load in the loop reads the file afresh.
        learn_flush();
    }
    for (const damage& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = good_file();
        // The size is made signed before adding, as the change may be negative: 262184 - 1 =
        // 262183. Growth is filled with 'x'.
        if (c.offset == npos)
            bytes.resize(static_cast<std::size_t>(static_cast<long>(bytes.size()) + c.value), 'x');
        else
            bytes[c.offset] = static_cast<char>(c.value);
        if (c.offset2) bytes[c.offset2] = static_cast<char>(c.value2);
        ASSERT_TRUE(files::write_atomic(dir + "HISYA.LRN", bytes));
        learn_load();
        ASSERT_NE(learn_table, nullptr);
        // One bad byte refuses the whole file, so every entry is checked and not just the damaged
        // one.
        for (std::uint32_t i = 0; i < learn_entry_count; ++i)
            ASSERT_EQ(learn_table[i].move_no, 0) << "entry " << i;
        // Reading again into the loaded table exposes the refusal code, which the load above does
        // not show.
        EXPECT_EQ(learn_read(), -3);
        learn_release();
        // Releasing writes a whole empty table over the damaged file.
        EXPECT_EQ(read_bytes(dir + "HISYA.LRN").size(), learn_file_bytes);
    }
}

// A learning file of gigabytes (sparse here) is refused from its size alone, at once and
// without memory; releasing then writes a whole empty table in its place.
TEST_F(Learning, AHugeFileIsRefusedBeforeItIsRead) {
    ASSERT_TRUE(files::write_atomic(dir + "HISYA.LRN", good_file()));
    // The first 262184 bytes stay those of a good file, so only the size can cause the refusal.
    // The wide type is needed because 4 << 30 does not fit in an int.
    std::filesystem::resize_file(dir + "HISYA.LRN", std::uintmax_t{4} << 30);
    learn_load();
    ASSERT_NE(learn_table, nullptr);
    EXPECT_EQ(learn_table[100].move_no, 0);
    EXPECT_EQ(learn_read(), -3);
    EXPECT_EQ(learn_release(), 0);
    EXPECT_EQ(read_bytes(dir + "HISYA.LRN").size(), learn_file_bytes);
}

// The path is ignored because learn_write takes its folder from learn_folder.
bool write_fails(const std::string&) {
    return learn_write() == -2;
}

TEST_F(Learning, AFailedWriteKeepsTheOldFile) {
    load();
    cur_move_no = 3;
    learn_store(sente, 77, 77, 76, 1);
    learn_release();
    const std::string old = read_bytes(dir + "HISYA.LRN");
    ASSERT_EQ(old.size(), learn_file_bytes);
    load();
    // The table in memory now differs from the file, so a write that went through would show in
    // the comparison with the old bytes.
    learn_clear();
    // No file can be created in a folder without write permission. Root ignores that, hence the
    // unprivileged run.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_TRUE(test::run_unprivileged(write_fails, dir));
    // Permission is restored before anything else can end the test, since TearDown has to delete
    // the folder's contents.
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(read_bytes(dir + "HISYA.LRN"), old);
    // A single directory entry means the failed write left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    learn_folder = dir + "missing/";
    EXPECT_EQ(learn_write(), -2);
}

}  // namespace
}  // namespace quendo
