// Attacks on trapped enemy pieces and on pieces that threaten our own.
#include "plans/rules_traps.h"

#include <algorithm>

#include "movegen/attack_moves.h"
#include "movegen/board_patterns.h"
#include "movegen/material_tests.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

namespace {

int value_of(int code) {
    return piece_values.value[code & 0x0F];
}

bool is_major_code(int code) {
    const int k = kind_of(code);
    return k == kind_bishop || k == kind_rook || k == kind_horse || k == kind_dragon;
}

}  // namespace

int drop_cut_defence_value(int side, int q, int m) {
    refresh_cur_pointers();
    if (!is_board_square(q)) return 0;
    side = side ? sente : gote;
    const int si = side_index(side);
    const attack_table& full = attack_map.full;
    const attack_table& free = attack_map.free;
    int best = 0;
    for (int i = 0; i < full.count(q, si); ++i) {
        const int x = full.attacker(q, si, i);
        if (!is_board_square(x)) continue;
        const int code = cur_board[x];
        // A lance is cut by anything but a lance (which would carry its line on); a bishop,
        // rook, horse or dragon by any piece that does not move like it.
        const bool cuts = (kind_of(code) == kind_lance && m != kind_lance) ||
                          ((code & 7) != m && is_major_code(code));
        if (!cuts) continue;
        const int d = line_step_between(x, q);
        if (d == 0) continue;
        int b = q + d;
        while (is_board_square(b) && cur_board[b] == empty_code) b += d;
        if (!is_board_square(b) || !is_side_piece(cur_board[b], side)) continue;
        if (free.count(b, si ^ 1) == 0 || free.count(b, si ^ 1) != free.count(b, si)) continue;
        if (b == q + d && piece_can_reach(make_piece(side, m), q, b)) continue;
        const int v = value_of(cur_board[b]);
        if (v > best) best = v;
    }
    return best;
}

