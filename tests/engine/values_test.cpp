// The game stage of a position and the piece-value set of each stage.
#include <gtest/gtest.h>

#include <cstring>

#include "analysis_support.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// Checks game_phase in three ways: against hand-picked positions, against plain_game_phase over
// the corpus and its mirrored positions, and again after legal moves are pushed from each corpus
// position. The remaining tests pin the value tables that select_piece_values switches, and the
// rule depth, senkei classes, search-line lookups and ownership answers of the node state. All of
// it runs on shared engine state, so test::set_sfen has to load a position before a board or hand
// is queried. Tests that write search_level, game_stage, search_line or the chosen value set leave
// a fixed state behind.
TEST(GameStage, StagesOfPositions) {
    struct stage_case {
        const char* name;
        const char* position;
        int stage;
    };
    // In the case names n is the board count and c the hand count, both as plain_game_phase works
    // them out. A lone tokin gives n = 1, which stays stage 0 while both hands are empty; one pawn
    // in hand lifts it to stage 1 although c is still 1 / 3 = 0.
    const stage_case cases[] = {
        {"the start position", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
         0},
        {"bishops exchanged, nothing else in hand (c = 2)",
         "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1", 1},
        {"bishops and a pawn each in hand (the exchange rule)",
         "lnsgkgsnl/1r7/pppppppp1/9/9/9/1PPPPPPPP/7R1/LNSGKGSNL b BPbp 1", 2},
        {"a tokin made by a plain move, hands empty",
         "lnsgkgsnl/1r5b1/pppppp+Ppp/9/9/9/PPPPPP1PP/1B5R1/LNSGKGSNL b - 1", 0},
        {"a tokin and a pawn in hand",
         "lnsgkgsnl/1r5b1/pppppp+P1p/9/9/9/PPPPPP1PP/1B5R1/LNSGKGSNL b P 1", 1},
        {"a rook in hand with little else",
         "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b R 1", 2},
        {"a rook and a pawn in hand: n + c = 1, rule of the rook",
         "lnsgkgsnl/7b1/ppppppp1p/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b RP 1", 2},
        {"a silver in hand only", "lnsgkg1nl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b S 1",
         1},
        {"five pawns in hands", "lnsgkgsnl/1r5b1/p1p1p1p2/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b 5P 1",
         2},
        {"two promoted pieces (n = 2)",
         "lnsgkgsnl/1r5b1/pp+Ppp+Pppp/9/9/9/PP1PP1PPP/1B5R1/LNSGKGSNL b - 1", 2},
        {"an unpromoted rook in the enemy camp counts twice",
         "lnsgkgsnl/1R5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1", 2},
        {"a dragon counts twice", "lnsgkgsnl/1+R5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b - 1",
         2},
        {"two pawns in the enemy camp count one",
         "lnsgkgsnl/1r5b1/PP7/9/9/9/2PPPPPPP/1B5R1/LNSGKGSNL b - 1", 0},
        {"n + c above 6", "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLrbg 1", 3},
        {"n + c of 3", "lnsgkg1nl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LN1GKG1NL b SSs 1", 2},
    };
    for (const stage_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_sfen(c.position));
        EXPECT_EQ(game_phase(), c.stage);
        // Asking for the stage must not move the ply.
        EXPECT_EQ(cur_ply, 0);
    }
}

// The stage read piece by piece, each rule a test of its own: game_phase reads its board
// count from weight tables and must give the same stage.
int plain_game_phase() {
    int n = 0, camp_pawns = 0;
    for (int slot = 1; slot <= 38; ++slot) {
        const int square = cur_piece_list[slot];
        // A slot without a piece on a board square adds nothing to n; pieces in hand are weighed
        // separately in c.
        if (!is_board_square(square) || !is_piece(cur_board[square])) continue;
        const int code = cur_board[square];
        // Branch order matters: a promoted piece counts wherever it stands, and once only, even
        // inside the camp. An unpromoted piece counts only in its owner's promotion zone, and
        // pawns are split off there because they are weighed in pairs.
        if (is_promoted(code))
            n += kind_of(code) == kind_dragon ? 2 : 1;
        else if (in_promotion_zone(owner_of(code), square) && kind_of(code) == kind_pawn)
            ++camp_pawns;
        else if (in_promotion_zone(owner_of(code), square))
            n += kind_of(code) == kind_rook ? 2 : 1;
    }
    // Camp pawns of both sides are pooled and halved rounding down, so one pawn adds 0 and three
    // add 1.
    n += camp_pawns / 2;
    const int s = 1, g = 0;
    const int pawns = hand_count(s, kind_pawn) + hand_count(g, kind_pawn);
    const int s_others = hand_total(s) - hand_count(s, kind_pawn);
    const int g_others = hand_total(g) - hand_count(g, kind_pawn);
    // Pawns are pooled before the division: two in one hand and one in the other make 3 / 3 = 1,
    // where dividing each hand would give 0. Each other piece in hand weighs one.
    const int c = pawns / 3 + s_others + g_others;
    // The exchange rule needs its own test. With a bishop and a pawn in each hand, c = 2 / 3 + 1 +
    // 1 = 2, which passes none of the sums below, and the last line would answer 1 for want of a
    // rook.
    if (n == 0 && pawns == 2 && s_others == 1 && hand_count(s, kind_bishop) == 1 && g_others >= 1 &&
        hand_count(g, kind_bishop) >= 1)
        return 2;
    if (n + c > 6) return 3;
    if (n + c > 2 || n >= 2) return 2;
    if (hand_total(s) == 0 && hand_total(g) == 0) return 0;
    // Five pawns alone give c = 5 / 3 = 1, too little for the sum tests above, so their number is
    // tested directly.
    if (pawns >= 5) return 2;
    if (s_others == 0 && g_others == 0) return 1;
    // Reached only with n + c at most 2 and a piece other than a pawn in hand; a rook of either
    // side then decides for stage 2.
    return hand_count(s, kind_rook) + hand_count(g, kind_rook) > 0 ? 2 : 1;
}

