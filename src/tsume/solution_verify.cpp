#include "tsume/solution_verify.h"

#include <array>

#include "platform/platform.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "settings/settings.h"
#include "tsume/kai_extract.h"
#include "tsume/path_keys.h"
#include "tsume/pn_search.h"
#include "tsume/short_search.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

int tsume_extract_quiet = 0;

namespace {

// Passes at most; a line that keeps changing after that stays as it is.
constexpr int max_passes = 100;

using solution_copy = std::array<tsume_solution_move, tsume_max_ply + 1>;

void back_to(int root) {
    cur_ply = root;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
}

void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// Writes a line move at cur_ply into the solution and tsume_line and makes it on the next
// ply; a drop's origin is found again by its piece code.
void play_line_move(int index, const tsume_solution_move& m, int check) {
    refresh_cur_pointers();
    int from = m.from;
    if (is_drop_from(from)) {
        const int slot = hand_slot_of_piece(m.piece);
        if (slot) from = slot;
    }
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(m.to)];
    tsume_solution[index] = {static_cast<std::uint8_t>(from), m.to,
                             static_cast<std::uint8_t>(piece)};
    tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), m.to, static_cast<std::uint8_t>(piece),
                           static_cast<std::uint8_t>(captured), static_cast<std::uint8_t>(check)};
    push_move(from, m.to, piece, captured);
    if (cur_ply < tsume_max_ply) tsume_hint[cur_ply] = {};
    count_hands();
}

void restore_line(const solution_copy& line, int length) {
    for (int i = 0; i <= length && i <= tsume_max_ply; ++i) tsume_solution[i] = line[i];
}

// Two lines are the same move for move; drops are compared by the dropped piece.
bool same_line(const solution_copy& a, int length) {
    for (int i = 0; i < length; ++i) {
        const tsume_solution_move& x = a[i];
        const tsume_solution_move& y = tsume_solution[i];
        if (x.to != y.to) return false;
        if (is_drop_from(x.from) || is_drop_from(y.from)) {
            if (!(is_drop_from(x.from) && is_drop_from(y.from) && x.piece == y.piece)) return false;
        } else if (x.from != y.from) {
            return false;
        }
    }
    return true;
}

// The move found by a verification search is the line's move at cur_ply.
bool is_line_move(const tsume_solution_move& m) {
    tsume_line_entry line{};
    refresh_cur_pointers();
    int from = m.from;
    if (is_drop_from(from)) {
        const int slot = hand_slot_of_piece(m.piece);
        if (slot) from = slot;
    }
    line.from = static_cast<std::uint8_t>(from);
    line.to = m.to;
    line.piece = m.piece;
    return solution_move_equal(cur_move.from, cur_move.to, line) != 0;
}

// too_short: the re-solve mates, but later than the line says; the table now holds that mate
// and the next pass must give another line.
enum class walk_result { done, new_pass, too_short, failed };

// How much longer than the line a re-solve looks when the line's mate is not there.
constexpr int deeper_plies = 6;

// The attacker's position at cur_ply, with p plies of the line left and `next` the line's
// move here: the attacker must not mate sooner, and where the rest is short enough to search
// in full, not with another first move either.
walk_result check_attacker(int A, int p, const tsume_solution_move& next) {
    const int here = cur_ply;
    if (!tsume_exclude_on && p > variation_check_moves && tsume_method == 3) {
        const int r = tsume_verify_pn(A, p, next.from, next.to);
        if (r > 0 && r < p) return walk_result::new_pass;
    }
    if (p > variation_check_moves) {
        if (p <= 35) {
            const int r = tsume_verify_short(A, 11, 3);
            if (r > 0 && r - here < p) return walk_result::new_pass;
        }
        return walk_result::done;
    }
    const int r = tsume_verify_short(A, p, 2);
    if (r == -6) return walk_result::done;
    if (r <= 0) {
        // No mate as short as the line: a defence below was taken as mated although the table
        // held no line for it. A re-solve a little deeper writes the real mate into the table
        // (its searches store their solutions) for the next pass to extract.
        const int deeper = tsume_verify_short(A, p + deeper_plies, 2);
        return deeper > 0 && deeper - here > p ? walk_result::too_short : walk_result::failed;
    }
    if (r - here < p || !is_line_move(next)) return walk_result::new_pass;
    return walk_result::done;
}

