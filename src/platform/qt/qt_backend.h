// The Qt backend of the platform layer: message boxes, the status bar, the beep, the
// message pump, timers, the profile, instance locks, choosers, programs, sound, fonts and
// drawing surfaces of the running program.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "platform/qt/qt_services.h"

class QWidget;
class QSoundEffect;

namespace quendo::platform {

class QtBackend : public Backend {
  public:
    QtBackend();
    ~QtBackend() override;

    Answer message_box(MessageKind kind, Buttons buttons, const std::string& text,
                       const std::string& caption) override;
    void set_status_text(int column, const std::string& text) override;
    void warning_beep() override;
    void pump_one_message() override;
    std::int64_t monotonic_ms() override;
    void sleep_ms(int ms) override;
    std::unique_ptr<WorkerThread> start_worker(std::size_t stack_bytes,
                                               std::function<void()> body) override;
    std::time_t wall_clock() override;
    std::uint64_t installed_memory() override;
    std::string os_name() override;
    Folders folders() override;
    ScreenInfo screen_info() override;
    bool start_timer(int id, int interval_ms, std::function<void()> on_tick) override;
    void stop_timer(int id) override;
    bool try_lock_instance(int number) override;
    void unlock_instance(int number) override;
    std::optional<std::string> profile_value(const std::string& section,
                                             const std::string& key) override;
    void set_profile_value(const std::string& section, const std::string& key,
                           const std::string& value) override;
    bool flush_profile() override;
    bool ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer) override;
    bool ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer) override;
    bool ask_folder(const std::string& title, const std::string& start, std::string& path) override;
    bool start_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& working_folder) override;
    bool open_document(const std::string& path) override;
    std::string find_program(const std::string& name) override;
    bool sound_output_available() override;
    bool play_sound_file(const std::string& path, std::function<void()> on_end) override;
    void stop_sound() override;
    std::vector<std::string> installed_font_families() override;
    std::unique_ptr<Surface> create_surface(int width, int height) override;
    bool load_image(const std::string& path, Image& image) override;
    std::string clipboard_text() override;
    bool clipboard_has_text() override;
    bool set_clipboard_text(const std::string& text) override;
    bool set_clipboard_image(const Image& image, int bits_per_pixel) override;
    std::optional<int> scripted_dialog(const std::string& name) override;

    // The window that owns message boxes (the main frame once it exists).
    void set_main_window(QWidget* window);
    // Nobody is there to answer (the program was started to print and end): a message goes
    // to the error output and the status line instead of a box, and a question gets the
    // answer that starts nothing (no, or cancel where there is no "no").
    void set_unattended(bool unattended);
    // Receives status texts on the UI thread.
    void set_status_sink(std::function<void(int column, const std::string&)> sink);
    void set_folders(Folders f);

  private:
    void ensure_folders();

    QWidget* main_window_ = nullptr;
    std::atomic<bool> unattended_{false};
    std::function<void(int, const std::string&)> status_sink_;
    std::mutex mutex_;
    bool folders_known_ = false;
    Folders folders_;
    std::int64_t last_pump_ms_ = 0;
    QtProfileStore profile_;
    QtInstanceLocks locks_;
    QtTimers timers_;
    std::unique_ptr<QSoundEffect> sound_;
    bool sound_stopping_ = false;
};

// Sends a status text to the sink on the UI thread: at once when called there, queued
// (without waiting) from any other thread.
void deliver_status(const std::function<void(int, const std::string&)>& sink, int column,
                    const std::string& text);

}  // namespace quendo::platform
