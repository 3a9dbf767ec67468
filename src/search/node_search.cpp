#include "search/node_search.h"

#include <optional>
#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "movegen/move_history.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/book_hash.h"
#include "search/engine_files.h"
#include "search/engine_flags.h"
#include "search/history_prune.h"
#include "search/learn.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/related_probe.h"
#include "search/tt.h"
#include "tsume/mate_result.h"
#include "tsume/table_ops.h"

namespace quendo {

void (*node_search_after_child_hook)(think_state_t& think) = nullptr;
int node_search_keeps_leaf_captures = 1;

namespace {

constexpr const char* exit_names[node_exit_count] = {
    "mate-table",       "repetition",     "history-cycle", "learning",    "book-hash",
    "repetition-hands", "node-hash-pass", "ply-limit",     "two-passes",  "tt",
    "tt-pass",          "leaf-won",       "mate-search",   "leaf-static", "no-move",
    "selection-mate",   "empty-list",     "time-up",       "searched",
};

// Node-hash kinds the node search writes.
constexpr int nh_exact = 1;
constexpr int nh_lower = 2;
constexpr int nh_upper = 3;

int exit_with(think_state_t& think, int kind, int value) {
    ++think.node_search_stats.exits[kind];
    return value;
}

// Once the time is up nothing the search finds may enter a table: the stores below and the
// evaluation's own store are skipped.
void store_node_hash(think_state_t& think, int side, int value, int from, int to, int kind) {
    if (think.time_up) return;
    ++think.node_search_stats.node_hash_stores;
    node_hash_store(side, value, from, to, kind);
}

void store_tt(think_state_t& think, int side, int value, int from, int to, int bound, int extra) {
    if (think.time_up) return;
    ++think.node_search_stats.tt_stores;
    tt_store(side, value, from, to, bound, extra);
}

int static_value(const think_state_t& think, int side, node_cache_t& cache, int alpha, int beta) {
    return evaluate(side, think.time_up ? 1 : 0, cache, alpha, beta);
}

bool is_pass(int from, int to) {
    return from == pass_from && to == pass_to;
}
bool is_pass(const search_line_entry& e) {
    return is_pass(e.from, e.to);
}
// A check of the line: tag 2, with or without the weak bit (not a pattern's first move).
bool is_check_tag(int tag) {
    return tag < tag_pattern_first && (tag & ~tag_weak) == tag_check;
}

// The piece a move takes from the board of cur_ply (a pass or a drop: none moving from a
// board square for a pass).
int moving_piece(int from, int to) {
    if (is_pass(from, to)) return empty_code;
    return cur_board[from];
}
int taken_piece(int to) {
    const int t = target_of(to);
    return is_board_square(t) ? cur_board[t] : empty_code;
}

// Ends the node with a move from a table: the ply's best line is that move alone.
void store_terminal(int from, int to) {
    const int piece = is_pass(from, to) ? 0 : cur_board[from];
    store_pv_move(cur_ply, from, to, is_piece(piece) ? piece : 0, true);
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// A stored move (a board square, or a dropped kind below 11) as the side plays it here; false
// when the side holds no such piece or the move is not legal here.
bool playable(int side, int from, int to, move_pair& out) {
    return stored_move_for(from, to, side, out.from, out.to);
}

// The hash move of a transposition-table entry: a stored pass as it is; a drop turned into the
// side's hand slot, where a stored pawn drop (kind 1) counts only with bit 0x40 of the extra
// byte; any other move only when it is legal here.
bool tt_hash_move(int side, const tt_entry& e, move_pair& out) {
    if (is_pass(e.from, e.to)) {
        out = {pass_from, pass_to};
        return true;
    }
    if (e.from == 0) return false;
    if (e.from < 11 && e.from == kind_pawn && !(e.extra & tag_weak)) return false;
    return playable(side, e.from, e.to, out);
}

// The moves the node skips after a refutation: a twin of a move refuted by a recapture, drops
// where a pawn drop was retaken, rook drops where a lance drop was retaken.
bool skipped_by_refutation(int side, const movlist_entry& m, const node_refutations& r) {
    const int to = target_of(m.to);
    for (int i = 0; i < r.refuted_count; ++i)
        if (r.refuted[i].from == m.from && target_of(r.refuted[i].to) == to &&
            r.refuted[i].to != m.to)
            return true;
    if (!is_drop_from(m.from) || !is_board_square(to)) return false;
    const int kind = unpromoted_kind(cur_board[m.from]);
    if (r.pawn_drop_refuted[to]) {
        if (hand_count(side_index(side), kind_pawn) >= 3) return true;
        if (kind != kind_knight && kind != kind_bishop) return true;
    }
    return r.lance_drop_refuted[to] && kind == kind_rook;
}

// Plays the move on the next ply for the opponent, searches it and takes it back, recording
// the reply as a killer and the refutations a recapture shows. Returns the child's value for
// the side; `reply` gets the child's best move.
int search_child(think_state_t& think, int side, int from, int to, int tag, int cls, int extra,
                 int alpha, int beta, node_refutations& refutations, move_pair& reply) {
    const int p = cur_ply;
    const int piece = moving_piece(from, to);
    const int value = play_and_search(think, side, from, to, tag, cls, extra, alpha, beta, reply);
    if (think.time_up) return value;

    if (value > alpha) store_pv_move(p, from, to, piece, reply.from == 0 && reply.to == 0);
    if (reply.from != 0 && !is_pass(reply.from, reply.to))
        killer_store(p + 1, reply.from, reply.to);
    // A reply that took the moved piece back refutes the move's twin and, for a pawn or lance
    // drop, further drops on that square.
    if (!is_pass(from, to) && reply.from != 0 && target_of(reply.to) == target_of(to)) {
        if (refutations.refuted_count < node_refutations::capacity)
            refutations.refuted[refutations.refuted_count++] = {static_cast<std::uint8_t>(from),
                                                                static_cast<std::uint8_t>(to)};
        if (is_drop_from(from)) {
            const int kind = unpromoted_kind(piece);
            if (kind == kind_pawn) refutations.pawn_drop_refuted[target_of(to)] = 1;
            if (kind == kind_lance) refutations.lance_drop_refuted[target_of(to)] = 1;
        }
    }
    return value;
}

// Adds a related-position move to cur_ply's list; 1 when the list changed.
int add_related(const move_pair& m, int priority) {
    movlist_t& list = cur_movlist();
    const int before = list.count;
    int priority_before = -1;
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == m.from && list.entry[i].to == m.to)
            priority_before = list.entry[i].priority;
    movlist_add(m.from, m.to, priority);
    if (list.count != before) return 1;
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == m.from && list.entry[i].to == m.to)
            return list.entry[i].priority != priority_before ? 1 : 0;
    return 0;
}

void add_pass_entry() {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (is_pass(list.entry[i].from, list.entry[i].to)) return;
    if (list.full()) return;
    list.entry[list.count++] = movlist_entry{pass_from, pass_to, 0, 0, 0, 0};
}

// Step 14: the related-position moves, asked in the node's order (related_probe_order).
void add_related_moves(int side, const leaf_probe_result& leaf, bool selection_empty) {
    const related_probe_order_t& order = related_probe_order;
    int added = 0;
    move_pair m;
    if (leaf.first_found) {
        added |= add_related(leaf.first_move, 100);
    } else if (order.first(side, m)) {
        added |= add_related(m, 100);
    }
    for (related_probe_fn probe : order.more)
        if (probe(side, m)) added |= add_related(m, 50);
    // The fifth answers a mask: bit 1 a transposition-table move (50), bit 2 a mate-table move
    // (100). With both, `m` holds the mate-table move and the other is kept aside by the probe.
    const int mask = order.fifth(side, m);
    if ((mask & 3) == 3) added |= add_related(related_probe_deep_tt_move, 50);
    if (mask & 2)
        added |= add_related(m, 100);
    else if (mask & 1)
        added |= add_related(m, 50);
    if (threat_length) {
        for (related_probe_fn probe : order.threat)
            if (probe(side, m)) added |= add_related(m, 255);
    } else if (move_into(1).tag == tag_brinkmate && cur_ply >= 1) {
        if (order.root_brinkmate(side, m)) added |= add_related(m, 255);
    }
    if (!added) return;
    if (selection_empty) add_pass_entry();
    movlist_filter_sort();
}

// The class byte of a child entry of the node's loop.
int child_class(const movlist_t& list, const movlist_entry& e) {
    if (list.count == 1 || e.tag == tag_capture) return 1;
    if (tag_is_weak(e.tag)) return 2;
    if (list.entry[0].tag == tag_capture) return 3;
    return 0;
}

int time_up_exit(think_state_t& think) {
    return exit_with(think, node_exit_time_up, -score_inf);
}

// The three tables a node probes first (the mate-result table for the side, the node hash for
// the opponent, the transposition table for both) are far larger than the caches: asking for
// the node's slots before the move that leads to it is made lets their misses overlap each
// other and the making of the move instead of following one another at the node's start.
// A prefetch reads and changes nothing.
void prefetch_node_slots(const zobrist_words& key, int side) {
    mate_result_prefetch(table_key{key.stored, key.index}, side == sente);
    node_hash_prefetch(key, opponent_of(side));
    tt_prefetch(key);
}

// ---- The node's steps, in the order node_search takes them ------------------------------------

// Steps 1-6: the mate-result table, repetitions with identical hands, the learning table, the
// book hash, repetitions with different hands, and (after the path record) a pass cut-off from
// the node hash. The value the node ends with, or none when it goes on.
std::optional<int> recorded_answer(think_state_t& think, int side, int alpha, int beta,
                                   bool after_two_passes) {
    const int p = cur_ply;

    // 1. The mate-result table.
    count_hands();
    if (const mate_result_entry* e = mate_result_probe(side)) {
        const int from = move_from_of_table(side, e->from);
        store_terminal(from, e->to);
        return exit_with(think, node_exit_mate_table, score_inf);
    }

    // 2. Repetitions with identical hands, skipped right after two passes. When the walk met no
    // record with the present key, the side's hand tests of step 5 cannot answer 1: the steps
    // between are probes that change neither the key nor the records.
    bool key_seen = true;
    if (!after_two_passes) {
        if (repeat_same_hands_seen(side, key_seen)) {
            cur_move = {};
            if (p >= 3 && is_check_tag(move_into(p).tag) && is_check_tag(move_into(p - 2).tag))
                return exit_with(think, node_exit_repetition, score_inf);
            if (p >= 4 && is_check_tag(move_into(p - 1).tag) && is_check_tag(move_into(p - 3).tag))
                return exit_with(think, node_exit_repetition, -score_inf);
            return exit_with(think, node_exit_repetition, (p & 1) ? 100 : -100);
        }
        if (drop_exchange_line()) {
            cur_move = {};
            return exit_with(think, node_exit_history_cycle, -100);
        }
    }

    // 3. The learning table: the exact position, then a superior hand (an upper bound).
    if (const learn_entry* e = learn_probe(side)) {
        move_pair m;
        if (playable(side, e->from, e->to, m)) {
            store_terminal(m.from, m.to);
            return exit_with(think, node_exit_learning, e->value);
        }
    }
    if (const learn_entry* e = learn_probe_superior(side)) {
        const learn_superior_use use = learn_superior_verdict(e->value, alpha);
        if (use != learn_superior_use::ignore) {
            move_pair m;
            cur_move = playable(side, e->from, e->to, m) ? m : move_pair{};
            return exit_with(think, node_exit_learning,
                             use == learn_superior_use::loss ? -score_inf : e->value);
        }
    }

    // 4. The book hash.
    if (const book_hash_entry* e = book_hash_probe(side)) {
        move_pair m;
        if (playable(side, e->from, e->to, m)) {
            int value = e->value;
            if (value == 0) value = side == teban ? 60 : -60;
            if (teai == teai_two_pieces) value += side == sente ? 800 : -800;
            store_terminal(m.from, m.to);
            return exit_with(think, node_exit_book_hash, value);
        }
    }

    // 5. Repetitions with different hands.
    if (!after_two_passes) {
        int value = 0;
        if (p >= 2 && is_repeat_opponent_not_richer(side))
            value = score_inf;
        else if (key_seen) {
            if (const int own = repeat_side_hands(side)) value = own == 1 ? -score_inf : score_inf;
        }
        if (value) {
            cur_move = {};
            return exit_with(think, node_exit_repetition_hands, value);
        }
    }

    // 6. The path record, and a pass cut-off from the node hash.
    store_ply_hash(side);
    if (const node_hash_entry* e = node_hash_probe(opponent_of(side))) {
        if (e->ply <= p && (e->kind == nh_exact || e->kind == nh_upper) && -e->value >= beta) {
            store_terminal(pass_from, pass_to);
            return exit_with(think, node_exit_node_hash_pass, -e->value);
        }
    }
    return std::nullopt;
}

// Clears the node cache before the node's first static evaluation, keeping the capture lists
// the leaf decision built for this position: building them again would give the same lists.
// Between the two only the leaf's plan detections and the mate searches run; the searches take
// back every move they play, and neither builds a list or sets what a list reads besides the
// board (the maps, the hands, the depth, the king danger codes, which only the move selection
// sets). In the endgame stage a list also reads the plan detector's king context, which the
// leaf's plan detections move on, so there the lists are built again.
void reset_keeping_leaf_captures(node_cache_t& cache) {
    if (game_stage >= 3 || !node_search_keeps_leaf_captures)
        cache.reset();
    else
        cache.reset_keeping_captures();
}

// What the transposition-table probes leave for the rest of the node.
struct node_tt_probe {
    move_pair hash_move;  // the side's stored move, searched first
    bool have_hash_move = false;
    int hash_tag = 0;
    // The side's exact or lower-bound value: the futility test's reference.
    int tt_reference = 0;
    bool have_tt_reference = false;
    // The opponent's exact or lower-bound value, from the side: a cap on a quiet leaf's value.
    int opp_value = 0;
    bool have_opp_value = false;
};

// Step 8: the side's entry (a value the node may end with, a hash move, the futility
// reference), then the opponent's (a pass cut-off, the quiet leaf's cap).
std::optional<int> probe_tt(think_state_t& think, int side, int alpha, int beta,
                            node_tt_probe& out) {
    const int p = cur_ply;
    if (const tt_entry* e = tt_probe(side)) {
        const int level = search_level;
        const int value = e->value;
        const bool exact = e->bound == tt_exact;
        const bool lower = e->bound == tt_lower;
        if (exact || lower) {
            out.tt_reference = value;
            out.have_tt_reference = true;
        }
        move_pair m;
        const bool has_move = tt_hash_move(side, *e, m);
        auto table_exit = [&](int v) {
            ++node_count;
            if (has_move)
                store_terminal(m.from, m.to);
            else
                cur_move = {};
            return exit_with(think, node_exit_tt, v);
        };
        if (!think.final_second_pass && !think.re_search && exact && e->level >= level &&
            e->ply <= p)
            return table_exit(value);
        if (!think.re_search && lower && value >= beta &&
            ((e->level >= level && e->ply <= p) || (e->level >= level - 1 && e->ply + 1 <= p)))
            return table_exit(value);
        if (has_move) {
            out.hash_move = m;
            out.have_hash_move = true;
            out.hash_tag = e->extra;
        }
        if (think.final_root_search && game_stage >= 2 && e->level >= level - 1) {
            if (exact && (value < alpha - 400 || value > beta + 400)) return table_exit(value);
            if (lower && value > beta + 400) return table_exit(value);
        }
    }
    if (const tt_entry* e = tt_probe(opponent_of(side))) {
        if (e->bound == tt_exact && e->level >= search_level - 1 && e->ply < p &&
            -e->value > beta) {
            store_terminal(pass_from, pass_to);
            return exit_with(think, node_exit_tt_pass, -e->value);
        }
        if (e->bound == tt_exact || e->bound == tt_lower) {
            out.opp_value = -e->value;
            out.have_opp_value = true;
        }
    }
    return std::nullopt;
}

// Step 10, past the full-width plies without a hash move or a check: a won mating shape, a
// mate in one, or a quiet position the opponent does not threaten to mate at once ends the
// node. The leaf decision's probe result is kept for the related-position moves.
std::optional<int> quiet_leaf(think_state_t& think, int side, int alpha, int beta, int depth,
                              const node_tt_probe& tt, node_cache_t& cache,
                              leaf_probe_result& leaf) {
    const int verdict = leaf_decision(cache, leaf);
    refresh_cur_pointers();
    if (verdict == leaf_won) {
        store_node_hash(think, side, score_inf, 0, 0, nh_exact);
        cur_move = {};
        return exit_with(think, node_exit_leaf_won, score_inf);
    }
    if (verdict != leaf_quiet) return std::nullopt;
    const int level = search_level;
    if ((level > 1 && depth < 5) || (level >= 4 && depth <= 7) || (level >= 5 && depth <= 10) ||
        depth <= mate_depth_table[level] + 1) {
        if (search_tsume_short(side, 1, 1, 0) >= 1) {
            refresh_cur_pointers();
            const move_pair m = cur_move;
            store_node_hash(think, side, score_inf, m.from, m.to, nh_exact);
            store_tt(think, side, score_inf, m.from, m.to, tt_exact, tag_check);
            store_terminal(m.from, m.to);
            return exit_with(think, node_exit_mate_search, score_inf);
        }
        refresh_cur_pointers();
    }
    bool threatened = false;
    if (depth <= search_width + 1) {
        threatened = search_tsume_short(opponent_of(side), 1, 1, 0) >= 1;
        refresh_cur_pointers();
    }
    if (threatened) return std::nullopt;
    count_hands();
    reset_keeping_leaf_captures(cache);
    int value = static_value(think, side, cache, alpha, beta);
    if (tt.have_opp_value && tt.opp_value < value) value = tt.opp_value;
    cur_move = {};
    return exit_with(think, node_exit_leaf_static, value);
}

// The best move of a node so far, its value, and the window's lower bound it raised.
struct node_best {
    int value;
    int bound;
    move_pair move;
    int tag;
};

enum class child_outcome { go_on, cutoff, time_out };

// Takes a searched move's value into the node's best.
void note_value(node_best& best, int value, move_pair move, int tag) {
    if (value <= best.value) return;
    best.value = value;
    best.move = move;
    best.tag = tag;
    if (value > best.bound) best.bound = value;
}

// Step 11: the hash move, searched before any selection.
child_outcome search_hash_move(think_state_t& think, int alpha, int beta, int depth,
                               const node_tt_probe& tt, node_refutations& refutations,
                               node_best& best) {
    killer_clear(cur_ply + 1);
    cur_move = tt.hash_move;
    int value = 0;
    const int r = search_one_move(think, alpha, beta, &value, refutations, tt.hash_tag);
    if (think.time_up) return child_outcome::time_out;
    if (r != search_one_rejected) {
        best.value = value;
        best.move = tt.hash_move;
        best.tag = tt.hash_tag;
        if (value > best.bound) best.bound = value;
    }
    if (depth <= 10 && time_check(think)) return child_outcome::time_out;
    return r == search_one_cutoff ? child_outcome::cutoff : child_outcome::go_on;
}

// Step 12: the selection's mode. Below the root and out of check, a reference value (the
// side's table value, else the static value) far below alpha makes the node hopeless.
int selection_type(const think_state_t& think, int side, int alpha, bool checked,
                   const node_tt_probe& tt, node_cache_t& cache) {
    int type = tseme_active ? node_type_lookahead : node_type_normal;
    if (cur_ply >= 1 && !checked) {
        const int margin = game_stage <= 1 ? 500 : 650;
        int reference = tt.tt_reference;
        if (!tt.have_tt_reference) {
            // Only this evaluation may take the leaf's capture lists (a hash move searched
            // since would have replaced them): the selection builds its own after it has set
            // the king danger codes, so it starts from an empty cache.
            if (tt.have_hash_move)
                cache.reset();
            else
                reset_keeping_leaf_captures(cache);
            reference = static_value(think, side, cache, alpha - margin, alpha - margin);
        }
        refresh_cur_pointers();
        if (reference < alpha - margin) type = node_type_hopeless;
    }
    cache.reset();
    return type;
}

// Steps 13-15: the node move selection (a lost side or a placed mate ends the node), the
// related-position moves, history pruning; a node left with no candidate and no hash move
// ends with its static value. Leaves the candidates in cur_ply's list.
std::optional<int> select_candidates(think_state_t& think, int side, int alpha, int beta, int depth,
                                     int type, bool checked, const node_tt_probe& tt,
                                     const leaf_probe_result& leaf, node_cache_t& cache) {
    // 13. The candidates.
    no_pass_move = 0;
    search_depth = depth;
    const int selected = select_node_moves(type, side, cache);
    refresh_cur_pointers();
    search_depth = depth;
    if (selected < 0) {
        store_node_hash(think, side, -score_inf, 0, 0, nh_exact);
        cur_move = {};
        return exit_with(think, node_exit_no_move, -score_inf);
    }
    movlist_t& list = cur_movlist();
    if (selected == select_mate_found && list.count > 0) {
        const movlist_entry& m = list.entry[0];
        store_node_hash(think, side, score_inf, m.from, m.to, nh_exact);
        store_tt(think, side, score_inf, m.from, m.to, tt_exact, m.tag);
        store_terminal(m.from, m.to);
        return exit_with(think, node_exit_selection_mate, score_inf);
    }
    const bool selection_empty = list.count == 0;
    if (tt.have_hash_move && selection_empty) add_pass_entry();

    // 14. The related-position moves.
    add_related_moves(side, leaf, selection_empty);
    refresh_cur_pointers();
    search_depth = depth;

    // 15. History pruning, then an empty list is scored statically.
    if (alpha >= -100 && !checked) remove_quiet_move_back();
    if (list.count == 0 && !tt.have_hash_move) {
        // The selection's node cache: its capture lists and plans serve the evaluation.
        const int value = static_value(think, side, cache, alpha, beta);
        cur_move = {};
        return exit_with(think, node_exit_empty_list, value);
    }
    return std::nullopt;
}

// Step 16: the candidates of cur_ply's list in order (the hash move, moves skipped by a
// refutation and moves the search line shows wasted left out), until a cut-off.
child_outcome search_candidates(think_state_t& think, int side, int beta, int depth,
                                const node_tt_probe& tt, node_refutations& refutations,
                                node_best& best) {
    const int p = cur_ply;
    if (!tt.have_hash_move) killer_clear(p + 1);
    const bool into_check = is_check_tag(move_into(p).tag);
    const movlist_t moves = cur_movlist();
    for (int i = 0; i < moves.count; ++i) {
        const movlist_entry& m = moves.entry[i];
        if (tt.have_hash_move && m.from == tt.hash_move.from && m.to == tt.hash_move.to) continue;
        if (skipped_by_refutation(side, m, refutations)) continue;
        if (!is_pass(m.from, m.to) &&
            ((best.bound >= -100 && !into_check && hist_wasted_move(m.from, m.to)) ||
             hist_futile_drop_cycle(m.from, m.to)))
            continue;
        move_pair reply;
        const int value = search_child(think, side, m.from, m.to, m.tag, child_class(moves, m),
                                       m.extra, best.bound, beta, refutations, reply);
        if (think.time_up) return child_outcome::time_out;
        note_value(best, value, {m.from, m.to}, m.tag);
        if (value >= beta) break;
        if (depth <= 10 && time_check(think)) return child_outcome::time_out;
    }
    return child_outcome::go_on;
}

// Step 17: the node's value and best move into the node hash and the transposition table (a
// fail low only into the node hash, with the best line of ply 1 kept); the best move is left
// in cur_move.
int store_result(think_state_t& think, int side, int alpha, int beta, const node_best& best) {
    const move_pair& m = best.move;
    if (best.value > alpha) {
        const bool cut = best.value >= beta;
        store_node_hash(think, side, best.value, m.from, m.to, cut ? nh_lower : nh_exact);
        store_tt(think, side, best.value, m.from, m.to, cut ? tt_lower : tt_exact, best.tag);
    } else {
        store_node_hash(think, side, alpha, m.from, m.to, nh_upper);
        if (cur_ply == 1 && m.from != 0)
            store_pv_move(1, m.from, m.to, is_pass(m.from, m.to) ? 0 : cur_board[m.from], true);
    }
    cur_move = m;
    return exit_with(think, node_exit_searched, best.value);
}

}  // namespace

