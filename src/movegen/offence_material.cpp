// The generators that go after enemy material: captures by value, even exchanges, the king's
// guards, trapped major pieces, tactical moves, cut defence lines, pinned pieces and support.
#include <algorithm>
#include <cstdlib>

#include "movegen/offence_material.h"

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

int value_of(int code) {
    return capture_value[code & 0x0F];
}

// King distance; a king that is not on the board is far from everything.
int distance(int a, int b) {
    if (!is_board_square(a) || !is_board_square(b)) return 99;
    return distance_table[a][b];
}

// The enemy piece of the slot, or 0 when the slot's piece is off the board or the side's own.
int enemy_piece_square(int slot, int side) {
    const int square = cur_piece_list[slot];
    if (!is_board_square(square)) return 0;
    const int code = cur_board[square];
    if (code == empty_code || owner_of(code) == side) return 0;
    return square;
}

// The side's free attackers of the square, with an entry equal to one of the two before it
// (a slider's x-ray through its own front piece) left out.
template <typename F>
void for_distinct_attackers(int square, int index, F&& visit) {
    const int n = attack_map.free.count(square, index);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(square, index, i);
        if (i >= 1 && attack_map.free.attacker(square, index, i - 1) == a) continue;
        if (i >= 2 && attack_map.free.attacker(square, index, i - 2) == a) continue;
        if (!visit(a)) return;
    }
}

// Counts the moves the list accepted (not merged, not refused) and says when the cap is reached.
struct add_counter {
    int added = 0;
    int limit = 1 << 30;

    bool done() const { return added >= limit; }
    void add(int from, int to, int priority) {
        const int before = cur_movlist().count;
        movlist_add(from, to, priority);
        added += cur_movlist().count - before;
    }
    // A capture: promoted when the mover may or must promote, and then also plain when
    // promotion is optional and plain_too holds. Stops between the two at the cap.
    void capture(int from, int to, int priority, bool plain_too) {
        const int status = promotion_status_nodrop(from, to, cur_board[from]);
        if (status == promo_never) {
            add(from, to, priority);
            return;
        }
        add(from, to | promote_flag, priority);
        if (status == promo_may && plain_too && !done()) add(from, to, priority);
    }
};

// Bishops and rooks, promoted or not.
bool is_line_kind(int code) {
    return (code & 0x07) == kind_bishop || (code & 0x07) == kind_rook;
}

// A copy of attack_move_list, which the next gen_attack_moves call refills.
struct attack_moves_copy {
    int count = 0;
    attack_move_entry entry[attack_move_capacity];

    attack_moves_copy() {
        count = attack_move_list.count;
        std::copy(attack_move_list.entry, attack_move_list.entry + count, entry);
    }
};

// The step from a towards b when they share a file, rank or diagonal, else 0.
int line_step(int a, int b) {
    const int df = file_of(b) - file_of(a);
    const int dr = rank_of(b) - rank_of(a);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return 0;
    const int file_sign = (df > 0) - (df < 0);
    const int rank_sign = (dr > 0) - (dr < 0);
    return file_sign * 10 + rank_sign;
}

// The first piece (or wall) from the square along the step, skipping empty squares.
int next_piece(int square, int step) {
    int s = square + step;
    while (is_board_square(s) && cur_board[s] == empty_code) s += step;
    return s;
}

// Overload: an enemy piece attacked exactly as often as it is defended loses its defence when
// its first defender is attacked by something the defender cannot ignore.
void tactical_overload(int side) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    // Slot 18 is a pawn slot; the scan starts there on purpose.
    for (int slot = 18; slot <= 38; ++slot) {
        const int target = enemy_piece_square(slot, side);
        if (!target) continue;
        const int attackers = attack_map.free.count(target, own);
        if (attackers == 0 || attackers != attack_map.free.count(target, enemy)) continue;
        const int target_code = cur_board[target];
        const int first_attacker = attack_map.free.first(target, own);
        gen_attack_moves(attack_map.free.first(target, enemy), side, 2);
        const attack_moves_copy moves;
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& m = moves.entry[i];
            const int mover = cur_board[m.from];
            if (kind_of(mover) > kind_of(target_code) || m.from == first_attacker ||
                value_of(mover) > value_of(target_code))
                continue;
            const int to = target_of(m.to);
            const int c = attack_map.free.count(to, enemy);
            const int b = attack_map.free.count(to, own);
            bool add = false;
            if (c == 0) {
                add = b > 0;
            } else if (kind_of(cur_board[attack_map.free.first(to, enemy)]) != kind_pawn) {
                bool target_defends = false;
                for (int k = 0; k < c; ++k)
                    if (attack_map.free.attacker(to, enemy, k) == target) target_defends = true;
                add = target_defends ? b >= c : b > c;
            }
            if (add) movlist_add(m.from, m.to, value_of(target_code) - value_of(mover));
        }
    }
}

