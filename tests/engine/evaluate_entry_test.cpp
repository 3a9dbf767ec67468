// The entering-king points of the static evaluation in the late phases: 50 per level of
// difference, doubled for a side that enters keeping all four big pieces, dropped for a side
// outrun with none left, then scaled with the rest of the sum.
#include <gtest/gtest.h>

#include <string>

#include "eval/evaluate.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

eval_breakdown evaluate_late(const std::string& sfen, int side) {
    EXPECT_TRUE(test::set_sfen(sfen)) << sfen;
    teai = 0;
    score_inf = score_inf_for(0);
    eval_noise_flag = 0;
    game_stage = 2;
    select_piece_values(2);
    search_depth = 0;
    reset_castle_plans();
    count_hands();
    eval_breakdown b;
    eval_breakdown_sink = &b;
    node_cache_t cache;
    evaluate(side, 1, cache, -score_inf, score_inf);
    eval_breakdown_sink = nullptr;
    return b;
}

TEST(EvalEntering, PointsByLevelAndBigPieces) {
    // Gote's king on sente's back rank with nothing beside it covered (level 4); sente's king
    // at home (level 0).
    const std::string entered_all = "9/9/9/9/9/9/9/9/4K3k b 2r2b 1";
    const std::string entered_three = "9/9/9/9/9/9/9/9/4K3k b R2br 1";
    const std::string at_home = "4k4/9/9/9/9/9/9/9/4K4 b 2R2B 1";
    struct entry_case {
        const char* name;
        const std::string* position;
        int side;
        int entry;
    };
    const entry_case cases[] = {
        {"entered with all four big pieces", &entered_all, gote, 2 * 50 * 4},
        {"entered with three", &entered_three, gote, 50 * 4},
        {"outrun with none left", &entered_all, sente, 0},
        {"outrun with one left", &entered_three, sente, -50 * 4},
        {"no king has entered", &at_home, sente, 0},
    };
    for (const entry_case& c : cases) {
        SCOPED_TRACE(c.name);
        const eval_breakdown b = evaluate_late(*c.position, c.side);
        EXPECT_EQ(b.phase, 2);
        EXPECT_EQ(b.entry, c.entry);
        const int terms = b.tactical + b.material + b.potential + b.king_zone + b.big_pieces +
                          b.loose + b.placement + b.castle + b.shapes + b.hands + b.noise;
        EXPECT_EQ(b.before_adjust, (terms + b.entry) * 2);
    }
}

}  // namespace
}  // namespace quendo
