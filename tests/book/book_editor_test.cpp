// Book editing, reference mode, the book window's lines and adding records and books.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "book/book_add.h"
#include "book/book_editor.h"
#include "book/book_search.h"
#include "book_fixture.h"
#include "play/apply_move.h"
#include "position/repetition.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"

namespace quendo::test {
namespace {

// Fixture for tests that drive the editor through its globals: the mode, the busy state, the
// book's path and the user-interface hooks. A test makes or opens a book, walks it with step and
// back, and leaves or finishes editing before it opens another or uses reference mode. Files go
// into a temporary folder made anew for each test.
class BookEditorTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        // With empty hooks no path is ever supplied, so a test that saves a new book must set
        // ask_book_path itself.
        book_ui = book_ui_hooks{};
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        book_edit_path.clear();
        folder = make_temp_dir();
    }
    void TearDown() override {
        app_mode = shell_mode::normal;
        // The tests' hooks capture local variables by reference, so they must be gone before
        // anything can call them after the test body has ended.
        book_ui = book_ui_hooks{};
        BookTest::TearDown();
    }
    // Starts editing a new even-game book.
    void edit_new() { ASSERT_EQ(book_new_command(0), 0); }
    // Returns 0 both when the move is registered as new and when it is already in the book and is
    // just followed.
    int step(const std::string& csa) { return book_edit_move(move_of(csa), 0); }
    // A take-back travels through the same entry as a move, with its code placed above the low
    // eight bits.
    int back() { return book_edit_move(take_back_one << 8, 0); }
    // A KIF file of the moves (UTF-8 comment lines allowed after a move as "*...").
    std::string kif_file(const std::string& name, const std::string& moves) {
        // The header makes the record an even game; a test that needs another handicap writes its
        // file itself. The check is an EXPECT because ASSERT macros cannot be used in a function
        // that returns a value.
        const std::string path = folder + name;
        EXPECT_TRUE(write_file(
            path, codec::to_cp932("手合割：平手\n手数----指手---------消費時間--\n" + moves)));
        return path;
    }
    std::string folder;
};

TEST_F(BookEditorTest, MovesRegisterOrFollowAndTakeBackWalksToTheParent) {
    edit_new();
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    EXPECT_EQ(record_name, "(定跡)");
    EXPECT_EQ(back(), -1) << "node 0 has no parent";
    ASSERT_EQ(step("+7776FU"), 0);
    // Kept to show that the take-back returns to this same node object, even though another node
    // has been added since.
    book_node* after = book_editor_node;
    ASSERT_EQ(step("-3334FU"), 0);
    EXPECT_EQ(cur_move_no, 2);
    // The start position is not counted, so two moves give two nodes.
    EXPECT_EQ(book_count_nodes(), 2);
    EXPECT_EQ(book_edit_child_count(1), 1);
    ASSERT_EQ(back(), 0);
    EXPECT_EQ(book_editor_node, after);
    EXPECT_EQ(cur_move_no, 1);
    // The book is already modified by the first two moves, so the test compares the mark before
    // and after instead of expecting zero.
    const unsigned modified = book_modified();
    ASSERT_EQ(step("-3334FU"), 0) << "the same move again";
    EXPECT_EQ(book_count_nodes(), 2);
    EXPECT_EQ(book_modified(), modified) << "following changes nothing";
    // While the engine searches, the editor refuses to move, even for a take-back that is
    // otherwise possible.
    busy_state = busy_kind::searching;
    EXPECT_EQ(back(), -1);
    busy_state = busy_kind::idle;
    book_edit_go_to_move(0);
    EXPECT_EQ(book_editor_node, book_root());
    // Going to the end follows the registered moves down from the root, so the position after both
    // moves comes back without new nodes.
    book_edit_go_end();
    EXPECT_EQ(cur_move_no, 2);
}

// Both rooks out and back: the start position again after four moves made in editing. The
// game's key records must hold them, or a game continued from here counts the repetition
// wrong.
TEST_F(BookEditorTest, EditingMovesStoreTheGamesPositionKeys) {
    edit_new();
    // Cleared after the book is made, so whatever the table holds later was stored by the four
    // steps.
    move_hash_table.clear();
    for (const char* m : {"+2838HI", "-8272HI", "+3828HI", "-7282HI"}) ASSERT_EQ(step(m), 0) << m;
    ASSERT_EQ(cur_move_no, 4);
    // Keys are stored by move number: moves 1 to 4 fill slots 1 to 4, and slot 0 exists but stays
    // blank.
    ASSERT_EQ(move_hash_table.size(), 5u);
    EXPECT_EQ(count_hash_repeats(teban), 1) << "move 4; move 0 was never stored";
    // After move 2 both rooks are out, after move 4 both are home. Different keys show that each
    // slot holds its own position and not one value repeated.
    EXPECT_NE(move_hash_table[2].stored, move_hash_table[4].stored);
}

