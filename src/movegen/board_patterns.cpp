/*
 * Answers yes-or-no questions about shogi shapes: whether a candidate move or square fits a known
 * good, bad or dangerous pattern in the current position. Nearly every test builds a view for the
 * side, turns the real squares into sente's form, and then compares pieces, attack counts, hands
 * and king places with fixed square numbers. The result is 1 when the whole shape matches and 0 as
 * soon as one condition fails. Nothing is played on the board, so the counts do not allow for the
 * move being judged. The two threatened-square tests work differently: they look the square up in
 * a cached plan list.
 */
#include "movegen/board_patterns.h"

#include <initializer_list>

#include "plans/castle_plans.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

// The shapes are written for sente; `at` turns a square of sente's form into the side's.
struct view {
    int side;
    int own;    // attack-map index of the side
    int enemy;  // and of the other side

    // The body refreshes the cur_ pointers that code() and the king lookups read through, so a
    // test must build its view before it touches cur_board.
    explicit view(int s) : side(s ? sente : gote), own(side_index(s)), enemy(own ^ 1) {
        refresh_cur_pointers();
    }
    // With squares numbered file times ten plus rank, 110 - s turns the board half round: 76
    // becomes 34 and 34 becomes 76. The turn is its own inverse, which is why at and form share
    // one formula.
    int at(int s) const { return side ? s : 110 - s; }
    // A square of the side's board back in sente's form.
    int form(int s) const { return side ? s : 110 - s; }
    // A square outside the board yields wall_code instead of a read of cur_board, so patterns can
    // probe t - 1 or t + 10 at the edge without checking first.
    int code(int s) const { return is_board_square(at(s)) ? cur_board[at(s)] : wall_code; }
    bool own_piece(int s, int kind) const {
        const int c = code(s);
        return is_side_piece(c, side) && kind_of(c) == kind;
    }
    bool enemy_piece(int s, int kind) const {
        const int c = code(s);
        return is_enemy_piece(c, side) && kind_of(c) == kind;
    }
    bool empty(int s) const { return code(s) == empty_code; }
    // Takes a square in sente's form. The attack map is indexed by real squares, so passing an
    // already converted square would turn it twice for gote.
    int own_attacks(int s) const { return attack_map.free.count(at(s), own); }
    int enemy_attacks(int s) const { return attack_map.free.count(at(s), enemy); }
    // Unlike the other lookups, both king lookups give a real board square. Callers test it with
    // is_board_square, then pass it through form before comparing it with a shape.
    int own_king() const { return cur_piece_list[king_slot(side)]; }
    int enemy_king() const { return cur_piece_list[opponent_king_slot(side)]; }
};

// Both arguments must be in the same form; the callers pass real squares.
int steps_between(int a, int b) {
    return distance_table[a][b];
}

// Each side's hand holds nothing but pawns.
bool pawn_only_hands() {
    for (int i = 0; i < 2; ++i)
        if (hand_total(i) != hand_count(i, kind_pawn)) return false;
    return true;
}
// Each side's hand holds its pawns and exactly one other piece, a bishop.
bool bishop_exchange_hands() {
    for (int i = 0; i < 2; ++i)
        if (hand_total(i) - hand_count(i, kind_pawn) != 1 || hand_count(i, kind_bishop) != 1)
            return false;
    return true;
}

}  // namespace

// Accepts the side's lance arriving on the third rank with the two squares beyond it empty and the
// enemy king more than two steps away. A sente lance going to 13 needs 12 and 11 empty.
int lance_to_third_rank_open(int side, int from, int to) {
    const view v(side);
    if (!is_board_square(from) || kind_of(cur_board[from]) != kind_lance) return 0;
    if (!is_side_piece(cur_board[from], v.side)) return 0;
    const int t = v.form(target_of(to));
    // The target is tested without its promotion flag, so promoting and not promoting get the same
    // answer.
    if (!is_board_square(t) || rank_of(t) != 3) return 0;
    if (!v.empty(t - 1) || !v.empty(t - 2)) return 0;
    const int king = v.enemy_king();
    if (!is_board_square(king)) return 0;
    return steps_between(target_of(to), king) > 2 ? 1 : 0;
}

