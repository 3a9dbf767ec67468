// Handicap set-up, classification of edited positions, and the checks before play.
#include <set>
#include <vector>

#include "position/record_link.h"
#include "position_fixture.h"

namespace quendo::test {
namespace {

struct handicap_case {
    int code;
    std::vector<int> removed;  // gote's squares emptied into the piece box
};

const std::vector<handicap_case> handicaps = {
    {0, {}},
    {1, {11}},
    {2, {22}},
    {3, {82}},
    {4, {82, 11}},
    {5, {22, 82}},
    {6, {22, 82, 11, 91}},
    {7, {22, 82, 11, 91, 21, 81}},
    {8, {22, 82, 11, 91, 21, 81, 31, 71}},
    {9, {22, 82, 11, 91, 21, 81, 31, 71, 41, 61}},
};

TEST_F(PositionTest, HandicapSetUpAndClassificationForEveryCode) {
    for (const handicap_case& h : handicaps) {
        SCOPED_TRACE(::testing::Message() << "handicap " << h.code);
        ply_board[0][111] = gote | kind_rook;  // a stale hand byte is voided by the hand end
        hand_end[0] = 112;
        setup_handicap(h.code, 0);
        EXPECT_EQ(teban, h.code == 0 ? sente : gote);
        EXPECT_EQ(hand_end[0], first_hand_slot);
        const std::set<int> removed(h.removed.begin(), h.removed.end());
        int in_box = 0;
        for (int slot = 1; slot <= 40; ++slot) {
            const int home = static_start_list[slot];
            const int at = piece_list[0][slot];
            if (removed.count(home)) {
                ++in_box;
                EXPECT_EQ(at, 0) << "slot " << slot;
                EXPECT_EQ(ply_board[0][home], 0);
            } else {
                EXPECT_EQ(at, home) << "slot " << slot;
                EXPECT_EQ(slot_board[0][home], slot);
                EXPECT_EQ(ply_board[0][home], static_start_board[home]);
            }
        }
        EXPECT_EQ(in_box, static_cast<int>(h.removed.size()));

        teai = -1;
        ASSERT_EQ(classify_handicap(), 0);
        EXPECT_EQ(teai, h.code);
        EXPECT_EQ(check_custom_start(h.code, h.code == 0 ? sente : gote), 0);
        EXPECT_EQ(check_custom_start(h.code, h.code == 0 ? gote : sente), 1);
    }
}

TEST_F(PositionTest, TenPieceHandicapLeavesKingAndPawns) {
    setup_handicap(9, 0);
    int gote_pieces = 0;
    for (int square = 11; square <= 99; ++square) {
        const int code = ply_board[0][square];
        if (!is_piece(code) || is_sente_piece(code)) continue;
        ++gote_pieces;
        EXPECT_TRUE(code == kind_king || code == kind_pawn) << square;
    }
    EXPECT_EQ(gote_pieces, 10);
}

TEST_F(PositionTest, SetUpOnADeeperPlyLeavesTheSideToMove) {
    teban = sente;
    setup_handicap(3, 5);
    EXPECT_EQ(teban, sente);
    EXPECT_EQ(ply_board[5][82], 0);
    const std::uint8_t before = ply_board[0][82];
    setup_handicap(10, 0);  // "other" has no standard position
    EXPECT_EQ(ply_board[0][82], before);
}

TEST_F(PositionTest, ClassificationOfEditedPositions) {
    struct edited {
        const char* what;
        std::vector<int> removed;
        int expected;
    };
    const std::vector<edited> cases = {
        {"a lone missing king counts as even", {59}, 0},
        {"sente's lance: the side plays no part", {19}, 1},
        {"lance and bishop: no known handicap", {11, 22}, 10},
        {"two lances", {11, 91}, 10},
        {"rook, bishop and a pawn", {22, 82, 13}, 10},
        {"a silver", {31}, 10},
    };
    for (const edited& e : cases) {
        SCOPED_TRACE(e.what);
        setup_handicap(teai_even, 0);
        for (int s : e.removed) edit_remove_piece(s);
        ASSERT_EQ(classify_handicap(), 0);
        EXPECT_EQ(teai, e.expected);
    }
}

TEST_F(PositionTest, ClassificationGivesPiecesInHandTheirSlots) {
    // Gote holds two pawns with a free slot between them and one after: pawns take their
    // slots in index order and the hand end drops past the trailing hole only.
    setup_handicap(teai_even, 0);
    ply_board[0][13] = 0;
    ply_board[0][23] = 0;
    ply_board[0][111] = gote | kind_pawn;
    ply_board[0][112] = 0;
    ply_board[0][113] = gote | kind_pawn;
    ply_board[0][114] = 0;
    hand_end[0] = 115;
    ASSERT_EQ(classify_handicap(), 0);
    EXPECT_EQ(teai, 0);
    EXPECT_EQ(hand_end[0], 114);
    EXPECT_EQ(piece_list[0][17], 111);
    EXPECT_EQ(piece_list[0][18], 113);
    EXPECT_EQ(slot_board[0][111], 17);
    EXPECT_EQ(slot_board[0][113], 18);
    EXPECT_EQ(ply_board[0][112], 0);
}

TEST_F(PositionTest, ClassificationDropsSurplusPieces) {
    // A 19th pawn has no slot: it disappears instead of standing on the board unlisted.
    setup_handicap(teai_even, 0);
    ply_board[0][111] = sente | kind_pawn;
    hand_end[0] = 112;
    ASSERT_EQ(classify_handicap(), 0);
    EXPECT_EQ(ply_board[0][111], 0);
    EXPECT_EQ(hand_end[0], first_hand_slot);
    for (int slot = 1; slot <= 18; ++slot) EXPECT_TRUE(is_board_square(piece_list[0][slot]));
}

TEST_F(PositionTest, TwoKingsOfOneSideAreRefusedUntouched) {
    setup_handicap(teai_even, 0);
    save_start_position();
    ply_board[0][55] = sente | kind_king;  // a second sente king, e.g. from a bad diagram
    ply_board[0][51] = 0;
    teai = 3;
    const ply_bytes before = take_ply_bytes(0);
    const position_snapshot start = start_position;
    EXPECT_EQ(classify_handicap(), two_kings_of_one_side);
    EXPECT_TRUE(take_ply_bytes(0) == before);
    EXPECT_EQ(teai, 3);
    EXPECT_EQ(commit_edited_position(sente), two_kings_of_one_side);
    EXPECT_EQ(std::memcmp(&start_position, &start, sizeof start), 0);
    EXPECT_FALSE(setup_error_text(two_kings_of_one_side).empty());
}

TEST_F(PositionTest, CommitFixesALoneKingInTheWrongSlot) {
    // Board editing turned the only king round: gote's king sits in sente's slot.
    setup_handicap(teai_even, 0);
    edit_remove_piece(51);
    ply_board[0][59] = gote | kind_king;
    fix_king_slots();
    EXPECT_EQ(piece_list[0][40], 59);
    EXPECT_EQ(piece_list[0][39], 0);
    EXPECT_EQ(slot_board[0][59], 40);

    EXPECT_EQ(commit_edited_position(sente), 1);
    EXPECT_EQ(teai, 0);
    EXPECT_EQ(start_position.piece_list[40], 59);
    EXPECT_EQ(check_kings_present(), -1);
}

TEST_F(PositionTest, CommitOfTheStandardPositionIsNoCustomStart) {
    setup_handicap(4, 0);
    EXPECT_EQ(commit_edited_position(gote), 0);
    EXPECT_EQ(teai, 4);
    EXPECT_EQ(custom_start_flag, 0);
    EXPECT_EQ(check_custom_start(teai_other, sente), 1);
}

int start_node_resets = 0;

TEST_F(PositionTest, NewGameResetsStartAndRecord) {
    record_link.go_to_start_node = [] { ++start_node_resets; };
    cur_move_no = 12;
    custom_start_flag = 1;
    setup_new_game(5);
    record_link.go_to_start_node = nullptr;
    EXPECT_EQ(start_node_resets, 1);
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(custom_start_flag, 0);
    EXPECT_EQ(start_position.side_to_move, gote);
    EXPECT_EQ(start_position.board[22], 0);
    EXPECT_EQ(start_position.board[82], 0);
    EXPECT_EQ(check_kings_present(), 0);
}

TEST_F(PositionTest, StuckKnightsOnlyOnTheLastRank) {
    struct knight_case {
        int square;
        int code;
        int expected;
    };
    const knight_case cases[] = {
        {21, sente | kind_knight, 1},          {22, sente | kind_knight, 0},
        {21, sente | kind_promoted_knight, 0}, {29, gote | kind_knight, 1},
        {28, gote | kind_knight, 0},           {29, sente | kind_knight, 0},
    };
    for (const knight_case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.square << " " << k.code);
        setup_handicap(teai_even, 0);
        edit_remove_piece(k.square);
        edit_remove_piece(89);  // sente's knight of 89 is the one that moves
        ply_board[0][k.square] = static_cast<std::uint8_t>(k.code);
        slot_board[0][k.square] = 25;
        piece_list[0][25] = static_cast<std::uint8_t>(k.square);
        EXPECT_EQ(has_stuck_knight(), k.expected);
    }
}

TEST_F(PositionTest, SideGivesCheck) {
    setup_handicap(teai_even, 0);
    EXPECT_EQ(side_gives_check(sente), 0);
    EXPECT_EQ(side_gives_check(gote), 0);
    // Sente's bishop on 95 looks along 84, 73 and 62 to gote's king on 51 once 73 is empty.
    ply_board[0][95] = sente | kind_bishop;
    slot_board[0][95] = 35;
    piece_list[0][35] = 95;
    ply_board[0][88] = 0;
    ply_board[0][73] = 0;
    piece_list[0][slot_board[0][73]] = 0;
    EXPECT_EQ(side_gives_check(sente), 1);
    EXPECT_EQ(side_gives_check(gote), 0);
    // A knight in the corner jumps into the wall (11 - 12 is no index at all), never outside
    // the board.
    setup_handicap(teai_even, 0);
    edit_remove_piece(11);
    ply_board[0][11] = sente | kind_knight;
    slot_board[0][11] = 25;
    piece_list[0][25] = 11;
    EXPECT_EQ(side_gives_check(sente), 0);
    // Nor does a knight on its far rank wrap round to the other edge of the board: gote's
    // knight on 29 does not reach 21.
    edit_clear_board();
    auto place = [](int square, int code, int slot) {
        ply_board[0][square] = static_cast<std::uint8_t>(code);
        slot_board[0][square] = static_cast<std::uint8_t>(slot);
        piece_list[0][slot] = static_cast<std::uint8_t>(square);
    };
    place(21, sente | kind_king, 39);
    place(55, gote | kind_king, 40);
    place(29, gote | kind_knight, 23);
    EXPECT_EQ(side_gives_check(gote), 0);
    place(33, gote | kind_knight, 24);
    EXPECT_EQ(side_gives_check(gote), 0);
    ply_board[0][21] = 0;
    place(25, sente | kind_king, 39);  // 33 - 8 = 25: a real knight's jump
    EXPECT_EQ(side_gives_check(gote), 1);
}

}  // namespace
}  // namespace quendo::test
