#include "plans/target_interpose.h"

#include <algorithm>

#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace {

struct interpose_row {
    int from;
    int to;
    int priority;
};

struct interpose_table {
    interpose_row row[interpose_table_capacity];
    int count = 0;
    bool full = false;

    // False once a row would go past the table: the collection ends there.
    bool store(int from, int to, int priority) {
        if (count >= interpose_table_capacity) {
            full = true;
            return false;
        }
        row[count++] = {from, to, priority};
        return true;
    }
};

// Highest priority first; a row moves only past strictly lower ones, so equal priorities keep
// the order in which they were collected.
void order_rows(interpose_table& table) {
    for (int i = 1; i < table.count; ++i) {
        const interpose_row r = table.row[i];
        int j = i;
        while (j > 0 && table.row[j - 1].priority < r.priority) {
            table.row[j] = table.row[j - 1];
            --j;
        }
        table.row[j] = r;
    }
}

bool is_pawn_or_tokin(int kind) {
    return kind == kind_pawn || kind == kind_tokin;
}

bool is_rook_or_dragon(int kind) {
    return kind == kind_rook || kind == kind_dragon;
}

// A pawn, lance or knight, promoted or not.
bool is_minor_kind(int kind) {
    const int base = kind & 0x07;
    return kind != kind_king && base >= kind_pawn && base <= kind_knight;
}

// The enemy's line through a second target of the same rook: the squares from one target to
// the other (inclusive) on the file, which no interposition may use.
struct file_exclusion {
    int low = 0;
    int high = 0;
    bool holds(int square) const { return low && square >= low && square <= high; }
};

file_exclusion same_rook_file_targets(int t, int rook) {
    file_exclusion ex;
    const capture_list_t& opp = capture_list[1];
    for (int i = 0; i < opp.count && i < capture_list_capacity; ++i) {
        const capture_entry& e = opp.entry[i];
        const int other = target_of(e.target);
        if (e.attacker != rook || other == t || !is_board_square(other)) continue;
        if (piece_at(other) != 0 || file_of(other) != file_of(t)) continue;
        if (step_between(rook, other) != step_between(rook, t)) continue;
        ex.low = std::min(t, other);
        ex.high = std::max(t, other);
        break;
    }
    return ex;
}

struct interpose_call {
    int t = 0;
    int s = 0;
    int side = 0;
    int enemy = 0;
    int escapes = 0;
    int kt = 0;          // kind on T, 0 when empty
    int kp1 = 0;         // kind of the enemy's first attacker of T
    int own_king = 0;    // K
    int enemy_king = 0;  // E (0 when absent)
    int second = 0;      // a second target of the opponent's first two threats
    bool double_attack = false;
    bool expendable = false;
    interpose_table table;
};

// Board moves of the side's pieces onto the interposition square q.
void collect_board_moves(interpose_call& c, int q, int ak) {
    const int side = c.side;
    const int do_count = count(q, side);
    const int ae_count = count(q, c.enemy);
    const attack_cell own = attack_map.free.cell[q][side_index(side)];
    for (int j = 0; j < own.count; ++j) {
        // A repeated square (the entry before it or further back, as slot order puts it) is a
        // slider behind a piece of the side: it cannot reach q past that piece, and storing the
        // piece's own move twice would double its priority in the list.
        const int u = own.from[j];
        bool repeated = false;
        for (int r = 0; r < j; ++r) repeated = repeated || own.from[r] == u;
        if (repeated) continue;
        if (u == c.t) continue;
        const int ucode = piece_at(u);
        const int uk = kind_of(ucode);
        if (uk == kind_king && full_count(q, c.enemy) != 0) continue;
        if (ak == kind_lance && uk >= kind_bishop) continue;
        // Deeper in the tree a piece is put in the way only where the square holds.
        if (cur_ply >= 1 && do_count <= ae_count && uk != kind_pawn) break;

        const bool pawn = uk == kind_pawn;
        const int e1 = ae_count > 0 ? kind_of(piece_at(attacker(q, c.enemy, 0))) : 0;
        const bool accept =
            (cur_ply == 0 && pawn) ||
            (search_depth < 6 && pawn && is_major_kind(ak) && do_count >= 2) ||
            ((!is_major_kind(uk) || do_count >= 2) &&
             (search_depth < 3 || ((ae_count == 0 || e1 != kind_pawn || is_minor_kind(uk)) &&
                                   (search_depth < 4 || is_safe_move(u, q)))));
        if (!accept) continue;

        int w;
        if (c.kp1 == kind_pawn) {
            w = value(make_piece(side, kind_pawn)) - value(piece_at(c.t)) + c.s;
            if (w < 0) {
                if (cur_ply > 1) continue;
                w = 0;
            }
        } else if (c.kp1 == kind_lance && uk > kind_knight) {
            w = value(make_piece(side, kind_lance)) - value(ucode) + c.s;
        } else {
            w = c.s;
        }
        if (do_count < 2) w = std::max(w - 2 * value(ucode), 1);
        if (w < 0) w = 0;
        if (!c.table.store(u, q, w)) return;
        if ((c.kt == 0 || c.kt == kind_pawn) && ak == kind_bishop && game_stage == 3 &&
            file_distance(c.t, c.own_king) > 3)
            break;
    }
}

