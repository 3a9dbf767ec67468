#include "eval/eval_king_zone.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

int root_bishops_in_hand = 0;

namespace {

// zone_square[file + 2][rank + 2]: the board square of (file, rank), 0 off the board, for the
// files and ranks -2..12 that the zone's steps reach (at most three files or ranks from a
// king). The readers below look the square up and read index 0 in its place off the board
// (index 0 is inside the ply's board and the map's cells), keeping the answer only on the
// board, so they read without a test of the coordinates.
constexpr int zone_reach = 2;
constexpr auto zone_square = [] {
    std::array<std::array<std::uint8_t, 9 + 2 * zone_reach + 2>, 9 + 2 * zone_reach + 2> table{};
    for (int file = 1; file <= 9; ++file)
        for (int rank = 1; rank <= 9; ++rank)
            table[file + zone_reach][rank + zone_reach] =
                static_cast<std::uint8_t>(make_square(file, rank));
    return table;
}();
// Every file and rank the table covers maps to its square on the board and to 0 off it.
static_assert([] {
    for (int file = -zone_reach; file <= 9 + zone_reach; ++file)
        for (int rank = -zone_reach; rank <= 9 + zone_reach; ++rank) {
            const bool on = file >= 1 && file <= 9 && rank >= 1 && rank <= 9;
            if (zone_square[file + zone_reach][rank + zone_reach] !=
                (on ? make_square(file, rank) : 0))
                return false;
        }
    return true;
}());
int square_of(int file, int rank) {
    return zone_square[file + zone_reach][rank + zone_reach];
}
// Board byte of (file, rank); walls for anything off the board.
int at(int file, int rank) {
    const int square = square_of(file, rank);
    const int code = cur_board[square];
    return square != 0 ? code : wall_code;
}
bool on_board(int file, int rank) {
    return square_of(file, rank) != 0;
}
bool empty_at(int file, int rank) {
    const int square = square_of(file, rank);
    return (square != 0) & (cur_board[square] == empty_code);
}
// Free attack count of the side code on (file, rank); 0 off the board.
int free_count(int side, int file, int rank) {
    const int square = square_of(file, rank);
    const int count = attack_map.free.cell[square][side_index(side)].count;
    return square != 0 ? count : 0;
}
// A board byte is a side bit and a kind, so one comparison tells the owner and the kind; empty
// squares and walls match no piece.
bool holds(int file, int rank, int side, int kind) {
    return at(file, rank) == make_piece(side, kind);
}
bool gold_or_silver(int square, int side) {
    const int code = cur_board[square];
    return code == make_piece(side, kind_gold) || code == make_piece(side, kind_silver);
}
bool occupied(int square) {
    return cur_board[square] != empty_code;
}
bool corner(int k) {
    return k == 11 || k == 19 || k == 91 || k == 99;
}
// The rank counted from the side's own back rank (1..9).
int rank_from_back(int side, int rank) {
    return side == sente ? 10 - rank : rank;
}
// Silvers, golds, bishops and rooks in the hand of the side index.
int hand_attackers(int index) {
    return hand_count(index, kind_silver) + hand_count(index, kind_gold) +
           hand_count(index, kind_bishop) + hand_count(index, kind_rook);
}
bool only_pawns_in_hand(int index) {
    return hand_total(index) == hand_count(index, kind_pawn);
}
bool in_camp(int side, int rank) {
    return side == sente ? rank >= 7 : rank <= 3;
}

// enemy_rook_in_camp_file, inline for the king zone's steps.
int rook_in_camp_file(int slot, int c) {
    const int square = cur_piece_list[slot];
    if (!is_board_square(square)) return 0;
    const int code = cur_board[square];
    const bool enemy_piece = is_piece(code) & (owner_of(code) != c);
    return enemy_piece & in_camp(c, rank_of(square)) ? file_of(square) : 0;
}

// The bit of the square (df, dr) from the king, each -2..2, in king_two_step_escapes's mask.
constexpr int escape_bit(int df, int dr) {
    return (df + 2) * 5 + (dr + 2);
}
// The king-step distance of the offset (df, dr).
constexpr int chebyshev(int df, int dr) {
    return std::max(df < 0 ? -df : df, dr < 0 ? -dr : dr);
}
// The sixteen squares two steps from the king, each with the mask of the first-ring squares
// (one step from the king) next to it.
struct escape_step {
    int bit;
    std::uint32_t first_ring_neighbours;
};
constexpr auto second_ring_steps = [] {
    std::array<escape_step, 16> steps{};
    int i = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            if (chebyshev(df, dr) != 2) continue;
            std::uint32_t near = 0;
            for (int mf = df - 1; mf <= df + 1; ++mf)
                for (int mr = dr - 1; mr <= dr + 1; ++mr)
                    if (mf >= -2 && mf <= 2 && mr >= -2 && mr <= 2 && chebyshev(mf, mr) == 1)
                        near |= std::uint32_t{1} << escape_bit(mf, mr);
            steps[i++] = {escape_bit(df, dr), near};
        }
    return steps;
}();

constexpr int king_rank_table[9] = {3, 0, -3, -6, -9, -12, -15, -18, -21};