// Recognises a drop that fills the gap between an enemy pawn and the side's own rook on one file.
// For sente with a rook on 26 and an enemy pawn on 24, the drop square is 25, and own pieces must
// stand on 15 and 35.
int drop_between_pawn_and_rook(int side, int from, int to) {
    const view v(side);
    if (!is_hand_slot(from) || !is_side_piece(cur_board[from], v.side)) return 0;
    const int kind = kind_of(cur_board[from]);
    // A knight or bishop is accepted only while a pawn is also in hand.
    if ((kind == kind_knight || kind == kind_bishop) && hand_count(v.own, kind_pawn) == 0) return 0;
    const int t = v.form(target_of(to));
    if (!is_board_square(t)) return 0;
    if (!v.enemy_piece(t - 1, kind_pawn) || !v.own_piece(t + 1, kind_rook)) return 0;
    // The rook counts among these attackers, so a second one on either square rules the shape out.
    // The next test requires the enemy to cover the pawn.
    if (v.own_attacks(t) >= 2 || v.own_attacks(t - 1) >= 2) return 0;
    if (v.enemy_attacks(t - 1) == 0) return 0;
    return is_side_piece(v.code(t - 10), v.side) && is_side_piece(v.code(t + 10), v.side) ? 1 : 0;
}

namespace {

// Looks for the square among cached plan entries of one sort, drops or board moves. Entries of the
// other sort are skipped before their score is read, so a low-scoring drop does not stop a search
// for moves.
int threatened_square(int square, bool drops) {
    const plan_list_t& plans = plan_cache[1];
    // The capacity bound keeps the scan inside the array even if count is larger.
    for (int i = 0; i < plans.count && i < plan_list_capacity; ++i) {
        const plan_entry& e = plans.entry[i];
        if (is_drop_from(e.from) != drops) continue;
        // The first entry of the wanted sort scoring under 8 ends the search, so a better one
        // after it is not seen. The result therefore depends on the list order.
        if (e.score < 8) return 0;
        if (target_of(e.to) == square) return 1;
    }
    return 0;
}

}  // namespace

int is_threatened_move_square(int square) {
    return threatened_square(square, false);
}

int is_threatened_drop_square(int square) {
    return threatened_square(square, true);
}

// Finds a square away from both kings, not attacked by the side, from which an unattacked enemy
// gold or promoted minor piece stands one step nearer the edge. In sente's form, 84 matches with
// such a piece on 94, 24 with one on 14, and 58 with one on 59.
int edge_gold_attack_square(int side, int square) {
    const view v(side);
    if (!is_board_square(square)) return 0;
    const int own_king = v.own_king(), enemy_king = v.enemy_king();
    if (!is_board_square(own_king) || !is_board_square(enemy_king)) return 0;
    // Three steps or fewer from either king is too near; the distance must be at least four from
    // both.
    if (steps_between(square, own_king) <= 3 || steps_between(square, enemy_king) <= 3) return 0;
    const int q = v.form(square);
    if (v.own_attacks(q) != 0) return 0;
    auto gold_like = [&](int s) {
        const int c = v.code(s);
        if (!is_enemy_piece(c, v.side)) return false;
        const int k = kind_of(c);
        // The range test relies on the promoted kinds from tokin to promoted silver having
        // consecutive codes.
        return (k == kind_gold || (k >= kind_tokin && k <= kind_promoted_silver)) &&
               v.own_attacks(s) == 0;
    };
    return (file_of(q) == 8 && gold_like(q + 10)) || (file_of(q) == 2 && gold_like(q - 10)) ||
                   (rank_of(q) == 8 && gold_like(q + 1))
               ? 1
               : 0;
}

// Judges the rook's sidestep from 24 to 34, which for gote is 86 to 76. The common conditions come
// first, then either of two hand situations can accept the move.
int rook_side_pawn_capture_ok(int side, int from, int to) {
    const view v(side);
    if (!is_board_square(from) || !is_board_square(target_of(to))) return 0;
    if (v.form(from) != 24 || v.form(target_of(to)) != 34 || promotes(to)) return 0;
    if (!v.own_piece(24, kind_rook)) return 0;
    if (!v.empty(34) && !v.enemy_piece(34, kind_pawn)) return 0;
    if (!v.enemy_piece(23, kind_pawn)) return 0;
    if (!is_piece(v.code(17)) || !is_piece(v.code(37))) return 0;
    // The rook's old home must be empty and covered at most once by the side.
    if (!v.empty(28) || v.own_attacks(28) > 1) return 0;
    // First situation: bishops still face each other on the long diagonal. The first attacker
    // recorded for 88 must be the enemy bishop on 22; both squares are turned to real ones because
    // the attack map stores real squares.
    if (pawn_only_hands() && hand_count(v.enemy, kind_pawn) > 0 && v.enemy_piece(22, kind_bishop) &&
        v.own_piece(88, kind_bishop) && v.enemy_attacks(88) > 0 &&
        attack_map.free.first(v.at(88), v.enemy) == v.at(22))
        return 1;
    // Second situation: each hand holds one bishop and the knight is still on 29. It is not
    // accepted at the first plies of the search.
    if (cur_ply > 1 && bishop_exchange_hands() && v.own_piece(29, kind_knight)) return 1;
    return 0;
}

