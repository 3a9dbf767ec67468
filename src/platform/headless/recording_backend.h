// The recording backend: it shows nothing, records every message box, status text and beep
// in order, answers questions from a script and has a settable clock. Tests install it to
// run the real code paths without a person; quendo-cli installs it with echo_to_stderr set
// so that messages reach the terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quendo::platform {

struct RecordedEvent {
    enum class Type { message_box, status_text, beep };
    Type type;
    MessageKind kind = MessageKind::info;
    std::string text;
    std::string caption;
    int column = 0;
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
    std::uint64_t installed_memory() override;
    std::string os_name() override;
    Folders folders() override;

    // Answers given to the next questions, in order. When the script is empty a question
    // gets the first button (ok or yes).
    void script_answers(std::vector<Answer> answers);
    // The clock: monotonic time advances only when told (or by auto_advance_ms per read).
    void set_monotonic_ms(std::int64_t ms);
    void advance_ms(std::int64_t ms);
    void set_auto_advance_ms(std::int64_t ms);
    void set_wall_clock(std::time_t t);
    void set_installed_memory(std::uint64_t bytes);
    void set_os_name(std::string name);
    void set_folders(Folders f);
    // Called from pump_one_message, so a test can act "while the program waits".
    void set_pump_hook(void (*hook)(void*), void* arg);
    // When set, message boxes and status texts are also written to stderr.
    void set_echo_to_stderr(bool echo);

    std::vector<RecordedEvent> events() const;
    std::vector<std::string> messages() const;  // texts of message boxes only
    std::string last_status() const;
    int beep_count() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedEvent> events_;
    std::deque<Answer> answers_;
    std::int64_t now_ms_ = 0;
    std::int64_t auto_advance_ms_ = 0;
    std::time_t wall_ = 0;
    std::uint64_t memory_ = 0;
    std::string os_name_;
    Folders folders_;
    void (*pump_hook_)(void*) = nullptr;
    void* pump_arg_ = nullptr;
    bool echo_ = false;
};

}  // namespace quendo::platform
