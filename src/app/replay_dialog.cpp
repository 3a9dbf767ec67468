/*
 * Builds the small window that controls the replay and passes its input on to the replay rules.
 * Clicks and letter keys both end in OnButton, which turns the button, Shift and the busy state
 * into an action, while the speed bar writes the shared replay interval. One instance at a time is
 * held in a file-level pointer. The close box only requests the end of replay mode;
 * close_replay_dialog does the actual teardown.
 */
#include "app/replay_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "app/resources.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "play/replay.h"
#include "play/replay_dialog_rules.h"
#include "program/shell_state.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

// The row number in button_places is also the index into buttons_ and the argument of OnButton.
// The name is the stem of the bitmap names: "BACK" with "U" added gives "BACKU".
struct ButtonPlace {
    ReplayButton button;
    const char* name;
    int x;
};
// Left to right in one row.
const ButtonPlace button_places[5] = {{ReplayButton::back_run, "BACKR", 8},
                                      {ReplayButton::back, "BACK", 40},
                                      {ReplayButton::stop, "STOP", 72},
                                      {ReplayButton::next, "NEXT", 100},
                                      {ReplayButton::next_run, "NEXTR", 132}};

// A picture button's four images: up, down, focused and disabled.
QIcon button_icon(const char* name, QSize& size) {
    QIcon icon;
    const QString base = QString::fromLatin1(name);
    QImage up = load_bitmap_resource(base + "U");
    // Only the up image is required. Without it the icon stays null, which the caller counts as a
    // failed load, and size keeps the caller's default; the other three may be missing.
    if (up.isNull()) return icon;
    size = up.size();
    icon.addPixmap(QPixmap::fromImage(up), QIcon::Normal);
    QImage focused = load_bitmap_resource(base + "F");
    if (!focused.isNull()) icon.addPixmap(QPixmap::fromImage(focused), QIcon::Active);
    QImage down = load_bitmap_resource(base + "D");
    if (!down.isNull()) icon.addPixmap(QPixmap::fromImage(down), QIcon::Selected);
    QImage disabled = load_bitmap_resource(base + "X");
    if (!disabled.isNull()) icon.addPixmap(QPixmap::fromImage(disabled), QIcon::Disabled);
    return icon;
}

CReplayDlg* open_dialog = nullptr;

}  // namespace

CReplayDlg* replay_dialog() {
    return open_dialog;
}

CReplayDlg::CReplayDlg(QWidget* owner) : QDialog(owner, Qt::Tool) {
    setWindowTitle(QStringLiteral("棋譜の再現"));
    setModal(false);
    OnInitDialog();
}

void CReplayDlg::OnInitDialog() {
    const platform::ScreenInfo screen = platform::screen_info();
    const ReplayDialogPlace place = replay_dialog_place(
        replay_window_x, replay_window_y, instance_number, screen.width, screen.height);
    setFixedSize(166, 75);
    move(place.x, place.y);
    bool loaded = true;
    for (int i = 0; i < 5; ++i) {
        QSize size(26, 24);
        QIcon icon = button_icon(button_places[i].name, size);
        if (icon.isNull()) loaded = false;
        auto* b = new QPushButton(this);
        b->setFlat(true);
        b->setIcon(icon);
        b->setIconSize(size);
        b->setGeometry(button_places[i].x, 9, size.width(), size.height());
        // Without focus on the buttons, key presses go to the dialog's keyPressEvent, and Space
        // does not press a button.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { OnButton(i); });
        buttons_[i] = b;
    }
    // Reported once after the loop, however many pictures are missing; the buttons exist and work
    // even without them.
    if (!loaded) platform::show_error("load error");
    auto* label = new QLabel(QStringLiteral("速度"), this);
    QFont font(QString::fromStdString(platform::font_family_for("ＭＳ ゴシック")));
    font.setPixelSize(14);
    label->setFont(font);
    label->move(4, 42);
    speed_ = new QScrollBar(Qt::Horizontal, this);
    speed_->setGeometry(48, 40, 106, 20);
    speed_->setRange(0, 100);
    speed_->setSingleStep(1);
    speed_->setPageStep(10);
    // Set before the signal is connected, so placing the bar does not write a converted value back
    // into replay_interval.
    speed_->setValue(replay_bar_position(replay_interval));
    connect(speed_, &QScrollBar::valueChanged, this, [](int position) {
        replay_interval = static_cast<std::uint8_t>(replay_interval_of_bar(position));
        replay_speed_changed();
    });
    replay_dialog_timer = 0;
    // A nonzero value would make closeEvent refuse to close, so the window starts with no run
    // active.
    replay_running = 0;
    show_replay_speed();
    setWindowIcon(program_icon());
}

void CReplayDlg::OnButton(int index) {
    const bool shift = (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    replay_dialog_do(
        replay_button_action(button_places[index].button, shift, busy_state != busy_kind::idle));
}

// Goes through OnButton, so a letter with Shift held acts as a Shift+click on that button. The
// button variable is read only after replay_button_of_key has accepted the key.
bool CReplayDlg::OnKey(int key) {
    ReplayButton button;
    if (!replay_button_of_key(key, button)) return false;
    for (int i = 0; i < 5; ++i)
        if (button_places[i].button == button) OnButton(i);
    return true;
}

void CReplayDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing: the dialog closes only by its close box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape)
        return;
    // Ctrl combinations are kept from the letter keys, so Ctrl+S does not act as the dialog's S.
    if (event->modifiers() & Qt::ControlModifier) return QDialog::keyPressEvent(event);
    // Qt's codes for Latin letters equal their capital ASCII codes (Key_D is 'D'), so OnKey serves
    // both this handler and the view's key codes.
    if (!OnKey(event->key())) QDialog::keyPressEvent(event);
}

// x() and y() include the window frame, as move() expects, so a stored place does not drift by the
// frame's width at each opening.
void CReplayDlg::SavePosition() {
    replay_window_x = x();
    replay_window_y = y();
}

void CReplayDlg::closeEvent(QCloseEvent* event) {
    // The close box leaves replay mode, never while a run is active; replay_close destroys
    // the window through its hook.
    event->ignore();
    if (!replay_running) replay_close();
}

void open_replay_dialog(QWidget* owner) {
    if (open_dialog) return;
    open_dialog = new CReplayDlg(owner);
    open_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    open_dialog->show();
}

void close_replay_dialog() {
    if (!open_dialog) return;
    CReplayDlg* d = open_dialog;
    // Cleared first, so a nested call returns at once and replay_dialog() no longer hands out a
    // window about to be deleted.
    open_dialog = nullptr;
    d->SavePosition();
    d->hide();
    // The call can come from inside this dialog's own closeEvent by way of replay_close; deleting
    // at once would destroy the object whose handler is still running.
    d->deleteLater();
}

}  // namespace quendo::app
