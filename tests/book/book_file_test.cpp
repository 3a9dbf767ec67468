// The book file: its header and node layout, byte-exact round trips, the checks that refuse
// broken files, atomic saving, and books of no nodes, too many nodes, cycles and long chains.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixture.h"

namespace quendo::test {
namespace {

// Reads four bytes with the lowest first, so 01 00 00 02 gives 0x02000001. The cast to an unsigned
// byte keeps values from 0x80 up from being sign-extended over the higher bytes. The caller must
// make sure that at + 3 lies within the string.
std::uint32_t u32_at(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + k]);
    return v;
}

// Unlike the engine tests' fixture this one creates no book; each test makes one with new_book()
// or reads one from a file.
class BookFileTest : public BookTest {};

TEST_F(BookFileTest, HeaderAndNodeLayout) {
    new_book(0);
    book_node* n1 = line({"+7776FU", "-3334FU"});
    ASSERT_NE(n1, nullptr);
    book_set_mark(book_root(), 0, book_dubious);
    book_root()->klass = 7;
    book_root()->eval = 3;
    book_root()->flags = book_flag_file9;
    const std::string path = make_temp_dir() + "layout.QJ2";
    ASSERT_EQ(book_save(path), 0);
    const std::string b = read_file(path);
    // A header of 512 bytes, then 100 bytes for each node. The root counts too, so two moves make
    // three records.
    ASSERT_EQ(b.size(), 512u + 3 * 100);
    // The explicit length keeps the zero padding in the expected text, which would otherwise end
    // at the first zero byte.
    EXPECT_EQ(b.substr(0, 8), std::string("QJSK\0\0\0\0", 8));
    EXPECT_EQ(b.substr(8, 8), std::string("3.00\0\0\0\0", 8));
    // At 16 stands the node count, at 20 the handicap and at 24 the flag for scrambled records.
    // The path the book was saved under follows from 36.
    EXPECT_EQ(u32_at(b, 16), 3u);
    EXPECT_EQ(u32_at(b, 20), 0u);
    EXPECT_EQ(u32_at(b, 24), 1u);
    EXPECT_EQ(b.substr(28, 8), std::string("V7.00\0\0\0", 8));
    EXPECT_EQ(b.substr(36, path.size()), path);
    EXPECT_EQ(b[36 + path.size()], '\0');

    std::string records = b.substr(512);
    EXPECT_NE(static_cast<std::uint8_t>(records[0]), 77) << "the records are scrambled";
    // Scrambling is its own inverse: a second pass over the saved records gives the plain bytes.
    book_scramble(reinterpret_cast<std::uint8_t*>(records.data()), 3);
    EXPECT_EQ(static_cast<std::uint8_t>(records[0]), 77);
    EXPECT_EQ(static_cast<std::uint8_t>(records[1]), 76);
    // A record holds 16 two-byte moves, then 16 four-byte links from offset 32, then class,
    // evaluation and flags from 96. A link has the child's index in its low bytes and the mark in
    // its top byte.
    EXPECT_EQ(u32_at(records, 32), 1u | book_dubious << 24);
    EXPECT_EQ(static_cast<std::uint8_t>(records[96]), 7);
    EXPECT_EQ(static_cast<std::uint8_t>(records[97]), 3);
    EXPECT_EQ(static_cast<std::uint8_t>(records[98]), book_flag_file9);
    EXPECT_EQ(static_cast<std::uint8_t>(records[99]), 0);
    // Node 1: entry 0 is the reply, linked to node 2.
    EXPECT_EQ(static_cast<std::uint8_t>(records[100]), 33);
    EXPECT_EQ(static_cast<std::uint8_t>(records[101]), 34);
    EXPECT_EQ(u32_at(records, 132), 2u);
    // Node 2: in use without moves.
    EXPECT_EQ(static_cast<std::uint8_t>(records[200]), 0);
    // This marker tells a node that is reached but has no moves yet from an unused slot, whose
    // first entry is all zero.
    EXPECT_EQ(static_cast<std::uint8_t>(records[201]), book_to_in_use);
}

