// The dialogs of the game analysis: the settings of a run (range, side, items, times, level)
// and the finding shown during a run with its continue and stop buttons.
#pragma once

#include <QDialog>
#include <QPoint>
#include <string>

class QCheckBox;
class QDir;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace quendo::app {

// What the settings dialog edits.
struct AnalyzeDialogValues {
    int side = 0;  // 0 both, 1 sente (下手), 2 gote (上手)
    int start_move = 1;
    int end_move = 1;
    int book = 1;
    int engine = 1;
    int mate = 1;
    int mate_seconds = 2;
    int engine_seconds = 20;
    int stop_at_finding = 1;
    int write_to_record = 1;
    int report_missing_book = 1;
    int detection_level = 30;
};

class CAnalyzeDlg : public QDialog {
    Q_OBJECT
  public:
    CAnalyzeDlg(QWidget* parent, const AnalyzeDialogValues& values);
    AnalyzeDialogValues values() const;
    // OK refuses a mate time outside 1..180 with the range message and stays open.
    void accept() override;

    QCheckBox* engine_box() const { return engine_; }
    QCheckBox* mate_box() const { return mate_; }
    QSpinBox* engine_seconds_box() const { return engine_seconds_; }
    QSpinBox* mate_seconds_box() const { return mate_seconds_; }
    QSpinBox* level_box() const { return level_; }

  private:
    void update_enabling();
    QRadioButton* sides_[3];
    QSpinBox* start_;
    QSpinBox* end_;
    QCheckBox* book_;
    QCheckBox* engine_;
    QCheckBox* mate_;
    QSpinBox* mate_seconds_;
    QSpinBox* engine_seconds_;
    QCheckBox* stop_;
    QCheckBox* comment_;
    QCheckBox* missing_;
    QSpinBox* level_;
};

// The range message of a number box.
std::string analysis_range_message(int low, int high);

class CAnalyzeResultDlg : public QDialog {
    Q_OBJECT
  public:
    // text: lines joined by "\r\n".
    CAnalyzeResultDlg(QWidget* parent, const std::string& text);
    // Remembers where the dialog stood for the next finding.
    void done(int result) override;
    QPlainTextEdit* text_box() const { return text_; }
    // The dialog's last top-left corner, shared by every finding of every run; (0, 0) means
    // none yet (the dialog opens where the window system puts it).
    static QPoint remembered;

  private:
    QPlainTextEdit* text_;
};

// The finding dialog as the run asks for it: 0 continue, -1 stop.
int show_finding_dialog(QWidget* parent, const std::string& text);

// The analysis command: the settings dialog, then the run, then the report opened; while a
// run is going the same command asks it to stop.
void analyze_record_command();
class CMainFrame;
void install_analysis_commands(CMainFrame* frame);

// Pictures of both dialogs (scripts/screenshots).
bool take_analysis_screenshots(QWidget* frame, const QDir& dir);

}  // namespace quendo::app
