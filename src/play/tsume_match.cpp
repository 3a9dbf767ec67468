#include "play/tsume_match.h"

#include <string>

#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "position/attack_maps.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/root_snapshot.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/engine_flags.h"
#include "settings/settings.h"
#include "tsume/check_order.h"
#include "tsume/mate_hash.h"
#include "tsume/short_search.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_solve.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

int tsume_match_reply_delay_ms = 1000;

namespace {

// The game position on ply 0 with its key, hand tallies and attack map current: the solver
// nodes and the check generator read them.
void at_game_position() {
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
    build_attack_map_raw();
}

int king_of(int side) {
    refresh_cur_pointers();
    const int king = cur_piece_list[king_slot(side)];
    return is_board_square(king) && is_king(cur_board[king]) ? king : 0;
}

std::string stamped_now() {
    stamp_date_time();
    return date_stamp_text + " " + time_stamp_text;
}

// The pause before the answer: the window keeps being served meanwhile.
void pause_before_reply() {
    if (tsume_match_reply_delay_ms > 0) platform::wait_pumped_ms(tsume_match_reply_delay_ms);
}

struct opening_call {
    int attacker;
    int result;
};

void run_opening(void* p) {
    auto* call = static_cast<opening_call*>(p);
    call->result = tsume_short_search(call->attacker, 0, 7, 60000);
}

// One defender node at ply 0 in the verification state with no hint: > 0 mated.
int defender_node(int defender, int depth, int mode) {
    at_game_position();
    tsume_root_ply = tsume_base_ply = 0;
    tsume_forget_root_list();
    tsume_path_dep = 0;
    tsume_want_solution = tsume_mode_kind::off;
    tsume_hint[0] = {};
    tsume_verify_state = 1;
    int r = 0;
    try {
        r = tsume_and_node(defender, depth, mode, 0);
    } catch (const tsume_jump&) {
        // A stop request in the middle: the answer falls back to any escape below.
        r = 0;
        cur_move = {};
    }
    tsume_verify_state = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    return r;
}

struct reply_call {
    bool mated = false;
    move_pair defence{};
};

// Deepest first: the first depth at which the defender avoids mate gives the defence that
// holds out longest.
void run_reply(void* p) {
    auto* call = static_cast<reply_call*>(p);
    const int defender = teban;
    if (defender_node(defender, 1, 0) > 0) {
        call->mated = true;
        return;
    }
    bool found = false;
    for (int n = 19; n >= 3 && !found; n -= 2) found = defender_node(defender, n, 2) <= 0;
    if (!found) defender_node(defender, 1, 0);
    // The game board takes only a legal move; should the search leave none, any escape
    // from the check stands in for it (there is one, or the depth-1 node saw a mate).
    at_game_position();
    if (!cur_move.from || check_move(cur_move.from, cur_move.to, defender) != move_legal) {
        at_game_position();
        can_escape_check(defender);
    }
    call->defence = cur_move;
    at_game_position();
}

}  // namespace

bool tsume_match_is_problem() {
    at_game_position();
    if (!king_of(opponent_of(teban))) return false;
    build_pin_lists();
    return oute_gen_ordered(teban, oute_all) > 0;
}

bool tsume_match_accepts(int from, int to) {
    at_game_position();
    if (!king_of(opponent_of(teban))) return false;
    build_pin_lists();
    if (oute_gen_ordered(teban, oute_full) <= 0) return false;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return true;
    return false;
}

int tsume_match_prepare() {
    at_game_position();
    mate_hash_requested_entries = clamp_table_entries(short_mate_memory);
    if (mate_hash_alloc() != 0) return tsume_no_memory;
    engine_thinking = 0;
    normal_play = 0;
    app_mode = shell_mode::match;
    return 0;
}

int tsume_match_opening_search() {
    at_game_position();
    opening_call call{teban, 0};
    tsume_mode = tsume_mode_kind::off;
    try {
        tsume_run_with_large_stack(run_opening, &call);
    } catch (const tsume_thread_failure&) {
        call.result = tsume_no_thread;
    }
    at_game_position();
    return call.result;
}

void tsume_match_cancel() {
    mate_hash_free();
    app_mode = shell_mode::normal;
    normal_play = 1;
    update_frame_title();
}

void tsume_match_begin() {
    platform::play_warning_beep();
    update_frame_title();
    kifu_set_header(hdr_start_time, stamped_now());
    const int attacker = teban;
    tsume_set_sides(king_of(attacker), attacker ? 1 : 0);
    // The user plays the attacker: a machine's name on that side would be wrong.
    player_type[static_cast<std::size_t>(player_index(attacker))] = player_human;
    std::string& name = player_names[static_cast<std::size_t>(side_index(attacker))];
    if (name.rfind("コンピュータ", 0) == 0 || name.rfind(tsume_product_name, 0) == 0) name = "人";
    notify_position_changed();
    stamp_move_time();
    tsume_match_user_turn();
}

void tsume_match_user_turn() {
    if (cur_move_no < max_record_length - 1) {
        platform::set_status_text("あなたの手番です。");
        start_clock();
        app_mode = shell_mode::match;
        return;
    }
    warn_record_full();
    tsume_match_end();
    end_game();
}

void tsume_match_check_played(int rc) {
    if (app_mode == shell_mode::match_piece_held) app_mode = piece_put_down(app_mode);
    // 0: a result ended it (the check came too late); 3: a fourth repetition.
    if (rc != 1) {
        tsume_match_end();
        return;
    }
    tsume_match_reply();
}

bool tsume_match_defence(move_pair& defence) {
    reply_call call;
    tsume_run_with_large_stack(run_reply, &call);
    defence = call.defence;
    return !call.mated;
}

void tsume_match_reply() {
    // The window is served while the answer is searched: busy keeps the board and the
    // game commands from starting a second move meanwhile.
    move_pair defence{};
    bool escaped = false;
    bool searched = true;
    {
        busy_guard busy(busy_kind::searching);
        pause_before_reply();
        try {
            escaped = tsume_match_defence(defence);
        } catch (const tsume_thread_failure&) {
            searched = false;
        }
    }
    if (!searched) {
        // No answer can be found: the match ends as interrupted after the user's check.
        platform::show_error(std::string(tsume_no_thread_text) + "対局を中止します。",
                             tsume_product_name);
        tsume_match_result(kifu_interrupt);
        return;
    }
    if (!escaped) {
        apply_move(apply_game, {0, static_cast<std::uint8_t>(kifu_mated)}, sound_piece);
        platform::show_info("詰みです。", tsume_product_name);
        tsume_match_end();
        return;
    }
    const int rc = apply_move(apply_game, defence, sound_piece);
    if (rc != 1) {
        tsume_match_end();
        return;
    }
    tsume_match_user_turn();
}

void tsume_match_result(int code) {
    if (app_mode == shell_mode::match_piece_held && shell_hooks.put_back_piece)
        shell_hooks.put_back_piece();
    app_mode = shell_mode::match;
    // A resignation is stored with from 1, the other results with from 0.
    apply_move(
        apply_game,
        {static_cast<std::uint8_t>(code == kifu_resign ? 1 : 0), static_cast<std::uint8_t>(code)},
        sound_piece);
    tsume_match_end();
}

void tsume_match_end() {
    stop_clock();
    mate_hash_free();
    kifu_set_header(hdr_end_time, stamped_now());
    notify_position_changed();
    platform::set_status_text("");
    app_mode = shell_mode::normal;
    update_frame_title();
    normal_play = 1;
}

}  // namespace quendo
