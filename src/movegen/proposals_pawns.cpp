// Attack proposers with pawn pushes and pawn drops: pushes that start a pawn fight or open a
// file, drops that attack an enemy pawn or piece or prepare an attack near the enemy king, and
// the rook or lance dropped behind an advanced pawn.
//
// Shapes are written for sente (see proposal_shapes.h). f is one rank forward, so the square in
// front of the side's pawn on P is P + f and an enemy pawn's own front square is E - f.
#include "movegen/attack_proposals.h"
#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "movegen/material_tests.h"
#include "movegen/proposal_shapes.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

using namespace proposal_shapes;

int fwd() {
    return proposal_context.forward;
}
int pawn_slot() {
    return hand_slot(proposal_context.side_index, kind_pawn);
}
bool unpromoted_pawn_of(int s, bool own) {
    return (own ? mine(s) : theirs(s)) && kind_of(code_at(s)) == kind_pawn;
}
// The side controls a square when its free count there is at least the enemy's.
bool controls(int s) {
    return side_count(s) >= enemy_count(s);
}
// The square of a file and a rank counted from the side's point of view (rank 1 = the enemy's
// back rank, file 1 = the enemy's file 1 seen from the side's camp).
int rel_square(int file, int rank) {
    return side() == sente ? make_square(file, rank) : make_square(10 - file, 10 - rank);
}
// A pawn drop the rules allow: the square empty, a pawn in hand, no second pawn on the file,
// a rank left to move to, and no pawn-drop mate.
bool pawn_drop_legal(int q) {
    return can_drop_pawn(side() == sente, q) != 0;
}
bool listed(int from, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return true;
    return false;
}

// king_zone_attack_level reads the enemy of the plan context; the proposers ask it about their
// own side, so the context is pointed at this side's enemy for the call and put back after.
int zone_level(int square) {
    const plan_context_t saved = plan_context;
    plan_context.enemy_index = proposal_context.enemy_index;
    plan_context.enemy_king_sq = proposal_context.enemy_king_sq;
    const int level = king_zone_attack_level(side(), square);
    plan_context = saved;
    return level;
}

// Gaining moves onto Q when both sides attack it equally often; left out at plies 2 and deeper
// once the game is past the opening, the ply is above 3 or a capture swing is pending.
void prop_contest_square(int q) {
    if (cur_ply >= 2 && (game_stage >= 2 || cur_ply > 3 || best_gain > 5)) return;
    if (side_count(q) == enemy_count(q)) add_gaining_moves_to(q, side(), 2, 0, 3);
}

// A pawn dropped on the empty square Q to push on to Q + f: worth it when the side wins the
// fight for Q + f, and a little in the opening when the enemy cannot take the pawn at once.
void prop_pawn_drop_attack(int q) {
    const int front = q + fwd();
    if (!is_empty(front) || (enemy_count(q) > 0 && side_count(q) == 0)) return;
    const int c = side_count(front), e = enemy_count(front);
    bool won = c >= e || (cur_ply == 0 && c >= e - 1);
    if (!won && c > 0 && e > 0) {
        // Cheap attackers of ours against a dear first attacker of theirs also win the square;
        // our attacker is valued as it was before promotion.
        const int theirs_first = attack_map.free.first(front, proposal_context.enemy_index);
        const int ours_first = attack_map.free.first(front, proposal_context.side_index);
        won = capture_value[kind_of(code_at(theirs_first))] >=
              capture_value[unpromoted_kind(code_at(ours_first))];
    }
    int priority = 0;
    if (won) {
        const int king = proposal_context.enemy_king_sq;
        const int df = king ? file_of(king) - file_of(q) : 9;
        priority = (df >= -2 && df <= 2) ? 10 : 5;
    } else if (game_stage <= 1 && enemy_count(q) == 0) {
        priority = 1;
    }
    if (priority == 0) return;
    const int near = near_enemy_max_kind(side(), front);
    if (near <= 1 || (game_stage == 3 && near <= 3)) return;
    if (pawn_drop_legal(q)) movlist_add_replace(pawn_slot(), q, priority);
}

