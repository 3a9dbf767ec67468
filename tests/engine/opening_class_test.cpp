// The opening classification: the start position by book choice, handicaps, the rook and
// previous-class rules, one fixture per branch of the tree and per sub-classifier, the
// random digit's ranges, the Yagura class list and the trial's side effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "opening_fixture.h"
#include "plans/castle_plans.h"
#include "plans/opening_class.h"

namespace quendo {
namespace {

int injected_digit = 0;
int fixed_digit() {
    return injected_digit;
}

struct class_case {
    const char* what;
    const char* moves;
    int side;
    int previous;
    int expected;
    int sente_choice = 1;
    int gote_choice = 1;
};

int classify(const class_case& c) {
    test::reset_opening_state();
    book_choice = {c.sente_choice, c.gote_choice};
    test::opening_position(c.moves, c.side);
    current_senkei = static_cast<std::uint8_t>(c.previous);
    return classify_senkei(c.side);
}

TEST(OpeningClass, StartPositionByBookChoice) {
    const class_case cases[] = {
        {"sente, any choice", "", sente, 0, 18, 1},
        {"sente, ranging choice 2", "", sente, 0, 7, 2},
        {"sente, choice 8", "", sente, 0, 7, 8},
        {"sente, choice 9", "", sente, 0, 7, 9},
        {"sente, choice 12", "", sente, 0, 18, 12},
        {"gote, any choice", "", gote, 0, 12, 1, 1},
        {"gote, choice 2", "", gote, 0, 4, 1, 2},
        {"gote, choice 9", "", gote, 0, 4, 1, 9},
        {"gote, choice 12", "", gote, 0, 23, 1, 12},
    };
    for (const class_case& c : cases) EXPECT_EQ(classify(c), c.expected) << c.what;
}

TEST(OpeningClass, HandicapsAndStagesDoNotLookAtTheBoard) {
    for (int t = 2; t <= 9; ++t) {
        test::reset_opening_state();
        ASSERT_TRUE(test::set_sfen("9/9/9/9/9/9/9/9/9 b - 1"));  // no pieces at all
        teai = t;
        EXPECT_EQ(classify_senkei(sente), t <= 7 ? 1 : 0) << t;
        EXPECT_EQ(classify_senkei(gote), t >= 3 && t <= 5 ? 1 : 0) << t;
    }
    test::reset_opening_state();
    test::opening_position("");
    game_stage = 3;
    EXPECT_EQ(classify_senkei(sente), 0);
}

TEST(OpeningClass, RooksInHandOrOnOneSide) {
    // Sente's rook took gote's: the previous class stays (0 stays 0).
    EXPECT_EQ(classify({"rook in hand", "2882", sente, 13, 13}), 13);
    EXPECT_EQ(classify({"rook in hand, class 0", "2882", sente, 0, 0}), 0);
    test::reset_opening_state();
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/9/9/1R5R1/4K4 b - 1"));
    build_attack_maps();
    current_senkei = 13;
    EXPECT_EQ(classify_senkei(sente), 0);
}

TEST(OpeningClass, Branches) {
    const class_case cases[] = {
        // Before the branches.
        {"gote's bishop trade with sente's rook home", "2288 8878", gote, 0, 34},
        {"rook exchange, king on 58", "2723 2826 5958", sente, 0, 26},
        {"rook exchange, king on 69 with gold 59", "2723 2826 5969 4959", sente, 0, 27},
        {"previous Yagura, bishop home", "", sente, 2, 8},
        // T1: no pawn on the rook files' second ranks.
        {"T1", "2716 8394", sente, 0, 1},
        // T2 without gote's 83 pawn.
        {"T2 without the 83 pawn", "8394", sente, 0, 12},
        {"T2 without the 83 pawn, gote choice 7", "8394 6766 7967", sente, 0, 20, 1, 7},
        // T3: gote's 83, 71, 61 shape while sente's silver has left 39.
        {"T3", "3948", sente, 0, 11},
        {"T3 for gote, choice 12", "3948", gote, 0, 23, 1, 12},
        {"T3 for gote, silver on 33", "3948 3334 3133", gote, 0, 8},
        // T4: by the previous class.
        {"T4 previous 3", "3948 7162", sente, 3, 32},
        {"T4 previous 8, bishop home", "3948 7162", sente, 8, 8},
        // T5: the bishop home, then the trial.
        {"T5 bishop home", "3948 7162", sente, 0, 8},
        {"T5 bishops facing", "3948 7162 7776 3334", sente, 0, 1},
        {"T5 trial", "3948 7162 8898", sente, 0, 8},
        // C with a bishop in hand.
        {"C bishop in hand", "8822 3122", sente, 0, 3},
        {"C bishop in hand, silver on 26", "8822 3122 3926", sente, 0, 40},
        {"C bishop in hand, silver on 46", "8822 3122 3946", sente, 0, 41},
        // A: sente ranges.
        {"A, sente ranging default", "2868", sente, 0, 7},
        {"A, the 57 pawn in front of a central rook", "2855", sente, 0, 18},
        {"A, previous 24 with the lance home and silver 38", "2868 3938", sente, 24, 7},
        {"A, previous 24 without the silver", "2868", sente, 24, 24},
        {"A, double ranging", "2868 8242", sente, 0, 15},
        {"A, double ranging, silver 38", "2868 8242 3938", sente, 0, 7},
        {"A, double ranging for gote", "2868 8242 7172", gote, 0, 4},
        // B: gote ranges.
        {"B, gote ranging default", "8242", gote, 0, 4},
        {"B, gote previous 23 with lance and silver home", "8242 7172", gote, 23, 4},
        {"B, sente's ranging-rook set-up", "8242", sente, 0, 7, 2},
    };
    for (const class_case& c : cases) {
        EXPECT_EQ(classify(c), c.expected) << c.what;
    }
}

TEST(OpeningClass, SubClassifiers) {
    const class_case cases[] = {
        // Yagura (from a previous class 2 with the bishop off 88).
        {"Y bishop 26", "8826", sente, 2, 37},
        {"Y enemy rook 62, bishop 33", "7776 8877 8262 3334 2233", sente, 2, 31},
        {"Y pawns 27 and 47", "7776 8877", sente, 2, 32},
        {"Y pawn 45", "7776 8877 4745", sente, 2, 46},
        {"Y default", "7776 8877 2726 4746 2625", sente, 2, 2},
        {"Y for gote, bishop 84", "3334 2284", gote, 2, 37},
        // Sente ranging.
        {"ranging, king 19, rook 76", "5919 2876", sente, 0, 45},
        {"ranging, king 19, gote holds a bishop", "5919 2868 2288 8822", sente, 0, 24},
        {"ranging, silver 38, rook 76", "2876 3938", sente, 0, 43},
        {"ranging, lance 18", "2868 1918", sente, 0, 24},
        {"ranging, lance 18, rook 76", "2876 1918", sente, 0, 45},
        {"ranging, choice 12", "2868", sente, 0, 24, 12},
        // Gote ranging: its hand test reads gote's hand.
        {"gote ranging, king 91, rook 34", "5191 8234", gote, 0, 44},
        {"gote ranging, silver 72, rook 34", "8234 7172", gote, 0, 42},
        {"gote ranging, gote holds a bishop", "5191 8242 8822 3122", gote, 0, 23},
        // Gote's static shapes in branch A.
        {"S silvers 32 and 42", "2868 7132 3142", gote, 0, 30},
        {"S king 21", "2868 5121", gote, 0, 36},
        {"S pawn 24, trial P10", "2868 2324", gote, 0, 10},
        {"S lance 12", "2868 1112", gote, 0, 20},
        // Gote against sente's ranging rook.
        {"GvR default by the king's file", "2868", gote, 0, 7},
        {"GvR choice 7", "2868", gote, 0, 20, 1, 7},
        {"GvR golds 42 and 52", "2868 4142 6152", gote, 0, 17},
        {"GvR pawn 35", "2868 3335", gote, 0, 39},
        // Sente's static shapes in branch B.
        {"S' silvers 78 and 68", "8242 7978 3968", sente, 0, 29},
        {"S' pawn 86, trial P9", "8242 8786", sente, 0, 9},
        {"S' king 89", "8242 8977 5989", sente, 0, 36},
        // Sente against gote's ranging rook.
        {"SvR default by the king's file", "8242", sente, 0, 4},
        {"SvR pawn 75", "8242 7775", sente, 0, 38},
        {"SvR king 78, no random", "8242 5978", sente, 0, 9},
        {"SvR king 78, choice 4", "8242 5978", sente, 0, 16, 4},
    };
    for (const class_case& c : cases) EXPECT_EQ(classify(c), c.expected) << c.what;
}

TEST(OpeningClass, RandomDigitRanges) {
    const auto clock_digit = senkei_random_digit;
    senkei_random_digit = fixed_digit;
    struct range_case {
        const char* what;
        const char* moves;
        int side;
        int by_digit[10];
    } cases[] = {
        {"sente ranging", "2868", sente, {24, 24, 24, 7, 7, 7, 7, 7, 7, 7}},
        {"gote ranging", "8242", gote, {23, 23, 23, 4, 4, 4, 4, 4, 4, 4}},
        // Gote's king on 32 (file 3), choice 1; its first silver is on 71 (file 7).
        {"gote against ranging", "2868 5132", gote, {20, 20, 17, 17, 17, 10, 10, 10, 10, 10}},
        // Sente's king on 78 (file 7), choice 1; its first silver is on 39 (file 3).
        {"sente against ranging", "8242 5978", sente, {19, 19, 16, 16, 16, 9, 9, 9, 9, 9}},
    };
    for (const range_case& c : cases)
        for (int d = 0; d <= 9; ++d) {
            injected_digit = d;
            test::reset_opening_state();
            test::opening_position(c.moves, c.side);
            random_mode = 3;
            EXPECT_EQ(classify_senkei(c.side), c.by_digit[d]) << c.what << " digit " << d;
            random_mode = 1;  // randomness in the book only: the undecided answer
            EXPECT_EQ(classify_senkei(c.side), c.by_digit[9]) << c.what;
        }
    random_mode = 0;
    senkei_random_digit = clock_digit;
}

TEST(OpeningClass, TrialLeavesClassEight) {
    test::reset_opening_state();
    test::opening_position("3948 7162 8898");
    current_senkei = 0;
    EXPECT_EQ(classify_senkei(sente), 8);
    EXPECT_EQ(current_senkei, 8);
    // It also installed the trial plan (class 8's plan 6) for the side.
    EXPECT_EQ(active_castle_plan[1].plan, 6);
}

TEST(OpeningClass, YaguraClassesAndPlans) {
    std::string classes, plans;
    for (int c = 0; c < senkei_code_count; ++c)
        if (is_yagura_senkei(c)) classes += std::to_string(c) + " ";
    for (int p = 0; p < castle_plan_count; ++p)
        if (is_yagura_plan(p)) plans += std::to_string(p) + " ";
    EXPECT_EQ(classes, "2 8 28 31 32 33 37 46 49 ");  // 18 is left out as listed
    EXPECT_EQ(plans, "2 6 24 31 32 33 37 43 45 ");
    EXPECT_EQ(senkei_castle_table[18][0], 6);  // although class 18's plan is a Yagura plan
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

// The classification is written over the absolute board (it names sente's and gote's pieces,
// and its start position gives 18 for sente but 12 for gote), so it has no mirror property.
// Over the corpus it changes nothing but the plan state, and never names a class it does not
// produce.
TEST(OpeningClass, CorpusNoMutationAndProducedClasses) {
    const auto clock_digit = senkei_random_digit;
    senkei_random_digit = fixed_digit;
    const std::vector<std::string> corpus = test::read_corpus();
    bool seen[senkei_code_count] = {};
    for (std::size_t n = 0; n < corpus.size(); ++n) {
        test::reset_opening_state();
        random_mode = 3;
        injected_digit = static_cast<int>(n % 10);
        ASSERT_TRUE(test::set_sfen(corpus[n]));
        build_attack_maps();
        const test::state_snapshot before = test::state_snapshot::take();
        for (int side : {sente, gote})
            for (int previous : {0, 2, 7, 8}) {
                current_senkei = static_cast<std::uint8_t>(previous);
                const int c = classify_senkei(side);
                ASSERT_GE(c, 0);
                ASSERT_LT(c, senkei_code_count);
                seen[c] = true;
                current_senkei = static_cast<std::uint8_t>(c);
                choose_castle_plan(side);
                castle_plan_distance(side);
            }
        ASSERT_TRUE(before == test::state_snapshot::take()) << corpus[n];
    }
    for (int never : {5, 6, 21, 22, 28}) EXPECT_FALSE(seen[never]) << never;
    random_mode = 0;
    senkei_random_digit = clock_digit;
}

}  // namespace
}  // namespace quendo