// Pins and skewers: an enemy piece on a line of the side's bishop or rook with a piece worth at
// least as much behind it that the enemy cannot defend well enough draws attacks from off the
// line.
void tactical_pins(int side) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    static constexpr int diagonal[4] = {-11, -9, 9, 11};
    static constexpr int orthogonal[4] = {-10, -1, 1, 10};
    for (int slot = 35; slot <= 38; ++slot) {
        const int slider = cur_piece_list[slot];
        if (!is_board_square(slider) || owner_of(cur_board[slider]) != side) continue;
        for (const int step : slot <= 36 ? diagonal : orthogonal) {
            const int e = next_piece(slider, step);
            if (!is_board_square(e)) continue;
            const int e_code = cur_board[e];
            if (owner_of(e_code) == side || kind_of(e_code) == kind_pawn) continue;
            const int fq = next_piece(e, step);
            if (!is_board_square(fq) || owner_of(cur_board[fq]) == side) continue;
            const int defenders = attack_map.free.count(fq, enemy);
            const int attackers = attack_map.free.count(fq, own);
            if (defenders > attackers + 1) continue;
            if (defenders == attackers + 1 && attack_map.free.first(fq, enemy) != e) continue;
            if (value_of(e_code) > value_of(cur_board[fq])) continue;
            gen_attack_moves(e, side, 0);
            const attack_moves_copy moves;
            for (int i = 0; i < moves.count; ++i) {
                const attack_move_entry& m = moves.entry[i];
                const int to = target_of(m.to);
                const int dir = line_step(to, e);
                if (dir == step || dir == -step) continue;
                const bool drop = !is_board_square(m.from);
                const int mover = cur_board[m.from];
                const bool plain_lance = (mover & 0x0F) == kind_lance && (drop || !promotes(m.to));
                if (plain_lance && rank_of(to) == (side == sente ? 2 : 8) &&
                    hand_count(own, kind_pawn) != 0 && !has_pawn_in_file(to, side))
                    continue;
                const int c = attack_map.free.count(to, enemy);
                if (c != 0) {
                    const int x = attack_map.free.first(to, enemy);
                    if (kind_of(cur_board[x]) == kind_pawn && x != e) continue;
                    const int needed = c - (x == e ? 1 : 0);
                    const int b = attack_map.free.count(to, own);
                    if (drop ? b < needed : b <= needed) continue;
                }
                const int priority =
                    std::min(30, std::max(0, m.score + value_of(cur_board[fq]) - 50));
                movlist_add_replace(m.from, m.to, priority);
            }
        }
    }
}

}  // namespace

int major_piece_mobility(int side, int square) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    const int n = list_move_targets(square, opponent_of(side));
    const sq_list targets = target_list;
    int free_squares = n;
    for (int i = 0; i < targets.count; ++i) {
        const int t = targets.square[i];
        if (attack_map.free.count(t, own) == 0) continue;
        if (attack_map.free.count(t, enemy) >= 2 &&
            is_line_kind(cur_board[attack_map.free.first(t, own)]))
            continue;
        --free_squares;
    }
    return free_squares;
}

