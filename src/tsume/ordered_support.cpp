/*
 * Supplies the ordered nodes with their shared steps, mostly by fitting the ordered table to
 * common helpers. The interposition tests and the hinted drop defence hand over callbacks that
 * probe, store or search, while the helpers keep the rules. The rest reads and restores the key
 * and tallies for a trial move, checks for a stop and sorts the current move list.
 */
#include <cstring>

#include "platform/platform.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/tsume_line.h"
#include "tsume/kai_hash.h"
#include "tsume/ordered_hash.h"
#include "tsume/ordered_nodes.h"
#include "tsume/path_keys.h"
#include "tsume/quick_helpers.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo::ordered {

namespace {

// The ordered table: a repeated position after a check onto S counts as a mate (the
// interposition then does not help), and only a failure as long as the bound, or a plain
// failure, tells that the attacker cannot mate after an interposition.
const interposition_table ordered_interposition{
    ordered_hash_on,
    [](int attacker, int S, int bound) {
        // Answers 1 when the attacker cannot mate, 0 when he mates on S and -1 when the table does
        // not decide. With bound 3, a failure needs depth 5 or more to count, and a mate must be
        // at most 5 long with its move landing on S.
        const ordered_hash_entry* e = ordered_probe_or(attacker);
        if (!e) return -1;
        if (e->result < 0) return -e->result >= bound + 2 || e->result == ordered_no_mate ? 1 : -1;
        if (e->result <= bound + 2 && target_of(e->to) == S) {
            set_cur_move(move_from_of_table(attacker, e->from), e->to);
            return 0;
        }
        return -1;
    },
    [](int attacker, int length, int from, int to) {
        ordered_store_or(attacker, length, from, to, 0, 255);
    },
    [](int defender, int depth, int mode) {
        // The helper needs only the result, so the counts are dropped.
        mate_counts counts;
        return ordered_and_node(defender, depth, mode, 0, counts);
    },
    repeat_rule::mates,
};

}  // namespace

key_move::key_move(int from, int to) {
    // Full copies are saved before anything changes, so the destructor need not work out the
    // reverse of the move.
    key_ = zobrist_key;
    std::memcpy(tallies_, hand_tally, sizeof tallies_);
    refresh_cur_pointers();
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    hash_move(from, to, piece, captured);
    hand_tally_make(from, piece, captured);
}

key_move::~key_move() {
    zobrist_key = key_;
    std::memcpy(hand_tally, tallies_, sizeof tallies_);
}

void poll_and_clocks(int d) {
    const int p = cur_ply;
    if ((p % 4 == 0 || p % 4 == 1) && d != 1 && tsume_poll_abort()) tsume_jump_to(-1);
    // Checked at depth 1 too, unlike the stop poll; a limit of 0 or less means no limit.
    if (tsume_time_limit > 0 && platform::monotonic_ms() - tsume_start_tick > tsume_time_limit)
        tsume_jump_to(-3);
}

int drops_may_help(int S, int defender, int attacker, int bound) {
    return drops_may_help_on(ordered_interposition, S, defender, attacker, bound);
}

int interpose_may_help(int S, int defender, int attacker, int bound) {
    return interpose_may_help_on(ordered_interposition, S, defender, attacker, bound);
}

int hint_drop_defence(int defender, int depth, int checker, const int* squares, int count) {
    if (!ordered_hash_on()) return 0;
    const escape_probe_fn probe = [](int d, hinted_escape& out) {
        const ordered_hash_entry* e = ordered_probe_and(d);
        // Without an entry, out stays untouched and the false answer tells the helper to ignore
        // it.
        if (e) out = {e->result, e->from, e->to};
        return e != nullptr;
    };
    return hint_drop_defence_on(probe, ordered_no_mate, defender, depth, checker, squares, count);
}

void sort_by_count(int* key_counts, int* other_counts) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        for (int j = i + 1; j < list.count; ++j) {
            // Equal counts are not exchanged. Keys 3, 1, 2 become 1, 3, 2 and then 1, 2, 3, with
            // the moves and the other counts following each swap.
            if (list.entry[j].priority == 0 || key_counts[j] >= key_counts[i]) continue;
            std::swap(list.entry[i], list.entry[j]);
            std::swap(key_counts[i], key_counts[j]);
            std::swap(other_counts[i], other_counts[j]);
        }
}

}  // namespace quendo::ordered
