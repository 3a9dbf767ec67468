// The node move selection over the corpus: a thousand positions, each lifted by a random legal
// line of 0 to 3 plies (written into the search line with random tags, so the line-driven
// steps see their cases), selected at a random level. Every listed move must pass check_move,
// the list must be sorted and within its capacity, the position must be left as it was, and
// every step of the pipeline must fire somewhere over the run.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "generator_soak.h"
#include "plans/plan_list.h"
#include "position/move_rules.h"
#include "search/node_select.h"
#include "search/run_time.h"
#include "support/paths.h"
#include "support/scoped_globals.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

// The number of the step a trace line names ("16 early-cut" -> 16).
int step_number(const std::string& step) {
    return std::stoi(step.substr(0, step.find(' ')));
}

bool same_valid_entries(const attack_map_set& a, const attack_map_set& b) {
    for (const auto& [x, y] : {std::pair{&a.full, &b.full}, std::pair{&a.free, &b.free}})
        for (int square = 0; square < 100; ++square)
            for (int index = 0; index < 2; ++index) {
                if (x->count(square, index) != y->count(square, index)) return false;
                for (int i = 0; i < x->count(square, index); ++i)
                    if (x->attacker(square, index, i) != y->attacker(square, index, i))
                        return false;
            }
    return true;
}

class EvalSelectSoak : public BackendFixture {};

TEST_F(EvalSelectSoak, CorpusLines) {
    // The soak sets the search's state at random for each node; the tests after it start
    // from the state they found.
    ScopedGlobals keep(search_level, search_width, search_depth, threat_length, root_threat_mode,
                       no_pass_move, tseme_active, game_stage, brinkmate_table, killer_moves,
                       search_line, game_line_before_root, plan_list, plan_cache, plan_context,
                       capture_list);
    const std::vector<std::string> corpus = read_corpus();
    play_rng rng(20261215);
    std::set<int> fired;
    const int every = corpus.size() > 1000 ? static_cast<int>(corpus.size() / 1000) : 1;
    int selections = 0;
    int total_listed = 0;
    for (std::size_t index = 0; index < corpus.size() && selections < 1000; index += every) {
        const std::string& sfen = corpus[index];
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(set_sfen(sfen));
        for (int p = 0; p < 8; ++p) {
            search_line[p] = {};
            killer_moves[p] = {};
        }
        for (search_line_entry& e : game_line_before_root) e = {};
        select_piece_values(0);
        game_stage = static_cast<std::uint8_t>(game_phase());
        const int plies = rng.below(4);
        int side = teban;
        for (int p = 0; p < plies; ++p) {
            build_attack_maps();
            refresh_cur_pointers();
            std::vector<std::pair<int, int>> moves;
            for_each_candidate(side, [&](int from, int to, int code) {
                if (code == move_legal) moves.emplace_back(from, to);
                return false;
            });
            if (moves.empty()) break;
            const auto [from, to] = moves[rng.below(static_cast<int>(moves.size()))];
            search_line_entry& e = search_line[cur_ply];
            e = {static_cast<std::uint8_t>(from),
                 static_cast<std::uint8_t>(to),
                 cur_board[from],
                 cur_board[target_of(to)],
                 0,
                 0,
                 0,
                 0};
            if (push_move(from, to, cur_board[from], cur_board[target_of(to)]) != 0) break;
            e.tag = static_cast<std::uint8_t>(rng.below(4));
            side = opponent_of(side);
        }
        refresh_cur_pointers();
        search_level = rng.below(search_level_count);
        search_width = 1 + search_level / 2;
        search_depth = cur_ply;
        threat_length = rng.below(3) == 0 ? 1 + rng.below(3) : 0;
        root_threat_mode = rng.below(4) == 0 ? 1 : 0;
        no_pass_move = 0;
        tseme_active = rng.below(8) == 0 ? 1 : 0;
        if (cur_ply >= 1 && rng.below(2)) killer_moves[cur_ply].slot[0] = {77, 76};
        brinkmate_table.count = 1;
        brinkmate_table.entry[0] = {{search_line[0].from, search_line[0].to}, {0, 0}};
        const int type = tseme_active ? node_type_lookahead : rng.below(6) == 0 ? 2 : 0;
        cur_movlist().count = 0;
        count_hands();
        build_attack_maps();
        const state_snapshot before = state_snapshot::take();
        select_trace_on = true;
        node_cache_t cache;
        int result = 0;
        try {
            result = select_node_moves(type, side, cache);
        } catch (const search_stop&) {
            ADD_FAILURE() << "stopped";
        }
        select_trace_on = false;
        tseme_active = 0;
        ++selections;
        total_listed += cur_movlist().count;
        for (const select_trace_entry& t : select_trace) fired.insert(step_number(t.step));
        EXPECT_EQ(mate_result_store_on, 0);
        {
            // The position, its maps and key as they were. The hand tallies are left out: a
            // tally's slot field of a kind the hand no longer holds may keep a stale slot after
            // the tries played above the node, which nothing reads while the count is 0.
            state_snapshot after = state_snapshot::take();
            std::memcpy(after.tally, before.tally, sizeof after.tally);
            // The maps compare by their valid entries: a rebuild clears the counts only.
            EXPECT_TRUE(same_valid_entries(before.maps, after.maps)) << "the maps changed";
            after.maps = before.maps;
            EXPECT_TRUE(before == after) << "the selection changed the position";
        }
        const movlist_t& list = cur_movlist();
        EXPECT_LE(list.count, movlist_capacity);
        if (result >= 0 && result != select_mate_found) {
            EXPECT_EQ(result, list.count);
        }
        if (result == select_mate_found) {
            EXPECT_EQ(list.count, 1);
        }
        if (result < 0) continue;
        build_attack_maps();
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            if (i) {
                EXPECT_LE(e.priority, list.entry[i - 1].priority) << "entry " << i;
            }
            if (e.from == pass_from && e.to == pass_to) {
                EXPECT_NE(cur_ply, 0) << "a pass at the root";
                continue;
            }
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << "ply " << cur_ply << " move " << int(e.from) << " " << int(e.to);
        }
        if (::testing::Test::HasFailure()) break;
    }
    cur_ply = 0;
    refresh_cur_pointers();
    EXPECT_GE(selections, 1000);
    EXPECT_GT(total_listed, selections) << "the lists are nearly empty";
    std::string missing;
    for (int step : {2,  3,  4,  6,  7,  8,  9,  11, 13, 14, 16, 17, 18,
                     19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30})
        if (!fired.count(step)) missing += " " + std::to_string(step);
    EXPECT_EQ(missing, "") << "steps that never ran";
}

}  // namespace
}  // namespace quendo::test
