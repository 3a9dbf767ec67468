#include "search/root_search.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "movegen/move_history.h"
#include "plans/castle_plans.h"
#include "plans/king_danger.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/repetition.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "search/think_deadline.h"
#include "search/thinking_text.h"

namespace quendo {

int root_values[root_list_capacity];
move_pair root_replies[root_list_capacity];
std::uint8_t root_priorities[root_list_capacity];
int root_estimate = 0;
int root_score = 0;
clear_candidate_t clear_candidate;
int root_unsettled = 0;
ponder_handover_t ponder_handover;

namespace {

// Whether root_priorities holds the list's original priorities: the count of the list they
// were taken for, shortened with it by every edit that removes entries (-1: none recorded).
int recorded_count = -1;

bool is_pass_move(int from, int to) {
    return from == pass_from && to == 0;
}

bool same_move(const move_pair& a, int from, int to) {
    return a.from == from && a.to == to;
}

void swap_entries(int i, int j) {
    movlist_t& list = movlist[0];
    std::swap(list.entry[i], list.entry[j]);
    std::swap(root_replies[i], root_replies[j]);
    std::swap(root_priorities[i], root_priorities[j]);
}

// Milliseconds of the think so far, on the clock the node search's time check reads.
std::uint32_t elapsed_ms() {
    return time_check_clock ? time_check_clock() : think_ticks_elapsed();
}

// The root's own time rule: a limit exists, no ponder search is running, and the elapsed
// seconds reached the limit - 1.
bool root_time_over(int seconds) {
    if (seconds <= 0) return false;
    if (ponder_started && pondering) return false;
    return static_cast<int>(elapsed_ms() / 1000) >= seconds - 1;
}

int piece_on(int square) {
    return is_board_square(square) ? cur_board[square] : empty_code;
}

// The refutations met by the root moves of one search: moves whose reply recaptured on their
// destination (their twins take their value - 1), and squares where a pawn or lance drop was
// refuted (later drops there take that value - 100).
struct root_refutations {
    struct refuted_move {
        move_pair move;
        int value;
    };
    int count = 0;
    refuted_move moves[root_list_capacity];
    bool pawn_drop[100] = {};
    int pawn_drop_value[100] = {};
    bool lance_drop[100] = {};
    int lance_drop_value[100] = {};

