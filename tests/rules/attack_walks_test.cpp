// The table-driven walks of the attack primitives and the attack-map build against plain
// step-by-step walks: the same squares in the same order (callers keep the first of equal
// candidates), for every piece code on every square of play-out boards, walls and knight
// jumps round the edges included.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/step_table.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

using board_t = std::array<std::uint8_t, board_bytes>;

std::vector<int> as_vector(const sq_list& list) {
    return {list.square, list.square + list.count};
}

// The walk of each step in the kind's order: for moves own pieces and walls end it before,
// enemy pieces end it after; for control only walls end it before.
std::vector<int> plain_walk(const board_t& board, int s, int side, bool control) {
    std::vector<int> out;
    const int code = board[s];
    const int kind = code & 0x0F;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        const int step = side ? -piece_steps[kind][i] : piece_steps[kind][i];
        for (int t = step_from(s, step);; t += step) {
            const int there = board[t];
            if (there == wall_code || (!control && is_side_piece(there, side))) break;
            out.push_back(t);
            if (there != empty_code || !piece_slides[kind][i]) break;
        }
    }
    if (out.size() > static_cast<std::size_t>(sq_list_capacity)) out.resize(sq_list_capacity);
    return out;
}

// The squares of the slots in a set, lowest slot first.
std::vector<int> squares_of_slots(std::uint64_t slots) {
    std::vector<int> out;
    for (; slots != 0; slots &= slots - 1) out.push_back(cur_piece_list[std::countr_zero(slots)]);
    return out;
}

// Tries every step of the code: one that lands on the target (unless a knight wraps round the
// edge), or a sliding step along the line over empty squares.
bool plain_attacks(const board_t& board, int code, int from, int target) {
    if (!is_board_square(from) || !is_board_square(target) || !is_piece(code) || from == target)
        return false;
    const int line = step_between(from, target);
    if (line == no_step) return false;
    const int kind = code & 0x0F;
    for (int i = 0; i < piece_step_count[kind]; ++i) {
        const int step = is_sente_piece(code) ? -piece_steps[kind][i] : piece_steps[kind][i];
        if (from + step == target) {
            if (step_from(from, step) == target) return true;
            continue;
        }
        if (step != line || !piece_slides[kind][i]) continue;
        int s = from + step;
        while (s != target && board[s] == empty_code) s += step;
        if (s == target) return true;
    }
    return false;
}

std::vector<int> piece_codes() {
    std::vector<int> codes;
    for (int side : {gote, sente})
        for (int kind = 1; kind <= 15; ++kind) codes.push_back(side | kind);
    return codes;
}

class AttackWalks : public RulesTest {};

