#include "play/replay.h"

#include <algorithm>
#include <cstdio>

#include "book/book_editor.h"
#include "book/book_graph.h"
#include "book/book_store.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/game_clock.h"
#include "play/sound.h"
#include "position/position_stack.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace quendo {

int replay_running = 0;
int replay_stop_request = 0;
int replay_paused = 0;
int replay_dialog_stop = 0;
int replay_dialog_timer = 0;
int replay_tick_count = 0;
ReplayHooks replay_hooks;

namespace {

void refresh_commands() {
    if (replay_hooks.refresh_commands) replay_hooks.refresh_commands();
}

void enable_menus(bool on) {
    if (replay_hooks.enable_menus) replay_hooks.enable_menus(on);
}

bool shift_held() {
    return replay_hooks.shift_held && replay_hooks.shift_held();
}

// The replay's timer: the view's timer 1, which a game's clock does not use meanwhile.
constexpr int replay_timer = 1;

// Whether a run holds the replay timer now (a speed change restarts it).
bool timer_held = false;

bool start_replay_timer() {
    const int ms = std::max(1, static_cast<int>(replay_interval)) * 100;
    timer_held = platform::start_timer(replay_timer, ms, [] { ++replay_tick_count; });
    return timer_held;
}

void stop_replay_timer() {
    timer_held = false;
    platform::stop_timer(replay_timer);
}

// Waits about ms milliseconds, pumping messages; ends early on a stop request. A backend
// whose clock stands still ends after as many rounds as milliseconds.
void pump_wait_ms(int ms, const int& stop_flag) {
    const std::int64_t start = platform::monotonic_ms();
    for (int round = 0; round < ms && stop_flag == 0; ++round) {
        platform::pump_one_message();
        if (platform::monotonic_ms() - start >= ms) break;
        platform::sleep_ms(1);
    }
}

void redraw_all() {
    notify_position_changed();
}

bool in_book_editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

// One step of book editing along the record: forward by the record's next board move (which
// the book follows or registers), back to the book node of the previous move. False when the
// line ends or the book refused the step.
bool book_edit_step(bool forward, int sound) {
    if (forward) {
        const int next = kifu_next_move();
        if (move_to(next) <= 10) return false;
        return book_edit_move(next, sound) == 0;
    }
    return cur_move_no > 0 && book_edit_move(move_word(2, take_back_one), sound) == 0;
}

// The book editor's node offers more than one move: a branch point of the book.
bool at_book_branch() {
    return book_edit_child_count(cur_move_no) > 1;
}

// The engine-form origin of a move node on ply 0: a board square, or the hand slot that
// holds the dropped piece.
int origin_of(const kifu_node* node) {
    return node->is_drop() ? kifu_from_square(node->from) : node->from;
}

struct RunKind {
    bool forward = true;
    bool timed = false;
    bool until_off_book = false;
    bool dialog = false;  // the control dialog's run: its own stop flag, no pause rules
};

// Ends a run that was asked to stop or pause; true when the run is to end.
bool stop_requested(const RunKind& kind) {
    if (kind.dialog) return replay_dialog_stop != 0;
    if (replay_stop_request == 0) return false;
    if (replay_stop_request == 2) {
        platform::set_status_text(replay_pause_text);
        replay_paused = kind.forward ? 1 : 2;
    }
    return true;
}

void run(RunKind kind) {
    if (busy_state != busy_kind::idle || replay_running) return;
    if (!kind.forward && cur_move_no <= 0) return;
    if (!kind.dialog) {
        replay_paused = 0;
        enable_menus(false);
    }
    replay_running = 1;
    refresh_commands();
    (kind.dialog ? replay_dialog_stop : replay_stop_request) = 0;
    if (kind.dialog && kind.timed) {
        if (start_replay_timer())
            replay_dialog_timer = 1;
        else
            kind.timed = false;
    }
    for (;;) {
        platform::pump_one_message();
        if (stop_requested(kind)) break;
        const int sound = replay_sound_argument(kind.timed, replay_interval);
        if (in_book_editing()) {
            if (!book_edit_step(kind.forward, sound)) break;
            if (!kind.forward && cur_move_no <= 0) break;
        } else if (kind.forward) {
            // Off the book: the next move is not registered at the node the book follows.
            if (kind.until_off_book && !book_is_regist(book_editor_node, kifu_next_move())) break;
            if (!replay_play_next(sound)) break;
        } else {
            if (cur_move_no <= 0 || !replay_take_back(sound)) break;
            if (cur_move_no <= 0) break;
        }
        if (!kind.timed) continue;
        // The view's run holds the timer for one wait; the dialog's for the whole run.
        if (!kind.dialog && !start_replay_timer()) {
            kind.timed = false;
            continue;
        }
        const int tick = replay_tick_count;
        bool ended = false;
        while (tick == replay_tick_count && timer_held) {
            platform::pump_one_message();
            if (stop_requested(kind)) {
                ended = true;
                break;
            }
        }
        if (!kind.dialog) stop_replay_timer();
        if (ended) break;
        if (kind.dialog) {
            // A speed change whose timer could not restart leaves the run untimed.
            if (!timer_held) kind.timed = false, replay_dialog_timer = 0;
            continue;
        }
        const ReplayPause pause = replay_should_pause(cur_move_no);
        if (pause.action == 1) {
            platform::set_status_text(replay_pause_text);
            replay_paused = kind.forward ? 1 : 2;
            break;
        }
        if (pause.action == 2) pump_wait_ms(pause.wait_ms, replay_stop_request);
    }
    if (kind.dialog && replay_dialog_timer) {
        replay_dialog_timer = 0;
        stop_replay_timer();
    }
    replay_running = 0;
    if (!kind.dialog) enable_menus(true);
    refresh_commands();
}

}  // namespace

