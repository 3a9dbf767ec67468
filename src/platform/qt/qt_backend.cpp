/*
 * Carries out platform requests with Qt: it turns them into dialogs, processes, threads, sounds
 * and clipboard data, and turns Qt's results back into the platform's own types. Status texts may
 * come from any thread; they pass through deliver_status, which hands them to the sink on the UI
 * thread and drops those overtaken by a newer write. One mutex guards the sink and the folders,
 * and the profile is opened from the folders, either detected on first use or given by
 * set_folders. Message boxes and file choosers take the main window as their parent, so it should
 * be set before they are shown.
 */
#include "platform/qt/qt_backend.h"

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QAudioDevice>
#include <QClipboard>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMediaDevices>
#include <QMessageBox>
#include <QMetaObject>
#include <QMimeData>
#include <QProcess>
#include <QSoundEffect>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace quendo::platform {

namespace {
// One timer for the whole process, started by the first call. The backend's constructor makes that
// call, so monotonic_ms counts from then and not from its own first use.
QElapsedTimer& process_timer() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// Without an application object no thread counts as the UI thread, so callers fall into their
// other branch or return.
bool on_ui_thread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The dialog's filter texts, one per filter of the request in its order: the description,
// then the patterns the dialog matches. The descriptions name their patterns already
// ("棋譜(*.kif)"), so the dialog is asked to show the descriptions only (kHideDetails), else
// each type read "棋譜(*.kif) (*.kif)". The patterns stay in the text, since they decide which
// files are listed: "すべてのﾌｧｲﾙ (*.*)" matches "*", names without a dot too.
constexpr QFileDialog::Options kHideDetails = QFileDialog::HideNameFilterDetails;
QStringList filter_texts(const FileDialogRequest& request) {
    QStringList parts;
    for (const auto& [description, patterns] : request.filters)
        parts << QString::fromStdString(description) + " (" + QString::fromStdString(patterns) +
                     ")";
    return parts;
}

// The request's filter index counts from 1.
QString initial_filter(const QStringList& parts, const FileDialogRequest& request) {
    // With three filters, index 2 selects parts[1]; 0 or 4 falls back to the first filter, and an
    // empty list gives an empty string.
    if (request.filter_index >= 1 && request.filter_index <= parts.size())
        return parts[request.filter_index - 1];
    return parts.isEmpty() ? QString() : parts.front();
}

// The index from 1 of the filter the dialog had selected; 0 when it names none of them. A
// dialog that shows the descriptions only reports the description alone (Qt's own dialog),
// a native one the whole text; both are accepted.
int chosen_filter(const FileDialogRequest& request, const QStringList& parts,
                  const QString& selected) {
    // Runs of white space are reduced to one blank on both sides, so a dialog that changes the
    // spacing still matches. If two filters share a description and only that is reported, the
    // first of them wins.
    const QString wanted = selected.simplified();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString description =
            QString::fromStdString(request.filters[static_cast<std::size_t>(i)].first);
        if (parts[i].simplified() == wanted || description.simplified() == wanted)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// The two parts are joined without a separator, so the folder has to end in a slash: "/games/" and
// "a.kif" give "/games/a.kif".
QString start_path(const FileDialogRequest& request) {
    return QString::fromStdString(request.folder) + QString::fromStdString(request.file_name);
}
}  // namespace

void deliver_status(const std::function<void(int, const std::string&)>& sink, int column,
                    const std::string& text) {
    if (!sink || !QCoreApplication::instance()) return;
    // Writes made on the UI thread, by column: a worker's text queued before one of them is
    // out of date when it arrives (a search's last progress line after its result).
    static std::atomic<unsigned> ui_writes[4];
    // The clamp only picks a counter: column 7 shares the one of column 3, while the sink still
    // receives 7.
    std::atomic<unsigned>& writes = ui_writes[std::clamp(column, 0, 3)];
    if (on_ui_thread()) {
        // Counted before the sink runs, so a worker's text that is already queued is out of date
        // from this moment.
        ++writes;
        sink(column, text);
    } else {
        // A worker thread never touches widgets: the text is queued to the UI thread.
        const unsigned seen = writes.load();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [sink, column, text, seen, &writes] {
                // A worker that saw 4 is dropped if a UI write has made it 5 meanwhile. Two worker
                // texts that both saw 4 are both shown, in the order they were queued. The counter
                // is static, so the reference is still valid when the queued call runs.
                if (writes.load() == seen) sink(column, text);
            },
            Qt::QueuedConnection);
    }
}

