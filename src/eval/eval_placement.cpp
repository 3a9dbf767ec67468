// piece_placement: where the minor pieces stand relative to both kings, the square tables of
// knights, silvers and golds, misplaced bishops and rooks, and the advanced pawns.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "eval/eval_cells.h"
#include "eval/eval_material.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

// Weights by distance 0..10: near the kings, and inside the piece's own camp.
constexpr int near_weight[11] = {2, 2, 1, 0, -2, -4, -5, -5, -5, -6, -6};
constexpr int camp_weight[11] = {2, 2, 2, 1, 0, -1, -2, -3, -3, -4, -4};

// Square weights of a sente knight, silver and gold; rows are ranks 1-9, columns files 9-1.
// A gote piece reads the mirrored square.
constexpr int knight_squares[9][9] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, 0, 0, 0, 0, 0, -1, -1},
    {-1, 0, 1, 1, 1, 1, 1, 0, -1},        {-1, 0, 1, 2, 2, 2, 1, 0, -1},
    {-1, 0, 1, 2, 3, 2, 1, 0, -1},        {-1, 0, 1, 2, 2, 2, 1, 0, -1},
    {-2, 0, 1, 1, 1, 1, 1, 0, -2},        {-1, 0, 0, 0, 0, 0, 0, 0, -1},
    {-1, 0, 0, 0, 0, 0, 0, 0, -1},
};
constexpr int silver_squares[9][9] = {
    {-2, -2, -2, -2, -2, -2, -2, -2, -2}, {-2, 0, 0, 0, 0, 0, 0, 0, -2},
    {-2, 0, 1, 1, 1, 1, 1, 0, -2},        {-2, 0, 1, 2, 2, 2, 1, 0, -2},
    {-2, 0, 1, 3, 4, 3, 1, 0, -2},        {-2, 0, 1, 2, 2, 2, 1, 0, -2},
    {-2, 0, 1, 1, 1, 1, 1, 0, -2},        {-2, 0, 0, 0, 0, 0, 0, 0, -2},
    {-2, -2, -2, -2, -2, -2, -2, -2, -2},
};
constexpr int gold_squares[9][9] = {
    {-2, -2, -2, -2, -2, -2, -2, -2, -2}, {-1, 0, 0, 0, 0, 0, 0, 0, -1},
    {-1, 0, 1, 1, 1, 1, 1, 0, -1},        {-1, 0, 1, 2, 2, 2, 1, 0, -1},
    {-1, 0, 1, 2, 3, 2, 1, 0, -1},        {-1, 0, 1, 2, 2, 2, 1, 0, -1},
    {-1, 0, 1, 1, 0, 1, 1, 0, -1},        {-1, 0, 1, 0, 1, 0, 1, 0, -1},
    {-1, 0, 0, 1, 0, 1, 0, 0, -1},
};

// minor_square_weight[kind][row][column]: the three tables above by the kind's code, 0 for
// every other kind, so that a piece's weight is one table read rather than a test of its kind.
constexpr auto minor_square_weight = [] {
    std::array<std::array<std::array<std::int8_t, 9>, 9>, 16> table{};
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column) {
            table[kind_knight][row][column] = static_cast<std::int8_t>(knight_squares[row][column]);
            table[kind_silver][row][column] = static_cast<std::int8_t>(silver_squares[row][column]);
            table[kind_gold][row][column] = static_cast<std::int8_t>(gold_squares[row][column]);
        }
    return table;
}();

int square_weight(int kind, int side, int square) {
    const int s = side ? square : mirror_square(square);
    return minor_square_weight[kind][rank_of(s) - 1][9 - file_of(s)];
}

// A king in a corner is measured from the square diagonally out of it.
int placement_king(int side) {
    const int k = cur_piece_list[king_slot(side)];
    if (!is_board_square(k)) return 0;
    switch (k) {
        case 11:
            return 21;
        case 91:
            return 81;
        case 19:
            return 29;
        case 99:
            return 89;
        default:
            return k;
    }
}

int dist(int a, int b) {
    return distance_table[a][b];
}
bool in_own_camp(int side, int square) {
    return side ? rank_of(square) >= 7 : rank_of(square) <= 3;
}
int free_count(int square, int side) {
    return attack_map.free.count(square, side_index(side));
}
int first_free(int square, int side) {
    return attack_map.free.first(square, side_index(side));
}
int code_at(int square) {
    return is_board_square(square) ? cur_board[square] : 0;
}
bool is_rook_or_dragon_at(int square) {
    const int code = code_at(square);
    return is_piece(code) && (kind_of(code) & 7) == kind_rook;
}

struct placement_sums {
    int near[2] = {};    // step 1 and 2, by side index
    int tables[2] = {};  // step 4 (and the rook distances of phases 0-1)
    int pawns[2] = {};
    int own_attacked = 0;
    int other_attacked = 0;
};