// Matches moves against a fixed list of target squares per piece kind, chosen by
// fixed_opening_style. Styles other than 0 and 1 match nothing.
int is_opening_formation_move(int side, int from, int to) {
    const view v(side);
    if (fixed_opening_style != 0 && fixed_opening_style != 1) return 0;
    const bool drop = is_hand_slot(from);
    if (!drop && !is_board_square(from)) return 0;
    const int piece = cur_board[from];
    if (!is_side_piece(piece, v.side)) return 0;
    const int kind = kind_of(piece);
    const int t = v.form(target_of(to));
    // A drop has no origin square, so f becomes 0 and cannot equal a board square.
    const int f = drop ? 0 : v.form(from);
    if (fixed_opening_style == 1) {
        if (drop) return 0;
        switch (kind) {
            case kind_pawn:
                return t == 86 || t == 75;
            case kind_knight:
                return t == 77;
            case kind_bishop:
                return t == 66 || t == 55;
            case kind_rook:
                return t == 26 || t == 27;
            case kind_king:
                return t == 58 || (t == 68 && v.own_piece(78, kind_gold));
            default:
                return 0;
        }
    }
    // Under style 0 a bishop drop matches on any square, while drops of other kinds never do.
    if (drop) return kind == kind_bishop ? 1 : 0;
    switch (kind) {
        case kind_knight:
            return t == 77;
        case kind_silver:
            return f == 47 && t == 38;
        case kind_gold:
            return t == 79;
        case kind_rook:
            return t == 26 || t == 29 || t == 38 || t == 58 ||
                   (f == 28 && t == 48 && v.own_piece(47, kind_silver));
        case kind_king:
            return t == 58 || t == 59 || t == 78 || t == 88 || (f == 68 && t == 69);
        default:
            return 0;
    }
}

// Matches an empty edge square on the side's last three ranks with an enemy pawn directly in
// front, such as 97 facing a pawn on 96, when the side has too little support there.
int edge_square_faces_enemy_pawn(int side, int from, int to) {
    const view v(side);
    const int t = v.form(target_of(to));
    if (!is_board_square(t) || !v.empty(t)) return 0;
    if ((file_of(t) != 1 && file_of(t) != 9) || rank_of(t) < 7) return 0;
    if (!v.enemy_piece(t - 1, kind_pawn)) return 0;
    // A piece moving from the board already counts as one attacker of its target, so it is allowed
    // one; a dropped piece adds none, so the count must be zero.
    const int limit = is_hand_slot(from) ? 1 : 2;
    return v.own_attacks(t) < limit ? 1 : 0;
}

// Asks whether a pawn could be dropped directly in front of an enemy lance. The file check
// reflects the rule against two unpromoted pawns of one side on a file.
int can_block_lance_with_pawn(int side, int square) {
    const view v(side);
    const int q = v.form(square);
    if (!is_board_square(q) || !v.enemy_piece(q - 1, kind_lance)) return 0;
    if (hand_count(v.own, kind_pawn) == 0 || has_pawn_in_file(square, v.side)) return 0;
    // Deeper than ply 2 the possible drop is enough; nearer the root the enemy must also attack
    // the square more often than the side does.
    if (cur_ply > 2) return 1;
    return v.enemy_attacks(q) > v.own_attacks(q) ? 1 : 0;
}

