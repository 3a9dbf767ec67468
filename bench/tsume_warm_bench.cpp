// The mate solver's cost around the search: the committed short problems (up to 9 plies)
// solved one after another in one process with each method, and one 3-ply problem solved
// again and again. The tables are had once and cleared as far as the last solve used them,
// so a small solve must cost about what its search costs, with every method.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tsume/tsume_solve.h"
#include "tsume_bench_support.h"

namespace {

using namespace quendo;
using namespace quendo::tsume_bench;

struct suite_problem {
    std::string sfen;
    int length;
};

// The problems of the committed suite up to `longest` plies.
const std::vector<suite_problem>& short_problems() {
    static const std::vector<suite_problem> problems = [] {
        constexpr int longest = 9;
        std::vector<suite_problem> list;
        std::ifstream in(QUENDO_TEST_DATA_DIR "/tsume/problems.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            int length = 0;
            std::string move, board, side, hands, number;
            words >> length >> move >> board >> side >> hands >> number;
            if (length <= longest)
                list.push_back({board + " " + side + " " + hands + " " + number, length});
        }
        return list;
    }();
    return problems;
}

int solve_with(int method, const std::string& sfen) {
    tsume_method = method;
    load(sfen.c_str());
    int seconds = 0;
    return tsume_solve(sente, 1599, 0, &seconds);
}

void BM_ShortProblemsInARow(benchmark::State& state) {
    backend();
    const int method = static_cast<int>(state.range(0));
    const int saved_method = tsume_method;
    const auto& problems = short_problems();
    if (problems.empty()) state.SkipWithError("no problems read");
    for (auto _ : state)
        for (const suite_problem& p : problems)
            if (solve_with(method, p.sfen) <= 0) state.SkipWithError("a problem was not solved");
    tsume_method = saved_method;
    state.counters["problems"] = static_cast<double>(problems.size());
}
// The search runs on its own thread with a large stack: the process's CPU time is what
// counts on a shared machine, real time otherwise.
BENCHMARK(BM_ShortProblemsInARow)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_WarmThreePly(benchmark::State& state) {
    backend();
    const int method = static_cast<int>(state.range(0));
    const int saved_method = tsume_method;
    const std::string sfen = "8k/9/6N2/6R2/9/9/9/8S/9 b RBG 1";
    solve_with(method, sfen);
    for (auto _ : state)
        if (solve_with(method, sfen) != 3)
            state.SkipWithError("the solver answered another length");
    tsume_method = saved_method;
}
BENCHMARK(BM_WarmThreePly)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