TEST_F(BookEditorTest, BookCommentsReplaceTheRecordCommentOfTheirMove) {
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    ASSERT_EQ(book_comment_add_current("角道を開ける"), 0);
    ASSERT_EQ(back(), 0);
    // The step now follows an existing node, and this is what copies the node's comment into the
    // game record for move 1.
    ASSERT_EQ(step("+7776FU"), 0);
    ASSERT_NE(kifu_comment_at(1), nullptr);
    EXPECT_EQ(*kifu_comment_at(1), "角道を開ける\n");
}

TEST_F(BookEditorTest, UnsavedBookAsksAndCancelKeepsEditing) {
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    backend.script_answers({platform::Answer::cancel});
    EXPECT_FALSE(book_edit_finish());
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    // A book that has never been saved gets this question; one opened from a file gets the
    // overwrite question checked at the end.
    EXPECT_EQ(messages().back(), "定跡を保存しますか？");
    // Yes on a new book asks for a path; no path keeps editing.
    backend.script_answers({platform::Answer::yes});
    EXPECT_FALSE(book_edit_finish());
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    const std::string path = folder + "new.QJ2";
    book_ui.ask_book_path = [&] { return path; };
    backend.script_answers({platform::Answer::yes});
    EXPECT_TRUE(book_edit_finish());
    EXPECT_EQ(app_mode, shell_mode::normal);
    EXPECT_TRUE(files::exists(path));
    // Opened again, No discards a change.
    ASSERT_EQ(book_open_file_command(path), 0);
    EXPECT_EQ(book_count_nodes(), 1);
    // This second node exists in memory only. After the answer No the file must still give one
    // node.
    ASSERT_EQ(step("+2726FU"), 0);
    backend.script_answers({platform::Answer::no});
    EXPECT_TRUE(book_edit_finish());
    ASSERT_EQ(book_open_file_command(path), 0);
    EXPECT_EQ(book_count_nodes(), 1);
    EXPECT_EQ(messages().back(), "定跡を上書き保存しますか？");
}

// The editor's save as onto something that is no regular file (a FIFO here, a device alike)
// says why, keeps the book unsaved under its old name and leaves the FIFO what it was.
TEST_F(BookEditorTest, SavingOverASpecialFileIsRefusedAndSaysWhy) {
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    const std::string fifo = folder + "fifo.QJ2";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Drops earlier messages, so the size check below proves that the refusal gives exactly one.
    backend.clear();
    EXPECT_FALSE(book_edit_save_as(fifo));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "定跡ファイル保存エラー\nファイル(" + fifo +
                                 ")に保存できません。通常のファイルではありません。");
    // A failed save must not take over the new path, or the next plain save would aim at the FIFO
    // again.
    EXPECT_EQ(book_edit_path, book_new_name);
    EXPECT_NE(book_modified(), 0u);
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(BookEditorTest, PositionSearchRestoresTheRecordWithoutTheClipboard) {
    // The standard book holds 7六歩 3四歩.
    const std::string book = folder + "std.QJ2";
    // Slot 0 serves the even game. The path is entered before the file exists; the save below
    // creates it, and the search then opens the book from this slot without being given a name.
    book_file_table[0] = book;
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    ASSERT_EQ(step("-3334FU"), 0);
    book_ui.ask_book_path = [&] { return book; };
    ASSERT_TRUE(book_edit_save());
    book_edit_leave();

    backend.set_clipboard("untouched");
    struct search_case {
        std::vector<std::string> moves;
        int back_to;  // the current move before the search
        bool found;
    };
    // Both records go one move past the current one. In the first case the position after two
    // moves is in the book; in the second it is not, and the third move must survive the failed
    // search.
    for (const search_case& c :
         std::vector<search_case>{{{"+7776FU", "-3334FU", "+2726FU"}, 2, true},
                                  {{"+2726FU", "-8384FU", "+2625FU"}, 2, false}}) {
        SCOPED_TRACE(c.moves[0]);
        position_after(c.moves);
        kifu_modosu_to(c.back_to);
        // Emptied so that the keys checked after a hit can come only from the replay of the book's
        // path.
        move_hash_table.clear();
        record_name = "名前";
        record_file_name = "game.kif";
        record_file_path = folder + "game.kif";
        // The whole record as text, including the move after the current one, to be compared after
        // a search that finds nothing.
        const std::string before = kifu_kif_text("x");
        EXPECT_EQ(book_search_command(false, 0), c.found);
        EXPECT_EQ(backend.clipboard_text(), "untouched");
        if (c.found) {
            EXPECT_EQ(app_mode, shell_mode::book_editing);
            // The path to the node is replayed as game moves, keys included.
            ASSERT_GT(move_hash_table.size(), 2u);
            // Computes the key of the position on the board from scratch, to compare with the one
            // the replay stored for move 2.
            compute_hash();
            EXPECT_EQ(move_hash_table[2].stored, zobrist_key.stored);
            EXPECT_EQ(book_editor_node, book_child(book_child(book_root(), 0), 0));
            // Back to normal mode, since the next case sets up an ordinary game again.
            book_edit_leave();
            continue;
        }
        EXPECT_EQ(app_mode, shell_mode::normal);
        EXPECT_EQ(messages().back(), "検出できませんでした。");
        EXPECT_EQ(kifu_kif_text("x"), before);
        EXPECT_EQ(cur_move_no, c.back_to);
        EXPECT_EQ(record_name, "名前");
        EXPECT_EQ(record_file_name, "game.kif");
    }
}