// Matches the square diagonal to a cornered enemy king: king on 11, silver on 31, target 22, with
// none of 21, 22, 31 and 32 attacked by the side. The second case is the same shape with the files
// mirrored. A pawn is refused as the attacking piece.
int corner_king_silver_attack_square(int side, int square, int piece) {
    const view v(side);
    if (kind_of(piece) == kind_pawn || !is_board_square(square)) return 0;
    const int q = v.form(square);
    const int king = v.enemy_king();
    if (!is_board_square(king)) return 0;
    const int k = v.form(king);
    auto unattacked = [&](std::initializer_list<int> squares) {
        for (int s : squares)
            if (v.own_attacks(s) != 0) return false;
        return true;
    };
    if (k == 11 && q == 22 && v.enemy_piece(31, kind_silver) && unattacked({21, 22, 31, 32}))
        return 1;
    if (k == 91 && q == 82 && v.enemy_piece(71, kind_silver) && unattacked({81, 82, 71, 72}))
        return 1;
    return 0;
}

// Matches the square beside an enemy king on 12 or 92 when the enemy gold stands just beyond it:
// king 12, target 22, gold 32. Only the listed kinds qualify, and the side must not already attack
// the target.
int edge_king_gold_attack_square(int side, int square, int piece) {
    const view v(side);
    const int k = kind_of(piece);
    if (!(k == kind_silver || k == kind_gold || k == kind_bishop || k == kind_rook ||
          k == kind_promoted_silver || k == kind_horse || k == kind_dragon))
        return 0;
    if (!is_board_square(square)) return 0;
    const int q = v.form(square);
    const int king = v.enemy_king();
    if (!is_board_square(king)) return 0;
    const int kq = v.form(king);
    if (kq == 12 && q == 22 && v.own_attacks(22) == 0 && v.enemy_piece(32, kind_gold)) return 1;
    if (kq == 92 && q == 82 && v.own_attacks(82) == 0 && v.enemy_piece(72, kind_gold)) return 1;
    return 0;
}

namespace {

bool empty_hands() {
    return hand_total(0) == 0 && hand_total(1) == 0;
}

// The piece of the side on from (a board square) has the kind.
bool moves_kind(const view& v, int from, int kind) {
    return is_board_square(from) && is_side_piece(cur_board[from], v.side) &&
           kind_of(cur_board[from]) == kind;
}

}  // namespace

// Checks an empty square on the far rank, then the file below it. The square in front must differ
// from excluded_square and be unattacked by the side numbered index, which the caller chooses
// separately from side.
int edge_rank_drop_ok(int excluded_square, int square, int side, int index) {
    const view v(side);
    if (cur_ply == 0 || !is_board_square(square)) return 0;
    const int q = v.form(square);
    if (rank_of(q) != 1 || !v.empty(q)) return 0;
    const int next = v.at(q + 1);
    if (next == excluded_square || attack_map.free.count(next, index & 1) != 0) return 0;
    // Only the first piece met decides: for 51 the walk runs from 52 to 59, and the side's own
    // rook gives 0 while any other piece gives 1. Past 59 comes 60, whose rank of 0 ends the loop.
    for (int s = q + 1; rank_of(s) >= 1 && rank_of(s) <= 9; ++s) {
        const int c = v.code(s);
        if (c == empty_code) continue;
        return is_side_piece(c, v.side) && kind_of(c) == kind_rook ? 0 : 1;
    }
    return 1;
}

// Reports an enemy pawn drop on the square diagonal to the side's corner: 28 for 19, 88 for 99.
// The square must be empty, covered by the enemy alone, and on a file without an enemy pawn, as a
// second one there would be illegal.
int corner_pawn_drop_threat(int side, int corner) {
    const view v(side);
    const int c = v.form(corner);
    if (c != 19 && c != 99) return 0;
    const int b = c == 19 ? 28 : 88;
    if (!v.empty(b) || v.own_attacks(b) != 0 || v.enemy_attacks(b) == 0) return 0;
    if (hand_count(v.enemy, kind_pawn) == 0) return 0;
    return has_pawn_in_file(v.at(b), opponent_of(v.side)) ? 0 : 1;
}

// Matches a square one or two steps in front of an enemy lance still in its corner, for example 12
// or 13 against a lance on 11. Two steps away needs more: 12 empty, 13 unattacked by the side, and
// no own pawn on 15.
int faces_enemy_edge_lance(int side, int square) {
    const view v(side);
    if (!is_board_square(square)) return 0;
    const int q = v.form(square);
    for (int c : {11, 91}) {
        if (!v.enemy_piece(c, kind_lance)) continue;
        const bool near =
            q == c + 1 || (q == c + 2 && v.empty(c + 1) && !v.own_piece(c + 4, kind_pawn) &&
                           v.own_attacks(c + 2) == 0);
        if (near && v.own_attacks(c + 1) == 0 && v.own_attacks(c) == 0) return 1;
    }
    return 0;
}

