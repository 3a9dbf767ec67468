// The parts of the king-zone attack over the position corpus, each called alone at the root for
// the side to move against the enemy king. Items are calls of the part.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"

#include "movegen/attack_moves.h"
#include "movegen/king_zone_attack.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

// Corpus positions whose side to move is not in check and whose enemy king is on the board.
const std::vector<std::string>& nodes() {
    static const std::vector<std::string> list = bench::corpus_nodes([] {
        return !is_in_check(teban) && is_board_square(cur_piece_list[opponent_king_slot(teban)]);
    });
    return list;
}

// The node as gen_king_zone_attack leaves it for its parts: the target and the side's checks.
void set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(game_stage);
    search_depth = 0;
    build_attack_maps();
    const int side = teban;
    const int king = cur_piece_list[opponent_king_slot(side)];
    king_zone_target = {static_cast<std::uint8_t>(side_index(side)),
                        static_cast<std::uint8_t>(1 - side_index(side)),
                        static_cast<std::uint8_t>(king)};
    gen_attack_moves(king, side, 0);
    saved_check_moves.count = attack_move_list.count;
    for (int i = 0; i < attack_move_list.count; ++i) {
        saved_check_moves.move[i][0] = attack_move_list.entry[i].from;
        saved_check_moves.move[i][1] = attack_move_list.entry[i].to;
    }
    check_moves_saved = 1;
}

template <typename Call>
void run(benchmark::State& state, Call call) {
    bench::time_over_nodes(state, nodes(), set_node,
                           [&call] { call(teban, king_zone_target.defended_king_sq); });
}

void BM_FileAttack(benchmark::State& state) {
    run(state, [](int side, int king) { kzone_file_attack(side, king); });
}
BENCHMARK(BM_FileAttack);

void BM_StackLines(benchmark::State& state) {
    run(state, [](int side, int king) { kzone_stack_lines(side, king); });
}
BENCHMARK(BM_StackLines);

void BM_CutSliderGuard(benchmark::State& state) {
    run(state, [](int side, int king) { kzone_cut_slider_guard(side, king); });
}
BENCHMARK(BM_CutSliderGuard);

void BM_KnightSquares(benchmark::State& state) {
    run(state, [](int side, int) {
        kzone_knight_approach(side);
        kzone_clear_knight_squares(side);
    });
}
BENCHMARK(BM_KnightSquares);

void BM_BackRankAttack(benchmark::State& state) {
    run(state, [](int side, int) { kzone_back_rank_attack(side); });
}
BENCHMARK(BM_BackRankAttack);

void BM_CaptureGuards(benchmark::State& state) {
    run(state, [](int side, int) { kzone_capture_guards(side); });
}
BENCHMARK(BM_CaptureGuards);

}  // namespace
