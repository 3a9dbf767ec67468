// The recording backend: it shows nothing, records every message box, status text, beep,
// dialog, chooser, program start, document opening and sound in order, answers questions
// and choosers from a script and has a settable clock, timers that tick when a test says
// so, an in-memory profile and in-memory instance locks. Tests install it to run the real
// code paths without a person; quendo-cli installs it with echo_to_stderr set so that
// messages reach the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace quendo::platform {

struct RecordedEvent {
    enum class Type {
        message_box,
        status_text,
        beep,
        dialog,       // text: the dialog's name
        file_dialog,  // text: the chooser's title; caption: "open", "save" or "folder"
        program,      // text: the program; args: its arguments
        document,     // text: the document opened with the desktop's application
        sound,        // text: the sound file played
    };
    Type type;
    MessageKind kind = MessageKind::info;
    std::string text;
    std::string caption;
    int column = 0;
    std::vector<std::string> args = {};
};

class RecordingBackend : public Backend {
  public:
    RecordingBackend();

    Answer message_box(MessageKind kind, Buttons buttons, const std::string& text,
                       const std::string& caption) override;
    void set_status_text(int column, const std::string& text) override;
    void warning_beep() override;
    void pump_one_message() override;
    std::int64_t monotonic_ms() override;
    std::time_t wall_clock() override;
    // Real sleeps and threads: waits and searches behave as in the program. While
    // set_workers_fail is on, no worker starts (nullptr), as when the system has no thread to
    // give.
    void sleep_ms(int ms) override;
    std::unique_ptr<WorkerThread> start_worker(std::size_t stack_bytes,
                                               std::function<void()> body) override;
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

    // Answers given to the next questions, in order. When the script is empty a question
    // gets the first button (ok or yes).
    void script_answers(std::vector<Answer> answers);
    // Results of the next modal dialogs (1 OK, 2 cancel); default 1.
    void script_dialogs(std::vector<int> results);
    // Paths chosen by the next file and folder choosers; an empty path cancels. Without a
    // script a chooser is cancelled. The filter reported is the one the chooser opened with.
    void script_files(std::vector<std::string> paths);
    // The same with the filter the user picked (filter_index 0: the one it opened with).
    void script_file_answers(std::vector<FileDialogAnswer> answers);
    // What the last file chooser was asked to show (title, folder, name, filters).
    FileDialogRequest last_file_request() const;
    // The clock: monotonic time advances only when told (or by auto_advance_ms per read).
    void set_monotonic_ms(std::int64_t ms);
    void advance_ms(std::int64_t ms);
    void set_auto_advance_ms(std::int64_t ms);
    void set_wall_clock(std::time_t t);
    void set_installed_memory(std::uint64_t bytes);
    void set_os_name(std::string name);
    void set_folders(Folders f);
    void set_screen_info(ScreenInfo s);
    // Called from pump_one_message, so a test can act "while the program waits". Only the
    // thread that made the backend (the tests' and the driver's UI thread) pumps: elsewhere
    // the pump does nothing, as the program's own pump does off its UI thread.
    void set_pump_hook(void (*hook)(void*), void* arg);
    // When set, message boxes and status texts are also written to stderr.
    void set_echo_to_stderr(bool echo);
    // When set, called with every status text as it is set (the driver's think trace).
    void set_status_observer(void (*observer)(const std::string& text));
    // Timers: whether start_timer succeeds, which run, and one tick of a running timer.
    void set_timers_fail(bool fail);
    void set_workers_fail(bool fail);
    bool timer_running(int id) const;
    int timer_interval(int id) const;
    bool fire_timer(int id);
    // Instance numbers already taken by "other copies".
    void set_taken_instances(std::set<int> numbers);
    // Whole profile, for inspection and preparation.
    std::map<std::pair<std::string, std::string>, std::string> profile() const;
    void set_profile(std::map<std::pair<std::string, std::string>, std::string> values);
    // Whether writing the profile to disk fails (default: it succeeds), and how often it
    // was asked for.
    void set_profile_flush_fails(bool fail);
    int profile_flushes() const;
    // Results of program starts and document openings (default: they succeed).
    void set_programs_fail(bool fail);
    // Only the desktop's default application fails to open documents (programs still start).
    void set_documents_fail(bool fail);
    void set_sound(bool available, bool plays);
    // Ends the sound that plays, as if it had played to its end (calls its on_end).
    bool finish_sound();
    // When set, a sound that plays ends at the next pumped message, so a synchronous clip
    // (waited for while messages are pumped) holds the program no longer than that.
    void set_sounds_end_on_pump(bool end);
    void set_installed_fonts(std::vector<std::string> families);
    // A text on the clipboard (an empty one too), or none at all; none at first.
    void set_clipboard(std::string text);
    void clear_clipboard();
    // The last picture put on the clipboard and its depth (0 when none is there).
    Image clipboard_image() const;
    int clipboard_image_bits() const;

    std::vector<RecordedEvent> events() const;
    std::vector<std::string> messages() const;  // texts of message boxes only
    std::vector<std::string> dialogs() const;   // names of the modal dialogs run
    std::string last_status() const;
    int beep_count() const;
    void clear();

  private:
    void record(RecordedEvent e);

    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
    std::deque<Answer> answers_;
    std::deque<int> dialog_results_;
    std::deque<FileDialogAnswer> file_answers_;
    FileDialogRequest last_file_request_;
    std::int64_t now_ms_ = 0;
    std::int64_t auto_advance_ms_ = 0;
    std::time_t wall_ = 0;
    std::uint64_t memory_ = 0;
    std::string os_name_;
    Folders folders_;
    ScreenInfo screen_;
    void (*pump_hook_)(void*) = nullptr;
    void* pump_arg_ = nullptr;
    bool echo_ = false;
    void (*status_observer_)(const std::string& text) = nullptr;
    struct Timer {
        int interval_ms;
        std::function<void()> on_tick;
    };
    std::map<int, Timer> timers_;
    bool timers_fail_ = false;
    bool workers_fail_ = false;
    std::thread::id ui_thread_;
    std::set<int> locked_instances_;
    std::map<std::pair<std::string, std::string>, std::string> profile_;
    bool profile_flush_fails_ = false;
    int profile_flushes_ = 0;
    bool programs_fail_ = false;
    bool documents_fail_ = false;
    bool sound_available_ = true;
    bool sound_plays_ = true;
    std::function<void()> sound_end_;
    bool sound_playing_ = false;
    bool sounds_end_on_pump_ = false;
    std::vector<std::string> fonts_;
    std::string clipboard_;
    bool clipboard_has_text_ = false;
    Image clipboard_image_;
    int clipboard_image_bits_ = 0;
};

}  // namespace quendo::platform
