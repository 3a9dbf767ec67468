/*
 * Exercises the record tree: child leads to the next move, sibling to an alternative at the same
 * move, and kifu_current is the node below which the next move is added. Tests build lines with
 * play, step back with back_to and then compare node pointers, so they notice whether a node was
 * reused, added or freed. kifu_branching decides whether a different move becomes a sibling or
 * replaces the old line. Bookmarks are tied to node indexes, so the tests also check that they
 * disappear when their node is freed.
 */
#include "record/kifu_tree.h"

#include <gtest/gtest.h>

#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class KifuTree : public RecordTest {};

// Steps ply 0 back to move n along the current line.
void back_to(int n) {
    // Nodes after move n stay in the tree: after back_to(1), kifu_node_at(3) still finds move 3.
    kifu_modosu_to(n);
}

TEST_F(KifuTree, SameMoveDescendsWhateverTheBranchingMode) {
    for (int branching : {1, 0}) {
        SCOPED_TRACE(branching);
        reset_record_world();
        kifu_branching = branching;
        ASSERT_EQ(play("+7776FU", 5), 0);
        ASSERT_EQ(play("-3334FU", 7), 0);
        back_to(0);
        // Taken after stepping back, so the difference checked below comes from the repeated move
        // alone.
        int before = kifu_modified_count;
        ASSERT_EQ(play("+7776FU", 9), 0);
        kifu_node* first = kifu_start_node()->child;
        EXPECT_EQ(kifu_current, first);
        EXPECT_EQ(first->sibling, nullptr);
        EXPECT_EQ(first->seconds, 9);      // the seconds are rewritten
        ASSERT_NE(first->child, nullptr);  // the rest of the record stays
        EXPECT_EQ(kifu_modified_count, before + 1);
        // A replay step (mode 1) and a silent positioning move (mode 4) keep the stored time.
        back_to(0);
        for (int mode : {1, 4}) {
            // kifu_add_move is called directly here, without play, so the current node is put back
            // by hand before each mode.
            kifu_current = kifu_start_node();
            // The 30 seconds passed in must be ignored; the node keeps the 9 stored by the
            // replayed move above.
            ASSERT_EQ(kifu_add_move(mode, 77, 76, 30), 0);
            EXPECT_EQ(kifu_current, first);
            EXPECT_EQ(first->seconds, 9);
        }
    }
}

TEST_F(KifuTree, DifferentMoveBranchesOrReplaces) {
    struct Case {
        int branching;
        bool kept;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.branching);
        reset_record_world();
        kifu_branching = c.branching;
        ASSERT_EQ(play("+7776FU"), 0);
        ASSERT_EQ(play("-3334FU"), 0);
        kifu_add_comment(2, "old line");
        bookmark_set(kifu_node_index(kifu_current), "mark");
        back_to(0);
        ASSERT_EQ(play("+2726FU"), 0);
        kifu_node* first = kifu_start_node()->child;
        if (c.kept) {
            // The older move stays first and the new one is listed after it. The count of 3 below
            // is 76 and 34 from the old line plus the new 26.
            EXPECT_EQ(first->to, 76);
            ASSERT_NE(first->sibling, nullptr);
            EXPECT_EQ(first->sibling->to, 26);
            EXPECT_EQ(bookmark_count(), 1);
            EXPECT_EQ(kifu_count_board_moves(), 3);
        } else {
            // The new move takes the place of the whole old line, so its two moves, the comment on
            // move 2 and the bookmark go with it.
            EXPECT_EQ(first->to, 26);
            EXPECT_EQ(first->sibling, nullptr);
            EXPECT_EQ(bookmark_count(), 0);  // freed with its node
            EXPECT_EQ(kifu_count_board_moves(), 1);
            EXPECT_FALSE(kifu_has_comments());
        }
    }
}

TEST_F(KifuTree, InterruptionRules) {
    // At the start: nothing is stored.
    EXPECT_EQ(play_result(kifu_interrupt), 0);
    // The call reports success with 0 although it adds no node, so its return value does not tell
    // whether anything was stored.
    EXPECT_EQ(kifu_start_node()->child, nullptr);

    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play_result(kifu_resign), 0);
    // A result hangs below kifu_current without becoming current, which is why it is found through
    // child.
    kifu_node* resign = kifu_current->child;
    // After an existing result: ignored.
    EXPECT_EQ(play_result(kifu_interrupt), 0);
    EXPECT_EQ(kifu_current->child, resign);
    EXPECT_EQ(resign->to, kifu_resign);
    EXPECT_EQ(resign->sibling, nullptr);

    // As a variation of a board move: ignored.
    back_to(0);
    EXPECT_EQ(play_result(kifu_interrupt), 0);
    // The first child here is the move to 76; an interruption must not be listed beside it.
    EXPECT_EQ(kifu_start_node()->child->sibling, nullptr);

    // An existing interruption is overwritten by the next move added there.
    reset_record_world();
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play_result(kifu_interrupt), 0);
    kifu_node* stop = kifu_current->child;
    ASSERT_EQ(play("-3334FU"), 0);
    // The same node is reused: its to field changes from the interruption code to 34, and no
    // sibling is needed to continue an interrupted game.
    EXPECT_EQ(kifu_current, stop);
    EXPECT_EQ(stop->to, 34);
}

