// The mate-problem information dialog (詰将棋情報): number, title, composer, magazine, date,
// source, length, soundness, class, award and remarks of the record's header.
#pragma once

#include "app/game_info_dialog.h"

namespace quendo::app {

class CTumeInfoDlg : public CInfoDialog {
    Q_OBJECT
  public:
    explicit CTumeInfoDlg(QWidget* parent) : CInfoDialog(parent, InfoDialogKind::tsume) {}
    // Runs the dialog; on OK its texts replace the header fields. True on OK.
    static bool Run(QWidget* parent);
};

}  // namespace quendo::app