TEST(GameStage, CorpusStagesMatchThePlainCount) {
    int seen[4] = {};
    for (const std::string& sfen : test::read_corpus()) {
        for (const std::string& position : {sfen, test::mirror_sfen(sfen)}) {
            SCOPED_TRACE(position);
            ASSERT_TRUE(test::set_sfen(position));
            const int stage = game_phase();
            // The plain count answers 0 to 3 only, so stopping on a mismatch also keeps the index
            // into seen in range.
            ASSERT_EQ(stage, plain_game_phase());
            ++seen[stage];
        }
    }
    // A corpus lacking one of the stages would leave that stage's rules unchecked while every
    // comparison passed.
    for (int stage = 0; stage < 4; ++stage) EXPECT_GT(seen[stage], 0) << "stage " << stage;
}

// game_phase keeps its last answer for the same board, hand end and piece list. Every move
// from a corpus position asks again after the one before it (a move with and without promotion
// leaves the same piece list), the position itself is asked again last, and a repeated ask
// must still leave the hand tallies of cur_ply counted.
TEST(GameStage, KeptAnswersMatchThePlainCountAcrossMoves) {
    int moves = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const int side = teban;
        const int before = game_phase();
        ASSERT_EQ(before, plain_game_phase());
        // The counts (the even bytes of each block) are what a recount answers.
        std::uint8_t tally[2][16];
        std::memcpy(tally, hand_tally, sizeof tally);
        // 0xEE is 238, more than a hand can hold, so any count that the repeated ask fails to
        // write again shows up in the comparison below. The odd bytes are left alone.
        for (auto& block : hand_tally)
            for (int kind = 0; kind <= 7; ++kind) block[2 * kind] = 0xEE;
        ASSERT_EQ(game_phase(), before);
        for (int index : {0, 1})
            for (int kind = 0; kind <= 7; ++kind)
                ASSERT_EQ(hand_tally[index][2 * kind], tally[index][2 * kind]) << index << kind;
        for_each_candidate(side, [&](int from, int to, int code) {
            if (code != move_legal) return false;
            // The moving and captured pieces are read before push_move changes the board, since
            // pop_move needs the same two values to undo it.
            const int piece = cur_board[from];
            const int captured = cur_board[target_of(to)];
            // EXPECT is used because the lambda returns bool, and a fatal ASSERT compiles only in
            // a function returning void.
            EXPECT_EQ(push_move(from, to, piece, captured), 0);
            EXPECT_EQ(game_phase(), plain_game_phase()) << "after " << from << "-" << to;
            pop_move(from, to, piece, captured);
            // The next candidate reads cur_board and the closing ask reads the position itself, so
            // the pointers must be brought back to the restored ply first.
            refresh_cur_pointers();
            ++moves;
            return ::testing::Test::HasFailure();
        });
        EXPECT_EQ(game_phase(), before) << "back at the position";
    }
    // Guards against an empty pass: without corpus positions or legal candidates the loops would
    // check nothing and still succeed.
    EXPECT_GT(moves, 1000);
}

