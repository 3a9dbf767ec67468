#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMetaObject>
#include <QSysInfo>
#include <QThread>
#include <QWidget>
#include <unistd.h>

namespace quendo::platform {

namespace {
QElapsedTimer& process_timer() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

bool on_ui_thread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
}  // namespace

QtBackend::QtBackend() { process_timer(); }

Answer QtBackend::message_box(MessageKind kind, Buttons buttons, const std::string& text,
                              const std::string& caption) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case MessageKind::error: icon = QMessageBox::Critical; break;
        case MessageKind::warning: icon = QMessageBox::Warning; break;
        case MessageKind::info: icon = QMessageBox::Information; break;
        case MessageKind::question: icon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons std_buttons = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::ok: std_buttons = QMessageBox::Ok; break;
        case Buttons::ok_cancel: std_buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
        case Buttons::yes_no: std_buttons = QMessageBox::Yes | QMessageBox::No; break;
        case Buttons::yes_no_cancel:
            std_buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    std_buttons, main_window_);
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::yes;
        case QMessageBox::No: return Answer::no;
        case QMessageBox::Cancel: return Answer::cancel;
        default: return Answer::ok;
    }
}

void QtBackend::set_status_text(int column, const std::string& text) {
    std::function<void(int, const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = status_sink_;
    }
    if (!sink || !QCoreApplication::instance()) return;
    if (on_ui_thread()) {
        sink(column, text);
    } else {
        // A worker thread never touches widgets: the text is queued to the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [sink, column, text] { sink(column, text); },
            Qt::QueuedConnection);
    }
}

void QtBackend::warning_beep() { QApplication::beep(); }

void QtBackend::pump_one_message() {
    if (!on_ui_thread()) return;
    // Throttled: a search calls this very often, and processing events costs far more than
    // a node.
    std::int64_t now = monotonic_ms();
    if (now - last_pump_ms_ < 20) return;
    last_pump_ms_ = now;
    QCoreApplication::processEvents();
}

std::int64_t QtBackend::monotonic_ms() { return process_timer().elapsed(); }

std::time_t QtBackend::wall_clock() { return std::time(nullptr); }

std::uint64_t QtBackend::installed_memory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::string QtBackend::os_name() { return QSysInfo::prettyProductName().toStdString(); }

Folders QtBackend::folders() {
    std::lock_guard lock(mutex_);
    return folders_;
}

void QtBackend::set_main_window(QWidget* window) { main_window_ = window; }

void QtBackend::set_status_sink(std::function<void(int, const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    status_sink_ = std::move(sink);
}

void QtBackend::set_folders(Folders f) {
    std::lock_guard lock(mutex_);
    folders_ = std::move(f);
}

}  // namespace quendo::platform