    // The value a move takes without a search, or false when no refutation decides it.
    bool decided(int side, int from, int to, int& value) const {
        const int t = target_of(to);
        for (int k = 0; k < count; ++k) {
            const move_pair& m = moves[k].move;
            if (m.from == from && target_of(m.to) == t && m.to != to) {
                value = moves[k].value - 1;
                return true;
            }
        }
        if (!is_drop_from(from) || !is_board_square(t)) return false;
        const int kind = unpromoted_kind(cur_board[from]);
        if (pawn_drop[t]) {
            const bool many_pawns = hand_count(side ? 1 : 0, kind_pawn) >= 3;
            if (many_pawns || (kind != kind_knight && kind != kind_bishop)) {
                value = pawn_drop_value[t] - 100;
                return true;
            }
        }
        if (kind == kind_rook && lance_drop[t]) {
            value = lance_drop_value[t] - 100;
            return true;
        }
        return false;
    }
    void note(int from, int to, int piece, int value) {
        if (count < root_list_capacity)
            moves[count++] = {{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)},
                              value};
        if (!is_drop_from(from)) return;
        const int t = target_of(to);
        if (!is_board_square(t)) return;
        const int kind = unpromoted_kind(piece);
        if (kind == kind_pawn) {
            pawn_drop[t] = true;
            pawn_drop_value[t] = value;
        } else if (kind == kind_lance) {
            lance_drop[t] = true;
            lance_drop_value[t] = value;
        }
    }
};

// The class byte of the search-line entry of root move i.
int line_class(int i, int tag, bool research) {
    const int first_tag = movlist[0].entry[0].tag;
    if (i == 0 || research) return tag == tag_capture ? 0 : 1;
    if (tag_is_weak(tag)) return 2;
    return first_tag == tag_capture ? 3 : 0;
}

// Plays root move e on ply 1 and searches the opponent there within (alpha, beta); returns the
// value for the side and leaves the opponent's reply in reply. A stop unwinds with the board,
// the node side and the depth restored.
int search_root_move(think_state_t& think, int side, const movlist_entry& e, int cls, int alpha,
                     int beta, move_pair& reply) {
    return play_and_search(think, side, e.from, e.to, e.tag, cls, e.extra, alpha, beta, reply);
}

// The reply took the root move's piece back on its destination.
bool recaptured(const movlist_entry& e, const move_pair& reply) {
    return reply.from != 0 && !is_pass_move(reply.from, reply.to) && !is_pass_move(e.from, e.to) &&
           target_of(reply.to) == target_of(e.to);
}

// Stores the root move as ply 0's best line (the line below it from row 1).
void store_root_line(const movlist_entry& e, const move_pair& reply) {
    const int piece = is_pass_move(e.from, e.to) ? 0 : cur_board[e.from];
    store_pv_move(0, e.from, e.to, is_piece(piece) ? piece : 0, reply.from == 0 && reply.to == 0);
}

// The bonus the move gets when it is about to become best: tried on the best-line table's copy
// so that rule 2 sees the line this move leads to, then the table is put back.
int adjust_for(int side, const movlist_entry& e, const move_pair& reply) {
    save_pv_table();
    store_root_line(e, reply);
    const int piece = is_pass_move(e.from, e.to) ? empty_code : cur_board[e.from];
    const int captured = is_pass_move(e.from, e.to) ? empty_code : piece_on(target_of(e.to));
    const int bonus = root_move_adjust(side, e.from, e.to, piece, captured, e.tag);
    restore_pv_table();
    return bonus;
}

// The exclusions of both root searches before a move is searched: the answer, or false when
// the move must be searched. skip is set for a move to pass over with its value untouched.
enum class pre_verdict { search, value, skip };
struct pre_answer {
    pre_verdict verdict = pre_verdict::search;
    int value = 0;
    bool futile = false;  // hist_futile_root_move rejected it
};

pre_answer root_move_exclusions(int side, const movlist_entry& e, bool research,
                                const root_refutations& refutations, int best_so_far,
                                bool final_search) {
    pre_answer a;
    if (!research && refutations.decided(side, e.from, e.to, a.value)) {
        a.verdict = final_search ? pre_verdict::skip : pre_verdict::value;
        return a;
    }
    if (hist_futile_root_move(e.from, e.to)) {
        a.futile = true;
        a.verdict = final_search ? pre_verdict::skip : pre_verdict::value;
        a.value = -1 - score_inf;
        return a;
    }
    if (check_move(e.from, e.to, side) != 0) {
        a.verdict = pre_verdict::skip;
        return a;
    }
    if (root_move_repeats(side, e.from, e.to) >= 2) {
        const search_line_entry& last = move_into(0);
        bool gives_check = false;
        const int piece = cur_board[e.from];
        const int captured = piece_on(target_of(e.to));
        if (push_move(e.from, e.to, piece, captured) != stack_full) {
            build_attack_maps();
            gives_check = in_check(opponent_of(side)) != 0;
            pop_move(e.from, e.to, piece, captured);
            refresh_cur_pointers();
            build_attack_maps();
        }
        if (gives_check && is_king(last.piece)) {
            a.verdict = final_search ? pre_verdict::skip : pre_verdict::value;
            a.value = -score_inf;
        } else {
            a.verdict = pre_verdict::value;
            a.value = -100;
        }
        return a;
    }
    if (best_so_far >= -100 &&
        (hist_wasted_move(e.from, e.to) || hist_redrop_after_capture(e.from, e.to))) {
        a.verdict = final_search ? pre_verdict::skip : pre_verdict::value;
        a.value = -100;
    }
    return a;
}

// Installs the reply stored for root move i as the first killer of ply 1: replacing the first
// slot, or (final search after preliminary iterations) moving the old first to the second.
void install_reply_killer(int i, bool shift) {
    const move_pair r = root_replies[i];
    if (r.from == 0) return;
    killer_slots_t& k = killer_moves[1];
    if (same_move(k.slot[0], r.from, r.to)) return;
    if (shift) k.slot[1] = k.slot[0];
    k.slot[0] = r;
}

// Remembers the reply against root move i and makes it the newest first killer of ply 1.
void note_reply(int i, const move_pair& reply) {
    if (reply.from == 0 || is_pass_move(reply.from, reply.to)) return;
    root_replies[i] = reply;
    killer_slots_t& k = killer_moves[1];
    if (!same_move(k.slot[0], reply.from, reply.to)) {
        k.slot[1] = k.slot[0];
        k.slot[0] = reply;
    }
}

}  // namespace

// The mate search of the opponent after the own move (from, to) made on ply 1.
int opponent_mates_after(int side, int from, int to, int plies, int budget_ms) {
    const int piece = cur_board[from];
    const int captured = piece_on(target_of(to));
    if (push_move(from, to, piece, captured) == stack_full) return 0;
    int found = 0;
    try {
        count_hands();
        build_attack_maps();
        found = search_tsume_long(opponent_of(side), 0, plies, budget_ms);
    } catch (...) {
        pop_move(from, to, piece, captured);
        refresh_cur_pointers();
        build_attack_maps();
        throw;
    }
    pop_move(from, to, piece, captured);
    refresh_cur_pointers();
    count_hands();
    build_attack_maps();
    return found > 0 ? found : 0;
}

