// The program's door to the operating system. The logic calls these free functions; a
// backend installed at start-up carries them out: the Qt backend in the program, the
// recording backend (platform/headless) in tests and in quendo-cli.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace quendo::platform {

enum class MessageKind { error, warning, info, question };
enum class Buttons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class Answer { ok, cancel, yes, no };

// The folders the program works with (see docs/design.md): where the installed resources
// are, where settings and lists are kept, and where records are saved by default. Each
// ends in '/'.
struct Folders {
    std::string program;
    std::string settings;
    std::string records;
};

// The profile's file in the settings folder.
constexpr const char* profile_file_name = "Quendo7.ini";

// The desktop the main window lives on.
struct ScreenInfo {
    int width = 1920;
    int height = 1080;
    int bits_per_pixel = 24;
};

// A file chooser. Filters are pairs of a description and blank-separated patterns, for
// example {"棋譜ファイル", "*.kif *.ki2"}.
struct FileDialogRequest {
    std::string title;
    std::string folder;     // where it opens ('/'-terminated or empty)
    std::string file_name;  // proposed name (save) or selection (open)
    std::vector<std::pair<std::string, std::string>> filters;
    int filter_index = 0;  // the filter selected when it opens, from 1; 0 the first
};

// What a chooser answered on OK: the path and the filter selected at that moment (from 1, as
// in the request; 0 when the chooser cannot tell). The user may change the filter in the
// dialog, so a save follows this one, not the one it opened with.
struct FileDialogAnswer {
    std::string path;
    int filter_index = 0;
};

// A thread started through the backend for a long computation.
class WorkerThread {
  public:
    virtual ~WorkerThread() = default;
    // Waits for the thread's body to end (at once when it has ended already).
    virtual void join() = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // A modal message box owned by the main window.
    virtual Answer message_box(MessageKind kind, Buttons buttons, const std::string& text,
                               const std::string& caption) = 0;
    // Status-bar text. Column 0 is the whole bar (or its left column), 1 the right column.
    // May be called from any thread; it never blocks the caller.
    virtual void set_status_text(int column, const std::string& text) = 0;
    // The warning beep that refuses a command.
    virtual void warning_beep() = 0;
    // Dispatches at most one pending window message (UI thread only; a no-op elsewhere).
    virtual void pump_one_message() = 0;
    // Milliseconds from an arbitrary start, never going back.
    virtual std::int64_t monotonic_ms() = 0;
    // Seconds since the epoch.
    virtual std::time_t wall_clock() = 0;
    // Holds the calling thread for about ms milliseconds.
    virtual void sleep_ms(int ms) = 0;
    // Runs body on a new thread whose stack holds at least stack_bytes. nullptr when no
    // such thread could be started; body has not run then, and the caller must say so
    // rather than run it on its own, smaller stack. Destroying the handle joins.
    [[nodiscard]] virtual std::unique_ptr<WorkerThread> start_worker(
        std::size_t stack_bytes, std::function<void()> body) = 0;
    // Installed physical memory in bytes.
    virtual std::uint64_t installed_memory() = 0;
    // The operating system's name as shown in reports.
    virtual std::string os_name() = 0;
    virtual Folders folders() = 0;
    // The desktop's size and colour depth.
    virtual ScreenInfo screen_info() = 0;

    // A repeating timer with the caller's id, ticking on the UI thread. Starting a running
    // id restarts it with the new interval. False when the timer cannot be started.
    virtual bool start_timer(int id, int interval_ms, std::function<void()> on_tick) = 0;
    virtual void stop_timer(int id) = 0;

    // Instance numbers: one lock per number, held until unlock or the end of the process,
    // so that several running copies each get a number of their own.
    virtual bool try_lock_instance(int number) = 0;
    virtual void unlock_instance(int number) = 0;

    // The profile: small values kept between runs by section and key (an INI file in the
    // settings folder). A missing key reads as nullopt.
    virtual std::optional<std::string> profile_value(const std::string& section,
                                                     const std::string& key) = 0;
    virtual void set_profile_value(const std::string& section, const std::string& key,
                                   const std::string& value) = 0;
    // Writes pending profile values to disk; false when that failed.
    virtual bool flush_profile() = 0;

    // File and folder choosers (modal, owned by the main window). False on cancel.
    virtual bool ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer) = 0;
    virtual bool ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer) = 0;
    virtual bool ask_folder(const std::string& title, const std::string& start,
                            std::string& path) = 0;

    // Starts a program with an argument list (no shell in between). False when it could
    // not be started.
    virtual bool start_program(const std::string& program, const std::vector<std::string>& args,
                               const std::string& working_folder) = 0;
    // Opens a document or folder with the desktop's default application.
    virtual bool open_document(const std::string& path) = 0;
    // The full path of a program found on the search path, or "" when there is none.
    virtual std::string find_program(const std::string& name) = 0;

    // Sound: whether an output device exists; a WAVE file played without waiting, with
    // on_end called on the UI thread when it has played to its end (not when stopped).
    virtual bool sound_output_available() = 0;
    virtual bool play_sound_file(const std::string& path, std::function<void()> on_end) = 0;
    virtual void stop_sound() = 0;

    // The font families installed on this desktop.
    virtual std::vector<std::string> installed_font_families() = 0;
    // A surface of the given size filled with white.
    virtual std::unique_ptr<Surface> create_surface(int width, int height) = 0;
    // Reads a BMP or PNG file; false when it cannot be read.
    virtual bool load_image(const std::string& path, Image& image) = 0;

    // The desktop clipboard's text (Unicode, as Linux desktops exchange it); whether it holds
    // text at all, which an empty text does.
    virtual std::string clipboard_text() = 0;
    virtual bool clipboard_has_text() = 0;
    virtual bool set_clipboard_text(const std::string& text) = 0;
    // Replaces the clipboard's contents by a picture, offered as a bitmap of the given depth
    // (1: black and white, 24: full colour); false when the clipboard cannot be used.
    virtual bool set_clipboard_image(const Image& image, int bits_per_pixel) = 0;

    // Modal dialogs of the user interface ask here first: a backend that runs without a
    // person returns the scripted result (1 OK, 2 cancel) and the dialog is not shown;
    // nullopt means "show it and let the user answer".
    virtual std::optional<int> scripted_dialog(const std::string& name) = 0;
};

