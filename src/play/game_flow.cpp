#include "play/game_flow.h"

#include <string>

#include "book/book_engine.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/hint.h"
#include "play/new_game_rules.h"
#include "play/ponder.h"
#include "play/sound.h"
#include "play/tsume_match.h"
#include "position/move_rules.h"
#include "position/repetition.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/autosave.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/run_time.h"
#include "settings/settings.h"

namespace quendo {

move_pair game_move;
int resumed_game = 0;
int human_turn_setup = 0;
GameView game_view;

namespace {

int type_to_move() {
    return player_type[static_cast<std::size_t>(player_index(teban))];
}

bool a_side_is(int type) {
    return player_type[0] == type || player_type[1] == type;
}

bool remote_plays() {
    return is_remote_player(player_type[0]) || is_remote_player(player_type[1]);
}

void menu_bar(bool enabled) {
    if (game_view.menu_bar) game_view.menu_bar(enabled);
}

std::string stamped_now() {
    stamp_date_time();
    return date_stamp_text + " " + time_stamp_text;
}

// Sends the move just recorded (from, to, kind of the moving piece) to the peer.
bool send_current_move() {
    if (!remote_plays() || !game_links.send_to_peer) return true;
    const kifu_node* node = kifu_current;
    if (!node || node == kifu_start_node()) return true;
    return game_links.send_to_peer(node->from, node->to, node->piece & 0x0F);
}

void show_send_error() {
    platform::show_error(player_type[0] == player_serial || player_type[1] == player_serial
                             ? "通信回線への送信エラーです。対局を中止します。"
                             : "TCP/IPへの送信エラーです。対局を中止します。");
}

// The move just played could not be written to the peer, which therefore never had it: it
// is taken back off the board and out of the record, and the game ends there as
// interrupted, as when the line is lost while waiting. Returns 0, apply_move's result for a
// game that ended.
int withdraw_unsent_move() {
    show_send_error();
    apply_move(apply_game, {0, take_back_one}, sound_none);
    game_move = {0, kifu_interrupt};
    apply_move(apply_game, game_move, sound_none);
    return 0;
}

// The computer resigned: against a person "負けました。", between two computers the winner,
// the side that is not to move.
void announce_computer_resigned() {
    if (player_type[0] == player_computer && player_type[1] == player_computer) {
        const bool sente_wins = teban != sente;
        speak_or_beep(speak_winner);
        const char* text = teai == teai_even
                               ? (sente_wins ? "先手の勝ちです。" : "後手の勝ちです。")
                               : (sente_wins ? "下手の勝ちです。" : "上手の勝ちです。");
        platform::show_info(text);
    } else {
        speak_or_beep(speak_make);
        platform::show_info("負けました。");
    }
}

// Told after the end of the game, which clears the status bar: told before, the text would
// be gone at once.
void announce_interruption() {
    platform::set_status_text("中断されました。");
    platform::play_warning_beep();
}

// "No" to the save question at the game's end is the person's answer for this record: the
// next new game, file open or exit does not ask it again.
void keep_unsaved_on_no(platform::Answer a) {
    if (a != platform::Answer::no) return;
    kifu_clear_modified();
    if (shell_hooks.set_document_modified) shell_hooks.set_document_modified(false);
}

void save_at_end() {
    if (!save_at_game_end || !kifu_modified()) return;
    if (!record_name.empty() && record_name != new_record_name && record_name != book_record_name) {
        if (game_view.save_game_record_dialog)
            game_view.save_game_record_dialog();
        else
            keep_unsaved_on_no(ask_save_record_direct());
        return;
    }
    if (resumed_game && resume_overwrite) {
        keep_unsaved_on_no(ask_save_record_direct());
        return;
    }
    const platform::Answer a =
        platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                               "棋譜を保存しますか？", "棋譜の保存");
    if (a == platform::Answer::yes)
        save_record_as();
    else
        keep_unsaved_on_no(a);
}

}  // namespace

game_busy_scope::game_busy_scope(bool grey_menus) : grey_menus_(grey_menus) {
    if (grey_menus_) menu_bar(false);
    if (game_view.wait_cursor) game_view.wait_cursor(true);
    busy_state = busy_kind::searching;
}

