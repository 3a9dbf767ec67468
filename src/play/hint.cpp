#include "play/hint.h"

#include <string>

#include "platform/platform.h"
#include "play/engine_game.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/sound.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/notation.h"
#include "record/time_text.h"
#include "search/engine_flags.h"
#include "search/think.h"
#include "search/thinking_text.h"
#include "settings/settings.h"

namespace quendo {

int hint_running = 0;
HintView hint_view;

namespace {

// Book editing: the hint must not answer from the book being edited, so both sides' book
// choices are off for its duration.
class book_choices_off_scope {
  public:
    book_choices_off_scope() : saved_(book_choice), active_(app_mode == shell_mode::book_editing) {
        if (active_) book_choice = {0, 0};
    }
    ~book_choices_off_scope() {
        if (active_) book_choice = saved_;
    }
    book_choices_off_scope(const book_choices_off_scope&) = delete;
    book_choices_off_scope& operator=(const book_choices_off_scope&) = delete;

  private:
    std::array<int, 2> saved_;
    bool active_;
};

class hint_running_scope {
  public:
    hint_running_scope() {
        hint_running = 1;
        if (hint_view.stop_thinking_button) hint_view.stop_thinking_button(true);
    }
    ~hint_running_scope() {
        hint_running = 0;
        if (hint_view.stop_thinking_button) hint_view.stop_thinking_button(false);
    }
    hint_running_scope(const hint_running_scope&) = delete;
    hint_running_scope& operator=(const hint_running_scope&) = delete;
};

// The move in the notation the settings choose: the KIF text for the compact styles, the
// traditional text otherwise. mark_style 0 leaves the side mark out (the spoken text).
std::string hint_move_text(const move_pair& move, int mark_style) {
    if (notation_style <= 1) return kif_move_text_on_board(mark_style, move.from, move.to, 0);
    return move_text_on_board(1, mark_style, move.from, move.to, 0);
}

int shown_mark_style() {
    int style = gaiji_display ? 3 : 1;
    if (notation_style & 1) ++style;
    return style;
}

}  // namespace

int run_hint() {
    if (busy_state != busy_kind::idle) {
        // The computer thinks or something else runs: the command is its stop, never a
        // second search on the same position stack.
        user_abort = 1;
        platform::sleep_ms(100);
        return hint_stopped_other;
    }
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    if (app_mode == shell_mode::replay && replay_is_running()) return hint_not_run;
    if (hint_view.shift_held && hint_view.shift_held() && hint_view.ask_level) {
        const int level = hint_view.ask_level(hint_level);
        if (level < 0) return hint_not_run;
        hint_level = static_cast<std::uint8_t>(level);
    }

    const bool clock_for_hint = app_mode != shell_mode::game;
    move_pair move;
    int status = 0;
    int seconds = 0;
    {
        const hint_running_scope running;
        const book_choices_off_scope books;
        const int rc = engine_start_check(teai, teban);
        if (rc < 0) {
            show_start_check_error(rc);
            return hint_refused;
        }
        {
            const game_busy_scope busy(true);
            if (clock_for_hint) start_clock();
            update_frame_title();
            const std::int64_t started = platform::monotonic_ms();
            // The side to move searches at the hint level; its own level stays as it is.
            status = think(teban, randomness, com_main_time, think_seconds, move, think_mode_hint,
                           hint_level);
            seconds = static_cast<int>((platform::monotonic_ms() - started) / 1000);
            if (clock_for_hint) stop_clock();
        }
        release_engine_tables();
    }
    update_frame_title();
    notify_position_changed();

    if (status == think_interrupted) {
        platform::play_warning_beep();
        platform::set_status_text("中断されました。");
        return status;
    }
    if (move.to == 0 || move.to < 11) {
        platform::set_status_text("最善手がありません。");
        platform::play_warning_beep();
        return status;
    }
    const std::string text = hint_move_text(move, shown_mark_style());
    platform::set_status_left(text + "が最善です。（思考時間 " + format_hms(seconds) + "）");
    show_hint_line(move.from, move.to, think_score_valid ? think_score : 0);
    if (voice_off == 0 && message_voice != 0)
        speak_hint(move.from, move.to, hint_move_text(move, 0));
    else
        platform::play_warning_beep();
    return status;
}

}  // namespace quendo
