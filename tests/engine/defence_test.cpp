// The defence generator's own steps: the answers to the move (attack moves on T with their
// thresholds, moves of a threatened piece, pawn interpositions on the king's line), the king's
// area (a corner king guarded from the square inside it), the squares in front of a king on
// its edge rank, a cleared or threatened move, and over the corpus the mirror, no-mutation,
// validity and soak properties. The answer functions it calls are tested on their own; these
// cases check only what the generator's steps add, so they hold whatever the answers add too.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/defence.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// A made drop's origin: any hand index says "drop" to the generator.
constexpr int drop_origin = first_hand_slot;

// The position at `ply` (no moves in the search line), the answered move in cur_move, then
// the generator for the side to move.
void defend(const std::string& sfen, int ply, int from, int to) {
    ASSERT_TRUE(test::set_target_node(sfen, {0, ply, ply}));
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    gen_defence(teban);
}

// The hand slot of the side to move's piece of the kind.
int slot_of(int kind) {
    return hand_slot(side_index(teban), kind);
}

// The priority of (from, to) in cur_ply's list, -1 when it is not there.
int priority_of(int from, int to) {
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return list.entry[i].priority;
    return -1;
}
bool has_drop_on(int kind, int to) {
    return hand_count(side_index(teban), kind) > 0 && priority_of(slot_of(kind), to) >= 0;
}