namespace {

// Plies and budget of the threat removal (level 2 and up), 0 plies for none.
void threat_budget(int level, int& plies, int& budget) {
    plies = 0;
    budget = 0;
    if (level == 2) {
        plies = 7;
        budget = 300;
    } else if (level == 3) {
        plies = 9;
        budget = 400;
    } else if (level >= 4) {
        plies = 13;
        budget = 500;
    }
}

// Cuts the list (with its values) at the first entry from `start` whose value is below bound.
// The recorded count shrinks with it, so the next search keeps the recorded priorities and
// replies of the entries that stay instead of taking the cut list for a new one.
void cut_below(int* values, int start, int bound, bool or_equal) {
    movlist_t& list = movlist[0];
    for (int i = start; i < list.count; ++i) {
        if (values[i] < bound || (or_equal && values[i] <= bound)) {
            if (recorded_count >= 0) recorded_count -= list.count - i;
            list.count = static_cast<std::uint8_t>(i);
            return;
        }
    }
}

}  // namespace

void root_cut_far_below(int* values) {
    const movlist_t& list = movlist[0];
    if (list.count == 0) return;
    const int margin = game_stage <= 1 ? 600 : 1000;
    const int bound = values[0] >= score_inf ? 0 : values[0] - margin;
    cut_below(values, 0, bound, false);
}

namespace {

// In the second pass a pawn move whose destination the opponent contests is searched with the
// node hash off, so that the first pass's stored values of the line do not decide it again.
bool pawn_move_needs_fresh_search(int side, const movlist_entry& e) {
    if (is_pass_move(e.from, e.to)) return false;
    const bool drop = is_drop_from(e.from);
    if (unpromoted_kind(cur_board[e.from]) != kind_pawn || kind_of(cur_board[e.from]) != kind_pawn)
        return false;
    const int t = target_of(e.to);
    if (!is_board_square(t)) return false;
    sq_list theirs;
    const int f = attackers_of(t, opponent_of(side), 10, theirs);
    if (f >= 2) return true;
    if (f == 0) return false;
    const int a = kind_of(piece_on(theirs.square[0]));
    if (a != kind_bishop && a != kind_rook && a != kind_horse && a != kind_dragon) return true;
    sq_list ours;
    int g = 0;
    attackers_of(t, side, 10, ours);
    for (int k = 0; k < ours.count; ++k)
        if (ours.square[k] != e.from) ++g;
    if (drop) return g == 0;
    if (g > 1) return false;
    sq_list guards;
    if (attackers_of(e.from, side, 10, guards) == 0) return true;
    const int c = kind_of(piece_on(guards.square[0]));
    return c != kind_lance && c != kind_rook && c != kind_dragon;
}

// Puts the root flags the node search reads back to "not in a root search" on every exit,
// a stop included.
class root_flags_scope {
  public:
    explicit root_flags_scope(think_state_t& think) : think_(think) {}
    root_flags_scope(const root_flags_scope&) = delete;
    root_flags_scope& operator=(const root_flags_scope&) = delete;
    ~root_flags_scope() {
        think_.re_search = 0;
        think_.final_root_search = 0;
    }

  private:
    think_state_t& think_;
};

// Clears the node hash's enable bit for its lifetime when asked.
class node_hash_off_scope {
  public:
    explicit node_hash_off_scope(bool off) : saved_(table_enable_flags), off_(off) {
        if (off_)
            table_enable_flags =
                static_cast<std::uint8_t>(table_enable_flags & ~table_flag_node_hash);
    }
    ~node_hash_off_scope() {
        if (off_) table_enable_flags = saved_;
    }
    node_hash_off_scope(const node_hash_off_scope&) = delete;
    node_hash_off_scope& operator=(const node_hash_off_scope&) = delete;

  private:
    std::uint8_t saved_;
    bool off_;
};

}  // namespace

// ---- The list beside its values
// -------------------------------------------------------------------

void root_list_begin() {
    const movlist_t& list = movlist[0];
    for (int i = 0; i < root_list_capacity; ++i) {
        root_replies[i] = {};
        root_priorities[i] = i < list.count ? list.entry[i].priority : 0;
    }
    recorded_count = list.count;
}

void root_list_forget() {
    recorded_count = -1;
}

void root_list_remove(int i) {
    movlist_t& list = movlist[0];
    if (i < 0 || i >= list.count) return;
    const int last = list.count - 1;
    list.entry[i] = list.entry[last];
    root_values[i] = root_values[last];
    root_replies[i] = root_replies[last];
    root_priorities[i] = root_priorities[last];
    list.count = static_cast<std::uint8_t>(last);
    if (recorded_count > 0) --recorded_count;
}

void root_cut_level1(int* values) {
    movlist_t& list = movlist[0];
    if (list.count == 0) return;
    const int margin = game_stage <= 1 ? 500 : 800;
    const int bound = values[0] - margin;
    int kept = 0;
    for (int i = 0; i < list.count; ++i) {
        if (i > 0 && list.entry[i].tag == tag_level1_droppable && values[i] < bound) continue;
        list.entry[kept] = list.entry[i];
        values[kept] = values[i];
        root_replies[kept] = root_replies[i];
        root_priorities[kept] = root_priorities[i];
        ++kept;
    }
    if (recorded_count >= 0) recorded_count -= list.count - kept;
    list.count = static_cast<std::uint8_t>(kept);
}

