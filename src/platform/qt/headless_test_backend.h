// The backend of the program's test mode (--headless-test): everything a person would see
// or answer is recorded and answered from a script, as in the recording backend, while
// the folders, the profile, the instance locks, the timers, the fonts and the drawing
// surfaces are the real ones of this desktop, so that two copies started at the same time
// see each other and the profile outlives the run.
#pragma once

#include "platform/headless/recording_backend.h"
#include "platform/qt/qt_services.h"

namespace quendo::platform {

class HeadlessTestBackend : public RecordingBackend {
  public:
    HeadlessTestBackend();
    ~HeadlessTestBackend() override;

    Folders folders() override;
    ScreenInfo screen_info() override;
    std::int64_t monotonic_ms() override;
    std::time_t wall_clock() override;
    bool start_timer(int id, int interval_ms, std::function<void()> on_tick) override;
    void stop_timer(int id) override;
    bool try_lock_instance(int number) override;
    void unlock_instance(int number) override;
    std::optional<std::string> profile_value(const std::string& section,
                                             const std::string& key) override;
    void set_profile_value(const std::string& section, const std::string& key,
                           const std::string& value) override;
    bool flush_profile() override;
    std::vector<std::string> installed_font_families() override;
    std::unique_ptr<Surface> create_surface(int width, int height) override;
    bool load_image(const std::string& path, Image& image) override;

  private:
    void ensure_folders();
    std::mutex folders_mutex_;
    bool folders_known_ = false;
    Folders real_folders_;
    QtProfileStore profile_;
    QtInstanceLocks locks_;
    QtTimers timers_;
};

}  // namespace quendo::platform