void gen_attack_king_guards(int side) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    const int ek = offence_context.offence_enemy_king_sq;
    for (int slot = 27; slot <= 34; ++slot) {
        const int target = enemy_piece_square(slot, side);
        if (!target || distance(target, ek) > 2) continue;
        gen_attack_moves(target, side, 3);
        const attack_moves_copy moves;
        const bool outnumbered =
            attack_map.free.count(target, own) < attack_map.free.count(target, enemy);
        for (int i = 0; i < moves.count; ++i) {
            const attack_move_entry& m = moves.entry[i];
            if (m.score < 48) continue;
            const int to = target_of(m.to);
            const bool drop = !is_board_square(m.from);
            const int backers = attack_map.free.count(to, own);
            if (attack_map.free.count(to, enemy) != 0 && !(drop ? backers >= 1 : backers >= 2))
                continue;
            if (outnumbered && is_line_kind(cur_board[m.from])) continue;
            const int threat = threat_value(m.from, m.to);
            if (m.score - threat < 48) continue;
            const int less = kind_of(cur_board[target]) == kind_silver ? 2 : 0;
            movlist_add(m.from, m.to, m.score - threat - 43 - less);
        }
    }
}

void gen_trap_major_pieces(int side) {
    gen_attack_king_guards(side);
    for (int slot = 35; slot <= 38; ++slot) {
        const int target = enemy_piece_square(slot, side);
        if (!target || major_piece_mobility(side, target) > 1) continue;
        gen_attack_moves(target, side, 0);
        sort_attack_moves();
        const attack_moves_copy moves;
        add_counter adds{.limit = 3};
        for (int i = 0; i < moves.count && !adds.done(); ++i) {
            const attack_move_entry& m = moves.entry[i];
            if ((cur_board[m.from] & 0x07) == (cur_board[target] & 0x07)) continue;
            if (m.score < 50) continue;
            const int threat = threat_value(m.from, m.to);
            if (m.score - threat <= 49) continue;
            adds.add(m.from, m.to, m.score - threat - 45);
        }
    }
}

void gen_captures_by_value(int side) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    const int ek = offence_context.offence_enemy_king_sq;
    const int ok = king_danger_state.own_king;

    // Enemy pawns: cheap captures of promoted pawns (and of any pawn early and near the root),
    // otherwise a pawn defended once that the side can win.
    for (int slot = 1; slot <= 18; ++slot) {
        const int t = enemy_piece_square(slot, side);
        if (!t) continue;
        const int code = cur_board[t];
        const int v = value_of(code);
        if (is_promoted(code) || (game_stage < 2 && cur_ply < 2)) {
            for_distinct_attackers(t, own, [&](int a) {
                const int kind = kind_of(cur_board[a]);
                const bool fits = is_promoted(code) ? kind <= kind_gold : kind <= kind_knight;
                const int av = value_of(cur_board[a]);
                if (fits && av > v) {
                    const int g = 2 * v - av + 20;
                    if (g > 0) add_counter{}.capture(a, t, g, true);
                }
                return true;
            });
            continue;
        }
        if (!(game_stage < 3 || distance(t, ok) <= 4 || distance(t, ek) <= 4)) continue;
        if (attack_map.free.count(t, enemy) != 1) continue;
        const int attackers = attack_map.free.count(t, own);
        const int first = attack_map.free.first(t, own);
        if (attackers >= 2) {
            movlist_add_promo(first, t, 2);
        } else if (attackers == 1) {
            const int defender = attack_map.free.first(t, enemy);
            if (is_king(cur_board[defender]) && threat_value(defender, t) > 2)
                movlist_add_promo(first, t, 5);
        }
    }

    // Enemy pieces from the rooks down to the lances, at most five captures added.
    add_counter adds{.limit = 5};
    for (int slot = 38; slot >= 19; --slot) {
        const int t = enemy_piece_square(slot, side);
        if (!t || attack_map.free.count(t, own) == 0) continue;
        const int code = cur_board[t];
        const bool lance_target = unpromoted_kind(code) == kind_lance;
        bool done = false;
        for_distinct_attackers(t, own, [&](int a) {
            const int mover = cur_board[a];
            if (is_king(mover)) return true;
            if (search_depth == 3 && lance_target && kind_of(mover) > kind_knight) return true;
            const int h = 2 * value_of(code) - value_of(mover) + 20;
            if (h <= 0) return true;
            const int kind = kind_of(mover);
            const bool plain_too = kind == kind_lance || kind == kind_knight || kind == kind_silver;
            adds.capture(a, t, h, plain_too);
            done = adds.done();
            return !done;
        });
        if (done) return;
    }
}

