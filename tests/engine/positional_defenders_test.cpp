// Defender moves: exact lists on small positions for the three priorities, the 18-candidate
// cut, the planned pieces kept in place unless the defended piece is eyed, and the pieces that
// never get defenders; then mirror, no-mutation and validity over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/positional_defenders.h"
#include "plans/castle_plans.h"
#include "position/move_rules.h"
#include "slot_numbering.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::sfen_of;

// The side's plan: one entry sending the piece now on `square` to `target`.
void plan_one(int side, int plan, int square, int target) {
    const int index = side_index(side);
    active_castle_plan[index] = {};
    active_castle_plan[index].plan = plan;
    active_castle_plan[index].count = 1;
    active_castle_plan[index].slot[0] = cur_slot_board[square];
    active_castle_plan[index].target[0] = static_cast<std::uint8_t>(target);
    castle_plan_index[index] = plan;
    castle_plan_index[1 - index] = -1;
}

void no_plans() {
    castle_plan_index[0] = castle_plan_index[1] = -1;
    active_castle_plan[0] = {};
    active_castle_plan[1] = {};
}

std::string defenders(const std::string& sfen, int side, int prefill = 0) {
    EXPECT_TRUE(test::set_target_node(sfen));
    no_plans();
    for (int i = 0; i < prefill; ++i) cur_movlist().entry[cur_movlist().count++] = {};
    gen_piece_defenders(side);
    std::string out;
    for (int i = prefill; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        if (!out.empty()) out += ", ";
        out +=
            std::to_string(e.from) + " " + std::to_string(e.to) + " " + std::to_string(e.priority);
    }
    return out;
}

TEST(PieceDefenders, PriorityByTheFightForThePiece) {
    // The own king stands on the enemy's ranks, so only the silver on 57 gets defenders.
    // Attacked twice and not defended: gold drops defend it with priority 0.
    const std::string outnumbered =
        sfen_of({{12, "K"}, {57, "S"}, {56, "p"}, {46, "s"}, {91, "k"}}, "G");
    EXPECT_EQ(defenders(outnumbered, sente), "111 58 0, 111 68 0, 111 48 0, 111 67 0");
    // With more than 18 candidates listed, an outnumbered piece gets none.
    EXPECT_EQ(defenders(outnumbered, sente, 19), "");
    EXPECT_NE(defenders(outnumbered, sente, 18), "");
    // The silver on 77 held once by the gold on 78 and eyed by the bishop on 55: priority 3,
    // also for the gold on 79 that stands on its castle target.
    const std::string eyed =
        sfen_of({{12, "K"}, {77, "S"}, {78, "G"}, {79, "G"}, {55, "b"}, {91, "k"}});
    EXPECT_TRUE(test::set_target_node(eyed));
    plan_one(sente, 0, 79, 79);
    gen_piece_defenders(sente);
    // The silver's own step to 88 defends the gold on 78, which the gold on 79 alone holds
    // against nothing: priority 0 (attacks 0, defences 1).
    EXPECT_EQ(test::candidates_text(), "79 68 3, 79 88 3, 77 88 0");
    // Without the bishop the silver is neither attacked nor eyed: priority 1, and the planned
    // gold stays.
    const std::string quiet = sfen_of({{12, "K"}, {77, "S"}, {78, "G"}, {79, "G"}, {91, "k"}});
    EXPECT_TRUE(test::set_target_node(quiet));
    plan_one(sente, 0, 79, 79);
    gen_piece_defenders(sente);
    EXPECT_EQ(test::candidates_text(), "77 88 0, 77 68 0");
    no_plans();
}

TEST(PieceDefenders, PiecesThatNeverGetDefenders) {
    // A lance, a rook, a dragon and a silver on the enemy's three ranks, each attacked.
    const std::string sfen = sfen_of({{12, "K"},
                                      {97, "L"},
                                      {96, "p"},
                                      {28, "R"},
                                      {27, "p"},
                                      {65, "+R"},
                                      {64, "p"},
                                      {33, "S"},
                                      {32, "p"},
                                      {91, "k"}},
                                     "G");
    EXPECT_EQ(defenders(sfen, sente), "");
}

TEST(PieceDefenders, DropRules) {
    struct drop_case {
        const char* name;
        std::string sfen;
        std::string expected;
    };
    const std::vector<drop_case> cases = {
        // Priority 1: no pawn drop (89); silver drops defend the gold on 88, never on file 9.
        {"pawn and silver drops", sfen_of({{12, "K"}, {88, "G"}, {91, "k"}}, "PS"),
         "112 89 1, 112 79 1, 112 77 1"},
        // The silver on 87 is defended by bishop drops, never from 98 (which would guard it).
        {"bishop and corner drops", sfen_of({{88, "K"}, {87, "S"}, {11, "k"}}, "B"),
         "111 76 0, 111 65 0, 111 54 0, 111 43 0, 111 32 0, 111 78 0, 111 69 0, 111 96 0, "
         "111 77 1, 111 66 1, 111 55 1, 111 44 1, 111 33 1, 111 79 1, 111 97 1, 111 99 1"},
    };
    for (const drop_case& c : cases) EXPECT_EQ(defenders(c.sfen, sente), c.expected) << c.name;
}

int positional_defenders_mirror_square_of(int square) {
    return is_board_square(square) ? 110 - square : square;
}

using candidate = std::tuple<int, int, int>;  // from (a drop: 200 + kind), to, priority

std::set<candidate> run_on(const std::string& sfen, bool mirrored) {
    EXPECT_TRUE(test::set_target_node(sfen));
    test::number_pieces_from_side(teban);
    no_plans();
    const int side = teban;
    const test::state_snapshot before = test::state_snapshot::take();
    gen_piece_defenders(side);
    EXPECT_TRUE(before == test::state_snapshot::take());
    std::set<candidate> out;
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
        const int from = is_board_square(e.from)
                             ? (mirrored ? positional_defenders_mirror_square_of(e.from) : e.from)
                             : 200 + kind_of(cur_board[e.from]);
        const int to =
            (mirrored ? positional_defenders_mirror_square_of(target_of(e.to)) : target_of(e.to)) |
            (e.to & 0x80);
        out.emplace(from, to, e.priority);
    }
    return out;
}

// Mirror images are compared where the list stays below the 18-candidate cut, which depends
// on the order the pieces are visited in.
TEST(PieceDefendersCorpus, MirrorNoMutationAndLegality) {
    int compared = 0, candidates = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        if (is_in_check(teban)) continue;
        const auto mine = run_on(sfen, false);
        const auto theirs = run_on(test::mirror_sfen(sfen), true);
        if (mine.size() <= 18 && theirs.size() <= 18) {
            EXPECT_EQ(mine, theirs);
            ++compared;
        }
        candidates += static_cast<int>(mine.size());
        if (HasFailure()) break;
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(candidates, 1000);
}

}  // namespace
}  // namespace quendo
