// The plan list: its filter, promotion rule, full-list replacement and exchange sort, and
// king_zone_attack_level with its edge and endgame rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "support/board_text.h"

namespace quendo {
namespace {

void set_position(const std::string& sfen) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    build_attack_maps();
}

std::vector<int> scores() {
    std::vector<int> out;
    for (int i = 0; i < plan_list.count; ++i) out.push_back(plan_list.entry[i].score);
    return out;
}
std::vector<int> targets() {
    std::vector<int> out;
    for (int i = 0; i < plan_list.count; ++i) out.push_back(plan_list.entry[i].to);
    return out;
}

// A gold in sente's hand (slot 111) dropped on a different square for every plan, so that the
// target names the entry.
constexpr const char* drop_position = "k8/9/9/9/9/9/9/9/8K b G 1";
constexpr int plan_list_gold_slot = 111;
// The i-th of twelve distinct empty squares of that position: 21..29, then 31...
constexpr int plan_square(int i) {
    return 21 + i % 9 + 10 * (i / 9);
}

TEST(PlanList, FullListKeepsTheStrongest) {
    set_position(drop_position);
    plan_setup_side(sente);
    const int start_scores[12] = {9, 4, 7, 4, 8, 6, 5, 9, 4, 7, 6, 5};
    for (int i = 0; i < 12; ++i)
        plan_add(plan_list_gold_slot, plan_square(i), start_scores[i], 1, 0, 0);
    ASSERT_EQ(plan_list.count, 12);

    plan_add(plan_list_gold_slot, 55, 4, 2, 0, 0);  // equal to the lowest: discarded
    EXPECT_EQ(plan_list.count, 12);
    for (int i = 0; i < 12; ++i) EXPECT_NE(plan_list.entry[i].to, 55);

    plan_add(plan_list_gold_slot, 56, 5, 3, 77,
             88);  // one higher: replaces the first 4 (entry 2) in place
    EXPECT_EQ(scores(), (std::vector<int>{9, 5, 7, 4, 8, 6, 5, 9, 4, 7, 6, 5}));
    EXPECT_EQ(plan_list.entry[1].to, 56);
    EXPECT_EQ(plan_list.entry[1].reason, 3);
    EXPECT_EQ(plan_list.entry[1].extra_square, 77);
    EXPECT_EQ(plan_list.entry[1].extra_value, 88);
    EXPECT_EQ(plan_list.entry[3].to, 24);
}

TEST(PlanList, NegativeScoresBecomeZero) {
    set_position(drop_position);
    plan_setup_side(sente);
    plan_add(plan_list_gold_slot, 55, -7, 1, 0, 0);
    ASSERT_EQ(plan_list.count, 1);
    EXPECT_EQ(plan_list.entry[0].score, 0);
    for (int i = 1; i < 12; ++i) plan_add(plan_list_gold_slot, plan_square(i), 3, 1, 0, 0);
    plan_add(plan_list_gold_slot, 56, -1, 1, 0, 0);  // lowest is 0: a negative plan is discarded
    EXPECT_EQ(plan_list.entry[0].to, 55);
    for (int i = 0; i < 12; ++i) EXPECT_NE(plan_list.entry[i].to, 56);
}

TEST(PlanList, PromotionRule) {
    // Sente: rook on 23 inside the enemy camp, silver on 74, pawn on 52; gote king on 91.
    set_position("k8/4P4/7R1/2S6/9/9/9/9/4K4 b - 1");
    plan_setup_side(sente);
    plan_add(23, 24, 5, 1, 0, 0);         // may promote, not promoted: left out
    plan_add(23, 24 | 0x80, 5, 1, 0, 0);  // the promoting move is kept
    plan_add(74, 73, 5, 1, 0, 0);         // a silver goes on without promotion
    plan_add(52, 51, 5, 1, 0, 0);         // a pawn onto the last rank must promote
    EXPECT_EQ(targets(), (std::vector<int>{24 | 0x80, 73, 51 | 0x80}));
}

TEST(PlanList, PinnedPiecesAndKingMoves) {
    // Sente's gold on 57 is pinned by gote's rook on 51 against the king on 59.
    set_position("k3r4/9/9/9/9/9/4G4/9/4K4 b - 1");
    plan_setup_side(sente);
    EXPECT_EQ(plan_move_rejected(57, 56), 0);  // along the file
    EXPECT_EQ(plan_move_rejected(57, 51), 0);  // taking the pinner
    EXPECT_EQ(plan_move_rejected(57, 47), 1);  // sideways
    EXPECT_EQ(plan_move_rejected(57, 46), 1);  // diagonal
    EXPECT_EQ(plan_move_rejected(59, 58), 0);

    // Gote's gold on 13 is pinned by sente's lance on 19; it still attacks 24 in the full map,
    // so sente's king may not plan to step there.
    set_position("8k/9/8g/9/7K1/9/9/9/8L b G 1");
    EXPECT_EQ(attack_map.free.count(24, 0), 0);
    EXPECT_EQ(attack_map.full.count(24, 0), 1);
    EXPECT_EQ(plan_move_rejected(25, 24), 1);
    EXPECT_EQ(plan_move_rejected(25, 35), 0);
    // Drops are never refused, even onto an attacked square.
    EXPECT_EQ(plan_move_rejected(111, 24), 0);
    plan_setup_side(sente);
    plan_add(111, 24, 5, 1, 0, 0);
    EXPECT_EQ(plan_list.count, 1);
}

TEST(PlanList, StaleOrMalformedPlansAddNothing) {
    set_position(drop_position);
    plan_setup_side(sente);
    plan_add(55, 54, 5, 1, 0, 0);                   // no piece on from
    plan_add(112, 54, 5, 1, 0, 0);                  // empty hand slot
    plan_add(plan_list_gold_slot, 50, 5, 1, 0, 0);  // a wall as target
    EXPECT_EQ(plan_list.count, 0);
}

// The trace hears every plan handed in, with what became of it; the list is the same with or
// without it.
TEST(PlanList, AddTraceNamesEachOutcome) {
    static std::vector<std::string> heard;
    heard.clear();
    plan_add_trace = [](const plan_entry& e, plan_add_outcome outcome, const char* why) {
        heard.push_back(std::to_string(e.to) + " " + plan_add_outcome_name(outcome) + " " + why);
    };
    set_position("k8/4P4/7R1/2S6/9/9/9/9/4K4 b - 1");
    plan_setup_side(sente);
    plan_add(23, 24, 5, 1, 0, 0);
    plan_add(52, 51, 5, 1, 0, 0);
    plan_add(55, 54, 5, 1, 0, 0);
    for (int i = 1; i < 12; ++i) plan_add(74, 73, 3, 1, 0, 0);
    plan_add(74, 63, 3, 1, 0, 0);
    plan_add(74, 65, 4, 1, 0, 0);
    plan_add_trace = nullptr;
    EXPECT_EQ(heard.size(), 16u);
    EXPECT_EQ(heard[0], "24 refused optional promotion");
    EXPECT_EQ(heard[1], "179 added ");  // 51 + 0x80: the pawn must promote
    EXPECT_EQ(heard[2], "54 refused stale");
    EXPECT_EQ(heard[14], "63 discarded ");
    EXPECT_EQ(heard[15], "65 replaced ");
    EXPECT_EQ(plan_list.count, 12);
}

TEST(PlanList, ExchangeSortOrder) {
    set_position(drop_position);
    plan_setup_side(sente);
    plan_add(plan_list_gold_slot, 21, 5, 1, 0, 0);  // A
    plan_add(plan_list_gold_slot, 22, 5, 1, 0, 0);  // B
    plan_add(plan_list_gold_slot, 23, 7, 1, 0, 0);  // C
    plan_sort();
    EXPECT_EQ(targets(), (std::vector<int>{23, 22, 21}));

    // Twelve entries with ties: the exchanges carry equal scores past each other, and the
    // search takes plans in exactly this order.
    plan_setup_side(sente);
    const int tie_scores[12] = {3, 5, 5, 1, 5, 3, 7, 3, 5, 1, 7, 3};
    for (int i = 0; i < 12; ++i)
        plan_add(plan_list_gold_slot, 31 + i % 9 + 10 * (i / 9), tie_scores[i], 1, 0, 0);
    plan_sort();
    EXPECT_EQ(scores(), (std::vector<int>{7, 7, 5, 5, 5, 5, 3, 3, 3, 3, 1, 1}));
    // Entries by the order they were added (1 = first).
    std::vector<int> order;
    for (int t : targets()) order.push_back(t >= 41 ? t - 41 + 10 : t - 31 + 1);
    EXPECT_EQ(order, (std::vector<int>{7, 11, 5, 2, 9, 3, 8, 6, 1, 12, 4, 10}));
}

struct zone_case {
    const char* name;
    const char* position;
    int stage;
    int context_side;  // plan_setup_side before the call
    int side;
    int square;
    int level;
};

TEST(KingZoneAttackLevel, Cases) {
    const zone_case cases[] = {
        {"the examined side's own king in the zone", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, sente, sente,
         58, 3},
        {"an enemy pawn two ahead", "9/9/4p4/9/9/9/9/9/9 b - 1", 0, sente, sente, 55, 1},
        {"an enemy lance two ahead", "9/9/4l4/9/9/9/9/9/9 b - 1", 0, sente, sente, 55, 2},
        {"an enemy silver two ahead", "9/9/4s4/9/9/9/9/9/9 b - 1", 0, sente, sente, 55, 3},
        {"an own silver is not counted", "9/9/4S4/9/9/9/9/9/9 b - 1", 0, sente, sente, 55, 0},
        {"an enemy knight two files aside", "9/9/9/9/2n6/9/9/9/9 b - 1", 0, sente, sente, 55, 2},
        {"a pawn three ranks ahead is outside", "9/4p4/9/9/9/9/9/9/9 b - 1", 0, sente, sente, 55,
         0},
        {"rank 1, two ahead would wrap onto rank 9", "k8/9/9/9/9/9/9/9/K4p3 b - 1", 0, sente, sente,
         51, 0},
        {"rank 9 for gote, two ahead would wrap onto rank 1", "k2S5/9/9/9/9/9/9/9/8K b - 1", 0,
         gote, gote, 59, 0},
        {"gote's zone is turned: a sente lance two below", "9/9/9/9/9/9/4L4/9/9 b - 1", 0, gote,
         gote, 55, 2},
        {"stage 0: an undefended pawn that the side attacks counts", "9/9/4p4/4P4/9/9/9/9/9 b - 1",
         0, sente, sente, 55, 1},
        {"stage 3: the same pawn adds nothing", "9/9/4p4/4P4/9/9/9/9/9 b - 1", 3, sente, sente, 55,
         0},
        {"stage 3: the context is gote's, so the map index of the pawn's side is sente's",
         "9/9/4p4/4P4/9/9/9/9/9 b - 1", 3, gote, sente, 55, 1},
        {"stage 3: a lance near the enemy king counts as in the opening",
         "4k4/9/2l6/9/9/9/9/9/9 b - 1", 3, sente, sente, 75, 2},
        {"stage 3: a lance far from the enemy king counts 1", "8k/9/2l6/9/9/9/9/9/9 b - 1", 3,
         sente, sente, 75, 1},
        {"stage 3: far lance guarded once by a rook, attacked twice",
         "2r5k/9/2l6/2P6/1N7/9/9/9/9 b - 1", 3, sente, sente, 75, 0},
        {"stage 2: far lance, four pieces other than pawns in hand",
         "8k/9/2l6/9/9/9/9/9/9 b GSNLP 1", 2, sente, sente, 75, 0},
        {"stage 3: far lance, three pieces other than pawns in hand",
         "8k/9/2l6/9/9/9/9/9/9 b GSNPP 1", 3, sente, sente, 75, 1},
    };
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_position(c.position);
        game_stage = static_cast<std::uint8_t>(c.stage);
        plan_setup_side(c.context_side);
        EXPECT_EQ(king_zone_attack_level(c.side, c.square), c.level);
    }
    game_stage = 0;
}

TEST(KingZoneAttackLevel, MirrorAndNoMutationOverTheCorpus) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    for (std::size_t n = 0; n < corpus.size(); n += 7) {
        const std::string& sfen = corpus[n];
        const std::string mirrored = test::mirror_sfen(sfen);
        for (int stage : {0, 3}) {
            game_stage = static_cast<std::uint8_t>(stage);
            for (int side : {sente, gote}) {
                int levels[100] = {};
                set_position(sfen);
                plan_setup_side(side);
                const test::state_snapshot before = test::state_snapshot::take();
                for (int sq = 11; sq <= 99; ++sq)
                    if (sq % 10) levels[sq] = king_zone_attack_level(side, sq);
                ASSERT_TRUE(before == test::state_snapshot::take()) << sfen;
                set_position(mirrored);
                plan_setup_side(opponent_of(side));
                for (int sq = 11; sq <= 99; ++sq) {
                    if (sq % 10 == 0) continue;
                    ASSERT_EQ(king_zone_attack_level(opponent_of(side), 110 - sq), levels[sq])
                        << sfen << " square " << sq;
                }
            }
        }
    }
    game_stage = 0;
}

}  // namespace
}  // namespace quendo
