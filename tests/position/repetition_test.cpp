// Repetition: the game's key records, the search tests over path and game window, the
// comparison of plies and the repetition count along the record line.
#include <vector>

#include "position/record_link.h"
#include "position/repetition.h"
#include "position_fixture.h"
#include "settings/settings.h"

namespace quendo::test {
namespace {

struct hand_spec {
    int rook = 0, bishop = 0, gold = 0, silver = 0, knight = 0, lance = 0, pawn = 0;
};

packed_hand packed(const hand_spec& h) {
    return {static_cast<std::uint8_t>(h.rook << 4 | h.bishop),
            static_cast<std::uint8_t>(h.gold << 4 | h.silver),
            static_cast<std::uint8_t>(h.knight << 4 | h.lance), static_cast<std::uint8_t>(h.pawn)};
}

// Writes both hands of a ply (only the hand slots; the board stays).
void set_hands(int ply, const hand_spec& sente_hand, const hand_spec& gote_hand) {
    int hand = first_hand_slot;
    auto put = [&](int side, const hand_spec& h) {
        const int counts[8] = {0, h.pawn, h.lance, h.knight, h.silver, h.gold, h.bishop, h.rook};
        for (int kind = 1; kind <= 7; ++kind)
            for (int i = 0; i < counts[kind]; ++i)
                ply_board[ply][hand++] = static_cast<std::uint8_t>(side | kind);
    };
    put(sente, sente_hand);
    put(gote, gote_hand);
    hand_end[ply] = static_cast<std::uint8_t>(hand);
}

constexpr std::uint32_t K = 0x12345678u;
constexpr std::uint32_t other = 0x0BADF00Du;

// A synthetic search state: cur_ply k, cur_move_no c, the present key K, the game records
// all on another key, the path records too.
class RepeatTest : public PositionTest {
  protected:
    void SetUp() override {
        PositionTest::SetUp();
        start_position.side_to_move = sente;
        move_hash_table.assign(40, ply_hash_record{other, {}});
        for (auto& r : ply_hash_table) r = {other, {}};
    }
    void at(int k, int c, const hand_spec& sente_hand = {}, const hand_spec& gote_hand = {}) {
        for (int p = 0; p <= k; ++p) copy_ply(0, p);
        set_hands(k, sente_hand, gote_hand);
        cur_ply = k;
        cur_move_no = c;
        refresh_cur_pointers();
        zobrist_key.stored = K;
    }
    static void game(int n, const hand_spec& h) { move_hash_table[n] = {K, packed(h)}; }
    static void path(int ply, const hand_spec& h) { ply_hash_table[ply] = {K, packed(h)}; }
};

TEST_F(RepeatTest, WindowBoundsAndParity) {
    struct window_case {
        const char* what;
        int (*test)(int);
        int k, c, record_n, expected;
    };
    const window_case cases[] = {
        {"move 3, ply 2: window holds 1", is_repeat_same_hands, 2, 3, 1, 1},
        {"move 3, ply 2: window holds 3", is_repeat_same_hands, 2, 3, 3, 1},
        {"move 3, ply 2: 2 has the other side to move", is_repeat_same_hands, 2, 3, 2, 0},
        {"move 3, ply 2: 0 has the other side to move", is_repeat_same_hands, 2, 3, 0, 0},
        {"width 10: 5 is inside", is_repeat_same_hands, 0, 15, 5, 1},
        {"width 10: 3 is outside", is_repeat_same_hands, 0, 15, 3, 0},
        {"width 6: 9 is inside", is_repeat_side_not_richer, 0, 15, 9, 1},
        {"width 6: 7 is outside", is_repeat_side_not_richer, 0, 15, 7, 0},
        {"width 6: 7 is outside (not poorer)", is_repeat_side_not_poorer, 0, 15, 7, 0},
        {"opponent: the other parity", is_repeat_opponent_not_richer, 1, 10, 10, 1},
        {"opponent: not the own parity", is_repeat_opponent_not_richer, 1, 10, 9, 0},
    };
    for (const window_case& w : cases) {
        SCOPED_TRACE(w.what);
        move_hash_table.assign(40, ply_hash_record{other, {}});
        at(w.k, w.c);
        game(w.record_n, {});
        EXPECT_EQ(w.test(sente), w.expected);
    }
}

TEST_F(RepeatTest, HandRulesOfTheFourTests) {
    struct hand_case {
        const char* what;
        int (*test)(int);
        hand_spec now, then;
        int expected;
    };
    const hand_case cases[] = {
        {"same hands", is_repeat_same_hands, {.pawn = 2}, {.pawn = 2}, 1},
        {"same hands: one pawn more", is_repeat_same_hands, {.pawn = 3}, {.pawn = 2}, 0},
        {"not richer: poorer", is_repeat_side_not_richer, {.pawn = 1}, {.silver = 1, .pawn = 2}, 1},
        {"not richer: a silver more", is_repeat_side_not_richer, {.silver = 1}, {}, 0},
        {"not richer: a pawn more for a lance",
         is_repeat_side_not_richer,
         {.pawn = 3},
         {.lance = 1, .pawn = 2},
         1},
        {"not richer: a pawn more, lances kept",
         is_repeat_side_not_richer,
         {.lance = 1, .pawn = 3},
         {.lance = 1, .pawn = 2},
         0},
        {"not richer: two pawns more for a lance",
         is_repeat_side_not_richer,
         {.pawn = 4},
         {.lance = 1, .pawn = 2},
         0},
        {"not poorer: richer", is_repeat_side_not_poorer, {.gold = 1, .pawn = 2}, {.pawn = 2}, 1},
        {"not poorer: a silver less", is_repeat_side_not_poorer, {}, {.silver = 1}, 0},
        {"not poorer: a pawn less for a lance",
         is_repeat_side_not_poorer,
         {.lance = 1, .pawn = 1},
         {.pawn = 2},
         1},
        {"not poorer: a pawn less, lances kept",
         is_repeat_side_not_poorer,
         {.pawn = 1},
         {.pawn = 2},
         0},
    };
    for (const hand_case& h : cases) {
        SCOPED_TRACE(h.what);
        move_hash_table.assign(40, ply_hash_record{other, {}});
        at(0, 10, h.now, {.rook = 2});
        game(10, h.then);
        EXPECT_EQ(h.test(sente), h.expected);
    }
}

TEST_F(RepeatTest, OpponentTestComparesTheOpponentsHand) {
    at(1, 10, {.rook = 2}, {.pawn = 1});
    game(10, {.pawn = 1});
    EXPECT_EQ(is_repeat_opponent_not_richer(sente), 1);
    game(10, {});
    EXPECT_EQ(is_repeat_opponent_not_richer(sente), 0) << "gote now holds a pawn more";
}

TEST_F(RepeatTest, PathRecordsComeFirst) {
    // A failing path record ends same_hands and side_not_richer, but sends side_not_poorer
    // on to the game window.
    at(2, 10, {.pawn = 1});
    path(0, {.pawn = 2});  // then richer: not poorer fails, not richer passes
    game(10, {.pawn = 1});
    EXPECT_EQ(is_repeat_same_hands(sente), 0);
    EXPECT_EQ(is_repeat_side_not_richer(sente), 1);
    EXPECT_EQ(is_repeat_side_not_poorer(sente), 1);
    path(0, {});  // then poorer: not richer fails and ends the test
    EXPECT_EQ(is_repeat_side_not_richer(sente), 0);
    EXPECT_EQ(is_repeat_side_not_poorer(sente), 1);
}

TEST_F(RepeatTest, OpponentPathRules) {
    // Below ply 5 there is no path record to look at.
    at(4, 10, {}, {.pawn = 1});
    path(2, {.pawn = 1});
    path(0, {.pawn = 1});
    EXPECT_EQ(is_repeat_opponent_not_richer(sente), 0);
    // At ply 6 the record of ply 1 counts; more pawns there ends the test at once ...
    at(6, 10, {}, {.pawn = 1});
    path(1, {});
    game(9, {.pawn = 1});  // a window record that would pass
    EXPECT_EQ(is_repeat_opponent_not_richer(sente), 0);
    // ... while any other gain lets the window decide.
    at(6, 10, {}, {.silver = 1});
    path(1, {});
    game(9, {.silver = 1});
    EXPECT_EQ(is_repeat_opponent_not_richer(sente), 1);
}

TEST_F(RepeatTest, OnlyTheOldestWindowRecordIsCompared) {
    at(0, 10, {.pawn = 2});
    game(6, {.pawn = 1});
    game(8, {.pawn = 2});
    EXPECT_EQ(is_repeat_same_hands(sente), 0);
    game(6, {.pawn = 2});
    EXPECT_EQ(is_repeat_same_hands(sente), 1);
}

// The side's two hand tests answered from one walk must agree with the two tests asked one
// after the other, on path and window records of random keys and hands; and where the walk of
// the equal-hands test met no record with the key, they must answer 0.
TEST_F(RepeatTest, SideHandsFromOneWalkMatchTheTwoTests) {
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
    };
    auto hand = [&next] {
        return hand_spec{
            .rook = next(3) == 0 ? 1 : 0, .silver = next(2), .lance = next(3), .pawn = next(4)};
    };
    int answers[3] = {};
    int unseen[2] = {};
    for (int round = 0; round < 3000; ++round) {
        const int k = next(12);
        const int c = 2 + next(20);
        for (auto& r : ply_hash_table) r = {other, {}};
        move_hash_table.assign(40, ply_hash_record{other, {}});
        at(k, c, hand(), hand());
        for (int ply = 0; ply < k; ++ply)
            if (next(3) == 0) path(ply, hand());
        for (int n = 0; n <= c; ++n)
            if (next(3) == 0) game(n, hand());
        for (const int side : {sente, gote}) {
            const int expected = is_repeat_side_not_richer(side)   ? 1
                                 : is_repeat_side_not_poorer(side) ? 2
                                                                   : 0;
            ASSERT_EQ(repeat_side_hands(side), expected) << "round " << round << " side " << side;
            ++answers[expected];
            // The equal-hands walk answers as its test does, and when it met no record with the
            // key the side's tests answer 0.
            bool key_seen = false;
            ASSERT_EQ(repeat_same_hands_seen(side, key_seen), is_repeat_same_hands(side));
            if (!key_seen) {
                ASSERT_EQ(expected, 0) << "round " << round << " side " << side;
            }
            ++unseen[key_seen ? 0 : 1];
        }
    }
    // Every answer occurs, so each way through the walk was taken.
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
    EXPECT_GT(answers[2], 0);
    EXPECT_GT(unseen[0], 0);
    EXPECT_GT(unseen[1], 0);
}

TEST_F(PositionTest, ComparePlies) {
    copy_ply(0, 1);
    copy_ply(0, 2);
    EXPECT_EQ(compare_plies(1, 2), 0);
    ply_board[1][111] = gote | kind_pawn;
    hand_end[1] = 112;
    ply_board[2][111] = sente | kind_pawn;
    hand_end[2] = 112;
    EXPECT_EQ(compare_plies(1, 2), 1) << "the same pawn in the other hand";
    ply_board[2][111] = gote | kind_pawn;
    EXPECT_EQ(compare_plies(1, 2), 0) << "hand slots need not agree, only counts";
    ply_board[2][57] = 0;
    ply_board[2][56] = sente | kind_pawn;
    EXPECT_EQ(compare_plies(1, 2), 56);

    int counts[16];
    counts[0] = counts[8] = 99;
    set_hands(3, {.rook = 1, .pawn = 2}, {.lance = 3});
    count_hand_kinds(3, counts);
    EXPECT_EQ(counts[kind_lance], 3);
    EXPECT_EQ(counts[8 + kind_pawn], 2);
    EXPECT_EQ(counts[8 + kind_rook], 1);
    EXPECT_EQ(counts[kind_rook], 0);
    EXPECT_EQ(counts[0], 99);
    EXPECT_EQ(counts[8], 99);
}

// A record line kept by the test in place of the record tree.
std::vector<record_line_move> line;
int line_current = -1;

class GameTest : public PositionTest {
  protected:
    void SetUp() override {
        PositionTest::SetUp();
        line.clear();
        line_current = -1;
        record_link.current_node = [] { return line_current; };
        record_link.node_move = [](int node, record_line_move& out) {
            if (node < 0 || node >= static_cast<int>(line.size())) return false;
            out = line[static_cast<std::size_t>(node)];
            return true;
        };
        move_hash_table.clear();
    }
    void TearDown() override { record_link = {}; }

