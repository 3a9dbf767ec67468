#include "search/capture_list.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "plans/plan_list.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/promotion_zones.h"

namespace quendo {

hanging_list_t hanging_targets;

namespace {

// The build context: who attacks, who defends, and the kings as the attacker sees them.
struct capture_context {
    int attacker = sente;
    int defender = gote;
    int ai = 1;  // side indexes
    int di = 0;
    int enemy_king = 0;      // 0 when not on the board
    int enemy_adjusted = 0;  // a corner king counts one square in, diagonally
    int own_king = 0;
};
capture_context ctx;

const attack_table& free_map() {
    return attack_map.free;
}
const attack_table& full_map() {
    return attack_map.full;
}

int cv(int code) {
    return capture_value[code & 0x0F];
}
int pg(int code) {
    return promo_gain[code & 0x0F];
}
bool is_big_kind(int kind) {
    return kind == kind_bishop || kind == kind_rook || kind == kind_horse || kind == kind_dragon;
}
bool is_rook_like(int code) {
    return is_piece(code) && (code & 0x07) == kind_rook;
}

// King-step distance; 99 when either square is not a board square (a missing king is far
// from everything).
int dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? distance_table[a][b] : 99;
}
int file_dist(int a, int b) {
    return is_board_square(a) && is_board_square(b) ? std::abs(file_of(a) - file_of(b)) : 99;
}

int king_on_board(int side) {
    refresh_cur_pointers();
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) && cur_board[k] == make_piece(side, kind_king) ? k : 0;
}

// The square n ranks ahead of sq as `side` moves (towards rank 1 for sente), 0 off the board.
int ahead(int side, int sq, int n) {
    if (!is_board_square(sq)) return 0;
    const int r = rank_of(sq) + (side ? -n : n);
    return r >= 1 && r <= 9 ? make_square(file_of(sq), r) : 0;
}

bool in_list(const attack_table& map, int square, int index, int piece_square) {
    for (int i = 0; i < map.count(square, index); ++i)
        if (map.attacker(square, index, i) == piece_square) return true;
    return false;
}

// The attacker's next piece on `to` after the one on `from`: the first other attacker of the
// free map, or the slider standing behind `from` on the line through `to` (the map lists such
// a slider under the square of the piece in front of it).
int next_attacker_on(int from, int to) {
    const int n = free_map().count(to, ctx.ai);
    int repeats = 0;
    for (int i = 0; i < n; ++i) {
        const int x = free_map().attacker(to, ctx.ai, i);
        if (x != from) return x;
        ++repeats;
    }
    if (repeats < 2) return 0;
    const int step = step_between(to, from);
    if (step == no_step || is_knight_step(step)) return 0;
    int q = from + step;
    while (is_board_square(q) && cur_board[q] == empty_code) q += step;
    if (!is_board_square(q) || !is_side_piece(cur_board[q], ctx.attacker)) return 0;
    return slider_line_through(q, from, to) ? q : 0;
}

// The defender's first attacker of `to` is itself attacked by the attacker along a line that
// runs through it to `to`.
bool defender_xray(int to) {
    const int d = free_map().first(to, ctx.di);
    if (!d) return false;
    for (int i = 0; i < full_map().count(d, ctx.ai); ++i)
        if (slider_line_through(full_map().attacker(d, ctx.ai, i), d, to)) return true;
    return false;
}

// Some defender of `to` reaches `from` through `to` along its line.
bool defender_sees_through(int to, int from) {
    for (int i = 0; i < full_map().count(to, ctx.di); ++i) {
        const int e = full_map().attacker(to, ctx.di, i);
        if (e != from && slider_line_through(e, to, from)) return true;
    }
    return false;
}

// A slider of the attacker stands behind `from` with the defender's first defender of `to`
// further along its line and only empty squares from there to the enemy king: once `from`
// leaves the line, that defender is pinned and cannot take back.
bool skewer_to_king(int from, int to) {
    const int d = free_map().first(to, ctx.di);
    if (!ctx.enemy_king || !d) return false;
    for (int i = 0; i < full_map().count(from, ctx.ai); ++i) {
        const int s = full_map().attacker(from, ctx.ai, i);
        if (!slider_line_through(s, from, d)) continue;
        const int step = step_between(s, from);
        int q = d + step;
        while (is_board_square(q) && cur_board[q] == empty_code) q += step;
        if (q == ctx.enemy_king) return true;
    }
    return false;
}

// The attacker's first rook (or dragon) among the attackers of the square on its file.
int rook_behind_on_file(int sq) {
    for (int i = 0; i < full_map().count(sq, ctx.ai); ++i) {
        const int x = full_map().attacker(sq, ctx.ai, i);
        if (file_of(x) == file_of(sq) && is_rook_like(cur_board[x]) &&
            owner_of(cur_board[x]) == ctx.attacker)
            return x;
    }
    return 0;
}

