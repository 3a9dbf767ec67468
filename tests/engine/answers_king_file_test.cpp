// The threat answers to king-area and file plans: per generator a small position and one enemy
// plan with the exact candidate list (mirrored for gote, the position left as it was), and
// stale plans and a missing king that must add nothing.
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
using test::king_file_answers;
using test::run_answer_cases;

TEST(AnswersKingFile, DiagonalAttack) {
    run_answer_cases({
        // The silver on 48, in front of the pushed pawn's target, is pinned by the bishop on 26:
        // a piece dropped on 37, between the silver and the bishop, is the whole answer.
        {"pinned square in front", "4k4/9/9/9/9/5p1b1/9/5S3/4K4 b P 1", answer_diagonal_attack, 48,
         46, 47, 59, 0, 20, "111 37 20"},
        // The silver's moves are worth the score less what each gives up; the cover of 48 drops
        // golds, and with V only where the gold also reaches 57.
        {"silver moves, then cover", "4k4/9/9/9/9/5p3/9/5S3/4K4 b G 1", answer_diagonal_attack, 48,
         46, 47, 48, 0, 20,
         "48 37 10, 48 57 10, 48 39 10, 111 49 20, 111 39 20, 111 38 20, 111 58 20"},
        {"cover keeping a second square", "4k4/9/9/9/9/5p3/9/5S3/4K4 b G 1", answer_diagonal_attack,
         48, 46, 47, 48, 57, 20, "48 37 10, 48 57 10, 48 39 10, 111 58 20"},
        {"king on X: no cover", "4k4/9/9/9/9/5p3/9/9/5K3 b - 1", answer_diagonal_attack, 48, 46, 47,
         49, 0, 20, "49 59 20, 49 58 20, 49 48 20, 49 39 20, 49 38 20"},
    });
}

TEST(AnswersKingFile, BlockAttackerLine) {
    run_answer_cases({
        // The gold on 44 holds 53 and 54 against the rook: pawn, lance and knight go there; 55
        // and 56 the rook holds alone.
        {"drops where the side holds the line", "4k4/4r4/9/5G3/9/9/9/3K5/9 b PLNs 1",
         answer_block_attacker_line, 56, drop_of(kind_silver), 66, 57, 0, 20,
         "111 54 20, 112 54 20, 113 54 20, 111 53 20, 112 53 20, 113 53 20, 111 58 20, 112 58 20, "
         "112 59 20, 113 49 20, 113 69 20"},
    });
}

TEST(AnswersKingFile, RookFileHub) {
    run_answer_cases({
        // The pawn on 55 before the rook's target: the own rook comes up behind it to 56 and
        // the silver on 38 steps to 47, a knight's jump behind 55.
        {"rook behind the pawn", "4k4/4r4/9/9/4P4/9/9/6S2/3KR4 b - 1", answer_rook_file_hub, 81, 52,
         54, 0, 0, 20, "59 56 20, 38 47 20"},
        // 55 empty: a pawn there, and on 52 beyond the rook (51 is no square for a pawn).
        {"pawn drops on the file", "8k/5G3/4r4/9/9/3S5/9/9/3K5 b P 1", answer_rook_file_hub, 81, 53,
         54, 0, 0, 20, "111 55 20, 111 52 20"},
        {"other piece moves", "4k4/4r4/9/9/4S4/4G4/9/9/3K5 b - 1", answer_rook_file_hub, 81, 52, 54,
         0, 0, 20, "55 44 0, 55 64 0, 55 66 0, 56 45 20, 56 65 20, 56 66 20, 56 57 20, 56 46 20"},
    });
}

TEST(AnswersKingFile, SilverAttack) {
    run_answer_cases({
        // The tokin on 57 would reach the gold on 47 anyway: only the gold on 49 moves, then 57
        // (attacked once) is covered.
        {"tokin next to the silver", "4k4/9/9/9/9/5+p3/5G3/4S4/4KG3 b - 1", answer_silver_attack,
         90, 46, 57, 58, 0, 20, "49 48 40, 49 38 20, 49 39 20, 59 68 20, 59 48 20"},
        // A promoted lance has no such exception; only pieces level with the silver or in front
        // of it move.
        {"forward pieces only", "4k4/9/9/9/9/5+l3/5G3/4S4/4KG3 b - 1",
         answer_move_controlled_pieces, 177, 46, 57, 58, 0, 20, "47 46 20, 47 48 20"},
    });
}