TEST(GameStage, ValueSetsOfEachStage) {
    // Board values by code 1..15 and hand values by kind 1..7, one row per set.
    const int board[4][16] = {
        {0, 1, 5, 6, 8, 9, 14, 17, 200, 11, 6, 8, 9, 9, 21, 27},
        {0, 1, 5, 6, 8, 9, 14, 17, 200, 9, 6, 8, 9, 9, 20, 26},
        {0, 1, 5, 6, 8, 9, 13, 16, 200, 8, 6, 8, 9, 9, 19, 24},
        {0, 1, 5, 6, 8, 9, 13, 16, 200, 6, 6, 8, 9, 9, 18, 23},
    };
    const int hand[4][8] = {
        {0, 1, 7, 8, 10, 11, 18, 22},
        {0, 1, 7, 8, 10, 11, 17, 21},
        {0, 1, 7, 8, 10, 11, 16, 20},
        {0, 1, 7, 8, 10, 11, 16, 20},
    };
    for (int set = 0; set < 4; ++set) {
        SCOPED_TRACE(set);
        select_piece_values(set);
        for (int code = 0; code < 16; ++code) {
            EXPECT_EQ(base_value[code], board[set][code]) << code;
            // A capture is worth the piece's board value plus the hand value of its unpromoted
            // kind, which code & 7 gives. A code 9 piece in set 0 is worth 11 + 1 = 12.
            const int capture = code == kind_king ? 200 : board[set][code] + hand[set][code & 7];
            EXPECT_EQ(capture_value[code], capture) << code;
            // Setting bit 8 gives the promoted code, so code 1 in set 0 gains 11 - 1 = 10. Codes 8
            // to 15 already have the bit and gain 0.
            EXPECT_EQ(promo_gain[code], board[set][code | 8] - board[set][code]) << code;
        }
        for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(hand_value[kind], hand[set][kind]);
        EXPECT_EQ(piece_values.value[kind_king], 200);
    }
    select_piece_values(0);
    EXPECT_EQ(capture_value[kind_rook], 39);
    EXPECT_EQ(base_value[kind_bishop], 14);
    EXPECT_EQ(promo_gain[kind_pawn], 10);
    select_piece_values(3);
    EXPECT_EQ(promo_gain[kind_pawn], 5);
    // The chosen set is shared state; this leaves set 0 in place instead of set 3.
    select_piece_values(0);
}

TEST(NodeState, RuleDepthAndSenkeiClasses) {
    const int expected[8] = {1, 1, 2, 3, 4, 5, 6, 7};
    for (int level = 0; level < 8; ++level) {
        search_level = level;
        game_stage = 2;
        EXPECT_EQ(rule_depth_limit(), expected[level]);
        game_stage = 1;
        // Stage 1 allows one more than stage 2 at every level: level 4 gives 4 at stage 2 and 5
        // here.
        EXPECT_EQ(rule_depth_limit(), expected[level] + 1);
    }
    search_level = 0;
    game_stage = 0;
    int ones = 0, twos = 0;
    for (int code = 0; code < senkei_code_count; ++code) {
        ones += senkei_side_class[code] == 1;
        twos += senkei_side_class[code] == 2;
    }
    // The totals alone would still hold if two codes had swapped classes, so three single codes
    // are pinned as well.
    EXPECT_EQ(ones, 12);
    EXPECT_EQ(twos, 13);
    EXPECT_EQ(senkei_side_class[7], 1);
    EXPECT_EQ(senkei_side_class[47], 2);
    EXPECT_EQ(senkei_side_class[0], 0);
}

TEST(NodeState, SearchLineHistoryReadsTheMoveIntoAPly) {
    // search_line[p] is the move made at ply p; at the node of ply 5 the opponent's last move
    // is the one made at ply 4, the side's previous move the one made at ply 3.
    for (int p = 0; p < 8; ++p)
        search_line[p] = {static_cast<std::uint8_t>(11 + p), 12, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(opponent_last_move(5).from, 15);
    EXPECT_EQ(side_previous_move(5).from, 14);
    // Four plies back from ply 5 is ply 1, whose from was set to 11 + 1 = 12.
    EXPECT_EQ(move_plies_back(5, 4).from, 12);
    EXPECT_EQ(move_at(5).from, 16);
    EXPECT_EQ(opponent_last_move(0).from, 0) << "no move leads to the game position";
    EXPECT_EQ(move_at(ply_count).from, 0);
    // search_line is shared, so the made-up moves are cleared for whatever runs next.
    for (int p = 0; p < 8; ++p) search_line[p] = {};
}

TEST(NodeState, PieceOwnershipAnswersNoneOffTheBoard) {
    ASSERT_TRUE(test::set_sfen("4k4/9/9/9/9/9/9/1B7/R3K4 b Rb 1"));
    EXPECT_EQ(is_sente_piece_at(99), 1);
    EXPECT_EQ(is_gote_piece_at(51), 1);
    EXPECT_EQ(is_sente_piece_at(55), 0);
    // These numbers include a negative one and ones beyond 99; the queries must answer 0 for them
    // instead of reading the board there.
    for (int off : {0, 10, 100, 111, 148, 200, -5}) {
        EXPECT_EQ(is_sente_piece_at(off), 0) << off;
        EXPECT_EQ(is_gote_piece_at(off), 0) << off;
    }
    // Pieces in hand count too: sente has a rook and a bishop on the board and a rook in hand,
    // gote only the bishop in hand.
    EXPECT_EQ(count_big_pieces(sente), 3);
    EXPECT_EQ(count_big_pieces(gote), 1);
}

}  // namespace
}  // namespace quendo