TEST_F(BookFileTest, SaveLoadSaveIsByteIdenticalFromPlainAndScrambled) {
    // A plain file as another tool might write it: three nodes, a drop-free line.
    const std::vector<book_node> nodes = {
        node_of({{77, 76, 1, book_good}, {27, 26, 2, book_bad}}, 1, 18),
        node_of({}, 3, 4, 1),
        node_of({}, 0, 0, 2),
    };
    const std::string dir = make_temp_dir();
    const std::string plain = image(nodes);
    ASSERT_TRUE(write_file(dir + "plain.QJ2", plain));
    ASSERT_EQ(book_open_edit(dir + "plain.QJ2"), 0);
    ASSERT_EQ(book_save(dir + "a.QJ2"), 0);
    book_close();
    ASSERT_EQ(book_open_edit(dir + "a.QJ2"), 0);
    const std::string first = read_file(dir + "a.QJ2");
    // Saved under the same name on purpose: the header contains the path, so another name would
    // change the bytes.
    ASSERT_EQ(book_save(dir + "a.QJ2"), 0);
    EXPECT_EQ(read_file(dir + "a.QJ2"), first);
    // The plain records read back exactly, only the flag differs.
    std::string records = first.substr(512);
    // The records are compared without the header, since that differs in at least the flag: 0 in
    // the plain file and 1 in the saved one.
    book_scramble(reinterpret_cast<std::uint8_t*>(records.data()), nodes.size());
    EXPECT_EQ(records, plain.substr(512));
    EXPECT_EQ(u32_at(plain, 24), 0u);
    EXPECT_EQ(u32_at(first, 24), 1u);
}

// One way to spoil a good file. The function is a plain pointer, so the lambdas in the table must
// not capture anything.
struct bad_file_case {
    const char* name;
    void (*spoil)(std::string& bytes);
};

// The counterpart of u32_at, lowest byte first. It overwrites four bytes in place and does not
// lengthen the string.
void set_u32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
}

TEST_F(BookFileTest, BrokenFilesAreRefusedAndTheHeldBookStays) {
    const std::vector<book_node> nodes = {node_of({{77, 76, 1, book_good}}), node_of({})};
    // image() writes plain records with the scramble flag 0, so the cases can change single fields
    // at known offsets from 512.
    const std::string good = image(nodes);
    // Most cases sit just past a limit or at its edge. With two nodes the highest child index is
    // 1, so 2 is refused. Cutting off a single byte is enough to make the records too short.
    // Offset 512 + 32 is the first link of the root, and 512 + 96 its class.
    const bad_file_case cases[] = {
        {"short header", [](std::string& b) { b.resize(100); }},
        {"truncated records", [](std::string& b) { b.resize(b.size() - 1); }},
        {"node count -1", [](std::string& b) { set_u32(b, 16, 0xFFFFFFFFu); }},
        {"node count 2^31-1", [](std::string& b) { set_u32(b, 16, 0x7FFFFFFFu); }},
        {"child index at the count", [](std::string& b) { set_u32(b, 512 + 32, 2); }},
        {"handicap 200", [](std::string& b) { set_u32(b, 20, 200); }},
        {"mark 4", [](std::string& b) { set_u32(b, 512 + 32, 1u | 4u << 24); }},
        {"class 50", [](std::string& b) { b[512 + 96] = 50; }},
        {"evaluation 9", [](std::string& b) { b[512 + 97] = 9; }},
        {"to byte 5", [](std::string& b) { b[512 + 1] = 5; }},
        {"target off the board", [](std::string& b) { b[512 + 1] = static_cast<char>(0x80 | 70); }},
        {"no source", [](std::string& b) { b[512] = 0; }},
        {"source 105", [](std::string& b) { b[512] = 105; }},
    };
    const std::string dir = make_temp_dir();
    // A book held before: its two registered moves must survive every refusal.
    new_book(0);
    line({"+7776FU", "-3334FU"});
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so one fault cannot hide another.
        std::string bytes = good;
        c.spoil(bytes);
        const std::string path = dir + "bad.QJ2";
        ASSERT_TRUE(write_file(path, bytes));
        // Clears earlier messages, as the comparison below expects exactly one.
        backend.clear();
        EXPECT_EQ(book_read(book_for_edit, path), -1) << c.name;
        EXPECT_EQ(messages(), std::vector<std::string>{"定跡ファイル'" + path + "'が読めません。"})
            << c.name;
        // The held book has two moves and the spoiled file has one, so a partly loaded file would
        // show in the count.
        EXPECT_EQ(book_count_nodes(), 2) << c.name;
        EXPECT_EQ(book_read(book_for_play_silent, path), -1) << c.name;
        // Reading for play puts a question to the user when the file is broken, and the answer no
        // turns the result into -2. A missing file, tested below, gives a message and -1.
        backend.script_answers({platform::Answer::no});
        EXPECT_EQ(book_read(book_for_play, path), -2) << c.name;
    }
    backend.clear();
    EXPECT_EQ(book_read(book_for_play, dir + "missing.QJ2"), -1);
    EXPECT_EQ(messages(), std::vector<std::string>{"定跡ファイル'" + dir +
                                                   "missing.QJ2'が読めませんので、定跡を使用し"
                                                   "ないで、実行します。"});
}

