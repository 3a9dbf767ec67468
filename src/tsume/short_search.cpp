/*
 * Searches for a mate by alternating attacker's nodes, where one mating check is enough, with
 * defender's nodes, where every defence tried must lose. tsume_short_search repeats the search at
 * odd depths 1, 3, 5 and so on; an attacker's node hands its depth on unchanged and a defender's
 * node passes it down less two. A positive result is the absolute ply at which the mate ends, so
 * each user subtracts its own ply to get a length. cur_move carries the second half of an answer,
 * the mating move or the defence that holds, and must be read before the next search overwrites
 * it. write_line has to come before try_move, which takes the piece and capture from the line
 * entry. Running out of time leaves the recursion by an exception, and tsume_short_search then
 * restores the ply.
 */
#include "tsume/short_search.h"
#include "tsume/check_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "movegen/evasions.h"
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
#include "tsume/check_order.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"
#include "tsume/interpose_defences.h"
#include "tsume/order_search.h"
#include "tsume/path_keys.h"
#include "tsume/quick_helpers.h"
#include "tsume/scratch_array.h"
#include "tsume/shorten.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_exclude.h"
#include "tsume/tsume_progress.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {

namespace {

// Compares destinations through target_of, so the promoting and the plain form of a move count as
// the same.
bool same_move_square(const move2& a, int from, int to) {
    return a.from == from && target_of(a.to) == target_of(to);
}

move2 current_move() {
    return {cur_move.from, cur_move.to};
}

void set_cur_move(int from, int to) {
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
}

// Makes the move of the line entry at cur_ply on the next ply, runs the node and comes back.
template <typename Node>
int try_move(int from, int to, Node node) {
    // The entry is copied because pop_move needs the same piece and capture after the node has
    // run. If the node throws, pop_move is not reached; the catch in tsume_short_search deals with
    // the position instead.
    const tsume_line_entry e = tsume_line[cur_ply];
    push_move(from, to, e.piece, e.captured);
    const int r = node();
    pop_move(from, to, e.piece, e.captured);
    return r;
}

// Failures of the attacker's nodes inside one verification re-solve (tsume_verify_short).
// The verification keeps failures out of the mate hash, so every deeper iteration and every
// transposition searched the same refutations again: at the root of a 15-ply line that was
// most of the extraction. A failure is kept only when its search saw neither the path (a
// repetition, a path-dependent table entry, the ply limit) nor the root, and it is given back
// only to the same position, both hands, depth, mode and hint of the ply, with the escape
// the search left in cur_move. Entries live for one re-solve (a generation stamp).
struct verify_failure {
    std::uint32_t stored = 0;
    std::uint32_t index = 0;
    hand_word attacker_hand = 0;
    hand_word defender_hand = 0;
    std::uint32_t generation = 0;
    std::uint16_t hint = 0;
    std::uint8_t depth = 0;
    std::uint8_t mode_side = 0;
    std::int8_t result = 0;
    std::uint8_t escape_from = 0;
    std::uint8_t escape_to = 0;
};

constexpr std::uint32_t verify_failure_slots = 1u << 18;
// Zeroed memory from the system, which faults in only the pages a solve's verifications
// touch: a small problem reads a few slots of the 7 MB (generation 0 is no entry).
struct free_deleter {
    void operator()(verify_failure* p) const { std::free(p); }
};
std::unique_ptr<verify_failure[], free_deleter> verify_failures;
// Stamp of the current re-solve. Raising it makes older entries stop matching without touching the
// table.
std::uint32_t verify_failure_generation = 0;
bool verify_failures_on = false;
// Raised whenever a node's answer depends on the path to it; a failure whose search left it
// unchanged (and tsume_path_dep too) is a property of the position alone.
std::uint32_t verify_path_reads = 0;

struct verify_failure_probe {
    table_key key;
    hand_word attacker_hand;
    hand_word defender_hand;
    std::uint16_t hint;
    std::uint8_t depth;
    std::uint8_t mode_side;