// king_guards[side index][board byte]: a gold, a silver or a promoted piece of that side, the
// pieces that count as the king's guards.
constexpr auto king_guards = [] {
    std::array<std::array<bool, 256>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code)
            table[index][code] =
                is_piece(code) && owner_of(code) == side_of_index(index) &&
                (kind_of(code) == kind_gold || kind_of(code) == kind_silver || is_promoted(code));
    return table;
}();

// attack_class[side index][board byte]: how a piece of that side counts toward the king it
// attacks: attack_none for the rest (pawns, lances and knights unpromoted, the other side's
// pieces, empty squares, walls).
enum attack_class_code : std::uint8_t {
    attack_none,
    attack_bishop,  // an unpromoted bishop
    attack_major,   // a rook, horse or dragon
    attack_tokin,
    attack_general,  // a gold, a silver, a king or another promoted piece
    attack_class_count
};
constexpr auto attack_class = [] {
    std::array<std::array<std::uint8_t, 256>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code) {
            if (!is_piece(code) || owner_of(code) != side_of_index(index)) continue;
            const int kind = kind_of(code), base = unpromoted_kind(code);
            if (base == kind_bishop || base == kind_rook)
                table[index][code] = kind == kind_bishop ? attack_bishop : attack_major;
            else if (is_promoted(code) || kind > kind_knight)
                table[index][code] = kind == kind_tokin ? attack_tokin : attack_general;
        }
    return table;
}();

// attack_weight[side index][corner king][file offset + 3][rank offset + 3][class]: what a
// piece of the class adds at that offset inside the box around the king. Big pieces count 3
// or 4 inside and 3 on the border (a corner king's: 2 on a border file, 1 on a border rank);
// the others 1 on a border file, and by the ranks toward the attacker's own camp (sente's camp
// is the higher ranks) otherwise.
constexpr auto attack_weight = [] {
    using by_class = std::array<std::uint8_t, attack_class_count>;
    std::array<std::array<std::array<std::array<by_class, 7>, 7>, 2>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int at_corner = 0; at_corner < 2; ++at_corner)
            for (int cls = attack_bishop; cls < attack_class_count; ++cls)
                for (int df = -3; df <= 3; ++df)
                    for (int dr = -3; dr <= 3; ++dr) {
                        const bool border_file = df == 3 || df == -3;
                        const bool border_rank = dr == 3 || dr == -3;
                        int w = 0;
                        if (cls == attack_bishop || cls == attack_major) {
                            if (border_file || border_rank)
                                w = !at_corner ? 3 : border_file ? 2 : 1;
                            else
                                w = cls == attack_bishop ? 3 : 4;
                        } else if (border_file) {
                            w = 1;
                        } else {
                            const int toward_camp = index == 1 ? dr : -dr;
                            if (toward_camp >= 0)
                                w = toward_camp <= 2 ? (cls == attack_tokin ? 3 : 2) : 1;
                            else
                                w = toward_camp >= -2 ? 1 : 0;
                        }
                        table[index][at_corner][df + 3][dr + 3][cls] = static_cast<std::uint8_t>(w);
                    }
    return table;
}();

// The owner's guards and the attacker's pieces never share a square, so one class per board
// byte tells both: box_class[owner's side index][board byte] is the attack class of an
// attacker's piece, box_guard for a guard of the owner, attack_none for the rest.
constexpr std::uint8_t box_guard = attack_class_count;
constexpr auto box_class = [] {
    std::array<std::array<std::uint8_t, 256>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int code = 0; code < 256; ++code)
            table[index][code] =
                king_guards[index][code] ? box_guard : attack_class[1 - index][code];
    return table;
}();

// box_weight[owner's side index][file offset + 3][rank offset + 3][class]: for a king off the
// corners, whose guard box and attack box are the same box, the attack weight of the class in
// the low byte and a guard's count (1 on the border, 2 inside) above it, so one sum over the
// box gathers both counts.
constexpr int box_guard_shift = 8;
constexpr auto box_weight = [] {
    using by_class = std::array<std::uint16_t, attack_class_count + 1>;
    std::array<std::array<std::array<by_class, 7>, 7>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int df = -3; df <= 3; ++df)
            for (int dr = -3; dr <= 3; ++dr) {
                by_class& weights = table[index][df + 3][dr + 3];
                for (int cls = attack_bishop; cls < attack_class_count; ++cls)
                    weights[cls] = attack_weight[1 - index][0][df + 3][dr + 3][cls];
                const bool border = df == 3 || df == -3 || dr == 3 || dr == -3;
                weights[box_guard] =
                    static_cast<std::uint16_t>((border ? 1 : 2) << box_guard_shift);
            }
    return table;
}();
// 49 squares of at most 4 attack points each stay below the guard counts' byte.
static_assert(49 * 4 < (1 << box_guard_shift));

