// The static evaluation over the position corpus: every result inside the decided-game bounds
// unless the side's king is lost, the gote reading of the mirror image equal to the sente
// reading term by term (the one-sided terms left out exactly where they apply), the position
// untouched and the same result from a second call.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "eval/eval_cells.h"
#include "eval/eval_material.h"
#include "eval/evaluate.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// One evaluation as the think main makes it, with what the mirror comparison needs.
struct reading {
    eval_breakdown terms;
    // Both capture lists as (attacker, target, net) in list order, squares mirrored in the
    // mirror image.
    std::vector<std::tuple<int, int, int>> lists;
    // All four bishops and rooks on the board or in a hand (none in the piece box).
    bool all_big = false;
    // Both bishops in hand (the opening family's bishop-exchange rule of the material term).
    bool bishops_in_hand = false;
    // The castle plans the class gave the evaluated side and the other side.
    int plans[2] = {-1, -1};
};

// Sets the corpus position up as a think at game stage `stage` with opening class `senkei`
// would (both sides' castle plans chosen, node state of the root) and evaluates it for the
// side. Pieces get the slots of a game from the starting position, which the castle plans name
// them by, in pairs that the mirror image exchanges.
reading evaluate_node(const std::string& sfen, int side, int stage, int senkei, bool mirrored) {
    reading r;
    if (!test::set_sfen(sfen)) {
        ADD_FAILURE() << "position not read: " << sfen;
        return r;
    }
    test::number_pieces_in_pairs();
    teai = 0;
    score_inf = score_inf_for(0);
    eval_noise_flag = 0;
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(stage);
    search_depth = 0;
    search_level = 4;
    reset_castle_plans();
    current_senkei = static_cast<std::uint8_t>(senkei);
    for (int s : {side, opponent_of(side)}) choose_castle_plan(s);
    count_hands();

    const test::state_snapshot before = test::state_snapshot::take();
    r.terms = {};
    eval_breakdown_sink = &r.terms;
    node_cache_t cache;
    const int value = evaluate(side, 1, cache, -score_inf, score_inf);
    eval_breakdown_sink = nullptr;
    EXPECT_TRUE(before == test::state_snapshot::take()) << "evaluate changed the position";
    EXPECT_EQ(value, r.terms.result);
    EXPECT_FALSE(r.terms.stored);

    for (const capture_list_t& list : capture_list) {
        r.lists.emplace_back(-1, -1, list.count);
        for (int i = 0; i < list.count; ++i) {
            const capture_entry& e = list.entry[i];
            const auto sq = [mirrored](int q) { return mirrored ? 110 - q : q; };
            r.lists.emplace_back(sq(e.attacker), sq(e.target), e.net);
        }
    }
    r.plans[0] = castle_plan_index[side_index(side)];
    r.plans[1] = castle_plan_index[side_index(opponent_of(side))];
    r.all_big = count_big_pieces(sente) + count_big_pieces(gote) == 4;
    r.bishops_in_hand = is_hand_slot(cur_piece_list[35]) && is_hand_slot(cur_piece_list[36]);
    return r;
}

// Every result lies strictly inside (-score_inf, score_inf) except that of a side whose king
// the tactical term judges lost, which is exactly -score_inf.
void expect_in_range(const eval_breakdown& b) {
    if (b.king_lost) {
        EXPECT_EQ(b.result, -score_inf);
    } else {
        EXPECT_LT(std::abs(b.result), score_inf);
    }
}

// The terms of the two images that must agree. The ones the evaluation keeps one-sided on
// purpose are left out where their conditions hold:
// - tactical: the capture lists keep equal net gains in the order of their target squares,
//   which the mirror image reverses, and the term reads second entries; compared where both
//   images list the same entries in the same order;
// - potential: big_piece_ownership (read by attack_potential in phases 2 and 3) counts
//   sente's bishops and rooks; compared in phases 0-1 and wherever all four are in play;
// - big_pieces: the opening family exempts one colour's bishops from the shut-in penalty;
// - king_zone: the castle shape bonus of the opening families looks at one colour's castle;
// - shapes: the families' opening-shape rows are not each other's mirror images;
// - material: with both bishops in hand early, the opening family's side gains a point;
// - castle and placement: the class-to-plan table gives each colour its own plan for a class,
//   and the castle term measures the side's plan while the placement term's fifth-rank pawn
//   counts more under a Yagura plan of its owner; compared where both images chose the same
//   plans for the evaluated side and the other.
// The family rules hold for the codes of senkei_side_class 1 and 2; the sums are compared
// only where every term is.
struct compared_terms {
    bool tactical, potential, family_free, material, plans;
};

compared_terms what_to_compare(const reading& a, const reading& b, int stage, int senkei) {
    const bool family_free = senkei_side_class[senkei] == 0;
    const int phase = a.terms.phase;
    return {
        .tactical = a.lists == b.lists,
        .potential = phase < 2 || (a.all_big && b.all_big),
        .family_free = family_free,
        .material = family_free || !a.bishops_in_hand || stage >= 2 || phase >= 2,
        .plans = a.plans[0] == b.plans[0] && a.plans[1] == b.plans[1],
    };
}

