// The king-guard rules that bring guards around the king: each rule on small positions (every
// case also checked on its colour-mirrored image for gote), then each rule over the corpus for
// no mutation and legal candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "movegen/king_guard.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;

using king_guard_guards_rule_fn = void (*)();

// A drop shows as its kind letter and "*"; a promoting move ends in "+".
std::string move_text(const movlist_entry& e, bool mirrored) {
    const auto sq = [mirrored](int s) { return std::to_string(mirrored ? 110 - s : s); };
    std::string from;
    if (is_board_square(e.from))
        from = sq(e.from);
    else
        from = std::string(1, "PLNSGBR"[kind_of(cur_board[e.from]) - 1]) + "*";
    return from + " " + sq(target_of(e.to)) + (promotes(e.to) ? "+" : "") + " " +
           std::to_string(e.priority);
}

// The rule's candidates for the side on the position set up as a node, in list order (or
// sorted, squares mirrored, for the comparison with the mirror image).
std::vector<std::string> rule_candidates(const std::string& sfen, node_setup n, int gain, int side,
                                         king_guard_guards_rule_fn rule, bool mirrored = false) {
    EXPECT_TRUE(test::set_target_node(sfen, n)) << sfen;
    best_gain = 0;
    guard_trace_on = false;
    gen_king_guard(side);
    cur_movlist().count = 0;
    best_gain = gain;
    rule();
    std::vector<std::string> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) out.push_back(move_text(list.entry[i], mirrored));
    cur_movlist().count = 0;
    if (mirrored) std::sort(out.begin(), out.end());
    return out;
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

struct king_guard_guards_case {
    const char* name;
    const char* position;  // sente to guard its king
    node_setup node;
    int gain;
    const char* expected;
};

// Each case gives the expected list for sente, and the same candidates, mirrored, for gote
// on the mirrored position.
void expect_rule(king_guard_guards_rule_fn rule,
                 std::initializer_list<king_guard_guards_case> cases) {
    for (const king_guard_guards_case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto sente_list = rule_candidates(c.position, c.node, c.gain, sente, rule);
        EXPECT_EQ(joined(sente_list), c.expected);
        auto sorted = sente_list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(rule_candidates(test::mirror_sfen(c.position), c.node, c.gain, gote, rule, true),
                  sorted)
            << "gote mirror";
    }
}

TEST(KingGuardGuards, CaptureNeighbourAttackers) {
    // King on 59. The loose gote pawn on 57 hits the neighbour 58: the gold takes it (5).
    // The silver on 37 hits 48: the pawn on 38 takes it (3, not a pawn).
    const char* position = "4k4/9/9/9/9/9/4p1s2/3G2P2/4K4 b - 1";
    expect_rule(
        guard_capture_neighbour_attackers,
        {
            {"loose pawn and a silver", position, {}, 0, "38 37 3, 68 57 5"},
            {"depth 1", position, {.depth = 1}, 0, "38 37 3, 68 57 5"},
            {"depth 2", position, {.depth = 2}, 0, ""},
            // The lance on 46 hits 49 and 48, the rook behind it adding its x-ray: the
            // knight's capture counts once for each neighbour, not for the x-ray.
            {"one attacker, two neighbours", "4k4/9/9/9/5r3/5l3/9/4N4/4K4 b - 1", {}, 0, "58 46 6"},
            // The gold on 56 defends the pawn: no longer the cheap capture.
            {"defended pawn", "4k4/9/9/9/9/4g4/4p1s2/3G2P2/4K4 b - 1", {}, 0, "38 37 3, 68 57 3"},
        });
}

TEST(KingGuardGuards, BishopPinLines) {
    // The silver on 37 is pinned to the king on 59 by the bishop on 15. On 48, between king
    // and silver, the silver itself and the gold on 49 step in (the king does not); on 26,
    // between silver and bishop, the silver defends a pawn drop.
    const char* pinned = "4k4/9/9/9/8b/9/6S2/9/4KG3 b P 1";
    expect_rule(
        guard_bishop_pin_lines,
        {
            {"ply 0", pinned, {}, 0, "37 48 5, 49 48 5, P* 26 5"},
            {"ply 2 in stage 2", pinned, {.stage = 2, .ply = 2}, 0, "37 48 5, 49 48 5, P* 26 5"},
            {"ply 1 in stage 3", pinned, {.stage = 3, .ply = 1}, 0, ""},
            {"ply 3", pinned, {.ply = 3}, 0, ""},
            // A pawn of the side in file 2: no drop on 26.
            {"pawn in the file", "4k4/9/9/9/8b/9/6S2/7P1/4KG3 b P 1", {}, 0, "37 48 5, 49 48 5"},
            // A rook's pin is left to the other rules.
            {"rook pin", "4k4/9/9/9/4r4/9/4S4/9/4KG3 b P 1", {}, 0, ""},
        });
}