// The sum over the 7x7 box round the square (kf, kr), clipped to the board: each square's
// byte read as its class, the class weighed by the square's offset from the box's centre.
template <class Weights>
int weighted_box_sum(int kf, int kr, const std::uint8_t* kind_class, const Weights& weight) {
    const int low = std::max(1, kr - 3), high = std::min(9, kr + 3);
    int n = 0;
    for (int f = std::max(1, kf - 3); f <= std::min(9, kf + 3); ++f) {
        const std::uint8_t* column = cur_board + make_square(f, 0);
        const auto& by_rank = weight[f - kf + 3];
        for (int r = low; r <= high; ++r) n += by_rank[r - kr + 3][kind_class[column[r]]];
    }
    return n;
}

}  // namespace

king_box_count king_box_counts(int c, int k) {
    const bool plain_box = is_board_square(k) && !corner(k) && (c == sente || c == gote);
    if (!plain_box) return {king_guard_count(c, k), king_attack_count(opponent_of(c), k)};
    const int kf = file_of(k), kr = rank_of(k);
    const std::uint8_t* kind_class = box_class[side_index(c)].data();
    const auto& weight = box_weight[side_index(c)];
    const int n = weighted_box_sum(kf, kr, kind_class, weight);
    return {n >> box_guard_shift, n & ((1 << box_guard_shift) - 1)};
}

int compress_zone_danger(int danger) {
    return danger < -10 ? (danger + 10) / 2 - 10 : danger;
}

int hand_material_value(int index) {
    int sum = 0;
#pragma GCC unroll 7
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        sum += hand_value[kind] * hand_count(index, kind);
    return sum;
}

int enemy_rook_in_camp_file(int slot, int c) {
    return rook_in_camp_file(slot, c);
}

int king_two_step_escapes(int c, int k) {
    if (!is_board_square(k)) return 0;
    const int enemy_index = side_index(opponent_of(c));
    const int kf = file_of(k), kr = rank_of(k);
    // The 5x5 square round the king, each square one bit (escape_bit): set when it is on the
    // board, free of the enemy's attack and not blocked by an own piece, gathered without a
    // branch per square. Off the board the square reads index 0 in its place and is masked.
    const attack_cell(*cells)[2] = attack_map.free.cell;
    std::uint32_t open = 0;
    for (int df = -2; df <= 2; ++df)
        for (int dr = -2; dr <= 2; ++dr) {
            const int square = square_of(kf + df, kr + dr);
            const int code = cur_board[square];
            const bool own = (code != empty_code) & (owner_of(code) == c);
            const bool free = (square != 0) & !own & (cells[square][enemy_index].count == 0);
            open |= static_cast<std::uint32_t>(free) << escape_bit(df, dr);
        }
    // A second-ring square counts when it is open and touches an open first-ring square.
    int n = 0;
    for (const escape_step& step : second_ring_steps)
        n += static_cast<int>((open >> step.bit & 1) & ((open & step.first_ring_neighbours) != 0));
    return n;
}

int king_guard_count(int c, int k) {
    if (!is_board_square(k)) return 0;
    if (k == 11) k = 21;
    if (k == 91) k = 81;
    if (k == 19) k = 29;
    if (k == 99) k = 89;
    // Only a side code owns pieces.
    if (c != sente && c != gote) return 0;
    const int kf = file_of(k), kr = rank_of(k);
    // A table read per square instead of tests of the byte, which mispredict.
    const bool* guard = king_guards[side_index(c)].data();
    // The box's squares of one file lie next to each other on the board: each file is summed
    // in one run, and the inner files count twice but for their border ranks.
    const std::uint8_t* board = cur_board;
    const int low = std::max(1, kr - 3), high = std::min(9, kr + 3);
    const bool low_border = kr - 3 >= 1, high_border = kr + 3 <= 9;
    int n = 0;
    for (int f = std::max(1, kf - 3); f <= std::min(9, kf + 3); ++f) {
        const std::uint8_t* column = board + make_square(f, 0);
        int run = 0;
        for (int r = low; r <= high; ++r) run += guard[column[r]];
        if (std::abs(f - kf) == 3) {
            n += run;
            continue;
        }
        const int border =
            (low_border ? guard[column[kr - 3]] : 0) + (high_border ? guard[column[kr + 3]] : 0);
        n += 2 * run - border;
    }
    return n;
}

int king_attack_count(int c, int k) {
    if (!is_board_square(k)) return 0;
    // Only a side code owns pieces.
    if (c != sente && c != gote) return 0;
    const bool at_corner = corner(k);
    if (k == 11) k = 22;
    if (k == 91) k = 82;
    if (k == 19) k = 28;
    if (k == 99) k = 88;
    const int kf = file_of(k), kr = rank_of(k);
    const int ci = side_index(c);
    // Table reads per square instead of tests of the byte and the offsets, which mispredict.
    const std::uint8_t* kind_class = attack_class[ci].data();
    const auto& weight = attack_weight[ci][at_corner ? 1 : 0];
    return weighted_box_sum(kf, kr, kind_class, weight);
}

bool unpromoted_piece_on_ranks(int side, int kind, int lo, int hi) {
    // Every board piece stands in a slot of its kind's range (setup drops any surplus), so the
    // kind's slots are read instead of every square of the ranks.
    const int code = make_piece(side, kind);
    for (int slot = slot_range[kind].first; slot <= slot_range[kind].last; ++slot) {
        const int square = cur_piece_list[slot];
        if (!is_board_square(square) || cur_board[square] != code) continue;
        const int r = rank_of(square);
        if (r >= lo && r <= hi) return true;
    }
    return false;
}

