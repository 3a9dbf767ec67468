// The sequence step on the position corpus and inside the node move selection: the mirror
// image gives the mirrored proposals, the node is left as found, every proposal is legal, and
// the selection's pattern step reaches the recognisers with the node's maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "pattern_fixture.h"
#include "plans/castle_plans.h"
#include "search/node_select.h"
#include "select_fixture.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

// Recogniser 19 is written for gote only: its proposals have no mirror image.
constexpr int gote_only_tag = tag_pattern_first + 19;

using proposal = std::tuple<int, int, int, int>;

// The step for the side to move at cur_ply on the position as written or its mirror image:
// the proposals sorted in the written position's terms, the records it activated, and the
// checks that hold for every run.
std::vector<proposal> corpus_step(bool mirrored, std::vector<int>& fired) {
    pattern_table_reset();
    const int side = (cur_ply & 1) ? opponent_of(teban) : teban;
    const auto sq = [mirrored](int s) { return mirrored ? 110 - s : s; };
    const state_snapshot before = state_snapshot::take();
    cur_movlist().count = 0;
    pattern_sequence_moves(side);
    EXPECT_TRUE(before == state_snapshot::take());
    std::vector<proposal> out;
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
        EXPECT_TRUE(tag_is_pattern_first(e.tag)) << "only first moves without a line";
        if (e.tag == gote_only_tag) continue;
        const int from = is_drop_from(e.from) ? unpromoted_kind(cur_board[e.from]) : sq(e.from);
        out.emplace_back(from, sq(e.to & 0x7F) | (e.to & 0x80), e.priority, e.tag);
    }
    for (int n = 1; n <= pattern_count; ++n)
        if (n != 19 && pattern_active(n, side)) fired.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

// The corpus's positions seldom hold a sequence's shape: a few shapes are run with them.
std::vector<std::string> corpus_and_shapes() {
    std::vector<std::string> positions = read_corpus();
    positions.push_back(
        sfen_of({{82, "k"}, {91, "l"}, {94, "p"}, {96, "P"}, {59, "K"}, {41, "g"}}, "N3P"));
    positions.push_back(sfen_of(
        {{32, "k"}, {11, "l"}, {19, "L"}, {14, "p"}, {23, "p"}, {16, "P"}, {59, "K"}, {28, "R"}},
        "R2P"));
    positions.push_back(sfen_of({{41, "k"},
                                 {26, "S"},
                                 {36, "P"},
                                 {25, "P"},
                                 {34, "p"},
                                 {23, "p"},
                                 {28, "R"},
                                 {59, "K"},
                                 {66, "S"},
                                 {56, "P"},
                                 {65, "P"},
                                 {54, "p"},
                                 {63, "p"},
                                 {68, "R"}}));
    return positions;
}

TEST(PatternSequenceCorpus, MirrorImageProposesTheMirroredFirstMoves) {
    int proposals = 0;
    for (const std::string& sfen : corpus_and_shapes()) {
        SCOPED_TRACE(sfen);
        for (int ply : {0, 1, 2}) {
            std::vector<int> fired[2];
            std::vector<proposal> lists[2];
            for (const bool mirrored : {false, true}) {
                ASSERT_TRUE(set_pattern_node(mirrored ? mirror_sfen(sfen) : sfen, {ply}));
                game_stage = static_cast<std::uint8_t>(game_phase());
                lists[mirrored] = corpus_step(mirrored, fired[mirrored]);
            }
            EXPECT_EQ(lists[0], lists[1]) << "ply " << ply;
            EXPECT_EQ(fired[0], fired[1]) << "ply " << ply;
            proposals += static_cast<int>(lists[0].size());
            if (HasFailure()) return;
        }
    }
    pattern_table_reset();
    EXPECT_GT(proposals, 0);
}

class PatternInSelection : public BackendFixture {};

TEST_F(PatternInSelection, SelectionProposesTheFirstMoveAtShallowNodes) {
    // Recogniser 6's silver break, sente to move at ply 1 of a search.
    const std::string position = sfen_of(
        {{41, "k"}, {26, "S"}, {36, "P"}, {25, "P"}, {34, "p"}, {23, "p"}, {28, "R"}, {59, "K"}});
    for (const pattern_view_of& v : pattern_views) {
        SCOPED_TRACE(testing::Message() << v);
        pattern_table_reset();
        ASSERT_TRUE(set_select_node(v.sfen(position), {0, 1, 1, 3}));
        select_trace_on = true;
        node_cache_t cache;
        select_node_moves(node_type_normal, v.side(), cache);
        select_trace_on = false;
        const auto step = std::find_if(
            select_trace.begin(), select_trace.end(),
            [](const select_trace_entry& e) { return e.step == "17 pattern-sequence"; });
        ASSERT_NE(step, select_trace.end());
        EXPECT_TRUE(pattern_active(6, v.side()));
        EXPECT_EQ(pattern_table[6].start_ply[side_index(v.side())], 1);
        bool proposed = false;
        for (int i = 0; i < cur_movlist().count; ++i) {
            const movlist_entry& e = cur_movlist().entry[i];
            if (e.from == v.sq(36) && e.to == v.sq(35)) proposed = true;
        }
        EXPECT_TRUE(proposed);
    }
    pattern_table_reset();
}

}  // namespace
}  // namespace quendo::test
