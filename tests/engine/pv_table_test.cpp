// The best-line table: lines pulled up from the leaves, the last row, the tentative store
// between save and restore, and passes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "search/pv_table.h"

namespace quendo {
namespace {

std::vector<int> line_of_row(int ply) {
    std::vector<int> out;
    for (int i = 0; i < pv_row_length && pv_table[ply][i].from; ++i)
        out.push_back(pv_table[ply][i].from * 1000 + pv_table[ply][i].to);
    return out;
}

TEST(PvTable, AFortyMoveLineArrivesWholeInRowZero) {
    clear_pv_table();
    // From the leaf at ply 39 up to the root, each ply pulling up the row below.
    std::vector<int> expected;
    for (int ply = 39; ply >= 0; --ply) {
        const int from = 11 + ply % 9 + 10 * (ply % 8);
        store_pv_move(ply, from, 50 + ply, 0x80 | 1, ply == 39);
        expected.insert(expected.begin(), from * 1000 + 50 + ply);
    }
    EXPECT_EQ(line_of_row(0), expected);
    EXPECT_EQ(pv_table[0][40].from, 0);
    // Every row below was used up by its parent.
    for (int ply = 1; ply <= 39; ++ply) EXPECT_EQ(pv_table[ply][0].from, 0) << ply;
}

TEST(PvTable, TerminalStoresEndTheLineAndClearTheRowBelow) {
    clear_pv_table();
    store_pv_move(6, 33, 34, 1, true);
    store_pv_move(5, 77, 76, 0x81, false);
    store_pv_move(5, 27, 26, 0x81, true);  // a table hit at ply 5: the line below is dropped
    EXPECT_EQ(line_of_row(5), std::vector<int>{27026});
    EXPECT_EQ(pv_table[6][0].from, 0);
}

TEST(PvTable, AStoreIntoTheLastRowIsTerminal) {
    clear_pv_table();
    store_pv_move(1599, 55, 54, 1, false);
    EXPECT_EQ(line_of_row(1599), std::vector<int>{55054});
    EXPECT_EQ(pv_table[1599][1].from, 0);
    store_pv_move(1598, 44, 45, 0x81, false);
    EXPECT_EQ(line_of_row(1598), (std::vector<int>{44045, 55054}));
    store_pv_move(1600, 12, 13, 1, true);  // outside the stack: ignored
    store_pv_move(-1, 12, 13, 1, true);
}

TEST(PvTable, SaveTentativeStoreAndRestoreLeaveRowZeroByteIdentical) {
    clear_pv_table();
    store_pv_move(2, 22, 23, 1, true);
    store_pv_move(1, 43, 44, 0x81, false);
    store_pv_move(0, 88, 22 | 0x80, 0x86, false);
    std::vector<unsigned char> before(sizeof(pv_move) * 64);
    std::memcpy(before.data(), pv_table[0], before.size());
    save_pv_table();
    store_pv_move(1, 51, 52, 0x88, true);
    store_pv_move(0, 59, 58, 0x88, false);
    EXPECT_EQ(line_of_row(0), (std::vector<int>{59058, 51052}));
    restore_pv_table();
    EXPECT_EQ(std::memcmp(before.data(), pv_table[0], before.size()), 0);
    EXPECT_EQ(pv_expected_reply().from, 43);
    EXPECT_EQ(pv_expected_reply().to, 44);
}

TEST(PvTable, APassNeverEndsALine) {
    clear_pv_table();
    store_pv_move(3, 24, 23, 1, true);
    store_pv_move(2, pv_pass, false);
    store_pv_move(1, 45, 44, 0x81, false);
    EXPECT_EQ(line_of_row(1), (std::vector<int>{45044, 1000, 24023}));
    // Only a move with no reply gives no expected reply.
    store_pv_move(0, 77, 76, 0x81, true);
    EXPECT_EQ(pv_expected_reply().from, 0);
    EXPECT_EQ(pv_expected_reply().to, 0);
}

TEST(PvTable, ClearEndsEveryRowAndRowZeroThroughout) {
    for (int i = 0; i < ply_count; ++i) pv_table[0][i] = {12, 13, 1};
    store_pv_move(700, 12, 13, 1, true);
    clear_pv_table();
    for (int i = 0; i < ply_count; ++i) ASSERT_EQ(pv_table[0][i].from, 0) << i;
    EXPECT_EQ(pv_table[700][0].from, 0);
}

}  // namespace
}  // namespace quendo
