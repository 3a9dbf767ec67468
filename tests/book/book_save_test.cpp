// The book save as a pair of files: the comment file's backup (no link another user planted is
// read, no copy more open than its original), the book and its comments read together or
// refused together after a save killed or failing between them, and the comment file's size
// limit taken from the book.
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "book_fixture.h"

namespace quendo::test {
namespace {

namespace fs = std::filesystem;

unsigned mode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777u;
}

const std::string not_paired = "は、この定跡ファイルと対になっていないため、読み込めません。";

class BookSaveTest : public BookTest {
  protected:
    void TearDown() override {
        files::set_write_observer(nullptr);
        BookTest::TearDown();
    }
};

// Another user plants "X.CMT" in a shared folder as a link to a file the victim may read. The
// victim's save there neither copies that file into a backup nor writes through the link: the
// save is refused with the reason, and no book is left without its comments.
TEST_F(BookSaveTest, APlantedCommentLinkIsNeitherCopiedNorWritten) {
    const std::string dir = make_temp_dir();
    const std::string secret = dir + "secret.txt";
    ASSERT_TRUE(write_file(secret, "victim's secret"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string shared = dir + "shared/";
    ASSERT_TRUE(files::make_directories(shared));
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_symlink(secret, shared + "X.CMT");

    new_book(0);
    line({"+7776FU"});
    ASSERT_EQ(book_comment_add(1, "角道を開ける"), 0);
    backend.clear();
    EXPECT_EQ(book_save(shared + "X.QJ2"), -2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("シンボリックリンク"), std::string::npos) << messages()[0];
    EXPECT_FALSE(fs::exists(shared + "X.CMT.bak"));
    EXPECT_FALSE(fs::exists(shared + "X.QJ2"));
    EXPECT_EQ(read_file(secret), "victim's secret");
    EXPECT_NE(book_modified(), 0u);
}

// The backup of a private comment file is private too, even over an older, open backup; a
// "bak" folder planted as a link in a shared folder is passed over for the file beside it.
TEST_F(BookSaveTest, TheBackupIsNoMoreOpenThanItsOriginal) {
    const std::string dir = make_temp_dir();
    const std::string shared = dir + "shared/";
    const std::string planter = dir + "planter/";
    ASSERT_TRUE(files::make_directories(shared));
    ASSERT_TRUE(files::make_directories(planter));
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::create_directory_symlink(planter, shared + "bak");

    new_book(0);
    line({"+7776FU"});
    ASSERT_EQ(book_comment_add(1, "first"), 0);
    ASSERT_EQ(book_save(shared + "X.QJ2"), 0);
    ASSERT_EQ(::chmod((shared + "X.CMT").c_str(), 0600), 0);
    const std::string first = read_file(shared + "X.CMT");
    ASSERT_TRUE(write_file(shared + "X.CMT.bak", "an older backup"));
    ASSERT_EQ(::chmod((shared + "X.CMT.bak").c_str(), 0644), 0);

    ASSERT_EQ(book_comment_add(1, "second"), 0);
    ASSERT_EQ(book_save(shared + "X.QJ2"), 0);
    EXPECT_EQ(read_file(shared + "X.CMT.bak"), first);
    EXPECT_EQ(mode_of(shared + "X.CMT.bak"), 0600u);
    EXPECT_EQ(mode_of(shared + "X.CMT"), 0600u) << "the replaced file keeps its bits";
    EXPECT_TRUE(fs::is_empty(planter));
}

// A "bak" folder beside the comment file takes the backup only when it is the user's own:
// owned by the user and writable by nobody else. Another user's folder (even 0755: its owner
// reads and replaces what is put there) or one anybody may write is passed over for the file
// beside the comment file, whether the backup is a copy or, for a comment file too large to
// read, the old file itself moved aside.
TEST_F(BookSaveTest, TheBackupGoesOnlyIntoAFolderOfTheUsersOwn) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        mode_t mode;
        bool another_users;  // chowned to another user (root only)
        bool used;
    } cases[] = {
        {"another user's, open to all", 0777, true, false},
        {"another user's", 0755, true, false},
        {"the user's, open to all", 0777, false, false},
        {"the user's", 0700, false, true},
    };
    for (const auto& c : cases) {
        for (const bool moved : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (moved ? ", moved" : ", copied"));
            if (c.another_users && !root) continue;
            const std::string shared = make_temp_dir();
            ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
            new_book(0);
            line({"+7776FU"});
            ASSERT_EQ(book_comment_add(1, "first"), 0);
            ASSERT_EQ(book_save(shared + "X.QJ2"), 0);
            ASSERT_EQ(::chmod((shared + "X.CMT").c_str(), 0600), 0);
            if (moved) fs::resize_file(shared + "X.CMT", std::size_t{1} << 20);
            const std::string first = read_file(shared + "X.CMT");
            ASSERT_TRUE(files::make_directories(shared + "bak"));
            ASSERT_EQ(::chmod((shared + "bak").c_str(), c.mode), 0);
            if (c.another_users) {
                ASSERT_EQ(::chown((shared + "bak").c_str(), 65534, 65534), 0);
            }

            ASSERT_EQ(book_comment_add(1, "second"), 0);
            ASSERT_EQ(book_save(shared + "X.QJ2"), 0);
            const std::string kept = c.used ? shared + "bak/X.CMT.bak" : shared + "X.CMT.bak";
            EXPECT_EQ(read_file(kept), first);
            EXPECT_EQ(mode_of(kept), 0600u);
            if (!c.used) {
                EXPECT_TRUE(fs::is_empty(shared + "bak"));
            }
            book_close();
        }
    }
}