// 1 when a knight of the side dropped on q would attack the enemy king or a big piece.
bool knight_drop_forks(int q, int side) {
    const int jumps[2] = {side ? q - 12 : q + 12, side ? q + 8 : q - 8};
    for (int s : jumps) {
        const int code = piece_at(s);
        if (!is_piece(code) || owner_of(code) == side) continue;
        const int k = kind_of(code);
        if (k == kind_king || is_major_kind(k)) return true;
    }
    return false;
}

// Drops onto the interposition square q.
void collect_drops(interpose_call& c, int q, int ai, int ak, int dir, bool pawn_note) {
    const int side = c.side;
    const int si = side_index(side);
    if (hand_total(si) == 0) return;
    const int do_count = count(q, side);
    const int ae_count = count(q, c.enemy);
    // A drop that only the attacker itself could take, where the side has no support at all,
    // merely loses the piece on the way to T.
    if (cur_ply >= 1 && c.kt == 0 && do_count == 0 && full_count(q, side) == 0 && ae_count > 0 &&
        attacker(q, c.enemy, 0) == ai)
        return;
    if (c.expendable && do_count == 0 && std::max(opp_best_gain, own_best_gain) > 29) return;

    const int own_first = do_count > 0 ? attacker(q, side, 0) : 0;
    const int own_first_value = value(piece_at(own_first));
    const int e1 = ae_count > 0 ? kind_of(piece_at(attacker(q, c.enemy, 0))) : 0;
    int stored = 0;

    for (int k = kind_pawn; k <= kind_rook; ++k) {
        const int slot = hand_slot_of(side, k);
        if (!slot) continue;
        const int code = make_piece(side, k);
        if (!can_place_piece(code, q, side)) continue;
        if (k == kind_pawn && is_pawn_drop_mate(slot, q)) continue;
        if (c.expendable && (k == kind_gold || k == kind_silver)) continue;
        const int vk = capture_value[k];

        if (search_depth > 4 && do_count == 1 && ae_count > 1) {
            const int first_kind = kind_of(piece_at(own_first));
            if (first_kind == kind_king || is_major_kind(first_kind)) break;
        }
        if (k == kind_lance) {
            if (rank_of(oriented(side, q)) == 2 && hand_count(si, kind_pawn) > 0 &&
                !has_pawn_in_file(q, side))
                continue;
            if (can_block_lance_with_pawn(side, q)) continue;
        }
        // On a square without an own defender only a pawn may stand in the way, and only in
        // front of a rook that comes down the file at T, with the square behind it covered.
        if (do_count == 0 && (k > kind_pawn || search_depth > 2)) {
            const bool rook_file_block = k == kind_pawn && is_rook_or_dragon(ak) && q + dir == ai &&
                                         count(q - dir, side) > 0 && dir == forward_step(side);
            if (!rook_file_block) break;
        }

        int w = c.s;
        bool fork = false;
        bool score = true;    // run the exchange scoring and the adjustments
        bool filters = true;  // run the lance and rook filters first
        if (search_depth < 2 && k == kind_knight && knight_drop_forks(q, side)) {
            fork = true;
            filters = false;
        } else if (k == kind_pawn && do_count >= ae_count) {
            score = false;
        } else if (ae_count > 0) {
            if (e1 == kind_pawn && (do_count == 0 || k != kind_pawn)) {
                if (own_best_gain >= capture_value[kind_bishop] && k < ak && do_count > 0 &&
                    piece_can_reach(code, q, ai)) {
                    filters = false;
                } else {
                    const bool knight_or_lance_behind_pawn =
                        cur_ply <= 1 && (ak == kind_bishop || ak == kind_rook) &&
                        (k == kind_lance || k == kind_knight) && do_count > 0 &&
                        kind_of(piece_at(own_first)) == kind_pawn && distance(ai, c.t) == 2;
                    if (!knight_or_lance_behind_pawn) continue;
                }
            }
            if (filters && do_count < ae_count && k > kind_pawn) {
                const bool cheap_enough = search_depth < 4 && k <= (e1 & 0x07) + 1;
                if (search_depth < 4 && do_count == 0) break;
                if (!cheap_enough && (do_count == 0 || capture_value[e1] <= own_first_value + vk))
                    break;
            }
        }
        if (filters && score) {
            if (ak == kind_lance) {
                if (k > kind_knight) break;
                if (k == kind_pawn && c.kt == kind_lance && cur_ply > 1 &&
                    is_board_square(q + dir) && piece_at(q + dir) == 0)
                    continue;
            }
            if (k == kind_rook && stored > 0 && !is_rook_or_dragon(ak)) break;
            if (game_stage == 3 && !is_major_kind(c.kt) && k > kind_pawn && c.escapes > 0 &&
                distance(q, c.own_king) >= 5 && distance(q, c.enemy_king) >= 5)
                break;
        }

        if (score) {
            if (ae_count > 0 && !fork) {
                if (do_count == 0 ||
                    (do_count < ae_count && capture_value[e1] < own_first_value + vk))
                    w = c.s - 4 * vk;
                else if (vk > capture_value[e1])
                    w = c.s + 4 * (capture_value[e1] - vk);
                if (w < 0) w = 0;
            }
            if (ae_count > 0 && e1 == kind_pawn) {
                w += capture_value[kind_pawn] - value(piece_at(c.t));
                if (w < 0) {
                    if (search_depth > 1) continue;
                    w = 0;
                }
            }
            if (do_count == 0) w = std::max(w - vk, 0);

            bool stored_now = false;
            if (ak == kind_bishop && k == kind_bishop) {
                w += 1;
                if (do_count >= ae_count) stored_now = true;
            }
            if (!stored_now) {
                if (k < ak && do_count > 0 && piece_can_reach(code, q, ai))
                    w += 3;
                else if (c.second && piece_can_reach(code, q, c.second))
                    w *= 2;
                else if (cur_ply > 1 && stored > 2)
                    continue;
                if (pawn_note && k > kind_pawn) w /= 2;
                int king_term = k == kind_pawn ? 1 : 0;
                if (game_stage >= 2 && (k == kind_silver || k == kind_gold))
                    king_term = 3 - std::min(distance(q, c.own_king), distance(q, c.enemy_king));
                if (is_pawn_or_tokin(c.kt) && king_term < 0) continue;
                w += king_term;
            }
        }

        if (!c.table.store(slot, q, w)) return;
        ++stored;
        if (c.double_attack) break;
        if ((c.kt == 0 || c.kt == kind_pawn) && ak == kind_bishop && game_stage == 3 &&
            file_distance(c.t, c.own_king) > 3)
            break;
    }
}

}  // namespace

