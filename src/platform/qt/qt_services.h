// The pieces of the Qt platform layer that both Qt backends share: the program's own
// backend and the headless-test backend, which records the user-facing calls but keeps
// real folders, profile, instance locks, timers, fonts and surfaces.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

class QLockFile;
class QSettings;
class QTimer;

namespace quendo::platform {

// The program, settings and record folders of this desktop, created when missing:
// settings under $XDG_CONFIG_HOME/VELMORA/Quendo7/, records under the documents folder's
// Quendo/, and the program folder where the installed resources are (the source tree's
// resources when run from a build folder).
Folders detect_folders();
// The file that holds the profile in the settings folder.
std::string profile_file(const Folders& folders);

class QtProfileStore {
  public:
    QtProfileStore();
    ~QtProfileStore();
    // The INI file; set before first use (the folders are found lazily).
    void open(const std::string& ini_path);
    std::optional<std::string> value(const std::string& section, const std::string& key);
    void set_value(const std::string& section, const std::string& key, const std::string& value);
    bool flush();

  private:
    std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

// One lock file per instance number in the user's runtime folder; a lock left by a copy
// that died is taken over.
class QtInstanceLocks {
  public:
    QtInstanceLocks();
    ~QtInstanceLocks();
    bool try_lock(int number);
    void unlock(int number);

  private:
    std::mutex mutex_;
    std::map<int, std::unique_ptr<QLockFile>> held_;
};

// Repeating timers on the UI thread by the caller's ids.
class QtTimers {
  public:
    QtTimers();
    ~QtTimers();
    bool start(int id, int interval_ms, std::function<void()> on_tick);
    void stop(int id);

  private:
    std::map<int, QTimer*> timers_;
};

ScreenInfo qt_screen_info();
std::vector<std::string> qt_font_families();
std::unique_ptr<Surface> make_qt_surface(int width, int height);
bool qt_load_image(const std::string& path, Image& image);

}  // namespace quendo::platform
