// The pawn attack proposers: pushes that start a pawn fight or open a file, pawn drops against
// enemy pawns and pieces, and the rook or lance dropped behind an advanced pawn. Slot 111 is the
// first hand slot of sente (the pawn, or the rook when a rook is in hand), 112 the next kind.
#include <gtest/gtest.h>

#include <vector>

#include "movegen/attack_proposals.h"
#include "proposal_fixture.h"

namespace quendo {
namespace {

using test::proposal_case;
using test::proposed;

TEST(PawnProposals, Pushes) {
    const proposal_case cases[] = {
        // Enemy gold on 53 beside the king on 52, and the silver on 65 controls 54: both
        // reasons hold, the two pushes merge to 6.
        {"face-off: near the king and controlled", prop_pawn_face_off,
         "9/4k4/4g4/4p4/3S5/4P4/9/9/4K4 b - 1", "56 55 6"},
        {"face-off: near the king only", prop_pawn_face_off, "9/4k4/4g4/4p4/9/4P4/9/9/4K4 b - 1",
         "56 55 3"},
        {"face-off: controlled only", prop_pawn_face_off, "k8/9/4g4/4p4/3S5/4P4/9/9/4K4 b - 1",
         "56 55 3"},
        // Three files qualify; the king on file 5 orders them from file 1, the cap stops at two.
        {"open file: two pushes at most", prop_pawn_push_open_file,
         "4k4/9/9/6ppp/9/6PPP/9/9/4K4 b P 1", "16 15 5, 26 25 5"},
        {"open file: from file 9 for a king on file 6", prop_pawn_push_open_file,
         "3k5/9/9/6ppp/9/6PPP/9/9/4K4 b P 1", "36 35 5, 26 25 5"},
        {"push at a gold", prop_pawn_push_at_piece, "4k4/9/4g4/9/9/4P4/9/9/4K4 b - 1", "56 55 5"},
        {"push behind a knight's pawn", prop_pawn_push_at_piece,
         "4k4/9/4n4/4p4/9/9/4P4/9/4K4 b - 1", "57 56 5"},
        // The pawn on 55 controls 54 only as often as the enemy pawn: the root still pushes;
        // deeper the lone attacker (a pawn) gives up nothing by taking.
        {"fifth rank: root", prop_fifth_rank_push, "4k4/9/4p4/9/4P4/9/9/9/4K4 b - 1", "55 54 3"},
        {"fifth rank: deeper needs control", prop_fifth_rank_push,
         "4k4/9/4p4/9/4P4/9/9/9/4K4 b - 1", "", 2},
        // In the endgame the push must bring the pawn near enemy pieces (gote's view here).
        {"fifth rank: endgame, gold ahead", prop_fifth_rank_push, "8k/9/9/9/4p4/9/9/4G4/K8 w - 1",
         "55 56 3", 0, 3},
        {"fifth rank: endgame, nothing ahead", prop_fifth_rank_push, "8k/9/9/9/4p4/9/9/9/K8 w - 1",
         "", 0, 3},
        {"rook pushes its pawn", prop_rook_pawn_push, "4k4/9/9/9/9/7P1/9/7R1/4K4 b - 1", "26 25 3"},
        // 24 is attacked twice by each side (pawn and rook behind it; silver and gold): the
        // silver adds an attacker from 35.
        {"fifth rank support", prop_fifth_rank_pawn_support, "4k4/9/6gs1/9/7P1/6S2/9/7R1/4K4 b - 1",
         "36 35 2"},
        // The pawn on 34 is guarded only by the silver on 43; the rook's moves that attack it.
        {"silver-guarded pawn", prop_attack_silver_guarded_pawn,
         "4k4/9/5s3/6p2/9/9/9/7R1/4K4 b P 1", "28 151 12, 28 24 2, 28 38 2"},
    };
    for (const proposal_case& c : cases)
        EXPECT_EQ(proposed(c.proposer, c.sfen, c.ply, c.stage), c.expected) << c.what;
}

TEST(PawnProposals, Drops) {
    const proposal_case cases[] = {
        {"before the enemy bishop", prop_pawn_at_bishop_file, "4k4/7b1/9/9/9/9/9/9/4K4 b PS 1",
         "111 24 7"},
        {"bishop file holds own pawn", prop_pawn_at_bishop_file, "4k4/7b1/9/9/9/9/7P1/9/4K4 b PS 1",
         ""},
        {"at the enemy pawn", prop_pawn_drop_at_pawn, "4k4/9/6p2/9/9/9/9/9/4K4 b P 1", "111 34 3"},
        {"at the pawn: own pawn on the file", prop_pawn_drop_at_pawn,
         "4k4/9/6p2/9/9/9/6P2/9/4K4 b P 1", ""},
        {"at the pawn: a tokin does not count", prop_pawn_drop_at_pawn,
         "4k4/9/6p2/9/9/9/6+P2/9/4K4 b P 1", "111 34 3"},
        // On rank 5 with nothing behind the enemy pawn the drop is worth 1, and only when the
        // side attacks the square (the gold on 56); a piece behind the pawn makes it 3.
        {"at the pawn on rank 5, supported", prop_pawn_drop_at_pawn,
         "4k4/9/9/4p4/9/4G4/9/9/4K4 b P 1", "111 55 1"},
        {"at the pawn on rank 5, piece behind", prop_pawn_drop_at_pawn,
         "4k4/9/4s4/4p4/9/4G4/9/9/4K4 b P 1", "111 55 3"},
        {"at the pawn on rank 5, unsupported", prop_pawn_drop_at_pawn,
         "4k4/9/9/4p4/9/9/9/9/4K4 b P 1", ""},
        // The bishop on 66 sees the king on 22 once the pawn on 44 moves: 10. The plain drop on
        // rank 5 would need the side to attack 45.
        {"at the pawn on the bishop's line", prop_pawn_drop_at_pawn,
         "9/7k1/9/5p3/9/3B5/9/9/4K4 b P 1", "111 45 10"},
        // 14: the fight for 13 is won next to the king (10) and the lance backs the drop (7).
        // 13 itself: its zone holds nothing of the enemy but the king on 12.
        {"before the lance", prop_pawn_drop_before_slider, "9/8k/9/9/9/9/PPPPPPPP1/9/4K3L b P 1",
         "111 14 17"},
        // c = 0 against the gold's e = 1 on 53: won only at the root.
        {"drop attack: lost by one at the root", prop_pawn_drop_before_slider,
         "5k3/4g4/9/9/9/9/PPPP1PPPP/9/4K4 b P 1", "111 54 10"},
        {"drop attack: lost by one deeper", prop_pawn_drop_before_slider,
         "5k3/4g4/9/9/9/9/PPPP1PPPP/9/4K4 b P 1", "111 54 1", 1},
        {"drop attack: far from the king", prop_pawn_drop_before_slider,
         "k8/4g4/9/9/9/9/PPPP1PPPP/9/4K4 b P 1", "111 54 5"},
        {"rook and lance behind the pawn", prop_back_advanced_pawn,
         "4k4/4p4/9/4P4/9/9/4G4/9/4K4 b RL 1", "111 55 10, 111 56 10, 112 56 10"},
        {"mid ranks", prop_pawn_drop_mid_ranks, "5k3/9/9/9/9/9/1PPP1PPP1/9/4K4 b P 1",
         "111 54 3, 111 55 1, 111 56 1"},
        {"mid ranks: the rook's own file", prop_pawn_drop_mid_ranks,
         "5k3/9/9/9/9/9/1PPP1PPP1/4R4/4K4 b P 1", ""},
        // The drop on 24 would mate the boxed king on 23: only 26 is left.
        {"mid ranks: no pawn-drop mate", prop_pawn_drop_mid_ranks,
         "9/6ppp/6lkl/9/7G1/9/1PPPPPP2/9/4K4 b P 1", "111 26 1"},
    };
    for (const proposal_case& c : cases)
        EXPECT_EQ(proposed(c.proposer, c.sfen, c.ply, c.stage), c.expected) << c.what;
}

TEST(PawnProposals, CorpusMirroredAndUnchanged) {
    const std::vector<void (*)()> proposers = {
        prop_pawn_at_bishop_file, prop_pawn_push_open_file,     prop_pawn_push_at_piece,
        prop_pawn_drop_at_pawn,   prop_pawn_drop_before_slider, prop_back_advanced_pawn,
        prop_pawn_drop_mid_ranks, prop_fifth_rank_push,         prop_attack_silver_guarded_pawn,
        prop_pawn_face_off,       prop_rook_pawn_push,          prop_fifth_rank_pawn_support};
    EXPECT_GT(test::corpus_mirror_proposals(proposers), 0);
}

}  // namespace
}  // namespace quendo
