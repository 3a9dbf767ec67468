// The main frame: menus, the main and replay toolbars, the status bar and the print-preview
// bar around the main view; its placement is restored at the first activation and stored
// when it is destroyed, and closing it asks the document first.
#pragma once

#include <QMainWindow>
#include <map>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace quendo {
class CTanzaDoc;
}

namespace quendo::app {

class CMainFrame : public QMainWindow {
    Q_OBJECT
  public:
    explicit CMainFrame(CTanzaDoc* document, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the bars and menus and, unless a command-line action or the setting says
    // otherwise, shows the splash and opening screens. False when a bar cannot be made.
    bool OnCreate();
    // The first activation: the placement from the profile and the settings, then show.
    void ActivateFrame();

    // Enable states, check marks and texts of every menu item and button, now.
    void UpdateCommandUi();
    void UpdateToolbar() { UpdateCommandUi(); }
    void UpdateReplayToolbar() { UpdateCommandUi(); }
    // While the program computes, the hint and mate buttons and menu items stop it.
    void SetStopMateButton();
    void SetStopThinkingButton();
    void SetStopReceivingButton();
    void RestoreHintMateButtons();
    void ShowToolbarText();
    void HideToolbarText();
    void ApplyStatusFont();
    void EnterPreview(int print_kind);
    void OnClosePreview();
    void RestoreFromMaximized(int left, int top, int right, int bottom);

    void set_status_text(const std::string& text);
    QString status_text() const;
    QAction* menu_action(int id) const;
    QAction* toolbar_action(int id) const;
    QToolBar* main_toolbar() const { return main_toolbar_; }
    QToolBar* replay_toolbar() const { return replay_toolbar_; }
    QToolBar* preview_bar() const { return preview_bar_; }
    QMenu* file_menu() const { return file_menu_; }
    // The window's normal place (as when neither minimised nor maximised): the frame's
    // corner, where the window is placed and stored, and the inside's size.
    QRect normal_rect() const;
    // Handles a dropped file as the main window does.
    void OnDropFiles(const std::string& path);
    // Rebuilds the recent-file items of the file menu when the list changed.
    void RebuildRecentMenu();

    // The profile section of the bars' state, and the preview bar's commands.
    static constexpr const char* kBarSection = "ToolBar";
    static constexpr int kPreviewPrint = 1057, kPreviewFont = 1058, kPreviewClose = 1059;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Hides every other window of the program when the main window closes.
    void close_owned_windows();
    void BuildMenus();
    QToolBar* BuildToolbar(const char* title, const char* object_name, const QString& strip,
                           int which);
    void ApplyToolbarLabels();
    void SaveBarState();
    void OnDestroy();
    void OnCommand(int id);
    void SetButton(int position, int id, int image);
    void SetMenuCommand(int old_id, int new_id, const QString& text);

    CTanzaDoc* document_;
    QLabel* status_label_ = nullptr;
    QToolBar* main_toolbar_ = nullptr;
    QToolBar* replay_toolbar_ = nullptr;
    QToolBar* preview_bar_ = nullptr;
    QMenu* file_menu_ = nullptr;
    QAction* recent_anchor_ = nullptr;
    std::vector<QAction*> recent_actions_;
    std::multimap<int, QAction*> menu_actions_;
    std::multimap<int, QAction*> toolbar_actions_;
    std::vector<QAction*> main_buttons_;  // the 18 positions of the main toolbar
    QPoint last_pos_;
    bool activated_ = false;
    bool destroyed_ = false;
    bool main_toolbar_was_visible_ = true;
    bool replay_toolbar_was_visible_ = true;
};

// The one main frame (null before it exists).
extern CMainFrame* main_frame;

}  // namespace quendo::app