namespace {

constexpr int plan_cap_per_piece = 6;

const attack_table& free_map() {
    return attack_map.free;
}
int own_count(int square) {
    return attack_map.free.count(square, plan_context.side_index);
}
int enemy_count(int square) {
    return attack_map.free.count(square, plan_context.enemy_index);
}
int first_own(int square) {
    return attack_map.free.first(square, plan_context.side_index);
}
int first_enemy(int square) {
    return attack_map.free.first(square, plan_context.enemy_index);
}
bool enemy_attacker_is(int square, int x) {
    const int e = plan_context.enemy_index;
    for (int i = 0; i < free_map().count(square, e); ++i)
        if (free_map().attacker(square, e, i) == x) return true;
    return false;
}
// The code on a board square or hand slot; empty for anything else.
int code_at(int index) {
    return is_board_square(index) || is_hand_slot(index) ? cur_board[index] : empty_code;
}
// Distance to a king square; a king that is not on the board counts as infinitely far.
int king_distance(int square, int king) {
    return is_board_square(king) ? distance_table[square][king] : 99;
}
int king_file_gap(int square, int king) {
    if (!is_board_square(king)) return 99;
    const int d = file_of(square) - file_of(king);
    return d < 0 ? -d : d;
}
bool is_pawn_lance_knight(int code) {
    const int k = kind_of(code);
    return k >= kind_pawn && k <= kind_knight;
}

// Step 1 of the rule: which slots are looked at, deeper in the search only the bigger pieces.
int first_trap_slot() {
    if (game_stage <= 1 && search_depth <= 5) return 1;
    if (search_depth <= 4) return 19;
    if (game_stage <= 2 && search_depth <= 5) return 23;
    return 27;
}

// What the escape test of one enemy piece found.
struct escape_facts {
    bool skip = false;
    int escape = 0;
    int line = 0;
    int thr = 0;
    int threat_sq = 0;
    int line_sq = 0;
};

// The piece's own safe moves: does one exist, and what does the best of them give up? A piece
// whose escapes give up too little (no direct threat of 4, or 5 beyond ply 1, and no line
// threat of 5) is not worth attacking.
escape_facts escape_test(int pos) {
    escape_facts f;
    // Nothing below changes the board or the maps: one walk serves for the targets and for
    // the direct gain of each.
    piece_escapes walk;
    walk_piece_escapes(pos, walk);
    const sq_list& moves = walk.targets;
    const int ek = plan_context.enemy_king_sq;
    // A piece that none of ours attacks stands in front of none of our sliders: its line
    // gain is 0 for every escape, and most pieces looked at are such.
    const bool may_uncover =
        moves.count > 0 && free_map().count(pos, 1 - side_index(owner_of(walk.piece))) != 0;
    for (int i = 0; i < moves.count; ++i) {
        const int m = moves.square[i];
        // The piece is on the board and each target is a board square (the walk's squares).
        if (!is_safe_board_move(pos, m)) continue;
        f.escape = 1;
        // With no square of its walk that the opponent also attacks, leaving gives nothing.
        const int g = walk.contested_count != 0 ? walk.direct_gain(m) : 0;
        const int g_sq = g > 0 ? threat_square : 0;
        bool line_test = false;
        if (game_stage >= 2 && cur_ply > 1 && g <= 6 && best_gain >= 6) {
            line_test = true;
        } else if (own_count(m) == 0 && value_of(cur_board[m]) > g) {
            line_test = true;
        } else {
            f.threat_sq = g_sq;
            if (game_stage == 3 && king_file_gap(f.threat_sq, ek) > 4 &&
                is_board_square(f.threat_sq) &&
                (cur_board[f.threat_sq] == empty_code ||
                 (is_pawn_lance_knight(cur_board[f.threat_sq]) &&
                  !is_promoted(cur_board[f.threat_sq]))))
                line_test = true;
        }
        if (!line_test) {
            f.thr = g;
            if (g >= (cur_ply > 1 ? 5 : 4)) continue;
        }
        f.line = 1;
        const int l = may_uncover ? threat_gain_line(pos, m, 0) : 0;
        if (l < 5) {
            f.skip = true;
            return f;
        }
        f.thr = l;
        f.line_sq = threat_square;
    }
    return f;
}

// The capture list of the examined side: the side to move's, or in answer mode the
// opponent's.
bool simply_capturable(int pos, int answer_mode) {
    const capture_list_t& list = capture_list[answer_mode ? 1 : 0];
    for (int i = 0; i < list.count && i < capture_list_capacity; ++i)
        if (list.entry[i].target == pos && list.entry[i].net == list.entry[i].gross) return true;
    return false;
}

// R lies on the run of empty squares from pos toward the square.
bool on_empty_run(int pos, int toward, int r) {
    const int d = line_step_between(pos, toward);
    if (d == 0) return false;
    for (int s = pos + d; is_board_square(s) && cur_board[s] == empty_code; s += d)
        if (s == r) return true;
    return false;
}

// Every enemy attacker of the square would give up at least `least` by taking there.
bool every_taker_gives_up(int r7, int least) {
    const int e = plan_context.enemy_index;
    for (int i = 0; i < free_map().count(r7, e); ++i)
        if (threat_value(free_map().attacker(r7, e, i), r7) < least) return false;
    return true;
}

// The piece being attacked and what the rule knows of it.
struct trap_target {
    int pos = 0;
    int t = 0;           // its code
    int ek_kind = 0;     // t & 15
    int kind_group = 0;  // 8 for a king, else its unpromoted kind
    int val = 0;
    bool far = false;
    bool pawn_ok = false;
    escape_facts esc;
};

enum class cover_next { skip, test15, test16 };

// The cover of the target square by both sides decides whether the entry is worth more
// tests (test 15 first, or straight to 16) or not.
cover_next cover_at(const trap_target& p, int from, int r7, bool drop, int f7) {
    const int ec = enemy_count(r7), oc = own_count(r7);
    if (ec == 0) return cover_next::test16;
    const int e1 = first_enemy(r7);
    const int v_e1 = value_of(cur_board[e1]);
    const int v_f7 = piece_values.value[f7];
    if (e1 == p.pos && p.esc.line == 1) return cover_next::test15;
    if (drop && ec > oc) {
        if (f7 >= kind_silver && cur_board[e1] == make_piece(plan_context.enemy_colour, kind_pawn))
            return cover_next::skip;
        if (oc > 0) {
            const int o1 = cur_board[first_own(r7)];
            if ((o1 & 7) == kind_pawn || value_of(o1) + v_f7 <= v_e1) return cover_next::test16;
        }
        return every_taker_gives_up(r7, v_f7 / 2) ? cover_next::test16 : cover_next::skip;
    }
    if (drop && ec == oc) {
        if (v_e1 > v_f7) return cover_next::test15;
        return threat_value(e1, r7) > v_f7 ? cover_next::test16 : cover_next::skip;
    }
    if (drop || ec <= oc) return cover_next::test15;
    // A board move onto a square the enemy holds more often.
    if (oc > 1) {
        int q = free_map().attacker(r7, plan_context.side_index, 1);
        if (q == from) q = first_own(r7);
        if (v_e1 >= value_of(cur_board[q]) + v_f7) return cover_next::test16;
    }
    const int on_r7 = cur_board[r7];
    if (on_r7 == empty_code || kind_of(on_r7) == kind_pawn) return cover_next::skip;
    if (p.kind_group <= kind_knight && (f7 == kind_bishop || f7 == kind_rook))
        return cover_next::skip;
    return cover_next::test15;
}

// Tests 1-19 of one attacking entry; true when the entry is left out.
bool entry_refused(const trap_target& p, int from, int to, int last_pawn_drop) {
    const int side = plan_context.side_colour;
    const int r7 = target_of(to);
    const bool drop = is_drop_from(from);
    const int fk = kind_of(code_at(from));
    const int f7 = fk & 7;
    const int ec = enemy_count(r7), oc = own_count(r7);
    const int e1 = first_enemy(r7);
    const bool enemy_defends_pos = enemy_count(p.pos) > 0;
    const int kg_value = piece_values.value[p.kind_group];
    const escape_facts& e = p.esc;
    const int ek = plan_context.enemy_king_sq;

    if (drop && r7 == last_pawn_drop) return true;                           // 1
    if (fk == kind_pawn && (cur_board[r7] & 7) >= kind_silver) return true;  // 2
    if (e.escape == 0) {                                                     // 3
        if (f7 == p.ek_kind || (p.pawn_ok && f7 >= kind_silver)) return true;
    } else if (!drop && r7 == e.threat_sq && oc == 1) {
        return true;
    }
    if (piece_values.value[fk] > kg_value &&  // 4
        (enemy_defends_pos || (e.escape == 0 && enemy_attacker_is(r7, p.pos))))
        return true;
    if (!drop && oc == 1 && e.escape == 0 && enemy_attacker_is(r7, p.pos)) return true;  // 5
    if (enemy_defends_pos && search_depth > 3 && p.kind_group <= kind_knight &&          // 6
        f7 >= kind_lance)
        return true;
    if (search_depth > 4 && p.kind_group == kind_gold && f7 == kind_silver &&  // 7
        king_distance(p.pos, ek) > 2)
        return true;
    if (search_depth > 1 && p.kind_group < kind_silver && drop && f7 > p.kind_group)  // 8
        return true;
    if (game_stage == 3 && p.kind_group <= kind_knight && f7 >= kind_silver) return true;  // 9
    if (attack_map.full.count(p.pos, plan_context.enemy_index) > 0 && fk == kind_king)     // 10
        return true;
    if (p.far && drop && (f7 == kind_gold || f7 == kind_silver) &&  // 11
        king_distance(p.pos, ek) >= 5 && king_distance(p.pos, plan_context.own_king_sq) >= 5)
        return true;
    if (fk == kind_lance &&  // 12
        edge_rank_drop_ok(from, r7, plan_context.side_index, plan_context.enemy_index))
        return true;
    if (drop && e.escape == 1 && e.line == 1 && own_count(p.pos) > 0) {  // 13
        const int o1 = first_own(p.pos);
        const int ok = kind_of(cur_board[o1]);
        if (((ok == kind_rook || ok == kind_lance) && o1 == first_own(r7)) ||
            on_empty_run(p.pos, e.line_sq, r7))
            return true;
    }
    const cover_next next = cover_at(p, from, r7, drop, f7);  // 14
    if (next == cover_next::skip) return true;
    if (next == cover_next::test15 && (cur_board[r7] & 7) == kind_pawn &&  // 15
        (f7 == kind_bishop || f7 == kind_rook))
        return true;
    if (threat_value(from, to) > piece_values.value[p.ek_kind]) return true;            // 16
    if (drop && drop_cut_defence_value(side, r7, f7) > 0) return true;                  // 17
    if (ec > 0 && cur_board[e1] == make_piece(plan_context.enemy_colour, kind_pawn) &&  // 18
        threat_value(e1, r7) == 0)
        return true;
    return attack_move_refuted(p.pos, from, to) != 0;  // 19
}

// Step 9: the score of an entry that passed; -1 when a board move is left out after all.
int entry_score(const trap_target& p, int from, int to) {
    const int r7 = target_of(to);
    const bool drop = is_drop_from(from);
    const int fk_code = code_at(from);
    const int vf = value_of(fk_code);
    const int v_ek = piece_values.value[p.ek_kind];
    int score;
    if (p.esc.escape == 1) {
        if (kind_of(fk_code) == kind_horse && p.ek_kind == kind_rook)
            score = 5;
        else
            score = std::min(p.val, v_ek - (2 * vf) / 3);
    } else if (enemy_count(r7) > 0 && first_enemy(r7) == p.pos) {
        if ((fk_code & 7) < (p.t & 7))
            score = p.val - vf / 2;
        else if (!drop)
            return -1;
        else
            score = p.val - (2 * vf) / 3;
    } else {
        score = p.val - vf / 2;
    }
    return score <= 0 ? 1 : score;
}

// The step from the enemy slider guarding the target towards it, when a pawn dropped on that
// line could cut the guard; 0 when the rule has nothing to look at.
int pawn_drop_line_step(int target) {
    if (!is_board_square(target)) return 0;
    const int si = plan_context.side_index;
    if (own_count(target) == 0 || enemy_count(target) == 0 || hand_count(si, kind_pawn) == 0)
        return 0;
    const int d = first_enemy(target);
    if (!is_board_square(d) || !is_slider_code(cur_board[d])) return 0;
    if (enemy_count(target) > own_count(target) &&
        value_of(cur_board[target]) < value_of(cur_board[d]))
        return 0;
    return line_step_between(d, target);
}

// Looks at the enemy piece of one slot and proposes its attacks.
void trap_one_piece(int slot, int answer_mode) {
    const int pos = cur_piece_list[slot];
    if (!is_board_square(pos)) return;
    const int t = cur_board[pos];
    if (!is_side_piece(t, plan_context.enemy_colour)) return;
    const int ek = plan_context.enemy_king_sq;
    trap_target p;
    p.pos = pos;
    p.t = t;
    if (slot >= 35 && own_count(pos) > 0) {
        const int first = cur_board[first_own(pos)] & 7;
        if (first >= kind_pawn && first <= kind_knight) return;
    }
    const int oc_pos = own_count(pos), ec_pos = enemy_count(pos);
    if ((best_gain >= 25 || game_stage == 3) && (ec_pos == 0 || oc_pos > ec_pos) &&
        simply_capturable(pos, answer_mode))
        return;
    if (game_stage >= 2 && is_pawn_lance_knight(t) && !is_promoted(t) &&
        king_file_gap(pos, ek) > 4) {
        if (ec_pos == 0 && oc_pos > 0) return;
        if (game_stage == 3) return;
        p.far = true;
    }
    p.esc = escape_test(pos);
    if (p.esc.skip) return;

    p.kind_group = slot >= 39 ? kind_king : t & 7;
    p.ek_kind = t & 15;
    p.val = piece_values.value[p.ek_kind];
    if (game_stage == 3 && (p.ek_kind == kind_gold || p.ek_kind == kind_silver) &&
        king_distance(pos, ek) <= 2)
        p.val += 5;
    if (p.esc.escape == 1)
        p.val = std::min(p.val, p.esc.thr);
    else if (p.kind_group == kind_king)
        return;

    const int fwd = plan_context.forward_step;
    if (p.kind_group <= kind_knight) {
        const int one = pos + fwd, two = pos + 2 * fwd;
        p.pawn_ok = (is_board_square(one) && cur_board[one] == empty_code && is_board_square(two) &&
                     cur_board[two] == make_piece(plan_context.enemy_colour, kind_pawn)) ||
                    can_drop_pawn(plan_context.side_colour, one);
    }

    if (slot <= 38) plan_pawn_drop_line(pos, p.val);
    if (slot <= 18) return;
    plan_knight_drop_front(pos);
    if (p.esc.escape == 0 && slot <= 38) plan_hit_defender(pos);

    gen_attack_moves(pos, plan_context.side_colour, p.kind_group > kind_gold ? 0 : 4);
    sort_attack_moves();
    const attack_move_snapshot moves;
    int last_pawn_drop = 0;
    int added = 0;
    for (int i = 0; i < moves.count && added < plan_cap_per_piece; ++i) {
        const int from = moves.entry[i].from, to = moves.entry[i].to;
        if (entry_refused(p, from, to, last_pawn_drop)) continue;
        const int score = entry_score(p, from, to);
        if (score < 0) continue;
        const int x = p.esc.escape == 1 && p.esc.line == 0 ? p.esc.threat_sq : 0;
        plan_add(from, to, score, plan_reason::trap_piece, pos, x);
        ++added;
        // A drop's code is its hand slot's (no board square is a drop's source).
        if (is_drop_from(from) && is_hand_slot(from) && kind_of(cur_board[from]) == kind_pawn)
            last_pawn_drop = target_of(to);
    }
}

}  // namespace

