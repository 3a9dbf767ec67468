// The attack proposals: the hub and its proposers against major pieces and along lines.
#include "movegen/attack_proposals.h"

#include <string>

#include "movegen/material_tests.h"
#include "movegen/offence.h"
#include "movegen/proposal_shapes.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {

// Shared by the hub and the proposers, which take no arguments: side, colour indices, directions
// and king squares are read from here. It is valid only after fill_proposal_context has run for
// the side to move, so a proposer called on its own needs that call first.
proposal_context_t proposal_context;
// Deepest search_depth, by clamped search level, at which prop_gold_step_to_king_file still runs
// when the best gain is at most 5. At level 5 the limit is 3.
const std::uint8_t proposal_depth_table[8] = {1, 2, 2, 2, 2, 3, 3, 4};
// While this is on, run appends the name of each proposer whose condition held, in calling order.
// A name shows that the proposer was entered, not that it added a move.
bool proposal_trace_on = false;
std::vector<std::string> proposal_trace;

void fill_proposal_context(int side) {
    proposal_context_t& c = proposal_context;
    c.side_colour = static_cast<std::uint8_t>(side);
    c.side_index = static_cast<std::uint8_t>(side_index(side));
    c.enemy_colour = static_cast<std::uint8_t>(opponent_of(side));
    // Needs side_index to be set already, since the two indices are 0 and 1 and each is the
    // complement of the other.
    c.enemy_index = static_cast<std::uint8_t>(1 - c.side_index);
    c.forward = side == sente ? -1 : 1;
    c.backward = -c.forward;
    const int own = cur_piece_list[king_slot(side)];
    const int enemy = cur_piece_list[opponent_king_slot(side)];
    // A king that is not on the board is stored as 0, so readers must test for 0 before they take
    // a rank or step from the square.
    c.own_king_sq = static_cast<std::uint8_t>(is_board_square(own) ? own : 0);
    c.enemy_king_sq = static_cast<std::uint8_t>(is_board_square(enemy) ? enemy : 0);
}

namespace {

using proposal_shapes::in_hand;

// Runs the proposer when its entry condition holds, naming it in the trace.
void run(bool condition, const char* name, void (*proposer)()) {
    if (!condition) return;
    if (proposal_trace_on) proposal_trace.emplace_back(name);
    proposer();
}

// The macro exists to turn the proposer's identifier into its trace name, so the two cannot drift
// apart. Conditions are evaluated at each line in order, whether or not earlier proposers ran.
#define PROPOSE(condition, proposer) run((condition), #proposer, proposer)

}  // namespace

