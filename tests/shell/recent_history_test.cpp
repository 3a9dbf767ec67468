/*
 * Checks the recent-file list, the typed-entry histories and the profile write at exit. The
 * fixture's backend object supplies folders and profile values and keeps the messages and the
 * flush count for the tests to read. The recent list stores itself in the profile section "MRU",
 * while an input history has a text file of its own, so its tests work on files in a temporary
 * directory. Both keep the newest entry at index 0 and drop from the end when full.
 */
#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/files.h"
#include "program/input_history.h"
#include "program/recent_list.h"
#include "shell/startup_rules.h"
#include "support/paths.h"

namespace quendo {
namespace {

using RecentList = test::BackendFixture;
using ProfileAtExit = test::BackendFixture;

TEST_F(ProfileAtExit, AFailedWriteIsSaidOnceWithTheFile) {
    backend.set_folders({"/prog/", "/conf/", "/rec/"});
    EXPECT_TRUE(save_profile_at_exit());
    EXPECT_TRUE(backend.messages().empty());
    backend.set_profile_flush_fails(true);
    platform::write_profile_int("Window size", "max", 1);
    EXPECT_FALSE(save_profile_at_exit());
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_NE(backend.messages()[0].find("/conf/Quendo7.ini"), std::string::npos)
        << backend.messages()[0];
    // The failed attempt counts as a flush, like the successful one before it.
    EXPECT_EQ(backend.profile_flushes(), 2);
    // The values stay in memory for a later write.
    EXPECT_EQ(platform::profile_int("Window size", "max", 0), 1);
}

TEST_F(RecentList, AddMovesAKnownPathUpAndDropsTheOldestOfEleven) {
    CRecentList list;
    for (int i = 0; i < 10; ++i) list.Add("/r/" + std::to_string(i) + ".kif");
    EXPECT_EQ(list.GetCount(), 10);
    // Index i now holds file 9 - i, so /r/3.kif sits at 6. Adding it again shifts 9 to 4 down by
    // one and leaves 2 to 0 where they were.
    list.Add("/r/3.kif");
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetAt(0), "/r/3.kif");
    EXPECT_EQ(list.GetAt(1), "/r/9.kif");
    EXPECT_EQ(list.GetAt(6), "/r/4.kif");  // from the old place down nothing moved
    EXPECT_EQ(list.GetAt(7), "/r/2.kif");
    list.Add("/r/new.kif");  // the eleventh distinct path
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.GetAt(0), "/r/new.kif");
    EXPECT_EQ(list.GetAt(9), "/r/1.kif");  // /r/0.kif, the oldest, is gone
    EXPECT_EQ(list.GetAt(10), "");
}

TEST_F(RecentList, LongPathsAreShortenedAroundDotsOnCharacterBoundaries) {
    // 60 bytes with several folders: first folders, "...", file name; under 40 bytes.
    const std::string path = "/home/pat/records/2026/tournament/round1/game-number-01.kif";
    // The result has 32 bytes; keeping "records/" as well would make 40, which is not under the
    // limit.
    EXPECT_EQ(recent_display_name(path), "/home/pat/.../game-number-01.kif");
    EXPECT_EQ(recent_display_name("/a/short.kif"), "/a/short.kif");
    // Japanese names count two bytes a character.
    const std::string jp = "/棋譜/対局記録/二〇二六年/名人戦第一局.kif";
    std::string shown = recent_display_name(jp);
    // The shortened path is 35 bytes in CP932 but 47 in UTF-8, so the limit has to be measured on
    // the CP932 width.
    EXPECT_LT(codec::cp932_width(shown), 40u);
    EXPECT_EQ(shown, "/棋譜/対局記録/.../名人戦第一局.kif");
    // No folder left to cut: the file name alone.
    const std::string file_only = "/" + std::string(50, 'x') + ".kif";
    EXPECT_EQ(recent_display_name(file_only), std::string(50, 'x').append(".kif"));
}

// The digit is the index plus one, modulo ten, so index 9 gets 0. The ampersand in a name is
// doubled because a single one marks a menu's access key.
TEST_F(RecentList, MenuTextNumbersTenAsZeroAndEscapesAmpersands) {
    CRecentList list;
    for (int i = 0; i < 10; ++i) list.Add("/r/" + std::to_string(i) + ".kif");
    list.Add("/r/R&D.kif");
    EXPECT_EQ(list.GetMenuText(0), "&1 /r/R&&D.kif");
    EXPECT_EQ(list.GetMenuText(9), "&0 /r/1.kif");
}

TEST_F(RecentList, ProfileRoundTripAndBadCounts) {
    CRecentList list;
    list.Add("/r/a.kif");
    list.Add("/r/b.kif");
    list.Save();
    EXPECT_EQ(platform::profile_string("MRU", "No."), "2");
    EXPECT_EQ(platform::profile_string("MRU", "file0"), "/r/b.kif");
    CRecentList again;
    again.Load();
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetAt(1), "/r/a.kif");

    // Negative or unreadable counts list nothing; counts beyond the list, even beyond an
    // int, list what is there.
    const std::pair<const char*, int> counts[] = {
        {"-5", 0}, {"many", 0}, {"", 0}, {"2147483647", 2}, {"99999999999999999999", 2}};
    // file0 and file1 are still in the profile from the Save above, so a count that is too large
    // finds two entries.
    for (auto [bad, expected] : counts) {
        backend.set_profile_value("MRU", "No.", bad);
        CRecentList l;
        l.Load();
        EXPECT_EQ(l.GetCount(), expected) << bad;
    }
    backend.set_profile_value("MRU", "No.", "99999999");
    for (int i = 0; i < 12; ++i)
        backend.set_profile_value("MRU", "file" + std::to_string(i), "/f" + std::to_string(i));
    CRecentList full;
    full.Load();
    EXPECT_EQ(full.GetCount(), 10);
    EXPECT_EQ(full.GetAt(9), "/f9");
}

