#include "platform/headless/recording_backend.h"

#include <cstdio>
#include <utility>

namespace quendo::platform {

RecordingBackend::RecordingBackend()
    : wall_(1767225600),  // 2026-01-01 00:00:00 UTC: a fixed date keeps tests repeatable
      memory_(std::uint64_t{1} << 30),
      os_name_("Linux"),
      folders_{"./", "./", "./"} {}

Answer RecordingBackend::message_box(MessageKind kind, Buttons buttons, const std::string& text,
                                     const std::string& caption) {
    std::lock_guard lock(mutex_);
    events_.push_back({RecordedEvent::Type::message_box, kind, text, caption, 0});
    if (echo_) std::fprintf(stderr, "%s\n", text.c_str());
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    switch (buttons) {
        case Buttons::ok:
        case Buttons::ok_cancel:
            return Answer::ok;
        case Buttons::yes_no:
        case Buttons::yes_no_cancel:
            return Answer::yes;
    }
    return Answer::ok;
}

void RecordingBackend::set_status_text(int column, const std::string& text) {
    std::lock_guard lock(mutex_);
    events_.push_back({RecordedEvent::Type::status_text, MessageKind::info, text, {}, column});
}

void RecordingBackend::warning_beep() {
    std::lock_guard lock(mutex_);
    events_.push_back({RecordedEvent::Type::beep, MessageKind::info, {}, {}, 0});
}

void RecordingBackend::pump_one_message() {
    void (*hook)(void*);
    void* arg;
    {
        std::lock_guard lock(mutex_);
        hook = pump_hook_;
        arg = pump_arg_;
    }
    if (hook) hook(arg);
}

std::int64_t RecordingBackend::monotonic_ms() {
    std::lock_guard lock(mutex_);
    std::int64_t t = now_ms_;
    now_ms_ += auto_advance_ms_;
    return t;
}

std::time_t RecordingBackend::wall_clock() {
    std::lock_guard lock(mutex_);
    return wall_;
}

std::uint64_t RecordingBackend::installed_memory() {
    std::lock_guard lock(mutex_);
    return memory_;
}

std::string RecordingBackend::os_name() {
    std::lock_guard lock(mutex_);
    return os_name_;
}

Folders RecordingBackend::folders() {
    std::lock_guard lock(mutex_);
    return folders_;
}

void RecordingBackend::script_answers(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_.assign(answers.begin(), answers.end());
}

void RecordingBackend::set_monotonic_ms(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    now_ms_ = ms;
}

void RecordingBackend::advance_ms(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    now_ms_ += ms;
}

void RecordingBackend::set_auto_advance_ms(std::int64_t ms) {
    std::lock_guard lock(mutex_);
    auto_advance_ms_ = ms;
}

void RecordingBackend::set_wall_clock(std::time_t t) {
    std::lock_guard lock(mutex_);
    wall_ = t;
}

void RecordingBackend::set_installed_memory(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    memory_ = bytes;
}

void RecordingBackend::set_os_name(std::string name) {
    std::lock_guard lock(mutex_);
    os_name_ = std::move(name);
}

void RecordingBackend::set_folders(Folders f) {
    std::lock_guard lock(mutex_);
    folders_ = std::move(f);
}

void RecordingBackend::set_pump_hook(void (*hook)(void*), void* arg) {
    std::lock_guard lock(mutex_);
    pump_hook_ = hook;
    pump_arg_ = arg;
}

void RecordingBackend::set_echo_to_stderr(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

std::vector<RecordedEvent> RecordingBackend::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingBackend::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.type == RecordedEvent::Type::message_box) out.push_back(e.text);
    return out;
}

std::string RecordingBackend::last_status() const {
    std::lock_guard lock(mutex_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
        if (it->type == RecordedEvent::Type::status_text) return it->text;
    return {};
}

int RecordingBackend::beep_count() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& e : events_) n += e.type == RecordedEvent::Type::beep;
    return n;
}

void RecordingBackend::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    answers_.clear();
}

}  // namespace quendo::platform
