// Attacking drops of the offence: for every empty square and every kind in hand, shape tests
// first throw out the drops the usual castle and edge positions refute, then an exchange
// classification decides whether an outnumbered piece is backed (supported, its taker
// overloaded, or a follow-up found by the sacrifice test), stands on a line of one of the
// side's sliders, or is only weakly useful; the survivors are scored by the move-value
// estimate against the node's thresholds.
#include "movegen/offence_drops.h"

#include <array>
#include <cstdlib>

#include "movegen/board_patterns.h"
#include "movegen/guard_measures.h"
#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/sacrifice_test.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

// Indexed by search_level: levels 0 to 2 let the sacrifice test run at depth 0 alone, levels 3 to
// 7 at depths 0 and 1. sacrifice_allowed makes that comparison.
const std::uint8_t sacrifice_depth_limit[search_level_count] = {0, 0, 0, 1, 1, 1, 1, 1};
int (*offence_drops_sacrifice)(int side, int from, int to) = test_piece_sacrifice;

namespace {

// Off the board reads as the wall, so that v +- 20 and the like never index past the board.
int code_at(int s) {
    return is_board_square(s) ? cur_board[s] : wall_code;
}
// The low four bits hold the kind, so pieces of both sides share one value entry.
int value_of(int code) {
    return capture_value[code & 0x0F];
}
// An off-board square counts as unattacked, so callers may probe in front of or behind an edge
// square. A test for "no attackers" therefore succeeds there, and code_at has to tell the wall
// from an empty square.
int free_count(int s, int index) {
    return is_board_square(s) ? attack_map.free.count(s, index) : 0;
}
// King distance; a king that is not on the board is far from everything.
int distance(int a, int b) {
    // A missing king is stored as 0, so every "far from the king" test succeeds and every "near"
    // test fails without a separate check.
    if (!is_board_square(a) || !is_board_square(b)) return 99;
    return distance_table[a][b];
}
int file_distance(int a, int b) {
    if (!is_board_square(a) || !is_board_square(b)) return 99;
    return std::abs(file_of(a) - file_of(b));
}
// A king in a corner is measured from the square diagonally out of it.
int corner_counted(int king) {
    // By king steps, 16 is 5 away from 11 but 4 from 22, so with a king on 11 the "more than 4"
    // test in common_tests_refused still keeps a drop on 16.
    switch (king) {
        case 11:
            return 22;
        case 91:
            return 82;
        case 19:
            return 28;
        case 99:
            return 88;
        default:
            return king;
    }
}
bool gold_like(int code) {
    const int k = kind_of(code);
    return k == kind_gold || k == kind_tokin || k == kind_promoted_lance ||
           k == kind_promoted_knight || k == kind_promoted_silver;
}
bool in_enemy_camp(int side, int v) {
    return side ? rank_of(v) <= 3 : rank_of(v) >= 7;
}
// The sente square of a rule in the side's form (gote: 110 - s).
int form(int side, int s) {
    // The mapping is its own inverse (13 becomes 97 and 97 becomes 13), so the same call turns a
    // real square into the sente form and a sente constant back into a real square.
    return side ? s : 110 - s;
}
// The own king as the node's king-danger state records it.
int own_king() {
    return king_danger_state.own_king;
}

// Everything a drop's tests read, fixed once per (square, kind).
struct drop_facts {
    // gen_offence_drops sets the side fields and kings once, the attack fields for each empty
    // square, and kind, slot and m for each kind. Attackers are counted before the piece is
    // dropped.
    int side, si, oi, enemy;
    int v, kind, slot;
    int own_free, enemy_free;  // A and D
    int a1, k1;                // the enemy's first free attacker of v and its kind (0 when D = 0)
    int p1, p1_kind;           // the side's first free attacker of v and its kind (0 when A = 0)
    int m;                     // value of the dropped kind
    int fwd;                   // in front of v: v + fwd
    int ek, ok;
};

int k1_value(const drop_facts& f) {
    return f.enemy_free ? capture_value[f.k1] : 0;
}
// A pawn retaking on these ranks may promote, which is why such support is accepted where other
// support against a cheap taker is not.
bool first_attacker_pawn_in_camp(const drop_facts& f) {
    return f.own_free != 0 && f.p1_kind == kind_pawn && in_enemy_camp(f.side, f.v);
}

// The line of the enemy's first attacker: the side's first attacker of a1 stands behind it on
// the line from v, so taking the dropped piece opens that line. 0 fails, 1 a lance behind the
// taker (or a rook behind a lance), 2 a bishop or rook line through the taker.
int drop_line_test(const drop_facts& f) {
    // Only the side's first attacker of a1 is examined. Both steps run away from v: with v = 55, a
    // taker on 44 and an own bishop on 33, t and d are both -11, so after the capture on 55 the
    // bishop sees along the line and can retake.
    const int a = attack_map.free.first(f.a1, f.si);
    if (!is_board_square(a)) return 0;
    const int d = step_between(f.a1, a);
    const int t = step_between(f.v, f.a1);
    const int backer = kind_of(cur_board[a]);
    const bool diagonal = d == 9 || d == -9 || d == 11 || d == -11;
    const bool orthogonal = d == 1 || d == -1 || d == 10 || d == -10;
    // A lance captures straight along its file, so a rook or dragon on that same file can follow
    // it. This counts only for kinds up to the knight.
    if (f.k1 == kind_lance)
        return f.kind <= kind_knight && (backer == kind_rook || backer == kind_dragon) &&
                       (d == 1 || d == -1)
                   ? 1
                   : 0;
    if (f.k1 == kind_silver || f.k1 == kind_gold || is_promoted(cur_board[f.a1])) {
        if ((backer == kind_bishop || backer == kind_horse) && diagonal && t == d) return 2;
        if ((backer == kind_rook || backer == kind_dragon) && orthogonal && t == d) return 2;
        // t is not compared here, since the lance's own file is what matters. It must stand behind
        // the taker as seen from its side: for sente on a higher rank, hence +1.
        return backer == kind_lance && d == (f.side ? 1 : -1) ? 1 : 0;
    }
    return 0;
}

// The range check must come first, because search_level indexes the table.
bool sacrifice_allowed() {
    return search_level >= 0 && search_level < search_level_count &&
           sacrifice_depth_limit[search_level] >= search_depth;
}

// Where the classification sends a drop.
enum class route { refuse, remaining, kind_tests, score };

// Any one of these spares an outnumbered drop the late markdown in score_and_add. backed also
// lifts the final refusal of a silver or better facing a pawn or tokin, while weak cuts the score
// to a third and can select a weak tag.
struct drop_flags {
    bool backed = false;
    bool weak = false;
    bool line = false;
};

// The kind entry tests: true refuses the drop.
bool kind_entry_refused(const drop_facts& f) {
    const int side = f.side;
    const int v = f.v;
    switch (f.kind) {
        case kind_pawn:
            // Giving mate with a dropped pawn is illegal, so no later value may rescue this drop.
            return is_pawn_drop_mate(f.slot, v) != 0;
        case kind_lance:
            // From the second rank a lance reaches one square, just as a pawn would. With a pawn
            // in hand and no own pawn on the file, the pawn can do the same job and the lance is
            // kept.
            if (rank_of(v) == (side ? 2 : 8) && hand_count(f.si, kind_pawn) > 0 &&
                !has_pawn_in_file(v, side))
                return true;
            return faces_enemy_edge_lance(side, v) != 0;
        case kind_knight: {
            // One free supporter of the square is enough to skip all the knight patterns below.
            if (f.own_free != 0) return false;
            const int q = form(side, v);
            const int ek = is_board_square(f.ek) ? form(side, f.ek) : 0;
            const auto attacks_none = [&](int a, int b, int c) {
                return free_count(form(side, a), f.si) == 0 &&
                       free_count(form(side, b), f.si) == 0 && free_count(form(side, c), f.si) == 0;
            };
            const auto enemy_lance = [&](int s) {
                const int code = code_at(form(side, s));
                return is_enemy_piece(code, side) && kind_of(code) == kind_lance;
            };
            // A sente knight on 13 or 33 strikes 21 beside a king on 22. Without another attack on
            // 11, 21 or 31 nothing can follow it up. For gote, v = 97 reads as q = 13.
            if ((q == 13 || q == 33) && ek == 22 && attacks_none(11, 21, 31)) return true;
            // With the king on file 6 or beyond, an edge knight achieves little, and a lance on
            // 12, or on 11 with 12 empty, can simply capture it on 13.
            if (q == 13 && game_stage >= 2 && ek != 0 && file_of(ek) >= 6 &&
                ((enemy_lance(11) && code_at(form(side, 12)) == empty_code) || enemy_lance(12)))
                return true;
            // The same two patterns mirrored to the other edge, where the knight strikes 81 and
            // the lance comes from 91 or 92.
            if ((q == 73 || q == 93) && ek == 82 && attacks_none(91, 81, 71)) return true;
            if (q == 93 && game_stage >= 2 && ek != 0 && file_of(ek) <= 4 &&
                ((enemy_lance(91) && code_at(form(side, 92)) == empty_code) || enemy_lance(92)))
                return true;
            return false;
        }
        case kind_silver:
        case kind_gold: {
            const int q = form(side, v);
            // From stage 2 on, a silver or gold in the far corner is refused unless it lies within
            // 3 of either king.
            if (game_stage < 2 || (q != 11 && q != 91)) return false;
            if (distance(v, f.ek) <= 3 || distance(v, f.ok) <= 3) return false;
            if (f.kind == kind_gold) return true;
            // A silver on 11 attacks 22 diagonally backwards, which a gold there cannot do. So
            // only the silver is kept, and only when an enemy rook stands on that square with
            // fewer than 4 moves.
            const int rook_square = form(side, q == 11 ? 22 : 82);
            const int code = code_at(rook_square);
            if (is_enemy_piece(code, side) && kind_of(code) == kind_rook &&
                list_move_targets(rook_square, f.enemy) < 4)
                return false;
            return true;
        }
        case kind_rook:
            return faces_enemy_edge_lance(side, v) != 0;
        case kind_bishop:
            return corner_pawn_drop_threat(side, v) != 0 ||
                   bishop_drop_on_own_second_rank(side, v) != 0;
        default:
            return false;
    }
}

// The tests every kind passes through: true refuses the drop.
bool common_tests_refused(const drop_facts& f) {
    const int side = f.side, v = f.v, k = f.kind;
    if (silver_gold_drop_behind_lance(side, v, k)) return true;
    if (k != kind_pawn && corner_king_silver_attack_square(side, v, make_piece(side, k)))
        return true;
    if (k == kind_rook && rook_drop_trapped(side, v)) return true;
    // An unsupported piece on the edge directly in front of an enemy pawn can be taken by it: a
    // sente drop on 15 faces the pawn on 14. Within 2 of the enemy king the drop is still
    // considered.
    if (k != kind_pawn && f.own_free == 0 && distance(v, f.ek) > 2) {
        const int q = form(side, v);
        if ((q == 14 || q == 15 || q == 94 || q == 95) &&
            is_enemy_piece(code_at(v + f.fwd), side) && kind_of(code_at(v + f.fwd)) == kind_pawn)
            return true;
    }
    if (castle_drop_refuted(side, k, v)) return true;
    if (drop_between_pawn_and_rook(side, f.slot, v)) return true;
    // From the full-width depth on, pruning is stricter. Late silvers and golds must be within 4
    // of a king, a corner king being measured from its inner square.
    if (search_depth >= full_width_depth[search_level]) {
        if (k == kind_bishop && back_rank_entry_square(side, v)) return true;
        if (game_stage > 2 && (k == kind_silver || k == kind_gold) &&
            distance(v, corner_counted(f.ek)) > 4 && distance(v, corner_counted(f.ok)) > 4)
            return true;
    }
    // A pawn dropped against a piece already threatens it. With an empty square ahead, it must
    // instead have a zone attack level of at least 2 there.
    if (k == kind_pawn) {
        const int front = v + f.fwd;
        if (code_at(front) == empty_code && zone_attack_level(side, front) < 2) return true;
    }
    return false;
}

// The exchange classification of a drop the enemy attacks more often than the side.
route classify_outnumbered(const drop_facts& f, drop_flags& flags) {
    // Requires own_free < enemy_free, so a1 and k1 are valid while p1 may be 0. The order of the
    // tests matters, because the first match decides both route and flags. Leaving without a flag
    // means score_and_add may mark the drop down.
    const int side = f.side, v = f.v, k = f.kind, m = f.m;
    const int a = f.own_free, d_count = f.enemy_free;
    const int d = search_depth, F = full_width_depth[search_level];
    const int stage = game_stage;
    // The full count includes supporters that the free count leaves out, such as a piece pinned by
    // the taker.
    const int own_full = attack_map.full.count(v, f.si);
    const int k1v = k1_value(f);
    const bool allowed = sacrifice_allowed();

    // Supported once against one attacker, or the taker is worth more than the exchange.
    if (d_count == 1 && own_full == 1) return flags.backed = true, route::kind_tests;
    // Losing both the dropped piece and the first supporter is still covered by the captured
    // taker: with a supporter worth 5 and a drop worth 12, a taker worth 17 or more suffices.
    // Checking a first keeps p1 from being read when it is 0.
    if (a != 0 && k1v >= value_of(cur_board[f.p1]) + m)
        return flags.backed = true, route::kind_tests;

    // Pawns are settled in this block. They are either refused or passed to classify_remaining, so
    // everything below deals with lances and better.
    if (k == kind_pawn) {
        if (d > 3 && a == 0) return route::refuse;
        if (d_count > 2) {
            // Index 2 exists only because more than two attackers were counted.
            const int third = kind_of(cur_board[attack_map.free.attacker(v, f.oi, 2)]);
            if (third == kind_pawn || third == kind_tokin) return route::refuse;
        }
        if (d >= F) {
            if (f.k1 == kind_pawn && is_board_square(f.ok)) {
                // Names the squares two ranks ahead of the own king on its file and both
                // neighbours. For a sente king on 78 these are 66, 76 and 86, where a pawn that an
                // enemy pawn can take is refused.
                const int ahead = f.ok + 2 * f.fwd;
                if (v == ahead - 10 || v == ahead || v == ahead + 10) return route::refuse;
            }
            // Without a tokin as first supporter, pawns stop beyond the full-width depth. Exactly
            // at that depth a late-stage pawn must face a rook or dragon, or be supported and face
            // the king or a piece whose low three bits are at least 4.
            if (!(a != 0 && f.p1_kind == kind_tokin)) {
                if (d != F) return route::refuse;
                const int front = code_at(v + f.fwd);
                const int fk = kind_of(front);
                if (stage > 2 && fk != kind_rook && fk != kind_dragon &&
                    (a == 0 || !(fk == kind_king || (front & 0x07) >= 4)))
                    return route::refuse;
            }
        }
        return route::remaining;
    }

    // With the side just one attacker short, a slider behind the taker can make up the difference.
    // Result 2 sets the line flag; result 1 sets none, so the drop can still be marked down later.
    if (d_count == a + 1 && free_count(f.a1, f.si) != 0) {
        const int line = drop_line_test(f);
        if (line == 2) flags.line = true;
        if (line != 0) return route::kind_tests;
    }

    const int a2 = attack_map.free.attacker(v, f.oi, 1);
    // A sole taker, or a pair whose second member is the king or the same square again, is
    // measured by what its capture gives up. For m = 20, a threat value of 6 is enough at depth 0,
    // while deeper nodes need 16.
    if (d_count == 1 || (d_count == 2 && a != 0 && (a2 == f.a1 || a2 == f.ek))) {
        const int t = threat_value(f.a1, v);
        if (t + 5 > (d == 0 ? m / 2 : m)) return flags.backed = true, route::kind_tests;
        if (d_count == 2 && a == 1 && threat_value(a2, v) + 5 >= m)
            return flags.backed = true, route::kind_tests;
    }

    if (d_count == a + 1) {
        // One overloaded attacker is enough to back the drop. If the first is a pawn that gives up
        // nothing by taking, the search stops, since that pawn captures for free whatever the
        // others guard.
        for (int i = 0; i < d_count; ++i) {
            const int attacker = attack_map.free.attacker(v, f.oi, i);
            const int t = threat_value(attacker, v);
            if (i == 0 && kind_of(cur_board[attacker]) == kind_pawn && t == 0) break;
            if (t + 5 >= m) return flags.backed = true, route::kind_tests;
        }
    }

    // The side has supporters here, but none of them is free to move.
    if (a == 0 && d_count == 1 && own_full != 0) {
        // The taker pins one of the side's pieces on another line: taking unpins it.
        const int line = std::abs(step_between(f.a1, v));
        // A capture along the pinning line would leave the pin in place, so only a pin on a
        // different line counts.
        const pin_list_t& pins = pin_list[f.si];
        for (int i = 0; i < pins.count; ++i)
            if (pins.entry[i].pinner == f.a1 && pins.entry[i].step != line)
                return flags.backed = true, route::kind_tests;
    }
    if (d_count == 2 && threat_value(f.a1, v) + 5 >= m && threat_value(a2, v) + 5 >= m)
        return route::kind_tests;

    // Losing a piece to a pawn or tokin is refused beyond depth 1. Nearer the root, a silver or
    // better must pass the sacrifice test where it may be asked; cheaper kinds go on to the later
    // tests.
    if (f.k1 == kind_pawn || f.k1 == kind_tokin) {
        if (d > 1) return route::refuse;
        if (k >= kind_silver && allowed) {
            if (offence_drops_sacrifice(side, f.slot, v) == 0) return route::refuse;
            return flags.backed = true, route::kind_tests;
        }
    }

    if (d <= 1 && a != 0 && f.p1_kind == kind_pawn && k <= kind_gold && in_enemy_camp(side, v))
        return route::kind_tests;

    // General tests.
    const int a1_code = cur_board[f.a1];
    // The side already attacks the taker and nothing of the enemy guards it, so it can be captured
    // directly without spending a silver or better.
    if (k >= kind_silver && a == 0 && kind_of(a1_code) >= 4 && free_count(f.a1, f.si) != 0 &&
        free_count(f.a1, f.oi) == 0)
        return route::refuse;
    // Unlike the pawn and tokin case, a negative answer here does not refuse the drop; the general
    // rules below still decide.
    if (allowed && offence_drops_sacrifice(side, f.slot, v) != 0)
        return flags.backed = true, route::kind_tests;
    const bool far_from_kings = distance(v, f.ek) > 4 && distance(v, f.ok) > 4;
    if (search_level < 3 || stage < 2 || a == 0 ||
        (stage > 2 && k >= kind_silver && far_from_kings)) {
        if (stage == 3 && a == 0) {
            if (k == kind_lance && f.k1 == kind_lance && file_distance(v, f.ek) > 4)
                return route::refuse;
            if (k >= kind_lance && far_from_kings && (a1_code & 0x07) < 6) return route::refuse;
        }
        const bool holds_major =
            hand_count(f.si, kind_bishop) > 0 || hand_count(f.si, kind_rook) > 0;
        // The root keeps every drop that gets this far, and within the full-width depth so do
        // lances and knights. All of them are flagged weak, so they carry a third of their value.
        // Dearer kinds are refused away from the root.
        if (cur_ply == 0 || (k <= f.k1 && k <= kind_knight && d_count <= 2) ||
            (holds_major && d <= 1 && d_count == 1 && k <= f.k1 && search_level >= 2 &&
             k <= kind_knight) ||
            (d < F && k <= kind_knight)) {
            flags.weak = true;
            return route::kind_tests;
        }
        return route::refuse;
    }
    return route::kind_tests;
}

// A drop attacked as often as it is defended.
route classify_even(const drop_facts& f, drop_flags& flags) {
    // Counts are equal and at least 1, so a1 and p1 are both valid. Equal numbers do not help when
    // a pawn wins a dearer piece, so the pawn must be overloaded or the sacrifice test must agree.
    // Otherwise only a lance or knight at depth 0 or 1 survives, as weak.
    if (f.k1 == kind_pawn && f.kind != kind_pawn) {
        if (threat_value(f.a1, f.v) > f.m) return route::kind_tests;
        if (sacrifice_allowed() && offence_drops_sacrifice(f.side, f.slot, f.v) != 0) {
            flags.backed = true;
            return route::kind_tests;
        }
        if (search_depth > 1 || f.kind > kind_knight) return route::refuse;
        flags.weak = true;
        return route::kind_tests;
    }
    if (f.p1_kind == kind_pawn && in_enemy_camp(f.side, f.v)) return route::kind_tests;
    return route::remaining;
}

// The remaining cases: drops the enemy does not outnumber, and those sent on by the
// classification.
route classify_remaining(const drop_facts& f, drop_flags& flags) {
    const int side = f.side, v = f.v, k = f.kind;
    if (f.enemy_free == 0) return route::kind_tests;
    // A king may not capture a supported piece.
    if (f.enemy_free == 1 && f.own_free != 0 && f.k1 == kind_king) return route::kind_tests;
    const int a1_low = cur_board[f.a1] & 0x07;
    const bool cheap_taker_far =
        a1_low < 3 && file_distance(f.a1, f.ek) > 4 && k > kind_pawn && game_stage >= 2;
    const bool far_from_kings = distance(v, f.ek) > 3 && distance(v, f.ok) > 3;
    const bool major = k == kind_bishop || k == kind_rook;
    if (sacrifice_allowed()) {
        // A cheap taker far from its king loses little by capturing, so here a failed sacrifice
        // test does refuse the drop. In the other cases below, failure only matters for a bishop
        // or rook.
        if (cheap_taker_far) {
            if (offence_drops_sacrifice(side, f.slot, v) == 0) return route::refuse;
            flags.backed = true;
            return route::kind_tests;
        }
        if (offence_drops_sacrifice(side, f.slot, v) != 0) {
            flags.backed = true;
        } else if (major && a1_low < 4 && far_from_kings) {
            if (k == kind_rook || !in_enemy_camp(side, v)) return route::refuse;
            flags.weak = true;
            // kind_tests_refused rejects nothing but pawns and lances, so going straight to
            // scoring loses no check for a bishop.
            return route::score;
        }
        return route::kind_tests;
    }
    if (cheap_taker_far) return route::refuse;
    if (f.m <= k1_value(f)) return route::kind_tests;
    // Only pawns can arrive here outnumbered, since classify_outnumbered sends no other kind on.
    if (f.own_free < f.enemy_free) return route::refuse;
    if (major && a1_low < 4) {
        if (far_from_kings) return route::refuse;
        flags.weak = true;
    }
    if (k >= kind_silver && f.k1 == kind_pawn && !in_enemy_camp(side, v)) flags.weak = true;
    if (k == kind_gold && f.k1 == kind_silver) return route::score;
    const int ek = f.ek;
    if (!is_board_square(ek) || rank_of(v) != (side ? 3 : 7)) return route::refuse;
    const int s = side ? 1 : -1;
    // The offsets are written for sente and negated for gote. A sente king target on 22 admits 13,
    // 23, 33 and 43; a king on 21 admits only 23, because the drop must also lie on the third rank
    // from the enemy's edge.
    for (int offset : {1, 2, 11, 21, -9, -19})
        if (v == ek + s * offset) return route::kind_tests;
    return route::refuse;
}

// The kind tests before scoring: true refuses the drop.
bool kind_tests_refused(const drop_facts& f) {
    const int v = f.v;
    const int front = v + f.fwd;
    // With a gain of at least a gold already available, a pawn that touches nothing ahead is not
    // worth adding.
    if (f.kind == kind_pawn)
        return own_best_gain >= capture_value[kind_gold] && code_at(front) == empty_code;
    if (f.kind != kind_lance) return false;
    const int behind = v - f.fwd;
    // A lance one square further back covers v as well: for sente, 56 instead of 55. If that
    // square is empty and unattacked, the nearer drop is refused, unless an own rook or dragon
    // from another file attacks it and would be blocked by the lance.
    if (code_at(behind) == empty_code && free_count(behind, f.oi) == 0) {
        bool rook_behind = false;
        for (int i = 0; i < free_count(behind, f.si); ++i) {
            const int p = attack_map.free.attacker(behind, f.si, i);
            const int pk = kind_of(cur_board[p]);
            if ((pk == kind_rook || pk == kind_dragon) && file_of(p) != file_of(v))
                rook_behind = true;
        }
        if (!rook_behind) return true;
    }
    // The enemy can answer by dropping a pawn in front, having one in hand, no pawn on the file
    // and more attackers there. The lance is then kept only if the list already holds the same
    // lance dropped on that front square.
    if (search_depth >= 2 && code_at(front) == empty_code &&
        free_count(front, f.oi) > free_count(front, f.si) && hand_count(f.oi, kind_pawn) > 0 &&
        !has_pawn_in_file(v, f.enemy)) {
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].from == f.slot && list.entry[i].to == front) return false;
        return true;
    }
    return false;
}