// The defender's side of the walk with p plies of the line left: true when the defender is
// mated sooner than the line says. The search runs on a verification clock of its own; when
// that runs out the position stays unchecked, as an attacker's position whose re-solve
// times out does. Its attacker's nodes keep their path-free failures for the rest of the
// search, as a re-solve's do: a defence that transposes into a refuted position is not
// searched again.
bool defender_mated_sooner(int D, int p) {
    const int here = cur_ply;
    const verify_failure_scope kept;
    tsume_verify_limit = 30000;
    tsume_verify_start_tick = platform::monotonic_ms();
    try {
        return tsume_and_node(D, p, 2, 0) > 0;
    } catch (const tsume_verify_jump&) {
        back_to(here);
        return false;
    }
}

// Walks the line from the root: at every defender's position the defender must not be mated
// sooner than the line says, at every attacker's position check_attacker holds.
walk_result walk_line(int A, int L) {
    const int D = opponent_of(A);
    const int root = cur_ply;
    solution_copy line;
    for (int i = 0; i <= L && i <= tsume_max_ply; ++i) line[i] = tsume_solution[i];
    // The root too: a proof-number search proves a mate, not the shortest one.
    walk_result w = tsume_exclude_on ? walk_result::done : check_attacker(A, L, line[0]);
    back_to(root);
    if (w != walk_result::done) return w;
    for (int i = 0, R = L; R - 2 >= 1; i += 2, R -= 2) {
        const int p = R - 2;
        play_line_move(i, line[i], 3);
        // Beyond the cut-off length a full search of the defences would cost more than the
        // whole solve; there the attacker's checks below shorten the line instead.
        if (p <= variation_check_moves && defender_mated_sooner(D, p)) {
            back_to(root);
            return walk_result::new_pass;
        }
        play_line_move(i + 1, line[i + 1], 0);
        path_push_key(D);
        w = check_attacker(A, p, line[i + 2]);
        if (w != walk_result::done) {
            back_to(root);
            return w;
        }
    }
    back_to(root);
    return walk_result::done;
}

// Lines up to this length are built by searches alone when the table keeps a line that is
// too long; beyond it such searches would cost more than the solve.
constexpr int rebuild_limit = 35;

// The line by searches alone from the shortest mate at the root: its length, or L with the
// line as it was when even that fails.
int rebuild(int A, int& L, int root) {
    solution_copy saved;
    for (int i = 0; i <= L && i <= tsume_max_ply; ++i) saved[i] = tsume_solution[i];
    const int r = tsume_verify_short(A, L, 2);
    back_to(root);
    if (r > 0) {
        int length = r - root;
        const move_pair first = cur_move;
        if (tsume_rebuild_line(A, length, first.from, first.to) > 0) {
            L = length;
            cur_move = {tsume_solution[0].from, tsume_solution[0].to};
            return L;
        }
        back_to(root);
    }
    for (int i = 0; i <= L && i <= tsume_max_ply; ++i) tsume_solution[i] = saved[i];
    cur_move = {tsume_solution[0].from, tsume_solution[0].to};
    return L;
}

class verify_state_guard {
  public:
    verify_state_guard() { tsume_verify_state = 2; }
    ~verify_state_guard() { tsume_verify_state = 0; }
};

}  // namespace

