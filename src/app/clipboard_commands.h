// The Edit menu's record exchange: the text copies of the record and the board, paste and
// merge, the variation diagram with its options dialog, and the batch conversion of the
// File menu. The work is done by the record code; this file routes the commands and runs
// the dialogs.
#pragma once

#include <QDialog>

class QMainWindow;
class QSpinBox;
class QRadioButton;

namespace quendo::app {

class CMainFrame;

// The options of the variation diagram: depth limit, move form and the two column widths.
class CVariationDiagramDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CVariationDiagramDlg(QWidget* parent = nullptr);
    // Fills the controls from the settings, runs the dialog and on OK writes the values back:
    // QDialog::Accepted or Rejected.
    int run();

    QSpinBox* depth() const { return depth_; }
    QRadioButton* full_width() const { return full_; }
    QRadioButton* half_width() const { return half_; }
    QSpinBox* full_column() const { return full_column_; }
    QSpinBox* half_column() const { return half_column_; }

  private:
    QSpinBox* depth_;
    QRadioButton* full_;
    QRadioButton* half_;
    QSpinBox* full_column_;
    QSpinBox* half_column_;
};

// Copies the main view's picture (its client area less one pixel each way; in print preview
// without the button bar, in two colours when ビットマップ２値 is on) as an image.
void CopyBoardBitmap(QMainWindow* frame);

// The variation-diagram command: the options, then the text on the clipboard.
void CopyVariationDiagram(QWidget* parent);

// Installs the handlers of the exchange commands and the English writers' and paste hooks.
void install_exchange_commands(CMainFrame* frame);

}  // namespace quendo::app
