// The attack proposal hub: its swing gates, the gold-step depth rule and each proposer's entry
// conditions, read from the trace of the proposers it ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/attack_proposals.h"
#include "movegen/offence.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "proposal_fixture.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/paths.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::proposal_case;
using test::proposed;
using test::set_target_node;

// Pawn, gold, knight and lance in sente's hand; the gote king at home.
const char* const hands_sfen = "1nsgkgsn1/1r5b1/pppppppp1/9/9/9/PPPPPPPP1/1B5R1/1NS1KGS2 b GNLP 1";

// One node as the hub's gates see it. The fields must keep this order, because the rows below set
// them with designated initializers, which C++ accepts only in declaration order. A field left out
// keeps its default, so {.ply = 1} means depth 0, level 4, stage 0 and swing 0.
struct gate {
    int ply = 0;
    int depth = 0;
    // The default lies just above level 3, where the gold-step rule at depth 1 starts to ask for a
    // quiet node.
    int level = 4;
    int stage = 0;
    // One value for all three gain globals, so a row fixes how large they are but does not tell
    // which of them a proposer reads.
    int swing = 0;
};

// The proposers the hub ran, in order.
std::vector<std::string> fired(const gate& g, const char* sfen = hands_sfen) {
    // node_setup takes stage first, then ply and depth, unlike the order in gate. The check is an
    // EXPECT because the ASSERT macros return void and do not compile in a function with a result;
    // after a failed setup the hub still runs.
    EXPECT_TRUE(set_target_node(sfen, node_setup{g.stage, g.ply, g.depth}));
    // The setup above receives neither level nor gains, so they are written as globals before the
    // hub is called.
    search_level = g.level;
    best_gain = own_best_gain = opp_best_gain = g.swing;
    // Without the clear, names from the previous call would still be in the list, and the checks
    // for an empty trace or an exact first name would fail.
    proposal_trace.clear();
    // The flag is up only around the hub's call, so it is down again when a later generator run in
    // the same process starts.
    proposal_trace_on = true;
    gen_attack_proposals(teban);
    proposal_trace_on = false;
    // Returned by value: the caller's list survives the clear at the start of the next call.
    return proposal_trace;
}

// Compares whole names, so prop_pawn_drop_at_pawn is not mistaken for prop_pawn_drop_at_edge_pawn.
// It tells that a proposer ran, not that it found a move.
bool has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// As the swing grows the hub shrinks in steps. At the root it runs in breadth at 20, is down to a
// single proposer at 25 and runs nothing at 31.
TEST(AttackProposalHub, SwingGates) {
    EXPECT_TRUE(fired({.ply = 0, .swing = 31}).empty());
    EXPECT_EQ(fired({.ply = 0, .swing = 25}), std::vector<std::string>{"prop_pawn_at_bishop_file"});
    EXPECT_EQ(fired({.ply = 1, .swing = 30}), std::vector<std::string>{"prop_pawn_at_bishop_file"});
    // The one proposer that survives a swing of 25 near the root is itself barred at ply 2 with
    // depth 2, as the entry table below also shows, so nothing is left.
    EXPECT_TRUE(fired({.ply = 2, .depth = 2, .swing = 25}).empty());
    // At 20 the rest of the hub runs.
    EXPECT_GT(fired({.ply = 0, .swing = 20}).size(), 1u);
}

// The depth allowed to this proposer grows with the search level, and the swing tightens it. All
// rows use stage 0 and the position with pieces in hand, so only ply, depth, level and swing can
// change the answer.
TEST(AttackProposalHub, GoldStepDepthRule) {
    struct row {
        gate g;
        bool runs;
    };
    // Neighbouring rows sit on both sides of a limit. At depth 1 and swing 20, level 4 passes and
    // level 3 does not, but level 3 passes again at swing 5. At depth 4 and level 7 a swing of 5
    // passes and 6 fails. Depth 3 at level 4 fails even at swing 0, since the table gives only 2
    // there.
    const row rows[] = {
        {{.ply = 1, .depth = 0, .level = 0, .swing = 20}, true},
        {{.ply = 1, .depth = 1, .level = 4, .swing = 20}, true},   // depth 1, level above 3
        {{.ply = 1, .depth = 1, .level = 3, .swing = 20}, false},  // level 3 needs a quiet node
        {{.ply = 1, .depth = 1, .level = 3, .swing = 5}, true},
        {{.ply = 2, .depth = 4, .level = 7, .swing = 5}, true},  // table: 4 at level 7
        {{.ply = 2, .depth = 4, .level = 7, .swing = 6}, false},
        {{.ply = 2, .depth = 3, .level = 4, .swing = 0}, false},  // table: 2 at level 4
    };
    // Each row sets up its node afresh through fired, so the rows do not depend on their order.
    for (const row& r : rows)
        EXPECT_EQ(has(fired(r.g), "prop_gold_step_to_king_file"), r.runs)
            << "depth " << r.g.depth << " level " << r.g.level << " swing " << r.g.swing;
}

