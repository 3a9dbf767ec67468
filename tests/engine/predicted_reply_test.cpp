// The reply a searched move publishes for pondering: the second move of the best line.
#include <gtest/gtest.h>

#include "engine/think_fixture.h"
#include "position/move_rules.h"
#include "search/pv_table.h"

namespace quendo {
namespace {

class PredictedReply : public test::ThinkFixture {};

// The final search's first pass settles on 4-1 gold to 4-2 and the second pass, run because
// the last best was a pawn push the reply takes back, finds nothing better: the chosen move is
// the first pass's best, and it keeps the line its own search found. The reply is the line's
// second move and is legal after the move.
TEST_F(PredictedReply, TheFirstPassBestKeepsItsReplyThroughTheSecondPass) {
    position("lnsg1gbnl/4k1s2/p1pppppp1/2r2P3/8p/3BP4/P2P2PPP/1P1SGRS2/LN1K1G1NL w 2p 1");
    const test::think_answer a = run(teban, 3, think_mode_game);
    ASSERT_EQ(a.status, think_move);
    EXPECT_EQ(a.move.from, 41);
    EXPECT_EQ(a.move.to, 42);
    ASSERT_EQ(pv_table[0][0].from, a.move.from);
    ASSERT_EQ(pv_table[0][0].to, a.move.to);
    ASSERT_NE(pv_table[0][1].from, 0) << "the chosen move lost its line";
    EXPECT_EQ(a.reply.from, pv_table[0][1].from);
    EXPECT_EQ(a.reply.to, pv_table[0][1].to);
    ASSERT_GE(a.reply.from, 11);
    ASSERT_GE(a.reply.to, 11);
    const int mover = teban;
    test::play_on_ply0(a.move.from, a.move.to);
    EXPECT_EQ(check_move(a.reply.from, a.reply.to, opponent_of(mover)), move_legal);
}

}  // namespace
}  // namespace quendo
