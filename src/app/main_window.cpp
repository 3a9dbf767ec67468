/*
 * Builds the main window with its title, starting size and ready message.
 */
#include "app/main_window.h"

#include <QStatusBar>

namespace quendo::app {

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Quendo"));
    resize(800, 600);
    statusBar()->showMessage(QStringLiteral("レディ"));
}

}  // namespace quendo::app