// Scores and adds one drop that passed its tests.
void score_and_add(const drop_facts& f, const drop_flags& flags_in) {
    drop_flags flags = flags_in;
    const int side = f.side, v = f.v, k = f.kind;
    const int d = search_depth, stage = game_stage, sw = best_gain;
    // The estimate also leaves the check flag and best target in globals, so both are copied
    // before anything else is called.
    int value = estimate_move_value(f.slot, v, side);
    const int hits_king = move_value_gives_check;
    const int best_target = move_value_best_target;
    // Zero and negative values become 1 as well, so a weak drop always gets past the "value < 1"
    // exit below; 20 becomes 6.
    if (flags.weak) value = value < 4 ? 1 : value / 3;
    // An unsupported pawn the enemy can take is capped at 40, but is not discarded for having no
    // value of its own.
    if (k == kind_pawn && f.own_free == 0 && f.enemy_free != 0) {
        if (value > 40) value = 40;
    } else if (value < 1) {
        return;
    }
    if (exchange_rich && (opp_best_gain < 25 || own_best_gain < 25) && value < sw / 2 - 1) return;
    // With a swing of 20, a value of 18 is dropped at depth 3, which needs 19, but kept at depth
    // 2, which needs 10, provided search_level is at least 2. From 25 upwards neither test
    // applies.
    if ((d > 2 || search_level < 2) && value < 25 && value < sw - 1) return;
    if (d == 2 && value < 25 && value < sw / 2) return;
    if (value < 3) {
        if (stage > 1 && (d > 1 || sw > 2)) return;
        if (recapture_square != 0) return;
        if (f.enemy_free != 0 && f.k1 == kind_pawn && k >= kind_silver &&
            !first_attacker_pawn_in_camp(f))
            return;
    }
    // This markdown comes after the swing thresholds, so those judged the unreduced value. A
    // supporting pawn exempts a piece from it.
    if (f.own_free < f.enemy_free && !flags.backed && !flags.weak && !flags.line) {
        if (k == kind_pawn) {
            const bool own_camp = side ? rank_of(v) >= 7 : rank_of(v) <= 3;
            if (f.own_free == 0 && stage == 3 && own_camp) {
                if (d > 1) return;
                value = 1;
            }
        } else if (f.own_free == 0 || f.p1_kind != kind_pawn) {
            flags.weak = true;
            value = d < 2 ? value / 4 : 1;
        }
    }
    // At the root only half is deducted and nothing is refused: value 12 with xray 20 leaves 2.
    // Deeper, the value must cover the whole amount, so the same drop is rejected.
    const int xray = xray_value(side, v, k);
    if (cur_ply < 1) {
        value -= xray / 2;
    } else {
        if (value < xray) return;
        value -= xray;
    }
    // Applies even to drops flagged weak or line: only backing or a pawn supporter in the enemy
    // camp justifies offering a silver or better to a pawn or tokin.
    if (!flags.backed && k >= kind_silver && f.enemy_free != 0 &&
        (f.k1 == kind_pawn || f.k1 == kind_tokin) && !first_attacker_pawn_in_camp(f))
        return;
    // From here w is only the ordering score; the thresholds above are done. A value of 30 shrinks
    // to 20 when the swing is already high for an early stage.
    int w = value;
    if (stage <= 1 && sw >= 16) w = 2 * value / 3;
    if (stage == 2 && sw >= 21) w = 2 * value / 3;
    if (stage == 3 && k == kind_silver && f.enemy_free == 1 && is_board_square(f.ek) &&
        (v == f.ek + 10 || v == f.ek - 10))
        w += 20;
    if (offence_context.offence_node_phase > 1 && (k == kind_silver || k == kind_gold) &&
        f.enemy_free == 0 && distance(v, f.ek) == 2)
        w += 10;
    if (w < 0) w = 0;
    // Computed after the markdown, which may have just set weak. Lances and knights keep the
    // ordinary tags, and a weak check gets the weak tag only when it is also outnumbered.
    const bool plain_weak = flags.weak && k >= kind_silver && !flags.backed && !flags.line;
    if (hits_king) {
        const int tag = plain_weak && f.own_free < f.enemy_free ? tag_weak_check : tag_check;
        movlist_add_tagged(f.slot, v, w, tag);
    } else if (plain_weak) {
        movlist_add_tagged(f.slot, v, w, tag_weak);
    } else {
        movlist_add_tagged2(f.slot, v, w, tag_target_drop, best_target);
    }
}

