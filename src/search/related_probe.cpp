#include "search/related_probe.h"

#include "position/attack_primitives.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "search/related_probe_line.h"
#include "tsume/mate_result.h"
#include "tsume/path_keys.h"
#include "tsume/table_ops.h"

namespace quendo {

zobrist_words related_root_key;
zobrist_words related_key;

namespace {

// Move k of the line (k from 1).
const tsume_line_entry& line_move(int k) {
    return tsume_line[k - 1];
}

// Whether move k gave check: the king of the side to move at ply k stands attacked there.
bool gave_check(int k) {
    const tsume_line_entry& m = line_move(k);
    if (target_of(m.to) <= 10 || !is_piece(m.piece)) return false;
    const int mover = owner_of(m.piece);
    const int king = piece_list[k][opponent_king_slot(mover)];
    return is_board_square(king) && is_attacked_on(ply_board[k], king, mover);
}

bool same_target(int a, int b) {
    return target_of(line_move(a).to) == target_of(line_move(b).to);
}

// The moves a member leaves out (bit k for move k) and the move whose piece it follows when
// the stored move starts where that piece stood (0: none).
struct probe_shape {
    unsigned left_out;
    int retry;
};

void build_related_key(unsigned left_out) {
    related_key = related_root_key;
    for (int k = 1; k <= cur_ply; ++k) {
        if (k < 32 && (left_out >> k & 1u)) continue;
        const tsume_line_entry& m = line_move(k);
        related_key_apply(m.from, m.to, m.piece, m.captured);
    }
}

// The common steps: key, probe, and the stored move made a legal move here, following the
// retry move's piece to its new square.
int probe(int side, const probe_shape& shape, move_pair& out) {
    build_related_key(shape.left_out);
    refresh_cur_pointers();
    const table_key key{related_key.stored, related_key.index};
    const mate_result_entry* e =
        mate_result_probe_related_at(key, side == sente, tsume_hand_recounted(side));
    if (!e) return 0;
    related_retry retry;
    if (shape.retry) retry = {line_move(shape.retry).from, line_move(shape.retry).to};
    return related_mate_answer(side, *e, retry, out);
}

bool odd_ply() {
    return (cur_ply & 1) != 0;
}

}  // namespace

void related_probe_set_root() {
    related_key = {};
    for (int slot = 1; slot <= 40; ++slot) {
        const int square = piece_list[0][slot];
        if (!is_board_square(square)) continue;
        const int code = ply_board[0][square];
        if (is_piece(code)) related_key_xor(side_index(owner_of(code)), code, square, 0);
    }
    related_root_key = related_key;
}

void related_key_xor(int index, int code, int square1, int square2) {
    for (int s : {square1, square2}) {
        if (!is_board_square(s)) continue;
        const zobrist_words& w = zobrist_table[index][code & 15][s];
        related_key.stored ^= w.stored;
        related_key.index ^= w.index;
    }
}

namespace {

// One piece on one board square into or out of a key.
inline void xor_square(zobrist_words& key, int index, int code, int square) {
    const zobrist_words& w = zobrist_table[index][code & 15][square];
    key.stored ^= w.stored;
    key.index ^= w.index;
}

}  // namespace

// The line's probes replay every move of the line into the key, so this takes the squares
// straight rather than through related_key_xor's two-square loop.
zobrist_words related_move_terms(int from, int to, int piece, int taken) {
    zobrist_words terms{};
    const int t = target_of(to);
    if (t <= 10) return terms;
    const int mover = side_index(owner_of(piece));
    if (is_board_square(from)) xor_square(terms, mover, piece, from);
    if (!is_board_square(t)) return terms;
    if (taken) xor_square(terms, side_index(owner_of(taken)), taken, t);
    xor_square(terms, mover, promotes(to) ? promote_code(piece) : piece, t);
    return terms;
}

void related_key_apply(int from, int to, int piece, int taken) {
    const zobrist_words terms = related_move_terms(from, to, piece, taken);
    related_key.stored ^= terms.stored;
    related_key.index ^= terms.index;
}

int related_mate_probe_skip1(int side, move_pair& out) {
    if (!odd_ply()) return 0;
    return probe(side, {1u << 1, 0}, out);
}

int related_mate_probe_skip2(int side, move_pair& out) {
    if (cur_ply < 2) return 0;
    if (!gave_check(1) && !same_target(1, 2)) return 0;
    return probe(side, {1u << 1 | 1u << 2, 2}, out);
}

int related_mate_probe_skip3(int side, move_pair& out) {
    if (!odd_ply() || cur_ply < 3) return 0;
    if (!gave_check(1) || gave_check(3)) return 0;
    return probe(side, {0xEu, 2}, out);
}

int related_mate_probe_skip4(int side, move_pair& out) {
    if (cur_ply < 4 || !gave_check(1) || !gave_check(3)) return 0;
    return probe(side, {0x1Eu, 2}, out);
}

int related_mate_probe_skip6(int side, move_pair& out) {
    if (cur_ply < 6 || !gave_check(1) || !gave_check(3) || !gave_check(5)) return 0;
    return probe(side, {0x7Eu, 2}, out);
}

int related_mate_probe_skip_reply(int side, move_pair& out) {
    if (!odd_ply() || cur_ply < 3) return 0;
    return probe(side, {1u << 2 | 1u << 3, 3}, out);
}

int related_mate_probe_skip_defence(int side, move_pair& out) {
    if (odd_ply() || cur_ply < 2) return 0;
    if (gave_check(2) || same_target(1, 2)) return 0;
    move_pair found;
    if (!probe(side, {1u << 2, 0}, found)) return 0;
    if (cur_ply == 2) {
        const tsume_line_entry& m1 = line_move(1);
        const tsume_line_entry& m2 = line_move(2);
        if (related_return_refused(m1.from, m1.to, m2.from, m2.to, found)) return 0;
    }
    out = found;
    return 1;
}

}  // namespace quendo