TEST_F(BookEditorTest, ReferenceModeFollowsMovesAndLosesTheBookOffIt) {
    const std::string book = folder + "ref.QJ2";
    book_file_table[0] = book;
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    ASSERT_EQ(book_comment_add_current("定跡の一手"), 0);
    book_ui.ask_book_path = [&] { return book; };
    ASSERT_TRUE(book_edit_save());
    book_edit_leave();

    position_after({});
    ASSERT_EQ(book_ref_start(), 0);
    EXPECT_EQ(book_editor_node, book_root());
    // The order is that of a game: the move is encoded while its piece is still on the starting
    // square, then played on the board, and then reported to reference mode.
    const int m = move_of("+7776FU");
    ASSERT_EQ(play("+7776FU"), 0);
    EXPECT_EQ(book_ref_move(m), 0);
    EXPECT_EQ(book_ref_comment_text(), "（定跡コメント）\n定跡の一手\n");
    const int g = move_of("-3334FU");
    ASSERT_EQ(play("-3334FU"), 0);
    // The book ends after +7776FU, so this reply leaves it: the node is dropped and the window
    // shows none.
    EXPECT_EQ(book_ref_move(g), -1);
    EXPECT_FALSE(book_window_lines().has_node);
    EXPECT_EQ(book_ref_move(take_back_one << 8), -1) << "no node: a take-back waits";
    kifu_modosu_to(1);
    // Once the game itself is back at move 1, a sync finds the node for the position again. This
    // is how the book is regained after leaving it.
    EXPECT_EQ(book_ref_sync(), 0);
    EXPECT_NE(book_editor_node, nullptr);
    EXPECT_EQ(book_ref_end(), 0);
    EXPECT_EQ(book_reference_mode, 0);
    // Reference mode had loaded the book itself, so ending it empties the store as well.
    EXPECT_TRUE(book_store.nodes.empty());
}