bool far_from_both_kings(int sq, int limit) {
    return dist(sq, ctx.enemy_king) > limit && dist(sq, ctx.own_king) > limit;
}

// The capture value of the piece on `to` as the attacker sees it (0 for an empty square).
int target_value(int from, int to, int content) {
    if (!is_piece(content)) return 0;
    const int tk = kind_of(content);
    int v = cv(content) + 1;
    if (tk == kind_rook && kind_of(cur_board[from]) == kind_horse) v += 2;
    if ((tk == kind_gold || tk == kind_silver) && dist(to, ctx.enemy_adjusted) <= 2) v += 6;
    if (tk == kind_lance || tk == kind_knight) {
        if (game_stage >= 2 && file_dist(to, ctx.enemy_king) >= 5)
            v -= 1;
        else if (dist(to, ctx.enemy_king) <= 2)
            v += 3;
    }
    if (tk == kind_tokin && game_stage >= 2 && zone_attack_level(ctx.defender, to) < 2) v -= 2;
    if (tk == kind_pawn && king_danger_code[ctx.ai] == 1 && far_from_both_kings(to, 4)) v = 0;
    return v;
}

// The promotion gain of the move, with the corrections for where the piece stands.
int promotion_part(int from, int to) {
    const int code = cur_board[from];
    const int kind = kind_of(code);
    int p = pg(code);
    const bool from_in = in_promotion_zone(ctx.attacker, from);
    if (kind == kind_rook && !from_in) p += 3;
    if ((kind == kind_bishop || kind == kind_rook) && from_in) {
        p -= 2;
        if (kind == kind_rook && !in_promotion_zone(ctx.attacker, to) && ctx.enemy_king &&
            in_promotion_zone(ctx.attacker, ctx.enemy_king))
            p -= 2;
    }
    if (kind == kind_lance) {
        const int s = next_attacker_on(from, to);
        if (s && is_rook_like(cur_board[s])) p += 5;
    }
    if (kind == kind_pawn && game_stage >= 2 && far_from_both_kings(to, 4) &&
        king_zone_attack_level(ctx.attacker, to) < 2)
        p -= 2;
    if (kind == kind_silver && rook_behind_on_file(from)) p += 3;
    return p;
}

// The exchange on `to` after the attacker's piece on `from` takes what stands there.
class exchange {
  public:
    // `code` is the piece on `from`, `promotes` whether it may promote moving to `to`.
    exchange(int from, int to, int content, int v, int p, int code, bool promotes)
        : from_(from), to_(to), content_(content), v_(v), p_(p), promotes_(promotes) {
        a_ = free_map().count(to, ctx.ai);
        d_count_ = free_map().count(to, ctx.di);
        d_ = free_map().first(to, ctx.di);
        x_ = cv(promotes_ ? promote_code(code) : code);
    }

    int result() {
        const int A = a_, D = d_count_;
        if (D == 0) return v_;
        if (D == A - 1) return one_defender_less();
        if (D < A - 1) return general();
        if (D == A) {
            if (defender_xray(to_)) return general();
            if (D == 1) {
                if (pins_an_attacker(d_)) return general();
                if (skewer_to_king(from_, to_)) return v_;
            }
        }
        // The first defender's threat value is asked here, by the loop over the defenders and
        // again with the capturing piece ignored; nothing in between changes the board or the
        // maps, so one walk of it serves them all.
        kept_threat_walk first_defender(d_);
        if (D == 2 && A == 1 && doubled_defence() && first_defender.value(to_) > v_)
            return general();
        return weigh_defenders(first_defender);
    }

  private:
    int one_defender_less() {
        if (defender_sees_through(to_, from_)) return v_ - x_;
        if (full_map().count(to_, ctx.di) > free_map().count(to_, ctx.di)) {
            const pin_list_t& pins = pin_list[ctx.di];
            for (int i = 0; i < pins.count; ++i) {
                const pin_entry& e = pins.entry[i];
                if (e.pinner != from_ || !in_list(full_map(), to_, ctx.di, e.square)) continue;
                return e.square != full_map().first(to_, ctx.di) ? v_ : v_ - x_;
            }
        }
        if (d_count_ == 1) {
            const int s = next_attacker_on(from_, to_);
            if (s && pin_list[ctx.ai].find(s)) return v_ - x_ - p_;
            if (s && kind_of(cur_board[d_]) == kind_of(cur_board[from_])) {
                if (may_promote_on_move(s, to_, cur_board[s]))
                    return std::min(pg(cur_board[s]) + (is_piece(content_) ? cv(content_) : 0), v_);
                const int r = v_ - p_;
                return r == 0 ? 1 : r;
            }
        }
        return general();
    }

