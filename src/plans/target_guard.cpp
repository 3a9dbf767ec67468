// The target generator that answers a threat by adding defenders: moves and drops that attack
// the threatened square (from the attack-square generator's list, rescored), pieces placed
// behind an existing defender on its line, and pieces placed behind the attacker on its line.
#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

using namespace target;

namespace {

// By the distance from a drop square to the nearer king (0..8): 3 - distance.
int drop_distance_term(int d) {
    // Runs from 3 beside a king down to -5. The cap also takes in the 99 that distance returns for
    // a missing king, so such a square scores -5 and not -96.
    return 3 - std::min(d, 8);
}

// A king that is off the board gives distance 99, so the other king decides alone. With both
// missing the result is 99, which every caller reads as far.
int nearer_king_distance(int square) {
    return std::min(distance(square, king_square(sente)), distance(square, king_square(gote)));
}

// The rank of the square counted from the side's own back rank's far end: 1 is the enemy's
// back rank, 9 the side's own.
int side_rank(int side, int square) {
    // For gote the square is mirrored first: 23 becomes 110 - 23 = 87, rank 7, so the rank tests
    // below are written once, from sente's view.
    return rank_of(oriented(side, square));
}
bool in_own_camp(int side, int square) {
    return side_rank(side, square) >= 7;
}
bool in_middle_ranks(int side, int square) {
    const int r = side_rank(side, square);
    return r >= 4 && r <= 6;
}

// Accepts one step along a file (1), a rank (10) or a diagonal (9 and 11). The callers walk square
// by square with the step, so a knight's jump or an unaligned pair has to be turned away first.
bool is_line_step(int step) {
    return step == 1 || step == -1 || step == 9 || step == -9 || step == 10 || step == -10 ||
           step == 11 || step == -11;
}
bool is_diagonal_step(int step) {
    return step == 9 || step == -9 || step == 11 || step == -11;
}

// The piece code a candidate moves: the board piece, or the hand slot's piece for a drop.
int mover_code(int from) {
    // Hand slots index the same array as board squares, which is why this reads ply_board
    // directly: piece_at would return 0 for a drop.
    return ply_board[cur_ply][from];
}

// The working state of one gen_target_guard call. The facts about T and the final value of s must
// be set before the candidate steps run, since they only read them; the counters at the end grow
// as the list loop accepts candidates.
struct guard_state {
    int a, t, s, side, index;
    int enemy;
    int kt;       // kind on T
    int do_, ae;  // own and enemy counts on T
    // 0 when no enemy piece attacks T; p1k is then 0 as well. It is the first in the attacker list
    // and may differ from A.
    int p1;       // the enemy's first attacker of T
    int p1k;
    int own_king, enemy_king;
    bool t_empty = false;  // a promotion threat onto an empty square
    // Set for a lance or knight the side may give up: s is halved, costly drops are cut back and
    // the two line steps are skipped.
    bool expendable = false;
    // Set when an enemy pawn at A has a rook or dragon on its file and the side's king stands
    // right behind T. Gold, silver and knight drops are then refused.
    bool pawn_spear = false;
    // An unpromoted rook at A also threatens another empty square beyond T on its line: along
    // the file (file note) or along the rank (rank note).
    bool file_note = false;
    bool rank_note = false;
    // Only candidates from the attack-square list are counted here, and they drive its caps. The
    // line steps add to the movlist without touching these counters.
    int moves = 0;
    int drops = 0;
    int drops_of[8] = {};
    int own_camp_rook_drops = 0;
    int far_golds = 0, far_silvers = 0;
};

// Rescores the attack-move list before it is sorted.
void rescale(guard_state& g) {
    const int m = kind_at(g.a);
    for (int i = 0; i < attack_move_list.count; ++i) {
        attack_move_entry& e = attack_move_list.entry[i];
        const int from = e.from;
        const int to = target_of(e.to);
        const int code = mover_code(from);
        const int kind = kind_of(code);
        const bool drop = is_hand_slot(from);
        // Worked on as an int because the steps below can take it under 0 or over 255; it goes
        // back into the byte only after the clamp at the end of the loop.
        int score = e.score;
        if (game_stage >= 2) {
            if (!drop) {
                // A silver or gold three steps from its own king gains 5 for coming one step
                // nearer and loses 5 for going one step away; a move that keeps the distance is
                // left alone.
                if ((kind == kind_silver || kind == kind_gold) && distance(from, g.own_king) == 3) {
                    if (distance(to, g.own_king) == 2) score += 5;
                    if (distance(to, g.own_king) == 4) score -= 5;
                }
                // Declining an available promotion with a bishop or rook is zeroed, and
                // attack_square_candidates skips entries whose score is 0.
                if ((kind == kind_bishop || kind == kind_rook) && !promotes(e.to) &&
                    promotion_status(from, to, code) != promo_never)
                    score = 0;
                if ((kind == kind_pawn || kind == kind_tokin) && m == kind_pawn && g.t_empty)
                    score += 10;
            } else if (kind == kind_pawn) {
                score += 5;
            } else if (kind == kind_silver || kind == kind_gold) {
                const int d = nearer_king_distance(to);
                const bool near = d < 5;
                const int t_code = piece_at(g.t);
                bool zero = false;
                // Guarding against a tokin on T far from both kings is dropped unless the king
                // zone attack level there is at least 2.
                if (kind_of(t_code) == kind_tokin && king_zone_attack_level(g.side, g.t) < 2 &&
                    !near)
                    zero = true;
                // The pawn drop behind an empty T answers a pawn's promotion more cheaply.
                if (g.t_empty && m == kind_pawn && !near && to == g.t + back_step(g.side) &&
                    hand_count(side_index(g.side), kind_pawn) > 0 && !has_pawn_in_file(to, g.side))
                    zero = true;
                // At distance 4 the drop still counts as near, so only the first test can zero it:
                // a square in the enemy camp that the side already outnumbers, with a pawn as its
                // first attacker. From distance 5 a pawn or tokin on T is reason enough.
                if (!zero && kind == kind_gold && d >= 4) {
                    const int first_own = attacker(to, g.side, 0);
                    if (count(to, g.side) > count(to, g.enemy) && kind_at(first_own) == kind_pawn &&
                        side_rank(g.side, to) <= 3)
                        zero = true;
                    else if ((kind_of(t_code) == kind_pawn || kind_of(t_code) == kind_tokin) &&
                             !near)
                        zero = true;
                }
                if (game_stage == 3 && m == kind_bishop && g.t_empty && !near) zero = true;
                // A score of 50 becomes 51 two steps from the nearer king and 45 at eight steps or
                // more. The floor at 0 makes a drop that falls that low one the list loop skips.
                score = zero ? 0 : std::max(score + drop_distance_term(d), 0);
            } else if (kind == kind_bishop) {
                // The two ranges don't overlap (ranks 7 to 9 and 4 to 6), so at most one deduction
                // applies, and a drop in the enemy camp keeps its score. The rook branch works the
                // same way with larger deductions.
                if (in_own_camp(g.side, to)) score -= 5;
                if (in_middle_ranks(g.side, to)) score -= 3;
                score = std::max(score, 0);
            } else if (kind == kind_rook) {
                if (in_own_camp(g.side, to)) score -= 10;
                if (in_middle_ranks(g.side, to)) score -= 5;
                score = std::max(score, 0);
            }
            // A drop that also attacks A earns 5 more when A holds a major piece and the dropped
            // piece is a lesser one, when A holds a king, or when a rook faces a bishop or horse
            // on a square where the side is not outnumbered.
            if (drop && piece_can_reach(code, to, g.a)) {
                const bool bonus = (is_major_kind(m) && kind <= kind_gold) ||
                                   ((m == kind_rook || m == kind_dragon) && kind == kind_bishop) ||
                                   (m == kind_dragon && kind == kind_rook) || m == kind_king ||
                                   ((m == kind_bishop || m == kind_horse) && kind == kind_rook &&
                                    count(g.a, g.side) >= count(g.a, g.enemy));
                if (bonus) score += 5;
            }
        }
        e.score = static_cast<std::uint8_t>(std::clamp(score, 0, 255));
    }

    // A guard that also reaches the other of the first two threats gains that threat's net.
    const capture_list_t& threats = capture_list[1];
    if (threats.count >= 2 && (g.index == 1 || g.index == 2)) {
        // index is 1-based and the entries are 0-based: for index 1 the other threat is entry[1],
        // for index 2 it is entry[0]. When both aim at the same square nothing is added, because
        // guarding T already answers both.
        const capture_entry& other = threats.entry[g.index == 1 ? 1 : 0];
        const capture_entry& self = threats.entry[g.index - 1];
        if (other.target != self.target) {
            for (int i = 0; i < attack_move_list.count; ++i) {
                attack_move_entry& e = attack_move_list.entry[i];
                // Reach is tested with the piece as it will stand after the move, so a promoting
                // move is judged by its promoted steps.
                int code = mover_code(e.from);
                if (promotes(e.to)) code = promote_code(code);
                if (piece_can_reach_clear(code, target_of(e.to), other.target))
                    e.score = static_cast<std::uint8_t>(std::min(e.score + other.net, 255));
            }
        }
    }
    // Sorting has to wait until both passes have changed the scores, because the list loop stops
    // at the first low score and treats early positions as the best candidates.
    sort_attack_moves();
}

// True when a bishop, rook, horse or dragon of the side stands behind T on the line from A
// through T, so that it attacks A through T.
bool xray_through_target(const guard_state& g) {
    const int step = step_between(g.a, g.t);
    if (!is_line_step(step)) return false;
    // The walk starts beyond T and stops at the first piece or the edge. A piece found there must
    // be a major of the side that moves along this line; piece_can_reach rules out a rook on a
    // diagonal, for example.
    int q = g.t + step;
    while (is_board_square(q) && piece_at(q) == empty_code) q += step;
    const int code = piece_at(q);
    return is_piece(code) && owner_of(code) == g.side && is_major_kind(kind_of(code)) &&
           piece_can_reach(code, q, g.a);
}

// True when `a` is among the enemy's attackers of the square.
bool enemy_attacks_from(int square, int enemy, int a) {
    const int n = count(square, enemy);
    for (int i = 0; i < n; ++i)
        if (attacker(square, enemy, i) == a) return true;
    return false;
}

// Sets the file or rank note: A holds an unpromoted rook threatening the empty T, and another
// threat of the opponent's capture list from A aims at an empty square in the same direction.
void set_line_note(guard_state& g) {
    if (!g.t_empty || kind_at(g.a) != kind_rook) return;
    const int dir = step_between(g.a, g.t);
    const capture_list_t& threats = capture_list[1];
    // The count is cut to the table's capacity so that the loop can't index past its last entry.
    const int n = std::min<int>(threats.count, capture_list_capacity);
    for (int i = 0; i < n; ++i) {
        if (i + 1 == g.index) continue;
        const int other = target_of(threats.entry[i].target);
        if (threats.entry[i].attacker != g.a || !is_board_square(other)) continue;
        // The direction from A must equal the one to T. A second empty target on another line
        // leaves the note unset, since a guard on T's line would not affect it.
        if (piece_at(other) != empty_code || step_between(g.a, other) != dir) continue;
        if (dir == 1 || dir == -1) g.file_note = true;
        if (dir == 10 || dir == -10) g.rank_note = true;
        return;
    }
}

// Under a line note the rook will promote past T whatever is placed on T: only pieces that
// hold the line where they stand are worth adding.
bool line_note_refuses(const guard_state& g, int x, int v, int k) {
    if (!g.file_note && !g.rank_note) return false;
    const bool drop = is_hand_slot(x);
    const bool board_promotion = !drop && promotes(v);
    const int r = target_of(v);
    // Bishop and rook drops, and their moves without promotion, are refused under either note. The
    // remaining refusals apply to the file note only.
    if ((k == kind_bishop || k == kind_rook) && !board_promotion) return true;
    if (!g.file_note) return false;
    if (k == kind_knight && !board_promotion) return true;
    if (drop && k == kind_silver && game_stage >= 2 && file_distance(r, g.own_king) > 4)
        return true;
    // An unguarded pawn or lance is refused on the side's last rank, and on the rank before it
    // when the square behind is empty and unguarded too, as nothing would then stop the rook
    // there.
    if (count(r, g.side) == 0 && (k == kind_pawn || k == kind_lance)) {
        if (side_rank(g.side, r) == 9) return true;
        const int behind = r + back_step(g.side);
        if (side_rank(g.side, r) == 8 && piece_at(behind) == empty_code &&
            count(behind, g.side) == 0)
            return true;
    }
    return false;
}

// Candidates from the attack-square generator's list; true when the list loop stopped the
// generator (nothing else is added then either; the line steps still run).
void attack_square_candidates(guard_state& g) {
    if (gen_attack_moves(g.t, g.side, 0) == 0) return;
    rescale(g);
    // The loop walks this snapshot and not the shared attack_move_list, so it must be taken after
    // rescale has rescored and sorted the entries.
    const attack_move_snapshot list;

    const int vt = value(piece_at(g.t));
    const int first_defender = attacker(g.t, g.side, 0);
    const int si = side_index(g.side);
    const int ei = side_index(g.enemy);
    for (int i = 0; i < list.count; ++i) {
        const int x = list.entry[i].from;
        const int v = list.entry[i].to;
        const int u = list.entry[i].score;
        const int r = target_of(v);
        const int code = mover_code(x);
        const int k = kind_of(code);
        const bool drop = is_hand_slot(x);
        int w = 0;
        bool counted_only = false;

        if (u == 0) continue;
        // For the first threat, a board move to a square contested two against two or more, with a
        // rook or dragon as the first enemy attacker, skips the score cutoff, the filters and the
        // pricing. It is added with priority 0 and still counts towards the caps.
        if (g.index == 1 && !drop && count(r, g.side) == 2 && count(r, g.enemy) >= 2) {
            const int first = kind_at(attacker(r, g.enemy, 0));
            if (first == kind_rook || first == kind_dragon) counted_only = true;
        }
        if (!counted_only) {
            // Stopping is enough because the list is sorted: later scores are no higher. From
            // search depth 5 on, only the first five entries get past this point.
            if (u <= 39 || (search_depth >= 5 && i >= 5)) break;
            if (drop) {
                // Drops thin out with the ply: at the root and at ply 1 the limit is the position
                // in the list (13 and 9), deeper it is the number of drops already accepted (5).
                if (cur_ply == 0 && i >= 13) continue;
                if (cur_ply == 1 && i >= 9) continue;
                if (cur_ply > 1 && g.drops >= 5) continue;
                if (cur_ply >= 1 && g.t_empty && count(r, g.side) == 0 && count(r, g.enemy) > 0 &&
                    attacker(r, g.enemy, 0) == g.p1)
                    continue;
            }
            // Filters.
            if (cur_ply >= 1 && g.p1k == kind_pawn && vt >= capture_value[kind_lance] && drop &&
                k == g.kt && hand_count(ei, kind_pawn) >= 2 && hand_count(si, kind_pawn) > 0)
                continue;
            if (g.expendable && drop) {
                if (game_stage == 3 && (k == kind_gold || k == kind_silver || k == kind_rook) &&
                    search_depth >= 3)
                    continue;
                if (count(r, g.side) == 0 && count(r, g.enemy) > 0 && search_depth >= 4) continue;
            }
            if (search_depth > 2 && g.t_empty && count(r, g.side) == 0 &&
                enemy_attacks_from(r, g.enemy, g.a))
                continue;
            if (k == kind_king) {
                // With T undefended the king may guard against a single attacker, but not against
                // two, since the second would cover T when the king retakes. With T defended it
                // may help unless the first defender is a lance on the file the king would enter.
                const bool ok = (g.do_ == 0 && g.ae <= 1) ||
                                (g.do_ > 0 && !(kind_at(first_defender) == kind_lance &&
                                                file_of(first_defender) == file_of(r)));
                if (!ok) continue;
            }
            // A board move to r is itself among the side's attackers of r, so it needs a count of
            // 2 to leave one guard behind; a dropped piece is not counted and needs only 1.
            if (g.kt == kind_pawn && k != kind_pawn && count(r, g.enemy) > 0 &&
                count(r, g.side) < (drop ? 1 : 2))
                continue;
            if (g.s <= 8 && game_stage == 3 && drop && k != kind_pawn &&
                distance(r, g.enemy_king) > 4) {
                // Positive when the drop lies behind the side's own king. For sente with the king
                // on rank 5, a drop on rank 8 gives 3, too far back for a gold or silver.
                const int behind =
                    g.side ? rank_of(r) - rank_of(g.own_king) : rank_of(g.own_king) - rank_of(r);
                const bool near_own = file_distance(r, g.own_king) <= 4 &&
                                      (!(k == kind_gold || k == kind_silver) || behind <= 2);
                if (!near_own) continue;
            }
            if (g.pawn_spear && drop && (k == kind_gold || k == kind_silver || k == kind_knight))
                continue;
            if (g.p1k == kind_pawn && g.t_empty && g.do_ == 0 && drop && k == kind_knight &&
                hand_count(ei, kind_pawn) > 0)
                continue;
            if (line_note_refuses(g, x, v, k)) continue;
            // One more defender still leaves an undefended T outnumbered, so a piece worth more
            // than the first attacker is not spent on it. The exception is exactly two attackers
            // with a major of the side behind T bearing on A.
            if (cur_ply >= 1 && g.do_ == 0 && g.ae >= 2 &&
                value(piece_at(g.p1)) < capture_value[k] && !(g.ae == 2 && xray_through_target(g)))
                continue;

            // Priority.
            int t = 4 * threat_value(x, v);
            // Risk is put on the scale of s, four times the value, with 8 forgiven. A threat value
            // of 3 gives 12 - 8 = 4 and is refused when s is below 4; a value of 1 gives -4, which
            // raises the priority slightly.
            if (t > 0) {
                t -= 8;
                if (t > g.s) continue;
            }
            // With u = 60, t = 4 and s = 20 this is 240 - 200 - 4 + 20 = 56. A score of 50 is the
            // break-even point before risk and s are counted.
            w = 4 * u - 200 - t + g.s;
            if (g.do_ == 0 && g.ae >= 2 && g.t_empty && g.p1k < k) w /= 2;
            if (w < 0) {
                // Below the root a negative candidate is dropped; at the root it stays in the list
                // with priority 0.
                if (cur_ply > 0) continue;
                w = 0;
            }
            if (drop && k == kind_rook && in_own_camp(g.side, r)) {
                if (g.own_camp_rook_drops >= 5) continue;
            }
            if (drop && capture_value[k] >= capture_value[kind_silver] &&
                vt < capture_value[kind_silver])
                w -= 1;
            if (g.expendable && drop && (k == kind_gold || k == kind_silver || k == kind_rook))
                w -= game_stage == 3 ? 20 : 10;
            if (g.ae > g.do_ + 1) w -= capture_value[k] / 4;
            if (w < 0) w = 0;
        }

        // Counters and caps.
        if (drop && game_stage == 3 && file_distance(r, g.own_king) > 4 &&
            distance(r, g.enemy_king) >= 5) {
            if (k == kind_gold && g.far_golds >= 2) continue;
            if (k == kind_silver && g.far_silvers >= 2) continue;
        }
        if (drop && cur_ply >= 1 && g.do_ == 0 && vt > value(piece_at(g.p1)) &&
            (k == kind_gold || k == kind_silver || k == kind_bishop || k == kind_rook) &&
            g.drops_of[k] >= 2)
            continue;
        add(x, v, w);
        ++g.moves;
        if (drop) {
            ++g.drops;
            ++g.drops_of[k];
            if (k == kind_rook && in_own_camp(g.side, r)) ++g.own_camp_rook_drops;
            if (game_stage == 3 && file_distance(r, g.own_king) > 4 &&
                distance(r, g.enemy_king) >= 5) {
                if (k == kind_gold) ++g.far_golds;
                if (k == kind_silver) ++g.far_silvers;
            }
        }
        // This stop matters only below search depth 2, where the general limit on the next line is
        // 8; from depth 2 on that limit is 5 in any case.
        if (g.moves >= 5 && ((g.do_ == 0 && g.ae >= 2) || g.index >= 3 ||
                             (game_stage >= 2 && g.p1k == kind_pawn && g.t_empty && g.ae == 1 &&
                              g.do_ == 0 && file_distance(g.t, g.own_king) > 4)))
            break;
        if (g.moves >= (search_depth < 2 ? 8 : 5)) break;
    }
}

// Moves of the side's sliders of the kind (bishop-like on a diagonal, rook-like on a file or
// rank) that attack q, other than `skip` and not coming from `ahead` (the walk's direction).
void move_sliders_onto(const guard_state& g, int q, bool diagonal, int skip, int ahead,
                       int priority) {
    const int n = count(q, g.side);
    for (int i = 0; i < n; ++i) {
        const int c = attacker(q, g.side, i);
        // The same attacker can fill neighbouring entries of the list, and without this test its
        // move would be added twice.
        if (i > 0 && c == attacker(q, g.side, i - 1)) continue;
        if (c == skip) continue;
        // Promotion is stripped, so a horse counts as a bishop and a dragon as a rook.
        const int k = unpromoted_kind(piece_at(c));
        if (k != (diagonal ? kind_bishop : kind_rook)) continue;
        // A slider already standing further along the walk backs the defender from where it is, so
        // bringing it closer gains nothing.
        if (ahead && step_between(q, c) == ahead) continue;
        const int to = promotion_status_at(c, q) != promo_never ? q | promote_flag : q;
        add(c, to, priority);
    }
}

// Bishops, rooks and lances placed behind each defender of T on its line.
void behind_defenders(const guard_state& g) {
    // s can be negative by now, because gen_target_guard lowers it when the attacker is cheaper
    // than T.
    const int priority = std::max(g.s, 0);
    const int n = count(g.t, g.side);
    int defenders[attack_list_capacity];
    int count_defenders = 0;
    for (int i = 0; i < n; ++i) {
        const int c = attacker(g.t, g.side, i);
        if (i > 0 && c == attacker(g.t, g.side, i - 1)) continue;
        if (i > 1 && c == attacker(g.t, g.side, i - 2)) continue;
        defenders[count_defenders++] = c;
    }
    for (int i = 0; i < count_defenders; ++i) {
        const int c = defenders[i];
        const int ck = kind_at(c);
        if (ck == kind_knight || ck == kind_king) continue;
        const int step = step_between(g.t, c);
        if (!is_line_step(step)) continue;
        const bool diagonal = is_diagonal_step(step);
        // The walk leads away from T, starting behind the defender. Empty squares take drops and
        // slider moves, an enemy piece can only be captured and ends the walk, and an own piece
        // ends it at once. A square guarded by an enemy pawn is passed over without ending the
        // walk.
        for (int q = c + step; is_board_square(q); q += step) {
            const bool empty = piece_at(q) == empty_code;
            if (!empty && owner_of(piece_at(q)) == g.side) break;
            const bool pawn_guarded =
                count(q, g.enemy) > 0 && kind_at(attacker(q, g.enemy, 0)) == kind_pawn;
            if (!pawn_guarded) {
                if (empty) {
                    if (const int slot = hand_slot_of(g.side, diagonal ? kind_bishop : kind_rook))
                        add(slot, q, priority);
                    // A lance attacks only forwards, so it can back the defender only when the
                    // line runs towards the side's own back rank.
                    if (!diagonal && step == back_step(g.side))
                        if (const int slot = hand_slot_of(g.side, kind_lance))
                            add(slot, q, priority);
                }
                move_sliders_onto(g, q, diagonal, c, step, priority);
            }
            if (!empty) break;
        }
    }
}

// Lances, bishops and rooks placed behind the attacker on its line to T.
void behind_attacker(const guard_state& g) {
    // One more attacker on the line helps only when a single enemy piece attacks T or the enemy
    // leads by exactly one. A knight has no line to stand behind.
    if (!(g.ae == 1 || g.ae == g.do_ + 1) || g.p1k == kind_knight || !g.p1) return;
    const int dir = step_between(g.p1, g.t);
    if (!is_line_step(dir)) return;
    const int start = g.p1 - dir;
    if (!is_board_square(start) || piece_at(start) != empty_code) return;
    // The new piece would strike along dir, from behind the attacker towards T, so a lance fits
    // only if that is the side's forward direction.
    const bool lance_line = dir == forward_step(g.side);
    const bool diagonal = is_diagonal_step(dir);
    const int priority = std::max(g.s, 0);
    int big_drops = 0;
    for (int q = start; is_board_square(q) && piece_at(q) == empty_code; q -= dir) {
        const int opp = count(q, g.enemy);
        const int own = count(q, g.side);
        // Outnumbered squares are skipped, but the walk goes on, since a square further back may
        // be better held.
        if (opp > own) continue;
        const bool weak_enemy =
            opp == 0 || value(piece_at(attacker(q, g.enemy, 0))) >= capture_value[kind_bishop];
        if (lance_line)
            if (const int slot = hand_slot_of(g.side, kind_lance)) add(slot, q, priority);
        if (weak_enemy && big_drops < 4)
            if (const int slot = hand_slot_of(g.side, diagonal ? kind_bishop : kind_rook)) {
                add(slot, q, priority);
                ++big_drops;
            }
        // The moving piece is one of the counted attackers, so a strict majority is needed: with 2
        // against 1, one guard remains after the move.
        if (own > opp) {
            for (int i = 0; i < own; ++i) {
                const int c = attacker(q, g.side, i);
                if (i > 0 && c == attacker(q, g.side, i - 1)) continue;
                const int code = piece_at(c);
                const int k = kind_of(code);
                const bool fits = (lance_line && k == kind_lance) ||
                                  (diagonal && k == kind_bishop && weak_enemy) ||
                                  (!diagonal && k == kind_rook && weak_enemy);
                if (fits) add(c, q, priority);
            }
        }
    }
}

}  // namespace

