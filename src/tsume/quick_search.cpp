/*
 * Proves a mate along one suggested check per position: the attacker's node asks the probe chosen
 * by the mode for a single move, and the defender's node then looks for a defence that holds. The
 * two nodes call each other, with the depth falling by two per pair of plies, and return a mate as
 * an absolute ply, so its length is the result minus the node's own ply. Moves travel between them
 * in tsume_line and cur_move, and proven mates go into the mate hash. Aborts and timeouts leave by
 * a jump that tsume_quick_search catches, so the search has to be entered there.
 */
#include "tsume/quick_search.h"
#include "tsume/check_line.h"

#include <cstdlib>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/related_probe.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/path_keys.h"
#include "tsume/quick_helpers.h"
#include "tsume/scratch_array.h"
#include "tsume/short_search.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

// The running quick search: its mode, the solution wish taken at its start, and its clock.
int quick_mode = 0;
tsume_mode_kind quick_want = tsume_mode_kind::off;
long long quick_limit = 0;
long long quick_start = 0;

using probe_fn = int (*)(int, move_pair&);

// A mode outside the list gives null, which the attacker's node treats as having no check to try.
probe_fn probe_of_mode(int mode) {
    switch (mode) {
        case quick_skip1:
            return related_mate_probe_skip1;
        case quick_skip3:
            return related_mate_probe_skip3;
        case quick_skip2:
            return related_mate_probe_skip2;
        case quick_skip_reply:
            return related_mate_probe_skip_reply;
        case quick_skip4:
            return related_mate_probe_skip4;
        case quick_skip6:
            return related_mate_probe_skip6;
        case quick_skip_defence:
            return related_mate_probe_skip_defence;
        default:
            return nullptr;
    }
}

void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// Plays the line entry of cur_ply one ply deeper, runs the node and comes back.
template <typename Node>
int try_line_move(Node node) {
    // Copied before the push: cur_ply changes with it, and the pop needs exactly the values that
    // were played.
    const tsume_line_entry e = tsume_line[cur_ply];
    push_move(e.from, e.to, e.piece, e.captured);
    const int r = node();
    pop_move(e.from, e.to, e.piece, e.captured);
    return r;
}

// A missing entry, a stored failure and an entry without a move all count as no. A stored move
// still has to pass check_move in the position as it stands.
bool attacker_can_make(int attacker, const mate_hash_entry* e) {
    if (!e || e->result <= 0 || !e->from) return false;
    return check_move(move_from_of_table(attacker, e->from), e->to, attacker) == move_legal;
}

// What a defender's node has learnt: the longest defence so far and, with a solution
// wanted, the defences that lose in that many plies.
struct defence_state {
    int p = 0;
    int best = 0;
    // The longest mate the attacker needed after a defence, counted from its node one ply deeper:
    // at p 5 a result of 7 gives 7 - 5 - 1 = 1. With the starting -1 the interposition tests look
    // for a mate within bound + 2 = 1 ply.
    int bound = -1;
    bool want = false;
    int recorded = 0;
    scratch_array<move2, 160> record;

    void lost(int r, int from, int to) {
        if (r > best) best = r;
        if (r - p - 1 > bound) {
            bound = r - p - 1;
            if (want) recorded = 0;
        }
        if (want && recorded < 160) record[recorded++] = {from, to};
    }
    void store(int defender) const {
        for (int i = 0; i < recorded; ++i)
            kai_hash_add_move(defender, record[i].from, record[i].to);
    }
};

// The move 0, 0 records that the defender has no defence here. The mate ends at this very ply, so
// cur_ply is the result.
int mated_here(int defender) {
    if (quick_want == tsume_mode_kind::solution_wanted) kai_hash_add_move(defender, 0, 0);
    return cur_ply;
}

int poll_and_clock(int depth) {
    // Polls only where bit 1 of the ply is clear (0, 1, 4, 5, 8, 9 and so on), which is every
    // second attacker's node down a line, and skips the numerous depth 1 nodes.
    if (!(cur_ply & 2) && depth != 1 && tsume_poll_abort()) tsume_jump_to(-1);
    return 0;
}

}  // namespace