TEST(AttackProposalHub, EntryConditions) {
    // An empty hand for the hand conditions; the gote king off its home ranks for the entry.
    const char* empty_hand = "1nsg1gsn1/1r5b1/pppppppp1/4k4/9/9/PPPPPPPP1/1B5R1/1NSGKGSN1 b - 1";
    // The position comes last and has a default, so a row names one only when it needs the
    // empty-handed board.
    struct row {
        const char* name;
        gate g;
        bool runs;
        const char* sfen = hands_sfen;
    };
    // Two rows that differ in one field pin a limit: at ply 1 prop_skewer_line runs with swing 15
    // and not with 16, and at depth 9 prop_trap_rook runs at ply 3 and not at 4. A limit can also
    // move with the node: prop_pawn_push_at_piece takes a swing up to 5 at ply 3 in stage 1, but
    // up to 14 at ply 1 in stage 3. For prop_promoted_major_entry at ply 2 the level decides, 5
    // against 4.
    const row rows[] = {
        {"prop_pawn_at_bishop_file", {.ply = 1}, false, empty_hand},
        {"prop_pawn_at_bishop_file", {.ply = 2, .depth = 2}, false},
        {"prop_pawn_push_open_file", {.ply = 1, .depth = 1}, true},
        {"prop_pawn_push_open_file", {.ply = 1, .depth = 2}, false},
        {"prop_pawn_push_at_piece", {.ply = 3, .depth = 4, .stage = 1, .swing = 5}, true},
        {"prop_pawn_push_at_piece", {.ply = 3, .depth = 4, .stage = 1, .swing = 6}, false},
        {"prop_pawn_push_at_piece", {.ply = 1, .depth = 4, .stage = 3, .swing = 14}, true},
        {"prop_pawn_push_at_piece", {.ply = 1, .depth = 4, .stage = 3, .swing = 15}, false},
        {"prop_harass_knight", {.ply = 3, .depth = 3, .stage = 2}, true},
        {"prop_harass_knight", {.ply = 3, .depth = 4, .stage = 2}, false},
        {"prop_skewer_line", {.ply = 1, .swing = 15}, true},
        {"prop_skewer_line", {.ply = 1, .swing = 16}, false},
        {"prop_skewer_line", {.ply = 2, .depth = 2}, false},
        {"prop_rook_behind_tokin", {.ply = 0}, true},
        {"prop_cut_rook_escape", {.ply = 0}, false, empty_hand},
        {"prop_back_advanced_pawn", {.ply = 0}, true},  // lance in hand
        {"prop_pawn_drop_mid_ranks", {.ply = 2, .depth = 2, .stage = 2, .swing = 9}, true},
        {"prop_pawn_drop_mid_ranks", {.ply = 2, .depth = 2, .stage = 2, .swing = 10}, false},
        {"prop_pawn_drop_mid_ranks", {.ply = 2, .depth = 2, .stage = 3}, false},
        {"prop_promoted_major_entry", {.ply = 1}, true},
        {"prop_promoted_major_entry", {.ply = 1}, false, empty_hand},
        {"prop_promoted_major_entry", {.ply = 2, .depth = 2, .level = 4}, false},
        {"prop_promoted_major_entry", {.ply = 2, .depth = 2, .level = 5}, true},
        {"prop_edge_attack_followup", {.ply = 2, .depth = 2}, true},
        {"prop_edge_attack_followup", {.ply = 1}, false},
        {"prop_edge_pawn_drop", {.ply = 2, .depth = 2}, true},
        {"prop_edge_pawn_drop", {.ply = 3, .depth = 2}, false},
        {"prop_fifth_rank_push", {.ply = 3, .depth = 3, .stage = 2, .swing = 10}, true},
        {"prop_fifth_rank_push", {.ply = 3, .depth = 3, .stage = 2, .swing = 11}, false},
        {"prop_knight_jump_third_rank", {.ply = 1}, false},
        {"prop_gold_drop_at_silver", {.ply = 1}, true},
        {"prop_lance_drop_at_edge_pawn", {.ply = 0}, true},
        {"prop_knight_drop_fork", {.ply = 3, .depth = 2, .swing = 20}, true},
        {"prop_knight_drop_fork", {.ply = 3, .depth = 3}, false},
        {"prop_pawn_drop_at_edge_pawn", {.ply = 3, .depth = 2}, false},
        {"prop_rook_pawn_push", {.ply = 3, .depth = 3, .stage = 1, .swing = 5}, true},
        {"prop_rook_pawn_push", {.ply = 3, .depth = 3, .stage = 2, .swing = 5}, false},
        {"prop_rook_retreat_on_file", {.ply = 1, .stage = 2}, true},
        {"prop_rook_retreat_on_file", {.ply = 1, .stage = 3}, false},
        {"prop_trap_rook", {.ply = 3, .depth = 9}, true},
        {"prop_trap_rook", {.ply = 4, .depth = 9}, false},
        {"prop_trap_major", {.ply = 2, .depth = 2, .stage = 3}, false},
        {"prop_rook_at_advanced_pawn", {.ply = 2, .depth = 4, .stage = 2}, true},
        {"prop_rook_at_advanced_pawn", {.ply = 2, .depth = 5, .stage = 2}, false},
        {"prop_bishop_behind_pawn_line", {.ply = 2, .depth = 3}, true},
        {"prop_lance_front_square", {.ply = 2, .depth = 4, .stage = 1, .swing = 10}, true},
        {"prop_lance_front_square", {.ply = 2, .depth = 4, .stage = 2, .swing = 10}, false},
        {"prop_opening_silver_advance", {.ply = 2, .depth = 3, .stage = 1, .swing = 9}, true},
        {"prop_opening_silver_advance", {.ply = 2, .depth = 3, .stage = 1, .swing = 10}, false},
        {"prop_pawn_drop_at_pawn", {.ply = 2, .depth = 2}, true},
        {"prop_pawn_drop_at_pawn", {.ply = 3, .depth = 2}, false},
        {"prop_pawn_drop_before_slider", {.ply = 1}, true},
        {"prop_pawn_drop_before_slider", {.ply = 1}, false, empty_hand},
        {"prop_attack_silver_guarded_pawn", {.ply = 1, .stage = 2}, true},
        {"prop_attack_silver_guarded_pawn", {.ply = 1, .stage = 3}, false},
        {"prop_attack_silver_guarded_pawn", {.ply = 1}, false, empty_hand},
        {"prop_pawn_lure_knight_fork", {.ply = 1, .stage = 2}, true},
        {"prop_pawn_lure_knight_fork", {.ply = 1, .stage = 3}, false},
        {"prop_bishop_behind_guard", {.ply = 1}, true},
        {"prop_bishop_behind_guard", {.ply = 2, .depth = 2}, false},
        {"prop_attack_enemy_gold", {.ply = 1}, true},
        {"prop_attack_enemy_gold", {.ply = 2, .depth = 2}, false},
        {"prop_promote_near_king", {.ply = 1}, true},
        {"prop_promote_near_king", {.ply = 2, .depth = 2}, false},
        {"prop_knight_approach_fork", {.ply = 2, .depth = 2, .swing = 20}, true},
        {"prop_knight_approach_fork", {.ply = 2, .depth = 3}, false},
        {"prop_pawn_face_off", {.ply = 3, .depth = 2}, true},
        {"prop_pawn_face_off", {.ply = 3, .depth = 3}, false},
        {"prop_silver_takes_edge_pawn", {.ply = 1}, true},
        {"prop_silver_takes_edge_pawn", {.ply = 2, .depth = 2}, false},
        {"prop_fifth_rank_pawn_support", {.ply = 1}, true},
        {"prop_fifth_rank_pawn_support", {.ply = 2, .depth = 2}, false},
        {"prop_edge_pawn_thrust", {.ply = 1}, true},
        {"prop_edge_pawn_thrust", {.ply = 1}, false, empty_hand},
        {"prop_rook_at_lance", {.ply = 2, .depth = 3, .swing = 15}, true},
        {"prop_rook_at_lance", {.ply = 2, .depth = 3, .swing = 16}, false},
        {"prop_fork_bishop_rook", {.ply = 2, .depth = 3, .swing = 15}, true},
        {"prop_fork_bishop_rook", {.ply = 2, .depth = 4}, false},
        {"prop_double_edge_lance", {.ply = 1}, true},
        {"prop_double_edge_lance", {.ply = 2, .depth = 2}, false},
        {"prop_attack_golds_back_rank_king", {.ply = 2, .depth = 4}, true},
        {"prop_attack_golds_back_rank_king", {.ply = 2, .depth = 5}, false},
    };
    // The message tells the positions apart by comparing pointers, not text. That works because
    // the default copies the pointer hands_sfen itself.
    for (const row& r : rows)
        EXPECT_EQ(has(fired(r.g, r.sfen), r.name), r.runs)
            << r.name << " ply " << r.g.ply << " depth " << r.g.depth << " stage " << r.g.stage
            << " swing " << r.g.swing << (r.sfen == hands_sfen ? "" : " (other position)");
}

