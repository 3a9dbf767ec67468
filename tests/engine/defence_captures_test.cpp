// The defence answers that capture attackers and discover attacks on them, each on a small
// position with the exact list, then over the corpus: mirror images, no mutation, legal
// candidates only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/defence.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;

// The node as gen_defence leaves it before it calls its answers: the position on ply 0,
// hands counted, maps built, the list empty, defence_context filled for the side answering
// the move from -> to (0, 0: no move).
bool set_defence_node(const std::string& sfen, int side, int from = 0, int to = 0) {
    if (!test::set_target_node(sfen)) return false;
    cur_move = move_pair{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    defence_context.threat_from = static_cast<std::uint8_t>(from);
    defence_context.threat_to = static_cast<std::uint8_t>(target_of(to));
    defence_context.own_index = static_cast<std::uint8_t>(side_index(side));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(side));
    own_best_gain = 0;
    opp_best_gain = 0;
    return true;
}

std::string pairs_text(const def_capture_pair* pairs, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i) out += ", ";
        out += std::to_string(pairs[i].from) + " " + std::to_string(pairs[i].to);
    }
    return out;
}

// Values of set 0: pawn 2, lance 12, knight 14, silver 18, gold 20, bishop 32, rook 39.

TEST(DefenceCaptures, CapturePiecePriorities) {
    const struct {
        const char* name;
        const char* position;
        int square;
        int base;
        const char* expected;
    } cases[] = {
        // One attacker, no defender: the base plus the silver.
        {"undefended", "4k4/9/9/4s4/4P4/9/9/9/K8 b - 1", 54, 50, "55 54 68"},
        // The rook behind the pawn is a second entry for the pawn (its x-ray): both count, so
        // the capture comes back with the doubled priority.
        {"backed by a rook", "4k4/9/9/4s4/4P4/9/9/9/K3R4 b - 1", 54, 50, "55 54 136"},
        // One attacker against one defender: the silver less the gold that takes it.
        {"even exchange", "4k4/9/4g4/4s4/4G4/9/9/9/K8 b - 1", 54, 50, "55 54 48"},
        // A rook for a defended pawn with a small base goes below zero: 0.
        {"never below zero", "4k4/9/4g4/4p4/4R4/9/9/9/K8 b - 1", 54, 10, "55 54 0"},
        // The king takes only a piece nobody defends.
        {"king takes a free piece", "4k4/9/9/4s4/4K4/9/9/9/9 b - 1", 54, 50, "55 54 68"},
        {"king leaves a defended piece", "4k4/9/4g4/4s4/4K4/9/9/9/9 b - 1", 54, 50, ""},
        // The rook on 52 pins the knight on 42 to the king on 32; the knight is the only
        // defender of 54 and counts in the full map only. Taking with the pinner frees it:
        // the seemingly won capture is priced as an even one (68 - 39), the promotion one
        // higher.
        {"pinner frees the pinned defender", "9/4Rnk2/9/4s4/9/9/9/9/K8 b - 1", 54, 50,
         "52 182 30, 52 54 29"},
        {"no defender at all", "9/4R1k2/9/4s4/9/9/9/9/K8 b - 1", 54, 50, "52 182 69, 52 54 68"},
        // The pin stays when the pawn takes: no lowering.
        {"another piece pins the defender", "9/3R1nk2/9/4s4/4P4/9/9/9/K8 b - 1", 54, 50,
         "55 54 68"},
        // Nothing when the side does not attack the square, or the square holds its own
        // piece or nothing (a stale square).
        {"no attacker", "4k4/9/9/4s4/9/4P4/9/9/K8 b - 1", 54, 50, ""},
        {"own piece on the square", "4k4/9/9/4S4/4P4/9/9/9/K8 b - 1", 54, 50, ""},
        {"empty square", "4k4/9/9/9/4P4/9/9/9/K8 b - 1", 54, 50, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_defence_node(c.position, sente));
        def_capture_piece(sente, c.square, c.base);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(DefenceCaptures, AnswerAttackersTakesTheAttackersAndTheSlidersBehindThem) {
    // The gote silver on 56 attacks the gold on 57, once more through the lance on 54 behind
    // it (an x-ray entry, answered once). The gold takes the silver against three defenders
    // (68 - 20). Of the silver's defenders the sliders are taken: the lance by the knight
    // (free: 50 + 12), the rook by the gold and the bishop (free: 50 + 39 each); the gold on
    // 45 is no slider and stays.
    ASSERT_TRUE(set_defence_node("4k4/9/9/4l4/5g3/3rsN3/4G4/1B7/K8 b - 1", sente));
    def_answer_attackers(57, 50, sente);
    EXPECT_EQ(candidates_text(), "57 56 48, 46 54 62, 57 66 89, 88 66 89");
    // A gote knight on 65 also attacks 57 and its slot comes between the lance's x-ray entry
    // and the silver's own: the silver is still answered once. The rook on 76 backs the
    // silver and falls to the pawn (50 + 39); nothing takes the knight, and its only backer,
    // the silver, is no slider.
    ASSERT_TRUE(set_defence_node("4k4/9/9/4l4/3n1g3/2r1sN3/2P1G4/9/K8 b - 1", sente));
    def_answer_attackers(57, 50, sente);
    EXPECT_EQ(candidates_text(), "57 56 48, 46 54 62, 77 76 89");
    // An empty square nobody attacks: nothing.
    cur_movlist().count = 0;
    def_answer_attackers(13, 50, sente);
    EXPECT_EQ(candidates_text(), "");
}

TEST(DefenceCaptures, ListCapturesTakesTheBetterPiecesFirstAndStopsAtFive) {
    const struct {
        const char* name;
        const char* position;
        int minor;
        const char* expected;
    } cases[] = {
        // Rook, bishop, gold, silver in slot order; the lance on 36 may promote on 33 and so
        // gives both forms, the pawn only the promotion. The gold's capture of the knight on
        // 27 would be the sixth pair.
        {"five pairs at most", "4k4/9/3b2r2/3P5/2g6/1s4L2/7n1/1LR4G1/K8 b - 1", 0,
         "36 161, 36 33, 64 191, 78 75, 88 86"},
        {"knights and lances with flag 0", "4k4/9/3b5/3P5/2g6/1s7/7n1/1LR4G1/K8 b - 1", 0,
         "64 191, 78 75, 88 86, 28 27"},
        {"no knights or lances with flag 1", "4k4/9/3b5/3P5/2g6/1s7/7n1/1LR4G1/K8 b - 1", 1,
         "64 191, 78 75, 88 86"},
        // The pawn and the rook behind it are two entries for the pawn: one pair.
        {"an x-ray entry once", "4k4/9/9/4s4/4P4/9/9/9/K3R4 b - 1", 1, "55 54"},
        // The king takes the knight on 88 only while no piece defends it. The lance on 85 is
        // pinned to its king by the rook on 75 and counts in the full map only: still a
        // defender. The rook takes the lance.
        {"king takes a free knight", "4k4/9/9/9/9/9/9/1n7/K8 b - 1", 0, "99 88"},
        {"king and a pinned defender", "9/9/9/9/klR6/9/9/1n7/K8 b - 1", 0, "75 85"},
        {"nothing to take", "4k4/9/9/9/9/9/9/9/K8 b - 1", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_defence_node(c.position, sente));
        def_capture_pair pairs[5];
        const int n = def_list_captures(c.minor, sente, pairs);
        EXPECT_EQ(pairs_text(pairs, n), c.expected);
        EXPECT_EQ(cur_movlist().count, 0);
    }
}

TEST(DefenceCaptures, DiscoveredAttacksOnTheAttacker) {
    const struct {
        const char* name;
        const char* position;
        int x;
        const char* expected;
    } cases[] = {
        // The silver on 56 steps off the rook's file onto the pawn on 45, next to the gote
        // king: the rook then hits the gote rook on 53 and may promote there. The gote rook
        // attacks the silver, so leaving 56 costs nothing: 2 + 39 + 10. Stepping to 55 would
        // stay on the file and reach the king as well, but uncovers nothing.
        {"rook behind a silver", "9/9/4r4/5k3/5p3/4S4/9/9/K3R4 b - 1", 53, "56 45 51"},
        // A gold on 53 does not attack the silver: the silver counts as given, 2 - 18 + 20 + 10.
        {"the piece that moves off is not attacked", "9/9/4g4/5k3/5p3/4S4/9/9/K3R4 b - 1", 53,
         "56 45 14"},
        // The knight jumps off the lance's file to 45, a knight's jump from the king on 33:
        // 0 - 14 + 18 + 1 (the lance may promote on 53); 65 reaches no king.
        {"lance behind a knight", "9/9/4s1k2/9/9/9/4N4/9/K3L4 b - 1", 53, "57 45 5"},
        {"a promoted lance uncovers nothing", "9/9/4s1k2/9/9/9/4N4/9/K3+L4 b - 1", 53, ""},
        // The bishop behind the rook on 66 hits the gote rook on 44: a move that reaches the
        // king on 42 (62 promoting, 46) prices at exactly 0 (39 - 39) and still goes in.
        {"bishop behind a rook at zero", "9/5k3/9/5r3/9/3R5/2B6/9/8K b - 1", 44,
         "66 190 0, 66 46 0"},
        // The same with a gold to win: below zero, nothing.
        {"bishop behind a rook below zero", "9/5k3/9/5g3/9/3R5/2B6/9/8K b - 1", 44, ""},
        // The piece in front must be the side's and no king, and X must be the next piece.
        {"the king in front", "9/9/4r4/5k3/5p3/4K4/9/9/4R4 b - 1", 53, ""},
        {"an enemy piece in front", "9/9/4r4/5k3/5p3/4s4/9/9/K3R4 b - 1", 53, ""},
        {"a second piece before X", "9/9/4r4/4p4/5k3/4S4/9/9/K3R4 b - 1", 53, ""},
        {"X is the side's own piece", "9/9/4R4/5k3/5p3/4S4/9/9/K3R4 b - 1", 53, ""},
        // The rook on 15 looks past the gold on 17 down the file: the line ends at the edge
        // after 19 and never wraps round to the gote gold on 21.
        {"the line ends at the edge", "7g1/9/9/9/7kR/9/8G/9/K8 b - 1", 21, ""},
        // Without an enemy king no move reaches it: nothing.
        {"no enemy king", "9/9/4r4/9/5p3/4S4/9/9/K3R4 b - 1", 53, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_defence_node(c.position, sente));
        def_discover_against(sente, c.x);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

TEST(DefenceCaptures, LineWalksStopAtTheEdge) {
    // Sliders in the corners, gote pieces on the edges and a gold in front of the bishop on
    // 11: every line from the corner squares and the edge middles, past a piece in front where
    // there is one, runs into the edge. Nothing is proposed and nothing past the board is read
    // (the sanitizers watch). Made-up squares and steps add nothing either.
    ASSERT_TRUE(set_defence_node("R3l3B/8G/9/9/p3k3p/9/9/9/B3K3R b L 1", sente));
    for (int x = 11; x <= 99; ++x) {
        def_discover_against(sente, x);
        for (int step : {-11, -10, -9, -1, 1, 9, 10, 11}) {
            for (int s : {11, 19, 91, 99, 15, 51, 59, 95}) def_discover_line(sente, s, step, x);
        }
    }
    EXPECT_EQ(candidates_text(), "");
    def_discover_line(sente, 99, 0, 55);
    def_discover_line(sente, 99, 12, 55);
    def_discover_line(sente, 0, -1, 55);
    def_discover_line(sente, 148, -1, 55);
    def_discover_line(sente, 19, -1, 200);
    def_discover_moves(200, -1, 19, 55, cur_board[19], kind_gold);
    def_discover_moves(19, -1, 0, 55, 0, kind_gold);
    def_discover_moves(19, -1, 19, 120, cur_board[19], 99);
    def_capture_piece(sente, 0, 50);
    def_capture_piece(sente, 148, 50);
    def_answer_attackers(0, 50, sente);
    def_answer_attackers(120, 50, sente);
    EXPECT_EQ(candidates_text(), "");
}

// The square as the side sees it: sente's square itself, its mirror image for gote.
int seen_by(int side, int square) {
    return side == sente ? square : 110 - square;
}

TEST(DefenceCaptures, GoteGetsTheMirroredLists) {
    const struct {
        const char* position;
        void (*run)(int side);
        const char* expected;  // sente's list
    } cases[] = {
        {"9/4Rnk2/9/4s4/9/9/9/9/K8 b - 1", [](int s) { def_capture_piece(s, seen_by(s, 54), 50); },
         "52 182 30, 52 54 29"},
        {"4k4/9/9/4l4/5g3/3rsN3/4G4/1B7/K8 b - 1",
         [](int s) { def_answer_attackers(seen_by(s, 57), 50, s); },
         "57 56 48, 46 54 62, 57 66 89, 88 66 89"},
        {"9/9/4r4/5k3/5p3/4S4/9/9/K3R4 b - 1",
         [](int s) { def_discover_against(s, seen_by(s, 53)); }, "56 45 51"},
        {"9/9/4s1k2/9/9/9/4N4/9/K3L4 b - 1", [](int s) { def_discover_against(s, seen_by(s, 53)); },
         "57 45 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(set_defence_node(c.position, sente));
        c.run(sente);
        EXPECT_EQ(candidates_text(), c.expected);
        ASSERT_TRUE(set_defence_node(test::mirror_sfen(c.position), gote));
        c.run(gote);
        std::string mirrored;
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            if (i) mirrored += ", ";
            mirrored += std::to_string(110 - e.from) + " " +
                        std::to_string((110 - (e.to & 0x7F)) | (e.to & 0x80)) + " " +
                        std::to_string(e.priority);
        }
        EXPECT_EQ(mirrored, c.expected);
    }
    // The lists of captures, gote taking sente's pieces.
    ASSERT_TRUE(
        set_defence_node(test::mirror_sfen("4k4/9/3b2r2/3P5/2g6/1s4L2/7n1/1LR4G1/K8 b - 1"), gote));
    def_capture_pair pairs[5];
    const int n = def_list_captures(0, gote, pairs);
    std::string mirrored;
    for (int i = 0; i < n; ++i) {
        if (i) mirrored += ", ";
        mirrored += std::to_string(110 - pairs[i].from) + " " +
                    std::to_string((110 - (pairs[i].to & 0x7F)) | (pairs[i].to & 0x80));
    }
    EXPECT_EQ(mirrored, "36 161, 36 33, 64 191, 78 75, 88 86");
}

// Every answer of the file on every square of the side's and the opponent's: the position
// as it was, legal candidates only, and the mirror image gives the mirrored set.
void answer_everything(int side) {
    defence_context.own_index = static_cast<std::uint8_t>(side_index(side));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(side));
    for (int s = 11; s <= 99; ++s) {
        if (!is_board_square(s)) continue;
        def_answer_attackers(s, 50, side);
        def_capture_piece(side, s, 20);
    }
}

TEST(DefenceCapturesCorpus, MirrorNoMutationAndLegalCandidates) {
    const int total =
        test::corpus_mirror_run([](int) {}, answer_everything, test::take_candidates, true);
    EXPECT_GT(total, 0);
}

TEST(DefenceCapturesCorpus, SoakOverRandomLines) {
    const int total = test::soak_generator(
        [](int side) {
            answer_everything(side);
            def_capture_pair pairs[5];
            const int n = def_list_captures(0, side, pairs);
            ASSERT_LE(n, 5);
            // Every pair is a capture of the opponent's piece by one of the side's.
            for (int i = 0; i < n; ++i) {
                EXPECT_TRUE(is_side_piece(cur_board[pairs[i].from], side));
                EXPECT_TRUE(is_enemy_piece(cur_board[pairs[i].to & 0x7F], side));
            }
        },
        2212u, 3, 2);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
