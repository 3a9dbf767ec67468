// The defence answers along lines over the quiet corpus nodes, for the side to move: the
// origin, counter-check and back-up answers against each of the opponent's board moves (its
// origin still occupied, as the brinkmate search passes a threatened move), the fork and
// attack-move answers on the squares around the own king. Items are answer calls.
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "corpus_nodes.h"
#include "movegen/defence.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/board_tables.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace {

using namespace quendo;

struct answered_move {
    std::uint8_t from;
    std::uint8_t to;
};

// The node as the defence generator leaves it for its answers, and the opponent's moves.
std::vector<answered_move> set_node(const std::string& sfen) {
    test::set_sfen(sfen);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    count_hands();
    build_attack_maps();
    const int side = teban;
    defence_context.own_index = static_cast<std::uint8_t>(side_index(side));
    defence_context.opponent_index = static_cast<std::uint8_t>(1 - side_index(side));
    std::vector<answered_move> moves;
    const int enemy = opponent_of(side);
    for (int from = 11; from <= 99; ++from) {
        if (!is_board_square(from) || !is_side_piece(cur_board[from], enemy)) continue;
        sq_list targets;
        move_targets(from, enemy, targets);
        for (int j = 0; j < targets.count; ++j)
            moves.push_back({static_cast<std::uint8_t>(from), targets.square[j]});
    }
    return moves;
}

void BM_DefenceLineAnswers(benchmark::State& state) {
    const std::vector<std::string>& list = bench::quiet_corpus_nodes();
    if (list.empty()) {
        state.SkipWithError("no corpus position fits");
        return;
    }
    std::size_t i = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<answered_move> moves = set_node(list[i++ % list.size()]);
        const int side = teban;
        const int king = cur_piece_list[king_slot(side)];
        const int enemy_king = cur_piece_list[opponent_king_slot(side)];
        state.ResumeTiming();
        for (const answered_move& m : moves) {
            cur_movlist().count = 0;
            defence_context.threat_from = m.from;
            defence_context.threat_to = m.to;
            def_attack_along_origin(side, m.from, m.to);
            def_counter_check_line(m.from, m.to, side, enemy_king);
            def_back_up_attackers(side, m.to);
            calls += 3;
        }
        if (is_board_square(king)) {
            for (int d : king_scan_steps) {
                cur_movlist().count = 0;
                def_fork_attacker_and_king(king + d, 50, side);
                def_attack_square_moves(side, king + d, 0, 0);
                calls += 2;
            }
        }
        benchmark::DoNotOptimize(cur_movlist().count);
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_DefenceLineAnswers);

}  // namespace