// Once each hand holds a bishop, flags a gold going to an empty 79 beneath the side's king on 88.
int gold_move_unwanted(int side, int from, int to) {
    const view v(side);
    if (!bishop_exchange_hands() || !moves_kind(v, from, kind_gold)) return 0;
    return v.form(target_of(to)) == 79 && v.empty(79) && v.own_piece(88, kind_king) ? 1 : 0;
}

// Flags a knight jump to 77 or 97 before any capture, with the bishop on 88, the pawn on 67 and 65
// empty. The side's king must be on file 6 or 7 and the enemy king on files 6 to 9, both read in
// sente's form.
int knight_jump_unwanted(int side, int from, int to) {
    const view v(side);
    if (!empty_hands() || !moves_kind(v, from, kind_knight)) return 0;
    const int t = v.form(target_of(to));
    if ((t != 77 && t != 97) || !v.empty(t)) return 0;
    if (!v.own_piece(88, kind_bishop) || !v.own_piece(67, kind_pawn) || v.own_piece(55, kind_pawn))
        return 0;
    if (!v.empty(65)) return 0;
    const int own_king = v.own_king(), enemy_king = v.enemy_king();
    if (!is_board_square(own_king) || !is_board_square(enemy_king)) return 0;
    const int own_file = file_of(v.form(own_king));
    return (own_file == 6 || own_file == 7) && file_of(v.form(enemy_king)) > 5 ? 1 : 0;
}

// Flags the push to 86 when nothing of the side covers 87, the square the pawn leaves behind in
// front of its bishop on 88.
int bishop_side_pawn_push_unsafe(int side, int from, int to) {
    const view v(side);
    if (!empty_hands() || !moves_kind(v, from, kind_pawn)) return 0;
    return v.form(target_of(to)) == 86 && v.own_piece(88, kind_bishop) &&
                   v.own_piece(77, kind_pawn) && v.own_attacks(87) == 0
               ? 1
               : 0;
}

// Flags a push onto an empty square in front of an enemy pawn when the enemy attacks it at least
// as often as the side. The pushing pawn is itself one of the side's attackers, so one enemy
// attacker is enough if it stands alone.
int pawn_push_meets_enemy_pawn(int side, int from, int to) {
    const view v(side);
    if (!moves_kind(v, from, kind_pawn)) return 0;
    const int t = v.form(target_of(to));
    if (!is_board_square(t) || !v.empty(t) || v.enemy_attacks(t) < v.own_attacks(t)) return 0;
    const bool exchange = bishop_exchange_hands(), none = empty_hands();
    if (!exchange && !none) return 0;
    // The push to 86 is judged in both hand situations; the edge pushes to 15 and 95 only while
    // both hands are empty.
    if (t == 86)
        return v.enemy_piece(85, kind_pawn) && v.empty(84) && !v.own_piece(88, kind_rook) ? 1 : 0;
    if (!none || (t != 15 && t != 95)) return 0;
    if (!v.enemy_piece(t - 1, kind_pawn) || !v.empty(t - 2)) return 0;
    const int king = v.own_king();
    if (!is_board_square(king)) return 0;
    const int edge = file_of(t);
    const int gap = file_of(v.form(king)) - edge;
    // The king must be within three files of the push: against 15, a king on file 4 gives a gap of
    // 3 and matches, while file 5 gives 4 and does not.
    return gap <= 3 && gap >= -3 ? 1 : 0;
}

// Matches a corner and a neighbouring square when enemy pieces the side does not attack hold the
// squares around them. For 99 and 98 these are 89 and 88, and 97 must also be unattacked; for 99
// and 88 they are 89 and 98.
int corner_square_enemy_flanked(int side, int corner, int next) {
    const view v(side);
    const int c = v.form(corner), n = v.form(next);
    auto enemy_free = [&](int s) {
        return is_enemy_piece(v.code(s), v.side) && v.own_attacks(s) == 0;
    };
    if (c == 99 && n == 98) return enemy_free(89) && enemy_free(88) && v.own_attacks(97) == 0;
    if (c == 99 && n == 88) return enemy_free(89) && enemy_free(98);
    if (c == 19 && n == 18) return enemy_free(29) && enemy_free(28) && v.own_attacks(17) == 0;
    if (c == 19 && n == 28) return enemy_free(29) && enemy_free(18);
    return 0;
}