void root_sort(int* values) {
    movlist_t& list = movlist[0];
    for (int i = 0; i < list.count; ++i) {
        int best = i;
        for (int j = i + 1; j < list.count; ++j)
            if (values[j] > values[best]) best = j;
        if (best != i) {
            swap_entries(i, best);
            std::swap(values[i], values[best]);
        }
    }
    for (int i = 0; i < list.count; ++i)
        list.entry[i].priority = static_cast<std::uint8_t>(254 - i);
}

int root_move_repeats(int side, int from, int to) {
    const int piece = cur_board[from];
    const int captured = piece_on(target_of(to));
    if (push_move(from, to, piece, captured) == stack_full) return 0;
    count_hands();
    const int n = count_hash_repeats(opponent_of(side));
    pop_move(from, to, piece, captured);
    refresh_cur_pointers();
    count_hands();
    return n;
}

// ---- root_move_adjust ---------------------------------------------------------------------------

int root_move_adjust(int side, int from, int to, int piece, int captured, int tag) {
    const int opp = opponent_of(side);
    const int t = target_of(to);
    const bool drop = is_drop_from(from);
    const int kind = kind_of(piece);

    // 1. A quiet move onto a square the opponent attacks more than the side defends it.
    if (!is_piece(captured) && is_board_square(t)) {
        sq_list theirs;
        sq_list ours;
        const int f = attackers_of(t, opp, 10, theirs);
        int g = 0;
        {
            sq_list all;
            attackers_of(t, side, 10, all);
            for (int k = 0; k < all.count; ++k)
                if (all.square[k] != from) ours.push(all.square[k]);
            g = ours.count;
        }
        bool applies = f > 0;
        if (f == 1) {
            const int a = kind_of(piece_on(theirs.square[0]));
            const bool long_range =
                a == kind_bishop || a == kind_rook || a == kind_horse || a == kind_dragon;
            if (long_range) {
                if (g > 1) applies = false;
                if (!drop) {
                    sq_list guards;
                    if (attackers_of(from, side, 10, guards) > 0) {
                        const int c = kind_of(piece_on(guards.square[0]));
                        if (c == kind_lance || c == kind_rook || c == kind_dragon) applies = false;
                    }
                } else if (g != 0) {
                    applies = false;
                }
            }
        }
        if (applies && (g < f || (!drop && g <= f)))
            return kind == kind_pawn ? -5 : -static_cast<int>(capture_value[kind]);
    }

    // 2. A piece takes a pawn, the reply takes back on the square and the follow-up goes
    // elsewhere.
    if (is_piece(captured) && kind_of(captured) == kind_pawn && !(to & promote_flag) &&
        kind != kind_pawn) {
        const pv_move& reply = pv_table[0][1];
        const pv_move& next = pv_table[0][2];
        if (pv_table[0][0].from != 0 && reply.from != 0 && target_of(reply.to) == t &&
            (next.from == 0 || target_of(next.to) != t))
            return static_cast<int>(capture_value[kind_pawn]) -
                   static_cast<int>(capture_value[kind]);
    }

    // 3. The bishop exchange with promotion in the shapes that leave the side's camp weak.
    if (game_stage <= 1 && (to & promote_flag) && kind == kind_bishop &&
        kind_of(captured) == kind_bishop) {
        const int s_silver = sente | kind_silver;
        const int g_silver = gote | kind_silver;
        if (side == sente && t == 22 &&
            ((from == 88 && piece_on(79) == s_silver && piece_on(31) == g_silver) ||
             (from == 77 && piece_on(88) == s_silver && piece_on(31) == g_silver)))
            return -10;
        if (side == gote && t == 88 &&
            ((from == 22 && piece_on(79) == s_silver && piece_on(31) == g_silver) ||
             (from == 33 && piece_on(79) == s_silver && piece_on(22) == g_silver)))
            return -10;
    }

    // 4. A gold leaving the square the castle plan gives it.
    if (game_stage <= 2 && !drop && kind == kind_gold && is_board_square(from)) {
        const int slot = cur_slot_board[from];
        if (slot != 0 && castle_plan_target(side, slot) == from) return -10;
    }

    // 5. Opening moves.
    if (tag == tag_opening) return 5;

    // 6. Opening class 3: moves that undo the class's shape.
    if (game_stage <= 1 && current_senkei == senkei_yagura_bishop_in_hand && !drop) {
        if (side == sente) {
            if (kind == kind_silver && from == 56 && t == 47) return -5;
            if (kind == kind_rook && from == 28 && t == 29 && piece_on(58) == (sente | kind_gold))
                return -5;
        } else {
            if (kind == kind_silver && from == 54 && t == 63) return -5;
            if (kind == kind_rook && from == 82 && t == 81 && piece_on(52) == (gote | kind_gold))
                return -5;
        }
    }

    // 7. Edge and centre pawn answers to the opponent's pawn push in the opening.
    if (game_stage == 0 && !drop && kind == kind_pawn) {
        const search_line_entry& last = move_into(0);
        const bool pawn_push = kind_of(last.piece) == kind_pawn && !is_drop_from(last.from);
        const int arrived = target_of(last.to);
        auto in = [](int code, std::initializer_list<int> codes) {
            return std::find(codes.begin(), codes.end(), code) != codes.end();
        };
        if (pawn_push && side == sente) {
            const int king = piece_on(28) == (sente | kind_king)   ? 28
                             : piece_on(19) == (sente | kind_king) ? 19
                             : piece_on(39) == (sente | kind_king) ? 39
                                                                   : 0;
            if (from == 97 && t == 96 && arrived == 94 && (king == 28 || king == 19)) return 5;
            if (from == 17 && t == 16 && arrived == 14 && piece_on(38) == (sente | kind_silver) &&
                (king == 28 || king == 39))
                return 5;
            if (from == 47 && t == 46 && arrived == 44 &&
                in(current_senkei, {7, 10, 14, 17, 20, 22, 24, 30, 39, 43, 45, 48}))
                return 5;
        } else if (pawn_push && side == gote) {
            const int king = piece_on(82) == (gote | kind_king)   ? 82
                             : piece_on(91) == (gote | kind_king) ? 91
                             : piece_on(71) == (gote | kind_king) ? 71
                                                                  : 0;
            if (from == 13 && t == 14 && arrived == 16 && (king == 82 || king == 91)) return 5;
            if (from == 93 && t == 94 && arrived == 96 && piece_on(72) == (gote | kind_silver) &&
                (king == 82 || king == 71))
                return 5;
            if (from == 63 && t == 64 && arrived == 65 &&
                in(current_senkei, {4, 9, 13, 16, 19, 21, 23, 29, 35, 38, 42, 44, 47}))
                return 5;
        }
    }
    return 0;
}