TEST(KingGuardGuards, DropNextToKing) {
    expect_rule(
        guard_drop_next_to_king,
        {
            // King on its back rank, the lance on 55 hitting 58 in front of it: 10 at once,
            // the silver one less on rank 9; 58 itself is the lance's square to fight for.
            {"back rank, front attacked",
             "8k/9/9/9/4l4/9/9/9/4K4 b GS 1",
             {.ply = 2, .depth = 2},
             99,
             "G* 49 10, S* 49 9, G* 48 10, S* 48 10, G* 68 10, S* 68 10, G* 69 10, S* 69 9"},
            // King on 28 without guards: file 1 stays open, 19 is a corner anyway.
            {"king on 28",
             "8k/9/9/9/9/9/9/7K1/9 b S 1",
             {},
             0,
             "S* 27 5, S* 37 5, S* 38 5, S* 39 4, S* 29 4"},
            // King on 18: every neighbour but the corner 19.
            {"never the corner",
             "8k/9/9/9/9/9/9/8K/9 b S 1",
             {},
             0,
             "S* 17 5, S* 27 5, S* 28 5, S* 29 4"},
            // The gold on 38 and the silver on 29 are two guards near the king: 3 on the free
            // neighbours at ply 0 (a gold keeps it on rank 9), nothing at ply 1 or with three.
            {"two guards", "8k/9/9/9/9/9/9/6GK1/7S1 b G 1", {}, 0, "G* 27 3, G* 37 3, G* 39 3"},
            {"two guards at ply 1", "8k/9/9/9/9/9/9/6GK1/7S1 b G 1", {.ply = 1}, 0, ""},
            {"three guards", "8k/9/9/9/9/9/9/6GK1/6SS1 b G 1", {}, 0, ""},
            {"more at stake", "8k/9/9/9/9/9/9/7K1/9 b S 1", {}, 36, ""},
            {"nothing to drop", "8k/9/9/9/9/9/9/7K1/9 b N 1", {}, 0, ""},
            // A gote knight on 46 hits 38 and 58 first: no guard dropped into its reach.
            {"knight first",
             "8k/9/9/9/9/5n3/9/7K1/9 b S 1",
             {},
             0,
             "S* 27 5, S* 37 5, S* 39 4, S* 29 4"},
        });
}

TEST(KingGuardGuards, FrontCoverOfGuards) {
    // The gold on 47 (rank 7) is matched on 46 by the gote gold on 45; gote holds two pawns
    // and none stands in file 4: sente's safe moves onto 46 cover the square.
    const char* open_file = "8k/9/9/9/5g3/9/5G3/9/4K4 b S2p 1";
    expect_rule(
        guard_front_cover_of_guards,
        {
            {"two pawns in hand", open_file, {}, 0, "S* 57 5, S* 37 5"},
            // A pawn on 44 facing the guard: one pawn in hand is enough.
            {"pawn facing the guard",
             "8k/9/9/5p3/5g3/9/5G3/9/4K4 b Sp 1",
             {},
             0,
             "S* 57 5, S* 37 5"},
            // Later stages cover only guards at most 4 from the king (99 is 5).
            {"far king, stage 0", "8k/9/9/9/5g3/9/5G3/9/K8 b S2p 1", {}, 0, "S* 57 5, S* 37 5"},
            {"far king, stage 2", "8k/9/9/9/5g3/9/5G3/9/K8 b S2p 1", {.stage = 2}, 0, ""},
            {"gote pawn in the file", "5p2k/9/9/9/5g3/9/5G3/9/4K4 b S2p 1", {}, 0, ""},
            {"one pawn in hand", "8k/9/9/9/5g3/9/5G3/9/4K4 b Sp 1", {}, 0, ""},
            {"ply 2", open_file, {.ply = 2}, 0, ""},
            {"gain 20", open_file, {}, 20, ""},
        });
}

TEST(KingGuardGuards, SilverDropAgainstKnight) {
    // The gote knight on 56 aims at 48 and 68 beside the king on 59: a silver on 57 meets it.
    const char* knight = "8k/9/9/9/9/4n4/9/9/4K4 b S 1";
    expect_rule(guard_silver_drop_vs_knight,
                {
                    {"knight three ahead", knight, {}, 0, "S* 57 5"},
                    {"ply 1", knight, {.ply = 1}, 0, "S* 57 5"},
                    {"ply 2", knight, {.ply = 2}, 0, ""},
                    {"gain 21", knight, {}, 21, ""},
                    {"promoted knight", "8k/9/9/9/9/4+n4/9/9/4K4 b S 1", {}, 0, ""},
                    {"square taken", "8k/9/9/9/9/4n4/4P4/9/4K4 b S 1", {}, 0, ""},
                });
}