int castle_shape_bonus(int phase) {
    if (game_stage > 1 || phase < 2) return 0;
    const int si = side_index(sente), gi = side_index(gote);
    const auto unpromoted_on_ranks = unpromoted_piece_on_ranks;
    const bool rs = hand_count(si, kind_rook) > 0 || unpromoted_on_ranks(sente, kind_rook, 1, 3);
    const bool rg = hand_count(gi, kind_rook) > 0 || unpromoted_on_ranks(gote, kind_rook, 7, 9);
    const bool rr = rs && rg;
    bool bb = false;
    int x = 0;
    if (!root_bishops_in_hand) {
        const bool bs =
            hand_count(si, kind_bishop) > 0 || unpromoted_on_ranks(sente, kind_bishop, 1, 3);
        const bool bg =
            hand_count(gi, kind_bishop) > 0 || unpromoted_on_ranks(gote, kind_bishop, 7, 9);
        bb = bs && bg;
        if (bs && rg) x = 1;
        if (bg && rs) x = 2;
    }
    if (!rr && !bb && !x) return 0;
    // Points for each of RR, BB and the given X that holds.
    auto each = [&](int points, int wanted_x) {
        return (rr ? points : 0) + (bb ? points : 0) + (x == wanted_x ? points : 0);
    };
    const int sk = cur_piece_list[sente_king_slot], gk = cur_piece_list[gote_king_slot];
    const int family = current_senkei < senkei_code_count ? senkei_side_class[current_senkei] : 0;
    if (family == 1) {
        if (sk == 19 && occupied(29)) {
            if (gk == 32) return each(10, 1);
            if (gk == 22 || gk == 23) return each(5, 1);
            return 0;
        }
        if (sk == 28 && gk == 11 && occupied(21)) return -each(5, 2);
        return 0;
    }
    if (family == 2) {
        if (gk == 91 && occupied(81)) {
            if (sk == 78) return -each(10, 2);
            if (sk == 88 || sk == 87) return -each(5, 2);
            return 0;
        }
        if (gk == 82 && sk == 99 && occupied(89)) return each(5, 1);
        return 0;
    }
    return 0;
}

namespace {

// What stays fixed while one king's zone is weighed.
struct king_zone_facts {
    int king_sq;               // the king's square
    int king_owner;            // the king's owner
    int enemy;                 // the attacker
    int enemy_index;           // the attacker's side index
    int king_file, king_rank;  // the king's file and rank
    int ahead;                 // rank step toward the enemy camp
    bool own_king;             // the king of the evaluated side
    bool at_corner;
    bool on_back_rank;
    bool late;               // phase 2 or 3
    int hand_attack_pieces;  // silvers, golds, bishops and rooks in the attacker's hand
    int phase;
};

king_zone_facts zone_facts(int side, int king_sq, int phase) {
    const int king_owner = owner_of(cur_board[king_sq]);
    const int enemy = opponent_of(king_owner);
    const int enemy_index = side_index(enemy);
    const int king_file = file_of(king_sq), king_rank = rank_of(king_sq);
    const int ahead = king_owner == sente ? -1 : 1;  // rank step toward the enemy camp
    const bool own_king = king_owner == side;
    const bool at_corner = corner(king_sq);
    const bool on_back_rank = rank_from_back(king_owner, king_rank) == 1;
    const bool late = phase >= 2;
    const int hand_attack_pieces = hand_attackers(enemy_index);
    return {king_sq,  king_owner, enemy,        enemy_index, king_file,          king_rank, ahead,
            own_king, at_corner,  on_back_rank, late,        hand_attack_pieces, phase};
}

// One king's zone danger, weighed step by step: the zone's tallies first, then each step adds
// its points to the danger. The steps run in a fixed order because later ones read what
// earlier ones found (the free squares, the escapes, the guards).
struct zone_danger_walk : king_zone_facts {
    explicit zone_danger_walk(const king_zone_facts& facts) : king_zone_facts(facts) {}

    // Tallies of the zone's squares.
    // The attacker's attacks on ring squares with fewer than two defenders.
    int weak_square_attacks = 0;
    // Ring squares the attacker outnumbers the defence on (an empty square also on a tie).
    int outnumbered_squares = 0;
    // The attacks weighed against the defence (each square adds at most defenders + 1),
    // scaled by the phase before it joins the attack points.
    int attack_pressure = 0;
    // Every attack of the attacker on the zone.
    int zone_attacks = 0;
    // The defence tally: the defenders (at most three a square in the opening) and the free
    // squares off the corner.
    int defence_points = 0;
    // The squares tallied, the divisor of the base danger.
    int squares_counted = 0;
    // The attack points of the zone's squares, pawn pushes, pressure and the attacker's hand.
    int attack_points = 0;
    // 15 for each attacked empty square the attacker holds at least evenly while it has a
    // striking piece in hand (not counted for the evaluated side's own king).
    int drop_points = 0;
    // Empty squares of the ring that nothing attacks: room for the king.
    int free_squares = 0;
    int attack_count = 0;     // king_attack_count of the attacker
    bool pawns_only = false;  // the attacker holds nothing but pawns
    int escapes = 100;        // "not computed"
    int guards = 0;           // king_guard_count of the owner, from weigh_defenders on
    int box_guards = 0;       // the same count, taken with the attack count
    int danger = 0;           // the zone's danger, the walk's answer

