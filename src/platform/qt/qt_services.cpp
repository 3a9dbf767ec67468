/*
 * Supplies the desktop services behind the platform layer: folders, the INI profile, instance
 * locks, timers, screen and font queries, and image loading. The folders come first, since the
 * profile's path is built from the settings folder and handed to the store's open; until then
 * reads find nothing and writes are dropped. The profile store and the instance locks guard their
 * state with a mutex, while the timers have none and belong to the UI thread. Timers, screen and
 * font queries need a Qt application object and otherwise report failure or return default or
 * empty results.
 */
#include "platform/qt/qt_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLockFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include "platform/bmp_image.h"
#include "platform/files.h"
#include "platform/paths.h"

#ifndef QUENDO_BUILD_RESOURCE_DIR
#define QUENDO_BUILD_RESOURCE_DIR ""
#endif

namespace quendo::platform {

namespace {
// Callers append a bare name to the result, as profile_file does: "/a/b" and "/a/b/" both give
// "/a/b/".
std::string with_slash(QString path) {
    if (!path.endsWith('/')) path += '/';
    return path.toStdString();
}
}  // namespace

Folders detect_folders() {
    Folders f;
    QString program;
    if (QCoreApplication::instance()) {
        // An installed program looks for its resources beside its own folder: /usr/bin leads to
        // /usr/share/quendo. canonicalPath then removes the ".." and resolves links.
        QDir installed(QCoreApplication::applicationDirPath() + "/../share/quendo");
        if (installed.exists()) program = installed.canonicalPath();
    }
    // QDir takes an empty path as the current folder, which would pass exists(), so emptiness is
    // tested separately.
    if (program.isEmpty() && QDir(QStringLiteral(QUENDO_BUILD_RESOURCE_DIR)).exists() &&
        !QStringLiteral(QUENDO_BUILD_RESOURCE_DIR).isEmpty())
        program = QStringLiteral(QUENDO_BUILD_RESOURCE_DIR);
    if (program.isEmpty()) program = QDir::currentPath();
    f.program = with_slash(program);

    // Qt takes the home from HOME alone and stands "/" in for a missing one; the platform's
    // home falls back on the password database, as quendo-cli's does. Without any home there
    // are no folders of the user's (the program refuses to start).
    const QString home = QString::fromStdString(files::home_folder());
    if (home.isEmpty()) return f;
    const QString config = QString::fromStdString(files::config_folder());
    f.settings = with_slash(config + "/VELMORA/Quendo7");
    // Qt derives the documents folder from its own idea of the home, so its answer is used only
    // when both homes agree; otherwise Documents under the platform's home is taken.
    const bool qt_home_is_users = QDir(QDir::homePath()) == QDir(home);
    QString documents = qt_home_is_users
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : QString();
    if (documents.isEmpty()) documents = home + "/Documents";
    f.records = with_slash(documents + "/Quendo");
    files::make_directories(f.settings);
    files::make_directories(f.records);
    return f;
}

std::string profile_file(const Folders& folders) {
    return folders.settings + profile_file_name;
}

QtProfileStore::QtProfileStore() = default;
QtProfileStore::~QtProfileStore() {
    flush();
}

void QtProfileStore::open(const std::string& ini_path) {
    std::lock_guard lock(mutex_);
    // Opening again replaces the store; the old QSettings writes its pending changes as it is
    // destroyed.
    settings_ = std::make_unique<QSettings>(QString::fromStdString(ini_path), QSettings::IniFormat);
}

std::optional<std::string> QtProfileStore::value(const std::string& section,
                                                 const std::string& key) {
    std::lock_guard lock(mutex_);
    if (!settings_) return std::nullopt;
    QString path = QString::fromStdString(section) + '/' + QString::fromStdString(key);
    // Asking contains first keeps a missing key (nullopt) apart from one stored with an empty
    // value.
    if (!settings_->contains(path)) return std::nullopt;
    return settings_->value(path).toString().toStdString();
}

void QtProfileStore::set_value(const std::string& section, const std::string& key,
                               const std::string& value) {
    std::lock_guard lock(mutex_);
    if (!settings_) return;
    settings_->setValue(QString::fromStdString(section) + '/' + QString::fromStdString(key),
                        QString::fromStdString(value));
}

// A store that was never opened has nothing to write and counts as success. Otherwise sync writes
// pending changes and also takes in changes made to the file by others.
bool QtProfileStore::flush() {
    std::lock_guard lock(mutex_);
    if (!settings_) return true;
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

QtInstanceLocks::QtInstanceLocks() = default;
QtInstanceLocks::~QtInstanceLocks() = default;

bool QtInstanceLocks::try_lock(int number) {
    std::lock_guard lock(mutex_);
    // A number this object already holds is refused without touching its file.
    if (held_.count(number)) return false;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    QDir().mkpath(dir);
    auto file =
        std::make_unique<QLockFile>(dir + QStringLiteral("/Quendo Instance%1.lock").arg(number));
    // A lock whose owner process is gone is removed by tryLock itself.
    file->setStaleLockTime(0);
    // The stale time of 0 turns off expiry by age, so a copy that has run for days keeps its lock.
    // The 0 here means one attempt without waiting.
    if (!file->tryLock(0)) return false;
    held_[number] = std::move(file);
    return true;
}

void QtInstanceLocks::unlock(int number) {
    std::lock_guard lock(mutex_);
    // Destroying the QLockFile releases the lock and removes its file; a number not held is
    // ignored.
    held_.erase(number);
}

QtTimers::QtTimers() = default;
QtTimers::~QtTimers() {
    for (auto& [id, timer] : timers_) delete timer;
}

bool QtTimers::start(int id, int interval_ms, std::function<void()> on_tick) {
    // Tested before stop, so a refused start leaves a running timer with the same id untouched.
    if (!QCoreApplication::instance() || interval_ms <= 0) return false;
    stop(id);
    auto* timer = new QTimer();
    timer->setInterval(interval_ms);
    // The callback lives in the connection and goes with the timer; an empty one ticks without
    // effect.
    QObject::connect(timer, &QTimer::timeout, timer, [tick = std::move(on_tick)] {
        if (tick) tick();
    });
    timers_[id] = timer;
    timer->start();
    return timer->isActive();
}

void QtTimers::stop(int id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->stop();
    // A tick may stop its own timer: the object goes once the tick has returned.
    it->second->deleteLater();
    // The id is freed at once, before the deferred deletion, so a tick may call start with its own
    // id: the new timer takes the entry while the old one awaits deletion.
    timers_.erase(it);
}

ScreenInfo qt_screen_info() {
    ScreenInfo info;
    // The cast also fails for a plain QCoreApplication, which has no screens; the caller then gets
    // the ScreenInfo defaults.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return info;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return info;
    info.width = screen->geometry().width();
    info.height = screen->geometry().height();
    info.bits_per_pixel = screen->depth();
    return info;
}

std::vector<std::string> qt_font_families() {
    std::vector<std::string> out;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    for (const QString& family : QFontDatabase::families()) out.push_back(family.toStdString());
    return out;
}

bool qt_load_image(const std::string& path, Image& image) {
    QImage q;
    if (!q.load(QString::fromStdString(path))) {
        // Bitmaps of unusual headers are still read by our own decoder.
        std::string bytes;
        return files::read_all(path, bytes) && decode_bmp(bytes, image);
    }
    // ARGB32 holds unpremultiplied 0xAARRGGBB values, the layout of Colour, so the pixels below
    // are copied unchanged.
    q = q.convertToFormat(QImage::Format_ARGB32);
    Image out(q.width(), q.height());
    for (int y = 0; y < q.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < q.width(); ++x) out.set(x, y, line[x]);
    }
    image = std::move(out);
    return true;
}

}  // namespace quendo::platform
