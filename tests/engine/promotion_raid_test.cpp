// The promotion push and raid: promoting pawn steps onto a square each side attacks once near
// the enemy king, captures of golds and silvers by big pieces (at most five), the sacrifice
// test asked of each, and the own plan cache's drops rewritten as kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/sacrifice_test.h"
#include "plans/plan_list.h"
#include "plans/promotion_raid.h"
#include "plans/threat_answers.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::mirror_sfen;
using test::node_setup;
using test::set_target_node;
using test::state_snapshot;

int sacrifice_calls = 0;
int sacrifice_verdict_value = 1;
int fixed_sacrifice(int, int, int) {
    ++sacrifice_calls;
    return sacrifice_verdict_value;
}

// The generator's hook set to a fixed answer for the life of the object.
struct fixed_sacrifice_scope {
    explicit fixed_sacrifice_scope(int answer) {
        sacrifice_calls = 0;
        sacrifice_verdict_value = answer;
        promotion_raid_sacrifice = fixed_sacrifice;
    }
    ~fixed_sacrifice_scope() { promotion_raid_sacrifice = test_piece_sacrifice; }
};

struct raid_case {
    const char* what;
    const char* sfen;
    const char* expected;  // list order
    int stage = 0;
    int depth = 0;
};

std::string run(const char* sfen, int stage, int depth) {
    EXPECT_TRUE(set_target_node(sfen, node_setup{stage, 0, depth}));
    search_level = 4;  // rule depth limit 5 in stages 0 and 1, 4 later
    plan_cache[0].count = 0;
    gen_promotion_push_and_raid(teban);
    return test::candidates_text();
}

// 181 = 53 promoting. The gote gold on 52 is the one enemy attacker of 53 and the pawn the
// one own attacker; a pawn's promotion gains 10 in value set 0.
TEST(PromotionRaid, Pushes) {
    const fixed_sacrifice_scope hook(1);
    const raid_case cases[] = {
        {"rank 4 steps to 3 promoting", "4k4/4g4/9/4P4/9/9/9/9/4K4 b - 1", "54 181 10"},
        // The king on 51 is the enemy's one attacker of 52.
        {"rank 3 steps to 2 promoting", "4k4/9/4P4/9/9/9/9/9/4K4 b - 1", "53 180 10"},
        // 54 is not in the zone: a rank-5 pawn never pushes, whatever the counts.
        {"rank 5 never", "4k4/9/4g4/9/4P4/9/9/9/4K4 b - 1", ""},
        {"target held", "4k4/4g4/4p4/4P4/9/9/9/9/4K4 b - 1", ""},
        {"unattacked by the enemy", "k8/9/9/4P4/9/9/9/9/4K4 b - 1", ""},
        // Silver on 42 and gold on 52 against the pawn and the gold on 63: two each.
        {"attacked twice by each side", "4k4/4gs3/3G5/4P4/9/9/9/9/4K4 b - 1", ""},
        {"attacked twice by the side only", "4k4/4g4/3G5/4P4/9/9/9/9/4K4 b - 1", ""},
        {"a tokin is no pawn", "4k4/4g4/9/4+P4/9/9/9/9/4K4 b - 1", ""},
        // An enemy pawn is the only piece in the zone: level 1, enough before stage 2.
        {"pawn in the zone, opening", "k8/4p4/9/4P4/9/9/9/9/4K4 b - 1", "54 181 10"},
        {"pawn in the zone, endgame", "k8/4p4/9/4P4/9/9/9/9/4K4 b - 1", "", 2},
        {"gold in the zone, endgame", "k8/4g4/9/4P4/9/9/9/9/4K4 b - 1", "54 181 10", 2},
        // Limit 5 in stage 0: depth 3 still runs, depth 4 does not; limit 4 in stage 2.
        {"depth 3, stage 0", "4k4/4g4/9/4P4/9/9/9/9/4K4 b - 1", "54 181 10", 0, 3},
        {"depth 4, stage 0", "4k4/4g4/9/4P4/9/9/9/9/4K4 b - 1", "", 0, 4},
        {"depth 3, stage 2", "4k4/4g4/9/4P4/9/9/9/9/4K4 b - 1", "", 2, 3},
        // Gote steps down the board: 56 to 57 promoting is 185.
        {"gote rank 6 steps to 7", "4k4/9/9/9/9/4p4/9/4G4/4K4 w - 1", "56 185 10"},
    };
    for (const raid_case& c : cases) EXPECT_EQ(run(c.sfen, c.stage, c.depth), c.expected) << c.what;
}

