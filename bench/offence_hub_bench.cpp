// The offence hub over the position corpus at a few depths of a level-5 search (F = 3): the
// root with its closing group, a node at full width, and one past it. Items are calls of the
// hub, with whatever attacking generators it runs at that depth.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/king_danger_state.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

const std::vector<std::string>& nodes() {
    return bench::quiet_corpus_nodes();
}

// A node of the side to move with the values the node move selection sets before the hub.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    build_attack_maps();
    assess_king_danger(teban);
    capture_list_build(teban, capture_list[0]);
    capture_list_build(opponent_of(teban), capture_list[1]);
    update_exchange_flag();
}

void BM_Offence(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    bench::time_over_nodes(
        state, nodes(),
        [depth](const std::string& sfen) {
            set_node(sfen);
            search_level = 5;
            search_depth = depth;
        },
        [] { gen_offence(teban); });
}
BENCHMARK(BM_Offence)->Arg(0)->Arg(3)->Arg(4);

}  // namespace