int silver_move_unwanted(int side, int from, int to) {
    const view v(side);
    if (!moves_kind(v, from, kind_silver)) return 0;
    const int f = v.form(from), t = v.form(target_of(to));
    if (!is_board_square(t) || !v.empty(t)) return 0;
    // This step from 79 is shared by two tests below: with pawns or nothing in hand it also needs
    // the pawn on 97, but with both hands empty it is enough by itself.
    const bool castle_step = f == 79 && (t == 68 || t == 78) && v.own_piece(88, kind_bishop) &&
                             v.own_piece(77, kind_pawn) && !v.own_piece(78, kind_gold) &&
                             !v.own_piece(78, kind_king);
    if (pawn_only_hands() && castle_step && v.own_piece(97, kind_pawn)) return 1;
    const int king = v.own_king();
    // True when the side's king is on files 4 to 9, so that a silver going to 38 or 39 heads for
    // the lower files.
    const bool king_right = is_board_square(king) && file_of(v.form(king)) > 3;
    if (bishop_exchange_hands() && f == 47 && t == 38 && king_right) return 1;
    if (empty_hands() && ((t == 39 && king_right) || castle_step)) return 1;
    return 0;
}

// Covers a bishop stepping back from 88 to 79 beneath a silver on 68, and bishop moves to 97 or 88
// beside a king already on 87 or 98. Empty hands also count as pawn-only, so a move that misses
// the first shape still reaches the second group.
int bishop_move_blocks_castle(int side, int from, int to) {
    const view v(side);
    if (!moves_kind(v, from, kind_bishop)) return 0;
    const int f = v.form(from), t = v.form(target_of(to));
    if (!is_board_square(t) || !v.empty(t)) return 0;
    if (empty_hands() && f == 88 && t == 79 && v.own_piece(68, kind_silver) && v.empty(77))
        return 1;
    if (!pawn_only_hands()) return 0;
    const int king = v.own_king();
    if (!is_board_square(king)) return 0;
    const int k = v.form(king);
    if (k != 87 && k != 98) return 0;
    if (t == 97 && v.own_piece(86, kind_pawn)) return 1;
    if (t == 88 && f != 77 && !v.empty(77) && v.own_piece(66, kind_pawn)) return 1;
    return 0;
}

// Matches an entry square on the enemy's back rank, 71 or 31, beside a rook or gold on 82 or 22,
// while the side attacks none of the key squares nearby.
int back_rank_entry_square(int side, int square) {
    const view v(side);
    if (!is_board_square(square)) return 0;
    // The hand may hold pawns and at most one bishop: three pawns and a bishop leave 4 - 3 - 1 =
    // 0, but an added silver leaves 1 and is refused.
    if (hand_total(v.own) - hand_count(v.own, kind_pawn) - hand_count(v.own, kind_bishop) != 0 ||
        hand_count(v.own, kind_bishop) > 1)
        return 0;
    const int q = v.form(square);
    // The 31 shape is the 71 shape with the files turned (53 stays on file 5).
    for (const bool turned : {false, true}) {
        // Mirrors the files only, so 71 becomes 31, 82 becomes 22 and 93 becomes 13. The result is
        // still in sente's form, and the view then turns it for gote.
        auto sq = [&](int s) { return turned ? make_square(10 - file_of(s), rank_of(s)) : s; };
        if (q != sq(71) || v.own_attacks(sq(71)) != 0) continue;
        if (!v.enemy_piece(sq(82), kind_rook) && !v.enemy_piece(sq(82), kind_gold)) continue;
        if (!v.empty(sq(72))) continue;
        if (v.own_attacks(sq(72)) || v.own_attacks(sq(62)) || v.own_attacks(sq(83))) continue;
        if (!v.enemy_piece(53, kind_pawn) || v.enemy_attacks(53) == 0 || v.own_attacks(53) != 0)
            continue;
        const int edge = sq(93);
        if (!v.empty(edge) && !v.enemy_piece(edge, kind_pawn)) continue;
        if (v.enemy_attacks(edge) == 0 || v.own_attacks(edge) != 0) continue;
        return 1;
    }
    return 0;
}

