// The think entry: book, built-in opening moves, then the think main between the set-up and
// the release of the think's own tables.
#include "search/think.h"

#include <algorithm>

#include "book/book_engine.h"
#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/opening_first_move.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/think_deadline.h"
#include "search/think_rules.h"
#include "search/thinking_text.h"
#include "settings/settings.h"
#include "tsume/long_hash.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/table_ops.h"

namespace quendo {

predicted_reply_t predicted_reply;
int think_score = 0;
int think_score_valid = 0;
int think_side = 0;
think_main_hook_fn think_main_hook;

namespace {

constexpr std::uint64_t megabyte = 1024 * 1024;

// The piece a best-line entry records for the move: the piece on its from square (a hand slot
// for a drop) on ply 0.
void store_root_move(const move_pair& move) {
    store_pv_move(0, move.from, move.to, ply_board[0][move.from], true);
}

// The two mate tables' sizes for a think, by the installed memory; the caller's settings are
// put back when the think ends.
class mate_tables_for_think {
  public:
    mate_tables_for_think()
        : saved_short_(mate_hash_requested_entries), saved_long_(tsume_long_requested_entries) {
        if (mate_result != nullptr && mate_result_free_percent() < 30) mate_result_clear();
        const std::uint64_t mb = platform::installed_memory() / megabyte;
        mate_hash_requested_entries = mb <= 33 ? 0x10000u : mb <= 130 ? 0x20000u : 0x40000u;
        tsume_long_requested_entries = mb <= 33 ? 0x20000u : 0x40000u;
        cur_ply = 0;
        refresh_cur_pointers();
        mate_hash_alloc();
        tsume_long_hash_alloc();
    }
    ~mate_tables_for_think() {
        tsume_long_hash_free();
        tsume_long_requested_entries = saved_long_;
        mate_hash_free();
        mate_hash_requested_entries = saved_short_;
    }
    mate_tables_for_think(const mate_tables_for_think&) = delete;
    mate_tables_for_think& operator=(const mate_tables_for_think&) = delete;

  private:
    std::uint32_t saved_short_;
    std::uint32_t saved_long_;
};

// engine_thinking for the think main, and the node hash it allocates freed afterwards with
// the table flags as the think found them. The escape tests' clock reads count from the
// think's start: an earlier think must not move where this one's budgets run out.
class think_run_scope {
  public:
    think_run_scope() : saved_flags_(table_enable_flags) {
        normal_play = 1;
        engine_thinking = 1;
        restart_escape_clock_count();
    }
    ~think_run_scope() {
        engine_thinking = 0;
        if ((table_enable_flags & 2) == 0) table_enable_flags = 3;
        node_hash_free();
        table_enable_flags = saved_flags_;
    }
    think_run_scope(const think_run_scope&) = delete;
    think_run_scope& operator=(const think_run_scope&) = delete;

