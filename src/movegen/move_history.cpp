#include "movegen/move_history.h"

#include "position/attack_primitives.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "record/kifu_tree.h"
#include "search/node_state.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// Kinds compare by the low four bits of the codes.
constexpr int kind_bits(int code) {
    return code & 0x0F;
}

// The side's piece on the square could step or slide back to `to` on an empty board (the
// code as it stands after the move: promoted when the move promoted).
bool could_go_back(const history_entry& m, int back_to) {
    const int code = promotes(m.to) ? promote_code(m.piece) : m.piece;
    return piece_can_reach(code, m.square(), back_to) != 0;
}

// The N thresholds of the patterns that read record moves when the ply is low: needs[L] for
// L = 0, 1, 2 (-1: the pattern does not run at that ply); plies above 2 read the line only.
bool history_reaches(int ply, const int (&needs)[3]) {
    if (ply > 2) return true;
    return needs[ply] >= 0 && cur_move_no >= needs[ply];
}

bool is_drop_of(const history_entry& m, int kind) {
    return m.exists && m.is_drop() && kind_bits(m.piece) == kind;
}

}  // namespace

history_entry record_move(int move_no) {
    history_entry e;
    if (move_no < 1 || move_no > cur_move_no) return e;
    const kifu_node* node = kifu_get_move_node(move_no);
    if (!node || node == kifu_start_node() || node->is_result()) return e;
    e.exists = true;
    e.from = node->from;
    e.to = node->to;
    e.piece = node->piece;
    e.captured = node->captured;
    return e;
}

history_entry history_move(int ply, int plies_back) {
    if (ply - plies_back >= 0) {
        history_entry e;
        const search_line_entry& m = move_plies_back(ply, plies_back);
        if (m.to <= 10) return e;  // a pass or an empty entry
        e.exists = true;
        e.from = m.from;
        e.to = m.to;
        e.piece = m.piece;
        e.captured = m.captured;
        return e;
    }
    return record_move(cur_move_no + 1 - (plies_back - ply));
}

int hist_futile_drop_cycle(int from, int to) {
    const int ply = cur_ply;
    if (ply <= 0 || !history_reaches(ply, {-1, 2, 1})) return 0;
    const history_entry m3 = history_move(ply, 3);
    const history_entry m2 = history_move(ply, 2);
    const history_entry m1 = history_move(ply, 1);
    if (!is_drop_of(m3, kind_pawn) || !m2.exists || !m2.is_drop() || !m1.exists) return 0;
    const int k = kind_bits(m2.piece);
    if (k != kind_lance && k != kind_silver && k != kind_gold && k != kind_rook) return 0;
    if (m1.from != m3.square() || m1.captured == 0 || m1.captured_kind() != k) return 0;
    return from == m2.square() && to == m1.square() ? 1 : 0;
}

namespace {

const int wasted_needs[3] = {3, 2, 0};

// W1: the side dropped kind k on d, the opponent took it with a piece of kind k on f; the
// candidate goes d -> f.
bool wasted_retake(const history_entry& m2, const history_entry& m1, int from, int to) {
    if (!m2.exists || !m2.is_drop() || !m1.exists || m1.is_drop()) return false;
    const int k = kind_bits(m2.piece);
    return m1.kind() == k && m1.captured != 0 && m1.captured_kind() == k && from == m2.square() &&
           to == m1.square();
}

// W2: the side dropped kind k on d, the opponent dropped kind k on y; the candidate leaves d
// for a square b other than y holding a piece of kind k that the piece on y could reach.
bool wasted_mirror_drop(const history_entry& m2, const history_entry& m1, int from, int to) {
    if (!m2.exists || !m2.is_drop() || !m1.exists || !m1.is_drop()) return false;
    const int k = kind_bits(m2.piece);
    if (kind_bits(m1.piece) != k || from != m2.square()) return false;
    const int b = target_of(to);
    const int y = m1.square();
    if (b == y || !is_board_square(b) || kind_bits(cur_board[b]) != k) return false;
    return piece_can_reach(cur_board[y], y, b) != 0;
}

// W3: the side's piece of kind k went p -> q taking kind k, the opponent came to q (without
// promoting) with kind k; the candidate drops kind k on p.
bool wasted_drop_back(const history_entry& m2, const history_entry& m1, int from, int to) {
    if (!m2.exists || m2.is_drop() || !m1.exists) return false;
    const int k = m2.kind();
    if (m2.captured == 0 || m2.captured_kind() != k) return false;
    if (m1.to != m2.square() || m1.kind() != k) return false;
    if (!is_hand_slot(from) || kind_bits(cur_board[from]) != k) return false;
    return to == m2.from;
}

// W4: the side's quiet move p -> q, the opponent's quiet move r -> s that could go back; p is
// empty now; the candidate goes back q -> p.
bool wasted_step_back(const history_entry& m2, const history_entry& m1, int from, int to) {
    if (!m2.exists || m2.is_drop() || m2.captured != 0 || promotes(m2.to)) return false;
    if (!m1.exists || m1.is_drop() || m1.captured != 0 || promotes(m1.to)) return false;
    if (!could_go_back(m1, m1.from)) return false;
    const int p = m2.from;
    if (!is_board_square(p) || cur_board[p] != empty_code) return false;
    return from == m2.to && to == p;
}

}  // namespace

int hist_wasted_move(int from, int to) {
    const int ply = cur_ply;
    refresh_cur_pointers();
    const history_entry m2 = history_move(ply, 2);
    const history_entry m1 = history_move(ply, 1);
    if (history_reaches(ply, {3, 1, 0}) && wasted_step_back(m2, m1, from, to)) return 1;
    if (!history_reaches(ply, wasted_needs)) return 0;
    if (wasted_drop_back(m2, m1, from, to)) return 1;
    if (wasted_mirror_drop(m2, m1, from, to)) return 1;
    if (wasted_retake(m2, m1, from, to)) return 1;
    return 0;
}