int replay_sound_argument(bool timed, int interval) {
    if (!timed) return 0;
    return interval < 4 ? 1 : 2;
}

bool replay_play_next(int sound) {
    if (!kifu_current || cur_ply != 0) return false;
    const kifu_node* next = kifu_current->child;
    if (!next || next->is_result()) return false;
    if (sound >= 2 && shell_hooks.animate_move) {
        const int from = origin_of(next);
        if (from != 0) shell_hooks.animate_move(from, next->to, false);
    }
    if (kifu_susumeru() != 0) return false;
    redraw_all();
    if (sound >= 1) {
        play_piece_sound();
        speak_move();
    }
    return true;
}

bool replay_take_back(int sound) {
    if (cur_move_no <= 0 || !kifu_current || cur_ply != 0) return false;
    const kifu_node* node = kifu_current;
    // A taken-back drop slides back to the slot it came from, when that is known.
    const int from = node->is_drop() ? node->hand_slot : node->from;
    if (sound >= 2 && shell_hooks.animate_move && !node->is_result() && from != 0)
        shell_hooks.animate_move(from, node->to, true);
    if (kifu_modosu() == 1) return false;
    redraw_all();
    if (sound >= 1) play_piece_sound();
    return true;
}

// Book editing walks the book along the record to a move number (-1 the end).
static void book_step(int move_number) {
    if (replay_hooks.book_go_to) {
        replay_hooks.book_go_to(move_number);
        return;
    }
    if (move_number < 0)
        book_edit_go_end();
    else
        book_edit_go_to_move(move_number);
    notify_position_changed();
}

void replay_step_forward() {
    if (busy_state != busy_kind::idle || replay_running) return;
    replay_paused = 0;
    if (in_book_editing()) return book_step(cur_move_no + 1);
    if (app_mode == shell_mode::game) {
        // A game between people follows its record: the move is a game move, and the side
        // now to move starts its time afresh.
        apply_move(apply_game, next_record_move, sound_slide);
        stop_clock();
        stamp_move_time();
        start_clock();
        return;
    }
    replay_play_next(2);
}

void replay_step_back() {
    if (busy_state != busy_kind::idle || replay_running || cur_move_no <= 0) return;
    replay_paused = 0;
    if (in_book_editing()) return book_step(cur_move_no - 1);
    if (app_mode == shell_mode::game) {
        // Taken back as a game move: the record keeps it, the clock restarts.
        apply_move(apply_game, {0, take_back_one}, sound_slide);
        return;
    }
    replay_take_back(2);
}

void replay_forward(bool timed, bool until_off_book) {
    run({true, timed, until_off_book, false});
}

void replay_backward(bool timed) {
    run({false, timed, false, false});
}

