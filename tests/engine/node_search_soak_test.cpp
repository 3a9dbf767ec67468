// The node search under the sanitizers over the corpus: every position searched from its root
// list at two of levels 0-3 (deterministic, tables cleared), and after each search the
// position, key, ply and side are as they were, the value lies within ±score_inf and the best
// move is legal and heads the best line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plans/castle_plans.h"
#include "plans/opening_class.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_state.h"
#include "search/tt.h"
#include "search_fixture.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

class NodeSearchSoak : public BackendFixture {
  protected:
    void TearDown() override {
        free_search_state();
        BackendFixture::TearDown();
    }
};

// The node state a think sets before its search: stage, value set, castle plans.
void prepare_root(int side) {
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    teai = 0;
    reset_castle_template();
    reset_castle_plans();
    for (int s : {side, opponent_of(side)}) {
        current_senkei = static_cast<std::uint8_t>(game_stage <= 2 ? classify_senkei(s) : 0);
        choose_castle_plan(s);
    }
    for (search_line_entry& e : game_line_before_root) e = {};
    threat_length = root_threat_mode = no_pass_move = tseme_active = 0;
    think_time_limit = 0;
}

TEST_F(NodeSearchSoak, LevelsZeroToThreeOverTheCorpus) {
    // The mate searches inside the nodes are bounded by time: a clock that moves one
    // millisecond per reading bounds them the same way on every run.
    backend.set_auto_advance_ms(1);
    const std::vector<std::string> corpus = read_corpus();
    ASSERT_FALSE(corpus.empty());
    // 300 positions spread over the whole corpus, each searched at two levels (0 and 3, or 1
    // and 2, in turn): all four on every position takes about 40 s under the sanitizers alone,
    // too close to the minute a soak may take once the probes and pattern sequences join in.
    constexpr int positions = 300;
    const std::size_t step = corpus.size() / positions > 0 ? corpus.size() / positions : 1;
    move_hash_table.clear();
    table_enable_flags = 3;
    int searched = 0;
    for (std::size_t i = 0, n = 0; i < corpus.size() && n < positions; i += step, ++n) {
        for (const int level : {static_cast<int>(n % 2), static_cast<int>(3 - n % 2)}) {
            ASSERT_TRUE(set_sfen(corpus[i])) << corpus[i];
            const int side = teban;
            prepare_root(side);
            const std::string board(reinterpret_cast<const char*>(ply_board[0]), board_bytes);
            compute_hash();
            const zobrist_words key = zobrist_key;
            node_search_options options;
            options.level = level;
            const node_search_result r = run_node_search(side, options);
            const std::string where = corpus[i] + " level " + std::to_string(level);
            ASSERT_EQ(cur_ply, 0) << where;
            EXPECT_EQ(node_side, side) << where;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(ply_board[0]), board_bytes), board)
                << where;
            EXPECT_EQ(zobrist_key.stored, key.stored) << where;
            EXPECT_EQ(zobrist_key.index, key.index) << where;
            EXPECT_FALSE(r.time_up) << where;
            EXPECT_GE(r.value, -score_inf) << where;
            EXPECT_LE(r.value, score_inf) << where;
            if (r.searched > 0 && r.value > -score_inf) {
                EXPECT_EQ(check_move(r.best.from, r.best.to, side), move_legal) << where;
                ASSERT_FALSE(r.line.empty()) << where;
                EXPECT_EQ(r.line[0].from, r.best.from) << where;
                EXPECT_EQ(r.line[0].to, r.best.to) << where;
            }
            searched += r.searched;
        }
    }
    EXPECT_GT(searched, positions);
}

}  // namespace
}  // namespace quendo::test
