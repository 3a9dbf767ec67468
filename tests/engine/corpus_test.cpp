// The position corpus the engine tests share: every line sets up, reads back as written, and
// is a position the rules accept.
#include <string>

#include <gtest/gtest.h>

#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "support/board_text.h"

namespace quendo {
namespace {

TEST(Corpus, EveryPositionSetsUpAndReadsBackAsWritten) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_GE(corpus.size(), 2000u);
    int in_hand = 0, promoted = 0, gote_to_move = 0, no_king = 0;
    for (const std::string& text : corpus) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(test::set_sfen(text));
        EXPECT_EQ(test::board_text_of_ply(0), text);
        // The side that has just moved is not in check. Mate problems have no attacker king,
        // which the engine's rules must take as well.
        const int king = cur_piece_list[opponent_king_slot(teban)];
        if (is_board_square(king)) {
            EXPECT_FALSE(is_attacked(king, teban));
        } else {
            ++no_king;
        }
        in_hand += text.find(" - ") == std::string::npos;
        promoted += text.find('+') != std::string::npos;
        gote_to_move += teban == gote;
    }
    // A corpus of opening positions alone would not exercise the later stages.
    EXPECT_GT(in_hand, 500);
    EXPECT_GT(promoted, 100);
    EXPECT_GT(gote_to_move, 500);
    EXPECT_GT(no_king, 0);
}

}  // namespace
}  // namespace quendo