// ---- root_search
// ------------------------------------------------------------------------------------

namespace {

// The first move from index `from` on that is not a futile check, else the first from there;
// -1 when no move is left.
int first_unread_candidate(int side, const movlist_t& list, int from) {
    for (int i = from; i < list.count; ++i)
        if (!is_futile_check(side, list.entry[i].from, list.entry[i].to)) return i;
    return from < list.count ? from : -1;
}

}  // namespace

int root_search(think_state_t& think, int side, int seconds, int* values, int previous_score) {
    node_hash_alloc();
    movlist_t& list = movlist[0];
    if (recorded_count != list.count) root_list_begin();
    for (int i = 0; i < root_list_capacity; ++i) values[i] = -score_inf;
    int best = -score_inf - 10;
    int alpha = -score_inf;
    bool any_finished = false;
    bool ran_out = false;
    // Whether every move this level finished is mated, and the first move it did not finish.
    bool finished_all_mated = true;
    int first_unread = list.count;
    move_pair best_move =
        list.count > 0 ? move_pair{list.entry[0].from, list.entry[0].to} : move_pair{};
    root_refutations refutations;
    think.final_root_search = 0;
    think.final_second_pass = 0;
    const root_flags_scope flags(think);

    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        bool research = false;
        for (;;) {
            cur_move = {e.from, e.to};
            think.re_search = research ? 1 : 0;
            const int cls = line_class(i, e.tag, research);
            int value = 0;
            move_pair reply;
            bool searched = false;

            const pre_answer pre =
                root_move_exclusions(side, e, research, refutations, best, false);
            if (pre.verdict == pre_verdict::skip) break;
            if (pre.verdict == pre_verdict::value) {
                value = pre.value;
            } else if (ponder_handover.valid && same_move(ponder_handover.move, e.from, e.to)) {
                value = ponder_handover.score;
                reply = ponder_handover.reply;
                store_pv_move(1, reply.from, reply.to, piece_on(reply.from), true);
            } else {
                show_reading_move(e.from, e.to);
                install_reply_killer(i, false);
                int a = alpha;
                int beta = score_inf;
                if (search_level >= 2) {
                    a = std::max(alpha, best);
                    beta = (i == 0 || research) ? score_inf : a + 1;
                }
                const std::uint32_t nodes_before = node_count;
                value = search_root_move(think, side, e, cls, a, beta, reply);
                if (think.time_up) {
                    // The unfinished move's value means nothing.
                    ran_out = true;
                    first_unread = i;
                    break;
                }
                searched = true;
                if (value <= -score_inf && node_count - nodes_before > 1 && recaptured(e, reply) &&
                    !is_piece(search_line[0].captured))
                    value -= 1;
                if (recaptured(e, reply))
                    refutations.note(e.from, e.to, search_line[0].piece, value);
                note_reply(i, reply);
                if (search_level >= 2 && i > 0 && !research && value > best && value < score_inf &&
                    beta != score_inf) {
                    // A null-window win: search it again with the full window.
                    research = true;
                    continue;
                }
            }
            any_finished = true;
            if (value > -score_inf) finished_all_mated = false;
            if (value > best || i == 0) {
                const int adjusted = value + adjust_for(side, e, reply);
                if (adjusted > best || i == 0) {
                    store_root_line(e, reply);
                    best = adjusted;
                    best_move = {e.from, e.to};
                    show_best_line(e.from, e.to, adjusted);
                }
                value = adjusted;
            } else if (search_level >= 2 && tag_is_weak(e.tag)) {
                value -= 100;
            }
            values[i] = value;
            (void)searched;
            break;
        }
        think.re_search = 0;
        if (ran_out) break;
        if (values[i] >= score_inf) break;
        if (root_time_over(seconds)) {
            think.time_up = 1;
            first_unread = i + 1;
            break;
        }
    }
    think.re_search = 0;
    node_hash_free();
    if (think.time_up && any_finished && finished_all_mated) {
        // The time ran out after the moves read so far all lost to a mate. The best of them
        // is a move the search has just seen lose, while the moves not yet read are unknown:
        // the first of those (a futile check only when nothing else is left) is played, and
        // the level reports the score held before it, as when no move finished.
        const int unread = first_unread_candidate(side, list, first_unread);
        if (unread >= 0) {
            const move_pair move{list.entry[unread].from, list.entry[unread].to};
            root_sort(values);
            cur_move = move;
            return previous_score;
        }
    }
    if (ran_out) {
        cur_move = best_move;
        if (!any_finished) {
            cur_move =
                list.count > 0 ? move_pair{list.entry[0].from, list.entry[0].to} : move_pair{};
            return previous_score;
        }
        root_sort(values);
        return best;
    }
    root_sort(values);
    cur_move = best_move;
    if (search_level == 1 && list.count > 1 && values[0] - values[1] >= 300) {
        clear_candidate = {true, list.entry[0].from, list.entry[0].to, values[0]};
    }
    return best;
}

