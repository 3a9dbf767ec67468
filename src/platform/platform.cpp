#include "platform/platform.h"

#include <atomic>
#include <stdexcept>

namespace quendo::platform {

namespace {
std::atomic<Backend*> installed_backend{nullptr};
}

void set_backend(Backend* b) { installed_backend.store(b); }

Backend& backend() {
    Backend* b = installed_backend.load();
    if (!b) throw std::logic_error("no platform backend installed");
    return *b;
}

Answer show_message(MessageKind kind, Buttons buttons, const std::string& text,
                    const std::string& caption) {
    return backend().message_box(kind, buttons, text, caption);
}

void show_error(const std::string& text, const std::string& caption) {
    show_message(MessageKind::error, Buttons::ok, text, caption);
}

void show_warning(const std::string& text, const std::string& caption) {
    show_message(MessageKind::warning, Buttons::ok, text, caption);
}

void show_info(const std::string& text, const std::string& caption) {
    show_message(MessageKind::info, Buttons::ok, text, caption);
}

bool ask_yes_no(const std::string& text, const std::string& caption) {
    return show_message(MessageKind::question, Buttons::yes_no, text, caption) == Answer::yes;
}

void set_status_text(const std::string& text) { backend().set_status_text(0, text); }
void set_status_left(const std::string& text) { backend().set_status_text(0, text); }
void set_status_right(const std::string& text) { backend().set_status_text(1, text); }
void play_warning_beep() { backend().warning_beep(); }
void pump_one_message() { backend().pump_one_message(); }
std::int64_t monotonic_ms() { return backend().monotonic_ms(); }
std::time_t wall_clock() { return backend().wall_clock(); }
std::uint64_t installed_memory() { return backend().installed_memory(); }
std::string os_name() { return backend().os_name(); }
Folders folders() { return backend().folders(); }

}  // namespace quendo::platform