int hist_redrop_after_capture(int from, int to) {
    const int n = cur_move_no;
    if (n <= 3) return 0;
    const history_entry d1 = record_move(n - 3);
    const history_entry c1 = record_move(n - 2);
    const history_entry c2 = record_move(n - 1);
    const history_entry d2 = record_move(n);
    if (!d1.exists || !d1.is_drop() || !c1.exists || c1.is_drop() || !c2.exists || c2.is_drop() ||
        !d2.exists || !d2.is_drop())
        return 0;
    const int k = kind_bits(d1.piece);
    const int e = d1.square();
    if (c1.square() != e || c1.captured == 0 || c1.kind() != k) return 0;
    if (c2.to != e || c2.captured == 0) return 0;
    if (kind_bits(d2.piece) != k || d2.square() != c1.from) return 0;
    return from == e && to == c2.from ? 1 : 0;
}

int hist_drop_recaptured_twice() {
    const int ply = cur_ply;
    const history_entry m4 = history_move(ply, 4);
    const history_entry m3 = history_move(ply, 3);
    const history_entry m2 = history_move(ply, 2);
    const history_entry m1 = history_move(ply, 1);
    if (!m4.exists || !m4.is_drop() || !m3.exists || m3.is_drop() || !m2.exists || !m2.is_drop() ||
        !m1.exists || m1.is_drop())
        return 0;
    const int x = m4.square();
    if (m3.square() != x || m3.captured == 0) return 0;
    if (m1.from != x || m1.square() != m2.square() || m1.captured == 0) return 0;
    return is_board_square(m3.from) ? m3.from : 0;
}

namespace {

// The kind a dropped piece must have to stand for the piece: promoted lances, knights and
// silvers, horses and dragons by their unpromoted kind; a tokin and a king as a gold.
int drop_kind_of(int code) {
    const int k = kind_bits(code);
    if (k == kind_tokin || k == kind_king) return kind_gold;
    if (k > kind_king) return k & 0x07;
    return k;
}

}  // namespace

namespace {

// R1 to R4 of hist_futile_root_move.
bool root_move_undoes_exchange(int from, int to) {
    const int n = cur_move_no;
    if (n <= 1 || n >= max_record_length) return false;
    const history_entry last = record_move(n);
    const history_entry before = record_move(n - 1);
    if (!last.exists || !before.exists) return false;
    const bool drop = is_hand_slot(from);

    // R1: a board move of the piece dropped last but one, onto the square the opponent's quiet
    // move just left, which that piece could go back to.
    if (!drop && before.is_drop() && before.square() == from && last.captured == 0 &&
        !promotes(last.to) && last.from == target_of(to) && !last.is_drop() &&
        could_go_back(last, last.from))
        return true;
    // R2: a drop onto the square from which the opponent's piece took a piece just dropped.
    if (drop && before.is_drop() && last.captured != 0 && !last.is_drop() && last.from == to) {
        const int k = last.kind();
        const bool ignore_bit = k == kind_pawn || k == kind_bishop || k == kind_rook;
        const int dest = ignore_bit ? last.square() : last.to;
        if (dest == before.square() && could_go_back(last, last.from)) return true;
    }
    if (drop && is_piece(cur_board[from])) {
        const int dropped = kind_bits(cur_board[from]);
        // R3: a drop (not a pawn) back onto the square a quiet move just left, of the kind of
        // the piece the opponent then took.
        if (dropped != kind_pawn && !before.is_drop() && before.from == to &&
            before.captured == 0 && drop_kind_of(before.piece) == dropped && !promotes(last.to) &&
            last.captured != 0 && last.to == before.square() && !last.is_drop() &&
            could_go_back(last, last.from))
            return true;
        // R4: two drops traded, the opponent's taker could go back to z; the drop is on z.
        if (n > 3) {
            const history_entry d3 = record_move(n - 3);
            const history_entry d2 = record_move(n - 2);
            if (d3.exists && d3.is_drop() && d2.exists && d2.is_drop()) {
                const int k3 = kind_bits(d3.piece), k2 = kind_bits(d2.piece);
                const bool kinds =
                    k3 == k2 || (k3 == kind_rook && (k2 == kind_lance || k2 == kind_pawn)) ||
                    (k2 == kind_pawn && (k3 == kind_lance || k3 == kind_silver || k3 == kind_gold));
                if (kinds && !before.is_drop() && before.from == d3.square() &&
                    before.square() == d2.square() && !promotes(last.to) && last.captured != 0 &&
                    last.to == d2.square() && !last.is_drop() && could_go_back(last, last.from) &&
                    to == last.from)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

int hist_futile_root_move(int from, int to) {
    refresh_cur_pointers();
    if (root_move_undoes_exchange(from, to)) return 1;
    // R5: the drop-and-double-recapture square of the last four moves.
    const int twice = hist_drop_recaptured_twice();
    return twice != 0 && to == twice ? 1 : 0;
}

int hist_same_piece_detour(int from, int to) {
    const int ply = cur_ply;
    if (ply <= 1) return 0;
    const history_entry prev = history_move(ply, 2);
    if (!prev.exists || prev.captured != 0 || prev.square() != from) return 0;
    const int target = target_of(to);
    if (target == prev.from) return 1;
    const movlist_t& list = movlist[ply - 2];
    for (int i = 0; i < list.count && i < movlist_capacity; ++i)
        if (list.entry[i].from == prev.from && target_of(list.entry[i].to) == target) return 1;
    return 0;
}

}  // namespace quendo