    // An empty square the enemy attacks first with a pawn: the push threatens the king's camp.
    bool pawn_first_attacker(int f, int r, int& supported) const {
        const int first = attack_map.free.first(make_square(f, r), enemy_index);
        // One comparison of the byte tells the owner and the kind.
        if (!is_board_square(first) || cur_board[first] != make_piece(enemy, kind_pawn))
            return false;
        supported = attack_map.free.count(first, enemy_index) > 0;
        return true;
    }
    // The pawn addition for a square ahead of the king.
    int pawn_ahead_points(bool supported, int dd, int a) const {
        if (late && dd >= a) return supported ? 2 : 1;
        if (supported) return late ? 5 : 16;
        return 3;
    }

    // The king's square and its first ring: attacks, defences and free squares, tallied once
    // for every later step, and the pawn pushes that break into the camp.
    void tally_zone_ring() {
        // The ring clipped to the board, walked in the same order: files up, ranks up.
        const int f_low = std::max(1, king_file - 1), f_high = std::min(9, king_file + 1);
        const int r_low = std::max(1, king_rank - 1), r_high = std::min(9, king_rank + 1);
        const int own_index = side_index(king_owner);
        for (int f = f_low; f <= f_high; ++f)
            for (int r = r_low; r <= r_high; ++r) {
                const int square = make_square(f, r);
                const int a = attack_map.free.count(square, enemy_index);
                const int d = attack_map.free.count(square, own_index);
                const int dd = phase == 0 ? std::min(d, 3) : d;
                const bool is_empty = cur_board[square] == empty_code;
                // Counts are never negative, so an unattacked square adds nothing to the weak
                // square attacks, and
                // "a >= d" on an empty square is "d < a" or a tie; both are added, not tested.
                weak_square_attacks += d < 2 ? a : 0;
                outnumbered_squares += (d < a) | (is_empty & (d == a));
                attack_pressure += std::min(d + 1, a);
                zone_attacks += a;
                defence_points += dd;
                ++squares_counted;
                // An empty square free of attacks is room for the king, added without a test:
                // only the empty squares under attack go on to the tests below.
                const bool room = is_empty & (a == 0);
                free_squares += room;
                defence_points += room & !at_corner;
                if (!(is_empty & (a > 0))) continue;
                const int toward = (r - king_rank) * ahead;  // > 0 ahead of the king
                if (a >= dd) {
                    attack_points += toward <= 0 ? 2 : (on_back_rank ? 5 : 3);
                    if (hand_attack_pieces != 0 && !own_king) drop_points += 15;
                }
                int supported = 0;
                if (in_camp(king_owner, r) && toward >= 0 && pawn_first_attacker(f, r, supported)) {
                    attack_points += 2;
                    if (!late) attack_points += 2;
                    if (dd < 2 && hand_attack_pieces != 0) attack_points += 2;
                    if (toward > 0) attack_points += pawn_ahead_points(supported, dd, a);
                }
            }
    }

    // A king on its back rank is reached from two ranks ahead, so those squares count too.
    void tally_two_ranks_ahead() {
        const int r = king_rank + 2 * ahead;
        if (on_back_rank && r >= 1 && r <= 9) {
            const int own_index = side_index(king_owner);
            for (int f = std::max(1, king_file - 1); f <= std::min(9, king_file + 1); ++f) {
                const int square = make_square(f, r);
                const int a = attack_map.free.count(square, enemy_index);
                const int d = attack_map.free.count(square, own_index);
                const int dd = phase == 0 ? std::min(d, 3) : d;
                attack_pressure += std::min(d + 1, a);
                defence_points += dd;
                ++squares_counted;
                if (cur_board[square] != empty_code || a == 0) continue;
                if (a >= dd) attack_points += 2;
                int supported = 0;
                if (pawn_first_attacker(f, r, supported))
                    attack_points += pawn_ahead_points(supported, dd, a);
            }
        }
    }

    // Attack weight on the zone, heavier late in the game when every attack counts.
    void add_attack_pressure() {
        // The guards are counted here with the attackers, in one walk of the king's box; the
        // board does not change before weigh_defenders reads them.
        const king_box_count box = king_box_counts(king_owner, king_sq);
        attack_count = box.attacks;
        box_guards = box.guards;
        if (late)
            attack_pressure *= 2;
        else if (phase == 1)
            attack_pressure = attack_pressure * 3 / 2;
        pawns_only = only_pawns_in_hand(enemy_index);
        attack_points += pawns_only ? attack_pressure / 2 : attack_pressure;
    }

    // Pieces in the attacker's hand can land anywhere in the zone, so a rich hand adds danger.
    void add_attacker_hand() {
        if (phase >= 1) {
            if (attack_points > 8)
                attack_points += 4;
            else if (attack_points >= 4)
                attack_points += 2;
            if (pawns_only) {
                attack_points -= 5;
            } else {
                int h = hand_material_value(enemy_index) / (attack_count <= 0 ? 12 : 6);
                if (attack_points == 0) h /= 2;
                attack_points += h;
            }
        }
    }