// Refusal patterns run before the exchange tests, so a sound exchange cannot rescue a drop they
// reject. A square nobody attacks goes straight to classify_remaining, because the even case needs
// at least one attacker on each side.
void offer_drop(drop_facts& f) {
    if (kind_entry_refused(f) || common_tests_refused(f)) return;
    drop_flags flags;
    route r = route::remaining;
    if (f.own_free < f.enemy_free)
        r = classify_outnumbered(f, flags);
    else if (f.own_free == f.enemy_free && f.own_free >= 1)
        r = classify_even(f, flags);
    if (r == route::remaining) r = classify_remaining(f, flags);
    if (r == route::refuse) return;
    if (r == route::kind_tests && kind_tests_refused(f)) return;
    score_and_add(f, flags);
}

}  // namespace

int silver_gold_drop_behind_lance(int side, int square, int kind) {
    refresh_cur_pointers();
    if ((kind != kind_silver && kind != kind_gold) || !is_board_square(square)) return 0;
    const int front = square + (side ? -1 : 1);
    const int code = code_at(front);
    if (!is_enemy_piece(code, side) || kind_of(code) != kind_lance) return 0;
    const int own = side_index(side);
    return free_count(front, own) != 0 && free_count(front, own ^ 1) == 0;
}

int rook_drop_trapped(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int own = side_index(side), enemy = own ^ 1;
    if (hand_count(enemy, kind_gold) == 0 && hand_count(enemy, kind_silver) == 0) return 0;
    // If the enemy already attacks the rook's own square, it can just take the rook, and this
    // trapping pattern does not apply.
    if (free_count(square, enemy) != 0) return 0;
    const int front = square + (side ? -1 : 1);
    if (code_at(front) != empty_code || free_count(front, enemy) == 0 ||
        free_count(front, own) != 0)
        return 0;
    const int behind = square - (side ? -1 : 1);
    if (side) {
        // Sente: own pieces or the wall shut the rook in.
        const auto shut = [](int c) {
            return c == wall_code || (is_piece(c) && is_sente_piece(c));
        };
        if (!shut(code_at(behind))) return 0;
        for (int step : {10, -10}) {
            // One free step sideways does not count as an escape. For a rook on 28, the left side
            // is shut by an own piece on 38, or by an empty 38 with an own piece on 48.
            const int near = code_at(square + step);
            if (!(shut(near) || (near == empty_code && shut(code_at(square + 2 * step))))) return 0;
        }
        return 1;
    }
    // Gote's form as the rule is kept: behind any piece but the wall; beside, a gote piece
    // or the wall, or an empty square with any piece but the wall one further.
    const auto piece = [](int c) { return is_piece(c); };
    const auto own_or_wall = [](int c) {
        return c == wall_code || (is_piece(c) && !is_sente_piece(c));
    };
    if (!piece(code_at(behind))) return 0;
    for (int step : {10, -10}) {
        const int near = code_at(square + step);
        if (!(own_or_wall(near) || (near == empty_code && piece(code_at(square + 2 * step)))))
            return 0;
    }
    return 1;
}

