// The key tables must be bit-exact: stored keys in files and tables depend on them. The
// expected values are computed here from the generator's rules, independently of the code.
#include "position/repetition.h"
#include "position_fixture.h"
#include "search/engine_flags.h"

namespace quendo::test {
namespace {

struct reference_tables {
    zobrist_words entry[2][16][128] = {};

    reference_tables() {
        std::uint32_t state = 1;
        auto draw = [&state] {
            state = state * 214013u + 2531011u;
            return (state >> 16) & 0x7FFFu;
        };
        auto word = [&draw] {
            const std::uint32_t a = draw(), b = draw(), c = draw();
            return (a << 17) + (b << 8) + c;  // overlapping parts, added
        };
        for (int side = 0; side < 2; ++side)
            for (int code = 1; code <= 15; ++code)
                for (int index = 11; index <= 99; ++index) {
                    entry[side][code][index].index = word();
                    entry[side][code][index].stored = word();
                }
    }
};

const reference_tables& reference() {
    static const reference_tables tables;
    return tables;
}

// FNV-1a over every entry, zero entries included, in table order.
std::uint64_t digest(const zobrist_words (&table)[2][16][128]) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            h ^= (w >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    for (auto& block : table)
        for (auto& row : block)
            for (auto& e : row) {
                mix(e.stored);
                mix(e.index);
            }
    return h;
}

zobrist_words reference_key_of(int ply) {
    zobrist_words key;
    for (int square = 11; square <= 99; ++square) {
        const int code = ply_board[ply][square];
        if (!is_piece(code)) continue;
        const zobrist_words& e = reference().entry[side_index(owner_of(code))][code & 15][square];
        key.stored ^= e.stored;
        key.index ^= e.index;
    }
    return key;
}

TEST_F(PositionTest, GeneratorFollowsTheRunTimeSequence) {
    // The first draws of the run-time generator seeded with 1.
    key_generator g;
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(g.next(), value);
}

TEST_F(PositionTest, KeyTablesAreBitExact) {
    EXPECT_EQ(digest(zobrist_table), digest(reference().entry));
    struct single {
        int side, code, index;
        std::uint32_t stored, index_word;
    };
    // The first entry comes from the first six draws: (41 << 17) + (18467 << 8) + 6334 and
    // (26500 << 17) + (19169 << 8) + 15724. An OR of the parts would give other words.
    const single singles[] = {
        {0, 1, 11, 0xCF531E6Cu, 0x009A3BBEu}, {1, 8, 59, 0x8494027Eu, 0x7544F402u},
        {0, 8, 51, 0x77AA191Cu, 0x8AF674D6u}, {1, 15, 99, 0x4BA651A1u, 0x5EDECD78u},
        {0, 7, 82, 0x5BC772BDu, 0x150E8495u},
    };
    for (const single& s : singles) {
        SCOPED_TRACE(::testing::Message() << s.side << "/" << s.code << "/" << s.index);
        EXPECT_EQ(zobrist_table[s.side][s.code][s.index].stored, s.stored);
        EXPECT_EQ(zobrist_table[s.side][s.code][s.index].index, s.index_word);
        EXPECT_EQ(zobrist_table[s.side][s.code][s.index],
                  reference().entry[s.side][s.code][s.index]);
    }
    // Wall indexes inside the board range are filled too; everything outside 11..99 is 0.
    EXPECT_NE(zobrist_table[1][1][50].stored, 0u);
    EXPECT_EQ(zobrist_table[1][1][10], zobrist_words{});
    EXPECT_EQ(zobrist_table[0][0][55], zobrist_words{});
    EXPECT_EQ(zobrist_table[1][5][100], zobrist_words{});
}

TEST_F(PositionTest, EngineInitRebuildsTheSameTables) {
    zobrist_table[0][1][11] = {};
    engine_init();
    EXPECT_EQ(digest(zobrist_table), digest(reference().entry));
}

TEST_F(PositionTest, KeysOfStartHandicapAndAfterOneMove) {
    compute_hash();
    EXPECT_EQ(zobrist_key, reference_key_of(0)) << "even start";

    setup_handicap(2, 0);  // bishop handicap
    compute_hash();
    EXPECT_EQ(zobrist_key, reference_key_of(0)) << "handicap";

    setup_handicap(teai_even, 0);
    compute_hash();
    const zobrist_words start = zobrist_key;
    push(77, 76);
    EXPECT_EQ(zobrist_key, reference_key_of(1)) << "incremental after one move";
    compute_hash();
    EXPECT_EQ(zobrist_key, reference_key_of(1)) << "from scratch after one move";
    pop_move(77, 76, sente | kind_pawn, 0);
    EXPECT_EQ(zobrist_key, start);
    // The four-argument unhash ignores its piece and reads the parent's board.
    push(77, 76);
    --cur_ply;
    unhash_move(77, 76, gote | kind_rook, 0);
    EXPECT_EQ(zobrist_key, start);

    // hash_move gives the same change without a board.
    zobrist_words key = start;
    zobrist_key = start;
    hash_move(77, 76, sente | kind_pawn, 0);
    EXPECT_EQ(zobrist_key, reference_key_of(1));
    zobrist_key = key;
}

TEST_F(PositionTest, KeyIgnoresHandsAndSideToMove) {
    compute_hash();
    const zobrist_words before = zobrist_key;
    ply_board[0][111] = gote | kind_pawn;
    hand_end[0] = 112;
    compute_hash();
    EXPECT_EQ(zobrist_key, before);
    teban = gote;
    compute_hash();
    EXPECT_EQ(zobrist_key, before);
}

TEST_F(PositionTest, PackedHandLayout) {
    const int kinds[] = {kind_rook,   kind_bishop, kind_bishop, kind_gold, kind_silver,
                         kind_knight, kind_lance,  kind_lance,  kind_lance};
    int hand = first_hand_slot;
    for (int kind : kinds) ply_board[0][hand++] = static_cast<std::uint8_t>(sente | kind);
    for (int i = 0; i < 18; ++i) ply_board[0][hand++] = sente | kind_pawn;
    ply_board[0][hand++] = gote | kind_rook;  // the other side's piece is not counted
    hand_end[0] = static_cast<std::uint8_t>(hand);
    const packed_hand packed = pack_hand(sente);
    EXPECT_EQ(packed, (packed_hand{0x12, 0x11, 0x13, 18}));
    EXPECT_EQ(packed_count(packed, kind_lance), 3);
    EXPECT_EQ(packed_count(packed, kind_pawn), 18);
    EXPECT_EQ(hand_count(1, kind_pawn), 18);  // the tally was recounted
    EXPECT_EQ(pack_hand(gote), (packed_hand{0x10, 0, 0, 0}));
}

}  // namespace
}  // namespace quendo::test
