/*
 * Puts the window's functions behind the hooks of the engine code: a level dialog, the Shift key
 * and a button that stops the thinking. install_engine_commands fills the hooks; afterwards a
 * think of the game runs inside stop_button_scope, while the hint gets stop_thinking_button itself
 * to switch on and off.
 */
#include "app/hint_command.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include "app/main_frame.h"
#include "app/mate_commands.h"
#include "platform/platform.h"
#include "play/engine_game.h"
#include "play/engine_link.h"
#include "play/hint.h"

namespace quendo::app {

namespace {

void stop_thinking_button(bool thinking) {
    if (!main_frame) return;
    if (thinking)
        main_frame->SetStopThinkingButton();
    else
        main_frame->RestoreHintMateButtons();
}

// The stop button for as long as the computer thinks, however the think is left.
class stop_button_scope {
  public:
    stop_button_scope() { stop_thinking_button(true); }
    ~stop_button_scope() { stop_thinking_button(false); }
    // A copy would run the destructor a second time and could take the stop button away while the
    // think still runs.
    stop_button_scope(const stop_button_scope&) = delete;
    stop_button_scope& operator=(const stop_button_scope&) = delete;
};

}  // namespace

int AskHintLevel(QWidget* parent, int level) {
    // A scripted answer replaces the window: 1 stands for OK and gives back the level passed in,
    // other values give -1.
    if (std::optional<int> scripted = platform::scripted_dialog("ヒントレベル"))
        return *scripted == 1 ? level : -1;
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("ヒントレベル"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* levels = new QComboBox(&dialog);
    for (const char* item : {"１", "２", "３", "４", "５", "６", "７", "８"})
        levels->addItem(QString::fromUtf8(item));
    // Level 9, for example, starts the list at index 0, since only 0..7 have an entry.
    levels->setCurrentIndex(level >= 0 && level <= 7 ? level : 0);
    layout->addWidget(levels);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // The old value is put back rather than 0, so an enclosing modal dialog still counts as open.
    const int saved = platform::modal_dialog_open;
    platform::modal_dialog_open = 1;
    const int answer = dialog.exec();
    platform::modal_dialog_open = saved;
    return answer == QDialog::Accepted ? levels->currentIndex() : -1;
}

void install_engine_commands() {
    install_engine_game();
    // While the computer thinks, the think button and the hint item stop it.
    game_links.think = [](int side, move_pair& move) {
        // Must be a named object: a temporary would be destroyed, and the button restored, before
        // computer_think starts.
        const stop_button_scope button;
        computer_think(side, move);
    };
    hint_view.shift_held = [] {
        return (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    };
    hint_view.ask_level = [](int level) { return AskHintLevel(main_frame, level); };
    hint_view.stop_thinking_button = stop_thinking_button;
    hint_command = [] { run_hint(); };
}

}  // namespace quendo::app