// A positive result leaves the mating move in cur_move. The depth is handed on unchanged, because
// the defender's node takes off the two plies; below depth 1 the answer is 0, not settled.
int quick_attack_node(int A, int depth, int) {
    poll_and_clock(depth);
    if (cur_ply >= max_ply || depth < 1) return 0;
    const int p = cur_ply;

    if (mate_hash_on()) {
        if (const mate_hash_entry* e = mate_hash_probe(A, depth)) {
            if (e->result < 0) return e->result == mate_no_check ? -1 : 0;
            const int w = e->result;
            // With a solution wanted, a stored mate longer than depth - 2 is searched again, so
            // that its moves reach the solution table. At depth 5 a stored 5 is replayed while a
            // stored 3 is taken as it is; a mate in one is accepted at any depth.
            if (!(quick_want == tsume_mode_kind::solution_wanted && w > depth - 2 && w != 1)) {
                set_cur_move(move_from_of_table(A, e->from), e->to);
                return p + w;
            }
        }
        if (mate_result_store_on) {
            if (const mate_result_entry* e = mate_result_probe(A)) {
                set_cur_move(move_from_of_table(A, e->from), e->to);
                return p + e->result;
            }
        }
        if (normal_play && quick_limit > 0 && platform::monotonic_ms() - quick_start > quick_limit)
            tsume_jump_to(-3);
        // Asked before this node's own key is put on the path. A repetition gives 0 and is not
        // stored, since it depends on the way here and not on the position alone.
        if (path_is_repetition(A)) return 0;
        path_push_key(A);
    }

    if (tsume_cannot_mate(A)) {
        mate_hash_store(A, mate_no_check, 0, 0);
        if (p == tsume_root_ply) cur_movlist().count = 0;
        return -1;
    }

    const probe_fn probe = probe_of_mode(quick_mode);
    move_pair m;
    // Copied into m because the search below overwrites cur_move; m is what gets played, stored
    // and restored.
    if (!probe || !probe(A, m)) return -1;
    movlist_t& list = cur_movlist();
    list.count = 1;
    list.entry[0] = movlist_entry{m.from, m.to, 255, 3, 0, 0};
    if (!attacker_can_make(A, mate_hash_probe_exact(A)) && !normal_play &&
        tsume_mode == tsume_mode_kind::off && depth >= 3)
        hint_skip_pair(A);

    write_line(m.from, m.to, 3);
    if (p == tsume_root_ply && !normal_play) show_mate_search_progress(0, depth, m.from, m.to, 1);
    const int D = opponent_of(A);
    const int r = try_line_move([&] { return quick_defence_node(D, depth, 0, 0); });
    if (r > 0) {
        // Deeper nodes have left their own moves in cur_move, and the caller reads the mating move
        // from it, as in the test for a recapture on the defence's square.
        set_cur_move(m.from, m.to);
        if (quick_want == tsume_mode_kind::solution_wanted)
            kai_hash_add_mate(A, m.from, m.to, r - p);
        mate_hash_store(A, r - p, m.from, m.to);
        if (mate_result_store_on) mate_result_store(A, r - p, m.from, m.to);
        return r;
    }
    // Only the one suggested check has failed, which says nothing about the others, so no failure
    // is stored for the position.
    return r < 0 ? -1 : 0;
}

