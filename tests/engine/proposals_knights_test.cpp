// The knight proposers: forks by drop, approach and pawn lure, the third-rank jump, pressure on
// enemy knights and the fork of a bishop beside its rook.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/attack_proposals.h"
#include "proposal_fixture.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::proposal_case;
using test::proposed;

// A candidate text turned into the other side's moves (board squares to 110 - s, the promotion
// flag and hand slots kept), sorted; mirrored = false only sorts.
std::string sorted_moves(const std::string& text, bool mirrored) {
    std::vector<std::string> items;
    std::istringstream in(text);
    int from = 0, to = 0, priority = 0;
    while (in >> from >> to >> priority) {
        if (mirrored) {
            if (from <= 99) from = 110 - from;
            to = (110 - (to & 0x7F)) | (to & 0x80);
        }
        items.push_back(std::to_string(from) + " " + std::to_string(to) + " " +
                        std::to_string(priority));
        in.ignore(1);  // the comma
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
    return out;
}

// Each case's exact list, and the mirror image of its position proposing the mirrored moves
// (most of these shapes never occur in the corpus, so the corpus mirror run alone would not
// reach gote's side of them).
void check(const std::vector<proposal_case>& cases) {
    for (const proposal_case& c : cases) {
        const std::string got = proposed(c.proposer, c.sfen, c.ply, c.stage);
        EXPECT_EQ(got, c.expected) << c.what;
        const std::string mirror = test::mirror_sfen(c.sfen);
        EXPECT_EQ(sorted_moves(proposed(c.proposer, mirror.c_str(), c.ply, c.stage), false),
                  sorted_moves(got, true))
            << c.what << " (mirror image)";
    }
}

TEST(KnightProposalsDrop, Fixtures) {
    check({
        // A knight reaches the pawn on 55 from 67 (E + 12) and from 47 (E - 8), never from 37;
        // once it takes the pawn it forks the gold on 43 and the silver on 63.
        {"drop on both squares that attack the pawn", prop_knight_drop_fork,
         "4k4/9/3s1g3/9/4p4/9/9/9/4K4 b N 1", "111 67 10, 111 47 10"},
        {"the enemy takes first with a pawn on 67", prop_knight_drop_fork,
         "4k4/9/3s1g3/9/4p4/3p5/9/9/4K4 b N 1", "111 47 10"},
        {"the pawn is defended", prop_knight_drop_fork, "4k4/9/3s1g3/4g4/4p4/9/9/9/4K4 b N 1", ""},
        {"a knight is no fork target", prop_knight_drop_fork, "4k4/9/3s1n3/9/4p4/9/9/9/4K4 b N 1",
         ""},
        // Seventeen pawns come first in board order: the pawn on 57 sits in the last pawn slot.
        {"the pawn in slot 18, on rank 7", prop_knight_drop_fork,
         "4k4/9/pppp1pppp/9/3s1g3/PPPPPPPPP/4p4/9/4K4 b N 1", "111 69 10, 111 49 10"},
    });
}

TEST(KnightProposalsApproach, Fixtures) {
    check({
        // From 57 and from 37 the knight's next jump reaches 45, which forks 53 and 33; the
        // pawn on 46 makes 45 the side's.
        {"both jumps lead to the fork", prop_knight_approach_fork,
         "4k4/9/4g1s2/9/9/5P3/9/9/4KN3 b - 1", "49 57 10, 49 37 10"},
        {"the enemy's pawn would take first on the fork square", prop_knight_approach_fork,
         "4k4/9/4g1s2/5p3/6G2/5P3/9/9/4KN3 b - 1", ""},
        // On file 8 the inner jump comes first and the edge jump last.
        {"file 8: the two jumps exchanged", prop_knight_approach_fork,
         "4k4/9/s1g6/9/9/1P7/9/9/1N2K4 b - 1", "89 77 10, 89 97 10"},
        // Gote tries the jump toward the higher file first too, so its order is not the mirror
        // of sente's.
        {"gote: J1 = K + 12", prop_knight_approach_fork, "3nk4/9/9/3p5/9/9/2S1G4/9/4K4 w - 1",
         "61 73 10, 61 53 10"},
    });
}

TEST(KnightProposalsThirdRank, Fixtures) {
    check({
        // 65 is outnumbered but the enemy pawn takes first there; 95 is on the edge file.
        {"jumps to the fifth rank", prop_knight_jump_third_rank,
         "4k4/9/9/3p5/9/9/1NNS5/9/4K4 b - 1", "87 75 2, 77 85 2"},
    });
}

TEST(KnightProposalsPawnLure, Fixtures) {
    check({
        // After 64x65 the knight takes back on 65 and forks the rook on 73 and the gold on 53.
        {"push in front of the enemy pawn", prop_pawn_lure_knight_fork,
         "4k4/9/2r1g4/3p5/9/3P5/2N6/9/4K4 b - 1", "66 65 3"},
        {"only one piece to fork", prop_pawn_lure_knight_fork,
         "4k4/9/2r6/3p5/9/3P5/2N6/9/4K4 b - 1", ""},
    });
}

TEST(KnightProposalsForkBishopRook, Fixtures) {
    check({
        // 56 forks the bishop on 55 and the rook on 65; golds and silvers step up to the
        // squares below it (57, 67, 47). The rook sees 67.
        {"steps toward the fork square", prop_fork_bishop_rook,
         "4k4/9/9/9/3rb4/9/9/4G1S2/4K4 b - 1", "58 57 10, 38 47 10, 58 47 10"},
        {"a horse is not forked", prop_fork_bishop_rook, "4k4/9/9/9/3r+b4/9/9/4G1S2/4K4 b - 1", ""},
        {"the fork square is defended", prop_fork_bishop_rook,
         "4k4/9/9/9/3rb4/5g3/9/4G1S2/4K4 b - 1", ""},
    });
}

// One proposer with the capture swing and depth set, as the hub would call it.
std::string proposed_at_swing(void (*proposer)(), const char* sfen, int stage, int swing,
                              int depth = 0) {
    EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, depth}));
    search_level = 4;
    best_gain = own_best_gain = opp_best_gain = swing;
    fill_proposal_context(teban);
    proposer();
    return test::candidates_text();
}

