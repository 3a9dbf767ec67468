/*
 * Carries the logic's system calls to the one installed Backend: nearly every function fetches it
 * through backend() at call time, so a backend must be installed before the first such call and
 * must outlive its use. On the way some functions add behaviour: message boxes and choosers hold
 * modal_dialog_open at 1, the two status columns are cached and joined into one pane, profile text
 * is parsed, and waiting is cut into short sleeps with message dispatch between. The backend
 * pointer and the sound switch are atomic, and the status columns have a mutex.
 */
#include "platform/platform.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>
#include <stdexcept>

#include "platform/codec.h"

namespace quendo::platform {

int modal_dialog_open = 0;

namespace {
std::atomic<Backend*> installed_backend{nullptr};
std::atomic<bool> warning_sound_on{true};

// The two columns of the two-column status form. The pondering worker writes them too, so
// they are guarded; the bar itself is only touched on the UI thread by the backend.
struct StatusColumns {
    std::mutex mutex;
    std::string left;
    std::string right;
};
StatusColumns& status_columns() {
    static StatusColumns columns;
    return columns;
}

constexpr std::size_t kStatusColumnBytes = 255;
constexpr std::size_t kStatusLeftWidth = 40;

// Restores the modal flag when a box closes, also when the backend throws.
class ModalGuard {
  public:
    // The initialiser saves the old value before the body sets 1. With nested boxes the outer
    // guard saves 0 and the inner one 1, so closing the inner leaves 1 and closing the outer
    // brings back 0.
    ModalGuard() : saved_(modal_dialog_open) { modal_dialog_open = 1; }
    ~ModalGuard() { modal_dialog_open = saved_; }
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

  private:
    int saved_;
};
}  // namespace

void set_backend(Backend* b) {
    // The kept worker was started by the old backend's rules (a failing recorder, a Qt
    // thread); the new backend starts its own.
    end_kept_worker();
    // Stored only after the old worker has been joined, so a job still running there sees the old
    // backend to its end. A null pointer is accepted here; backend() throws from then on.
    installed_backend.store(b);
}

Backend& backend() {
    Backend* b = installed_backend.load();
    if (!b) throw std::logic_error("no platform backend installed");
    return *b;
}

Answer show_message(MessageKind kind, Buttons buttons, const std::string& text,
                    const std::string& caption) {
    // Raised before backend() is called, so the flag is put back even when no backend is installed
    // and that call throws.
    ModalGuard guard;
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

void set_status_text(const std::string& text) {
    {
        // The block gives up the lock before the backend is called. With both caches empty, a
        // later set_status_left does not bring back an old right column.
        StatusColumns& c = status_columns();
        std::lock_guard lock(c.mutex);
        c.left.clear();
        c.right.clear();
    }
    backend().set_status_text(0, text);
}

namespace {
void set_status_column(bool left, const std::string& text) {
    std::string pane;
    {
        // The new text and the other column's cached text are joined under one lock, so the pane
        // never mixes in a half-written string. A short left text is padded to 40 CP932 bytes and
        // followed by three blanks, which starts the right column at byte offset 43.
        StatusColumns& c = status_columns();
        std::lock_guard lock(c.mutex);
        (left ? c.left : c.right) = codec::cp932_truncate(text, kStatusColumnBytes);
        pane = codec::cp932_pad_right(c.left, kStatusLeftWidth) + "   " + c.right;
    }
    backend().set_status_text(0, pane);
}
}  // namespace

void set_status_left(const std::string& text) {
    set_status_column(true, text);
}
void set_status_right(const std::string& text) {
    set_status_column(false, text);
}
void set_status_pane(const std::string& text) {
    backend().set_status_text(0, text);
}

void play_warning_beep() {
    // The switch is tested first, so a silenced beep does not need an installed backend.
    if (warning_sound_on.load()) backend().warning_beep();
}
void set_warning_sound_enabled(bool on) {
    warning_sound_on.store(on);
}

void pump_one_message() {
    backend().pump_one_message();
}
std::int64_t monotonic_ms() {
    return backend().monotonic_ms();
}
std::time_t wall_clock() {
    return backend().wall_clock();
}
void sleep_ms(int ms) {
    backend().sleep_ms(ms);
}
void wait_pumped_ms(int ms) {
    // Ends by the clock or by the time slept, whichever comes first: a backend whose clock
    // stands still (the tests' recording backend) still ends the wait.
    const std::int64_t end = monotonic_ms() + ms;
    std::int64_t slept = 0;
    for (;;) {
        // Pumps before the time test, so a wait of 0 or less still dispatches once.
        pump_one_message();
        // With a clock that stands still and ms = 25, the steps are 10, 10 and 5; slept then
        // reaches 25 and the fourth pass returns after its pump. With a running clock, time spent
        // in message handlers counts too, since the first term shrinks by it.
        const std::int64_t left = std::min(end - monotonic_ms(), ms - slept);
        if (left <= 0) return;
        const int step = static_cast<int>(std::min<std::int64_t>(left, 10));
        sleep_ms(step);
        slept += step;
    }
}
std::unique_ptr<WorkerThread> start_worker(std::size_t stack_bytes, std::function<void()> body) {
    return backend().start_worker(stack_bytes, std::move(body));
}
std::uint64_t installed_memory() {
    return backend().installed_memory();
}
std::string os_name() {
    return backend().os_name();
}
Folders folders() {
    return backend().folders();
}
ScreenInfo screen_info() {
    return backend().screen_info();
}

bool start_timer(int id, int interval_ms, std::function<void()> on_tick) {
    return backend().start_timer(id, interval_ms, std::move(on_tick));
}
void stop_timer(int id) {
    backend().stop_timer(id);
}

int claim_instance_number(int max_number) {
    for (int n = 1; n <= max_number; ++n)
        if (backend().try_lock_instance(n)) return n;
    // One past the range marks a copy without a lock: with 32 numbers all taken the result is 33.
    return max_number + 1;
}

void release_instance_number(int number) {
    backend().unlock_instance(number);
}

std::string profile_string(const std::string& section, const std::string& key,
                           const std::string& fallback) {
    // The fallback stands in for a missing key only; a key stored with an empty value reads as
    // empty.
    return backend().profile_value(section, key).value_or(fallback);
}

int profile_int(const std::string& section, const std::string& key, int fallback) {
    std::optional<std::string> text = backend().profile_value(section, key);
    if (!text) return fallback;
    std::string_view s = *text;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // std::from_chars takes a minus sign but no plus, so a leading plus is dropped here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole trimmed text must be one number that fits an int: " +12 " gives 12, while "12a"
    // stops early, blanks alone leave nothing to read and an oversized number sets ec, so these
    // give the fallback.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return fallback;
    return value;
}

void write_profile_string(const std::string& section, const std::string& key,
                          const std::string& value) {
    backend().set_profile_value(section, key, value);
}

void write_profile_int(const std::string& section, const std::string& key, int value) {
    backend().set_profile_value(section, key, std::to_string(value));
}

bool flush_profile() {
    return backend().flush_profile();
}

bool ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    ModalGuard guard;
    return backend().ask_open_file(request, answer);
}

bool ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    ModalGuard guard;
    return backend().ask_save_file(request, answer);
}

