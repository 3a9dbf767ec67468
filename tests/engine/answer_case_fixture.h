// Shared by the threat-answer generator tests: one enemy plan put into plan_list for a small
// position, the generator run on it, and the candidates read back exactly; the same case run
// on the colour-mirrored position (gote answering) must give the mirrored list, and no call
// may change the position, its maps or its hands.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/hand_tally.h"
#include "position/types.h"
#include "target_fixture.h"

namespace quendo::test {

// A plan's from given as the negated kind is the enemy's hand slot of that kind (a drop).
constexpr int drop_of(int kind) {
    return -kind;
}

struct answer_case {
    const char* name;
    const char* sfen;  // the answering side is the side to move
    void (*generator)(int);
    int reason;
    int from;
    int to;  // + 0x80 promotes
    int x = 0;
    int v = 0;
    int score = 20;
    const char* expected = "";
    node_setup node = {};
};

inline int side_to_move(const std::string& sfen) {
    return sfen.find(" b ") != std::string::npos ? sente : gote;
}

// Board squares are turned round; anything else (0, a value, a to byte past the board) stays.
inline int mirrored_square(int s, bool mirrored) {
    return mirrored && is_board_square(s) ? 110 - s : s;
}

// Sets the node, fills answer_context for the side to move and writes the single plan.
inline void set_answer_case(const answer_case& c, bool mirrored) {
    const std::string sfen = mirrored ? mirror_sfen(c.sfen) : c.sfen;
    ASSERT_TRUE(set_target_node(sfen, c.node)) << sfen;
    const int side = side_to_move(sfen);
    fill_answer_context(side);
    const int enemy_index = side_index(opponent_of(side));
    const int from =
        c.from < 0 ? hand_slot(enemy_index, -c.from) : mirrored_square(c.from, mirrored);
    const int to = mirrored_square(c.to & 0x7F, mirrored) | (c.to & 0x80);
    plan_list.count = 1;
    plan_list.entry[0] = {static_cast<std::uint8_t>(from),
                          static_cast<std::uint8_t>(to),
                          static_cast<std::uint8_t>(c.score),
                          static_cast<std::uint8_t>(c.reason),
                          static_cast<std::uint8_t>(mirrored_square(c.x, mirrored)),
                          static_cast<std::uint8_t>(mirrored_square(c.v, mirrored))};
}

// The candidates as "from to priority" with drops named by kind ("P*55"), squares turned
// round when mirrored, sorted: the two sides' hand slots and piece-list orders differ.
inline std::string normalised_candidates(bool mirrored) {
    static const char* const kind_letters = "?PLNSGBRK";
    std::vector<std::string> items;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int to = mirrored_square(e.to & 0x7F, mirrored);
        std::string from;
        if (is_hand_slot(e.from)) {
            from = std::string(1, kind_letters[unpromoted_kind(ply_board[cur_ply][e.from])]) + "*";
        } else {
            from = std::to_string(mirrored_square(e.from, mirrored));
        }
        items.push_back(from + " " + std::to_string(to) + ((e.to & 0x80) ? "+" : "") + " " +
                        std::to_string(e.priority));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Runs each case: the exact list, the mirror property and the no-mutation property.
inline void run_answer_cases(std::initializer_list<answer_case> cases) {
    for (const answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_answer_case(c, false);
        const state_snapshot before = state_snapshot::take();
        c.generator(1);
        EXPECT_TRUE(state_snapshot::take() == before) << "the position changed";
        EXPECT_EQ(candidates_text(), c.expected);
        const std::string plain = normalised_candidates(false);

        set_answer_case(c, true);
        c.generator(1);
        EXPECT_EQ(normalised_candidates(true), plain) << "mirrored";
    }
    plan_list.count = 0;
}

// The soak of a family of answers: at every ply of the random lines over the corpus, up to 12
// made-up enemy plans (a board move of an enemy piece to a square it reaches, a drop on a
// random square, or a from picked from any square or slot, which is often stale; random extra
// bytes and promotion bits) and every generator run on every plan. Returns the candidates.
template <std::size_t N>
int soak_answers(void (*const (&generators)[N])(int), std::uint32_t seed) {
    play_rng rng(seed);
    const int total = soak_generator(
        [&](int side) {
            search_depth = rng.below(4);
            const int enemy = opponent_of(side);
            fill_answer_context(side);
            plan_list = {};
            while (plan_list.count < plan_list_capacity) {
                int from = 11 + rng.below(hand_end[cur_ply] - 11);
                int to = 11 + rng.below(89);
                const int code = cur_board[from];
                if (is_board_square(from) && is_piece(code) && owner_of(code) == enemy &&
                    rng.below(4) != 0) {
                    sq_list targets;
                    if (move_targets(from, enemy, targets) != 0)
                        to = targets.square[rng.below(targets.count)];
                }
                if (rng.below(4) == 0) to |= promote_flag;
                const int x = rng.below(3) ? cur_piece_list[1 + rng.below(40)] : rng.below(256);
                const int v = rng.below(3) ? cur_piece_list[1 + rng.below(40)] : rng.below(256);
                plan_list.entry[plan_list.count++] = {static_cast<std::uint8_t>(from),
                                                      static_cast<std::uint8_t>(to),
                                                      static_cast<std::uint8_t>(1 + rng.below(60)),
                                                      0,
                                                      static_cast<std::uint8_t>(x),
                                                      static_cast<std::uint8_t>(v)};
            }
            for (int i = 1; i <= plan_list.count; ++i) {
                // Code 134 reads the to byte as stored; the reason matters to no other answer.
                plan_list.entry[i - 1].reason = rng.below(2) ? 134 : 1;
                for (auto* generator : generators) generator(i);
            }
        },
        seed, 3, 2);
    plan_list.count = 0;
    return total;
}

}  // namespace quendo::test
