// The defender's nodes of the long mate search: the defences of a king in check with their
// proof-number costs, interpositions charged by the squares between king and checker, and
// the tests that skip interpositions the attacker simply takes (無駄合).
#include <cstdlib>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "tsume/check_line.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/pn_shared.h"
#include "tsume/quick_helpers.h"
#include "tsume/scratch_array.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

move2 current_move() {
    return {cur_move.from, cur_move.to};
}

bool solution_mode() {
    return tsume_mode == tsume_mode_kind::solution_wanted && kai_hash_on();
}

bool proven(int r) {
    return r > 0 && long_pn_out == 0;
}

// Plays (from, to) one ply deeper with its line entry, runs the node and comes back.
template <typename Node>
int play(int from, int to, int tag, Node node) {
    refresh_cur_pointers();
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                           static_cast<std::uint8_t>(piece), static_cast<std::uint8_t>(captured),
                           static_cast<std::uint8_t>(tag)};
    push_move(from, to, piece, captured);
    const int r = node();
    pop_move(from, to, piece, captured);
    return r;
}

// Moves answered by a capture on their square: the other promotion form of such a move (same
// origin and square) changes nothing and is not searched.
struct twin_memo {
    int count = 0;
    scratch_array<move2, 160> moves;
    void add(int from, int to) {
        if (count < 160) moves[count++] = {from, to};
    }
    bool has(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (moves[i].from == from && target_of(moves[i].to) == target_of(to) &&
                moves[i].to != to)
                return true;
        return false;
    }
};

// The defences met, for the solution table.
struct defence_list {
    int count = 0;
    scratch_array<move2, 200> moves;
    void add(int from, int to) {
        if (count < 200) moves[count++] = {from, to};
    }
    void store(int defender) const {
        for (int i = 0; i < count; ++i) kai_hash_add_move(defender, moves[i].from, moves[i].to);
    }
};

// A mate of the attacker's counts in an interposition test when it is no more than two plies
// longer than the longest the node has met (the interposition then only lengthens the line).
bool short_enough(int plies, int longest) {
    return plies <= longest + 2;
}

// Clears the path record of a defender's ply, so that no attacker's node compares with a
// record an interposition test left there.
void clear_path_record(int ply) {
    if (ply >= 0 && ply <= tsume_max_ply) path_records[ply] = {};
}

// The search's time limit, read inside the escape tests.
void long_check_clock() {
    if (tsume_deadline_passed() ||
        (long_time_limit > 0 && platform::monotonic_ms() - long_start_tick > long_time_limit))
        tsume_jump_to(-3);
}

// Plays the attacker's checks listed at cur_ply against the defender; true at the first that
// mates within the bound, with its move and distance from cur_ply. Twins are skipped as in
// the attacker's sweep.
bool a_check_mates(int D, int threshold, int longest, move2& mate, int& distance) {
    const movlist_t checks = cur_movlist();
    const int p = cur_ply;
    twin_memo twins;
    for (int i = 0; i < checks.count; ++i) {
        const movlist_entry e = checks.entry[i];
        if (twins.has(e.from, e.to)) continue;
        refresh_cur_pointers();
        const int moved = cur_board[e.from] & 15;
        const int dep = tsume_path_dep;
        bool mated = false;
        int r = 0;
        play(e.from, e.to, e.tag, [&] {
            if (longest < 0) {
                const escape_clock_scope clock(long_check_clock);
                mated = !can_escape_check(D);
                r = cur_ply;
            } else {
                r = long_and_node(1, D, threshold, longest + 2);
                mated = proven(r) && short_enough(r - p, longest);
            }
            return r;
        });
        if (mated) {
            mate = {e.from, e.to};
            distance = r - p;
            return true;
        }
        const bool lands = target_of(cur_move.to) == target_of(e.to) && cur_move.from;
        if (lands || (tsume_path_dep == dep && promotes(e.to) && !is_drop_from(e.from) &&
                      (moved == kind_pawn || moved == kind_bishop || moved == kind_rook)))
            twins.add(e.from, e.to);
    }
    return false;
}

// The table keys of a search without the piece taken off (tsume_long_lift_begin), for the
// life of the scope, whatever way it is left.
class lift_keys {
  public:
    explicit lift_keys(int piece_code) : code_(piece_code) { tsume_long_lift_begin(code_); }
    ~lift_keys() { tsume_long_lift_end(code_); }
    lift_keys(const lift_keys&) = delete;
    lift_keys& operator=(const lift_keys&) = delete;

  private:
    int code_;
};

