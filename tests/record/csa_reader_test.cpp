/*
 * Feeds short CSA texts through the program's reader and checks what it leaves in the global
 * record state. A test reads a text, takes the return code (0 when read, 1 when refused), then
 * looks at the start position, the handicap code, the error text or the main line written back as
 * CSA. That state outlives a read, so a test with several texts calls reset_record_world before
 * the next one.
 */
#include "record/csa_reader.h"

#include <gtest/gtest.h>

#include "record/record_dump.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class CsaReader : public RecordTest {
  protected:
    // The literals are UTF-8 while the reader takes code page 932 bytes, so names such as 先手 have
    // to be converted first.
    int read_csa(const std::string& utf8) { return kifu_read_csa_text(codec::to_cp932(utf8)); }
};

TEST_F(CsaReader, MovesTimesCommasAndResults) {
    struct Case {
        const char* what;
        const char* text;
        const char* moves;
        // The "to" field of a closing result node, or -1 when the main line ends in a move: %TORYO
        // gives 0, %CHUDAN 1 and %KACHI 10.
        int result;
    } cases[] = {
        {"times and a comma", "N+先手\nN-後手\nPI\n+\n+2726FU\n-3334FU,T5\n%TORYO\n",
         "+2726FU,T0\n-3334FU,T5\n%TORYO\n", 0},
        {"T lines", "PI\n+\n+7776FU\nT12\n-3334FU\nT3\n", "+7776FU,T12\n-3334FU,T3\n", -1},
        {"promotion by the piece code", "PI\n+\n+7776FU\n-3334FU\n+8822UM\n%CHUDAN\n",
         "+7776FU\n-3334FU\n+8822UM\n%CHUDAN\n", 1},
        {"entering king", "PI\n+\n+7776FU\n-3334FU\n%KACHI\n", "+7776FU\n-3334FU\n%KACHI\n", 10},
        {"an unknown result ends the reading without one",
         "PI\n+\n+7776FU\n%+ILLEGAL_ACTION\n-3334FU\n", "+7776FU\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_record_world();
        ASSERT_EQ(read_csa(c.text), 0) << kifu_read_error;
        // In the first text only -3334FU has a time, yet the dump must show T0 after +2726FU;
        // texts without times get no T at all.
        EXPECT_EQ(record_main_line_csa(), c.moves);
        const kifu_node* last = kifu_start_node();
        while (last->child) last = last->child;
        EXPECT_EQ(last->is_result() ? last->to : -1, c.result);
    }
    // The last text has no name line, so the name read in the first case must be gone.
    EXPECT_EQ(player_names[1], "");
}

TEST_F(CsaReader, LoneMinusGivesGoteTheFirstMove) {
    ASSERT_EQ(read_csa("PI\n-\n-3334FU\n+7776FU\n"), 0) << kifu_read_error;
    EXPECT_EQ(start_position.side_to_move, gote);
    // An even position with gote to move is not a usual start, hence the flag; a handicap with
    // gote to move leaves it at 0.
    EXPECT_EQ(custom_start_flag, 1);
    EXPECT_EQ(record_main_line_csa(), "-3334FU\n+7776FU\n");
    EXPECT_EQ(kifu_start_node()->child->piece, gote | 1);
}

TEST_F(CsaReader, DiagramRowsAndHands) {
    // Cells run from file 9 down to file 1: five blanks before -OU in P1 put the king on 41, four
    // before +FU in P3 put the pawn on 53. Rows P4 to P9 are left out and the text must still be
    // read.
    std::string text =
        "P1 *  *  *  *  * -OU *  *  * \n"
        "P2 *  *  *  *  *  *  *  *  * \n"
        "P3 *  *  *  * +FU *  *  *  * \n"
        "P+00KI00FU\n"
        "P-00AL\n"
        "+\n"
        "+0042KI\n";
    ASSERT_EQ(read_csa(text), 0) << kifu_read_error;
    EXPECT_EQ(ply_board[0][41], gote | 8);
    EXPECT_EQ(ply_board[0][53], sente | 1);
    int gold = 0, pawn = 0;
    // The compared codes carry the side as well as the kind, so pieces given to gote by P-00AL
    // cannot raise these counts.
    for (int s = first_hand_slot; s < hand_end[0]; ++s) {
        if (ply_board[0][s] == (sente | 5)) ++gold;
        if (ply_board[0][s] == (sente | 1)) ++pawn;
    }
    EXPECT_EQ(gold, 1);
    EXPECT_EQ(pawn, 1);
    EXPECT_EQ(record_main_line_csa(), "+0042KI\n");
}

TEST_F(CsaReader, RefusedMovesStopWithAnError) {
    struct Case {
        const char* what;
        const char* text;
    } cases[] = {
        {"origin off the board", "PI\n+\n+1055RY\n"},
        {"a drop of a piece not in hand", "PI\n+\n+0055KA\n"},
        {"a piece code that does not fit the origin", "PI\n+\n+7776KI\n"},
        {"an empty origin", "PI\n+\n+5554FU\n"},
        {"the opponent's piece", "PI\n+\n+7776FU\n-7775FU\n"},
        {"too many pieces in hand",
         "P+00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU00FU\n"},
        {"81 pawns on the board", nullptr},
        {"two sente kings", "P5 *  *  *  * +OU *  *  * +OU\n+\n+5554OU\n"},
    };
    std::string pawns;
    for (int rank = 1; rank <= 9; ++rank) {
        pawns += "P" + std::to_string(rank);
        for (int file = 9; file >= 1; --file) pawns += "+FU";
        pawns += "\n";
    }
    pawns += "+\n";
    // The refusals must not depend on the rule check, so the whole table runs with it on and then
    // off.
    for (int checking : {1, 0}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checking ? "" : ", no rule check"));
            reset_record_world();
            rule_check = checking;
            EXPECT_EQ(read_csa(c.text ? c.text : pawns), 1);
            EXPECT_FALSE(kifu_read_error.empty());
            // A failed read goes back to the start even when earlier moves were accepted, as
            // +7776FU is in the case of the opponent's piece.
            EXPECT_EQ(cur_move_no, 0);
            EXPECT_EQ(kifu_current, kifu_start_node());
        }
    }
    // A diagram beyond the set is refused as a whole, never cut down to what fits.
    reset_record_world();
    EXPECT_EQ(read_csa(pawns + "+1918FU\n"), 1);
    EXPECT_EQ(kifu_read_error, "駒の数が多すぎます。");
    EXPECT_EQ(custom_start_flag, 0);
    EXPECT_EQ(record_main_line_csa(), "");
    // The error names the move by its number, counted from the first move.
    reset_record_world();
    EXPECT_EQ(read_csa("PI\n+\n+7776FU\n-3334FU\n+1055RY\n"), 1);
    EXPECT_EQ(kifu_read_error, "3手目:\"+1055RY\"");
    // Going back does not erase: the two moves accepted before the refused one stay in the record.
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n-3334FU\n");
}

