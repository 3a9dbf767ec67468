// Stores and probes of the engine's position tables: the transposition table and the node hash
// over a stream of pseudo-random positions, as a search fills them. Items are table operations.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "search/node_hash.h"
#include "search/node_state.h"
#include "search/tt.h"

namespace {

using namespace quendo;

struct position_key {
    zobrist_words key;
    int side;
    packed_hand hand;
};

// Keys as the key tables give them: the same generator, so the slots spread as in a search.
std::vector<position_key> make_keys(int n) {
    key_generator g;
    std::vector<position_key> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        position_key k;
        k.key.stored = static_cast<std::uint32_t>(g.next()) << 17 ^ g.next() << 2 ^ g.next();
        k.key.index = static_cast<std::uint32_t>(g.next()) << 17 ^ g.next() << 2 ^ g.next();
        k.side = (i & 1) ? sente : gote;
        k.hand = {0, 0, 0, static_cast<std::uint8_t>(i % 3)};
        out.push_back(k);
    }
    return out;
}

platform::RecordingBackend& backend() {
    static platform::RecordingBackend b;
    return b;
}

void setup() {
    platform::set_backend(&backend());
    backend().set_installed_memory(1ull << 30);
    init_board_tables();
    setup_handicap(teai_even, 0);
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    search_level = 4;
    cur_move_no = 20;
}

void BM_TtStore(benchmark::State& state) {
    setup();
    tt_alloc();
    const std::vector<position_key> keys = make_keys(1 << 18);
    std::size_t i = 0;
    for (auto _ : state) {
        const position_key& k = keys[i++ & (keys.size() - 1)];
        cur_ply = static_cast<int>(i & 15);
        tt_store_at(k.key, k.side, k.hand, 10, 77, 76, tt_exact, 0);
    }
    state.SetItemsProcessed(state.iterations());
    tt_free();
}
BENCHMARK(BM_TtStore);

void BM_TtProbe(benchmark::State& state) {
    setup();
    tt_alloc();
    const std::vector<position_key> keys = make_keys(1 << 18);
    // Half the table filled; probes of stored and of unknown positions alternate.
    for (std::size_t i = 0; i < keys.size(); i += 2)
        tt_store_at(keys[i].key, keys[i].side, keys[i].hand, 10, 77, 76, tt_exact, 0);
    std::size_t i = 0;
    for (auto _ : state) {
        const position_key& k = keys[i++ & (keys.size() - 1)];
        benchmark::DoNotOptimize(tt_probe_at(k.key, k.side, k.hand));
    }
    state.SetItemsProcessed(state.iterations());
    tt_free();
}
BENCHMARK(BM_TtProbe);

void BM_NodeHashStoreAndProbe(benchmark::State& state) {
    setup();
    node_hash_alloc();
    const std::vector<position_key> keys = make_keys(1 << 18);
    std::size_t i = 0;
    for (auto _ : state) {
        const position_key& k = keys[i++ & (keys.size() - 1)];
        cur_ply = static_cast<int>(i & 15);
        node_hash_store_at(k.key, k.side, k.hand, 10, 77, 76, 1);
        benchmark::DoNotOptimize(node_hash_probe_at(k.key, k.side, k.hand));
    }
    state.SetItemsProcessed(2 * state.iterations());
    node_hash_free();
}
BENCHMARK(BM_NodeHashStoreAndProbe);

// The forms the search calls: the key and hand of cur_ply (the hand is recounted each time).
void BM_TtStoreAndProbeCurrentPosition(benchmark::State& state) {
    setup();
    tt_alloc();
    for (auto _ : state) {
        tt_store(sente, 10, 77, 76, tt_exact, 0);
        benchmark::DoNotOptimize(tt_probe(sente));
    }
    state.SetItemsProcessed(2 * state.iterations());
    tt_free();
}
BENCHMARK(BM_TtStoreAndProbeCurrentPosition);

}  // namespace