struct and_node_state {
    int p, D, A, Di, K, threshold, ply_limit, futility;
    int dep_at_entry;
    int first_square = 0;

    // A failure: the node's pn, stored with its refutation (to the square next to the king
    // when there is none).
    void fail(int pn, move2 refutation) {
        if (!refutation.from && !refutation.to) refutation.to = first_square;
        tsume_long_store_defence(D, pn, refutation.from, refutation.to,
                                 tsume_path_dep != dep_at_entry ? 1 : 0);
        set_cur_move(refutation.from, refutation.to);
        long_pn_out = pn;
    }
};

// How many quick tests of a defence, and how many defender's nodes that hold a mate without
// its line, are open on the path being searched. A scope counts itself in while it lives,
// whatever way it is left.
int quick_tests_open = 0;
int unlined_mates_open = 0;

class open_scope {
  public:
    explicit open_scope(int* count) : count_(count) {
        if (count_) ++*count_;
    }
    ~open_scope() {
        if (count_) --*count_;
    }
    open_scope(const open_scope&) = delete;
    open_scope& operator=(const open_scope&) = delete;

  private:
    int* count_;
};

// Runs each defence of positive cost against a quick attacker's node (threshold 2): its cost
// becomes the pn found (0 with the mate ply when mated). Stops as soon as the costs reach
// `limit`, answering that sum (culprit: the defence that made it); after a full pass the
// defences are ordered by cost and the sum is answered.
int long_and_quick_test(int futility, int D, movlist_entry* defs, int n, int* costs, int* plies,
                        int limit, int ply_limit, int& culprit) {
    const int A = opponent_of(D);
    int old_rest = 0;
    for (int i = 0; i < n; ++i) old_rest += costs[i];
    int new_sum = 0;
    culprit = -1;
    for (int i = 0; i < n; ++i) {
        old_rest -= costs[i];
        if (costs[i] > 0) {
            const movlist_entry e = defs[i];
            const open_scope quick(&quick_tests_open);
            const int r =
                play(e.from, e.to, 0, [&] { return long_or_node(futility, A, 2, ply_limit - 2); });
            if (proven(r)) {
                costs[i] = 0;
                plies[i] = r;
                if (target_of(cur_move.to) == target_of(e.to)) {
                    for (int j = 0; j < n; ++j) {
                        if (j == i || defs[j].from != e.from ||
                            target_of(defs[j].to) != target_of(e.to) || defs[j].to == e.to)
                            continue;
                        (j < i ? new_sum : old_rest) -= costs[j];
                        costs[j] = 0;
                        plies[j] = -2;
                    }
                }
            } else {
                costs[i] = long_pn_out;
            }
        }
        new_sum += costs[i];
        if (costs[i] > 0 && new_sum + old_rest >= limit) {
            culprit = i;
            return new_sum + old_rest;
        }
    }
    long_and_sort(n, defs, costs, plies);
    return new_sum;
}

}  // namespace

void long_and_sort(int count, movlist_entry* moves, int* costs, int* plies) {
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (costs[j] > costs[i]) {
                std::swap(moves[i], moves[j]);
                std::swap(costs[i], costs[j]);
                std::swap(plies[i], plies[j]);
            }
}

int long_futile_drop(int S, int threshold, int longest) {
    const int A = long_attacker;
    const int D = long_defender;
    if (solution_mode() && kai_hash_has_drop_to(D, S)) return 1;
    const int p = cur_ply;
    struct record_guard {
        int ply;
        ~record_guard() { clear_path_record(ply); }
    } guard{p};
    // The attacker moves on as if a piece put on S had been taken at once.
    path_record_push(A, threshold);
    list_checks_onto(A, S);
    tsume_mode_off_guard mode_off;
    move2 mate;
    int distance = 0;
    return a_check_mates(D, threshold, longest, mate, distance) ? 0 : 1;
}

