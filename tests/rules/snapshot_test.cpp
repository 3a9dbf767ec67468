// The root snapshot's rule routines: the same answers as the stack's, and safe to call on the
// user interface thread while another thread works on plies 1 and up.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "movegen/evasions.h"
#include "position/attack_maps.h"
#include "position/root_snapshot.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

class Snapshot : public RulesTest {};

TEST_F(Snapshot, AgreesWithCheckMoveOnEveryCandidateOfPlayouts) {
    const auto positions = playout_positions(6, 90, 101);
    long compared = 0, legal = 0;
    for (std::size_t n = 0; n < positions.size(); n += 3) {
        load_playout(positions[n]);
        take_root_snapshot();
        const int side = positions[n].side;
        // Every own piece and every hand slot (and two past the hand end) to every square,
        // with and without the promotion mark: legal and illegal answers alike.
        std::vector<int> sources;
        for (int s = 11; s <= 99; ++s)
            if (is_side_piece(cur_board[s], side)) sources.push_back(s);
        for (int h = first_hand_slot; h < hand_end[0] + 2 && h < hand_slot_limit; ++h)
            sources.push_back(h);
        for (int from : sources)
            for (int to = 11; to <= 99; ++to)
                for (int mark : {0, promote_flag}) {
                    const int expected = check_move(from, to | mark, side);
                    ASSERT_EQ(snap_check_move(from, to | mark, side), expected)
                        << "position " << n << " move " << from << "-" << (to | mark);
                    ++compared;
                    legal += expected == move_legal;
                }
    }
    EXPECT_GT(compared, 100000);
    EXPECT_GT(legal, 1000);
}

TEST_F(Snapshot, PinsAndTargetsMatchTheStackVersions) {
    const auto positions = playout_positions(3, 80, 7);
    for (std::size_t n = 0; n < positions.size(); n += 5) {
        load_playout(positions[n]);
        take_root_snapshot();
        build_pin_lists();
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(root_snapshot.pins[i].count, pin_list[i].count) << n;
            for (int e = 0; e < pin_list[i].count; ++e) {
                EXPECT_EQ(root_snapshot.pins[i].entry[e].square, pin_list[i].entry[e].square);
                EXPECT_EQ(root_snapshot.pins[i].entry[e].pinner, pin_list[i].entry[e].pinner);
            }
        }
        for (int s = 11; s <= 99; ++s) {
            if (!is_board_square(s)) continue;
            sq_list a, b;
            for (int side : {sente, gote}) {
                attackers_of(s, side, 10, a);
                snap_attackers_of(s, side, 10, b);
                ASSERT_EQ(a.count, b.count);
                for (int i = 0; i < a.count; ++i) EXPECT_EQ(a.square[i], b.square[i]);
            }
            move_targets(s, owner_of(cur_board[s]), a);
            snap_move_targets(s, owner_of(cur_board[s]), b);
            ASSERT_EQ(a.count, b.count);
            EXPECT_EQ(snap_has_pawn_in_file(s, sente), has_pawn_in_file(s, sente));
        }
    }
}

// The user interface checks the human's input on the snapshot while the pondering worker
// owns the stack: run the snapshot routines on this thread while a second thread pushes and
// pops plies 1 and up, makes moves and questions them with the stack's own routines. Under
// ThreadSanitizer any shared write shows up as a race.
TEST_F(Snapshot, RoutinesRunBesideAThreadWorkingOnTheStack) {
    const auto positions = playout_positions(1, 60, 3);
    load_playout(positions.back());
    const int side = positions.back().side;
    take_root_snapshot();
    struct probe {
        int from, to, code;
    };
    std::vector<probe> probes;
    for (int s = 11; s <= 99; ++s)
        if (is_side_piece(cur_board[s], side))
            for (int to = 11; to <= 99; to += 3) probes.push_back({s, to, check_move(s, to, side)});
    for (int h = first_hand_slot; h < hand_end[0]; ++h)
        for (int to = 11; to <= 99; ++to) probes.push_back({h, to, check_move(h, to, side)});

    std::atomic<bool> stop{false};
    std::atomic<long> worker_nodes{0};
    std::thread worker([&] {
        // The pondering search's part: plies 1 and up, the pin lists, maps and key.
        while (!stop.load()) {
            cur_ply = 0;
            refresh_cur_pointers();
            std::vector<std::pair<int, int>> moves;
            for_each_candidate(opponent_of(side), [&](int from, int to, int code) {
                if (code == move_legal) moves.emplace_back(from, to);
                return false;
            });
            for (auto [from, to] : moves) {
                const int piece = cur_board[from], captured = cur_board[to & 0x7F];
                push_move(from, to, piece, captured);
                build_attack_maps();
                count_legal_moves(side);
                // The stack's own square lists, pin lists and candidate list.
                if (is_in_check(side)) gen_evasions(side);
                list_move_targets(to & 0x7F, opponent_of(side));
                pop_move(from, to, piece, captured);
                ++worker_nodes;
            }
        }
    });
    int mismatches = 0;
    // At least 40 rounds, and on until the worker has made moves too (on a loaded machine it
    // may not have started yet), so the two really run side by side.
    for (int round = 0; round < 40 || (worker_nodes.load() == 0 && round < 1000000); ++round)
        for (const probe& p : probes) {
            if (snap_check_move(p.from, p.to, side) != p.code) ++mismatches;
            sq_list list;
            snap_move_targets(p.from, side, list);
            snap_attackers_of(p.to, side, 10, list);
            snap_is_pawn_drop_mate(p.from, p.to);
        }
    stop = true;
    worker.join();
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(worker_nodes.load(), 0);
}

}  // namespace
}  // namespace quendo::test
