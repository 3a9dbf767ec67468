#include "tsume/tsume_solve.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/attack_primitives.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "search/engine_flags.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "tsume/kai_hash.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_search.h"
#include "tsume/pn_hash.h"
#include "tsume/pn_search.h"
#include "tsume/short_search.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

// Whether a comment holds a line that begins with head.
bool comment_has_line(const std::string& comment, std::string_view head) {
    for (std::size_t at = 0; at < comment.size();) {
        std::size_t end = comment.find('\n', at);
        if (end == std::string::npos) end = comment.size();
        if (std::string_view(comment).substr(at, end - at).starts_with(head)) return true;
        at = end + 1;
    }
    return false;
}

// 1600 plies of nested attacker and defender nodes, with room for the sanitizers' larger
// frames.
constexpr std::size_t search_stack_bytes = std::size_t{1} << 29;

struct worker_call {
    void (*fn)(void*);
    void* arg;
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

void* worker_main(void* p) {
    auto* call = static_cast<worker_call*>(p);
    // The worker polls the solver's own flag, which the starting thread feeds.
    const stop_consumer_scope consumer(stop_consumer::solver);
    try {
        call->fn(call->arg);
    } catch (...) {
        call->error = std::current_exception();
    }
    {
        std::lock_guard lock(call->mutex);
        call->done = true;
    }
    call->finished.notify_one();
    return nullptr;
}

// Flags a solve changes, put back as they were on every exit.
class solve_flags_guard {
  public:
    solve_flags_guard()
        : normal_play_(normal_play),
          sort_ties_reversed_(sort_ties_reversed),
          tsume_mode_(tsume_mode),
          tsume_verify_state_(tsume_verify_state) {
        normal_play = 0;
        sort_ties_reversed = 0;
    }
    ~solve_flags_guard() {
        normal_play = normal_play_;
        sort_ties_reversed = sort_ties_reversed_;
        tsume_mode = tsume_mode_;
        tsume_verify_state = tsume_verify_state_;
    }
    solve_flags_guard(const solve_flags_guard&) = delete;
    solve_flags_guard& operator=(const solve_flags_guard&) = delete;

  private:
    int normal_play_;
    std::uint8_t sort_ties_reversed_;
    tsume_mode_kind tsume_mode_;
    int tsume_verify_state_;
};

struct search_call {
    int method;
    int attacker;
    int max_plies;
    int time_limit_ms;
    int result;
};

// Methods 0 and 3 deepen over the odd lengths up to max plies; methods 1 and 2 run to the
// end of the stack and ignore it.
void run_search(void* p) {
    auto* call = static_cast<search_call*>(p);
    switch (call->method) {
        case 1:
            call->result = tsume_long_search(call->attacker, 0, call->time_limit_ms, 1600);
            break;
        case 2:
            call->result = tsume_pn_search(call->attacker, call->time_limit_ms, 1600, 4000);
            break;
        case 3:
            call->result =
                tsume_ordered_search(call->attacker, 0, call->max_plies, call->time_limit_ms);
            break;
        default:
            call->result =
                tsume_short_search(call->attacker, 0, call->max_plies, call->time_limit_ms);
            break;
    }
}

// The method's own table: method 1 its position table, method 2 its proof-number table,
// method 3 its ordered table (sized like the mate hash). 0, or -1 when it cannot be had.
int alloc_method_table(int method) {
    switch (method) {
        case 1:
            tsume_long_requested_entries = clamp_table_entries(long_mate_memory);
            return tsume_long_hash_alloc();
        case 2:
            pn_hash_requested_entries = clamp_table_entries(long_mate_memory);
            return pn_hash_alloc();
        case 3:
            return ordered_hash_alloc();
        default:
            return 0;
    }
}

void free_method_table(int method) {
    switch (method) {
        case 1:
            tsume_long_hash_free();
            break;
        case 2:
            pn_hash_free();
            break;
        case 3:
            ordered_hash_free();
            break;
        default:
            break;
    }
}

std::string format(const char* pattern, int a) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}

