// The static evaluation's frame: see evaluate.h.
#include "eval/evaluate.h"

#include "eval/eval_activity.h"
#include "eval/eval_cells.h"
#include "eval/eval_king_zone.h"
#include "eval/eval_material.h"
#include "eval/eval_tactics.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/types.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_state.h"

namespace quendo {

int eval_count = 0;
std::uint8_t eval_noise_flag = 0;
eval_breakdown* eval_breakdown_sink = nullptr;
int (*eval_adjust_input_hook)(int score) = nullptr;

namespace {

// The king-zone multiplier: the danger weighs more as the game goes on, in the middle game
// only once the think has left its own opening stage.
int zone_factor(int phase) {
    if (phase <= 1) return 1;
    if (phase == 2) return game_stage == 1 ? 1 : 2;
    return 3;
}

// piece_placement scaled down by the phase; handicap games with the big pieces given keep more
// of it in the opening.
int scaled_placement(int placement, int phase) {
    const bool small_handicap = teai < teai_two_pieces;
    switch (phase) {
        case 0:
            return placement / (small_handicap ? 5 : 3);
        case 1:
            return placement / (small_handicap ? 4 : 3);
        case 2:
            if (game_stage == 1) return placement / (small_handicap ? 4 : 3);
            return placement * 2 / 5;
        default:
            return placement / 2;
    }
}

// How far the side still is from its castle, while the castle still matters.
int castle_term(int side, int phase) {
    if (game_stage > 2 || phase >= 3) return 0;
    static constexpr int factor[3] = {8, 5, 2};
    int c = -(castle_plan_distance(side) * factor[game_stage]);
    if (phase == 2) c /= 2;
    return c;
}

// Pieces in hand count for the side the engine thinks for in the opening stages.
int hand_term(int side, int phase) {
    if (game_stage > 1) return 0;
    int h = 4 * hand_piece_total();
    if (side != teban) h = -h;
    if (phase == 2) h /= 2;
    return h;
}

// The entering-king points: 50 per level of difference, doubled when the side entering keeps
// all four big pieces, dropped when the side being outrun has none left.
int entry_term(int side) {
    const int level = king_entry_balance(side);
    if (level == 0) return 0;
    const int big = count_big_pieces(side);
    if (level <= -3 && big == 0) return 0;
    int points = 50 * level;
    if (level >= 3 && big == 4) points += 50 * level;
    return points;
}

bool hand_empty(int index) {
    return hand_total(index) == 0;
}

bool hand_only_pawns(int index) {
    return hand_total(index) == hand_count(index, kind_pawn);
}

// A result other than a lost king stays strictly inside the decided-game bounds.
int clamp_score(int score) {
    const int bound = score_inf - 1;
    return score > bound ? bound : score < -bound ? -bound : score;
}

}  // namespace

int even_game_adjustment(int side, int score) {
    if (teai != teai_even) return 0;
    const int own = side_index(side);
    const int other = side_index(opponent_of(side));
    int adjust = 0;
    if (score >= 500) {
        if (hand_empty(other))
            adjust += 100;
        else if (hand_only_pawns(other))
            adjust += 50;
        if (eval_opp_best_net == 0) adjust += 50;
    } else if (score <= -500) {
        if (hand_empty(own))
            adjust -= 100;
        else if (hand_only_pawns(own))
            adjust -= 50;
        if (eval_own_best_net == 0) adjust -= 50;
    }
    return adjust;
}

int evaluate(int side, int nostore, node_cache_t& cache, int alpha, int beta) {
    eval_breakdown local;
    eval_breakdown& out = eval_breakdown_sink ? *eval_breakdown_sink : local;
    out = eval_breakdown{};
    // Every exit clears the current move and records the result.
    auto finish = [&](int score, bool store) {
        if (store && nostore != 1) {
            node_hash_store(side, score, 0, 0, 1);
            out.stored = true;
        }
        cur_move = move_pair{};
        out.result = score;
        return score;
    };

    ++eval_count;
    // The cells' game_phase has recounted the hand tallies of cur_ply, and building the maps
    // leaves the hands alone, so the terms below read current tallies without a second count.
    set_eval_cells(side);
    const int phase = node_phase;
    if (!cache.maps_built()) build_attack_maps();

    const int w = eval_weight;
    const int h = zone_factor(phase);
    out.phase = phase;
    out.weight = w;
    out.zone_factor = h;

    // The tactical term reads neither the attack forces nor the hand attack counts and changes
    // no piece, so both are worked out after it, the forces in the material term's walk. The
    // king-zone term reads the hand attack counts in every phase, so they are counted here;
    // big_piece_ownership recounts the same values where it runs.
    const int r = tactical_balance(nostore, side, w, cache);
    out.tactical = r;
    if (r <= -score_inf) {
        attack_forces(eval_attack_force);
        count_hand_attacks();
        out.king_lost = true;
        return finish(-score_inf, true);
    }
    // Early in the game the material alone may cut the evaluation short, and nothing after
    // such a cut reads the forces or the hand attack counts (the next evaluation sets them
    // afresh before it reads them), so there they are walked for only once the cut is passed.
    const bool may_cut_early = phase <= 1;
    const int m = (may_cut_early ? material_balance_walked(side)
                                 : material_balance_and_forces(side, eval_attack_force)) *
                  w;
    out.material = m;
    const int s = r + m;
    if (may_cut_early && (s > beta + 300 || s < alpha - 300)) {
        out.lazy_cut = 1;
        return finish(clamp_score(s), false);
    }
    if (may_cut_early) attack_forces_walked(eval_attack_force);
    count_hand_attacks();

    const int z =
        h * king_zone_balance(side, phase,
                              zone_hand_attack{hand_attack_count[0], hand_attack_count[1]});
    out.king_zone = z;
    if (phase >= 2) {
        const int t = (s + z) * (phase == 2 ? 2 : 3);
        if (t > beta + 400 || t < alpha - 400) {
            // The cut's value leaves the attack potential out, so it is worked out only for a
            // breakdown that reports it.
            if (eval_breakdown_sink) out.potential = attack_potential(side, m);
            out.lazy_cut = 2;
            return finish(clamp_score(t), false);
        }
    }
    // The king-zone term changes neither the hands nor the forces, so the potential reads what
    // it would have read before it.
    const int v = attack_potential(side, m);
    out.potential = v;

    out.big_pieces = big_piece_activity(side);
    out.loose = phase <= 2 ? 2 * loose_piece_balance(side) : 0;
    out.placement = scaled_placement(piece_placement(side), phase);
    out.castle = castle_term(side, phase);
    out.shapes = phase <= 2 ? opening_shape_bonus(side) : 0;
    out.hands = hand_term(side, phase);
    out.noise = eval_noise_flag ? (eval_count & 7) : 0;
    int score = s + v + z + out.big_pieces + out.loose + out.placement + out.castle + out.shapes +
                out.hands + out.noise;

    if (phase >= 2) {
        out.entry = entry_term(side);
        score = (score + out.entry) * (phase == 2 ? 2 : 3);
    }
    if (eval_adjust_input_hook) score = eval_adjust_input_hook(score);
    out.before_adjust = score;
    out.adjust = even_game_adjustment(side, score);
    return finish(clamp_score(score + out.adjust), true);
}

}  // namespace quendo