// A pawn dropped in front of the enemy pawn E that blocks the side's bishop: worth it when the
// bishop, once E takes the pawn or steps aside, sees the enemy king, a promotion square or a
// loose enemy piece.
void prop_pawn_drop_bishop_line(int e, int q) {
    if (side_count(e) == 0) return;
    const int b = attack_map.free.first(e, proposal_context.side_index);
    const int bk = kind_of(code_at(b));
    if (!mine(b) || (bk != kind_bishop && bk != kind_horse)) return;
    // A horse next to E may reach it with a king step along a file or rank: no bishop line.
    const int step = line_step(b, e);
    if (step != 9 && step != -9 && step != 11 && step != -11) return;
    int s = e + step;
    bool good = false;
    for (;; s += step) {
        if (is_empty(s)) {
            if (enemy_count(s) == 0 && promotion_status_at(b, s) != 0) {
                good = true;
                break;
            }
            continue;
        }
        if (theirs(s) && is_king(code_at(s))) {
            if (pawn_drop_legal(q)) movlist_add(pawn_slot(), q, 10);
            return;
        }
        good = theirs(s) && enemy_count(s) == 0;
        break;
    }
    if (good && pawn_drop_legal(q)) movlist_add(pawn_slot(), q, 5);
}

}  // namespace

void prop_pawn_at_bishop_file() {
    for (int file = 1; file <= 9; ++file) {
        const int q = rel_square(file, 4);
        if (has_pawn_in_file(q, side())) continue;
        if (!is_empty(q) || !controls(q) || !is_empty(rel_square(file, 3))) continue;
        const int b = rel_square(file, 2);
        if (!theirs(b) || kind_of(code_at(b)) != kind_bishop) continue;
        if (pawn_drop_legal(q)) movlist_add_replace(pawn_slot(), q, 7);
    }
}

void prop_pawn_push_open_file() {
    const int king = proposal_context.enemy_king_sq;
    if (!king) return;
    // Files are taken from the enemy king's wing first, counted from the side's point of view.
    const int king_file = side() == sente ? file_of(king) : 10 - file_of(king);
    const bool from_one = king_file <= 5;
    const int f = fwd();
    int pushes = 0;
    for (int i = 1; i <= 9 && pushes < 2; ++i) {
        const int file = from_one ? i : 10 - i;
        for (const int rank : {5, 6}) {
            const int p = rel_square(file, rank);
            if (!unpromoted_pawn_of(p, true) || !is_empty(p + f) || !theirs(p + 2 * f)) continue;
            bool open = false;
            for (int s = p + 3 * f; is_board_square(s) && rel_rank(s) >= 2 && !open; s += f)
                open = is_empty(s) && is_empty(s + f) && controls(s) && controls(s + f);
            if (!open) continue;
            movlist_add(p, p + f, 5);
            // The cap counts pushes the list holds; a push the adder refused (a pinned pawn)
            // leaves room for another file.
            if (listed(p, p + f)) {
                ++pushes;
                break;
            }
        }
    }
}

void prop_pawn_push_at_piece() {
    const int f = fwd();
    for (int slot = 19; slot <= 40; ++slot) {
        const int x = slot_square(slot, enemy());
        // The shapes reach up to four ranks behind X, which must stay on X's file.
        if (!x || rel_rank(x) < 2 || rel_rank(x) > 6) continue;
        const int code = code_at(x);
        if (is_promoted(code) && is_empty(x + f)) continue;
        const int kind = kind_of(code);
        const bool knight = kind == kind_knight;
        if (knight && rel_rank(x) <= 5 && is_empty(x - 3 * f) &&
            unpromoted_pawn_of(x - 4 * f, true) && unpromoted_pawn_of(x - f, false) &&
            controls(x - f))
            movlist_add(x - 4 * f, x - 3 * f, 5);

        const int p = x - 3 * f, to = x - 2 * f;
        if (!unpromoted_pawn_of(p, true) || !is_empty(x - f) || mine(to)) continue;
        if (enemy_count(to) >= side_count(to)) {
            const int first = attack_map.free.first(to, proposal_context.enemy_index);
            if ((enemy_count(to) == 0 || threat_value(first, to) < 1) &&
                !(knight && in_hand(kind_pawn)))
                continue;
        }
        if (threat_value(p, to) > 0) continue;
        if (rook_kind(code) && side_count(to) == 1 && mine_of_kind(x - 4 * f, kind_king)) continue;
        movlist_add(p, to, 5);
    }
}

