// The program's door to the operating system. The logic calls these free functions; a
// backend installed at start-up carries them out: the Qt backend in the program, the
// recording backend (platform/headless) in tests and in quendo-cli.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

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
    // Installed physical memory in bytes.
    virtual std::uint64_t installed_memory() = 0;
    // The operating system's name as shown in reports.
    virtual std::string os_name() = 0;
    virtual Folders folders() = 0;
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
void set_status_text(const std::string& text);
void set_status_left(const std::string& text);
void set_status_right(const std::string& text);
void play_warning_beep();
void pump_one_message();
std::int64_t monotonic_ms();
std::time_t wall_clock();
std::uint64_t installed_memory();
std::string os_name();
Folders folders();

}  // namespace quendo::platform
