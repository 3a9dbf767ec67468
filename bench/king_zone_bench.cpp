// The king-zone attack over the position corpus, at a deep node (pattern step and output
// only) and at the root (with the root part). The sacrifice test is answered "lost" so that
// the figures measure this generator alone. Items are calls of the generator.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/king_zone_attack.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    return bench::quiet_corpus_nodes();
}

void set_node(const std::string& sfen, int ply) {
    test::set_sfen(sfen);
    if (ply > 0) {
        copy_ply(0, ply);
        cur_ply = ply;
        refresh_cur_pointers();
    }
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    count_hands();
    build_attack_maps();
}

void run(benchmark::State& state, int ply, int minimum) {
    kzone_sacrifice_test = [](int, int, int) { return 0; };
    bench::time_over_nodes(
        state, nodes(), [ply](const std::string& sfen) { set_node(sfen, ply); },
        [minimum] { gen_king_zone_attack(teban, minimum, 0); });
    cur_ply = 0;
    refresh_cur_pointers();
}

void BM_KingZoneDeep(benchmark::State& state) {
    run(state, 3, 45);
}
BENCHMARK(BM_KingZoneDeep);

void BM_KingZoneRoot(benchmark::State& state) {
    run(state, 0, 50);
}
BENCHMARK(BM_KingZoneRoot);

void BM_KingZoneBrinkmateCall(benchmark::State& state) {
    run(state, 0, 0);
}
BENCHMARK(BM_KingZoneBrinkmateCall);

}  // namespace