// Pins the first and last proposer and one pair between them. Moving a call to either end of the
// hub must be matched here.
TEST(AttackProposalHub, RunsInItsOrder) {
    const std::vector<std::string> names = fired({.ply = 0});
    // An ASSERT, because front and back on an empty vector are undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "prop_pawn_at_bishop_file");
    EXPECT_EQ(names.back(), "prop_opening_silver_advance");
    // Vector iterators compare by position, so the smaller one ran earlier. If prop_trap_rook is
    // absent, its search gives end(), which is less than nothing in the list, and the check fails.
    EXPECT_LT(std::find(names.begin(), names.end(), "prop_trap_rook"),
              std::find(names.begin(), names.end(), "prop_trap_major"));
}

// Calls single proposers directly, without the hub and its gates, and compares the moves they give
// with a text of from, to and a number, joined by commas; an empty text means no proposal.
TEST(MajorPieceProposals, Fixtures) {
    // Squares are file times ten plus rank. In the first row the bishop goes from 77 to 55, whose
    // diagonal runs over the knight on 64 and the empty 73 to the rook on 82. The second row ends
    // in ply 0 and stage 2. The gote entry starts from 36, one rank nearer its zone than the exact
    // mirror of 75, so the diagonal steps to 27 and 47 reach the zone as well.
    const proposal_case cases[] = {
        {"skewer: knight in front of the loose rook", prop_skewer_line,
         "4k4/1r7/9/3n5/9/9/2B6/9/4K4 b - 1", "77 55 39"},
        {"skewer: a pawn in front is no skewer in stage 2", prop_skewer_line,
         "4k4/1p7/9/3n5/9/9/2B6/9/4K4 b - 1", "", 0, 2},
        {"trap: rook ringed, nothing to close", prop_trap_major,
         "4k4/9/9/9/9/9/G1S6/SG7/rN2K4 b - 1", ""},
        {"trap: gold closes the bishop's rank", prop_trap_major, "4k4/9/9/9/9/9/9/1PG6/b3K4 b - 1",
         "78 79 5"},
        {"trap rook: a gold closes the ring", prop_trap_rook, "4k4/9/9/9/9/9/G1S6/SG7/rN2K4 b - 1",
         "88 87 10, 88 78 10"},
        {"trap rook: not for a promoted rook", prop_trap_rook,
         "4k4/9/9/9/9/9/G1S6/SG7/+rN2K4 b - 1", ""},
        {"promoted rook entry", prop_promoted_major_entry, "4k4/9/9/9/2+R6/9/9/9/4K4 b - 1",
         "75 73 5, 75 72 5, 75 71 5"},
        {"gote mirror of the entry", prop_promoted_major_entry, "4k4/9/9/9/9/6+r2/9/9/4K4 w - 1",
         "36 27 5, 36 37 5, 36 38 5, 36 39 5, 36 47 5"},
        {"rook retreat", prop_rook_retreat_on_file, "4k4/9/1s7/9/9/1R7/9/9/4K4 b - 1", "86 89 2"},
        {"rook at lance", prop_rook_at_lance, "4k4/p8/9/9/9/9/9/L8/1R2K4 b - 1", "89 99 5"},
        {"rook at advanced pawn", prop_rook_at_advanced_pawn, "4k4/9/9/2p6/9/9/R8/9/4K4 b - 1",
         "97 77 5"},
        {"bishop behind pawn", prop_bishop_behind_pawn_line, "4k4/9/9/1P7/9/9/2B6/9/4K4 b - 1",
         "77 95 5"},
    };
    // The description is printed on a mismatch, since several rows share a proposer and would
    // otherwise look alike.
    for (const proposal_case& c : cases)
        EXPECT_EQ(proposed(c.proposer, c.sfen, c.ply, c.stage), c.expected) << c.what;
}