void prop_pawn_drop_at_pawn() {
    const int f = fwd();
    for (int slot = 1; slot <= 18; ++slot) {
        const int e = slot_square(slot, enemy());
        if (!e || kind_of(code_at(e)) != kind_pawn) continue;
        const int q = e - f;
        if (!is_empty(q) || has_pawn_in_file(q, side())) continue;
        if (game_stage == 3 && enemy_count(q) >= 2 && side_count(q) == 0) continue;
        prop_pawn_drop_bishop_line(e, q);
        if (enemy_count(q) > side_count(q) && mine(q - f)) continue;
        int l = 3;
        if (rel_rank(q) >= 5 && !theirs(e + f)) {
            // Deep in the side's own half with nothing behind the enemy pawn: only a supported
            // drop, and not while a capture swing is pending.
            if (side_count(q) == 0 || (game_stage == 3 && rel_rank(q) >= 6) || best_gain > 15)
                continue;
            l = 1;
        }
        if (!pawn_drop_legal(q)) continue;
        if (drop_between_pawn_and_rook(side(), pawn_slot(), q)) continue;
        movlist_add(pawn_slot(), q, l);
    }
}

void prop_pawn_drop_before_slider() {
    const int f = fwd();
    for (int file = 1; file <= 9; ++file) {
        if (has_pawn_in_file(rel_square(file, 5), side())) continue;
        for (const int rank : {2, 3, 4}) {
            const int q = rel_square(file, rank);
            if (!is_empty(q)) continue;
            prop_pawn_drop_attack(q);
            if (side_count(q) == 0 || !controls(q)) continue;
            const int a = attack_map.free.first(q, proposal_context.side_index);
            const int ak = kind_of(code_at(a));
            if (!mine(a) || !(ak == kind_lance || rook_kind(code_at(a)))) continue;
            if (rel_rank(a) <= rel_rank(q)) continue;
            if (!(is_empty(q + f) || theirs(q + f))) continue;
            if (xray_value(side(), q, kind_pawn) >= capture_value[kind_tokin]) continue;
            if (zone_level(q + f) <= 1) continue;
            if (pawn_drop_legal(q)) movlist_add_replace(pawn_slot(), q, 7);
        }
    }
}

void prop_back_advanced_pawn() {
    const int f = fwd();
    const int si = proposal_context.side_index;
    const int priority = promo_gain[kind_pawn];
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = slot_square(slot, side());
        if (!p || kind_of(code_at(p)) != kind_pawn || rel_rank(p) > 4) continue;
        if (side_count(p + f) != enemy_count(p + f)) continue;
        // Every empty square behind the pawn up to the first one the enemy attacks.
        for (int d = p - f; is_empty(d) && enemy_count(d) == 0; d -= f) {
            if (hand_count(si, kind_rook)) movlist_add(hand_slot(si, kind_rook), d, priority);
            if (!hand_count(si, kind_lance) || !can_place_piece(kind_lance, d, side())) continue;
            const int behind = d - f;
            bool backed = !is_empty(behind) || enemy_count(behind) > 0;
            for (int i = 0; i < side_count(behind) && !backed; ++i) {
                const int r = attack_map.free.attacker(behind, si, i);
                backed = mine(r) && rook_kind(code_at(r)) && file_of(r) != file_of(d);
            }
            if (backed) movlist_add(hand_slot(si, kind_lance), d, priority);
        }
    }
}

