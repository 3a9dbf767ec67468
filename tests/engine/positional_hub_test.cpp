// The positional hub: its small generators by fixture, the root fill against the rules' own
// legal moves (and the list cap), and over the corpus the mirror, no-mutation, validity and
// coverage properties of the whole family.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/positional.h"
#include "movegen/positional_castle.h"
#include "movegen/positional_defenders.h"
#include "plans/castle_plans.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;
using test::set_target_node;
using test::sorted_candidates;

using generator_fn = void (*)(int side);

// The hub-only generators take the side from the context; these run them for a side.
void pawn_drop_block(int side) {
    set_movegen_context(side);
    gen_pawn_drop_block();
}
void promoted_piece_steps(int side) {
    set_movegen_context(side);
    gen_promoted_piece_steps();
}
void pawn_drop_centre(int side) {
    set_movegen_context(side);
    gen_pawn_drop_centre();
}
void lance_lift(int side) {
    set_movegen_context(side);
    gen_lance_lift();
}
void pawn_support(int side) {
    set_movegen_context(side);
    gen_pawn_support();
}
void edge_pawn_push(int side) {
    gen_edge_pawn_push(side);
}

// "P" in an expected list stands for the hand slot of the side's pawn.
std::string with_pawn_slot(std::string text, int side) {
    const std::string slot = std::to_string(hand_slot(side_index(side), kind_pawn));
    for (std::size_t at = text.find('P'); at != std::string::npos; at = text.find('P'))
        text.replace(at, 1, slot);
    return text;
}

struct small_case {
    const char* name;
    generator_fn gen;
    const char* position;
    node_setup node;
    int gain;  // best_gain at the node
    const char* expected;
};

// Each case is also a coverage fixture: the corpus alone seldom shows a lance lift or a
// tokin near the enemy king.
const small_case small_cases[] = {
    {"edge push on the king's wing",
     edge_pawn_push,
     "4k4/9/p8/9/9/P8/9/1K7/9 b - 1",
     {},
     0,
     "96 95 5"},
    {"edge push: gote pushes on file 1 under its king on file 2",
     edge_pawn_push,
     "9/7k1/9/8p/9/9/8P/9/4K4 w - 1",
     {},
     0,
     "14 15 5"},
    {"edge push: a king in the centre files has no edge",
     edge_pawn_push,
     "4k4/9/p8/9/9/P8/9/4K4/9 b - 1",
     {},
     0,
     ""},
    {"edge push: nothing while a capture gains 18",
     edge_pawn_push,
     "4k4/9/p8/9/9/P8/9/1K7/9 b - 1",
     {},
     18,
     ""},
    {"edge push: no enemy pawn on rank 3",
     edge_pawn_push,
     "4k4/9/9/9/9/P8/9/1K7/9 b - 1",
     {},
     0,
     ""},

    {"pawn drop in front of a pawn only it holds",
     pawn_drop_block,
     "k8/9/9/4p4/9/4G4/9/9/8K b P 1",
     {},
     0,
     "P 55 2"},
    {"drop block: own pawn in the file",
     pawn_drop_block,
     "k8/9/9/4p4/9/4G4/9/4P4/8K b P 1",
     {},
     0,
     ""},
    {"drop block: a gold holds the square too",
     pawn_drop_block,
     "k8/9/9/4pg3/9/4G4/9/9/8K b P 1",
     {},
     0,
     ""},
    {"drop block: the side does not hold the square",
     pawn_drop_block,
     "k8/9/9/4p4/9/9/9/9/8K b P 1",
     {},
     0,
     ""},

    {"tokin steps back and toward the king's file",
     promoted_piece_steps,
     "4k4/9/6+P2/9/9/9/9/9/4K4 b - 1",
     {},
     0,
     "33 34 3, 33 43 5"},
    {"tokin on the king's file only steps back",
     promoted_piece_steps,
     "4k4/9/4+P4/9/9/9/9/9/4K4 b - 1",
     {},
     0,
     "53 54 3"},
    {"promoted silver more than 4 ranks beyond the king stays",
     promoted_piece_steps,
     "9/6+S2/9/9/9/9/4k4/9/4K4 b - 1",
     {},
     0,
     ""},
    {"gote's promoted knight near sente's king",
     promoted_piece_steps,
     "4k4/9/9/9/9/9/2+n6/9/4K4 w - 1",
     {},
     0,
     "77 67 5, 77 76 3"},

    {"centre drops: rank 5 held 3, rank 6 1",
     pawn_drop_centre,
     "4k4/9/9/9/9/3G5/1PPP1PPP1/9/4K4 b P 1",
     {},
     0,
     "P 55 3, P 56 1"},
    {"centre drops: a rook first among the holders",
     pawn_drop_centre,
     "4k4/4R4/9/9/9/9/1PPP1PPP1/9/4K4 b P 1",
     {},
     0,
     ""},
    {"centre drops: none in the last stage",
     pawn_drop_centre,
     "4k4/9/9/9/9/3G5/1PPP1PPP1/9/4K4 b P 1",
     {3},
     0,
     ""},

    {"lance lift one step beside the rook",
     lance_lift,
     "4k4/9/9/9/9/9/9/9/4K1R1L b - 1",
     {},
     0,
     "19 18 1"},
    {"lance lift two steps with the rook behind the first",
     lance_lift,
     "4k4/9/9/9/9/9/9/2R6/L3K4 b - 1",
     {},
     0,
     "99 97 1"},
    {"lance on file 1 waits for the enemy king on files 1-5",
     lance_lift,
     "2k6/9/9/9/9/9/9/9/4K1R1L b - 1",
     {},
     0,
     ""},
    {"lance lift: none while the enemy holds a bishop",
     lance_lift,
     "4k4/9/9/9/9/9/9/9/4K1R1L b b 1",
     {},
     0,
     ""},
    {"lance lift onto 97 without a bishop on 86",
     lance_lift,
     "4k4/9/9/9/9/1P7/9/L1R6/4K4 b - 1",
     {},
     0,
     "98 97 1"},
    {"lance lift onto 97 refused under the bishop's eye on 86",
     lance_lift,
     "4k4/9/4b4/9/9/1P7/9/L1R6/4K4 b - 1",
     {},
     0,
     ""},
    {"lance lift: pawns facing on ranks 7 and 3",
     lance_lift,
     "4k4/9/8p/9/9/9/8P/9/4K1R1L b - 1",
     {},
     0,
     ""},

    {"gold comes to guard the unguarded fifth-rank pawn",
     pawn_support,
     "4k4/9/9/9/4P4/9/3G5/9/4K4 b - 1",
     {},
     0,
     "67 56 3, 67 66 3"},
    {"pawn support: a guarded pawn needs none",
     pawn_support,
     "4k4/9/9/9/4P4/4G4/3G5/9/4K4 b - 1",
     {},
     0,
     ""},
};