bool ask_open_file(const FileDialogRequest& request, std::string& path) {
    FileDialogAnswer answer;
    // The overload called here holds the modal guard. On cancel the caller's path keeps its value;
    // on OK the chosen filter is dropped, so callers that need it use the FileDialogAnswer form.
    if (!ask_open_file(request, answer)) return false;
    path = answer.path;
    return true;
}

bool ask_save_file(const FileDialogRequest& request, std::string& path) {
    FileDialogAnswer answer;
    if (!ask_save_file(request, answer)) return false;
    path = answer.path;
    return true;
}

bool ask_folder(const std::string& title, const std::string& start, std::string& path) {
    ModalGuard guard;
    return backend().ask_folder(title, start, path);
}

bool start_program(const std::string& program, const std::vector<std::string>& args,
                   const std::string& working_folder) {
    return backend().start_program(program, args, working_folder);
}
bool open_document(const std::string& path) {
    return backend().open_document(path);
}
std::string find_program(const std::string& name) {
    return backend().find_program(name);
}

bool sound_output_available() {
    return backend().sound_output_available();
}
bool play_sound_file(const std::string& path, std::function<void()> on_end) {
    return backend().play_sound_file(path, std::move(on_end));
}
void stop_sound() {
    backend().stop_sound();
}

std::unique_ptr<Surface> create_surface(int width, int height) {
    return backend().create_surface(width, height);
}
bool load_image(const std::string& path, Image& image) {
    return backend().load_image(path, image);
}
std::string clipboard_text() {
    return backend().clipboard_text();
}
bool clipboard_has_text() {
    return backend().clipboard_has_text();
}
bool set_clipboard_text(const std::string& text) {
    return backend().set_clipboard_text(text);
}
bool set_clipboard_image(const Image& image, int bits_per_pixel) {
    return backend().set_clipboard_image(image, bits_per_pixel);
}
std::optional<int> scripted_dialog(const std::string& name) {
    return backend().scripted_dialog(name);
}

}  // namespace quendo::platform
