/*
 * Answers attack, pin, move and promotion questions about the current ply's board, where a square
 * is file times ten plus rank. A bulk build fills the shared tsume_pins and then tsume_map, which
 * stay a snapshot until the next build. The single queries walk the board afresh; some refresh the
 * current-ply pointers themselves, the others rely on the caller having done so.
 */
#include "tsume/tsume_board.h"

#include <cstdlib>
#include <initializer_list>

#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/types.h"

namespace quendo {

tsume_attack_map_t tsume_map;
tsume_pin_list_t tsume_pins[2];

int tsume_distance(int a, int b) {
    const int df = std::abs(a / 10 - b / 10);
    const int dr = std::abs(a % 10 - b % 10);
    // Plain index difference would mislead: 19 and 21 differ by 2, yet their ranks are 8 apart, so
    // the distance is 8.
    return df > dr ? df : dr;
}

int tsume_step_count(int code) {
    return piece_step_count[code & 15];
}
int tsume_step_of(int code, int i) {
    // The table holds steps as gote moves, so a pawn's 1 becomes -1 for sente.
    const int s = piece_steps[code & 15][i];
    return (code & sente_bit) ? -s : s;
}
bool tsume_step_slides(int code, int i) {
    return piece_slides[code & 15][i] != 0;
}

namespace {

bool is_wall_index(int i) {
    return i <= 10 || i >= 100 || i % 10 == 0;
}

// A one-square step that stays on the board: a knight jump must change the rank by two, so a
// jump from the edge never wraps onto the next file.
bool step_lands(int code, int from, int to) {
    if (is_wall_index(to)) return false;
    // From 31 a knight step of -12 gives 19, a valid board index, but the rank changes by 8 and
    // the jump is refused.
    if ((code & 15) == kind_knight) return std::abs(to % 10 - from % 10) == 2;
    return true;
}

void add_attack(int attacker, int target, int index) {
    auto& n = tsume_map.count[target][index];
    if (n < tsume_map_list_size)
        tsume_map.list[target][index][n] = static_cast<std::uint8_t>(attacker);
    // The count runs on past the 18 stored squares and stops at 255, so loops over the list must
    // also respect tsume_map_list_size.
    if (n < 255) ++n;
}

// The first step of the code equal to e: 0 none, 1 non-sliding, 2 sliding.
int step_kind_equal(int code, int e) {
    for (int i = 0; i < tsume_step_count(code); ++i)
        if (tsume_step_of(code, i) == e) return tsume_step_slides(code, i) ? 2 : 1;
    return 0;
}

// Credits ray squares to h, which moves up to an own slider on the line. With a sente lance on 59
// and rook on 57, the lance's ray enters 59 for 58 and 57, then 57 for 56. The rook's own ray adds
// 57 for 56 again, making that count 2.
void add_piece_attacks(int p) {
    const std::uint8_t* b = cur_board;
    const int code = b[p];
    const int side = owner_of(code);
    const int index = side_index(side);
    for (int i = 0; i < tsume_step_count(code); ++i) {
        const int e = tsume_step_of(code, i);
        if (!tsume_step_slides(code, i)) {
            if (step_lands(code, p, p + e)) add_attack(p, p + e, index);
            continue;
        }
        int h = p;
        for (int t = p + e; !is_wall_index(t); t += e) {
            add_attack(h, t, index);
            const int c = b[t];
            if (!c) continue;
            if (owner_of(c) != side || is_king(c)) break;
            const int k = step_kind_equal(c, e);
            if (k == 2) {
                h = t;  // the squares behind an own slider of the line count for the front piece
                continue;
            }
            // An own piece with a single step this way, such as a pawn before a lance, extends the
            // line by one square only.
            if (k == 1 && !is_wall_index(t + e)) add_attack(t, t + e, index);
            break;
        }
    }
}

void scan_pins(int index, int king) {
    tsume_pin_list_t& pl = tsume_pins[index];
    // Clearing before the king test leaves an empty list, not old pins, when the king is off the
    // board.
    pl.count = 0;
    if (!is_board_square(king)) return;
    const int side = side_of_index(index);
    const std::uint8_t* b = cur_board;
    for (int i = 0; i < 8; ++i) {
        const int step = king_scan_steps[i];
        int s = king + step;
        while (!is_wall_index(s) && !b[s]) s += step;
        if (is_wall_index(s) || owner_of(b[s]) != side) continue;
        int f = s + step;
        while (!is_wall_index(f) && !b[f]) f += step;
        if (is_wall_index(f) || owner_of(b[f]) == side) continue;
        const int k = b[f] & 15;
        const bool orth = (i % 2) == 0;
        bool pins = false;
        if (k == kind_rook || k == kind_dragon) pins = orth;
        if (k == kind_bishop || k == kind_horse) pins = !orth;
        // A lance pins only in the direction it faces. Sente's king on 55, its own piece on 54 and
        // a gote lance on 52 give the entry 54, 1, 52.
        if (k == kind_lance) pins = index == 0 ? step == 1 : step == -1;
        if (pins && pl.count < 8)
            pl.pins[pl.count++] = {static_cast<std::uint8_t>(s),
                                   static_cast<std::uint8_t>(std::abs(step)),
                                   static_cast<std::uint8_t>(f)};
    }
}

}  // namespace

void tsume_build_pin_lists() {
    refresh_cur_pointers();
    scan_pins(1, cur_piece_list[39]);
    scan_pins(0, cur_piece_list[40]);
}

const tsume_pin* tsume_pin_of(int king_index, int square) {
    const tsume_pin_list_t& pl = tsume_pins[king_index];
    for (int i = 0; i < pl.count; ++i)
        if (pl.pins[i].pinned == square) return &pl.pins[i];
    return nullptr;
}

void tsume_build_attack_map() {
    tsume_build_pin_lists();
    // Only counts are cleared, so list entries past the count are leftovers from earlier builds
    // and must not be read.
    for (int s = 11; s < 100; ++s) tsume_map.count[s][0] = tsume_map.count[s][1] = 0;
    for (int slot = 1; slot <= 38; ++slot) {
        const int p = cur_piece_list[slot];
        if (is_board_square(p)) add_piece_attacks(p);
    }
    for (int slot : {39, 40}) {
        const int p = cur_piece_list[slot];
        if (is_board_square(p)) add_piece_attacks(p);
    }
}

// Tests geometry alone: whatever stands on from is ignored, and so is any pin.
bool tsume_code_attacks(int code, int from, int target) {
    const std::uint8_t* b = cur_board;
    for (int i = 0; i < tsume_step_count(code); ++i) {
        const int e = tsume_step_of(code, i);
        if (!tsume_step_slides(code, i)) {
            if (from + e == target && step_lands(code, from, target)) return true;
            continue;
        }
        for (int t = from + e; !is_wall_index(t); t += e) {
            // Testing the target before the blocker lets an occupied target count, whichever side
            // holds it.
            if (t == target) return true;
            if (b[t]) break;
        }
    }
    return false;
}

bool tsume_is_attacked(int square, int side) {
    refresh_cur_pointers();
    for (int slot = 1; slot <= 40; ++slot) {
        const int p = cur_piece_list[slot];
        if (!is_board_square(p) || p == square) continue;
        const int c = cur_board[p];
        if (owner_of(c) == side && tsume_code_attacks(c, p, square)) return true;
    }
    return false;
}

int tsume_attackers_of(int square, int side, int limit, tsume_sq_list& out) {
    refresh_cur_pointers();
    out.n = 0;
    const int king_slot = side ? 39 : 40;
    for (int slot = 1; slot <= 40 && out.n < limit; ++slot) {
        if (slot == 39 || slot == 40) continue;
        const int p = cur_piece_list[slot];
        if (!is_board_square(p) || p == square) continue;
        const int c = cur_board[p];
        if (owner_of(c) == side && tsume_code_attacks(c, p, square))
            out.sq[out.n++] = static_cast<std::uint8_t>(p);
    }
    const int k = cur_piece_list[king_slot];
    if (out.n < limit && is_board_square(k) && k != square && tsume_distance(k, square) == 1 &&
        owner_of(cur_board[k]) == side)
        out.sq[out.n++] = static_cast<std::uint8_t>(k);
    return out.n;
}

void tsume_move_targets(int from, tsume_sq_list& out) {
    out.n = 0;
    const std::uint8_t* b = cur_board;
    const int code = b[from];
    const int side = owner_of(code);
    for (int i = 0; i < tsume_step_count(code); ++i) {
        const int e = tsume_step_of(code, i);
        for (int t = from + e;; t += e) {
            if (!step_lands(code, from, t) || is_wall_index(t)) break;
            if (b[t] && owner_of(b[t]) == side) break;
            out.sq[out.n++] = static_cast<std::uint8_t>(t);
            // An enemy piece is listed as a capture, then ends the slide. A dragon or horse
            // reaches at most 20 squares, within the list's 24.
            if (b[t] || !tsume_step_slides(code, i)) break;
        }
    }
}

bool tsume_has_pawn_in_file(int square, int side) {
    const int f = square / 10 * 10;
    for (int r = 1; r <= 9; ++r)
        if (cur_board[f + r] == (side | kind_pawn)) return true;
    return false;
}

int tsume_promotion_status(int from, int to, int code) {
    to &= 0x7f;
    if (is_promoted(code) || is_king(code) || (code & 15) == kind_gold || (code & 15) == 0)
        return 0;
    const int side = owner_of(code);
    if (!in_promotion_zone(side, from) && !in_promotion_zone(side, to)) return 0;
    const int k = code & 7;
    // Counts ranks from the far edge, 1 being the last: a gote lance to 19 has 10 - 9 = 1 and must
    // promote, as must a sente knight to 32 with 2.
    const int far = side ? to % 10 : 10 - to % 10;
    if ((k == kind_pawn || k == kind_lance) && far == 1) return 2;
    if (k == kind_knight && far <= 2) return 2;
    return 1;
}

// Mirrors the forced promotion rule: a pawn or lance needs one rank ahead, a knight two. Occupancy
// and a second pawn in the file are not examined.
bool tsume_can_stand_on(int code, int square, int side) {
    if (!is_board_square(square)) return false;
    const int k = code & 15;
    const int far = side ? square % 10 : 10 - square % 10;
    if (k == kind_pawn || k == kind_lance) return far > 1;
    if (k == kind_knight) return far > 2;
    return true;
}

}  // namespace quendo