int bishop_drop_on_own_second_rank(int side, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square) || rank_of(square) != (side ? 8 : 2)) return 0;
    const int own = side_index(side), enemy = own ^ 1;
    const int s = side ? 1 : -1;  // the sente offsets, negated for gote
    const int behind = square + s;
    if (free_count(behind, enemy) >= 2 || is_enemy_piece(code_at(behind), side)) return 0;
    // Own pieces must block both forward diagonals: for a sente bishop on 58, those on 67 and 47.
    // It then looks only backwards, to 49 and 69.
    if (!is_side_piece(code_at(square + 9 * s), side) ||
        !is_side_piece(code_at(square - 11 * s), side))
        return 0;
    const auto enemy_gold_like = [&](int q) {
        const int c = code_at(q);
        return is_enemy_piece(c, side) && gold_like(c);
    };
    int gold = 0;
    const int first = square - 9 * s, second = square + 11 * s;
    // Exactly one rear diagonal may hold the enemy gold-like piece, and the other must be empty.
    // Any other arrangement leaves gold at 0 and the drop is allowed.
    if (enemy_gold_like(first) && code_at(second) == empty_code)
        gold = first;
    else if (code_at(first) == empty_code && enemy_gold_like(second))
        gold = second;
    if (gold == 0) return 0;
    return distance(gold, own_king()) > 3;
}