game_busy_scope::~game_busy_scope() {
    if (grey_menus_) menu_bar(true);
    busy_state = busy_kind::idle;
    if (game_view.wait_cursor) game_view.wait_cursor(false);
}

bool record_nearly_full() {
    return cur_move_no >= max_record_length - 1;
}

void warn_record_full() {
    platform::show_warning("棋譜の大きさが限界(" + std::to_string(max_record_length - 1) +
                           "手)に達しましたので、対局を中止します。");
}

void send_result_to_peer(move_pair move) {
    if (!remote_plays() || !game_links.send_to_peer) return;
    if (!game_links.send_to_peer(0, move.to, 0)) show_send_error();
}

void start_game() {
    const std::string missing = missing_player_text(player_type[0], player_type[1]);
    if (!missing.empty()) {
        // The game cannot be played here: nothing starts and the board stays as it was.
        platform::show_warning(missing);
        app_mode = shell_mode::normal;
        notify_position_changed();
        return;
    }
    if (remote_plays() && game_links.open_remote_link && !game_links.open_remote_link()) {
        // No link, no game: it ends before any move.
        end_game();
        if (!a_side_is(player_serial)) platform::set_status_text("対局を中止します。");
        return;
    }
    app_mode = shell_mode::game;
    if (cur_move_no == 0) {
        const std::string now = stamped_now();
        const std::string& start = kifu_header[hdr_start_time];
        if (start.empty() || start == "（自動設定）") kifu_set_header(hdr_start_time, now);
        if (record_name.empty()) {
            record_name = new_record_name;
            record_file_name = new_record_name;
        }
        if (kifu_header[hdr_time_limit].empty())
            kifu_set_header(hdr_time_limit, time_limit_header(player_type[0], player_type[1]));
    }
    notify_position_changed();
    update_frame_title();
    stamp_move_time();
    if (player_type[0] == player_computer && player_type[1] == player_computer) {
        computer_vs_computer();
        return;
    }
    if (a_side_is(player_computer) && remote_plays()) {
        computer_vs_remote();
        return;
    }
    if (a_side_is(player_computer) && a_side_is(player_human)) {
        speak_onegai();
        stamp_move_time();
    }
    next_turn();
}

void next_turn() {
    switch (type_to_move()) {
        case player_computer:
            computer_move(1);
            break;
        case player_human:
            begin_human_turn();
            break;
        default:
            remote_move();
            break;
    }
}

namespace {

// After the computer's move (or result) was applied: a remote peer is told. A failed send ends
// the game as interrupted (rc 0): a move the peer never had is withdrawn first.
int tell_peer_computer_move(int rc) {
    if (!remote_plays()) return rc;
    if (rc != 0) return send_current_move() ? rc : withdraw_unsent_move();
    if (!game_links.send_to_peer || game_links.send_to_peer(0, game_move.to, 0)) return rc;
    show_send_error();
    game_move.to = kifu_interrupt;
    return 0;
}

}  // namespace

int computer_move(int menus_flag) {
    if (record_nearly_full()) {
        warn_record_full();
        end_game();
        return 1;
    }
    int rc = 0;
    {
        const game_busy_scope busy(menus_flag != 0);
        start_clock();
        ponder_turn_begins();
        if (game_links.think) {
            game_links.think(teban, game_move);
        } else {
            // No engine: the game cannot go on; it ends as interrupted.
            platform::show_warning(missing_player_text(player_type[0], player_type[1]));
            game_move = {0, kifu_interrupt};
        }
        if (undo_request) game_move.to = take_back_one;
        rc = apply_move(apply_game, game_move, sound_slide);
        undo_request = 0;
        stop_clock();
        rc = tell_peer_computer_move(rc);
        // The computer's own fourth repetition ends the game whatever the rule check says.
        if (rc == 1 && cur_move_no > 0 && sennichi_count(0, teban) >= 4) rc = end_by_repetition();
    }
    if (rc == 1) {
        if (type_to_move() == player_human) begin_human_turn();
        return 0;
    }
    if (game_move.to == kifu_resign) announce_computer_resigned();
    end_game();
    if (game_move.to == kifu_interrupt) announce_interruption();
    return 1;
}

