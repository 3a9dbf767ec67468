// Removal routines over cur_ply's candidate list that the history pruning and the defence
// generator share, and the history pruning itself. Each removal keeps the list compact by
// moving the last entry into the gap and never re-sorts.
#include "search/history_prune.h"

#include "movegen/move_history.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/search_guard.h"
#include "search/tt.h"

namespace quendo {

void movlist_remove_drops_to(int square) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count;) {
        const movlist_entry& e = list.entry[i];
        if (is_drop_from(e.from) && target_of(e.to) == square)
            movlist_remove(i);  // the last entry now sits at i: look at it again
        else
            ++i;
    }
}

namespace {

// Removes the first entry that matches; 1 when one was removed.
template <class Match>
int remove_first(Match match) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (match(list.entry[i])) {
            movlist_remove(i);
            return 1;
        }
    return 0;
}

// Removes every entry that matches.
template <class Match>
void remove_all(Match match) {
    movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count;) {
        if (match(list.entry[i]))
            movlist_remove(i);
        else
            ++i;
    }
}

}  // namespace

int movlist_remove_move(int from, int to) {
    return remove_first(
        [&](const movlist_entry& e) { return e.from == from && target_of(e.to) == target_of(to); });
}

int movlist_remove_exact(int from, int to) {
    return remove_first([&](const movlist_entry& e) { return e.from == from && e.to == to; });
}

int movlist_remove_quiet_move(int from, int to) {
    const int square = target_of(to);
    if (!is_board_square(square) || cur_board[square] != empty_code) return 0;
    return movlist_remove_move(from, to);
}

namespace {

// One move of the line as the rules read it. A pass is from 1, to 0; an entry with to 0 and
// from 0 is no move at all (before the game's first move, or a ply never filled).
struct line_move {
    int from = 0;
    int to = 0;
    int piece = 0;
    int captured = 0;

    explicit line_move(const search_line_entry& e)
        : from(e.from), to(e.to), piece(e.piece), captured(e.captured) {}

