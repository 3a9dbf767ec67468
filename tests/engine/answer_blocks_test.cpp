// The building blocks of the threat answers: exact candidate lists of small positions for each
// routine, the pricing of interpositions against a lance and a bishop, the caps, and stale or
// off-board squares that must add nothing and read nothing outside the board.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/types.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::sorted_candidates;

// The node, and answer_context filled for the answering side as answer_threats fills it.
void set_answer_node(const std::string& sfen, int side, node_setup n = {}) {
    ASSERT_TRUE(test::set_target_node(sfen, n));
    fill_answer_context(side);
}

struct block_case {
    const char* name;
    const char* position;
    int side;
    node_setup node;
    std::function<void()> call;
    const char* expected;
    bool sorted = false;
};

void run_cases(std::initializer_list<block_case> cases) {
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_answer_node(c.position, c.side, c.node);
        c.call();
        EXPECT_EQ(c.sorted ? sorted_candidates() : candidates_text(), c.expected);
    }
}

int list_count() {
    return cur_movlist().count;
}

TEST(AnswerBlocks, PawnBlockDrop) {
    // The sente silver on 53 is attacked once by the pawn on 52 and defended once, by the rook
    // on 59 through 55: a pawn dropped on 55 cuts that defence and costs the silver (18).
    const char* xray = "8k/4p4/4S4/9/9/9/9/9/K3R4 b P 1";
    run_cases({
        {"empty square",
         "8k/9/9/9/9/9/9/9/K8 b P 1",
         sente,
         {},
         [] { pawn_block_drop(55, 10); },
         "111 55 10"},
        {"gote drops its own pawn",
         "k8/9/9/9/9/9/9/9/8K w p 1",
         gote,
         {},
         [] { pawn_block_drop(55, 10); },
         "111 55 10"},
        {"occupied", "8k/9/9/9/4p4/9/9/9/K8 b P 1", sente, {}, [] { pawn_block_drop(55, 10); }, ""},
        {"no pawn in hand",
         "8k/9/9/9/9/9/9/9/K8 b G 1",
         sente,
         {},
         [] { pawn_block_drop(55, 10); },
         ""},
        {"own pawn on the file",
         "8k/9/9/9/9/9/4P4/9/K8 b P 1",
         sente,
         {},
         [] { pawn_block_drop(55, 10); },
         ""},
        // 12 in front of the king on 11, whose other exits its own pieces hold: with the gold
        // on 13 behind the pawn it is pawn-drop mate, without it the king takes.
        {"pawn-drop mate",
         "7lk/7p1/8G/9/9/9/9/9/K8 b P 1",
         sente,
         {},
         [] { pawn_block_drop(12, 10); },
         ""},
        {"check the king can answer",
         "7lk/7p1/9/9/9/9/9/9/K8 b P 1",
         sente,
         {},
         [] { pawn_block_drop(12, 10); },
         "111 12 10"},
        {"defence cut worth more than the priority",
         xray,
         sente,
         {},
         [] { pawn_block_drop(55, 17); },
         ""},
        {"defence cut worth the priority",
         xray,
         sente,
         {},
         [] { pawn_block_drop(55, 18); },
         "111 55 18"},
    });
}