// The bookmark of the solution's last move: "%d手からの解", then "%d手からの解%d" for the
// second to the 32nd try when the name belongs to another node; a node that already has a
// bookmark of another name gets both names joined by "+" when they fit.
void set_solution_bookmark(int start_number) {
    const int index = kifu_node_index(kifu_current);
    if (index < 0) return;
    const std::string* old = bookmark_name_of_index(index);
    const std::string old_name = old ? *old : std::string();
    for (int n = 1; n <= 32; ++n) {
        char buffer[64];
        if (n == 1)
            std::snprintf(buffer, sizeof buffer, "%d手からの解", start_number);
        else
            std::snprintf(buffer, sizeof buffer, "%d手からの解%d", start_number, n);
        std::string name = buffer;
        // Bookmark names are limited in CP932 bytes, the form they are saved in.
        if (!old_name.empty() && old_name != name &&
            codec::cp932_width(old_name) + codec::cp932_width(name) < 256)
            name = old_name + "+" + name;
        const int r = bookmark_set(index, name);
        if (r == 0) return;
        if (r == -1) {
            platform::show_error("しおり登録数オーバ", tsume_product_name);
            return;
        }
    }
}

bool is_mate_problem() {
    refresh_cur_pointers();
    return count_kings() < 2 || !kifu_header[hdr_author].empty();
}

}  // namespace

void tsume_run_with_large_stack(void (*fn)(void*), void* arg) {
    worker_call call{fn, arg, nullptr, {}, {}, false};
    if (current_stop_consumer() != stop_consumer::solver) solve_abort = 0;
    // The kept worker serves one solve after another without starting a thread each time.
    auto thread =
        platform::start_kept_worker_job(search_stack_bytes, [&call] { worker_main(&call); });
    if (!thread) throw tsume_thread_failure{};
    tsume_set_deferred_notices(true);
    // Messages are dispatched every few milliseconds while the search runs; its end wakes
    // the wait at once. A stop request of this thread's consumer is handed on to the
    // worker's own flag; the requests of other consumers stay where they are.
    const stop_consumer caller = current_stop_consumer();
    const bool forwards = caller != stop_consumer::solver;
    for (;;) {
        platform::pump_one_message();
        if (forwards && stop_flag_of(caller).exchange(0) != 0) solve_abort = 1;
        std::unique_lock lock(call.mutex);
        if (call.finished.wait_for(lock, std::chrono::milliseconds(5), [&] { return call.done; }))
            break;
    }
    thread->join();
    // A request handed on in the last wait, after the worker had read its flag and ended,
    // has no reader left; dropping it keeps it from standing in the flag after the solve.
    if (forwards) solve_abort = 0;
    tsume_set_deferred_notices(false);
    tsume_flush_notices();
    if (call.error) std::rethrow_exception(call.error);
}

int tsume_solve(int attacker, int max_plies, int time_limit_ms, int* elapsed_seconds) {
    attacker = attacker ? sente : gote;
    if (elapsed_seconds) *elapsed_seconds = 0;
    cur_ply = 0;
    refresh_cur_pointers();
    const int king = cur_piece_list[opponent_king_slot(attacker)];
    if (!is_board_square(king) || !is_king(cur_board[king])) return tsume_no_king;
    if (is_attacked(king, attacker)) return tsume_in_check;

    const std::time_t start = platform::wall_clock();
    solve_flags_guard flags;
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();

    kai_requested_nodes = clamp_kai_nodes(kai_hash_memory);
    mate_hash_requested_entries = clamp_table_entries(short_mate_memory);
    if (kai_hash_alloc() != 0) return tsume_no_memory;
    if (mate_hash_alloc() != 0) {
        kai_hash_free();
        return tsume_no_memory;
    }
    // An unknown method number is served by the short search.
    const int method = tsume_method >= 0 && tsume_method <= 3 ? tsume_method : 0;
    if (alloc_method_table(method) != 0) {
        mate_hash_free();
        kai_hash_free();
        return tsume_no_memory;
    }
    classify_handicap();
    count_hands();
    tsume_mode = tsume_mode_kind::solution_wanted;
    mate_result_store_on = 0;
    tsume_solution[0] = {};
    tsume_solve_error = 0;

    search_call call{method, attacker, max_plies, time_limit_ms, 0};
    try {
        tsume_run_with_large_stack(run_search, &call);
    } catch (...) {
        // The methods answer codes for what leaves their searches; this is the last guard.
        call.result = tsume_caught_code();
        tsume_solution[0] = {};
        compute_hash();
        count_hands();
    }
    const int result = call.result;
    tsume_mode = tsume_mode_kind::off;
    free_method_table(method);
    mate_hash_free();
    normal_play = 1;
    cur_ply = 0;
    refresh_cur_pointers();
    const std::time_t end = platform::wall_clock();
    const int seconds = static_cast<int>(end - start);
    if (elapsed_seconds) *elapsed_seconds = seconds;

    if (result > 0) {
        int from = cur_move.from;
        const int to = cur_move.to;
        // The solution's first move leaves the solver as a kind for a drop.
        if (is_drop_from(from)) from = cur_board[from] & 7;
        if (attacker == teban) tsume_write_solution(from, to, seconds, method);
        cur_ply = 0;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
        if (from >= 1 && from <= 7) {
            const int a = side_index(attacker);
            from = hand_count(a, from) ? hand_slot(a, from) : from;
        }
        cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    }
    kai_hash_free();
    return result;
}