// Copies gain, ply, depth and stage once, then walks a fixed list of gates; each proposer that
// passes appends to the ply's candidate list. Every gate therefore compares the same values, even
// if a global changes meanwhile. With a gain above 30 it returns before the context and the trace
// are refreshed, so both keep the values of the previous call.
void gen_attack_proposals(int side) {
    const int W = best_gain;
    if (W > 30) return;
    fill_proposal_context(side);
    if (proposal_trace_on) proposal_trace.clear();
    const int P = cur_ply;
    const int d = search_depth;
    const int S = game_stage;
    // Clamped to 0..7 because it indexes the eight-entry depth table and full_width_depth.
    // Conditions that name search_level directly use the unclamped value.
    const int level = search_level < 0 ? 0 : (search_level > 7 ? 7 : search_level);
    const bool pawn = in_hand(kind_pawn);

    PROPOSE(P <= 1 && pawn && (in_hand(kind_silver) || in_hand(kind_gold)),
            prop_pawn_at_bishop_file);
    // With a gain of 21 to 30 only the bishop-file pawn proposer above can run; everything below
    // needs 20 or less.
    if (W > 20) return;

    // Three ways in: depth 0 or less, depth 1 at levels above 3, or a depth within the table with
    // a gain of at most 5. At level 3 the table gives 2, so depth 2 passes with a gain of 5 but
    // not with 6.
    PROPOSE(d <= 0 || (d == 1 && search_level > 3) || (d <= proposal_depth_table[level] && W <= 5),
            prop_gold_step_to_king_file);
    PROPOSE(d <= 1 && pawn, prop_pawn_push_open_file);
    PROPOSE((S <= 1 && W <= 5 && d <= 4) || (P <= 1 && (S <= 2 || W <= 14)),
            prop_pawn_push_at_piece);
    PROPOSE(P <= 2 && pawn, prop_pawn_drop_at_pawn);
    PROPOSE(P <= 1 || (d <= 3 && S <= 2), prop_harass_knight);

    if (P <= 1) {
        PROPOSE(W <= 15, prop_skewer_line);
        PROPOSE(pawn || in_hand(kind_lance), prop_cut_rook_escape);
        PROPOSE(true, prop_rook_behind_tokin);
        PROPOSE(pawn, prop_pawn_drop_before_slider);
        PROPOSE(in_hand(kind_rook) || in_hand(kind_lance), prop_back_advanced_pawn);
    }
    PROPOSE(pawn && d <= full_width_depth[level] + 1 && S <= 2 && own_best_gain <= 15 && W < 10,
            prop_pawn_drop_mid_ranks);

    const int king = proposal_context.enemy_king_sq;
    // The king counts as home on its own three back ranks, 1 to 3 when sente attacks and 7 to 9
    // when gote does. A king square of 0 fails first, so rank_of never decides for a missing king.
    const bool king_home = king != 0 && (side == sente ? rank_of(king) <= 3 : rank_of(king) >= 7);
    PROPOSE(king_home && (P <= 1 || (P <= 2 && search_level >= 5)), prop_promoted_major_entry);
    if (P <= 2) {
        PROPOSE(P == 2 && pawn, prop_edge_attack_followup);
        PROPOSE(pawn && in_hand(kind_knight), prop_edge_pawn_drop);
    }

    PROPOSE(P == 0 || (S <= 2 && P <= 3 && W <= 10), prop_fifth_rank_push);
    PROPOSE(P <= 1 && S <= 2 && pawn, prop_attack_silver_guarded_pawn);
    PROPOSE(P <= 1 && S <= 2, prop_pawn_lure_knight_fork);
    PROPOSE(P == 0, prop_knight_jump_third_rank);
    PROPOSE(P <= 1, prop_bishop_behind_guard);
    PROPOSE(P <= 1, prop_attack_enemy_gold);
    PROPOSE(P <= 1 && in_hand(kind_gold), prop_gold_drop_at_silver);
    PROPOSE(P <= 1, prop_promote_near_king);
    PROPOSE(P == 0 && in_hand(kind_lance), prop_lance_drop_at_edge_pawn);
    PROPOSE(d <= 2 && W <= 20, prop_knight_approach_fork);
    PROPOSE(d <= 2 && W <= 20 && in_hand(kind_knight), prop_knight_drop_fork);
    PROPOSE(d <= 1 && pawn, prop_pawn_drop_at_edge_pawn);
    PROPOSE(d <= 2, prop_pawn_face_off);
    PROPOSE(P <= 1, prop_silver_takes_edge_pawn);
    PROPOSE(S <= 1 && P <= 3 && W <= 5, prop_rook_pawn_push);
    PROPOSE(P <= 1, prop_fifth_rank_pawn_support);
    PROPOSE(S <= 2 && P <= 1 && pawn, prop_rook_retreat_on_file);
    PROPOSE(P <= 1 && pawn && in_hand(kind_knight), prop_edge_pawn_thrust);
    PROPOSE(P <= 3, prop_trap_rook);
    PROPOSE(d <= 3 && W <= 15, prop_rook_at_lance);
    PROPOSE(d <= 3 && W <= 15, prop_fork_bishop_rook);
    PROPOSE(S <= 2 && d <= rule_depth_limit() - 2, prop_trap_major);
    PROPOSE(d <= 4 && S <= 2, prop_rook_at_advanced_pawn);
    PROPOSE(P <= 1 && in_hand(kind_lance), prop_double_edge_lance);
    PROPOSE(d <= 3, prop_bishop_behind_pawn_line);
    PROPOSE(d <= 4, prop_attack_golds_back_rank_king);
    PROPOSE(d <= 4 && S <= 1 && W <= 10, prop_lance_front_square);
    PROPOSE(d <= 3 && S <= 1 && W < 10, prop_opening_silver_advance);
}

