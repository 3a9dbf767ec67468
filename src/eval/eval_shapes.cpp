// opening_shape_bonus: fixed squares and piece codes, one accumulator per side.
#include "eval/eval_material.h"
#include "plans/opening_class.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

int at(int square) {
    return cur_board[square];
}
bool holds(int square, int side, int kind) {
    return at(square) == make_piece(side, kind);
}
bool gold_or_silver(int square, int side) {
    return holds(square, side, kind_gold) || holds(square, side, kind_silver);
}
bool covered_by(int square, int side) {
    return attack_map.free.count(square, side_index(side)) != 0;
}
// An empty square the side does not cover: the hole its pieces leave.
bool open_hole(int square, int side) {
    return !is_piece(at(square)) && !covered_by(square, side);
}

// Holes beside a side's pair of golds or silvers and the bishop's blocked diagonal; both sides.
void common_shapes(int acc[2]) {
    int& g = acc[0];
    int& s = acc[1];
    if (gold_or_silver(67, sente) && gold_or_silver(87, sente) && open_hole(75, sente)) g += 5;
    if (gold_or_silver(67, sente) && gold_or_silver(47, sente) && open_hole(55, sente)) g += 5;
    if (gold_or_silver(47, sente) && gold_or_silver(27, sente) && open_hole(35, sente)) g += 5;
    if (holds(58, sente, kind_gold) && holds(78, sente, kind_gold) && open_hole(69, sente)) g += 5;
    if (holds(88, sente, kind_bishop) && holds(77, sente, kind_pawn) && holds(75, gote, kind_pawn))
        g += 10;
    if (gold_or_silver(63, gote) && gold_or_silver(83, gote) && open_hole(75, gote)) s += 5;
    if (gold_or_silver(63, gote) && gold_or_silver(43, gote) && open_hole(55, gote)) s += 5;
    if (gold_or_silver(43, gote) && gold_or_silver(23, gote) && open_hole(35, gote)) s += 5;
    if (holds(52, gote, kind_gold) && holds(32, gote, kind_gold) && open_hole(41, gote)) s += 5;
    if (holds(22, gote, kind_bishop) && holds(33, gote, kind_pawn) && holds(35, sente, kind_pawn))
        s += 10;
    // A silver on the centre square, stronger with its pawn ahead.
    if (holds(55, sente, kind_silver))
        s += holds(54, sente, kind_pawn) ? 30 : 20;
    else if (holds(55, gote, kind_silver))
        g += holds(56, gote, kind_pawn) ? 30 : 20;
}

// The bishop-file pawns and squares both sides defend in a Yagura game.
void yagura_pawn_shapes(int acc[2]) {
    int& g = acc[0];
    int& s = acc[1];
    if (!is_piece(at(77))) g += 10;
    if (!holds(76, sente, kind_pawn)) g += holds(76, gote, kind_pawn) ? 20 : 10;
    if (!is_piece(at(33))) s += 10;
    if (!holds(34, gote, kind_pawn)) s += holds(34, sente, kind_pawn) ? 20 : 10;
}

void first_class_shapes(int acc[2]) {
    if (holds(86, sente, kind_pawn)) acc[0] += 5;
    if (holds(24, gote, kind_pawn)) acc[1] += 5;
}

