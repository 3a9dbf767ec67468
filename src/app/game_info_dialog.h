// The information dialogs: 棋譜情報 (the game header) and 詰将棋情報 (the mate-problem
// header). Both show the fields of an InfoDialogModel as editable drop-down lists filled
// from the input histories and the candidate files; the rules live in record/record_info.
#pragma once

#include <QDialog>
#include <QWidget>
#include <vector>

#include "record/record_info.h"

namespace quendo::app {

class CInfoDialog : public QDialog {
    Q_OBJECT
  public:
    CInfoDialog(QWidget* parent, InfoDialogKind kind);
    InfoDialogModel& model() { return model_; }
    // Takes the texts from the controls into the model.
    void TakeTexts();

  private:
    InfoDialogModel model_;
    std::vector<QWidget*> controls_;
};

class CKifuInfoDlg : public CInfoDialog {
    Q_OBJECT
  public:
    explicit CKifuInfoDlg(QWidget* parent) : CInfoDialog(parent, InfoDialogKind::game) {}
};

// Runs the dialog of the kind and, on OK, puts its texts into the header. True on OK.
bool edit_info(QWidget* parent, InfoDialogKind kind);
// The commands 「棋譜情報」, 「詰将棋情報」 and 「棋譜/詰将棋情報」.
void EditRecordInfo(QWidget* parent);
void EditTsumeInfo(QWidget* parent);
void EditRecordOrTsumeInfo(QWidget* parent);

}  // namespace quendo::app