#undef PROPOSE

// ---- Against major pieces and along lines ------------------------------------------------
//
// Shapes are written for sente: at(o) turns a sente offset into the side's own (gote mirrors
// every square to 110 - s, so offsets change sign) and rel_rank counts ranks from the side's
// point of view (1 = the enemy's back rank).

namespace {

using namespace proposal_shapes;

// Steps the side's piece on Q out of the way: at most two of its safe moves that leave the
// enemy no threat worth 10 or more.
void prop_step_away(int q) {
    // The lambda returns target_list by value, so the loop walks a private copy and does not
    // depend on what the helpers called inside it do to the shared list.
    const sq_list targets = [&] {
        list_move_targets(q, side());
        return target_list;
    }();
    // Counts moves added, not squares examined, so unsafe or costly targets do not use up the two
    // places.
    int tried = 0;
    for (int i = 0; i < targets.count && tried < 2; ++i) {
        const int t = targets.square[i];
        if (!is_safe_move(q, t)) continue;
        // The larger the threat left behind, the lower the priority: a threat of 3 gives 7, a
        // threat of 10 gives 0 and is still added, and 11 gives -1 and is skipped.
        const int priority = 10 - threat_value(q, t);
        if (priority < 0) continue;
        movlist_add_promo(q, t, priority);
        ++tried;
    }
}

// An enemy bishop or rook shut in on the side's back rank: close the squares beside it with a
// gold, silver or the king, or step the side's own blocker away.
void prop_trap_on_back_rank(int r) {
    if (rel_rank(r) != 9) return;
    for (const int dir : {-1, 1}) {
        const int near = r + at(10 * dir), far = r + at(20 * dir);
        if (is_empty(near) && is_empty(far) && enemy_count(far) == 0) {
            // For sente with the enemy piece on 59 and dir -1, near is 49 and far is 39; a gold on
            // 29 or 38 can step to 39. With dir 1 the golds are on 89 or 78 and the target is 79.
            for (const int from : {r + at(30 * dir), r + at(dir < 0 ? -21 : 19)})
                if (mine_of_kind(from, kind_gold)) movlist_add(from, far, 5);
        } else if ((mine_of_kind(near, kind_pawn) || mine_of_kind(near, kind_knight)) &&
                   side_count(near) >= 2 && side() == sente) {
            // Gote never steps such a blocker away: kept as the rule stands.
            prop_step_away(near);
        }
    }
    // The silver or king comes diagonally backwards: with the piece on 59 and dir -1 it goes from
    // 28 to 39, and 48 must be empty. The king additionally needs 48 to be free of enemy attacks,
    // because it would stand close to that square.
    for (const int dir : {-1, 1}) {
        const int diag = r + at(dir < 0 ? -11 : 9), to = r + at(20 * dir);
        const int from = r + at(dir < 0 ? -31 : 29);
        if (!is_empty(diag) || !is_empty(to) || enemy_count(to) != 0) continue;
        if (mine_of_kind(from, kind_silver)) movlist_add(from, to, 5);
        if (mine_of_kind(from, kind_king) && enemy_count(diag) == 0) movlist_add(from, to, 5);
    }
}

// The enemy rook's escapes: its targets that hold a rook or dragon, or that the side does not
// attack while the enemy does; at most three.
int prop_rook_escapes(int r, sq_list& escapes) {
    sq_list targets;
    move_targets(r, enemy(), targets);
    escapes.count = 0;
    // Collecting stops at three, so a result of 3 means three or more. Callers rely on this when
    // they treat only 1 or 2 as a complete list of escapes.
    for (int i = 0; i < targets.count && escapes.count < 3; ++i) {
        const int t = targets.square[i];
        const int code = code_at(t);
        if ((is_piece(code) && rook_kind(code)) || (side_count(t) == 0 && enemy_count(t) > 0))
            escapes.square[escapes.count++] = t;
    }
    return escapes.count;
}

// An unpromoted enemy rook on the side's back rank with no escape: a gold beside the blocking
// silver or bishop closes the ring.
void prop_rook_no_escape(int r) {
    if (rel_rank(r) != 9) return;
    const int front = r + at(-1);
    if (!(mine_of_kind(front, kind_silver) || mine_of_kind(front, kind_bishop))) return;
    // The blocker in front of the rook is itself counted on to hold, so it must be attacked by the
    // side at least twice, not just once.
    if (side_count(front) < 2) return;
    struct shape {
        int gold, silver_a, silver_b, to_a, to_b;
    };
    // The two shapes are the left and right versions. For sente with the rook on 59, a gold on 48
    // with a silver on 37 or 39 may go to 47 or 38; a gold on 68 with a silver on 77 or 79 may go
    // to 67 or 78.
    for (const shape& sh : {shape{-11, -22, -20, -12, -21}, shape{9, 18, 20, 8, 19}}) {
        const int gold = r + at(sh.gold);
        if (!mine_of_kind(gold, kind_gold)) continue;
        if (!mine_of_kind(r + at(sh.silver_a), kind_silver) &&
            !mine_of_kind(r + at(sh.silver_b), kind_silver))
            continue;
        for (const int to : {r + at(sh.to_a), r + at(sh.to_b)})
            if (is_empty(to)) movlist_add_replace(gold, to, 10);
    }
}

// 1 when the enemy rook on R has a way out along the rank in direction s: a square over empty
// or side-held squares that the side does not attack.
int prop_rank_escape(int r, int s) {
    // The side's own pieces do not end the walk, while an enemy piece or the wall does. If one of
    // those stands right beside the rook, no square is looked at and the result is 0.
    for (int q = r + s; is_empty(q) || mine(q); q += s)
        if (side_count(q) == 0) return 1;
    return 0;
}

// The first of the side's attackers of Q that is a rook or dragon on Q's rank, or 0.
int prop_rank_rook_attacker(int q) {
    const int n = side_count(q);
    for (int i = 0; i < n; ++i) {
        const int a = attack_map.free.attacker(q, proposal_context.side_index, i);
        // An attacker on another rank is passed over even if it is a rook, since the caller wants
        // a sideways move onto the file of Q.
        if (rank_of(a) == rank_of(q) && mine(a) && rook_kind(code_at(a))) return a;
    }
    return 0;
}

// The side's bishops and horses onto the empty squares behind its own pawn or lance on a
// diagonal from R, where the pawn or lance screens them from the enemy piece.
void prop_bishop_x_ray(int r, int s) {
    const int p = first_piece_from(r, s);
    const int code = code_at(p);
    if (!mine(p)) return;
    // A pawn qualifies only on relative ranks 1 to 4, a lance on any rank.
    const bool pawn = kind_of(code) == kind_pawn && rel_rank(p) <= 4;
    if (!pawn && kind_of(code) != kind_lance) return;
    // The screen uncovers the diagonal by moving straight ahead, which an own piece directly in
    // front of it would prevent.
    if (mine(p + proposal_context.forward)) return;
    // Example for sente: enemy king on 52, direction -9, 43 empty and an own pawn on 34. The walk
    // visits 25 and then 16; a bishop on 47 reaches 25 along the other diagonal, and a pawn step
    // to 33 then opens the line to the king.
    for (int q = p + s; is_empty(q); q += s) {
        const int n = side_count(q);
        for (int i = 0; i < n; ++i) {
            const int b = attack_map.free.attacker(q, proposal_context.side_index, i);
            const int kind = kind_of(code_at(b));
            if (!mine(b) || (kind != kind_bishop && kind != kind_horse)) continue;
            const int step = line_step(b, q);
            if (step == s || step == -s) continue;  // on the line itself
            if (!is_safe_move(b, q)) continue;
            movlist_add_replace(b, promotion_status_at(b, q) ? promote_to(q) : q, 5);
        }
    }
}

}  // namespace

