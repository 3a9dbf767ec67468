/*
 * Checks the text written for moves, and the way back from a relative word to the piece that
 * moved. kifu_ki2_flags looks at the board before the move and returns flags; their word bits
 * index relative_words, and move_text turns them into KI2 text. The first two tests therefore set
 * up pieces on a board that starts empty, while the style tests pass squares, piece and flags
 * directly and need no board.
 */
#include "record/notation.h"

#include <gtest/gtest.h>

#include "position/board_edit.h"
#include "record/kif_reader.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class Notation : public RecordTest {
  protected:
    // The board is cleared after the base setup, so the pieces a test places are the ones that
    // compete for a square.
    void SetUp() override {
        RecordTest::SetUp();
        edit_clear_board();
    }
    static void put(int square, int code) {
        ply_board[0][square] = static_cast<std::uint8_t>(code);
    }
    // Writes the piece to the first slot past the hand and moves hand_end up by one. Without that
    // step the slot would lie outside the range that hand_end closes.
    static void hand(int code) {
        int slot = hand_end[0];
        ply_board[0][slot] = static_cast<std::uint8_t>(code);
        hand_end[0] = static_cast<std::uint8_t>(slot + 1);
    }
};

// A piece code is the side combined with a kind, such as 1 pawn, 4 silver, 5 gold, 6 bishop and 7
// rook. Adding 8 gives the promoted piece: 12 is 成銀 and 15 the dragon.
constexpr int S = sente;
constexpr int G = gote;

// Each case: pieces on the board, then the move and the relative word its KI2 text gets.
struct WordCase {
    const char* what;
    std::vector<std::pair<int, int>> pieces;  // square, piece code
    int from, to;
    const char* word;
};

