/*
 * Builds the main window and keeps its menus, bars, title and stored placement in step with the
 * program. OnCreate makes the bars and menus, ActivateFrame places and shows the window, and
 * closing runs through closeEvent to OnDestroy, which writes the placement back. Commands from
 * menus and keys pass through OnCommand to run_command, and UpdateCommandUi refreshes the items
 * afterwards, on a timer and before a menu opens. The command ids stored in the actions tie these
 * steps together, and last_pos_ lets moveEvent report how far the window moved.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QMoveEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "app/app.h"
#include "app/commands.h"
#include "app/dialogs.h"
#include "app/main_view.h"
#include "app/record_window_setup.h"
#include "app/replay_dialog.h"
#include "app/resources.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/kifu_tree.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "shell/menus.h"
#include "shell/startup_rules.h"

namespace quendo::app {

CMainFrame* main_frame = nullptr;

CMainFrame::CMainFrame(CTanzaDoc* document, QWidget* parent)
    : QMainWindow(parent), document_(document) {
    main_frame = this;
    setWindowTitle(QStringLiteral("Quendo"));
    setWindowIcon(program_icon());
    setCentralWidget(create_main_view(this));
    set_frame_title_sink(
        [this](const std::string& title) { setWindowTitle(QString::fromStdString(title)); });
}

CMainFrame::~CMainFrame() {
    // The sink holds this pointer, so it must go before the frame does.
    set_frame_title_sink(nullptr);
    if (main_frame == this) main_frame = nullptr;
}

// Returns false as soon as a tool bar cannot be built. The order matters: restoreState finds the
// bars by object name, so it comes after all three exist, and the removal of menu items needs the
// menus from BuildMenus.
bool CMainFrame::OnCreate() {
    BuildMenus();
    main_toolbar_ = BuildToolbar("メイン", "MainToolBar", "toolbar128", 0);
    if (!main_toolbar_) return false;

    status_label_ = new QLabel(QStringLiteral("レディ"), this);
    status_label_->setTextFormat(Qt::PlainText);
    // Without an explicit minimum a long status text would set the smallest width of the whole
    // window.
    status_label_->setMinimumWidth(1);
    statusBar()->addWidget(status_label_, 1);
    statusBar()->setSizeGripEnabled(true);

    if (!toolbar_shown) main_toolbar_->hide();
    if (!status_bar_shown) statusBar()->hide();
    ApplyStatusFont();
    setAcceptDrops(true);

    preview_bar_ = new QToolBar(QStringLiteral("プレビュー"), this);
    preview_bar_->setObjectName(QStringLiteral("PreviewBar"));
    preview_bar_->setMovable(false);
    struct PreviewButton {
        int id;
        const char* text;
        const char* tip;
    };
    for (const PreviewButton& b :
         {PreviewButton{kPreviewPrint, "印刷(&P)...", "印刷する"},
          PreviewButton{kPreviewFont, "印刷設定(&S)...", "印刷フォントの設定"},
          PreviewButton{kPreviewClose, "閉じる(&C)", "プレビューを終了する"}}) {
        QAction* a = preview_bar_->addAction(QString::fromUtf8(b.text));
        a->setToolTip(QString::fromUtf8(b.tip));
        a->setStatusTip(QString::fromUtf8(b.tip));
        // The id is copied into the handler, because b ends with its turn of the loop. Closing
        // belongs to the frame itself and does not go through run_command.
        connect(a, &QAction::triggered, this, [this, id = b.id] {
            if (id == kPreviewClose)
                OnClosePreview();
            else
                run_command(id);
        });
    }
    addToolBar(Qt::TopToolBarArea, preview_bar_);
    preview_bar_->hide();

    last_pos_ = pos();
    if (!cmdline_action && opening_mode != 0 && !print_on_start) show_opening_screens(this);

    replay_toolbar_ = BuildToolbar("再現", "ReplayToolBar", "toolbar199", 1);
    if (!replay_toolbar_) return false;

    if (cd_mode) learning_enabled = 0;

    // Without the old-style replay the game menu has no "棋譜の再現" and no line after it.
    if (!old_replay) {
        // The action's parent is the menu that made it, which is how the menu is found again.
        // removeAction only takes the item off the menu; the map entries go after the loop, so its
        // iterators stay valid and UpdateCommandUi no longer visits the items.
        for (auto [it, end] = menu_actions_.equal_range(cmd::old_replay); it != end; ++it) {
            QAction* item = it->second;
            QMenu* menu = qobject_cast<QMenu*>(item->parent());
            if (!menu) continue;
            QList<QAction*> actions = menu->actions();
            int at = actions.indexOf(item);
            if (at + 1 < actions.size() && actions[at + 1]->isSeparator())
                menu->removeAction(actions[at + 1]);
            menu->removeAction(item);
        }
        menu_actions_.erase(cmd::old_replay);
    }
    if (toolbar_text_enabled) {
        ApplyToolbarLabels();
    } else {
        for (auto [it, end] = menu_actions_.equal_range(cmd::toolbar_text); it != end; ++it) {
            QAction* item = it->second;
            QMenu* menu = qobject_cast<QMenu*>(item->parent());
            if (!menu) continue;
            QList<QAction*> actions = menu->actions();
            int at = actions.indexOf(item);
            if (at > 0 && actions[at - 1]->isSeparator()) menu->removeAction(actions[at - 1]);
            menu->removeAction(item);
        }
        menu_actions_.erase(cmd::toolbar_text);
    }

    std::string state = platform::profile_string(kBarSection, "State");
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    // The restored state may bring these bars back as they were saved, so the preview bar and a
    // main bar switched off in the settings are hidden again.
    preview_bar_->hide();
    if (!toolbar_shown) main_toolbar_->hide();

    // The end of the desktop session keeps the bars' state.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] {
        SaveBarState();
        platform::flush_profile();
    });

    // Menus and buttons follow the program's state while it is idle.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    // Four times a second; the direct call below spares the items a first quarter second in a
    // stale state.
    idle->start(250);
    UpdateCommandUi();
    create_floating_windows(this);
    return true;
}

// Walks the flat menu table in order. Level 0 opens a top menu, level 1 goes into it and deeper
// levels go into the submenu opened last; an entry with no menu to go into is dropped.
// Accelerators are handled last, as they look up the items made before.
void CMainFrame::BuildMenus() {
    QMenu* top = nullptr;
    QMenu* sub = nullptr;
    std::map<QMenu*, QActionGroup*> radio_groups;
    for (const MenuEntry& e : main_menu_table()) {
        const QString text = QString::fromUtf8(e.text);
        if (e.level == 0) {
            top = menuBar()->addMenu(text);
            sub = nullptr;
            if (!file_menu_) file_menu_ = top;
            connect(top, &QMenu::aboutToShow, this, [this] {
                RebuildRecentMenu();
                UpdateCommandUi();
            });
            continue;
        }
        QMenu* menu = e.level == 1 ? top : sub;
        if (!menu) continue;
        if (e.id == kSubmenu) {
            sub = menu->addMenu(text);
            continue;
        }
        if (e.id == kSeparator) {
            menu->addSeparator();
            continue;
        }
        if (e.id == kRecentFiles) {
            // A placeholder that marks the place: RebuildRecentMenu inserts the files above it and
            // hides it while there are any.
            recent_anchor_ = menu->addAction(QStringLiteral("最近使ったファイル"));
            recent_anchor_->setEnabled(false);
            continue;
        }
        QAction* a = menu->addAction(text);
        a->setData(e.id);
        a->setStatusTip(QString::fromStdString(command_name(e.id)));
        const int id = e.id;
        connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->data().toInt()); });
        // Asked with a default state just to learn whether the command has a check mark at all:
        // check is negative when it has none. UpdateCommandUi sets the real value.
        CommandUi ui = command_update(id, CommandState{});
        if (ui.check >= 0) {
            a->setCheckable(true);
            if (ui.radio) {
                QActionGroup*& group = radio_groups[menu];
                if (!group) group = new QActionGroup(menu);
                group->addAction(a);
            }
        }
        menu_actions_.emplace(id, a);
    }
    // Keys: on the menu item when there is one, else on an action of the window itself.
    for (const Accelerator& acc : accelerator_table()) {
        QKeySequence keys(QString::fromLatin1(acc.keys));
        auto it = menu_actions_.find(acc.id);
        if (it != menu_actions_.end()) {
            it->second->setShortcut(keys);
            continue;
        }
        // A key without a menu item still needs an action that belongs to the window, or Qt would
        // not deliver it.
        auto* a = new QAction(this);
        a->setShortcut(keys);
        const int id = acc.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        addAction(a);
    }
}

void CMainFrame::ApplyStatusFont() {
    QFont font(QString::fromStdString(platform::font_family_for(status_font.face)));
    // Heights -12 and 12 both give 12 pixels, 0 keeps the default size; a weight of 1000 is held
    // to 900.
    if (status_font.height != 0) font.setPixelSize(std::abs(status_font.height));
    if (status_font.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(status_font.weight, 100, 900)));
    font.setItalic(status_font.italic != 0);
    statusBar()->setFont(font);
    if (status_label_) status_label_->setFont(font);
}

// Takes the program's state once and applies it to menu, tool bar and recent-file actions alike,
// by the id in each action's data. setChecked sends no triggered signal, so refreshing a mark does
// not run the command.
void CMainFrame::UpdateCommandUi() {
    const CommandState state = current_command_state();
    auto apply = [&state](QAction* a, bool is_menu) {
        const int id = a->data().toInt();
        CommandUi ui = command_update(id, state);
        a->setEnabled(ui.enabled);
        if (a->isCheckable() && ui.check >= 0) a->setChecked(ui.check == 1);
        if (is_menu && !ui.text.empty()) a->setText(QString::fromStdString(ui.text));
    };
    for (auto& [id, a] : menu_actions_) apply(a, true);
    for (auto& [id, a] : toolbar_actions_) apply(a, false);
    for (QAction* a : recent_actions_) apply(a, true);
    if (recent_anchor_) recent_anchor_->setEnabled(false);
    // The marks of the bars come from the widgets and override the ones set above. isVisible is
    // also false while the frame itself is hidden, so they settle at the first refresh after it is
    // shown.
    for (auto [it, end] = menu_actions_.equal_range(cmd::main_toolbar); it != end; ++it)
        it->second->setChecked(main_toolbar_ && main_toolbar_->isVisible());
    for (auto [it, end] = menu_actions_.equal_range(cmd::replay_toolbar); it != end; ++it)
        it->second->setChecked(replay_toolbar_ && replay_toolbar_->isVisible());
    for (auto [it, end] = menu_actions_.equal_range(cmd::status_bar); it != end; ++it)
        it->second->setChecked(statusBar()->isVisible());
}

void CMainFrame::RebuildRecentMenu() {
    if (!file_menu_ || !recent_anchor_ || !recent_list.changed) return;
    for (QAction* a : recent_actions_) {
        file_menu_->removeAction(a);
        a->deleteLater();
    }
    recent_actions_.clear();
    recent_anchor_->setVisible(recent_list.GetCount() == 0);
    for (int i = 0; i < recent_list.GetCount(); ++i) {
        auto* a = new QAction(QString::fromStdString(recent_list.GetMenuText(i)), file_menu_);
        // The id is the list index shifted: the third file, i = 2, gets recent_first + 2. The ids
        // after recent_first must stay free for the whole list.
        const int id = cmd::recent_first + i;
        a->setData(id);
        a->setStatusTip(QString::fromStdString(recent_list.GetAt(i)));
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        file_menu_->insertAction(recent_anchor_, a);
        recent_actions_.push_back(a);
    }
    recent_list.changed = false;
}

QAction* CMainFrame::menu_action(int id) const {
    auto it = menu_actions_.find(id);
    return it == menu_actions_.end() ? nullptr : it->second;
}

QAction* CMainFrame::toolbar_action(int id) const {
    auto it = toolbar_actions_.find(id);
    return it == toolbar_actions_.end() ? nullptr : it->second;
}

void CMainFrame::OnCommand(int id) {
    run_command(id);
    UpdateCommandUi();
}

void CMainFrame::set_status_text(const std::string& text) {
    if (status_label_) status_label_->setText(QString::fromStdString(text));
}

QString CMainFrame::status_text() const {
    return status_label_ ? status_label_->text() : QString();
}

void CMainFrame::RestoreFromMaximized(int left, int top, int right, int bottom) {
    if (!isMaximized()) return;
    showNormal();
    setGeometry(left, top, right - left, bottom - top);
}

// Gives the frame's outer corner with the size of the inside, the same pairing that ActivateFrame
// uses to place the window.
QRect CMainFrame::normal_rect() const {
    if (!isMaximized() && !isMinimized()) return QRect(pos(), size());
    // The normal geometry is the inside's; the frame's corner is as far above and left of it
    // as it is now.
    const QRect normal = normalGeometry();
    // With the inside at (58, 81) and the frame at (50, 50) the border is (8, 31), so a normal
    // inside at (108, 131) gives the corner (100, 100).
    return QRect(normal.topLeft() - (geometry().topLeft() - pos()), normal.size());
}

// Gathers profile, settings, command line and screen size into one PlacementInput, lets
// initial_placement decide and applies the result. Later calls return at once, so a moved window
// is not put back.
void CMainFrame::ActivateFrame() {
    if (activated_) return;
    activated_ = true;
    platform::ScreenInfo screen = platform::screen_info();
    int size_class = size_class_of_piece_set(piece_set, screen_bpp);
    CellSize cell = cell_size_of_class(size_class < 0 ? 3 : size_class);
    CellSize natural = default_main_size(cell, menuBar()->sizeHint().height(), 0,
                                         statusBar()->sizeHint().height());

    PlacementInput in;
    in.profile_rect = platform::profile_string("Window size", "Rect");
    in.icon = platform::profile_int("Window size", "icon", 0);
    in.max = platform::profile_int("Window size", "max", 0);
    in.setting_x = main_window_rect.x;
    in.setting_y = main_window_rect.y;
    // /X and /Y on the command line hold even where the profile's corner is used.
    if (the_app) {
        in.command_x = the_app->command_line().main_x;
        in.command_y = the_app->command_line().main_y;
    }
    in.settings_not_loaded = settings_not_loaded != 0;
    in.offset = instance_offset();
    in.desktop_width = screen.width;
    in.desktop_height = screen.height;
    in.default_width = natural.width;
    in.default_height = natural.height;
    Placement p = initial_placement(in);
    // The place is the frame's corner, so that the title bar is on the desktop (setGeometry
    // would put the inside there and the title bar above it); the size is the inside's.
    resize(p.normal.width(), p.normal.height());
    move(p.normal.left, p.normal.top);
    // The opening screens and the floating windows owned by this one have made its native
    // window already; QWidget::move does not reach it while it is hidden, and at the show
    // Qt would place it by its inside again. Its own window is placed by its frame here.
    if (QWindow* window = windowHandle()) {
        window->resize(p.normal.width(), p.normal.height());
        window->setFramePosition(QPoint(p.normal.left, p.normal.top));
    }
    last_pos_ = pos();
    switch (p.show) {
        case ShowState::minimized:
            // The maximized state is set first and survives showMinimized, so restoring the window
            // later gives a maximized one.
            if (p.restore_maximized) setWindowState(Qt::WindowMaximized);
            showMinimized();
            break;
        case ShowState::maximized:
            showMaximized();
            break;
        case ShowState::normal:
            show();
            break;
    }
    raise_floating_windows();
}

// Runs in a fixed order: a window already torn down closes at once, a print preview is closed in
// place of the program, and a refused SaveModified keeps the window open. The bars are stored
// before that question, so their state is kept even when the close is called off.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (destroyed_) {
        event->accept();
        return;
    }
    if (app_mode == shell_mode::print_preview) {
        OnClosePreview();
        event->ignore();
        return;
    }
    toolbar_shown = main_toolbar_->isVisible() ? 1 : 0;
    toolbar_style = 0;
    toolbar_x = 0;
    toolbar_y = 0;
    if (toolbar_shown && main_toolbar_->isFloating()) {
        QPoint at = mapFromGlobal(main_toolbar_->mapToGlobal(QPoint(0, 0)));
        toolbar_x = at.x();
        toolbar_y = at.y();
    }
    SaveBarState();
    if (!document_ || !document_->SaveModified()) {
        event->ignore();
        return;
    }
    OnDestroy();
    event->accept();
    close_owned_windows();
}

void CMainFrame::close_owned_windows() {
    // The tool windows (replay control, record, branch, comment) are top-level windows of
    // their own: one left on screen would keep the program running without its main window.
    close_replay_dialog();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible()) w->hide();
}

void CMainFrame::OnDestroy() {
    // Set first, so that a further close event is accepted without a second save question.
    destroyed_ = true;
    setAcceptDrops(false);
    // Read while the frame is still on screen, since a hidden frame reports its bars as invisible.
    status_bar_shown = statusBar()->isVisible() ? 1 : 0;
    const bool minimized = isMinimized();
    // A minimized window keeps the maximized bit, as ActivateFrame sets it, so both flags can be
    // stored as 1.
    const bool maximized = isMaximized() || (minimized && (windowState() & Qt::WindowMaximized));
    main_window_maximized = maximized ? 1 : 0;

    // The placement is stored without this copy's offset, so that the next first copy
    // opens where this one would have without it.
    QRect r = normal_rect();
    const int offset = instance_offset();
    // With an offset of 20 a frame at (120, 140) is stored at (100, 120); the size is unchanged.
    Rect stored{r.left() - offset, r.top() - offset, r.left() - offset + r.width(),
                r.top() - offset + r.height()};
    platform::write_profile_string("Window size", "Rect", format_profile_rect(stored));
    platform::write_profile_int("Window size", "icon", minimized ? 1 : 0);
    platform::write_profile_int("Window size", "max", maximized ? 1 : 0);
    platform::write_profile_string("Quendo", "ToolBar", saveState().toBase64().toStdString());

    // The settings take no negative corner: a left of -300 becomes 0 here, while the profile keeps
    // -300.
    main_window_rect.x = std::max(0, stored.left);
    main_window_rect.y = std::max(0, stored.top);
    main_window_rect.width = r.width();
    main_window_rect.height = r.height();
    if (!cd_mode) write_settings_file();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    const QPoint now = pos();
    if (!startup_done) {
        // Moves during the start only set the reference point, so placing the window does not drag
        // the floating windows along.
        last_pos_ = now;
        return;
    }
    const QPoint delta = now - last_pos_;
    // Updated before the tests below, so a distance moved with Shift held is not made up for by
    // the next move.
    last_pos_ = now;
    if (delta.isNull()) return;
    // With Shift held the floating windows stay where they are.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) == 0 && shell_hooks.frame_moved)
        shell_hooks.frame_moved(delta.x(), delta.y());
}

}  // namespace quendo::app
