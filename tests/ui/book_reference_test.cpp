// 定跡参照 with the shipped even-game book, as a person uses it: a record of a known opening
// opened through the File menu, F5, then the record replayed with the arrow key. The book
// window lists the book's moves and the comment window shows the opening's name and comment
// until the record leaves the book.
#include <QApplication>
#include <QKeyEvent>

#include "app/comment_window.h"
#include "app/main_view.h"
#include "book/book_editor.h"
#include "book/book_load.h"
#include "platform/codec.h"
#include "position/position_stack.h"
#include "record/kifu_tree.h"
#include "shell/command_ids.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

class BookReference : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        backend.clear();
    }
    void TearDown() override {
        book_ref_end();
        ShellTest::TearDown();
    }
    static void press_right(int times) {
        QWidget* view = app::main_view();
        for (int i = 0; i < times; ++i) {
            QApplication::postEvent(view,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
            QApplication::postEvent(
                view, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier));
        }
        QApplication::processEvents();
    }
    static bool lists(const book_window_model& m, const std::string& move) {
        for (const book_window_row& row : m.rows)
            if (row.live && row.text.find(move) != std::string::npos) return true;
        return false;
    }
    // The comment window, which the default comment display (3) shows whenever there is a
    // comment to show.
    static std::string comment_window() {
        if (!app::comment_window || !app::comment_window->isVisible()) return "";
        return app::comment_window->edit()->toPlainText().toStdString();
    }
};

TEST_F(BookReference, ReplayingAKnownOpeningShowsTheBooksMovesAndComments) {
    // ▲居飛車 against △四間飛車 until ▲7七桂, which the book does not have.
    const std::string path = dir + "records/shiken.kif";
    ASSERT_TRUE(files::write_atomic(
        path, codec::to_cp932("手合割：平手\n手数----指手---------消費時間--\n"
                              "   1 ７六歩(77)\n   2 ３四歩(33)\n   3 ２六歩(27)\n"
                              "   4 ４四歩(43)\n   5 ２五歩(26)\n   6 ３三角(22)\n"
                              "   7 ４八銀(39)\n   8 ４二飛(82)\n   9 ６八玉(59)\n"
                              "  10 ６二玉(51)\n  11 ７七桂(89)\n")));
    backend.script_files({path});
    ASSERT_TRUE(app::run_command(cmd::open));
    ASSERT_EQ(kifu_length(), 11);
    app::run_command(cmd::replay_start);
    ASSERT_EQ(cur_move_no, 0);

    ASSERT_TRUE(app::run_command(cmd::book_reference)) << "F5";
    ASSERT_EQ(book_reference_mode, 1);
    book_window_model m = book_window_lines();
    ASSERT_TRUE(m.has_node) << "the start position is the book's first node";
    EXPECT_TRUE(lists(m, "７六歩"));
    EXPECT_TRUE(lists(m, "２六歩"));

    press_right(8);
    ASSERT_EQ(cur_move_no, 8);
    m = book_window_lines();
    ASSERT_TRUE(m.has_node);
    EXPECT_TRUE(lists(m, "６八玉")) << "the book goes on with the record's next move";
    EXPECT_NE(comment_window().find("（定跡コメント）"), std::string::npos) << comment_window();
    EXPECT_NE(comment_window().find("【四間飛車】"), std::string::npos) << comment_window();

    press_right(3);
    ASSERT_EQ(cur_move_no, 11);
    EXPECT_FALSE(book_window_lines().has_node) << "（登録なし） off the book";
    EXPECT_EQ(comment_window().find("（定跡コメント）"), std::string::npos) << comment_window();
}

}  // namespace
}  // namespace quendo::test
