// The program's main window.
#pragma once

#include <QMainWindow>

namespace quendo::app {

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
};

}  // namespace quendo::app
