// Properties of the interposition and counter-attack target generators over the position
// corpus, for each of the opponent's first four threats: every candidate is a legal move,
// nothing of the position changes, and the colour-mirrored position gives the mirrored list.
//
// The mirror is compared where the lists cannot have been cut: the attacker lists run in
// piece-slot order, which the mirrored text assigns in the other direction among pieces of one
// kind, so a cap or a stop inside an attacker loop may keep other candidates of equal rank.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "plans/target_counter.h"
#include "plans/target_interpose.h"
#include "position/move_rules.h"
#include "search/capture_list.h"
#include "target_fixture.h"

namespace quendo {
namespace {

struct generator {
    const char* name;
    std::function<void(int a, int t, int s, int side, int index)> call;
    int cap;  // lists shorter than this were not cut
};

const std::vector<generator>& generators() {
    static const std::vector<generator> all = {
        {"gen_target_interpose",
         [](int, int t, int s, int side, int index) { gen_target_interpose(t, s, side, 0, index); },
         5},
        {"gen_pin_attacker",
         [](int a, int t, int s, int side, int) { gen_pin_attacker(a, t, s, side); }, 1000},
        {"gen_major_target_reply",
         [](int, int t, int s, int side, int) { gen_major_target_reply(t, s, side); }, 1000},
        {"gen_discovered_counter",
         [](int a, int t, int s, int side, int) { gen_discovered_counter(a, t, s, side); }, 1000},
        {"gen_bishop_fork_drop",
         [](int a, int t, int s, int side, int) { gen_bishop_fork_drop(a, t, s, side); }, 1000},
        {"gen_attack_attacker_defender",
         [](int a, int t, int s, int side, int) { gen_attack_attacker_defender(a, t, s, side); },
         5},
        {"gen_fork_reply",
         [](int a, int t, int s, int side, int) { gen_fork_reply(a, t, s, side); }, 2},
        {"gen_knight_vs_pawn_push",
         [](int a, int t, int s, int side, int) { gen_knight_vs_pawn_push(a, t, s, side); }, 1000},
    };
    return all;
}

using move_key = std::tuple<int, int, int>;  // from (board square or 200 + kind), to, priority

int target_reply_corpus_mirror(int square) {
    return is_board_square(square) ? 110 - square : square;
}

// Per generator and threat: the sorted candidates (squares turned round when `mirrored`), or
// an empty marker list when the list may have been cut.
std::vector<std::vector<move_key>> run_all(bool mirrored, int& legal_moves) {
    std::vector<std::vector<move_key>> out;
    cur_ply = 0;
    refresh_cur_pointers();
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = 0;
    build_attack_maps();
    const int side = teban;
    // A side in check answers with evasions, never through the target loop.
    if (is_in_check(side)) return out;
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    const capture_list_t threats = capture_list[1];
    const test::state_snapshot before = test::state_snapshot::take();
    for (const generator& g : generators()) {
        for (int i = 0; i < std::min<int>(threats.count, 4); ++i) {
            const capture_entry& e = threats.entry[i];
            cur_movlist().count = 0;
            // The position of the threat in the list differs between the two colours where
            // net gains tie, so the mirror runs without a second target (index 3).
            g.call(e.attacker, e.target & 0x7F, 4 * e.net, side, 3);
            EXPECT_TRUE(before == test::state_snapshot::take()) << g.name;
            std::vector<move_key> list;
            const movlist_t& moves = cur_movlist();
            for (int m = 0; m < moves.count; ++m) {
                const movlist_entry& c = moves.entry[m];
                EXPECT_EQ(check_move(c.from, c.to, side), move_legal)
                    << g.name << " " << int(c.from) << " " << int(c.to);
                ++legal_moves;
                const int from = is_board_square(c.from)
                                     ? (mirrored ? target_reply_corpus_mirror(c.from) : c.from)
                                     : 200 + kind_of(cur_board[c.from]);
                const int to =
                    (mirrored ? target_reply_corpus_mirror(target_of(c.to)) : target_of(c.to)) |
                    (c.to & promote_flag);
                list.emplace_back(from, to, c.priority);
            }
            std::sort(list.begin(), list.end());
            if (moves.count >= g.cap) list.assign(1, move_key{-1, -1, -1});
            out.push_back(std::move(list));
        }
        // The threat list as the generators saw it, keyed by squares, for the comparison.
        std::vector<move_key> keys;
        for (int i = 0; i < std::min<int>(threats.count, 4); ++i)
            keys.emplace_back(mirrored ? target_reply_corpus_mirror(threats.entry[i].attacker)
                                       : threats.entry[i].attacker,
                              mirrored ? target_reply_corpus_mirror(threats.entry[i].target & 0x7F)
                                       : threats.entry[i].target & 0x7F,
                              threats.entry[i].net);
        out.push_back(keys);
    }
    return out;
}

TEST(TargetReplyCorpus, LegalUnchangedAndMirrored) {
    int legal_moves = 0, compared = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        const auto a = run_all(false, legal_moves);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        int ignored = 0;
        const auto b = run_all(true, ignored);
        // Compared only where both colours list the same threats in the same order.
        if (!a.empty() && a.size() == b.size() && a.back() == b.back()) {
            EXPECT_EQ(a, b);
            ++compared;
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(legal_moves, 100);
}

}  // namespace
}  // namespace quendo