TEST(PositionalSmall, Fixtures) {
    for (const small_case& c : small_cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_target_node(c.position, c.node));
        best_gain = c.gain;
        const test::state_snapshot before = test::state_snapshot::take();
        c.gen(teban);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(sorted_candidates(), with_pawn_slot(c.expected, teban));
    }
}

// The rules' own legal moves of the side to move on cur_ply, as sorted (from, to, priority)
// with the priority the fill gives them.
std::vector<test::candidate> legal_move_set(int side) {
    std::vector<test::candidate> out;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code == move_legal) out.emplace_back(from, to, promotes(to) ? 1 : 0);
        return false;
    });
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<test::candidate> list_set() {
    std::vector<test::candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        out.emplace_back(list.entry[i].from, list.entry[i].to, list.entry[i].priority);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RootFill, ListsExactlyTheLegalMovesOverTheCorpus) {
    int compared = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(set_target_node(sfen));
        const std::vector<test::candidate> legal = legal_move_set(teban);
        const test::state_snapshot before = test::state_snapshot::take();
        root_full_width(teban);
        EXPECT_TRUE(before == test::state_snapshot::take());
        if (legal.size() <= movlist_capacity) {
            EXPECT_EQ(list_set(), legal);
            ++compared;
        } else {
            EXPECT_TRUE(cur_movlist().full());
        }
        // Each listed move, as the rules' move test answers it alone.
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i)
            EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, teban), move_legal);
        if (HasFailure()) break;
    }
    EXPECT_GT(compared, 1000);
}

TEST(RootFill, TheCapKeepsCapturesAndPromotionsFirst) {
    // Sente holds every kind but the king in hand: far more drops than the list holds. The
    // rook on 28 can take the lance on 21 with or without promotion, the pawn on 34 and the
    // rook can promote. With the cap the list keeps 128 legal moves in the order captures,
    // other promotions, other board moves, drops.
    ASSERT_TRUE(set_target_node("4k2l1/9/9/6P2/9/9/9/7R1/4K4 b GSNLPb 1"));
    const std::vector<test::candidate> legal = legal_move_set(teban);
    ASSERT_GT(legal.size(), static_cast<std::size_t>(movlist_capacity));
    EXPECT_EQ(root_full_width(teban), movlist_capacity);
    const std::vector<test::candidate> kept = list_set();
    for (const test::candidate& m : kept)
        EXPECT_TRUE(std::binary_search(legal.begin(), legal.end(), m));
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(list.count, movlist_capacity);
    int group_size[4] = {};
    int last = 0;
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int group = !is_board_square(e.from)           ? 3
                          : is_piece(cur_board[e.to & 0x7F]) ? 0
                          : promotes(e.to)                   ? 1
                                                             : 2;
        EXPECT_GE(group, last) << i;
        last = group;
        ++group_size[group];
    }
    EXPECT_EQ(test::candidates_text().substr(0, 17), "28 149 1, 28 21 0");
    EXPECT_EQ(group_size[0], 2);
    EXPECT_EQ(group_size[1], 3);  // 34-33, 28-23 and 28-22 promoting
    EXPECT_GT(group_size[3], 0);
}