void plan_trap_piece(int, int answer_mode) {
    refresh_cur_pointers();
    for (int slot = first_trap_slot(); slot <= 40; ++slot) {
        // An enemy pawn is looked at only for the pawn drop that cuts its guard's line: without
        // that line there is nothing to plan, and its escape test is the costly part.
        if (slot <= 18 && pawn_drop_line_step(cur_piece_list[slot]) == 0) continue;
        trap_one_piece(slot, answer_mode);
    }
}

void plan_pawn_drop_line(int target, int score) {
    refresh_cur_pointers();
    const int step = pawn_drop_line_step(target);
    if (step == 0) return;
    const int si = plan_context.side_index;
    const int d = first_enemy(target);
    const int side = plan_context.side_colour;
    const int pawn_slot = hand_slot(si, kind_pawn);
    for (int s = d + step; s != target && is_board_square(s); s += step) {
        if (cur_board[s] != empty_code || own_count(s) == 0) continue;
        if (!can_place_piece(make_piece(side, kind_pawn), s, side)) continue;
        plan_add(pawn_slot, s, score, plan_reason::pawn_drop_line, target, 0);
    }
}

void plan_knight_drop_front(int target) {
    refresh_cur_pointers();
    if (!is_board_square(target) || !is_piece(cur_board[target])) return;
    if (kind_of(cur_board[target]) <= kind_knight) return;
    const int si = plan_context.side_index;
    if (hand_count(si, kind_knight) == 0 || hand_count(si, kind_pawn) == 0) return;
    const int side = plan_context.side_colour;
    const bool s = side != 0;
    // Only sente leaves out targets in the enemy camp; gote has no such test.
    if (s && rank_of(target) <= 3) return;
    const int f = target + plan_context.backward_step;
    if (!is_board_square(f) || !is_side_piece(cur_board[f], plan_context.enemy_colour)) return;
    if (kind_of(cur_board[f]) <= kind_knight || has_pawn_in_file(f, side)) return;
    const int steps[2] = {s ? 12 : -12, s ? -8 : 8};
    const int score = value_of(cur_board[f]) - piece_values.value[kind_knight] +
                      (king_distance(f, plan_context.enemy_king_sq) <= 2 ? 10 : 0);
    for (const int step : steps) {
        const int k = step_from(f, step);
        if (!is_board_square(k)) continue;
        if (s ? rank_of(k) < 3 : rank_of(k) > 7) continue;
        if (cur_board[k] != empty_code || own_count(k) < enemy_count(k)) continue;
        if (enemy_count(k) > 0 && kind_of(cur_board[first_enemy(k)]) == kind_pawn) continue;
        plan_add(hand_slot(si, kind_knight), k, score, plan_reason::knight_drop_front, f, 0);
    }
}