int tsume_write_solution(int, int, int seconds, int method) {
    tsume_leftover = 0;
    tsume_solution_text.clear();
    cur_ply = 0;
    refresh_cur_pointers();
    const int start_number = cur_move_no;
    int result = 0;
    int previous_to = 0;
    bool wrote_any = false;
    for (int i = 0; i < tsume_max_ply && tsume_solution[i].from; ++i) {
        const tsume_solution_move& m = tsume_solution[i];
        refresh_cur_pointers();
        int from = m.from;
        if (is_drop_from(from)) {
            // The line keeps the dropped piece's code; its slot on ply 0 is found again.
            from = 0;
            for (int s = first_hand_slot; s < hand_end[0]; ++s)
                if (cur_board[s] == m.piece) {
                    from = s;
                    break;
                }
            if (!from) break;
        }
        const int to = m.to;
        if (i == 0) {
            tsume_solution_text += move_text_on_board(3, 1, from, to, 0);
        } else {
            tsume_solution_text += move_text(from, to, cur_board[from], kifu_ki2_flags(from, to),
                                             previous_to, 4, 1, 0, 0);
        }
        if (kifu_add_move(0, from, to, i == 0 ? (seconds & 0xFFFF) : 0) == -2) {
            platform::show_error("棋譜サイズオーバです。", tsume_product_name);
            result = -2;
            break;
        }
        advance_game_position(from, to);
        previous_to = to;
        wrote_any = true;
    }
    kifu_node* last_move = kifu_current;
    if (result == 0 && wrote_any) {
        if (tsume_comment_record) {
            char tag[64];
            std::snprintf(tag, sizeof tag, method == 0 ? "%s %s(短)" : "%s %s(長)",
                          tsume_product_name, tsume_product_version);
            char comment[160];
            if (start_number > 0)
                std::snprintf(comment, sizeof comment, "%s %d手からの解 %d:%02d", tag, start_number,
                              seconds / 60, seconds % 60);
            else
                std::snprintf(comment, sizeof comment, "%s 解 %d:%02d", tag, seconds / 60,
                              seconds % 60);
            // A problem solved again (a second batch run over written files) keeps the one
            // solver line it holds: a line with the same tag is not added twice.
            if (!comment_has_line(last_move->comment, tag)) kifu_add_comment_to(last_move, comment);
            if (method != 0 && tsume_solve_error &&
                !comment_has_line(last_move->comment, "***求解エラー***"))
                kifu_add_comment_to(last_move, "***求解エラー***");
            count_hands();
            const int attacker_index = side_index(opponent_of(teban));
            if (hand_total(attacker_index) > 0) {
                if (is_mate_problem() && !comment_has_line(last_move->comment, "駒余り"))
                    kifu_add_comment_to(last_move, "駒余り");
                tsume_leftover = hand_total(attacker_index);
            }
        }
        if (tsume_bookmark_record) set_solution_bookmark(start_number);
    }
    if (wrote_any || result == -2) kifu_add_move(0, 0, kifu_mated, 0);
    const int played = cur_move_no - start_number;
    tsume_solution_text += format("まで%d手詰", played);
    if (start_number > 0) tsume_solution_text += format("（計%d手詰）", cur_move_no);
    kifu_modosu_to(start_number);
    cur_ply = 0;
    refresh_cur_pointers();
    // The record's own line goes on beyond the mate: the problem has a quicker solution.
    if (kifu_length_moves() > start_number + played) tsume_solution_text += "*早詰";
    return result;
}

}  // namespace quendo