    // d pins one of the attacker's pieces that attack `to`.
    bool pins_an_attacker(int d) const {
        const pin_list_t& pins = pin_list[ctx.ai];
        for (int i = 0; i < pins.count; ++i)
            if (pins.entry[i].pinner == d && in_list(full_map(), to_, ctx.ai, pins.entry[i].square))
                return true;
        return false;
    }

    // The second defender stands behind the first on its line.
    bool doubled_defence() const {
        const int e = free_map().attacker(to_, ctx.di, 1);
        return e == d_ || (e && slider_line_through(e, d_, to_));
    }

    // `first_defender` is the kept walk of d_, the defenders' first (the loop's first too).
    int weigh_defenders(kept_threat_walk& first_defender) {
        const int A = a_, D = d_count_;
        const bool king_guard_only = ctx.own_king && free_map().count(ctx.own_king, ctx.ai) == 1 &&
                                     free_map().first(ctx.own_king, ctx.ai) == from_;
        for (int i = 0; i < D; ++i) {
            const int e = free_map().attacker(to_, ctx.di, i);
            const int r = i == 0 ? first_defender.value(to_) : threat_value(e, to_);
            const bool lone = A == 1 && (is_piece(content_) ? v_ + r < x_ : r < x_);
            if (!lone && !(r < v_) && !king_guard_only) continue;
            if (A > 1) {
                const int s = next_attacker_on(from_, to_);
                if (s) {
                    const int q = cv(cur_board[d_]) - cv(cur_board[s]) +
                                  (is_piece(content_) ? cv(content_) : 0) - x_;
                    if (q > 0) return std::max(std::min(q, v_), v_ - x_);
                }
            }
            if (A != D) return v_ - x_;
            int v =
                std::min(v_, first_defender.value_ex(to_, from_) - defender_promotion() - x_ + v_);
            if (kind_of(cur_board[from_]) == kind_rook && kind_of(content_) == kind_horse)
                v = std::max(v, in_promotion_zone(ctx.defender, from_) ? 3 : 1);
            return v;
        }
        return v_;
    }

    // What the first defender gains by promoting as it takes back on `to`.
    int defender_promotion() const {
        const int code = cur_board[d_];
        if (!may_promote_on_move(d_, to_, code)) return 0;
        const int kind = kind_of(code);
        int p = pg(code);
        const bool in_zone = in_promotion_zone(ctx.defender, d_);
        if (kind == kind_rook && !in_zone) p += 3;
        if ((kind == kind_bishop || kind == kind_rook) && in_zone) p -= 2;
        return p;
    }

    int general() const {
        const int dv = cv(cur_board[d_]);
        if (x_ <= dv) return v_;
        if (d_count_ < a_) {
            int r = (is_piece(content_) ? cv(content_) : 0) - x_ + 1 + dv;
            const int s = next_attacker_on(from_, to_);
            if (s && may_promote_on_move(s, to_, cur_board[s])) r += pg(cur_board[s]);
            if (r > 0) return r;
        }
        const int r = v_ + (dv - x_);
        if (r > 0 || cur_ply > 3 || kind_of(content_) == kind_pawn) return r;
        return 1;
    }

    int from_, to_, content_, v_, p_;
    int a_ = 0, d_count_ = 0, d_ = 0, x_ = 0;
    bool promotes_ = false;
};

// The entry i of the attack cell repeats a piece already listed: the map lists a piece's square
// once more for the slider standing behind it, right after it, or third when another piece was
// listed between the two.
bool repeated_entry(const attack_cell& cell, int i) {
    const int a = cell.from[i];
    return (i > 0 && a == cell.from[i - 1]) || (i == 2 && a == cell.from[0]);
}

// The scan's square sets: bit i stands for board index 11 + i, i from 0 to 95 (indexes 11 to
// 106, past the last square 99 into the wall that follows it), in two words: bits 0-63 in the
// first, bits 64-95 as the low 32 bits of the second. Walking the set bits from the lowest
// visits the squares in ascending order.
struct square_set {
    std::uint64_t low = 0, high = 0;
};
constexpr int first_scan_index = 11;
constexpr int scan_index_count = 96;

constexpr square_set square_set_where(bool (*keep)(int)) {
    square_set set;
    for (int i = 0; i < scan_index_count; ++i) {
        if (!keep(first_scan_index + i)) continue;
        if (i < 64)
            set.low |= std::uint64_t{1} << i;
        else
            set.high |= std::uint64_t{1} << (i - 64);
    }
    return set;
}
// The board and each side's promotion zone, alone and with the rank next to it. A step onto
// an empty square can gain inside the attacker's zone, or outside it when a promotable piece
// of the attacker leaves the zone (it promotes by leaving it): a silver steps back one rank,
// a bishop or rook may reach any square, and pawns, lances and knights never leave it.
constexpr square_set board_set = square_set_where([](int t) { return is_board_square(t); });
constexpr square_set sente_zone_set =
    square_set_where([](int t) { return is_board_square(t) && in_promotion_zone(sente, t); });
