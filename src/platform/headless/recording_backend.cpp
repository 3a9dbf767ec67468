/*
 * Plays the desktop from memory: requests such as message boxes, dialogs, programs and sounds are
 * recorded as events and answered from scripted queues or settings instead of reaching a user. A
 * test sets the answers, runs the program code, then reads the events back. The shared state sits
 * behind mutex_, since workers may call in as well as the UI thread, and callbacks are taken out
 * under the lock but run after it is released. Timers and sounds do not progress by themselves:
 * fire_timer, finish_sound or pump_one_message moves them on.
 */
#include "platform/headless/recording_backend.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "platform/bmp_image.h"
#include "platform/files.h"
#include "platform/headless/recording_surface.h"

namespace quendo::platform {

// The constructing thread counts as the UI thread, so the object must be made on the thread that
// will pump messages. The memory size is shifted as a 64-bit value and comes to 1 GiB.
RecordingBackend::RecordingBackend()
    : wall_(1767225600),  // 2026-01-01 00:00:00 UTC: a fixed date keeps tests repeatable
      memory_(std::uint64_t{1} << 30),
      os_name_("Linux"),
      folders_{"./", "./", "./"},
      ui_thread_(std::this_thread::get_id()),
      fonts_{"IPAMincho", "IPAGothic", "IPAPGothic", "Noto Sans CJK JP"} {}

// Takes no lock itself: each caller already holds mutex_, which also keeps an event in step with
// the state changed beside it.
void RecordingBackend::record(RecordedEvent e) {
    events_.push_back(std::move(e));
}

// Scripted answers are used up in order and are not checked against the buttons shown. Once they
// run out, the box is answered with ok or yes, so unscripted code takes the agreeing path.
Answer RecordingBackend::message_box(MessageKind kind, Buttons buttons, const std::string& text,
                                     const std::string& caption) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::message_box, kind, text, caption, 0});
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
    void (*observer)(const std::string&) = nullptr;
    {
        std::lock_guard lock(mutex_);
        record({RecordedEvent::Type::status_text, MessageKind::info, text, {}, column});
        // Copied under the lock and called after it, so the observer may call back into the
        // backend, for example to read last_status.
        observer = status_observer_;
    }
    if (observer) observer(text);
}

void RecordingBackend::set_status_observer(void (*observer)(const std::string& text)) {
    std::lock_guard lock(mutex_);
    status_observer_ = observer;
}

void RecordingBackend::warning_beep() {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::beep, MessageKind::info, {}, {}, 0});
}

void RecordingBackend::pump_one_message() {
    // A worker has no messages to serve; a hook run there would act on the UI thread's state
    // from the wrong thread.
    if (std::this_thread::get_id() != ui_thread_) return;
    // The hook, its argument and the sound flag are copied together in one locked step. A change
    // the hook makes to any of them counts from the next pump.
    void (*hook)(void*);
    void* arg;
    bool end_sound;
    {
        std::lock_guard lock(mutex_);
        hook = pump_hook_;
        arg = pump_arg_;
        end_sound = sounds_end_on_pump_;
    }
    // The hook runs before the sound ends, so a sound the hook starts can end within the same
    // pump.
    if (hook) hook(arg);
    if (end_sound) finish_sound();
}

// Returns the time before the automatic step: at 100 with a step of 5, this call gives 100 and the
// next 105. A loop waiting for a timeout can thus finish without real waiting.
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

// Really sleeps and leaves the scripted clock alone. No lock is held, so other threads can use the
// backend meanwhile.
void RecordingBackend::sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {
// A POSIX thread, since std::thread cannot choose its stack size.
class PosixWorker : public WorkerThread {
  public:
    // The new thread works through a pointer to this object, so the object must outlive it; the
    // destructor's join sees to that.
    explicit PosixWorker(std::function<void()> body) : body_(std::move(body)) {}
    ~PosixWorker() override { join(); }

    // To be called once per object, since a second call would overwrite the handle that join
    // needs. The attributes matter only while the thread is created and are destroyed straight
    // afterwards, whether or not that worked.
    bool start(std::size_t stack_bytes) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, stack_bytes);
        running_ = pthread_create(&thread_, &attr, &PosixWorker::main, this) == 0;
        pthread_attr_destroy(&attr);
        return running_;
    }
    void join() override {
        // A thread may be joined only once. The flag makes a second join, such as the destructor's
        // after an explicit one, do nothing, and also covers a thread that never started.
        if (!running_) return;
        pthread_join(thread_, nullptr);
        running_ = false;
    }

  private:
    // Static because pthread_create takes a plain function pointer; the object travels through the
    // void pointer.
    static void* main(void* self) {
        static_cast<PosixWorker*>(self)->body_();
        return nullptr;
    }
    std::function<void()> body_;
    pthread_t thread_{};
    bool running_ = false;
};
}  // namespace

