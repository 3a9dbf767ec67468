// The static evaluation's frame: the even-game adjustment and its boundaries, the clamp, the
// lazy cuts, what reaches the node hash, the phase raised by the game stage, noise, and the
// lost king.
#include <gtest/gtest.h>

#include <string>

#include "eval/eval_cells.h"
#include "eval/evaluate.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_state.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo {
namespace {

const std::string start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// Gote's pawn on 54 and sente's gold on 55 attack each other, nothing defends either.
const std::string gold_and_pawn = "4k4/9/9/4p4/4G4/9/9/9/4K4 b - 1";
// Sente's king on 59 in check from a gold on 58 that a lance on 57 defends: no escape.
const std::string mated = "8k/9/9/9/9/9/4l4/4g4/4K4 b - 1";
// The same check without the lance: the king takes the gold.
const std::string escapable = "8k/9/9/9/9/9/9/4g4/4K4 b - 1";

int hook_score = 0;
int fixed_score(int) {
    return hook_score;
}

class EvalFrame : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        table_enable_flags = 3;
        node_hash_alloc();
        node_hash_clear();
        teai = 0;
        eval_noise_flag = 0;
        eval_count = 0;
        search_level = 0;
        score_inf = score_inf_for(0);
        eval_breakdown_sink = &terms;
    }
    void TearDown() override {
        eval_breakdown_sink = nullptr;
        eval_adjust_input_hook = nullptr;
        eval_noise_flag = 0;
        teai = 0;
        game_stage = 0;
        score_inf = 0;
        node_hash_free();
        BackendFixture::TearDown();
    }

    // The position at ply 0 as a quiet node past the tactical horizon, unless depth says
    // otherwise.
    bool set(const std::string& sfen, int stage = 0, int depth = 20) {
        game_stage = static_cast<std::uint8_t>(stage);
        return test::set_target_node(sfen, test::node_setup{stage, 0, depth, 1});
    }
    int eval(int side, int nostore = 1, int alpha = 0, int beta = 0) {
        node_cache_t cache;
        if (alpha == 0 && beta == 0) {
            alpha = -score_inf;
            beta = score_inf;
        }
        return evaluate(side, nostore, cache, alpha, beta);
    }

    eval_breakdown terms;
};