// ---- The preliminary iterations
// -------------------------------------------------------------------

int root_iteration(think_state_t& think, int side, int seconds) {
    const int target = search_level;
    const int danger = king_danger_level(side);
    clear_pv_table();
    for (killer_slots_t& k : killer_moves) k = {};
    root_list_begin();
    clear_candidate = {};
    movlist_t& list = movlist[0];
    // The score the first level falls back on when its time runs out before any root move
    // is finished is the root's static value, the estimate the think holds before it
    // searches. -score_inf there would report a lost game (and store it in the learning
    // table) for what is only a think that ran out of time, as happens with a few seconds a
    // move on a loaded machine.
    int score = root_estimate;

    for (int level = 1; level <= target - 1; ++level) {
        search_level = level;
        search_width = level_search_width[level];
        root_unsettled = 0;
        // Each iteration starts the evaluation's noise counter afresh.
        eval_count = 0;
        score = root_search(think, side, seconds, root_values, score);
        if (think.time_up) {
            search_level = target;
            search_width = level_search_width[target];
            return score;
        }
        if (level >= 2 && root_values[0] < score_inf) cut_below(root_values, 1, -score_inf, true);

        if (level >= 2 && list.count > 0) {
            int plies = 0;
            int budget = 0;
            threat_budget(level, plies, budget);
            bool skip = false;
            if (seconds > 0 && !(ponder_started && pondering)) {
                const int remaining = seconds * 1000 - static_cast<int>(elapsed_ms());
                if (remaining / 2 < budget) {
                    budget = remaining / 2;
                    if (budget <= 500) skip = true;
                }
            }
            if (danger >= 2) plies += 2;
            if (!skip) {
                const movlist_entry first = list.entry[0];
                if (opponent_mates_after(side, first.from, first.to, plies, budget) > 0) {
                    const move_pair mate_move = cur_move;
                    const bool pawn_drop = is_drop_from(first.from) &&
                                           unpromoted_kind(cur_board[first.from]) == kind_pawn;
                    const int sq = target_of(first.to);
                    root_list_remove(0);
                    if (pawn_drop && target_of(mate_move.to) == sq) {
                        for (int i = list.count - 1; i >= 0; --i) {
                            const movlist_entry& e = list.entry[i];
                            if (!is_drop_from(e.from) || target_of(e.to) != sq) continue;
                            const int k = unpromoted_kind(cur_board[e.from]);
                            if (k != kind_knight && k != kind_bishop) root_list_remove(i);
                        }
                    }
                    root_sort(root_values);
                    root_unsettled = 1;
                    if (list.count == 0) {
                        score = -score_inf;
                        break;
                    }
                    continue;
                }
            }
        }
        if (list.count == 0) {
            score = -score_inf;
            break;
        }
        if (level >= 4) root_cut_far_below(root_values);
        if (level == 1) {
            root_cut_level1(root_values);
            root_sort(root_values);
        }
        if (score > -score_inf && expected_line_check(side) == 3) {
            root_unsettled = 1;
            if (clear_candidate.set && list.count > 0 &&
                list.entry[0].from == clear_candidate.from &&
                list.entry[0].to == clear_candidate.to)
                clear_candidate = {};
        } else if (list.count == 1 &&
                   !is_futile_check(side, list.entry[0].from, list.entry[0].to)) {
            break;
        }
    }
    if (!think.time_up && seconds > 0) root_cut_far_below(root_values);
    search_level = target;
    search_width = level_search_width[std::clamp(target, 0, 7)];
    return score;
}