TEST(Defence, ListIsEmptiedFirst) {
    ASSERT_TRUE(test::set_target_node("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
    // A move no step of the defence proposes: it must not survive the call.
    movlist_add(59, 58, 7);
    movlist_add(59, 49, 7);
    ASSERT_EQ(cur_movlist().count, 2);
    cur_move = {};
    const int n = gen_defence(sente);
    EXPECT_EQ(n, cur_movlist().count);
    for (int i = 0; i < n; ++i) EXPECT_NE(cur_movlist().entry[i].priority, 7);
}

// Gote dropped a silver on 46; its gold on 36 covers 47 as well. Sente holds a pawn, a lance
// and a bishop: the bishop drop on 57 scores 18 (the bishop is lost there), the pawn drop on
// 47 scores 48 onto a square gote attacks twice.
TEST(Defence, AttackMovesOnTheDroppedPieceByPly) {
    const std::string sfen = "4k4/9/9/9/9/5sg2/9/9/3GK1G2 b PLB 1";
    defend(sfen, 0, drop_origin, 46);
    // At the root the threshold is 15: both drops are proposed, the drop squares lie within
    // four squares of the king although gote holds them alone.
    EXPECT_GE(priority_of(slot_of(kind_bishop), 57), 18);
    EXPECT_GE(priority_of(slot_of(kind_pawn), 47), 48);
    EXPECT_GE(priority_of(slot_of(kind_lance), 48), 50);

    defend(sfen, 2, drop_origin, 46);
    // Deeper the threshold is 30, and the pawn (worth 2) onto a doubly attacked square with a
    // score of at most 48 is left out; the lance drop on an unattacked square stays.
    EXPECT_FALSE(has_drop_on(kind_bishop, 57));
    EXPECT_FALSE(has_drop_on(kind_pawn, 47));
    EXPECT_GE(priority_of(slot_of(kind_lance), 48), 50);
}

// Gote's silver on 44 is far from sente's king on 59. A silver drop on 33 attacks it with a
// score of 32 from behind, but 33 is six ranks from the king and held by gote alone; a
// sente rook on 38 that covers 33 lets the drop through.
TEST(Defence, DropAttackingTFarFromTheKingNeedsSupport) {
    defend("4k4/9/9/5s3/9/9/9/9/4K4 b S 1", 0, drop_origin, 44);
    EXPECT_FALSE(has_drop_on(kind_silver, 33));
    defend("4k4/9/9/5s3/9/9/9/6R2/4K4 b S 1", 0, drop_origin, 44);
    EXPECT_GE(priority_of(slot_of(kind_silver), 33), 32);
}

// Gote's rook went from 55 to 45: the file between sente's king on 59 and the vacated 55 gets
// pawn drops (58, 57, 56), and beyond it only squares sente attacks.
TEST(Defence, PawnInterpositionsAfterAMadeMove) {
    defend("4k4/9/9/9/5r3/9/9/9/4K4 b P 1", 2, 55, 45);
    for (int q : {58, 57, 56}) EXPECT_GE(priority_of(slot_of(kind_pawn), q), 50) << q;
    EXPECT_FALSE(has_drop_on(kind_pawn, 54));
    // With 53 covered by a sente knight on 65 (attacking 53 and 73), the walk past the origin
    // drops there.
    defend("4k4/9/9/9/3N1r3/9/9/9/4K4 b P 1", 2, 55, 45);
    EXPECT_GE(priority_of(slot_of(kind_pawn), 53), 50);
    EXPECT_FALSE(has_drop_on(kind_pawn, 54));
}

// The origin 47 is a knight's jump from the king on 59: no line, no interposition, not even on
// 35 and 23 (the jump continued), which sente's rook on 25 covers.
TEST(Defence, NoInterpositionForAKnightJumpOrigin) {
    defend("4k4/9/9/9/7R1/5g3/9/9/4K4 b P 1", 2, 47, 46);
    for (int q : {35, 23}) EXPECT_FALSE(has_drop_on(kind_pawn, q)) << q;
}

// A threatened move, not made: gote's rook still stands on 53 (sente's silver on 55 blocks its
// file). Going to 43 it would leave the king's line: pawn drops between the king and the
// silver. Going to 54 it would bear on the king from there: no interposition from that step.
TEST(Defence, ThreatenedMoveWithItsOriginOccupied) {
    const std::string sfen = "4k4/9/4r4/9/4S4/9/9/9/4K4 b P 1";
    defend(sfen, 4, 53, 43);
    for (int q : {58, 57, 56}) EXPECT_GE(priority_of(slot_of(kind_pawn), q), 50) << q;
    defend(sfen, 4, 53, 54);
    for (int q : {57, 56}) EXPECT_FALSE(has_drop_on(kind_pawn, q)) << q;
    // A threatened piece of the side on T is moved: gote's rook threatens to take the silver.
    defend(sfen, 4, 53, 55);
    EXPECT_GE(priority_of(55, 54), 50);
}

// Drops behind the origin of the move, on its line away from T. Gote's gold went from 54 to 44:
// a rook in hand drops on every square behind 54 that gote does not attack. A rook threatening
// 54-44 from its square covers that line itself: the drop then needs sente's cover (the gold
// on 85 reaches 74, 84 and 94, not 64) and at most one gote attacker.
TEST(Defence, CounterLineDropsBehindTheOrigin) {
    defend("4k4/9/9/5g3/9/9/9/9/8K b R 1", 4, 54, 44);
    for (int q : {64, 74, 84, 94}) EXPECT_GE(priority_of(slot_of(kind_rook), q), 50) << q;
    defend("4k4/9/9/4r4/1G7/9/9/9/8K b R 1", 4, 54, 44);
    for (int q : {74, 84, 94}) EXPECT_GE(priority_of(slot_of(kind_rook), q), 50) << q;
    EXPECT_FALSE(has_drop_on(kind_rook, 64));
}

// Sente's king in the corner 99 is guarded from 88: the gold on 78 stands next to 88, not next
// to the king, and its moves are proposed; the king is a piece next to 88, so its steps get
// the base priority once more on top of the king escapes' (100 with nothing attacked).
TEST(Defence, CornerKingGuardedFromTheSquareInside) {
    defend("4k4/9/9/9/9/9/9/2G6/K8 b - 1", 4, 0, 0);
    for (int to : {77, 67, 68, 87}) EXPECT_GE(priority_of(78, to), 50) << to;
    for (int to : {98, 89, 88}) EXPECT_GE(priority_of(99, to), 100) << to;
    // Gote's mirror image: the king on 11 guarded from 22.
    defend(test::mirror_sfen("4k4/9/9/9/9/9/9/2G6/K8 b - 1"), 4, 0, 0);
    for (int to : {33, 43, 42, 23}) EXPECT_GE(priority_of(32, to), 50) << to;
}

// A king on its own first rank (sente's on rank 1, gote's on rank 9): the squares two ranks in
// front lie off the board, and the offsets that would wrap onto rank 9 (rank 1) of the next
// files reach nobody. Pieces standing there (sente's golds on 49 and 59) get no moves from
// the king's steps.
TEST(Defence, KingOnTheFarRankReachesNoWrappedSquare) {
    const std::string sfen = "4K4/9/9/9/9/9/9/9/k3GG3 b - 1";
    for (const std::string& s : {sfen, test::mirror_sfen(sfen)}) {
        SCOPED_TRACE(s);
        defend(s, 0, 0, 0);
        const int wrapped[2] = {teban ? 49 : 61, teban ? 59 : 51};
        for (int i = 0; i < cur_movlist().count; ++i)
            for (int w : wrapped) EXPECT_NE(cur_movlist().entry[i].from, w);
        // The king's own moves are there: the steps ran.
        const int king = teban ? 51 : 59;
        EXPECT_GE(priority_of(king, teban ? 52 : 58), 50);
    }
}

// With the front squares on the board the pieces there are moved: sente's king on 58 and
// silvers on 56 (two ranks in front) and 66; the silver on 67 is next to the king.
TEST(Defence, PiecesTwoRanksInFront) {
    defend("4k4/9/9/9/9/3SS4/9/4K4/9 b - 1", 2, 0, 0);
    EXPECT_EQ(priority_of(56, 55), 50);
    // 66 is K + 8 for a king on 58: two ranks in front, one file to the left.
    EXPECT_EQ(priority_of(66, 65), 50);
}

// Kings on files 2 and 8, on edge ranks and in corners: steps beside the king and two files
// away stay on the board (the sanitizers watch every read).
TEST(Defence, KingsOnEdgeFilesAndRanks) {
    const char* sfens[] = {
        "9/9/9/9/9/9/9/1K5k1/9 b R2P 1", "9/1k7/9/9/9/9/9/9/7K1 w R2P 1",
        "7K1/9/9/9/9/9/9/9/1k7 b BG 1",  "1K7/9/9/9/9/9/9/9/7k1 w BG 1",
        "K7k/9/9/9/9/9/9/9/9 b L 1",     "9/9/9/9/9/9/9/9/k7K w L 1",
        "8k/9/9/9/9/9/9/r8/K8 b P 1",
    };
    for (const char* sfen : sfens) {
        SCOPED_TRACE(sfen);
        for (int ply : {0, 3}) {
            defend(sfen, ply, 0, 0);
            int total = 0;
            test::take_candidates(teban, false, total);
        }
    }
}

// A cleared destination leaves out every answer to the move: the same made move with and
// without its destination.
TEST(Defence, ClearedMoveAnswersOnlyAroundTheKing) {
    const std::string sfen = "4k4/9/9/9/5r3/9/9/9/4K4 b P 1";
    defend(sfen, 2, 55, 0);
    for (int q : {57, 56}) EXPECT_FALSE(has_drop_on(kind_pawn, q)) << q;
    EXPECT_GE(priority_of(59, 58), 50);
}

// ---- Corpus properties ------------------------------------------------------------------------

// The answered move for a corpus position: a legal move of the opponent, threatened (not made),
// picked by its place in the move order of the unmirrored position.
std::pair<int, int> opponent_move(int side, int pick) {
    std::vector<std::pair<int, int>> moves;
    for_each_candidate(opponent_of(side), [&](int from, int to, int code) {
        if (code == move_legal) moves.emplace_back(from, to);
        return false;
    });
    refresh_cur_pointers();
    if (moves.empty()) return {0, 0};
    return moves[static_cast<std::size_t>(pick) % moves.size()];
}

// The same move on the mirrored board: squares turned, a drop's hand slot found anew.
std::pair<int, int> mirrored_move(std::pair<int, int> m, int kind) {
    const int to = (m.second & 0x80) | (110 - target_of(m.second));
    if (is_drop_from(m.first))
        return {find_hand_slot(opponent_of(teban), kind), target_of(m.second) ? to : 0};
    return {m.first ? 110 - m.first : 0, m.second ? to : 0};
}

// The list as sorted (from, to, priority), a drop's from read as 200 + its kind, squares
// mirrored when asked; every candidate must be legal unless the side is in check. Empties
// the list.
std::vector<test::candidate> take_list(int side, bool mirrored, int& total) {
    const bool legal_only = !is_in_check(side);
    std::vector<test::candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (legal_only) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << int(e.from) << " " << int(e.to);
        }
        const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
        const int from = is_drop_from(e.from) ? 200 + (cur_board[e.from] & 0x07) : sq(e.from);
        // A king step's priority comes from the threat test of the king escapes, which reads
        // some positions differently from their mirror images (see
        // docs/design/engine-movegen.md): only the king step itself is compared.
        const int priority = is_king(cur_board[e.from]) ? -1 : e.priority;
        out.emplace_back(from, sq(target_of(e.to)) | (e.to & 0x80), priority);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

TEST(DefenceCorpus, MirrorNoMutationAndValidity) {
    int total = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int pick : {-1, 0, 7}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            test::corpus_root_node();
            std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
            const int side = teban;
            const std::pair<int, int> m =
                pick < 0 ? std::pair<int, int>{0, 0} : opponent_move(side, pick);
            const int kind = is_drop_from(m.first) ? cur_board[m.first] & 0x07 : 0;
            cur_move = {static_cast<std::uint8_t>(m.first), static_cast<std::uint8_t>(m.second)};
            const test::state_snapshot before = test::state_snapshot::take();
            gen_defence(side);
            EXPECT_TRUE(before == test::state_snapshot::take());
            const auto a = take_list(side, false, total);

            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            test::corpus_root_node();
            const std::pair<int, int> mm = mirrored_move(m, kind);
            cur_move = {static_cast<std::uint8_t>(mm.first), static_cast<std::uint8_t>(mm.second)};
            gen_defence(teban);
            const auto b = take_list(teban, true, total);
            if (a.size() < movlist_capacity && b.size() < movlist_capacity) {
                EXPECT_EQ(a, b) << pick;
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(total, 0);
}

TEST(DefenceCorpus, Soak) {
    const int total = test::soak_generator(
        [](int side) {
            const std::pair<int, int> m = opponent_move(side, 3);
            cur_move = {static_cast<std::uint8_t>(m.first), static_cast<std::uint8_t>(m.second)};
            gen_defence(side);
        },
        0xD1u, 3, 3);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