TEST_F(EvalFrame, EvenGameAdjustmentStartsAtFiveHundred) {
    struct row {
        const char* name;
        const std::string& sfen;
        int side;
        int teai;
        int score;
        int expect;
    };
    // Start position: both hands empty, no capture for either side.
    const row rows[] = {
        {"500 gets both bonuses", start, sente, 0, 500, 650},
        {"499 gets nothing", start, sente, 0, 499, 499},
        {"-500 gets both penalties", start, sente, 0, -500, -650},
        {"-499 gets nothing", start, sente, 0, -499, -499},
        {"a handicap game gets nothing", start, sente, 1, 500, 500},
        {"opponent with pawns only in hand",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPP2/1B5R1/LNSGKGSNL b 2p 1", sente, 0, 500, 600},
        {"opponent with a gold in hand",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPP1/1B5R1/LNSGK1SNL b gp 1", sente, 0, 500, 550},
        {"losing side with pawns only in hand",
         "lnsgkgsnl/1r5b1/pppppppp1/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1", sente, 0, -500, -600},
        {"gote's view of the same hands",
         "lnsgkgsnl/1r5b1/pppppppp1/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b P 1", gote, 0, 500, 600},
        {"opponent can win a piece", gold_and_pawn, sente, 0, 500, 600},
        {"the side can win a piece", gold_and_pawn, sente, 0, -500, -600},
    };
    eval_adjust_input_hook = fixed_score;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(set(r.sfen));
        teai = r.teai;
        hook_score = r.score;
        EXPECT_EQ(eval(r.side), r.expect);
        EXPECT_EQ(terms.before_adjust, r.score);
        EXPECT_EQ(terms.adjust, r.expect - r.score);
    }
}

TEST_F(EvalFrame, ResultStaysInsideTheDecidedBounds) {
    ASSERT_TRUE(set(start));
    eval_adjust_input_hook = fixed_score;
    hook_score = 100000;
    EXPECT_EQ(eval(sente), score_inf - 1);
    hook_score = -100000;
    EXPECT_EQ(eval(sente), -(score_inf - 1));
}

TEST_F(EvalFrame, LazyCutsAndNostoreNeverWriteTheNodeHash) {
    // Phase 0: far below the window, the first cut returns the tactical and material sum.
    ASSERT_TRUE(set(start));
    const int full = eval(sente, 0);
    EXPECT_EQ(terms.lazy_cut, 0);
    ASSERT_NE(node_hash_probe(sente), nullptr);
    EXPECT_EQ(node_hash_probe(sente)->value, full);
    EXPECT_EQ(node_hash_probe(sente)->kind, 1);

    node_hash_clear();
    const int cut = eval(sente, 0, 2000, 2001);
    EXPECT_EQ(terms.lazy_cut, 1);
    EXPECT_EQ(cut, terms.tactical + terms.material);
    EXPECT_FALSE(terms.stored);
    EXPECT_EQ(node_hash_probe(sente), nullptr);

    // Phase 2 (stage 2): the second cut, after the king zone, scaled by the phase.
    ASSERT_TRUE(set(start, 2));
    const int cut2 = eval(sente, 0, -20000, -19999);
    EXPECT_EQ(terms.lazy_cut, 2);
    EXPECT_EQ(cut2, 2 * (terms.tactical + terms.material + terms.king_zone));
    EXPECT_EQ(node_hash_probe(sente), nullptr);

    ASSERT_TRUE(set(start));
    eval(sente, 1);
    EXPECT_EQ(terms.lazy_cut, 0);
    EXPECT_FALSE(terms.stored);
    EXPECT_EQ(node_hash_probe(sente), nullptr);
}

TEST_F(EvalFrame, StageTwoWeighsAnOpeningNodeAsMiddleGame) {
    ASSERT_TRUE(set(start, 2));
    const int result = eval(sente);
    EXPECT_EQ(terms.phase, 2);
    EXPECT_EQ(terms.weight, 12);
    EXPECT_EQ(terms.zone_factor, 2);
    EXPECT_EQ(terms.lazy_cut, 0);
    const int sum = terms.tactical + terms.material + terms.potential + terms.king_zone +
                    terms.big_pieces + terms.loose + terms.placement + terms.castle + terms.shapes +
                    terms.hands + terms.noise + terms.entry;
    EXPECT_EQ(terms.before_adjust, 2 * sum);
    EXPECT_EQ(result, terms.before_adjust + terms.adjust);

    ASSERT_TRUE(set(start, 0));
    eval(sente);
    EXPECT_EQ(terms.phase, 0);
    EXPECT_EQ(terms.weight, 27);
    EXPECT_EQ(terms.zone_factor, 1);
}

TEST_F(EvalFrame, NoiseOnlyWhenTheFlagIsSet) {
    ASSERT_TRUE(set(start));
    const int a = eval(sente);
    const int b = eval(sente);
    EXPECT_EQ(a, b);
    EXPECT_EQ(terms.noise, 0);
    EXPECT_EQ(eval_count, 2);

    eval_noise_flag = 1;
    eval_count = 4;
    const int c = eval(sente);  // the fifth call adds 5
    EXPECT_EQ(terms.noise, 5);
    EXPECT_EQ(c, a + 5);
}

TEST_F(EvalFrame, AKingWithNoEscapeIsLostAndStored) {
    for (const int depth : {0, 20}) {
        SCOPED_TRACE(depth);
        ASSERT_TRUE(set(mated, 0, depth));
        node_hash_clear();
        EXPECT_EQ(eval(sente, 0), -score_inf);
        EXPECT_TRUE(terms.king_lost);
        ASSERT_NE(node_hash_probe(sente), nullptr);
        EXPECT_EQ(node_hash_probe(sente)->value, -score_inf);
    }
    // Past the tactical horizon a check the king can answer is scored like any position.
    ASSERT_TRUE(set(escapable, 0, 20));
    const int r = eval(sente, 0);
    EXPECT_FALSE(terms.king_lost);
    EXPECT_GT(r, -score_inf);
}

TEST_F(EvalFrame, EveryExitClearsTheCurrentMove) {
    struct exit_case {
        const std::string& sfen;
        int alpha, beta;
    };
    for (const exit_case& c :
         {exit_case{start, 0, 0}, exit_case{start, 2000, 2001}, exit_case{mated, 0, 0}}) {
        ASSERT_TRUE(set(c.sfen));
        cur_move = move_pair{77, 76};
        eval(sente, 1, c.alpha, c.beta);
        EXPECT_EQ(cur_move.from, 0);
        EXPECT_EQ(cur_move.to, 0);
    }
}

}  // namespace
}  // namespace quendo