TEST_F(BookFileTest, FailedSaveReturnsMinus2AndKeepsTheBookModified) {
    new_book(0);
    line({"+7776FU"});
    ASSERT_NE(book_modified(), 0u);
    backend.clear();
    const std::string missing = make_temp_dir() + "no/such/folder/x.QJ2";
    EXPECT_EQ(book_save(missing), -2);
    ASSERT_EQ(messages().size(), 1u);
    // The message says why: here the folder is missing.
    EXPECT_EQ(messages()[0].rfind("定跡ファイル保存エラー\nファイル(" + missing +
                                      ")が書けません。保存先のフォルダがありません。",
                                  0),
              0u)
        << messages()[0];
    EXPECT_NE(book_modified(), 0u);

    // The comment file cannot be written (a folder stands in its place).
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(files::make_directories(dir + "b.CMT"));
    backend.clear();
    EXPECT_EQ(book_save(dir + "b.QJ2"), -2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(
                  "定跡コメントファイルの保存に失敗しました(" + dir + "b.CMT)。\nファイル(", 0),
              0u)
        << messages()[0];
    EXPECT_NE(book_modified(), 0u);
    EXPECT_FALSE(files::exists(dir + "b.QJ2")) << "no book is written without its comments";

    // The same book saves under a name that is free, and this success is what clears the modified
    // state.
    EXPECT_EQ(book_save(dir + "c.QJ2"), 0);
    EXPECT_EQ(book_modified(), 0u);
}