int play_computer_answer(move_pair move) {
    game_move = move;
    int rc = apply_move(apply_game, game_move, sound_slide);
    rc = tell_peer_computer_move(rc);
    if (rc == 1 && cur_move_no > 0 && sennichi_count(0, teban) >= 4) rc = end_by_repetition();
    if (rc == 1) return 0;
    if (game_move.to == kifu_resign) announce_computer_resigned();
    end_game();
    if (game_move.to == kifu_interrupt) announce_interruption();
    return 1;
}

int remote_move() {
    for (;;) {
        game_clock.remote_turn_start = platform::monotonic_ms();
        take_root_snapshot();
        // The computer thinks on the remote side's time (where pondering is installed).
        const bool pondered = game_links.start_pondering && start_remote_pondering();
        int received = -1;
        {
            const game_busy_scope busy(true);
            if (game_view.stop_receiving_button) game_view.stop_receiving_button(true);
            start_clock();
            if (game_links.receive_remote_move) {
                received = game_links.receive_remote_move(game_move);
            } else {
                platform::show_warning(missing_player_text(player_type[0], player_type[1]));
                game_move = {0, kifu_interrupt};
            }
            stamp_move_time();
            stop_clock();
            if (game_view.stop_receiving_button) game_view.stop_receiving_button(false);
        }
        if (received < 0 && game_links.receive_remote_move)
            platform::show_error(player_type[0] == player_serial || player_type[1] == player_serial
                                     ? "通信回線からの受信エラーです。対局を中止します。"
                                     : "TCP/IPからの受信エラーです。対局を中止します。");
        if (received < 0) game_move.to = kifu_interrupt;
        if (pondered) {
            int answered = 0;
            if (resolve_remote_pondering(received, game_move, answered) == 1) {
                // A hit: the computer's answer has been played.
                if (answered != 0) return 1;
                if (type_to_move() == player_human) {
                    begin_human_turn();
                    return 0;
                }
                continue;
            }
        }
        pondering = 0;
        set_move_time_stamp(game_clock.remote_turn_start);
        const int rc = apply_move(apply_game, game_move, sound_slide);
        if (rc == 1) {
            const int next = type_to_move();
            if (next == player_human) {
                begin_human_turn();
                return 0;
            }
            if (next == player_computer) return 0;
            continue;  // after a take-back the remote side is to move again
        }
        end_game();
        if (game_move.to == kifu_interrupt) announce_interruption();
        return 1;
    }
}

void computer_vs_computer() {
    const game_busy_scope busy(true);
    while (computer_move(0) == 0) {
    }
}

void computer_vs_remote() {
    const game_busy_scope busy(true);
    // Each turn locks and unlocks the menus itself: between turns they are briefly usable.
    for (;;) {
        const int ended = type_to_move() == player_computer ? computer_move(1) : remote_move();
        if (ended) break;
    }
}