// Both kings as placement_king measures them, by side index, worked out once per call of
// piece_placement rather than once per piece.
using placement_kings = int[2];

// Step 1: a knight, silver or gold (promoted or not) on the board, weighed by its distance to
// its own king and its direction toward the other one.
int minor_piece_weight(int side, int square, int code, const placement_kings& king) {
    const int owner = owner_of(code);
    const int own_king = king[side_index(owner)];
    const int enemy_king = king[side_index(opponent_of(owner))];
    const int to_own = dist(square, own_king);
    const int files = std::abs(file_of(square) - file_of(enemy_king));
    const int ranks = std::abs(rank_of(square) - rank_of(enemy_king));
    const bool beyond =
        owner ? rank_of(square) < rank_of(enemy_king) : rank_of(square) > rank_of(enemy_king);
    int rank_measure = beyond ? 2 * ranks : owner == side ? ranks * 2 / 3 : ranks;
    rank_measure = std::min(rank_measure, 8);
    int direction = std::max(files, rank_measure);
    if (files > 4 && rank_measure > 4) direction += 2;
    if (direction > 0) --direction;
    const int index = std::min(direction, to_own);
    if (in_own_camp(owner, square)) return camp_weight[index];
    int weight = near_weight[index];
    if (kind_of(code) == kind_promoted_knight && weight < 1 && zone_attack_level(owner, square) > 2)
        weight = 1;
    return weight;
}

// Step 2: a promoted pawn, by its distance to the nearer king.
int promoted_pawn_value(int square, int code, const placement_kings& king) {
    const int owner = owner_of(code);
    const int enemy = opponent_of(owner);
    const int d =
        std::min(dist(square, king[side_index(owner)]), dist(square, king[side_index(enemy)]));
    int weight = near_weight[d];
    if (weight < 1) {
        const int level = zone_attack_level(owner, square);
        if (level > 2)
            weight = 1;
        else if (level >= 1 && weight < 0)
            weight = -1;
    }
    // In the bigger handicaps a sente promoted pawn back on the first rank is worth less.
    if (teai >= teai_four_pieces && owner == sente && rank_of(square) == 1) weight -= 5;
    int value = base_value[kind_tokin] * weight;
    if (value < 0) value = value * 2 / 3;
    const int corner = cur_piece_list[king_slot(enemy)];
    if ((corner == 11 || corner == 19 || corner == 91 || corner == 99) && dist(square, corner) <= 3)
        value += 15;
    return value;
}

// Step 5: an unpromoted pawn on the board, written for gote and mirrored for sente through
// `ahead` (+1 for gote, -1 for sente).
int pawn_value(int square, int owner) {
    const int enemy = opponent_of(owner);
    const int ahead = owner ? -1 : 1;
    const int relative_rank = owner ? 10 - rank_of(square) : rank_of(square);
    if (relative_rank < 4 || relative_rank > 7) return 0;
    const int one_ahead = square + ahead, two_ahead = square + 2 * ahead;
    int v = 0;
    if (relative_rank == 4) {
        const int first = first_free(square, enemy);
        v = first && cur_board[first] == make_piece(enemy, kind_rook) ? 0 : 15;
    } else if (relative_rank == 5) {
        const int home_square = owner ? 25 : 85, rook_square = owner ? 28 : 82;
        const int file = file_of(square);
        if (square == home_square && cur_board[rook_square] == make_piece(owner, kind_rook))
            v = 20;
        else if (free_count(square, owner) == 0 || file <= 2 || file >= 8)
            v = 25;
        else {
            // A pawn beside it on the file toward the far side (gote: the next higher file).
            const int beside = square + (owner ? -10 : 10);
            const bool pair =
                code_at(beside) == make_piece(owner, kind_pawn) && (owner ? file > 3 : file < 7);
            v = pair ? 60 : 40;
        }
        if (square == (owner ? 45 : 65) && is_yagura_plan(castle_plan_index[side_index(owner)]))
            v += 20;
    } else if (code_at(two_ahead) == make_piece(enemy, kind_pawn)) {
        v = is_rook_or_dragon_at(first_free(square, enemy)) ? 25 : 20;
    } else {
        const int enemy_king = cur_piece_list[king_slot(enemy)];
        const int files = std::abs(file_of(square) - file_of(enemy_king));
        if (in_own_camp(enemy, enemy_king) && files <= 1)
            v = 70;
        else if (files >= 6 && relative_rank == 7)
            v = 30;
        else
            v = 50;
        if (free_count(square, enemy) != 0) {
            const int first = first_free(square, enemy);
            const int second = attack_map.free.attacker(square, side_index(enemy), 1);
            const bool heavy =
                is_rook_or_dragon_at(first) || is_rook_or_dragon_at(second) ||
                (first == square - ahead && is_rook_or_dragon_at(first_free(square, owner)));
            if (heavy) {
                v += free_count(one_ahead, enemy) <= free_count(one_ahead, owner) ? 100 : 80;
                const int code = code_at(two_ahead);
                if (code == make_piece(enemy, kind_bishop) || code == make_piece(enemy, kind_king))
                    v += 30;
            } else {
                v += 20;
            }
        }
        if (free_count(one_ahead, owner) == 1 && free_count(one_ahead, enemy) > 2) v -= 10;
    }
    if (code_at(one_ahead) == make_piece(enemy, kind_pawn)) v /= 2;
    return v;
}