// The family in which sente ranges its rook (senkei_side_class 1): gote's silver and pawns on the
// left, the kings in the corners of files 1.
void family_one_shapes(int acc[2]) {
    int& g = acc[0];
    int& s = acc[1];
    if (holds(75, gote, kind_silver)) g += holds(76, gote, kind_pawn) ? 55 : 25;
    if (holds(45, gote, kind_pawn)) g += 20;
    if (holds(17, sente, kind_pawn) && holds(15, gote, kind_pawn)) g += 10;
    if (holds(46, gote, kind_pawn) && covered_by(46, gote)) g += 10;
    if (holds(36, gote, kind_pawn) && covered_by(36, gote)) g += 15;
    if (holds(65, sente, kind_silver)) s += holds(64, sente, kind_pawn) ? 30 : 20;
    if (holds(19, sente, kind_king)) {
        if (!holds(17, sente, kind_pawn) && !holds(16, sente, kind_pawn) &&
            !holds(15, sente, kind_pawn))
            g += 10;
        if (holds(16, gote, kind_pawn)) g += 20;
        if (!holds(27, sente, kind_pawn)) g += 20;
    } else if (holds(11, gote, kind_king)) {
        if (!holds(13, gote, kind_pawn) && !holds(14, gote, kind_pawn) &&
            !holds(15, gote, kind_pawn))
            s += 10;
        if (holds(14, sente, kind_pawn)) s += 20;
        if (!holds(23, gote, kind_pawn)) s += 20;
    }
}

// The family in which gote ranges its rook (senkei_side_class 2): the same shapes with the colours
// exchanged, except the edge-pawn row, which again scores for gote (sente's pawn on 97 met by
// gote's on 95).
void family_two_shapes(int acc[2]) {
    int& g = acc[0];
    int& s = acc[1];
    if (holds(35, sente, kind_silver)) s += holds(34, sente, kind_pawn) ? 55 : 25;
    if (holds(65, sente, kind_pawn)) s += 20;
    if (holds(97, sente, kind_pawn) && holds(95, gote, kind_pawn)) g += 10;
    if (holds(64, sente, kind_pawn) && covered_by(64, sente)) s += 10;
    if (holds(74, sente, kind_pawn) && covered_by(74, sente)) s += 15;
    if (holds(45, gote, kind_silver)) g += holds(46, gote, kind_pawn) ? 30 : 20;
    if (holds(99, sente, kind_king)) {
        if (!holds(97, sente, kind_pawn) && !holds(96, sente, kind_pawn) &&
            !holds(95, sente, kind_pawn))
            g += 10;
        if (holds(96, gote, kind_pawn)) g += 20;
        if (!holds(87, sente, kind_pawn)) g += 20;
    } else if (holds(91, gote, kind_king)) {
        if (!holds(93, gote, kind_pawn) && !holds(94, gote, kind_pawn) &&
            !holds(95, gote, kind_pawn))
            s += 10;
        if (holds(94, sente, kind_pawn)) s += 20;
        if (!holds(83, gote, kind_pawn)) s += 20;
    }
}

}  // namespace

int opening_shape_bonus(int side) {
    refresh_cur_pointers();
    int acc[2] = {};  // by side index: gote, sente
    common_shapes(acc);
    const int code = current_senkei;
    if (is_yagura_senkei(code)) {
        yagura_pawn_shapes(acc);
        if (holds(25, sente, kind_pawn) && holds(37, sente, kind_knight) &&
            holds(46, sente, kind_bishop))
            acc[0] += 10;
        if (holds(85, gote, kind_pawn) && holds(73, gote, kind_knight) &&
            holds(64, gote, kind_bishop))
            acc[1] += 10;
    } else if (code == 1) {
        first_class_shapes(acc);
    } else if (code == 3) {
        first_class_shapes(acc);
        yagura_pawn_shapes(acc);
    } else if (code == 15) {
        if (holds(38, sente, kind_king) && !is_piece(at(47))) acc[0] += 10;
        if (holds(72, gote, kind_king) && !is_piece(at(63))) acc[1] += 10;
    } else if (code == 25) {
        if (holds(19, sente, kind_king) && !is_piece(at(27))) acc[0] += 10;
        if (holds(91, gote, kind_king) && !is_piece(at(83))) acc[1] += 10;
    } else if (code < senkei_code_count && senkei_side_class[code] == senkei_family_sente_ranging) {
        family_one_shapes(acc);
    } else if (code < senkei_code_count && senkei_side_class[code] == senkei_family_gote_ranging) {
        family_two_shapes(acc);
    }
    return acc[side_index(side)] - acc[side_index(opponent_of(side))];
}

}  // namespace quendo