void plan_hit_defender(int target) {
    refresh_cur_pointers();
    if (!is_board_square(target) || own_count(target) == 0) return;
    const int a = first_own(target);
    const int v_target = value_of(cur_board[target]);
    if (value_of(cur_board[a]) > v_target) return;
    if (threat_gain_line(a, target, 0) <= 0) return;
    const int sq = threat_square;
    if (!is_board_square(sq)) return;
    gen_attack_moves(sq, plan_context.side_colour, 0);
    sort_attack_moves();
    const attack_move_snapshot moves;
    int added = 0;
    for (int i = 0; i < moves.count && added < 3; ++i) {
        const attack_move_entry& m = moves.entry[i];
        if (m.score < 50) continue;
        if (threat_value(m.from, m.to) > v_target) continue;
        if (is_drop_from(m.from) &&
            drop_cut_defence_value(plan_context.side_colour, target_of(m.to),
                                   kind_of(code_at(m.from)) & 7) > 0)
            continue;
        plan_add(m.from, m.to, v_target, plan_reason::hit_defender, target, 0);
        ++added;
    }
}

int attack_move_refuted(int target, int from, int to) {
    refresh_cur_pointers();
    const int r7 = target_of(to);
    if (!is_board_square(target) || !is_board_square(r7) || !is_piece(cur_board[target])) return 0;
    if (!(is_board_square(from) || is_hand_slot(from)) || !is_piece(cur_board[from])) return 0;
    if (from == target || r7 == target) return 0;
    const int side = plan_context.side_colour;
    const int si = plan_context.side_index, ei = plan_context.enemy_index;
    // The move on the board only: the maps keep the position before it.
    struct made_move {
        int from, r7, slot;
        std::uint8_t from_code, r7_code, slot_square;
        made_move(int f, int r, bool promote) : from(f), r7(r) {
            from_code = cur_board[f];
            r7_code = cur_board[r];
            // A slot byte out of range (never written for this index) moves no list entry.
            slot =
                cur_slot_board[f] >= 1 && cur_slot_board[f] < piece_slots ? cur_slot_board[f] : 0;
            slot_square = cur_piece_list[slot];
            cur_board[r] = promote ? promote_code(from_code) : from_code;
            cur_board[f] = empty_code;
            if (slot) cur_piece_list[slot] = static_cast<std::uint8_t>(r);
        }
        ~made_move() {
            cur_board[from] = from_code;
            cur_board[r7] = r7_code;
            if (slot) cur_piece_list[slot] = slot_square;
        }
        made_move(const made_move&) = delete;
        made_move& operator=(const made_move&) = delete;
    } made(from, r7, promotes(to));

    const int moved = cur_board[r7];
    const int pk = kind_of(cur_board[target]);
    const bool pawn_drop = is_drop_from(from) && kind_of(made.from_code) == kind_pawn;
    sq_list escapes;
    piece_targets(target, escapes);
    for (int i = 0; i < escapes.count; ++i) {
        const int f = escapes.square[i];
        if (kind_of(moved) == kind_lance &&
            line_step_between(target, f) == plan_context.forward_step)
            continue;
        sq_list own_now;
        if (attackers_of(f, side, 1, own_now) == 0) {
            if (free_map().count(f, ei) == 1) {
                bool slider_follows = false;
                for (int j = 0; j < free_map().count(target, si); ++j) {
                    const int x = free_map().attacker(target, si, j);
                    if (is_slider_code(cur_board[x]) && piece_can_reach(cur_board[x], x, f))
                        slider_follows = true;
                }
                if (slider_follows) continue;
            }
            int gain = threat_gain_direct(target, f, 0);
            if (gain <= 0) {
                gain = threat_gain_line(target, f, 0);
                if (pawn_drop && pk == kind_bishop) return 0;
            }
            if (gain <= 0) return 1;
            if (free_map().count(f, si) == 0 && value_of(cur_board[f]) > gain) return 1;
            continue;
        }
        if (pk == kind_king) continue;
        const int v_pk = piece_values.value[pk];
        if (free_map().count(f, si) == 0) {
            if (value_of(cur_board[f]) > v_pk) return 1;
        } else if (value_of(cur_board[free_map().first(f, si)]) < v_pk) {
            continue;
        }
        const int first_now = cur_board[own_now.square[0]];
        if ((is_major_code(first_now) || is_king(first_now)) && free_map().count(f, ei) > 1)
            return 1;
    }
    return 0;
}

}  // namespace quendo
