// Rook entry plans: the rook breaking into the enemy camp.
#include "plans/rules_rook_entries.h"

#include <cstdlib>

#include "plans/plan_list.h"
#include "plans/plan_view.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/node_state.h"

namespace quendo {

using namespace plan_view;

namespace {

// ---- Readings of the examined side's view of the current ply ---------------------------------

// The first occupied square forward of s on its file (a non-board square at the edge).
int first_occupied_ahead(int s) {
    // No edge test is needed: a non-board square does not count as empty, so it ends the walk, and
    // callers reject it through their piece tests.
    int c = s + fwd();
    while (is_empty(c)) c += fwd();
    return c;
}
// Whether the entries may also aim at the first camp square, not only at the last rank.
bool entry_condition(int quick) {
    // A full pass allows stages up to 2, a quick one only up to 1.
    return (quick == 0 && game_stage <= 2) || game_stage <= 1;
}
int rook_gain() {
    return promo_gain[kind_rook];
}

}  // namespace

void plan_rook_advance_hub(int quick) {
    for (int slot = 37; slot <= 38; ++slot) {
        const int rook = cur_piece_list[slot];
        if (!is_board_square(rook)) continue;
        const bool dragon = own_piece(rook, kind_dragon);
        if (!dragon && !own_piece(rook, kind_rook)) continue;
        if (view_rank(rook) < 4) continue;
        // Called before the dragon test, so a dragon gets the battery too; the entries below are
        // for an unpromoted rook.
        plan_lance_rook_battery(rook);
        if (dragon) continue;
        // A way forward over empty squares and enemy pieces the enemy does not watch, reaching
        // the camp: the rook needs none of the entries.
        bool free_way = false;
        // A rook on rank 6, for example, needs ranks 5, 4 and 3 all unwatched and clear of own
        // pieces.
        for (int t = rook + fwd(); (is_empty(t) || is_enemy(t)) && opp(t) == 0; t += fwd()) {
            if (view_rank(t) <= 3) {
                free_way = true;
                break;
            }
        }
        if (free_way) continue;
        plan_rook_side_entry(quick, rook, -10);
        plan_rook_side_entry(quick, rook, +10);
        plan_rook_file_entry(quick, rook);
    }
}

void plan_lance_rook_battery(int rook) {
    const int king = plan_context.enemy_king_sq;
    if (!is_board_square(king) || !is_board_square(rook)) return;
    // A lance that covers the rook's square must stand behind it on the same file, so it backs the
    // rook's capture.
    if (!own_piece(own_first(rook), kind_lance)) return;
    if (std::abs(file_of(rook) - file_of(king)) > 1) return;
    const int c = first_occupied_ahead(rook);
    if (!is_enemy(c) || opp(c) != 0) return;
    // Beyond the captured piece, an own piece or a doubly watched square ends the search. Other
    // squares are passed over until a camp square is found whose single watcher is the king;
    // without one, no plan is added.
    for (int t = c + fwd(); is_board_square(t); t += fwd()) {
        if (is_own(t) || opp(t) > 1) return;
        if (opp(t) == 1 && enemy_piece(opp_first(t), kind_king) && view_rank(t) <= 3) {
            plan_add(rook, c, capture_value[kind_pawn] + rook_gain(),
                     plan_reason::rook_entry_next_king, 0, 0);
            return;
        }
    }
}

void plan_rook_file_entry(int quick, int rook) {
    const int c = first_occupied_ahead(rook);
    if (enemy_piece(c, kind_pawn) && opp(c) == 0) {
        bool camp_plan = false;
        // One walk can add two plans. With the pawn on rank 4, rank 3 gives the camp plan if the
        // stage allows, and rank 1 adds the second if ranks 2 and 1 are free too. A watched rank 2
        // ends the walk but leaves the first plan standing.
        for (int t = c + fwd(); is_board_square(t); t += fwd()) {
            if (is_own(t) || opp(t) != 0) return;
            if (view_rank(t) <= 1) {
                plan_add(rook, c, rook_gain(), plan_reason::rook_entry_next_king, 0, 0);
                return;
            }
            if (!camp_plan && view_rank(t) <= 3 && entry_condition(quick)) {
                plan_add(rook, c, capture_value[kind_pawn] + rook_gain(), plan_reason::rook_entry,
                         t, 0);
                camp_plan = true;
            }
        }
    } else if (is_own(c)) {
        rook_file_piece_step(quick, c);
    }
}

void rook_file_piece_step(int quick, int c) {
    // Pawns and lances move only along the file, so they cannot clear it.
    if (!is_own(c) || own_piece(c, kind_pawn) || own_piece(c, kind_lance)) return;
    const int rank = view_rank(c);
    // From rank 3 the piece is moved without looking at the squares beyond it.
    if (rank == 3) {
        plan_front_piece_escape(c, 1);
        return;
    }
    if (rank <= 2 || opp(c) != 0) return;
    bool camp_plan = false;
    for (int t = c + fwd(); is_board_square(t); t += fwd()) {
        if (is_own(t) || opp(t) != 0) return;
        if (view_rank(t) <= 1) {
            plan_front_piece_escape(c, 0);
            return;
        }
        if (!camp_plan && view_rank(t) <= 3 && entry_condition(quick)) {
            plan_front_piece_escape(c, 0);
            camp_plan = true;
        }
    }
}

void plan_front_piece_escape(int c, int near) {
    if (!is_own(c)) return;
    sq_list targets;
    move_targets(c, side_colour(), targets);
    int given = 0;
    for (int i = 0; i < targets.count && given < 3; ++i) {
        const int t = targets.square[i];
        if (near == 0 && file_of(t) == file_of(c)) continue;
        if (near == 1 && t == c + back()) continue;
        // The side must outnumber the enemy on the target: one watcher calls for at least two own
        // pieces bearing on it. Rejected targets do not count toward the three.
        if (opp(t) >= own(t)) continue;
        const int to = promotion_status_at(c, t) != 0 ? promote_to(t) : t;
        plan_add(c, to, rook_gain(), plan_reason::front_piece_escape, 0, 0);
        ++given;
    }
}

void plan_rook_side_entry(int quick, int rook, int step) {
    const bool enemy_hand = hand_total(plan_context.enemy_index) > 0;
    // Each empty square passed is tried as a landing square, so one call can propose several
    // files. A failed file only breaks the inner loop, and the walk goes on to the next.
    for (int sq = rook + step; is_board_square(sq); sq += step) {
        const bool pawn = enemy_piece(sq, kind_pawn);
        if (!is_empty(sq) && !pawn) return;
        if (opp(sq) == 0) {
            bool camp_plan = false;
            for (int t = sq + fwd(); is_board_square(t); t += fwd()) {
                if (is_own(t) || opp(t) > 1) break;
                // One watcher is let through only on an empty square and while the enemy
                // cannot drop a second one.
                if (opp(t) == 1 && (!is_empty(t) || enemy_hand)) break;
                if (view_rank(t) <= 1) {
                    plan_add(rook, sq, rook_gain(), plan_reason::rook_entry_next_king, 0, 0);
                    break;
                }
                if (!camp_plan && view_rank(t) <= 3 && entry_condition(quick)) {
                    plan_add(rook, sq, value_at(sq) + rook_gain(), plan_reason::rook_entry, t, 0);
                    camp_plan = true;
                }
            }
        }
        const int guard = opp_first(sq);
        // The landing square may also be watched once, by an enemy rook or dragon, if a second own
        // piece can retake there. This cannot overlap the case above, which needs no watcher at
        // all.
        if (opp(sq) == 1 && own(sq) > 1 &&
            (enemy_piece(guard, kind_rook) || enemy_piece(guard, kind_dragon))) {
            // This way is judged more loosely: empty squares pass however often they are watched,
            // and an enemy piece stops it only with two or more watchers.
            for (int t = sq + fwd(); is_board_square(t); t += fwd()) {
                if (!is_empty(t) && (is_own(t) || opp(t) > 1)) break;
                if (view_rank(t) <= 3) {
                    plan_add(rook, sq, rook_gain(), plan_reason::rook_entry_next_king, 0, 0);
                    break;
                }
            }
        }
        // An enemy pawn can be captured but not passed, so its file is the last one tried.
        if (pawn) return;
    }
}

}  // namespace quendo
