// The king-attack patterns. Every shape is written once, as sente attacking a king on the
// right-hand files; the view below reads the board turned half round when gote attacks, and
// for the shapes written with fixed squares also with the files mirrored, so the same text
// serves every wing and both sides.
#include "plans/king_patterns.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

const std::uint8_t king_pattern_depth_table[8] = {1, 5, 6, 7, 8, 9, 10, 11};

namespace {

// The attacker's view of the board: squares are written as sente sees them; turned when gote
// attacks (a square s is read at 110 - s), wing when a fixed shape is read on the mirrored
// files (file f at 10 - f).
struct pattern_view {
    int side = sente;
    int own = 1;    // side index of the attacker
    int enemy = 0;  // side index of the defender
    bool turned = false;
    bool wing = false;
    int king = 0;  // the enemy king, turned but never wing-mirrored
};
pattern_view view;

constexpr int wing_square(int s) {
    return (10 - file_of(s)) * 10 + rank_of(s);
}
// View square to board square and back (both mirrors are their own inverse and commute).
int actual(int v) {
    const int s = view.wing ? wing_square(v) : v;
    return view.turned ? 110 - s : s;
}

int code(int v) {
    return is_board_square(v) ? cur_board[actual(v)] : wall_code;
}
bool empty(int v) {
    return is_board_square(v) && cur_board[actual(v)] == empty_code;
}
bool occupied(int v) {
    return is_piece(code(v));
}
bool own(int v) {
    const int c = code(v);
    return is_piece(c) && owner_of(c) == view.side;
}
bool enemy(int v) {
    const int c = code(v);
    return is_piece(c) && owner_of(c) != view.side;
}
bool own_kind(int v, int kind) {
    return own(v) && kind_of(code(v)) == kind;
}
bool enemy_kind(int v, int kind) {
    return enemy(v) && kind_of(code(v)) == kind;
}
bool own_promoted(int v) {
    return own(v) && is_promoted(code(v));
}
// A pawn, lance or knight (unpromoted) of either side.
bool minor_piece(int v) {
    const int k = kind_of(code(v));
    return occupied(v) && k >= kind_pawn && k <= kind_knight;
}
bool empty_own_or_knight(int v) {
    return empty(v) || own(v) || kind_of(code(v)) == kind_knight;
}

int own_count(int v) {
    return is_board_square(v) ? attack_map.free.count(actual(v), view.own) : 0;
}
int enemy_count(int v) {
    return is_board_square(v) ? attack_map.free.count(actual(v), view.enemy) : 0;
}
// The king cannot step there: off the board, an enemy piece, or attacked in the full map.
bool sealed(int v) {
    return !is_board_square(v) || enemy(v) || attack_map.full.count(actual(v), view.own) > 0;
}
// The i-th attacker of the side index on v in the free map, as a view square (0 for none).
int attacker(int v, int index, int i) {
    if (!is_board_square(v)) return 0;
    const int s = attack_map.free.attacker(actual(v), index, i);
    return s ? actual(s) : 0;
}
bool rook_or_dragon(int v) {
    return occupied(v) && unpromoted_kind(code(v)) == kind_rook;
}
bool bishop_or_horse(int v) {
    return occupied(v) && unpromoted_kind(code(v)) == kind_bishop;
}
// The first own rook or dragon among the attackers of v (other than `besides`), 0 for none.
int own_rook_attacker(int v, int besides = 0) {
    for (int i = 0, n = own_count(v); i < n; ++i) {
        const int a = attacker(v, view.own, i);
        if (a != besides && rook_or_dragon(a)) return a;
    }
    return 0;
}
// The first own rook or dragon on the rank among the attackers of v, 0 for none.
int own_rook_on_rank(int v, int rank) {
    for (int i = 0, n = own_count(v); i < n; ++i) {
        const int a = attacker(v, view.own, i);
        if (rook_or_dragon(a) && rank_of(a) == rank) return a;
    }
    return 0;
}

int hand(int kind) {
    return hand_count(view.own, kind);
}
bool drop(int kind, int v) {
    cur_move = {static_cast<std::uint8_t>(hand_slot(view.own, kind)),
                static_cast<std::uint8_t>(actual(v))};
    return true;
}
bool board_move(int from, int to, bool promote) {
    cur_move = {static_cast<std::uint8_t>(actual(from)),
                static_cast<std::uint8_t>(actual(to) | (promote ? promote_flag : 0))};
    return true;
}
// Promotes whatever can (not a gold, a king or a piece already promoted).
bool promotable(int v) {
    return can_promote_kind(kind_of(code(v)));
}
bool unpromoted_rook(int v) {
    return kind_of(code(v)) == kind_rook;
}

// For the shapes with fixed squares: true when the enemy king stands on the literal square or
// on its mirror, with the view's wing set to match.
bool king_on(int literal) {
    if (view.king == literal) {
        view.wing = false;
        return true;
    }
    if (view.king == wing_square(literal)) {
        view.wing = true;
        return true;
    }
    return false;
}

// Row 1, second form: the squares from Z along d up to the edge are all covered, the enemy
// holds the back-rank square above each at most through its king or a distant rook, and the
// two squares back towards the rook keep the king from slipping out.
bool back_line_holds(int e, int d) {
    const int z = e + 1;
    for (int s = z + d; is_board_square(s); s += d) {
        if (!enemy(s) && own_count(s) < 1) return false;
        const int above = s - 2;
        const int n = enemy_count(above);
        if (n > 1) return false;
        if (n == 1) {
            const int a = attacker(above, view.enemy, 0);
            if (!is_king(code(a)) && !(rook_or_dragon(a) && rank_of(a) >= 3)) return false;
        }
    }
    for (int w : {z - d, z - 2 * d}) {
        if (w == z - 2 * d && enemy(e - d)) break;
        if (!enemy(w) && own_count(w) < 1) return false;
        const int behind = w - 1;
        if ((empty(behind) || own(behind)) && own_count(behind) == 0) {
            const int a = attacker(w - 2, view.enemy, 0);
            if (a && !is_king(code(a))) return false;
        }
    }
    return true;
}

bool row_1() {
    const int e = view.king;
    if (rank_of(e) != 2) return false;
    const int golds = hand(kind_gold);
    const int q = e + 1;
    if (golds >= 1 && empty(q) && enemy_count(q) <= 1 && own_count(q) >= 1 &&
        (golds > 1 || (hand(kind_silver) >= 1 && sealed(q - 10) && sealed(q + 10))) &&
        enemy_count(e) == 0) {
        bool open = true;
        for (int d : {e - 11, e + 9})
            if (!sealed(d) && !(empty(d + 1) && enemy_count(d + 1) <= 1)) open = false;
        if (open) return drop(golds > 1 ? kind_gold : kind_silver, q);
    }
    if (golds == 0 && hand(kind_rook) == 0) return false;
    const int b = e - 1;
    if (!empty(b) || own_count(b) < 1 || enemy_count(b) > 1) return false;
    const int r = attacker(b, view.own, 0);
    if (!rook_or_dragon(r)) return false;
    if (!enemy(e + 1) && own_count(e + 1) < 1) return false;
    int guard = 0, second_guard = 0, d = 0;
    if (file_of(e) <= 3 && file_of(r) > file_of(e)) {
        guard = 22, second_guard = e == 32 ? 32 : 0, d = -10;
    } else if (file_of(e) >= 7 && file_of(r) < file_of(e)) {
        guard = 82, second_guard = e == 72 ? 72 : 0, d = 10;
    } else {
        return false;
    }
    for (int g : {guard, second_guard}) {
        if (!g) continue;
        const int s = actual(g);
        for (int i = 0, n = attack_map.full.count(s, view.enemy); i < n; ++i)
            if (bishop_or_horse(actual(attack_map.full.attacker(s, view.enemy, i)))) return false;
    }
    if (!back_line_holds(e, d)) return false;
    return drop(golds ? kind_gold : kind_rook, b);
}

// No enemy bishop, rook, horse or dragon attacks v, except one straight down its file.
bool only_file_sliders_attack(int v) {
    for (int i = 0, n = enemy_count(v); i < n; ++i) {
        const int a = attacker(v, view.enemy, i);
        const int k = unpromoted_kind(code(a));
        if ((k == kind_bishop || k == kind_rook) &&
            !(file_of(a) == file_of(v) && rank_of(a) < rank_of(v)))
            return false;
    }
    return true;
}

bool row_2() {
    const int e = view.king;
    if (rank_of(e) != 1 || (hand(kind_gold) == 0 && hand(kind_silver) == 0)) return false;
    auto fits = [](int q) {
        if (!empty(q) || enemy_count(q) > 2 || own_count(q) < 2) return false;
        for (int i = 0; i < 2; ++i)
            if (!only_file_sliders_attack(attacker(q, view.own, i))) return false;
        return hand(kind_gold) > 0 || (sealed(q - 10) && sealed(q + 10));
    };
    int q = e + 1;
    if (!fits(q)) {
        if (!king_on(11)) return false;
        q = 22;
        if (!fits(q)) return false;
    }
    return drop(hand(kind_gold) ? kind_gold : kind_silver, q);
}

bool row_3() {
    if (!king_on(22) || !hand(kind_bishop) || !hand(kind_gold)) return false;
    if (!empty(31) || enemy_count(31) > 1) return false;
    if (!(own_kind(42, kind_gold) || own_promoted(42) || own_kind(42, kind_king))) return false;
    if (!empty_own_or_knight(21)) return false;
    for (int s : {33, 14, 24, 34})
        if (!enemy(s) || !minor_piece(s)) return false;
    for (int s : {12, 13, 23, 32, 11})
        if (!empty(s) && !own(s) && !minor_piece(s)) return false;
    return drop(kind_bishop, 31);
}

bool row_4() {
    if (!king_on(22)) return false;
    if ((!hand(kind_bishop) && !hand(kind_silver)) || (!hand(kind_gold) && !hand(kind_rook)))
        return false;
    if (!empty(31) || enemy_count(31) > 1 || own_count(31) < 1) return false;
    if (enemy_count(22) != 0 || own_count(32) < 1 || !empty_own_or_knight(21)) return false;
    if (!sealed(33) || !sealed(23) || !sealed(13)) return false;
    if (!hand(kind_gold) && !sealed(11)) return false;
    return drop(hand(kind_silver) ? kind_silver : kind_bishop, 31);
}

bool row_5() {
    if (!king_on(22)) return false;
    if (!empty(23) || enemy_count(23) > 1 || own_count(23) < 1 || enemy_count(22) != 0)
        return false;
    if (!sealed(13) || !sealed(33)) return false;
    const int golds = hand(kind_gold), silvers = hand(kind_silver);
    const int lances = hand(kind_lance), rooks = hand(kind_rook);
    if (golds && (lances || silvers || rooks || golds >= 2) && sealed(41) && sealed(42) &&
        sealed(43) && sealed(44)) {
        return drop(lances    ? kind_lance
                    : silvers ? kind_silver
                    : rooks   ? kind_rook
                              : kind_gold,
                    23);
    }
    if ((golds || silvers) && (lances || rooks || golds + silvers >= 2) && sealed(31) &&
        empty(12) && enemy_count(12) <= 1)
        return drop(silvers ? kind_silver : kind_gold, 23);
    return false;
}

// The king's back-rank neighbours are read on the squares 31 and 11 wherever the king is.
bool row_6() {
    const int e = view.king;
    if (rank_of(e) != 1 || !hand(kind_gold)) return false;
    const int front = e + 1, target = e + 2;
    if (!empty(front) || enemy_count(target) != 0 || !(empty(target) || enemy(target)))
        return false;
    const int r = own_rook_attacker(target);
    if (!r) return false;
    const bool right_open = empty(e + 11) && enemy_count(e + 11) == 1;
    const bool left_open = empty(e - 9) && enemy_count(e - 9) == 1;
    if (!(right_open || (occupied(31) && left_open))) return false;
    if (!(occupied(11) || (empty(e - 9) && enemy_count(e - 9) <= 1))) return false;
    return board_move(r, target, unpromoted_rook(r));
}

// An enemy gold, silver or bishop on g attacked by an own bishop or horse on b.
bool pinned_guard(int g, int b) {
    const int k = kind_of(code(g));
    if (!enemy(g) || (k != kind_gold && k != kind_silver && k != kind_bishop)) return false;
    if (!own(b) || !bishop_or_horse(b)) return false;
    for (int i = 0, n = own_count(g); i < n; ++i)
        if (attacker(g, view.own, i) == b) return true;
    return false;
}

bool row_7() {
    const int e = view.king;
    if (rank_of(e) != 2 || !hand(kind_gold)) return false;
    const int q = e + 1;
    const int n = enemy_count(q);
    if (!empty(q) || own_count(q) < 1) return false;
    if (n > 2 || (n == 2 && !pinned_guard(e - 10, e - 21) && !pinned_guard(e + 10, e + 19)))
        return false;
    if (!enemy(e - 1)) return false;
    auto side_holds = [](int corner, int beside) {
        return enemy(corner) ||
               (empty(corner) && own_count(beside) >= 1 && enemy_count(beside) <= 1);
    };
    if (file_of(e) != 1 && !side_holds(e - 11, e - 10)) return false;
    if (file_of(e) != 9 && !side_holds(e + 9, e + 10)) return false;
    return drop(kind_gold, q);
}

// Row 8's two forms, by the side of the king the bishop drops on: the drop square x, the
// square beside the king the bishop covers, the far corner and the three squares on the other
// side.
bool row_8_form(int x, int beside, int corner, int other_beside, int other_corner) {
    if (!empty(x) || enemy_count(x) > 1) return false;
    if (!empty(beside) || enemy_count(beside) > 1 || own_count(beside) < 1) return false;
    if (!sealed(corner) || !sealed(other_beside) || !sealed(other_corner)) return false;
    return drop(kind_bishop, x);
}

bool row_8() {
    const int e = view.king;
    if (rank_of(e) != 2 || !hand(kind_bishop) || !hand(kind_gold) || !sealed(e + 1)) return false;
    auto toward_nine = [e] { return row_8_form(e + 9, e + 10, e + 11, e - 10, e - 11); };
    auto toward_one = [e] { return row_8_form(e - 11, e - 10, e - 9, e + 10, e + 9); };
    // Gote tries the forms in the other order.
    return view.turned ? toward_one() || toward_nine() : toward_nine() || toward_one();
}

bool row_9() {
    if (!king_on(11) || (!hand(kind_gold) && !hand(kind_rook))) return false;
    if (!enemy_kind(12, kind_lance) || !enemy_kind(22, kind_silver)) return false;
    const int golds = hand(kind_gold), silvers = hand(kind_silver);
    const int bishops = hand(kind_bishop), rooks = hand(kind_rook);
    const bool open21 = empty(21) || enemy(21);
    if (((rooks && (golds || silvers)) || silvers || golds >= 2) && open21 &&
        (own_kind(32, kind_gold) || own_kind(32, kind_silver) || own_kind(32, kind_bishop) ||
         own_promoted(32)) &&
        enemy_count(32) == 0 && own_count(32) >= 1 && enemy_count(21) <= 1) {
        const int k = kind_of(code(32));
        return board_move(32, 21, k == kind_silver || k == kind_bishop);
    }
    if ((silvers || bishops || golds >= 2) && open21 &&
        (own_kind(42, kind_gold) || own_kind(42, kind_rook) || own_promoted(42)) &&
        enemy_count(32) == 0 && own_count(21) >= 1 && enemy_count(21) <= 1) {
        const int a = attacker(21, view.own, 0);
        const int k = kind_of(code(a));
        return board_move(
            a, 21, k == kind_rook || k == kind_bishop || k == kind_silver || k == kind_knight);
    }
    if (!enemy_kind(21, kind_knight) || !enemy_kind(13, kind_pawn) || !enemy_kind(23, kind_pawn))
        return false;
    const bool strong32 = own_kind(32, kind_gold) || own_kind(32, kind_rook) || own_promoted(32);
    if (golds && enemy_kind(33, kind_pawn) && strong32 && enemy_count(22) <= 1 &&
        own_count(31) > enemy_count(31) &&
        ((empty(42) && own_count(42) > enemy_count(42)) || own_kind(42, kind_gold) ||
         own_kind(42, kind_rook) || own_kind(42, kind_king) || own_promoted(42)))
        return board_move(32, 22, unpromoted_rook(32));
    if (strong32 && enemy_count(32) == 0 && own_count(32) >= 1 && enemy_count(22) <= 1)
        return board_move(32, 22, unpromoted_rook(32));
    return false;
}

bool row_10() {
    if (!king_on(13) || (!hand(kind_gold) && !hand(kind_rook))) return false;
    if (!own(34) || !bishop_or_horse(34)) return false;
    if (!own_kind(23, kind_silver) && !own_kind(23, kind_bishop)) return false;
    if (!empty(12) || enemy_count(12) > 2 || !sealed(24)) return false;
    return drop(hand(kind_gold) ? kind_gold : kind_rook, 12);
}

bool gold_and_silver_or_two_golds() {
    return hand(kind_gold) >= 2 || (hand(kind_gold) && hand(kind_silver));
}

bool row_11() {
    if (!king_on(22) || !gold_and_silver_or_two_golds()) return false;
    if (!empty(23) || enemy_count(23) > 1 || own_count(23) < 1 || enemy_count(22) != 0)
        return false;
    if (!sealed(41) || !sealed(42)) return false;
    return drop(kind_gold, 23);
}

bool row_12() {
    const int e = view.king;
    if (rank_of(e) != 2 || !gold_and_silver_or_two_golds()) return false;
    const int q = e - 9;
    if (!empty(q) || enemy_count(q) > 1 || own_count(q) < 1 || enemy_count(e - 10) > 1)
        return false;
    if (!sealed(e + 9) || !sealed(e + 10) || !sealed(e + 11)) return false;
    return drop(kind_gold, q);
}

bool row_13() {
    if (!king_on(11)) return false;
    if (!enemy_kind(12, kind_lance) || !enemy_kind(22, kind_silver) ||
        !enemy_kind(21, kind_knight) || !enemy_kind(31, kind_gold))
        return false;
    const int k = kind_of(code(32));
    if (!own(32) || !(k == kind_knight || k == kind_silver || k == kind_gold || k == kind_bishop ||
                      is_promoted(k)))
        return false;
    if (own_count(21) < 2 || enemy_count(22) > 2 || enemy_count(32) > 1) return false;
    if (!own_rook_on_rank(32, 2)) return false;
    return board_move(32, 21, promotable(32));
}

// 21 is taken by the side's first attacker; an own piece there leaves nothing to take.
bool row_14() {
    if (!king_on(11)) return false;
    if (!enemy_kind(12, kind_lance) || !enemy_kind(22, kind_silver) || own(21)) return false;
    if (own_count(21) < 1 || enemy_count(21) > 1 || !own_rook_on_rank(32, 2)) return false;
    if (kind_of(code(21)) == kind_gold) {
        if (enemy_count(22) > 2 || enemy_count(32) > 1) return false;
    } else if (!hand(kind_gold) || enemy_count(22) > 1 || enemy_count(32) != 0) {
        return false;
    }
    const int a = attacker(21, view.own, 0);
    if (is_king(code(a))) return false;
    return board_move(a, 21, promotable(a));
}

// No enemy lance, bishop, rook, horse or dragon attacks v.
bool no_enemy_line_attack(int v) {
    for (int i = 0, n = enemy_count(v); i < n; ++i) {
        const int k = kind_of(code(attacker(v, view.enemy, i)));
        if (k == kind_lance || k == kind_bishop || k == kind_rook || k == kind_horse ||
            k == kind_dragon)
            return false;
    }
    return true;
}

bool row_15() {
    const int e = view.king;
    if (rank_of(e) != 2 || !hand(kind_gold)) return false;
    const int q = e + 1;
    if (!(empty(q) || enemy(q)) || enemy_count(q) > 1 || own_count(q) < 2) return false;
    if (enemy_count(e) != 0 || enemy_count(e + 10) > 1 || enemy_count(e - 10) > 1) return false;
    const int a = attacker(q, view.own, 0);
    if (!no_enemy_line_attack(a)) return false;
    return board_move(a, q, promotable(a));
}

bool row_16() {
    if (!king_on(32) || !hand(kind_gold) || !hand(kind_bishop)) return false;
    if (!enemy_kind(11, kind_lance) || !enemy_kind(21, kind_knight)) return false;
    if (!empty(41) || !empty(23) || own_count(41) < 1) return false;
    if (enemy_count(41) > 1 || enemy_count(23) > 1 || enemy_count(32) != 0) return false;
    if (!sealed(42) || !sealed(43) || !sealed(33)) return false;
    return drop(kind_bishop, 41);
}

bool row_17() {
    if (!king_on(11)) return false;
    const int golds = hand(kind_gold), silvers = hand(kind_silver), lances = hand(kind_lance);
    const int bishops = hand(kind_bishop), rooks = hand(kind_rook);
    // (a) is a sente shape only.
    if (!view.turned && (silvers + golds >= 2 || (lances && (silvers || golds))) &&
        enemy_kind(21, kind_silver) && empty(12) && empty(22) && enemy_count(12) == 2 &&
        enemy_count(22) == 2 &&
        (own_kind(13, kind_silver) || own_kind(13, kind_gold) || own_promoted(13)))
        return drop(lances ? kind_lance : silvers ? kind_silver : kind_gold, 12);
    if ((golds || rooks) && empty(21) && enemy_count(21) <= 1 && own_count(21) >= 1 && sealed(12))
        return drop(golds ? kind_gold : kind_rook, 21);
    if (enemy_kind(12, kind_lance) && enemy_kind(21, kind_knight) && (golds || rooks) &&
        (silvers + bishops >= 2 || (golds >= 2 && (silvers || bishops))) &&
        enemy_kind(13, kind_pawn) && enemy_kind(23, kind_pawn) && empty(22) && empty(32) &&
        enemy_count(22) <= 1 && enemy_count(32) == 0 && own_count(32) >= 1)
        return drop(silvers ? kind_silver : !bishops ? kind_gold : kind_bishop, 22);
    return false;
}

// Row 18's forms: the rook takes z beside the king, whose square in front must stay covered,
// and the far corner on the king's other side.
bool row_18_form(int z, int corner) {
    if (!enemy(z) || enemy_count(z) > 1) return false;
    if (kind_of(code(z)) != kind_gold && !hand(kind_gold)) return false;
    const int r = own_rook_on_rank(z, rank_of(z));
    if (!r) return false;
    const int front = z + 1;
    if (!empty(front) || enemy_count(front) > 1) return false;
    bool other = false;
    for (int i = 0, n = own_count(front); i < n; ++i) other |= attacker(front, view.own, i) != r;
    if (!other) return false;
    if (own_count(corner) < 1 && !enemy(corner)) return false;
    return board_move(r, z, unpromoted_rook(r));
}

bool row_18() {
    const int e = view.king;
    if (rank_of(e) != 1) return false;
    auto toward_nine = [e] { return row_18_form(e + 10, e - 9); };
    auto toward_one = [e] { return row_18_form(e - 10, e + 11); };
    return view.turned ? toward_one() || toward_nine() : toward_nine() || toward_one();
}

bool row_19() {
    bool corner = king_on(11);
    if (!corner && !king_on(21)) return false;
    if (corner ? !sealed(21) && (!sealed(31) || !sealed(32)) : !sealed(31) || !sealed(32))
        return false;
    if (!own_kind(14, kind_pawn)) return false;
    bool lance_behind = false;
    for (int i = 0, n = own_count(14); i < n; ++i) {
        const int a = attacker(14, view.own, i);
        lance_behind |= kind_of(code(a)) == kind_lance && file_of(a) == 1 && rank_of(a) > 4;
    }
    if (!lance_behind || own(12)) return false;
    if (!own_kind(13, kind_gold) && !own_kind(13, kind_silver) && !own_promoted(13)) return false;
    const int n = enemy_count(13);
    if (n > 1 || (n == 1 && attacker(13, view.enemy, 0) != 12)) return false;
    return board_move(13, 12, kind_of(code(13)) == kind_silver);
}

bool row_20() {
    if (!king_on(11) || !hand(kind_bishop)) return false;
    if (!empty(22) || !empty(33) || own_count(22) < 1 || enemy_count(22) > 1) return false;
    if (enemy_count(33) != 0) return false;
    return drop(kind_bishop, 33);
}

// Only the king on 71 (gote's on 39): the shape has no mirrored wing.
bool row_21() {
    view.wing = false;
    if (view.king != 71) return false;
    if (!enemy_kind(61, kind_gold) || !enemy_kind(72, kind_silver) || !own_kind(74, kind_knight))
        return false;
    if (!empty(82) || enemy_count(82) > 1 || enemy_count(61) > 2) return false;
    if (!empty(62) || enemy_count(62) > 1) return false;
    const int r = own_rook_on_rank(61, 1);
    if (!r) return false;
    return board_move(r, 61, unpromoted_rook(r));
}

// The second form's neighbour test reads the square 12 wherever the king is.
bool row_22() {
    if ((king_on(12) || king_on(23)) && hand(kind_gold) && own(31) && bishop_or_horse(31) &&
        enemy_count(22) <= 1 && empty_own_or_knight(21) && enemy(33)) {
        bool walled = true;
        for (int s : {14, 24, 34}) walled &= enemy(s) && minor_piece(s);
        if (walled) return drop(kind_gold, 22);
    }
    view.wing = false;
    const int e = view.king;
    if (rank_of(e) != 2) return false;
    const int front = e + 1, back = e - 1;
    if (enemy_count(front) > 1 || enemy_count(back) > 1 || own(front) || own(back)) return false;
    if (!hand(kind_gold) && kind_of(code(front)) != kind_gold && kind_of(code(back)) != kind_gold)
        return false;
    const int side_sq = e + 10;
    if (!(empty(side_sq) || empty(12)) || !(enemy_count(side_sq) <= 1 || enemy_count(12) <= 1))
        return false;
    const int r1 = own_rook_attacker(back);
    if (!r1 || !own_rook_attacker(front, r1)) return false;
    return board_move(r1, back, unpromoted_rook(r1));
}

bool row_23() {
    if (!king_on(22) || !hand(kind_gold) || !hand(kind_silver)) return false;
    if (!empty(32) || enemy_count(32) > 1 || own_count(32) < 1 || enemy_count(22) != 0)
        return false;
    if (!sealed(23) || !sealed(13)) return false;
    if (hand(kind_gold) < 2 && !sealed(12)) return false;
    return drop(kind_gold, 32);
}

using pattern_fn = bool (*)();
constexpr pattern_fn patterns[king_pattern_count] = {
    row_1,  row_2,  row_3,  row_4,  row_5,  row_6,  row_7,  row_8,  row_9,  row_10, row_11, row_12,
    row_13, row_14, row_15, row_16, row_17, row_18, row_19, row_20, row_21, row_22, row_23};

// The number of the first row whose shape is there, 0 for none: the rows in order, each
// called by name rather than through the table (a call through a pointer is a jump the
// processor must guess, for every row of every detection).
template <std::size_t... i>
int first_pattern_row(std::index_sequence<i...>) {
    int found = 0;
    const auto try_row = [&](int row, auto pattern) {
        view.wing = false;
        if (!decltype(pattern)::value()) return false;
        found = row;
        return true;
    };
    (try_row(static_cast<int>(i) + 1, std::integral_constant<pattern_fn, patterns[i]>{}) || ...);
    return found;
}

}  // namespace

int detect_king_attack_pattern(int side) {
    if (search_level < 0 || search_level > 7 ||
        search_depth > king_pattern_depth_table[search_level])
        return 0;
    refresh_cur_pointers();
    const int king = cur_piece_list[opponent_king_slot(side)];
    if (!is_board_square(king)) return 0;
    view.side = side;
    view.own = side_index(side);
    view.enemy = 1 - view.own;
    view.turned = side == gote;
    view.wing = false;
    view.king = view.turned ? 110 - king : king;
    return first_pattern_row(std::make_index_sequence<king_pattern_count>{});
}

}  // namespace quendo