TEST(AnswersKingFile, BackRankGuard) {
    run_answer_cases({
        {"corner king steps to 88", "4k4/9/9/9/9/9/9/9/K8 b g 1", answer_back_rank_guard, 97,
         drop_of(kind_gold), 98, 0, 0, 20, "99 88 20"},
        {"88 attacked", "4k4/9/9/9/4b4/9/9/9/K8 b g 1", answer_back_rank_guard, 97,
         drop_of(kind_gold), 98, 0, 0, 20, ""},
        // The silver on 88 is pinned by the bishop: a pawn on 77, which the side holds as
        // often as the enemy; 66 the bishop holds alone.
        {"pawn between pin and pinner", "4k4/9/9/9/4b4/9/9/1S7/K8 b Pg 1", answer_back_rank_guard,
         97, drop_of(kind_gold), 98, 0, 0, 20, "111 77 20"},
        {"king off the corner", "4k4/9/9/9/9/9/9/9/1K7 b g 1", answer_back_rank_guard, 97,
         drop_of(kind_gold), 98, 0, 0, 20, ""},
    });
}

TEST(AnswersKingFile, KingFlightAndBlock) {
    run_answer_cases({
        // The rook takes the gold on 69. Flights: 48 and 68 are attacked, and 49 is refused
        // since 48 in front of it is attacked and held by the king alone; 58 stays. Then the
        // first three moves that attack 58, untested (the silver dropped on 67 stands in the
        // rook's file), and on the file 68 (the only line square the side holds) a pawn, a
        // lance and a knight: the silver comes after three drops.
        {"gold taken beside the king", "3r4k/9/9/1b7/9/9/9/9/3GK4 b PLNS 1",
         answer_king_flight_and_block, 132, 61, 69, 0, 0, 20,
         "59 58 20, 114 49 20, 114 47 20, 114 67 20, 111 68 20, 112 68 20, 113 68 20"},
    });
}

TEST(AnswersKingFile, StalePlansAndMissingKingAddNothing) {
    // Sente: king 99, silver 52, gold 44, silver 57, rook 28; pawn and gold in hand. Gote: king
    // 51, pawn 43, rook 59 (so the sente rook is not the only one).
    const char* position = "4k4/4S4/5p3/5G3/9/9/4S4/7R1/K3r4 b PGp 1";
    struct stale_plan {
        const char* name;
        int from;
        int to;
    };
    const stale_plan plans[] = {
        {"from an empty square", 55, 56},
        {"from the side's own piece", 52, 53},
        {"drop from an empty hand slot", drop_of(kind_bishop), 56},
        {"target holds the enemy's piece", 43, 51},
    };
    for (const stale_plan& p : plans) {
        for (auto* generator : king_file_answers) {
            SCOPED_TRACE(p.name);
            answer_case c{p.name, position, generator, 132, p.from, p.to, 57, 44, 30, ""};
            test::set_answer_case(c, false);
            generator(1);
            EXPECT_EQ(cur_movlist().count, 0);
        }
    }
    // No sente king: the answers keyed on it add nothing.
    for (auto* generator : {answer_back_rank_guard, answer_king_flight_and_block}) {
        answer_case c{"no king", "4k4/9/9/9/9/9/9/1S7/2r6 b PG 1", generator, 132, 79, 88, 0, 0, 30,
                      ""};
        test::set_answer_case(c, false);
        generator(1);
        EXPECT_EQ(cur_movlist().count, 0);
    }
    plan_list.count = 0;
}

// Extra bytes that name no square and a promoting to byte: nothing is read past the board
// (the sanitizers watch) and every candidate is a legal move.
TEST(AnswersKingFile, ExtraBytesOffTheBoard) {
    const char* position = "4k4/9/5p3/5G3/9/3P5/4S4/7R1/3K4L b PGp 1";
    for (const int extra : {0, 105, 0xFF}) {
        for (const int to : {44, 44 | 0x80}) {
            for (auto* generator : king_file_answers) {
                SCOPED_TRACE("extra " + std::to_string(extra) + ", to " + std::to_string(to));
                answer_case c{"", position, generator, 48, 43, to, extra, extra, 30, ""};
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
TEST(AnswersKingFile, SoakOnMadeUpPlans) {
    EXPECT_GT(test::soak_answers(king_file_answers, 20261215u), 0);
}

}  // namespace
}  // namespace quendo
