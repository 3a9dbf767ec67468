// The engine's book moves: the opening-class choices, the tolerant match and its edge-pawn
// rules, the random pick, the move limits, following and taking back moves, and the
// references the engine takes.
#include <string>

#include "book_fixture.h"

namespace quendo::test {
namespace {

// Each test gets a book with no moves for handicap 0. Tests register lines, set the game's
// position, and compare the answer of choose() with CSA text.
class BookEngineTest : public BookTest {
  protected:
    void SetUp() override {
        BookTest::SetUp();
        // Comes after the base set-up. Later calls to line() and branches() within a test add to
        // this one book, so earlier lines stay in it.
        new_book(0);
    }
    // The book's move for the side to move, as CSA text, or "none".
    std::string choose(int random = 0) {
        move_pair m;
        // The last argument 0 lets book_engine_node move on to the child of the chosen move. A
        // second choose() for the same position must therefore reset that node first.
        const int r = book_computer(teban, random, m, 0);
        // Every non-zero result becomes "none" here, so a test that cares which refusal it was
        // calls book_computer itself.
        if (r != 0) return "none";
        return csa(m.from, m.to);
    }
    // Must run before the move is made, because the piece is read from its source slot. A sente
    // pawn from 77 to 76 gives "+7776FU"; a drop prints 00 as its source.
    static std::string csa(int from, int to) {
        // Entries 9 to 15 are the promoted forms of entries 1 to 7. Entry 13 is empty because a
        // gold (5) does not promote.
        static const char* const kinds[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                              "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};
        const int piece = ply_board[0][from];
        // Promotion travels in the target byte and not in the piece, so it is added here to pick
        // the name of the promoted form.
        const int kind = kind_of(piece) | (promotes(to) ? promoted_bit : 0);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%c%02d%02d%s", teban == sente ? '+' : '-',
                      is_hand_slot(from) ? 0 : from, target_of(to), kinds[kind]);
        return buf;
    }
    // Registers each move at the position after the line, with the child's class.
    void branches(const std::vector<std::string>& prefix,
                  const std::vector<std::pair<std::string, int>>& moves) {
        for (const auto& [m, klass] : moves) {
            std::vector<std::string> all = prefix;
            all.push_back(m);
            // line() returns the node after its last move, so the class goes on the child and not
            // on the position where the choice is made. Registration order matters, as the first
            // acceptable entry is the one played without randomness.
            line(all)->klass = static_cast<std::uint8_t>(klass);
        }
        position_after(prefix);
        // Clears the remembered node so that the next choose() has to find the new position by
        // searching.
        book_engine_node = nullptr;
    }
};

TEST_F(BookEngineTest, ChoiceBitsAndClassTables) {
    // A value of -1 means that no single class bit decides. Such choices are not all alike: in the
    // next test 0 plays nothing, 1 takes the first entry, and 13 picks by class.
    const int bits[16] = {-1, -1, 0, 1, 2, 3, 4, -1, 6, 7, 8, -1, 15, -1, -1, -1};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(book_choice_bit(c), bits[c]) << "choice " << c;
    // 0x00FF is bits 0 to 7, 0x803E is bits 1 to 5 and 15, and 0x8041 is bits 0, 6 and 15.
    EXPECT_EQ(book_class_flags_sente[12], 0x00FF);
    EXPECT_EQ(book_class_flags_gote[12], 0x803E);
    EXPECT_EQ(book_class_flags_sente[29], 0x8041);
    EXPECT_EQ(book_class_flags_gote[29], 0x803E);
    // With no bit set, these classes fail every choice that tests a bit, whichever side is to
    // move.
    for (int k = 33; k < book_class_count; ++k) {
        EXPECT_EQ(book_class_flags_sente[static_cast<std::size_t>(k)], 0) << k;
        EXPECT_EQ(book_class_flags_gote[static_cast<std::size_t>(k)], 0) << k;
    }
}

TEST_F(BookEngineTest, EachChoiceTakesTheClassesOfItsRepertoire) {
    // Sente to move: 7776FU leads to a ranging-rook class (7: bits 0, 6, 7, 15), 2726FU to a
    // static-rook class (3: bits 1-5, 15), 5756FU to class 33 (no choice takes it).
    branches({}, {{"+5756FU", 33}, {"+7776FU", 7}, {"+2726FU", 3}});
    // Choice 8 tests bit 6, which class 7 has and class 3 lacks, so it plays 7776FU. Choice 12
    // tests bit 15, which both have, so the earlier entry 7776FU wins. Choice 10 tests bit 8,
    // which neither has. The first entry, 5756FU, shows which choices apply no class test.
    const struct {
        int choice;
        const char* move;
    } cases[] = {{1, "+5756FU"},  {2, "+7776FU"},  {3, "+2726FU"},  {4, "+2726FU"},
                 {5, "+2726FU"},  {6, "+2726FU"},  {7, "+2726FU"},  {8, "+7776FU"},
                 {9, "+7776FU"},  {10, "none"},    {11, "+5756FU"}, {12, "+7776FU"},
                 {13, "+7776FU"}, {14, "+2726FU"}, {15, "+5756FU"}, {0, "none"}};
    for (const auto& c : cases) {
        // Sente's choice comes first and gote's second; only sente's matters here because sente is
        // to move.
        book_choice = {c.choice, 1};
        book_engine_node = nullptr;
        EXPECT_EQ(choose(), c.move) << "choice " << c.choice;
    }
    // Handicap books know no classes.
    book_choice = {10, 1};
    // Choice 10 found nothing above. With a handicap set, the same choice takes the first entry,
    // even one of class 33.
    teai = 1;
    book_engine_node = book_root();
    EXPECT_EQ(choose(), "+5756FU");
}

TEST_F(BookEngineTest, ChoiceThirteenWatchesTheOpponentsRook) {
    book_choice = {13, 13};
    // Sente to move: class 3 takes bit 5 only, class 7 bit 0.
    branches({"+5756FU", "-8232HI"}, {{"+2726FU", 3}, {"+6978KI", 7}});
    EXPECT_EQ(choose(), "+2726FU") << "gote's rook ranges: bit 5 will do";
    // Same first move and same two candidates as before, with a pawn move in place of gote's rook
    // move, so the rook alone accounts for the different answer.
    branches({"+5756FU", "-3334FU"}, {{"+2726FU", 3}, {"+6978KI", 7}});
    EXPECT_EQ(choose(), "+6978KI") << "no ranging rook: bit 0 only";
    // Gote to move at move 1 after 7六歩: 8四歩 is never played from the book (class 4 takes
    // bit 0 in gote's table; class 0 would pass every rule).
    branches({"+7776FU"}, {{"-8384FU", 4}, {"-3334FU", 4}});
    EXPECT_EQ(choose(), "-3334FU");
    // With choice 1 gote does play 8384FU, the first entry. The refusal above thus comes from
    // choice 13 and not from a missing or illegal move.
    book_choice = {13, 1};
    book_engine_node = nullptr;
    EXPECT_EQ(choose(), "-8384FU");
    // Gote to move: class 3 takes bit 5 only in gote's table too, class 4 bit 0.
    book_choice = {13, 13};
    // 8384FU is accepted here as a first reply, so the refusal seen after 7776FU does not extend
    // to this position.
    branches({"+2878HI"}, {{"-8384FU", 3}, {"-3334FU", 4}});
    EXPECT_EQ(choose(), "-8384FU") << "sente's rook ranges";
    branches({"+2726FU"}, {{"-8384FU", 3}, {"-3334FU", 4}});
    EXPECT_EQ(choose(), "-3334FU");
}

TEST_F(BookEngineTest, BearInTheHoleChoicesKeepTheKingsPawn) {
    // Four moves bring sente's king to 78 with sente to move again. Both candidates have class 3,
    // so the class cannot explain why the first one is passed over.
    const std::vector<std::string> sente_king_78 = {"+5968OU", "-3334FU", "+6878OU", "-4132KI"};
    branches(sente_king_78, {{"+8786FU", 3}, {"+7776FU", 3}});
    for (int choice : {7, 14}) {
        book_choice = {choice, 1};
        book_engine_node = nullptr;
        EXPECT_EQ(choose(), "+7776FU") << choice;
    }
    // The control case: choice 3 tests the class bit alone and takes 8786FU, the first entry.
    book_choice = {3, 1};
    book_engine_node = nullptr;
    EXPECT_EQ(choose(), "+8786FU");

    // The mirror image for gote: 78 becomes 32 and 87 becomes 23. Sente's fifth move is there to
    // give gote the turn.
    const std::vector<std::string> gote_king_32 = {"+7776FU", "-5142OU", "+2726FU", "-4232OU",
                                                   "+2625FU"};
    branches(gote_king_32, {{"-2324FU", 3}, {"-8384FU", 3}});
    book_choice = {1, 14};
    EXPECT_EQ(choose(), "-8384FU");
    book_choice = {1, 3};
    book_engine_node = nullptr;
    EXPECT_EQ(choose(), "-2324FU");
}

TEST_F(BookEngineTest, TolerantMatchPlaysOnlyTheListedEdgeMoves) {
    // The book's position has sente's file-1 pawn at home; the game's has it on 15.
    const std::vector<std::string> book_line = {"+2858HI", "-3334FU", "+5828HI", "-4132KI"};
    branches(book_line, {{"+1716FU", 0}, {"+1918KY", 0}, {"+7776FU", 0}});
    position_after(book_line);
    book_node* n = book_search_engine(0);
    ASSERT_NE(n, nullptr);
    // The flag goes on the book's node, found by an exact search. It is what lets this node match
    // a game whose file-1 pawn stands elsewhere.
    n->flags = book_flag_file1;
    position_after({"+1716FU", "-3334FU", "+1615FU", "-4132KI"});
    book_engine_node = nullptr;
    // 1716FU is registered first, but that pawn has already left 17. The lance move 19 to 18 is
    // next and is on the allowed list.
    EXPECT_EQ(choose(), "+1918KY");
    EXPECT_EQ(book_engine_node, nullptr) << "a tolerant match is searched again next time";
    // Pushed further with a piece before it, the file-1 pawn leaves the book.
    position_after({"+1716FU", "-1314FU", "+1615FU", "-4132KI"});
    EXPECT_EQ(book_edge_pawn_pushed(1), 1);
    book_engine_node = nullptr;
    EXPECT_EQ(choose(), "none");
}

TEST_F(BookEngineTest, TolerantWhitelistsOfBothEdges) {
    // A flag limits moves on its own edge file and leaves the other edge free: with the file-1
    // flag 17 to 16 is refused but 97 to 96 is allowed, and the file-9 flag reverses this. The
    // list holds for both ends of a file, such as 11 to 12 and 19 to 18. Without a flag nothing is
    // refused.
    const struct {
        int flags, from, to;
        bool allowed;
    } cases[] = {
        {book_flag_file1, 11, 12, true},
        {book_flag_file1, 19, 18, true},
        {book_flag_file1, 22, 11, true},
        {book_flag_file1, 28, 19, true},
        {book_flag_file1, 17, 16, false},
        {book_flag_file1, 1, 15, false},
        {book_flag_file1, 91, 92, true},
        {book_flag_file1, 97, 96, true},
        {book_flag_file9, 91, 92, true},
        {book_flag_file9, 99, 98, true},
        {book_flag_file9, 82, 91, true},
        {book_flag_file9, 88, 99, true},
        {book_flag_file9, 97, 96, false},
        {book_flag_file9, 17, 16, true},
        {0, 17, 16, true},
    };
    for (const auto& c : cases) {
        book_node n;
        n.flags = static_cast<std::uint8_t>(c.flags);
        const book_move m{static_cast<std::uint8_t>(c.from), static_cast<std::uint8_t>(c.to)};
        EXPECT_EQ(book_tolerant_move_allowed(n, m), c.allowed)
            << c.flags << " " << c.from << "-" << c.to;
    }
}

TEST_F(BookEngineTest, EdgePawnPushedTable) {
    // In the rows expecting 1, sente's pawn stands directly against gote's: 14 against 13, 15
    // against 14, or 95 against 94. A pawn on 15 with gote's still on 13 gives 0, since 14 is
    // empty between them.
    const struct {
        std::vector<std::string> moves;
        int file, pushed;
    } cases[] = {
        {{}, 1, 0},
        {{"+1716FU", "-3334FU", "+1615FU", "-4132KI", "+1514FU"}, 1, 1},
        {{"+1716FU", "-3334FU", "+1615FU"}, 1, 0},
        {{"+1716FU", "-1314FU", "+1615FU"}, 1, 1},
        {{"+9796FU", "-9394FU", "+9695FU"}, 9, 1},
        {{"+9796FU", "-9394FU"}, 9, 0},
    };
    for (const auto& c : cases) {
        position_after(c.moves);
        EXPECT_EQ(book_edge_pawn_pushed(c.file), c.pushed) << c.moves.size();
    }
}

TEST_F(BookEngineTest, RandomPickUsesTheClocksSeconds) {
    branches({}, {{"+7776FU", 0}, {"+2726FU", 0}, {"+5756FU", 0}});
    book_set_mark(book_root(), 1, book_bad);  // 2726FU is no candidate
    line({"+6978KI"});
    position_after({});
    // Three candidates remain, and the pick is the seconds modulo 3: 1 gives the second, 3 wraps
    // round to the first, and 59 gives 2, the third.
    const struct {
        int seconds;
        const char* move;
    } cases[] = {{0, "+7776FU"}, {1, "+5756FU"}, {2, "+6978KI"}, {3, "+7776FU"}, {59, "+6978KI"}};
    for (const auto& c : cases) {
        // Rounds down to a full minute before adding, so c.seconds is exactly the seconds part of
        // the clock.
        backend.set_wall_clock(1800000000 / 60 * 60 + c.seconds);
        book_engine_node = nullptr;
        EXPECT_EQ(choose(1), c.move) << c.seconds;
        book_engine_node = nullptr;
        EXPECT_EQ(choose(0), "+7776FU") << "without randomness the first candidate";
    }
}

TEST_F(BookEngineTest, NoSearchPastMove80AndSixMissesEndTheSearching) {
    line({"+7776FU"});
    position_after({"+2726FU"});
    // The move number is set by hand; the board still stands after one move, which the book does
    // not hold.
    cur_move_no = 81;
    EXPECT_EQ(choose(), "none");
    EXPECT_EQ(book_engine_misses, 0) << "no search was made";
    cur_move_no = 29;
    EXPECT_EQ(choose(), "none");
    EXPECT_EQ(book_engine_misses, 0) << "misses count from move 30";
    cur_move_no = 30;
    book_engine_hooks.ponder_started = [] { return true; };
    EXPECT_EQ(choose(), "none");
    EXPECT_EQ(book_engine_misses, 0) << "not while pondering";
    book_engine_hooks.ponder_started = [] { return false; };
    // Calls 1 to 6 raise the counter and calls 7 and 8 leave it at 6, because no further search is
    // made.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_EQ(choose(), "none");
        EXPECT_EQ(book_engine_misses, std::min(i, 6));
    }
    // The book position itself is no longer searched for.
    position_after({});
    cur_move_no = 30;
    EXPECT_EQ(choose(), "none");
    // A known node is still used past move 80.
    book_engine_node = book_root();
    cur_move_no = 90;
    EXPECT_EQ(choose(), "+7776FU");
}

TEST_F(BookEngineTest, SideWithoutBookMakesTheOtherSearchEveryTime) {
    line({"+7776FU", "-3334FU", "+2726FU"});
    book_choice = {1, 0};
    position_after({});
    EXPECT_EQ(choose(), "+7776FU");
    ASSERT_EQ(play("+7776FU"), 0);
    EXPECT_EQ(choose(), "none") << "gote has no book";
    // The remembered node is now behind the game, so sente's next answer has to come from a fresh
    // search of the position.
    ASSERT_EQ(play("-3334FU"), 0);  // not followed by book_human
    EXPECT_EQ(choose(), "+2726FU");
}

TEST_F(BookEngineTest, NoCandidateStopMarkerIllegalMoveAndStopRequest) {
    const std::string dir = make_temp_dir();
    // Node 0's only good move has no child; its other move is bad.
    ASSERT_TRUE(
        write_file(dir + "a.QJ2", image({node_of({{77, 76, 0, 0}, {27, 26, 1, 1}}), node_of({})})));
    ASSERT_EQ(book_read(book_for_play_silent, dir + "a.QJ2"), 0);
    book_store.ref_count = 1;
    position_after({});
    book_engine_node = book_root();
    EXPECT_EQ(choose(), "none");
    // Finding no candidate also drops the remembered node.
    EXPECT_EQ(book_engine_node, nullptr);
    // Entry 0 to 3 stops book play.
    book_engine_node = book_root();
    book_root()->moves[0] = {0, book_to_stop};
    EXPECT_EQ(choose(), "none");
    // A move the rules refuse: searched once more, then -3.
    ASSERT_TRUE(write_file(dir + "b.QJ2", image({node_of({{77, 75, 1, 0}}), node_of({})})));
    ASSERT_EQ(book_read(book_for_play_silent, dir + "b.QJ2"), 0);
    position_after({});
    // Called directly from here on, since choose() would hide the difference between -3 and -1.
    move_pair m;
    EXPECT_EQ(book_computer(sente, 0, m, 0), -3);
    EXPECT_EQ(book_engine_node, nullptr);
    book_engine_hooks.poll_abort = [] { return true; };
    EXPECT_EQ(book_computer(sente, 0, m, 0), -1);
    // A stop request leaves 1 in m.to, which is not a board square.
    EXPECT_EQ(m.to, 1);
}

TEST_F(BookEngineTest, KeepLeavesTheNodeAndHumanMovesAreFollowed) {
    book_node* n1 = book_child(book_root(), 0);
    EXPECT_EQ(n1, nullptr);
    line({"+7776FU", "-3334FU"});
    n1 = book_child(book_root(), 0);
    position_after({});
    book_engine_node = book_root();
    move_pair m;
    // With the last argument 1 the move is answered but the node stays; the same call with 0 then
    // steps to the child.
    ASSERT_EQ(book_computer(sente, 0, m, 1), 0);
    EXPECT_EQ(book_engine_node, book_root());
    ASSERT_EQ(book_computer(sente, 0, m, 0), 0);
    EXPECT_EQ(book_engine_node, n1);
    ASSERT_EQ(play("+7776FU"), 0);
    // book_human is told the move while the board still stands before it, and play() follows
    // afterwards.
    EXPECT_EQ(book_human(move_of("-3334FU")), 0);
    EXPECT_EQ(book_engine_node, book_child(n1, 0));
    ASSERT_EQ(play("-3334FU"), 0);
    EXPECT_EQ(book_human(move_word(0, 1)), 0) << "no board move: nothing done";
    // The node reached has no moves, so this one leaves the book: the result is 1 and the node is
    // dropped.
    EXPECT_EQ(book_human(move_of("+2726FU")), 1);
    EXPECT_EQ(book_engine_node, nullptr);
    // Taking back a move goes to the parent along the record.
    book_engine_node = book_child(n1, 0);
    book_modosu();
    EXPECT_EQ(book_engine_node, n1);
}

TEST_F(BookEngineTest, PlayReferencesAreReleasedExactlyAsTaken) {
    line({"+7776FU"});
    const std::string path = make_temp_dir() + "play.QJ2";
    ASSERT_EQ(book_save(path), 0);
    // Empties the store, so that the nodes seen below must come from the file named in the table.
    book_close();
    book_file_table[0] = path;
    position_after({});
    {
        book_play_reference game(book_for_play_silent);
        EXPECT_EQ(game.result(), 0);
        EXPECT_EQ(book_engine_node, book_root());
        {
            // A hint after move 80: the book answers nothing, the reference goes back.
            cur_move_no = 85;
            book_play_reference hint(book_for_play_silent);
            // The nested reference counts on top of the game's. When it ends, the count falls to 1
            // and the nodes must stay for the game.
            EXPECT_EQ(book_store.ref_count, 2);
            EXPECT_EQ(book_engine_node, nullptr);
            EXPECT_EQ(choose(), "none");
        }
        EXPECT_EQ(book_store.ref_count, 1);
        EXPECT_FALSE(book_store.nodes.empty());
        teai = teai_other;
        {
            book_play_reference other(book_for_play_silent);
            // An object that took no reference must not give one back, or the game's own would be
            // lost at the end of this scope.
            EXPECT_EQ(book_store.ref_count, 1) << "handicap 10 has no book";
        }
        EXPECT_EQ(book_store.ref_count, 1);
        teai = 0;
    }
    EXPECT_EQ(book_store.ref_count, 0);
    // Releasing the last reference frees the nodes as well.
    EXPECT_TRUE(book_store.nodes.empty());
    // An unreadable book takes no reference.
    book_file_table[0] = path + ".missing";
    {
        book_play_reference game(book_for_play_silent);
        EXPECT_EQ(game.result(), -1);
        EXPECT_EQ(book_store.ref_count, 0);
    }
    EXPECT_EQ(book_store.ref_count, 0);
    book_file_table[0] = "定跡/平手.QJ2";
}

}  // namespace
}  // namespace quendo::test