int castle_drop_refuted(int side, int kind, int square) {
    refresh_cur_pointers();
    if (!is_board_square(square)) return 0;
    const int own = side_index(side), enemy = own ^ 1;
    const int pressure = king_danger_state.enemy_pressure;
    // A supported drop, or an enemy king already under pressure above 1, is left to the exchange
    // tests.
    if (free_count(square, own) != 0 || pressure > 1) return 0;
    const int ek = offence_context.offence_enemy_king_sq;
    if (!is_board_square(ek)) return 0;
    // Gote's castle squares reflect the ranks only (file kept): 22 -> 28, 31 -> 39.
    const auto sq = [side](int s) { return side ? s : make_square(file_of(s), 10 - rank_of(s)); };
    const auto unattacked_enemy = [&](int s, bool gold_only) {
        const int c = code_at(s);
        if (!is_enemy_piece(c, side) || free_count(s, own) != 0) return false;
        return !gold_only || kind_of(c) == kind_gold;
    };
    // Too little in hand to follow up: no gold, no rook, and fewer than two silvers and bishops
    // together.
    const bool few_pieces = hand_count(own, kind_gold) == 0 && hand_count(own, kind_rook) == 0 &&
                            hand_count(own, kind_silver) + hand_count(own, kind_bishop) < 2;
    for (const auto& [king, drop, gold, third] :
         {std::array<int, 4>{22, 31, 32, 42}, std::array<int, 4>{82, 71, 72, 62}}) {
        if (ek != sq(king) || square != sq(drop)) continue;
        if (kind != kind_silver && kind != kind_bishop) continue;
        if (!unattacked_enemy(sq(gold), true)) continue;
        // With the king on 22 and an unattacked gold on 32, a drop on 31 fails if the hand is
        // thin. With a richer hand it fails only at zero pressure and with 42 also held by an
        // unattacked enemy piece.
        if (few_pieces || (pressure == 0 && unattacked_enemy(sq(third), false))) return 1;
    }
    // The knight-square drops into the castle the enemy holds three times over: 13 beside the
    // 22 king and 73 beside the 82 king; gote's are 17 and, as the rule stands, 97.
    const int edge_drop[2][2] = {{28, 17}, {88, 97}};
    const int edge_drop_sente[2][2] = {{22, 13}, {82, 73}};
    for (int i = 0; i < 2; ++i) {
        const int king = side ? edge_drop_sente[i][0] : edge_drop[i][0];
        const int drop = side ? edge_drop_sente[i][1] : edge_drop[i][1];
        if (ek != king || square != drop) continue;
        if (kind != kind_silver && kind != kind_gold && kind != kind_bishop) continue;
        if (free_count(square, enemy) >= 3) return 1;
    }
    return 0;
}