// Every book the reader accepts saves as a file it reads back to the same graph, also when
// the last slots are linked but unused: a child without entries, or a link left in a deleted
// entry. Trimming such a slot would leave a link past the node count, which the reader refuses.
TEST_F(BookFileTest, LinkedUnusedSlotsAtTheEndSurviveTheSave) {
    book_node bare_child;  // entry 0 empty: an unused slot that is still linked
    book_node deleted = node_of({{77, 76, 3, book_good}});
    // The link to node 3 stays in place while its move is marked deleted, so the last slot is
    // referred to from a deleted entry alone.
    deleted.moves[0].to = book_to_deleted;
    const struct {
        const char* name;
        std::vector<book_node> nodes;
    } cases[] = {
        {"child without entries", {node_of({{77, 76, 1, book_good}}), bare_child}},
        {"link in a deleted entry",
         {node_of({{77, 76, 1, book_good}, {27, 26, 2, book_good}}), node_of({}), deleted,
          bare_child}},
        {"chain of unused slots",
         {node_of({{77, 76, 1, book_good}}),
          [] {
              book_node n;
              // Entry 5 has a link but no move, and entry 0 is empty, so node 1 looks unused
              // although it is linked and itself links to node 2.
              n.links[5] = book_make_link(2, book_good);
              return n;
          }(),
          bare_child}},
    };
    const std::string dir = make_temp_dir();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file(dir + "in.QJ2", image(c.nodes)));
        ASSERT_EQ(book_read(book_for_play_silent, dir + "in.QJ2"), 0);
        ASSERT_EQ(book_save(dir + "out.QJ2"), 0);
        book_release_play();
        ASSERT_EQ(book_read(book_for_play_silent, dir + "out.QJ2"), 0);
        // An equal count means that no slot at the end was trimmed.
        ASSERT_EQ(book_slot_count(), static_cast<int>(c.nodes.size()));
        for (std::size_t i = 0; i < c.nodes.size(); ++i) {
            const book_node& got = book_store.nodes[i];
            // The raw arrays are compared, so links in empty or deleted entries must come back
            // unchanged too.
            EXPECT_EQ(std::memcmp(got.links, c.nodes[i].links, sizeof got.links), 0) << i;
            EXPECT_EQ(std::memcmp(got.moves, c.nodes[i].moves, sizeof got.moves), 0) << i;
        }
        book_release_play();
    }
}

// A save killed before its renames leaves its temporaries beside the book; the next save
// removes them, and leaves a file of the user's that only looks like one.
TEST_F(BookFileTest, TheNextSaveClearsTheTemporaryOfAKilledSave) {
    const std::string dir = make_temp_dir();
    ASSERT_TRUE(write_file(dir + "b.QJ2.tmpK1ll3d", "the user's own"));
    new_book(0);
    line({"+7776FU"});
    // The killed save is played by a child process, which prepares both files but never puts them
    // in place.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::PendingWrite book_file, comment_file;
        const bool ok = book_file.prepare(dir + "b.QJ2", "half a book") &&
                        comment_file.prepare(dir + "b.CMT", "half the comments");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<files::FolderEntry> entries;
    ASSERT_TRUE(files::list_folder(dir, entries));
    ASSERT_EQ(entries.size(), 3u) << "two temporaries beside the user's file";

    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    ASSERT_TRUE(files::list_folder(dir, entries));
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    // Sorted because the order in which a folder lists its files is not relied on.
    std::sort(names.begin(), names.end());
    // Both leftovers are gone, and the look-alike made at the start is still there.
    EXPECT_EQ(names, (std::vector<std::string>{"b.CMT", "b.QJ2", "b.QJ2.tmpK1ll3d"}));
}

// Only what the header declares is read: a file with a huge tail (a sparse file, no disk
// space) opens at once; a comment file larger than any this book could have is refused with a
// message instead of being read whole, and the save keeps it as the backup.
TEST_F(BookFileTest, SizesAreCheckedBeforeAFileIsReadWhole) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir();
    const std::vector<book_node> nodes = {node_of({{77, 76, 1, book_good}}), node_of({})};
    ASSERT_TRUE(write_file(dir + "tail.QJ2", image(nodes)));
    // Grows the file to 4 GiB. The wide type is needed because 4 << 30 does not fit an int. The
    // header still declares two nodes, so 512 + 200 = 712 bytes are all that matter.
    fs::resize_file(dir + "tail.QJ2", std::uintmax_t{4} << 30);
    EXPECT_EQ(book_read(book_for_play_silent, dir + "tail.QJ2"), 0);
    EXPECT_EQ(book_count_nodes(), 1);
    book_release_play();

    ASSERT_TRUE(write_file(dir + "b.QJ2", image(nodes)));
    ASSERT_TRUE(write_file(dir + "b.CMT", "# comments\r\n"));
    // One byte over the limit for the largest book allowed, so this is the smallest size to be
    // refused.
    const std::uintmax_t huge = book_comment_file_limit(book_max_positions) + 1;
    fs::resize_file(dir + "b.CMT", huge);
    backend.clear();
    // Opening succeeds without the comments; the refusal costs a message and not the book.
    ASSERT_EQ(book_open_edit(dir + "b.QJ2"), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"定跡コメントファイル'" + dir +
                                                   "b.CMT'は大きすぎるため、読み込めません。"});
    EXPECT_EQ(book_count_nodes(), 1);
    ASSERT_EQ(book_save(dir + "b.QJ2"), 0);
    // The save writes a new comment file, and the refused one survives at its full size under the
    // backup name.
    EXPECT_EQ(fs::file_size(dir + "b.CMT.bak"), huge);
    fs::remove_all(dir);
}