namespace {

// The side's castle plan index, -1 none.
int side_plan(const view& v) {
    return castle_plan_index[v.own];
}

}  // namespace

// Flags rook moves to an empty square that do not suit the structure. With a bishop in each hand
// the first block gives the final answer; the later shapes are tried only when both hands are
// empty.
int rook_move_unwanted(int side, int from, int to) {
    const view v(side);
    if (!moves_kind(v, from, kind_rook)) return 0;
    const int f = v.form(from), t = v.form(target_of(to));
    if (!is_board_square(t) || !v.empty(t)) return 0;
    if (bishop_exchange_hands()) {
        if (t == 27) return 1;
        if (t == 38 && !v.empty(37) && !v.enemy_piece(35, kind_pawn)) return 1;
        if (t == 58 && v.own_piece(57, kind_pawn) && v.own_piece(56, kind_silver)) return 1;
        return file_of(t) == 1 && v.own_piece(19, kind_lance) ? 1 : 0;
    }
    if (!empty_hands()) return 0;
    if (t == 58 && f != 28 && v.own_piece(57, kind_pawn) && !v.enemy_piece(55, kind_pawn)) return 1;
    if (t == 98 && v.own_piece(99, kind_lance)) return 1;
    if (t == 27 && (v.own_piece(37, kind_silver) ||
                    (v.own_piece(37, kind_pawn) && v.empty(36) && v.empty(35))))
        return 1;
    if (t == 48) {
        if (v.own_piece(47, kind_pawn) && is_side_piece(v.code(46), v.side) &&
            kind_of(v.code(46)) != kind_bishop)
            return 1;
        const int king = v.own_king();
        // Excluding a rook that comes from 47 matters, because it would itself be the piece that
        // makes 47 occupied.
        if (f != 47 && !v.empty(47) && v.empty(45) && v.empty(44) && v.enemy_attacks(46) == 0 &&
            is_board_square(king) && file_of(v.form(king)) <= 3)
            return 1;
    }
    // A rook leaving 28 behind its advanced pawn on 25 is flagged if it lands behind another own
    // pawn with no enemy pawn near it: for 78, a pawn on 77 and no enemy pawn on 76 or 75.
    if (f == 28 && v.own_piece(25, kind_pawn) &&
        (t == 58 || t == 68 || t == 78 || t == 88 || t == 98) && v.own_piece(t - 1, kind_pawn) &&
        !v.enemy_piece(t - 2, kind_pawn) && !v.enemy_piece(t - 3, kind_pawn))
        return 1;
    if (t == 38 && v.own_piece(37, kind_pawn) && v.empty(36) && v.empty(35) &&
        v.enemy_attacks(36) == 0)
        return 1;
    // A rook going to 37 is flagged unless the side's castle plan index is in this list, where -1
    // means no plan.
    if (t == 37) {
        const int plan = side_plan(v);
        for (int p : {-1, 0, 5, 7, 8, 11, 13, 26, 27})
            if (plan == p) return 0;
        return 1;
    }
    return 0;
}

// Judges the push of the pawn on 97 in the early stages of a yagura plan by where the enemy silver
// and knight stand.
int yagura_edge_pawn_push_unsafe(int side, int from) {
    const view v(side);
    if (game_stage > 1 || !is_yagura_plan(side_plan(v))) return 0;
    if (!is_board_square(from) || v.form(from) != 97 || !v.own_piece(97, kind_pawn)) return 0;
    // This exception must come before the loop: a silver on 62 alone gives 1 there, but together
    // with a knight on 73 the answer is 0.
    if (v.enemy_piece(73, kind_knight) && v.enemy_piece(62, kind_silver)) return 0;
    if (v.own_piece(86, kind_silver)) return 0;
    for (int s : {84, 73, 62, 71})
        if (v.enemy_piece(s, kind_silver)) return 1;
    // With no silver on the squares above, a knight still on 81 counts only together with a silver
    // on 64 or 53.
    return v.enemy_piece(81, kind_knight) &&
                   (v.enemy_piece(64, kind_silver) || v.enemy_piece(53, kind_silver))
               ? 1
               : 0;
}

}  // namespace quendo
