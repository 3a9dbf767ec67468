// The replay control dialog: a small tool window of replay mode with five picture buttons
// (run back, one back, stop, one forward, run forward) and a speed bar. Its rules are in
// play/replay_dialog_rules.h; this class only shows them.
#pragma once

#include <QDialog>

class QPushButton;
class QScrollBar;

namespace quendo::app {

class CReplayDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CReplayDlg(QWidget* owner);
    // Remembers the window's place in the settings (再現ウィンドウ).
    void SavePosition();
    // A key letter of the dialog (D, F, Z, S, A): true when it was one.
    bool OnKey(int key);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void OnInitDialog();
    void OnButton(int button);
    QPushButton* buttons_[5] = {};
    QScrollBar* speed_ = nullptr;
};

// The open dialog, or none outside replay mode.
CReplayDlg* replay_dialog();
// Opens the dialog (once) and closes it, keeping its place.
void open_replay_dialog(QWidget* owner);
void close_replay_dialog();

}  // namespace quendo::app
