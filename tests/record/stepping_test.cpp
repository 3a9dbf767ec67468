// Stepping ply 0 along the record: forward, back, to a node, and repetition on the record.
#include "record/kifu_step.h"

#include <gtest/gtest.h>

#include <vector>

#include "position/repetition.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class Stepping : public RecordTest {};

// The meaningful bytes of ply 0: the board and hand slots below the hand end, the hand end,
// the piece list, the slot of every occupied index, and the side to move.
std::vector<int> ply0_bytes() {
    std::vector<int> out;
    for (int i = 0; i < hand_end[0]; ++i) out.push_back(ply_board[0][i]);
    out.push_back(hand_end[0]);
    for (int s = 0; s < piece_slots; ++s) out.push_back(piece_list[0][s]);
    for (int i = 11; i < hand_end[0]; ++i)
        if (ply_board[0][i] != 0 && ply_board[0][i] != wall_code) out.push_back(slot_board[0][i]);
    out.push_back(teban);
    return out;
}

// Captures of plain and promoted pieces, promotions, and drops of pieces from hand slots
// freed in another order than they were filled.
const char* const kGame[] = {"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU",
                             "+2524FU", "-2324FU", "+2824HI", "-8586FU", "+8786FU", "-8286HI",
                             "+0087FU", "-0085FU", "+2422RY", "-3122GI", "+0055KA", "-0028HI"};

TEST_F(Stepping, ForwardAndBackRestorePly0ByteForByte) {
    std::vector<std::vector<int>> seen{ply0_bytes()};
    for (const char* m : kGame) {
        ASSERT_EQ(play(m), 0) << m;
        seen.push_back(ply0_bytes());
    }
    const int last = static_cast<int>(std::size(kGame));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        kifu_modosu_to(0);
        EXPECT_EQ(cur_move_no, 0);
        EXPECT_EQ(kifu_current, kifu_start_node());
        EXPECT_EQ(ply0_bytes(), seen[0]);
        for (int n = 1; n <= last; ++n) {
            ASSERT_EQ(kifu_susumeru(), 0) << n;
            EXPECT_EQ(ply0_bytes(), seen[static_cast<std::size_t>(n)]) << n;
        }
    }
    // At the end of the line nothing changes.
    EXPECT_EQ(kifu_susumeru(), -1);
    EXPECT_EQ(cur_move_no, last);
    EXPECT_EQ(ply0_bytes(), seen.back());
    kifu_modosu_to(last + 3);
    EXPECT_EQ(cur_move_no, last);
}

TEST_F(Stepping, AStepBackThatDoesNotFitThePositionIsReportedAndRepaired) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    std::vector<int> before_capture = ply0_bytes();
    ASSERT_EQ(play("+8822UM"), 0);
    // Someone took the captured bishop out of sente's hand behind the record's back.
    for (int s = first_hand_slot; s < hand_end[0]; ++s)
        if (ply_board[0][s] == (sente | 6)) ply_board[0][s] = 0;
    EXPECT_EQ(kifu_modosu(), -1);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(ply0_bytes(), before_capture);  // rebuilt from the start along the record
    EXPECT_EQ(kifu_modosu(), 0);
    EXPECT_EQ(cur_move_no, 1);
}

TEST_F(Stepping, GoToNodeReplaysTheVariation) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    kifu_modosu_to(1);
    ASSERT_EQ(play("-8384FU"), 0);
    ASSERT_EQ(play("+2726FU"), 0);
    std::vector<int> expected = ply0_bytes();
    int target = kifu_node_index(kifu_current);
    kifu_go_to_start();
    EXPECT_EQ(kifu_go_to_node(target), 0);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(ply0_bytes(), expected);
    EXPECT_EQ(kifu_start_node()->child->child->to, 34);  // the order of variations stays

    EXPECT_EQ(kifu_go_to_node(4000), -1);  // a free node
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(kifu_current, kifu_start_node());
}

TEST_F(Stepping, RepetitionReachesFourAtTheLastMove) {
    const char* cycle[] = {"+2838HI", "-8272HI", "+3828HI", "-7282HI"};
    for (int n = 1; n <= 12; ++n) {
        ASSERT_EQ(play(cycle[(n - 1) % 4]), 0);
        int count = sennichi_count(0, teban);
        SCOPED_TRACE(n);
        EXPECT_EQ(count, 1 + n / 4);
    }
    // Back at move 4 the count is taken on the line up to there.
    kifu_modosu_to(4);
    EXPECT_EQ(sennichi_count(0, teban), 2);
}

}  // namespace
}  // namespace quendo::test
