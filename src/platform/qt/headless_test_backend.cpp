/*
 * Serves the calls that need the real desktop through the shared Qt helpers and the profile, lock
 * and timer members, and leaves the rest to the base class. Reading or writing a profile value
 * first goes through ensure_folders, because the profile file is chosen from the detected folders;
 * flushing does not. The folders and their flag are shared state behind one mutex.
 */
#include "platform/qt/headless_test_backend.h"

#include <QElapsedTimer>

namespace quendo::platform {

HeadlessTestBackend::HeadlessTestBackend() = default;
HeadlessTestBackend::~HeadlessTestBackend() = default;

// Tests and sets the flag under the mutex, so detection and the opening of the profile run once
// even if two threads arrive together.
void HeadlessTestBackend::ensure_folders() {
    std::lock_guard lock(folders_mutex_);
    if (folders_known_) return;
    real_folders_ = detect_folders();
    folders_known_ = true;
    profile_.open(profile_file(real_folders_));
}

Folders HeadlessTestBackend::folders() {
    // The mutex is not recursive and ensure_folders takes it too, so it is locked here only after
    // that call has returned.
    ensure_folders();
    std::lock_guard lock(folders_mutex_);
    return real_folders_;
}

ScreenInfo HeadlessTestBackend::screen_info() {
    return qt_screen_info();
}

std::int64_t HeadlessTestBackend::monotonic_ms() {
    // Starts at the first call, which therefore returns about 0.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

std::time_t HeadlessTestBackend::wall_clock() {
    return std::time(nullptr);
}

bool HeadlessTestBackend::start_timer(int id, int interval_ms, std::function<void()> on_tick) {
    return timers_.start(id, interval_ms, std::move(on_tick));
}

void HeadlessTestBackend::stop_timer(int id) {
    timers_.stop(id);
}

bool HeadlessTestBackend::try_lock_instance(int number) {
    return locks_.try_lock(number);
}
void HeadlessTestBackend::unlock_instance(int number) {
    locks_.unlock(number);
}

std::optional<std::string> HeadlessTestBackend::profile_value(const std::string& section,
                                                              const std::string& key) {
    ensure_folders();
    return profile_.value(section, key);
}

void HeadlessTestBackend::set_profile_value(const std::string& section, const std::string& key,
                                            const std::string& value) {
    ensure_folders();
    profile_.set_value(section, key, value);
}

bool HeadlessTestBackend::flush_profile() {
    return profile_.flush();
}

std::vector<std::string> HeadlessTestBackend::installed_font_families() {
    return qt_font_families();
}

std::unique_ptr<Surface> HeadlessTestBackend::create_surface(int width, int height) {
    return make_qt_surface(width, height);
}

bool HeadlessTestBackend::load_image(const std::string& path, Image& image) {
    return qt_load_image(path, image);
}

}  // namespace quendo::platform