TEST_F(BookEditorTest, WindowRowsMarksPopupAndEvaluations) {
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    ASSERT_EQ(back(), 0);
    ASSERT_EQ(step("+2726FU"), 0);
    ASSERT_EQ(back(), 0);
    // A snapshot taken at the root. It does not follow later changes, which is why the checks
    // further down call book_window_lines again, while the bookmark text is still read from this
    // copy.
    book_window_model m = book_window_lines();
    ASSERT_EQ(m.rows.size(), 16u);
    EXPECT_TRUE(m.rows[0].live);
    EXPECT_EQ(m.rows[0].mark, "[好手]");
    // The window has sixteen rows whatever the number of moves. Rows count from 1 on screen, so
    // index 2 is row 3, the first one free after two moves.
    EXPECT_EQ(m.rows[2].text, " 3:登録なし            ");
    EXPECT_EQ(m.eval_text, "形勢:1 互角") << "a new book's start";
    ASSERT_EQ(step("+7776FU"), 0);
    // The node has no evaluation of its own, so it shows its parent's in parentheses.
    EXPECT_EQ(book_window_lines().eval_text, "形勢:(1 互角)") << "inherited";
    ASSERT_EQ(back(), 0);
    EXPECT_EQ(m.bookmark_text, "しおり:(未登録)");
    // A registered move starts as 好手. Four changes bring the mark round to 好手 again, and the fifth
    // shows that 悪手 comes right after it.
    for (int i = 0; i < 4; ++i) book_window_cycle_mark(1);
    EXPECT_EQ(book_mark_of(book_editor_node, 1), book_good);
    book_window_cycle_mark(1);
    EXPECT_EQ(book_window_lines().rows[1].mark, "[悪手]");

    // The first move can only go to the end and the last only to the top, so the leading entry
    // differs. Comparing rfind at position 0 with 0 tests a prefix, as the rest of the text is not
    // fixed here. A row without a move has no popup.
    auto first = book_window_popup(0), last = book_window_popup(1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second.rfind("末尾へ(&B) ", 0), 0u);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0].second.rfind("先頭へ(&T) ", 0), 0u);
    EXPECT_TRUE(book_window_popup(5).empty());

    // Set on the node itself, so the parentheses of an inherited value do not appear.
    book_editor_node->eval = 5;
    EXPECT_EQ(book_window_lines().eval_text, "形勢:5 先手優勢");
    // The second argument is the handicap: with 0 the sides are 先手 and 後手, otherwise 下手 and 上手.
    // The value 5 favours 先手 in an even game and 下手 here.
    EXPECT_EQ(book_eval_label(5, 1), "下手優勢");
    EXPECT_EQ(book_eval_label(8, 3), "上手必勝");
    book_editor_node->flags = book_flag_file1 | book_flag_file9;
    EXPECT_EQ(book_window_lines().flags_text, "１筋９筋見ない");

    // Deleting +7776FU empties its row but does not pull +2726FU up from the next one: one node is
    // left and row 0 is no longer live.
    book_window_delete(0);
    EXPECT_EQ(book_count_nodes(), 1);
    EXPECT_FALSE(book_window_lines().rows[0].live);
}

TEST_F(BookEditorTest, AddingARecordTwiceChangesNothingAndKeepsCommentsSingle) {
    const std::string rec = kif_file("a.kif",
                                     "*開始の注\n"
                                     "   1 ７六歩(77)\n*一手目\n"
                                     "   2 ３四歩(33)\n"
                                     "   3 投了\n");
    edit_new();
    book_add_options_t o;
    o.path = rec;
    o.comments = true;
    o.moves = 32;
    ASSERT_EQ(book_add_run(o, false), 0);
    EXPECT_EQ(book_count_nodes(), 2);
    EXPECT_EQ(book_comment_of(0), "開始の注\n");
    // The book as bytes, made with the same arguments before and after. Equal images show that the
    // second run changed no node, move or mark.
    const std::string image = book_image(book_store.nodes, 3, 0, "x", false);
    const unsigned modified = book_modified();
    ASSERT_EQ(book_add_run(o, false), 0);
    EXPECT_EQ(book_image(book_store.nodes, 3, 0, "x", false), image);
    EXPECT_EQ(book_comment_of(0), "開始の注\n");
    EXPECT_EQ(book_comment_of(book_index_of(book_child(book_root(), 0))), "一手目\n");
    EXPECT_EQ(book_modified(), modified);

    // Priority: the record's moves become 好手 again.
    book_set_mark(book_root(), 0, book_bad);
    ASSERT_EQ(book_add_run(o, false), 0);
    // Without priority a mark that is already in the book wins over the record, so 悪手 stays.
    EXPECT_EQ(book_mark_of(book_root(), 0), book_bad);
    ASSERT_EQ(book_add_run(o, true), 0);
    EXPECT_EQ(book_mark_of(book_root(), 0), book_good);
}

TEST_F(BookEditorTest, RefusedRecordsAddNothing) {
    edit_new();
    // The first two moves are playable and the third is not. The count of 0 below shows that a
    // record is taken whole or not at all: the good moves before the fault are not added either.
    const std::string partly = kif_file("partly.kif",
                                        "   1 ７六歩(77)\n"
                                        "   2 ３四歩(33)\n"
                                        "   3 ９九王(11)\n");
    const std::string other = folder + "h.kif";
    // Written directly because kif_file would put an even-game header on it. This one fails on its
    // handicap, not on its move.
    ASSERT_TRUE(write_file(other, codec::to_cp932("手合割：香落ち\n   1 ３四歩(33)\n")));
    for (const std::string& path : {partly, other}) {
        SCOPED_TRACE(path);
        EXPECT_NE(book_add_record(path, 32, false), 0);
        EXPECT_EQ(book_count_nodes(), 0);
    }
    EXPECT_EQ(book_add_record(folder + "none.kif", 32, false), -1);
    EXPECT_EQ(messages().back(), "ファイルが見つかりません。(" + folder + "none.kif)");
}

