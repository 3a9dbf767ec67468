/*
 * Builds a small sample book through the normal editing calls, then saves pictures of the book
 * window and of each book dialog as PNG files. The dialogs are shown without a modal loop, one
 * after the other, with fixed sample values. A failed picture does not stop the rest, but makes
 * the final result false.
 */
#include "book/ui/book_shots.h"

#include <QApplication>
#include <QDir>
#include <QThread>

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_editor.h"
#include "book/book_store.h"
#include "book/book_tree_text.h"
#include "book/ui/book_dialogs.h"
#include "book/ui/book_window.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

// Runs the event loop ten times with 20 ms pauses, about 200 ms in all, so that showing, layout
// and painting can finish before the widget is grabbed.
bool save(QWidget* widget, const QString& path) {
    widget->show();
    widget->raise();
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    return widget->grab().save(path, "PNG");
}

}  // namespace

bool take_book_screenshots(QWidget* frame, const QDir& dir) {
    if (book_new_command(0) != 0) return false;
    // 7六歩 (好手) and 2六歩 (疑問) at the start; 3四歩 after 7六歩, with an evaluation.
    book_edit_move(move_word(77, 76), 0);
    book_edit_move(move_word(33, 34), 0);
    book_editor_node->eval = 1;
    book_edit_move(3 << 8, 0);
    book_edit_move(move_word(83, 84), 0, book_dubious);
    book_edit_move(3 << 8, 0);
    // No edit comes between this line and the next, so the evaluation and the bookmark belong to
    // the same node.
    book_editor_node->eval = 3;
    book_bookmark_set(book_index_of(book_editor_node), "角道を開ける");
    book_window_refresh();
    bool ok = book_window && save(book_window, dir.filePath("book-window.png"));
    {
        // Each dialog has its own block, so it is destroyed before the next one is shown.
        std::array<std::string, 10> paths;
        for (int i = 0; i < 10; ++i)
            paths[static_cast<std::size_t>(i)] = book_file_table[static_cast<std::size_t>(i)];
        CTeaiDlg d(frame, QStringLiteral("定跡編集の開始"), false, 0, paths);
        // save() stands on the left of && so that it runs even when an earlier picture failed.
        ok = save(&d, dir.filePath("book-teai.png")) && ok;
    }
    {
        CSimilarSearchDlg d(frame, 4);
        ok = save(&d, dir.filePath("book-similar.png")) && ok;
    }
    {
        CPositionInfoDlg d(frame, 3, true, false, 0);
        ok = save(&d, dir.filePath("book-position-info.png")) && ok;
    }
    {
        CAddToBookDlg d(frame, book_add_options_t{});
        ok = save(&d, dir.filePath("book-add.png")) && ok;
    }
    {
        CTreeOutDlg d(frame, book_tree_options);
        ok = save(&d, dir.filePath("book-tree.png")) && ok;
    }
    {
        CBookmarkJumpDg d(frame, {"角道を開ける"});
        ok = save(&d, dir.filePath("book-bookmark-jump.png")) && ok;
    }
    book_clear_modified();
    book_edit_leave(true);
    return ok;
}

}  // namespace quendo::app