constexpr square_set gote_zone_set =
    square_set_where([](int t) { return is_board_square(t) && in_promotion_zone(gote, t); });
constexpr square_set sente_zone_and_next_set =
    square_set_where([](int t) { return is_board_square(t) && rank_of(t) <= 4; });
constexpr square_set gote_zone_and_next_set =
    square_set_where([](int t) { return is_board_square(t) && rank_of(t) >= 6; });

// What the scan needs to know of the board indexes 11..106: which hold a piece of the
// defender and which are empty. Walls and the attacker's pieces are in neither set.
struct scan_squares {
    square_set defender, empty;
};

scan_squares classify_scan_squares(const std::uint8_t* board, int ai) {
    scan_squares out;
#if defined(__SSE2__)
    // Sixteen board bytes at a time, read as signed bytes: gote's pieces are 1..127, sente's
    // are -128..-2, a wall is -1, an empty square 0.
    const __m128i zero = _mm_setzero_si128();
    const __m128i minus_one = _mm_set1_epi8(-1);
    const __m128i attacker_sente = ai ? minus_one : zero;
    std::uint64_t d[6], e[6];
    for (int k = 0; k < 6; ++k) {
        const __m128i v =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(board + first_scan_index + 16 * k));
        const __m128i gote_piece = _mm_cmpgt_epi8(v, zero);
        const __m128i sente_piece = _mm_cmplt_epi8(v, minus_one);
        const __m128i defender = _mm_or_si128(_mm_andnot_si128(attacker_sente, sente_piece),
                                              _mm_and_si128(attacker_sente, gote_piece));
        d[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(defender));
        e[k] = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
    }
    out.defender = {d[0] | d[1] << 16 | d[2] << 32 | d[3] << 48, d[4] | d[5] << 16};
    out.empty = {e[0] | e[1] << 16 | e[2] << 32 | e[3] << 48, e[4] | e[5] << 16};
#else
    const int attacker = side_of_index(ai);
    for (int i = 0; i < scan_index_count; ++i) {
        const int code = board[first_scan_index + i];
        const std::uint64_t defender = is_piece(code) && owner_of(code) != attacker ? 1 : 0;
        const std::uint64_t empty = code == empty_code ? 1 : 0;
        const bool low = i < 64;
        const int bit = low ? i : i - 64;
        (low ? out.defender.low : out.defender.high) |= defender << bit;
        (low ? out.empty.low : out.empty.high) |= empty << bit;
    }
#endif
    return out;
}

// Which of the attacker's pieces may leave its promotion zone with a promotion, by attacker
// index and board byte: leaves_one_rank for a silver (one rank back), leaves_anywhere for a
// bishop or rook; 0 for everything else (pawns, lances and knights move only deeper into
// the zone, golds, kings and promoted pieces never promote).
enum : std::uint8_t { leaves_one_rank = 1, leaves_anywhere = 2 };
constexpr auto zone_leaver_of = [] {
    std::array<std::array<std::uint8_t, 256>, 2> table{};
    for (int ai = 0; ai < 2; ++ai)
        for (int code = 0; code < 256; ++code) {
            if (!is_side_piece(code, side_of_index(ai))) continue;
            const int kind = kind_of(code);
            table[ai][code] = kind == kind_silver                        ? leaves_one_rank
                              : kind == kind_bishop || kind == kind_rook ? leaves_anywhere
                                                                         : 0;
        }
    return table;
}();

// By attacker index and piece-list index (a square, a hand slot or 0): 0xFF for the squares
// of the attacker's promotion zone, 0 for every other index.
constexpr auto zone_index_mask_of = [] {
    std::array<std::array<std::uint8_t, 256>, 2> table{};
    for (int ai = 0; ai < 2; ++ai)
        for (int index = 0; index < 256; ++index)
            table[ai][index] =
                is_board_square(index) && in_promotion_zone(side_of_index(ai), index) ? 0xFF : 0;
    return table;
}();
// The piece-list slots of the silvers, bishops and rooks (the pieces zone_leaver_of names).
constexpr std::array<std::uint8_t, 8> leaver_slots = {27, 28, 29, 30, 35, 36, 37, 38};