    verify_failure& slot() const {
        // The attacker's hand and the depth are mixed into the index, so one board searched with
        // other hands or depths tends to spread over the table. There is one slot per index and no
        // chain: a later store overwrites what was there.
        return verify_failures[(key.index ^ attacker_hand * 0x9e3779b1u ^ depth * 0x85ebca6bu) &
                               (verify_failure_slots - 1)];
    }
    bool matches(const verify_failure& e) const {
        // The defender's hand, the hint and the mode are not mixed into the index, so entries
        // differing in them can meet in one slot and have to be told apart here.
        return e.generation == verify_failure_generation && e.stored == key.stored &&
               e.index == key.index && e.attacker_hand == attacker_hand &&
               e.defender_hand == defender_hand && e.hint == hint && e.depth == depth &&
               e.mode_side == mode_side;
    }
};

// Reads the hint at cur_ply, so it must be called at the node itself. The mode and side share a
// byte: mode 2 with side 1 gives 2 << 1 | 1 = 5.
verify_failure_probe verify_failure_key(int A, int d, int m) {
    const tsume_hint_move h = tsume_hint[cur_ply];
    return {tsume_current_key(),           tsume_hand_of(A),
            tsume_hand_of(opponent_of(A)), static_cast<std::uint16_t>(h.from << 8 | h.to),
            static_cast<std::uint8_t>(d),  static_cast<std::uint8_t>(m << 1 | side_index(A))};
}

}  // namespace

bool verify_failures_enabled = true;

verify_failure_scope::verify_failure_scope() : was_on_(verify_failures_on) {
    if (!verify_failures)
        verify_failures.reset(static_cast<verify_failure*>(
            std::calloc(verify_failure_slots, sizeof(verify_failure))));
    // When the 32-bit stamp wraps to 0 the table is wiped and counting restarts at 1; otherwise
    // empty slots, stamped 0, and very old entries could match again.
    if (++verify_failure_generation == 0) {
        if (verify_failures)
            std::fill_n(verify_failures.get(), verify_failure_slots, verify_failure{});
        verify_failure_generation = 1;
    }
    // Without its memory the scope keeps nothing: every verification searches in full.
    verify_failures_on = verify_failures_enabled && verify_failures != nullptr;
}

verify_failure_scope::~verify_failure_scope() {
    // The switch goes back to its earlier state but the generation does not, so after a nested
    // scope the outer one no longer finds the entries it stored before.
    verify_failures_on = was_on_;
}

namespace {

// Mode 2 is kept all the way down. Any other mode becomes 0 below the first defender's node, so
// mode 1 affects just the top attacker's node and its replies.
int mode_below(int m) {
    return m == 2 ? 2 : 0;
}

// For a drop, from is a hand slot of cur_board holding the piece, and its low three bits give the
// kind.
bool is_pawn_drop(int from) {
    return is_drop_from(from) && (cur_board[from] & 7) == kind_pawn;
}

// The recorded defences of an AND node, kept beside the candidate list, which the
// interposition steps overwrite.
struct defence_record {
    int count = 0;
    scratch_array<move2, 160> moves;
    // Called when a longer defence turns up: the shorter ones recorded so far no longer belong to
    // the main line.
    void restart(int from, int to) {
        count = 0;
        add(from, to);
    }
    void add(int from, int to) {
        // Beyond 160 defences the rest are left out of the record; the search result does not
        // depend on it.
        if (count < 160) moves[count++] = {from, to};
    }
    void store(int defender) const {
        for (int i = 0; i < count; ++i) kai_hash_add_move(defender, moves[i].from, moves[i].to);
    }
};

// The moves answered by a capture on their destination; their twins are not searched.
struct move_memo {
    int count = 0;
    scratch_array<move2, 128> moves;
    void add(int from, int to) {
        // A full memo just stops remembering, which costs repeated searches but changes no answer.
        if (count < 128) moves[count++] = {from, to};
    }
    bool has(int from, int to) const {
        for (int i = 0; i < count; ++i)
            if (same_move_square(moves[i], from, to)) return true;
        return false;
    }
};

// One clock read for the search's own limit, the solve's deadline and the verification's.
void check_clocks() {
    const bool verifying = tsume_verify_state == 2;
    // Returns before the clock is read when no limit is active. A limit of 0 or less means none,
    // and the verification's own limit counts in state 2 alone.
    if (tsume_time_limit <= 0 && tsume_solve_deadline <= 0 && !verifying) return;
    const std::int64_t now = platform::monotonic_ms();
    if ((tsume_time_limit > 0 && now - tsume_start_tick > tsume_time_limit) ||
        (tsume_solve_deadline > 0 && now > tsume_solve_deadline))
        tsume_jump_to(-3);
    if (verifying && now - tsume_verify_start_tick > tsume_verify_limit)
        throw tsume_verify_jump{-6};
}

// In the game search a refuted pawn drop bars later drops onto its square but knight and
// bishop drops, and a refuted lance drop bars rook drops.
struct drop_bars {
    // Both squares are 0 until a drop of that kind has been captured on its square, which is what
    // tsume_or_node takes as refuted here.
    int pawn_square = 0;
    int lance_square = 0;
    bool skips(int from, int to) const {
        if (!is_drop_from(from) || !normal_play) return false;
        const int kind = cur_board[from] & 7;
        const int t = target_of(to);
        if (t == pawn_square && kind != kind_knight && kind != kind_bishop) return true;
        return t == lance_square && kind == kind_rook;
    }
};

}  // namespace

