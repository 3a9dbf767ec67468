/*
 * Holds engine-wide flags, derives the winning score from the handicap and runs the start-up
 * steps.
 */
#include "search/engine_flags.h"

#include "position/piece_values.h"
#include "position/types.h"
#include "position/zobrist.h"

namespace quendo {

int score_inf = 0;
int search_scored = 0;
int related_probe_on = 0;

int score_inf_for(int teai) {
    // Codes outside 0..10 are clamped: 12 counts as 10, giving 3 * 4500 = 13500.
    const int handicap = teai < teai_even ? teai_even : teai > teai_other ? teai_other : teai;
    return 3 * (3500 + 100 * handicap);
}

void engine_init() {
    normal_play = 1;
    select_piece_values(0);
    init_zobrist();
}

}  // namespace quendo