// Counts the squares to which each enemy bishop or rook, promoted or not, can still go. With two
// or more the piece is left alone; with one that square is covered; with none a bishop's
// pawn-blocked diagonals are closed in advance. The back-rank shapes are tried in both of the last
// two cases.
void prop_trap_major() {
    for (int slot = 35; slot <= 38; ++slot) {
        const int r = slot_square(slot, enemy());
        if (!r) continue;
        sq_list targets;
        move_targets(r, enemy(), targets);
        int escapes = 0, escape = 0;
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            const int kind = kind_of(code_at(t));
            if (kind == kind_bishop || kind == kind_rook || kind == kind_horse ||
                kind == kind_dragon)
                continue;
            // A target is an escape only where the enemy outnumbers the side: one attacker each
            // does not count, one against two does. Targets holding a bishop, rook, horse or
            // dragon were skipped above and never count.
            if (side_count(t) < enemy_count(t)) {
                ++escapes;
                escape = t;
            }
        }
        if (escapes > 1) continue;
        if (escapes == 1) {
            add_safe_moves_to(escape, side(), 5, 3);
        } else if (kind_of(code_at(r)) == kind_bishop) {
            // A bishop shut in by its own pawns gets out when one advances. With the bishop on 22
            // and its pawn on 33, the square to cover is 44, provided it is empty and the side
            // does not attack it yet.
            for (const int step : {-11, -9, 9, 11}) {
                const int p = first_piece_from(r, step);
                if (!theirs(p) || kind_of(code_at(p)) != kind_pawn) continue;
                const int beyond = p + step;
                if (is_empty(beyond) && side_count(beyond) == 0)
                    add_safe_moves_to(beyond, side(), 5, 3);
            }
        }
        prop_trap_on_back_rank(r);
    }
}

