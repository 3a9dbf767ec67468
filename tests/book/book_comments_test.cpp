// The comment file and the book bookmarks: companion names, the file's lines, the backup
// copy, the byte limits cut on character boundaries, and the bookmark table's rules.
#include <cstdio>
#include <string>

#include "book_fixture.h"

namespace quendo::test {
namespace {

// An empty subclass, so these tests run under a suite name of their own with BookTest's setup. The
// calls below take no book argument: they work on the one open book, so new_book or book_open_edit
// has to come first, and a read-back needs book_close and then book_open_edit.
class BookCommentsTest : public BookTest {};

TEST_F(BookCommentsTest, CompanionNamesComeFromTheFileName) {
    // A dot in a folder name is no extension, so "/a.b/book" gains .CMT at its end. Of several
    // suffixes just the last is replaced, and a bare trailing dot counts as an empty one.
    const struct {
        const char* book;
        const char* comments;
    } cases[] = {
        {"/b/平手.QJ2", "/b/平手.CMT"}, {"/b/book", "/b/book.CMT"},
        {"/a.b/book", "/a.b/book.CMT"}, {"/a.b/book.x.qj2", "/a.b/book.x.CMT"},
        {"book.", "book.CMT"},
    };
    for (const auto& c : cases) EXPECT_EQ(book_comment_file_name(c.book), c.comments) << c.book;
}

TEST_F(BookCommentsTest, CommentFileIsWrittenAndReadBack) {
    new_book(0);
    book_node* n = line({"+7776FU", "-3334FU"});
    // Node 0 is the start position and node 1 follows +7776FU, so k is 2, the number in the "&2"
    // and "$2" lines below.
    const int k = book_index_of(n);
    ASSERT_EQ(book_comment_add(1, "角道を開ける"), 0);
    ASSERT_EQ(book_comment_add(k, "一行目\n二行目\n"), 0);
    // Bookmarked before node 1 on purpose: the file must list bookmarks in table order, not by
    // node number.
    ASSERT_EQ(book_bookmark_set(k, "角換わり?"), 0);
    ASSERT_EQ(book_bookmark_set(1, "初手"), 0);
    const std::string dir = make_temp_dir();
    ASSERT_EQ(book_save(dir + "c.QJ2"), 0);
    // Sixteen hexadecimal digits and the terminating NUL. The digest is read after book_save, so
    // it belongs to the book as saved.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llX",
                  static_cast<unsigned long long>(book_store.digest));
    const std::string expected =
        "# Quendo V7.00 定跡コメントファイル\r\n"
        "# 定跡照合 " +
        std::string(digest) +
        "\r\n"
        "&2 \"角換わり?\"\r\n"
        "&1 \"初手\"\r\n"
        "$1\r\n"
        "*角道を開ける\r\n"
        "$2\r\n"
        "*一行目\r\n"
        "*二行目\r\n";
    EXPECT_EQ(read_file(dir + "c.CMT"), codec::to_cp932(expected));
    book_close();
    ASSERT_EQ(book_open_edit(dir + "c.QJ2"), 0);
    EXPECT_EQ(book_comment_of(k), "一行目\n二行目\n");
    EXPECT_EQ(book_comment_of(1), "角道を開ける\n");
    ASSERT_EQ(book_bookmark_count(), 2);
    EXPECT_EQ(*book_bookmark_name_at(0), "角換わり?");
    EXPECT_EQ(book_bookmark_index_at(1), 1);
    // Loading comments and bookmarks must not count as an edit, or a book just opened would ask to
    // be saved.
    EXPECT_EQ(book_modified(), 0u);
}

TEST_F(BookCommentsTest, ReaderSkipsWhatItCannotPlace) {
    new_book(0);
    line({"+7776FU"});
    const std::string dir = make_temp_dir();
    ASSERT_EQ(book_save(dir + "r.QJ2"), 0);
    book_close();
    // The book has nodes 0 and 1 alone. Numbers outside that range, or too big for an integer,
    // place nothing, and a "*" line after such a "$" is lost. An unknown line does not end the
    // section, so "*kept" still reaches node 1, while a bare "$" ends it and is not taken as node
    // 0. Line feeds with and without a carriage return are mixed.
    const std::string text =
        "# remark\n"
        "&99999999 \"x\"\n"
        "&-1 \"y\"\n"
        "&1 \"閉じない\n"
        "&1\n"
        "$99999999999999999999\n"
        "*lost\n"
        "$1\n"
        "other line\n"
        "*kept\r\n"
        "$\n"
        "*lost too\n";
    ASSERT_TRUE(write_file(dir + "r.CMT", codec::to_cp932(text)));
    ASSERT_EQ(book_open_edit(dir + "r.QJ2"), 0);
    // Both accepted lines name node 1: the unclosed quote keeps its text and the missing name
    // becomes an empty one. The reader does not merge them.
    ASSERT_EQ(book_bookmark_count(), 2);
    EXPECT_EQ(*book_bookmark_name_at(0), "閉じない");
    EXPECT_EQ(*book_bookmark_name_at(1), "");
    EXPECT_EQ(book_comment_of(1), "kept\n");
    EXPECT_EQ(book_comment_of(0), "");
}

TEST_F(BookCommentsTest, CommentsStopAt2046Bytes) {
    new_book(0);
    line({"+7776FU"});
    // 1022 two-byte characters and a line feed: 2045 bytes; one more byte fits.
    const std::string line_2045 = [] {
        std::string s;
        for (int i = 0; i < 1022; ++i) s += "あ";
        return s + "\n";
    }();
    // The text already ends in a line feed, so none is added and the comment stays at 2045 bytes.
    ASSERT_EQ(book_comment_add(1, line_2045), 0);
    EXPECT_EQ(book_comment_add(1, "ab"), -3) << "2048 bytes";
    EXPECT_EQ(book_comment_add(1, ""), 0) << "an empty line: 2046 bytes";
    EXPECT_EQ(codec::cp932_width(book_comment_of(1)), 2046u);
    EXPECT_EQ(book_comment_add(1, ""), -3);
    // A first comment that is too long is cut on a character boundary.
    std::string long_text;
    // The one-byte "a" and 1022 two-byte characters make 2045 bytes, which leaves exactly one for
    // the closing line feed.
    for (int i = 0; i < 1100; ++i) long_text += "い";
    ASSERT_EQ(book_comment_add(0, "a" + long_text), 0);
    EXPECT_EQ(codec::cp932_width(book_comment_of(0)), 2046u);
    EXPECT_EQ(book_comment_of(0).back(), '\n');

    // The same limits when the comment file is read: the line past the limit is dropped.
    const std::string dir = make_temp_dir();
    ASSERT_EQ(book_save(dir + "l.QJ2"), 0);
    std::string bytes = read_file(dir + "l.CMT");
    // A second "$1" section adds to the comment already read for node 1, which is full at 2046
    // bytes.
    bytes += codec::to_cp932("$1\r\n*dropped\r\n");
    ASSERT_TRUE(write_file(dir + "l.CMT", bytes));
    book_close();
    ASSERT_EQ(book_open_edit(dir + "l.QJ2"), 0);
    EXPECT_EQ(book_comment_of(1), line_2045 + "\n");
}

TEST_F(BookCommentsTest, SavingBacksUpTheOldCommentFile) {
    new_book(0);
    line({"+7776FU"});
    const std::string dir = make_temp_dir();
    ASSERT_EQ(book_comment_add(1, "first"), 0);
    ASSERT_EQ(book_save(dir + "k.QJ2"), 0);
    const std::string first = read_file(dir + "k.CMT");
    // Deleting the comment makes the second file differ from the first, so the checks below can
    // tell which of the two a backup holds.
    book_comment_delete(1);
    ASSERT_EQ(book_save(dir + "k.QJ2"), 0);
    EXPECT_EQ(read_file(dir + "k.CMT.bak"), first) << "no bak folder: beside the file";
    // Once a bak folder exists, the next save puts its backup there and leaves the earlier one
    // beside the file alone.
    ASSERT_TRUE(files::make_directories(dir + "bak"));
    const std::string second = read_file(dir + "k.CMT");
    ASSERT_EQ(book_save(dir + "k.QJ2"), 0);
    EXPECT_EQ(read_file(dir + "bak/k.CMT.bak"), second);
    EXPECT_EQ(read_file(dir + "k.CMT.bak"), first) << "the older copy stays";
}

TEST_F(BookCommentsTest, BookmarkTableRules) {
    new_book(0);
    // The new book has no nodes 5 or 6: the table takes a node number without checking it against
    // the book.
    EXPECT_EQ(book_bookmark_set(5, "a"), 0);
    EXPECT_EQ(book_bookmark_set(6, "b"), 0);
    EXPECT_EQ(book_bookmark_set(6, "a"), -2) << "another node's name";
    EXPECT_EQ(*book_bookmark_name_of_index(6), "b");
    EXPECT_EQ(book_bookmark_set(5, "c"), 0);
    EXPECT_EQ(book_bookmark_index_at(0), 5) << "renamed in place";
    EXPECT_EQ(*book_bookmark_name_at(0), "c");
    // Names made from the node numbers cannot clash with each other or with "c" and "b", so each
    // call adds one entry until the table is full.
    for (int k = 7; book_bookmark_count() < book_bookmark_max; ++k)
        ASSERT_EQ(book_bookmark_set(k, std::to_string(k)), 0);
    EXPECT_EQ(book_bookmark_set(5000, "full"), -1);
    EXPECT_EQ(book_bookmark_set(6, "renamed"), 0) << "renaming works in a full table";
    EXPECT_EQ(book_bookmark_name_at(book_bookmark_max), nullptr);
    EXPECT_EQ(book_bookmark_index_at(-1), -1);

    book_clear_modified();
    // Up and down cancel out: 5, 6 becomes 6, 5 and then 5, 6 again. Position 0 is therefore node
    // 5, and node 6 is still there to be deleted by its number below.
    book_bookmark_up(1);
    book_bookmark_down(0);
    EXPECT_EQ(book_bookmark_delete_at(0), 0);
    EXPECT_EQ(book_modified(), 0u) << "moving and deleting by position do not mark";
    EXPECT_EQ(book_bookmark_delete_index(6), 0);
    EXPECT_NE(book_modified(), 0u);
    EXPECT_EQ(book_bookmark_delete_index(6), -1);
    book_bookmark_save_copy();
    book_bookmark_clear();
    EXPECT_EQ(book_bookmark_count(), 0);
    book_bookmark_restore_copy();
    // Two entries went before the copy was taken, one by position and one by node number.
    EXPECT_EQ(book_bookmark_count(), book_bookmark_max - 2);
}

TEST_F(BookCommentsTest, BookmarkNamesAreCutOnCharacterBoundaries) {
    new_book(0);
    std::string name;
    for (int i = 0; i < 150; ++i) name += "名";  // 300 bytes: byte 255 is half a character
    ASSERT_EQ(book_bookmark_set(1, name), 0);
    // The limit of 255 is counted in CP932 bytes: 127 whole characters make 254, and half of the
    // next is not kept. size() would count UTF-8, at three bytes for each of these characters.
    EXPECT_EQ(codec::cp932_width(*book_bookmark_name_of_index(1)), 254u);
    ASSERT_EQ(book_bookmark_set(2, std::string(300, 'x')), 0);
    EXPECT_EQ(book_bookmark_name_of_index(2)->size(), 255u);
}

}  // namespace
}  // namespace quendo::test