// The first defence that does not lose ends the node with its result and stays in cur_move as the
// refutation. King moves and captures come first, then the hinted drop, then each interposition
// square with drops before board moves. If all of them lose or are judged futile, the latest mate
// ply is returned.
int quick_defence_node(int D, int depth, int, int) {
    const int p = cur_ply;
    const int A = opponent_of(D);
    if (p >= ply_count) {
        cur_move.to = 0;
        return 0;
    }
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    // A move that gives no check leaves the defender free: nothing is mated here.
    if (!is_board_square(K) || !is_attacked(K, A)) return 0;
    if (depth == 1) {
        const escape_clock_scope clock([] {
            if (normal_play && quick_limit > 0 &&
                platform::monotonic_ms() - quick_start > quick_limit)
                tsume_jump_to(-3);
        });
        // At the last ply it is enough to know whether an escape exists, so no defence is played
        // out.
        return can_escape_check(D) ? 0 : mated_here(D);
    }
    if (p >= max_ply) {
        cur_move.to = 0;
        return 0;
    }

    sq_list checkers;
    attackers_of(K, A, 2, checkers);
    if (checkers.count == 0) return 0;
    const int C = checkers.square[0];
    const bool double_check = checkers.count > 1;

    movlist_t& list = cur_movlist();
    king_moves_and_captures(K, D, C, double_check);

    defence_state st;
    st.p = p;
    st.best = p;
    st.want = quick_want == tsume_mode_kind::solution_wanted;
    // Mate already, as no interposition can stop two checkers. With a single checker an empty list
    // proves nothing yet, and the node goes on to the interpositions.
    if (list.count == 0 && double_check) {
        mated_here(D);
        mate_hash_store_defence(D, 1, 0, 0, 0);
        return p;
    }

    capture_memo twins;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (twins.has(e.from, e.to)) {
            if (st.want) list.entry[i].priority = 0;
            continue;
        }
        write_line(e.from, e.to, 0);
        const int r = try_line_move([&] { return quick_attack_node(A, depth - 2, 0); });
        if (r <= 0) {
            set_cur_move(e.from, e.to);
            return r;
        }
        st.lost(r, e.from, e.to);
        // cur_move holds the attacker's mating reply here. When it lands on the defence's own
        // square, the move is noted so that a matching later entry can be skipped.
        if (target_of(cur_move.to) == target_of(e.to)) twins.add(e.from, e.to);
    }

    if (double_check) {
        if (st.want) kai_hash_add_list(D);
        // The stored length counts from the attacker's node one ply above: p 5 and best 7 store 3,
        // the same length that node finds as 7 - 4.
        mate_hash_store_defence(D, st.best - p + 1, 0, 0, 0);
        return st.best;
    }

    // Interpositions against a single check from a distance.
    if (p >= max_ply - 1) {
        cur_move.to = 0;
        return 0;
    }
    int squares[8];
    const int nsq = interposition_squares(K, C, squares);
    const int Di = side_index(D);
    if (nsq > 0 && hand_total(Di) > 0 && quick_hint_drop_defence(D, depth, C, squares, nsq)) {
        const move_pair h = cur_move;
        const int r =
            quick_try_hint_drop(h.from, h.to, D, st.bound, depth, A, 0, quick_attack_node);
        // A result of 1 only means that nothing was learnt from the hint; it is no mate ply and
        // must not reach st.lost.
        if (r <= 0) return r;
    }

    quick_hand_counts hand;
    quick_hand_tally(D, hand);
    const bool attacker_kingless = !is_board_square(tsume_own_king);
    for (int si = 0; si < nsq; ++si) {
        const int S = squares[si];
        refresh_cur_pointers();
        if (cur_board[S] != empty_code) break;
        // Drops onto S.
        if (hand.total > 0 && quick_drops_may_help(S, D, A, st.bound)) {
            bool pawn_taken = false, lance_taken = false;
            for (int kind = 1; kind <= 7; ++kind) {
                refresh_cur_pointers();
                if (!hand_count(Di, kind)) continue;
                // The attacker took the pawn and mated with a pawn gained in hand. A lance,
                // silver, gold or rook attacks the square in front as well and can replace it, but
                // a knight or bishop cannot. In the same way a rook replaces a lance in the next
                // test.
                if (pawn_taken && kind != kind_knight && kind != kind_bishop) continue;
                if (lance_taken && kind == kind_rook) continue;
                if (!can_place_piece(kind, S, D)) continue;
                const int slot = hand_slot(Di, kind);
                if (kind == kind_pawn) {
                    build_pin_lists();
                    // Mating by a pawn drop is illegal in shogi, so such a drop is no defence.
                    if (is_pawn_drop_mate(slot, S)) continue;
                }
                tsume_line[p] = {static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(S),
                                 static_cast<std::uint8_t>(D | kind), 0, 0};
                const int r = try_line_move([&] { return quick_attack_node(A, depth - 2, 0); });
                if (r <= 0) {
                    set_cur_move(slot, S);
                    return r;
                }
                const move2 reply{cur_move.from, cur_move.to};
                st.lost(r, slot, S);
                if (target_of(reply.to) == S) {
                    if (kind == kind_pawn) pawn_taken = true;
                    if (kind == kind_lance) lance_taken = true;
                }
                // Against a kingless attacker, a drop mated at once (or in the last pair of
                // plies) by a move that leaves the checker alone is as good as any other
                // kind: they all lose the same way.
                if ((depth == 3 || r - p - 1 == 1) && attacker_kingless && reply.from != C) break;
            }
        }
        // Board moves onto S.
        if (movlist_add_takers_of(S, D, K) == 0) continue;
        // A copy, so both passes below walk the same moves whatever happens to the live list.
        const movlist_t takers = cur_movlist();
        bool useful = false;
        int previous_from = -1;
        for (int i = 0; i < takers.count && !useful; ++i) {
            const movlist_entry e = takers.entry[i];
            // Entries with the same origin in a row are promotion forms of one move, and the first
            // stands for them in this test. A single useful move is enough to have all of them
            // searched, both forms included.
            if (e.from == previous_from) continue;
            previous_from = e.from;
            set_cur_move(e.from, e.to);
            useful = quick_interpose_may_help(S, D, A, st.bound) != 0;
        }
        if (!useful) continue;
        for (int i = 0; i < takers.count; ++i) {
            const movlist_entry e = takers.entry[i];
            write_line(e.from, e.to, 0);
            const int r = try_line_move([&] { return quick_attack_node(A, depth - 2, 0); });
            if (r <= 0) {
                set_cur_move(e.from, e.to);
                return r;
            }
            st.lost(r, e.from, e.to);
        }
    }

    mate_hash_store_defence(D, st.best - p + 1, 0, 0, 0);
    if (st.want) {
        // No defence was played out, either because none existed or because the rest were futile,
        // so the position is recorded as mate on the spot.
        if (st.best == p)
            kai_hash_add_move(D, 0, 0);
        else
            st.store(D);
    }
    return st.best;
}

