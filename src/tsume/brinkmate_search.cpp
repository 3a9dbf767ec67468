#include "tsume/brinkmate_search.h"

#include <algorithm>
#include <cstdint>

#include "movegen/defence.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/types.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_ply_scope.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/run_time.h"
#include "search/search_guard.h"
#include "tsume/long_hash.h"
#include "tsume/long_search.h"
#include "tsume/mate_result.h"
#include "tsume/short_search.h"
#include "tsume/tsume_state.h"

namespace quendo {

bool hissi_trace_on = false;
std::vector<hissi_step> hissi_trace;

namespace {

void trace(const hissi_step& step) {
    if (hissi_trace_on) hissi_trace.push_back(step);
}

// Each threat test runs at most this long.
constexpr int threat_test_ms = 50;
// The deepest threat test the search asks for (depth 7 with a capture of a major piece).
constexpr int deepest_threat = 9;

// Mates found by a threat test go into mate_result for the quick mate search; outside the
// tests the flag is as the caller had it.
class mate_store_scope {
  public:
    mate_store_scope() : saved_(mate_result_store_on) { mate_result_store_on = 1; }
    ~mate_store_scope() { mate_result_store_on = saved_; }
    mate_store_scope(const mate_store_scope&) = delete;
    mate_store_scope& operator=(const mate_store_scope&) = delete;

