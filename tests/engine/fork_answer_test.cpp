// The fork answer: the safe drop and the guards of the fork square, the forked pieces'
// escapes, the line blocks against a forking slider, the pawn drops in a forking bishop's way,
// the modes the driver passes and the rook-drop family rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/attack_moves.h"
#include "plans/fork_answer.h"
#include "plans/plan_list.h"
#include "plans/target_generators.h"
#include "plans/threat_answers.h"
#include "position/attack_primitives.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;
using test::set_target_node;

// The answering side's context as answer_threats fills it.
void set_answer_context(int side, int rook_forks) {
    fill_answer_context(side);
    answer_context.rook_fork_count = rook_forks;
}

struct fork_node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int rook_forks = 0;
};

// The position as a node of the side to move with the enemy's plans in plan_list.
void set_fork_node(const char* sfen, std::initializer_list<plan_entry> plans, fork_node n = {}) {
    ASSERT_TRUE(set_target_node(sfen, node_setup{n.stage, n.ply, n.depth}));
    search_level = 4;
    capture_list[0].count = capture_list[1].count = 0;
    plan_list = {};
    for (const plan_entry& e : plans) plan_list.entry[plan_list.count++] = e;
    set_answer_context(teban, n.rook_forks);
}

plan_entry fork(int from, int to, int score, int x, int v, int reason = 3) {
    return plan_entry{static_cast<std::uint8_t>(from),  static_cast<std::uint8_t>(to),
                      static_cast<std::uint8_t>(score), static_cast<std::uint8_t>(reason),
                      static_cast<std::uint8_t>(x),     static_cast<std::uint8_t>(v)};
}

std::string answer(const char* sfen, std::initializer_list<plan_entry> plans, int plan, int mode,
                   fork_node n = {}) {
    set_fork_node(sfen, plans, n);
    fork_answer(plan, mode);
    return candidates_text();
}

// The candidates whose from is one of the squares, in list order.
std::string moves_from(std::initializer_list<int> froms) {
    std::string out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        bool wanted = false;
        for (int f : froms) wanted = wanted || e.from == f;
        if (!wanted) continue;
        if (!out.empty()) out += ", ";
        out +=
            std::to_string(e.from) + " " + std::to_string(e.to) + " " + std::to_string(e.priority);
    }
    return out;
}