int expected_line_check(int side) {
    const think_step_scope step(think_step::expected_line);
    const int level = search_level;
    int plies = 0;
    int budget = 0;
    if (level < 2) return 0;
    if (level == 2) {
        plies = 7;
        budget = 300;
    } else if (level == 3) {
        plies = 9;
        budget = 400;
    } else if (level == 4) {
        plies = 19;
        budget = 500;
    } else {
        plies = 13;
        budget = 500;
    }
    if (king_danger_level(side) >= 2) plies += 2;
    // The move, the reply and the own follow-up; then, when the opponent takes back on the
    // follow-up's square, that recapture and one more own move.
    constexpr int line_length = 5;
    pv_move line[line_length];
    for (int i = 0; i < line_length; ++i) line[i] = pv_table[0][i];
    if (line[0].from == 0 || line[1].from == 0 || line[2].from == 0) return 0;
    if (is_pass_move(line[1].from, line[1].to) || is_pass_move(line[2].from, line[2].to)) return 0;
    const int opp = opponent_of(side);
    build_attack_maps();
    const int reply_to = target_of(line[1].to);
    const int held = kind_of(piece_on(reply_to));
    const bool worth = threat_length > 0 || in_check(side) ||
                       (is_piece(piece_on(reply_to)) && held != kind_pawn && held != kind_tokin &&
                        held != kind_king) ||
                       (reply_to == target_of(line[0].to) && kind_of(line[0].piece) != kind_pawn);
    if (!worth) return 0;

    struct made {
        int from, to, piece, captured;
    };
    // Room for every move of the line: the second mate search stands five moves deep.
    made stack[line_length];
    int depth = 0;
    auto unmake_all = [&] {
        while (depth > 0) {
            --depth;
            pop_move(stack[depth].from, stack[depth].to, stack[depth].piece, stack[depth].captured);
        }
        refresh_cur_pointers();
        count_hands();
        build_attack_maps();
    };
    auto make = [&](const pv_move& m, int mover) {
        if (depth >= line_length || check_move(m.from, m.to, mover) != 0) return false;
        const int piece = cur_board[m.from];
        const int captured = piece_on(target_of(m.to));
        if (push_move(m.from, m.to, piece, captured) == stack_full) return false;
        stack[depth++] = {m.from, m.to, piece, captured};
        refresh_cur_pointers();
        count_hands();
        build_attack_maps();
        return true;
    };
    int answer = 0;
    try {
        if (make(line[0], side) && make(line[1], opp) && make(line[2], side)) {
            if (search_tsume_long(opp, 0, plies, budget) > 0) {
                answer = 3;
            } else if (line[3].from != 0 && line[4].from != 0 &&
                       target_of(line[3].to) == target_of(line[2].to) && make(line[3], opp) &&
                       make(line[4], side)) {
                if (search_tsume_long(opp, 0, plies, budget) > 0) answer = 5;
            }
        }
    } catch (...) {
        unmake_all();
        throw;
    }
    unmake_all();
    return answer;
}

// ---- The final root search
// --------------------------------------------------------------------------

