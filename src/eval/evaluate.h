// The static evaluation: the position of cur_ply scored for one side, in points, from the terms
// of eval_material.h, eval_tactics.h, eval_activity.h and eval_king_zone.h weighed by the phase
// of the node. score_inf stands for a decided game: only a side whose king is attacked and
// cannot escape (as the tactical term judges it) gets -score_inf; every other result lies
// strictly inside (-score_inf, score_inf).
#pragma once

#include <cstdint>

#include "search/node_cache.h"

namespace quendo {

// Counts the calls of evaluate; the root iteration resets it.
extern int eval_count;
// Set for a think whose randomness includes thinking: evaluate then adds eval_count & 7.
extern std::uint8_t eval_noise_flag;

// What one call of evaluate computed, term by term, for the driver and the tests. Terms the
// call did not reach stay 0.
struct eval_breakdown {
    int phase = 0;           // node_phase
    int weight = 0;          // eval_weight
    int zone_factor = 0;     // the king-zone multiplier
    int tactical = 0;        // R
    int material = 0;        // M (already weighted)
    int potential = 0;       // V
    int king_zone = 0;       // Z (already multiplied)
    int big_pieces = 0;      // B
    int loose = 0;           // D
    int placement = 0;       // E (already divided)
    int castle = 0;          // C
    int shapes = 0;          // O
    int hands = 0;           // H
    int noise = 0;           // N
    int entry = 0;           // the entering-king points added (before the phase scaling)
    int before_adjust = 0;   // the score before the even-game adjustment
    int adjust = 0;          // the even-game adjustment
    int lazy_cut = 0;        // 1 or 2 when that lazy cut returned, else 0
    bool king_lost = false;  // the tactical term judged the side's king lost
    bool stored = false;     // the result went into the node hash
    int result = 0;
};

// When set, evaluate fills it on every call (the driver's --terms).
extern eval_breakdown* eval_breakdown_sink;
// Test hook: when set, replaces the score just before the even-game adjustment.
extern int (*eval_adjust_input_hook)(int score);

// Scores cur_ply for side (side code) inside the window (alpha, beta). nostore 1 keeps the
// result out of the node hash (the think main's calls); the search passes 0. cache is the
// calling node's record: attack maps and capture lists it marks as built are used as they
// are. Every exit leaves cur_move as (0, 0).
int evaluate(int side, int nostore, node_cache_t& cache, int alpha, int beta);

// The even-game adjustment of a score of 500 or more (or -500 or less) for side: the bonus for
// an opponent with an empty or pawns-only hand and no capture to gain (the reverse for a losing
// score). 0 in handicap games and for scores in between.
int even_game_adjustment(int side, int score);

}  // namespace quendo
