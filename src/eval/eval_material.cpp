#include "eval/eval_material.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "eval/eval_cells.h"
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

namespace {

int king_square_of(int side) {
    const int k = cur_piece_list[king_slot(side)];
    return is_board_square(k) ? k : 0;
}

int board_distance(int a, int b) {
    return distance_table[a][b];
}

// A side's camp: ranks 7-9 for sente, 1-3 for gote.
bool in_own_camp(int side, int square) {
    return side ? rank_of(square) >= 7 : rank_of(square) <= 3;
}
bool in_enemy_camp(int side, int square) {
    return in_promotion_zone(side, square);
}

// force_reach[side index][file offset + 8][rank offset + 8]: what a piece of the side (not a
// pawn, not a big piece) adds to its attack force, by its offset from the other king: 2 near
// (within distance 3), 1 far, 0 when it stands too far off. It must stay within 4 files and 4
// ranks, and not too far behind the king: positive "behind" means the piece stands beyond the
// king as that king sees it (for a gote piece, on a higher rank than sente's king). One table
// read per piece instead of several tests that mispredict.
constexpr auto force_reach = [] {
    std::array<std::array<std::array<std::uint8_t, 17>, 17>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int file_offset = -8; file_offset <= 8; ++file_offset)
            for (int rank_offset = -8; rank_offset <= 8; ++rank_offset) {
                const int df = file_offset < 0 ? -file_offset : file_offset;
                const int dr = rank_offset < 0 ? -rank_offset : rank_offset;
                const int behind = index == 1 ? -rank_offset : rank_offset;
                const bool near_enough = df < 5 && dr < 5 && behind <= 2 &&
                                         !(behind == 2 && df > 1) && !(behind > 0 && df > 3);
                const int distance = df > dr ? df : dr;
                table[index][file_offset + 8][rank_offset + 8] =
                    near_enough ? (distance < 4 ? 2 : 1) : 0;
            }
    return table;
}();

// square_offset_index[square]: file * 17 + rank, so that the difference of two squares' indexes
// names their file and rank offsets (each -8..8) without a division.
constexpr auto square_offset_index = [] {
    std::array<std::uint8_t, 100> table{};
    for (int square = 0; square < 100; ++square)
        table[square] = static_cast<std::uint8_t>(file_of(square) * 17 + rank_of(square));
    return table;
}();

// force_reach_by_offset[side index][index difference + 144]: force_reach read by the
// difference of square_offset_index.
constexpr auto force_reach_by_offset = [] {
    std::array<std::array<std::uint8_t, 289>, 2> table{};
    for (int index = 0; index < 2; ++index)
        for (int file_offset = -8; file_offset <= 8; ++file_offset)
            for (int rank_offset = -8; rank_offset <= 8; ++rank_offset)
                table[index][file_offset * 17 + rank_offset + 144] =
                    force_reach[index][file_offset + 8][rank_offset + 8];
    return table;
}();

// force_piece[board byte]: 1 for a piece that can join an attack force (anything but a pawn;
// empty squares and walls are no piece).
constexpr auto force_piece = [] {
    std::array<std::uint8_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = is_piece(code) && kind_of(code) != kind_pawn;
    return table;
}();

// An unpromoted rook at home behind its own pawn (one or two squares in front of it) while the
// other king sits in its own camp: it is not yet part of an attack.
bool rook_held_at_home(int c, int square, int code, int king) {
    if (kind_of(code) != kind_rook || !in_own_camp(c, square)) return false;
    if (!in_own_camp(opponent_of(c), king)) return false;
    const int forward = c ? -1 : 1;
    const int pawn = make_piece(c, kind_pawn);
    for (int step = 1; step <= 2; ++step) {
        const int q = square + forward * step;
        if (is_board_square(q) && cur_board[q] == pawn) return true;
    }
    return false;
}

// What the board-piece values read besides the piece and its square, read once per
// material_balance instead of once per piece: both kings (0 when not on the board) by side
// index, and the stage tests.
struct piece_value_context {
    int king[2] = {};
    bool late = false;         // game_stage and node_phase both 2 or more
    bool horse_early = false;  // game_stage and node_phase both below 3

    piece_value_context()
        : king{king_square_of(gote), king_square_of(sente)},
          late(game_stage >= 2 && node_phase >= 2),
          horse_early(game_stage < 3 && node_phase < 3) {}
};