  private:
    std::uint8_t saved_;
};

// Captures of these kinds make a threat worth a deeper test at depth 7.
bool captures_major(int captured) {
    if (!is_piece(captured)) return false;
    switch (kind_of(captured)) {
        case kind_silver:
        case kind_gold:
        case kind_bishop:
        case kind_rook:
        case kind_promoted_silver:
        case kind_horse:
        case kind_dragon:
            return true;
        default:
            return false;
    }
}

int piece_at(int from) {
    return cur_board[from];
}

int captured_at(int from, int to) {
    return is_drop_from(from) ? empty_code : cur_board[target_of(to)];
}

// Records the move made at cur_ply in the search line and the solvers' line, then makes it on
// the next ply with a fresh key.
void play_on_next_ply(int from, int to) {
    const int p = cur_ply;
    search_line[p] = search_line_entry{static_cast<std::uint8_t>(from),
                                       static_cast<std::uint8_t>(to),
                                       static_cast<std::uint8_t>(piece_at(from)),
                                       static_cast<std::uint8_t>(captured_at(from, to)),
                                       0,
                                       0,
                                       0,
                                       0};
    write_line(from, to, 0);
    cur_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    ++cur_ply;
    copy_parent_ply();
    make_current_move();
    compute_hash();
}

// Back to ply p with the key it had; the tallies are counted again for that ply.
void step_back(int p, const zobrist_words& key) {
    cur_ply = p;
    refresh_cur_pointers();
    zobrist_key = key;
    count_hands();
}

// What a threat test may spend: 50 ms, less when the budget has less left; 0 when the budget
// is spent.
struct test_clock {
    int budget_ms = 0;
    std::uint32_t start = 0;
    int time_for_test() const {
        if (budget_ms <= 0) return threat_test_ms;
        const int left = budget_ms - static_cast<int>(tick_count() - start);
        return std::clamp(left, 0, threat_test_ms);
    }
};

struct candidate {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t priority = 0;
};

// The search proper, inside the caller's scope; 2 means the budget ran out (answered as 0).
int filter_moves(int side, int depth, const test_clock& clock) {
    constexpr int budget_spent = 2;
    const int root = cur_ply;
    const int opp = opponent_of(side);
    movlist_t& root_list = movlist[root];
    root_list.count = 0;
    brinkmate_table.count = 0;
    build_attack_maps();
    const int own_king = cur_piece_list[king_slot(side)];
    if (is_board_square(own_king) && attack_map.full.count(own_king, side_index(opp)) > 0) return 0;
    // The candidate, a defence and the solver's lines above them must fit on the stack.
    if (!has_ply_headroom(root + 2, std::max(depth, deepest_threat))) return 0;

    count_hands();
    gen_king_zone_attack(side, 0, 0);
    movlist_filter_sort();
    const int cap = hissi_candidate_cap(search_level);
    const int n = std::min<int>(root_list.count, cap);
    candidate moves[movlist_capacity];
    for (int i = 0; i < n; ++i)
        moves[i] = {root_list.entry[i].from, root_list.entry[i].to, root_list.entry[i].priority};
    root_list.count = 0;

    const zobrist_words root_key = zobrist_key;
    for (int c = 0; c < n; ++c) {
        const candidate m = moves[c];
        const int captured = captured_at(m.from, m.to);
        play_on_next_ply(m.from, m.to);
        const zobrist_words threat_key = zobrist_key;
        const int threat_depth = depth == 7 && captures_major(captured) ? deepest_threat : depth;

        int time = clock.time_for_test();
        if (time == 0) {
            step_back(root, root_key);
            return budget_spent;
        }
        int r;
        {
            mate_store_scope store;
            r = hissi_threat_test(side, 0, threat_depth, time);
        }
        if (r == tsume_stopped) return -1;
        if (r <= 0) {
            step_back(root, root_key);
            trace({m.from, m.to, m.priority});
            continue;
        }

        // A threat: the candidate joins the root list, its threat the table.
        const move_pair threat = cur_move;
        const int slot = root_list.count;
        root_list.entry[slot] = movlist_entry{
            m.from,        m.to, static_cast<std::uint8_t>(std::min(m.priority + 100, 255)),
            tag_brinkmate, 0,    0};
        root_list.count = static_cast<std::uint8_t>(slot + 1);
        brinkmate_table.entry[slot] = brinkmate_entry{{m.from, m.to}, threat};
        brinkmate_table.count = root_list.count;

        // The opponent's defences against that threat, each tested for the threat again.
        const int defence_ply = cur_ply;
        cur_move = threat;
        gen_defence(opp);
        const movlist_t defences = movlist[defence_ply];
        bool held = true;
        hissi_step step{m.from, m.to, m.priority, true};
        for (int d = 0; d < defences.count && held; ++d) {
            const movlist_entry& e = defences.entry[d];
            play_on_next_ply(e.from, e.to);
            time = clock.time_for_test();
            if (time == 0) {
                step_back(root, root_key);
                return budget_spent;
            }
            {
                mate_store_scope store;
                r = hissi_threat_test(side, 0, depth, time);
            }
            if (r == tsume_stopped) return -1;
            step_back(defence_ply, threat_key);
            if (r > 0) continue;
            held = false;
            step.defence_from = e.from;
            step.defence_to = e.to;
            // A cheap attacker taken back on its square was no real candidate.
            if (m.priority <= 30 && target_of(e.to) == target_of(m.to)) {
                root_list.count = static_cast<std::uint8_t>(root_list.count - 1);
                step.removed = true;
            }
        }
        trace(step);
        step_back(root, root_key);
        if (held) {
            cur_move = {m.from, m.to};
            return 1;
        }
    }
    return 0;
}

}  // namespace

int hissi_candidate_cap(int level) {
    return level < 3 ? 9 : level < 5 ? 20 : 25;
}

int hissi_threat_test(int side, int mode, int depth, int time_ms) {
    if (depth <= 1) return tsume_short_search(side, mode, 1, time_ms);
    if (tsume_long_hash == nullptr && tsume_long_hash_alloc() != 0) return 0;
    return tsume_long_search(side, mode, time_ms == 0 ? threat_test_ms : time_ms, depth);
}

int hissi_filter(int side, int depth, int budget_ms) {
    hissi_trace.clear();
    const test_clock clock{budget_ms, tick_count()};
    int r = 0;
    move_pair found{};
    {
        node_ply_scope scope;
        try {
            r = filter_moves(side, depth, clock);
            found = cur_move;
        } catch (const search_stop&) {
            r = -1;
        }
    }
    if (r == 1) cur_move = found;
    return r == 1 || r == -1 ? r : 0;
}

int hissi_search(int side, int flag, int depth, int budget_ms) {
    // Flag 1 asks for the threats only, which is all the search does.
    (void)flag;
    return hissi_filter(side, depth, budget_ms);
}

}  // namespace quendo