int run_final_root_search(think_state_t& think, int side, int seconds, int alpha, int beta,
                          int restart, int* mate_lengths, int depth, int* values) {
    movlist_t& list = movlist[0];
    node_hash_alloc();
    if (recorded_count != list.count) root_list_begin();
    final_search_state_t& st = think.final_search_state;
    const bool second_pass = think.final_second_pass != 0;
    const bool fresh = restart != final_restart_fail_high && !second_pass;
    st.chosen_without_search = false;
    st.no_research = false;
    root_score = alpha;
    int start = 0;
    int answer = list.count > 0 ? 0 : -1;
    if (restart == final_restart_fail_high && st.fail_high_index >= 0) {
        start = st.fail_high_index;
        answer = start;
    } else if (second_pass) {
        start = st.first_settled_end;
        alpha = st.first_score;
        root_score = st.first_score;
        answer = st.first_best_index;
        if (answer >= 0 && answer < list.count) {
            std::copy(std::begin(st.first_line), std::end(st.first_line), pv_table[0]);
            show_best_line(list.entry[answer].from, list.entry[answer].to, root_score);
        }
    }
    st.fail_high_index = -1;
    killer_clear(1);
    const root_flags_scope flags(think);
    think.final_root_search = 1;

    if (fresh) {
        for (int i = 0; i < root_list_capacity; ++i) values[i] = score_inf;
        int unknown = 0;
        int only = -1;
        int longest = -1;
        for (int i = 0; i < list.count; ++i) {
            if (mate_lengths[i] == mate_length_none) {
                ++unknown;
                only = i;
            } else if (longest < 0 || mate_lengths[i] > mate_lengths[longest]) {
                longest = i;
            }
        }
        if (unknown == 1 && !is_futile_check(side, list.entry[only].from, list.entry[only].to)) {
            root_score = root_estimate;
            st.chosen_without_search = true;
            think.final_root_search = 0;
            return only;
        }
        if (list.count > 0 && unknown == 0) {
            root_score = -score_inf;
            st.chosen_without_search = true;
            think.final_root_search = 0;
            return longest;
        }
        st.first_best_index = -1;
        st.first_score = alpha;
        st.first_settled_end = 0;
    }

    root_refutations refutations;
    bool first_searched = false;
    for (int i = start; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (i >= 10 && root_priorities[i] < 5 && root_priorities[i] + 50 < root_priorities[0] &&
            root_score > root_estimate + 100)
            break;
        bool research = restart == final_restart_fail_high && i == start;
        bool stop = false;
        for (;;) {
            cur_move = {e.from, e.to};
            think.re_search = research ? 1 : 0;
            const int cls = line_class(i, e.tag, research);
            const pre_answer pre =
                root_move_exclusions(side, e, research, refutations, root_score, true);
            if (pre.futile) mate_lengths[i] = mate_length_futile;
            if (pre.verdict == pre_verdict::skip) break;
            int value = 0;
            move_pair reply;
            bool searched_move = false;
            if (pre.verdict == pre_verdict::value) {
                value = pre.value;
            } else if (mate_lengths[i] != mate_length_none) {
                if (alpha > -score_inf || mate_lengths[i] <= depth + 2) {
                    if (answer == i && i + 1 < list.count) answer = i + 1;
                    break;
                }
                value = -score_inf;
            } else if (second_pass && values[i] <= root_score) {
                break;
            } else if (ponder_handover.valid && same_move(ponder_handover.move, e.from, e.to)) {
                value = ponder_handover.score;
                reply = ponder_handover.reply;
                store_pv_move(1, reply.from, reply.to, piece_on(reply.from), true);
            } else {
                show_reading_move(e.from, e.to);
                install_reply_killer(i, true);
                const int a = std::max(alpha, root_score);
                const bool last = i == list.count - 1;
                const int b = (!first_searched || research) && !last ? score_inf : a + 1;
                const std::uint32_t nodes_before = node_count;
                {
                    build_attack_maps();
                    const node_hash_off_scope hash_off(second_pass &&
                                                       pawn_move_needs_fresh_search(side, e));
                    value = search_root_move(think, side, e, cls, a, b, reply);
                }
                if (think.time_up) {
                    stop = true;
                    st.no_research = true;
                    break;
                }
                searched_move = true;
                if (value <= -score_inf && node_count - nodes_before > 1 && recaptured(e, reply) &&
                    !is_piece(search_line[0].captured))
                    value -= 1;
                if (recaptured(e, reply))
                    refutations.note(e.from, e.to, search_line[0].piece, value);
                if (reply.from != 0 && !is_pass_move(reply.from, reply.to)) {
                    root_replies[i] = reply;
                    killer_store(1, reply.from, reply.to);
                }
                if (first_searched && !research && value > root_score && value < beta &&
                    b != score_inf && !last) {
                    research = true;
                    continue;
                }
            }
            const bool was_first = !first_searched;
            first_searched = true;
            if (!second_pass) values[i] = value;
            if (value > root_score || was_first) {
                const int adjusted = value + adjust_for(side, e, reply);
                if (adjusted > root_score || was_first) {
                    root_score = adjusted;
                    answer = i;
                    store_root_line(e, reply);
                    show_best_line(e.from, e.to, adjusted);
                    if (!second_pass) {
                        const pv_reply r = pv_expected_reply();
                        const bool pawn_taken_back = kind_of(search_line[0].piece) == kind_pawn &&
                                                     target_of(r.to) == target_of(e.to) &&
                                                     r.from != 0;
                        if (!pawn_taken_back) {
                            st.first_best_index = i;
                            st.first_score = adjusted;
                            std::copy_n(pv_table[0], pv_backup_entries, st.first_line);
                            st.first_line[pv_backup_entries - 1] = {};
                        }
                    }
                }
                value = adjusted;
            }
            if (!second_pass && root_score > alpha) st.first_settled_end = i + 1;
            if (value <= -score_inf)
                mate_lengths[i] =
                    is_futile_check(side, e.from, e.to) ? mate_length_futile : mate_length_lost;
            if (second_pass && i == st.first_best_index && root_score > st.first_score) stop = true;
            if (value >= beta) {
                st.fail_high_index = i;
                if (i == list.count - 1) st.no_research = true;
                stop = true;
            }
            // Fail low: the first move fell below the estimate and out of the window. The
            // think main searches again with the full window, where this never stops. A first
            // move below the estimate but inside the window does not stop the loop: the rest
            // of the list is searched against its value, so a better move is still found.
            if (search_level > 1 && was_first && searched_move && value < root_estimate &&
                value <= alpha && alpha > -score_inf && !second_pass)
                stop = true;
            break;
        }
        think.re_search = 0;
        if (stop) break;
        if (root_time_over(seconds)) {
            think.time_up = 1;
            st.no_research = true;
            break;
        }
    }
    think.re_search = 0;
    think.final_root_search = 0;
    return answer;
}

}  // namespace quendo