int play_and_search(think_state_t& think, int side, int from, int to, int tag, int class_byte,
                    int extra_byte, int alpha, int beta, move_pair& reply) {
    const int p = cur_ply;
    const int depth = search_depth;
    const int piece = moving_piece(from, to);
    const int captured = is_pass(from, to) ? empty_code : taken_piece(to);
    search_line[p] = search_line_entry{
        static_cast<std::uint8_t>(from),       static_cast<std::uint8_t>(to),
        static_cast<std::uint8_t>(piece),      static_cast<std::uint8_t>(captured),
        static_cast<std::uint8_t>(tag),        static_cast<std::uint8_t>(class_byte),
        static_cast<std::uint8_t>(extra_byte), 0};
    tsume_line[p] =
        tsume_line_entry{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                         static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured), 0};
    if (tag_is_pattern_first(tag)) pattern_activate(tag_pattern_number(tag) & 0x1F, side);
    // The child's key is the parent's with the move's terms xor-ed in, as making the move will
    // do: known now, its slots can load while the move is made.
    const zobrist_words parent_key = zobrist_key;
    hash_move(from, to, piece, captured);
    prefetch_node_slots(zobrist_key, opponent_of(side));
    zobrist_key = parent_key;
    if (push_move(from, to, piece, captured) == stack_full) {
        reply = {};
        return alpha;
    }
    node_side = opponent_of(side);
    int value = 0;
    try {
        value = -node_search(think, -beta, -alpha);
    } catch (...) {
        node_side = side;
        pop_move(from, to, piece, captured);
        refresh_cur_pointers();
        search_depth = depth;
        throw;
    }
    reply = cur_move;
    node_side = side;
    pop_move(from, to, piece, captured);
    refresh_cur_pointers();
    search_depth = depth;
    if (node_search_after_child_hook) node_search_after_child_hook(think);
    return value;
}

