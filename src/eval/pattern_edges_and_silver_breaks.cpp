#include "eval/pattern_recognisers.h"
#include "plans/plan_view.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

// Recognisers 1-7: the edge attacks on file 9 and file 1 and the silver breaks on files 3 and
// 5. Squares are written for sente and read through at(); "enemy" and "own" are the colours of
// the side the scope set up.

namespace quendo {

using namespace plan_view;

namespace {

bool enemy_king_on(int s) {
    return enemy_piece(at(s), kind_king);
}

// A rook (or dragon) of the side attacks the square from the same rank (by_rank) or file.
bool own_rook_line_attacks(int s, bool by_rank) {
    const int sq = at(s);
    for (int i = 0; i < own(sq); ++i) {
        const int from = own_attacker(sq, i);
        if (!is_own(from) || unpromoted_kind(code_at(from)) != kind_rook) continue;
        if (by_rank ? rank_of(from) == rank_of(sq) : file_of(from) == file_of(sq)) return true;
    }
    return false;
}

// The file-9 edge shared by 1 and 2: the king on 82 behind the lance and pawn of the edge,
// the pawns facing each other across 95 and the drop squares free.
bool file9_edge_attack(int pawns_above) {
    return cur_ply <= 1 && own_hand(kind_pawn) > pawns_above && own_hand(kind_knight) > 0 &&
           enemy_king_on(82) && enemy_piece(at(91), kind_lance) && enemy_piece(at(94), kind_pawn) &&
           own_piece(at(96), kind_pawn) && is_empty(at(95)) && is_empty(at(93)) &&
           is_empty(at(86)) && opp(at(94)) < 2 && !enemy_piece(at(85), kind_pawn);
}

// The silver break shared by 6 and 7: the pawn at `pawn` faces the enemy's across the empty
// square in front of it, the silver stands ready to retake there with a rook behind it on its
// file, and the enemy pawn the break aims at is defended at most once.
bool silver_break(int silver, int pawn, int side_pawn, int enemy_pawn, int enemy_side_pawn) {
    const int front = pawn - 1;
    return cur_ply <= 1 && own_piece(at(silver), kind_silver) && own_piece(at(pawn), kind_pawn) &&
           own_piece(at(side_pawn), kind_pawn) && enemy_piece(at(enemy_pawn), kind_pawn) &&
           enemy_piece(at(enemy_side_pawn), kind_pawn) && is_empty(at(front)) &&
           opp(at(enemy_side_pawn)) <= 1 && own_rook_line_attacks(silver, false);
}

}  // namespace

bool pattern_recognise_1() {
    return file9_edge_attack(2);
}

bool pattern_recognise_2() {
    return file9_edge_attack(1);
}

bool pattern_recognise_3() {
    return cur_ply <= 1 && best_gain < 30 && game_stage <= 2 && own_hand(kind_rook) > 0 &&
           own_hand(kind_pawn) > 1 && enemy_king_on(32) && enemy_piece(at(11), kind_lance) &&
           own_piece(at(19), kind_lance) && enemy_piece(at(14), kind_pawn) &&
           enemy_piece(at(23), kind_pawn) && own_piece(at(16), kind_pawn) && is_empty(at(15)) &&
           is_empty(at(12)) && is_empty(at(13)) && is_empty(at(22));
}

bool pattern_recognise_4() {
    return cur_ply <= 1 && own_hand(kind_pawn) > 0 && own_hand(kind_lance) > 0 &&
           (own_hand(kind_silver) > 0 || own_hand(kind_bishop) > 0) && enemy_king_on(82) &&
           enemy_piece(at(72), kind_silver) && enemy_piece(at(61), kind_gold) &&
           enemy_piece(at(91), kind_lance) && enemy_piece(at(94), kind_pawn) &&
           own_piece(at(96), kind_pawn) && is_empty(at(92)) && is_empty(at(95)) &&
           is_empty(at(62)) && opp(at(62)) < 2 && own_rook_line_attacks(61, true);
}

bool pattern_recognise_5() {
    return cur_ply <= 2 && own_hand(kind_bishop) == 0 && enemy_hand(kind_bishop) == 0 &&
           own_piece(at(26), kind_silver) && (enemy_king_on(22) || enemy_king_on(31)) &&
           enemy_piece(at(14), kind_pawn) && own_piece(at(16), kind_pawn) &&
           enemy_piece(at(11), kind_lance) && own_piece(at(19), kind_lance) && is_empty(at(15));
}

bool pattern_recognise_6() {
    return silver_break(26, 36, 25, 34, 23);
}

bool pattern_recognise_7() {
    return silver_break(66, 56, 65, 54, 63);
}

}  // namespace quendo