// The safe drop on T and the guards of T (mode 0 only), then the two forked pieces' escapes.
// Gote drops a gold on 55 against the rook on 46 and the silver on 45. The guards are the
// silver to 44 or 56, the rook to 56 and a pawn drop on 56; each escape that is also a guard
// merges with it. The rook may not stay on 66, nor the silver go to 54, where the gold takes
// them with nothing to take back; it may stand on 56, which the silver guards too.
TEST(ForkAnswer, ModesDropGuardsAndEscapes) {
    const char* sfen = "4k4/9/9/9/5S3/5R3/9/9/4K4 b Pg 1";
    const struct {
        int mode;
        const char* expected;
    } cases[] = {
        {0,
         "111 55 30, 45 44 60, 45 56 30, 46 56 60, 111 56 30, 46 76 30, 46 86 30, 46 96 30, "
         "45 34 30, 45 36 30"},
        {1, "111 55 30, 46 56 30, 46 76 30, 46 86 30, 46 96 30, 45 44 30, 45 34 30, 45 36 30"},
        {2, "46 56 30, 46 76 30, 46 86 30, 46 96 30, 45 44 30, 45 34 30, 45 36 30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer(sfen, {fork(112, 55, 30, 46, 45)}, 1, c.mode), c.expected) << c.mode;
}

struct escape_case {
    const char* what;
    const char* sfen;
    int from, to, square;
    const char* expected;
};

// One forked piece's escapes (n = 4) from the fork of the plan (from, to).
TEST(ForkAnswer, PieceEscapes) {
    const escape_case cases[] = {
        // A gold dropped on 55 reaches 45, 46, 54, 56, 65 and 66 from there; the king leaves
        // all of them and does not step onto the drop square.
        {"king leaves the gold's reach", "8k/9/9/9/9/4K4/9/9/9 b g 1", 111, 55, 56,
         "56 67 30, 56 57 30, 56 47 30"},
        // Defended by the gold on 47, the rook leaves the minor forker's reach altogether;
        // undefended it avoids only the squares nothing else guards (56, 66).
        {"defended rook", "4k4/9/9/9/9/5R3/5G3/9/4K4 b g 1", 111, 55, 46,
         "46 76 30, 46 86 30, 46 96 30, 46 44 30"},
        {"undefended rook", "4k4/9/9/9/9/5R3/9/9/4K4 b g 1", 111, 55, 46,
         "46 76 30, 46 86 30, 46 96 30, 46 47 30"},
        // 56 is guarded twice, but its second guard is the gold on 46, the silver's own
        // defender: the silver does not go there.
        {"shared guard", "4k4/9/9/9/5S3/5G3/9/9/4K4 b g 1", 111, 55, 45,
         "45 44 30, 45 34 30, 45 36 30"},
        // The pawn on 56 steps to 57: promoted it reaches 58 though the king guards it.
        {"tokin", "4k4/9/9/9/9/4p4/5S3/9/4K4 b - 1", 56, 57 + promote_flag, 47,
         "47 46 30, 47 36 30, 47 38 30"},
        {"pawn", "4k4/9/9/9/9/4p4/5S3/9/4K4 b - 1", 56, 57, 47,
         "47 46 30, 47 36 30, 47 56 30, 47 58 30"},
        // A lance on its back rank forked by a dropped rook only takes (15 is guarded).
        {"back-rank lance", "4k4/9/9/8s/9/9/9/9/4K3L b r 1", 111, 39, 19, "19 14 30"},
        {"lance off the back rank", "4k4/9/9/8s/9/9/9/8L/4K4 b r 1", 111, 38, 18,
         "18 17 30, 18 16 30, 18 14 30"},
    };
    for (const escape_case& c : cases) {
        set_fork_node(c.sfen, {});
        fork_piece_escape(c.from, c.to, c.square, 30, 4);
        EXPECT_EQ(candidates_text(), c.expected) << c.what;
    }
}

// The line from the gold on 55 to a rook dropped on 15: the pawn drop on the first square the
// side covers, then the silver's move there. A gold is not dropped two ranks past the enemy
// king (on 95) in the endgame; a knight-jump line has nothing to block.
TEST(ForkAnswer, LineBlocks) {
    const struct {
        const char* what;
        const char* sfen;
        int fork_square, square, stage;
        const char* expected;
    } cases[] = {
        {"drop and move", "4k4/9/9/9/4G4/6S2/9/9/4K4 b P 1", 15, 55, 0, "111 45 30, 36 45 30"},
        {"gold drop", "7S1/6G2/9/9/k8/9/9/9/4K4 b G 1", 81, 21, 0, "111 31 30"},
        {"gold past the king", "7S1/6G2/9/9/k8/9/9/9/4K4 b G 1", 81, 21, 2, ""},
        {"no line", "4k4/9/9/9/4G4/6S2/9/9/4K4 b P 1", 67, 55, 0, ""},
    };
    for (const auto& c : cases) {
        set_fork_node(c.sfen, {}, {c.stage});
        fork_line_block(c.fork_square, c.square, 30);
        EXPECT_EQ(candidates_text(), c.expected) << c.what;
    }
}

// The gold on 44 takes the silver on 45 forking the rook; when that is the enemy's only
// capture and the side's only capture takes the gold, the capture is the answer (deeper than
// ply 1 only).
TEST(ForkAnswer, AnsweredByTheOnlyCapture) {
    for (int ply : {2, 1}) {
        set_fork_node("4k4/9/9/5g3/5S3/5R3/9/9/4K4 b - 1", {fork(44, 45, 30, 46, 0, 11)}, {0, ply});
        capture_list[1].count = 1;
        capture_list[1].entry[0] = {44, 45, 10, 10};
        capture_list[0].count = 1;
        capture_list[0].entry[0] = {45, 44, 20, 20};
        fork_answer(1, 0);
        // The rook's escapes lose the silver it defends: 30 less 18.
        EXPECT_EQ(candidates_text(), ply == 2 ? "" : "46 56 12, 46 66 12, 46 76 12, 46 86 12")
            << ply;
    }
}

TEST(ForkAnswer, RookDropFamilies) {
    // Endgame, a rook drop on 15 far from both kings: the gold drops that guard 15 cost 5,
    // and with five rook forks in the list a plan of score 10 gets none.
    const char* far = "k8/9/9/9/9/9/9/9/K8 b Gr 1";
    EXPECT_EQ(answer(far, {fork(112, 15, 10, 0, 0)}, 1, 0, {2, 0, 0, 4}),
              "111 16 5, 111 26 5, 111 14 5, 111 25 5");
    EXPECT_EQ(answer(far, {fork(112, 15, 10, 0, 0)}, 1, 0, {2, 0, 0, 5}), "");

    // Rook drops on 55 and 54 fork the knight on 58 and the silver on 52, all on file 5: of
    // the guards of 55 the bishop's promoting move stays, its plain moves and the rook's move
    // off the file go.
    const char* family = "k8/4S4/9/1B7/9/9/9/4N3R/K8 b r 1";
    const plan_entry plans[] = {fork(111, 55, 30, 58, 52), fork(111, 54, 30, 58, 52)};
    answer(family, {plans[0], plans[1]}, 1, 0, {0, 0, 0, 2});
    EXPECT_EQ(moves_from({84, 18}), "84 201 30");
    answer(family, {plans[0], plans[1]}, 1, 0, {0, 0, 0, 1});
    EXPECT_EQ(moves_from({84, 18}), "84 201 30, 84 66 30, 84 73 30, 18 15 30");
    // A partner must fork the same two pieces.
    answer(family, {plans[0], fork(111, 54, 30, 58, 0)}, 1, 0, {0, 0, 0, 2});
    EXPECT_EQ(moves_from({84, 18}), "84 201 30, 84 66 30, 84 73 30, 18 15 30");
}

// Pawn drops against a dropped piece's lines.
TEST(ForkAnswer, DropPlanPawnBlocks) {
    // A bishop dropped on 55 for its promotion (score 7): for each free square of gote's camp
    // on its diagonals (77, 88, 99; 28, 19 but not 37, which the rook covers) a pawn drop on
    // every square between; the drops nearer the bishop merge more often. 55 and 56 are the
    // safe drop and the guard of the fork square.
    answer("K7k/9/2G3R2/9/9/9/9/9/9 b Pb 1", {fork(112, 55, 7, 33, 73)}, 1, 0);
    EXPECT_EQ(moves_from({111}),
              "111 55 7, 111 56 7, 111 66 21, 111 77 14, 111 88 7, 111 46 14, 111 37 14, 111 28 7");

    // A rook dropped on 55 backed by the lance on 51: the pawn drop on 54 (covered by the
    // gold) on the lance's line, again as a block of the slider line (merged to 60); the
    // knight takes the lance, its one supporter; 66 guards the forked gold. The guard drop on
    // 56 is missing: the lance's line covers 56 too.
    EXPECT_EQ(answer("k3l4/9/3N5/9/3G5/9/9/9/8K b Pr 1", {fork(112, 55, 30, 65, 0)}, 1, 0),
              "111 55 30, 65 64 30, 65 74 30, 65 66 30, 111 54 60, 63 179 31, 111 66 30");
}

TEST(ForkAnswer, ForkedPieceRules) {
    // A pawn in the own camp is left to a dropped bishop; a rook's fork still moves it.
    answer("k8/9/9/9/9/9/6P2/9/K8 b b 1", {fork(111, 55, 20, 37, 0)}, 1, 1);
    EXPECT_EQ(moves_from({37}), "");
    answer("k8/9/9/9/9/5P3/9/9/K8 b b 1", {fork(111, 55, 20, 46, 0)}, 1, 1);
    EXPECT_EQ(moves_from({46}), "46 45 20");
    answer("k8/9/9/9/9/9/6P2/9/K8 b r 1", {fork(111, 57, 20, 37, 0)}, 1, 1);
    EXPECT_EQ(moves_from({37}), "37 36 20");

    // In the last stage a second forked piece far from both kings is left, unless it is a
    // big piece. The silver dropped on 24 reaches 25 and 35.
    const struct {
        const char* sfen;
        int stage;
        const char* expected;
    } cases[] = {
        {"k8/9/9/9/8G/9/9/9/K8 b s 1", 3, ""},
        {"k8/9/9/9/8G/9/9/9/K8 b s 1", 2, "15 14 20, 15 16 20"},
        {"k8/9/9/9/8R/9/9/9/K8 b s 1", 3, "15 45 20, 15 55 20, 15 65 20, 15 75 20"},
    };
    for (const auto& c : cases) {
        answer(c.sfen, {fork(111, 24, 20, 0, 15)}, 1, 1, {c.stage});
        EXPECT_EQ(moves_from({15}), c.expected) << c.sfen << " " << c.stage;
    }
}

// The line blocks and the guard of X against a big forker are for the strongest plan only.
TEST(ForkAnswer, LineBlocksOnlyForTheFirstPlan) {
    const char* sfen = "4k4/9/9/9/4G4/6S2/9/9/4K4 b Pr 1";
    const plan_entry plan = fork(112, 15, 30, 55, 0);
    EXPECT_EQ(answer(sfen, {plan, plan}, 1, 0),
              "111 15 30, 111 16 30, 55 54 30, 55 44 30, 55 64 30, 55 56 30, 111 45 30, "
              "36 45 30, 111 56 30");
    EXPECT_EQ(answer(sfen, {plan, plan}, 2, 0),
              "111 15 30, 111 16 30, 55 54 30, 55 44 30, 55 64 30, 55 56 30");
    EXPECT_EQ(answer(sfen, {plan, plan}, 1, 2), "55 54 30, 55 44 30, 55 64 30, 55 56 30");
}

// Plans gone stale, or no plan at all, add nothing and read nothing outside the board.
TEST(ForkAnswer, StalePlansAddNothing) {
    const char* sfen = "4k4/9/9/9/5S3/5R3/9/9/4K4 b Pg 1";
    const struct {
        const char* what;
        plan_entry plan;
        int index;
    } cases[] = {
        {"mover gone", fork(44, 55, 30, 46, 45, 11), 1},
        {"mover is the side's", fork(46, 56, 30, 46, 45, 11), 1},
        {"side's hand slot", fork(111, 55, 30, 46, 45), 1},
        {"empty hand slot", fork(113, 55, 30, 46, 45), 1},
        {"wall index", fork(105, 55, 30, 46, 45), 1},
        {"past the board", fork(200, 55, 30, 46, 45), 1},
        {"drop onto a piece", fork(112, 45, 30, 46, 0), 1},
        {"fork square off the board", fork(112, 100 + promote_flag, 30, 46, 45), 1},
        {"no fork square", fork(112, 0, 30, 46, 45), 1},
        {"index 0", fork(112, 55, 30, 46, 45), 0},
        {"index past the count", fork(112, 55, 30, 46, 45), 2},
        {"index past the list", fork(112, 55, 30, 46, 45), 13},
    };
    for (const auto& c : cases) EXPECT_EQ(answer(sfen, {c.plan}, c.index, 0), "") << c.what;

    // An enemy piece on a forked square is not moved; X and V past the board are skipped.
    EXPECT_EQ(answer("4k4/9/9/9/5s3/5R3/9/9/4K4 b Pg 1", {fork(112, 55, 30, 99, 45)}, 1, 2), "");
    EXPECT_EQ(answer(sfen, {fork(112, 55, 30, 0, 255)}, 1, 2), "");
}

// Gote's answers on the mirrored position are sente's mirrored (hand slots keep their number:
// the mirrored text lists the hands in the same order), and no answer changes the position.
TEST(ForkAnswer, MirroredAndLeavesThePosition) {
    const struct {
        const char* sfen;
        plan_entry plans[2];
        int count;
        fork_node node;
    } cases[] = {
        {"4k4/9/9/9/5S3/5R3/9/9/4K4 b Pg 1", {fork(112, 55, 30, 46, 45)}, 1, {}},
        {"K7k/9/2G3R2/9/9/9/9/9/9 b Pb 1", {fork(112, 55, 7, 33, 73)}, 1, {}},
        {"k3l4/9/3N5/9/3G5/9/9/9/8K b Pr 1", {fork(112, 55, 30, 65, 0)}, 1, {}},
        {"k8/4S4/9/1B7/9/9/9/4N3R/K8 b r 1",
         {fork(111, 55, 30, 58, 52), fork(111, 54, 30, 58, 52)},
         2,
         {0, 0, 0, 2}},
        {"4k4/9/9/9/4G4/6S2/9/9/4K4 b Pr 1", {fork(112, 15, 30, 55, 0)}, 1, {2, 1, 2}},
    };
    const auto mirror = [](int s) { return is_board_square(s) ? 110 - s : s; };
    for (const auto& c : cases) {
        std::vector<std::string> lists[2];
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            const std::string sfen = mirrored ? test::mirror_sfen(c.sfen) : c.sfen;
            set_fork_node(sfen.c_str(), {}, c.node);
            for (int i = 0; i < c.count; ++i) {
                plan_entry e = c.plans[i];
                if (mirrored) {
                    e.from = static_cast<std::uint8_t>(mirror(e.from));
                    e.to = static_cast<std::uint8_t>(mirror(target_of(e.to)) | (e.to & 0x80));
                    e.extra_square = static_cast<std::uint8_t>(mirror(e.extra_square));
                    e.extra_value = static_cast<std::uint8_t>(mirror(e.extra_value));
                }
                plan_list.entry[plan_list.count++] = e;
            }
            const test::state_snapshot before = test::state_snapshot::take();
            fork_answer(1, 0);
            EXPECT_TRUE(before == test::state_snapshot::take()) << c.sfen << " " << mirrored;
            const movlist_t& list = cur_movlist();
            for (int i = 0; i < list.count; ++i) {
                const movlist_entry& e = list.entry[i];
                const int from = mirrored ? mirror(e.from) : e.from;
                const int to =
                    (mirrored ? mirror(target_of(e.to)) : target_of(e.to)) | (e.to & promote_flag);
                lists[mirrored].push_back(std::to_string(from) + " " + std::to_string(to) + " " +
                                          std::to_string(e.priority));
            }
            std::sort(lists[mirrored].begin(), lists[mirrored].end());
        }
        EXPECT_FALSE(lists[0].empty()) << c.sfen;
        EXPECT_EQ(lists[1], lists[0]) << c.sfen;
    }
}

// Fork plans made up from the position (made up rather than detected, so that the answers
// meet far more forks than the fork rules propose on the corpus): an enemy board move or drop
// onto a square it reaches or an empty square, forking two of the side's squares picked at
// random (pieces or not). Over the corpus and short random lines, every answer in each mode
// leaves the position as it was and adds only legal moves.
TEST(ForkAnswer, SoakOnMadeUpPlans) {
    test::play_rng rng(1215u);
    int answered = 0;
    const int total = test::soak_generator(
        [&](int side) {
            search_level = 4;
            search_depth = rng.below(4);
            capture_list[0].count = capture_list[1].count = 0;
            const int enemy = opponent_of(side);
            plan_list = {};
            int rook_drops = 0;
            for (int from = 11; from < hand_end[cur_ply] && plan_list.count < 12; ++from) {
                const int code = cur_board[from];
                if (!is_piece(code) || owner_of(code) != enemy || rng.below(3) != 0) continue;
                int to = 11 + rng.below(89);
                if (is_board_square(from)) {
                    sq_list targets;
                    if (move_targets(from, enemy, targets) == 0) continue;
                    to = targets.square[rng.below(targets.count)];
                    if (can_promote_kind(kind_of(code)) && rng.below(2)) to |= promote_flag;
                } else if (kind_of(code) == kind_rook) {
                    ++rook_drops;
                }
                const int x = cur_piece_list[1 + rng.below(40)];
                const int v = rng.below(4) ? cur_piece_list[1 + rng.below(40)] : 0;
                const int score = rng.below(5) ? 1 + rng.below(60) : promo_gain[kind_bishop];
                plan_list.entry[plan_list.count++] =
                    fork(from, to, score, x, v, is_board_square(from) ? 11 : 3);
            }
            set_answer_context(side, rook_drops);
            for (int i = 1; i <= plan_list.count; ++i) {
                fork_answer(i, rng.below(3));
                ++answered;
            }
        },
        20261215u, 3, 2);
    EXPECT_GT(answered, 0);
    EXPECT_GT(total, 0);
}

}  // namespace
}  // namespace quendo
