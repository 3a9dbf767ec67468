// The check every book move the engine may play passes before a standard book is written: it
// keeps its material at once and takes what is free. The faults the handicap books once held,
// the moves that must pass (an exchange, the best answer to a fork), and a check that leaves
// the position as it found it.
#include "book/book_vet.h"

#include <cstring>
#include <string>
#include <vector>

#include "book/book_source.h"
#include "book_fixture.h"
#include "position/game_position.h"
#include "position/hand_tally.h"
#include "support/board_text.h"

namespace quendo::test {
namespace {

class BookVetTest : public BookTest {
  protected:
    // The check of the CSA move after the moves from the start of the handicap.
    book_vet_result vet_after(int code, const std::vector<std::string>& moves,
                              const std::string& csa) {
        teai = code;
        position_after(moves);
        return vet(csa);
    }
    // The moves played as the build plays them: on ply 0, the record left empty (the engine's
    // search reads the game's earlier moves from the record, which the build does not keep).
    void position_as_built(const std::vector<std::string>& moves) {
        to_start();
        for (const std::string& m : moves) {
            const int word = move_of(m);
            advance_game_position(word & 0xFF, word >> 8);
        }
    }
    static book_vet_result vet(const std::string& csa) {
        const int word = move_of(csa);
        return book_vet_move(word & 0xFF, word >> 8);
    }
};

// The lines as they stood: each move the check must refuse, with the line that shows it and
// what it costs.
TEST_F(BookVetTest, RefusesTheMovesThatGaveMaterialAwayOrLeftItStanding) {
    struct fault {
        const char* what;
        int teai;
        std::vector<std::string> moves;
        const char* move;
        bool missed;
        const char* line;
        const char* pieces;
    };
    const std::vector<std::string> rook_bogin = {
        "-3334FU", "+7776FU", "-4344FU", "+2726FU", "-2233KA", "+2625FU", "-3142GI",
        "+3938GI", "-4243GI", "+3827GI", "-5354FU", "+2726GI", "-6152KI"};
    const std::vector<std::string> eight_pieces = {"-5152OU", "+7776FU", "-5354FU", "+2726FU",
                                                   "-5253OU", "+2625FU", "-4344FU", "+2524FU",
                                                   "-2324FU", "+2824HI", "-0023FU"};
    const std::vector<std::string> two_pieces = {"-7162GI", "+7776FU", "-5354FU", "+2726FU",
                                                 "-5142OU", "+2625FU", "-4132KI", "+2524FU",
                                                 "-2324FU", "+2824HI", "-0023FU"};
    const std::vector<fault> faults = {
        {"▲1五銀 before ▲1六歩: △1五角 takes it", 3, rook_bogin, "+2615GI", false, "-3315KA", "銀"},
        {"the same in 飛香落ち", 4, rook_bogin, "+2615GI", false, "-3315KA", "銀"},
        {"▲2八飛 where ▲2三飛成 takes a pawn", 8, eight_pieces, "+2428HI", true, "+2423RY", "歩"},
        {"▲2六飛 where ▲5四飛 takes a loose pawn", 5, two_pieces, "+2426HI", true, "+2454HI", "歩"},
        {"△5四歩 leaves 3三 to the bishop",
         7,
         {"-7162GI", "+7776FU"},
         "-5354FU",
         false,
         "+8833UM",
         "歩"},
        {"the same in 十枚落ち",
         9,
         {"-5354FU", "+7776FU", "-5152OU"},
         "+5756FU",
         true,
         "+8833UM",
         "歩"},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        const book_vet_result r = vet_after(f.teai, f.moves, f.move);
        EXPECT_FALSE(r.passed());
        EXPECT_GE(r.loss, book_vet_threshold);
        EXPECT_EQ(r.missed, f.missed);
        EXPECT_EQ(r.line_text.substr(0, std::strlen(f.line)), f.line) << r.line_text;
        EXPECT_EQ(r.pieces.substr(0, std::strlen(f.pieces)), f.pieces) << r.pieces;
    }
    teai = teai_even;
}

// Exchanges, recaptures and the quiet moves of an opening pass; so does the move that loses
// least when every move loses something (a knight forks rook and bishop: saving the rook
// passes, saving the bishop does not).
TEST_F(BookVetTest, PassesExchangesAndTheBestAnswerToAFork) {
    const std::vector<std::string> exchange = {"+7776FU", "-3334FU", "+2726FU",
                                               "-8384FU", "+2625FU", "-8485FU",
                                               "+2524FU", "-2324FU", "+2824HI"};
    for (std::size_t n = 0; n < exchange.size(); ++n) {
        SCOPED_TRACE(exchange[n]);
        const std::vector<std::string> before(exchange.begin(),
                                              exchange.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_TRUE(vet_after(teai_even, before, exchange[n]).passed());
    }

    // Sente: king 59, rook 78, bishop 98, a pawn on 76 that shuts both in; gote: king 51
    // and a knight on 86 that hits rook and bishop at once.
    ASSERT_TRUE(set_sfen("4k4/9/9/9/9/1nP6/9/B1R6/4K4 b - 1"));
    const book_vet_result rook_away = vet("+7888HI");
    EXPECT_TRUE(rook_away.passed())
        << "the rook guards the bishop: " << book_vet_message(rook_away);
    const book_vet_result bishop_away = vet("+9887KA");
    EXPECT_FALSE(bishop_away.passed());
    EXPECT_EQ(bishop_away.line_text.substr(0, 5), "-8678") << bishop_away.line_text;
    EXPECT_EQ(bishop_away.pieces, "飛");
}

// The check plays its exchanges on the plies above the game position and puts everything
// back: the board of ply 0, its hands, its key and the hand counts.
TEST_F(BookVetTest, LeavesThePositionAsItFoundIt) {
    position_after({"+7776FU", "-3334FU", "+2726FU", "-8384FU", "+2625FU", "-8485FU", "+2524FU",
                    "-2324FU", "+2824HI", "-0023FU"});
    count_hands();
    std::uint8_t board[board_bytes];
    std::memcpy(board, ply_board[0], board_bytes);
    const zobrist_words key = zobrist_key;
    const auto counts = [] {
        std::vector<int> c;
        for (int side = 0; side < 2; ++side)
            for (int kind = 0; kind <= 7; ++kind) c.push_back(hand_tally[side][2 * kind]);
        return c;
    };
    const std::vector<int> before = counts();
    const int moves_before = cur_move_no;
    for (const char* csa : {"+8822UM", "+2423RY", "+2428HI", "+0025FU"}) {
        vet(csa);
        EXPECT_EQ(std::memcmp(board, ply_board[0], board_bytes), 0) << csa;
        EXPECT_TRUE(zobrist_key == key) << csa;
        EXPECT_EQ(counts(), before) << csa;
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(cur_move_no, moves_before);
    }
}

// Built with the check, a source refuses a 好手 that gives material away, with its line and
// what it loses; the same move marked 疑問 is kept on purpose, and the answer that takes the
// piece is a good move.
TEST_F(BookVetTest, BuildingWithTheCheckRefusesTheLineUnlessTheMoveIsMarked) {
    teai = 3;
    const std::string line =
        "-3334FU +7776FU -4344FU +2726FU -2233KA +2625FU -3142GI +3938GI -4243GI +3827GI -5354FU "
        "+2726GI -6152KI +2615GI";
    book_close();
    new_book(3);
    std::vector<std::string> errors = book_build_from_source("# 飛車落ち\n" + line + "\n", true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "2行目: 14手目「+2615GI」で駒を損します（-3315KA で銀を失う、損 18）。");
    EXPECT_TRUE(book_build_from_source(line + "\n").empty()) << "without the check it builds";

    book_close();
    new_book(3);
    errors = book_build_from_source(line + "/疑問 -3315KA\n", true);
    EXPECT_TRUE(errors.empty()) << errors[0];
    teai = teai_even;
}

// The engine's check finds the quiet wins the exchanges do not see, in the lines as they
// stood: in 六枚落ち and 八枚落ち nothing guarded 9三, so ▲6六角 and ▲9三角成 was there from
// the fourth ply and the lower hand's edge and rook pawns let it go; in 早石田 the rook's swing
// back to 7六 let △8八角成 and a drop in. The same quiet moves pass once the upper hand has
// guarded 9三 first, and the check leaves the position as it found it.
TEST_F(BookVetTest, TheEngineCheckRefusesAMoveThatAllowsOrLeavesAQuietWin) {
    backend.set_auto_advance_ms(1);  // the check's search counts clock readings
    struct fault {
        const char* what;
        int teai;
        std::vector<std::string> moves;
        const char* move;
        const char* choice;
    };
    const std::vector<fault> faults = {
        {"六枚落ち ▲9六歩", 7, {"-7162GI", "+7776FU", "-4132KI"}, "+9796FU", "+8866KA"},
        {"八枚落ち ▲2六歩", 8, {"-5152OU", "+7776FU", "-4132KI"}, "+2726FU", "+8866KA"},
        {"八枚落ち △5四歩", 8, {"-5152OU", "+7776FU", "-4132KI", "+2726FU"}, "-5354FU", "-6172KI"},
        {"早石田 ▲7六飛",
         teai_even,
         {"+7776FU", "-3334FU", "+7675FU", "-8384FU", "+2878HI", "-8485FU", "+5948OU", "-7162GI",
          "+4838OU", "-5142OU", "+9796FU", "-4232OU", "+3828OU", "-6152KI", "+3938GI", "-9394FU"},
         "+7876HI",
         "+7574FU"},
    };
    for (const fault& f : faults) {
        SCOPED_TRACE(f.what);
        teai = f.teai;
        position_as_built(f.moves);
        const int word = move_of(f.move);
        const book_engine_result r = book_engine_check(word & 0xFF, word >> 8);
        EXPECT_FALSE(r.passed()) << r.loss;
        EXPECT_GE(r.loss, book_engine_margin);
        EXPECT_EQ(r.line_text.substr(0, 7), f.move) << r.line_text;
        EXPECT_EQ(r.choice_text.substr(0, 7), f.choice) << r.choice_text;
        EXPECT_NE(book_engine_message(r).find("探索の手 " + r.choice_text), std::string::npos);
    }

    teai = 7;
    position_as_built({"-7182GI", "+7776FU", "-3132GI"});
    count_hands();
    std::uint8_t board[board_bytes];
    std::memcpy(board, ply_board[0], board_bytes);
    const zobrist_words key = zobrist_key;
    const int word = move_of("+9796FU");
    const book_engine_result guarded = book_engine_check(word & 0xFF, word >> 8);
    EXPECT_TRUE(guarded.passed()) << book_engine_message(guarded);
    EXPECT_EQ(std::memcmp(board, ply_board[0], board_bytes), 0);
    EXPECT_TRUE(zobrist_key == key);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(teban, sente);
    teai = teai_even;
}

}  // namespace
}  // namespace quendo::test