// Golds are visited before silvers, each group from its last piece-list slot down (the board
// text gives slots in reading order: rank 1 first, file 9 to 1). Gold 20, silver 18.
TEST(PromotionRaid, Raids) {
    const fixed_sacrifice_scope hook(1);
    const raid_case cases[] = {
        {"bishop may promote: promoting form only", "4k4/9/6g2/9/9/9/2B6/9/4K4 b - 1", "77 161 20"},
        {"bishop outside the zone", "4k4/9/9/9/4g4/9/9/9/B3K4 b - 1", "99 55 20"},
        {"rook takes a silver", "4k4/9/9/4s4/9/9/9/4R4/4K4 b - 1", "58 54 18"},
        {"dragon and horse never promote", "4k4/9/9/3+B5/4s4/9/9/4+R4/4K4 b - 1",
         "64 55 18, 58 55 18"},
        {"pawns, golds and knights do not raid", "4k4/9/9/9/4g4/3GP4/4N4/9/4K4 b - 1", ""},
        {"an own gold is no target", "4k4/9/9/4G4/9/9/9/4R4/4K4 b - 1", ""},
        // Six qualify: gold 45, gold 54, gold 11, silver 88, silver 56 make five; silver 65
        // is left.
        {"five raids at most", "4k3g/7+R1/9/4g4/3sRg3/4s4/9/1s7/B3K4 b - 1",
         "55 45 20, 55 54 20, 22 11 20, 99 88 18, 55 56 18"},
    };
    for (const raid_case& c : cases) EXPECT_EQ(run(c.sfen, c.stage, c.depth), c.expected) << c.what;
}

// What the list already holds is neither asked again nor added twice, and the sacrifice test
// decides every push and raid.
TEST(PromotionRaid, ListedMovesAndTheSacrificeTest) {
    const char* sfen = "4k4/4g4/9/4P4/9/B8/9/9/4K4 b - 1";  // push 54-53, bishop 96 takes 52
    {
        const fixed_sacrifice_scope hook(1);
        EXPECT_EQ(run(sfen, 0, 0), "54 181 10, 96 180 20");
        EXPECT_EQ(sacrifice_calls, 2);
    }
    {
        const fixed_sacrifice_scope hook(1);
        ASSERT_TRUE(set_target_node(sfen));
        search_level = 4;
        movlist_add(54, 181, 3);
        movlist_add(96, 180, 4);
        gen_promotion_push_and_raid(sente);
        EXPECT_EQ(test::candidates_text(), "54 181 3, 96 180 4");
        EXPECT_EQ(sacrifice_calls, 0);
    }
    {
        const fixed_sacrifice_scope hook(0);
        EXPECT_EQ(run(sfen, 0, 0), "");
        EXPECT_EQ(sacrifice_calls, 2);
    }
}

// A rook behind a rook on one file: the maps list the front rook's square twice (the x-ray),
// and the repeat is not a second attacker to ask about.
TEST(PromotionRaid, XRayRepeatAskedOnce) {
    const fixed_sacrifice_scope hook(0);
    EXPECT_EQ(run("4k4/9/9/4s4/9/9/4R4/4R4/4K4 b - 1", 0, 0), "");
    EXPECT_EQ(sacrifice_calls, 1);
}

// The real sacrifice test plays moves above the node: everything comes back as it was, and
// its verdicts decide. Nothing of gote attacks the gold on 55; the gold on 33 is defended by
// the silver on 22, which takes the rook's new dragon. The gold won then attacks the gold on
// 55, which cannot leave the bishop's line to that silver (a trap plan worth 7): with the gold
// taken (20) that pays back two thirds of the rook, and the raid stays.
TEST(PromotionRaid, RealSacrificeTestLeavesTheNodeAsItWas) {
    const char* sfen = "4k4/7s1/6g2/9/4g4/9/6R2/9/B3K4 b - 1";
    for (int ply : {0, 3}) {
        ASSERT_TRUE(set_target_node(sfen, node_setup{0, ply, 0}));
        search_level = 4;
        plan_cache[0].count = 0;
        sacrifice_verdict why;
        EXPECT_EQ(test_piece_sacrifice_why(sente, 37, 33 + promote_flag, why), 1);
        EXPECT_EQ(why.reason, sacrifice_reason::plan);
        const state_snapshot before = state_snapshot::take();
        std::uint8_t* const board = cur_board;
        gen_promotion_push_and_raid(sente);
        EXPECT_TRUE(before == state_snapshot::take()) << ply;
        EXPECT_EQ(cur_board, board);
        EXPECT_EQ(test::candidates_text(), "99 55 20, 37 161 20") << ply;
    }
}