// Gives null when failure is scripted or the system refuses the thread, and body has then not run.
// The lock is dropped before the thread starts, so body can use the backend at once.
std::unique_ptr<WorkerThread> RecordingBackend::start_worker(std::size_t stack_bytes,
                                                             std::function<void()> body) {
    {
        std::lock_guard lock(mutex_);
        if (workers_fail_) return nullptr;
    }
    auto worker = std::make_unique<PosixWorker>(std::move(body));
    if (!worker->start(stack_bytes)) return nullptr;
    return worker;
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

ScreenInfo RecordingBackend::screen_info() {
    std::lock_guard lock(mutex_);
    return screen_;
}

// Starting an id that is already running replaces its interval and callback. The interval is only
// stored for timer_interval to report; ticks come from fire_timer.
bool RecordingBackend::start_timer(int id, int interval_ms, std::function<void()> on_tick) {
    std::lock_guard lock(mutex_);
    if (timers_fail_) return false;
    timers_[id] = Timer{interval_ms, std::move(on_tick)};
    return true;
}

void RecordingBackend::stop_timer(int id) {
    std::lock_guard lock(mutex_);
    timers_.erase(id);
}

bool RecordingBackend::try_lock_instance(int number) {
    std::lock_guard lock(mutex_);
    // insert reports false for a number already in the set, which is how a taken instance is
    // refused, whether it was locked here or by set_taken_instances.
    return locked_instances_.insert(number).second;
}

void RecordingBackend::unlock_instance(int number) {
    std::lock_guard lock(mutex_);
    locked_instances_.erase(number);
}

std::optional<std::string> RecordingBackend::profile_value(const std::string& section,
                                                           const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = profile_.find({section, key});
    // A missing key gives nullopt, which callers can tell from a key stored with an empty value.
    if (it == profile_.end()) return std::nullopt;
    return it->second;
}

void RecordingBackend::set_profile_value(const std::string& section, const std::string& key,
                                         const std::string& value) {
    std::lock_guard lock(mutex_);
    profile_[{section, key}] = value;
}

bool RecordingBackend::flush_profile() {
    std::lock_guard lock(mutex_);
    // Counted before the result is decided, so failed flushes are included.
    ++profile_flushes_;
    return !profile_flush_fails_;
}

void RecordingBackend::set_profile_flush_fails(bool fail) {
    std::lock_guard lock(mutex_);
    profile_flush_fails_ = fail;
}

FileDialogRequest RecordingBackend::last_file_request() const {
    std::lock_guard lock(mutex_);
    return last_file_request_;
}

int RecordingBackend::profile_flushes() const {
    std::lock_guard lock(mutex_);
    return profile_flushes_;
}

namespace {
// The next scripted answer; an empty path cancels. A scripted filter of 0 leaves the filter
// the chooser opened with.
bool next_file_answer(std::deque<FileDialogAnswer>& answers, int opened_with,
                      FileDialogAnswer& answer) {
    // The caller holds mutex_, as the queue is shared state. On a cancel, answer is left
    // untouched.
    if (answers.empty()) return false;
    FileDialogAnswer a = answers.front();
    answers.pop_front();
    // Checked after the pop, so a scripted cancel uses up its entry and the next chooser gets the
    // following one.
    if (a.path.empty()) return false;
    // A chooser opened with filter 2 and scripted with 0 reports 2; a scripted 3 reports 3.
    if (a.filter_index == 0) a.filter_index = opened_with;
    answer = a;
    return true;
}
}  // namespace

// Open, save and folder choosers draw on the same queue, so a script must list its answers in the
// order the choosers appear. The event's caption tells the three apart.
bool RecordingBackend::ask_open_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::file_dialog, MessageKind::info, request.title, "open", 0});
    last_file_request_ = request;
    return next_file_answer(file_answers_, request.filter_index, answer);
}

bool RecordingBackend::ask_save_file(const FileDialogRequest& request, FileDialogAnswer& answer) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::file_dialog, MessageKind::info, request.title, "save", 0});
    last_file_request_ = request;
    return next_file_answer(file_answers_, request.filter_index, answer);
}

// The starting folder is ignored and last_file_request_ keeps the last open or save request. On a
// cancel, path is unchanged.
bool RecordingBackend::ask_folder(const std::string& title, const std::string&, std::string& path) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::file_dialog, MessageKind::info, title, "folder", 0});
    FileDialogAnswer answer;
    if (!next_file_answer(file_answers_, 0, answer)) return false;
    path = answer.path;
    return true;
}

bool RecordingBackend::start_program(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::string& working_folder) {
    std::lock_guard lock(mutex_);
    // Recorded before the result is decided, so a start scripted to fail still shows up in the
    // events. The working folder goes into the caption field.
    record({RecordedEvent::Type::program, MessageKind::info, program, working_folder, 0, args});
    return !programs_fail_;
}

