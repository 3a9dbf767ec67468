// The root's full-width pass: which quiet moves and drops the filters let through, which of
// them enter the list (a mate-in-one threat at the top priority, a plan only when it reaches
// half the node's gain scale), the plies where it runs, and that the tries leave the node as
// they found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "position/move_rules.h"
#include "position/setup.h"
#include "search/node_state.h"
#include "search/root_full_width.h"
#include "support/paths.h"
#include "support/scoped_globals.h"
#include "target_fixture.h"
#include "tsume/mate_result.h"

namespace quendo {
namespace {

// Every test drives engine globals directly, so the fixture has two duties: set_up gives each
// position the same empty caches and zero gain scale, and TearDown clears what a test left in
// them. A test may call set_up several times; anything it wrote to best_gain or plan_cache is gone
// after the next call.
class RootFullWidth : public test::BackendFixture {
  protected:
    void TearDown() override {
        mate_result_store_on = 0;
        plan_cache[0].count = 0;
        plan_cache[1].count = 0;
        capture_list[0].count = 0;
        best_gain = 0;
        // cur_ply goes back to 0 before the refresh, because the current-node pointers are to
        // follow the new ply. The base TearDown comes last, after the globals are reset.
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    // The node of the text at the ply with empty caches and no gain scale; the side to move of
    // the text moves at every ply.
    void set_up(const std::string& sfen, int ply = 0, int level = 4) {
        // A failed ASSERT in a helper returns from the helper only. The test would carry on with
        // the previous side and caches, so the first failure reported is the one to read.
        ASSERT_TRUE(test::set_target_node(sfen, {.ply = ply}));
        side = teban;
        search_level = level;
        fixed_opening_style = -1;
        best_gain = 0;
        plan_cache[0].count = 0;
        plan_cache[1].count = 0;
        capture_list[0].count = 0;
    }
    // Shows the candidate moves alone, before any scoring: collect_root_tries fills a local list,
    // so a move found here has passed the filters but has not necessarily entered the node's move
    // list.
    std::vector<std::pair<int, int>> tries() {
        root_try_list list;
        collect_root_tries(side, list);
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < list.count; ++i) out.emplace_back(list.entry[i].from, list.entry[i].to);
        return out;
    }
    // Looks in the current node's move list, where the pass puts its moves. The target must match
    // exactly, promote_flag included. An absent move gives -1, which a stored priority cannot be,
    // so callers can test for >= 0.
    int priority_of(int from, int to) {
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i)
            if (list.entry[i].from == from && list.entry[i].to == to) return list.entry[i].priority;
        return -1;
    }
    int side = sente;
    // set_up overwrites both of these globals and TearDown resets neither, so this member has to
    // hold them for the whole life of the fixture.
    test::ScopedGlobals<int, int> keep_{search_level, fixed_opening_style};
};

// Compares the raw target, so 23 and 23 | promote_flag are different moves here.
bool has(const std::vector<std::pair<int, int>>& moves, int from, int to) {
    for (const auto& m : moves)
        if (m.first == from && m.second == to) return true;
    return false;
}

// Gote's bare king in the corner; after the pawn steps to 13 (promoting), a gold drop on 12
// mates, so the push threatens mate in one.
const std::string mate_threat = test::sfen_of({{11, "k"}, {14, "P"}, {59, "K"}, {91, "l"}}, "G");

TEST_F(RootFullWidth, MateThreatEntersAtTheTop) {
    set_up(mate_threat);
    // The score and the stored priority differ on purpose: the threat scores 256, more than an
    // eight-bit priority can hold, and stands in the list as 254.
    EXPECT_EQ(score_root_move(side, 14, 13 | promote_flag), 256);
    root_full_width_moves(side);
    EXPECT_EQ(priority_of(14, 13 | promote_flag), 254);
    EXPECT_EQ(mate_result_store_on, 0);
}

TEST_F(RootFullWidth, RunsAtTheRootAndAtPlyOneFromLevelFour) {
    // Ply 0 runs even at level 0. Ply 1 is checked on both sides of its bound, levels 3 and 4.
    // Plies 2 and 3 stay out even at level 7, so depth alone excludes them.
    const struct {
        int ply;
        int level;
        bool runs;
    } cases[] = {{0, 0, true}, {1, 3, false}, {1, 4, true}, {2, 7, false}, {3, 7, false}};
    for (const auto& c : cases) {
        set_up(mate_threat, c.ply, c.level);
        root_full_width_moves(side);
        EXPECT_EQ(priority_of(14, 13 | promote_flag), c.runs ? 254 : -1)
            << "ply " << c.ply << " level " << c.level;
        if (!c.runs) {
            EXPECT_EQ(cur_movlist().count, 0) << "ply " << c.ply;
        }
    }
}

TEST_F(RootFullWidth, HalfTheGainScaleGatesEveryMove) {
    set_up(mate_threat);
    // Here 2 * 254 + 10 = 518, and half of that is 259, above the 256 that the threat scores as
    // well as above its list priority of 254.
    best_gain = 2 * 254 + 10;  // half of it is above even the mate threat's score
    root_full_width_moves(side);
    EXPECT_EQ(cur_movlist().count, 0);

    // A plan move: its score enters at best_gain = 2 x score, not one above.
    set_up(test::sfen_of({{51, "k"}, {41, "g"}, {61, "g"}, {59, "K"}, {77, "B"}, {27, "P"}}, "SP"));
    root_full_width_moves(side);
    // A copy, not a reference: the loop below sets up the node again and reruns the pass, which
    // works on the same list.
    const movlist_t scored = cur_movlist();
    ASSERT_GT(scored.count, 0);
    // The entry serves as a sample of a plan move. Its priority has to be below 254, or the sample
    // would be a mate threat and not a plan.
    const movlist_entry e = scored.entry[scored.count - 1];
    ASSERT_LT(e.priority, 254);
    // An even step keeps half the scale a whole number. For a priority of 40, a best_gain of 80
    // halves to 40 and lets the move in, while 82 halves to 41 and keeps it out.
    for (int extra : {0, 2}) {
        set_up(test::sfen_of({{51, "k"}, {41, "g"}, {61, "g"}, {59, "K"}, {77, "B"}, {27, "P"}},
                             "SP"));
        // Must follow set_up, which puts best_gain back to 0.
        best_gain = 2 * e.priority + extra;
        root_full_width_moves(side);
        EXPECT_EQ(priority_of(e.from, e.to) >= 0, extra == 0) << "best_gain " << best_gain;
    }
}

// The plans the side has after the move, as score_root_move finds them.
plan_list_t plans_after(int side, int from, int to) {
    // Both codes are read before the move is made, since the squares change with it and pop_move
    // needs the same two values to undo it. target_of strips promote_flag, which is no part of a
    // board index.
    const int piece = cur_board[from];
    const int captured = cur_board[target_of(to)];
    push_move(from, to, piece, captured);
    // Plan detection needs attack maps and hand counts of the position after the move, so both are
    // rebuilt first. They are rebuilt again after pop_move, or the caller would go on with the
    // maps of a position that is no longer on the board.
    build_attack_maps();
    count_hands();
    plan_detect_mid(side, 0);
    // Copied out of the global, so that the result does not depend on what later detections write
    // there.
    const plan_list_t plans = plan_list;
    pop_move(from, to, piece, captured);
    build_attack_maps();
    count_hands();
    return plans;
}

TEST_F(RootFullWidth, PlansTheSideAlreadyHadDoNotCount) {
    const std::string sfen =
        test::sfen_of({{51, "k"}, {41, "g"}, {61, "g"}, {59, "K"}, {77, "B"}, {27, "P"}}, "SP");
    set_up(sfen);
    // A drop is named by its hand slot, which depends on the side and the position, hence the
    // lookup only after set_up.
    const int pawn_slot = find_hand_slot(side, kind_pawn);
    const struct {
        const char* what;
        int from;
        int to;
    } moves[] = {{"pawn push", 27, 26}, {"pawn drop", pawn_slot, 43}};
    for (const auto& m : moves) {
        set_up(sfen);
        const int fresh = score_root_move(side, m.from, m.to);
        // The move must score something with an empty cache, or the 0 expected below would prove
        // nothing. A score under 256 also rules out the mate threat, leaving plans as its source.
        ASSERT_GT(fresh, 0) << m.what;
        ASSERT_LT(fresh, 256) << m.what;
        const plan_list_t after = plans_after(side, m.from, m.to);
        plan_cache[0] = after;
        EXPECT_EQ(score_root_move(side, m.from, m.to), 0) << m.what << ": the same plans cached";
    }
    // A plan of the moved piece counts as known when the cache had it for the piece's old
    // square, and as new when the cache had it for another piece.
    // The first corpus position where a tried move leaves a plan of the moved piece.
    bool found = false;
    for (const std::string& position : test::read_corpus()) {
        set_up(position);
        if (side_gives_check(opponent_of(side))) continue;
        root_try_list list;
        collect_root_tries(side, list);
        for (int i = 0; i < list.count && !found; ++i) {
            const int from = list.entry[i].from;
            const int to = list.entry[i].to;
            // A drop comes from a hand slot and has no old square under which the cache could know
            // its plans.
            if (!is_board_square(from)) continue;
            plan_list_t moved = plans_after(side, from, to);
            bool own_plan = false;
            for (int k = 0; k < moved.count; ++k) {
                // After the move the piece stands on the target square, so its own plans start
                // there. Setting their origin back to the old square imitates a cache filled
                // before the move: for 27-26, a plan from 26 is cached as one from 27.
                if (moved.entry[k].from != target_of(to)) continue;
                moved.entry[k].from = static_cast<std::uint8_t>(from);
                own_plan = true;
            }
            if (!own_plan || score_root_move(side, from, to) >= 256) continue;
            found = true;
            plan_cache[0] = moved;
            EXPECT_EQ(score_root_move(side, from, to), 0) << position << " " << from << "-" << to;
            // Origin 0 is no board square, so the cached plan no longer belongs to the moved
            // piece. Everything else in the cache stays equal, which ties the change from 0 to a
            // positive score to the origin alone.
            for (int k = 0; k < moved.count; ++k)
                if (moved.entry[k].from == from) moved.entry[k].from = 0;
            plan_cache[0] = moved;
            EXPECT_GT(score_root_move(side, from, to), 0) << position << " " << from << "-" << to;
        }
        if (found) break;
    }
    // Without this check, a corpus with no suitable position would let the test pass with nothing
    // compared.
    EXPECT_TRUE(found);
}

struct filter_case {
    const char* what;
    std::string sfen;
    int from;  // a board square, or minus the kind for a drop
    // Carries promote_flag when the promoted move is the one looked for.
    int to;
    bool tried;
};

TEST_F(RootFullWidth, Filters) {
    // Several neighbouring rows differ in one feature, so a failure points at one condition. The
    // support counts include the moving piece: for 47-46 against the rook on 16, silver and gold
    // make 2 against 1 and the move is tried, while the silver alone makes 1 against 1 and it is
    // not. In the lance rows the gold on 76 attacks 86, the square behind a lance on 85.
    const filter_case cases[] = {
        {"rook into the centre in front of its pawn, empty hands",
         test::sfen_of({{59, "K"}, {51, "k"}, {68, "R"}, {57, "P"}}), 68, 58, false},
        {"the same from the rook's home square",
         test::sfen_of({{59, "K"}, {51, "k"}, {28, "R"}, {57, "P"}}), 28, 58, true},
        {"the same with something in hand",
         test::sfen_of({{59, "K"}, {51, "k"}, {68, "R"}, {57, "P"}}, "P"), 68, 58, true},
        {"the same with gote's pawn on 55",
         test::sfen_of({{59, "K"}, {51, "k"}, {68, "R"}, {57, "P"}, {55, "p"}}), 68, 58, true},
        {"rook beside the corner lance",
         test::sfen_of({{59, "K"}, {51, "k"}, {88, "R"}, {99, "L"}}), 88, 98, false},
        {"gote's rook in front of its centre pawn",
         test::sfen_of({{59, "K"}, {51, "k"}, {42, "r"}, {53, "p"}}, "", gote), 42, 52, false},
        {"gote's rook beside its corner lance",
         test::sfen_of({{59, "K"}, {51, "k"}, {22, "r"}, {11, "l"}}, "", gote), 22, 12, false},
        {"capture of a gold", test::sfen_of({{59, "K"}, {51, "k"}, {55, "R"}, {54, "g"}}), 55, 54,
         false},
        {"capture of a free pawn", test::sfen_of({{59, "K"}, {51, "k"}, {55, "R"}, {54, "p"}}), 55,
         54, true},
        {"a pinned silver leaving its line",
         test::sfen_of({{59, "K"}, {51, "k"}, {58, "S"}, {55, "r"}}), 58, 67, false},
        {"a pinned silver along its line",
         test::sfen_of({{59, "K"}, {51, "k"}, {58, "S"}, {55, "r"}, {67, "G"}}), 58, 57, true},
        {"an unpromoted lance never moves", test::sfen_of({{59, "K"}, {51, "k"}, {19, "L"}}), 19,
         18, false},
        {"a pawn from its starting rank into the enemy pawn's guard",
         test::sfen_of({{59, "K"}, {51, "k"}, {27, "P"}, {25, "p"}}), 27, 26, false},
        {"a pawn further up into the same guard",
         test::sfen_of({{59, "K"}, {51, "k"}, {26, "P"}, {24, "p"}}), 26, 25, true},
        {"a silver onto a square a pawn guards",
         test::sfen_of({{59, "K"}, {51, "k"}, {47, "S"}, {45, "p"}, {57, "G"}}), 47, 46, false},
        {"a silver onto a square only a rook guards, supported twice",
         test::sfen_of({{59, "K"}, {51, "k"}, {47, "S"}, {16, "r"}, {57, "G"}}), 47, 46, true},
        {"a silver onto a square guarded as often as supported",
         test::sfen_of({{59, "K"}, {51, "k"}, {47, "S"}, {16, "r"}}), 47, 46, false},
        {"a move into the zone is tried promoted", test::sfen_of({{59, "K"}, {51, "k"}, {24, "S"}}),
         24, 23 | promote_flag, true},
        {"bishop drop on a quiet square", test::sfen_of({{59, "K"}, {51, "k"}}, "B"), -kind_bishop,
         55, true},
        {"bishop drop where the opponent looks",
         test::sfen_of({{59, "K"}, {51, "k"}, {15, "r"}}, "B"), -kind_bishop, 55, false},
        {"knight drop on the last two ranks", test::sfen_of({{59, "K"}, {51, "k"}}, "N"),
         -kind_knight, 42, false},
        {"knight drop two ranks below the enemy king", test::sfen_of({{59, "K"}, {51, "k"}}, "N"),
         -kind_knight, 45, true},
        {"knight drop far from any enemy", test::sfen_of({{59, "K"}, {51, "k"}}, "N"), -kind_knight,
         58, false},
        {"pawn drop in a file with the side's pawn",
         test::sfen_of({{59, "K"}, {51, "k"}, {57, "P"}}, "P"), -kind_pawn, 53, false},
        {"pawn drop next to the enemy king", test::sfen_of({{59, "K"}, {51, "k"}}, "P"), -kind_pawn,
         43, true},
        {"pawn drop against an enemy pawn ahead",
         test::sfen_of({{59, "K"}, {51, "k"}, {84, "p"}}, "P"), -kind_pawn, 85, true},
        {"pawn drop under an enemy silver", test::sfen_of({{59, "K"}, {11, "k"}, {84, "s"}}, "P"),
         -kind_pawn, 85, false},
        {"pawn drop far from everything", test::sfen_of({{59, "K"}, {11, "k"}}, "P"), -kind_pawn,
         85, false},
        {"lance drop on the last two ranks", test::sfen_of({{59, "K"}, {51, "k"}, {93, "p"}}, "L"),
         -kind_lance, 92, false},
        {"lance drop in front of an attacked square",
         test::sfen_of({{59, "K"}, {51, "k"}, {93, "p"}, {76, "g"}}, "L"), -kind_lance, 85, true},
        {"lance drop with an empty, quiet square behind",
         test::sfen_of({{59, "K"}, {51, "k"}, {93, "p"}}, "L"), -kind_lance, 85, false},
    };
    // Every rule is its own mirror image: the colour-exchanged position gives the mirrored
    // answer.
    for (const filter_case& c : cases)
        for (bool mirrored : {false, true}) {
            set_up(mirrored ? test::mirror_sfen(c.sfen) : c.sfen);
            const auto square = [&](int s) { return mirrored ? test::mirror_square(s) : s; };
            // The hand slot is looked up for the side set_up has just taken from the position, so
            // the same row serves a drop by either colour.
            const int from = c.from < 0 ? find_hand_slot(side, -c.from) : square(c.from);
            // The flag is taken off before mirroring, which works on plain squares, and put back
            // afterwards.
            const int to = square(target_of(c.to)) | (c.to & promote_flag);
            EXPECT_EQ(has(tries(), from, to), c.tried) << c.what << (mirrored ? " (mirrored)" : "");
        }
}

TEST_F(RootFullWidth, LanceDropShape) {
    const struct {
        const char* what;
        std::string sfen;
        int square;
        // For a sente lance on 35 the squares that matter are 34 ahead, 33 two ahead and 43 beside
        // it. On the centre file, with the lance on 55, both 43 and 63 are neighbours of 53; 43
        // lies on sente's right, so a piece there gives 0 and one on 63 does not.
        int expected;
    } cases[] = {
        {"own pawn ahead, own piece two ahead",
         test::sfen_of({{59, "K"}, {51, "k"}, {34, "P"}, {33, "S"}}), 35, 1},
        {"own pawn ahead, file ahead and its neighbour empty",
         test::sfen_of({{59, "K"}, {51, "k"}, {34, "P"}}), 35, 1},
        {"neighbour two ahead occupied",
         test::sfen_of({{59, "K"}, {51, "k"}, {34, "P"}, {43, "p"}}), 35, 0},
        {"centre file: the neighbour on the side's right decides",
         test::sfen_of({{59, "K"}, {51, "k"}, {54, "P"}, {63, "p"}}), 55, 1},
        {"centre file, that neighbour occupied",
         test::sfen_of({{59, "K"}, {51, "k"}, {54, "P"}, {43, "p"}}), 55, 0},
        {"no own pawn ahead", test::sfen_of({{59, "K"}, {51, "k"}}), 35, 0},
        {"the pawn ahead is attacked", test::sfen_of({{59, "K"}, {51, "k"}, {34, "P"}, {33, "p"}}),
         35, 0},
    };
    for (const auto& c : cases)
        for (bool mirrored : {false, true}) {
            set_up(mirrored ? test::mirror_sfen(c.sfen) : c.sfen);
            const int square = mirrored ? test::mirror_square(c.square) : c.square;
            EXPECT_EQ(lance_drop_shape(side, square), c.expected)
                << c.what << (mirrored ? " (mirrored)" : "");
        }
}

TEST_F(RootFullWidth, TriesLeaveTheNodeAsItWas) {
    std::vector<std::string> positions = {
        mate_threat,
        test::sfen_of({{51, "k"}, {41, "g"}, {61, "g"}, {59, "K"}, {77, "B"}, {27, "P"}}, "SP"),
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
    };
    // A sample of the corpus, positions where the side to move is not in check (the pass runs
    // at ordinary nodes only).
    const std::vector<std::string> corpus = test::read_corpus();
    // Takes indices 0, 40, 80 and so on, which spreads the sample over the corpus at a fraction of
    // the cost.
    for (std::size_t i = 0; i < corpus.size(); i += 40) positions.push_back(corpus[i]);
    int added = 0;
    int positions_with_moves = 0;
    for (const std::string& sfen : positions) {
        set_up(sfen);
        if (side_gives_check(opponent_of(side))) continue;
        // Recognisable values are planted in the search line and the current move, so that a pass
        // which overwrites or clears them without putting them back is noticed.
        search_line[0] = {};
        search_line[0].from = 77;
        cur_move = {12, 34};
        // Taken after the planted values are written, so the comparison covers only what the pass
        // itself does.
        const test::state_snapshot before = test::state_snapshot::take();
        root_full_width_moves(side);
        EXPECT_TRUE(test::state_snapshot::take() == before) << sfen;
        EXPECT_EQ(search_line[0].from, 77) << sfen;
        EXPECT_EQ(cur_move.from, 12) << sfen;
        EXPECT_EQ(mate_result_store_on, 0) << sfen;
        // Every move that entered is a legal move of the side.
        const movlist_t& list = cur_movlist();
        added += list.count;
        positions_with_moves += list.count > 0;
        for (int i = 0; i < list.count; ++i)
            EXPECT_EQ(check_move(list.entry[i].from, list.entry[i].to, side), move_legal)
                << sfen << " " << int(list.entry[i].from) << "-" << int(list.entry[i].to);
    }
    // The legality loop checks nothing for an empty list, so at least two positions must have
    // produced moves.
    EXPECT_GT(positions_with_moves, 1);
}

}  // namespace
}  // namespace quendo
