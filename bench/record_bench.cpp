// Reading and writing a large record: thousands of moves with a variation every hundred
// moves, as KIF and KI2 text. Reports records per second.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/recording_backend.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "settings/settings.h"

namespace {

using namespace quendo;

// Builds one long record in memory, then times parsing its text and writing the text out again.
// The text is made once, when a benchmark first asks for it, and shared from then on. Reading and
// writing go through one global record, so the write benchmarks load it again before their timed
// loop starts.
platform::RecordingBackend& backend() {
    static platform::RecordingBackend b;
    return b;
}

// Builds the record once and returns its KIF and KI2 file bytes.
struct LargeRecord {
    std::string kif;
    std::string ki2;
};

const LargeRecord& large_record() {
    static const LargeRecord record = [] {
        platform::set_backend(&backend());
        init_board_tables();
        kifu_alloc_pool_sized(8000);
        kifu_clear();
        teai = teai_even;
        setup_new_game(teai_even);
        // Both rooks step aside and back, so the board repeats every four moves: n = 0 to 3 plays
        // 28-38, 82-72, 38-28, 72-82, and n = 4 meets the first position again.
        const char* cycle[][2] = {{"28", "38"}, {"82", "72"}, {"38", "28"}, {"72", "82"}};
        auto play = [](int from, int to, int seconds) {
            // The low four bits hold the piece kind without its side. They are read before the
            // move is applied, while the piece still stands on its from square.
            int kind = ply_board[0][from] & 0x0F;
            kifu_apply_parsed_move(cur_move_no + 1, from, to, kind, seconds, "");
        };
        for (int n = 0; n < 4000; ++n) {
            // True for n = 50, 150 and so on up to 3950, which gives 40 side lines.
            if (n % 100 == 50) {
                // A side line of four moves, then back onto the main line.
                int side = cur_move_no;
                play(n % 2 == 0 ? 19 : 91, n % 2 == 0 ? 18 : 92, 1);
                kifu_add_comment(cur_move_no, "変化のコメント");
                // Without this step back, the next cycle move would follow the side move and fall
                // to the wrong player.
                kifu_modosu_to(side);
            }
            play(std::stoi(cycle[n % 4][0]), std::stoi(cycle[n % 4][1]), n % 60);
        }
        kifu_add_move(0, 1, kifu_resign, 0);
        kifu_go_to_start();
        LargeRecord r;
        r.kif = kifu_file_bytes(kifu_kif_text("large.kif"));
        r.ki2 = kifu_file_bytes(kifu_ki2_text());
        return r;
    }();
    return record;
}

void BM_ReadKif(benchmark::State& state) {
    const std::string& bytes = large_record().kif;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kifu_read_text(bytes));
        // Clearing after each read keeps recorded data from piling up over the iterations; its
        // cost counts in the timed loop.
        backend().clear();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadKif)->Unit(benchmark::kMillisecond);

void BM_ReadKi2(benchmark::State& state) {
    const std::string& bytes = large_record().ki2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kifu_read_text(bytes));
        backend().clear();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadKi2)->Unit(benchmark::kMillisecond);

void BM_WriteKif(benchmark::State& state) {
    kifu_read_text(large_record().kif);
    for (auto _ : state) benchmark::DoNotOptimize(kifu_file_bytes(kifu_kif_text("large.kif")));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteKif)->Unit(benchmark::kMillisecond);

void BM_WriteKi2(benchmark::State& state) {
    // Loaded from the KIF text here too, so both writers start from the same record.
    kifu_read_text(large_record().kif);
    for (auto _ : state) benchmark::DoNotOptimize(kifu_file_bytes(kifu_ki2_text()));
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriteKi2)->Unit(benchmark::kMillisecond);

}  // namespace
