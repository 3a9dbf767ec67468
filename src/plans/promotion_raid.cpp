// Promoting pawn pushes and raids on golds and silvers by big pieces, at shallow depth only:
// a pawn stepping into (or on inside) the promotion zone onto a square each side attacks
// exactly once near the enemy king, and a bishop, rook, horse or dragon taking an enemy gold or
// silver. Both are asked of the sacrifice test, since the piece lands where the enemy can take
// it.
#include "plans/promotion_raid.h"

#include "movegen/sacrifice_test.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "search/node_state.h"
#include "search/search_guard.h"

namespace quendo {

int (*promotion_raid_sacrifice)(int side, int from, int to) = test_piece_sacrifice;

namespace {

using namespace target;

bool listed(int from, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return true;
    return false;
}

// Plans found at a shallower ply name a drop by that ply's hand slot; from here on they name
// the dropped kind, which stays right whatever the slots of this ply hold. An entry already
// holding a kind (below 100) is left alone, so converting twice changes nothing. A from above
// 99 that is no hand slot, or a slot now empty, becomes 0: a plan that adds nothing.
void drops_by_kind_in_own_plans() {
    plan_list_t& own = plan_cache[0];
    const int n = own.count < plan_list_capacity ? own.count : plan_list_capacity;
    for (int i = 0; i < n; ++i) {
        plan_entry& e = own.entry[i];
        if (!is_drop_from(e.from)) continue;
        const int code = is_hand_slot(e.from) ? ply_board[cur_ply][e.from] : empty_code;
        e.from = static_cast<std::uint8_t>(is_piece(code) ? kind_of(code) : 0);
    }
}

// king_zone_attack_level reads the enemy and its king from plan_context; the pushes ask it
// for this side, so the context points at this side's enemy for the call and is put back.
int zone_level(int side, int square) {
    const plan_context_t saved = plan_context;
    const int enemy = opponent_of(side);
    plan_context.enemy_index = static_cast<std::uint8_t>(side_index(enemy));
    plan_context.enemy_king_sq = static_cast<std::uint8_t>(king_square(enemy));
    const int level = king_zone_attack_level(side, square);
    plan_context = saved;
    return level;
}

// The sacrifice test plays the move and the capture above cur_ply; the guard puts cur_ply and
// its board pointers back whatever the test leaves behind, a stop included.
int sacrifice_answer(int side, int from, int to) {
    const search_state_guard guard;
    return promotion_raid_sacrifice(side, from, to);
}

void promotion_pushes(int side) {
    const int enemy = opponent_of(side);
    const int need = game_stage < 2 ? 1 : 2;
    for (int slot = 1; slot <= 18; ++slot) {
        const int p = piece_list[cur_ply][slot];
        const int code = piece_at(p);
        if (!is_piece(code) || owner_of(code) != side || kind_of(code) != kind_pawn) continue;
        // Only a step that lands in the promotion zone: sente from rank 4 up, gote from 6 down.
        if (side ? rank_of(p) > 4 : rank_of(p) < 6) continue;
        const int q = p + forward_step(side);
        if (!is_board_square(q) || piece_at(q) != empty_code) continue;
        if (count(q, enemy) != 1 || count(q, side) != 1) continue;
        if (zone_level(side, q) < need) continue;
        const int to = q + promote_flag;
        if (listed(p, to) || sacrifice_answer(side, p, to) == 0) continue;
        movlist_add_replace(p, to, promo_gain[kind_pawn]);
    }
}

void raids(int side) {
    const int enemy = opponent_of(side);
    int added = 0;
    // Golds (slots 34 down to 31) before silvers (30 down to 27).
    for (int slot = 34; slot >= 27; --slot) {
        const int c = piece_list[cur_ply][slot];
        const int captured = piece_at(c);
        if (!is_piece(captured) || owner_of(captured) != enemy) continue;
        // The maps list a slider's x-ray through an own piece as that piece's square once
        // more; a repeat of one of the two entries before is the same attacker.
        const int n = count(c, side);
        for (int i = 0; i < n; ++i) {
            const int a = attacker(c, side, i);
            if (i >= 1 && a == attacker(c, side, i - 1)) continue;
            if (i >= 2 && a == attacker(c, side, i - 2)) continue;
            const int mover = piece_at(a);
            if (!is_piece(mover) || owner_of(mover) != side || !is_major_kind(kind_of(mover)))
                continue;
            const int status = promotion_status_nodrop(a, c, mover);
            const int to = status == promo_may || status == promo_must ? c + promote_flag : c;
            if (listed(a, to) || sacrifice_answer(side, a, to) == 0) continue;
            const int before = cur_movlist().count;
            movlist_add(a, to, value(captured));
            if (cur_movlist().count > before && ++added >= promotion_raid_cap) return;
        }
    }
}

}  // namespace

int gen_promotion_push_and_raid(int side) {
    if (search_depth > rule_depth_limit() - 2) return cur_movlist().count;
    refresh_cur_pointers();
    drops_by_kind_in_own_plans();
    promotion_pushes(side);
    raids(side);
    return cur_movlist().count;
}

}  // namespace quendo