TEST(AnswerBlocks, MoveThreatenedPiece) {
    run_cases({
        // The bishop on 55 takes the pawn on 77 and promotes: the pawn is left to it (the king
        // stands on 19, off the diagonal, so the pawn is not pinned).
        {"pawn before a promoting bishop",
         "8k/9/9/9/4b4/9/2P6/9/8K b - 1",
         sente,
         {},
         [] { move_threatened_piece(77, 10, 3); },
         ""},
        {"pawn before a horse",
         "8k/9/9/9/4+b4/9/2P6/9/8K b - 1",
         sente,
         {},
         [] { move_threatened_piece(77, 10, 3); },
         "77 76 10"},
        {"pawn before a silver",
         "8k/9/9/9/9/3s5/2P6/9/8K b - 1",
         sente,
         {},
         [] { move_threatened_piece(77, 10, 3); },
         "77 76 10"},
        {"stale: an enemy piece on the square",
         "8k/9/9/9/9/9/2p6/9/K8 b - 1",
         sente,
         {},
         [] { move_threatened_piece(77, 10, 3); },
         ""},
        {"stale: an empty square",
         "8k/9/9/9/9/9/9/9/K8 b - 1",
         sente,
         {},
         [] { move_threatened_piece(77, 10, 3); },
         ""},
    });
    // At most n moves.
    set_answer_node("8k/9/9/9/4G4/9/9/9/K8 b - 1", sente);
    move_threatened_piece(55, 10, 2);
    EXPECT_EQ(list_count(), 2);
}