    void start(int side) {
        setup_handicap(teai_even, 0);
        teban = side;
        save_start_position();
        cur_move_no = 0;
        store_move_hash(teban, 0);
    }
    void play(int from, int to) {
        cur_ply = 0;
        refresh_cur_pointers();
        const stack_move m = describe(from, to);
        make_move(move_word(from, to));
        line.push_back({from, to, m.piece, m.captured, line_current});
        line_current = static_cast<int>(line.size()) - 1;
        teban = opponent_of(teban);
        ++cur_move_no;
        store_move_hash(teban, cur_move_no);
    }
    // Golds step aside and back: the position repeats every four moves.
    void shuffle_sente_first() {
        play(69, 78);
        play(41, 32);
        play(78, 69);
        play(32, 41);
    }
};

TEST_F(GameTest, RepetitionAlongTheRecordLine) {
    start(sente);
    EXPECT_EQ(sennichi_count(0, teban), 1) << "a position that never occurred before";
    play(69, 78);
    EXPECT_EQ(sennichi_count(0, teban), 1);
    play(41, 32);
    play(78, 69);
    play(32, 41);
    EXPECT_EQ(sennichi_count(0, teban), 2);
    EXPECT_EQ(count_hash_repeats(teban), 2);
    shuffle_sente_first();
    EXPECT_EQ(sennichi_count(0, teban), 3);
    shuffle_sente_first();
    EXPECT_EQ(sennichi_count(0, teban), 4);
    EXPECT_EQ(count_hash_repeats(teban), 4);
    // The same board with the other side to move is another position.
    EXPECT_EQ(count_hash_repeats(gote), 0);
    EXPECT_EQ(cur_ply, 0);
}

TEST_F(GameTest, EditedStartWithGoteToMoveCountsOnGotesParity) {
    start(gote);
    play(41, 32);
    play(69, 78);
    play(32, 41);
    play(78, 69);
    EXPECT_EQ(teban, gote);
    EXPECT_EQ(sennichi_count(0, gote), 2);
    EXPECT_EQ(count_hash_repeats(gote), 2);
}

TEST_F(GameTest, HandsKeepEqualBoardsApart) {
    start(sente);
    shuffle_sente_first();
    // Same squares, but sente now holds a pawn: the key agrees, the hands do not.
    ply_board[0][111] = sente | kind_pawn;
    hand_end[0] = 112;
    compute_hash();
    EXPECT_EQ(zobrist_key.stored, move_hash_table[0].stored);
    EXPECT_EQ(count_hash_repeats(sente), 0);
}

TEST_F(GameTest, NoCountWhenTheRecordIsFullOrNoScratchPlyIsLeft) {
    start(sente);
    shuffle_sente_first();
    const int pool = record_pool_size;
    record_pool_size = cur_move_no;
    EXPECT_EQ(sennichi_count(0, teban), 0);
    record_pool_size = pool;

    copy_ply(0, max_ply);
    EXPECT_EQ(sennichi_count(max_ply, teban), 0);
    copy_ply(0, max_ply - 1);
    EXPECT_EQ(sennichi_count(max_ply - 1, teban), 2);
}

}  // namespace
}  // namespace quendo::test
