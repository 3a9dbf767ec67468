/*
 * Reads a small built-in record, then brings up each window and dialog in turn, waits for it to
 * paint and saves a PNG of it in the given folder. The windows draw from shared settings, so the
 * format and comment display are set before the pictures that need them and put back at the end.
 * The sample stays loaded as the current record. The result is true only when the record was read
 * and each picture taken was saved.
 */
#include "app/record_window_shots.h"

#include <QApplication>
#include <QDir>
#include <QThread>

#include "app/appearance_dialog.h"
#include "app/branch_window.h"
#include "app/comment_dialogs.h"
#include "app/comment_window.h"
#include "app/main_frame.h"
#include "app/record_window.h"
#include "platform/codec.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kif_reader.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"
#include "shell/appearance_rules.h"
#include "shell/document.h"
#include "shell/record_window_lines.h"

namespace quendo::app {

namespace {

// Move 2 has two versions, ３四歩 in the main line and ８四歩 in the variation, so the alternatives
// format and the branch window have a fork to show.
constexpr const char* kRecord =
    "手合割：平手\n"
    "先手：先手の人\n"
    "後手：後手の人\n"
    "手数----指手---------消費時間--\n"
    "*序盤の研究\n"
    "   1 ７六歩(77)   ( 0:05/00:00:05)\n"
    "*角道を開ける一手。\n"
    "   2 ３四歩(33)   ( 1:05/00:01:05)+\n"
    "   3 ２六歩(27)   ( 0:10/00:00:15)\n"
    "   4 ８四歩(83)   ( 0:03/00:01:08)\n"
    "*飛車先を突く。\n"
    "   5 ２五歩(26)   ( 0:12/00:00:27)\n"
    "\n"
    "変化：2手\n"
    "   2 ８四歩(83)   ( 0:03/00:00:03)\n"
    "   3 ２六歩(27)   ( 0:04/00:00:09)\n";

// Ten rounds rather than one, because handling an event can post further ones such as layout and
// paint. The call blocks for at least 200 ms.
void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool grab(QWidget* widget, const QString& path) {
    widget->show();
    widget->raise();
    settle();
    return widget->grab().save(path, "PNG");
}

}  // namespace

bool take_window_screenshots(CMainFrame* frame, const QDir& dir) {
    // A failed read returns before any setting is changed, so there is nothing to put back.
    if (kifu_read_text(codec::to_cp932(kRecord)) < 0) return false;
    kifu_go_to_start();
    record_jump_to(3);
    const int old_format = record_window_format;
    const int old_display = comment_display;
    bool ok = true;

    if (record_window) {
        record_window->resize(280, 12 * record_window->line_height());
        record_window_format = 0;
        record_window->Refresh();
        // The call stands left of && so that it runs even after an earlier failure; with ok first,
        // one failed picture would skip the later ones.
        ok = grab(record_window, dir.filePath("record-window.png")) && ok;
        record_window->resize(360, record_window->height());
        record_window_format = 1;
        record_window->Refresh();
        ok = grab(record_window, dir.filePath("record-window-branches.png")) && ok;
    }
    // After move 1 the continuations are the two versions of move 2.
    record_jump_to(1);
    if (branch_window) ok = grab(branch_window, dir.filePath("branch-window.png")) && ok;
    comment_display = 2;
    refresh_comment_window();
    if (comment_window) ok = grab(comment_window, dir.filePath("comment-window.png")) && ok;
    {
        auto editor = make_comment_editor(1);
        ok = grab(editor.get(), dir.filePath("comment-editor.png")) && ok;
        auto times = make_move_time_editor(2);
        ok = grab(times.get(), dir.filePath("move-time-editor.png")) && ok;
    }
    {
        CPieceStyleDlg dialog(frame);
        dialog.board_grain_index = board_grain;
        dialog.stand_grain_index = stand_grain;
        dialog.size_class = appearance_size_class(piece_set, screen_bpp >= 16);
        dialog.typeface_item = typeface_item_of_set(piece_set, screen_bpp >= 16);
        dialog.external = external_pieces != 0;
        dialog.path = QString::fromStdString(piece_bmp_path);
        dialog.Load();
        ok = grab(&dialog, dir.filePath("piece-style.png")) && ok;
    }
    record_window_format = old_format;
    comment_display = static_cast<std::uint8_t>(old_display);
    refresh_comment_window();
    refresh_record_window();
    // The sample record is no work of the user's: closing must not ask to save it.
    kifu_clear_modified();
    if (main_document) main_document->SetModifiedFlag(false);
    return ok;
}

}  // namespace quendo::app
