// The simple threat answers: per generator a small position and one enemy plan with the exact
// candidate list (mirrored for gote and checked to leave the position as it was), and stale
// plans that must add nothing.
#include <gtest/gtest.h>

#include <string>
#include "answer_case_fixture.h"
#include "answer_generator_lists.h"

#include "plans/threat_answers.h"
#include "position/move_rules.h"
#include "position/movlist.h"

namespace quendo {
namespace {

using test::answer_case;
using test::drop_of;
using test::run_answer_cases;
using test::simple_answers;

TEST(AnswersSimple, FrontDiagonalMoves) {
    run_answer_cases({
        // Nothing reaches 54; from 55 the diagonals end at the silver on 37 (all its moves) and
        // at the king on 99, whose step to 98 the lance on 91 covers.
        {"silver and king behind the diagonals", "l3k4/9/5s3/9/9/9/6S2/9/K8 b - 1",
         answer_front_diagonal_moves, 1, 43, 54, 0, 0, 20,
         "99 89 20, 99 88 20, 37 36 20, 37 26 20, 37 46 20, 37 48 20, 37 28 20"},
    });
}

TEST(AnswersSimple, CoverTargetAll) {
    run_answer_cases({
        {"every safe attacker of 57", "4k4/9/9/9/9/9/9/3G1S3/4K4 b Gs 1", answer_cover_target_all,
         12, drop_of(kind_silver), 57, 0, 0, 20,
         "59 58 20, 111 58 20, 111 47 20, 111 56 20, 111 67 20"},
    });
}

TEST(AnswersSimple, CornerPawnPush) {
    run_answer_cases({
        {"bishop on 88 before the push to 86", "4k4/9/9/9/1p7/9/9/1BG6/4K4 b - 1",
         answer_corner_pawn_push, 15, 85, 86, 0, 0, 20,
         "88 99 20, 88 97 40, 88 79 20, 88 77 40, 88 66 20, 78 77 20, 78 87 20"},
    });
}

TEST(AnswersSimple, Skewer) {
    run_answer_cases({
        {"corner lance behind the rook stays", "4k4/9/9/9/9/9/9/7R1/4K3L b b 1", answer_skewer, 19,
         drop_of(kind_bishop), 46, 28, 19, 20, "28 38 20, 28 48 20, 28 58 20"},
        {"lance behind another square moves", "4k4/9/9/9/9/9/6G2/7R1/4K3L b b 1", answer_skewer, 19,
         drop_of(kind_bishop), 46, 37, 19, 20,
         "37 36 20, 37 26 20, 37 46 20, 19 18 20, 19 17 20, 19 16 20"},
    });
}

TEST(AnswersSimple, CoverExtraIfPawn) {
    run_answer_cases({
        {"pawn in hand", "4k4/9/9/9/9/9/9/3G5/4K4 b Pp 1", answer_cover_extra_if_pawn, 29,
         drop_of(kind_pawn), 66, 67, 0, 20, "59 58 20"},
        {"no pawn in hand", "4k4/9/9/9/9/9/9/3G5/4K4 b p 1", answer_cover_extra_if_pawn, 29,
         drop_of(kind_pawn), 66, 67, 0, 20, ""},
    });
}

// Gote's rook on 52 sees down the file to 59; the sente king stands on 68.
constexpr const char* rook_file = "4k4/4r4/9/9/9/9/9/3K5/9 b Gg 1";

TEST(AnswersSimple, InterposeLines) {
    run_answer_cases({
        {"target's lines", rook_file, answer_interpose_target_lines, 33, drop_of(kind_gold), 57, 0,
         0, 20, "111 53 20, 111 54 20, 111 55 20"},
        // The extra square's lines: the target 47 is not on the rook's file.
        {"extra square's lines", rook_file, answer_interpose_extra_lines, 66, drop_of(kind_gold),
         47, 57, 0, 20, "111 53 20, 111 54 20, 111 55 20"},
    });
}

// The gote knight on 45 reaches 57; the gold on 68 guards 57.
constexpr const char* knight_on_57 = "4k4/9/9/9/5n3/9/9/3G5/4K4 b - 1";

TEST(AnswersSimple, CoverTarget) {
    run_answer_cases({
        {"cover 57", "4k4/9/9/9/9/9/9/3G5/4K4 b s 1", answer_cover_target, 36, drop_of(kind_silver),
         57, 0, 0, 20, "59 58 20, 59 48 20"},
        {"knight capture", knight_on_57, answer_cover_target, 134, 45, 57, 0, 0, 20,
         "59 58 20, 59 48 20"},
        // The promoting capture's to byte is no square: nothing is covered.
        {"promoting knight capture", knight_on_57, answer_cover_target, 134, 45, 57 | 0x80, 0, 0,
         20, ""},
        {"promoting move, code 151", knight_on_57, answer_cover_target, 151, 45, 57 | 0x80, 0, 0,
         20, "59 58 20, 59 48 20"},
    });
}

TEST(AnswersSimple, CoverTargetAndExtra) {
    run_answer_cases({
        {"target and extra", "4k4/9/9/9/9/9/9/3G5/4K4 b s 1", answer_cover_target_and_extra, 54,
         drop_of(kind_silver), 57, 47, 0, 20, "59 58 40, 59 48 20, 68 57 20, 68 58 20"},
        // The back-rank plan's code 108 records no extra square: square 0 is not covered.
        {"extra square 0", "4k4/9/9/9/9/9/9/3G5/4K4 b s 1", answer_cover_target_and_extra, 108,
         drop_of(kind_silver), 57, 0, 0, 20, "59 58 20, 59 48 20"},
    });
}

TEST(AnswersSimple, EvadeExtra) {
    run_answer_cases({
        {"rook moves, five", "4k4/9/9/9/9/9/9/7R1/4K3L b g 1", answer_evade_extra, 61,
         drop_of(kind_gold), 29, 28, 0, 20, "28 38 20, 28 48 20, 28 58 20, 28 68 20, 28 78 20"},
    });
}

TEST(AnswersSimple, KingStepEvade) {
    run_answer_cases({
        {"lance behind the king", "4k4/9/9/9/9/9/9/8K/8L b g 1", answer_king_step_evade, 63,
         drop_of(kind_gold), 17, 0, 0, 20, "18 29 20, 18 28 20, 18 27 20, 18 17 20"},
        {"promoted lance behind the king", "4k4/9/9/9/9/9/9/8K/8+L b g 1", answer_king_step_evade,
         63, drop_of(kind_gold), 17, 0, 0, 20, ""},
    });
}

TEST(AnswersSimple, MoveAttackedDefenders) {
    run_answer_cases({
        {"gold under the silver on 55", "4k4/9/9/9/4s4/5G3/9/9/4K4 b - 1",
         answer_move_attacked_defenders, 69, 55, 54, 55, 0, 20,
         "46 45 20, 46 35 20, 46 55 20, 46 47 20, 46 36 20"},
    });
}

TEST(AnswersSimple, PawnDrop51And59) {
    run_answer_cases({
        {"drop on 39", "4k4/9/9/9/9/9/9/7K1/9 b Pg 1", answer_pawn_drop_51_59, 76,
         drop_of(kind_gold), 39, 0, 0, 20, "111 59 20"},
        // The squares are absolute: sente's pawn cannot stand on 51.
        {"drop on 71", "4k4/9/9/9/9/9/9/7K1/9 b Pg 1", answer_pawn_drop_51_59, 76,
         drop_of(kind_gold), 71, 0, 0, 20, ""},
        {"other target", "4k4/9/9/9/9/9/9/7K1/9 b Pg 1", answer_pawn_drop_51_59, 76,
         drop_of(kind_gold), 38, 0, 0, 20, ""},
        {"pawn on the file", "4k4/9/9/9/9/4P4/9/7K1/9 b Pg 1", answer_pawn_drop_51_59, 76,
         drop_of(kind_gold), 39, 0, 0, 20, ""},
    });
}

TEST(AnswersSimple, BlockAndInterpose) {
    run_answer_cases({
        {"rook to 57", "4k4/4r4/9/9/9/9/9/3K5/9 b P 1", answer_block_and_interpose, 77, 52, 57, 0,
         0, 20, "111 58 20, 111 53 20, 111 54 20, 111 55 20"},
        {"interpose and cover", "4k4/4r4/9/9/9/9/9/3K5/9 b Gs 1", answer_interpose_and_cover, 79,
         drop_of(kind_silver), 57, 0, 0, 20,
         "111 53 20, 111 54 20, 111 55 20, 111 58 20, 111 48 20, 111 47 20"},
    });
}

TEST(AnswersSimple, PawnOnTarget) {
    run_answer_cases({
        {"pawn block", "4k4/9/9/9/9/9/9/9/4K4 b Pp 1", answer_pawn_block_target, 82,
         drop_of(kind_pawn), 67, 0, 0, 20, "111 67 20"},
        {"pawn drop on target", "4k4/9/9/9/9/9/9/9/4K4 b Ps 1", answer_pawn_drop_on_target, 188,
         drop_of(kind_silver), 67, 0, 0, 20, "111 67 20"},
        {"own pawn on the file", "4k4/9/9/9/9/9/3P5/9/4K4 b Ps 1", answer_pawn_drop_on_target, 188,
         drop_of(kind_silver), 67, 0, 0, 20, ""},
    });
}

TEST(AnswersSimple, RookFileAttack) {
    run_answer_cases({
        // 85 is the pawn's; on 86 the rook of 26 arrives and the rook of 27 is never asked.
        {"first free square", "4k4/1l7/9/1p7/9/7R1/7R1/9/4K4 b - 1", answer_rook_file_attack, 84,
         84, 85, 0, 0, 20, "26 86 20"},
        {"own piece ends the walk", "4k4/1l7/9/1p7/9/1P5R1/7R1/9/4K4 b - 1",
         answer_rook_file_attack, 84, 84, 85, 0, 0, 20, ""},
    });
}

TEST(AnswersSimple, DoubleAttack) {
    run_answer_cases({
        {"knight fork of 67 and 47", "4k4/9/9/9/9/9/3G1S3/9/4K4 b n 1", answer_double_attack, 95,
         drop_of(kind_knight), 55, 67, 47, 20,
         "67 66 20, 67 56 20, 67 76 20, 47 46 20, 47 36 20, 47 56 20"},
    });
}

TEST(AnswersSimple, PinInterpose) {
    run_answer_cases({
        {"bishop line to 58", "4k4/9/9/8b/9/9/9/5G3/4K4 b Pn 1", answer_pin_interpose, 111,
         drop_of(kind_knight), 66, 58, 0, 20, "111 47 20"},
    });
}

TEST(AnswersSimple, CornerGuard77) {
    run_answer_cases({
        {"bishop steps to 77", "4k4/1r7/9/9/9/9/9/1B7/4K4 b - 1", answer_corner_guard_77, 119, 82,
         88, 0, 0, 20, "88 77 20, 59 69 20, 59 68 20"},
        {"77 occupied", "4k4/1r7/9/9/9/9/2P6/1B7/4K4 b - 1", answer_corner_guard_77, 119, 82, 88, 0,
         0, 20, "59 69 20, 59 68 20"},
        {"own rook on 88 cannot step", "4k4/1r7/9/9/9/9/9/1R7/4K4 b - 1", answer_corner_guard_77,
         119, 82, 88, 0, 0, 20, "59 69 20, 59 68 20"},
        {"no own piece on 88", "4k4/1r7/9/9/9/9/9/9/4K4 b - 1", answer_corner_guard_77, 119, 82, 88,
         0, 0, 20, "59 69 20, 59 68 20"},
    });
}

TEST(AnswersSimple, RetreatToSameFile) {
    run_answer_cases({
        {"rook retreats down its file", "4k4/9/9/9/9/7R1/9/9/4K4 b p 1",
         answer_retreat_to_same_file, 129, drop_of(kind_pawn), 25, 26, 0, 20,
         "26 27 20, 26 28 20, 26 29 20"},
        {"from the zone with promotion", "4k4/9/7R1/9/9/9/9/9/4K4 b p 1",
         answer_retreat_to_same_file, 129, drop_of(kind_pawn), 22, 23, 0, 20,
         "23 152 20, 23 153 20, 23 154 20, 23 155 20, 23 156 20, 23 157 20"},
    });
}

TEST(AnswersSimple, EvadeAndCoverTarget) {
    run_answer_cases({
        {"silver under the rook", "4k4/4r4/9/9/9/9/4S4/9/3K5 b - 1", answer_evade_and_cover_target,
         133, 52, 57, 0, 0, 20, "57 46 20, 57 66 20, 57 68 20, 69 68 20, 69 58 20"},
    });
}

TEST(AnswersSimple, BlockFront) {
    run_answer_cases({
        {"pawn steps up", "4k4/9/5n3/9/5P3/9/9/9/4K4 b P 1", answer_block_front, 137, 43, 55, 0, 0,
         20, "45 44 20"},
        {"pawn dropped", "4k4/9/5n3/9/9/9/9/9/4K4 b P 1", answer_block_front, 137, 43, 55, 0, 0, 20,
         "111 44 20"},
        // A drop plan's from is a hand slot: no square in front of it, nothing to cover.
        {"drop plan", "4k4/9/9/9/5P3/9/9/9/4K4 b Pn 1", answer_block_front, 137,
         drop_of(kind_knight), 55, 0, 0, 20, ""},
        {"block and cover", "4k4/9/5n3/9/9/9/9/9/4K4 b PG 1", answer_block_front_and_cover, 138, 43,
         55, 0, 0, 20, "111 44 40, 112 44 20, 112 54 20"},
        {"drop plan, no cover", "4k4/9/9/9/9/9/9/9/4K4 b PGn 1", answer_block_front_and_cover, 138,
         drop_of(kind_knight), 55, 0, 0, 20, ""},
    });
}

TEST(AnswersSimple, ClearFlight) {
    run_answer_cases({
        {"silver avoids 36", "4k4/9/9/9/6p2/9/6S2/9/4K4 b - 1", answer_clear_flight, 140, 35, 36,
         37, 0, 20, "37 26 20, 37 46 20, 37 48 20, 37 28 20"},
    });
}

TEST(AnswersSimple, CoverSquares) {
    run_answer_cases({
        {"extra square", "4k4/9/9/9/9/9/9/3G5/4K4 b s 1", answer_cover_extra_square, 142,
         drop_of(kind_silver), 47, 57, 0, 20, "59 58 20, 59 48 20"},
        // Code 145 keeps its square in the extra value; the extra square 47 is not read.
        {"weak square from the value", "4k4/9/9/9/9/9/9/3G5/4K4 b s 1", answer_cover_weak_square,
         145, drop_of(kind_silver), 66, 47, 57, 20, "59 58 20, 59 48 20"},
        {"weak square held twice", "4k4/9/9/9/9/5S3/9/3G5/4K4 b s 1", answer_cover_weak_square, 145,
         drop_of(kind_silver), 66, 47, 57, 20, ""},
        {"in front of the mover", "4k4/9/4l4/9/9/9/4P4/9/4K4 b G 1", answer_cover_in_front_of_mover,
         147, 53, 57, 0, 0, 20, "111 65 20, 111 45 20, 111 44 20"},
    });
}

TEST(AnswersSimple, BlockCaptureLine) {
    run_answer_cases({
        {"pawns between rook and silver", "4k4/4r4/9/5G3/9/9/4S4/9/3K5 b P 1",
         answer_block_capture_line, 146, 52, 57, 0, 0, 20, "111 56 20, 111 54 20, 111 53 20"},
    });
}

TEST(AnswersSimple, LanceDropFile) {
    run_answer_cases({
        {"gold steps aside or back", "4k4/9/9/9/9/9/7G1/9/4K4 b Pl 1", answer_lance_drop_file, 156,
         drop_of(kind_lance), 23, 27, 0, 20, "27 16 20, 27 36 20, 27 37 20, 27 28 20, 27 17 20"},
        {"no pawn to drop after a step back", "4k4/9/9/9/9/9/7G1/9/4K4 b l 1",
         answer_lance_drop_file, 156, drop_of(kind_lance), 23, 27, 0, 20,
         "27 16 20, 27 36 20, 27 37 20, 27 17 20"},
    });
}

TEST(AnswersSimple, BlockSliderPath) {
    run_answer_cases({
        {"pawns on the rook's path", "4k4/4r4/9/5G3/9/9/9/3K5/9 b P 1", answer_block_slider_path,
         175, 52, 57 | 0x80, 52, 0, 20, "111 53 20, 111 54 20"},
        {"first square occupied", "4k4/4r4/4p4/5G3/9/9/9/3K5/9 b P 1", answer_block_slider_path,
         175, 52, 57 | 0x80, 52, 0, 20, ""},
        {"no pawn in hand", "4k4/4r4/9/5G3/9/9/9/3K5/9 b G 1", answer_block_slider_path, 175, 52,
         57 | 0x80, 52, 0, 20, ""},
    });
}

// Plans that have gone stale add nothing, whatever their extra squares name: the gote rook
// moved away from 52, the square now holds a sente silver, gote has no bishop left to drop, or
// the target holds gote's own piece. The extra squares point at sente's pieces, so a generator
// that skipped the test would find moves to add.
TEST(AnswersSimple, StalePlansAddNothing) {
    // Sente: king 69, silver 52, gold 44, silver 57, pawn 76, rook 28, lance 19; pawn and gold in
    // hand. Gote: king 51, pawn 43.
    const char* position = "4k4/4S4/5p3/5G3/9/3P5/4S4/7R1/3K4L b PGp 1";
    struct stale_plan {
        const char* name;
        int from;
        int to;
    };
    const stale_plan plans[] = {
        {"from an empty square", 55, 56},
        {"from the side's own piece", 52, 53},
        {"drop from an empty hand slot", test::drop_of(kind_bishop), 56},
        {"target holds the enemy's piece", 43, 51},
        {"drop onto an occupied square", test::drop_of(kind_pawn), 57},
    };
    for (const stale_plan& p : plans) {
        for (const int reason : {1, 19, 76, 84, 119, 134, 137, 138, 145, 175}) {
            for (auto* generator : simple_answers) {
                SCOPED_TRACE(std::string(p.name) + ", reason " + std::to_string(reason));
                answer_case c{p.name, position, generator, reason, p.from, p.to, 57, 28, 30, ""};
                test::set_answer_case(c, false);
                generator(1);
                EXPECT_EQ(cur_movlist().count, 0);
            }
        }
    }
    // An index past the list reads nothing.
    answer_case c{"past the list", position, answer_evade_extra, 61, 43, 53, 57, 28, 30, ""};
    test::set_answer_case(c, false);
    for (auto* generator : simple_answers) generator(2);
    EXPECT_EQ(cur_movlist().count, 0);
    plan_list.count = 0;
}

// Extra bytes that name no square (0, a hand slot, 0xFF) and a promoting to byte: nothing is
// read past the board (the sanitizers watch) and every candidate is a legal move.
TEST(AnswersSimple, ExtraBytesOffTheBoard) {
    const char* position = "4k4/9/5p3/5G3/9/3P5/4S4/7R1/3K4L b PGp 1";
    for (const int extra : {0, 105, 0xFF}) {
        for (const int to : {44, 44 | 0x80, 99}) {
            for (auto* generator : simple_answers) {
                SCOPED_TRACE("extra " + std::to_string(extra) + ", to " + std::to_string(to));
                answer_case c{"", position, generator, 134, 43, to, extra, extra, 30, ""};
                test::set_answer_case(c, false);
                generator(1);
                const movlist_t& list = cur_movlist();
                for (int i = 0; i < list.count; ++i)
                    EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, sente), move_legal);
            }
        }
    }
    plan_list.count = 0;
}

// Over the corpus and short random lines, made-up and often stale plans: every answer leaves
// the position as it was and adds only legal moves.
TEST(AnswersSimple, SoakOnMadeUpPlans) {
    EXPECT_GT(test::soak_answers(simple_answers, 20261215u), 0);
}

}  // namespace
}  // namespace quendo