bool RecordingBackend::open_document(const std::string& path) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::document, MessageKind::info, path, {}, 0});
    // Either flag makes this fail, so documents can be made to fail while programs still start.
    return !programs_fail_ && !documents_fail_;
}

std::string RecordingBackend::find_program(const std::string& name) {
    std::lock_guard lock(mutex_);
    // The disk is not searched: "abc" gives "/usr/bin/abc", and an empty string means not found.
    return programs_fail_ ? std::string() : "/usr/bin/" + name;
}

bool RecordingBackend::sound_output_available() {
    std::lock_guard lock(mutex_);
    return sound_available_;
}

bool RecordingBackend::play_sound_file(const std::string& path, std::function<void()> on_end) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::sound, MessageKind::info, path, {}, 0});
    // A refused sound is still recorded, but its on_end is dropped and a sound already playing
    // goes on. An accepted one takes over the single sound slot.
    if (!sound_available_ || !sound_plays_) return false;
    sound_end_ = std::move(on_end);
    sound_playing_ = true;
    return true;
}

// Drops on_end without calling it; only finish_sound reports an end.
void RecordingBackend::stop_sound() {
    std::lock_guard lock(mutex_);
    sound_playing_ = false;
    sound_end_ = nullptr;
}

bool RecordingBackend::finish_sound() {
    std::function<void()> end;
    {
        std::lock_guard lock(mutex_);
        if (!sound_playing_) return false;
        // The state is cleared before on_end runs, so on_end may start the next sound without
        // having it wiped here.
        sound_playing_ = false;
        end = std::move(sound_end_);
        // A moved-from std::function has no specified content, so it is emptied explicitly.
        sound_end_ = nullptr;
    }
    if (end) end();
    return true;
}

std::vector<std::string> RecordingBackend::installed_font_families() {
    std::lock_guard lock(mutex_);
    return fonts_;
}

std::unique_ptr<Surface> RecordingBackend::create_surface(int width, int height) {
    return std::make_unique<RecordingSurface>(width, height);
}

bool RecordingBackend::load_image(const std::string& path, Image& image) {
    std::string bytes;
    // Reads the real disk, unlike the scripted parts, and needs no lock because no member is
    // touched.
    if (!files::read_all(path, bytes)) return false;
    return decode_bmp(bytes, image);
}

