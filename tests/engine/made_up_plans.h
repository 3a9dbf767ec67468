// Enemy plan lists made up from a position, for the threat-answer soak and benchmark (made up
// rather than detected, so that every answered reason code turns up, not only those the plan
// rules find on the corpus). Each list holds up to 12 plans, sorted by
// score as the detector leaves them, whose reason codes run through every answered code in
// turn: enemy board moves onto squares their pieces reach (promoting where they may), enemy
// drops onto empty squares, and now and then a plan gone stale (any from, any target). Extra
// squares name pieces of either side, hand slots or nothing; extra values are squares or bytes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "support/board_text.h"

namespace quendo::test {

// The reason codes answer_threats answers, in code order.
inline const std::vector<int>& answered_codes() {
    static const std::vector<int> codes = [] {
        std::vector<int> out;
        for (int code = 0; code < 256; ++code)
            if (answer_generator_name(code)) out.push_back(code);
        return out;
    }();
    return codes;
}

// Fills plan_list with the enemy's made-up plans against the side (side code) on cur_ply;
// next_code is the index into answered_codes() of the next plan's code and moves on.
inline void make_up_plans(int side, play_rng& rng, std::size_t& next_code) {
    refresh_cur_pointers();
    const int enemy = opponent_of(side);
    std::vector<int> boards, drops, squares;
    for (int slot = 1; slot < piece_slots; ++slot) {
        const int at = cur_piece_list[slot];
        squares.push_back(at);
        if (is_board_square(at) && is_piece(cur_board[at]) && owner_of(cur_board[at]) == enemy)
            boards.push_back(at);
    }
    for (int h = first_hand_slot; h < hand_end[cur_ply]; ++h)
        if (is_piece(cur_board[h]) && owner_of(cur_board[h]) == enemy) drops.push_back(h);

    const std::vector<int>& codes = answered_codes();
    plan_list = {};
    const int wanted = 1 + rng.below(plan_list_capacity);
    for (int tries = 0; plan_list.count < wanted && tries < 40; ++tries) {
        int from = 0, to = 0;
        const int kind = rng.below(10);
        if (kind == 0) {
            from = rng.below(256);
            to = rng.below(256);
        } else if (kind <= 3 && !drops.empty()) {
            from = drops[rng.below(static_cast<int>(drops.size()))];
            to = 11 + rng.below(89);
            if (!is_board_square(to) || cur_board[to] != empty_code) continue;
        } else if (!boards.empty()) {
            from = boards[rng.below(static_cast<int>(boards.size()))];
            sq_list targets;
            if (move_targets(from, enemy, targets) == 0) continue;
            to = targets.square[rng.below(targets.count)];
            if (promotion_status_at(from, to) != 0 && rng.below(2)) to |= promote_flag;
        } else {
            continue;
        }
        const int x =
            rng.below(8) ? squares[rng.below(static_cast<int>(squares.size()))] : rng.below(256);
        const int v_pick = rng.below(4);
        const int v = v_pick == 0   ? 0
                      : v_pick == 1 ? rng.below(256)
                                    : squares[rng.below(static_cast<int>(squares.size()))];
        const int code = codes[next_code++ % codes.size()];
        plan_list.entry[plan_list.count++] = {static_cast<std::uint8_t>(from),
                                              static_cast<std::uint8_t>(to),
                                              static_cast<std::uint8_t>(1 + rng.below(60)),
                                              static_cast<std::uint8_t>(code),
                                              static_cast<std::uint8_t>(x),
                                              static_cast<std::uint8_t>(v)};
    }
    std::stable_sort(plan_list.entry, plan_list.entry + plan_list.count,
                     [](const plan_entry& a, const plan_entry& b) { return a.score > b.score; });
}

}  // namespace quendo::test