// A sacrifice test that leaves cur_ply and the board pointers elsewhere (as a stop in the
// middle of a nested search could) does not move the generator off its node.
int wandering_sacrifice(int, int, int) {
    cur_ply += 5;
    refresh_cur_pointers();
    return 1;
}
TEST(PromotionRaid, BoardPointersPutBackAfterEachTest) {
    promotion_raid_sacrifice = wandering_sacrifice;
    ASSERT_TRUE(set_target_node("4k4/4g4/9/4P4/9/B8/9/9/4K4 b - 1", node_setup{0, 2, 0}));
    search_level = 4;
    gen_promotion_push_and_raid(sente);
    promotion_raid_sacrifice = test_piece_sacrifice;
    EXPECT_EQ(cur_ply, 2);
    EXPECT_EQ(cur_board, ply_board[2]);
    EXPECT_EQ(test::candidates_text(), "54 181 10, 96 180 20");
}

// Drops in the own plan cache are rewritten from the hand slot to the kind, once: a later call
// finds kinds (below 100) and leaves them. A from past the board that is no hand slot, or an
// empty slot, becomes 0 (the plan adds nothing); entries past the count are not touched.
TEST(PromotionRaid, OwnPlanCacheDropsBecomeKinds) {
    const fixed_sacrifice_scope hook(1);
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/9/4K4 b RGp 1"));  // 111 R, 112 G, 113 p
    search_level = 4;
    plan_list_t& own = plan_cache[0];
    own = {};
    const int froms[] = {111, 113, 57, 6, 105, 114, 200};
    own.count = 7;
    for (int i = 0; i < 7; ++i) own.entry[i].from = static_cast<std::uint8_t>(froms[i]);
    own.entry[7].from = 112;

    const int expected[] = {kind_rook, kind_pawn, 57, 6, 0, 0, 0};
    for (int call = 0; call < 2; ++call) {
        gen_promotion_push_and_raid(sente);
        for (int i = 0; i < 7; ++i) EXPECT_EQ(own.entry[i].from, expected[i]) << call << " " << i;
        EXPECT_EQ(own.entry[7].from, 112);
    }

    // Too deep for the generator: it returns before touching the cache.
    own.entry[0].from = 111;
    search_depth = 4;
    gen_promotion_push_and_raid(sente);
    EXPECT_EQ(own.entry[0].from, 111);
    own.count = 0;
}

// The list as sorted "from to priority" items, squares mirrored when asked (a promoting
// target keeps its flag).
std::vector<std::string> listed_moves(bool mirrored) {
    std::vector<std::string> out;
    const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        out.push_back(std::to_string(sq(e.from)) + " " +
                      std::to_string(sq(target_of(e.to)) + (e.to & promote_flag)) + " " +
                      std::to_string(e.priority));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Gote's list on the mirrored position is sente's list mirrored.
TEST(PromotionRaid, MirroredPositionsGiveMirroredMoves) {
    const fixed_sacrifice_scope hook(1);
    const char* positions[] = {
        "4k4/4g4/9/4P4/9/B8/9/9/4K4 b - 1",    "4k4/9/4P4/9/9/9/9/9/4K4 b - 1",
        "k8/4p4/9/4P4/9/9/9/9/4K4 b - 1",      "4k4/9/6g2/9/9/9/2B6/9/4K4 b - 1",
        "4k4/9/9/3+B5/4s4/9/9/4+R4/4K4 b - 1",
    };
    // Not the five-raid cap: which five it keeps follows the piece-list slots, which the
    // mirrored text assigns in another order.
    for (const char* sfen : positions) {
        run(sfen, 0, 0);
        const std::vector<std::string> sente_moves = listed_moves(true);
        EXPECT_FALSE(sente_moves.empty()) << sfen;
        run(mirror_sfen(sfen).c_str(), 0, 0);
        EXPECT_EQ(listed_moves(false), sente_moves) << sfen;
    }
}

// With the real sacrifice test over the corpus and short random lines: the node is left as
// it was and every candidate is legal.
TEST(PromotionRaid, SoakLeavesThePositionAndAddsLegalMoves) {
    const int total = test::soak_generator(
        [](int side) {
            search_level = 4;
            search_depth = 0;
            plan_cache[0].count = 0;
            gen_promotion_push_and_raid(side);
        },
        20261215u, 3, 3);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
