// The book graph: registration with transpositions, the refusals, deletion, counting and
// ordering, parents and inherited evaluations, and the position searches.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "book/book_search.h"
#include "book_fixture.h"
#include "position/legal_moves.h"
#include "position/repetition.h"

namespace quendo::test {
namespace {

// Each test starts an empty book with new_book and builds its graph by registering moves or by
// opening a hand-made file, then checks node pointers, node indexes and the book's counts. The
// helper line() always goes back to the start position, so a test that registers at a deeper node
// or searches the book first replays the game with position_after. The searches and registrations
// work on the shared board and record, which some searches also rewrite. Where a message box is
// expected from one call, backend.clear() comes just before it, so that messages() holds only that
// call's text.
class BookGraphTest : public BookTest {};

TEST_F(BookGraphTest, TranspositionLinksTheExistingNodeAndDeletionKeepsIt) {
    new_book(0);
    book_node* a = line({"+7776FU", "-3334FU", "+2726FU"});
    book_node* b = line({"+2726FU", "-3334FU", "+7776FU"});
    EXPECT_EQ(a, b) << "the same position is one node";
    // The first line makes three nodes. The second adds two and ends on the node that is already
    // there: 3 + 2 = 5, with node 0 not counted.
    EXPECT_EQ(book_count_nodes(), 5);
    EXPECT_EQ(book_parent_count(book_index_of(a)), 2);
    // Deleting the first line keeps the shared node, still reached by the second.
    book_del_cmd(book_root(), 0);
    // Only the two nodes reached by the first line alone go, so 5 - 2 = 3 remain.
    EXPECT_EQ(book_count_nodes(), 3);
    EXPECT_TRUE(book_slot_used(*a));
    position_after({"+2726FU", "-3334FU", "+7776FU"});
    EXPECT_EQ(book_search_engine(0), a);
}

TEST_F(BookGraphTest, MoveBackToTheStartIsRefusedAndFollowsNodeZero) {
    new_book(0);
    book_node* n = line({"+2858HI", "-8252HI", "+5828HI"});
    // line() has left the board at the start, but move_of and the registration need the position
    // of n.
    position_after({"+2858HI", "-8252HI", "+5828HI"});
    backend.clear();
    // Gote's rook going home from 52 restores the start position. The call returns node 0 so that
    // the caller can go on from there, although no entry is written in n.
    EXPECT_EQ(book_regist_move(n, move_of("-5282HI"), 0, 0, 0, 0), book_root());
    EXPECT_EQ(messages(), std::vector<std::string>{"開始局面へ戻る手は登録できません。"});
    EXPECT_FALSE(book_child(n, 0));
    EXPECT_EQ(book_count_nodes(), 3);
}

TEST_F(BookGraphTest, SixteenMovesFillANodeAndADeletedEntryIsFreeAgain) {
    new_book(0);
    const char* firsts[] = {"+9796FU", "+8786FU", "+7776FU", "+6766FU", "+5756FU", "+4746FU",
                            "+3736FU", "+2726FU", "+1716FU", "+9998KY", "+1918KY", "+2838HI",
                            "+2848HI", "+2858HI", "+2868HI", "+2878HI"};
    // Each one-move line begins at node 0, so the moves fill its entries 0 to 15 in order and
    // their children become nodes 1 to 16.
    for (const char* m : firsts) ASSERT_NE(line({m}), nullptr) << m;
    to_start();
    backend.clear();
    EXPECT_EQ(book_regist_move(book_root(), move_of("+6978KI"), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"この局面に、これ以上、手は登録できません。"});
    // Entry 3 is +6766FU, whose child is node 4. The deletion frees both the entry and the node
    // slot, and the next registration takes both.
    book_del_cmd(book_root(), 3);
    EXPECT_EQ(book_root()->moves[3].to, book_to_deleted);
    book_node* n = book_regist_move(book_root(), move_of("+6978KI"), 0, 0, 0, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(book_child(book_root(), 3), n);
    EXPECT_EQ(book_index_of(n), 4) << "the deleted slot is taken again";
}

TEST_F(BookGraphTest, FullBookRefusesNewPositions) {
    // The limit includes node 0: with 3, two moves fit and the third new position is refused.
    book_max_positions = 3;
    new_book(0);
    book_node* n = line({"+7776FU", "-3334FU"});
    ASSERT_NE(n, nullptr);
    position_after({"+7776FU", "-3334FU"});
    backend.clear();
    EXPECT_EQ(book_regist_move(n, move_of("+2726FU"), 0, 0, 0, 0), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"定跡データの容量オーバーです。"});
    // The refusal must not leave an entry without a child in the parent.
    EXPECT_FALSE(book_child(n, 0));
}

TEST_F(BookGraphTest, DeletingTheOnlyMoveLeavesTheNodeInUse) {
    new_book(0);
    book_node* n = line({"+7776FU"});
    n->eval = 5;
    n->klass = 7;
    // These lines register +7776FU again with evaluation 0, yet the 5 set by hand in the existing
    // node stays, as the check after the first deletion shows.
    line({"+7776FU", "-3334FU"});
    line({"+7776FU", "-8384FU"});
    book_del_cmd(n, 0);
    EXPECT_EQ(n->moves[0].to, book_to_deleted) << "another move remains";
    EXPECT_EQ(n->eval, 5);
    // The second move is still entry 1, because a deletion marks its entry and does not shift the
    // later ones.
    book_del_cmd(n, 1);
    // With no move left, entry 0 carries the in-use mark instead of the deleted one, which keeps
    // the empty node apart from a free slot. The evaluation and class are cleared at the same
    // moment.
    EXPECT_EQ(n->moves[0].to, book_to_in_use);
    EXPECT_EQ(n->eval, 0);
    EXPECT_EQ(n->klass, 0);
    EXPECT_EQ(book_count_nodes(), 1);
    // The node stays at the end of the book and is written.
    const std::string path = make_temp_dir() + "d.QJ2";
    ASSERT_EQ(book_save(path), 0);
    // 512 bytes come before the nodes, then 100 bytes each for node 0 and n. The node count of 1
    // above leaves node 0 out.
    EXPECT_EQ(read_file(path).size(), 512u + 2 * 100);
    book_close();
    EXPECT_EQ(book_open_edit(path), 0);
}

TEST_F(BookGraphTest, DeletionRemovesCommentsAndBookmarksOfTheDeletedNodes) {
    new_book(0);
    book_node* n = line({"+7776FU", "-3334FU"});
    // The comment and bookmark sit on the second node of the line, not on the one whose entry is
    // deleted, so the clean-up has to reach the nodes further down.
    const int k = book_index_of(n);
    ASSERT_EQ(book_comment_add(k, "消える"), 0);
    ASSERT_EQ(book_bookmark_set(k, "しおり"), 0);
    book_del_cmd(book_root(), 0);
    EXPECT_EQ(book_comment_of(k), "");
    EXPECT_EQ(book_bookmark_count(), 0);
}

TEST_F(BookGraphTest, TopAndBottomReorderEntries) {
    new_book(0);
    for (const char* m : {"+7776FU", "+2726FU", "+5756FU"}) line({m});
    book_node* root = book_root();
    const std::uint32_t link2 = root->links[2];
    // The entries start as 77, 27, 57. Moving entry 2 to the top gives 57, 77, 27, and moving
    // entry 0 to the bottom then gives 77, 27, 57. The link must travel with its move.
    book_top(root, 2);
    EXPECT_EQ(root->moves[0].from, 57);
    EXPECT_EQ(root->links[0], link2);
    EXPECT_EQ(root->moves[1].from, 77);
    book_bottom(root, 0);
    EXPECT_EQ(root->moves[2].from, 57);
    EXPECT_EQ(root->moves[0].from, 77);
    const book_node before = *root;
    // Moving the last entry down or the first one up changes nothing, not even one byte of the
    // node.
    book_bottom(root, 2);
    book_top(root, 0);
    EXPECT_EQ(std::memcmp(&before, root, sizeof before), 0);
}

TEST_F(BookGraphTest, DropsAreStoredAsKindsAndMatchAnyHandSlot) {
    new_book(0);
    book_node* n = line({"+7776FU", "-3334FU", "+8822UM", "-3122GI", "+0045KA"});
    ASSERT_NE(n, nullptr);
    position_after({"+7776FU", "-3334FU", "+8822UM", "-3122GI"});
    book_node* parent = book_search_engine(0);
    ASSERT_NE(parent, nullptr);
    // The book stores the piece kind as the origin of a drop, while move_of gives a hand slot, so
    // a lookup has to bring the two together.
    EXPECT_EQ(parent->moves[0].from, kind_bishop);
    EXPECT_EQ(book_is_regist(parent, move_of("+0045KA")), 1);
    EXPECT_EQ(book_is_regist(parent, move_of("+0055KA")), 0);
}

TEST_F(BookGraphTest, ParentFollowsTheRecordAndEvaluationsAreInherited) {
    new_book(0);
    book_node* n2 = line({"+7776FU", "-3334FU"});
    book_node* n1 = book_child(book_root(), 0);
    n1->eval = 3;
    position_after({"+7776FU", "-3334FU"});
    EXPECT_EQ(book_parent(n2), n1);
    EXPECT_EQ(book_inherit_eval(n2), 3);
    EXPECT_EQ(book_parent(book_root()), nullptr);
    // n2 still has n1 as its parent in the graph, but book_parent goes by the game's moves, and
    // -8384FU does not lead from n1 to n2.
    position_after({"+7776FU", "-8384FU"});
    EXPECT_EQ(book_parent(n2), nullptr) << "the record's move does not lead to the node";
}

TEST_F(BookGraphTest, MirrorSearchFindsThePositionTurnedRound) {
    new_book(0);
    book_node* n = line({"+7776FU"});
    // Sente to move with gote's pawn on 34: sente's 76 seen from the other side.
    position_after({});
    // Turning the board round maps a square s to 110 - s: sente's pawn step 77 to 76 becomes
    // gote's 33 to 34. The side to move turns with it, so sente to move here matches the stored
    // node with gote to move.
    ply_board[0][34] = ply_board[0][33];
    ply_board[0][33] = 0;
    EXPECT_EQ(book_search_position(sente, 0).node, -1);
    const book_search_result r = book_search_position(sente, book_search_mirror);
    EXPECT_EQ(r.node, book_index_of(n));
    EXPECT_TRUE(r.mirrored);
    EXPECT_EQ(r.side, gote);
}

TEST_F(BookGraphTest, EdgePawnsAreToleratedOnlyWhereAllowed) {
    new_book(0);
    // The rook's two tempi against the file-1 pawn's two steps: only the edge pawn differs.
    book_node* n = line({"+2858HI", "-3334FU", "+5828HI", "-4132KI"});
    // Both lines have four moves, so the same side is to move, and the boards differ only in
    // sente's pawn, on 15 here and on 17 in the book.
    position_after({"+1716FU", "-3334FU", "+1615FU", "-4132KI"});
    EXPECT_EQ(book_search_position(sente, 0).node, -1);
    EXPECT_EQ(book_search_position(sente, book_flag_file9).node, -1);
    EXPECT_EQ(book_search_position(sente, book_flag_file1).node, book_index_of(n));
    // The engine's search takes the tolerance from the node's flags.
    EXPECT_EQ(book_search_engine(1), nullptr);
    n->flags = book_flag_file1;
    // A tolerant match needs both the flag in the node and the argument 1; either one alone finds
    // nothing.
    EXPECT_EQ(book_search_engine(0), nullptr);
    EXPECT_EQ(book_search_engine(1), n);
    EXPECT_EQ(book_tolerant_node, n);
    position_after({"+2858HI", "-3334FU", "+5828HI", "-4132KI"});
    EXPECT_EQ(book_search_engine(1), n);
    // The search before this one set book_tolerant_node, so an exact match has to reset it.
    EXPECT_EQ(book_tolerant_node, nullptr) << "an exact match is no tolerant one";
}

TEST_F(BookGraphTest, RecordSearchRebuildsThePathWithItsComments) {
    new_book(0);
    book_node* n = line({"+7776FU", "-3334FU", "+2726FU"});
    book_node* mid = book_child(book_child(book_root(), 0), 0);
    ASSERT_EQ(book_comment_add(book_index_of(mid), "角道"), 0);
    position_after({"+2726FU", "-3334FU", "+7776FU"});
    // The game reached the position by another order of moves. The search replaces the record with
    // the book's path and copies the node comments into it.
    EXPECT_EQ(book_search_same(gote, 0), n);
    EXPECT_EQ(cur_move_no, 3);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(kifu_get_move_node(2)->comment, "角道\n");
    EXPECT_EQ(kifu_get_move_node(1)->to, 76) << "the book's own path, not the game's";
    EXPECT_EQ(book_path_to_node(book_index_of(mid)), mid);
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(teban, sente);
    // book_path_to_node rebuilds the moves but leaves the comments out, unlike the search above.
    EXPECT_EQ(kifu_get_move_node(2)->comment, "");
    position_after({"+5756FU"});
    EXPECT_EQ(book_search_same(gote, 0), nullptr);
    // A search that finds nothing leaves the record at move 0.
    EXPECT_EQ(cur_move_no, 0);
}

TEST_F(BookGraphTest, IllegalStoredMoveAsksWhetherToStop) {
    // Node 0 holds a pawn's double step before a real move.
    const std::string path = make_temp_dir() + "bad.QJ2";
    // Entry 0 moves the pawn from 77 to 75 and leads to node 1; entry 1 is the legal 27 to 26 and
    // leads to node 2, the position searched for.
    ASSERT_TRUE(write_file(
        path, image({node_of({{77, 75, 1, 0}, {27, 26, 2, 0}}), node_of({}), node_of({})})));
    ASSERT_EQ(book_open_edit(path), 0);
    position_after({"+2726FU"});
    // Answering no passes over the bad entry and goes on to node 2. The game is then played again
    // for the second search, since the first one rewrote the record.
    backend.script_answers({platform::Answer::no});
    EXPECT_EQ(book_index_of(book_search_same(gote, 0)), 2);
    EXPECT_EQ(messages().front(), "データに異常がありました（第1手）。\n検索を中止しますか？");
    position_after({"+2726FU"});
    backend.script_answers({platform::Answer::yes});
    EXPECT_EQ(book_search_same(gote, 0), book_root()) << "stopped at the node holding it";
}

// Random legal games from a fixed seed: their first moves added to a book make exactly as
// many nodes as there are distinct positions (board, hands, side to move) among the
// prefixes, the start position not counted.
TEST_F(BookGraphTest, RecordPrefixesMakeOneNodePerDistinctPosition) {
    new_book(0);
    std::set<std::string> positions;
    auto key_of_ply0 = [] {
        int counts[16];
        count_hand_kinds(0, counts);
        // The 89 bytes are squares 11 to 99. Hands enter as counts per kind, because the same
        // pieces in other hand slots are the same position.
        std::string key(reinterpret_cast<const char*>(ply_board[0] + 11), 89);
        for (int k = 1; k < 16; ++k) key += static_cast<char>(counts[k]);
        key += static_cast<char>(teban);
        return key;
    };
    to_start();
    const std::string start = key_of_ply0();
    std::uint32_t seed = 12345;
    // At most 24 * 32 = 768 positions can arise, below the fixture's limit of 2000, so a full book
    // cannot spoil the count.
    for (int game = 0; game < 24; ++game) {
        to_start();
        book_node* node = book_root();
        for (int ply = 0; ply < 32 && node; ++ply) {
            std::vector<int> legal;
            for_each_candidate(teban, [&](int from, int to, int code) {
                if (code == move_legal) legal.push_back(move_word(from, to));
                return false;
            });
            if (legal.empty()) break;
            // The unsigned product wraps round at 32 bits. The choice uses the upper half, since
            // the low bits of such a generator repeat after a few steps.
            seed = seed * 1103515245u + 12345u;
            // Few choices, so that games share their openings and transpose.
            const std::size_t pick = (seed >> 16) % std::min<std::size_t>(legal.size(), 4);
            const int move = legal[pick];
            // The move is registered while the board still shows the position before it. The
            // moving and captured pieces are also read before make_move changes their squares.
            node = book_regist_move(node, move, 0, 0, 0, 0);
            const int piece = ply_board[0][move_from(move)];
            const int captured = ply_board[0][target_of(move_to(move))];
            make_move(move);
            hand_tally_make(move_from(move), piece, captured);
            ++cur_move_no;
            teban = opponent_of(teban);
            // A return to the start adds no node, since the registration gives back node 0, so
            // that key is left out of the set as well.
            if (const std::string key = key_of_ply0(); key != start) positions.insert(key);
        }
    }
    // Guards against a run so short or uniform that equal counts would prove little.
    EXPECT_GT(positions.size(), 100u);
    EXPECT_EQ(book_count_nodes(), static_cast<int>(positions.size()));
}

}  // namespace
}  // namespace quendo::test
