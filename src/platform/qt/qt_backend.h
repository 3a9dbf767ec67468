// The Qt backend of the platform layer: message boxes, the status bar, the beep and the
// message pump of the running program.
#pragma once

#include <functional>
#include <mutex>

#include "platform/platform.h"

class QWidget;

namespace quendo::platform {

class QtBackend : public Backend {
public:
    QtBackend();

    Answer message_box(MessageKind kind, Buttons buttons, const std::string& text,
                       const std::string& caption) override;
    void set_status_text(int column, const std::string& text) override;
    void warning_beep() override;
    void pump_one_message() override;
    std::int64_t monotonic_ms() override;
    std::time_t wall_clock() override;
    std::uint64_t installed_memory() override;
    std::string os_name() override;
    Folders folders() override;

    // The window that owns message boxes (the main frame once it exists).
    void set_main_window(QWidget* window);
    // Receives status texts on the UI thread.
    void set_status_sink(std::function<void(int column, const std::string&)> sink);
    void set_folders(Folders f);

private:
    QWidget* main_window_ = nullptr;
    std::function<void(int, const std::string&)> status_sink_;
    std::mutex mutex_;
    Folders folders_;
    std::int64_t last_pump_ms_ = 0;
};

}  // namespace quendo::platform
