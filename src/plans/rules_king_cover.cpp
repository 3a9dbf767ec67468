// King-position plans, groups 1 to 3: drops by the own king that block lines and add guards.
#include "plans/rules_king_cover.h"

#include <cstdint>
#include <initializer_list>

#include "movegen/guard_measures.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"

namespace quendo {

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

bool sente_side() {
    return king_plan_context.side_colour != 0;
}
// A square given for sente, seen from the examined side.
int at(int s) {
    return sente_side() ? s : 110 - s;
}
int own(int s) {
    return is_board_square(s) ? attack_map.free.count(s, king_plan_context.side_index) : 0;
}
int opp(int s) {
    return is_board_square(s) ? attack_map.free.count(s, king_plan_context.enemy_index) : 0;
}
int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
bool is_empty(int s) {
    return code_at(s) == empty_code;
}
bool own_piece(int s, int kind) {
    return code_at(s) == make_piece(king_plan_context.side_colour, kind);
}
bool enemy_piece(int s, int kind) {
    return code_at(s) == make_piece(king_plan_context.enemy_colour, kind);
}
bool enemy_rook_like(int s) {
    return enemy_piece(s, kind_rook) || enemy_piece(s, kind_dragon);
}
bool enemy_bishop_like(int s) {
    return enemy_piece(s, kind_bishop) || enemy_piece(s, kind_horse);
}
int own_hand(int kind) {
    return hand_count(king_plan_context.side_index, kind);
}
int own_slot(int kind) {
    return hand_slot(king_plan_context.side_index, kind);
}

// A pawn drop on b that cuts the line from the watched square: b empty, held at least as often
// by the side as by the enemy, and no own pawn on its file. No pawn-drop-mate test is needed:
// the pawn attacks only the watched square, which holds an enemy rook, dragon or lance.
void pawn_block_drop(int b) {
    if (!is_empty(b) || own(b) < opp(b)) return;
    if (has_pawn_in_file(b, king_plan_context.side_colour)) return;
    plan_add(own_slot(kind_pawn), b, 50, plan_reason::king_guard_drop, 0, 0);
}

// ---- Group 1 table -----------------------------------------------------------------------------

struct line_watch {
    std::uint8_t king;
    std::uint8_t watched;
    std::uint8_t drop;
};
// By the own king's square: an enemy rook, dragon or lance on the watched square is blocked
// by a pawn drop on the drop square. Rows of one king square run in this order.
constexpr line_watch line_watches[] = {
    {98, 86, 87}, {88, 96, 97}, {88, 76, 77}, {78, 86, 87}, {79, 86, 87},
    {18, 26, 27}, {28, 16, 17}, {28, 36, 37}, {38, 26, 27}, {39, 26, 27},
    {12, 24, 23}, {22, 14, 13}, {22, 34, 33}, {31, 24, 23}, {32, 24, 23},
    {92, 84, 83}, {82, 94, 93}, {82, 74, 73}, {71, 84, 83}, {72, 84, 83},
};

// ---- Group 3 table -----------------------------------------------------------------------------

enum class guard_threat : std::uint8_t { rook, bishop };

// One gold or silver drop: with forced set it is added once more when the enemy covers the
// square fewer than twice, whether or not the side covers it; with a test square the drop
// needs the side to cover that square at least as often as the enemy.
struct guard_drop {
    std::uint8_t kind;
    std::uint8_t square;
    bool forced = false;
    std::uint8_t test = 0;
};
inline constexpr int guard_drops_per_branch = 4;
// One branch of an if-else chain: an enemy rook (undefended) or bishop on one of the squares,
// and the drops that answer it.
struct guard_branch {
    std::uint8_t king;
    std::uint8_t chain;  // branches of one king and chain form one if-else chain
    guard_threat threat;
    std::uint8_t on[2];
    guard_drop drops[guard_drops_per_branch];
};

constexpr std::uint8_t G = kind_gold;
constexpr std::uint8_t S = kind_silver;
constexpr guard_threat R = guard_threat::rook;
constexpr guard_threat B = guard_threat::bishop;

// By the own king's square, in the order they are tried. The four corners answer a rook
// first, then (a second chain) a bishop: the bishop beside the corner is tried before the one
// a knight's jump away, in every corner.
constexpr guard_branch guard_branches[] = {
    {11, 0, R, {42, 0}, {{G, 32}}},
    {11, 0, R, {31, 0}, {{G, 32}, {S, 22}}},
    {11, 0, R, {32, 0}, {{G, 31}, {S, 31}}},
    {11, 1, B, {42, 32}, {{G, 31, false, 31}, {S, 31, false, 31}}},
    {11, 1, B, {31, 0}, {{S, 22}}},
    {11, 1, B, {43, 0}, {{G, 32, false, 32}, {S, 32, false, 32}}},
    {91, 0, R, {62, 0}, {{G, 72}}},
    {91, 0, R, {71, 0}, {{G, 72}, {S, 82}}},
    {91, 0, R, {72, 0}, {{G, 71}, {S, 71}}},
    {91, 1, B, {62, 72}, {{G, 71, false, 71}, {S, 71, false, 71}}},
    {91, 1, B, {71, 0}, {{S, 82}}},
    {91, 1, B, {63, 0}, {{G, 72, false, 72}, {S, 72, false, 72}}},
    {99, 0, R, {68, 0}, {{G, 78}}},
    {99, 0, R, {79, 0}, {{G, 78}, {S, 88}}},
    {99, 0, R, {78, 0}, {{G, 79}, {S, 79}}},
    {99, 1, B, {68, 78}, {{G, 79, false, 79}, {S, 79, false, 79}}},
    {99, 1, B, {79, 0}, {{S, 88}}},
    {99, 1, B, {67, 0}, {{G, 78, false, 78}, {S, 78, false, 78}}},
    {19, 0, R, {48, 0}, {{G, 38}}},
    {19, 0, R, {39, 0}, {{G, 38}, {S, 28}}},
    {19, 0, R, {38, 0}, {{G, 39}, {S, 39}}},
    {19, 1, B, {48, 38}, {{G, 39, false, 39}, {S, 39, false, 39}}},
    {19, 1, B, {39, 0}, {{S, 28}}},
    {19, 1, B, {47, 0}, {{G, 38, false, 38}, {S, 38, false, 38}}},
    {22, 0, R, {41, 0}, {{G, 31}, {S, 32}}},
    {22, 0, R, {42, 0}, {{G, 41, true}, {S, 41, true}, {G, 31}, {S, 31}}},
    {28, 0, R, {49, 0}, {{G, 39}, {S, 38}}},
    {28, 0, R, {48, 0}, {{G, 49, true}, {S, 49, true}, {G, 39}, {S, 39}}},
    {82, 0, R, {61, 0}, {{G, 71}, {S, 72}}},
    {82, 0, R, {62, 0}, {{G, 61, true}, {S, 61, true}, {G, 71}, {S, 71}}},
    {88, 0, R, {69, 0}, {{G, 79}, {S, 78}}},
    {88, 0, R, {68, 0}, {{G, 69, true}, {S, 69, true}, {G, 79}, {S, 79}}},
    {31, 0, R, {52, 0}, {{G, 41}, {S, 41}}},
    {39, 0, R, {58, 0}, {{G, 49}, {S, 49}}},
    {71, 0, R, {52, 0}, {{G, 61}, {S, 61}}},
    {79, 0, R, {58, 0}, {{G, 69}, {S, 69}}},
};

// The drop test of group 3.
void guard_drop_test(const guard_drop& d) {
    if (d.kind == 0 || own_hand(d.kind) == 0 || !is_empty(d.square)) return;
    if (d.test != 0 && own(d.test) < opp(d.test)) return;
    if (own(d.square) > 0 && opp(d.square) < 2)
        plan_add(own_slot(d.kind), d.square, 50, plan_reason::king_guard_drop, 0, 0);
    if (d.forced && opp(d.square) < 2)
        plan_add(own_slot(d.kind), d.square, 50, plan_reason::king_guard_drop, 0, 0);
}

bool threat_on(guard_threat t, int s) {
    if (s == 0) return false;
    // A rook counts only when the enemy does not defend it.
    if (t == guard_threat::rook) return enemy_rook_like(s) && opp(s) == 0;
    return enemy_bishop_like(s);
}

}  // namespace

