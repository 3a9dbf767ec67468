// The main frame's bars: the main and replay toolbars with their labels and stop buttons,
// and the print-preview bar.
#include "app/main_frame.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include "app/commands.h"
#include "app/resources.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "settings/settings.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

// One row of a toolbar table. The image is the picture index handed to toolbar_icon for the bar's
// strip; separators carry -1, which is not read because BuildToolbar handles id 0 before it asks
// for an icon.
struct Button {
    int id;  // 0: separator
    const char* label;
    int image;
};

// The main toolbar's 18 positions and the replay toolbar's ten.
const Button kMainButtons[] = {
    {cmd::open, "開く", 0},
    {cmd::save, "保存", 1},
    {cmd::print_board, "印刷", 2},
    {0, "", -1},
    {cmd::copy_board, "コピー", 3},
    {cmd::paste, "貼付け", 4},
    {cmd::settings, "設定", 5},
    {cmd::info_toolbar, "情報", 6},
    {0, "", -1},
    {cmd::new_game, "新規", 7},
    {cmd::continue_game, "継続", 8},
    {cmd::hint, "ヒント", 9},
    {cmd::solve, "詰将棋", 10},
    {cmd::resign, "投了", 11},
    {cmd::interrupt, "中断", 12},
    {cmd::take_back, "待った", 13},
    {0, "", -1},
    {cmd::help, "ヘルプ", 14},
};
// The two branch buttons have empty labels, so BuildToolbar shows their command names as text
// instead.
const Button kReplayButtons[] = {
    {cmd::replay_start, "開始", 0},   {cmd::replay_back_run, "連続", 1},
    {cmd::replay_back, "１手", 2},    {cmd::replay_stop, "停止", 3},
    {cmd::replay_forward, "１手", 4}, {cmd::replay_forward_run, "連続", 5},
    {cmd::replay_end, "最終", 6},     {0, "", -1},
    {cmd::back_to_branch, "", 7},     {cmd::forward_to_branch, "", 8},
};
// These positions index main_buttons_ and count the separators: with separators at 3 and 8, hint
// falls on 11 and solve on 12. Moving a row of kMainButtons means changing them too.
constexpr int kHintPosition = 11;
constexpr int kMatePosition = 12;

}  // namespace