// A corner king of the side: on one of the four squares of its corner columns and within
// distance 4 of the square.
bool near_corner_king(const piece_value_context& at, int king_side, int square) {
    const int k = at.king[side_index(king_side)];
    if (k == 0) return false;
    const bool corner = king_side ? (k == 19 || k == 99 || k == 18 || k == 98)
                                  : (k == 11 || k == 91 || k == 12 || k == 92);
    return corner && board_distance(square, k) <= 4;
}

// The file rule of knights and lances: +1 near the own king's file, -1 far from it.
int king_file_correction(const piece_value_context& at, int side, int square) {
    const int k = at.king[side_index(side)];
    if (k == 0) return 0;
    const int df = std::abs(file_of(square) - file_of(k));
    return df <= 2 ? 1 : df > 5 ? -1 : 0;
}

// The value a board piece adds to its owner's material. Kept out of line: the walk calls it
// only for the promoted pawns, lances and knights.
[[gnu::noinline]] int board_piece_value(const piece_value_context& at, int square, int code) {
    const int side = owner_of(code);
    const int kind = kind_of(code);
    int v = base_value[kind];
    switch (kind) {
        case kind_tokin:
            // A promoted pawn far from any enemy piece is no force at all.
            if (zone_attack_level(side, square) == 0) return 0;
            if (side == sente && teai >= teai_two_pieces) v -= 2;
            if (near_corner_king(at, opponent_of(side), square)) v += 3;
            break;
        case kind_promoted_lance:
        case kind_promoted_knight:
            if (near_corner_king(at, opponent_of(side), square)) v += 2;
            break;
        case kind_knight:
            if (file_of(square) == 1 || file_of(square) == 9) v -= 1;
            if (at.late) v += king_file_correction(at, side, square);
            break;
        case kind_lance:
            v += king_file_correction(at, side, square);
            break;
        case kind_rook:
            if (in_enemy_camp(side, square)) v += 3;
            if (at.late && in_own_camp(side, square)) v -= 3;
            break;
        case kind_dragon:
            if (!in_enemy_camp(side, square)) v -= 2;
            break;
        case kind_horse:
            if (at.horse_early && in_enemy_camp(side, square)) v += 2;
            break;
        case kind_bishop:
            if (in_enemy_camp(side, square)) v += 2;
            break;
        default:
            break;
    }
    return v;
}

// valued_by_rule[kind]: the kinds whose board value board_piece_value corrects; the others
// (pawns, silvers, golds, promoted silvers) count their base value wherever they stand.
constexpr auto valued_by_rule = [] {
    std::array<bool, 16> table{};
    for (int kind : {kind_lance, kind_knight, kind_bishop, kind_rook, kind_tokin,
                     kind_promoted_lance, kind_promoted_knight, kind_horse, kind_dragon})
        table[kind] = true;
    return table;
}();

// board_piece_value with the plain kinds read straight from the value table.
int board_value_of(const piece_value_context& at, int square, int code) {
    const int kind = kind_of(code);
    return valued_by_rule[kind] ? board_piece_value(at, square, code) : base_value[kind];
}

// The board-value rules that read only the piece, its square, its own king's file and the
// stage flags, as corrections to the base value in tables, so the walk's lances, knights,
// bishops and rooks take two table reads instead of the switch and its tests.

// rank_rule[late + 2 * horse_early][owner index][kind][rank]: the camp rules of bishops,
// rooks, horses and dragons.
constexpr auto rank_rule = [] {
    std::array<std::array<std::array<std::array<std::int8_t, 10>, 16>, 2>, 4> table{};
    for (int flags = 0; flags < 4; ++flags)
        for (int index = 0; index < 2; ++index)
            for (int rank = 1; rank <= 9; ++rank) {
                const bool late = (flags & 1) != 0, horse_early = (flags & 2) != 0;
                const bool enemy_camp = index == 1 ? rank <= 3 : rank >= 7;
                const bool own_camp = index == 1 ? rank >= 7 : rank <= 3;
                auto& row = table[flags][index];
                row[kind_rook][rank] =
                    static_cast<std::int8_t>((enemy_camp ? 3 : 0) - (late && own_camp ? 3 : 0));
                row[kind_dragon][rank] = static_cast<std::int8_t>(enemy_camp ? 0 : -2);
                row[kind_horse][rank] = static_cast<std::int8_t>(horse_early && enemy_camp ? 2 : 0);
                row[kind_bishop][rank] = static_cast<std::int8_t>(enemy_camp ? 2 : 0);
            }
    return table;
}();

// file_rule_class[kind]: the row of file_rule a kind reads (0: no file rule).
constexpr auto file_rule_class = [] {
    std::array<std::uint8_t, 16> table{};
    table[kind_lance] = 1;
    table[kind_knight] = 2;
    return table;
}();

