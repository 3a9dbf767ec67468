/*
 * Grades both kings of the current ply and writes the result to two shared globals.
 * assess_king_danger is the entry: it turns each king's advance measure into a base code, lets
 * pressure around the kings and then a heavy hand override it, and stores the codes by side index
 * but the other figures as own and enemy. The helpers return plain numbers, and the attack maps
 * must already match the position because they are only read here.
 */
#include "search/king_danger_state.h"

#include <algorithm>

#include "movegen/guard_measures.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

namespace {

// The side's king square of cur_ply, 0 when that king is not on the board.
int king_square_of(int side) {
    const int k = cur_piece_list[king_slot(side)];
    // The board is checked as well as the list, so a listed square without that side's king counts
    // as no king.
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// The board square at file f and rank r, or 0 off the board.
int square_at(int f, int r) {
    return f >= 1 && f <= 9 && r >= 1 && r <= 9 ? make_square(f, r) : 0;
}

int free_count(int square, int side) {
    return attack_map.free.count(square, side_index(side));
}

}  // namespace

int king_advance_measure(int side, int king) {
    refresh_cur_pointers();
    if (!is_board_square(king)) return 0;
    const int enemy = opponent_of(side);
    const int f = file_of(king);
    // Ranks as the side sees them: 1 is the enemy's back rank, 9 its own.
    const auto actual = [side](int r) { return side ? r : 10 - r; };
    const int r = side ? rank_of(king) : 10 - rank_of(king);
    if (r >= 7) return 0;
    if (r == 1) {
        for (int df : {-1, 1}) {
            const int q = square_at(f + df, actual(1));
            if (q && free_count(q, enemy) > 0) return 3;
        }
        return 4;
    }
    int m = 4;
    if (r >= 3) {
        int j = 0, k = 0, l = 0, d = 0;
        // Looks at three files from two ranks ahead up to the enemy's back rank, so r = 4 covers
        // six squares and r = 3 only three; squares off the board count in d as if defended.
        for (int rr = r - 2; rr >= 1; --rr)
            for (int df = -1; df <= 1; ++df) {
                const int q = square_at(f + df, actual(rr));
                if (!q) {
                    ++d;
                    continue;
                }
                const bool defended = free_count(q, side) > 0;
                const bool attacked = free_count(q, enemy) > 0;
                // A square that both sides attack raises j for sente but not for gote, whose test
                // asks only for a missing defence.
                if (side ? (!defended || attacked) : !defended) ++j;
                if (attacked) ++k;
                if (side ? (cur_board[q] == empty_code && attacked && !defended)
                         : (attacked && !defended))
                    ++l;
                if (defended) ++d;
            }
        if (j == 0) {
            m = 4;
        } else if (j > 1 || r > 4) {
            m = 1;
            // Returns past the room test, which could otherwise halve 1 to 0.
            if (d >= 4 && k == 1) return 1;
        } else if (d >= 4) {
            // Reached at r = 4: one square of six failed, so the other five are defended or off
            // the board and d is at least 5; at r = 3 d cannot pass 3.
            return 3;  // j = 1, r <= 4
        } else {
            m = 1;
            if (k > 0) return l > 0 ? 0 : 1;
            if (r == 5) return 1;
            if (d > 1) {
                m = 3;
            } else {
                m = 2;
                const int e = side_index(enemy);
                const int minor = hand_count(e, kind_pawn) + hand_count(e, kind_knight);
                if (r == 3 && hand_total(e) == minor) m = 4;
            }
        }
    }
    // Room ahead: one square of the rank in front that the enemy does not attack and that is
    // empty or holds an enemy piece.
    for (int df = -1; df <= 1; ++df) {
        const int q = square_at(f + df, actual(r - 1));
        if (!q || free_count(q, enemy) > 0) continue;
        const int code = cur_board[q];
        if (code == empty_code || owner_of(code) == enemy) return m;
    }
    // Integer halving when blocked: 4 becomes 2, which assess_king_danger turns into code 16
    // instead of 32, while 3 becomes 1 and drops to code 0.
    return m / 2;
}

int hand_attack_weight(int side) {
    refresh_cur_pointers();
    const int i = side_index(side);
    // A rook, a gold and a silver weigh 7, and a knight more reaches the 8 that assess_king_danger
    // tests for.
    int w = 3 * (hand_count(i, kind_bishop) + hand_count(i, kind_rook)) +
            2 * (hand_count(i, kind_silver) + hand_count(i, kind_gold)) +
            hand_count(i, kind_lance) + hand_count(i, kind_knight);
    for (int slot = 37; slot <= 38; ++slot) {
        const int q = cur_piece_list[slot];
        if (!is_board_square(q)) continue;
        const int code = cur_board[q];
        if (is_piece(code) && owner_of(code) == side && in_promotion_zone(side, q)) w += 3;
    }
    return w;
}

int attackers_near_king(int side) {
    refresh_cur_pointers();
    const int king = king_square_of(opponent_of(side));
    if (!king) return 0;
    const int kf = file_of(king), kr = rank_of(king);
    const int pawn_ahead = side ? -2 : 2;
    const int enemy_pawn = make_piece(opponent_of(side), kind_pawn);
    int n = 0;
    for (int f = std::max(1, kf - 2); f <= std::min(9, kf + 2); ++f)
        for (int r = std::max(1, kr - 2); r <= std::min(9, kr + 2); ++r) {
            const int q = make_square(f, r);
            const int code = cur_board[q];
            if (!is_piece(code) || owner_of(code) != side) continue;
            const int kind = kind_of(code);
            if (kind == kind_bishop || kind == kind_rook || kind == kind_horse ||
                kind == kind_dragon)
                continue;
            // The comparison is strict, so pieces level with the king still count.
            const bool behind = side ? r > kr : r < kr;
            if ((kind == kind_pawn || kind == kind_lance || kind == kind_knight) && behind)
                continue;
            if (kind == kind_pawn) {
                const int ahead = q + pawn_ahead;
                if (is_board_square(ahead) && cur_board[ahead] == enemy_pawn) continue;
            }
            ++n;
        }
    return n;
}

int assess_king_danger(int side) {
    refresh_cur_pointers();
    const int ks = king_square_of(sente), kg = king_square_of(gote);
    int code_s = 0, code_g = 0;
    const int as = king_advance_measure(sente, ks);
    const int ag = king_advance_measure(gote, kg);
    const auto by_measure = [](int a) { return a >= 4 ? 32 : a >= 2 ? 16 : 0; };
    code_s = by_measure(as);
    code_g = by_measure(ag);

    // Pressure: the other side's free attacks on the king's neighbours.
    const int ps = ks ? sum_attacks_around(ks, sente) : 0;
    const int pg = kg ? sum_attacks_around(kg, gote) : 0;
    // Only one-sided pressure counts: with ps = 3 and pg = 1 sente's code becomes 2 even if it was
    // 32, but with both at 2 or more neither code changes.
    if (ps >= 2 && pg <= 1)
        code_s = 2;
    else if (pg >= 2 && ps <= 1)
        code_g = 2;

    const int ws = hand_attack_weight(sente);
    const int weight_s = ws + 2 * attackers_near_king(sente);
    // The low four bits are zero for 0, 16 and 32, so a heavy hand replaces those but not the 2
    // set by pressure. The test uses ws, without the nearby attackers that weight_s adds.
    if (ks && (code_s & 0x0F) == 0 && code_g != 32 && ws >= 8) code_s = 1;
    const int wg = hand_attack_weight(gote);
    const int weight_g = wg + 2 * attackers_near_king(gote);
    // Sees sente's code after the step above: if 32 has just become 1, gote may take 1 too, so
    // swapping the two tests can change the result.
    if (kg && (code_g & 0x0F) == 0 && code_s != 32 && wg >= 8) code_g = 1;

    king_danger_code[side_index(sente)] = static_cast<std::uint8_t>(code_s);
    king_danger_code[side_index(gote)] = static_cast<std::uint8_t>(code_g);
    const bool s = side != 0;
    king_danger_state.own_king = static_cast<std::uint8_t>(s ? ks : kg);
    king_danger_state.enemy_king = static_cast<std::uint8_t>(s ? kg : ks);
    king_danger_state.enemy_escape = static_cast<std::int16_t>(s ? ag : as);
    king_danger_state.own_pressure = static_cast<std::int16_t>(s ? ps : pg);
    king_danger_state.enemy_pressure = static_cast<std::int16_t>(s ? pg : ps);
    king_danger_state.own_weight = static_cast<std::int16_t>(s ? weight_s : weight_g);
    king_danger_state.enemy_weight = static_cast<std::int16_t>(s ? weight_g : weight_s);
    return 0;
}

}  // namespace quendo
