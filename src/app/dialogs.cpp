/*
 * Holds the picture screens (about, splash and opening), the dialog that asks for a move number,
 * and small helpers for widget rows and popup menus. The picture screens share a base class that
 * loads an image once and paints it, and add their own way of closing: a button, a timer or the
 * end of the music. At start-up the splash runs to its end before the opening screen is built.
 * Timer and music callbacks hold a pointer to their dialog, so the destructors stop them.
 */
#include "app/dialogs.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/resources.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/music.h"
#include "program/shell_state.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {
QRect desktop_rect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a size of 1024 by 768 is assumed, so the centring below still has
    // numbers to work with.
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QPushButton* ok_button(QDialog* dialog, QPoint at) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    ok->setGeometry(at.x(), at.y(), 100, 32);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return ok;
}
}  // namespace

// The row is returned without a parent, so the caller has to put it into a layout or give it one.
// The stretch takes the spare width and keeps the widgets together at the start.
QWidget* widget_row(std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* x : widgets) l->addWidget(x);
    l->addStretch();
    return w;
}

// A picture that cannot be loaded is reported once here. The image then stays null, painting skips
// it, and the dialog still opens with its other parts.
CPictureDialog::CPictureDialog(QWidget* parent, const char* bitmap, QPoint at, QSize size)
    : QDialog(parent), at_(at), size_(size) {
    picture_ = load_bitmap_resource(QString::fromLatin1(bitmap));
    if (picture_.isNull()) platform::show_error("画像リソースがロードできません。");
}

void CPictureDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull()) p.drawImage(QRect(at_, size_), picture_);
}

CAboutDlg::CAboutDlg(QWidget* frame)
    : CPictureDialog(frame, "about256", QPoint(10, 10), QSize(360, 160)) {
    setWindowTitle(QStringLiteral("Quendoについて"));
    setFixedSize(390, 231);
    ok_button(this, QPoint(145, 180));
    // A hidden button whose Alt+V draws the version again; a hidden widget's own mnemonic
    // does not fire, so the dialog holds the key for it.
    auto* version = new QPushButton(QStringLiteral("&V"), this);
    version->setObjectName(QStringLiteral("version"));
    version->hide();
    connect(version, &QPushButton::clicked, this, [this] { update(); });
    auto* key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_V), this);
    connect(key, &QShortcut::activated, version, &QPushButton::click);
    // Centred over the main frame, never above or left of the desktop.
    if (frame) {
        QRect f = frame->frameGeometry();
        // Uses width() and height(), so the fixed size must be set before. A frame at 100 with a
        // width of 1000 puts the dialog at 100 + 500 - 195 = 405.
        move(std::max(0, f.left() + f.width() / 2 - width() / 2),
             std::max(0, f.top() + f.height() / 2 - height() / 2));
    }
}

void CAboutDlg::paintEvent(QPaintEvent* event) {
    // The picture goes first so that the version lies on top of it. The base's painter has ended
    // by the time this one starts, as a widget takes one painter at a time.
    CPictureDialog::paintEvent(event);
    QPainter p(this);
    QFont font(QString::fromStdString(platform::font_family_for("FixedSys")));
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // drawText places the baseline, so the ascent is added to make 120 the top of the text.
    p.drawText(QPoint(310, 120 + p.fontMetrics().ascent()), QStringLiteral("V7.00"));
}

CSplashDlg::CSplashDlg(QWidget* parent)
    : CPictureDialog(parent, "OSTREL", QPoint(0, 0), QSize(404, 269)) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(404, 269);
    QRect d = desktop_rect();
    // Half of the fixed size: 404 / 2 is 202, and 269 / 2 rounds down to 134.
    move(d.width() / 2 - 202, d.height() / 2 - 134);
    // Without its timer the splash stays until it is closed by hand (Esc).
    if (!platform::start_timer(kTimerId, 1000, [this] { OnTimer(); }))
        platform::play_warning_beep();
}

// Needed when the splash is closed by hand before its timer has finished, since the callback would
// otherwise reach a destroyed dialog.
CSplashDlg::~CSplashDlg() {
    platform::stop_timer(kTimerId);
}

void CSplashDlg::OnTimer() {
    // The first tick is merely counted and the second closes the splash, so it stays for two timer
    // periods.
    if (++ticks_ >= 2) {
        platform::stop_timer(kTimerId);
        accept();
    }
}

COpeningDlg::COpeningDlg(QWidget* parent)
    : CPictureDialog(parent, "Opening256", QPoint(10, 10), QSize(480, 360)) {
    setWindowTitle(QStringLiteral("Quendo"));
    setFixedSize(500, 422);
    QRect d = desktop_rect();
    move(d.width() / 2 - 255, d.height() / 2 - height() / 2);
    ok_button(this, QPoint(200, 380));
    start_music();
}

COpeningDlg::~COpeningDlg() {
    // The end-of-music callback points to this dialog, so a file still playing is closed before
    // the dialog goes.
    if (playing_) close_wave_file();
    playing_ = false;
}

void COpeningDlg::start_music() {
    if (sound_capability == 0 || !opening_music || opening_wave_path.empty()) return;
    // A missing or unplayable file has been reported; the screen then shows without music.
    playing_ = play_wave_file(opening_wave_path, [this] { OnMusicEnd(); }) == 0;
}

// Mode 2 repeats the music and keeps the screen open; other modes close it when the music ends. If
// the restart fails, playing_ stays false and the screen waits for the user.
void COpeningDlg::OnMusicEnd() {
    playing_ = false;
    if (opening_mode == 2)
        start_music();
    else
        accept();
}

CGoToMoveDlg::CGoToMoveDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("指定手数へ"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("手数："), this));
    spin_ = new QSpinBox(this);
    spin_->setRange(0, 1600);
    // Holding an arrow steps by one at first and faster after a while.
    spin_->setAccelerated(true);
    spin_->setMinimumWidth(90);
    row->addWidget(spin_);
    row->addStretch();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(row);
    layout->addWidget(buttons);
    setMinimumWidth(260);
}

int CGoToMoveDlg::run() {
    // The limit is applied while the number is still unsigned, so a huge value becomes 1600 and
    // cannot turn negative in the cast.
    spin_->setValue(static_cast<int>(std::min(move_number, 1600u)));
    int result = platform::run_modal(*this, "指定手数へ");
    // move_number is both the starting value and the result; after a cancel it keeps what it had.
    if (result == QDialog::Accepted) move_number = static_cast<unsigned>(spin_->value());
    return result;
}

void show_opening_screens(QWidget* frame) {
    {
        // The inner block destroys the splash, and with it the timer, before the opening screen is
        // built and starts its music.
        CSplashDlg splash(frame);
        platform::run_modal(splash, "splash");
    }
    COpeningDlg opening(frame);
    platform::run_modal(opening, "Quendo");
}

int exec_popup_menu(QWidget* owner, const std::vector<std::pair<int, QString>>& items,
                    const QPoint& at) {
    if (items.empty()) return -1;
    QMenu menu(owner);
    for (const auto& [id, text] : items) menu.addAction(text)->setData(id);
    QAction* chosen = menu.exec(at);
    // The action belongs to the menu, so its id is read before the menu goes out of scope. An item
    // with the id -1 could not be told from a dismissed menu.
    return chosen ? chosen->data().toInt() : -1;
}

}  // namespace quendo::app