    bool is_move() const { return is_board_move_target(to); }
    bool is_pass() const { return to == 0 && from == 1; }
    bool is_drop() const { return is_move() && is_drop_from(from); }
    bool is_board() const { return is_move() && is_board_square(from); }
    bool promoted() const { return is_board() && promotes(to); }
    int square() const { return target_of(to); }
    int kind() const { return kind_of(piece); }
    int captured_kind() const { return kind_of(captured); }
    // The code of the moved piece on its destination.
    int code_after() const { return promoted() ? promote_code(piece) : piece; }
};

line_move back(int k) {
    return line_move(move_plies_back(cur_ply, k));
}

// The side holds a piece of the kind in hand on cur_ply: the slot of it, else 0.
int hand_slot_of(int side, int kind) {
    const int slot = find_hand_slot(side, kind);
    return is_hand_slot(slot) ? slot : 0;
}

// The piece on `from` is among the side's attackers of `square` in the full map.
bool full_map_attacks(int from, int square, int side) {
    if (!is_board_square(from) || !is_board_square(square)) return false;
    const int index = side_index(side);
    const int n = attack_map.full.count(square, index);
    for (int i = 0; i < n; ++i)
        if (attack_map.full.attacker(square, index, i) == from) return true;
    return false;
}

void remove_drops_of_kind(int kind, int square) {
    remove_all([&](const movlist_entry& e) {
        return is_drop_from(e.from) && target_of(e.to) == square && is_piece(cur_board[e.from]) &&
               kind_of(cur_board[e.from]) == kind;
    });
}

// The kind a drop must have to stand for a piece that moved: promoted small pieces as a gold,
// a horse or a dragon as its base kind.
int drop_kind_for(int code) {
    const int k = kind_of(code);
    if (k == kind_tokin || k == kind_promoted_lance || k == kind_promoted_knight ||
        k == kind_promoted_silver)
        return kind_gold;
    if (k == kind_horse || k == kind_dragon) return k & 0x07;
    return k;
}

// Records for the opponent the position after the side's move (from, to) as refuted by the
// opponent's answer (answer_from, answer_to): the table then cuts that position at once when
// another order of moves reaches it. Only from ply 4 on, where the same position is likely to
// come again in the same search.
void record_refutation(int side, int from, int to, int answer_from, int answer_to) {
    if (cur_ply < 4 || !tt_allocated() || !has_ply_headroom(cur_ply, 1)) return;
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    if (!is_piece(piece)) return;
    search_state_guard guard;
    if (push_move(from, to, piece, captured) != 0) return;
    search_level = 10;
    tt_store(opponent_of(side), score_inf, answer_from, answer_to, tt_refuted, 0);
    pop_move(from, to, piece, captured);
    refresh_cur_pointers();
}

// A drop on X, a piece takes it coming from Y, a drop on Z, the same piece takes again coming
// from X: no drop onto Y, where that piece would go back again.
void prune_redrop_after_double_capture() {
    const int y = hist_drop_recaptured_twice();
    if (y) movlist_remove_drops_to(y);
}

// The opponent dropped a pawn on A, the side dropped kind K on B, the pawn took a K on S: the
// piece on B retaking on S only repeats the exchange.
void prune_pawn_drop_exchange(int side) {
    if (!hand_slot_of(opponent_of(side), kind_pawn)) return;
    const line_move d1 = back(3);
    const line_move p = back(2);
    const line_move l = back(1);
    if (!d1.is_drop() || d1.kind() != kind_pawn || !p.is_drop() || !l.is_board()) return;
    if (l.from != d1.square() || l.captured == 0 || l.captured_kind() != p.kind()) return;
    movlist_remove_move(p.square(), l.square());
}

// The side dropped K on X, the opponent took it with a K from M, the side retook from H, the
// opponent dropped K on M: the retaking piece going back to H (or to where it could have gone
// from H) only invites the same exchange again.
void prune_drop_recapture_line() {
    const line_move d1 = back(4);
    const line_move l1 = back(3);
    const line_move p = back(2);
    const line_move l = back(1);
    if (!d1.is_drop() || !l1.is_board() || !p.is_board() || !l.is_drop()) return;
    const int k = d1.kind();
    const int x = d1.square();
    if (l1.square() != x || l1.captured == 0 || l1.kind() != k) return;
    if (p.square() != x || l.kind() != k || l.square() != l1.from) return;
    const int h = p.from;
    const int m = l1.from;
    movlist_remove_move(x, h);
    if (cur_ply <= 2) return;
    const int code = cur_board[x];
    if (!is_piece(code)) return;
    const bool lance = kind_of(code) == kind_lance;
    remove_all([&](const movlist_entry& e) {
        if (e.from != x) return false;
        if (lance && target_of(e.to) == m) return true;
        return !promotes(e.to) && piece_can_reach(code, h, target_of(e.to)) != 0;
    });
}

// After the opponent's pass, the side's quiet move A -> B is not undone: no B -> A and no move
// of that piece to a square it could have reached from A.
void prune_after_pass_quiet(const line_move& p, const line_move& l) {
    if (!l.is_pass() || !p.is_board() || p.promoted() || p.captured != 0) return;
    const int a = p.from;
    const int b = p.square();
    movlist_remove_move(b, a);
    const int code = cur_board[b];
    if (!is_piece(code)) return;
    remove_all([&](const movlist_entry& e) {
        return e.from == b && piece_can_reach(code, a, target_of(e.to)) != 0;
    });
}

// After the opponent's pass, the piece the side just dropped does not walk on quietly.
void prune_after_pass_drop(const line_move& p, const line_move& l) {
    if (!l.is_pass() || !p.is_drop()) return;
    const int b = p.square();
    remove_all([&](const movlist_entry& e) {
        return e.from == b && !promotes(e.to) && cur_board[target_of(e.to)] == empty_code;
    });
}

// P was a quiet board move A -> B and the opponent took on B with a piece that can go back to
// its origin C: dropping the same kind on A again only feeds it.
void prune_redrop_on_origin(int side, const line_move& p, const line_move& l) {
    const int a = p.from;
    const int b = p.square();
    if (!l.is_board() || l.square() != b) return;
    const int c = l.from;
    if (!full_map_attacks(b, c, opponent_of(side))) return;
    const int k = drop_kind_for(p.code_after());
    if (const int slot = hand_slot_of(side, k)) {
        record_refutation(side, slot, a, b, c);
        remove_drops_of_kind(k, a);
    }
    if (k != kind_bishop && k != kind_knight && hand_slot_of(side, kind_pawn))
        remove_drops_of_kind(kind_pawn, a);
    if (!hand_slot_of(side, kind_lance)) return;
    const int moved = p.kind();
    const int rank_two = side ? 2 : 8;
    if ((moved == kind_pawn && rank_of(a) == rank_two) || moved == kind_rook ||
        moved == kind_dragon)
        remove_drops_of_kind(kind_lance, a);
}

// The opponent passed after the side's quiet move A -> B: no move straight back.
void prune_move_back_after_pass(const line_move& p, const line_move& l) {
    if (!l.is_pass() || p.promoted()) return;
    movlist_remove_quiet_move(p.square(), p.from);
}

// The side's pawn was taken on B by a pawn: a pawn dropped two ranks behind B is taken the same
// way unless a bishop behind guards the exchange.
void prune_pawn_drop_behind(int side, const line_move& p, const line_move& l) {
    if (p.kind() != kind_pawn || p.promoted()) return;
    if (!l.is_board() || l.square() != p.square() || l.kind() != kind_pawn) return;
    if (!hand_slot_of(side, kind_pawn)) return;
    const int e = p.square() + (side ? 2 : -2);
    if (!is_board_square(e)) return;
    bool bishop_behind = false;
    const int opp = side_index(opponent_of(side));
    const int n = attack_map.free.count(e, opp);
    for (int i = 0; i < n; ++i) {
        const int from = attack_map.free.attacker(e, opp, i);
        if (is_board_square(from) && is_piece(cur_board[from]) &&
            unpromoted_kind(cur_board[from]) == kind_bishop)
            bishop_behind = true;
    }
    if (file_of(e) == 1 || file_of(e) == 9 || !bishop_behind) remove_drops_of_kind(kind_pawn, e);
}

void prune_after_board_move(int side, const line_move& p, const line_move& l) {
    if (p.captured != 0) return;
    prune_redrop_on_origin(side, p, l);
    prune_move_back_after_pass(p, l);
    prune_pawn_drop_behind(side, p, l);
}

// The side dropped a piece on B. When the opponent took it with a piece that can go back, no
// drop onto the taker's origin; when the opponent's piece moved off C and could retake there,
// the dropped piece does not chase into C.
void prune_after_drop(int side, const line_move& p, const line_move& l) {
    if (!l.is_move()) return;
    int t = l.to;
    if (promotes(t)) {
        const int k = l.kind();
        if (k != kind_pawn && k != kind_bishop && k != kind_rook) return;
        t = target_of(t);
    }
    const int b = p.square();
    const int opponent = opponent_of(side);
    if (t == b) {
        if (l.is_board() && full_map_attacks(b, l.from, opponent)) movlist_remove_drops_to(l.from);
        return;
    }
    if (l.is_drop()) return;
    const int c = l.from;
    if (!full_map_attacks(t, c, opponent) || !full_map_attacks(b, c, side)) return;
    if (is_board_square(b) && is_piece(cur_board[b])) {
        const int to = promotion_status(b, c, cur_board[b]) == 2 ? c | promote_flag : c;
        record_refutation(side, b, to, t, c);
    }
    movlist_remove_move(b, c);
}

}  // namespace