TEST(AnswerBlocks, InterposeAgainstALanceAndABishop) {
    run_cases({
        // Against the lance on 51 a silver costs value(lance) - value(silver) + priority:
        // 12 - 18 + 10 = 4 on each square of the line, and nothing at priority 5.
        {"silver against a lance",
         "4l3k/9/9/9/4G4/9/9/9/K8 b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         "111 52 4, 111 53 4, 111 54 4"},
        {"silver against a lance, too dear",
         "4l3k/9/9/9/4G4/9/9/9/K8 b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 5, 3); },
         ""},
        // Against the bishop on 22 the silver pays its value (10 - 18 < 0) only while the
        // enemy attacks the gold more often than the side defends it.
        {"silver against a bishop, gold undefended",
         "8k/7b1/9/9/4G4/9/9/9/K8 b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         ""},
        {"silver against a bishop, gold defended",
         "8k/7b1/9/9/4G4/4P4/9/9/K8 b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         "111 33 10, 111 44 10"},
        // The rook on 51 against the gold on 58: pawns at 10 - 2 on the first three squares
        // from the rook, then the walk on the line ends.
        {"three drop squares per line",
         "4r3k/9/9/9/9/9/9/4G4/K8 b P 1",
         sente,
         {},
         [] { interpose_slider_lines(58, 10, 3); },
         "111 52 8, 111 53 8, 111 54 8"},
        // On rank 2 a pawn does a lance's job: the lance is dropped only without a pawn.
        {"lance on rank 2 without a pawn",
         "8k/r3G4/9/9/9/9/9/9/K8 b L 1",
         sente,
         {},
         [] { interpose_slider_lines(52, 20, 3); },
         "111 82 8, 111 72 8, 111 62 8"},
        {"pawn instead of a lance on rank 2",
         "8k/r3G4/9/9/9/9/9/9/K8 b PL 1",
         sente,
         {},
         [] { interpose_slider_lines(52, 20, 3); },
         "111 82 18, 111 72 18, 111 62 18"},
        // n limits the drops on each square: pawn, then lance.
        {"n drops per square",
         "4r3k/9/9/9/9/9/9/4G4/K8 b PLS 1",
         sente,
         {},
         [] { interpose_slider_lines(58, 30, 1); },
         "111 52 28, 111 53 28, 111 54 28"},
        {"no enemy attacker",
         "8k/9/9/9/4G4/9/9/9/K8 b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         ""},
        // From the second stage on, a silver is not spent against a lance far from both kings.
        {"silver against a lance far from the kings",
         "4l4/9/9/9/4G4/9/9/9/K7k b S 1",
         sente,
         {2, 0, 0},
         [] { interpose_slider_lines(55, 10, 3); },
         ""},
        {"silver against a lance near the kings in the first stage",
         "4l4/9/9/9/4G4/9/9/9/K7k b S 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         "111 52 4, 111 53 4, 111 54 4"},
        // The pawn on 45 steps into the bishop's line; the gold on 55 that also reaches 44 is
        // the threatened piece itself and stays. Pawn moves pay the pawn's value while the
        // gold is attacked as often as it is defended.
        {"a pawn steps in",
         "8k/7b1/9/9/4GP3/4P4/9/9/8K b - 1",
         sente,
         {},
         [] { interpose_slider_lines(55, 10, 3); },
         "45 44 8"},
        {"a pawn steps in deeper",
         "8k/7b1/9/9/4GP3/4P4/9/9/8K b - 1",
         sente,
         {0, 1, 1},
         [] { interpose_slider_lines(55, 10, 3); },
         "45 44 8"},
    });
}

TEST(AnswerBlocks, PawnBlockSliderLines) {
    // The rook on 95 attacks the gold on 55 along rank 5. The side attacks 85 and 75 with the
    // gold on 76 (pawn drops there) and 65 twice, first with the pawn on 66 (its step; no drop
    // on its own file).
    const char* rank_line = "8k/9/9/9/r3G4/2GPP4/9/9/8K b P 1";
    run_cases({
        {"drops and a pawn step",
         rank_line,
         sente,
         {},
         [] { pawn_block_slider_lines(55, 10); },
         "111 85 10, 111 75 10, 66 65 10"},
        {"undefended target",
         "8k/9/9/9/r3G4/2GP5/9/9/8K b P 1",
         sente,
         {},
         [] { pawn_block_slider_lines(55, 10); },
         ""},
    });
}

TEST(AnswerBlocks, MovesOfTheOwnPiece) {
    // The gold on 68 is the only defender of the silver on 57, which the knight on 45 attacks.
    // Its moves to 67 and 58 keep the defence; 77, 78 and 69 give it up (a threat).
    const char* defender = "8k/9/9/9/5n3/9/4S4/3G5/8K b - 1";
    const char* gold = "8k/9/9/9/4G4/9/9/9/8K b - 1";
    const char* silver = "8k/9/9/9/4S4/9/9/9/8K b - 1";
    // The pawn on 55 may step to 54 only into the gote silver's attack.
    const char* pawn = "8k/9/5s3/9/4P4/9/9/9/8K b - 1";
    run_cases({
        {"own piece: threatened moves refused at priority 0",
         defender,
         sente,
         {},
         [] { move_own_piece_safely(68, 0); },
         "68 58 0, 68 67 0",
         true},
        // Threats up to the priority are accepted at the full priority.
        {"own piece: full priority",
         defender,
         sente,
         {},
         [] { move_own_piece_safely(68, 30); },
         "68 58 30, 68 67 30, 68 69 30, 68 77 30, 68 78 30",
         true},
        {"own piece: unsafe step", pawn, sente, {}, [] { move_own_piece_safely(55, 10); }, ""},
        {"own piece: enemy piece",
         "8k/9/9/9/4g4/9/9/9/8K b - 1",
         sente,
         {},
         [] { move_own_piece_safely(55, 10); },
         ""},
        // Along the file 51-59 the silver would still block it, unless the gold on 65 also
        // holds 54.
        {"off the line",
         silver,
         sente,
         {},
         [] { move_piece_off_line(55, 10, 51, 59); },
         "55 44 10, 55 46 10, 55 64 10, 55 66 10",
         true},
        {"along the line to a square held twice",
         "8k/9/9/9/3GS4/9/9/9/8K b - 1",
         sente,
         {},
         [] { move_piece_off_line(55, 10, 51, 59); },
         "55 44 10, 55 46 10, 55 54 10, 55 64 10, 55 66 10",
         true},
        {"not towards c",
         silver,
         sente,
         {},
         [] { move_piece_off_direction(55, 10, 44); },
         "55 46 10, 55 54 10, 55 64 10, 55 66 10",
         true},
        // An unpromoted pawn moves even where it is lost.
        {"pawn steps regardless",
         pawn,
         sente,
         {},
         [] { move_piece_off_direction(55, 10, 59); },
         "55 54 10"},
        {"pawn not towards c", pawn, sente, {}, [] { move_piece_off_direction(55, 10, 53); }, ""},
        // F = 54 is left while the side holds it better than the enemy; B = 56 needs a pawn to
        // drop on the file.
        {"front and back: no pawn",
         gold,
         sente,
         {},
         [] { move_piece_front_back_rule(55, 10); },
         "55 44 10, 55 45 10, 55 64 10, 55 65 10",
         true},
        {"front and back: pawn in hand",
         "8k/9/9/9/4G4/9/9/9/8K b P 1",
         sente,
         {},
         [] { move_piece_front_back_rule(55, 10); },
         "55 44 10, 55 45 10, 55 56 10, 55 64 10, 55 65 10",
         true},
        {"front and back: pawn on the file",
         "8k/9/9/9/4G4/9/4P4/9/8K b P 1",
         sente,
         {},
         [] { move_piece_front_back_rule(55, 10); },
         "55 44 10, 55 45 10, 55 64 10, 55 65 10",
         true},
        // Gote's front is rank + 1: 56 is F, 54 is B.
        {"front and back for gote",
         "k8/9/9/9/4g4/9/9/9/8K w p 1",
         gote,
         {},
         [] { move_piece_front_back_rule(55, 10); },
         "55 45 10, 55 46 10, 55 54 10, 55 65 10, 55 66 10",
         true},
    });
    // move_threatened_piece takes the threat off the priority where move_own_piece_safely
    // does not.
    set_answer_node(defender, sente);
    move_threatened_piece(68, 30, 9);
    int reduced = 0;
    for (int i = 0; i < cur_movlist().count; ++i) reduced += cur_movlist().entry[i].priority < 30;
    EXPECT_GT(reduced, 0);
    // Caps: five moves at the root, four deeper.
    for (int ply : {0, 1}) {
        set_answer_node(gold, sente, {0, ply, 0});
        move_own_piece_safely(55, 10);
        EXPECT_EQ(list_count(), ply == 0 ? 5 : 4) << ply;
        set_answer_node(gold, sente, {0, ply, 0});
        move_piece_off_direction(55, 10, 99);
        EXPECT_EQ(list_count(), ply == 0 ? 5 : 4) << ply;
    }
}

// The number of the list's drops from the hand slot onto the side's own three back ranks.
int camp_drops(int slot, int side) {
    int n = 0;
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        const int rank = rank_of(e.to & 0x7F);
        n += e.from == slot && (side ? rank >= 7 : rank <= 3);
    }
    return n;
}

TEST(AnswerBlocks, CoverSquares) {
    // 57 is reached by the gold on 38 (to 48 or 47) and the king on 59 (to 58, 68 or 48).
    const char* gold_and_king = "8k/9/9/9/9/9/9/6G2/4K4 b - 1";
    const char* gold_in_hand = "8k/9/9/9/9/9/9/9/K8 b G 1";
    const char* pawn_and_gold = "8k/9/9/9/9/9/9/9/K8 b PG 1";
    run_cases({
        // Cheap movers first: the gold's scores lose a quarter of its value (5), the king's
        // lose 50 and stop at 0 instead of wrapping, so the king comes last, at priority 0.
        {"cheap first",
         gold_and_king,
         sente,
         {},
         [] { cover_square_weighted(57, sente, 10, 5, true); },
         "38 47 5, 38 48 5, 59 68 0, 59 58 0, 59 48 0"},
        {"plain order",
         gold_and_king,
         sente,
         {},
         [] { cover_square_weighted(57, sente, 10, 5, false); },
         "38 47 10, 38 48 10, 59 68 10, 59 58 10, 59 48 10"},
        {"at most n",
         gold_and_king,
         sente,
         {},
         [] { cover_square_weighted(57, sente, 10, 2, false); },
         "38 47 10, 38 48 10"},
        // The base is a byte: 261 counts as 5.
        {"capture value: base as a byte",
         gold_and_king,
         sente,
         {},
         [] { cover_with_capture_value(57, sente, 261, 0, 9, 91, 0); },
         "38 47 5, 38 48 5, 59 68 5, 59 58 5, 59 48 5"},
        // Gold drops that reach 55: 54 and 56 lie on its line to 51, the pinned square.
        {"capture value: drops on the pin line",
         gold_in_hand,
         sente,
         {},
         [] { cover_with_capture_value(55, sente, 5, 0, 9, 51, 0); },
         "111 45 5, 111 46 5, 111 65 5, 111 66 5",
         true},
        // No line to square 0 from anywhere: every drop has the same "no step".
        {"capture value: no pinned square",
         gold_in_hand,
         sente,
         {},
         [] { cover_with_capture_value(55, sente, 5, 0, 9, 0, 0); },
         ""},
        // A rook dropped on 58 or 59 would pass through 57 on its way to 55.
        {"capture value: slider through the line square",
         "8k/9/9/9/9/9/9/9/K8 b R 1",
         sente,
         {},
         [] { cover_with_capture_value(55, sente, 5, 0, 20, 91, 57); },
         "111 15 5, 111 25 5, 111 35 5, 111 45 5, 111 51 5, 111 52 5, 111 53 5, 111 54 5, "
         "111 56 5, 111 57 5, 111 65 5, 111 75 5, 111 85 5, 111 95 5",
         true},
        {"capture value: floor",
         gold_in_hand,
         sente,
         {},
         [] { cover_with_capture_value(55, sente, 5, 1, 9, 51, 0); },
         ""},
        // In the last stage the king on 99 keeps only gold drops within 4 of it.
        {"limited: far golds in the last stage",
         gold_in_hand,
         sente,
         {3, 0, 0},
         [] { cover_square_limited(55, sente, 10, 9); },
         "111 56 10, 111 65 10, 111 66 10",
         true},
        {"limited: golds in the third stage",
         gold_in_hand,
         sente,
         {2, 0, 0},
         [] { cover_square_limited(55, sente, 10, 9); },
         "111 45 10, 111 46 10, 111 54 10, 111 56 10, 111 65 10, 111 66 10",
         true},
        // 15 lies 8 files from the own king: in the last stage only the pawn covers it.
        {"avoid far golds: last stage",
         pawn_and_gold,
         sente,
         {3, 0, 0},
         [] { cover_square_avoid_far_golds(15, sente, 10, 9); },
         "111 16 10"},
        {"avoid far golds: third stage",
         pawn_and_gold,
         sente,
         {2, 0, 0},
         [] { cover_square_avoid_far_golds(15, sente, 10, 9); },
         "111 16 10, 112 14 10, 112 16 10, 112 25 10, 112 26 10",
         true},
        {"far rule: far square",
         pawn_and_gold,
         sente,
         {3, 0, 0},
         [] { cover_square_far_rule(15, sente, 10, 9, 15); },
         "111 16 10"},
        {"far rule: near square",
         pawn_and_gold,
         sente,
         {3, 0, 0},
         [] { cover_square_far_rule(15, sente, 10, 9, 95); },
         "111 16 10, 112 14 10, 112 16 10, 112 25 10, 112 26 10",
         true},
        {"empty square an enemy pawn covers",
         "8k/9/9/4p4/9/9/9/9/K8 b R 1",
         sente,
         {},
         [] { cover_empty_square(55, 10); },
         ""},
        {"cover an occupied square",
         "8k/9/9/9/4p4/9/9/9/K8 b R 1",
         sente,
         {},
         [] { cover_empty_square(55, 10); },
         ""},
        {"capture the attacker",
         "8k/9/9/3Gs4/4P4/9/9/9/K8 b - 1",
         sente,
         {},
         [] { capture_attacker_on(54, 10); },
         "55 54 10, 64 54 10",
         true},
        // Stale: the side's own piece now stands where the attacker was.
        {"capture onto an own piece",
         "8k/9/9/3GS4/4P4/9/9/9/K8 b - 1",
         sente,
         {},
         [] { capture_attacker_on(54, 10); },
         ""},
    });
}

TEST(AnswerBlocks, CoverCaps) {
    // Rook drops reach 55 from 16 squares; three of them (57, 58, 59) are in the own camp.
    const char* rook = "8k/9/9/9/9/9/9/9/K8 b R 1";
    for (int depth : {2, 3}) {
        set_answer_node(rook, sente, {0, 0, depth});
        cover_square_limited(55, sente, 10, 20);
        EXPECT_EQ(camp_drops(111, sente), depth == 3 ? 2 : 3) << depth;
        EXPECT_EQ(list_count(), depth == 3 ? 15 : 16) << depth;
    }
    // cover_empty_square: five at the root or before the middle game, four at ply 1, three
    // deeper.
    const struct {
        int stage, ply, expected;
    } caps[] = {{2, 0, 5}, {1, 2, 5}, {2, 1, 4}, {2, 2, 3}, {3, 5, 3}};
    for (const auto& c : caps) {
        set_answer_node(rook, sente, {c.stage, c.ply, 0});
        cover_empty_square(55, 10);
        EXPECT_EQ(list_count(), c.expected) << c.stage << " " << c.ply;
    }
}

// Every block for the square with mid-range arguments; the second square of the line and
// direction rules is the square's file end.
void run_every_block(int square) {
    const int side = answer_context.answer_side;
    const int far =
        make_square(file_of(square) > 0 && file_of(square) < 10 ? file_of(square) : 5, 1);
    pawn_block_drop(square, 20);
    move_threatened_piece(square, 20, 3);
    interpose_slider_lines(square, 20, 3);
    pawn_block_slider_lines(square, 20);
    move_own_piece_safely(square, 20);
    move_piece_off_line(square, 20, far, square);
    move_piece_off_direction(square, 20, far);
    capture_attacker_on(square, 20);
    cover_square_weighted(square, side, 20, 4, true);
    cover_square_avoid_far_golds(square, side, 20, 4);
    cover_square_far_rule(square, side, 20, 4, far);
    cover_square_limited(square, side, 20, 4);
    cover_empty_square(square, 20);
    move_piece_front_back_rule(square, 20);
    cover_with_capture_value(square, side, 10, 0, 4, far, far);
}

// Every square, for the side: only candidates of the side's own pieces and hand, each legal
// when the side is not in check.
void check_every_square(int side) {
    fill_answer_context(side);
    const bool legal_only = !is_in_check(side);
    for (int square = 11; square <= 99; ++square) {
        if (!is_board_square(square)) continue;
        cur_movlist().count = 0;
        run_every_block(square);
        for (int i = 0; i < cur_movlist().count; ++i) {
            const movlist_entry& e = cur_movlist().entry[i];
            if (legal_only) {
                EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                    << "square " << square << ": " << int(e.from) << " " << int(e.to);
            } else {
                refresh_cur_pointers();
                EXPECT_EQ(owner_of(cur_board[e.from]), side) << "square " << square;
            }
        }
    }
    cur_movlist().count = 0;
}

TEST(AnswerBlocks, OffBoardSquaresAddNothing) {
    // Kings on their own first and last ranks and pieces in the corners: nothing read outside
    // the board (the sanitizers watch), nothing added for an index that is no board square.
    const char* edges = "l3K3l/9/9/9/9/9/9/9/L3k3L b RBGSNPrbgsn2p 1";
    for (int side : {sente, gote}) {
        set_answer_node(edges, side);
        for (int square : {-5, 0, 5, 10, 20, 50, 90, 100, 101, 109, 110, 111, 120, 148, 149, 255}) {
            run_every_block(square);
            EXPECT_EQ(candidates_text(), "") << square;
        }
        check_every_square(side);
    }
}

TEST(AnswerBlocks, CorpusLeavesThePositionAndProposesLegalMoves) {
    test::soak_generator(
        [](int side) {
            check_every_square(side);
            check_every_square(opponent_of(side));
        },
        613u, 2, 3);
}

}  // namespace
}  // namespace quendo