namespace {
// The ply whose list the running search made at its root (-1: none yet).
int root_list_ply = -1;
}  // namespace

// Called at the start of a search, so that the root generates its own checks rather than trusting
// a list an earlier search left at the same ply.
void tsume_forget_root_list() {
    root_list_ply = -1;
}

void tsume_set_sides(int own_king, int attacker_index) {
    tsume_own_king = own_king;
    tsume_attacker = attacker_index;
    tsume_defender = 1 - attacker_index;
    tsume_time_limit = 0;
}

void tsume_set_sides_timed(int own_king, int attacker_index, long long limit_ms,
                           long long start_tick) {
    // Must come before the limit is set, because tsume_set_sides resets tsume_time_limit to 0.
    tsume_set_sides(own_king, attacker_index);
    tsume_time_limit = limit_ms;
    tsume_start_tick = start_tick;
}

void tsume_start_clock() {
    tsume_start_tick = platform::monotonic_ms();
}

void tsume_hint_first() {
    const tsume_hint_move h = tsume_hint[cur_ply];
    if (!h.from) return;
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == h.from && list.entry[i].to == h.to) {
            // The match above includes the promotion flag, so a hint to promote does not raise the
            // plain move. A hint missing from the list changes nothing.
            list.entry[i].priority = 255;
            movlist_sort();
            return;
        }
}

// Sets the final order of the list: a known mate first if one is given, otherwise possibly
// hint_skip_pair, and then the ply's hint. It also clears the next ply's hint, so that the
// children do not inherit one left by another line.
void tsume_order_checks(int A, int d, int first_from, int first_to) {
    movlist_t& list = cur_movlist();
    if (first_from) {
        // A stored mate is searched again first, so that its line is recorded.
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].priority > 254) list.entry[i].priority = 254;
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].from == first_from && list.entry[i].to == first_to &&
                list.entry[i].priority != 0) {
                // The other entries were capped at 254, so 255 puts this one ahead of them. An
                // entry at priority 0 is not raised, since 0 means it is not to be searched.
                list.entry[i].priority = 255;
                movlist_sort();
                break;
            }
    } else if (!normal_play && tsume_mode == tsume_mode_kind::off && d >= 3) {
        hint_skip_pair(A);
    }
    tsume_hint_first();
    if (cur_ply + 1 <= tsume_max_ply) tsume_hint[cur_ply + 1] = {};
}

// Looks for a recorded pawn drop whose recorded reply lands on the drop's own square, and moves
// the other pieces' drops on that square to the end. Only the first such pawn drop is used.
void tsume_root_refuted_first() {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count && i < 128; ++i) {
        const tsume_root_check& rc = tsume_root_checks[i];
        if (!rc.from || !is_pawn_drop(rc.from) || target_of(rc.refute_to) != rc.to) continue;
        bool changed = false;
        for (int j = 0; j < list.count; ++j) {
            movlist_entry& e = list.entry[j];
            if (is_drop_from(e.from) && (cur_board[e.from] & 7) != kind_pawn && e.to == rc.to &&
                e.priority > 1) {
                // Priority 1 sorts the drop behind the rest but keeps it searched; 0 would make
                // tsume_or_node skip it. A gold drop at 200 on the pawn's square falls to 1.
                e.priority = 1;
                changed = true;
            }
        }
        if (changed) movlist_sort();
        return;
    }
}

