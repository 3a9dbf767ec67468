/*
 * Opens the shared record-information dialog in its mate-problem form.
 */
#include "app/mate_info_dialog.h"

namespace quendo::app {

bool CTumeInfoDlg::Run(QWidget* parent) {
    return edit_info(parent, InfoDialogKind::tsume);
}

}  // namespace quendo::app