// A path of 601 bytes is refused, not cut: a cut path would name another file.
TEST_F(RecentList, OverlongPathIsNotListed) {
    CRecentList list;
    list.Add("/" + std::string(600, 'a'));
    EXPECT_EQ(list.GetCount(), 0);
}

class InputHistoryTest : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        dir = test::make_temp_dir();
        backend.set_folders({dir, dir, dir});
    }
    void write(const std::string& text) {
        ASSERT_TRUE(files::write_atomic(dir + "棋戦.his", codec::to_cp932(text)));
    }
    std::string dir;
};

// Add returns 0 for empty text, 2 for a new entry and 1 when a known one moves up. "d" pushes "a"
// out and leaves d, c, b, so repeating "c" gives c, d, b.
TEST_F(InputHistoryTest, AddMovesRepeatsUpAndStopsAtTheCapacity) {
    CInputHistory h("棋戦", 3);
    EXPECT_EQ(h.Add(""), 0);
    EXPECT_EQ(h.Add("a"), 2);
    EXPECT_EQ(h.Add("b"), 2);
    EXPECT_EQ(h.Add("c"), 2);
    EXPECT_EQ(h.Add("d"), 2);
    EXPECT_EQ(h.GetCount(), 3);
    EXPECT_EQ(h.Add("c"), 1);
    EXPECT_EQ(h.GetAt(0), "c");
    EXPECT_EQ(h.GetAt(1), "d");
    EXPECT_EQ(h.GetAt(2), "b");
    EXPECT_TRUE(h.Contains("b"));
    EXPECT_FALSE(h.Contains("a"));
}

TEST_F(InputHistoryTest, EntriesAreCutToTheirBytesOnACharacterBoundary) {
    CInputHistory h("棋戦", 10);
    // The ASCII part is 1 + 201 + 50 = 252 bytes; the first kanji brings it to 254 and the second
    // would make 256.
    const std::string long_text = "x" + std::string(201, ' ') + std::string(50, 'y') + "名人戦";
    h.Add(long_text);
    EXPECT_EQ(codec::cp932_width(h.GetAt(0)), 254u);  // the kanji that would pass 255 is left out
    EXPECT_TRUE(h.Contains(long_text));
    // Text from the first line break on is dropped, since the file holds one entry a line.
    EXPECT_EQ(h.Add("one\r\ntwo"), 2);
    EXPECT_EQ(h.GetAt(0), "one");
}

TEST_F(InputHistoryTest, LoadKeepsTheFirstLinesUpToTheCapacity) {
    std::string text = "# comment\r\n\r\n";
    // The comment and the empty line take no place among the entries, and the file's order is
    // kept: "棋戦0" becomes index 0.
    for (int i = 0; i < 15; ++i) text += "棋戦" + std::to_string(i) + "\r\n";
    write(text);
    CInputHistory ten("棋戦", 10);
    EXPECT_EQ(ten.Load(), 0);
    EXPECT_EQ(ten.GetCount(), 10);
    EXPECT_EQ(ten.GetAt(0), "棋戦0");
    EXPECT_EQ(ten.GetAt(9), "棋戦9");
    CInputHistory three("棋戦", 3);
    three.Load();
    EXPECT_EQ(three.GetCount(), 3);
    EXPECT_EQ(three.GetAt(2), "棋戦2");
}

TEST_F(InputHistoryTest, AnOverlongLineIsOneEntryCut) {
    // The rest of the long line is skipped and does not become further entries, so "next" follows
    // at index 1.
    write(std::string(5000, 'z').append("\r\nnext\r\n"));
    CInputHistory h("棋戦", 10);
    h.Load();
    ASSERT_EQ(h.GetCount(), 2);
    EXPECT_EQ(h.GetAt(0), std::string(255, 'z'));
    EXPECT_EQ(h.GetAt(1), "next");
}

TEST_F(InputHistoryTest, CapacityZeroNeitherReadsNorWrites) {
    write("kept\r\n");
    CInputHistory h("棋戦", 0);
    EXPECT_EQ(h.Load(), 0);
    EXPECT_EQ(h.GetCount(), 0);
    h.Add("new");
    EXPECT_EQ(h.GetCount(), 0);
    // Save reports 0, as a successful one does, yet leaves the file's bytes alone.
    EXPECT_EQ(h.Save(), 0);
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "棋戦.his", bytes));
    EXPECT_EQ(bytes, "kept\r\n");
}

TEST_F(InputHistoryTest, BadCapacitiesAreClampedAndSaveRoundTrips) {
    EXPECT_EQ(CInputHistory("棋戦", -3).GetCapacity(), 0);
    EXPECT_EQ(CInputHistory("棋戦", 1000000).GetCapacity(), 10);
    CInputHistory h("棋戦", 10);
    h.Add("順位戦");
    h.Add("竜王戦");
    EXPECT_EQ(h.Save(), 0);
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "棋戦.his", bytes));
    // The file is written newest first, so reading it from the top restores the same order.
    EXPECT_EQ(bytes, codec::to_cp932("竜王戦\r\n順位戦\r\n"));
    CInputHistory back("棋戦", 10);
    EXPECT_EQ(back.Load(), 0);
    EXPECT_EQ(back.GetAt(1), "順位戦");
    EXPECT_EQ(CInputHistory("missing", 10).Load(), -1);
}

}  // namespace
}  // namespace quendo
