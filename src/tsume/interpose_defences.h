// The defender's interpositions against a single check from a distance, shared by the two
// depth-first AND nodes (the short search's and the ordered search's). Both try them in one
// order: square by square from the king outwards, on each square first the drops (pawn to
// rook) and then the board moves onto it. What differs between the searches — the child
// node they search, what they store when an interposition holds, what they answer, and their
// tests of whether an interposition can help at all — comes in through the `Node` argument.
#pragma once

#include <cstdint>
#include <optional>

#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "tsume/check_line.h"
#include "tsume/defence_gen.h"
#include "tsume/tsume_state.h"

namespace quendo {

// After the drop of `kind` on S lost (mate in r, the attacker's reply `reply`), whether the
// other drops on S are useless too: next to the king of a kingless attacker a reply
// elsewhere mates as well, and a reply that takes the piece on S mates whatever piece
// stands there when the mate is that short. `State` gives the node's ply p, depth d, the
// attacker A and the defender's king square K.
template <typename State>
bool drops_useless(const State& st, int S, int kind, int r, const move2& reply, int checker) {
    const int length = r - st.p - 1;
    const bool attacker_kingless = !is_board_square(tsume_own_king);
    const bool next_to_king = distance_table[S][st.K] == 1;
    const bool reply_elsewhere = is_drop_from(reply.from) || reply.from != checker;
    if (attacker_kingless && next_to_king && (st.d == 3 || length == 1) && reply_elsewhere)
        return true;
    if (target_of(reply.to) != S) return false;
    if (length == 1) return true;
    const int a = side_index(st.A);
    return length <= 3 && (kind == kind_pawn || hand_count(a, kind) > 0);
}

// Tries every interposition on squares[0..nsq) for the defender D (king K, checker C). The
// node's answer when one holds against every check (the search continues with the next
// node's result); nullopt when all lost, st then holding the best of them. `hash_escape` is
// the defence the table already tried, `remembered` the node's memo of board moves whose
// reply took on the square. Node provides:
//   drops_may_help(S), interpose_may_help(S)  whether an interposition on S can change the
//                                             mate (cur_move holds a board move's from/to);
//   search(from, to)    the attacker's node after the move written in tsume_line[cur_ply];
//   held_drop(slot, S, path_changed, r)  a drop that held: stores it, answers the node;
//   held_move(r)        a board move that held: answers the node.
template <typename State, typename Memo, typename Node>
std::optional<int> interpose_defences(State& st, Memo& remembered, const move2& hash_escape,
                                      const int* squares, int nsq, int C, Node& node) {
    const int D = st.D;
    const int p = st.p;
    const int Di = side_index(D);
    for (int si = 0; si < nsq; ++si) {
        const int S = squares[si];
        refresh_cur_pointers();
        if (cur_board[S] != empty_code) break;
        // Drops.
        if (hand_total(Di) > 0) {
            const bool hash_drop_here =
                is_drop_from(hash_escape.from) && target_of(hash_escape.to) == S;
            bool useful = hash_drop_here || node.drops_may_help(S);
            for (int kind = 1; kind <= 7 && useful; ++kind) {
                refresh_cur_pointers();
                if (!hand_count(Di, kind) || !can_place_piece(kind, S, D)) continue;
                const int slot = hand_slot(Di, kind);
                if (kind == kind_pawn) {
                    build_pin_lists();
                    if (is_pawn_drop_mate(slot, S)) continue;
                }
                if (hash_escape.from == slot && hash_escape.to == S) continue;
                tsume_line[p] = {static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(S),
                                 static_cast<std::uint8_t>(D | kind), 0, 0};
                const int dep = tsume_path_dep;
                const int r = node.search(slot, S);
                if (r <= 0) return node.held_drop(slot, S, tsume_path_dep != dep, r);
                const move2 reply{cur_move.from, cur_move.to};
                st.lost(r, slot, S);
                if (drops_useless(st, S, kind, r, reply, C)) useful = false;
                if (p + 1 <= tsume_max_ply &&
                    (tsume_hint[p + 1].from != reply.from || tsume_hint[p + 1].to != reply.to))
                    tsume_hint[p + 1] = {static_cast<std::uint8_t>(reply.from),
                                         static_cast<std::uint8_t>(reply.to)};
            }
        }
        // Board moves onto S.
        movlist_add_takers_of(S, D, st.K);
        const movlist_t takers = cur_movlist();
        move2 previous{};
        bool previous_searched = true;
        for (int i = 0; i < takers.count; ++i) {
            const movlist_entry e = takers.entry[i];
            const bool twin = previous.from == e.from && target_of(previous.to) == S;
            if (twin && !previous_searched) continue;
            previous = {e.from, e.to};
            previous_searched = false;
            if (remembered.has(e.from, e.to)) continue;
            if (hash_escape.from && e.from == hash_escape.from && e.to == hash_escape.to) continue;
            cur_move = {static_cast<std::uint8_t>(e.from), static_cast<std::uint8_t>(e.to)};
            if (!node.interpose_may_help(S)) continue;
            previous_searched = true;
            write_line(e.from, e.to, 0);
            const int r = node.search(e.from, e.to);
            if (r <= 0) {
                cur_move = {static_cast<std::uint8_t>(e.from), static_cast<std::uint8_t>(e.to)};
                return node.held_move(r);
            }
            st.lost(r, e.from, e.to);
            if (target_of(cur_move.to) == S) remembered.add(e.from, e.to);
        }
    }
    return std::nullopt;
}

}  // namespace quendo