const char* node_exit_name(int kind) {
    return kind >= 0 && kind < node_exit_count ? exit_names[kind] : "";
}

int search_one_move(think_state_t& think, int alpha, int beta, int* value,
                    node_refutations& refutations, int tag) {
    const int side = node_side;
    const int from = cur_move.from;
    const int to = cur_move.to;
    const int p = cur_ply;
    if (!is_pass(from, to)) {
        if ((alpha >= -100 && !is_check_tag(move_into(p).tag) && hist_wasted_move(from, to)) ||
            hist_futile_drop_cycle(from, to))
            return search_one_rejected;
    }
    killer_clear(p + 1);
    move_pair reply;
    *value = search_child(think, side, from, to, tag, 1, 0, alpha, beta, refutations, reply);
    cur_move = reply;
    return *value >= beta ? search_one_cutoff : search_one_done;
}

int node_search(think_state_t& think, int alpha, int beta) {
    const int side = node_side;
    const int p = cur_ply;
    refresh_cur_pointers();
    if (p > think.node_search_stats.max_ply) think.node_search_stats.max_ply = p;

    // 1-6. The answers the tables and the record give without a search.
    const bool after_two_passes = p >= 3 && is_pass(move_into(p - 1)) && is_pass(move_into(p));
    if (const auto v = recorded_answer(think, side, alpha, beta, after_two_passes)) return *v;

    // 7. No room left on the stack, or two passes in a row: the static value.
    node_cache_t cache;
    if (p >= node_search_ply_limit)
        return exit_with(think, node_exit_ply_limit, static_value(think, side, cache, alpha, beta));
    if (after_two_passes)
        return exit_with(think, node_exit_two_passes,
                         static_value(think, side, cache, alpha, beta));

    // 8. The transposition table.
    node_tt_probe probe;
    if (const auto v = probe_tt(think, side, alpha, beta, probe)) return *v;

    // 9. Node state.
    update_second_pass_pawn_marker(think.final_second_pass != 0);
    search_depth = compute_search_depth(p);
    const int depth = search_depth;
    node_refutations refutations;
    const bool checked = is_check_tag(move_into(p).tag) || in_check(side);

    // 10. Past the full-width plies a quiet position is scored statically.
    leaf_probe_result leaf;
    if (!checked && depth >= search_width && !probe.have_hash_move)
        if (const auto v = quiet_leaf(think, side, alpha, beta, depth, probe, cache, leaf))
            return *v;

    // 11. The hash move first.
    node_best best{-score_inf, alpha, {}, 0};
    if (probe.have_hash_move) {
        const child_outcome r =
            search_hash_move(think, alpha, beta, depth, probe, refutations, best);
        if (r == child_outcome::time_out) return time_up_exit(think);
        if (r == child_outcome::cutoff) return store_result(think, side, alpha, beta, best);
    }

    // 12. Futility: far below alpha the selection runs its hopeless-node mode.
    count_hands();
    const int type = selection_type(think, side, alpha, checked, probe, cache);

    // 13-15. The candidates, the related-position moves, history pruning.
    if (const auto v =
            select_candidates(think, side, alpha, beta, depth, type, checked, probe, leaf, cache))
        return *v;

    // 16. The candidates in order.
    if (search_candidates(think, side, beta, depth, probe, refutations, best) ==
        child_outcome::time_out)
        return time_up_exit(think);

    // 17. The result into the tables.
    return store_result(think, side, alpha, beta, best);
}

}  // namespace quendo