int gen_target_interpose(int t, int s, int side, int escapes, int index) {
    if (!threat_is_current(0, t, side)) return 0;
    const int own_king = king_square(side);
    const int enemy = opponent_of(side);
    const int tcode = piece_at(t);
    // Copied: the adders and the tests below must not be able to change what the loop reads.
    const attack_cell attackers = attack_map.free.cell[t][side_index(enemy)];
    if (attackers.count == 0) return 0;

    interpose_call c;
    c.t = t;
    c.s = s;
    c.side = side;
    c.enemy = enemy;
    c.escapes = escapes;
    c.kt = is_piece(tcode) ? kind_of(tcode) : 0;
    c.kp1 = kind_of(piece_at(attackers.from[0]));
    c.own_king = own_king;
    c.enemy_king = king_square(enemy);

    const capture_list_t& opp = capture_list[1];
    if ((index == 1 || index == 2) && (index == 2 || opp.count >= 2)) {
        const int other = index == 1 ? 1 : 0;
        if (other < opp.count && target_of(opp.entry[other].target) != t)
            c.second = target_of(opp.entry[other].target);
    }

    // Two attackers on different lines: one interposition cannot answer both.
    bool promotion_note = false;
    if (count(t, side) == 0 && attackers.count >= 2 && c.kt) {
        int second_attacker = 0;
        if (step_between(t, attackers.from[1]) != step_between(t, attackers.from[0]))
            second_attacker = attackers.from[1];
        else if (attackers.count >= 3 &&
                 step_between(t, attackers.from[2]) != step_between(t, attackers.from[1]))
            second_attacker = attackers.from[2];
        if (second_attacker) {
            c.double_attack = true;
            const int k2 = kind_of(piece_at(second_attacker));
            promotion_note = (k2 == kind_bishop || k2 == kind_rook) &&
                             promotion_status_at(second_attacker, t) > 0;
            if (!promotion_note) {
                if (cur_ply >= 2) return 0;
                c.s /= 4;
            }
        }
    }
    if (cur_ply >= 2 && is_pawn_or_tokin(c.kp1) && is_major_kind(c.kt)) return 0;
    if (is_expendable_lance_knight(t)) {
        if (c.double_attack && !promotion_note) return 0;
        c.expendable = true;
    }

    for (int i = 0; i < attackers.count && !c.table.full; ++i) {
        const int ai = attackers.from[i];
        const int acode = piece_at(ai);
        const int ak = kind_of(acode);
        const bool pr = promotion_status_at(ai, t) > 0;
        const bool pawn_note = c.kt == kind_pawn && !pr;
        if (!c.kt && !pr) continue;
        if (c.double_attack && cur_ply >= 2 && !((ak == kind_bishop || ak == kind_rook) && pr))
            continue;
        const int dir = step_between(t, ai);
        if (dir == no_step) continue;

        bool repeated = false;
        for (int j = 0; j < i; ++j) repeated = repeated || attackers.from[j] == ai;
        int start;
        if (repeated) {
            // The slider behind the piece on ai: the squares between the two.
            if (count(t, side) == 0) continue;
            if (count(t, side) + 1 < attackers.count && is_pawn_or_tokin(c.kp1)) continue;
            if (ak == kind_pawn && is_major_kind(c.kt)) continue;
            start = ai + dir;
        } else {
            if (!(c.kt || pr || s == 50)) continue;
            start = t + dir;
        }

        file_exclusion excluded;
        if (!c.kt && ak == kind_rook && (dir == 1 || dir == -1))
            excluded = same_rook_file_targets(t, ai);

        for (int q = start; is_board_square(q) && piece_at(q) == 0 && !c.table.full; q += dir) {
            if (excluded.holds(q)) continue;
            collect_board_moves(c, q, ak);
            if (c.table.full) break;
            collect_drops(c, q, ai, ak, dir, pawn_note);
        }
    }

    order_rows(c.table);
    const int limit = (cur_ply == 0 || search_depth < 2) ? 8 : 5;
    const int before = cur_movlist().count;
    for (int i = 0; i < c.table.count && i < limit; ++i)
        add_promo(c.table.row[i].from, c.table.row[i].to, c.table.row[i].priority);
    return cur_movlist().count - before;
}

}  // namespace quendo