QtBackend::QtBackend() {
    process_timer();
}
QtBackend::~QtBackend() = default;

namespace {
// An unattended question's answer: the one that starts nothing (no save, no replacement).
Answer unattended_answer(Buttons buttons) {
    switch (buttons) {
        case Buttons::ok:
            return Answer::ok;
        case Buttons::ok_cancel:
            return Answer::cancel;
        case Buttons::yes_no:
        case Buttons::yes_no_cancel:
            return Answer::no;
    }
    // Reached only by a value outside the enumeration, since each named case returns above.
    return Answer::ok;
}
}  // namespace

void QtBackend::set_unattended(bool unattended) {
    unattended_ = unattended;
}

Answer QtBackend::message_box(MessageKind kind, Buttons buttons, const std::string& text,
                              const std::string& caption) {
    // This branch comes before any widget is made, so it also serves a caller that is not on the
    // UI thread.
    if (unattended_) {
        const Answer answer = unattended_answer(buttons);
        std::string line = text;
        // The answer given is added to a question, so that the output shows how it was settled; a
        // plain message has nothing to add.
        if (buttons != Buttons::ok) line += answer == Answer::no ? "（いいえ）" : "（キャンセル）";
        std::fprintf(stderr, "quendo: %s\n", line.c_str());
        std::fflush(stderr);
        // The error output has already been written with its line breaks; only the copy for the
        // status line is flattened to one line.
        std::replace(line.begin(), line.end(), '\n', ' ');
        set_status_text(0, line);
        return answer;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case MessageKind::error:
            icon = QMessageBox::Critical;
            break;
        case MessageKind::warning:
            icon = QMessageBox::Warning;
            break;
        case MessageKind::info:
            icon = QMessageBox::Information;
            break;
        case MessageKind::question:
            icon = QMessageBox::Question;
            break;
    }
    QMessageBox::StandardButtons std_buttons = QMessageBox::Ok;
    switch (buttons) {
        case Buttons::ok:
            std_buttons = QMessageBox::Ok;
            break;
        case Buttons::ok_cancel:
            std_buttons = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case Buttons::yes_no:
            std_buttons = QMessageBox::Yes | QMessageBox::No;
            break;
        case Buttons::yes_no_cancel:
            std_buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text),
                    std_buttons, main_window_);
    // The box returns null for a button it does not have, so each label is set only where the
    // chosen set contains that button.
    if (QAbstractButton* b = box.button(QMessageBox::Yes)) b->setText(QStringLiteral("はい(&Y)"));
    if (QAbstractButton* b = box.button(QMessageBox::No)) b->setText(QStringLiteral("いいえ(&N)"));
    if (QAbstractButton* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("キャンセル"));
    switch (box.exec()) {
        case QMessageBox::Yes:
            return Answer::yes;
        case QMessageBox::No:
            return Answer::no;
        case QMessageBox::Cancel:
            return Answer::cancel;
        default:
            return Answer::ok;
    }
}

void QtBackend::set_status_text(int column, const std::string& text) {
    // The sink is copied under the lock and called after it is released. Called inside the lock, a
    // sink that asked for the folders or set a status text itself would block on the same mutex.
    std::function<void(int, const std::string&)> sink;
    {
        std::lock_guard lock(mutex_);
        sink = status_sink_;
    }
    deliver_status(sink, column, text);
}

void QtBackend::warning_beep() {
    QApplication::beep();
}

void QtBackend::pump_one_message() {
    // Events are processed on the UI thread only; a search running on a worker returns here at
    // once. This also means that one thread alone uses last_pump_ms_, which has no lock.
    if (!on_ui_thread()) return;
    // At most one dispatch every 10 ms: a search polls very often, and processing events
    // costs far more than a node.
    std::int64_t now = monotonic_ms();
    if (now - last_pump_ms_ < 10) return;
    // Stored before the events run, so a handler that pumps again within the 10 ms returns instead
    // of nesting. After a pump at 1000, a call at 1009 does nothing and one at 1010 dispatches.
    last_pump_ms_ = now;
    QCoreApplication::processEvents();
}

std::int64_t QtBackend::monotonic_ms() {
    return process_timer().elapsed();
}