void prop_pawn_drop_mid_ranks() {
    const int f = fwd();
    for (const int rank : {4, 5, 6}) {
        if (rank == 6 && search_depth > 1) continue;
        for (int file = 2; file <= 8; ++file) {
            const int q = rel_square(file, rank);
            if (!is_empty(q) || has_pawn_in_file(q, side())) continue;
            const int c = side_count(q), e = enemy_count(q);
            if (c > 0) {
                const int first = attack_map.free.first(q, proposal_context.side_index);
                if (kind_of(code_at(first)) == kind_rook) continue;
            }
            int g = 3;
            if (rank == 5) g = c == 0 ? 1 : (c == e ? 3 : 2);
            if (rank == 6) g = 1;
            if (e > c && mine(q - f)) continue;
            if (!pawn_drop_legal(q)) continue;
            const bool target = theirs(q + f) && kind_of(code_at(q + f)) >= 4 && c >= e;
            if (target || search_depth <= 1) movlist_add_replace(pawn_slot(), q, g);
        }
    }
}

void prop_fifth_rank_push() {
    const int f = fwd();
    for (int slot = 18; slot >= 1; --slot) {
        const int p = slot_square(slot, side());
        if (!p || kind_of(code_at(p)) != kind_pawn || rel_rank(p) != 5) continue;
        const int t = p + f;
        if (!(is_empty(t) || theirs(t))) continue;
        if (side_count(t) <= enemy_count(t) && cur_ply != 0) {
            // Deeper than the root the push needs strict control, unless the one enemy piece
            // that could take on T would give up something by leaving its square.
            if (enemy_count(t) != 1) continue;
            const int a = attack_map.free.first(t, proposal_context.enemy_index);
            if (threat_value_ex(a, t, t) < 1) continue;
        }
        if (threat_value(p, t) != 0) continue;
        if (game_stage == 3 && zone_level(t + f) < 2) continue;
        movlist_add_replace(p, t, 3);
    }
}

void prop_attack_silver_guarded_pawn() {
    for (int slot = 18; slot >= 1; --slot) {
        const int p = slot_square(slot, enemy());
        if (!p || kind_of(code_at(p)) != kind_pawn) continue;
        if (enemy_count(p) != 1 || side_count(p) != 0) continue;
        const int guard = attack_map.free.first(p, proposal_context.enemy_index);
        if (!theirs(guard) || kind_of(code_at(guard)) != kind_silver) continue;
        if (!is_empty(p - fwd()) || has_pawn_in_file(p, side())) continue;
        add_gaining_moves_to(p, side(), 2, 0, 3);
    }
}

void prop_pawn_face_off() {
    const int king = proposal_context.enemy_king_sq;
    for (int file = 1; file <= 9; ++file) {
        const int p = rel_square(file, 6), to = rel_square(file, 5);
        const int enemy_pawn = rel_square(file, 4), piece = rel_square(file, 3);
        if (!unpromoted_pawn_of(p, true) || !is_empty(to)) continue;
        if (!unpromoted_pawn_of(enemy_pawn, false) || !theirs(piece)) continue;
        // Two separate reasons, each worth 3; a push both favour is merged to 6 in the list.
        if (king && distance_table[piece][king] <= 2) movlist_add_replace(p, to, 3);
        if (controls(enemy_pawn)) movlist_add_replace(p, to, 3);
    }
}

void prop_rook_pawn_push() {
    const int f = fwd();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r || kind_of(code_at(r)) != kind_rook) continue;
        const int p = first_piece_from(r, f);
        if (!unpromoted_pawn_of(p, true) || !is_empty(p + f) || !controls(p + f)) continue;
        prop_contest_square(p + f);
        if (side_count(p + f) > enemy_count(p + f) && threat_value(p, p + f) < 1)
            movlist_add_promo(p, p + f, 3);
    }
}

void prop_fifth_rank_pawn_support() {
    const int f = fwd();
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r || kind_of(code_at(r)) != kind_rook) continue;
        const int p = first_piece_from(r, f);
        if (!unpromoted_pawn_of(p, true) || rel_rank(p) != 5 || !is_empty(p + f)) continue;
        if (side_count(p + f) != enemy_count(p + f)) continue;
        const int x = p + 2 * f;
        if (!theirs(x) || kind_of(code_at(x)) == kind_pawn) continue;
        add_gaining_moves_to(p + f, side(), 2, 0, 3);
    }
}

}  // namespace quendo
