#include "play/apply_move.h"

#include <string>

#include "book/book_engine.h"
#include "platform/platform.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/sound.h"
#include "position/game_position.h"
#include "position/move_rules.h"
#include "position/repetition.h"
#include "position/root_snapshot.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/autosave.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "search/run_time.h"
#include "settings/settings.h"

namespace quendo {

int undo_request = 0;
int reading_aloud = 0;

namespace {

bool both_human() {
    return player_type[0] == player_human && player_type[1] == player_human;
}

int type_of_side(int side) {
    return player_type[side == sente ? 0 : 1];
}

void at_ply_zero() {
    cur_ply = 0;
    refresh_cur_pointers();
}

// The move was slower than the byo-yomi after the main time was used up: it becomes a loss
// on time even when the clock's timer could not fire (a box was open, the window busy).
bool too_late(int seconds) {
    const int side = pondering ? (teban ^ sente_bit) : teban;
    if (type_of_side(side) != player_human || !clock_applies()) return false;
    const TimeControl& tc = time_control;
    if (tc.human_main_time < 0) return false;
    const int used = kifu_side_time_at(cur_move_no - 1);
    return used >= tc.human_main_time * 60 && seconds >= tc.human_byoyomi;
}

// Takes back `plies` plies; deleted from the record only when the current move was the last
// of its line, so that taking back in the middle of a record keeps what follows.
void take_back_plies(int mode, int sound, int plies, bool force_delete) {
    const bool remove = force_delete || kifu_length() <= cur_move_no;
    for (int i = 0; i < plies && cur_move_no >= 1; ++i) {
        kifu_node* node = kifu_current;
        if (!node || node == kifu_start_node()) break;
        const int from = node->from, to = node->to;
        take_back_move(mode, sound);
        if (remove) kifu_cut_child(kifu_current, from, to);
    }
}

// After a take-back the clock restarts for the side now to move.
int after_take_back(int mode) {
    if (mode == apply_game && game_clock.clock_running) {
        start_clock();
        stamp_move_time();
    }
    notify_position_changed();
    return 1;
}

// Reads the move just played aloud, after letting the board show it. The voice's clips are
// waited for while messages are pumped: reading_aloud keeps the board's mouse from starting
// another move meanwhile.
void read_move_aloud() {
    reading_aloud = 1;
    for (int i = 0; i < 5; ++i) platform::pump_one_message();
    speak_move();
    reading_aloud = 0;
}

}  // namespace

int end_by_repetition() {
    kifu_delete_comments_from(cur_move_no + 1);
    kifu_add_move(0, 0, kifu_sennichite, 0);
    stop_clock();
    notify_position_changed();
    speak_or_beep(speak_sennichi);
    platform::show_info("千日手です。");
    return 3;
}

void take_back_move(int mode, int sound) {
    if (cur_move_no < 1 || !kifu_current || kifu_current == kifu_start_node()) return;
    at_ply_zero();
    const kifu_node* node = kifu_current;
    if (!node->is_result() && sound == sound_slide && shell_hooks.animate_move) {
        const int from = node->is_drop() ? node->hand_slot : node->from;
        shell_hooks.animate_move(from, node->to, true);
    }
    kifu_modosu();
    at_ply_zero();
    // The engine's book steps back with a game move or a provisional one.
    if (mode == apply_game || mode == apply_provisional) book_modosu();
    take_root_snapshot();
    if (mode != apply_silent && sound != sound_none && shell_hooks.play_piece_sound)
        shell_hooks.play_piece_sound();
    if (mode != apply_silent && mode != apply_provisional) notify_position_changed();
}

int apply_move(int mode, move_pair move, int sound) {
    if (mode == apply_game) stop_clock();
    at_ply_zero();
    int from = move.from, to = move.to;
    if (to == take_back_two) {
        if (app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held) {
            if (cur_move_no >= 2) take_back_plies(mode, sound, 2, true);
        } else if (both_human()) {
            take_back_plies(mode, sound, 1, false);
        } else if (cur_move_no >= 2) {
            take_back_plies(mode, sound, 2, false);
        }
        return after_take_back(mode);
    }
    if (to == take_back_one) {
        take_back_plies(mode, sound, 1, mode == apply_provisional || undo_request != 0);
        return after_take_back(mode);
    }
    if (from == next_record_move.from && to == next_record_move.to) {
        // The record's next move, played as a game move; one that does not fit the position
        // is refused and only the clock goes on.
        const int next = kifu_next_move();
        from = move_from(next);
        to = move_to(next);
        const bool fits = rule_check ? check_move(from, to, teban) == move_legal
                                     : from >= 11 && target_of(to) >= 11;
        if (!fits) {
            if (mode == apply_game && game_clock.clock_running) {
                start_clock();
                stamp_move_time();
            }
            return 1;
        }
    }
    const bool result = to <= 10;
    const int mover = result ? teban : (ply_board[0][from] & sente_bit);

    if (mode == apply_game || mode == apply_provisional) {
        int seconds = mode == apply_game ? move_time_seconds() : 0;
        if (seconds < 0) seconds = 0;
        if (!result && too_late(seconds)) {
            if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
            speak_or_beep(speak_kire);
            platform::show_error("時間が切れました。");
            from = 0;
            to = kifu_time_loss;
        }
        if (!kifu_branching) kifu_delete_comments_from(cur_move_no + 1);
        if (kifu_add_move(0, from, to, seconds) == -2) {
            notify_position_changed();
            platform::show_error("棋譜サイズオーバ：設定の棋譜最大を大きくして下さい。");
            return 1;
        }
        if (mode == apply_game) {
            kifu_autosave();
            if (kifu_modified() && shell_hooks.set_document_modified)
                shell_hooks.set_document_modified(true);
        }
    } else if (!(to <= 10)) {
        int record_from = from;
        kifu_drop_code(record_from);
        kifu_select_child(record_from, to);
    }

    if (to <= 10) {
        notify_position_changed();
        return 0;
    }

    if (mode != apply_silent && sound == sound_slide && shell_hooks.animate_move)
        shell_hooks.animate_move(from, to, false);
    advance_game_position(from, to);
    if (mode != apply_silent && sound != sound_none && shell_hooks.play_piece_sound)
        shell_hooks.play_piece_sound();
    // A provisional move is not shown: the human's input goes on being checked and drawn on
    // the snapshot of the position before it.
    if (mode != apply_provisional) take_root_snapshot();
    if (mode == apply_silent) return 1;
    if (mode != apply_provisional) notify_position_changed();
    if ((mode == apply_game || mode == apply_replay) && sound != sound_none) read_move_aloud();
    if (mode == apply_game) stamp_move_time();

    if (mode == apply_replay && replay_repetition_check && sennichi_count(0, teban) >= 4)
        platform::show_info(std::to_string(cur_move_no) + " 手で千日手です。");
    // The computer tests its own repetitions in its turn, whatever the rule check says.
    if (!rule_check || type_of_side(mover) == player_computer) return 1;
    if (sennichi_count(0, teban) >= 4) return mode == apply_game ? end_by_repetition() : 3;
    return 1;
}

}  // namespace quendo