// file_rule[late][class][own king's file, 0 with no king][file]: a knight on an edge file
// loses one; lances, and knights late in the game, take the own king's file correction.
constexpr auto file_rule = [] {
    std::array<std::array<std::array<std::array<std::int8_t, 10>, 10>, 3>, 2> table{};
    for (int late = 0; late < 2; ++late)
        for (int king_file = 0; king_file <= 9; ++king_file)
            for (int file = 1; file <= 9; ++file) {
                const int df = file > king_file ? file - king_file : king_file - file;
                const int correction = king_file == 0 ? 0 : df <= 2 ? 1 : df > 5 ? -1 : 0;
                table[late][1][king_file][file] = static_cast<std::int8_t>(correction);
                table[late][2][king_file][file] = static_cast<std::int8_t>(
                    (file == 1 || file == 9 ? -1 : 0) + (late ? correction : 0));
            }
    return table;
}();

// valued_by_call[kind]: the kinds whose rules read more than the tables hold (the promoted
// pawns, lances and knights: the attack zone, the handicap, a corner king).
constexpr auto valued_by_call = [] {
    std::array<bool, 16> table{};
    for (int kind : {kind_tokin, kind_promoted_lance, kind_promoted_knight}) table[kind] = true;
    return table;
}();

// The rows of the rule tables one node reads.
struct rule_rows {
    const std::array<std::array<std::array<std::int8_t, 10>, 16>, 2>& rank;
    const std::array<std::array<std::array<std::int8_t, 10>, 10>, 3>& file;
    int king_file[2];

    explicit rule_rows(const piece_value_context& at)
        : rank(rank_rule[(at.late ? 1 : 0) + (at.horse_early ? 2 : 0)]),
          file(file_rule[at.late ? 1 : 0]),
          king_file{file_of(at.king[0]), file_of(at.king[1])} {}
};

// board_piece_value for the pieces of slots 19-38, through the rule tables.
[[gnu::always_inline]] inline int board_value_by_table(const piece_value_context& at,
                                                       const rule_rows& rows, int square,
                                                       int code) {
    const int kind = kind_of(code);
    if (valued_by_call[kind]) return board_piece_value(at, square, code);
    const int owner = side_index(owner_of(code));
    return base_value[kind] + rows.rank[owner][kind][rank_of(square)] +
           rows.file[file_rule_class[kind]][rows.king_file[owner]][file_of(square)];
}

// Rank r as a sente king sees it, for a king of colour c (gote kings are mirrored).
int entry_rank(int c, int k) {
    return c ? rank_of(k) : 10 - rank_of(k);
}

// The square `ahead` ranks in front of k for a king of colour c, `aside` files across.
int entry_square(int c, int k, int ahead, int aside) {
    return k + aside * 10 + (c ? -ahead : ahead);
}

}  // namespace

void attack_forces(int force[2]) {
    refresh_cur_pointers();
    const std::uint8_t* board = cur_board;
    // By the attacking side's index: gote (0) attacks sente's king, sente (1) gote's.
    const int king[2] = {king_square_of(sente), king_square_of(gote)};
    int near[2] = {}, far[2] = {}, big[2] = {};
    for (int slot = 38; slot >= 35; --slot) {
        const int square = cur_piece_list[slot];
        if (!is_board_square(square)) continue;
        const int code = board[square];
        if (!is_piece(code) || kind_of(code) == kind_pawn) continue;
        const int c = owner_of(code);
        const int i = side_index(c);
        if (king[i] == 0) continue;
        if (!rook_held_at_home(c, square, code, king[i])) big[i] += 2;
    }
    for (int slot = 34; slot >= 1; --slot) {
        const int square = cur_piece_list[slot];
        if (!is_board_square(square)) continue;
        const int code = board[square];
        // Pawns fill the low slots: this test goes the same way slot after slot.
        if (!force_piece[code]) continue;
        const int i = side_index(owner_of(code));
        const int k = king[i];
        if (k == 0) continue;
        const int reach =
            force_reach[i][file_of(square) - file_of(k) + 8][rank_of(square) - rank_of(k) + 8];
        near[i] += reach >> 1;
        far[i] += reach & 1;
    }
    for (int i : {0, 1}) force[i] = big[i] + near[i] + far[i] / 2;
}

int attack_force(int c) {
    int force[2];
    attack_forces(force);
    return force[side_index(c)];
}