// What a reader finds in the folder: the node count of the book and its comment on node 1, or
// the refusal of the comments.
struct Reading {
    int nodes = -1;
    std::string comment;
    bool refused = false;
};

// Saves of a book and its comments, killed after each file the save puts in place, leave the
// old pair, the new pair, or a pair whose comment file the reader refuses with a message. A
// comment file written before the pairing (no digest line) still reads with its book.
TEST_F(BookSaveTest, AKilledSaveLeavesAPairOrSaysTheCommentsAreNotTheBooks) {
    const std::string dir = make_temp_dir();
    new_book(0);
    line({"+7776FU"});
    ASSERT_EQ(book_comment_add(1, "old"), 0);
    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    // The comment file as an older program wrote it, without the digest.
    std::string old_comments = read_file(dir + "b.CMT");
    const std::size_t digest_line = old_comments.find("\r\n") + 2;
    old_comments.erase(digest_line, old_comments.find("\r\n", digest_line) + 2 - digest_line);
    ASSERT_TRUE(write_file(dir + "b.CMT", old_comments));

    // Each moment of the next save, as files a killed program would leave.
    std::vector<std::map<std::string, std::string>> moments;
    const auto snapshot = [&] {
        moments.push_back(
            {{"b.QJ2", read_file(dir + "b.QJ2")}, {"b.CMT", read_file(dir + "b.CMT")}});
    };
    snapshot();
    files::set_write_observer([&](const std::string& path) {
        if (path == dir + "b.QJ2" || path == dir + "b.CMT") snapshot();
    });
    line({"+7776FU", "-3334FU"});
    book_comment_delete(1);
    ASSERT_EQ(book_comment_add(1, "new"), 0);
    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    files::set_write_observer(nullptr);
    ASSERT_EQ(moments.size(), 3u) << "before, after the comment file, after the book";
    book_close();

    std::vector<Reading> readings;
    for (const auto& files_then : moments) {
        const std::string at = make_temp_dir();
        for (const auto& [name, bytes] : files_then) ASSERT_TRUE(write_file(at + name, bytes));
        backend.clear();
        ASSERT_EQ(book_open_edit(at + "b.QJ2"), 0);
        Reading r;
        r.nodes = book_count_nodes();
        r.comment = book_comment_of(1);
        r.refused = messages() ==
                    std::vector<std::string>{"定跡コメントファイル'" + at + "b.CMT'" + not_paired};
        if (!r.refused) {
            EXPECT_TRUE(messages().empty());
        }
        readings.push_back(r);
        book_close();
    }
    EXPECT_EQ(readings[0].nodes, 1);
    EXPECT_EQ(readings[0].comment, "old\n") << "the old pair";
    EXPECT_EQ(readings[1].nodes, 1);
    EXPECT_TRUE(readings[1].refused) << "the old book with the new comments";
    EXPECT_EQ(readings[1].comment, "");
    EXPECT_EQ(readings[2].nodes, 2);
    EXPECT_EQ(readings[2].comment, "new\n") << "the new pair";
}