// Returns the ply where the mate ends, 0 when none was found within d plies, or -1 when there is
// no check to give or every check searched came back as -1. A mate leaves its first move in
// cur_move; after a failed search cur_move holds what the last refuted check left there.
int tsume_or_node(int A, int d, int m) {
    const int p = cur_ply;
    const int D = opponent_of(A);
    // Attacker's nodes lie two plies apart, so testing two neighbouring remainders polls at every
    // second one whether the root ply is even or odd. One-ply nodes are too frequent to poll.
    if ((p % 4 == 0 || p % 4 == 1) && d != 1 && tsume_poll_abort()) tsume_jump_to(-1);
    // Hitting the ply limit depends on how deep in the line the position was met, so the failure
    // must not be remembered for the position alone.
    if (p >= max_ply) ++verify_path_reads;
    // A depth below 1 arises in mode 2, where a defender's node at depth 1 still searches its
    // moves and passes down -1; the 0 returned here lets that defence hold.
    if (p >= max_ply || d < 1) return 0;

    bool hash_entry = false;
    move2 first{};  // a stored mate to verify by searching it first
    if (mate_hash_on()) {
        if (const mate_hash_entry* e = mate_hash_probe(A, d)) {
            hash_entry = true;
            if (e->result < 0) return e->result == mate_no_check ? -1 : 0;
            const int w = e->result;
            const move2 mv{move_from_of_table(A, e->from), e->to};
            if (tsume_verify_state) {
                // A verification accepts a stored mate if it fits the depth; a longer one is
                // ignored and the node is searched. At ply 10 a stored length of 3 is returned as
                // ply 13.
                if (w <= d) {
                    set_cur_move(mv.from, mv.to);
                    return p + w;
                }
            } else if (tsume_mode == tsume_mode_kind::solution_wanted && w > d - 2 && w != 1 &&
                       tsume_want_solution == tsume_mode_kind::solution_wanted) {
                // With a solution wanted, a mate as long as this depth allows is played through
                // again: at d = 5 a length of 5 is searched first, while 3 or 1 is returned at
                // once.
                first = mv;
            } else {
                set_cur_move(mv.from, mv.to);
                return p + w;
            }
        }
        if (tsume_want_solution == tsume_mode_kind::solution_wanted && !tsume_verify_state &&
            !first.from) {
            if (const kai_node* n = kai_hash_lookup(A)) {
                const move2 mv{move_from_of_table(A, n->from), n->to};
                // A stored origin of 1 to 7 stands for a piece in hand. It is usable only if the
                // conversion produced a drop slot.
                const bool usable = !(n->from >= 1 && n->from <= 7) || is_drop_from(mv.from);
                if (usable) {
                    const int w = n->value;
                    if (tsume_mode == tsume_mode_kind::solution_wanted && !(w <= d - 2 || w == 1)) {
                        first = mv;
                    } else {
                        set_cur_move(mv.from, mv.to);
                        return p + w;
                    }
                }
            }
        }
        // The test comes before the node's own key is pushed, so the position is compared with
        // earlier ones and not with itself.
        if (path_is_repetition(A)) {
            ++verify_path_reads;
            return 0;
        }
        path_push_key(A);
    }

    // The root is left out because its answer also depends on excluded moves, the root-only move
    // and a list kept between depths.
    const bool memo = verify_failures_on && tsume_verify_state && p != tsume_root_ply;
    verify_failure_probe memo_key{};
    if (memo) {
        memo_key = verify_failure_key(A, d, m);
        const verify_failure& e = memo_key.slot();
        if (memo_key.matches(e)) {
            set_cur_move(e.escape_from, e.escape_to);
            // The search this replaces would have cleared the next ply's hint in
            // tsume_order_checks, so the shortcut does the same.
            if (p + 1 <= tsume_max_ply) tsume_hint[p + 1] = {};
            return e.result;
        }
    }
    // Both counters are noted before any child is searched. If either has moved by the end,
    // something below depended on the path.
    const int dep_at_entry = tsume_path_dep;
    const std::uint32_t reads_at_entry = verify_path_reads;

    check_clocks();

    // An entry that reaches this point holds a mate, since stored failures have already returned,
    // so the test is needed only without one.
    if (!hash_entry && tsume_cannot_mate(A)) {
        mate_hash_store(A, mate_no_check, 0, 0);
        if (p == tsume_root_ply) cur_movlist().count = 0;
        return -1;
    }

    const bool root = p == tsume_root_ply;
    if (!(root && tsume_search_mode == 1 && d == 1 && !tsume_verify_state)) build_attack_map_raw();

    const int dep_before_gen = tsume_path_dep;
    int n;
    if (root) {
        // The root keeps its list (with the refuted checks at priority 0) from one depth to
        // the next, but only a list made for this search: when the table answered the first
        // depth, the list still belongs to another position.
        if (d == 1 || normal_play || tsume_verify_state || root_list_ply != p) {
            n = oute_gen_ordered(A, oute_all);
            root_list_ply = p;
        } else {
            n = cur_movlist().count;
        }
    } else {
        // Below the root the last depths ask for narrower sets of checks. The root asks for all of
        // them even at depth 1, because later depths reuse its list.
        n = oute_gen_ordered(A, d == 1 ? oute_mate_in_1 : d == 3 ? oute_three : oute_all);
    }
    if (tsume_path_dep != dep_before_gen && mate_hash_on()) path_push_key_dep(A);

    if (n > 0 && !tsume_verify_state && !tsume_hint[p].from) {
        if (root && d > 13)
            tsume_root_refuted_first();
        else if ((d == 9 || d == 11 || d >= 13) && !hint_pawn_interpose(A))
            tsume_order_checks(A, d, d == 9 ? 1 : d == 11 ? 3 : 5);
    }

    if (n <= 0 || cur_movlist().count == 0) {
        mate_hash_store(A, mate_no_check, 0, 0);
        return -1;
    }

    movlist_t& list = cur_movlist();
    tsume_order_checks(A, d, first.from, first.to);

    const int dep_start = tsume_path_dep;
    // Stays -1 until a check fails merely for lack of depth. One such 0 is enough to make the
    // whole node 0, so that deeper searches still try it.
    int result = -1;
    move_memo remembered;
    drop_bars bars;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (root && d == 1 && i < 128) {
            tsume_root_checks[i].from = e.from;
            tsume_root_checks[i].to = e.to;
        }
        if (e.priority == 0) {
            result = 0;
            continue;
        }
        if (remembered.has(e.from, e.to)) continue;
        if (bars.skips(e.from, e.to)) continue;
        const int kind = is_drop_from(e.from) ? (cur_board[e.from] & 7) : 0;
        if (root && tsume_exclude_on && tsume_excluded_match(e.from, e.to, kind)) continue;
        if (root && tsume_root_only && !tsume_root_only_match(e.from, e.to, kind)) continue;
        // The tag goes into the line because the defender's node finds the checking piece from it.
        write_line(e.from, e.to, e.tag);
        if (!normal_play && !tsume_verify_state) {
            // Near the root the depth shown is that of the whole search: with 13 at the root, the
            // node two plies below has d = 11 and shows 11 + 2 = 13.
            if (d <= 10 && root)
                show_mate_search_progress(0, d, e.from, e.to, 1);
            else if (d > 10 && p - tsume_root_ply <= 2)
                show_mate_search_progress(0, root ? d : d + (p - tsume_root_ply), e.from, e.to, 3);
        }
        const int dep_before = tsume_path_dep;
        const int r = try_move(e.from, e.to, [&] { return tsume_and_node(D, d, m, i); });
        if (r > 0) {
            // The first mating check ends the node; the remaining ones are not compared for
            // length. cur_move is set again because the search below has overwritten it, and r - p
            // turns the end ply into a length.
            set_cur_move(e.from, e.to);
            if (tsume_want_solution == tsume_mode_kind::solution_wanted)
                kai_hash_add_mate(A, e.from, e.to, r - p);
            mate_hash_store(A, r - p, e.from, e.to);
            if (mate_result_store_on) mate_result_store(A, r - p, e.from, e.to);
            return r;
        }
        // A check answered with -1 fails at whatever depth, so the root sets it to priority 0 and
        // later depths pass over it.
        if (r == 0)
            result = 0;
        else if (root)
            list.entry[i].priority = 0;
        const move2 refutation = current_move();
        if (root && i < 128) {
            tsume_root_checks[i].refute_from = static_cast<std::uint8_t>(refutation.from);
            tsume_root_checks[i].refute_to = static_cast<std::uint8_t>(refutation.to);
        }
        // Board pieces keep their fourth bit, so an already promoted bishop or rook does not count
        // as the plain kind; drops use three bits.
        const int k = is_drop_from(e.from) ? kind : (cur_board[e.from] & 15);
        const bool lands = target_of(refutation.to) == target_of(e.to);
        // A promoted pawn, bishop or rook attacks at least what the plain one does, so when
        // promoting fails the plain move to that square is skipped. This holds only if the failure
        // did not depend on the path.
        const bool twin_fails = tsume_path_dep == dep_before && promotes(e.to) &&
                                !is_drop_from(e.from) &&
                                (k == kind_pawn || k == kind_bishop || k == kind_rook);
        // A check captured where it lands would be captured there in its other form too, so the
        // twin need not be searched.
        if (lands || twin_fails) remembered.add(e.from, e.to);
        if (lands && is_drop_from(e.from)) {
            if (kind == kind_pawn) bars.pawn_square = target_of(e.to);
            if (kind == kind_lance) bars.lance_square = target_of(e.to);
        }
    }
    // A failure is stored as minus the depth, so it speaks for searches up to d only, and the flag
    // marks one that depended on the path. During a verification nothing is stored here.
    if (!tsume_verify_state)
        mate_hash_store(A, result == -1 ? mate_no_check : -d, 0,
                        tsume_path_dep != dep_start ? 1 : 0);
    if (memo && tsume_path_dep == dep_at_entry && verify_path_reads == reads_at_entry) {
        // The slot is looked up afresh and simply overwritten, since deeper nodes may have used it
        // meanwhile.
        verify_failure& e = memo_key.slot();
        e = {memo_key.key.stored,
             memo_key.key.index,
             memo_key.attacker_hand,
             memo_key.defender_hand,
             verify_failure_generation,
             memo_key.hint,
             memo_key.depth,
             memo_key.mode_side,
             static_cast<std::int8_t>(result),
             cur_move.from,
             cur_move.to};
    }
    return result;
}