std::string RecordingBackend::clipboard_text() {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

bool RecordingBackend::clipboard_has_text() {
    std::lock_guard lock(mutex_);
    return clipboard_has_text_;
}

bool RecordingBackend::set_clipboard_text(const std::string& text) {
    std::lock_guard lock(mutex_);
    clipboard_ = text;
    // Kept apart from the string, so an empty text still counts as text on the clipboard.
    clipboard_has_text_ = true;
    return true;
}

bool RecordingBackend::set_clipboard_image(const Image& image, int bits_per_pixel) {
    std::lock_guard lock(mutex_);
    // A picture replaces the text, as on the desktop's clipboard.
    clipboard_.clear();
    clipboard_has_text_ = false;
    clipboard_image_ = image;
    clipboard_image_bits_ = bits_per_pixel;
    return true;
}

std::optional<int> RecordingBackend::scripted_dialog(const std::string& name) {
    std::lock_guard lock(mutex_);
    record({RecordedEvent::Type::dialog, MessageKind::info, name, {}, 0});
    if (echo_) std::fprintf(stderr, "[dialog] %s\n", name.c_str());
    // Without a scripted result the dialog returns 1. The optional is filled on both paths.
    if (dialog_results_.empty()) return 1;
    int r = dialog_results_.front();
    dialog_results_.pop_front();
    return r;
}

// Replaces what an earlier script left over instead of adding to it; the other script setters do
// the same.
void RecordingBackend::script_answers(std::vector<Answer> answers) {
    std::lock_guard lock(mutex_);
    answers_.assign(answers.begin(), answers.end());
}

void RecordingBackend::script_dialogs(std::vector<int> results) {
    std::lock_guard lock(mutex_);
    dialog_results_.assign(results.begin(), results.end());
}

void RecordingBackend::script_files(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    file_answers_.clear();
    // Filter 0 keeps the one the chooser opened with, and an empty path in the list scripts a
    // cancel.
    for (std::string& p : paths) file_answers_.push_back({std::move(p), 0});
}

void RecordingBackend::script_file_answers(std::vector<FileDialogAnswer> answers) {
    std::lock_guard lock(mutex_);
    file_answers_.assign(answers.begin(), answers.end());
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

void RecordingBackend::set_screen_info(ScreenInfo s) {
    std::lock_guard lock(mutex_);
    screen_ = s;
}

// Hook and argument change under one lock, so a pump cannot pair a new hook with an old argument.
void RecordingBackend::set_pump_hook(void (*hook)(void*), void* arg) {
    std::lock_guard lock(mutex_);
    pump_hook_ = hook;
    pump_arg_ = arg;
}

void RecordingBackend::set_echo_to_stderr(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

void RecordingBackend::set_timers_fail(bool fail) {
    std::lock_guard lock(mutex_);
    timers_fail_ = fail;
}

void RecordingBackend::set_workers_fail(bool fail) {
    {
        // The flag is set first, so no new worker can start once the kept one has ended. The lock
        // is released before that call.
        std::lock_guard lock(mutex_);
        workers_fail_ = fail;
    }
    // A kept worker would go on serving jobs; the next job must ask for a thread.
    if (fail) end_kept_worker();
}

bool RecordingBackend::timer_running(int id) const {
    std::lock_guard lock(mutex_);
    return timers_.count(id) != 0;
}

int RecordingBackend::timer_interval(int id) const {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    // A timer started with interval 0 also reads as 0; timer_running tells it from a stopped one.
    return it == timers_.end() ? 0 : it->second.interval_ms;
}

bool RecordingBackend::fire_timer(int id) {
    std::function<void()> tick;
    {
        std::lock_guard lock(mutex_);
        auto it = timers_.find(id);
        if (it == timers_.end()) return false;
        // Copied, not moved, so the timer can fire again and the function stays alive even if the
        // tick erases its entry.
        tick = it->second.on_tick;
    }
    // Called unlocked: a tick may stop or restart its own timer.
    if (tick) tick();
    return true;
}

void RecordingBackend::set_taken_instances(std::set<int> numbers) {
    std::lock_guard lock(mutex_);
    // Replaces the whole set, so locks taken through try_lock_instance are forgotten unless they
    // are listed.
    locked_instances_ = std::move(numbers);
}

std::map<std::pair<std::string, std::string>, std::string> RecordingBackend::profile() const {
    std::lock_guard lock(mutex_);
    return profile_;
}

void RecordingBackend::set_profile(std::map<std::pair<std::string, std::string>, std::string> v) {
    std::lock_guard lock(mutex_);
    profile_ = std::move(v);
}

void RecordingBackend::set_programs_fail(bool fail) {
    std::lock_guard lock(mutex_);
    programs_fail_ = fail;
}

void RecordingBackend::set_documents_fail(bool fail) {
    std::lock_guard lock(mutex_);
    documents_fail_ = fail;
}

// With available false there is no output at all. With available true and plays false the output
// is reported as present, yet play_sound_file fails.
void RecordingBackend::set_sound(bool available, bool plays) {
    std::lock_guard lock(mutex_);
    sound_available_ = available;
    sound_plays_ = plays;
}

void RecordingBackend::set_sounds_end_on_pump(bool end) {
    std::lock_guard lock(mutex_);
    sounds_end_on_pump_ = end;
}

void RecordingBackend::set_installed_fonts(std::vector<std::string> families) {
    std::lock_guard lock(mutex_);
    fonts_ = std::move(families);
}

void RecordingBackend::set_clipboard(std::string text) {
    std::lock_guard lock(mutex_);
    clipboard_ = std::move(text);
    clipboard_has_text_ = true;
}

void RecordingBackend::clear_clipboard() {
    std::lock_guard lock(mutex_);
    clipboard_.clear();
    clipboard_has_text_ = false;
    clipboard_image_ = {};
    clipboard_image_bits_ = 0;
}

Image RecordingBackend::clipboard_image() const {
    std::lock_guard lock(mutex_);
    return clipboard_image_;
}

int RecordingBackend::clipboard_image_bits() const {
    std::lock_guard lock(mutex_);
    return clipboard_image_bits_;
}

std::vector<RecordedEvent> RecordingBackend::events() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock while workers go on recording.
    return events_;
}

std::vector<std::string> RecordingBackend::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.type == RecordedEvent::Type::message_box) out.push_back(e.text);
    return out;
}

std::vector<std::string> RecordingBackend::dialogs() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_)
        if (e.type == RecordedEvent::Type::dialog) out.push_back(e.text);
    return out;
}

std::string RecordingBackend::last_status() const {
    std::lock_guard lock(mutex_);
    // Searched from the newest event back. An empty result means either no status text so far or
    // that the last one was empty.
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

// Forgets the events and the scripted answers only. Clock, timers, profile, clipboard, sound state
// and failure switches stay as set, so a test that needs defaults must reset them itself.
void RecordingBackend::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    answers_.clear();
    dialog_results_.clear();
    file_answers_.clear();
    last_file_request_ = {};
}

}  // namespace quendo::platform