// Fills a bar from one of the two tables: which 0 takes the main table, any other value the replay
// table. Only the main bar's actions are also kept by position, for SetButton.
QToolBar* CMainFrame::BuildToolbar(const char* title, const char* object_name, const QString& strip,
                                   int which) {
    auto* bar = new QToolBar(QString::fromUtf8(title), this);
    // saveState and restoreState recognise a toolbar by its object name, so it has to be set and
    // stay the same between runs.
    bar->setObjectName(QString::fromLatin1(object_name));
    bar->setIconSize(QSize(16, 15));
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    const Button* buttons = which == 0 ? kMainButtons : kReplayButtons;
    const int count = which == 0 ? std::size(kMainButtons) : std::size(kReplayButtons);
    for (int i = 0; i < count; ++i) {
        const Button& b = buttons[i];
        if (b.id == 0) {
            QAction* sep = bar->addSeparator();
            // Separators are stored as well, so that an index in main_buttons_ equals the row in
            // the table.
            if (which == 0) main_buttons_.push_back(sep);
            continue;
        }
        QIcon icon = toolbar_icon(strip, b.image);
        QString label = QString::fromUtf8(b.label);
        QString tip = QString::fromStdString(command_name(b.id));
        QAction* a = bar->addAction(icon, label.isEmpty() ? tip : label);
        // Without its picture the button shows its label instead.
        if (icon.isNull() && label.isEmpty()) a->setText(tip);
        a->setToolTip(tip);
        a->setStatusTip(tip);
        a->setData(b.id);
        // The id is read from the action at the moment of the click, not captured here, so
        // SetButton can give the button another command without reconnecting it.
        connect(a, &QAction::triggered, this, [this, a] { OnCommand(a->data().toInt()); });
        toolbar_actions_.emplace(b.id, a);
        if (which == 0) main_buttons_.push_back(a);
    }
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// Labels appear only when both the setting and the current shown flag are on. A bar that does not
// exist yet is skipped.
void CMainFrame::ApplyToolbarLabels() {
    const Qt::ToolButtonStyle style = toolbar_text_enabled && toolbar_text_shown
                                          ? Qt::ToolButtonTextUnderIcon
                                          : Qt::ToolButtonIconOnly;
    for (QToolBar* bar : {main_toolbar_, replay_toolbar_})
        if (bar) bar->setToolButtonStyle(style);
}

void CMainFrame::ShowToolbarText() {
    toolbar_text_shown = 1;
    ApplyToolbarLabels();
}

void CMainFrame::HideToolbarText() {
    toolbar_text_shown = 0;
    ApplyToolbarLabels();
}

// Turns an existing main toolbar button into another command: its data, tooltip, picture and its
// key in toolbar_actions_ change together. A position outside the built buttons is ignored.
void CMainFrame::SetButton(int position, int id, int image) {
    if (position < 0 || position >= static_cast<int>(main_buttons_.size())) return;
    QAction* a = main_buttons_[static_cast<std::size_t>(position)];
    // The map is keyed by the old id, which the caller does not pass, so the entry is searched by
    // its action. Left in place, it would keep the button listed under two commands.
    for (auto it = toolbar_actions_.begin(); it != toolbar_actions_.end(); ++it) {
        if (it->second == a) {
            toolbar_actions_.erase(it);
            break;
        }
    }
    a->setData(id);
    QIcon icon = toolbar_icon(QStringLiteral("toolbar128"), image);
    // When the picture cannot be loaded the button keeps its former icon.
    if (!icon.isNull()) a->setIcon(icon);
    a->setToolTip(QString::fromStdString(command_name(id)));
    toolbar_actions_.emplace(id, a);
}

// Moves every menu item of one command to another id; an empty text keeps the present wording. If
// nothing is listed under the old id, nothing happens, so a repeated call does no harm.
void CMainFrame::SetMenuCommand(int old_id, int new_id, const QString& text) {
    std::vector<QAction*> moved;
    // The actions are copied out first, because the erase below invalidates the iterators of this
    // range.
    for (auto [it, end] = menu_actions_.equal_range(old_id); it != end; ++it)
        moved.push_back(it->second);
    menu_actions_.erase(old_id);
    for (QAction* a : moved) {
        a->setData(new_id);
        if (!text.isEmpty()) a->setText(text);
        menu_actions_.emplace(new_id, a);
    }
}

void CMainFrame::SetStopMateButton() {
    SetButton(kMatePosition, cmd::stop_solving, 18);
    SetMenuCommand(cmd::solve, cmd::stop_solving, QStringLiteral("詰将棋の中止(&Q)"));
    UpdateToolbar();
}

void CMainFrame::SetStopThinkingButton() {
    SetButton(kHintPosition, cmd::stop_thinking, 17);
    SetMenuCommand(cmd::hint, cmd::stop_thinking, QString());
    UpdateToolbar();
}

// Same command as the stop-thinking button; only the picture differs, 19 instead of 17.
void CMainFrame::SetStopReceivingButton() {
    SetButton(kHintPosition, cmd::stop_thinking, 19);
    SetMenuCommand(cmd::hint, cmd::stop_thinking, QString());
    UpdateToolbar();
}

// Undoes any of the three stop states without knowing which was set: an untouched button just gets
// its own id again, and an untouched menu item is not found under the stop id.
void CMainFrame::RestoreHintMateButtons() {
    SetButton(kHintPosition, cmd::hint, 9);
    SetButton(kMatePosition, cmd::solve, 10);
    SetMenuCommand(cmd::stop_thinking, cmd::hint, QStringLiteral("ヒント(&H)\tCtrl+H"));
    SetMenuCommand(cmd::stop_solving, cmd::solve, QStringLiteral("詰将棋を解く(&M)\tCtrl+W"));
    ApplyToolbarLabels();
    UpdateToolbar();
}

// Does nothing once the mode is print preview, so it has to run before the mode is switched. That
// check also keeps a second call from recording the already hidden bars as their normal state.
void CMainFrame::EnterPreview(int) {
    if (app_mode == shell_mode::print_preview) return;
    // The layout is stored before the bars are hidden, since OnClosePreview restores it from the
    // profile.
    SaveBarState();
    main_toolbar_was_visible_ = main_toolbar_->isVisible();
    replay_toolbar_was_visible_ = replay_toolbar_->isVisible();
    main_toolbar_->hide();
    replay_toolbar_->hide();
    preview_bar_->show();
}

void CMainFrame::OnClosePreview() {
    std::string state = platform::profile_string(kBarSection, "State");
    if (!state.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
    preview_bar_->hide();
    // Visibility is set after restoreState, which can itself show or hide bars, so the flags taken
    // on entry have the last word.
    main_toolbar_->setVisible(main_toolbar_was_visible_);
    replay_toolbar_->setVisible(replay_toolbar_was_visible_);
    // With a hook installed, leaving the preview mode is left to it; otherwise the mode and title
    // are reset here.
    if (shell_hooks.end_preview) {
        shell_hooks.end_preview();
    } else if (app_mode == shell_mode::print_preview) {
        app_mode = shell_mode::normal;
        update_frame_title();
    }
}

void CMainFrame::SaveBarState() {
    // saveState returns binary data; base64 makes it fit a profile string.
    const std::string state = saveState().toBase64().toStdString();
    platform::write_profile_string(kBarSection, "State", state);
}

}  // namespace quendo::app