TEST_F(CsaReader, PiRemovalsGiveEachHandicapWithItsMoves) {
    // Each handicap as servers write it: the removals on the PI line, the giver (gote) to move,
    // and a first move onto a removed piece's square.
    struct Case {
        const char* removals;
        int teai;
        // If the piece were still there, this move would land on gote's own piece, so reading it
        // shows that the removal took place.
        const char* first_move;
    } cases[] = {
        {"11KY", 1, "-2211KA"},
        {"22KA", 2, "-3122GI"},
        {"82HI", 3, "-7182GI"},
        {"82HI11KY", 4, "-2211KA"},
        {"82HI22KA", 5, "-3122GI"},
        {"82HI22KA11KY91KY", 6, "-3122GI"},
        {"82HI22KA11KY91KY21KE81KE", 7, "-3122GI"},
        {"82HI22KA11KY91KY21KE81KE31GI71GI", 8, "-4131KI"},
        {"82HI22KA11KY91KY21KE81KE31GI71GI41KI61KI", 9, "-5141OU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removals);
        reset_record_world();
        const std::string moves = std::string(c.first_move) + "\n+7776FU\n";
        ASSERT_EQ(read_csa(std::string("PI") + c.removals + "\n-\n" + moves), 0) << kifu_read_error;
        EXPECT_EQ(teai, c.teai);
        EXPECT_EQ(custom_start_flag, 0);
        EXPECT_EQ(start_position.side_to_move, gote);
        EXPECT_EQ(record_main_line_csa(), moves);
    }
    // A group naming a piece that is not on its square removes nothing; a lone removal with
    // sente to move is a handicap start that is not the usual one.
    reset_record_world();
    // The rook stands on 82 and a lance on 11, so neither group matches and the even start
    // remains.
    ASSERT_EQ(read_csa("PI82KA11OU\n+\n+7776FU\n"), 0) << kifu_read_error;
    EXPECT_EQ(teai, 0);
    EXPECT_EQ(custom_start_flag, 0);
    reset_record_world();
    ASSERT_EQ(read_csa("PI82HI\n+\n+7776FU\n"), 0) << kifu_read_error;
    EXPECT_EQ(teai, 3);
    // The handicap code is still 3, as for 82HI above; the flag differs because sente moves first.
    EXPECT_EQ(custom_start_flag, 1);
    EXPECT_EQ(record_main_line_csa(), "+7776FU\n");
}

}  // namespace
}  // namespace quendo::test