TEST(RootFill, DropsOnlyWherePlaceable) {
    // A pawn and a knight in hand, own pawns on files 3-9: no pawn drop there, no knight
    // drop on ranks 1 and 2, no pawn on rank 1, no pawn-drop mate in front of the king on 11
    // (the gold on 23 guards 12, the lance stops the king on 21).
    ASSERT_TRUE(set_target_node("7lk/9/pppppppG1/9/9/9/PPPPPPP2/9/4K4 b NP 1"));
    root_full_width(teban);
    const auto listed = list_set();
    const auto legal = legal_move_set(teban);
    EXPECT_EQ(listed.size(), legal.size());
    for (std::size_t i = 0; i < std::min(listed.size(), legal.size()); ++i)
        EXPECT_EQ(listed[i], legal[i]) << i;
    const int pawn = hand_slot(1, kind_pawn);
    const int knight = hand_slot(1, kind_knight);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (e.from == pawn) {
            EXPECT_NE(file_of(e.to), 5);
            EXPECT_NE(rank_of(e.to), 1);
            EXPECT_NE(e.to, 12);
        }
        if (e.from == knight) {
            EXPECT_GT(rank_of(e.to), 2);
        }
    }
}

TEST(Hub, FillsOnlyAnEmptyRootList) {
    // No sente king and a gold in hand: no generator proposes anything, so the root list
    // gets every gold drop; at ply 1 the list stays empty.
    const char* bare = "4k4/9/9/9/9/9/9/9/9 b G 1";
    ASSERT_TRUE(set_target_node(bare));
    reset_castle_plans();
    EXPECT_EQ(gen_positional(sente), 80);
    ASSERT_TRUE(set_target_node(bare, {0, 1}));
    EXPECT_EQ(gen_positional(sente), 0);
    // With a king on the board the king steps (priority 0 without a plan) and the defenders'
    // gold drops beside it fill the list: no other drop is added.
    ASSERT_TRUE(set_target_node("4k4/9/9/9/9/9/9/9/4K4 b G 1"));
    gen_positional(sente);
    EXPECT_EQ(sorted_candidates(),
              "111 49 1, 111 58 1, 111 69 1, 59 48 0, 59 49 0, 59 58 0, 59 68 0, 59 69 0");
}

// The fourteen generators in the hub's order, each runnable alone after the context is set.
struct family_member {
    const char* name;
    generator_fn gen;
};
const family_member family[] = {
    {"pawn-drop-block", pawn_drop_block},
    {"promoted-steps", promoted_piece_steps},
    {"pawn-push", gen_pawn_push},
    {"king-castle-step", gen_king_castle_step},
    {"opening-strategy", gen_opening_strategy_moves},
    {"silver", gen_silver_moves},
    {"gold", gen_gold_moves},
    {"bishop", gen_bishop_moves},
    {"knight", gen_knight_moves},
    {"rook", gen_rook_moves},
    {"defenders", gen_piece_defenders},
    {"pawn-drop-centre", pawn_drop_centre},
    {"lance-lift", lance_lift},
    {"pawn-support", pawn_support},
};

// Sets the node of the position at the root with the game's stage and the plan for both
// sides (-1: none).
void set_root(const std::string& sfen, int plan) {
    ASSERT_TRUE(set_target_node(sfen));
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    best_gain = 0;
    reset_castle_plans();
    if (plan >= 0)
        for (int side : {sente, gote}) install_castle_plan(side, plan);
    castle_plan_index[0] = castle_plan_index[1] = plan;
}

TEST(PositionalFamily, EveryGeneratorFires) {
    std::vector<std::string> positions;
    for (const small_case& c : small_cases) positions.emplace_back(c.position);
    for (const std::string& sfen : test::read_corpus()) positions.push_back(sfen);
    int fired[std::size(family)] = {};
    for (const std::string& sfen : positions) {
        for (int plan : {-1, 0}) {
            for (std::size_t g = 0; g < std::size(family); ++g) {
                set_root(sfen, plan);
                set_movegen_context(teban);
                family[g].gen(teban);
                fired[g] += cur_movlist().count;
            }
        }
    }
    for (std::size_t g = 0; g < std::size(family); ++g) {
        SCOPED_TRACE(family[g].name);
        EXPECT_GT(fired[g], 0);
    }
}