void prop_trap_rook() {
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, enemy());
        if (!r) continue;
        sq_list escapes;
        const int n = prop_rook_escapes(r, escapes);
        if (n == 0 && kind_of(code_at(r)) == kind_rook) prop_rook_no_escape(r);
        // Covering escapes is limited to the first two plies, while the gold shapes above also run
        // at the deeper plies the hub allows. Three is excluded because it may stand for a longer
        // list.
        if (cur_ply <= 1 && n > 0 && n < 3)
            for (int i = 0; i < n; ++i) add_safe_moves_to(escapes.square[i], side(), 5, 3);
    }
}

// Looks for a move of the side's bishop or rook after which two enemy pieces stand behind one
// another on a new line. For each safe target the first direction that fits adds the move, so a
// target is proposed at most once.
void prop_skewer_line() {
    for (int slot = 35; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r) continue;
        static constexpr int diagonals[4] = {-11, -9, 9, 11};
        static constexpr int orthogonals[4] = {-10, -1, 1, 10};
        // Slots 35 and 36 look along diagonals and 37 and 38 along files and ranks, so the extra
        // single steps of a horse or dragon are not used as skewer lines.
        const int* dirs = slot <= 36 ? diagonals : orthogonals;
        sq_list targets;
        move_targets(r, side(), targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (!is_safe_move(r, t)) continue;
            const int move_line = line_step(r, t);
            for (int k = 0; k < 4; ++k) {
                const int dir = dirs[k];
                // The line the piece travels on is left out in both directions, as the move opens
                // nothing new there.
                if (dir == move_line || dir == -move_line) continue;
                const int x = first_piece_from(t, dir);
                if (!theirs(x)) continue;
                const int xk = kind_of(code_at(x));
                // Steps of 1 and -1 run along the file, where a pawn or lance in front does not
                // count as the skewered piece. Along the rank both are accepted.
                if (slot >= 37 && (dir == 1 || dir == -1) && (xk == kind_pawn || xk == kind_lance))
                    continue;
                const int y = first_piece_from(x, dir);
                if (!theirs(y)) continue;
                const int defended = enemy_count(y), attacked = side_count(y);
                // The rear piece must be touched by neither side, or be defended and attacked at
                // least as often. Defended 1 and attacked 2 passes; 2 against 1 fails, and so does
                // an undefended piece that is already attacked.
                if (!((defended == 0 && attacked == 0) || (defended > 0 && attacked >= defended)))
                    continue;
                const int yk = kind_of(code_at(y));
                if ((game_stage == 2 || game_stage == 3) && yk == kind_pawn) continue;
                // The priority is the capture value of the rear piece, the one won if the front
                // piece steps aside.
                movlist_add_promo(r, t, capture_value[yk]);
                break;
            }
        }
    }
}