// The entries of capture_candidates for the side of the build context.
int gaining_entries(capture_candidate* out) {
    const std::uint8_t* board = cur_board;
    const attack_table& free = free_map();
    const attack_table& full = full_map();
    const int ai = ctx.ai, di = ctx.di;
    // A step onto an empty square outside the promotion zone can promote only from inside it,
    // by a piece that leaves the zone: with none of the attacker's there, such squares gain
    // nothing, and with only silvers, none beyond the rank next to the zone. Silvers, bishops
    // and rooks stand only in their kinds' slots of the piece list, so those eight slots are
    // read, without a branch, instead of the zone's 27 squares; a slot whose piece is in hand
    // or in the box names an index outside the zone. The list agrees with the board, so the
    // answer is still the board's (the kept builds compare the board, not these slots).
    const std::uint8_t* leaver = zone_leaver_of[ai].data();
    const std::uint8_t* zone = zone_index_mask_of[ai].data();
    const std::uint8_t* list = cur_piece_list;
    unsigned leavers_in_zone = 0;
#pragma GCC unroll 8
    for (const int slot : leaver_slots) {
        const int s = list[slot];
        leavers_in_zone |= leaver[board[s]] & zone[s];
    }
    const square_set& empty_gains =
        (leavers_in_zone & leaves_anywhere) ? board_set
        : (leavers_in_zone & leaves_one_rank)
            ? (ctx.attacker ? sente_zone_and_next_set : gote_zone_and_next_set)
        : ctx.attacker ? sente_zone_set
                       : gote_zone_set;
    const scan_squares squares = classify_scan_squares(board, ai);
    // Only the squares that can gain are visited, from the lowest: the defender's pieces on
    // every square (up to 99: a scan that stopped at 98 would never list a capture on sente's
    // corner square) and the empty squares where a step may promote.
    const std::uint64_t words[2] = {
        (squares.defender.low & board_set.low) | (squares.empty.low & empty_gains.low),
        (squares.defender.high & board_set.high) | (squares.empty.high & empty_gains.high)};
    // The squares the attacker reaches, gathered without a branch per square: most candidate
    // squares are not attacked, and a test of each count mispredicts.
    std::uint8_t reached[scan_index_count];
    int m = 0;
    for (int w = 0; w < 2; ++w) {
        for (std::uint64_t bits = words[w]; bits != 0; bits &= bits - 1) {
            const int t = first_scan_index + 64 * w + std::countr_zero(bits);
            reached[m] = static_cast<std::uint8_t>(t);
            m += free.cell[t][ai].count != 0 ? 1 : 0;
        }
    }
    int n = 0;
    for (int j = 0; j < m; ++j) {
        const int t = reached[j];
        const attack_cell& cell = free.cell[t][ai];
        const int count = cell.count;
        const int content = board[t];
        if (kind_of(content) == 0) {
            // Most map entries are plain steps onto empty squares, which gain nothing unless
            // the piece promotes there (gross_gain answers 0). A king never promotes, so the
            // king's rule below cannot apply.
            for (int i = 0; i < count; ++i) {
                const int a = cell.from[i];
                if (repeated_entry(cell, i) || !may_promote_on_move(a, t, board[a])) continue;
                out[n++] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(t)};
            }
            continue;
        }
        // A king never steps onto a square the defender covers, pinned guards included.
        const bool covered = full.cell[t][di].count > 0;
        for (int i = 0; i < count; ++i) {
            const int a = cell.from[i];
            if (repeated_entry(cell, i) || (covered && is_king(board[a]))) continue;
            out[n++] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(t)};
        }
    }
    return n;
}

int nonpawn_in_hand(int index) {
    return hand_total(index) - hand_count(index, kind_pawn);
}

// A node builds both lists for its leaf test and again for its move selection, and its
// evaluation may build them in between, mostly on an unchanged position. The last few builds
// are kept with everything they read; a build whose inputs are those of a kept one copies that
// list instead of scanning again. Inputs: the attack maps (by their stamp), the board (hand
// slots included), the hand tallies, the king slots of the piece list, the pin lists as they
// stand (entries past a count included, which can only cost a hit), the value set, the stage,
// the attacker's king danger code, the plan context's enemy (the king-zone level reads it),
// and search_depth and cur_ply as far as the rules tell them apart. The output: the entries
// the scan wrote, the count, and threat_square when a threat test set it.
struct build_scalars {
    std::uint64_t map_stamp;
    std::uint8_t ai, stage, ply_class, deep, danger_one, context_enemy_index, context_enemy_king;
    std::uint8_t kings[2];

    bool operator==(const build_scalars&) const = default;
};
struct kept_build {
    bool valid = false;
    build_scalars scalars{};
    std::uint8_t board[board_bytes] = {};
    std::uint8_t hands[2][16] = {};
    piece_value_table values{};
    pin_list_t pins[2];
    // The output.
    std::uint8_t written = 0;
    std::uint8_t count = 0;
    bool sets_threat_square = false;
    int threat_square_after = 0;
    capture_entry entry[capture_list_capacity];
};
constexpr int kept_build_slots = 8;
kept_build kept_builds[kept_build_slots];
int next_kept_slot = 0;