// The sorted candidates of one generator for the side to move, squares mirrored back when
// asked; every candidate must be legal unless the side is in check (then only the adder
// rules hold). Drops come from hand slots that a position and its mirror image number in
// their own way, so a drop is named 200 + the kind dropped.
std::vector<test::candidate> run_member(generator_fn gen, bool mirrored, int& total) {
    const int side = teban;
    set_movegen_context(side);
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen(side);
    EXPECT_TRUE(before == test::state_snapshot::take());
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
        const int from = is_board_square(e.from) ? sq(e.from) : 200 + kind_of(cur_board[e.from]);
        out.emplace_back(from, sq(e.to & 0x7F), e.priority);
    }
    total += list.count;
    std::sort(out.begin(), out.end());
    cur_movlist().count = 0;
    return out;
}

TEST(PositionalSmallCorpus, MirroredUnchangedAndLegal) {
    const generator_fn small[] = {pawn_drop_block, promoted_piece_steps, pawn_drop_centre,
                                  lance_lift,      pawn_support,         edge_pawn_push};
    int total = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (generator_fn gen : small) {
            set_root(sfen, -1);
            const auto a = run_member(gen, false, total);
            set_root(test::mirror_sfen(sfen), -1);
            const auto b = run_member(gen, true, total);
            EXPECT_EQ(a, b);
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(total, 100);
}

TEST(PositionalHubCorpus, UnchangedAndLegalAtTheRoot) {
    int total = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int plan : {-1, 0}) {
            set_root(sfen, plan);
            const test::state_snapshot before = test::state_snapshot::take();
            gen_positional(teban);
            EXPECT_TRUE(before == test::state_snapshot::take());
            // Every root candidate is a legal move, whoever proposed it. A side in check is
            // answered by the evasions, never by this hub: there only the adder rules hold.
            if (is_in_check(teban)) continue;
            const movlist_t& list = cur_movlist();
            for (int i = 0; i < list.count; ++i)
                EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, teban), move_legal)
                    << int(list.entry[i].from) << " " << int(list.entry[i].to);
            total += list.count;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(total, 1000);
}

// Every candidate of the list obeys the adder rules for the side: a board move of its own
// piece or a drop from a hand slot holding its piece, onto a board square; when the side is
// not in check, a legal move.
void expect_valid_list(int side) {
    const bool legal_only = !is_in_check(side);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << int(e.from);
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << int(e.from);
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << int(e.to);
        if (legal_only) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << int(e.from) << " " << int(e.to);
        }
    }
}

TEST(PositionalSoak, RandomLinesAboveTheCorpus) {
    // From every third corpus position, a random legal line of one to three plies on the stack;
    // at its end every generator of the family runs for the side to move there at a shallow
    // depth. Nothing may change and every candidate must be valid.
    const generator_fn members[] = {pawn_drop_block,
                                    promoted_piece_steps,
                                    gen_pawn_push,
                                    gen_king_castle_step,
                                    gen_opening_strategy_moves,
                                    gen_gold_moves,
                                    gen_bishop_moves,
                                    gen_knight_moves,
                                    gen_piece_defenders,
                                    pawn_drop_centre,
                                    lance_lift,
                                    pawn_support,
                                    edge_pawn_push,
                                    [](int side) { gen_positional(side); }};
    test::play_rng rng(20261215);
    const std::vector<std::string> corpus = test::read_corpus();
    int runs = 0;
    for (std::size_t n = 0; n < corpus.size(); n += 3) {
        SCOPED_TRACE(corpus[n]);
        set_root(corpus[n], n % 2 ? 0 : -1);
        const int plies = 1 + rng.below(3);
        int side = teban;
        for (int step = 0; step < plies; ++step) {
            std::vector<std::pair<int, int>> moves;
            for_each_candidate(side, [&](int from, int to, int code) {
                if (code == move_legal) moves.emplace_back(from, to);
                return false;
            });
            if (moves.empty()) break;
            const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
            refresh_cur_pointers();
            ASSERT_EQ(push_move(from, to, cur_board[from], cur_board[target_of(to)]), 0);
            side = opponent_of(side);
        }
        search_depth = cur_ply;
        build_attack_maps();
        for (generator_fn gen : members) {
            cur_movlist().count = 0;
            set_movegen_context(side);
            const test::state_snapshot before = test::state_snapshot::take();
            gen(side);
            EXPECT_TRUE(before == test::state_snapshot::take());
            expect_valid_list(side);
            ++runs;
        }
        cur_movlist().count = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        count_hands();
        if (HasFailure()) break;
    }
    EXPECT_GT(runs, 1000);
}

}  // namespace
}  // namespace quendo