namespace {

// The sums of material_balance and attack_forces, gathered in one walk.
struct material_walk {
    int sum[2] = {};
    int pawns[2] = {};
    int near[2] = {}, far[2] = {}, big[2] = {};
};

// The material corrections after the walk: pawn counts, lances in hand and the bishops
// exchanged early.
int material_result(int side, const material_walk& walk) {
    const int me = side_index(side), other = side_index(opponent_of(side));
    int result = walk.sum[me] - walk.sum[other];

    const bool own_hand_pawn = hand_count(me, kind_pawn) != 0;
    const bool other_hand_pawn = hand_count(other, kind_pawn) != 0;
    if (node_phase <= 2) {
        if (!own_hand_pawn && walk.pawns[me] < 9)
            result -= 2;
        else if (!other_hand_pawn && walk.pawns[me] > 9)
            result += 2;
    }
    if (node_phase >= 2) {
        if (!own_hand_pawn) result -= hand_count(other, kind_lance) ? 4 : 2;
        if (!other_hand_pawn) result += hand_count(me, kind_lance) ? 4 : 2;
    }
    // With the bishops exchanged early, the opening family decides who gains from it.
    if (game_stage < 2 && node_phase < 2 && is_hand_slot(cur_piece_list[35]) &&
        is_hand_slot(cur_piece_list[36]) && current_senkei < senkei_code_count) {
        const int family = senkei_side_class[current_senkei];
        if (family == 1) result += side ? -1 : 1;
        if (family == 2) result += side ? 1 : -1;
    }
    return result;
}

enum class slot_range { pawns, small, bishops, rooks };

// What one walk of the piece list gathers: the material sums, the attack forces or both.
enum walk_parts : unsigned { walk_material = 1, walk_forces = 2 };

// One range of the piece list for material_balance_and_forces: each piece's value into the
// sums, the pawns counted, and the piece's share of its side's attack force (the reach of a
// small piece towards the enemy king, a bishop or rook away from home). A walk of the forces
// alone skips the hands, which hold no force.
// Inlined into each walk, so the short ranges' constant bounds unroll their loops.
template <slot_range range, unsigned parts>
[[gnu::always_inline]] inline void walk_material_slots(int first, int last,
                                                       const piece_value_context& at_node,
                                                       const rule_rows& rows, const int king[2],
                                                       material_walk& walk) {
    constexpr bool material = (parts & walk_material) != 0;
    constexpr bool forces = (parts & walk_forces) != 0;
    const std::uint8_t* board = cur_board;
    for (int slot = first; slot <= last; ++slot) {
        const int at = cur_piece_list[slot];
        const bool on_board = is_board_square(at);
        if (!on_board && (!material || !is_hand_slot(at))) continue;
        const int code = board[at];
        if (!is_piece(code)) continue;
        const int owner = side_index(owner_of(code));
        if constexpr (material) {
            if constexpr (range == slot_range::pawns) ++walk.pawns[owner];
            if (!on_board) {
                walk.sum[owner] += hand_value[unpromoted_kind(code) & 7];
                continue;
            }
            if constexpr (range == slot_range::pawns)
                walk.sum[owner] += board_value_of(at_node, at, code);
            else
                walk.sum[owner] += board_value_by_table(at_node, rows, at, code);
        }
        if constexpr (forces) {
            const int k = king[owner];
            if constexpr (range == slot_range::bishops) {
                // A bishop or horse away from home is never held back.
                if (k != 0) walk.big[owner] += 2;
            } else if constexpr (range == slot_range::rooks) {
                if (k == 0) continue;
                // Only an unpromoted rook can be held at home: a dragon skips the call.
                if (kind_of(code) != kind_rook || !rook_held_at_home(owner_of(code), at, code, k))
                    walk.big[owner] += 2;
            } else {
                // Of the pawns only a promoted one joins an attack force.
                if (!force_piece[code] || k == 0) continue;
                const int reach = force_reach_by_offset[owner][square_offset_index[at] -
                                                               square_offset_index[k] + 144];
                walk.near[owner] += reach >> 1;
                walk.far[owner] += reach & 1;
            }
        }
    }
}

// The four slot ranges walked apart, so the tests of the slot number and the kind go: the
// pawns (1-18), the other small pieces (19-34), the bishops (35-36) and the rooks (37-38), each
// kind in its own slots whether promoted or in hand.
template <unsigned parts>
material_walk walk_piece_list() {
    refresh_cur_pointers();
    const piece_value_context at_node;
    // By the attacking side's index, as attack_forces reads them.
    const int king[2] = {king_square_of(sente), king_square_of(gote)};
    const rule_rows rows(at_node);
    material_walk walk;
    walk_material_slots<slot_range::pawns, parts>(1, 18, at_node, rows, king, walk);
    walk_material_slots<slot_range::small, parts>(19, 34, at_node, rows, king, walk);
    walk_material_slots<slot_range::bishops, parts>(35, 36, at_node, rows, king, walk);
    walk_material_slots<slot_range::rooks, parts>(37, 38, at_node, rows, king, walk);
    return walk;
}

void store_forces(const material_walk& walk, int force[2]) {
    for (int i : {0, 1}) force[i] = walk.big[i] + walk.near[i] + walk.far[i] / 2;
}

}  // namespace