TEST_F(BookFileTest, EmptyBookIsSavedWithoutNodesAndPlaysWithFullSlots) {
    new_book(3);
    EXPECT_EQ(book_modified(), 0u);
    const std::string path = make_temp_dir() + "empty.QJ2";
    ASSERT_EQ(book_save(path), 0);
    // The header alone: a book that never had a move is saved without even a root record.
    EXPECT_EQ(read_file(path).size(), 512u);
    book_close();
    // Set to another value first, so that the 3 found after reading must come from the file.
    teai = 0;
    ASSERT_EQ(book_read(book_for_play_silent, path), 0);
    EXPECT_EQ(teai, 3);
    // Even with no records in the file, the book gets its slots and a root for the engine to stand
    // on.
    EXPECT_EQ(book_slot_count(), 2000);
    EXPECT_EQ(book_engine_node, book_root());
    book_store.ref_count = 1;
    setup_new_game(3);
    move_pair move;
    // The result is 1, an ordinary lack of a move, and not an error.
    EXPECT_EQ(book_computer(gote, 0, move, 0), 1);
}

TEST_F(BookFileTest, BookOverTheLimitOpensOnlyForPlay) {
    new_book(0);
    // Five moves and the root make six slots, which is the size the refusal message names.
    line({"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU"});
    const std::string path = make_temp_dir() + "big.QJ2";
    ASSERT_EQ(book_save(path), 0);
    book_close();
    book_max_positions = 3;
    backend.clear();
    EXPECT_EQ(book_open_edit(path), -4);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "定跡サイズオーバです(6手)。定跡最大登録の設定を大きくして下さい。"});
    EXPECT_EQ(book_open_ref(path), -4);
    // The refused opening must not leave a reference behind.
    EXPECT_EQ(book_store.ref_count, 0);
    EXPECT_EQ(book_read(book_for_play_silent, path), 0);
    // Reading for play ignores the limit of 3 and keeps every node.
    EXPECT_EQ(book_slot_count(), 6);
    EXPECT_EQ(book_count_nodes(), 5);
}

TEST_F(BookFileTest, DeletingInTheMiddleKeepsTheFileSizeAndAtTheEndShrinksIt) {
    new_book(0);
    line({"+7776FU", "-3334FU"});  // nodes 1, 2
    line({"+2726FU", "-8384FU"});  // nodes 3, 4
    const std::string dir = make_temp_dir();
    ASSERT_EQ(book_save(dir + "all.QJ2"), 0);
    EXPECT_EQ(read_file(dir + "all.QJ2").size(), 512u + 5 * 100);
    // Nodes 3 and 4 keep their indexes because the root's link refers to them by number. The freed
    // slots 1 and 2 are therefore written as well, and the file still has five records.
    book_del_cmd(book_root(), 0);  // the first line: nodes 1 and 2
    EXPECT_EQ(book_count_nodes(), 2);
    ASSERT_EQ(book_save(dir + "middle.QJ2"), 0);
    EXPECT_EQ(read_file(dir + "middle.QJ2").size(), 512u + 5 * 100);
    // The second line is still entry 1, since deleting entry 0 did not move the entries after it.
    book_del_cmd(book_root(), 1);  // the second line, at the end
    EXPECT_EQ(book_count_nodes(), 0);
    ASSERT_EQ(book_save(dir + "end.QJ2"), 0);
    // Now nothing links past the root, so the free slots at the end are dropped. The root's record
    // stays, unlike in a book that never had a move.
    EXPECT_EQ(read_file(dir + "end.QJ2").size(), 512u + 100);
}

