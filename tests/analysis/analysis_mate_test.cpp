// The mate part with the real solvers on a small position: the side to move mates in one by a
// gold drop on 1二 or on 2一; either drop mates, so neither is a finding, whichever of the two
// the shortest search names.
#include <gmock/gmock.h>

#include "analysis_fixture.h"
#include "play/game_clock.h"

namespace quendo::test {
namespace {

using ::testing::HasSubstr;

std::string corner_mate_record(const std::string& first_move) {
    return "手合割：平手\n"
           "後手の持駒：なし\n"
           "  ９ ８ ７ ６ ５ ４ ３ ２ １\n"
           "+---------------------------+\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・v玉|一\n"
           "| ・ ・ ・ ・ ・ ・ 龍 ・ ・|二\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n"
           "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
           "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n"
           "+---------------------------+\n"
           "先手の持駒：金　\n"
           "手数----指手---------消費時間--\n"
           "   1 " +
           first_move + "   ( 0:00/00:00:00)\n";
}

class AnalysisMateTest : public AnalysisTest {
  protected:
    // The mate part alone over move 1 with the real solvers; the report's finding lines.
    std::vector<std::string> analyse(const std::string& first_move) {
        analysis_engine_hook = nullptr;
        analysis_mate_hook = nullptr;
        EXPECT_EQ(read_kif(corner_mate_record(first_move)), 0) << first_move;
        analysis_run_options o = options();
        o.items = 2;
        o.mate_seconds = 1;
        o.end_move = 1;
        o.report_path = dir + "mate.txt";
        EXPECT_EQ(analyze_record(o), analysis_done);
        std::vector<std::string> out;
        for (const auto& l : findings(report_text()))
            if (l.rfind("第", 0) == 0) out.push_back(l);
        return out;
    }
};

// A quiet move misses the mate; so does a check among the root's candidates that does not
// mate, which the search restricted to it must disprove.
TEST_F(AnalysisMateTest, AMoveThatDoesNotMateMissesTheMateInOne) {
    for (const char* move : {"５八玉(59)", "１二龍(32)"}) {
        const auto lines = analyse(move);
        ASSERT_EQ(lines.size(), 1u) << move;
        EXPECT_THAT(lines[0], HasSubstr("金で詰みです（1手）。")) << move;
        EXPECT_EQ(analysis_table[0].mark, mark_missed_mate) << move;
        ASSERT_NE(kifu_comment_at(1), nullptr);
        EXPECT_THAT(*kifu_comment_at(1), HasSubstr("で詰みです（1手）。"));
    }
}

TEST_F(AnalysisMateTest, EitherMatingDropIsNoFinding) {
    for (const char* drop : {"１二金打", "２一金打"}) {
        const auto lines = analyse(drop);
        EXPECT_TRUE(lines.empty()) << drop << ": " << (lines.empty() ? "" : lines[0]);
        EXPECT_EQ(analysis_table[0].mark, mark_has_mate) << drop;
    }
}

// The engine's think runs with the game clock going, as in a game: the clock is started for
// it and stopped after it.
TEST_F(AnalysisMateTest, TheEngineThinksWithTheClockRunning) {
    ASSERT_EQ(read_kif(corner_mate_record("５八玉(59)")), 0);
    analysis_engine_tables(true);
    game_clock = {};
    const analysis_think_answer a = analysis_think(teban, 1);
    analysis_engine_tables(false);
    EXPECT_GE(a.status, 1);
    EXPECT_EQ(game_clock.clock_running, 1);
    EXPECT_FALSE(backend.timer_running(game_timer_id));
}

}  // namespace
}  // namespace quendo::test