TEST_F(KifuTree, ResignationIsStoredWithFromOneAndTheSideToMove) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play_result(kifu_resign), 0);
    const kifu_node* r = kifu_current->child;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->from, 1);
    EXPECT_EQ(r->to, 0);
    // In this node to and piece are both 0, and yet it must count as used. Of the three fields
    // checked here, from is the one that is not 0.
    EXPECT_FALSE(r->is_free());
    EXPECT_EQ(r->piece, 0);           // gote was to move and resigned
    EXPECT_EQ(kifu_current->to, 76);  // a result does not become the current node
}

TEST_F(KifuTree, NodeAtAndTimes) {
    ASSERT_EQ(play("+7776FU", 3), 0);
    ASSERT_EQ(play("-3334FU", 5), 0);
    ASSERT_EQ(play("+2726FU", 7), 0);
    EXPECT_EQ(kifu_node_at(0), kifu_start_node());
    EXPECT_EQ(kifu_node_at(3), kifu_current);
    EXPECT_EQ(kifu_node_at(4), nullptr);
    back_to(1);
    // Lookup goes on past the current move along the line that was played, so stepping back does
    // not shorten it.
    EXPECT_EQ(kifu_node_at(3)->to, 26);
    EXPECT_EQ(kifu_node_at(5), nullptr);
    // Adds up the times of the side that made the move: moves 1 and 3 give 3 + 7 = 10, while move
    // 2 alone gives 5.
    EXPECT_EQ(kifu_side_time_at(3), 10);
    EXPECT_EQ(kifu_side_time_at(2), 5);
    EXPECT_EQ(kifu_side_time_at(0), 0);
}

// The limit is 32766 bytes counted in CP932. A new text is appended to the stored one with a line
// end of its own, and that line end counts too.
TEST_F(KifuTree, CommentLimitCountsCp932BytesAndKeepsTheOldComment) {
    ASSERT_EQ(play("+7776FU"), 0);
    // 16382 two-byte characters and a line end: 32765 bytes.
    std::string wide;
    for (int i = 0; i < 16382; ++i) wide += "あ";
    ASSERT_EQ(kifu_add_comment(1, wide), 0);
    EXPECT_EQ(kifu_add_comment(1, "xy"), -3);  // 32765 + 3 > 32766
    // The refused text left nothing behind: the comment is still the first text plus its line end,
    // here measured in the bytes of the string in memory.
    EXPECT_EQ(kifu_comment_at(1)->size(), wide.size() + 1);
    EXPECT_EQ(kifu_add_comment(1, "x"), -3);  // "x\n" is two bytes: 32767
    EXPECT_EQ(kifu_add_comment(1, ""), 0);    // "\n": exactly 32766
    EXPECT_EQ(kifu_add_comment(5, "no node"), -4);
}

// The three first moves are a to 76, b to 26 and c to 56. Promoting c gives the order c, a, b: the
// others keep their order behind it.
TEST_F(KifuTree, VariationsArePromotedDeletedAndCut) {
    ASSERT_EQ(play("+7776FU"), 0);
    back_to(0);
    ASSERT_EQ(play("+2726FU"), 0);
    bookmark_set(kifu_node_index(kifu_current), "second");
    back_to(0);
    ASSERT_EQ(play("+5756FU"), 0);
    back_to(0);
    kifu_node* a = kifu_start_node()->child;
    kifu_node* b = a->sibling;
    kifu_node* c = b->sibling;
    EXPECT_EQ(kifu_variation_number(c), 3);

    EXPECT_EQ(kifu_promote_variation(c), 0);
    EXPECT_EQ(kifu_start_node()->child, c);
    EXPECT_EQ(c->sibling, a);
    EXPECT_EQ(a->sibling, b);

    EXPECT_EQ(kifu_delete_variation(b), 0);
    EXPECT_EQ(a->sibling, nullptr);
    EXPECT_TRUE(b->is_free());
    // The bookmark was set on b, so freeing b must remove it.
    EXPECT_EQ(bookmark_count(), 0);

    // Cutting a continuation drops it and every one listed after it.
    ASSERT_EQ(play("+2726FU"), 0);
    back_to(0);
    // The list is now c, a and a new move to 26. Cutting at a, named by its squares 77 and 76,
    // leaves c alone; squares that match no child give -1.
    EXPECT_EQ(kifu_cut_child(kifu_start_node(), 77, 76), 0);
    EXPECT_EQ(kifu_start_node()->child, c);
    EXPECT_EQ(c->sibling, nullptr);
    EXPECT_EQ(kifu_cut_child(kifu_start_node(), 11, 12), -1);
}