    // The base danger from the tallies; a king high up the board is more exposed.
    void start_danger() {
        const int x = drop_points / (free_squares + 1) +
                      (attack_points - defence_points) * 9 / squares_counted;
        danger = x + 5;
        if (danger > 10)
            danger = 2 * x + 5;
        else if (danger > 0)
            danger = 3 * danger / 2;
        danger += king_rank_table[rank_from_back(king_owner, king_rank) - 1];
    }

    // Late in the game a king without room to run is mated more easily; corners are judged
    // by their castle shapes instead.
    void weigh_escape_room() {
        if (late && !at_corner) {
            if (weak_square_attacks > 0) {
                escapes = king_two_step_escapes(king_owner, king_sq);
                if (escapes == 0) {
                    const int add = hand_attack_pieces != 0 ? 22 : 11;
                    danger += own_king ? add / 3 : add;
                } else if (escapes <= 2 && hand_attack_pieces >= 2) {
                    danger += own_king ? 5 : 16;
                } else if (escapes >= 5) {
                    danger -= 5;
                }
                if ((on_back_rank && free_squares >= 3) || free_squares >= 6)
                    danger -= 10;
                else if (free_squares >= 5)
                    danger -= 5;
            } else {
                int m = 0;
                if (zone_attacks > 0) {
                    if (free_squares >= 6)
                        m = 10;
                    else if (free_squares >= 5)
                        m = 5;
                } else if (teai >= teai_two_pieces) {
                    if (free_squares >= 6)
                        m = 15;
                    else if (free_squares >= 5)
                        m = 7;
                }
                if (danger <= -20)
                    m /= 2;
                else if (danger < 0)
                    m = m * 2 / 3;
                danger -= m;
            }
        }
    }

    // Golds, silvers and promoted pieces near the king hold off the attacker's hand and pieces.
    void weigh_defenders() {
        guards = box_guards;
        if (!late) {
            if (hand_attack_pieces >= 2) {
                const int bonus = hand_attack_pieces >= 4 ? 80 : hand_attack_pieces == 3 ? 40 : 0;
                if (guards == 4)
                    danger += 10;
                else if (guards == 3)
                    danger += 15;
                else if (guards <= 2)
                    danger += 30 - 5 * guards + bonus;
            }
        } else {
            const int step = phase == 2 ? 5 : 10;  // phase 2: 5, 10, 15, 20, 25; phase 3: from 10
            const int bonus = hand_attack_pieces >= 3 ? (phase == 2 ? 10 : 20) : 0;
            if (guards == 4)
                danger += step;
            else if (guards == 3)
                danger += step + 5;
            else if (guards <= 2)
                danger += step + 20 - 5 * guards + bonus;
            if (guards >= 5) {
                if (guards <= 6 && attack_count > 3) danger += 10;
            } else {
                int q = 0;
                if (attack_count >= 8 && guards == 0)
                    q = 80;
                else if (attack_count >= 2 * guards)
                    q = 50;
                else if (attack_count >= guards)
                    q = 30;
                else if (attack_count >= guards / 2)
                    q = 15;
                danger += free_squares >= 3 ? q / 2 : q;
            }
        }
    }

    // A king with fewer than three free squares is close to a mating net.
    void weigh_hemmed_in_king() {
        if (free_squares < 3) {
            const bool back = king_rank == 1 || king_rank == 9;
            const bool edge_file = king_file == 1 || king_file == 9;
            const int q50 = danger + 50, q100 = danger + 100, wv = danger + 20;
            const int own_index = side_index(king_owner);
            const bool own_gold_silver =
                hand_count(own_index, kind_silver) > 0 || hand_count(own_index, kind_gold) > 0;
            bool closing = false;
            if (free_squares == 0 && weak_square_attacks > 4 && back) {
                danger = hand_attack_pieces != 0 ? q100 : q50;
            } else if (free_squares == 0 && weak_square_attacks >= 2 && zone_attacks >= 4 && back &&
                       late && guards == 0) {
                danger = q100;
            } else if (free_squares == 0 &&
                       ((weak_square_attacks > 2 && zone_attacks >= 4 && back && phase == 3) ||
                        (zone_attacks > 2 && back && !own_king && hand_attack_pieces > 1))) {
                danger = q50;
            } else if (weak_square_attacks >= 6) {
                danger = q50;
            } else if (!(!late || weak_square_attacks < 2 || own_gold_silver ||
                         hand_attack_pieces <= 1 || escapes >= 5 || zone_attacks < 4)) {
                danger = q50;
            } else if (free_squares <= 1) {
                if (weak_square_attacks >= 1 && hand_attack_pieces >= 3 && zone_attacks >= 3 &&
                    edge_file) {
                    danger = q50;
                } else if (zone_attacks >= 3 && back && !own_king && hand_attack_pieces >= 2) {
                    if (late)
                        danger += 10;
                    else
                        danger = q50;
                } else if (weak_square_attacks >= 2 && hand_attack_pieces != 0 && escapes <= 1) {
                    if (back)
                        danger += 30;
                    else
                        danger = wv;
                } else if (outnumbered_squares > 0 && back && zone_attacks >= 4 &&
                           hand_attack_pieces != 0) {
                    danger = wv;
                } else {
                    closing = true;
                }
            } else {
                closing = true;
            }
            if (closing) {
                if (weak_square_attacks >= 2 && !back && !edge_file) {
                    // nothing
                } else if (weak_square_attacks >= 2 && hand_attack_pieces != 0 && escapes <= 3) {
                    danger = wv;
                } else if (back && guards <= 2 && hand_attack_pieces >= 3) {
                    danger += 10;
                }
            }
        }
    }

