// Board geometry filled at start-up: step table, distances, piece steps, walls of every ply.
#include "position/step_table.h"
#include "position_fixture.h"

namespace quendo::test {
namespace {

// An entry is the index step that leads from one square towards the other. From 11 to 99 the
// difference is 88, eight steps of 11, so the entry is 11; from 51 to 15 it is -36, four steps of
// -9. Knight jumps give 8 or 12 with their sign, and 100 stands for no line, as from 11 to 24, or
// for an index off the board.
TEST_F(PositionTest, StepTable) {
    struct step_case {
        int from, to, step;
    };
    const step_case cases[] = {
        {19, 31, 12},  // a knight's distance without a line: the 12 test comes first
        {21, 12, -9},  // file + rank equal
        {55, 55, -1},  // a square with itself
        {55, 59, 1},   {59, 51, -1},  {11, 91, 10},  {91, 11, -10},  {55, 44, -11},
        {11, 99, 11},  {51, 15, -9},  {15, 51, 9},   {55, 63, 8},    {63, 55, -8},
        {55, 67, 12},  {67, 55, -12}, {55, 76, 100}, {11, 24, 100},  {11, 23, 12},
        {10, 55, 100}, {55, 50, 100}, {0, 0, 100},   {55, 100, 100}, {99, 127, 100},
    };
    for (const step_case& c : cases) {
        EXPECT_EQ(step_table[c.from][c.to], c.step) << c.from << " -> " << c.to;
        EXPECT_EQ(step_between(c.from, c.to), c.step);
    }
    // An index such as -1 cannot be used on the table itself, so the function has to answer for
    // it.
    EXPECT_EQ(step_between(-1, 55), no_step);
    EXPECT_EQ(step_between(55, 140), no_step);
}

TEST_F(PositionTest, FileRankAndDistance) {
    EXPECT_EQ(file_table[76], 7);
    EXPECT_EQ(rank_table[76], 6);
    EXPECT_EQ(distance_table[11][99], 8);
    // The distance is the larger of the file and rank differences: 55 to 63 is one file and two
    // ranks, so 2. Index 0 counts as file 0 and rank 0, which puts it 9 from 99.
    EXPECT_EQ(distance_table[55][63], 2);
    EXPECT_EQ(distance_table[55][55], 0);
    EXPECT_EQ(distance_table[0][99], 9);
}

TEST_F(PositionTest, PieceStepsMatchTheirCounts) {
    for (int code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        for (int i = 0; i < 8; ++i) {
            // Steps are packed to the front: the entries below the count are nonzero and the rest
            // are zero, so a loop may stop at either.
            EXPECT_EQ(piece_steps[code][i] != 0, i < piece_step_count[code]);
            if (piece_slides[code][i]) {
                EXPECT_LT(i, piece_step_count[code]);
            }
        }
    }
    // These are the steps of a knight without a side bit, gote's, which moves towards higher
    // ranks: -8 is one file down and two ranks up, 12 is one file up and two ranks up.
    EXPECT_EQ(piece_steps[kind_knight][0], -8);
    EXPECT_EQ(piece_steps[kind_knight][1], 12);
    int horse_slides = 0, dragon_slides = 0;
    for (int i = 0; i < 8; ++i) {
        if (piece_slides[kind_horse][i]) {
            ++horse_slides;
            const int s = piece_steps[kind_horse][i];
            // The horse slides only along diagonals and the dragon only along files and ranks;
            // their other steps go a single square.
            EXPECT_TRUE(s == 11 || s == -11 || s == 9 || s == -9) << s;
        }
        if (piece_slides[kind_dragon][i]) {
            ++dragon_slides;
            const int s = piece_steps[kind_dragon][i];
            EXPECT_TRUE(s == 1 || s == -1 || s == 10 || s == -10) << s;
        }
    }
    EXPECT_EQ(horse_slides, 4);
    EXPECT_EQ(dragon_slides, 4);
}

TEST_F(PositionTest, StartUpWritesWallsStartAndPointers) {
    // Samples both ends of the stack and plies no move has reached, since the walls and pointers
    // must be there before a ply is used.
    for (int ply : {0, 1, 800, max_ply}) {
        SCOPED_TRACE(ply);
        EXPECT_EQ(board_ptr[ply], ply_board[ply]);
        for (int i = 0; i <= 10; ++i) EXPECT_EQ(ply_board[ply][i], wall_code);
        for (int i = 100; i <= 110; ++i) EXPECT_EQ(ply_board[ply][i], wall_code);
        EXPECT_GE(hand_end[ply], first_hand_slot);
    }
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(ply_board[0][59], sente | kind_king);
    EXPECT_EQ(ply_board[0][82], gote | kind_rook);
    EXPECT_EQ(ply_board[0][28], sente | kind_rook);
    // Rank 0 of a file is a wall as well, which separates 49 from 51.
    EXPECT_EQ(ply_board[0][50], wall_code);
    for (int slot = 1; slot <= 40; ++slot) {
        // All 40 pieces stand on the board in the even start, so no entry is 0 and each can be
        // followed to its square and back.
        const int square = piece_list[0][slot];
        EXPECT_EQ(slot_board[0][square], slot);
        EXPECT_EQ(unpromoted_kind(ply_board[0][square]), kind_of_slot(slot)) << slot;
    }
    EXPECT_EQ(start_position.side_to_move, sente);
    EXPECT_EQ(start_position.hand_end, first_hand_slot);
    EXPECT_EQ(start_position.board[105], wall_code);
}

}  // namespace
}  // namespace quendo::test