namespace {

struct and_state {
    int D, A, d, m, p, K;
    // Latest ply at which a defence was mated. It starts at the node's own ply, which is the right
    // answer when there is no defence at all.
    int best;
    // Plies left after the longest lost defence, or -1 before the first. The interposition helpers
    // are given it to judge whether another move is worth trying.
    int longest;
    bool want;
    defence_record record;

    // A constructor rather than a braced aggregate: list-initializing the aggregate zeroed
    // the whole record (1.3 KB) at every defender's node.
    and_state(int D_, int A_, int d_, int m_, int p_, bool want_)
        : D(D_), A(A_), d(d_), m(m_), p(p_), K(0), best(p_), longest(-1), want(want_) {}

    // A defence that lost: best, longest and the record of defences.
    void lost(int r, int from, int to) {
        // At p = 6 a defence mated at ply 9 gives best 9 and longest 9 - 6 - 1 = 2. Another ending
        // at 9 is added to the record, while one ending at 11 raises longest to 4 and restarts it.
        if (r > best) best = r;
        if (r - p - 1 > longest) {
            longest = r - p - 1;
            if (want) record.restart(from, to);
        } else if (want) {
            record.add(from, to);
        }
    }
};

}  // namespace

// Tries the defences in stages, from stored or hinted moves through king moves and captures of the
// checker to interpositions, and returns 0 or -1 as soon as one holds. When all lose, the result
// is the ply of the longest. The last parameter is ignored.
int tsume_and_node(int D, int d, int m, int) {
    const int p = cur_ply;
    const int A = opponent_of(D);
    const bool in_verification = tsume_verify_state != 0;
    and_state st(D, A, d, m, p, tsume_want_solution == tsume_mode_kind::solution_wanted);

    move2 hash_escape{};
    if (mate_hash_on()) {
        if (const mate_hash_entry* e = mate_hash_probe_defence(D)) {
            if (e->result > 0) {
                // Defender's entries count the check as ply 1, hence the minus one: stored at p =
                // 6 with best 8, the value is 8 - 6 + 1 = 3, and 6 + 3 - 1 gives 8 back.
                const int w = e->result;
                if (w < d || (m == 1 && !in_verification && w == d)) return p + w - 1;
            } else {
                const move2 esc{move_from_of_table(D, e->from), e->to};
                const bool drop_ok = !(e->from >= 1 && e->from <= 7) || is_drop_from(esc.from);
                const tsume_hint_move h = tsume_hint[p];
                // While verifying, a hint at this ply takes precedence: a stored escape that
                // differs from it is not used.
                const bool hint_ok =
                    !(in_verification && h.from) || (h.from == esc.from && h.to == esc.to);
                if (drop_ok && hint_ok) {
                    // A defence that held to at least this depth, or that leaves no check, answers
                    // the node. One proved to a smaller depth is merely the first candidate to
                    // search.
                    if (-e->result >= d || e->result == mate_no_check) {
                        set_cur_move(esc.from, esc.to);
                        // Passes the path dependence on, so that nodes above mark their own
                        // failures in the same way.
                        if (e->flags & 1) ++tsume_path_dep;
                        return e->result == mate_no_check ? -1 : 0;
                    }
                    hash_escape = esc;
                }
            }
        }
    }
    path_push_key(D);
    if (p >= max_ply) {
        ++verify_path_reads;
        return 0;
    }

    refresh_cur_pointers();
    if (m == 2 && tsume_hint[p].from && d > 1) {
        const tsume_hint_move h = tsume_hint[p];
        // The hint may stem from another position, so its legality is tested first. If it loses,
        // the result is not counted here and the move is searched again with the others.
        if (check_move(h.from, h.to, D) == move_legal) {
            write_line(h.from, h.to, 0);
            const int r = try_move(h.from, h.to, [&] { return tsume_or_node(A, d - 2, 2); });
            if (r <= 0) {
                set_cur_move(h.from, h.to);
                return 0;
            }
        }
    }

    // With one ply left no moves are searched: the check mates exactly when can_escape_check finds
    // no escape. Mode 2 goes on to the full list instead.
    if (d == 1 && m != 2) {
        const escape_clock_scope clock(check_clocks);
        if (can_escape_check(D)) return 0;
        // The empty move 0, 0 records that there is no defence.
        if (st.want) kai_hash_add_move(D, 0, 0);
        // 0 would read as no mate, so a mate at ply 0 is reported as 1.
        return p ? p : 1;
    }
    if (p >= max_ply) {
        ++verify_path_reads;
        return 0;
    }

    refresh_cur_pointers();
    if (hash_escape.from) {
        // The stored move must start from a piece, or a hand slot, that belongs to the defender
        // here before check_move is asked about it.
        const bool possible =
            is_drop_from(hash_escape.from)
                ? owner_of(cur_board[hash_escape.from]) == D && cur_board[hash_escape.from]
                : is_piece(cur_board[hash_escape.from]) &&
                      owner_of(cur_board[hash_escape.from]) == D;
        if (possible && check_move(hash_escape.from, hash_escape.to, D) == move_legal) {
            write_line(hash_escape.from, hash_escape.to, 0);
            const int dep = tsume_path_dep;
            const int r = try_move(hash_escape.from, hash_escape.to,
                                   [&] { return tsume_or_node(A, d - 2, mode_below(m)); });
            if (r <= 0) {
                mate_hash_store_defence(D, -d, hash_escape.from, hash_escape.to,
                                        tsume_path_dep != dep ? 1 : 0);
                set_cur_move(hash_escape.from, hash_escape.to);
                return r;
            }
            // A stored escape that loses at this depth still counts towards the longest defence;
            // the loop below then passes over it.
            st.lost(r, hash_escape.from, hash_escape.to);
        } else {
            // Cleared so that the loop below does not skip a move that was never searched.
            hash_escape = {};
        }
    }

    // The checker, from the tag of the check that led here.
    refresh_cur_pointers();
    const int K = cur_piece_list[king_slot(D)];
    st.K = K;
    bool double_check = false;
    const int C = checker_of_line(K, A, double_check);

    movlist_t& list = cur_movlist();
    king_moves_and_captures(K, D, C, double_check);
    if (p + 1 <= tsume_max_ply) tsume_hint[p + 1] = {};

    // Only a king move can answer a double check, so an empty list is mate on the spot and
    // interpositions are not considered.
    if (list.count == 0 && double_check) {
        if (st.want) kai_hash_add_move(D, 0, 0);
        mate_hash_store_defence(D, 1, 0, 0, 0);
        return p;
    }

    move_memo remembered;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry e = list.entry[i];
        if (hash_escape.from && e.from == hash_escape.from && e.to == hash_escape.to) continue;
        if (remembered.has(e.from, e.to)) {
            if (st.want) list.entry[i].priority = 0;
            continue;
        }
        write_line(e.from, e.to, 0);
        const int dep = tsume_path_dep;
        const int r =
            try_move(e.from, e.to, [&] { return tsume_or_node(A, d - 2, mode_below(m)); });
        if (r <= 0) {
            mate_hash_store_defence(D, -d, e.from, e.to, tsume_path_dep != dep ? 1 : 0);
            set_cur_move(e.from, e.to);
            return r;
        }
        st.lost(r, e.from, e.to);
        // After a lost defence cur_move holds the attacker's mating reply. If that captured on the
        // defence's square, the same move with the other promotion choice is skipped.
        if (target_of(cur_move.to) == target_of(e.to)) remembered.add(e.from, e.to);
    }

    if (double_check) {
        if (st.want) kai_hash_add_list(D);
        mate_hash_store_defence(D, st.best - p + 1, 0, 0, 0);
        return st.best;
    }

    // Interpositions against a single check from a distance.
    if (p >= max_ply - 1) {
        ++verify_path_reads;
        return 0;
    }
    // On a nine-by-nine board at most seven squares lie between a checker and the king, so eight
    // places are enough.
    int squares[8];
    const int nsq = C ? interposition_squares(K, C, squares) : 0;
    const int Di = side_index(D);
    if (nsq > 0 && hand_total(Di) > 0 && quick_hint_drop_defence(D, d, C, squares, nsq)) {
        // The chosen drop is passed through cur_move, so it is read before anything else is
        // searched.
        const move2 h = current_move();
        const int r =
            quick_try_hint_drop(h.from, h.to, D, st.longest, d, A, mode_below(m), tsume_or_node);
        if (r <= 0) return r;
    }
    // The short search's side of the shared interposition loop: an interposition that
    // holds is stored in the mate hash and its child's answer is the node's.
    struct interposition_node {
        // A reference, so the helpers see the value of longest as it grows while interpositions
        // are searched.
        const and_state& st;
        bool drops_may_help(int S) { return quick_drops_may_help(S, st.D, st.A, st.longest); }
        bool interpose_may_help(int S) {
            return quick_interpose_may_help(S, st.D, st.A, st.longest);
        }
        int search(int from, int to) {
            return try_move(from, to,
                            [&] { return tsume_or_node(st.A, st.d - 2, mode_below(st.m)); });
        }
        int held_drop(int slot, int S, bool path_changed, int r) {
            mate_hash_store_defence(st.D, -st.d, slot, S, path_changed ? 1 : 0);
            set_cur_move(slot, S);
            return r;
        }
        // Unlike a held drop, a held board move stores nothing in this hook and leaves cur_move as
        // it is.
        int held_move(int r) { return r; }
    };
    interposition_node node{st};
    if (const auto held = interpose_defences(st, remembered, hash_escape, squares, nsq, C, node))
        return *held;

    mate_hash_store_defence(D, st.best - p + 1, 0, 0, 0);
    if (st.want) {
        // best still at p means that no defence was searched to its end, so the empty move is
        // recorded in place of a list.
        if (st.best == p)
            kai_hash_add_move(D, 0, 0);
        else
            st.record.store(D);
    }
    return st.best;
}

