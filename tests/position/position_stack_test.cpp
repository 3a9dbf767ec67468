// Making and unmaking moves: the ply stack, the hand slots, the hand tallies and the
// incremental key must come back exactly.
#include <vector>

#include "position/repetition.h"
#include "position_fixture.h"

namespace quendo::test {
namespace {

// Sente starts with two pawns in hand (111 and 112): the pawns of 17 and 93 are taken off.
void setup_two_pawns_in_hand() {
    std::uint8_t* board = ply_board[0];
    board[17] = 0;
    board[93] = 0;
    board[111] = sente | kind_pawn;
    board[112] = sente | kind_pawn;
    hand_end[0] = 113;
    ASSERT_EQ(classify_handicap(), 0);
    teban = sente;
    cur_ply = 0;
    count_hands();
    compute_hash();
}

struct scripted {
    int from;
    int to;
    const char* what;
};

// Each move is legal in its position; together they cover every path of make and unmake.
const std::vector<scripted> script = {
    {111, 15, "drop from the lower of two pawn slots"},
    {13, 14, "plain move"},
    {15, 14, "capture into the lowest free slot (111)"},
    {11, 14, "capture raising the hand end"},
    {77, 76, "plain move"},
    {33, 34, "plain move"},
    {88, 22 | promote_flag, "capture with promotion"},
    {31, 22, "capture of a promoted piece"},
    {0, 0, "null move"},
    {114, 45, "drop from a slot below the hand end"},
    {115, 56, "drop from the top slot"},
    {45, 56, "capture into the lowest free slot (114)"},
};

TEST_F(PositionTest, PushAndPopRestoreEveryByteTallyAndKey) {
    setup_two_pawns_in_hand();
    struct frame {
        stack_move move;
        ply_bytes bytes;
        tally_bytes tally;
        zobrist_words key;
    };
    std::vector<frame> frames;
    for (const scripted& s : script) {
        SCOPED_TRACE(s.what);
        frame f{{}, take_ply_bytes(cur_ply), take_tally(), zobrist_key};
        f.move = push(s.from, s.to);
        frames.push_back(f);
        EXPECT_EQ(zobrist_key, key_from_scratch());
        // hash_move gives the same change from the move's bytes alone.
        const zobrist_words made = zobrist_key;
        zobrist_key = f.key;
        hash_move(f.move.from, f.move.to, f.move.piece, f.move.captured);
        EXPECT_EQ(zobrist_key, made) << "hash_move";
        zobrist_key = made;
        EXPECT_EQ(meaningful_tally(take_tally()), meaningful_tally(fresh_tally()));
    }
    EXPECT_EQ(cur_ply, static_cast<int>(script.size()));
    // The end position: sente holds bishop and two pawns, gote a pawn, in reused slots.
    EXPECT_EQ(hand_end[cur_ply], 116);
    EXPECT_EQ(cur_board[114], sente | kind_bishop);
    EXPECT_EQ(cur_board[56], sente | kind_bishop);

    while (!frames.empty()) {
        const frame f = frames.back();
        frames.pop_back();
        pop(f.move);
        SCOPED_TRACE(::testing::Message() << "after popping back to ply " << cur_ply);
        EXPECT_TRUE(take_ply_bytes(cur_ply) == f.bytes);
        // Slot bytes of kinds not in hand are stale by design; all else must be as before.
        EXPECT_EQ(meaningful_tally(take_tally()), meaningful_tally(f.tally));
        EXPECT_EQ(meaningful_tally(take_tally()), meaningful_tally(fresh_tally()));
        EXPECT_EQ(zobrist_key, f.key);
        EXPECT_EQ(zobrist_key, key_from_scratch());
    }
    EXPECT_EQ(cur_ply, 0);
}

// What unmake_move must restore in place: every square, the hand slots below the hand end,
// the slot board where pieces stand, and the piece list. The hand end itself never shrinks
// during play, so only its trailing free slots may differ.
struct position_content {
    ply_bytes bytes;
    bool operator==(const position_content&) const = default;
};

position_content content_of(int ply) {
    position_content c{take_ply_bytes(ply)};
    int end = c.bytes.end;
    for (int i = end; i < board_bytes; ++i) c.bytes.board[i] = 0;
    while (end > first_hand_slot && c.bytes.board[end - 1] == 0) --end;
    c.bytes.end = end;
    for (int i = 0; i < board_bytes; ++i)
        if (!is_piece(c.bytes.board[i])) c.bytes.slots[i] = 0;
    return c;
}

// From the even start. Unlike the stack script, no capture here fills a slot below another
// slot holding the same piece (that case is ambiguous for unmake; see the next test).
const std::vector<scripted> in_place_script = {
    {77, 76, "plain move"},
    {33, 34, "plain move"},
    {88, 22 | promote_flag, "capture with promotion, raising the hand end"},
    {31, 22, "capture of a promoted piece"},
    {0, 0, "null move"},
    {111, 45, "drop from a slot below the hand end"},
    {112, 56, "drop from the top slot"},
    {45, 56, "capture into the lowest free slot (111)"},
};

TEST_F(PositionTest, MakeAndUnmakeInPlaceRestoreThePosition) {
    for (const scripted& s : in_place_script) {
        SCOPED_TRACE(s.what);
        const stack_move m = describe(s.from, s.to);
        const position_content before = content_of(0);
        const zobrist_words key_before = key_from_scratch();
        compute_hash();
        make_move(move_word(m.from, m.to));
        EXPECT_EQ(zobrist_key, key_from_scratch()) << "incremental key after make_move";
        EXPECT_EQ(unmake_move(m.from, m.to, m.piece, m.captured), 0);
        EXPECT_TRUE(content_of(0) == before);
        EXPECT_EQ(key_from_scratch(), key_before);
        make_move(move_word(m.from, m.to));  // on to the next position
    }
}

TEST_F(PositionTest, UnmakeWithEqualPiecesInHandKeepsTheContent) {
    // Sente pawns in 111 and 113, 112 free: a captured pawn fills 112, and unmaking takes the
    // pawn of the highest slot back. Equal pieces may trade slots; squares, hands and key stay.
    setup_two_pawns_in_hand();
    std::uint8_t* board = ply_board[0];
    std::uint8_t* slots = slot_board[0];
    std::uint8_t* list = piece_list[0];
    board[113] = board[112];
    slots[113] = slots[112];
    list[slots[113]] = 113;
    board[112] = 0;
    hand_end[0] = 114;
    board[16] = board[13];  // gote's pawn of 13 walks up to be taken by sente's lance
    slots[16] = slots[13];
    list[slots[16]] = 16;
    board[13] = 0;
    const zobrist_words key_before = key_from_scratch();
    int counts_before[16];
    count_hand_kinds(0, counts_before);

    make_move(move_word(19, 16));
    EXPECT_EQ(board[112], sente | kind_pawn);
    EXPECT_EQ(unmake_move(19, 16, sente | kind_lance, gote | kind_pawn), 0);
    int counts_after[16];
    count_hand_kinds(0, counts_after);
    for (int k = 1; k <= 7; ++k) {
        EXPECT_EQ(counts_after[k], counts_before[k]);
        EXPECT_EQ(counts_after[8 + k], counts_before[8 + k]);
    }
    EXPECT_EQ(board[16], gote | kind_pawn);
    EXPECT_EQ(board[19], sente | kind_lance);
    EXPECT_EQ(key_from_scratch(), key_before);
    for (int slot = 1; slot <= 40; ++slot) {
        const int at = list[slot];
        if (at != 0) {
            EXPECT_EQ(slots[at], slot) << "slot " << slot;
        }
    }
}

TEST_F(PositionTest, ResultAndNullMovesOnlyCountTheNode) {
    const ply_bytes before = take_ply_bytes(0);
    const std::uint32_t nodes = node_count;
    for (int to = 0; to <= 10; ++to) make_move(move_word(77, to));
    EXPECT_EQ(node_count, nodes + 11);
    EXPECT_TRUE(take_ply_bytes(0) == before);

    const zobrist_words key = zobrist_key;
    ASSERT_EQ(push_move(0, 0, 0, 0), 0);
    EXPECT_EQ(cur_ply, 1);
    for (int i = 11; i < hand_end[0]; ++i) EXPECT_EQ(ply_board[1][i], ply_board[0][i]);
    EXPECT_EQ(zobrist_key, key);
    pop_move(0, 0, 0, 0);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(zobrist_key, key);
}

TEST_F(PositionTest, CaptureTurnsThePieceToTheCapturer) {
    // A promoted gote silver taken by sente becomes sente's silver in hand; a king only
    // changes side.
    ply_board[0][55] = gote | kind_promoted_silver;
    slot_board[0][55] = 27;
    piece_list[0][27] = 55;
    capture_to_hand(55);
    EXPECT_EQ(ply_board[0][111], sente | kind_silver);
    EXPECT_EQ(piece_list[0][27], 111);
    EXPECT_EQ(slot_board[0][111], 27);
    EXPECT_EQ(ply_board[0][55], 0);
    EXPECT_EQ(hand_end[0], 112);

    capture_to_hand(51);  // gote's king
    EXPECT_EQ(ply_board[0][112], sente | kind_king);
}

TEST_F(PositionTest, PromotionShowsInTheKeyAtTheTarget) {
    ply_board[0][23] = 0;  // clear gote's pawn so sente's pawn can go in
    piece_list[0][slot_board[0][23]] = 0;
    ply_board[0][24] = sente | kind_pawn;
    piece_list[0][slot_board[0][27]] = 24;
    slot_board[0][24] = slot_board[0][27];
    ply_board[0][27] = 0;
    compute_hash();
    make_move(move_word(24, 23 | promote_flag));
    EXPECT_EQ(ply_board[0][23], sente | kind_tokin);
    EXPECT_EQ(zobrist_key, key_from_scratch());
}

TEST_F(PositionTest, FindHandSlotAnswersTheKindWhenAbsent) {
    EXPECT_EQ(find_hand_slot(sente, kind_rook), kind_rook);
    ply_board[0][111] = 0;
    ply_board[0][112] = sente | kind_rook;
    hand_end[0] = 113;
    EXPECT_EQ(find_hand_slot(sente, kind_rook), 112);
    EXPECT_EQ(find_hand_slot(gote, kind_rook), kind_rook);
}

TEST_F(PositionTest, StackRefusesToGoPastTheLastPly) {
    cur_ply = max_ply;
    refresh_cur_pointers();
#ifdef NDEBUG
    EXPECT_EQ(push_move(77, 76, sente | kind_pawn, 0), stack_full);
    EXPECT_EQ(push_move_fast(77, 76), stack_full);
    EXPECT_EQ(cur_ply, max_ply);
    cur_ply = ply_count;
    EXPECT_EQ(copy_parent_ply(), stack_full);
#else
    EXPECT_DEATH(push_move(77, 76, sente | kind_pawn, 0), "overflow");
    EXPECT_DEATH(push_move_fast(77, 76), "overflow");
    cur_ply = ply_count;
    EXPECT_DEATH(copy_parent_ply(), "overflow");
#endif
    cur_ply = 0;
    refresh_cur_pointers();
}

}  // namespace
}  // namespace quendo::test