void prop_cut_rook_escape() {
    const int f = proposal_context.forward;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, enemy());
        if (!r || kind_of(code_at(r)) != kind_rook) continue;
        // Along the file the rook must already be shut in: its own side's piece on one side, and
        // on the other an empty square that the side attacks.
        if (!theirs(r + f) || !is_empty(r - f) || side_count(r - f) == 0) continue;
        // Exactly one way out along the rank is required, the one in direction at(-10). For a rook
        // on 54 facing sente, the escape must lie towards 44, and 44 is the square to occupy.
        if (prop_rank_escape(r, at(10)) != 0 || prop_rank_escape(r, at(-10)) != 1) continue;
        const int cut = r + at(-10);
        if (!is_empty(cut) || side_count(cut) == 0) continue;
        const int first = attack_map.free.first(cut, proposal_context.side_index);
        // The pawn goes only when a second attacker stands behind it on the cut square; the knight
        // drop below needs just the one attacker tested above.
        if (side_count(cut) >= 2 && mine_of_kind(first, kind_pawn))
            movlist_add_promo(first, cut, 5);
        if (hand_count(proposal_context.side_index, kind_knight) &&
            can_place_piece(kind_knight, cut, side()))
            movlist_add(hand_slot(proposal_context.side_index, kind_knight), cut, 5);
    }
}

void prop_promoted_major_entry() {
    const int king = proposal_context.enemy_king_sq;
    if (!king || rel_rank(king) > 3) return;
    for (int slot = 35; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r || rel_rank(r) < 4) continue;
        const int kind = kind_of(code_at(r));
        // A dragon qualifies at every stage, a horse only before stage 3. The piece must start
        // outside the enemy's three back ranks, so this finds entries, not moves within them.
        if (kind != kind_dragon && !(kind == kind_horse && game_stage < 3)) continue;
        sq_list targets;
        move_targets(r, side(), targets);
        for (int i = 0; i < targets.count; ++i) {
            const int t = targets.square[i];
            if (rel_rank(t) <= 3 && enemy_count(t) == 0) movlist_add(r, t, 5);
        }
    }
}