// cur_ply is read as 0, 1, above 1 and above 3; search_depth only as above 1 or not.
build_scalars current_scalars(int ai) {
    return {attack_map_stamp(),
            static_cast<std::uint8_t>(ai),
            game_stage,
            static_cast<std::uint8_t>(cur_ply <= 1   ? cur_ply
                                      : cur_ply <= 3 ? 2
                                                     : 3),
            static_cast<std::uint8_t>(search_depth > 1),
            static_cast<std::uint8_t>(king_danger_code[ai] == 1),
            plan_context.enemy_index,
            plan_context.enemy_king_sq,
            {cur_piece_list[sente_king_slot], cur_piece_list[gote_king_slot]}};
}

bool same_inputs(const kept_build& k, const build_scalars& s) {
    return k.valid && k.scalars == s && std::memcmp(k.board, cur_board, board_bytes) == 0 &&
           std::memcmp(k.hands, hand_tally, sizeof k.hands) == 0 &&
           std::memcmp(&k.values, &piece_values, sizeof k.values) == 0 &&
           std::memcmp(k.pins, pin_list, sizeof k.pins) == 0;
}

kept_build& keep_inputs(const build_scalars& s) {
    kept_build& k = kept_builds[next_kept_slot];
    next_kept_slot = (next_kept_slot + 1) % kept_build_slots;
    k.scalars = s;
    std::memcpy(k.board, cur_board, board_bytes);
    std::memcpy(k.hands, hand_tally, sizeof k.hands);
    std::memcpy(&k.values, &piece_values, sizeof k.values);
    std::memcpy(k.pins, pin_list, sizeof k.pins);
    return k;
}

}  // namespace

void capture_context_for(int side) {
    refresh_cur_pointers();
    ctx.attacker = side ? sente : gote;
    ctx.defender = opponent_of(ctx.attacker);
    ctx.ai = side_index(ctx.attacker);
    ctx.di = side_index(ctx.defender);
    ctx.enemy_king = king_on_board(ctx.defender);
    ctx.own_king = king_on_board(ctx.attacker);
    int adjusted = ctx.enemy_king;
    if (ctx.attacker == gote) {
        if (adjusted == 19) adjusted = 28;
        if (adjusted == 99) adjusted = 88;
    } else {
        if (adjusted == 11) adjusted = 22;
        if (adjusted == 91) adjusted = 82;
    }
    ctx.enemy_adjusted = adjusted;
}

namespace {

// gross_gain for board squares `from` and `to` (no promotion flag) on the refreshed board,
// with the piece on `from` and whether it may promote there already known to the caller.
int gross_gain_known(int from, int to, int content, int code, bool promoting) {
    const int kind = kind_of(code);
    int v = target_value(from, to, content);
    int p = 0;
    if (promoting)
        p = promotion_part(from, to);
    else if (!is_piece(content))
        return 0;
    if (promoting && game_stage == 3 && !is_piece(content) &&
        (kind == kind_lance || kind == kind_knight || kind == kind_silver) &&
        dist(to, ctx.enemy_king) > 3 && near_enemy_max_kind(ctx.attacker, to) == 0)
        return 0;
    if (promoting && game_stage >= 2 && dist(to, ctx.enemy_king) <= 2) {
        const bool minor =
            kind == kind_pawn || kind == kind_lance || kind == kind_knight || kind == kind_silver;
        const bool beyond = ctx.attacker ? rank_of(to) < rank_of(ctx.enemy_king)
                                         : rank_of(to) > rank_of(ctx.enemy_king);
        p += minor && beyond ? 5 : 10;
    }
    v += p;
    return exchange(from, to, content, v, p, code, promoting).result();
}

}  // namespace

int gross_gain(int from, int to, int content, int side) {
    (void)side;
    refresh_cur_pointers();
    to = target_of(to);
    if (!is_board_square(from) || !is_board_square(to)) return 0;
    const int code = cur_board[from];
    return gross_gain_known(from, to, content, code, may_promote_on_move(from, to, code));
}

int move_attacks_square(int from, int to, int target) {
    refresh_cur_pointers();
    const int t = target_of(to);
    const bool board_move = is_board_square(from);
    if (!is_board_square(t) || (!board_move && !is_hand_slot(from))) return 0;
    const int code = cur_board[from];
    if (!is_piece(code)) return 0;
    const bool promote =
        (promotes(to) && can_promote_kind(kind_of(code))) || may_promote_on_move(from, t, code);
    // The piece's walk from t would list the target unless an own piece stands there; the
    // attack test walks only the one line towards it.
    if (!is_board_square(target) || is_side_piece(cur_board[target], owner_of(code))) return 0;
    const int placed = promote ? promote_code(code) : code;
    return code_attacks_on(cur_board, placed, t, target) ? 1 : 0;
}

int enemy_piece_near(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int f0 = file_of(square), r0 = rank_of(square);
    for (int f = std::max(1, f0 - 2); f <= std::min(9, f0 + 2); ++f)
        for (int r = std::max(1, r0 - 2); r <= std::min(9, r0 + 2); ++r) {
            const int code = cur_board[make_square(f, r)];
            if (!is_piece(code) || kind_of(code) == kind_pawn) continue;
            if (is_king(code) || owner_of(code) != (side ? sente : gote)) return 1;
        }
    return 0;
}

