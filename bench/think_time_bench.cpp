// Time compliance of the think: game moves (the minimum think time of 1 s included) on
// positions from the engine's games against itself, with the real clock, with S = 2, 5 and 10
// seconds a move as byo-yomi alone (the limit is S), as byo-yomi after a main time of one
// minute (the limit is 60 s), and in sudden death (the tournament clock of 25 minutes, with a
// main time of max(1, S / 2) minutes: remaining / 30 a move, so 2, 4 and 10 s). Each think is
// timed whole, from the call of think to its return. Counters: the longest think against the
// limit the think set itself (think_time_limit), the margin left and the thinks over it. Each
// case runs QUENDO_THINK_TIME_COUNT thinks (50 when unset).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "eval/pattern_sequences.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kifu_tree.h"
#include "search/node_leaf.h"
#include "search/node_search_run.h"
#include "search/run_time.h"
#include "search/think.h"
#include "search/think_rules.h"
#include "settings/settings.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

// The recording backend with the real monotonic clock.
class real_time_backend : public platform::RecordingBackend {
  public:
    std::int64_t monotonic_ms() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now() - start_).count();
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int think_count() {
    const char* text = std::getenv("QUENDO_THINK_TIME_COUNT");
    const int n = text ? std::atoi(text) : 50;
    return n > 0 ? n : 50;
}

// The committed positions from the engine's games (tests/engine/think_time_positions_test.cpp
// writes them).
const std::vector<std::string>& think_positions() {
    static const std::vector<std::string> list = test::read_corpus(
        std::string(QUENDO_SOURCE_DIR) + "/tests/data/engine/think_time_positions.txt");
    return list;
}

enum clock_kind : int { byoyomi_only = 0, main_and_byoyomi = 1, sudden_death = 2 };

void BM_ThinkTime(benchmark::State& state) {
    static real_time_backend backend;
    platform::set_backend(&backend);
    const int seconds = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    const std::vector<std::string>& list = think_positions();
    if (list.empty()) {
        state.SkipWithError("no corpus position");
        return;
    }
    if (!kifu_start_node()) kifu_alloc_pool();
    think_delay = 1;  // the setting's default: a game move waits out one second at least
    learning_enabled = 0;
    ponder_enabled = 0;
    com_level = {7, 7};  // the level that would use all the time it gets
    tournament_clock = kind == sudden_death ? 1 : 0;
    const int main_minutes = kind == byoyomi_only       ? 0
                             : kind == main_and_byoyomi ? 1
                                                        : std::max(1, seconds / 2);
    const int move_seconds = kind == sudden_death ? 0 : seconds;

    std::int64_t longest = 0, limit_ms = 0, over = 0, thinks = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::set_sfen(list[(i++ * 11) % list.size()]);
        kifu_clear();
        teai = teai_even;
        engine_reset();
        node_search_tables(true);
        pattern_table_reset();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        move_pair move{};
        think(teban, 0, main_minutes, move_seconds, move, think_mode_game);
        const std::int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
        const std::int64_t limit = static_cast<std::int64_t>(think_time_limit) * 1000;
        longest = std::max(longest, elapsed);
        limit_ms = std::max(limit_ms, limit);
        if (limit > 0 && elapsed > limit) ++over;
        ++thinks;
    }
    tournament_clock = 0;
    state.counters["max_ms"] = static_cast<double>(longest);
    state.counters["limit_ms"] = static_cast<double>(limit_ms);
    state.counters["margin_ms"] = static_cast<double>(limit_ms - longest);
    state.counters["over"] = static_cast<double>(over);
    state.counters["thinks"] = static_cast<double>(thinks);
}
BENCHMARK(BM_ThinkTime)
    ->ArgsProduct({{2, 5, 10}, {byoyomi_only, main_and_byoyomi, sudden_death}})
    ->ArgNames({"seconds", "clock"})
    ->Iterations(think_count())
    ->Unit(benchmark::kMillisecond);

}  // namespace