    // Empty, thinly guarded squares in front of the king open it to drops.
    void weigh_open_front() {
        for (int f = king_file - 1; f <= king_file + 1; ++f) {
            const int r = king_rank + ahead;
            if (!empty_at(f, r)) continue;
            if (free_count(king_owner, f, r) < 2) danger += 5;
            if (empty_at(f, r + ahead) && free_count(king_owner, f, r + ahead) == 0) danger += 5;
        }
        for (int f : {king_file - 1, king_file + 1})
            if (empty_at(f, king_rank + 2 * ahead) &&
                free_count(king_owner, f, king_rank + 2 * ahead) == 0)
                danger += 5;
    }

    // Pawns beside and behind the king block its own escape; a gold or silver behind it
    // does too.
    void weigh_side_pawns_and_guards() {
        for (int f : {king_file - 1, king_file + 1}) {
            if (holds(f, king_rank, king_owner, kind_pawn)) danger += phase == 3 ? 3 : 5;
            if (phase < 3 && holds(f, king_rank - ahead, king_owner, kind_pawn)) danger += 5;
        }
        if (phase < 3 && (holds(king_file, king_rank - ahead, king_owner, kind_gold) ||
                          holds(king_file, king_rank - ahead, king_owner, kind_silver)))
            danger += 5;
    }

    // A back-rank king's squares two ahead, the knight drop squares, unguarded.
    void weigh_back_rank_front() {
        if (on_back_rank) {
            const int r = king_rank + 2 * ahead;
            // Off the board, or attacked by the owner, a square adds nothing; the points are
            // picked without a branch on the square.
            const int own_pawn = make_piece(king_owner, kind_pawn);
            for (int f : {king_file, king_file - 1, king_file + 1}) {
                const int code = at(f, r);
                const bool unguarded = on_board(f, r) & (free_count(king_owner, f, r) == 0);
                const int points = code == empty_code ? 5 : code == own_pawn ? 3 : 0;
                danger += unguarded ? points : 0;
            }
        }
    }

    // With nothing attacking the zone, the king's file and the open diagonals ahead decide.
    void weigh_unattacked_zone() {
        if (zone_attacks == 0) {
            if (king_file == 3 || king_file == 7)
                danger -= 2;
            else if (king_file <= 2 || king_file >= 8)
                danger -= 6;
            const int diag = hand_count(enemy_index, kind_bishop) > 0 ? 10 : 8;
            if (king_file > 3 && empty_at(king_file - 1, king_rank + ahead) &&
                empty_at(king_file - 2, king_rank + 2 * ahead))
                danger += diag;
            if (king_file < 7 && empty_at(king_file + 1, king_rank + ahead) &&
                empty_at(king_file + 2, king_rank + 2 * ahead))
                danger += diag;
        }
    }

    // Fixed castle squares: the corner castles and the kings beside them, by their guards.
    void weigh_castle_square() {
        auto corner_castle = [&](int side_sq, int front, int diag) {
            if (!occupied(side_sq))
                danger += 2;
            else {
                danger -= 5;
                if (occupied(front) && occupied(diag)) danger -= 5;
            }
            if (guards >= 6) danger -= 15;
        };
        switch (king_sq) {
            case 11:
                corner_castle(21, 12, 22);
                break;
            case 19:
                corner_castle(29, 18, 28);
                break;
            case 91:
                corner_castle(81, 92, 82);
                break;
            case 99:
                corner_castle(89, 98, 88);
                break;
            case 22:
                danger += -3 + 5 * gold_or_silver(12, gote) + 5 * gold_or_silver(11, gote);
                break;
            case 82:
                danger += -3 + 5 * gold_or_silver(92, gote) + 5 * gold_or_silver(91, gote);
                break;
            case 28:
                danger += -3 + 5 * gold_or_silver(18, sente) + 5 * gold_or_silver(19, sente);
                break;
            case 88:
                danger += -3 + 5 * gold_or_silver(98, sente) + 5 * gold_or_silver(99, sente);
                break;
            case 31:
            case 32:
            case 41:
            case 42:
                if (gold_or_silver(22, gote)) danger += 5;
                break;
            case 68:
            case 69:
            case 78:
            case 79:
                if (gold_or_silver(88, sente)) danger += 5;
                break;
            default:
                break;
        }
    }