// A failure between the two writes (the book cannot take its place once the comment file
// has) puts the old comment file back: the old pair stays, and the book stays unsaved.
TEST_F(BookSaveTest, AFailureBetweenTheWritesLeavesTheOldPair) {
    const std::string dir = make_temp_dir();
    new_book(0);
    line({"+7776FU"});
    ASSERT_EQ(book_comment_add(1, "old"), 0);
    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    const std::string old_book = read_file(dir + "b.QJ2");
    const std::string old_comments = read_file(dir + "b.CMT");

    bool injected = false;
    files::set_write_observer([&](const std::string& path) {
        if (path != dir + "b.CMT" || injected) return;
        injected = true;
        // A folder now stands where the book is to go.
        fs::rename(dir + "b.QJ2", dir + "aside");
        fs::create_directory(dir + "b.QJ2");
    });
    book_comment_delete(1);
    ASSERT_EQ(book_comment_add(1, "new"), 0);
    backend.clear();
    EXPECT_EQ(book_save(dir + "b.QJ2"), -2);
    files::set_write_observer(nullptr);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("定跡ファイル保存エラー\n", 0), 0u) << messages()[0];
    EXPECT_NE(book_modified(), 0u);
    fs::remove(dir + "b.QJ2");
    fs::rename(dir + "aside", dir + "b.QJ2");
    EXPECT_EQ(read_file(dir + "b.QJ2"), old_book);
    EXPECT_EQ(read_file(dir + "b.CMT"), old_comments);
}

// A write-protected book or comment file is not replaced: the save says so and writes
// neither file.
TEST_F(BookSaveTest, AWriteProtectedFileOfThePairStopsTheSave) {
    const std::string dir = make_temp_dir();
    new_book(0);
    line({"+7776FU"});
    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    for (const char* name : {"b.QJ2", "b.CMT"}) {
        SCOPED_TRACE(name);
        const std::string book = read_file(dir + "b.QJ2"), comments = read_file(dir + "b.CMT");
        ASSERT_EQ(::chmod((dir + name).c_str(), 0444), 0);
        ASSERT_EQ(book_comment_add(1, name), 0);
        backend.clear();
        EXPECT_EQ(book_save(dir + "b.QJ2"), -2);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_NE(messages()[0].find("書き込みが禁止されたファイルです。"), std::string::npos)
            << messages()[0];
        EXPECT_EQ(read_file(dir + "b.QJ2"), book);
        EXPECT_EQ(read_file(dir + "b.CMT"), comments);
        ASSERT_EQ(::chmod((dir + name).c_str(), 0644), 0);
    }
}

// The comment file's size limit follows the book it belongs to, not the largest book the
// settings allow: a 1 MiB comment file beside a book of two positions is refused, and no
// book, however large, takes a comment file beyond the ceiling.
TEST_F(BookSaveTest, TheCommentFileLimitFollowsTheBook) {
    EXPECT_EQ(book_comment_file_limit(16000000), book_comment_file_ceiling);
    EXPECT_LT(book_comment_file_limit(2), std::size_t{1} << 20);
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "b.QJ2", image({node_of({{77, 76, 1, book_good}}), node_of({})})));
    ASSERT_TRUE(write_file(dir + "b.CMT", "$1\r\n*kept\r\n"));
    fs::resize_file(dir + "b.CMT", std::size_t{1} << 20);
    backend.clear();
    ASSERT_EQ(book_open_edit(dir + "b.QJ2"), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"定跡コメントファイル'" + dir +
                                                   "b.CMT'は大きすぎるため、読み込めません。"});
    EXPECT_EQ(book_comment_of(1), "");
}

}  // namespace
}  // namespace quendo::test