TEST(KnightProposalsHarass, EscapeCutAndFrontSquare) {
    check({
        {"both escapes safe: nothing", prop_harass_knight, "4k4/9/5n3/9/5P3/9/9/9/4K4 b - 1", ""},
        // The gold on 36 takes 35 from the knight; the pawn on 57 covers 55.
        {"only J1 safe: push under it", prop_harass_knight, "4k4/9/5n3/9/5P3/6G2/4P4/9/4K4 b - 1",
         "57 56 10"},
        {"only J1 safe: drop under it", prop_harass_knight, "4k4/9/5n3/9/5P3/6G2/9/9/4K4 b P 1",
         "111 56 10"},
        // The silver on 46 covers both 35 and 55: the pawn goes under J2 all the same.
        {"neither safe: J2", prop_harass_knight, "4k4/9/5n3/9/5P3/5S3/6P2/9/4K4 b - 1", "37 36 10"},
        // 44 is held one for one and the knight has no safe jump: the gold adds a second
        // attacker from 54, where nothing of the enemy reaches it (gain 0, priority 5).
        {"front square", prop_harass_knight, "4k4/9/5ns2/3G5/5P3/9/9/9/4K4 b - 1", "64 54 5"},
        // No pawn on the file, one in hand: the enemy may be one up on 44, and the drop on 45
        // evens it.
        {"pawn in hand: the enemy one up on 44", prop_harass_knight,
         "4k4/9/5ns2/9/9/9/9/9/4K4 b P 1", "111 45 5"},
        {"late in the game the pawn stays home", prop_harass_knight,
         "4k4/9/5n3/9/5P3/6G2/4P4/9/4K4 b - 1", "", 0, 3},
        // The silver on 44 may not take the knight, and 35 and 55 lie under its jumps; 33 and
        // 53 come promoted (priority + 1) and plain.
        {"the side's piece in front steps aside", prop_harass_knight,
         "4k4/9/5n3/5S3/5P3/9/9/9/4K4 b - 1", "44 161 11, 44 33 10, 44 181 11, 44 53 10"},
    });
}

// Near the root the hub runs the harassment at any depth; the escape cut stops below depth 3.
TEST(KnightProposalsHarass, EscapeCutDepth) {
    const char* only_j1_safe = "4k4/9/5n3/9/5P3/6G2/4P4/9/4K4 b - 1";
    EXPECT_EQ(proposed_at_swing(prop_harass_knight, only_j1_safe, 0, 0, 3), "57 56 10");
    EXPECT_EQ(proposed_at_swing(prop_harass_knight, only_j1_safe, 0, 0, 4), "");
}

TEST(KnightProposalsHarass, LooseKnightLateInTheGame) {
    // The knight on 73 (first in slot order) is attacked and undefended; the one on 33 is
    // defended by the gold on 22 and has the side's silver in front of it, which steps to 43
    // (23 is the gold's). Near the king with a swing above 13 the loose knight ends the whole
    // scan, the second knight's steps included; at 13 the scan goes on (the loose knight has
    // no pawn to chase it with); with the king on 11 the loose knight is too far to matter.
    const char* near_king = "4k4/7g1/2n3n2/2P3S2/6P2/9/9/9/4K4 b - 1";
    const char* far_king = "8k/7g1/2n3n2/2P3S2/6P2/9/9/9/4K4 b - 1";
    const std::string steps = "34 171 11, 34 43 10";
    EXPECT_EQ(proposed_at_swing(prop_harass_knight, near_king, 3, 14), "");
    EXPECT_EQ(proposed_at_swing(prop_harass_knight, near_king, 3, 13), steps);
    EXPECT_EQ(proposed_at_swing(prop_harass_knight, far_king, 3, 14), steps);
}

// Every knight proposer mirrors.
TEST(KnightProposalsCorpus, MirroredAndUnchanged) {
    const int total = test::corpus_mirror_proposals(
        {prop_knight_drop_fork, prop_knight_approach_fork, prop_knight_jump_third_rank,
         prop_pawn_lure_knight_fork, prop_harass_knight, prop_fork_bishop_rook});
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