void QtBackend::sleep_ms(int ms) {
    // A negative value cast to unsigned long would become an enormous wait, so zero and below
    // return at once.
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

namespace {
// Owns the thread and waits for it before deleting it, because destroying a QThread that still
// runs ends the program. Joining first and destroying later is fine: waiting for a finished thread
// returns immediately.
class QtWorker : public WorkerThread {
  public:
    explicit QtWorker(QThread* thread) : thread_(thread) {}
    ~QtWorker() override { join(); }
    void join() override { thread_->wait(); }

  private:
    std::unique_ptr<QThread> thread_;
};
}  // namespace

std::unique_ptr<WorkerThread> QtBackend::start_worker(std::size_t stack_bytes,
                                                      std::function<void()> body) {
    std::unique_ptr<QThread> thread(QThread::create(std::move(body)));
    // The stack size counts only for a thread that has not started yet, so this must stay before
    // start().
    thread->setStackSize(static_cast<uint>(stack_bytes));
    thread->start();
    // A thread that could not be created is neither running nor finished.
    if (!thread->isRunning() && !thread->isFinished()) return nullptr;
    // A body short enough to have finished already still yields a worker, whose join returns at
    // once.
    return std::make_unique<QtWorker>(thread.release());
}

std::time_t QtBackend::wall_clock() {
    return std::time(nullptr);
}

// Both factors are widened before the multiplication: 2097152 pages of 4096 bytes give 8589934592,
// more than 32 bits hold. A failed query returns -1 and ends as 0, meaning unknown.
std::uint64_t QtBackend::installed_memory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size);
}

std::string QtBackend::os_name() {
    return QSysInfo::prettyProductName().toStdString();
}

// Detects the folders and opens the profile on the first call. If set_folders ran earlier, the
// flag is already set and nothing is detected.
void QtBackend::ensure_folders() {
    std::lock_guard lock(mutex_);
    if (folders_known_) return;
    folders_ = detect_folders();
    folders_known_ = true;
    profile_.open(profile_file(folders_));
}

Folders QtBackend::folders() {
    // Must come before the lock, since ensure_folders locks the same non-recursive mutex.
    ensure_folders();
    std::lock_guard lock(mutex_);
    return folders_;
}

ScreenInfo QtBackend::screen_info() {
    return qt_screen_info();
}

bool QtBackend::start_timer(int id, int interval_ms, std::function<void()> on_tick) {
    return timers_.start(id, interval_ms, std::move(on_tick));
}

void QtBackend::stop_timer(int id) {
    timers_.stop(id);
}

bool QtBackend::try_lock_instance(int number) {
    return locks_.try_lock(number);
}
void QtBackend::unlock_instance(int number) {
    locks_.unlock(number);
}

std::optional<std::string> QtBackend::profile_value(const std::string& section,
                                                    const std::string& key) {
    ensure_folders();
    return profile_.value(section, key);
}

void QtBackend::set_profile_value(const std::string& section, const std::string& key,
                                  const std::string& value) {
    ensure_folders();
    profile_.set_value(section, key, value);
}

bool QtBackend::flush_profile() {
    return profile_.flush();
}

bool QtBackend::ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    const QStringList parts = filter_texts(request);
    // Goes in as the filter to preselect and comes back as the one the person left selected, from
    // which chosen_filter finds the index.
    QString selected = initial_filter(parts, request);
    QString chosen = QFileDialog::getOpenFileName(
        main_window_, QString::fromStdString(request.title), start_path(request), parts.join(";;"),
        &selected, kHideDetails);
    // An empty path means that the person cancelled; the answer is then left as the caller passed
    // it.
    if (chosen.isEmpty()) return false;
    answer.path = chosen.toStdString();
    answer.filter_index = chosen_filter(request, parts, selected);
    return true;
}

bool QtBackend::ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    const QStringList parts = filter_texts(request);
    QString selected = initial_filter(parts, request);
    // With these options Qt's dialog itself asks before an existing file is chosen, so a path
    // returned here has already been confirmed.
    QString chosen = QFileDialog::getSaveFileName(
        main_window_, QString::fromStdString(request.title), start_path(request), parts.join(";;"),
        &selected, kHideDetails);
    if (chosen.isEmpty()) return false;
    answer.path = chosen.toStdString();
    answer.filter_index = chosen_filter(request, parts, selected);
    return true;
}

bool QtBackend::ask_folder(const std::string& title, const std::string& start, std::string& path) {
    QString chosen = QFileDialog::getExistingDirectory(main_window_, QString::fromStdString(title),
                                                       QString::fromStdString(start));
    if (chosen.isEmpty()) return false;
    path = chosen.toStdString();
    // Gives the folder the trailing slash that start_path relies on: "/games" becomes "/games/",
    // while the root "/" stays as it is.
    if (path.back() != '/') path += '/';
    return true;
}

