// The node's king-danger state: the codes of both kings and the side-relative fields.
#include <gtest/gtest.h>

#include <string>

#include "analysis_support.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// A position with the code expected for each king; one call has to produce both.
struct code_case {
    const char* name;
    const char* position;
    int sente_code;
    int gote_code;
};

TEST(KingDangerState, Codes) {
    // The hand cases sit on both sides of a threshold: two rooks and a silver weigh 3 + 3 + 2 = 8
    // and give code 1, while a lance instead of the silver makes 7 and gives 0. A rook on 93
    // counts like one in hand.
    const code_case cases[] = {
        {"both kings at home, empty hands",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 0, 0},
        {"a king on the second rank with room ahead", "8k/4K4/9/9/9/9/9/9/9 b - 1", 32, 0},
        {"the same king pressed on two neighbours", "8k/3pKp3/9/9/9/9/9/9/9 b - 1", 2, 0},
        {"two rooks and a bishop in hand", "4k4/9/9/9/9/9/9/9/4K4 b 2RB 1", 1, 0},
        {"two rooks and a silver in hand (weight 8)", "4k4/9/9/9/9/9/9/9/4K4 b 2RS 1", 1, 0},
        {"two rooks and a lance in hand (weight 7)", "4k4/9/9/9/9/9/9/9/4K4 b 2RL 1", 0, 0},
        {"a rook in the enemy camp counts 3", "4k4/9/R8/9/9/9/9/9/4K4 b RS 1", 1, 0},
        {"strong hand, but the other king is out with room", "9/9/9/9/9/9/9/4k4/8K b 2RB 1", 0, 32},
        {"no sente king", "4k4/9/9/9/9/9/9/9/9 w 2RB 1", 0, 0},
    };
    for (const code_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        build_attack_maps();
        const test::state_snapshot before = test::state_snapshot::take();
        // Called for sente alone, yet gote's code is checked as well.
        EXPECT_EQ(assess_king_danger(sente), 0);
        EXPECT_EQ(king_danger_code[side_index(sente)], c.sente_code);
        EXPECT_EQ(king_danger_code[side_index(gote)], c.gote_code);
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

// The same position is assessed from each side in turn, so the own and enemy fields must trade
// places.
TEST(KingDangerState, FieldsFollowTheSide) {
    ASSERT_TRUE(test::set_sfen("8k/3pKp3/9/9/9/9/9/9/9 b 2RB 1"));
    build_attack_maps();
    assess_king_danger(gote);
    EXPECT_EQ(king_danger_state.own_king, 11);
    EXPECT_EQ(king_danger_state.enemy_king, 52);
    // Of the eight neighbours of 52, gote's pawns occupy 62 and 42 and attack 63 and 43, which
    // leaves 61, 51, 41 and 53.
    EXPECT_EQ(king_danger_state.enemy_escape, 4);
    EXPECT_EQ(king_danger_state.enemy_pressure, 2);
    EXPECT_EQ(king_danger_state.enemy_weight, 9);
    // The board is unchanged, so the attack maps still hold and need no rebuild.
    assess_king_danger(sente);
    EXPECT_EQ(king_danger_state.own_king, 52);
    EXPECT_EQ(king_danger_state.enemy_king, 11);
    EXPECT_EQ(king_danger_state.own_weight, 9);
}

struct measure_case {
    const char* name;
    const char* position;
    int square;
    int measure;
};

TEST(KingDangerState, AdvanceMeasure) {
    // Neighbouring cases differ in one feature: gote's rook on 49 attacks 41 beside the king and
    // lowers 4 to 3, and sente's gold on 52 raises the third-rank result from 1 to 4.
    const measure_case cases[] = {
        {"in its own camp", "4k4/9/9/9/9/9/4K4/9/9 b - 1", 57, 0},
        {"on the enemy back rank, sides free", "4K4/9/9/9/9/9/9/9/k8 b - 1", 51, 4},
        {"on the enemy back rank, a side attacked", "4K4/9/9/9/9/9/9/9/k4r3 b - 1", 51, 3},
        {"fourth rank, all ahead open and undefended", "k8/9/9/4K4/9/9/9/9/9 b - 1", 54, 1},
        {"third rank, open rank ahead", "k8/9/4K4/9/9/9/9/9/9 b - 1", 53, 1},
        {"third rank, guarded by a gold behind the line", "k8/4G4/4K4/9/9/9/9/9/9 b - 1", 53, 4},
    };
    for (const measure_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        build_attack_maps();
        EXPECT_EQ(king_advance_measure(sente, c.square), c.measure);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(c.position)));
        build_attack_maps();
        // The square turns with the board, so sente's 57 becomes gote's 53, and the measure must
        // not change.
        EXPECT_EQ(king_advance_measure(gote, 110 - c.square), c.measure) << "mirrored";
    }
}

}  // namespace
}  // namespace quendo
