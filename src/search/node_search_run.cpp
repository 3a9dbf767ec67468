/*
 * Prepares ply 0 and the tables, selects the root candidates once, then searches them in list
 * order with one think state. Each finished move can raise the lower bound for the moves after it,
 * and a beta cut-off or the time check ends the loop early. The node search works through globals,
 * so the order matters: hash, hands and node state are set before selection, and side and depth
 * are put back after each move.
 */
#include "search/node_search_run.h"

#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "position/attack_maps.h"
#include "position/check_escape.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/related_probe.h"
#include "search/table_slot.h"
#include "search/think_state.h"
#include "search/tt.h"
#include "tsume/mate_result.h"

namespace quendo {

// Indexed directly by options.level when no width is given, so the level must lie in 0 to 7.
const std::uint8_t level_search_width[8] = {1, 1, 2, 3, 3, 4, 4, 5};

void node_search_tables(bool clear) {
    tt_alloc();
    node_hash_alloc();
    mate_result_alloc();
    if (!clear) return;
    tt_clear();
    node_hash_clear();
    mate_result_clear();
}

node_search_result run_node_search(int side, const node_search_options& options) {
    node_search_result result;
    cur_ply = 0;
    refresh_cur_pointers();
    compute_hash();
    count_hands();

    score_inf = score_inf_for(teai);
    // The stage, value set and plans are the caller's; everything else a search reads starts
    // afresh.
    search_node_state =
        search_node_state_t(side, game_stage, options.level,
                            options.width >= 0 ? options.width : level_search_width[options.level]);
    think_state_t think;
    eval_noise_flag = options.deterministic ? 0 : 1;
    eval_count = 0;
    restart_escape_clock_count();
    if (options.deterministic) pattern_table_reset();
    node_search_tables(options.clear_tables);
    clear_pv_table();
    store_ply_hash(side);
    // Both related-key roots: the solvers' and the one the search-line probes start from.
    related_probe_set_root();
    set_search_root_key();

    const std::uint32_t nodes_before = node_count;
    // Only the pair 0, 0 stands for the full window. A single zero is a real bound: 0, 50 is
    // searched as given.
    const int alpha = options.alpha == 0 && options.beta == 0 ? -score_inf : options.alpha;
    const int beta = options.alpha == 0 && options.beta == 0 ? score_inf : options.beta;
    node_cache_t cache;
    build_attack_maps();
    const int selected = select_node_moves(node_type_normal, side, cache);
    refresh_cur_pointers();
    // The loop walks a copy, so the root order stays fixed whatever the searches do to the ply's
    // own list.
    const movlist_t list = cur_movlist();
    result.root_moves = selected < 0 ? 0 : list.count;
    if (selected < 0) {
        result.value = -score_inf;
    } else if (selected == select_mate_found && list.count > 0) {
        result.value = score_inf;
        result.best = {list.entry[0].from, list.entry[0].to};
        store_pv_move(0, list.entry[0].from, list.entry[0].to, cur_board[list.entry[0].from], true);
    } else {
        int best = -score_inf;
        int bound = alpha;
        node_refutations refutations;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            cur_move = {e.from, e.to};
            int value = 0;
            const int r = search_one_move(think, bound, beta, &value, refutations, e.tag);
            node_side = side;
            search_depth = 0;
            if (think.time_up) {
                // The unfinished move's value means nothing.
                result.time_up = true;
                break;
            }
            // A rejected move has no score, so it neither counts as searched nor competes for the
            // best move.
            if (r == search_one_rejected) continue;
            ++result.searched;
            // Best is tracked apart from the bound: with alpha 50 and scores 20 and 35 the result
            // is 35, while the bound stays 50. On equal scores the earlier move is kept.
            if (value > best) {
                best = value;
                result.best = {e.from, e.to};
            }
            if (value > bound) bound = value;
            if (r == search_one_cutoff) break;
        }
        result.value = best;
    }
    for (int i = 0; i < pv_row_length && pv_table[0][i].from != 0; ++i)
        result.line.push_back(pv_table[0][i]);
    result.nodes = node_count - nodes_before;
    result.stats = think.node_search_stats;
    return result;
}

}  // namespace quendo
