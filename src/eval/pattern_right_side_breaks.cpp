#include "eval/pattern_recognisers.h"
#include "eval/pattern_sequences.h"
#include "plans/plan_view.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

// Recognisers 8 to 14: two silver-and-knight breaks on the second and third files against a
// castle's head (8, 11), the lance-file edge attacks with a silver (10) or a rook drop (12),
// the pawn-drop climb up the first file ending in a rook capture on 23 (9), and the silver
// sacrifices on 35 that open the bishop's diagonal (13, 14). Squares are written as sente
// sees them; plan_view::at turns them round for gote.

namespace quendo {

namespace {

using namespace plan_view;

bool within_ply(int limit) {
    return cur_ply <= limit;
}

bool own_rook_or_dragon(int s) {
    return own_piece(s, kind_rook) || own_piece(s, kind_dragon);
}

// The square of a rook (or dragon) of the side standing in the file of the sente-oriented
// square t and attacking it, 0 when there is none.
int rook_in_file_attacking(int t) {
    const int target = at(t);
    for (int i = 0; i < own(target); ++i) {
        const int a = own_attacker(target, i);
        if (file_of(a) == file_of(target) && own_rook_or_dragon(a)) return a;
    }
    return 0;
}

bool enemy_king_on(int a, int b) {
    const int k = enemy_king();
    return k != 0 && (k == at(a) || k == at(b));
}

// The edge shape shared by the first-file attacks (10, 12): sente lance 19 and pawn 16 facing
// gote's lance 11 and pawn 14.
bool first_file_edge() {
    return enemy_piece(at(11), kind_lance) && own_piece(at(19), kind_lance) &&
           enemy_piece(at(14), kind_pawn) && own_piece(at(16), kind_pawn);
}

// The silver takes the pawn on 35 and the bishop from 68 retakes whatever the gote silver
// (on 24 or 34) recaptures with; recognisers 13 and 14 differ only in that silver's square.
bool silver_break_on_35(int gote_silver) {
    return within_ply(2) && own_piece(at(46), kind_silver) && own_piece(at(25), kind_knight) &&
           own_piece(at(68), kind_bishop) && enemy_king_on(22, 31) &&
           enemy_piece(at(gote_silver), kind_silver) && enemy_piece(at(35), kind_pawn);
}

// The step of record 10 that brings the rook over to the first file, as the table has it.
constexpr pattern_step rook_to_edge_step{28, 18};
constexpr int rook_to_edge_index = 6;
// Record 9: the silver drop's step and the last step, the rook's capture on 23.
constexpr int silver_drop_index = 4;
constexpr int rook_capture_index = 8;
constexpr int rook_capture_target = 23;
// The piece-list slot of the first rook.
constexpr int first_rook_slot = 37;

}  // namespace

// The second-file pawn break with the knight jump to 45 and the bishop's capture on 33.
bool pattern_recognise_8() {
    return within_ply(3) && own_piece(at(45), kind_pawn) && own_piece(at(25), kind_pawn) &&
           own_piece(at(37), kind_knight) && own_piece(at(28), kind_rook) &&
           own_piece(at(88), kind_bishop) && enemy_piece(at(44), kind_pawn) &&
           enemy_piece(at(23), kind_pawn) && enemy_piece(at(43), kind_silver);
}

// Pawns dropped up the first file until a silver (or bishop) drop on 12 breaks the knight on
// 21, and the rook of the second file takes on 23. The record learns where that rook stands
// and which piece the hand can drop.
bool pattern_recognise_9() {
    if (!within_ply(2)) return false;
    const bool silver = own_hand(kind_silver) > 0;
    if (own_hand(kind_pawn) <= 1 || (!silver && own_hand(kind_bishop) == 0)) return false;
    const int guard = at(23);
    if (!enemy_piece(at(11), kind_lance) || !enemy_piece(guard, kind_pawn) || opp(guard) != 1 ||
        !enemy_piece(at(21), kind_knight) || opp(at(21)) != 0 || !is_empty(at(12)) ||
        !is_empty(at(13)))
        return false;
    const int rook = rook_in_file_attacking(rook_capture_target);
    if (rook == 0 || own_pawn_in_file(at(11))) return false;

    pattern_record& record = pattern_table[9];
    record.variation[0][silver_drop_index].from =
        static_cast<std::uint8_t>(silver ? kind_silver : kind_bishop);
    // A dragon takes without the promotion flag, which it could not carry.
    pattern_step& capture = record.variation[0][rook_capture_index];
    capture.from = static_cast<std::uint8_t>(at(rook));
    capture.to = static_cast<std::uint8_t>(
        own_piece(rook, kind_rook) ? rook_capture_target | promote_flag : rook_capture_target);
    return true;
}

// The silver climbs to 15 after the edge pawn exchange, a pawn is dropped on 12, and the rook
// swings to the first file along its rank.
bool pattern_recognise_10() {
    if (!within_ply(1) || !own_piece(at(26), kind_silver) || !enemy_king_on(22, 31) ||
        !first_file_edge() || !is_empty(at(15)))
        return false;

    pattern_step& swing = pattern_table[10].variation[0][rook_to_edge_index];
    swing = rook_to_edge_step;
    const int rook = cur_piece_list[first_rook_slot];
    if (is_board_square(rook) && own_rook_or_dragon(rook)) {
        const int from = at(rook);
        swing.from = static_cast<std::uint8_t>(from);
        swing.to = static_cast<std::uint8_t>(make_square(1, rank_of(from)));
    }
    return true;
}

// The third-file pawn thrust under the bishop on 33, with the rook recapturing on 38.
bool pattern_recognise_11() {
    return within_ply(3) && own_piece(at(35), kind_pawn) && own_piece(at(28), kind_rook) &&
           (own_piece(at(46), kind_silver) || own_piece(at(46), kind_gold)) &&
           enemy_piece(at(34), kind_pawn) && enemy_piece(at(43), kind_silver) &&
           enemy_piece(at(33), kind_bishop);
}

// The edge pawn exchange, the lance's capture on 15, and a rook dropped on 12 behind gote's
// lance. Only in a quiet early game: no big capture pending, stage 2 at most.
bool pattern_recognise_12() {
    if (!within_ply(1) || best_gain >= 30 || game_stage > 2 || own_hand(kind_rook) == 0 ||
        !first_file_edge())
        return false;
    for (int s : {12, 13, 15, 22})
        if (!is_empty(at(s))) return false;
    const int king_room = at(32);
    return is_empty(king_room) || enemy_king() == king_room;
}

bool pattern_recognise_13() {
    return silver_break_on_35(24);
}

bool pattern_recognise_14() {
    return silver_break_on_35(34);
}

}  // namespace quendo
