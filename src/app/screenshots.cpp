#include "app/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include "app/analysis_dialogs.h"
#include "app/appearance_dialog.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "app/new_game_dialog.h"
#include "app/print_commands.h"
#include "app/record_window_shots.h"
#include "book/ui/book_shots.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/new_game_rules.h"
#include "position/board_edit.h"
#include "position/setup.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/think.h"
#include "search/thinking_text.h"
#include "settings/settings.h"
#include "settings/ui/settings_sheets.h"
#include "shell/appearance_rules.h"
#include "shell/board_edit_ops.h"
#include "shell/board_play.h"

namespace quendo::app {

namespace {
void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(QWidget* widget, const QString& path) {
    widget->show();
    widget->raise();
    settle();
    return widget->grab().save(path, "PNG");
}
}  // namespace

// The board in the start position, after a few moves with a bishop in each hand, and in
// board editing with pieces in the box.
bool take_board_screenshots(CMainFrame* frame, const QDir& dir) {
    QWidget* view = main_view();
    if (!view) return false;
    bool ok = save(frame, dir.filePath("board-start.png"));
    static const int moves[][2] = {{77, 76}, {33, 34}, {88, 22 | 0x80}, {31, 22}, {27, 26}};
    for (const auto& m : moves) play_board_move(m[0], m[1]);
    view->update();
    ok = save(frame, dir.filePath("board-moves.png")) && ok;
    begin_board_edit();
    edit_remove_piece(19);
    edit_remove_piece(11);
    edit_remove_piece(28);
    commit_edited_position(teban);
    view->update();
    ok = save(frame, dir.filePath("board-edit.png")) && ok;
    end_board_edit();
    view->update();
    return ok;
}

// The board and piece dialog, and its effect: the main window at three piece sizes (small,
// standard, extra large), each fitted to its cells. The set chosen before comes back.
bool take_appearance_screenshots(CMainFrame* frame, const QDir& dir) {
    bool ok = true;
    {
        CPieceStyleDlg dialog(frame);
        dialog.board_grain_index = board_grain;
        dialog.stand_grain_index = stand_grain;
        dialog.size_class = appearance_size_class(piece_set, screen_bpp >= 16);
        dialog.typeface_item = typeface_item_of_set(piece_set, screen_bpp >= 16);
        dialog.path = QString::fromStdString(piece_bmp_path);
        dialog.Load();
        ok = save(&dialog, dir.filePath("appearance-dialog.png")) && ok;
    }
    const int original = piece_set;
    const bool true_colour = screen_bpp >= 16;
    for (int size_class : {1, 3, 5}) {
        const int old = piece_set;
        piece_set = static_cast<std::uint8_t>(set_of_choice(size_class, 0, true_colour));
        apply_appearance(true, board_grain, stand_grain, old, external_pieces);
        ok = save(frame, dir.filePath(QStringLiteral("appearance-size%1.png").arg(size_class))) &&
             ok;
    }
    const int old = piece_set;
    piece_set = static_cast<std::uint8_t>(original);
    apply_appearance(true, board_grain, stand_grain, old, external_pieces);
    return ok;
}

// A game against the computer, taken while the computer thinks: the root move being read
// and the best line in the status bar, the game's position on the board. The search is a
// stand-in that shows its texts, takes the picture and answers one move; then the game is
// interrupted and the settings come back.
bool take_computer_game_screenshots(CMainFrame* frame, const QDir& dir) {
    const auto saved_players = player_type;
    const auto saved_names = player_names;
    const auto saved_books = book_choice;
    const int saved_delay = think_delay;
    const std::uint8_t saved_display = thinking_display;
    const int saved_save = save_at_game_end;
    player_type = {player_human, player_computer};
    book_choice = {0, 0};
    think_delay = 0;
    thinking_display = 2;
    save_at_game_end = 0;
    new_record();
    teai = teai_even;
    setup_new_game(teai_even);
    static const int moves[][2] = {{77, 76}, {33, 34}, {27, 26}, {83, 84}, {26, 25}};
    for (const auto& m : moves) play_board_move(m[0], m[1]);
    bool shot = false;
    player_names[0] = computer_display_name(com_level[1]);  // gote, the computer
    think_main_hook = [&](int, int, move_pair& move) {
        show_reading_move(84, 85);
        show_best_line(84, 85, 120);
        // The pictures run on the recording backend: its status line goes to the frame here.
        if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend()))
            frame->set_status_text(recording->last_status());
        shot = save(frame, dir.filePath("game-thinking.png"));
        move = {84, 85};
        return 1;
    };
    continue_game();
    think_main_hook = nullptr;
    if (app_mode == shell_mode::game) game_result_command(1);
    frame->RestoreHintMateButtons();
    player_type = saved_players;
    player_names = saved_names;
    book_choice = saved_books;
    think_delay = saved_delay;
    thinking_display = saved_display;
    save_at_game_end = saved_save;
    kifu_clear_modified();
    return shot;
}

bool take_screenshots(CMainFrame* frame, const std::string& folder) {
    QDir dir(QString::fromStdString(folder));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return false;
    bool ok = save(frame, dir.filePath("main.png"));

    int n = 0;
    for (QAction* top : frame->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        frame->RebuildRecentMenu();
        frame->UpdateCommandUi();
        menu->popup(frame->mapToGlobal(QPoint(0, 0)));
        settle();
        ok = menu->grab().save(dir.filePath(QStringLiteral("menu-%1.png").arg(++n)), "PNG") && ok;
        menu->hide();
    }

    {
        CAboutDlg about(frame);
        ok = save(&about, dir.filePath("about.png")) && ok;
    }
    {
        CSplashDlg splash(frame);
        ok = save(&splash, dir.filePath("splash.png")) && ok;
    }
    {
        COpeningDlg opening(frame);
        ok = save(&opening, dir.filePath("opening.png")) && ok;
    }
    {
        CGoToMoveDlg go_to(frame);
        go_to.spin()->setValue(25);
        ok = save(&go_to, dir.filePath("goto.png")) && ok;
    }
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("終了確認"),
                        QStringLiteral("対局を中断しますか？"), QMessageBox::Yes | QMessageBox::No,
                        frame);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        ok = save(&box, dir.filePath("question.png")) && ok;
    }
    ok = take_board_screenshots(frame, dir) && ok;
    ok = take_computer_game_screenshots(frame, dir) && ok;
    ok = take_appearance_screenshots(frame, dir) && ok;
    ok = take_window_screenshots(frame, dir) && ok;
    ok = take_preview_screenshots(frame, folder) && ok;
    // The moves played for the pictures are no record to keep: closing asks nothing.
    kifu_clear_modified();
    ok = take_book_screenshots(frame, dir) && ok;
    ok = take_analysis_screenshots(frame, dir) && ok;
    ok = take_settings_screenshots(frame, dir.path()) && ok;
    {
        // Every page of the new-game dialog, "newgame-N.png".
        CPlayerChangeDlg new_game(frame, QStringLiteral("新規対局"), 0, true);
        for (int page = 0; page < new_game.Tabs()->count(); ++page) {
            new_game.Tabs()->setCurrentIndex(page);
            ok = save(&new_game, dir.filePath(QStringLiteral("newgame-%1.png").arg(page))) && ok;
        }
    }
    return ok;
}

}  // namespace quendo::app