int tsume_extract_solution(int A, int& L, int first_from, int first_to) {
    const extraction_count_scope counted;
    const int root = cur_ply;
    tsume_solve_error = 0;
    platform::set_status_text("求解中...");
    verify_state_guard guard;
    refresh_cur_pointers();
    int own_king = cur_piece_list[king_slot(A)];
    if (!is_board_square(own_king)) own_king = 0;
    tsume_set_sides(own_king, side_index(A));
    const std::int64_t start = platform::monotonic_ms();
    const std::int64_t budget = static_cast<std::int64_t>(tsume_solve_time_limit) * 60000;

    solution_copy previous{};
    int previous_length = 0;
    walk_result last = walk_result::done;
    // A line the re-solves refuted is no mate: nothing of it is reported or written.
    const auto refuse = [&] {
        tsume_solve_error = 1;
        if (!tsume_extract_quiet)
            tsume_notice_error("求解エラーがありました。解は正しくないと思われます。");
        tsume_solution[0] = {};
        back_to(root);
        return 0;
    };
    // A stop after the first pass keeps the line in hand, unless the last walk found a line
    // too short: what is in hand then was never confirmed, and the solve ends as a stop in
    // the first pass ends it (code -1 for the user's stop, -3 for the time limit).
    const auto stop_after_first_pass = [&](int code) {
        if (last == walk_result::too_short) tsume_jump_to(code);
    };
    for (int pass = 0;; ++pass) {
        const int l = kai_extract(A, L);
        tsume_verify_state = 2;
        if (l == 0) {
            set_cur_move(first_from, first_to);
            refresh_cur_pointers();
            tsume_solution[0] = {static_cast<std::uint8_t>(first_from),
                                 static_cast<std::uint8_t>(first_to), cur_board[first_from]};
            tsume_solve_error = 1;
            if (!tsume_extract_quiet) tsume_notice_error("メモリ不足で、解が得られませんでした。");
            return 0;
        }
        if (l == -2) {
            // Stopped (by the user or the solve's time limit): the first pass has no line
            // to keep, so the whole solve ends; a later one keeps the line it has.
            const int code = tsume_deadline_passed() ? -3 : -1;
            if (pass == 0) tsume_jump_to(code);
            stop_after_first_pass(code);
            break;
        }
        L = l;
        if (pass >= 1 && l == previous_length && same_line(previous, l)) {
            // The same line after a walk that found it too short is still refuted.
            if (last == walk_result::too_short) return refuse();
            // The table gives the same line although the last walk found it too long: the
            // proof's longer mates deeper down outweigh the shorter ones the checks found.
            if (last != walk_result::done && L <= rebuild_limit) {
                const int kept = L;
                try {
                    return rebuild(A, L, root);
                } catch (const tsume_jump& jump) {
                    if (jump.code != -3) throw;
                    L = kept;
                    restore_line(previous, L);
                    break;
                }
            }
            return L;
        }
        if (pass >= 1 && tsume_deadline_passed()) {
            stop_after_first_pass(-3);
            break;
        }
        if (pass >= max_passes ||
            (pass >= 1 && budget > 0 && platform::monotonic_ms() - start > budget)) {
            if (last == walk_result::too_short) return refuse();
            break;
        }
        for (int i = 0; i <= L && i <= tsume_max_ply; ++i) previous[i] = tsume_solution[i];
        previous_length = L;
        set_cur_move(first_from, first_to);

        walk_result w;
        try {
            w = walk_line(A, L);
        } catch (const tsume_jump& jump) {
            // The solve's time ran out in a re-solve: after the first pass this is a stop
            // that keeps the line extracted last.
            if (jump.code != -3 || pass == 0) throw;
            stop_after_first_pass(-3);
            restore_line(previous, L);
            break;
        }
        last = w;
        tsume_verify_state = 2;
        // The walk rewrites the solution as it goes; the saved line is the one it checked.
        restore_line(previous, L);
        if (w == walk_result::done) {
            cur_move = {tsume_solution[0].from, tsume_solution[0].to};
            return L;
        }
        if (w == walk_result::failed) return refuse();
    }
    tsume_notice_beep();
    back_to(root);
    return L;
}

int tsume_verify_pn(int A, int N, int from, int to) {
    if (tsume_poll_abort()) tsume_jump_to(-1);
    const int start = cur_ply;
    const int saved_count = yozume_excluded_count;
    const tsume_excluded_move saved_first = yozume_excluded[0];
    const int saved_check_all = yozume_check_all;
    const tsume_mode_kind saved_mode = tsume_mode;
    refresh_cur_pointers();
    yozume_excluded_count = 1;
    yozume_excluded[0] = {
        static_cast<std::uint8_t>(is_drop_from(from) ? (cur_board[from] & 7) : from),
        static_cast<std::uint8_t>(to)};
    yozume_check_all = 0;
    tsume_exclude_on = 1;
    pn_nested = 1;
    tsume_mode = tsume_mode_kind::solution_wanted;
    int r = 0;
    auto put_back = [&] {
        yozume_excluded_count = saved_count;
        yozume_excluded[0] = saved_first;
        yozume_check_all = saved_check_all;
        tsume_exclude_on = 0;
        pn_nested = 0;
        tsume_mode = saved_mode;
        tsume_verify_state = 2;
    };
    try {
        r = tsume_pn_search(A, 50, N - 2, 2047);
    } catch (const tsume_verify_jump&) {
        back_to(start);
        r = -6;
    } catch (...) {
        back_to(start);
        put_back();
        throw;
    }
    put_back();
    return r;
}

}  // namespace quendo