int hand_pawn_value(int count) {
    int v = 0;
    for (int i = 0; i < count; ++i) v += i == 0 ? 25 : i == 1 ? 20 : 15;
    return v;
}

// Step 4 for a bishop or rook on the board: bishops on the edge, rooks on their own third rank
// or exposed to a bishop drop, and, early on, rooks far from their own king.
void add_big_piece_term(int at, int code, const placement_kings& king, placement_sums& sum) {
    const int owner_side = owner_of(code);
    const int owner = side_index(owner_side);
    const int kind = kind_of(code);
    if (kind == kind_bishop || kind == kind_horse) {
        const int f = file_of(at), r = rank_of(at);
        if (f == 1 || f == 9 || r == 1 || r == 9) sum.tables[owner] -= base_value[kind_bishop];
    } else {
        const int third = owner_side ? 7 : 3;
        if (rank_of(at) == third) sum.tables[owner] -= base_value[kind_rook];
        const int exposed = owner_side ? 38 : 72;
        const int opponent = side_index(opponent_of(owner_side));
        if (at == exposed && hand_count(opponent, kind_bishop) != 0)
            sum.tables[owner] -= base_value[kind_rook];
        if (node_phase <= 1) sum.tables[owner] += (dist(at, king[owner]) - 6) * 10;
    }
}

}  // namespace

int piece_placement(int side) {
    refresh_cur_pointers();
    const placement_kings king = {placement_king(gote), placement_king(sente)};
    if (!king[side_index(sente)] || !king[side_index(gote)]) return 0;
    const int me = side_index(side), other = side_index(opponent_of(side));
    // Before the end game the square tables and the pawns count too. Every step only adds to
    // its own sums, so one walk of the piece list serves them all.
    const bool full = node_phase < 3;
    placement_sums sum;

    // Pawn and lance slots: promoted pawns by the kings (step 2), advanced pawns (step 5).
    for (int slot = 1; slot <= 22; ++slot) {
        const int at = cur_piece_list[slot];
        if (!is_board_square(at)) continue;
        const int code = cur_board[at];
        if (!is_piece(code)) continue;
        const int kind = kind_of(code);
        if (kind == kind_tokin)
            sum.near[side_index(owner_of(code))] += promoted_pawn_value(at, code, king);
        else if (full && kind == kind_pawn && slot <= 18)
            sum.pawns[side_index(owner_of(code))] += pawn_value(at, owner_of(code));
    }
    // Knight, silver and gold slots: by the kings (step 1) and by the square tables (step 4).
    for (int slot = 23; slot <= 34; ++slot) {
        const int at = cur_piece_list[slot];
        if (!is_board_square(at) && !is_hand_slot(at)) continue;
        const int code = cur_board[at];
        if (!is_piece(code)) continue;
        const int owner = side_index(owner_of(code));
        if (is_hand_slot(at)) {
            const int value = base_value[unpromoted_kind(code)];
            sum.near[owner] += value;
            if (full) sum.tables[owner] += value * 2;
            continue;
        }
        sum.near[owner] += base_value[kind_of(code)] * minor_piece_weight(side, at, code, king);
        const bool attacked = free_count(at, opponent_of(owner_of(code))) != 0;
        if (attacked && owner == me) ++sum.own_attacked;
        if (attacked && owner == other) ++sum.other_attacked;
        // The square tables (step 4); a promoted knight or silver weighs nothing there.
        if (full)
            sum.tables[owner] +=
                base_value[kind_of(code)] * square_weight(kind_of(code), owner_of(code), at);
    }
    int p = sum.near[me] - sum.near[other];
    if (node_phase >= 2) {
        p = p * eval_weight / 4;
        if (!full) return p - sum.own_attacked + sum.other_attacked;
    }

    // Bishop and rook slots: bishops on the edge, rooks on their own third rank (step 4).
    for (int slot = 35; slot <= 38; ++slot) {
        const int at = cur_piece_list[slot];
        if (!is_board_square(at)) continue;
        const int code = cur_board[at];
        if (!is_piece(code)) continue;
        add_big_piece_term(at, code, king, sum);
    }
    for (int index : {0, 1}) sum.pawns[index] += hand_pawn_value(hand_count(index, kind_pawn));

    return sum.pawns[me] - sum.pawns[other] + sum.tables[me] - sum.tables[other] + p;
}

}  // namespace quendo