void gen_even_exchanges(int side) {
    const int own = side_index(side);
    add_counter adds{.limit = 5};
    for (int slot = 38; slot >= 23; --slot) {
        const int t = enemy_piece_square(slot, side);
        if (!t || attack_map.free.count(t, own) == 0) continue;
        const int kind = kind_of(cur_board[t]);
        bool done = false;
        for_distinct_attackers(t, own, [&](int a) {
            if (kind_of(cur_board[a]) != kind) return true;
            adds.capture(a, t, value_of(cur_board[t]) + 20, kind < kind_bishop);
            done = adds.done();
            return !done;
        });
        if (done) return;
    }
}

void gen_capture_king_guards(int side) {
    const int own = side_index(side);
    const int enemy = 1 - own;
    const int ek = offence_context.offence_enemy_king_sq;
    if (!is_board_square(ek)) return;
    for (const int step : {-11, -10, -9, -1, 1, 9, 10, 11}) {
        const int t = ek + step;
        if (!is_board_square(t)) continue;
        const int code = cur_board[t];
        if (code == empty_code || owner_of(code) == side) continue;
        if (kind_of(code) != kind_gold && kind_of(code) != kind_silver) continue;
        for_distinct_attackers(t, own, [&](int a) {
            const int kind = kind_of(cur_board[a]);
            if (kind == kind_bishop || kind == kind_rook) {
                if (promotion_status_nodrop(a, t, cur_board[a]) != promo_never) {
                    movlist_add_tagged(a, t | promote_flag, 10, 2);
                    return true;
                }
            } else if (kind == kind_horse || kind == kind_dragon) {
                movlist_add_tagged(a, t, 10, 2);
                return true;
            } else if (kind == kind_king && attack_map.full.count(t, enemy) != 0) {
                return true;
            }
            movlist_add_promo(a, t, 10);
            return true;
        });
    }
}

void gen_capture_pinned() {
    const int side = offence_context.offence_side_colour;
    const int own = offence_context.offence_side_index;
    const pin_list_t& pins = pin_list[offence_context.offence_enemy_index];
    for (int i = 0; i < pins.count; ++i) {
        const pin_entry& pin = pins.entry[i];
        const int t = pin.square;
        if (!is_board_square(t)) continue;
        const int code = cur_board[t];
        if (code == empty_code || owner_of(code) == side || kind_of(code) == kind_pawn) continue;
        const int priority = value_of(code);
        for_distinct_attackers(t, own, [&](int a) {
            if (a == pin.pinner) return true;
            const int status = promotion_status_nodrop(a, t, cur_board[a]);
            if (status != promo_must) movlist_add(a, t, priority);
            if (status != promo_never) movlist_add(a, t | promote_flag, priority);
            return true;
        });
    }
}

void gen_tactical_moves(int side) {
    tactical_overload(side);
    tactical_pins(side);
}

void gen_support_attackers() {
    const int side = offence_context.offence_side_colour;
    const int own = offence_context.offence_side_index;
    const int enemy = offence_context.offence_enemy_index;
    const int forward = side == sente ? -1 : 1;
    for (int slot = 19; slot <= 38; ++slot) {
        const int target = enemy_piece_square(slot, side);
        if (!target) continue;
        const int attackers = attack_map.free.count(target, own);
        if (attackers == 0) continue;
        const int a1 = attack_map.free.first(target, own);
        const int gain = value_of(cur_board[target]) - value_of(cur_board[a1]);
        if (gain <= 0 && attackers <= attack_map.free.count(target, enemy)) continue;
        // Taking with A1 would uncover a line: cover the square the threat comes from.
        if (threat_gain_line(a1, target, 0) > 0) add_safe_moves_to(threat_square, side, gain, 2);
        // A1 chased by a piece in front of it on its file: a pawn dropped behind A1 backs it.
        // Nothing to back against when the enemy does not attack A1.
        if (attack_map.free.count(a1, enemy) == 0) continue;
        const int g = attack_map.free.first(a1, enemy);
        const bool in_front = file_of(g) == file_of(a1) && (rank_of(g) - rank_of(a1)) * forward > 0;
        const int behind = a1 - forward;
        if (in_front && target != a1 + forward && can_drop_pawn(side, behind) &&
            hand_count(own, kind_pawn) != 0)
            movlist_add(hand_slot(own, kind_pawn), behind, gain);
    }
}

