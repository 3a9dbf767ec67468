/*
 * Turns a mate found by the search into a line of moves that fresh searches agree with.
 * tsume_shorten extracts a line, replays it from the root with play_line_move and searches at each
 * position passed; a correction leads to another extraction, and a line that can't be corrected
 * goes to tsume_rebuild_line, which finds its moves by search alone. tsume_verify_short is a
 * separate timed re-solve used by the solution walk. The functions share cur_ply, cur_move and
 * tsume_solution, so each walk has to end back at the root ply.
 */
#include "tsume/shorten.h"

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "tsume/kai_extract.h"
#include "tsume/path_keys.h"
#include "tsume/short_search.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

// A pass that keeps finding something to correct ends here; the last consistent line stays.
constexpr int max_passes = 40;

// Sets cur_ply back to the root and the key and tallies with it.
void back_to(int root) {
    cur_ply = root;
    refresh_cur_pointers();
    compute_hash();
    count_hands();
}

// Writes a line move at cur_ply, into the solution at its index and into tsume_line, and
// makes it on the next ply. A drop's origin is found again by its piece code.
void play_line_move(int index, int from, int to, int piece, int check) {
    refresh_cur_pointers();
    if (is_drop_from(from)) {
        const int slot = hand_slot_of_piece(piece);
        if (slot) from = slot;
    }
    // The argument only helps to find a drop's slot; the piece recorded is the one standing at the
    // origin now.
    piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    tsume_solution[index] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                             static_cast<std::uint8_t>(piece)};
    tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                           static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured),
                           static_cast<std::uint8_t>(check)};
    push_move(from, to, piece, captured);
    // A hint left on this ply by an earlier search belongs to another position.
    if (cur_ply < tsume_max_ply) tsume_hint[cur_ply] = {};
    count_hands();
}

// The destructor sets 0 and not the former value, so guards must not be nested: tsume_shorten
// closes its own before tsume_rebuild_line opens one.
class verify_state_guard {
  public:
    explicit verify_state_guard(int state) { tsume_verify_state = state; }
    ~verify_state_guard() { tsume_verify_state = 0; }
};

// new_pass extracts from the table again; rebuild gives up on the table's line.
enum class walk_result { done, new_pass, rebuild };

// Walks the extracted line of length L from the root (see tsume_shorten).
walk_result walk_line(int A, int L) {
    const int D = opponent_of(A);
    const int root = cur_ply;
    // A copy, because play_line_move overwrites tsume_solution during the walk.
    tsume_solution_move line[tsume_max_ply + 1];
    for (int i = 0; i <= L && i <= tsume_max_ply; ++i) line[i] = tsume_solution[i];
    // For L = 5 the searches run at depth 3 after moves 0 and 1, then at depth 1 after moves 2 and
    // 3; the last move is not searched.
    for (int i = 0, R = L; R - 2 >= 1; i += 2, R -= 2) {
        play_line_move(i, line[i].from, line[i].to, line[i].piece, 3);
        // The defender must not be mated sooner than the line says.
        const int a = tsume_and_node(D, R - 2, 2, 0);
        if (a > 0) {
            back_to(root);
            return walk_result::new_pass;
        }
        play_line_move(i + 1, line[i + 1].from, line[i + 1].to, line[i + 1].piece, 0);
        path_push_key(D);
        // Nor may the attacker mate sooner after the line's defence.
        const int o = tsume_or_deepen(A, R - 2, 2);
        if (o <= 0) {
            back_to(root);
            return walk_result::rebuild;
        }
        // The result is a ply, not a length. From root ply 0 with L = 5, cur_ply is 2 after two
        // moves: mate at ply 5 is the expected 3 plies, mate at ply 3 is only 1.
        if (o - cur_ply < R - 2) {
            refresh_cur_pointers();
            const tsume_solution_move& next = line[i + 2];
            int from = next.from;
            if (is_drop_from(from)) from = hand_slot_of_piece(next.piece);
            // Removing the entry of the longer move lets the next extraction choose another. If
            // the slot isn't found or the deletion fails, a new pass could repeat this line, hence
            // rebuild.
            const bool deleted = from && kai_hash_delete(A, from, next.to) == 0;
            back_to(root);
            return deleted ? walk_result::new_pass : walk_result::rebuild;
        }
    }
    back_to(root);
    return walk_result::done;
}

}  // namespace

int hand_slot_of_piece(int code) {
    refresh_cur_pointers();
    for (int s = first_hand_slot; s < hand_end[cur_ply]; ++s)
        if (cur_board[s] == code) return s;
    return 0;
}

int solution_move_equal(int from, int to, const tsume_line_entry& line) {
    if (from == line.from && to == line.to) return 1;
    if (is_drop_from(from) && is_drop_from(line.from) && to == line.to) {
        refresh_cur_pointers();
        // Equal pieces may lie in different hand slots, so the codes decide. cur_ply must still be
        // the position before the move.
        return cur_board[from] == line.piece ? 1 : 0;
    }
    return 0;
}

int tsume_or_deepen(int A, int N, int m) {
    for (int d = 1; d <= N; d += 2) {
        const int r = tsume_or_node(A, d, m);
        // Also stops on -1, since no greater depth can find a mate then.
        if (r != 0) return r;
    }
    return 0;
}