TEST_F(KifuTree, FreedNodesAreTakenAgainLowestFirst) {
    // Nodes 1-3 hold a line, node 4 a variation; deleting the line frees 1-3, and new moves
    // take them again in index order before any node past the variation.
    kifu_branching = 1;
    for (const char* move : {"+7776FU", "-3334FU", "+2726FU"}) ASSERT_EQ(play(move), 0);
    back_to(0);
    ASSERT_EQ(play("+5756FU"), 0);
    EXPECT_EQ(kifu_node_index(kifu_current), 4);
    back_to(0);
    ASSERT_EQ(kifu_delete_variation(kifu_start_node()->child), 0);
    int expected = 1;
    for (const char* move : {"+2726FU", "-8384FU", "+2625FU", "-8485FU"}) {
        ASSERT_EQ(play(move), 0);
        EXPECT_EQ(kifu_node_index(kifu_current), expected) << move;
        // Node 4 is still held by the variation, so the indexes run 1, 2, 3 and then 5.
        expected = expected == 3 ? 5 : expected + 1;
    }
}

TEST_F(KifuTree, TruncateClearsModifiedAndFullPoolChangesNothing) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    back_to(1);
    // Returns the node of the move cut at, which is the current one here, and drops the moves
    // after it.
    EXPECT_EQ(kifu_truncate_after(1), kifu_current);
    EXPECT_EQ(kifu_current->child, nullptr);
    EXPECT_EQ(kifu_modified_count, 0);

    kifu_alloc_pool_sized(3);  // the start node and two moves
    kifu_go_to_start();
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    // A third move would need a fourth node. The failure must leave both the move count and
    // cur_move_no at 2.
    EXPECT_EQ(play("+2726FU"), -2);
    EXPECT_EQ(kifu_count_board_moves(), 2);
    EXPECT_EQ(cur_move_no, 2);
}

TEST_F(KifuTree, BookmarkTable) {
    EXPECT_EQ(bookmark_set(0, "start"), 0);
    EXPECT_EQ(bookmark_set(0, "start"), 0);  // renaming to its own name
    EXPECT_EQ(bookmark_set(1, "start"), -2);
    // Node 0 already has a bookmark, so nodes 1 to bookmark_capacity - 1 fill the table exactly.
    // The next new one gets -1, whereas a name used by another node gets -2.
    for (int i = 1; i < bookmark_capacity; ++i) ASSERT_EQ(bookmark_set(i, std::to_string(i)), 0);
    EXPECT_EQ(bookmark_set(5000, "one too many"), -1);
    EXPECT_EQ(bookmark_count(), bookmark_capacity);

    bookmark_clear();
    // 150 two-byte characters: cut to 127 characters (254 bytes), never half of one.
    std::string long_name;
    for (int i = 0; i < 150; ++i) long_name += "栞";
    EXPECT_EQ(bookmark_set(3, long_name), 0);
    EXPECT_EQ(codec::cp932_width(*bookmark_name_of_index(3)), 254u);
    EXPECT_EQ(bookmark_set(4, std::string(300, 'a')), 0);
    // Single-byte names can use the full 255 bytes. A two-byte name stops at 254, because a 128th
    // character would need 256.
    EXPECT_EQ(bookmark_name_of_index(4)->size(), 255u);

    bookmark_save_copy();
    // The argument is a position in the table, not a node index: the entry at 0 belongs to node 3.
    EXPECT_EQ(bookmark_delete_at(0), 0);
    // The stored name is 127 characters long, 3 bytes each in memory, so the search uses the cut
    // name rather than the original.
    EXPECT_EQ(bookmark_find_node(long_name.substr(0, 127 * 3)), -1);
    bookmark_restore_copy();
    EXPECT_EQ(bookmark_find_node(long_name.substr(0, 127 * 3)), 3);
    EXPECT_EQ(bookmark_delete_name("nothing"), -1);
}

TEST_F(KifuTree, ClearEmptiesEverything) {
    ASSERT_EQ(play("+7776FU"), 0);
    kifu_add_comment(0, "start");
    bookmark_set(1, "m");
    kifu_clear();
    EXPECT_EQ(bookmark_count(), 0);
    EXPECT_FALSE(kifu_has_comments());
    EXPECT_EQ(kifu_count_board_moves(), 0);
    EXPECT_EQ(kifu_current, kifu_start_node());
    // The move, the comment and the bookmark made before the call must not leave the record marked
    // as modified.
    EXPECT_EQ(kifu_modified_count, 0);
}

}  // namespace
}  // namespace quendo::test