// Returns the mate length in plies, 0 when none was found up to N, tsume_no_mate or tsume_no_king,
// or the code of an interrupted search. cur_ply is the same on return as on entry.
int tsume_short_search(int A, int mode, int N, int T) {
    const int start = cur_ply;
    refresh_cur_pointers();
    // A position without the defender's king is refused before anything is generated.
    if (!is_board_square(cur_piece_list[opponent_king_slot(A)])) return tsume_no_king;
    tsume_root_ply = tsume_base_ply = start;
    tsume_search_mode = mode;
    tsume_forget_root_list();
    int r = 0;
    try {
        tsume_start_clock();
        tsume_time_limit = T;
        // Cleared only when deeper iterations will follow the first.
        if (N >= 3) tsume_root_checks.fill({});
        tsume_path_dep = 0;
        tsume_attacker = side_index(A);
        tsume_defender = 1 - tsume_attacker;
        refresh_cur_pointers();
        tsume_own_king = cur_piece_list[king_slot(A)];
        // The attacker may have no king on the board; 0 then stands for none.
        if (!is_board_square(tsume_own_king)) tsume_own_king = 0;
        tsume_want_solution = tsume_mode;
        count_hands();
        tsume_hint[start] = {};
        int last_depth = 1;
        // A mate ends with an attacker's move, so lengths are odd and the depth grows by two: N =
        // 7 gives 1, 3, 5, 7. A result of -1 also stops the loop, since more depth cannot help.
        for (int d = 1; d <= N; d += 2) {
            last_depth = d;
            r = tsume_or_node(A, d, 0);
            if (r != 0) break;
        }
        if (r > 0) {
            // From an absolute ply to a length: starting at ply 4, a mate ending at ply 9 is 5
            // plies long.
            r -= cur_ply;
            if (tsume_want_solution == tsume_mode_kind::solution_wanted && r > 0) {
                const move2 first = current_move();
                // The found line is handed on with its first move to look for a shorter one; the
                // length is replaced only by a positive answer.
                const int s = tsume_shorten(A, r, first.from, first.to, last_depth);
                if (s > 0) r = s;
            }
        }
        if (r == -1) r = tsume_no_mate;
    } catch (...) {
        // An exception can arrive from any depth with moves still made, which is why the ply is
        // reset and the pointers are refreshed below.
        r = tsume_unwind_caught(start);
    }
    cur_ply = start;
    refresh_cur_pointers();
    return r;
}

}  // namespace quendo
