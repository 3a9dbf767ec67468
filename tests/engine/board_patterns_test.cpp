// The board-pattern predicates, each on a position where it holds and one where it does not,
// in sente's form and in the mirrored gote form; and the step table's quirks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/board_patterns.h"
#include "plans/castle_plans.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "position/step_table.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"

namespace quendo {
namespace {

using square_map = int (*)(int);
// Identity map for sente's form, so a case's lambda can pass its squares through m in both forms.
int same(int s) {
    return s;
}
// Turns the board by half: file f and rank r become 10 - f and 10 - r, which for 10f + r is 110
// minus the square. So 77 becomes 33 and 28 becomes 82, and turning twice gives the start again.
// The range test lets the drop origin 111 and the 0 that stands for no square through.
int turned(int s) {
    return s >= 11 && s <= 99 ? 110 - s : s;  // hand slots stay as they are
}

// The castle-dependent predicates asked with the side's castle plan index set first.
int rook_on_plan(int plan, int side, int from, int to) {
    // The index is kept per side and outlives the call, so it is written before each question and
    // reset once the cases are through.
    castle_plan_index[side_index(side)] = plan;
    return rook_move_unwanted(side, from, to);
}
int edge_push_on_plan(int plan, int side, int from) {
    // Same order as in rook_on_plan: the index first, since the predicate gets no plan as an
    // argument.
    castle_plan_index[side_index(side)] = plan;
    return yagura_edge_pawn_push_unsafe(side, from);
}

// One position with one question. The squares are written as sente sees them, and the answer must
// be the same for sente here and for gote on the turned board.
struct pattern_case {
    const char* name;
    const char* position;  // sente to answer
    // Zero asks at the root. A larger value asks at that ply with the same position, for
    // predicates that judge a node near the root more strictly.
    int ply;
    int expected;
    // Gets the side and the square map, so one lambda serves both forms. A square literal has to
    // go through m; piece codes such as 0x85 are passed as they are and mean the same in both
    // forms.
    std::function<int(int side, square_map m)> ask;
};

// Each case runs twice, in sente's form and turned for gote. A failure in one form only points at
// a predicate whose two sides have drifted apart.
TEST(BoardPatterns, CasesAndTheirMirrors) {
    // Most groups change one thing between rows. For the drop on 55, the enemy pawn stands on 54,
    // the side's rook on 56 and its pawns on 65 and 45; taking away the pawn on 45 turns the
    // answer to 0. With a bishop to drop, a pawn in hand decides. For the lance on 54, the block
    // on 56 is accepted at ply 3, while at ply 0 a rook on 59 that evens the attacks turns it
    // down.
    const pattern_case cases[] = {
        {"lance to rank 3, open ahead, king far", "8k/9/9/9/9/9/9/9/L8 b - 1", 0, 1,
         [](int s, square_map m) { return lance_to_third_rank_open(s, m(99), m(93)); }},
        {"lance to rank 3, king near", "9/9/9/1k7/9/9/9/9/L8 b - 1", 0, 0,
         [](int s, square_map m) { return lance_to_third_rank_open(s, m(19 + 80), m(93)); }},
        {"lance to rank 3, rank 1 occupied", "p7k/9/9/9/9/9/9/9/L8 b - 1", 0, 0,
         [](int s, square_map m) { return lance_to_third_rank_open(s, m(99), m(93)); }},
        {"a silver is no lance", "k8/9/9/9/9/9/9/9/S8 b - 1", 0, 0,
         [](int s, square_map m) { return lance_to_third_rank_open(s, m(99), m(93)); }},

        {"drop between pawn and rook", "9/9/4g4/4p4/3P1P3/4R4/9/9/9 b S 1", 0, 1,
         [](int s, square_map m) { return drop_between_pawn_and_rook(s, 111, m(55)); }},
        {"a bishop drop needs a pawn in hand too", "9/9/4g4/4p4/3P1P3/4R4/9/9/9 b B 1", 0, 0,
         [](int s, square_map m) { return drop_between_pawn_and_rook(s, 111, m(55)); }},
        {"a bishop drop with a pawn in hand", "9/9/4g4/4p4/3P1P3/4R4/9/9/9 b BP 1", 0, 1,
         [](int s, square_map m) { return drop_between_pawn_and_rook(s, 111, m(55)); }},
        {"a neighbour missing", "9/9/4g4/4p4/3P5/4R4/9/9/9 b S 1", 0, 0,
         [](int s, square_map m) { return drop_between_pawn_and_rook(s, 111, m(55)); }},

        {"a gold beside the square on file 8", "k8/9/9/9/9/9/9/g8/8K b - 1", 0, 1,
         [](int s, square_map m) { return edge_gold_attack_square(s, m(88)); }},
        {"a tokin below the square on rank 8", "k8/9/9/9/9/9/9/9/K4+p3 b - 1", 0, 1,
         [](int s, square_map m) { return edge_gold_attack_square(s, m(48)); }},
        {"the side guards the gold", "k8/9/9/9/9/9/9/g8/R7K b - 1", 0, 0,
         [](int s, square_map m) { return edge_gold_attack_square(s, m(88)); }},
        {"a king within 3 steps", "9/9/9/9/9/k8/9/g8/8K b - 1", 0, 0,
         [](int s, square_map m) { return edge_gold_attack_square(s, m(88)); }},

        {"rook 24-34 with the bishops facing, no pawn in the enemy hand",
         "9/7b1/7p1/7R1/9/9/6P1P/1B7/9 b - 1", 0, 0,
         [](int s, square_map m) { return rook_side_pawn_capture_ok(s, m(24), m(34)); }},
        {"rook 24-34, bishop exchange, knight on 29, deep", "9/9/7p1/7R1/9/9/6P1P/9/7N1 b BPbp 1",
         2, 1, [](int s, square_map m) { return rook_side_pawn_capture_ok(s, m(24), m(34)); }},
        {"the same at ply 1", "9/9/7p1/7R1/9/9/6P1P/9/7N1 b BPbp 1", 1, 0,
         [](int s, square_map m) { return rook_side_pawn_capture_ok(s, m(24), m(34)); }},
        {"rook 24-34 with the bishops facing, 22 first attacker of 88",
         "9/7b1/7p1/7R1/9/9/6P1P/1B7/9 b p 1", 0, 1,
         [](int s, square_map m) { return rook_side_pawn_capture_ok(s, m(24), m(34)); }},

        {"edge square in front of an enemy pawn", "9/9/9/9/9/8p/9/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return edge_square_faces_enemy_pawn(s, m(18), m(17)); }},
        {"a drop there while the side attacks it", "9/9/9/9/9/8p/9/8L/9 b G 1", 0, 0,
         [](int s, square_map m) { return edge_square_faces_enemy_pawn(s, 111, m(17)); }},
        {"a board move there attacked once", "9/9/9/9/9/8p/9/8L/9 b - 1", 0, 1,
         [](int s, square_map m) { return edge_square_faces_enemy_pawn(s, m(28), m(17)); }},
        {"not on the side's own ranks", "9/9/9/9/8p/9/9/9/9 b - 1", 0, 0,
         [](int s, square_map m) { return edge_square_faces_enemy_pawn(s, m(17), m(16)); }},

        {"block a lance, deep", "9/9/9/9/4l4/9/9/9/9 b P 1", 3, 1,
         [](int s, square_map m) { return can_block_lance_with_pawn(s, m(56)); }},
        {"block a lance near the root, the enemy attacking more", "9/9/9/9/4l4/9/9/9/9 b P 1", 0, 1,
         [](int s, square_map m) { return can_block_lance_with_pawn(s, m(56)); }},
        {"near the root, the side defending as often", "9/9/9/9/4l4/9/9/9/4R4 b P 1", 0, 0,
         [](int s, square_map m) { return can_block_lance_with_pawn(s, m(56)); }},
        {"a pawn already on the file", "9/9/9/9/4l4/9/9/4P4/9 b P 1", 3, 0,
         [](int s, square_map m) { return can_block_lance_with_pawn(s, m(56)); }},

        {"corner king, silver on 31", "6s1k/9/9/9/9/9/9/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return corner_king_silver_attack_square(s, m(22), 0x85); }},
        {"corner king, the side attacks 32", "6s1k/9/9/9/9/9/9/9/6R2 b - 1", 0, 0,
         [](int s, square_map m) { return corner_king_silver_attack_square(s, m(22), 0x85); }},
        {"corner king, a pawn", "6s1k/9/9/9/9/9/9/9/9 b - 1", 0, 0,
         [](int s, square_map m) { return corner_king_silver_attack_square(s, m(22), 0x81); }},

        {"edge king with its gold on 32", "9/6g1k/9/9/9/9/9/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return edge_king_gold_attack_square(s, m(22), 0x84); }},
        {"edge rank drop, the file meets the king", "9/9/9/9/9/9/9/9/4K4 b - 1", 1, 1,
         [](int s, square_map m) { return edge_rank_drop_ok(0, m(51), s, side_index(s) ^ 1); }},
        {"edge rank drop, the file meets the own rook", "9/9/9/9/9/9/9/4R4/4K4 b - 1", 1, 0,
         [](int s, square_map m) { return edge_rank_drop_ok(0, m(51), s, side_index(s) ^ 1); }},
        {"edge rank drop at the root", "9/9/9/9/9/9/9/9/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return edge_rank_drop_ok(0, m(51), s, side_index(s) ^ 1); }},
        {"edge rank drop, the next square is n", "9/9/9/9/9/9/9/9/4K4 b - 1", 1, 0,
         [](int s, square_map m) { return edge_rank_drop_ok(m(52), m(51), s, side_index(s) ^ 1); }},

        {"corner pawn drop threat", "9/9/9/9/9/9/6s2/9/9 b p 1", 0, 1,
         [](int s, square_map m) { return corner_pawn_drop_threat(s, m(19)); }},
        {"corner pawn drop threat, no pawn in hand", "9/9/9/9/9/9/6s2/9/9 b - 1", 0, 0,
         [](int s, square_map m) { return corner_pawn_drop_threat(s, m(19)); }},

        {"facing the edge lance from 12", "8l/9/9/9/9/9/9/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return faces_enemy_edge_lance(s, m(12)); }},
        {"the side attacks 12", "8l/9/9/9/9/9/9/9/8R b - 1", 0, 0,
         [](int s, square_map m) { return faces_enemy_edge_lance(s, m(12)); }},
        {"facing the edge lance from 13", "8l/9/9/9/9/9/9/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return faces_enemy_edge_lance(s, m(13)); }},
        {"13 with an own pawn on 15", "8l/9/9/9/8P/9/9/9/9 b - 1", 0, 0,
         [](int s, square_map m) { return faces_enemy_edge_lance(s, m(13)); }},

        {"gold to 79 beside the king on 88 under a bishop exchange", "9/9/9/9/9/9/9/1K7/3G5 b Bb 1",
         0, 1, [](int s, square_map m) { return gold_move_unwanted(s, m(69), m(79)); }},
        {"the same with empty hands", "9/9/9/9/9/9/9/1K7/3G5 b - 1", 0, 0,
         [](int s, square_map m) { return gold_move_unwanted(s, m(69), m(79)); }},

        {"knight to 77 blocking the bishop", "1k7/9/9/9/9/9/3P5/1B1K5/1N7 b - 1", 0, 1,
         [](int s, square_map m) { return knight_jump_unwanted(s, m(89), m(77)); }},
        {"the same with an own pawn on 55", "1k7/9/9/9/4P4/9/3P5/1B1K5/1N7 b - 1", 0, 0,
         [](int s, square_map m) { return knight_jump_unwanted(s, m(89), m(77)); }},

        {"pawn to 86 in front of the bishop", "9/9/9/9/9/9/1PP6/1B7/9 b - 1", 0, 1,
         [](int s, square_map m) { return bishop_side_pawn_push_unsafe(s, m(87), m(86)); }},
        {"87 guarded by a gold", "9/9/9/9/9/9/1PP6/1BG6/9 b - 1", 0, 0,
         [](int s, square_map m) { return bishop_side_pawn_push_unsafe(s, m(87), m(86)); }},

        {"pawn to 86 into an enemy pawn", "9/9/9/9/1p7/9/1P7/9/9 b - 1", 0, 1,
         [](int s, square_map m) { return pawn_push_meets_enemy_pawn(s, m(87), m(86)); }},
        {"the same with the own rook on 88", "9/9/9/9/1p7/9/1P7/1R7/9 b - 1", 0, 0,
         [](int s, square_map m) { return pawn_push_meets_enemy_pawn(s, m(87), m(86)); }},
        {"edge pawn to 15, king near the edge", "9/9/9/8p/9/8P/9/9/6K2 b - 1", 0, 1,
         [](int s, square_map m) { return pawn_push_meets_enemy_pawn(s, m(16), m(15)); }},
        {"edge pawn to 15, king far", "9/9/9/8p/9/8P/9/9/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return pawn_push_meets_enemy_pawn(s, m(16), m(15)); }},

        {"corner 99 flanked on 89 and 88", "9/9/9/9/9/9/9/1p7/1p7 b - 1", 0, 1,
         [](int s, square_map m) { return corner_square_enemy_flanked(s, m(99), m(98)); }},
        {"the side attacks 97", "9/9/9/9/9/9/9/1p7/Lp7 b - 1", 0, 0,
         [](int s, square_map m) { return corner_square_enemy_flanked(s, m(99), m(98)); }},
        {"silver 79-78 before the bishop, pawn-only hands", "9/9/9/9/9/9/P1P6/1B7/2S6 b P 1", 0, 1,
         [](int s, square_map m) { return silver_move_unwanted(s, m(79), m(78)); }},
        {"the same without the edge pawn", "9/9/9/9/9/9/2P6/1B7/2S6 b P 1", 0, 0,
         [](int s, square_map m) { return silver_move_unwanted(s, m(79), m(78)); }},
        {"silver to 39 with the king on the left, empty hands", "9/9/9/9/9/9/9/5S3/4K4 b - 1", 0, 1,
         [](int s, square_map m) { return silver_move_unwanted(s, m(48), m(39)); }},
        {"silver to 39 with the king on the right", "9/9/9/9/9/9/9/5S3/7K1 b - 1", 0, 0,
         [](int s, square_map m) { return silver_move_unwanted(s, m(48), m(39)); }},

        {"bishop 88-79 before the silver on 68", "9/9/9/9/9/9/9/1B1S5/9 b - 1", 0, 1,
         [](int s, square_map m) { return bishop_move_blocks_castle(s, m(88), m(79)); }},
        {"bishop to 97 with the king on 87 and a pawn on 86", "9/9/9/9/9/1P7/1K7/9/2B6 b - 1", 0, 1,
         [](int s, square_map m) { return bishop_move_blocks_castle(s, m(79), m(97)); }},
        {"the same with a silver in hand", "9/9/9/9/9/1P7/1K7/9/2B6 b S 1", 0, 0,
         [](int s, square_map m) { return bishop_move_blocks_castle(s, m(79), m(97)); }},

        {"back-rank entry beside the rook on 82", "l8/1r2g4/p3p4/9/9/9/9/9/9 b P 1", 0, 1,
         [](int s, square_map m) { return back_rank_entry_square(s, m(71)); }},
        {"the 31 form beside a gold on 22", "8l/4g2g1/4p3p/9/9/9/9/9/9 b B 1", 0, 1,
         [](int s, square_map m) { return back_rank_entry_square(s, m(31)); }},
        {"a gold in the side's hand", "l8/1r2g4/p3p4/9/9/9/9/9/9 b G 1", 0, 0,
         [](int s, square_map m) { return back_rank_entry_square(s, m(71)); }},
        {"rook to 27 under a bishop exchange", "4k4/9/9/9/9/9/9/7R1/4K4 b Bb 1", 0, 1,
         [](int s, square_map m) { return rook_move_unwanted(s, m(28), m(27)); }},
        {"rook to 27 with other hands", "4k4/9/9/9/9/9/9/7R1/4K4 b Gb 1", 0, 0,
         [](int s, square_map m) { return rook_move_unwanted(s, m(28), m(27)); }},
        {"rook 28-48 past the 47 pawn, 46 free, king on file 1", "4k4/9/9/9/9/9/5P3/7RK/9 b - 1", 0,
         1, [](int s, square_map m) { return rook_move_unwanted(s, m(28), m(48)); }},
        {"the same with 46 under the enemy lance", "4kl3/9/9/9/9/9/5P3/7RK/9 b - 1", 0, 0,
         [](int s, square_map m) { return rook_move_unwanted(s, m(28), m(48)); }},
        {"rook to 37 on a Yagura plan", "4k4/9/9/9/9/9/9/6R2/4K4 b - 1", 0, 1,
         [](int s, square_map m) { return rook_on_plan(2, s, m(38), m(37)); }},
        {"rook to 37 on plan 0", "4k4/9/9/9/9/9/9/6R2/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return rook_on_plan(0, s, m(38), m(37)); }},
        {"rook to 37 without a plan", "4k4/9/9/9/9/9/9/6R2/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return rook_on_plan(-1, s, m(38), m(37)); }},

        {"Yagura edge pawn with an enemy silver on 84", "4k4/9/9/1s7/9/9/P8/9/4K4 b - 1", 0, 1,
         [](int s, square_map m) { return edge_push_on_plan(2, s, m(97)); }},
        {"the same with an own silver on 86", "4k4/9/9/1s7/9/1S7/P8/9/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return edge_push_on_plan(2, s, m(97)); }},
        {"the same on a plan that is no Yagura", "4k4/9/9/1s7/9/9/P8/9/4K4 b - 1", 0, 0,
         [](int s, square_map m) { return edge_push_on_plan(0, s, m(97)); }},
        {"an enemy knight on 81 with a silver on 53", "1n2k4/9/4s4/9/9/9/P8/9/4K4 b - 1", 0, 1,
         [](int s, square_map m) { return edge_push_on_plan(31, s, m(97)); }},
        {"edge king, a tokin does not count", "9/6g1k/9/9/9/9/9/9/9 b - 1", 0, 0,
         [](int s, square_map m) { return edge_king_gold_attack_square(s, m(22), 0x89); }},
    };
    // The Yagura edge-pawn rule holds in the opening stages only.
    const test::ScopedGlobals keep(game_stage);
    // Set once for the whole table; cases that do not depend on the stage run under it too.
    game_stage = 0;
    for (const pattern_case& c : cases) {
        // Names the case in each failure below it, which matters because the checks sit in a loop
        // and share their line numbers.
        SCOPED_TRACE(c.name);
        for (bool mirror : {false, true}) {
            SCOPED_TRACE(mirror ? "gote's form" : "sente's form");
            // The turned position also swaps the side to move and the hands, so a case written
            // with sente to answer becomes one with gote to answer.
            const std::string sfen = mirror ? test::mirror_sfen(c.position) : c.position;
            // An ASSERT, because with a position that does not load the remaining answers would
            // concern the wrong board.
            ASSERT_TRUE(test::set_sfen(sfen));
            // The predicates ask how often squares are attacked, so the maps have to be built
            // after the position is loaded.
            build_attack_maps();
            // Set before the pointers are refreshed below, so that they follow the new ply.
            cur_ply = c.ply;
            // Gives each ply on the way the root's position: for ply 3 it is copied to 1, 2 and 3.
            // A case at ply 0 skips this.
            if (c.ply > 0)
                for (int p = 1; p <= c.ply; ++p) copy_ply(0, p);
            // Has to come after the ply is set and the copies are made; otherwise the predicates
            // would go on reading through the pointers of the old ply.
            refresh_cur_pointers();
            // Built a second time because the current ply may now be another than the one the
            // first build worked on.
            build_attack_maps();
            // Taken after all the setup, so that a difference later can come only from the
            // question itself.
            const test::state_snapshot before = test::state_snapshot::take();
            // Both forms are held to the one expected value; side and map have to change together,
            // or a gote question would be asked about sente's squares.
            EXPECT_EQ(c.ask(mirror ? gote : sente, mirror ? turned : same), c.expected);
            // The predicates are queries, so the recorded state must be equal before and after the
            // call.
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
    }
    // The wrappers have left plan indexes behind, which tests run later in this process would
    // otherwise see.
    reset_castle_plans();
}

// Fills the plan list by hand on an empty board, so the answers depend on the list alone.
TEST(BoardPatterns, ThreatenedSquaresWalkTheOpponentPlans) {
    ASSERT_TRUE(test::set_sfen("9/9/9/9/9/9/9/9/9 b - 1"));
    // A reference, so the writes below land in the cache that the predicates read.
    plan_list_t& plans = plan_cache[1];
    // Must agree with the number of entries filled in below; the walk goes by this count.
    plans.count = 4;
    // An entry starts with from, to and score: here 55 to 54 with 12, strong enough to count.
    plans.entry[0] = {55, 54, 12, 1, 0, 0};
    plans.entry[1] = {120, 45, 9, 1, 0, 0};  // a drop
    plans.entry[2] = {33, 34, 7, 1, 0, 0};   // the first weak board move
    // The target carries the extra bit 0x80 on top of 65, and the score of 20 is the highest in
    // the list, yet its place behind the weak entry keeps it from being reached.
    plans.entry[3] = {66, 65 | 0x80, 20, 1, 0, 0};
    // Found at the first entry, whose 12 is above the limit of 8.
    EXPECT_EQ(is_threatened_move_square(54), 1);
    EXPECT_EQ(is_threatened_move_square(34), 0);  // scores below 8
    // The walk over board moves ends at the first one that scores too low, here the 7 in the third
    // place. The list is thus taken to be in falling order of score, and a strong entry after a
    // weak one goes unseen.
    EXPECT_EQ(is_threatened_move_square(65), 0);  // behind the weak one
    EXPECT_EQ(is_threatened_move_square(45), 0);  // drops are passed over
    // The same list read for drops: the entry from 120 to 45 with a score of 9 counts here, though
    // the question about board moves passes over it.
    EXPECT_EQ(is_threatened_drop_square(45), 1);
    // Square 54 is the target of a board move only, so the question about drops must not report
    // it.
    EXPECT_EQ(is_threatened_drop_square(54), 0);
    // Drops have to score enough as well: 9 was accepted above, 5 is not.
    plans.entry[1].score = 5;
    EXPECT_EQ(is_threatened_drop_square(45), 0);
    // Empties the made-up list, since the cache outlives this test.
    plans.count = 0;
}

// The same moves are asked under different styles, so what changes the answer is the style and not
// the position.
TEST(BoardPatterns, OpeningFormationMoves) {
    // Sente's king on 59, rook on 28, silver on 47, knight on 89, pawn on 76; a bishop in hand.
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/2P6/5S3/7R1/1N2K4 b B 1"));
    // With -1 no style is fixed, and even the knight's jump to 77, which style 0 accepts next, is
    // not a formation move.
    fixed_opening_style = -1;
    EXPECT_EQ(is_opening_formation_move(sente, 89, 77), 0);
    fixed_opening_style = 0;
    EXPECT_EQ(is_opening_formation_move(sente, 89, 77), 1);
    // The rook goes to the file of the silver on 47, directly behind it.
    EXPECT_EQ(is_opening_formation_move(sente, 28, 48), 1);  // silver on 47
    EXPECT_EQ(is_opening_formation_move(sente, 47, 38), 1);
    // 111 is a hand slot and no board square; the one piece in sente's hand is the bishop.
    EXPECT_EQ(is_opening_formation_move(sente, 111, 55), 1);  // any bishop drop
    EXPECT_EQ(is_opening_formation_move(sente, 76, 75), 0);
    // The styles disagree on each move asked under both: the pawn push from 76 to 75 now counts,
    // while the rook's move to 48 and the bishop drop no longer do.
    fixed_opening_style = 1;
    EXPECT_EQ(is_opening_formation_move(sente, 76, 75), 1);
    EXPECT_EQ(is_opening_formation_move(sente, 28, 48), 0);
    EXPECT_EQ(is_opening_formation_move(sente, 111, 55), 0);
    EXPECT_EQ(is_opening_formation_move(sente, 59, 58), 1);
    // Gote's form.
    ASSERT_TRUE(test::set_sfen(test::mirror_sfen("4k4/9/9/9/9/2P6/5S3/7R1/1N2K4 b B 1")));
    // Still style 1. The pawn push from 76 to 75 turned for gote is 34 to 35, as 110 - 76 = 34 and
    // 110 - 75 = 35.
    EXPECT_EQ(is_opening_formation_move(gote, 34, 35), 1);
    // Back to -1, the value for no fixed style, because the global would carry over to later
    // tests.
    fixed_opening_style = -1;
}

// step_between gives the step that leads from the first square towards the second: ten for a file,
// one for a rank, and sums of these on diagonals.
TEST(StepTable, Quirks) {
    // This test loads no position, so it has to see to the rule tables itself before it asks for a
    // step.
    test::init_rules_once();
    // The difference 31 - 19 is 12, the same as a jump of one file and two ranks, though these
    // squares are two files and eight ranks apart. The answer goes by the difference alone.
    EXPECT_EQ(step_between(19, 31), 12);  // a difference of 12 wins over every line
    // One file down and one rank up in number: -10 + 1 = -9, a single diagonal step.
    EXPECT_EQ(step_between(21, 12), -9);
    // Not zero and not no_step, so a caller who must tell equal squares apart has to compare them
    // itself.
    EXPECT_EQ(step_between(55, 55), -1);  // a square with itself
    EXPECT_EQ(step_between(55, 51), -1);
    // Four files apart on one rank: the difference of 40 is reduced to the single step of 10.
    EXPECT_EQ(step_between(55, 95), 10);
    // The difference of -36 is four diagonal steps of -9.
    EXPECT_EQ(step_between(55, 19), -9);
    // Four files down but only three ranks along, so no line joins the squares, and the difference
    // of -37 is not the special 12 either.
    EXPECT_EQ(step_between(55, 18), no_step);
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

// The castle-dependent predicates over the corpus: every rook move and every edge-pawn origin
// answers in the mirrored position as in the original, and nothing changes.
TEST(BoardPatterns, CastleDependentMirrorAndNoMutationOverTheCorpus) {
    const std::vector<std::string> corpus = test::read_corpus();
    // Adds up the rook answers over both forms, to show at the end that the rules were met at all.
    int held = 0;
    // Takes every third position, which keeps the run short, as each rook on the board costs 81
    // questions for either side.
    for (std::size_t n = 0; n < corpus.size(); n += 3) {
        // The original's answers in the order asked. The mirrored pass reads them back by
        // position, so both passes must visit sides and squares in exactly the same order.
        std::vector<int> answers;
        // The original has to come first: it fills the list that the mirrored pass compares with.
        for (bool mirror : {false, true}) {
            ASSERT_TRUE(test::set_sfen(mirror ? test::mirror_sfen(corpus[n]) : corpus[n]));
            build_attack_maps();
            const test::state_snapshot before = test::state_snapshot::take();
            // Starts again at 0 in each pass, so the mirrored pass begins at the first stored
            // answer.
            std::size_t i = 0;
            for (int side_i = 0; side_i < 2; ++side_i) {
                // The turned board swaps the sides, so where the original asks for index 0 the
                // mirror asks for index 1. The answers then line up without any sorting.
                const int side = side_of_index(mirror ? side_i ^ 1 : side_i);
                // Plan 2 is the one under which the cases above see both Yagura rules hold;
                // without a plan those rules would not be reached.
                castle_plan_index[side_index(side)] = 2;
                // from always counts in the original's squares, also in the mirrored pass. Only f
                // and the turned target are squares of the board actually loaded.
                for (int from = 11; from <= 99; ++from) {
                    // Skips the numbers that end in 0, such as 20, which lie in the range but are
                    // no squares.
                    if (!is_board_square(from)) continue;
                    const int f = mirror ? 110 - from : from;
                    // Asked for whatever stands on the square, an empty one included, so the
                    // predicate has to cope with origins that hold no pawn.
                    const int y = yagura_edge_pawn_push_unsafe(side, f);
                    // A square without a rook gives one answer, this one. A rook's square gives
                    // its 81 move answers instead, and y is not stored for it. The mirrored board
                    // has a rook on the turned square, so both passes branch alike.
                    if (kind_of(cur_board[f]) != kind_rook) {
                        if (mirror)
                            ASSERT_EQ(y, answers[i]) << corpus[n] << " from " << from;
                        else
                            answers.push_back(y);
                        // Has to advance once for each stored answer, here and in the target loop,
                        // or the later comparisons would be off by one.
                        ++i;
                        continue;
                    }
                    // Tries all 81 squares as targets, not only those a rook can reach, the origin
                    // among them.
                    for (int to = 11; to <= 99; ++to) {
                        if (!is_board_square(to)) continue;
                        // Origin and target are turned together: 28 to 48 in the original is asked
                        // as 82 to 62 in the mirror.
                        const int r = rook_move_unwanted(side, f, mirror ? 110 - to : to);
                        if (mirror)
                            ASSERT_EQ(r, answers[i]) << corpus[n] << " " << from << "-" << to;
                        else
                            answers.push_back(r);
                        held += r;
                        ++i;
                    }
                }
            }
            // Checked once per form, after both sides' questions, so a change shows up for the
            // position but not for the single move that caused it.
            ASSERT_TRUE(before == test::state_snapshot::take()) << corpus[n];
        }
    }
    // Removes the plan index 2 that the loop wrote for both sides.
    reset_castle_plans();
    EXPECT_GT(held, 0);  // the corpus reaches the rook rules at all
}

}  // namespace
}  // namespace quendo