  private:
    std::uint8_t saved_flags_;
};

bool on_pondering_worker() {
    return current_stop_consumer() == stop_consumer::ponder;
}

// The minimum think time of a game move: what is left of 思考遅延 since the think began, in
// milliseconds (whole seconds would add up to a second too much), and never past the move's
// deadline: a remote clock does not wait for a courtesy pause.
void wait_out_min_think_time(int mode) {
    if (mode != think_mode_game || think_delay <= 0 || ponder_started) return;
    const std::int64_t wait = std::min(
        static_cast<std::int64_t>(think_delay) * 1000 - think_elapsed_ms(), think_time_left_ms());
    if (wait > 0) think_wait_ms(static_cast<int>(wait));
}

// Every return of the think leaves its step marker at none.
struct think_step_reset {
    ~think_step_reset() { enter_think_step(think_step::none); }
};

// The think main between the set-up and the release of the think's own tables; the finish
// step entered after it.
int run_think_main(int side, int random_bits, const think_time_args& time, int level,
                   move_pair& think_result) {
    time_stamp(0);
    time_stamp(1);
    think_side = side;
    int status = think_resigns;
    {
        const mate_tables_for_think mate_tables;
        const think_run_scope run;
        if (think_main_hook)
            status = think_main_hook(side, level, think_result);
        else
            status =
                think_main(side, random_bits, time.seconds, think_result, time.main_minutes, level);
    }
    enter_think_step(think_step::finish);
    return status;
}

}  // namespace

void think_wait_ms(int ms) {
    if (ms <= 0) return;
    if (on_pondering_worker())
        platform::sleep_ms(ms);
    else
        platform::wait_pumped_ms(ms);
}

int book_eval_value(int side, int evaluation_class) {
    int value = 0;
    switch (evaluation_class) {
        case 3:
            value = 500;
            break;
        case 4:
            value = -500;
            break;
        case 5:
            value = 1500;
            break;
        case 6:
            value = -1500;
            break;
        case 7:
            value = 8000;
            break;
        case 8:
            value = -8000;
            break;
        default:
            return 0;
    }
    return side == sente ? value : -value;
}

int think(int side, int random_bits, int main_time_minutes, int seconds, move_pair& think_result,
          int think_mode, int level) {
    think_ticks_start();
    predicted_reply = {};
    const think_time_args time =
        normalise_think_time(main_time_minutes, seconds, think_time_upper_limit);
    if (side != teban) return think_not_to_move;
    // The move's deadline holds from here on, the book's minimum think time included.
    const think_step_reset step_reset;
    enter_think_step(think_step::book);
    if (level < 0) level = configured_level(side);
    think_time_limit = plan_think_time_for(level, time.seconds, time.main_minutes).think_time_limit;
    // The caller's own stop flag: a request left from earlier never ends this think. The
    // pondering worker's flag is cleared by the UI before it starts the worker: a stop sent
    // before the worker got here must still end its think.
    if (!on_pondering_worker()) begin_stoppable_work();
    if (!ponder_started) show_thinking_message();
    const int mode = ponder_started ? think_mode_ponder : think_mode;

    move_pair move;
    const int book = book_computer(side, random_bits & 1, move, mode == think_mode_ponder ? 1 : 0);
    if (book == -1) {
        think_result.to = 1;
        return think_interrupted;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    if (book == 0) {
        think_result = move;
        cur_move = move;
        store_root_move(move);
        predicted_reply = {1, 1};
        enter_think_step(think_step::finish);
        wait_out_min_think_time(mode);
        think_score = book_eval_value(side, book_engine_eval);
        think_score_valid = 1;
        if (!ponder_started) clear_status_text();
        return think_move;
    }
    if (opening_first_move(side) == 1) {
        cur_ply = 0;
        refresh_cur_pointers();
        store_root_move(cur_move);
        think_result = cur_move;
        predicted_reply = {1, 1};
        think_score = 0;
        think_score_valid = 1;
        if (!ponder_started) clear_status_text();
        return think_move;
    }

    const int status = run_think_main(side, random_bits, time, level, think_result);
    wait_out_min_think_time(mode);
    cur_ply = 0;
    refresh_cur_pointers();
    if (think_result.to >= 11) {
        const pv_reply reply = pv_expected_reply();
        predicted_reply = {reply.from, reply.to};
    } else {
        predicted_reply = {};
    }
    if (!ponder_started) clear_status_text();
    return status;
}

int think_search(int side, int level, move_pair& think_result) {
    think_ticks_start();
    predicted_reply = {};
    const think_time_args time = normalise_think_time(0, 0, think_time_upper_limit);
    if (side != teban) return think_not_to_move;
    const think_step_reset step_reset;
    think_time_limit = plan_think_time_for(level, time.seconds, time.main_minutes).think_time_limit;
    begin_stoppable_work();
    const int status = run_think_main(side, 0, time, level, think_result);
    cur_ply = 0;
    refresh_cur_pointers();
    return status;
}

int think_predict_reply(int side, move_pair& out) {
    const std::uint8_t saved_flags = table_enable_flags;
    const int saved_depth = search_depth;
    table_enable_flags = 0;
    search_depth = 0;
    int result = 0;
    try {
        cur_ply = 0;
        refresh_cur_pointers();
        build_attack_maps();
        count_hands();
        node_cache_t cache;
        const int selected = select_node_moves(node_type_normal, side, cache);
        cur_ply = 0;
        refresh_cur_pointers();
        const movlist_t& list = cur_movlist();
        out = selected >= 0 && list.count > 0 ? move_pair{list.entry[0].from, list.entry[0].to}
                                              : move_pair{};
    } catch (const search_stop&) {
        out.to = 1;
        result = -1;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    table_enable_flags = saved_flags;
    search_depth = saved_depth;
    return result;
}

}  // namespace quendo
