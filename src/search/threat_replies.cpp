#include "search/threat_replies.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "movegen/attack_moves.h"
#include "movegen/defence.h"
#include "movegen/offence.h"
#include "movegen/offence_checks.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/engine_services.h"
#include "search/node_ply_scope.h"
#include "search/node_state.h"
#include "search/search_guard.h"
#include "tsume/mate_result.h"

namespace quendo {

threat_reply_stats threat_replies_last;

namespace {

int board_code(int square) {
    return is_board_square(square) ? cur_board[square] : empty_code;
}

int steps_between(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

// The opponent's mate search after a defence, chosen by the ply the defence leads to: near the
// root the quick search with the threat's extra depth goes first, deeper plies use the short
// search alone. Positive: a mate, its first move in cur_move.
int opponent_mates(int opp, int new_ply, int mate_depth, int quick_depth) {
    const bool quick = quick_depth > 0;
    const int q = quick_depth + 10;
    switch (new_ply) {
        case 1:
            return search_tsume_short(opp, 0, mate_depth, 0);
        case 2: {
            const int r = search_tsume_quick(opp, 7, q, 0);
            return r > 0 ? r : search_tsume_long(opp, 0, mate_depth, 10);
        }
        case 3: {
            if (!quick) return search_tsume_short(opp, 0, mate_depth, 5);
            int r = search_tsume_quick(opp, 2, q, 100);
            if (r <= 0) r = search_tsume_quick(opp, 1, q, 100);
            return r > 0 ? r : search_tsume_long(opp, 0, mate_depth, 20);
        }
        case 5: {
            const int r = quick ? search_tsume_quick(opp, 4, q, 0) : 0;
            return r > 0 ? r : search_tsume_short(opp, 0, mate_depth, 5);
        }
        case 7:
            return quick ? search_tsume_quick(opp, 6, q, 0)
                         : search_tsume_short(opp, 0, mate_depth, 5);
        default:
            return search_tsume_short(opp, 0, mate_depth, 5);
    }
}

// The deepest ply the opponent's searches may reach above the defence.
int nested_depth(int mate_depth, int quick_depth) {
    return std::max(mate_depth, quick_depth > 0 ? std::min(quick_depth + 10, 25) : 0);
}

bool on_failed_list(const std::uint8_t* squares, int count, int square) {
    return std::find(squares, squares + count, square) != squares + count;
}

// Plays each defence on the next ply and removes those after which the opponent still mates.
// A pawn drop refuted by a mate landing on its square marks the square: later drops there
// (a knight or bishop may still hold it) go without a search.
void keep_defences_that_hold(int side, int mate_depth, int quick_depth) {
    const int opp = opponent_of(side);
    const int node = cur_ply;
    movlist_t& list = movlist[node];
    std::uint8_t failed[movlist_capacity];
    int failed_count = 0;
    const bool headroom = has_ply_headroom(node + 1, nested_depth(mate_depth, quick_depth));
    node_ply_scope scope;
    for (int i = 0; i < list.count;) {
        const movlist_entry e = list.entry[i];
        const int to = target_of(e.to);
        const bool drop = is_drop_from(e.from);
        const int kind = unpromoted_kind(cur_board[e.from]);
        const int captured = drop ? empty_code : cur_board[to];
        cur_move = {e.from, e.to};
        write_line(e.from, e.to, 0);
        if (drop && kind != kind_knight && kind != kind_bishop &&
            on_failed_list(failed, failed_count, to)) {
            ++threat_replies_last.skipped_drops;
            movlist_remove(i);
            continue;
        }
        // Without room on the stack for the opponent's search nothing refutes the defence.
        if (!headroom) {
            ++i;
            continue;
        }
        ++cur_ply;
        copy_parent_ply();
        make_current_move();
        mate_result_store_on = 1;
        ++threat_replies_last.searched;
        const int mate = opponent_mates(opp, node + 1, mate_depth, quick_depth);
        cur_ply = node;
        refresh_cur_pointers();
        mate_result_store_on = 0;
        unhash_move(e.from, e.to, captured);
        if (mate <= 0) {
            ++i;
            continue;
        }
        if (drop && kind == kind_pawn && target_of(cur_move.to) == to &&
            !on_failed_list(failed, failed_count, to))
            failed[failed_count++] = static_cast<std::uint8_t>(to);
        movlist_remove(i);
    }
}

// The far side of the king from a slider's drop: one step beyond the king on the checking line.
int square_beyond_king(int to, int king) {
    const int step = sign(file_of(king) - file_of(to)) * 10 + sign(rank_of(king) - rank_of(to));
    return king + step;
}

// The side's checks kept as counter-play beside the defences.
void add_counter_checks(int side) {
    const int opp = opponent_of(side);
    const int king = cur_piece_list[king_slot(opp)];
    if (!is_board_square(king) || cur_board[king] != make_piece(opp, kind_king)) return;
    const int own = side_index(side);
    const int theirs = own ^ 1;
    const int ply = cur_ply;
    gen_attack_moves(king, side, 0);
    // The shape tests below may refill the shared list: work on a copy.
    attack_move_list_t checks;
    std::memcpy(&checks, &attack_move_list, sizeof checks);
    for (int i = 0; i < checks.count; ++i) {
        const attack_move_entry& c = checks.entry[i];
        const int from = c.from;
        const int to = target_of(c.to);
        const bool drop = is_drop_from(from);
        const int mover = cur_board[from];
        const int kind = kind_of(mover);
        const int target = board_code(to);
        const int their_count = attack_map.free.count(to, theirs);
        const int our_count = attack_map.free.count(to, own);
        const int near = steps_between(to, king);
        if (drop && (kind == kind_bishop || kind == kind_rook || kind == kind_lance) && near > 3) {
            if (ply > 1) continue;
            const int beyond = square_beyond_king(to, king);
            const bool blocked =
                is_board_square(beyond) &&
                ((is_piece(cur_board[beyond]) && owner_of(cur_board[beyond]) == opp) ||
                 attack_map.full.count(beyond, theirs) > 0);
            if (!blocked) continue;
        }
        if (is_back_rank_check_sound(side, king, from, c.to)) {
            movlist_add_tagged(from, c.to, 50, tag_check);
            ++threat_replies_last.checks;
            continue;
        }
        if (target == empty_code) {
            const int minimum = ply <= 1 ? 30 : ply <= 3 ? 44 : 45;
            if (c.score < minimum) continue;
            if (drop && is_corner_king_step_safe(side, to, king)) continue;
        }
        if (ply >= 5) {
            if (!drop && their_count > 0 && our_count <= 1 &&
                (target == empty_code || kind_of(target) == kind_pawn) && kind > kind_pawn)
                continue;
        } else if (ply >= 2 && their_count > 0) {
            if (drop) {
                if (our_count == 0) {
                    if (near > 1) continue;
                    if (!(kind == kind_pawn && their_count == 1 && ply <= 3)) continue;
                }
            } else if (target == empty_code && (near > 1 || our_count <= 1)) {
                continue;
            }
        }
        movlist_add_tagged(from, c.to, std::min<int>(c.score, 254), tag_check);
        ++threat_replies_last.checks;
    }
}

}  // namespace

int is_corner_king_step_safe(int side, int to, int king_square) {
    // A drop has no board origin: the refutation's drop rule (the king takes an unsupported
    // piece) applies.
    return corner_king_check_refuted(side, 0, to, king_square);
}

int threat_mate_depth_cap(int mate_depth) {
    const int cap = search_level <= 3 ? 1 : search_level <= 5 ? 3 : 5;
    return std::min(mate_depth, cap);
}

int threat_replies(int side, int mate_depth, int quick_depth) {
    threat_replies_last = {};
    mate_depth = threat_mate_depth_cap(mate_depth);
    threat_replies_last.mate_depth = mate_depth;
    threat_replies_last.defences = gen_defence(side);
    if (threat_replies_last.defences > 0) keep_defences_that_hold(side, mate_depth, quick_depth);
    // Each search ran with the mate flag set and cleared it after; the scope above put back the
    // value it found, which only a stop may keep.
    if (threat_replies_last.searched > 0) mate_result_store_on = 0;
    threat_replies_last.kept = cur_movlist().count;

    build_attack_maps();
    count_hands();
    add_counter_checks(side);

    prune_by_history(side);
    if (cur_movlist().count == 0) return -1;
    movlist_filter_sort();
    return cur_movlist().count > 0 ? cur_movlist().count : -1;
}

}  // namespace quendo
