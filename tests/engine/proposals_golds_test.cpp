// The gold, silver and promotion proposers: each alone on small positions (sente to move unless
// the text says otherwise), the same positions turned round for gote, and the corpus mirror.
// Hand slot 111 is the first hand slot of these positions: the only piece sente holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/attack_proposals.h"
#include "position/position_stack.h"
#include "proposal_fixture.h"
#include "search/node_state.h"
#include "support/scoped_globals.h"

namespace quendo {
namespace {

using test::proposal_case;
using test::proposed;

// Attack on a gold of a king on its back rank: the knight 95-83 attacks the gold on 71 from a
// square nothing guards; the silver's moves towards 71 land on squares the gold holds (unsafe).
const char* const back_rank_golds = "2g1k4/9/3S5/9/N8/9/9/9/4K4 b - 1";
// Pawn 54 and knight 75 promote on 53 and 63, both in the zone of the king on 51.
const char* const promotions = "4k4/9/9/4P4/2N6/9/9/9/4K4 b - 1";
// Gote silver on 55, a gold in sente's hand.
const char* const silver_in_centre = "k8/9/9/9/4s4/9/9/9/8K b G 1";
// Silver 57 to 46 attacks the gold on 35 in an even fight (one attacker each); the bishop on 88
// backs it from 79, the square behind the silver on that diagonal (68, nearer, is held by the
// king alone).
const char* const silver_and_bishop = "k8/9/9/9/6g2/9/4S4/1B7/4K4 b - 1";
// The dragon on 69 reaches 61, diagonally behind the gold on 52; the gote king on 11 is too far
// for the second test.
const char* const dragon_behind_gold = "8k/4g4/9/9/9/9/9/9/3+RK4 b - 1";
// Tokin on 51, the king on 21 further along the rank, a rook on 89 and one in hand.
const char* const tokin_on_king_rank = "4+P2k1/9/9/9/9/9/9/9/1R2K4 b R 1";
// Gold 63 next to the king's file (king 31) with a gote silver on 32.
const char* const gold_near_silver = "6k2/6s2/3G5/9/9/9/9/9/4K4 b - 1";
// Gold on the back rank (41) beside the king on 21.
const char* const gold_on_back_rank = "5G1k1/9/9/9/9/9/9/9/4K4 b - 1";

TEST(GoldProposals, Fixtures) {
    const proposal_case cases[] = {
        {"back-rank king: knight attacks the gold", prop_attack_golds_back_rank_king,
         back_rank_golds, "95 83 20"},
        {"back-rank king: front square guarded twice", prop_attack_golds_back_rank_king,
         "2g1kg3/9/3S5/9/N8/9/9/9/4K4 b - 1", ""},
        {"back-rank king: king off the back rank", prop_attack_golds_back_rank_king,
         "2g6/4k4/3S5/9/N8/9/9/9/4K4 b - 1", ""},

        {"promotions near the king (53 and 63 promoted)", prop_promote_near_king, promotions,
         "54 181 10, 75 191 10"},
        // Only a lance on 31 near 53 and 63: zone level 2 is not enough.
        {"promotion: no major piece or king near", prop_promote_near_king,
         "6l1k/9/9/4P4/2N6/9/9/9/4K4 b - 1", ""},
        // The gold on 52 guards 53 and 63: one attacker each side is not more.
        {"promotion: even fight", prop_promote_near_king, "4k4/4g4/9/4P4/2N6/9/9/9/4K4 b - 1", ""},

        {"gold drops beside and behind the silver", prop_gold_drop_at_silver, silver_in_centre,
         "111 45 4, 111 65 4, 111 54 4"},
        {"gold drop: squares the gold on 44 holds are skipped", prop_gold_drop_at_silver,
         "k8/9/9/5g3/4s4/9/9/9/8K b G 1", "111 65 4"},
        {"gold drop: promoted silver is no target", prop_gold_drop_at_silver,
         "k8/9/9/9/4+s4/9/9/9/8K b G 1", ""},
        // Stage 3: the silver on 56 is five steps from both kings, then four from sente's king
        // on 19, then four from gote's king on 98.
        {"gold drop, stage 3: silver far from the kings", prop_gold_drop_at_silver,
         "k7K/9/9/9/9/4s4/9/9/9 b G 1", "", 0, 3},
        {"gold drop, stage 3: silver near the own king", prop_gold_drop_at_silver,
         "k8/9/9/9/9/4s4/9/9/8K b G 1", "111 46 4, 111 66 4, 111 55 4", 0, 3},
        {"gold drop, stage 3: silver near the enemy king", prop_gold_drop_at_silver,
         "8K/9/9/9/9/4s4/9/k8/9 b G 1", "111 46 4, 111 66 4, 111 55 4", 0, 3},

        {"bishop behind the silver", prop_bishop_behind_guard, silver_and_bishop, "88 79 20"},
        // A pawn on 45 is the guard of 46: the even fight there does not count.
        {"bishop behind: pawn guards the square", prop_bishop_behind_guard,
         "k8/9/9/5p3/9/9/4S4/1B7/4K4 b - 1", ""},

        {"dragon behind the gold", prop_attack_enemy_gold, dragon_behind_gold, "69 61 5"},
        // The gold on 52 guarded only by its king: the rook drops with the attack-square
        // generator's score of 55 and more come first in its list (32, 22); 54 to 58 score 49.
        {"major piece attacks the gold beside its king", prop_attack_enemy_gold,
         "4k4/4g4/9/9/9/1B7/9/9/4K4 b R 1", "111 32 5, 111 22 5"},
        // The generator lists 12-23 promoting, then 12-23 plain, which the adder refuses: only
        // the moves it takes count toward the two, so the horse 34-23 is the second.
        {"major piece attacks: refused moves do not count", prop_attack_enemy_gold,
         "4kg3/8B/9/6+B2/9/9/9/9/4K4 b - 1", "12 151 5, 34 23 5"},

        // Walking 61, 71, 81, 91 behind the tokin: the rook drop on each, and the rook 89 onto
        // 81 (promoting with one more, and plain).
        {"rook behind the tokin", prop_rook_behind_tokin, tokin_on_king_rank,
         "111 61 10, 111 71 10, 89 209 11, 89 81 10, 111 81 10, 111 91 10"},
        {"tokin: a gold two files on", prop_rook_behind_tokin, "4+P1g1k/9/9/9/9/9/9/9/4K4 b R 1",
         "111 61 10, 111 71 10, 111 81 10, 111 91 10"},
        // The silver on 72 guards 61 and 81: the walk stops before 61.
        {"tokin: square behind it guarded", prop_rook_behind_tokin,
         "4+P2k1/2s6/9/9/9/9/9/9/1R2K4 b R 1", ""},
        {"tokin: on the king's file", prop_rook_behind_tokin, "1k7/1+P7/9/9/9/9/9/9/4K4 b R 1", ""},
        // Walking 71, 81: the silver on 92 guards 81, where the walk ends.
        {"tokin: the walk ends at a guarded square", prop_rook_behind_tokin,
         "3+P2k2/s8/9/9/9/9/9/9/4K4 b R 1", "111 71 10"},

        // 53: the silver on 32 is two files on and one rank ahead; 52: the silver two files on.
        {"gold step toward the king's file", prop_gold_step_to_king_file, gold_near_silver,
         "63 53 5, 63 52 5"},
        // Only the gold on 44, behind and beyond 53, is in reach: priority 3.
        {"gold step with 3", prop_gold_step_to_king_file, "6k2/9/3G5/5g3/9/9/9/9/4K4 b - 1",
         "63 53 3"},
        // Back to 42; the step to 31 is refused, since the king holds it as well.
        {"gold steps back from the back rank", prop_gold_step_to_king_file, gold_on_back_rank,
         "41 42 5"},
        {"gold step: the king's own file", prop_gold_step_to_king_file,
         "3k5/3s5/3G5/9/9/9/9/9/4K4 b - 1", ""},
        {"gold step: more than five ranks from the king", prop_gold_step_to_king_file,
         "6k2/6s2/9/9/9/9/9/3G5/4K4 b - 1", ""},
        // A silver does not step sideways: only gold movers take the step.
        {"gold step: not a silver", prop_gold_step_to_king_file, "6k2/6s2/3S5/9/9/9/9/9/4K4 b - 1",
         ""},
        {"gold step: a promoted silver steps", prop_gold_step_to_king_file,
         "6k2/6s2/3+S5/9/9/9/9/9/4K4 b - 1", "63 53 5, 63 52 5"},
        {"gold step below the root", prop_gold_step_to_king_file, gold_near_silver,
         "63 53 5, 63 52 5", 1},
    };
    for (const proposal_case& c : cases)
        EXPECT_EQ(proposed(c.proposer, c.sfen, c.ply, c.stage), c.expected) << c.what;
}

// Each side has its own shape, chosen by the opening family of the think.
TEST(GoldProposals, OpeningSilverAdvance) {
    test::ScopedGlobals keep(current_senkei);
    struct row {
        int senkei;  // 4: class 2, 7: class 1, 0: neither
        const char* sfen;
        const char* expected;
    };
    const row rows[] = {
        {4, "4k4/9/9/6P2/9/5S3/9/9/4K4 b - 1", "46 35 5"},
        {7, "4k4/9/9/6P2/9/5S3/9/9/4K4 b - 1", ""},
        {0, "4k4/9/9/6P2/9/5S3/9/9/4K4 b - 1", ""},
        {7, "4k4/9/9/3s5/9/2p6/9/9/4K4 w - 1", "64 75 5"},
        {4, "4k4/9/9/3s5/9/2p6/9/9/4K4 w - 1", ""},
        // The gote gold on 25 holds 35 as well: one attacker each.
        {4, "4k4/9/9/6P2/7g1/5S3/9/9/4K4 b - 1", ""},
    };
    for (const row& r : rows) {
        current_senkei = static_cast<std::uint8_t>(r.senkei);
        EXPECT_EQ(proposed(prop_opening_silver_advance, r.sfen), r.expected)
            << r.senkei << " " << r.sfen;
    }
}

// The positive fixtures turned round: gote proposes the mirrored moves.
TEST(GoldProposals, GoteMirrorsTheFixtures) {
    const struct {
        void (*proposer)();
        const char* sfen;
    } rows[] = {
        {prop_attack_golds_back_rank_king, back_rank_golds},
        {prop_promote_near_king, promotions},
        {prop_gold_drop_at_silver, silver_in_centre},
        {prop_bishop_behind_guard, silver_and_bishop},
        {prop_attack_enemy_gold, dragon_behind_gold},
        {prop_rook_behind_tokin, tokin_on_king_rank},
        {prop_gold_step_to_king_file, gold_near_silver},
        {prop_gold_step_to_king_file, gold_on_back_rank},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sfen);
        int total = 0;
        ASSERT_TRUE(test::set_sfen(r.sfen));
        const auto sente_moves = test::run_alone(r.proposer, false, total);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(r.sfen)));
        const auto gote_moves = test::run_alone(r.proposer, true, total);
        EXPECT_FALSE(sente_moves.empty());
        EXPECT_EQ(sente_moves, gote_moves);
    }
}

// prop_opening_silver_advance is left out: each opening family has its shape for one side only.
TEST(GoldProposals, CorpusMirroredAndUnchanged) {
    const std::vector<void (*)()> proposers = {
        prop_attack_golds_back_rank_king, prop_promote_near_king, prop_gold_drop_at_silver,
        prop_bishop_behind_guard,         prop_attack_enemy_gold, prop_rook_behind_tokin,
        prop_gold_step_to_king_file};
    EXPECT_GT(test::corpus_mirror_proposals(proposers), 0);
}

}  // namespace
}  // namespace quendo