void prune_by_history(int side) {
    refresh_cur_pointers();
    prune_redrop_after_double_capture();
    prune_pawn_drop_exchange(side);
    const int ply = cur_ply;
    if (ply == 0 || (ply == 1 && cur_move_no == 0)) return;
    prune_drop_recapture_line();
    const line_move p = back(2);
    const line_move l = back(1);
    prune_after_pass_quiet(p, l);
    prune_after_pass_drop(p, l);
    if (p.is_board())
        prune_after_board_move(side, p, l);
    else if (p.is_drop())
        prune_after_drop(side, p, l);
}

int drop_exchange_line() {
    const int ply = cur_ply;
    if (ply != 2 && ply != 3) return 0;
    const line_move m4 = back(4);
    const line_move m3 = back(3);
    const line_move m2 = back(2);
    const line_move m1 = back(1);
    if (!m4.is_drop() || !m3.is_drop() || !m2.is_board() || !m1.is_board()) return 0;
    const int k = m4.kind();
    if (m3.kind() != k || m2.from != m4.square() || m2.captured == 0 || m2.captured_kind() != k)
        return 0;
    return m1.from == m3.square() && m1.square() == m2.square() ? 1 : 0;
}

void remove_quiet_move_back() {
    refresh_cur_pointers();
    const line_move p = back(2);
    const line_move l = back(1);
    if (!p.is_board() || p.captured != 0 || p.promoted()) return;
    if (!l.is_board() || l.captured != 0) return;
    if (l.promoted() && unpromoted_kind(l.piece) < kind_bishop) return;
    if (!piece_can_reach(l.code_after(), l.square(), l.from)) return;
    if (cur_board[p.from] != empty_code) return;
    if (movlist_remove_move(p.square(), p.from)) movlist_sort();
}

int dropped_piece_taken() {
    const line_move p = back(2);
    const line_move l = back(1);
    if (!p.is_drop() || !l.is_board()) return 0;
    const int k = p.kind();
    const bool ignore_bit = k == kind_pawn || k == kind_bishop || k == kind_rook;
    const int t = ignore_bit ? l.square() : l.to;
    if (t != p.square()) return 0;
    return piece_can_reach(l.code_after(), l.square(), l.from) != 0 ? 1 : 0;
}

void prune_drop_exchange() {
    const line_move m4 = back(4);
    const line_move m3 = back(3);
    const line_move m2 = back(2);
    const line_move m1 = back(1);
    if (!m4.is_drop() || !m3.is_drop() || !m2.is_board() || !m1.is_board()) return;
    if (m3.kind() != m4.kind() || m2.from != m4.square() || m2.captured != 0) return;
    if (m1.from != m3.square() || m1.square() != m2.square() || m1.captured == 0) return;
    const int z = m2.square();
    const int before = cur_movlist().count;
    remove_all([&](const movlist_entry& e) { return target_of(e.to) == z; });
    if (cur_movlist().count != before) movlist_sort();
}

void prune_lookahead_root_moves() {
    refresh_cur_pointers();
    const line_move last(move_into(0));
    if (!last.is_drop()) return;
    const int s = last.square();
    remove_all([&](const movlist_entry& e) {
        return e.from == s && !promotes(e.to) && cur_board[target_of(e.to)] == empty_code;
    });
}

}  // namespace quendo
