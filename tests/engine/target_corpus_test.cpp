// Properties of the target generators over the position corpus: for every threat of the
// opponent's capture list, the mirrored position gives the mirrored candidates, nothing of the
// position changes, and every candidate is a legal move. Threats that no longer stand add
// nothing.
//
// Attacker lists run in piece-list slot order, which a position and its mirror image assign
// differently, so candidates of equal standing may enter the list in another order: the lists
// are compared as sets of (from, to, priority). The guard generator also stops after a count
// of added moves, so where equal scores straddle that cut the mirror may keep other moves of
// the same standing: its lists are compared by their priorities. It also reads the other of
// the first two threats and the threat's index, which follow the capture list's order of
// equal net gains (the list's own scan order): it is compared only where no two threats share
// a net gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "plans/target_generators.h"
#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using candidate = std::tuple<int, int, int>;  // from (a drop: 200 + kind), to, priority
// Per threat (attacker, target): the candidates of each generator and its result.
using threat_key = std::pair<int, int>;
struct threat_answer {
    std::vector<candidate> lists[5];
    int results[5] = {};
    bool distinct_nets = true;
    bool operator==(const threat_answer&) const = default;
};

int mirror(int square) {
    return is_board_square(square) ? 110 - square : square;
}

// Runs one generator on an empty list of cur_ply, checks that it changed nothing but the list
// and that every candidate is legal, and returns the candidates in list order.
template <typename Fn>
std::vector<candidate> run_generator(Fn&& fn, int side, bool mirrored, int& result) {
    cur_movlist().count = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    result = fn();
    EXPECT_TRUE(before == test::state_snapshot::take());
    std::vector<candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        EXPECT_EQ(check_move(e.from, e.to, side), move_legal) << int(e.from) << " " << int(e.to);
        const int from = is_board_square(e.from) ? (mirrored ? mirror(e.from) : e.from)
                                                 : 200 + kind_of(cur_board[e.from]);
        const int to = (mirrored ? mirror(target_of(e.to)) : target_of(e.to)) | (e.to & 0x80);
        out.emplace_back(from, to, e.priority);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> priorities(const std::vector<candidate>& list) {
    std::vector<int> out;
    for (const candidate& c : list) out.push_back(std::get<2>(c));
    std::sort(out.begin(), out.end());
    return out;
}

std::map<threat_key, threat_answer> collect(bool mirrored) {
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    search_width = 6;
    build_attack_maps();
    const int side = teban;
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    const auto sq = [mirrored](int s) { return mirrored ? mirror(s) : s; };

    std::map<threat_key, threat_answer> out;
    // A side in check answers with its evasions; the target loop does not run.
    if (is_in_check(side)) return out;
    const capture_list_t threats = capture_list[1];
    bool distinct_nets = true;
    for (int i = 1; i < threats.count; ++i)
        if (threats.entry[i].net == threats.entry[i - 1].net) distinct_nets = false;
    for (int i = 0; i < threats.count; ++i) {
        const int a = threats.entry[i].attacker;
        const int t = threats.entry[i].target;
        const int s = 4 * threats.entry[i].net;
        threat_answer answer;
        answer.distinct_nets = distinct_nets;
        answer.lists[0] = run_generator([&] { return gen_target_exchange(t, s, side); }, side,
                                        mirrored, answer.results[0]);
        answer.lists[1] = run_generator([&] { return gen_target_escape(a, t, s, side, i + 1); },
                                        side, mirrored, answer.results[1]);
        answer.lists[2] = run_generator([&] { return gen_counter_capture(a, t, s, side); }, side,
                                        mirrored, answer.results[2]);
        answer.lists[3] = run_generator(
            [&] {
                gen_guarded_pawn_strike(a, t, s, side);
                return 0;
            },
            side, mirrored, answer.results[3]);
        answer.lists[4] = run_generator([&] { return gen_target_guard(a, t, s, side, i + 1); },
                                        side, mirrored, answer.results[4]);
        out[{sq(a), sq(t)}] = answer;
    }
    cur_movlist().count = 0;
    return out;
}

TEST(TargetCorpus, MirroredThreatsGiveMirroredCandidatesAndNothingChanges) {
    int threats = 0, candidates = 0, guards_compared = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const auto a = collect(false);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        const auto b = collect(true);
        EXPECT_EQ(a.size(), b.size());
        for (const auto& [key, answer] : a) {
            const auto it = b.find(key);
            if (it == b.end()) {
                ADD_FAILURE() << "threat " << key.first << " " << key.second << " not mirrored";
                continue;
            }
            for (int g = 0; g < 5; ++g) {
                const auto& mine = answer.lists[g];
                const auto& theirs = it->second.lists[g];
                if (g == 4 && !answer.distinct_nets) continue;
                if (g == 4) {
                    ++guards_compared;
                    EXPECT_EQ(priorities(mine), priorities(theirs))
                        << "guard, threat " << key.first << " " << key.second;
                } else {
                    EXPECT_EQ(mine, theirs)
                        << "generator " << g << " threat " << key.first << " " << key.second;
                }
                EXPECT_EQ(answer.results[g], it->second.results[g]) << "generator " << g;
                candidates += static_cast<int>(mine.size());
            }
            ++threats;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(threats, 1000);
    EXPECT_GT(candidates, 1000);
    EXPECT_GT(guards_compared, 500);
}

// Threats that do not stand: a target holding an enemy piece, an empty target no enemy piece
// attacks, and every target of the side's pieces with an attacker square that holds no enemy
// piece. Nothing is added and nothing changes.
TEST(TargetCorpus, StaleThreatsAddNothing) {
    const std::vector<std::string> corpus = test::read_corpus();
    for (std::size_t n = 0; n < corpus.size(); n += 97) {
        SCOPED_TRACE(corpus[n]);
        ASSERT_TRUE(test::set_sfen(corpus[n]));
        game_stage = static_cast<std::uint8_t>(game_phase());
        build_attack_maps();
        const int side = teban;
        const int enemy_index = side_index(opponent_of(side));
        for (int t = 0; t < 128; ++t) {
            const int code = is_board_square(t) ? cur_board[t] : 0;
            const bool own = is_piece(code) && owner_of(code) == side;
            const bool unattacked_empty = is_board_square(t) && code == empty_code &&
                                          attack_map.free.count(t, enemy_index) == 0;
            if (!own && is_board_square(t) && code == empty_code && !unattacked_empty) continue;
            // An own target with an attacker square that holds one of the side's own pieces;
            // otherwise an attacker square that cannot reach an empty T.
            const int a = own ? t : 55;
            cur_movlist().count = 0;
            const test::state_snapshot before = test::state_snapshot::take();
            if (!own) {
                gen_target_exchange(t, 40, side);
                gen_guarded_pawn_strike(a, t, 40, side);
            }
            gen_target_escape(a, t, 40, side, 1);
            gen_counter_capture(a, t, 40, side);
            gen_target_guard(a, t, 40, side, 1);
            EXPECT_EQ(cur_movlist().count, 0) << "target " << t;
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
    }
}

TEST(TargetCorpus, NoOwnKingAddsNothing) {
    // The rook takes the lone silver with its king on 99; without that king nothing is added.
    ASSERT_TRUE(test::set_sfen("4k4/9/9/4s4/4R4/9/9/9/9 b - 1"));
    build_attack_maps();
    cur_movlist().count = 0;
    EXPECT_EQ(gen_target_exchange(55, 20, sente), 0);
    EXPECT_EQ(gen_target_escape(54, 55, 20, sente, 1), 0);
    EXPECT_EQ(gen_target_guard(54, 55, 20, sente, 1), 0);
    gen_counter_capture(54, 55, 20, sente);
    EXPECT_EQ(cur_movlist().count, 0);
}

}  // namespace
}  // namespace quendo
