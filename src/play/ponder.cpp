#include "play/ponder.h"

#include <memory>

#include "book/book_engine.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/engine_link.h"
#include "play/game_clock.h"
#include "play/game_flow.h"
#include "play/hint.h"
#include "play/sound.h"
#include "position/move_rules.h"
#include "position/root_snapshot.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "search/node_leaf.h"
#include "search/root_search.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "search/thinking_text.h"
#include "settings/settings.h"

namespace quendo {

std::atomic<int> ponder_done{1};
int human_ponder = 0;
move_pair ponder_move;
ponder_context_t ponder_context;
ponder_hint_t ponder_hint;

namespace {

// The worker's stack: the search recurses deeply (as the mate solver's worker does).
constexpr std::size_t ponder_stack_bytes = std::size_t{1} << 28;
// One round of the UI's waits for the worker, and how long a stop may take before the status
// bar says what the program waits for.
constexpr int wait_round_ms = 10;
constexpr int slow_stop_ms = 1000;

std::unique_ptr<platform::WorkerThread> worker;
// The side the worker thinks for, fixed before it starts.
int worker_side = 0;

bool computer_plays() {
    return player_type[0] == player_computer || player_type[1] == player_computer;
}

void join_worker() {
    if (!worker) return;
    worker->join();
    worker.reset();
}

// Waits on the UI thread until the worker has ended, serving the window meanwhile; a stop
// that takes long says so in the status bar. With forward_user_stop the user's stop (the
// stop-thinking and take-back commands set user_abort) is handed on to the worker's own flag.
// Returns with the worker joined: ply 0 and the engine's tables are the UI's again. A command
// run from the pump may have stopped the worker itself; the wait then ends with it.
void wait_for_worker(bool forward_user_stop) {
    int waited = 0;
    bool told = false;
    while (worker && ponder_done.load() == 0) {
        if (forward_user_stop && user_abort.exchange(0) != 0) ponder_abort = 1;
        platform::wait_pumped_ms(wait_round_ms);
        waited += wait_round_ms;
        if (!told && !forward_user_stop && waited >= slow_stop_ms) {
            platform::set_status_text("予測読みの終了を待っています...");
            told = true;
        }
    }
    join_worker();
}

void worker_main() {
    const stop_consumer_scope consumer(stop_consumer::ponder);
    move_pair answer;
    think(worker_side, randomness, com_main_time, think_seconds, answer, think_mode_game);
    ponder_move = answer;
    ponder_done = 1;
}

// Takes the provisional move back off the game board and out of the record, unless the
// record held the move before it was predicted: a continuation the record already had stays.
void take_back_provisional() {
    if (ponder_context.in_record) {
        // Playing it provisionally stamped it with no time: the recorded time comes back.
        if (kifu_current && kifu_current != kifu_start_node())
            kifu_current->seconds = static_cast<std::uint16_t>(ponder_context.recorded_seconds);
        take_back_move(apply_provisional, sound_none);
        notify_position_changed();
        return;
    }
    apply_move(apply_provisional, {0, static_cast<std::uint8_t>(take_back_one)}, sound_none);
}

// The record's continuation of the current move with this move, if it has one.
const kifu_node* recorded_continuation(move_pair move) {
    if (!kifu_current) return nullptr;
    const int from = record_from(ply_board[0], move.from);
    for (const kifu_node* c = kifu_current->child; c; c = c->sibling)
        if (c->from == from && c->to == move.to) return c;
    return nullptr;
}

// Plays the predicted move into the record as a further continuation, so that no recorded
// continuation is dropped for a move the person has not made (the mode in which a new move
// replaces the continuation would drop it).
void play_provisional(move_pair move) {
    const int branching = kifu_branching;
    kifu_branching = 1;
    apply_move(apply_provisional, move, sound_none);
    kifu_branching = branching;
}

// The provisional move has become the person's (or the remote side's) move: where a new move
// replaces the record's continuation, the other continuations go now, as they would have gone
// had the move been played as usual.
void provisional_becomes_real() {
    // A move the record already had is followed, as any recorded move is, whatever the mode.
    if (kifu_branching != 0 || ponder_context.in_record) return;
    if (!kifu_current || kifu_current == kifu_start_node()) return;
    kifu_node* parent = kifu_parent(kifu_current);
    if (!parent) return;
    while (parent->child != kifu_current) kifu_delete_variation(parent->child);
    while (kifu_current->sibling) kifu_delete_variation(kifu_current->sibling);
}

// Notes the move the opponent is expected to make, plays it provisionally and starts the
// worker. False (nothing changed) when the move cannot be played; false with the provisional
// move taken back again when no thread could be started.
bool play_provisional_and_start(move_pair move) {
    cur_ply = 0;
    refresh_cur_pointers();
    if (check_move(move.from, move.to, teban) != move_legal) return false;
    ponder_context_t& c = ponder_context;
    c.side = teban;
    c.played = move;
    c.piece = ply_board[0][move.from];
    c.captured = ply_board[0][target_of(move.to)];
    c.record = {static_cast<std::uint8_t>(record_from(ply_board[0], move.from)), move.to};
    const kifu_node* recorded = recorded_continuation(move);
    c.in_record = recorded != nullptr;
    c.recorded_seconds = recorded ? recorded->seconds : 0;
    book_human(move.to << 8 | move.from);
    play_provisional(move);
    pondering = 1;
    if (comment_display == 1 || comment_display == 2) notify_position_changed();

    worker_side = teban;
    ponder_abort = 0;
    ponder_move = {};
    ponder_done = 0;
    ponder_started = 1;
    worker = platform::start_worker(ponder_stack_bytes, worker_main);
    if (worker) return true;
    // No thread: the game goes on without pondering.
    ponder_done = 1;
    ponder_started = 0;
    take_back_provisional();
    pondering = 0;
    platform::set_status_text("予測読みを開始できませんでした。予測読みなしで対局を続けます。");
    return false;
}

// The opponent's move, which already stands on the board as the provisional move, becomes
// the real move for the eye and the ear.
void show_ponder_hit_move() {
    provisional_becomes_real();
    notify_position_changed();
    if (shell_hooks.play_piece_sound) shell_hooks.play_piece_sound();
    if (move_reading_voice != 0) speak_move();
}

// The seconds of the opponent's move go into its node, which the provisional move made.
void store_opponent_seconds(std::int64_t turn_start) {
    if (!kifu_current || kifu_current == kifu_start_node()) return;
    std::int64_t seconds = (platform::monotonic_ms() - turn_start) / 1000;
    if (seconds < 0) seconds = 0;
    if (seconds > 0xFFFF) seconds = 0xFFFF;
    kifu_current->seconds = static_cast<std::uint16_t>(seconds);
}

// A miss that differed from the prediction only in its promotion, answered by the worker on
// that same square with a valid score: the answer and its score are kept for the next search.
void apply_near_miss_rule(int real_from, int real_to) {
    const move_pair predicted = ponder_context.record;
    if (real_from != predicted.from) return;
    if ((real_to & ~promote_flag) != (predicted.to & ~promote_flag) || real_to == predicted.to)
        return;
    if (target_of(ponder_move.to) != target_of(predicted.to) || !think_score_valid) return;
    ponder_hint = {1, ponder_move, ponder_context.played, think_score};
    ponder_handover = {true,
                       ponder_move,
                       think_score,
                       {static_cast<std::uint8_t>(predicted_reply.from),
                        static_cast<std::uint8_t>(predicted_reply.to)}};
}

void clear_ponder_hint() {
    ponder_hint = {};
    ponder_handover = {};
}

// The hit while the worker still searches: the opponent's move is shown at once, the
// computer's clock and the search's stopwatch start now, and the answer is played when the
// search ends. Returns 0 when the game goes on with the human to move, 1 otherwise, and -1
// when the search was stopped to take the human's move back (the human is to move again).
int hit_while_searching(std::int64_t turn_start, bool person_moved) {
    stamp_move_time();
    {
        const game_busy_scope busy(true);
        think_ticks_start();
        time_stamp(0);
        pondering = 0;
        store_opponent_seconds(turn_start);
        start_clock();
        show_ponder_hit_move();
        // The think button stops the search while its answer is awaited; after the person's
        // move the text has one dot more than a think of the computer's own.
        if (hint_view.stop_thinking_button) hint_view.stop_thinking_button(true);
        if (person_moved)
            platform::set_status_text("コンピュータが思考中です....");
        else
            show_thinking_message();
        // The stop and take-back commands set the user's flag: a request left from before
        // the wait is not one of them.
        user_abort = 0;
        wait_for_worker(true);
        if (hint_view.stop_thinking_button) hint_view.stop_thinking_button(false);
    }
    if (!ponder_started) return 1;  // a command stopped the pondering and changed the game
    if (undo_request) {
        // The take-back command stopped the search: the human's move goes back instead.
        user_abort = 0;
        ponder_turn_begins();
        apply_move(apply_game, {0, static_cast<std::uint8_t>(take_back_one)}, sound_slide);
        predicted_reply = {1, 1};
        undo_request = 0;
        return -1;
    }
    return finish_pondered_move(ponder_move);
}

// A miss: the worker is stopped (or has ended), the provisional move goes back. False when a
// command run while the wait served the window stopped the pondering itself (the provisional
// move is gone then too).
bool resolve_miss(bool worker_ended, int real_from, int real_to) {
    if (worker_ended) {
        join_worker();
        search_line_clear_prev();
    } else {
        ponder_abort = 1;
        wait_for_worker(false);
        ponder_abort = 0;
        if (!ponder_started) return false;
    }
    take_back_provisional();
    pondering = 0;
    if (worker_ended) apply_near_miss_rule(real_from, real_to);
    return true;
}

}  // namespace

int record_drop_code(int piece) {
    return 0x80 | (piece & 0x0F) | ((piece & sente_bit) ? 0x10 : 0);
}

int record_from(const std::uint8_t* board, int from) {
    if (from < 100 || from >= board_bytes) return from;
    return record_drop_code(board[from]);
}

int hand_slot_of_record_from(int from) {
    if (from < 0x80) return from;
    const int piece = (from & 0x0F) | ((from & 0x10) ? sente_bit : 0);
    for (int i = first_hand_slot; i < hand_end[0] && i < hand_slot_limit; ++i)
        if (ply_board[0][i] == piece) return i;
    return 0;
}

const std::uint8_t* shown_board() {
    return pondering ? root_snapshot.position.board : ply_board[0];
}

int shown_hand_end() {
    return pondering ? root_snapshot.position.hand_end : hand_end[0];
}

int shown_side_to_move() {
    return pondering ? root_snapshot.position.side_to_move : teban;
}

int shown_move_no() {
    const int n = pondering ? cur_move_no - 1 : cur_move_no;
    return n > 0 ? n : 0;
}

bool human_ponder_active() {
    return human_ponder != 0 &&
           (app_mode == shell_mode::game || app_mode == shell_mode::game_piece_held);
}

void start_human_pondering() {
    human_ponder = 0;
    clear_ponder_hint();
    if (!ponder_enabled || !computer_plays() || cur_move_no <= 0 || worker) return;
    const predicted_reply_t p = predicted_reply;
    if (p.from == 1 || p.from < 11 || p.from >= board_bytes || p.to < 11 || p.to > 0xFF) return;
    human_ponder = 1;
    if (!play_provisional_and_start(
            {static_cast<std::uint8_t>(p.from), static_cast<std::uint8_t>(p.to)}))
        human_ponder = 0;
}

int resolve_human_pondering() {
    if (!human_ponder || !ponder_started) return 0;
    // The human's move was checked on the snapshot: its drop comes from the snapshot's hand.
    const int real_from = record_from(root_snapshot.position.board, game_move.from);
    const int real_to = game_move.to;
    const bool hit = real_from == ponder_context.record.from && real_to == ponder_context.record.to;
    const std::int64_t turn_start = game_clock.human_turn_start;
    const bool ended = ponder_done.load() != 0;
    if (hit) {
        human_ponder = 0;
        if (!ended) {
            if (hit_while_searching(turn_start, true) <= 0) begin_human_turn();
            return 1;
        }
        join_worker();
        pondering = 0;
        store_opponent_seconds(turn_start);
        show_ponder_hit_move();
        stamp_move_time();
        // The computer's answer is not played faster than the minimum think time.
        if (think_delay > 0) platform::wait_pumped_ms(think_delay * 1000);
        if (finish_pondered_move(ponder_move) == 0) begin_human_turn();
        return 1;
    }
    const bool resolved = resolve_miss(ended, real_from, real_to);
    human_ponder = 0;
    ponder_started = 0;
    if (!resolved) {
        // The game was changed by a command meanwhile: this move is not played.
        if (app_mode == shell_mode::game_piece_held) app_mode = piece_put_down(app_mode);
        return 1;
    }
    const int slot = hand_slot_of_record_from(real_from);
    if (slot != 0) game_move.from = static_cast<std::uint8_t>(slot);
    return 0;
}

bool start_remote_pondering() {
    clear_ponder_hint();
    human_ponder = 0;
    const int expected_to = predicted_reply.to;
    predicted_reply.from = 1;
    if (!ponder_enabled || !computer_plays() || cur_move_no <= 0 || expected_to == 1 || worker)
        return false;
    move_pair out;
    if (think_predict_reply(teban, out) != 0 || out.from < 11 || out.to < 11) return false;
    predicted_reply = {out.from, out.to};
    return play_provisional_and_start(out);
}

int resolve_remote_pondering(int received, move_pair move, int& rc_out) {
    rc_out = 0;
    if (!ponder_started) return 0;
    const bool board_move = received == 0 && move.to > 10;
    const int real_from = board_move ? record_from(root_snapshot.position.board, move.from) : -1;
    const bool hit = board_move && real_from == ponder_context.record.from &&
                     move.to == ponder_context.record.to;
    const std::int64_t turn_start = game_clock.remote_turn_start;
    if (!hit) {
        // A received move, a result, a take-back request or a failed link: the provisional
        // move goes, and what arrived is applied as usual.
        resolve_miss(ponder_done.load() != 0, real_from, move.to);
        ponder_started = 0;
        return 0;
    }
    if (ponder_done.load() != 0) {
        join_worker();
        pondering = 0;
        store_opponent_seconds(turn_start);
        show_ponder_hit_move();
        stamp_move_time();
        rc_out = finish_pondered_move(ponder_move);
        return 1;
    }
    const int rc = hit_while_searching(turn_start, false);
    rc_out = rc < 0 ? 0 : rc;
    return 1;
}

void abort_ponder_search() {
    ponder_abort = 1;
    wait_for_worker(false);
    ponder_done = 1;
    ponder_abort = 0;
}

void stop_pondering() {
    if (ponder_started) {
        abort_ponder_search();
        // The provisional move goes back whichever side's turn it stood for; a command run
        // while the wait served the window may have taken it back already.
        if (pondering) take_back_provisional();
        pondering = 0;
    }
    human_ponder = 0;
    ponder_started = 0;
}

void ponder_turn_begins() {
    // Nothing may think on the UI thread while a worker still owns the stack.
    if (worker) abort_ponder_search();
    ponder_started = 0;
    pondering = 0;
    human_ponder = 0;
}

int finish_pondered_move(move_pair move) {
    ponder_turn_begins();
    return play_computer_answer(move);
}

void install_pondering() {
    game_links.start_pondering = start_human_pondering;
    shell_hooks.stop_pondering = stop_pondering;
    book_engine_hooks.ponder_started = [] { return ponder_started.load() != 0; };
}

}  // namespace quendo