int long_futile_move(int S, int threshold, int longest) {
    const int A = long_attacker;
    const int D = long_defender;
    const move2 move = current_move();
    if (solution_mode() && kai_hash_has_move(D, move.from, move.to)) return 1;
    int answer = 1;
    move2 best{};
    play(move.from, move.to, 0, [&] {
        const int q = cur_ply;
        int decided = -1;
        if (solution_mode()) {
            if (const kai_node* n = kai_hash_lookup(A))
                if (target_of(n->to) == S && short_enough(n->value, longest)) {
                    best = {move_from_of_table(A, n->from), n->to};
                    decided = 0;
                }
        }
        if (decided < 0) {
            if (const tsume_long_hash_entry* e = tsume_long_probe(A)) {
                if (e->pn == 0 && target_of(e->to) == S && short_enough(e->distance, longest)) {
                    best = {move_from_of_table(A, e->from), e->to};
                    decided = 0;
                } else if (e->pn >= threshold) {
                    decided = 1;
                }
            }
        }
        if (decided < 0) {
            // Take the interposed piece off S, as if the attacker had captured it, and look
            // for a check onto S that mates as quickly.
            const lifted_piece lifted = lift_piece(S);
            path_record_push(A, threshold);
            move2 mate;
            int distance = 0;
            bool mates = false;
            {
                const lift_keys keys(lifted.code);
                tsume_mode_off_guard mode_off;
                list_checks_onto(A, S);
                mates = a_check_mates(D, threshold, longest, mate, distance);
                if (mates) tsume_long_store(A, 0, mate.from, mate.to, distance);
            }
            put_back_piece(lifted);
            clear_path_record(q);
            if (mates) best = mate;
            decided = mates ? 0 : 1;
        }
        answer = decided;
        return 0;
    });
    if (answer == 0) set_cur_move(best.from, best.to);
    return answer;
}