// Gote's mirror image proposes the mirrored moves. prop_trap_major is left out: only sente
// steps a blocker away from a piece trapped on its back rank.
TEST(AttackProposalCorpus, MirroredAndUnchanged) {
    // Plain functions without arguments: they take side and position from the node's globals,
    // which must therefore be set before each call.
    const std::vector<void (*)()> proposers = {prop_trap_rook,
                                               prop_skewer_line,
                                               prop_cut_rook_escape,
                                               prop_promoted_major_entry,
                                               prop_rook_retreat_on_file,
                                               prop_rook_at_lance,
                                               prop_rook_at_advanced_pawn,
                                               prop_bishop_behind_pawn_line};
    const int total = test::corpus_mirror_proposals(proposers);
    // A total of zero must fail, or the comparison could pass with nothing to compare.
    EXPECT_GT(total, 0);
}

// Runs the whole hub for the side handed in, at nodes the soak helper chooses, instead of at a
// node fixed by a table.
TEST(AttackProposalCorpus, RandomLines) {
    const int total = test::soak_generator(
        [](int side) {
            // Zero gains keep clear of the swing limits seen above, so proposers are held back by
            // ply, depth, stage and position alone.
            best_gain = own_best_gain = opp_best_gain = 0;
            search_level = 4;
            // Depth follows the current ply, as in the rows with ply 2 and depth 2. It is read
            // anew on each call because the ply changes along a line.
            search_depth = cur_ply;
            gen_attack_proposals(side);
        },
        20261215u, 4, 2);
    // Zero is accepted here; no least number of proposals is asked of these lines.
    EXPECT_GE(total, 0);
}