void begin_human_turn() {
    app_mode = shell_mode::game_piece_held;
    if (record_nearly_full()) {
        warn_record_full();
        end_game();
        return;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    const bool one_human = (player_type[0] == player_human) != (player_type[1] == player_human);
    if (one_human) {
        const int other = player_type[static_cast<std::size_t>(player_index(teban ^ sente_bit))];
        if (other == player_computer && human_mate_detection && tournament_clock == 0 &&
            is_checkmated(teban)) {
            platform::show_info("詰みです。");
            app_mode = shell_mode::game;
            game_result_command(kifu_resign);
            return;
        }
        if (check_warning && is_in_check(teban)) {
            platform::set_status_text("王手です。");
            speak_oute();
        } else {
            platform::set_status_text("あなたの手番です。");
        }
    }
    human_turn_setup = 1;
    start_clock();
    app_mode = shell_mode::game_piece_held;
    game_clock.human_turn_start = platform::monotonic_ms();
    take_root_snapshot();
    if (game_links.start_pondering) game_links.start_pondering();
    human_turn_setup = 0;
    app_mode = shell_mode::game;
}

void play_human_move() {
    const bool in_game = app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held;
    if (in_game) {
        // The move settles the pondering: a hit plays the computer's answer and ends the
        // turn here; a miss has taken the provisional move back.
        if (resolve_human_pondering() == 1) return;
        pondering = 0;
        book_human(game_move.to << 8 | game_move.from);
    }
    int rc = apply_move(apply_game, game_move, sound_piece);
    // In the mate-problem match the computer answers the user's check itself.
    if (app_mode == shell_mode::match_piece_held) {
        tsume_match_check_played(rc);
        return;
    }
    if (remote_plays()) {
        if (rc == 1 && !send_current_move()) {
            rc = withdraw_unsent_move();
        } else if (rc == 0 && game_links.send_to_peer &&
                   !game_links.send_to_peer(0, kifu_time_loss, 0)) {
            show_send_error();
            game_move = {0, kifu_interrupt};
            apply_move(apply_game, game_move, sound_none);
        }
    }
    if (rc != 1) {
        end_game();
        return;
    }
    app_mode = piece_put_down(app_mode);
    next_turn();
}

void end_game() {
    stop_clock();
    notify_position_changed();
    const std::string now = stamped_now();
    if (kifu_header[hdr_end_time].empty() || end_date_rewrite == 0) {
        kifu_set_header(hdr_end_time, now);
    } else if (end_date_rewrite == 2 &&
               platform::show_message(platform::MessageKind::question, platform::Buttons::yes_no,
                                      "終了日時を書き換えますか？",
                                      "終了日時書き換えの確認") == platform::Answer::yes) {
        kifu_set_header(hdr_end_time, now);
    }
    busy_state = busy_kind::idle;
    if (game_links.release_engine_game) game_links.release_engine_game();
    if (game_links.close_remote_link) game_links.close_remote_link();
    platform::set_status_text("");
    save_at_end();
    kifu_autosave();
    app_mode = shell_mode::normal;
    if (game_view.game_ended) game_view.game_ended();
    notify_position_changed();
    // The title's game mark goes with the game, however it ended.
    update_frame_title();
    human_ponder = 0;
}

void game_result_command(int code) {
    // Resigning or interrupting the mate-problem match ends the match, not a game.
    if ((app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held) &&
        (code == kifu_resign || code == kifu_interrupt)) {
        tsume_match_result(code);
        return;
    }
    if (app_mode != shell_mode::game && app_mode != shell_mode::game_piece_held) return;
    if (app_mode == shell_mode::game_piece_held && shell_hooks.put_back_piece)
        shell_hooks.put_back_piece();
    app_mode = shell_mode::game;
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    // A resignation is stored with from 1, the other results with from 0.
    game_move = {static_cast<std::uint8_t>(code == kifu_resign ? 1 : 0),
                 static_cast<std::uint8_t>(code)};
    apply_move(apply_game, game_move, sound_piece);
    if (code == kifu_resign || code == kifu_interrupt || code == kifu_jishogi ||
        code == kifu_sennichite || code == kifu_time_loss)
        send_result_to_peer(game_move);
    end_game();
    if (code == kifu_interrupt) announce_interruption();
}

void game_take_back_command() {
    // While the hint searches there is no computer's move to take back instead.
    if (human_turn_setup || hint_running) return;
    if (busy_state == busy_kind::searching) {
        // The computer is thinking: the search is stopped and the engine takes back the
        // human's last move instead of moving.
        user_abort = 2;
        undo_request = 1;
        return;
    }
    if (app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held) {
        // The mate-problem match: the last check and its answer go back (and out of the
        // record), and the attacker is to move again.
        if (app_mode == shell_mode::match_piece_held && shell_hooks.put_back_piece)
            shell_hooks.put_back_piece();
        app_mode = shell_mode::match;
        game_move = {0, static_cast<std::uint8_t>(take_back_two)};
        apply_move(apply_game, game_move, sound_slide);
        return;
    }
    if (app_mode != shell_mode::game && app_mode != shell_mode::game_piece_held) return;
    if (app_mode == shell_mode::game_piece_held && shell_hooks.put_back_piece)
        shell_hooks.put_back_piece();
    app_mode = shell_mode::game;
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
    game_move = {0, static_cast<std::uint8_t>(take_back_two)};
    apply_move(apply_game, game_move, sound_slide);
    send_result_to_peer(game_move);
    // The side now to move takes its turn: a person's begins (clock, snapshot, pondering).
    next_turn();
}

}  // namespace quendo