// An enemy piece the side attacks at least as often as it is defended loses a defender when
// something stands between it and a defender on a line: the side drops a piece on an empty
// square between them that the enemy's cheapest taker of it is worth at least, or moves a piece
// there when the side holds the square. The priority is the value of the piece cut off.
void gen_cut_defence_lines() {
    const int side = offence_context.offence_side_colour;
    const int own = offence_context.offence_side_index;
    const int enemy = offence_context.offence_enemy_index;
    const int ok = cur_piece_list[king_slot(side)];
    const int ek = cur_piece_list[opponent_king_slot(side)];
    for (int slot = 1; slot <= 38; ++slot) {
        const int target = enemy_piece_square(slot, side);
        if (!target) continue;
        const int ours = attack_map.free.count(target, own);
        const int theirs = attack_map.free.count(target, enemy);
        if (ours == 0 || theirs == 0) continue;
        // Two defender entries on one square are one slider counted again through its x-ray.
        const bool one_defender_twice =
            theirs == 2 && attack_map.free.attacker(target, enemy, 0) ==
                               attack_map.free.attacker(target, enemy, 1);
        if (ours < theirs && !one_defender_twice) continue;
        const int code = cur_board[target];
        int j = value_of(code);
        // Late in the game a lance or knight far from the own king matters less, and only
        // cheap drops near a king are spent on it.
        const bool far = game_stage == 3 && is_board_square(ok) &&
                         (kind_of(code) == kind_lance || kind_of(code) == kind_knight) &&
                         std::abs(file_of(target) - file_of(ok)) > 4;
        if (far) j -= 2;
        if (!(own_best_gain <= 30 || threat_max <= 30 || j > 2)) continue;
        if (cur_ply == 0 ? j < best_gain / 4 : j < best_gain) continue;
        if (hanging_targets.contains(target)) continue;
        // A piece that itself wins something for the opponent is busy elsewhere. The list is
        // sorted by net gain, so the piece's first entry decides.
        bool busy = false;
        const capture_list_t& threats = capture_list[1];
        for (int i = 0; i < threats.count; ++i) {
            if (threats.entry[i].attacker != target) continue;
            busy = threats.entry[i].net >= 10;
            break;
        }
        if (busy) continue;

        for_distinct_attackers(target, enemy, [&](int defender) {
            const int step = line_step(target, defender);
            if (step == 0) return true;
            for (int t = target + step; t != defender && is_board_square(t); t += step) {
                if (cur_board[t] != empty_code) continue;
                const int c3 = attack_map.free.count(t, own);
                const int c4 = attack_map.free.count(t, enemy);
                const int v = c4 == 0 ? 0 : value_of(cur_board[attack_map.free.first(t, enemy)]);
                const int first_own = c3 == 0 ? 0 : attack_map.free.first(t, own);
                for (int k = kind_pawn; k <= kind_rook; ++k) {
                    if (hand_count(own, k) == 0) continue;
                    if (k > kind_pawn && (c3 == 0 || c3 < c4)) break;
                    if (k == kind_pawn && c3 < c4 && search_depth >= 4 &&
                        (c3 == 0 || v < value_of(cur_board[first_own])))
                        continue;
                    if (v < capture_value[k]) break;
                    if (!can_place_piece(k, t, side)) continue;
                    const int hand = hand_slot(own, k);
                    if (k == kind_pawn && is_pawn_drop_mate(hand, t)) continue;
                    if (k == kind_lance && rank_of(t) == (side == sente ? 2 : 8) &&
                        hand_count(own, kind_pawn) != 0 && !has_pawn_in_file(t, side))
                        continue;
                    if (far && (k == kind_silver || k == kind_gold) && distance(t, ok) > 5 &&
                        distance(t, ek) > 5)
                        continue;
                    movlist_add(hand, t, j);
                }
                if (c3 > c4) {
                    for_distinct_attackers(t, own, [&](int a) {
                        if (value_of(cur_board[a]) <= v) movlist_add_promo(a, t, j);
                        return true;
                    });
                }
            }
            return true;
        });
    }
}

}  // namespace quendo