void gen_offence_drops(int side) {
    refresh_cur_pointers();
    // Any nonzero side is normalised first, because later code compares and combines it with piece
    // colours.
    side = side ? sente : gote;
    const int si = side_index(side);
    if (hand_total(si) == 0) return;
    drop_facts f{};
    f.side = side;
    f.si = si;
    f.oi = si ^ 1;
    f.enemy = opponent_of(side);
    f.fwd = side ? -1 : 1;
    f.ek = is_board_square(offence_context.offence_enemy_king_sq)
               ? offence_context.offence_enemy_king_sq
               : 0;
    f.ok = is_board_square(own_king()) ? own_king() : 0;
    // The range also runs over numbers that are not squares, such as 20, so each is checked before
    // the board is read.
    for (int v = 11; v <= 99; ++v) {
        if (!is_board_square(v) || cur_board[v] != empty_code) continue;
        // These refusals do not depend on the kind, so one test here spares the whole loop over
        // the hand.
        if (is_threatened_move_square(v) || edge_gold_attack_square(side, v) ||
            corner_square_enemy_flanked(side, v, f.ek))
            continue;
        f.v = v;
        f.own_free = attack_map.free.count(v, f.si);
        f.enemy_free = attack_map.free.count(v, f.oi);
        // Attackers are looked up only when the count is nonzero. Otherwise square and kind stay
        // 0, so nothing from the previous square carries over.
        f.a1 = f.enemy_free ? attack_map.free.first(v, f.oi) : 0;
        f.k1 = f.enemy_free ? kind_of(cur_board[f.a1]) : 0;
        f.p1 = f.own_free ? attack_map.free.first(v, f.si) : 0;
        f.p1_kind = f.own_free ? kind_of(cur_board[f.p1]) : 0;
        for (int k = kind_rook; k >= kind_pawn; --k) {
            if (hand_count(si, k) == 0 || !can_place_piece(k, v, side)) continue;
            f.kind = k;
            f.slot = hand_slot(si, k);
            f.m = capture_value[k];
            offer_drop(f);
        }
    }
}

}  // namespace quendo
