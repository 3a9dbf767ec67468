// The threat answers over the corpus: made-up enemy plan lists (every answered code in turn,
// stale plans among them) answered at every ply of short random lines. answer_threats and
// every generator it dispatches must leave the position as they found it and propose only
// legal moves, and every answered code must be dispatched at least once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "generator_soak.h"
#include "made_up_plans.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo {
namespace {

TEST(ThreatAnswersSoak, CorpusWithMadeUpPlans) {
    test::play_rng rng(20261215u);
    std::size_t next_code = 0;
    std::set<int> dispatched;
    int calls = 0;
    const int total = test::soak_generator(
        [&](int side) {
            search_level = 4;
            search_depth = rng.below(5);
            capture_list[0].count = capture_list[1].count = 0;
            test::make_up_plans(side, rng, next_code);
            answer_trace_on = true;
            answer_threats(side, rng.below(4) == 0 ? 10 : 0);
            answer_trace_on = false;
            for (const std::string& line : answer_trace) dispatched.insert(std::atoi(line.c_str()));
            ++calls;
        },
        1215u, 3, 1);
    EXPECT_GT(calls, 0);
    EXPECT_GT(total, 0);
    for (int code : test::answered_codes())
        EXPECT_TRUE(dispatched.count(code)) << "code " << code << " never dispatched";
}

}  // namespace
}  // namespace quendo