int long_and_node(int futility, int D, int threshold, int ply_limit) {
    const int p = cur_ply;
    const int A = opponent_of(D);
    and_node_state st{p, D, A, side_index(D), 0, threshold, ply_limit, futility, tsume_path_dep};
    // The interposition tests keep the caller's budget also where a mate is proved again
    // below: with a larger budget they would refute every check onto the square in full.
    const int test_threshold = threshold;
    clear_path_record(p);

    // In a search that writes lines, a mate proven with solution writes off is searched
    // again (its line is not in the solution table); the others are taken as they stand.
    const bool want = solution_mode() && futility == 0;
    const auto usable_mate = [want](const tsume_long_hash_entry& e) { return e.recorded || !want; };
    bool has_entry = false;
    bool unlined_mate = false;
    move2 remembered{};
    if (const tsume_long_hash_entry* e = tsume_long_probe_defence(D)) {
        has_entry = true;
        if (e->pn == 0) {
            if ((futility == 1 && !tsume_verify_state) || e->distance < ply_limit) {
                if (usable_mate(*e)) {
                    long_pn_out = 0;
                    return p + e->distance - 1;
                }
                unlined_mate = true;
            }
        } else if (e->pn >= threshold) {
            long_pn_out = e->pn;
            set_cur_move(e->from ? move_from_of_table(D, e->from) : 0, e->to);
            if (e->distance) ++tsume_path_dep;
            return 0;
        } else if (e->from) {
            remembered = {move_from_of_table(D, e->from), e->to};
        }
    }

    // A mate without its line is searched again, and proved at its first visit from the
    // search itself: it gets the budget its defences cost by the tables. Under a caller's
    // smaller threshold it would end at once on that cost and write a lower bound over the
    // mate, and every later visit would find the mate afresh, threshold by threshold. A quick
    // test of a defence only probes, and below another such node the outer one's search
    // holds: neither raises the budget. Raised there too, or to the whole budget, the
    // re-proofs committed the search to lines the sweeps had not chosen, and in a full table
    // the long problems that fill it were lost.
    const bool reprove = unlined_mate && quick_tests_open == 0 && unlined_mates_open == 0;
    const open_scope unlined(unlined_mate ? &unlined_mates_open : nullptr);

    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    st.K = K;
    bool double_check = false;
    const int C = checker_of_line(K, A, double_check);

    movlist_t& list = cur_movlist();
    king_moves_and_captures(K, D, C, double_check);
    const int n = list.count;
    scratch_array<movlist_entry, movlist_capacity> defs;
    for (int i = 0; i < n; ++i) defs[i] = list.entry[i];

    if (n == 0 && double_check) {
        tsume_long_store_defence(D, 0, 0, 0, 1, want);
        if (want) kai_hash_add_move(D, 0, 0);
        long_pn_out = 0;
        return p;
    }
    if (p >= tsume_max_ply - 2) {
        set_cur_move(0, 0);
        long_pn_out = long_pn_disproven;
        return 0;
    }

    // The cost of each defence: 1 without a table entry for this node; with one, what the
    // tables say of the attacker's position after it.
    int costs[movlist_capacity];
    int plies[movlist_capacity];
    twin_memo twins;
    const int last_to = p > 0 ? target_of(tsume_line[p - 1].to) : 0;
    int refutation = n > 0 ? 0 : -1;
    for (int i = 0; i < n; ++i) {
        costs[i] = 1;
        plies[i] = 0;
        if (!has_entry) continue;
        const movlist_entry e = defs[i];
        if (twins.has(e.from, e.to)) {
            costs[i] = 0;
            plies[i] = -2;
            continue;
        }
        refresh_cur_pointers();
        const int piece = cur_board[e.from];
        const int captured = cur_board[target_of(e.to)];
        hash_move(e.from, e.to, piece, captured);
        bool done = false;
        if (solution_mode()) {
            if (const kai_node* k = kai_hash_lookup(A))
                if (!(tsume_verify_state && k->value > ply_limit)) {
                    costs[i] = 0;
                    plies[i] = p + 1 + k->value;
                    if (target_of(k->to) == target_of(e.to)) twins.add(e.from, e.to);
                    done = true;
                }
        }
        if (!done) {
            if (const tsume_long_hash_entry* h = tsume_long_probe(A)) {
                if (h->pn > 0) {
                    costs[i] = h->pn;
                } else if (!(tsume_verify_state && h->distance > ply_limit) && usable_mate(*h)) {
                    costs[i] = 0;
                    plies[i] = p + 1 + h->distance;
                }
            }
        }
        hash_move(e.from, e.to, piece, captured);
    }
    if (has_entry) {
        refutation = -1;
        for (int i = 0; i < n; ++i) {
            if (costs[i] == 0) continue;
            if (refutation < 0) {
                refutation = i;
            } else if (target_of(defs[i].to) == last_to) {
                refutation = i;
                break;
            }
        }
    }
    const auto defence_at = [&](int i) {
        return i >= 0 ? move2{defs[i].from, defs[i].to} : move2{};
    };

    int squares[8];
    const int l = double_check || !C ? 0 : interposition_squares(K, C, squares);
    st.first_square = l > 0 ? squares[0] : 0;
    const int in_hand = hand_total(st.Di);
    const int m = l < in_hand + 1 ? l : in_hand + 1;
    int sum = 0;
    for (int i = 0; i < n; ++i) sum += costs[i];
    if (reprove && m + sum >= threshold) {
        threshold = m + sum + 1;
        st.threshold = threshold;
    }
    if (m + sum >= threshold) {
        st.fail(m + sum, defence_at(refutation));
        return 0;
    }

    if (n > 1) {
        int culprit = -1;
        sum = long_and_quick_test(futility, D, defs.data(), n, costs, plies, threshold - m,
                                  ply_limit, culprit);
        if (m + sum >= threshold) {
            st.fail(m + sum, defence_at(culprit >= 0 ? culprit : 0));
            return 0;
        }
    }

    // A pawn put next to the king is the cheapest interposition: when even it holds the
    // attacker up beyond the threshold, the node fails without looking further.
    if (l > 0 && hand_count(st.Di, kind_pawn)) {
        const int s0 = squares[0];
        const int slot = hand_slot(st.Di, kind_pawn);
        refresh_cur_pointers();
        build_pin_lists();
        sq_list guards;
        if (can_place_piece(kind_pawn, s0, D) && !is_pawn_drop_mate(slot, s0) &&
            attackers_of(s0, A, 2, guards) <= 1) {
            const int r =
                play(slot, s0, 0, [&] { return long_or_node(futility, A, 2, ply_limit - 2); });
            if (!proven(r) && long_pn_out + m + sum >= threshold) {
                const int pn = long_pn_out + m + sum;
                st.fail(pn, {});
                set_cur_move(slot, s0);
                return 0;
            }
        }
    }

    if (p + 1 <= tsume_max_ply) tsume_hint[p + 1].from = 0;
    defence_list listed;
    int largest = p;
    int longest = -1;
    const auto mated_at = [&](int r) {
        if (r > largest) largest = r;
        if (r - p - 1 > longest) longest = r - p - 1;
    };
    for (int i = 0; i < n; ++i) {
        const movlist_entry e = defs[i];
        if (twins.has(e.from, e.to)) continue;
        if (costs[i] == 0) {
            if (plies[i] == -2) continue;
            mated_at(plies[i]);
            if (want) listed.add(e.from, e.to);
            continue;
        }
        if (want) listed.add(e.from, e.to);
        sum = 0;
        for (int j = 0; j < n; ++j) sum += costs[j];
        const int child_threshold = costs[i] + threshold - sum;
        const int r = play(e.from, e.to, 0, [&] {
            return long_or_node(futility, A, child_threshold, ply_limit - 2);
        });
        if (!proven(r)) {
            costs[i] = long_pn_out;
            sum = 0;
            for (int j = 0; j < n; ++j) sum += costs[j];
            st.fail(sum, {e.from, e.to});
            return r;
        }
        costs[i] = 0;
        plies[i] = r;
        mated_at(r);
        if (target_of(cur_move.to) == target_of(e.to)) twins.add(e.from, e.to);
    }

    if (!double_check) {
        const int Ai = side_index(A);
        bool previous_offered_board = true;
        for (int si = 0; si < l; ++si) {
            const int S = squares[si];
            refresh_cur_pointers();
            if (cur_board[S] != empty_code) break;
            int allowance = 2 * (l - si) - (previous_offered_board ? 0 : 1);
            if (allowance > threshold - 1) allowance = threshold - 1;
            // Drops.
            const bool remembered_here =
                target_of(remembered.to) == S &&
                (is_drop_from(remembered.from) || (remembered.from >= 1 && remembered.from <= 7));
            bool drops_go = hand_total(st.Di) > 0 &&
                            (remembered_here || long_futile_drop(S, test_threshold, longest) != 0);
            bool pawn_flag = false, lance_flag = false;
            for (int kind = 1; kind <= 7 && drops_go; ++kind) {
                refresh_cur_pointers();
                if (!hand_count(st.Di, kind)) continue;
                if (pawn_flag && kind != kind_knight && kind != kind_bishop) continue;
                if (lance_flag && kind == kind_rook) continue;
                if (!can_place_piece(kind, S, D)) continue;
                const int slot = hand_slot(st.Di, kind);
                if (kind == kind_pawn) {
                    build_pin_lists();
                    if (is_pawn_drop_mate(slot, S)) continue;
                }
                if (want) listed.add(slot, S);
                const int r = play(slot, S, 0, [&] {
                    return long_or_node(futility, A, threshold - allowance, ply_limit - 2);
                });
                if (!proven(r)) {
                    st.fail(allowance + long_pn_out, {slot, S});
                    return 0;
                }
                mated_at(r);
                const move2 reply = current_move();
                const int length = r - p;
                bool stop = false;
                if (length <= 2 && !long_own_king &&
                    (is_drop_from(reply.from) || reply.from != last_to)) {
                    stop = true;
                } else if (target_of(reply.to) == S) {
                    if (length <= 2 ||
                        (length <= 4 && (kind == kind_pawn || hand_count(Ai, kind) > 0)))
                        stop = true;
                    else if (engine_thinking && kind == kind_pawn)
                        pawn_flag = true;
                    else if (engine_thinking && kind == kind_lance)
                        lance_flag = true;
                }
                if (stop)
                    drops_go = false;
                else if (p + 1 <= tsume_max_ply)
                    tsume_hint[p + 1] = {static_cast<std::uint8_t>(reply.from),
                                         static_cast<std::uint8_t>(reply.to)};
            }
            // Board moves onto S.
            const int G = movlist_add_takers_of(S, D, K);
            const movlist_t takers = cur_movlist();
            previous_offered_board = takers.count > 0;
            int search_allowance = G + 1 < threshold - 1 ? G + 1 : threshold - 1;
            int test_allowance = (si == 0 || G > 1) ? G + 1 : G;
            if (test_allowance > test_threshold - 1) test_allowance = test_threshold - 1;
            move2 previous{};
            bool previous_searched = true;
            for (int i = 0; i < takers.count; ++i) {
                const movlist_entry e = takers.entry[i];
                const bool same_as_previous = i > 0 && previous.from == e.from;
                if (same_as_previous && !previous_searched) continue;
                previous = {e.from, e.to};
                previous_searched = false;
                if (twins.has(e.from, e.to)) continue;
                const bool is_remembered = remembered.from == e.from && remembered.to == e.to;
                if (!is_remembered) {
                    set_cur_move(e.from, e.to);
                    if (long_futile_move(S, test_threshold - test_allowance, longest) == 0)
                        continue;
                }
                previous_searched = true;
                if (want) listed.add(e.from, e.to);
                const int r = play(e.from, e.to, 0, [&] {
                    return long_or_node(futility, A, threshold - search_allowance, ply_limit - 2);
                });
                if (!proven(r)) {
                    st.fail(search_allowance + long_pn_out, {e.from, e.to});
                    return 0;
                }
                mated_at(r);
                if (target_of(cur_move.to) == S) twins.add(e.from, e.to);
            }
        }
    }

    if (want) {
        if (largest == p)
            kai_hash_add_move(D, 0, 0);
        else
            listed.store(D);
    }
    tsume_long_store_defence(D, 0, 0, 0, largest - p + 1, want);
    long_pn_out = 0;
    return largest;
}

}  // namespace quendo