void replay_go_to_last_move() {
    if (busy_state != busy_kind::idle || replay_running) return;
    replay_paused = 0;
    if (in_book_editing()) return book_step(-1);
    bool moved = false;
    while (kifu_current && kifu_current->child && kifu_susumeru() == 0) {
        moved = true;
        if (kifu_current->is_result()) break;
    }
    if (moved) redraw_all();
}

void replay_go_to_start() {
    if (cur_move_no <= 0 || busy_state != busy_kind::idle || replay_running) return;
    replay_paused = 0;
    if (in_book_editing()) return book_step(0);
    kifu_go_to_start();
    redraw_all();
}

void replay_forward_to_branch() {
    if (busy_state != busy_kind::idle || replay_running) return;
    replay_paused = 0;
    bool moved = false;
    if (in_book_editing()) {
        // The book's own branch points: where its node offers more than one move.
        book_edit_replaying = 1;
        while (book_edit_step(true, sound_none)) {
            moved = true;
            if (at_book_branch()) break;
        }
        book_edit_replaying = 0;
        if (moved) redraw_all();
        return;
    }
    while (kifu_current && kifu_current->child) {
        // In a game the result move is the game's to make, not the replay's.
        if (kifu_current->child->is_result() &&
            (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held))
            break;
        if (kifu_susumeru() != 0) break;
        moved = true;
        if (kifu_current->is_result() || kifu_is_branch_point(cur_move_no + 1)) break;
    }
    if (moved) redraw_all();
}

void replay_back_to_branch() {
    if (busy_state != busy_kind::idle || replay_running) return;
    replay_paused = 0;
    bool moved = false;
    if (in_book_editing()) {
        book_edit_replaying = 1;
        while (cur_move_no > 0 && book_edit_step(false, sound_none)) {
            moved = true;
            if (at_book_branch()) break;
        }
        book_edit_replaying = 0;
        if (moved) redraw_all();
        return;
    }
    while (cur_move_no > 0) {
        if (kifu_modosu() == 1) break;
        moved = true;
        if (kifu_is_branch_point(cur_move_no + 1)) break;
    }
    if (moved) redraw_all();
}

void replay_forward_into_variation(int k) {
    if (busy_state != busy_kind::idle || replay_running || !kifu_current || k < 0) return;
    replay_paused = 0;
    kifu_node* node = kifu_current->child;
    for (int i = 0; node && i < k; ++i) node = node->sibling;
    if (!node || node->is_result()) return;
    const int from = origin_of(node);
    if (from == 0) return;
    if (shell_hooks.animate_move) shell_hooks.animate_move(from, node->to, false);
    if (kifu_go_to_node(kifu_node_index(node)) != 0) return;
    redraw_all();
    play_piece_sound();
    speak_move();
}

int replay_jump_target(int requested) {
    if (requested < 0) return -1;
    const int length = kifu_length();
    int n = std::min(requested, length);
    if (n == length && n > 0) {
        const kifu_node* last = kifu_node_at(length);
        if (last && last->is_result()) --n;
    }
    return n;
}

void replay_jump_to_move_number(int requested) {
    const int n = replay_jump_target(requested);
    if (n < 0) {
        play_warning_beep();
        return;
    }
    replay_paused = 0;
    if (n == cur_move_no + 1)
        replay_play_next(0);
    else if (n == cur_move_no - 1)
        replay_take_back(0);
    else if (n != cur_move_no)
        replay_jump_to(n);
}

void replay_jump_to_move() {
    if (busy_state != busy_kind::idle || replay_running) return;
    int n = cur_move_no;
    if (!replay_hooks.ask_move_number || !replay_hooks.ask_move_number(n)) return;
    replay_jump_to_move_number(n);
}

void replay_request_pause() {
    if (!replay_running) return;
    replay_stop_request = 2;
    platform::set_status_text(replay_pause_text);
}

void replay_space_released() {
    if (replay_running) {
        replay_request_pause();
        return;
    }
    const int paused = replay_paused;
    if (paused == 0) return;
    replay_paused = 0;
    platform::set_status_text("");
    if (paused == 1)
        replay_forward(true);
    else
        replay_backward(true);
}

void replay_stop() {
    if (replay_running) replay_stop_request = 1;
}

std::string replay_speed_text(int interval) {
    char text[64];
    std::snprintf(text, sizeof text, "再現速度： %2.1f 秒／手", interval * 0.1);
    return text;
}