int tsume_quick_search(int A, int mode, int depth, int T) {
    const int start = cur_ply;
    tsume_root_ply = start;
    quick_mode = mode;
    int r = 0;
    try {
        quick_start = platform::monotonic_ms();
        // The limit applies in normal play only; 0 switches off the clock tests in both nodes.
        quick_limit = normal_play ? T : 0;
        tsume_path_dep = 0;
        refresh_cur_pointers();
        int own_king = cur_piece_list[king_slot(A)];
        if (!is_board_square(own_king)) own_king = 0;
        tsume_set_sides_timed(own_king, side_index(A), T, quick_start);
        quick_want = tsume_mode;
        tsume_want_solution = tsume_mode;
        count_hands();
        related_probe_set_root();
        const int found = quick_attack_node(A, depth, 0);
        // Both 0 and -1 from the node become 0 here, which keeps -1 free for a user's abort. From
        // ply 2 a mate ending at ply 7 gives 5.
        r = found < 1 ? 0 : found - start;
        if (r > 0 && quick_want == tsume_mode_kind::solution_wanted) {
            const move_pair first = cur_move;
            int length = r;
            const int s = tsume_shorten(A, length, first.from, first.to, depth);
            if (s > 0) r = s;
            // Shortening may have searched and changed cur_move, while the caller expects the
            // first move of the mate there.
            cur_move = first;
        }
    } catch (const tsume_jump& jump) {
        // The jump skipped the pops of every open ply, so the key and the hand tallies still
        // belong to a deeper position and are computed afresh from the starting ply. Jump code -3,
        // the time limit, ends as 0 like any unsolved search.
        cur_ply = start;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
        r = jump.code == -1 ? -1 : 0;
    }
    cur_ply = start;
    refresh_cur_pointers();
    return r;
}

}  // namespace quendo