int material_balance(int side) {
    refresh_cur_pointers();
    const piece_value_context at_node;
    material_walk walk;
    for (int slot = 1; slot <= 38; ++slot) {
        const int at = cur_piece_list[slot];
        if (!is_board_square(at) && !is_hand_slot(at)) continue;
        const int code = cur_board[at];
        if (!is_piece(code)) continue;
        const int owner = side_index(owner_of(code));
        if (slot <= 18) ++walk.pawns[owner];
        walk.sum[owner] += is_hand_slot(at) ? hand_value[unpromoted_kind(code) & 7]
                                            : board_piece_value(at_node, at, code);
    }
    return material_result(side, walk);
}

int material_balance_and_forces(int side, int force[2]) {
    const material_walk walk = walk_piece_list<walk_material | walk_forces>();
    store_forces(walk, force);
    return material_result(side, walk);
}

int material_balance_walked(int side) {
    return material_result(side, walk_piece_list<walk_material>());
}

void attack_forces_walked(int force[2]) {
    store_forces(walk_piece_list<walk_forces>(), force);
}

int hand_piece_total() {
    return hand_total(0) + hand_total(1);
}

int king_entry_level(int c, int k) {
    refresh_cur_pointers();
    if (!is_board_square(k)) return 0;
    const int me = side_index(c), enemy = side_index(opponent_of(c));
    const attack_table& map = attack_map.free;
    const int r = entry_rank(c, k);
    if (r >= 8) return 0;
    if (r == 1) {
        // On the enemy back rank: safe unless the enemy covers a square beside the king.
        for (int aside : {-1, 1}) {
            const int q = k + aside * 10;
            if (is_board_square(q) && map.count(q, enemy)) return 3;
        }
        return 4;
    }
    // The king's file and the files beside it, from the enemy back rank down to two ranks
    // ahead of the king (nothing for a king on the second rank).
    int attacked = 0, unsafe = 0, blocked = 0, open_attacked = 0;
    for (int ahead = 2; ahead < r; ++ahead)
        for (int aside = -1; aside <= 1; ++aside) {
            const int q = entry_square(c, k, ahead, aside);
            if (!is_board_square(q)) {
                ++blocked;
                continue;
            }
            const bool theirs = map.count(q, enemy) != 0;
            const bool ours = map.count(q, me) != 0;
            if (theirs) ++attacked;
            if (!ours || theirs) ++unsafe;
            if (ours) ++blocked;
            if (theirs && !ours && !is_piece(cur_board[q])) ++open_attacked;
        }

    const auto rule_r = [&]() -> int {
        if (attacked != 0) return open_attacked != 0 ? 0 : 1;
        if (r == 2) return 4;
        if (r == 5) return 1;
        if (blocked < 2) {
            const int e = enemy;
            const bool light_hand =
                hand_count(e, kind_lance) == 0 && hand_count(e, kind_silver) == 0 &&
                hand_count(e, kind_gold) == 0 && hand_count(e, kind_bishop) == 0 &&
                hand_count(e, kind_rook) == 0;
            return r == 3 && light_hand ? 4 : 2;
        }
        return 3;
    };
    int level;
    if (unsafe == 0)
        level = 4;
    else if (unsafe == 1 && r <= 4)
        level = blocked >= 4 ? 3 : rule_r();
    else
        level = blocked > 3 && attacked == 1 ? 1 : rule_r();

    // The level holds only while the king has a step forward it can take.
    for (int aside = -1; aside <= 1; ++aside) {
        const int q = entry_square(c, k, 1, aside);
        if (!is_board_square(q) || map.count(q, enemy)) continue;
        const int code = cur_board[q];
        if (!is_piece(code) || owner_of(code) != c) return level;
    }
    return level / 2;
}

int king_entry_balance(int side) {
    return king_entry_level(side, eval_own_king) -
           king_entry_level(opponent_of(side), eval_enemy_king);
}

}  // namespace quendo