void show_replay_speed() {
    platform::set_status_text(replay_speed_text(replay_interval));
}

void replay_goto(int n) {
    if (busy_state != busy_kind::idle) return;
    while (cur_move_no < n && kifu_current && kifu_current->child &&
           !kifu_current->child->is_result())
        if (kifu_susumeru() != 0) break;
    while (cur_move_no > n && cur_move_no > 0)
        if (kifu_modosu() == 1) break;
}

void replay_jump_to(int n) {
    replay_goto(n);
    redraw_all();
}

void replay_jump_to_variation(int n, int k) {
    if (k == 0 || !kifu_is_branch_point(n)) {
        replay_jump_to(n);
        return;
    }
    kifu_node* node = kifu_node_at(n);
    for (int i = 0; node && i < k; ++i) node = node->sibling;
    if (!node) return;
    if (kifu_go_to_node(kifu_node_index(node)) == 0) redraw_all();
}

int replay_next_move() {
    return kifu_next_move();
}

int replay_faster(int interval) {
    return std::max(1, interval - (interval >= 60 ? 10 : 1));
}

int replay_slower(int interval) {
    if (interval > 240) return interval;
    return interval + (interval >= 50 ? 10 : 1);
}

void replay_key_during_run(int key_kind) {
    if (!replay_running) return;
    if (key_kind == replay_key_end_run) {
        replay_stop_request = 1;
        replay_dialog_stop = 1;
        return;
    }
    const int before = replay_interval;
    const int after = key_kind == replay_key_faster ? replay_faster(before) : replay_slower(before);
    if (after == before) return;
    replay_interval = static_cast<std::uint8_t>(after);
    replay_speed_changed();
}

void replay_speed_changed() {
    // A run whose timer cannot restart goes on untimed (its wait sees the timer gone).
    if (timer_held) start_replay_timer();
    show_replay_speed();
}

ReplayPause replay_pause_rule(bool shift, bool comment, bool branch) {
    if (shift || (!comment && !branch)) return {};
    auto wait = [](int ms) { return ReplayPause{2, std::max(0, ms)}; };
    if (comment && branch) {
        if (comment_stop == 1 || branch_stop == 1) return {1, 0};
        if (comment_stop == 2 && branch_stop == 2)
            return wait(std::max(comment_wait_ms, branch_wait_ms));
        if (comment_stop == 2) return wait(comment_wait_ms);
        if (branch_stop == 2) return wait(branch_wait_ms);
        return {};
    }
    const int rule = comment ? comment_stop : branch_stop;
    if (rule == 1) return {1, 0};
    if (rule == 2) return wait(comment ? comment_wait_ms : branch_wait_ms);
    return {};
}

ReplayPause replay_should_pause(int n) {
    const std::string* comment = kifu_comment_at(n);
    const bool c = comment_display != 0 && comment && !comment->empty();
    const bool b = kifu_is_branch_point(n + 1) != 0;
    return replay_pause_rule(shift_held(), c, b);
}

void replay_start() {
    if (app_mode == shell_mode::replay) return;
    if (kifu_length() > 0 && ask_load_record) {
        const platform::Answer a = platform::show_message(platform::MessageKind::question,
                                                          platform::Buttons::yes_no_cancel,
                                                          "新しい棋譜を読み込みますか？", "再現");
        if (a == platform::Answer::cancel) return;
        if (a == platform::Answer::yes && open_record_or_book() != 1) return;
    } else if (kifu_length() == 0) {
        open_record_or_book();
    }
    if (kifu_count_board_moves() > 0) {
        app_mode = shell_mode::replay;
        update_frame_title();
        if (replay_hooks.open_dialog) replay_hooks.open_dialog();
        return;
    }
    platform::set_status_text("指し手がありません。");
    play_warning_beep();
    app_mode = shell_mode::normal;
}

int replay_close() {
    if (replay_running) {
        play_warning_beep();
        return 1;
    }
    if (app_mode != shell_mode::replay) return 0;
    if (replay_hooks.close_dialog) replay_hooks.close_dialog();
    app_mode = shell_mode::normal;
    update_frame_title();
    platform::set_status_text("");
    return 0;
}

void replay_run_forward(bool timed) {
    run({true, timed, false, true});
}

void replay_run_backward(bool timed) {
    run({false, timed, false, true});
}

}  // namespace quendo