void expect_mirror_equal(const reading& a, const reading& b, int stage, int senkei,
                         int& compared_sums) {
    const eval_breakdown& x = a.terms;
    const eval_breakdown& y = b.terms;
    const compared_terms c = what_to_compare(a, b, stage, senkei);
    EXPECT_EQ(x.phase, y.phase);
    EXPECT_EQ(x.weight, y.weight);
    EXPECT_EQ(x.zone_factor, y.zone_factor);
    EXPECT_EQ(x.king_lost, y.king_lost);
    if (c.tactical) {
        EXPECT_EQ(x.tactical, y.tactical);
    }
    if (c.material) {
        EXPECT_EQ(x.material, y.material);
    }
    const bool early_terms_equal = c.tactical && c.material;
    // Later terms run only when the lazy cuts did not return, which depends on the sum so far.
    if (!early_terms_equal) return;
    EXPECT_EQ(x.lazy_cut, y.lazy_cut);
    if (c.potential) {
        EXPECT_EQ(x.potential, y.potential);
    }
    if (c.family_free) {
        EXPECT_EQ(x.king_zone, y.king_zone);
    }
    if (c.family_free) {
        EXPECT_EQ(x.big_pieces, y.big_pieces);
    }
    EXPECT_EQ(x.loose, y.loose);
    if (c.plans) {
        EXPECT_EQ(x.placement, y.placement);
        EXPECT_EQ(x.castle, y.castle);
    }
    if (c.family_free) {
        EXPECT_EQ(x.shapes, y.shapes);
    }
    EXPECT_EQ(x.hands, y.hands);
    EXPECT_EQ(x.noise, y.noise);
    EXPECT_EQ(x.entry, y.entry);
    if (c.potential && c.family_free && c.plans) {
        EXPECT_EQ(x.before_adjust, y.before_adjust);
        EXPECT_EQ(x.adjust, y.adjust);
        EXPECT_EQ(x.result, y.result);
        ++compared_sums;
    }
}

// Every step-th corpus position from offset on.
std::vector<std::string> sample(const std::vector<std::string>& corpus, int step, int offset) {
    std::vector<std::string> out;
    for (std::size_t i = static_cast<std::size_t>(offset); i < corpus.size(); i += step)
        out.push_back(corpus[i]);
    return out;
}

TEST(EvalCorpus, RangeMirrorAndNoMutation) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    int pairs = 0, compared_sums = 0, lost = 0, index = 0;
    for (int stage = 0; stage <= 3; ++stage) {
        // Every position in two of the stages: 0 and 2, or 1 and 3.
        for (const std::string& sfen : sample(corpus, 2, stage % 2)) {
            SCOPED_TRACE(sfen);
            // The opening classes in turn, the families' codes among them.
            const int senkei = index++ % senkei_code_count;
            for (int side : {sente, gote}) {
                SCOPED_TRACE(::testing::Message() << "stage " << stage << " side "
                                                  << (side ? "b" : "w") << " class " << senkei);
                const reading a = evaluate_node(sfen, side, stage, senkei, false);
                const reading b =
                    evaluate_node(test::mirror_sfen(sfen), opponent_of(side), stage, senkei, true);
                expect_in_range(a.terms);
                expect_in_range(b.terms);
                lost += a.terms.king_lost;
                expect_mirror_equal(a, b, stage, senkei, compared_sums);
                ++pairs;
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
    RecordProperty("pairs", pairs);
    RecordProperty("compared_sums", compared_sums);
    RecordProperty("lost", lost);
    // A third of the pairs has no tie the mirror reorders and no one-sided term that applies
    // (half the classes are the families').
    EXPECT_GT(compared_sums, pairs / 4);
}

// The one-sided readings the mirror run leaves out for the castle plans: the class gives each
// colour its own plan, and a pawn on the fifth rank's 45 (gote: 65) gains 20 only when its
// owner follows a Yagura plan, whatever the other side's plan.
TEST(EvalCorpus, PawnOnFortyFiveCountsWithItsOwnersYaguraPlan) {
    const std::string pawn_45 = test::sfen_of({{59, "K"}, {51, "k"}, {45, "P"}});
    const std::string pawn_65 = test::mirror_sfen(pawn_45);
    struct plan_case {
        const std::string* position;
        int sente_plan, gote_plan, side;
        int bonus;
    };
    constexpr int yagura = 2, other = 1;
    for (const plan_case& c : {
             plan_case{&pawn_45, yagura, -1, sente, 20},
             plan_case{&pawn_45, other, yagura, sente, 0},
             plan_case{&pawn_65, -1, yagura, gote, 20},
             plan_case{&pawn_65, yagura, other, gote, 0},
         }) {
        SCOPED_TRACE(*c.position + " plans " + std::to_string(c.sente_plan) + "/" +
                     std::to_string(c.gote_plan));
        ASSERT_TRUE(test::set_sfen(*c.position));
        build_attack_maps();
        set_eval_cells(c.side);
        castle_plan_index[side_index(sente)] = castle_plan_index[side_index(gote)] = -1;
        const int plain = piece_placement(c.side);
        castle_plan_index[side_index(sente)] = c.sente_plan;
        castle_plan_index[side_index(gote)] = c.gote_plan;
        EXPECT_EQ(piece_placement(c.side) - plain, c.bonus);
    }
    castle_plan_index[0] = castle_plan_index[1] = -1;
    // The class-to-plan table: one class, a plan for each colour that is not the other's.
    EXPECT_NE(senkei_castle_table[23][0], senkei_castle_table[23][3]);
}

// With the noise off a second evaluation of the same node gives the same terms.
TEST(EvalCorpus, RepeatedCallsAgree) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    for (const std::string& sfen : sample(corpus, 97, 5)) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const int side = teban;
        for (int stage : {0, 2}) {
            const reading first = evaluate_node(sfen, side, stage, 0, false);
            const reading second = evaluate_node(sfen, side, stage, 0, false);
            EXPECT_EQ(first.terms.result, second.terms.result);
            EXPECT_EQ(first.terms.before_adjust, second.terms.before_adjust);
            EXPECT_EQ(first.terms.tactical, second.terms.tactical);
        }
    }
}

}  // namespace
}  // namespace quendo
