#include <QApplication>

#include "app/main_window.h"
#include "platform/qt/qt_backend.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quendo::platform::QtBackend backend;
    quendo::platform::set_backend(&backend);
    quendo::app::CMainFrame frame;
    backend.set_main_window(&frame);
    frame.show();
    return app.exec();
}