// Plays the given first move, then alternates: the defender's search leaves its refuting escape in
// cur_move as the defence, and the attacker's search leaves the mating move as the next check. L
// is changed only on success.
int tsume_rebuild_line(int A, int& L, int first_from, int first_to) {
    const int D = opponent_of(A);
    const int root = cur_ply;
    verify_state_guard guard(1);
    refresh_cur_pointers();
    const int first_piece = cur_board[first_from];
    int length = L;
    while (length >= 1) {
        int from = first_from, to = first_to, piece = first_piece;
        bool restart = false;
        int index = 0;
        for (int i = length - 2;; i -= 2) {
            play_line_move(index++, from, to, piece, 3);
            if (i <= 0) break;
            // Mate within i plies beats the claimed length by at least two, so the line starts
            // over from the root: a length of 7 becomes 5.
            if (tsume_and_node(D, i, 2, 0) > 0) {
                restart = true;
                length -= 2;
                break;
            }
            const move_pair defence = cur_move;
            refresh_cur_pointers();
            play_line_move(index++, defence.from, defence.to, cur_board[defence.from], 0);
            path_push_key(D);
            if (tsume_or_node(A, i, 2) <= 0) {
                back_to(root);
                cur_move = {static_cast<std::uint8_t>(first_from),
                            static_cast<std::uint8_t>(first_to)};
                tsume_notice_error("解手順を得られませんでした。");
                return -1;
            }
            refresh_cur_pointers();
            from = cur_move.from;
            to = cur_move.to;
            piece = cur_board[from];
        }
        back_to(root);
        if (restart) continue;
        // Clears the entry behind the last move; index equals the number of moves played.
        tsume_solution[index] = {};
        L = length;
        cur_move = {static_cast<std::uint8_t>(first_from), static_cast<std::uint8_t>(first_to)};
        return length;
    }
    back_to(root);
    tsume_notice_error("解手順を得られませんでした。");
    return -1;
}

int tsume_shorten(int A, int& L, int first_from, int first_to, int last_depth) {
    const extraction_count_scope counted;
    const int root = cur_ply;
    for (int pass = 0; pass < max_passes; ++pass) {
        int n;
        {
            verify_state_guard guard(1);
            n = kai_extract(A, L);
        }
        if (n == -2) {
            // The first pass has no line to fall back on, so the solve ends; a later pass returns
            // with the current length.
            if (pass == 0) tsume_jump_to(tsume_deadline_passed() ? -3 : -1);
            tsume_notice_beep();
            return L;
        }
        // Only a line of exactly L plies, and no shorter than last_depth, is worth walking.
        if (n < last_depth || n < L) return tsume_rebuild_line(A, L, first_from, first_to);
        if (n > L) return tsume_rebuild_line(A, L, first_from, first_to);
        walk_result w;
        {
            verify_state_guard guard(1);
            cur_move = {static_cast<std::uint8_t>(first_from), static_cast<std::uint8_t>(first_to)};
            w = walk_line(A, L);
        }
        cur_ply = root;
        refresh_cur_pointers();
        if (w == walk_result::done) {
            cur_move = {tsume_solution[0].from, tsume_solution[0].to};
            return L;
        }
        if (w == walk_result::rebuild) return tsume_rebuild_line(A, L, first_from, first_to);
    }
    // Reached when every pass asked for another one.
    return tsume_rebuild_line(A, L, first_from, first_to);
}

int tsume_verify_short(int A, int N, int m) {
    if (tsume_poll_abort()) tsume_jump_to(-1);
    if (N < 0) return 0;
    // Put back on each way out, exceptions included, because callers may be in the middle of a
    // search with exclusions.
    const int saved_exclude = tsume_exclude_on;
    const int saved_root = tsume_root_ply;
    const int start = cur_ply;
    tsume_exclude_on = 0;
    int answer = 0;
    const verify_failure_scope failures;
    try {
        tsume_want_solution = tsume_mode_kind::solution_wanted;
        build_attack_map_raw();
        count_hands();
        tsume_verify_limit = m == 3 ? 1000 : 30000;
        tsume_root_ply = cur_ply;
        tsume_forget_root_list();
        for (int d = 1; d <= N; d += 2) {
            // The clock restarts for each depth, so N = 5 may use the limit three times, at depths
            // 1, 3 and 5.
            tsume_verify_start_tick = platform::monotonic_ms();
            const int r = tsume_or_node(A, d, m);
            if (r != 0) {
                answer = r;
                break;
            }
            // No deeper search follows one this slow. At the last depth the finished result 0
            // stands instead.
            if (d < N && platform::monotonic_ms() - tsume_verify_start_tick >= 30000) {
                answer = -6;
                break;
            }
        }
    } catch (const tsume_verify_jump&) {
        // The jump leaves cur_ply somewhere inside the search. -6 means undecided, and
        // check_attacker accepts the line's position on it when searching in full.
        back_to(start);
        answer = -6;
    } catch (...) {
        tsume_exclude_on = saved_exclude;
        tsume_root_ply = saved_root;
        throw;
    }
    tsume_exclude_on = saved_exclude;
    tsume_root_ply = saved_root;
    // cur_move is left as the search set it: is_line_move and rebuild read the mating move from
    // it.
    cur_ply = start;
    refresh_cur_pointers();
    return answer;
}

}  // namespace quendo