// The rook goes out and back forever: node k + 1 follows node k, 200,000 times over.
std::vector<book_node> rook_chain(int length) {
    // After these four moves both rooks are home again, so the board repeats every four nodes
    // while the chain keeps growing.
    const int moves[4][2] = {{28, 58}, {82, 52}, {58, 28}, {52, 82}};
    std::vector<book_node> nodes(static_cast<std::size_t>(length));
    for (int k = 0; k < length; ++k) {
        book_node& n = nodes[static_cast<std::size_t>(k)];
        if (k + 1 < length) {
            n.moves[0] = {static_cast<std::uint8_t>(moves[k % 4][0]),
                          static_cast<std::uint8_t>(moves[k % 4][1])};
            n.links[0] = book_make_link(k + 1, book_good);
        } else {
            // The last node has no move to follow and is marked as in use, so that it does not
            // count as an empty slot.
            n.moves[0].to = book_to_in_use;
        }
    }
    return nodes;
}

TEST_F(BookFileTest, LongChainLoadsAndEveryWalkEnds) {
    const std::string path = make_temp_dir() + "chain.QJ2";
    // At this depth a walk that called itself once for each node would need up to 200,000 nested
    // calls, which could exhaust the stack.
    ASSERT_TRUE(write_file(path, image(rook_chain(200000))));
    ASSERT_EQ(book_read(book_for_play_silent, path), 0);
    book_store.ref_count = 1;
    position_after({"+7776FU"});
    // No pawn moves anywhere in the chain, so this position cannot be found and the search has to
    // give up by itself.
    EXPECT_EQ(book_search_engine(1), nullptr);
    position_after({"+2858HI", "-8252HI"});
    EXPECT_EQ(book_index_of(book_search_engine(0)), 2);
    EXPECT_EQ(book_inherit_eval(book_node_at(199999)), 0);
    book_set_edge_flags(book_root(), 1, 0);
    // Setting the flag at the root must carry it down to the very last node.
    EXPECT_EQ(book_node_at(199999)->flags, book_flag_file1);
    // The root is not counted, which leaves 199,999.
    EXPECT_EQ(book_count_nodes(), 199999);
}

TEST_F(BookFileTest, CycleLoadsAndSearchesEnd) {
    // 7776FU, 3334FU, then the rooks out and back: the sixth move returns to node 2.
    std::vector<book_node> nodes = {
        node_of({{77, 76, 1, 0}}), node_of({{33, 34, 2, 0}}), node_of({{28, 58, 3, 0}}),
        node_of({{82, 52, 4, 0}}), node_of({{58, 28, 5, 0}}), node_of({{52, 82, 2, 0}}),
    };
    const std::string path = make_temp_dir() + "cycle.QJ2";
    ASSERT_TRUE(write_file(path, image(nodes)));
    ASSERT_EQ(book_read(book_for_play_silent, path), 0);
    book_store.ref_count = 1;
    position_after({"+7776FU", "-3334FU", "+2858HI", "-8252HI", "+5828HI"});
    // Five moves lead along nodes 1 to 5, and the search stops there before the link back to node
    // 2.
    EXPECT_EQ(book_index_of(book_search_engine(0)), 5);
    position_after({"+2726FU"});
    // A position the book lacks is the hard case, since no hit ends the search early and the loop
    // has to be noticed.
    EXPECT_EQ(book_search_engine(1), nullptr);
    // Node 3 lies inside the loop and no node on it has an evaluation, so the search for one to
    // inherit must end with 0.
    EXPECT_EQ(book_inherit_eval(book_node_at(3)), 0);
}

}  // namespace
}  // namespace quendo::test