// The driver: the start position's proposals (among them the pawn push that opens the
// bishop's diagonal behind the enemy bishop's screen, and the rook's pawn push) and the trace
// of the proposers that ran.
TEST(AttackProposalCli, ListsMovesAndTrace) {
    // Goes through the command line, so argument parsing and the printed format are covered along
    // with the hub.
    const test::CliResult root = test::run_cli({"engine", "gen", "proposals", "--trace"});
    // Stops here on a bad exit status and shows the error text, since searching the output would
    // then only add misleading failures.
    ASSERT_EQ(root.status, 0) << root.err;
    // The newline in the searched text fixes the end of the line, so a longer last number would
    // not match.
    EXPECT_NE(root.out.find("77 76 5 0\n"), std::string::npos) << root.out;
    EXPECT_NE(root.out.find("27 26 3 0\n"), std::string::npos) << root.out;
    EXPECT_NE(root.out.find("trace prop_skewer_line\n"), std::string::npos);
    EXPECT_NE(root.out.find("trace prop_trap_major\n"), std::string::npos);
    // The same command at ply 2 and depth 2, where the entry table bars prop_skewer_line. Its
    // absence, together with prop_pawn_push_at_piece still being traced, shows that the two
    // options reach the gates and that the trace is not merely empty.
    const test::CliResult deep =
        test::run_cli({"engine", "gen", "proposals", "--trace", "--ply", "2", "--depth", "2"});
    ASSERT_EQ(deep.status, 0) << deep.err;
    EXPECT_EQ(deep.out.find("trace prop_skewer_line\n"), std::string::npos);
    EXPECT_NE(deep.out.find("trace prop_pawn_push_at_piece\n"), std::string::npos);
}

}  // namespace
}  // namespace quendo
