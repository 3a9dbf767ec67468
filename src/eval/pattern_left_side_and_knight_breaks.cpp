#include "eval/pattern_recognisers.h"
#include "eval/pattern_sequences.h"
#include "plans/castle_plans.h"
#include "plans/plan_view.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

// Recognisers 15 to 21: the rook drop behind an edge-pawn sacrifice, the rook and bishop
// sacrifice against a king on 82, two knight breaks on the fourth file, gote's knight jump
// against a king on 88 or 79, and the pawn-and-knight drops against a king on 82 (20 and 21).
// Squares are written for sente and read through plan_view::at; "enemy" is gote for sente.

namespace quendo {

namespace {

using namespace plan_view;

bool rook_like(int square) {
    return own_piece(square, kind_rook) || own_piece(square, kind_dragon);
}
bool bishop_like(int square) {
    return own_piece(square, kind_bishop) || own_piece(square, kind_horse);
}

// The first of the side's attackers of the square (sente-written) that passes the test, as a
// board square of the position; 0 when none does.
template <typename Test>
int own_attacker_where(int square, Test test) {
    const int s = at(square);
    const int n = own(s);
    for (int i = 0; i < n; ++i) {
        const int a = own_attacker(s, i);
        if (is_board_square(a) && test(a)) return a;
    }
    return 0;
}

// The attacking rook of sequence 16: a rook or dragon of the side on the back rank of 71
// (the enemy's first rank) attacking 71.
int sequence_16_rook() {
    return own_attacker_where(71, [](int a) { return rook_like(a) && view_rank(a) == 1; });
}
// The attacking bishop of sequence 16: a bishop or horse attacking 62 along the diagonal that
// goes on through 62 to 71, so that it reaches 71 once 62 is vacated.
int sequence_16_bishop() {
    return own_attacker_where(62, [](int a) {
        if (!bishop_like(a)) return false;
        const int b = at(a);  // sente-written again
        return b < 62 && (62 - b) % 9 == 0;
    });
}

// A record-16 step from the piece's square to 71, promoting unless the piece already is.
void write_sequence_16_step(int step, int square, int promoted_kind) {
    const int to = kind_of(code_at(square)) == promoted_kind ? 71 : 71 | promote_flag;
    for (auto& variation : pattern_table[16].variation) {
        variation[step].from = static_cast<std::uint8_t>(at(square));
        variation[step].to = static_cast<std::uint8_t>(to);
    }
}

}  // namespace

// P*92, 91x92, R*91: a pawn drop pulls the lance up and a rook drop attacks the knight.
bool pattern_recognise_15() {
    if (cur_ply > 4 || best_gain >= 30 || game_stage > 2) return false;
    if (own_hand(kind_rook) == 0 || own_hand(kind_pawn) == 0) return false;
    if (!enemy_piece(at(91), kind_lance) || !enemy_piece(at(81), kind_knight) ||
        !enemy_piece(at(82), kind_pawn))
        return false;
    // The lance on 91 always attacks 92 (it is to take the pawn there); no other guard may.
    if (!is_empty(at(92)) || opp(at(92)) > 1) return false;
    if (opp(at(81)) > 1) return false;
    return !own_pawn_in_file(at(92));
}

// Rook takes the gold on 71, the king takes back, the pawn or lance on 62 promotes on 61,
// and the bishop comes in on 71. The rook's and the bishop's squares go into both variations.
bool pattern_recognise_16() {
    if (cur_ply > 4) return false;
    if (enemy_king() != at(82)) return false;
    if (!enemy_piece(at(72), kind_silver) || !enemy_piece(at(71), kind_gold)) return false;
    if (opp(at(71)) != 1) return false;
    if (!own_piece(at(62), kind_pawn) && !own_piece(at(62), kind_lance)) return false;
    if (opp(at(62)) > 1) return false;
    const int rook = sequence_16_rook();
    const int bishop = sequence_16_bishop();
    if (rook == 0 || bishop == 0) return false;
    write_sequence_16_step(0, rook, kind_dragon);
    write_sequence_16_step(4, bishop, kind_horse);
    return true;
}

// 46x45, 44x45, 37x45: the pawn exchange on the fourth file, then the knight jumps.
bool pattern_recognise_17() {
    if (cur_ply > 5 || game_stage > 2) return false;
    if (!own_piece(at(37), kind_knight) || !own_piece(at(46), kind_pawn) ||
        !enemy_piece(at(44), kind_pawn))
        return false;
    if (!is_empty(at(45))) return false;
    if (own(at(44)) == 0 || opp(at(44)) != 1) return false;
    return enemy_piece(at(53), kind_gold) || enemy_piece(at(53), kind_silver);
}

// 36x35 and, by the silver's reply, 33x44 or 34x35 then 37x45, with a bishop in hand.
bool pattern_recognise_18() {
    if (cur_ply > 4 || game_stage > 2) return false;
    if (castle_plan_index[0] != 4 && castle_plan_index[1] != 4) return false;
    if (own_hand(kind_bishop) == 0) return false;
    if (!own_piece(at(37), kind_knight) || !own_piece(at(36), kind_pawn)) return false;
    if (!enemy_piece(at(45), kind_pawn) || !enemy_piece(at(34), kind_pawn) ||
        !enemy_piece(at(33), kind_silver))
        return false;
    return is_empty(at(35));
}

// Gote only, on the squares as they stand: the knight on 85 jumps to 97 promoting, the silver
// on 86 takes it, and the pawn on 95 comes on to 96.
bool pattern_recognise_19() {
    if (cur_ply > 4 || sente_side()) return false;
    if (!own_piece(93, kind_lance) || !own_piece(92, kind_rook) || !own_piece(95, kind_pawn) ||
        !own_piece(85, kind_knight))
        return false;
    if (!enemy_piece(86, kind_silver)) return false;
    const int king = enemy_king();
    if (king != 88 && king != 79) return false;
    if (is_empty(46) || enemy_piece(46, kind_bishop)) return false;
    for (int i = 0; i < own(86); ++i)
        if (own_piece(own_attacker(86, i), kind_bishop)) return true;
    return false;
}

// P*93, 91x93 and then P*94, 93x94, N*86 (20) or N*86 at once (21).
bool pattern_recognise_20_21() {
    if (cur_ply > 2) return false;
    if (own_hand(kind_pawn) <= 1 || own_hand(kind_knight) == 0) return false;
    if (enemy_king() != at(82)) return false;
    if (!enemy_piece(at(91), kind_lance) || !enemy_piece(at(95), kind_pawn)) return false;
    if (own_pawn_in_file(at(93))) return false;
    if (!is_empty(at(93)) || !is_empty(at(86))) return false;
    if (opp(at(94)) >= 2) return false;
    return !enemy_piece(at(85), kind_pawn);
}

}  // namespace quendo