    // In the opening families' castles the missing edge pawn leaves a known weakness.
    void weigh_opening_castle_edge_pawn() {
        if (game_stage <= 2 && current_senkei >= senkei_static_open &&
            current_senkei <= senkei_yagura_bishop_in_hand) {
            if ((king_sq == 22 || king_sq == 31) && !holds(2, 3, gote, kind_pawn)) danger += 10;
            if ((king_sq == 79 || king_sq == 88) && !holds(8, 7, sente, kind_pawn)) danger += 10;
        }
    }

    // Closed columns beside the king trap it against enemy rooks in its camp.
    void weigh_closed_columns() {
        if (king_file != 1 && king_file != 9) {
            bool rook_low = king_file == 7 || king_file == 8;
            bool rook_high = king_file == 2 || king_file == 3;
            // The rook files and the columns' squares are gathered without a branch each; the
            // points are read by the two rook flags.
            for (int rook_slot : {37, 38}) {
                const int file = rook_in_camp_file(rook_slot, king_owner);
                rook_low |= (file != 0) & (file < king_file);
                rook_high |= (file != 0) & (file > king_file);
            }
            auto column_closed = [&](int f) {
                return (at(f, king_rank - 1) != empty_code) & (at(f, king_rank) != empty_code) &
                       (at(f, king_rank + 1) != empty_code);
            };
            // [rook_low][rook_high]
            static constexpr int left_points[2][2] = {{2, 12}, {-3, 7}};
            const int right_points = (rook_low ? 12 : 2) - (rook_high ? 5 : 0);
            danger += (column_closed(king_file - 1) ? left_points[rook_low][rook_high] : 0) +
                      (column_closed(king_file + 1) ? right_points : 0);
        }
    }

    // An edge pawn in front of a king castled toward the edge shields it.
    void weigh_edge_pawn_shield() {
        if (phase <= 2) {
            const int sk = cur_piece_list[sente_king_slot], gk = cur_piece_list[gote_king_slot];
            auto shield = [&](int near_pawn, int far_pawn) {
                const int near_code = cur_board[near_pawn], far_code = cur_board[far_pawn];
                const int pawn = make_piece(king_owner, kind_pawn);
                if (near_code == pawn)
                    danger -= 5;
                else if (far_code == pawn)
                    danger -= 8;
            };
            if (king_owner == sente) {
                if (king_sq == 28 || king_sq == 38 || king_sq == 39 || (king_sq == 19 && gk == 11))
                    shield(16, 15);
                if (king_sq == 78 || king_sq == 79 || king_sq == 88 || (king_sq == 99 && gk == 91))
                    shield(96, 95);
            } else {
                if (king_sq == 22 || king_sq == 31 || king_sq == 32 || (king_sq == 11 && sk == 19))
                    shield(14, 15);
                if (king_sq == 71 || king_sq == 72 || king_sq == 82 || (king_sq == 91 && sk == 99))
                    shield(94, 95);
            }
        }
    }

    // A king that has left its half of the board is safer the further it has gone.
    void weigh_advanced_king() {
        if (king_owner == sente && king_rank <= 5) danger += 9 * king_rank - 54;
        if (king_owner == gote && king_rank >= 5) danger += 36 - 9 * king_rank;
    }
};

}  // namespace

int king_zone_danger(int side, int slot, int phase) {
    const int k = cur_piece_list[slot];
    if (!is_board_square(k) || !is_king(cur_board[k])) return 0;
    zone_danger_walk zone(zone_facts(side, k, phase));
    zone.tally_zone_ring();
    zone.tally_two_ranks_ahead();
    zone.add_attack_pressure();
    zone.add_attacker_hand();
    zone.start_danger();
    zone.weigh_escape_room();
    zone.weigh_defenders();
    zone.weigh_hemmed_in_king();
    zone.weigh_open_front();
    zone.weigh_side_pawns_and_guards();
    zone.weigh_back_rank_front();
    zone.weigh_unattacked_zone();
    zone.weigh_castle_square();
    zone.weigh_opening_castle_edge_pawn();
    zone.weigh_closed_columns();
    zone.weigh_edge_pawn_shield();
    zone.weigh_advanced_king();
    return compress_zone_danger(zone.danger);
}

int king_zone_balance(int side, int phase, zone_hand_attack hand_attack) {
    int s = king_zone_danger(side, sente_king_slot, phase);
    int g = king_zone_danger(side, gote_king_slot, phase);
    // A king-attack plan move just played against the evaluated side raises its king's danger.
    if (cur_ply > 0 && move_into(cur_ply).tag == tag_king_plan) (side == sente ? s : g) += 100;
    const int ag = hand_attack.gote, as = hand_attack.sente;
    if (ag > 4 && s >= g + 70)
        s += 10;
    else if (as > 4 && g >= s + 70)
        g += 10;
    if ((s > 20 && g < -10) || (s > 50 && g <= 0)) {
        if (ag > 4) s += 20;
    } else if ((g > 20 && s < -10) || (g > 50 && s <= 0)) {
        if (as > 4) g += 20;
    }
    int& other = side == sente ? g : s;
    if (other >= 50) other += 20;
    const int c = castle_shape_bonus(phase);
    return side == sente ? c - s + g : s - c - g;
}

}  // namespace quendo
