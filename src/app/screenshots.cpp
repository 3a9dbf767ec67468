#include "app/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>

#include "app/dialogs.h"
#include "app/main_frame.h"

namespace quendo::app {

namespace {
void settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

bool save(QWidget* widget, const QString& path) {
    widget->show();
    widget->raise();
    settle();
    return widget->grab().save(path, "PNG");
}
}  // namespace

bool take_screenshots(CMainFrame* frame, const std::string& folder) {
    QDir dir(QString::fromStdString(folder));
    if (!dir.exists() && !QDir().mkpath(dir.path())) return false;
    bool ok = save(frame, dir.filePath("main.png"));

    int n = 0;
    for (QAction* top : frame->menuBar()->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        frame->RebuildRecentMenu();
        frame->UpdateCommandUi();
        menu->popup(frame->mapToGlobal(QPoint(0, 0)));
        settle();
        ok = menu->grab().save(dir.filePath(QStringLiteral("menu-%1.png").arg(++n)), "PNG") && ok;
        menu->hide();
    }

    {
        CAboutDlg about(frame);
        ok = save(&about, dir.filePath("about.png")) && ok;
    }
    {
        CSplashDlg splash(frame);
        ok = save(&splash, dir.filePath("splash.png")) && ok;
    }
    {
        COpeningDlg opening(frame);
        ok = save(&opening, dir.filePath("opening.png")) && ok;
    }
    {
        CGoToMoveDlg go_to(frame);
        go_to.spin()->setValue(25);
        ok = save(&go_to, dir.filePath("goto.png")) && ok;
    }
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("終了確認"),
                        QStringLiteral("対局を中断しますか？"), QMessageBox::Yes | QMessageBox::No,
                        frame);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("はい(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("いいえ(&N)"));
        ok = save(&box, dir.filePath("question.png")) && ok;
    }
    return ok;
}

}  // namespace quendo::app