bool QtBackend::start_program(const std::string& program, const std::vector<std::string>& args,
                              const std::string& working_folder) {
    // Each entry reaches the program as one argument, blanks included, because no shell splits the
    // line. The program runs detached, so the result tells whether it started, not how it ended.
    QStringList list;
    for (const auto& a : args) list << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), list,
                                   QString::fromStdString(working_folder));
}

bool QtBackend::open_document(const std::string& path) {
    if (!QFileInfo::exists(QString::fromStdString(path))) return false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(path));
    if (QDesktopServices::openUrl(url)) return true;
    // Outside a recognised desktop session Qt may not find the opener itself: xdg-open is
    // asked directly, with the file as its one argument (no shell reads the name).
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {url.toString()});
}

std::string QtBackend::find_program(const std::string& name) {
    // A program that is not on the search path gives an empty string.
    return QStandardPaths::findExecutable(QString::fromStdString(name)).toStdString();
}

bool QtBackend::sound_output_available() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

bool QtBackend::play_sound_file(const std::string& path, std::function<void()> on_end) {
    QString file = QString::fromStdString(path);
    if (!QFileInfo::exists(file) || !sound_output_available()) return false;
    // Ends the previous sound without calling its on_end, so a replaced sound does not report an
    // end.
    stop_sound();
    sound_ = std::make_unique<QSoundEffect>();
    sound_->setSource(QUrl::fromLocalFile(file));
    QSoundEffect* effect = sound_.get();
    // The effect is also the context of the connection, so the handler disappears together with
    // it.
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [this, effect, on_end] {
        // The end of playing, unless stop_sound ended it.
        if (!effect->isPlaying() && !sound_stopping_ && effect->status() == QSoundEffect::Ready &&
            on_end)
            on_end();
    });
    sound_->play();
    // Any state but Error counts as success, so a file that is still loading returns true.
    return sound_->status() != QSoundEffect::Error;
}

void QtBackend::stop_sound() {
    if (!sound_) return;
    // stop() can emit playingChanged before it returns; the flag tells the handler that this end
    // was requested and on_end must stay silent.
    sound_stopping_ = true;
    sound_->stop();
    sound_stopping_ = false;
    // Deleted later because on_end may call this from inside the effect's own signal, where
    // deleting it at once would destroy the sender. Releasing it leaves sound_ null, so a second
    // stop does nothing.
    sound_.release()->deleteLater();
}

std::vector<std::string> QtBackend::installed_font_families() {
    return qt_font_families();
}

std::unique_ptr<Surface> QtBackend::create_surface(int width, int height) {
    return make_qt_surface(width, height);
}

bool QtBackend::load_image(const std::string& path, Image& image) {
    return qt_load_image(path, image);
}

std::string QtBackend::clipboard_text() {
    return QGuiApplication::clipboard()->text().toStdString();
}

bool QtBackend::clipboard_has_text() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool QtBackend::set_clipboard_text(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
}

bool QtBackend::set_clipboard_image(const Image& image, int bits_per_pixel) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || image.empty()) return false;
    // Only wraps the caller's pixels, which must be packed rows of four bytes each: a width of 100
    // means 400 bytes per row.
    const QImage pixels(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                        image.height, image.width * 4, QImage::Format_ARGB32);
    // The conversion also copies the pixels out of the caller's image. A one-bit picture is
    // kept as a two-colour indexed image, so its bitmap offers carry the colour table.
    const QImage picture = bits_per_pixel == 1
                               ? pixels.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)
                               : pixels.convertToFormat(QImage::Format_RGB32);
    if (picture.isNull()) return false;
    // Qt offers the image in the desktop's bitmap formats (image/png, image/bmp, ...).
    auto* data = new QMimeData;
    data->setImageData(picture);
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard->setMimeData(data);
    return true;
}

// There is no script here, so no name has a prepared answer.
std::optional<int> QtBackend::scripted_dialog(const std::string&) {
    return std::nullopt;
}

void QtBackend::set_main_window(QWidget* window) {
    main_window_ = window;
}

void QtBackend::set_status_sink(std::function<void(int, const std::string&)> sink) {
    std::lock_guard lock(mutex_);
    status_sink_ = std::move(sink);
}

// Called before the first use, this keeps detection from running; called later, it replaces the
// folders and opens the profile that belongs to the new ones.
void QtBackend::set_folders(Folders f) {
    std::lock_guard lock(mutex_);
    folders_ = std::move(f);
    folders_known_ = true;
    profile_.open(profile_file(folders_));
}

}  // namespace quendo::platform