int capture_candidates(int side, capture_candidate* out) {
    capture_context_for(side);
    return gaining_entries(out);
}

namespace {

// The scan of capture_list_build; `written` receives how many entries it wrote.
int scan_capture_list(int side, capture_list_t& list, int& written) {
    capture_context_for(side);
    const int ai = ctx.ai, di = ctx.di;
    const bool pawn_in_hand = hand_count(ai, kind_pawn) > 0;
    // The candidates first, then their gains: gross_gain and the tests after it call out of
    // this file, so a scan that called them as it went could not keep its state in registers.
    capture_candidate found[max_capture_candidates];
    const int found_count = gaining_entries(found);

    int n = 0;
    for (int f = 0; f < found_count && n < capture_list_capacity; ++f) {
        const int a = found[f].from, t = found[f].to;
        const int content = cur_board[t];
        const int tk = is_piece(content) ? kind_of(content) : 0;
        const int code = cur_board[a];
        const int kind = kind_of(code);
        const bool promo = may_promote_on_move(a, t, code);
        // gross_gain without its range tests: a and t are board squares of the refreshed board.
        int g = gross_gain_known(a, t, content, code, promo);
        if (g < 1) continue;

        int zone_bonus = 0;
        bool to_bonus = false, to_check = false;
        if (tk == kind_pawn) {
            if (kind > kind_lance || g < 4) {
                if (!pawn_in_hand) to_bonus = true;
            } else if (near_enemy_max_kind(side, t) < 4) {
                if (!pawn_in_hand) {
                    to_check = true;
                } else if (game_stage >= 2 && zone_attack_level(side, t) <= 1) {
                    if (search_depth > 1) continue;
                    g = 0;
                }
            } else {
                g += 5;
            }
        } else if (tk == 0) {
            if (game_stage < 3 || kind == kind_bishop || kind == kind_rook || is_promoted(code)) {
                if (kind == kind_pawn) {
                    const int u = zone_attack_level(side, t);
                    if (u == 0) continue;
                    if (u == 3) zone_bonus = 4;
                }
            } else if (kind == kind_silver || kind == kind_gold ||
                       near_enemy_max_kind(side, t) < 4) {
                const int e =
                    cur_ply == 0 ? zone_attack_level(side, t) : king_zone_attack_level(side, t);
                const int reach = ctx.enemy_king != ctx.enemy_adjusted ? 5 : 4;
                if (e <= 1 && dist(t, ctx.enemy_king) >= reach) {
                    if (cur_ply > 1 || nonpawn_in_hand(ai) > 1) continue;
                    g = 0;
                }
                if (kind == kind_pawn && e > 2) zone_bonus = 4;
            }
            g += zone_bonus;
        }

        if (!to_bonus && !to_check && game_stage >= 2 && !is_big_kind(kind)) {
            const int v = std::min(dist(t, ctx.enemy_king), dist(t, ctx.own_king));
            int bonus = 0;
            if (v <= 1) {
                bonus = 3;
            } else if (v == 2) {
                const bool strong =
                    (tk == kind_pawn && g > 3) || (kind == kind_pawn && tk == 0) ||
                    (game_stage == 3 && kind >= kind_silver && dist(a, ctx.enemy_king) >= 3);
                bonus = strong ? 5 : 2;
            } else if (v == 3 && kind == kind_pawn && tk == 0) {
                bonus = 2;
            }
            if (v >= 6) {
                if (g >= 1 && g <= 3) {
                    g -= 1;
                } else if (kind != kind_pawn) {
                    g -= 5;
                    if (g <= 0) continue;
                }
                to_check = true;
            } else if (bonus > zone_bonus) {
                g += bonus - zone_bonus;
            }
        }

        if (!to_check) {
            if (ctx.enemy_king && t == ahead(ctx.defender, ctx.enemy_king, 2)) g += 2;
            if (ctx.own_king && t == ahead(ctx.attacker, ctx.own_king, 2)) g += 2;
            if (kind == kind_pawn && promo) {
                const int s = next_attacker_on(a, t);
                if (s && is_rook_like(cur_board[s])) g += 2;
            }
        }

        // Check step: a check costs nothing back; otherwise half of what the piece gives
        // up by leaving its square.
        if (tk && g > 1) g -= 1;
        int c;
        // move_attacks_square(a, t, enemy king) without its range tests: a and t are board
        // squares, t carries no promotion flag (the piece is placed promoted where it may
        // promote) and the enemy king's square holds no piece of the attacker.
        if (ctx.enemy_king &&
            code_attacks_on(cur_board, promo ? promote_code(code) : code, t, ctx.enemy_king)) {
            c = 0;
            if (free_map().count(t, di) == 0) g += kind == kind_rook && promo ? 6 : 3;
        } else {
            const bool flag =
                promo && (kind == kind_pawn || kind == kind_bishop || kind == kind_rook);
            c = threat_value(a, flag ? t | promote_flag : t) / 2;
        }
        int net = g - c;
        if (cur_ply <= 1) {
            if (net <= 0) net = 0;
        } else {
            if (g < 1) continue;
            if (net < 0) net = 0;
        }
        capture_entry& e = list.entry[n++];
        e.attacker = static_cast<std::uint8_t>(a);
        e.target = static_cast<std::uint8_t>(t);
        e.net = static_cast<std::int16_t>(net);
        e.gross = static_cast<std::int16_t>(g);
    }

    written = n;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (list.entry[i].net < list.entry[j].net) std::swap(list.entry[i], list.entry[j]);
    // Late in the game a bishop or rook that wins a real piece need not be listed again for
    // quiet moves.
    if (game_stage == 3 && cur_ply > 0 && n >= 2) {
        for (int i = 0; i < n; ++i) {
            const capture_entry& e = list.entry[i];
            const int k = kind_of(cur_board[e.attacker]);
            if ((k != kind_bishop && k != kind_rook) || cur_board[e.target] <= 3 || e.net <= 10)
                continue;
            int w = i + 1;
            for (int j = i + 1; j < n; ++j) {
                const capture_entry& f = list.entry[j];
                if (f.attacker == e.attacker && cur_board[f.target] == empty_code) continue;
                list.entry[w++] = f;
            }
            n = w;
        }
    }
    list.count = static_cast<std::uint8_t>(n);
    if (n == 0) list.entry[0].net = 0;
    return n;
}

}  // namespace

