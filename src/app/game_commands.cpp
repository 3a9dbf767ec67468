#include "app/game_commands.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>

#include "app/commands.h"
#include "app/hint_command.h"
#include "app/info_panel.h"
#include "app/ip_address_dialog.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "app/new_game_dialog.h"
#include "platform/platform.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/net/net_link.h"
#include "play/ponder.h"
#include "play/remote_link.h"
#include "play/sound.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

// The top-level menus greyed while the computer thinks or a remote move is awaited: file,
// edit, board editing, book and help. The game menu (with the stop commands) and the view
// menu stay usable.
void set_menu_bar(bool enabled) {
    if (!main_frame) return;
    const QList<QAction*> tops = main_frame->menuBar()->actions();
    for (int index : {0, 1, 3, 4, 6})
        if (index < tops.size()) tops[index]->setEnabled(enabled);
}

void set_wait_cursor(bool busy) {
    if (busy) {
        if (QApplication::activeWindow()) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
}

// The save question of a named record at the end of a game: save as (default), overwrite,
// or do not save.
int save_game_record_dialog() {
    if (auto scripted = platform::scripted_dialog("棋譜の保存")) {
        if (*scripted == 1) return save_record_as() ? 0 : -1;
        return -1;
    }
    QMessageBox box(main_frame);
    box.setWindowTitle(QStringLiteral("棋譜の保存"));
    box.setText(QStringLiteral("棋譜を保存しますか？\n棋譜名：") +
                QString::fromStdString(record_file_path));
    QPushButton* as =
        box.addButton(QStringLiteral("名前を付けて保存(&A)"), QMessageBox::AcceptRole);
    QPushButton* over = box.addButton(QStringLiteral("上書き保存(&S)"), QMessageBox::ApplyRole);
    box.addButton(QStringLiteral("保存しない(&N)"), QMessageBox::RejectRole);
    box.setDefaultButton(as);
    const int saved = platform::modal_dialog_open;
    platform::modal_dialog_open = 1;
    box.exec();
    platform::modal_dialog_open = saved;
    if (box.clickedButton() == as) {
        save_record_as();
        return 0;
    }
    if (box.clickedButton() == over) {
        save_record_overwrite();
        return 0;
    }
    return -1;
}

void show_clock(int total_before, int seconds) {
    // While the computer ponders, the clock that runs is the person's.
    const int mover = shown_side_to_move();
    const bool human = player_type[static_cast<std::size_t>(player_index(mover))] == player_human;
    const clock_rules rules{human, clock_applies() != 0, time_control.human_main_time,
                            time_control.human_byoyomi};
    const running_clock_view shown = show_running_clock(mover, total_before, seconds, rules);
    if (QWidget* view = main_view()) view->update();
    // The clock calls the byo-yomi seconds and the count of the last ten seconds.
    if (shown.call == call_seconds)
        speak_byoyomi_seconds(shown.call_value);
    else if (shown.call == call_count)
        speak_byoyomi_count(shown.call_value);
}

// 中断局面から再開: a record with timed moves may be played on at once (or another one
// read first, when the setting asks); without timed moves a record is chosen first.
void resume_command() {
    if (player_type[0] == player_tcpip || player_type[1] == player_tcpip) {
        resume_game();  // refuses with its message
        return;
    }
    // Board editing and the replay are left first; a replay whose run is active refuses.
    if ((app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held) &&
        shell_hooks.end_board_edit)
        shell_hooks.end_board_edit();
    if (app_mode == shell_mode::replay && shell_hooks.close_replay) shell_hooks.close_replay();
    if (app_mode != shell_mode::normal) return;
    bool open_first = kifu_last_timed_move == 0;
    if (!open_first && ask_load_record) {
        const platform::Answer a = platform::show_message(platform::MessageKind::question,
                                                          platform::Buttons::yes_no_cancel,
                                                          "新しい棋譜を読み込みますか？", "再開");
        if (a == platform::Answer::cancel) return;
        open_first = a == platform::Answer::yes;
    }
    if (open_first && open_record_or_book() != 1) return;
    resume_game();
}

void command(int id, std::function<void()> fn) {
    set_command_handler(id, [fn] {
        fn();
        notify_position_changed();
    });
}

}  // namespace

void install_game_commands() {
    game_view.menu_bar = set_menu_bar;
    game_view.wait_cursor = set_wait_cursor;
    game_view.save_game_record_dialog = save_game_record_dialog;
    game_view.game_ended = [] { clear_running_clock(); };
    show_running_clock_hook = show_clock;
    shell_hooks.interrupt_game = [] { game_result_command(kifu_interrupt); };
    shell_hooks.end_game = [] { end_game(); };
    shell_hooks.resume_game = [] { resume_game(); };
    install_remote_links();
    install_engine_commands();
    install_pondering();
    // While a remote move is awaited the think button stops the wait.
    const auto stop_receiving_button = [](bool receiving) {
        if (!main_frame) return;
        if (receiving)
            main_frame->SetStopReceivingButton();
        else
            main_frame->RestoreHintMateButtons();
    };
    game_view.stop_receiving_button = stop_receiving_button;
    net_link_view.stop_button = stop_receiving_button;
    net_link_view.ask_address = [](std::string& address) {
        return AskPeerAddress(main_frame, address);
    };
    set_command_handler(cmd::stop_thinking, [] { user_abort = 1; });

    command(cmd::new_game, [] {
        if (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held ||
            app_mode == shell_mode::print_preview)
            return;
        RunNewGame(main_frame);
    });
    command(cmd::continue_game, [] {
        if (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held ||
            app_mode == shell_mode::print_preview)
            return;
        RunContinueGame(main_frame,
                        (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0);
    });
    command(cmd::resume_game, [] { resume_command(); });
    command(cmd::change_players, [] { RunChangePlayers(main_frame); });
    command(cmd::take_back, [] { game_take_back_command(); });
    const std::pair<int, int> results[] = {
        {cmd::resign, kifu_resign},     {cmd::interrupt, kifu_interrupt},
        {cmd::jishogi, kifu_jishogi},   {cmd::sennichite, kifu_sennichite},
        {cmd::foul_win, kifu_foul_win}, {cmd::mated, kifu_mated},
        {cmd::no_mate, kifu_no_mate},   {cmd::time_loss, kifu_time_loss},
    };
    for (auto [id, code] : results) command(id, [code] { game_result_command(code); });
}

}  // namespace quendo::app