void prop_rook_retreat_on_file() {
    const int f = proposal_context.forward;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r || !rook_kind(code_at(r)) || has_pawn_in_file(r, side())) continue;
        const int ahead = first_piece_from(r, f);
        if (!theirs(ahead) || kind_of(code_at(ahead)) == kind_pawn) continue;
        int rear = 0;
        // Leaves in rear the last empty square behind the rook, or 0 when the square right behind
        // is occupied, in which case there is no retreat.
        for (int q = r - f; is_empty(q); q -= f) rear = q;
        if (!rear) continue;
        // Tries the farthest square first and takes the first one the enemy does not attack. A
        // sente rook on 55 with a piece on 59 tries 58, 57 and then 56.
        for (int q = rear; q != r; q += f)
            if (enemy_count(q) == 0) {
                movlist_add_promo(r, q, 2);
                break;
            }
    }
}

void prop_rook_at_lance() {
    const int f = proposal_context.forward;
    for (int slot = 37; slot <= 38; ++slot) {
        const int r = slot_square(slot, side());
        if (!r || kind_of(code_at(r)) != kind_rook) continue;
        sq_list targets;
        move_targets(r, side(), targets);
        for (int i = 0; i < targets.count; ++i) {
            const int c = targets.square[i];
            if (file_of(c) == file_of(r) || enemy_count(c) != 0) continue;
            // The rook has to land directly behind an own lance, so that both bear on the same
            // file.
            if (!mine_of_kind(c + f, kind_lance)) continue;
            const int x = first_piece_from(c + f, f);
            bool good = theirs(x) && kind_of(code_at(x)) == kind_pawn;
            // The second pattern, used up to ply 2, has an own pawn ready to be pushed. For sente
            // with the lance on 18, the rook going to 19 and a pawn on 16, square 15 must be
            // empty, 14 must hold an enemy pawn, and the side must attack 15 at least as often as
            // the enemy.
            if (!good && cur_ply <= 2 && mine_of_kind(x, kind_pawn)) {
                const int gap = x + f;
                good = is_empty(gap) && theirs(gap + f) && kind_of(code_at(gap + f)) == kind_pawn &&
                       side_count(gap) >= enemy_count(gap);
            }
            if (good) movlist_add_replace(r, c, 5);
        }
    }
}

void prop_rook_at_advanced_pawn() {
    const int b = proposal_context.backward;
    const bool is_sente = side() == sente;
    for (int file = 1; file <= 9; ++file) {
        // Looks at enemy pawns that have advanced one rank from their start: rank 4 when the side
        // is sente, rank 6 when it is gote.
        const int p = make_square(file, is_sente ? 4 : 6);
        if (!theirs(p) || kind_of(code_at(p)) != kind_pawn) continue;
        if (side_count(p) < enemy_count(p)) continue;
        // The square behind the enemy pawn, 33 for a pawn on 34. It must be unattacked by the
        // enemy and empty or held by an own pawn, so the rook's line can carry on past the pawn.
        const int above = p - b;
        if (!(is_empty(above) || mine_of_kind(above, kind_pawn)) || enemy_count(above) != 0)
            continue;
        for (int q = p + b; is_empty(q); q += b) {
            // An attacked square is passed over but does not end the walk. With the pawn on 34, a
            // rook on 28 can come to 38 if 35 to 38 are empty and 38 is not attacked; the first
            // such square ends the search for that file.
            if (enemy_count(q) != 0) continue;
            if (const int rook = prop_rank_rook_attacker(q)) {
                movlist_add_replace(rook, q, 5);
                break;
            }
        }
    }
}

void prop_bishop_behind_pawn_line() {
    // The slot range takes in the enemy's king as well as its rooks, and the kind test drops
    // anything else.
    for (int slot = 37; slot <= 40; ++slot) {
        const int r = slot_square(slot, enemy());
        if (!r) continue;
        const int kind = kind_of(code_at(r));
        if (!rook_kind(code_at(r)) && kind != kind_king) continue;
        // Only the two diagonals that run from the enemy piece towards the side are scanned. From
        // 52 against sente these are 43, 34, 25 and 63, 74, 85.
        prop_bishop_x_ray(r, at(-9));
        prop_bishop_x_ray(r, at(11));
    }
}

}  // namespace quendo