TEST(KingGuardGuards, BringGuardsCloser) {
    // King on 59: the silver on 39 and the gold on 57 stand two away; each steps to the one
    // square next to the king it reaches (48, 58).
    const char* apart = "8k/9/9/9/9/9/4G4/9/4K1S2 b - 1";
    expect_rule(
        guard_bring_guards_closer,
        {
            {"stage 2", apart, {.stage = 2}, 0, "39 48 2, 57 58 2"},
            {"stage 1", apart, {.stage = 1}, 0, ""},
            {"depth 2", apart, {.stage = 2, .depth = 2}, 0, ""},
            {"gain 16", apart, {.stage = 2}, 16, ""},
            // The gote knight on 36 hits 48 first: too cheap an attacker for the silver to go
            // there.
            {"unsafe square", "8k/9/9/9/9/6n2/4G4/9/4K1S2 b - 1", {.stage = 2}, 0, "57 58 2"},
        });
}

TEST(KingGuardGuards, RookSideShift) {
    // The rook on 26 stands before its pawn on 27: it may shift along rank 6 to files with no
    // pawn of the side behind them (not 36 with the pawn on 37); the silver on 66 ends the row.
    const char* shifted = "8k/9/9/9/9/3S3R1/6PP1/9/4K4 b - 1";
    expect_rule(guard_rook_side_shift,
                {
                    {"stage 0", shifted, {}, 0, "26 46 3, 26 56 3, 26 16 3"},
                    {"stage 3", shifted, {.stage = 3}, 0, ""},
                    {"depth 3", shifted, {.depth = 3}, 0, ""},
                    {"no pawn behind", "8k/9/9/9/9/3S3R1/6P2/9/4K4 b - 1", {}, 0, ""},
                    {"a dragon", "8k/9/9/9/9/3S3+R1/6PP1/9/4K4 b - 1", {}, 0, ""},
                });
}

TEST(KingGuardGuards, PawnDropBeforeRookFile) {
    // The gote rook on 24 bears down file 2 onto 26; the gold on 38 holds 27 against it:
    // a pawn on 27 blocks the file.
    const char* rook_file = "8k/9/9/7r1/9/9/9/6G2/4K4 b Pp 1";
    expect_rule(guard_pawn_drop_before_rook_file,
                {
                    {"rook on the file", rook_file, {}, 0, "P* 27 5"},
                    {"ply 2", rook_file, {.ply = 2}, 0, ""},
                    {"gote holds no pawn", "8k/9/9/7r1/9/9/9/6G2/4K4 b P 1", {}, 0, ""},
                    {"gote pawn in the file", "7pk/9/9/7r1/9/9/9/6G2/4K4 b Pp 1", {}, 0, ""},
                    {"27 not held", "8k/9/9/7r1/9/9/9/9/4K4 b Pp 1", {}, 0, ""},
                    // A rook hitting 26 along the rank is not on its file.
                    {"rook beside", "8k/9/9/9/9/5r3/9/6G2/4K4 b Pp 1", {}, 0, ""},
                });
}

// Each rule alone over the corpus at depths 0 and 1 (and at ply 1): the position is left as it was
// and every candidate is a legal move. The rules that meet their case in the corpus games must
// propose something there; the others (a silver against a knight, the covers in front of the
// guards, the pawn before a rook's file) are shown by the fixtures above.
TEST(KingGuardGuardsCorpus, RulesLeaveThePositionAndProposeLegalMoves) {
    const struct {
        std::string_view name;
        king_guard_guards_rule_fn rule;
        bool on_corpus;
    } rules[] = {
        {"guard_capture_neighbour_attackers", guard_capture_neighbour_attackers, true},
        {"guard_bishop_pin_lines", guard_bishop_pin_lines, true},
        {"guard_drop_next_to_king", guard_drop_next_to_king, true},
        {"guard_front_cover_of_guards", guard_front_cover_of_guards, false},
        {"guard_silver_drop_vs_knight", guard_silver_drop_vs_knight, false},
        {"guard_bring_guards_closer", guard_bring_guards_closer, true},
        {"guard_rook_side_shift", guard_rook_side_shift, true},
        {"guard_pawn_drop_before_rook_file", guard_pawn_drop_before_rook_file, false},
    };
    std::map<std::string_view, int> fired;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (const auto& [ply, depth] : {std::pair{0, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const int stage = game_phase();
            ASSERT_TRUE(test::set_target_node(sfen, {.stage = stage, .ply = ply, .depth = depth}));
            const int side = teban;
            if (is_in_check(side)) continue;
            best_gain = 0;
            gen_king_guard(side);
            for (const auto& r : rules) {
                const std::string_view name = r.name;
                cur_movlist().count = 0;
                const test::state_snapshot before = test::state_snapshot::take();
                r.rule();
                EXPECT_TRUE(before == test::state_snapshot::take()) << name;
                const movlist_t& list = cur_movlist();
                for (int i = 0; i < list.count; ++i)
                    EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, side), move_legal)
                        << name << " " << int(list.entry[i].from) << " " << int(list.entry[i].to);
                if (list.count) ++fired[name];
            }
            cur_movlist().count = 0;
        }
    }
    for (const auto& r : rules) {
        if (r.on_corpus) {
            EXPECT_GT(fired[r.name], 0) << r.name;
        }
    }
}

}  // namespace
}  // namespace quendo