TEST_F(BookEditorTest, FoldersAddInNameOrderByFormatAndEndOnLinkLoops) {
    namespace fs = std::filesystem;
    // b.kif is made before a.kif, so creation order cannot pass for name order.
    kif_file("b.kif", "   1 ２六歩(27)\n");
    kif_file("a.kif", "   1 ７六歩(77)\n");
    files::make_directories(folder + "sub/");
    kif_file("sub/c.kif", "   1 ５六歩(57)\n");
    std::error_code ec;
    // The link leads back to the folder that contains it, so a recursive walk that followed it
    // without a check would never end.
    fs::create_directory_symlink(folder, folder + "sub/loop", ec);
    ASSERT_FALSE(ec);
    edit_new();
    EXPECT_EQ(book_add_folder(folder, 1, true, 32, false), 0) << "KI2 chosen: nothing";
    EXPECT_EQ(book_count_nodes(), 0);
    EXPECT_EQ(book_add_folder(folder, 0, false, 32, false), 2);
    EXPECT_EQ(book_count_nodes(), 2);
    // A square is written as file times ten plus rank: 76 is 7六, where the pawn of a.kif lands.
    EXPECT_EQ(book_root()->moves[0].to, 76) << "a.kif first";
    // The result counts the files taken, not the new nodes: a.kif and b.kif count again although
    // their moves are known, and just sub/c.kif adds a node. Reaching files again through the link
    // would give more than 3.
    EXPECT_EQ(book_add_folder(folder, 2, true, 32, false), 3);
    EXPECT_EQ(book_count_nodes(), 3);
}

TEST_F(BookEditorTest, MergingAnotherBookTakesItsMovesMarksAndComments) {
    // The other book: 7六歩 (悪手) 3四歩, and 2六歩, with a comment and a bookmark.
    const std::string other = folder + "other.QJ2";
    edit_new();
    ASSERT_EQ(step("+7776FU"), 0);
    book_set_mark(book_root(), 0, book_bad);
    ASSERT_EQ(step("-3334FU"), 0);
    ASSERT_EQ(book_comment_add_current("横歩"), 0);
    ASSERT_EQ(book_bookmark_set(book_index_of(book_editor_node), "相居飛車"), 0);
    book_edit_go_to_move(0);
    ASSERT_EQ(step("+2726FU"), 0);
    book_ui.ask_book_path = [&] { return other; };
    ASSERT_TRUE(book_edit_save());
    book_edit_leave();

    edit_new();
    // This book starts with the other one's second move, so the merge has to match moves and
    // cannot rely on their places. +7776FU is child 0 in the other book and becomes child 1 here.
    ASSERT_EQ(step("+2726FU"), 0);
    book_edit_go_to_move(0);
    book_add_options_t o;
    o.path = other;
    ASSERT_EQ(book_add_run(o, false), 0);
    // +2726FU is in both books and counts once; +7776FU and the reply -3334FU are new.
    EXPECT_EQ(book_count_nodes(), 3);
    // The merge must leave the editor and the board where they were, at the start position.
    EXPECT_EQ(book_editor_node, book_root());
    EXPECT_EQ(cur_move_no, 0);
    // The node is looked up by its path because its number may differ from the one in the other
    // book. The comment and the bookmark must have moved to the new number.
    const int node = book_index_of(book_child(book_child(book_root(), 1), 0));
    EXPECT_EQ(book_mark_of(book_root(), 1), book_bad);
    EXPECT_EQ(book_comment_of(node), "横歩\n");
    ASSERT_NE(book_bookmark_name_of_index(node), nullptr);
    EXPECT_EQ(*book_bookmark_name_of_index(node), "相居飛車");

    // A book of another handicap is refused before anything changes.
    const std::string other_teai = folder + "kyo.QJ2";
    // A book with nothing but an empty start node, for handicap 1. Having no moves, it can be
    // refused for its handicap alone.
    ASSERT_TRUE(write_file(other_teai, image({node_of({})}, 1)));
    o.path = other_teai;
    EXPECT_EQ(book_add_run(o, false), -1);
    EXPECT_EQ(messages().back(), "このファイルは、手合割が違います。");
    EXPECT_EQ(book_count_nodes(), 3);
}

}  // namespace
}  // namespace quendo::test