// Left and right are seen from the mover's side: a sente gold on 49 going to 58 is 右, while a gote
// gold on 41 going to 52 is 左.
TEST_F(Notation, RelativeWords) {
    const WordCase cases[] = {
        {"gold from the right", {{69, S | 5}, {49, S | 5}}, 49, 58, "右"},
        {"gold from the left", {{69, S | 5}, {49, S | 5}}, 69, 58, "左"},
        {"gold sideways against one from behind", {{69, S | 5}, {58, S | 5}}, 69, 59, "寄"},
        {"gold back against one sideways", {{69, S | 5}, {58, S | 5}}, 58, 59, "引"},
        {"gold diagonally up against one sideways", {{69, S | 5}, {48, S | 5}}, 69, 58, "上"},
        {"gold sideways against one diagonally up", {{69, S | 5}, {48, S | 5}}, 48, 58, "寄"},
        {"silver straight up", {{57, S | 4}, {67, S | 4}}, 57, 56, "直"},
        {"silver diagonally against one straight", {{57, S | 4}, {67, S | 4}}, 67, 56, "左"},
        {"rook straight up is 行, never 直", {{28, S | 7}, {54, S | 7}}, 28, 24, "行"},
        {"rook along the rank", {{28, S | 7}, {54, S | 7}}, 54, 24, "寄"},
        {"dragon straight up against one from right-behind",
         {{55, S | 15}, {45, S | 15}},
         55,
         54,
         "左"},
        {"dragon diagonally up", {{55, S | 15}, {45, S | 15}}, 45, 54, "右上"},
        {"gote gold from its left", {{41, G | 5}, {61, G | 5}}, 41, 52, "左"},
        {"gote gold from its right", {{41, G | 5}, {61, G | 5}}, 61, 52, "右"},
        {"lone piece needs no word", {{77, S | 1}}, 77, 76, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit_clear_board();
        for (auto [sq, code] : c.pieces) put(sq, code);
        int flags = kifu_ki2_flags(c.from, c.to);
        // One entry of relative_words can hold two words, such as 右上, so a single index is enough.
        EXPECT_EQ(std::string(relative_words[static_cast<std::size_t>(flags & ki2_word_mask)]),
                  c.word);
        // The reader goes the other way: the word leads back to the same origin.
        std::string_view rest = c.word;
        // The search removes the word it used from the front of rest, so an empty rest shows that
        // the whole word was understood.
        EXPECT_EQ(kifu_find_origin(c.to, ply_board[0][c.from], rest), c.from);
        EXPECT_TRUE(rest.empty());
    }
}

TEST_F(Notation, DropAndNoPromotionFlags) {
    hand(S | 5);
    int slot = first_hand_slot;
    // No board gold can reach 52: no 打 (except in style 2).
    int flags = kifu_ki2_flags(slot, 52);
    EXPECT_EQ(flags, 1);
    // The flags are asked for with the hand slot, but the text functions take a drop's origin as
    // 0x90 plus the kind: 0x95 is a gold from the hand.
    EXPECT_EQ(move_text(0x95, 52, S | 5, flags, 0, 0, 1, 0, 1), "▲５二金");
    EXPECT_EQ(move_text(0x95, 52, S | 5, flags, 0, 2, 1, 0, 1), "▲５二金打");
    // A board gold on 63 could go there too: 打 is written.
    put(63, S | 5);
    flags = kifu_ki2_flags(slot, 52);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(move_text(0x95, 52, S | 5, flags, 0, 0, 1, 0, 1), "▲５二金打");

    put(33, S | 4);
    flags = kifu_ki2_flags(33, 22);
    EXPECT_EQ(flags & ki2_no_promotion, ki2_no_promotion);
    EXPECT_EQ(move_text(33, 22, S | 4, flags, 0, 0, 2, 0, 1), "▲２二銀不成");
    // Adding 0x80 to the target marks a promotion, so the no-promotion flag must stay off for the
    // same squares.
    EXPECT_EQ(kifu_ki2_flags(33, 22 | 0x80) & ki2_no_promotion, 0);
}

TEST_F(Notation, JapaneseStyles) {
    struct Case {
        // When previous equals the target, style 0 writes 同, style 1 still writes the square, and
        // style 2 writes both. The full-width space after 同 appears for a bare 歩, but not when a
        // word such as 直 or 成 follows.
        int style, mark, from, to, piece, flags, previous;
        const char* text;
    } cases[] = {
        {0, 1, 57, 56, S | 4, 3, 0, "▲５六銀直"},       {0, 1, 57, 56, S | 4, 3, 56, "▲同銀直"},
        {0, 1, 57, 56, S | 1, 1, 56, "▲同　歩"},        {0, 2, 44, 56, G | 12, 1, 56, "▽同成銀"},
        {0, 1, 34, 35 | 0x80, S | 1, 1, 35, "▲同歩成"}, {1, 1, 57, 56, S | 4, 3, 56, "▲５六銀直"},
        {2, 0, 57, 56, S | 4, 3, 56, "５六同銀直"},     {3, 1, 57, 56, S | 4, 3, 56, "▲同銀直"},
        {4, 1, 57, 56, S | 4, 3, 0, "▲56銀直"},         {5, 1, 57, 56, S | 4, 3, 56, "▲56銀直"},
        {0, 1, 0x96, 55, S | 6, 0, 0, "▲５五角打"},     {0, 0, 12, 13, G | 10, 1, 0, "１三成香"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(move_text(c.from, c.to, c.piece, c.flags, c.previous, c.style, c.mark, 0, 1),
                  c.text);
    }
    // Result words, and a text wider than the width asked for comes back whole.
    EXPECT_EQ(move_text(1, 0, G, 0, 0, 0, 2, 0, 1), "▽投了");
    EXPECT_EQ(move_text(57, 56, S | 4, 3, 0, 0, 1, 4, 1), "▲５六銀直");
    // The text takes 6 columns, two per character, so a width of 8 adds two spaces.
    EXPECT_EQ(move_text(77, 76, S | 1, 1, 0, 0, 0, 8, 1), "７六歩  ");
}

TEST_F(Notation, KifCompactAndEnglishTexts) {
    EXPECT_EQ(kif_move_text(77, 76, S | 1, 0, 1), "７六歩(77)");
    EXPECT_EQ(kif_move_text(77, 76, S | 1, 76, 1), "同　歩(77)");
    EXPECT_EQ(kif_move_text(88, 22 | 0x80, S | 6, 0, 1), "２二角成(88)");
    EXPECT_EQ(kif_move_text(0x96, 55, S | 6, 0, 1), "５五角打");
    EXPECT_EQ(kif_move_text(12, 13, G | 10, 0, 1), "１三成香(12)");
    // An origin of 1 marks a result, and the target then holds its code instead of a square.
    EXPECT_EQ(kif_move_text(1, 10, S, 0, 1), "入玉勝ち");
    EXPECT_EQ(kif_move_text_padded(77, 76, S | 1, 0), "７六歩(77)  ");

    // These short texts are padded to 10 columns: 2 + 2 + 4 for 76歩(77), then two spaces.
    EXPECT_EQ(short_move_text(77, 76, S | 1, 0), "76歩(77)  ");
    EXPECT_EQ(short_move_text(77, 76, S | 1, 76), "同歩(77)  ");
    EXPECT_EQ(short_move_text(0x96, 55, S | 6, 0), "55角打    ");

    EXPECT_EQ(english_move_text(77, 76, S | 1, 0, 1, 0), "P-7f");
    // The fourth argument is the captured piece; when it is not 0, an x is written.
    EXPECT_EQ(english_move_text(77, 76, S | 1, G | 1, 1, 0), "Px7f");
    EXPECT_EQ(english_move_text(0x91, 55, S | 1, 0, 1, 0), "P*5e");
    EXPECT_EQ(english_move_text(88, 22 | 0x80, S | 6, G | 6, 1, 0), "Bx2b+");
    EXPECT_EQ(english_move_text(68, 58, S | 5, 0, 6, 0), "G6h-5h");
    EXPECT_EQ(english_move_text(33, 22, S | 4, 0, 0x41, 6), "S-2b= ");
    EXPECT_EQ(english_move_text(44, 45, G | 14, 0, 1, 0), "+B-4e");
    EXPECT_EQ(english_move_text(1, 0, S, 0, 0, 0), "resigns");
}

}  // namespace
}  // namespace quendo::test
