// The shell's small dialogs: the about box, the splash screen, the opening screen and the
// go-to-move dialog. Every modal dialog of the program runs through platform::run_modal.
#pragma once

#include <QDialog>
#include <QImage>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class QSpinBox;

namespace quendo::app {

// The widgets side by side, left-aligned, without margins: one line of a dialog's form.
QWidget* widget_row(std::initializer_list<QWidget*> widgets);

// A dialog that shows one picture of the program's resources at a fixed place.
class CPictureDialog : public QDialog {
    Q_OBJECT
  public:
    CPictureDialog(QWidget* parent, const char* bitmap, QPoint at, QSize size);
    // False when the picture could not be loaded (the message was shown).
    bool picture_loaded() const { return !picture_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage picture_;
    QPoint at_;
    QSize size_;
};

class CAboutDlg : public CPictureDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* frame);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The splash closes itself at the second tick of timer 3 (about two seconds).
class CSplashDlg : public CPictureDialog {
    Q_OBJECT
  public:
    static constexpr int kTimerId = 3;
    explicit CSplashDlg(QWidget* parent = nullptr);
    ~CSplashDlg() override;
    void OnTimer();
    int ticks() const { return ticks_; }

  private:
    int ticks_ = 0;
};

// The opening picture, with its music when enabled: setting 1 closes it when the music
// ends, 2 plays the music again until OK.
class COpeningDlg : public CPictureDialog {
    Q_OBJECT
  public:
    explicit COpeningDlg(QWidget* parent = nullptr);
    ~COpeningDlg() override;
    bool music_playing() const { return playing_; }
    void OnMusicEnd();

  private:
    void start_music();
    bool playing_ = false;
};

class CGoToMoveDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CGoToMoveDlg(QWidget* parent = nullptr);
    unsigned move_number = 0;
    QSpinBox* spin() const { return spin_; }
    // Puts move_number into the field before the dialog runs and reads it back on OK.
    int run();

  private:
    QSpinBox* spin_;
};

// The splash, then the opening screen, as the main frame's creation shows them.
void show_opening_screens(QWidget* frame);

// Shows a popup menu of (command id, text) items at a screen point and answers the chosen
// command id, or -1 when nothing was chosen or there was nothing to offer.
int exec_popup_menu(QWidget* owner, const std::vector<std::pair<int, QString>>& items,
                    const QPoint& at);

}  // namespace quendo::app
