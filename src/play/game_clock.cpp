/*
 * Measures a turn from two marks on the monotonic clock: move_stamp for the time that goes with a
 * move, clock_start_ms for the running display and the human's limit. start_clock sets the second
 * mark and starts the timer, whose ticks enter handle_timer; there the side's earlier total and
 * the running seconds are weighed against the limits, leading to announce_byoyomi or time_out.
 * time_out applies the loss as a result move before the game or match is ended.
 */
#include "play/game_clock.h"

#include <string>

#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_flow.h"
#include "play/sound.h"
#include "play/tsume_match.h"
#include "position/position_stack.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "search/run_time.h"
#include "settings/settings.h"

namespace quendo {

GameClock game_clock;
std::function<void(int total_before, int seconds)> show_running_clock_hook;

namespace {

bool in_timed_mode() {
    return app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held ||
           app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held;
}

bool side_is_human(int side) {
    return player_type[side == sente ? 0 : 1] == player_human;
}

}  // namespace

void stamp_move_time() {
    game_clock.move_stamp = platform::monotonic_ms();
}

void set_move_time_stamp(std::int64_t ms) {
    game_clock.move_stamp = ms;
}

int move_time_seconds() {
    const std::int64_t now = platform::monotonic_ms();
    const std::int64_t elapsed = now - game_clock.move_stamp;
    game_clock.move_stamp = now;
    // Fractions are dropped, not carried over: 2900 ms gives 2, and the next move counts from now.
    // A stamp set later than now gives 0.
    return elapsed < 0 ? 0 : static_cast<int>(elapsed / 1000);
}

int clock_applies() {
    return time_control.human_vs_human_clock != 0 || player_type[0] != player_human ||
           player_type[1] != player_human || app_mode == shell_mode::match ||
           app_mode == shell_mode::match_piece_held;
}

void start_clock() {
    game_clock.byoyomi_announced = 0;
    if (!platform::start_timer(game_timer_id, 1000, [] { handle_timer(game_timer_id); })) {
        platform::show_warning("タイマーが使用できません。");
        return;
    }
    game_clock.clock_running = 1;
    game_clock.timer_ticks = 0;
    game_clock.clock_start_ms = platform::monotonic_ms();
    if (show_running_clock_hook)
        show_running_clock_hook(kifu_side_time_at(cur_move_no - (pondering ? 2 : 1)), 0);
    // Without main time a game is in byo-yomi from each side's first move.
    if (in_timed_mode() && side_is_human(teban) && clock_applies() &&
        time_control.human_main_time == 0 && cur_move_no <= 1)
        announce_byoyomi();
}

// clock_running stays 1 after a stop, so the test only skips calls made before the first
// successful start.
void stop_clock() {
    if (game_clock.clock_running) platform::stop_timer(game_timer_id);
}

void handle_timer(int id) {
    ++game_clock.timer_ticks;
    if (id != game_timer_id) return;
    const int elapsed =
        static_cast<int>((platform::monotonic_ms() - game_clock.clock_start_ms) / 1000);
    // While a provisional move stands on the board, the clock is the other side's.
    const int side = pondering ? (teban ^ sente_bit) : teban;
    // The side's own last move is one before the current one; a provisional move on the board
    // pushes it to two before.
    const int used = kifu_side_time_at(cur_move_no - (pondering ? 2 : 1));
    if (show_running_clock_hook) show_running_clock_hook(used, elapsed);
    const TimeControl& tc = time_control;
    // These cases only put the test off: elapsed keeps growing from clock_start_ms, so the first
    // tick afterwards counts the whole wait. A negative main time means no limit.
    if (!in_timed_mode() || !side_is_human(side) || platform::modal_dialog_open != 0 ||
        !clock_applies() || busy_state != busy_kind::idle || tc.human_main_time < 0)
        return;
    // With 10 minutes and 30 seconds, a side that has used 590 is told of byo-yomi at 10 elapsed
    // seconds and loses at 40. Once its total has reached 600, each later move has 30 seconds from
    // its start.
    const int main = tc.human_main_time * 60, byo = tc.human_byoyomi;
    if (used >= main) {
        if (elapsed >= byo) time_out();
    } else if (used + elapsed >= main) {
        // The first byo-yomi period counts from the moment the main time ran out.
        if (byo <= 0)
            time_out();
        else if (!game_clock.byoyomi_announced)
            announce_byoyomi();
        else if (used + elapsed >= main + byo)
            time_out();
    }
}

void announce_byoyomi() {
    if (!in_timed_mode()) return;
    game_clock.byoyomi_announced = 1;
    platform::play_warning_beep();
    platform::set_status_text("持時間（" + std::to_string(time_control.human_main_time) +
                              "分）が切れました。これより、１手" +
                              std::to_string(time_control.human_byoyomi) +
                              "秒の秒読みに入ります。");
    speak_byoyomi_start();
}

void time_out() {
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    if (shell_hooks.put_back_piece &&
        (app_mode == shell_mode::game_piece_held || app_mode == shell_mode::match_piece_held))
        shell_hooks.put_back_piece();
    stop_clock();
    // The move's time ends where the clock stopped: the seconds the box below stays open are
    // not the player's, and the record would show them as the time of the loss.
    const std::int64_t stopped_at = platform::monotonic_ms();
    speak_kire();
    platform::show_error("時間が切れました。");
    // A stop at 30 s and a box closed at 35 s move the stamp on by 5 s, so the move still measures
    // 30.
    set_move_time_stamp(game_clock.move_stamp + (platform::monotonic_ms() - stopped_at));
    game_move.from = 0;
    game_move.to = kifu_time_loss;
    apply_move(apply_game, game_move, sound_piece);
    // The mate-problem match ends its own way; a game ends here.
    if (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held) {
        // The peer is told first because end_game closes the remote link.
        send_result_to_peer(game_move);
        end_game();
    } else if (app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held) {
        tsume_match_end();
    }
}

}  // namespace quendo
