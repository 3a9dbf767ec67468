#include "search/engine_flags.h"

#include "position/zobrist.h"
#include "search/piece_values.h"

namespace quendo {

int normal_play = 1;
int engine_thinking = 0;
std::uint8_t sort_ties_reversed = 0;
int score_inf = 0;
int search_scored = 0;
int related_probe_on = 0;

int score_inf_for(int teai) {
    const int handicap = teai < 0 ? 0 : teai > 10 ? 10 : teai;
    return 3 * (3500 + 100 * handicap);
}

void engine_init() {
    normal_play = 1;
    select_piece_values(0);
    init_zobrist();
}

}  // namespace quendo
