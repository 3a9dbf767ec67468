/*
 * Keeps one record per ply of the search path and answers repetition questions from it, beside
 * thin wrappers for hand tests, moves and checks. A node's record stays in place while deeper
 * plies are searched and is overwritten by the next push at that ply; both scans start below
 * cur_ply, so they do not read its own slot.
 */
#include "tsume/pn_shared.h"

#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "tsume/quick_helpers.h"
#include "tsume/table_ops.h"

namespace quendo {

std::array<path_record, tsume_max_ply + 1> path_records{};

void path_record_push(int side, int threshold) {
    if (cur_ply < 0 || cur_ply > tsume_max_ply) return;
    path_record& r = path_records[cur_ply];
    r.key = zobrist_key.stored;
    r.hand = tsume_hand_of(side);
    // Clamped because the field has 16 bits: 70000 is kept as 65535, where a bare cast would wrap
    // it to 4464.
    r.threshold = static_cast<std::uint16_t>(threshold < 0        ? 0
                                             : threshold > 0xFFFF ? 0xFFFF
                                                                  : threshold);
    r.side = static_cast<std::uint8_t>(side);
}

int path_record_repeats(int side) {
    const std::uint32_t key = zobrist_key.stored;
    const hand_word now = tsume_hand_of(side);
    for (int p = cur_ply - 2; p >= tsume_base_ply && p >= 0; p -= 2) {
        const path_record& r = path_records[p];
        if (r.key == key && r.side == side && hand_covers(r.hand, now)) return 1;
    }
    return 0;
}

int path_record_same_hand(int side) {
    const std::uint32_t key = zobrist_key.stored;
    for (int p = cur_ply - 3; p >= tsume_base_ply && p >= 0; p -= 2) {
        const path_record& r = path_records[p];
        // The first match decides even when the hands differ; older records are not searched for
        // an equal hand.
        if (r.key == key && r.side == side) return r.hand == tsume_hand_of(side) ? 1 : 0;
    }
    return 0;
}

bool hand_ge_stored(int side, hand_word stored) {
    return hand_covers(tsume_hand_of(side), stored);
}

bool hand_le_stored(int side, hand_word stored) {
    return hand_covers(stored, tsume_hand_of(side));
}

void solver_push(int piece, int captured) {
    push_move(cur_move.from, cur_move.to, piece, captured);
}

void solver_pop(int from, int to, int piece, int captured) {
    pop_move(from, to, piece, captured);
}

int list_checks_onto(int attacker, int square) {
    quick_checks_onto(attacker, square);
    return cur_movlist().count;
}

}  // namespace quendo