void king_lines_by_own_king() {
    const int k = king_plan_context.own_king_sq;
    if (!is_board_square(k) || own_hand(kind_pawn) == 0) return;
    for (const line_watch& w : line_watches) {
        if (w.king != k) continue;
        if (enemy_rook_like(w.watched) || enemy_piece(w.watched, kind_lance))
            pawn_block_drop(w.drop);
    }
}

void king_shield_bishop() {
    if (own_hand(kind_pawn) == 0 || game_stage > 1) return;
    if (own_piece(at(88), kind_bishop) && enemy_piece(at(86), kind_rook))
        pawn_block_drop(at(87));
    else if (own_piece(at(77), kind_bishop) && enemy_piece(at(75), kind_rook))
        pawn_block_drop(at(76));
}

void king_guard_drops() {
    const int k = king_plan_context.own_king_sq;
    if (!is_board_square(k)) return;
    if (own_hand(kind_silver) == 0 && own_hand(kind_gold) == 0) return;
    if (count_guards_near(king_plan_context.side_colour, k) > 2) return;
    int done_chain = -1;
    for (const guard_branch& b : guard_branches) {
        if (b.king != k || b.chain == done_chain) continue;
        if (!threat_on(b.threat, b.on[0]) && !threat_on(b.threat, b.on[1])) continue;
        done_chain = b.chain;
        for (const guard_drop& d : b.drops) guard_drop_test(d);
    }
    // A king on its first rank with an enemy rook or dragon two ranks ahead, on its file or
    // a neighbouring one: a gold in front of the king.
    const int fwd = king_plan_context.forward_step;
    if (rank_of(k) != (sente_side() ? 9 : 1)) return;
    for (int f : {0, 10, -10}) {
        if (!enemy_rook_like(k + 2 * fwd + f)) continue;
        guard_drop_test({kind_gold, static_cast<std::uint8_t>(k + fwd)});
        return;
    }
}

}  // namespace quendo
