// The king guard over the position corpus: the mirrored position gives the mirrored
// candidates, nothing of the position changes and every candidate is a legal move.
//
// Candidates are compared as sets of (from, to, priority), with the pieces of both images
// numbered from the side to move: the rules scan pieces and attacker lists in piece-list slot
// order and cap what they add per square, so both images must visit them alike. The king
// steps weigh threat_value, which takes the first attacker of the squares the king guards in
// that order: where it differs between the two images for a step of the guarded king, the
// position is not compared. Several rules stop after a count of moves taken from a list sorted
// by score, where equal scores keep their slot order, so the mirror may keep other moves of the
// same standing: where the two lists differ they are compared by their priorities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "movegen/king_guard.h"
#include "movegen/material_tests.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/engine_services.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using candidate = std::tuple<int, int, int>;  // from (a drop: 200 + kind), to, priority
struct guard_answer {
    std::vector<candidate> list;
    std::vector<int> step_threats;  // threat_value of each king step, in step order
};

int mirror(int square) {
    return is_board_square(square) ? 110 - square : square;
}

// The king guard's candidates for the side to move at the given depth, checked for legality
// and for leaving the position untouched; empty for a side in check (it answers with its
// evasions instead).
guard_answer guard_candidates(bool mirrored, int depth) {
    cur_ply = 0;
    refresh_cur_pointers();
    test::number_pieces_from_side(teban);
    // No castle plan for either side: one left by an earlier test would steer one image only.
    reset_castle_plans();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = depth;
    best_gain = 0;
    build_attack_maps();
    const int side = teban;
    guard_answer answer;
    std::vector<candidate>& out = answer.list;
    if (is_in_check(side)) return answer;
    const int k = piece_list[0][king_slot(side)];
    if (is_board_square(k))
        for (int step : king_scan_steps)
            answer.step_threats.push_back(is_board_square(k + step) ? threat_value(k, k + step)
                                                                    : 0);
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen_king_guard(side);
    EXPECT_TRUE(before == test::state_snapshot::take());
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
        const int from = is_board_square(e.from) ? (mirrored ? mirror(e.from) : e.from)
                                                 : 200 + kind_of(cur_board[e.from]);
        const int to = (mirrored ? mirror(target_of(e.to)) : target_of(e.to)) | (e.to & 0x80);
        out.emplace_back(from, to, e.priority);
    }
    cur_movlist().count = 0;
    std::sort(out.begin(), out.end());
    return answer;
}

std::vector<int> priorities(const std::vector<candidate>& list) {
    std::vector<int> out;
    for (const candidate& c : list) out.push_back(std::get<2>(c));
    std::sort(out.begin(), out.end());
    return out;
}

// The king steps of the mirror image in the original's step order (each step negated).
std::vector<int> mirrored_steps(const std::vector<int>& steps) {
    if (steps.size() != 8) return steps;
    std::vector<int> out(8);
    for (int i = 0; i < 8; ++i) out[(i + 4) % 8] = steps[i];
    return out;
}

TEST(KingGuardCorpus, MirroredPositionsGiveMirroredCandidatesAndNothingChanges) {
    int candidates = 0, compared = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int depth : {0, 3}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const auto a = guard_candidates(false, depth);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = guard_candidates(true, depth);
            candidates += static_cast<int>(a.list.size());
            if (a.step_threats != mirrored_steps(b.step_threats)) continue;
            ++compared;
            if (a.list != b.list) {
                EXPECT_EQ(priorities(a.list), priorities(b.list)) << "depth " << depth;
            }
        }
    }
    EXPECT_GT(candidates, 0);
    EXPECT_GT(compared, 0);
}

// The free neighbours counted square by square with the tests spelled out: on the board, not
// attacked by the other side in the full map, and empty, the other side's or the side's king.
int plain_free_neighbours(int side, int square) {
    int n = 0;
    for (int step : king_scan_steps) {
        const int q = square + step;
        if (!is_board_square(q) || attack_map.full.count(q, side_index(side) ^ 1) != 0) continue;
        const int code = cur_board[q];
        if (code == empty_code || is_side_piece(code, opponent_of(side)) ||
            (is_king(code) && is_side_piece(code, side)))
            ++n;
    }
    return n;
}

// Every square of every corpus position (the edges and corners among them, whose neighbours
// run off the board), for both sides: the count agrees with the plain one.
TEST(KingGuardCorpus, FreeNeighboursMatchThePlainCount) {
    int free_squares = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        cur_ply = 0;
        refresh_cur_pointers();
        build_attack_maps();
        for (int side : {sente, gote})
            for (int square = 0; square < 100; ++square) {
                const int n = count_free_king_neighbours(side, square);
                const int expected =
                    is_board_square(square) ? plain_free_neighbours(side, square) : 0;
                ASSERT_EQ(n, expected) << side << " " << square;
                free_squares += n;
            }
    }
    EXPECT_GT(free_squares, 0);
}

// The king-side moves as they were once made: the whole guard run on a copy of the list to
// fill its context, then the rules near the king on the list itself.
void king_side_moves_after_a_guard_run(int side) {
    const movlist_t saved = cur_movlist();
    gen_king_guard(side);
    cur_movlist() = saved;
    if (!guard_context.guard_king_sq) return;
    guard_rules_near_king();
}

bool same_context(const guard_context_t& a, const guard_context_t& b) {
    return a.guard_side == b.guard_side && a.guard_index == b.guard_index &&
           a.guard_enemy_side == b.guard_enemy_side && a.guard_enemy_index == b.guard_enemy_index &&
           a.guard_king_sq == b.guard_king_sq && a.guard_free_neighbours == b.guard_free_neighbours;
}

// The king-side moves fill the guard's context without running the guard: the context and
// the list (entries, order and priorities, on top of moves already listed) must be those of a
// run that fills the context through the guard first, for both sides at every depth gate.
TEST(KingGuardCorpus, KingSideMovesNeedNoGuardRunForTheirContext) {
    int moves = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        cur_ply = 0;
        refresh_cur_pointers();
        reset_castle_plans();
        game_stage = static_cast<std::uint8_t>(game_phase());
        select_piece_values(0);
        best_gain = 0;
        build_attack_maps();
        for (int side : {sente, gote}) {
            for (int depth = 0; depth <= 4; ++depth) {
                search_depth = depth;
                // A list that already holds moves, among them king steps the rules may raise.
                cur_movlist().count = 0;
                const int k = cur_piece_list[king_slot(side)];
                for (int step : king_scan_steps) movlist_add(k, k + step, 1);
                const movlist_t seeded = cur_movlist();

                guard_context = {};
                king_side_moves_after_a_guard_run(side);
                const movlist_t expected = cur_movlist();
                const guard_context_t expected_context = guard_context;

                cur_movlist() = seeded;
                guard_context = {};
                gen_king_side_moves(side);
                const movlist_t& got = cur_movlist();
                EXPECT_TRUE(same_context(expected_context, guard_context)) << side << " " << depth;
                ASSERT_EQ(expected.count, got.count) << side << " " << depth;
                for (int i = 0; i < got.count; ++i) {
                    const movlist_entry& a = expected.entry[i];
                    const movlist_entry& b = got.entry[i];
                    EXPECT_TRUE(a.from == b.from && a.to == b.to && a.priority == b.priority)
                        << side << " " << depth << " entry " << i;
                }
                moves += got.count - seeded.count;
            }
        }
    }
    cur_movlist().count = 0;
    EXPECT_GT(moves, 0);
}

}  // namespace
}  // namespace quendo