int capture_list_build_fresh(int side, capture_list_t& list) {
    int written = 0;
    return scan_capture_list(side, list, written);
}

int capture_list_build(int side, capture_list_t& list) {
    refresh_cur_pointers();
    const build_scalars inputs = current_scalars(side_index(side ? sente : gote));
    for (const kept_build& k : kept_builds) {
        if (!same_inputs(k, inputs)) continue;
        capture_context_for(side);
        std::copy(k.entry, k.entry + k.written, list.entry);
        if (k.sets_threat_square) threat_square = k.threat_square_after;
        list.count = k.count;
        if (k.count == 0) list.entry[0].net = 0;
        return k.count;
    }
    kept_build& k = keep_inputs(inputs);
    k.valid = false;  // until the scan below has finished
    // A threat test sets threat_square only when it finds something; a square no test
    // writes tells whether one did.
    const int saved_threat_square = threat_square;
    threat_square = -1;
    int written = 0;
    const int n = scan_capture_list(side, list, written);
    k.sets_threat_square = threat_square != -1;
    k.threat_square_after = threat_square;
    if (!k.sets_threat_square) threat_square = saved_threat_square;
    k.written = static_cast<std::uint8_t>(written);
    k.count = static_cast<std::uint8_t>(n);
    std::copy(list.entry, list.entry + written, k.entry);
    k.valid = true;
    return n;
}

void update_exchange_flag() {
    const capture_list_t& own = capture_list[0];
    const capture_list_t& opp = capture_list[1];
    own_best_gain = own.count ? own.entry[0].net : 0;
    opp_best_gain = opp.count ? opp.entry[0].net : 0;
    best_gain = std::max(own_best_gain, opp_best_gain);
    exchange_rich =
        own.count >= 5 && opp.count >= 5 && own_best_gain >= 30 && opp_best_gain >= 20 ? 1 : 0;
}

void list_hanging_pieces(int side) {
    refresh_cur_pointers();
    const int mover = side ? sente : gote;
    offence_context.offence_side_index = side ? 1 : 0;
    offence_context.offence_enemy_index = side ? 0 : 1;
    offence_context.offence_side_colour = static_cast<std::uint8_t>(mover);
    const int other = side_index(opponent_of(mover));
    const capture_list_t& list = capture_list[0];
    int n = 0;
    for (int i = 0; i < list.count; ++i) {
        const int t = list.entry[i].target;
        const int code = cur_board[t];
        const bool unguarded = free_map().count(t, other) == 0;
        const bool big_for_less = is_piece(code) && is_big_kind(kind_of(code)) &&
                                  !is_big_kind(kind_of(cur_board[list.entry[i].attacker]));
        bool listed = false;
        for (int j = 0; j < n; ++j) listed = listed || hanging_targets.square[j] == t;
        if ((unguarded || big_for_less) && !listed)
            hanging_targets.square[n++] = static_cast<std::uint8_t>(t);
    }
    // The count last: a reader never sees more squares than were written.
    hanging_targets.count = static_cast<std::uint8_t>(n);
}

}  // namespace quendo