// Installs the backend used from now on (not owned). Tests and the driver install the
// recording backend; the program installs the Qt backend.
void set_backend(Backend* backend);
Backend& backend();

// Convenience wrappers used throughout the logic.
Answer show_message(MessageKind kind, Buttons buttons, const std::string& text,
                    const std::string& caption = "Quendo");
void show_error(const std::string& text, const std::string& caption = "Quendo");
void show_warning(const std::string& text, const std::string& caption = "Quendo");
void show_info(const std::string& text, const std::string& caption = "Quendo");
// Asks a yes/no question; true on yes.
bool ask_yes_no(const std::string& text, const std::string& caption = "Quendo");
// Status bar. set_status_text writes the whole pane and empties both column caches;
// set_status_left and set_status_right set one column of the two-column form
// ("%-40s   %s", widths in CP932 bytes) and keep the other; set_status_pane writes the
// pane without touching the caches. A column keeps at most 255 bytes. Any thread may call
// them; the text reaches the bar on the UI thread.
void set_status_text(const std::string& text);
void set_status_left(const std::string& text);
void set_status_right(const std::string& text);
void set_status_pane(const std::string& text);
// The warning beep that refuses a command; silent while the warning-sound setting is off.
void play_warning_beep();
void set_warning_sound_enabled(bool on);
void pump_one_message();
std::int64_t monotonic_ms();
std::time_t wall_clock();
void sleep_ms(int ms);
// Holds the caller about ms milliseconds while window messages go on being dispatched (the
// window stays live; on any other thread the pump does nothing and this is a plain sleep).
void wait_pumped_ms(int ms);
[[nodiscard]] std::unique_ptr<WorkerThread> start_worker(std::size_t stack_bytes,
                                                         std::function<void()> body);
// Runs body on the one worker kept from job to job, so that a run of short jobs does not pay
// for a thread (and its large stack) each time. The worker is started on first use with
// stack_bytes and started again when a job asks for more; while it is busy (a job that starts
// a job, or another thread's job) the body runs on a worker of its own instead. The handle's
// join waits for this body only. nullptr when no thread could be started; body has not run.
[[nodiscard]] std::unique_ptr<WorkerThread> start_kept_worker_job(std::size_t stack_bytes,
                                                                  std::function<void()> body);
// Ends the kept worker and joins it, after its job when one runs. Installing a backend ends
// it too, and so does the end of the process.
void end_kept_worker();
std::uint64_t installed_memory();
std::string os_name();
Folders folders();
ScreenInfo screen_info();

bool start_timer(int id, int interval_ms, std::function<void()> on_tick);
void stop_timer(int id);

// Takes the first free instance number of 1..max_number and returns it; when all are
// taken the copy runs on with max_number + 1 and holds no lock.
int claim_instance_number(int max_number = 32);
// Gives the number back (nothing when it holds none).
void release_instance_number(int number);

std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& fallback = "");
// A decimal number from the profile; the fallback when the key is missing or not a number.
int profile_int(const std::string& section, const std::string& key, int fallback);
void write_profile_string(const std::string& section, const std::string& key,
                          const std::string& value);
void write_profile_int(const std::string& section, const std::string& key, int value);
bool flush_profile();

bool ask_open_file(const FileDialogRequest& request, std::string& path);
bool ask_save_file(const FileDialogRequest& request, std::string& path);
bool ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer);
bool ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer);
bool ask_folder(const std::string& title, const std::string& start, std::string& path);

bool start_program(const std::string& program, const std::vector<std::string>& args,
                   const std::string& working_folder = "");
bool open_document(const std::string& path);
std::string find_program(const std::string& name);

bool sound_output_available();
bool play_sound_file(const std::string& path, std::function<void()> on_end = {});
void stop_sound();

std::unique_ptr<Surface> create_surface(int width, int height);
bool load_image(const std::string& path, Image& image);
std::string clipboard_text();
bool clipboard_has_text();
bool set_clipboard_text(const std::string& text);
bool set_clipboard_image(const Image& image, int bits_per_pixel);
std::optional<int> scripted_dialog(const std::string& name);

// 1 while a message box or a chooser is open: the move clock skips its time-out test
// meanwhile. Message boxes save and restore it, so nested boxes leave it set.
extern int modal_dialog_open;

}  // namespace quendo::platform