// Returns how much the shared movlist grew. Stale threats, a king on T and hopeless guards leave
// early; then s is adjusted, the notes are set, and the three candidate steps run in order. Each
// early exit after a possible add returns the difference from the count taken at the start.
int gen_target_guard(int a, int t, int s, int side, int index) {
    if (!threat_is_current(a, t, side)) return 0;
    const int before = cur_movlist().count;
    guard_state g{};
    g.a = a;
    g.t = t;
    g.s = s;
    g.side = side;
    g.index = index;
    g.enemy = opponent_of(side);
    g.kt = kind_at(t);
    g.do_ = count(t, side);
    g.ae = count(t, g.enemy);
    g.p1 = attacker(t, g.enemy, 0);
    g.p1k = kind_at(g.p1);
    g.own_king = king_square(side);
    g.enemy_king = king_square(g.enemy);
    g.t_empty = piece_at(t) == empty_code;
    const int si = side_index(side);
    const int ei = side_index(g.enemy);
    const int vt = value(piece_at(t));

    if (g.kt == kind_king) return 0;
    if (g.p1k == kind_pawn) {
        const bool pawn_promotes = promotion_status_at(g.p1, t) != promo_never;
        if (game_stage < 3) {
            // A pawn that attacks a silver or better without promoting wins the exchange even if T
            // is guarded, so before stage 3 no guard is sought.
            if (vt >= capture_value[kind_silver] && !pawn_promotes) return 0;
        } else if (g.kt != kind_pawn && !pawn_promotes) {
            // Only the pawn drop behind a target two ranks in front of the enemy king.
            const int behind = t + back_step(side);
            // For sente with the enemy king on 52, T must be 54 and the pawn goes to 55. The
            // enemy_king test comes first because a missing king is reported as 0.
            if (g.enemy_king && t == g.enemy_king - 2 * forward_step(side) &&
                side_rank(side, t) == 4 && piece_at(behind) == empty_code &&
                hand_count(si, kind_pawn) > 0 && !has_pawn_in_file(behind, side))
                add(hand_slot(si, kind_pawn), behind, 5);
            return cur_movlist().count - before;
        }
    }
    if (cur_ply >= 2 && (g.p1k == kind_pawn || g.p1k == kind_tokin) && is_major_kind(g.kt))
        return 0;
    // The ordinary case is one attacker too many, which a single new guard evens out. Other counts
    // pass only for a knight attacking a silver or better up to ply 5, or for equal numbers where
    // the first defender's threat value on T is at least 1. The rest have s halved in the first
    // two plies and get at most a pawn drop deeper down.
    if (g.ae != g.do_ + 1 &&
        (cur_ply > 5 || g.p1k != kind_knight || vt < capture_value[kind_silver]) &&
        (g.do_ != g.ae || threat_value(attacker(t, side, 0), t) < 1)) {
        if (cur_ply <= 1) {
            g.s /= 2;
        } else {
            const int behind = t + back_step(side);
            if (g.p1k == kind_pawn && hand_count(si, kind_pawn) > 0 && g.do_ < g.ae + 2 &&
                piece_at(behind) == empty_code &&
                can_place_piece(make_piece(side, kind_pawn), behind, side))
                add(hand_slot(si, kind_pawn), behind, g.s);
            return cur_movlist().count - before;
        }
    }
    // An example for sente: an enemy pawn on 56, T on 57 and the king on 58, with a rook or dragon
    // behind the pawn on the same file.
    if (cur_ply >= 2 && side_rank(side, a) == 6 && piece_at(a) == make_piece(g.enemy, kind_pawn) &&
        (g.kt == kind_pawn || hand_count(ei, kind_pawn) > 0) && g.own_king == t + back_step(side) &&
        g.do_ <= 1 && (hand_count(si, kind_gold) > 0 || hand_count(si, kind_silver) > 0)) {
        const int n = count(a, g.enemy);
        for (int i = 0; i < n; ++i) {
            const int e = attacker(a, g.enemy, i);
            const int ek = kind_at(e);
            if ((ek == kind_rook || ek == kind_dragon) && file_of(e) == file_of(a))
                g.pawn_spear = true;
        }
    }
    const int p1_value = value(piece_at(g.p1));
    // Guarding T wins back only the attacker, so the difference in value stays lost and comes off
    // s. If T is worth 9 more than the first attacker, an s of 40 falls to 4.
    if (g.p1 && p1_value < vt) g.s += 4 * (p1_value - vt);
    if (is_expendable_lance_knight(t)) {
        if (cur_ply != 0 && g.do_ == 0 && g.ae > 1) return 0;
        g.s /= 2;
        g.expendable = true;
    }

    // Must run before the list step, whose filters read the notes.
    set_line_note(g);
    attack_square_candidates(g);
    if (!g.expendable) {
        behind_defenders(g);
        behind_attacker(g);
    }
    return cur_movlist().count - before;
}

}  // namespace quendo