TEST_F(AttackWalks, EveryCodeOnEverySquareWalksAsStepByStep) {
    const auto positions = playout_positions(3, 90, 41);
    int compared = 0;
    for (std::size_t p = 0; p < positions.size(); p += 15) {
        load_playout(positions[p]);
        board_t base;
        std::copy(cur_board, cur_board + board_bytes, base.begin());
        for (int s = 11; s <= 99; ++s) {
            if (!is_board_square(s)) continue;
            for (int code : piece_codes()) {
                board_t board = base;
                board[s] = static_cast<std::uint8_t>(code);
                sq_list out;
                for (int side : {gote, sente}) {
                    move_targets_on(board.data(), s, side, out);
                    ASSERT_EQ(as_vector(out), plain_walk(board, s, side, false))
                        << "moves of " << code << " on " << s << " for side " << side;
                }
                piece_control_on(board.data(), s, out);
                ASSERT_EQ(as_vector(out), plain_walk(board, s, owner_of(code), true))
                    << "control of " << code << " on " << s;
                for (int t = 0; t < 112; ++t)
                    ASSERT_EQ(code_attacks_on(board.data(), code, s, t),
                              plain_attacks(board, code, s, t))
                        << code << " on " << s << " to " << t;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST_F(AttackWalks, AttackersOfOnListsThePlainAttackersInSlotOrder) {
    for (const auto& p : playout_positions(4, 100, 5)) {
        load_playout(p);
        board_t board;
        std::copy(cur_board, cur_board + board_bytes, board.begin());
        for (int t = 11; t <= 99; ++t) {
            if (!is_board_square(t)) continue;
            for (int side : {gote, sente}) {
                std::vector<int> plain;
                for (int slot : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, king_slot(side)}) {
                    const int a = cur_piece_list[slot];
                    if (is_board_square(a) && is_side_piece(board[a], side) &&
                        plain_attacks(board, board[a], a, t))
                        plain.push_back(a);
                }
                sq_list out;
                attackers_of_on(cur_board, cur_piece_list, t, side, sq_list_capacity, out);
                ASSERT_EQ(as_vector(out), plain) << "square " << t << " side " << side;
                std::vector<int> one_at_a_time;
                int slot = 0;
                while (const int a = next_attacker_on(cur_board, cur_piece_list, t, side, slot))
                    one_at_a_time.push_back(a);
                ASSERT_EQ(one_at_a_time, plain)
                    << "one at a time, square " << t << " side " << side;
                ASSERT_EQ(squares_of_slots(attacker_slots_on(cur_board, cur_piece_list,
                                                             cur_slot_board, t, side)),
                          plain)
                    << "as slots, square " << t << " side " << side;
            }
        }
    }
}

// The attack test folds the neighbours' and the lines' answers into one test each; against a
// plain look at every piece on the board, on play-out boards and on the same boards thinned
// out, where the lines run long and end at walls as often as at pieces.
TEST_F(AttackWalks, IsAttackedOnAgreesWithEveryPieceOnTheBoard) {
    int far_only = 0;
    for (const auto& p : playout_positions(4, 100, 9)) {
        load_playout(p);
        for (int thinning : {0, 2, 3}) {
            board_t board;
            std::copy(cur_board, cur_board + board_bytes, board.begin());
            for (int s = 11; thinning != 0 && s <= 99; ++s)
                if (is_board_square(s) && s % thinning == 0 && !is_king(board[s]))
                    board[s] = empty_code;
            for (int t = 11; t <= 99; ++t) {
                if (!is_board_square(t)) continue;
                for (int side : {gote, sente}) {
                    bool plain = false, near = false;
                    for (int a = 11; a <= 99; ++a)
                        if (is_board_square(a) && is_side_piece(board[a], side) &&
                            plain_attacks(board, board[a], a, t)) {
                            plain = true;
                            near = near || distance_table[a][t] == 1 || is_knight_step(t - a);
                        }
                    ASSERT_EQ(is_attacked_on(board.data(), t, side), plain)
                        << "square " << t << " side " << side << " thinning " << thinning;
                    far_only += plain && !near;
                }
            }
        }
    }
    EXPECT_GT(far_only, 100);
}

// A slot board that misnames a piece next to the square (a stale byte, a piece standing
// unlisted) must not change the set: the attackers are then found through the list.
TEST_F(AttackWalks, AttackerSlotsDoNotTrustAWrongSlotBoard) {
    for (const auto& p : playout_positions(2, 80, 9)) {
        load_playout(p);
        for (int t = 11; t <= 99; ++t) {
            if (!is_board_square(t)) continue;
            for (int side : {gote, sente}) {
                sq_list plain;
                attackers_of_on(cur_board, cur_piece_list, t, side, sq_list_capacity, plain);
                for (int i = 0; i < plain.count; ++i) {
                    const int a = plain.square[i];
                    if (distance_table[a][t] != 1) continue;
                    const std::uint8_t kept = cur_slot_board[a];
                    for (int wrong : {0, kept == 1 ? 2 : 1, 39, 40}) {
                        if (wrong == kept) continue;
                        cur_slot_board[a] = static_cast<std::uint8_t>(wrong);
                        const auto found = squares_of_slots(
                            attacker_slots_on(cur_board, cur_piece_list, cur_slot_board, t, side));
                        cur_slot_board[a] = kept;
                        ASSERT_EQ(found, as_vector(plain)) << "square " << t << " side " << side
                                                           << ", " << a << " named " << wrong;
                    }
                }
            }
        }
    }
}

// Every valid entry of one map, in order, square by square.
std::vector<int> entries_of(const attack_table& map) {
    std::vector<int> out;
    for (int t = 0; t < 100; ++t)
        for (int index : {0, 1}) {
            out.push_back(-1);
            for (int i = 0; i < map.count(t, index); ++i) out.push_back(map.attacker(t, index, i));
        }
    return out;
}

// The full map by the plain rule: each piece in slot order, each step in its kind's order; a
// slide records every square up to the first piece and passes on through an own piece other
// than a king that moves the same way: a slider carries the line on under its own square, a
// stepping piece adds the one square beyond itself.
std::vector<int> plain_full_map(const board_t& board, const std::uint8_t* list) {
    std::vector<std::vector<int>> cells(200);
    const auto record = [&](int t, int index, int a) {
        if (cells[t * 2 + index].size() < attack_list_capacity) cells[t * 2 + index].push_back(a);
    };
    const auto moves_along = [](int code, int step) {
        const int kind = code & 0x0F;
        for (int i = 0; i < piece_step_count[kind]; ++i)
            if ((is_sente_piece(code) ? -piece_steps[kind][i] : piece_steps[kind][i]) == step)
                return piece_slides[kind][i] ? 2 : 1;
        return 0;
    };
    for (int slot = 1; slot <= 40; ++slot) {
        const int p = list[slot];
        if (!is_board_square(p) || !is_piece(board[p])) continue;
        const int code = board[p];
        const int side = owner_of(code);
        const int index = side_index(side);
        const int kind = code & 0x0F;
        for (int i = 0; i < piece_step_count[kind]; ++i) {
            const int step = side ? -piece_steps[kind][i] : piece_steps[kind][i];
            if (!piece_slides[kind][i]) {
                const int t = step_from(p, step);
                if (board[t] != wall_code) record(t, index, p);
                continue;
            }
            int h = p;
            for (int t = p + step; board[t] != wall_code; t += step) {
                record(t, index, h);
                const int there = board[t];
                if (there == empty_code) continue;
                if (!is_side_piece(there, side) || is_king(there)) break;
                const int how = moves_along(there, step);
                if (how == 2) {
                    h = t;
                    continue;
                }
                if (how == 1 && board[t + step] != wall_code) record(t + step, index, t);
                break;
            }
        }
    }
    std::vector<int> out;
    for (int t = 0; t < 100; ++t)
        for (int index : {0, 1}) {
            out.push_back(-1);
            out.insert(out.end(), cells[t * 2 + index].begin(), cells[t * 2 + index].end());
        }
    return out;
}

TEST_F(AttackWalks, FullMapListsThePlainAttacksInOrder) {
    int with_pins = 0;
    for (const auto& p : playout_positions(6, 120, 29)) {
        load_playout(p);
        board_t board;
        std::copy(cur_board, cur_board + board_bytes, board.begin());
        const auto plain = plain_full_map(board, cur_piece_list);
        forget_attack_map_origin();
        build_attack_maps();
        with_pins += pin_list[0].count + pin_list[1].count > 0;
        ASSERT_EQ(entries_of(attack_map.full), plain);
        build_attack_map_raw();
        ASSERT_EQ(entries_of(attack_map.full), plain);
    }
    EXPECT_GT(with_pins, 5);
}

// build_attack_maps copies the full map into the free one when nothing is pinned; the
// one-map builds walk each map on its own.
TEST_F(AttackWalks, BothMapsEqualTheOneMapBuilds) {
    int with_pins = 0, without_pins = 0;
    for (const auto& p : playout_positions(6, 120, 23)) {
        load_playout(p);
        forget_attack_map_origin();
        build_attack_maps();
        const auto full = entries_of(attack_map.full);
        const auto free = entries_of(attack_map.free);
        (pin_list[0].count + pin_list[1].count ? with_pins : without_pins)++;
        build_attack_map_raw();
        ASSERT_EQ(entries_of(attack_map.full), full);
        build_attack_map_free();
        ASSERT_EQ(entries_of(attack_map.free), free);
    }
    EXPECT_GT(with_pins, 5);
    EXPECT_GT(without_pins, 20);
}

}  // namespace
}  // namespace quendo::test
