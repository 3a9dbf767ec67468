// The quick bounds the fork rules ask before their ratings (fork_value for the fork move and
// drop, king_fork_value for the king plans' fork drops), over the corpus: every try a bound
// turns down must be one its rating answers 0, and it must turn down most of them; and the
// enemy squares the bounds read match the board.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/fork_squares.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_forks.h"
#include "plans/rules_king_position.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

struct fork_bound_case {
    const char* name;
    // Node settings where the ratings count promotion squares and where they do not.
    std::vector<test::node_setup> nodes;
    void (*setup)(int side);
    bool (*bound)(int from, int to);
    int (*rating)(int from, int to);
};

const fork_bound_case fork_bound_cases[] = {
    {"fork move and drop",
     {{1}, {3}},
     [](int side) {
         capture_list[0].count = 0;
         capture_list[1].count = 0;
         king_danger_code[0] = king_danger_code[1] = 0;
         plan_setup_side(side);
     },
     fork_may_rate_two,
     fork_value},
    {"king fork drops",
     {{1, 0, 0}, {2, 5, 0}, {3, 0, 0}},
     [](int side) { king_plan_setup(side); },
     king_fork_may_pay,
     [](int from, int to) { return king_fork_value(from, to, 0); }},
};

// The tries: a move of a piece of the side onto a square it attacks, with and without
// promotion, and a drop from its hand onto an empty square.
TEST(ForkBoundsCorpus, NeverTurnDownAFork) {
    const std::vector<std::string> corpus = test::read_corpus();
    for (const fork_bound_case& c : fork_bound_cases) {
        SCOPED_TRACE(c.name);
        int tries = 0, turned_down = 0;
        for (const std::string& sfen : corpus) {
            SCOPED_TRACE(sfen);
            for (int side : {sente, gote}) {
                for (const test::node_setup& n : c.nodes) {
                    ASSERT_TRUE(test::set_target_node(sfen, n));
                    best_gain = 0;
                    c.setup(side);
                    auto check = [&](int from, int to) {
                        ++tries;
                        if (c.bound(from, to)) return;
                        ++turned_down;
                        EXPECT_EQ(c.rating(from, to), 0)
                            << from << " to " << to << " stage " << n.stage << " ply " << n.ply;
                    };
                    for (int from = 11; from <= 99; ++from) {
                        if (!is_board_square(from) || !is_piece(cur_board[from]) ||
                            owner_of(cur_board[from]) != side)
                            continue;
                        sq_list targets;
                        move_targets(from, side, targets);
                        for (int i = 0; i < targets.count; ++i) {
                            check(from, targets.square[i]);
                            check(from, targets.square[i] | promote_flag);
                        }
                    }
                    for (int slot = first_hand_slot; slot < hand_slot_limit; ++slot) {
                        const int code = cur_board[slot];
                        if (!is_piece(code) || owner_of(code) != side) continue;
                        for (int to = 11; to <= 99; ++to)
                            if (is_board_square(to) && cur_board[to] == empty_code) check(slot, to);
                    }
                }
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(turned_down, tries / 4) << tries;
    }
}

// The fork drop's bound of a bishop or rook drop's value, for every such drop of both sides at
// stages 1 to 3 over the corpus positions with one in hand, and for the minimums the rule
// asks: a drop it turns down rates below the minimum, it turns down many, and it turns down
// every drop the slider bound does.
TEST(ForkBoundsCorpus, DropValueBoundNeverTurnsDownAFork) {
    int asked = 0, turned_down = 0;
    for (const std::string& sfen : test::read_corpus()) {
        for (int stage : {1, 2, 3}) {
            ASSERT_TRUE(test::set_target_node(sfen, {stage}));
            for (int side : {sente, gote}) {
                best_gain = 0;
                fork_bound_cases[0].setup(side);
                for (int slot = first_hand_slot; slot < hand_slot_limit; ++slot) {
                    const int code = cur_board[slot];
                    if (!is_piece(code) || owner_of(code) != side ||
                        (kind_of(code) != kind_bishop && kind_of(code) != kind_rook))
                        continue;
                    for (int to = 11; to <= 99; ++to) {
                        if (!is_board_square(to) || cur_board[to] != empty_code) continue;
                        const bool rate_two = fork_may_rate_two(slot, to);
                        const int value = fork_value(slot, to);
                        for (int minimum : {2, 3, 4, 8}) {
                            ++asked;
                            if (fork_drop_may_reach(slot, to, minimum)) {
                                EXPECT_TRUE(rate_two) << sfen << " stage " << stage << " slot "
                                                      << slot << " to " << to;
                                continue;
                            }
                            ++turned_down;
                            EXPECT_LT(value, minimum)
                                << sfen << " stage " << stage << " slot " << slot << " to " << to;
                        }
                    }
                }
            }
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(turned_down, asked / 4) << asked;
}

// The enemy squares the bounds read, found eight board bytes at a time, against the board
// square by square, for both side indexes over the corpus and its mirror images.
TEST(ForkBoundsCorpus, EnemySquaresMatchTheBoard) {
    for (const std::string& sfen : test::read_corpus()) {
        for (const std::string& text : {sfen, test::mirror_sfen(sfen)}) {
            ASSERT_TRUE(test::set_target_node(text, {}));
            for (int index : {0, 1}) {
                fork_square_set expected;
                for (int s = 11; s <= 99; ++s) {
                    const int code = cur_board[s];
                    if (is_board_square(s) && is_piece(code) &&
                        owner_of(code) != side_of_index(index))
                        expected = with_square(expected, s);
                }
                const fork_square_set found = enemy_squares(index, enemy_piece);
                EXPECT_EQ(found.low, expected.low) << text << " index " << index;
                EXPECT_EQ(found.high, expected.high) << text << " index " << index;
            }
        }
        if (HasFailure()) return;
    }
}

// The fork move's two-word bounds for a stepping piece's move that cannot promote (a gold, the
// king or a promoted minor piece; an unpromoted knight or silver with neither square in the
// zone) against the whole bound, for every such move of both sides over the corpus at stages 1
// and 3 (the zone's squares count at the first only); and the zone test the fork move asks for
// an unpromoted pawn, lance, knight or silver against its promotion status.
TEST(ForkBoundsCorpus, StepBoundsMatchTheBound) {
    int compared = 0, rate_two = 0;
    for (const std::string& sfen : test::read_corpus()) {
        for (int stage : {1, 3}) {
            ASSERT_TRUE(test::set_target_node(sfen, {stage}));
            for (int side : {sente, gote}) {
                fork_bound_cases[0].setup(side);
                const int index = side_index(side);
                const fork_square_set enemies = enemy_squares(index, enemy_piece);
                for (int from = 11; from <= 99; ++from) {
                    const int code = cur_board[from];
                    if (!is_board_square(from) || !is_piece(code) || owner_of(code) != side)
                        continue;
                    const int kind = kind_of(code);
                    const bool gold = kind == kind_gold || kind == kind_king ||
                                      (kind >= kind_tokin && kind <= kind_promoted_silver);
                    const bool minor = kind == kind_knight || kind == kind_silver;
                    const bool pawn_or_lance = kind == kind_pawn || kind == kind_lance;
                    if (!gold && !minor && !pawn_or_lance) continue;
                    sq_list targets;
                    move_targets(from, side, targets);
                    for (int i = 0; i < targets.count; ++i) {
                        const int to = targets.square[i];
                        const bool never = promotion_status_nodrop(from, to, code) == promo_never;
                        // An unpromoted minor piece cannot promote exactly when neither square
                        // is in the zone, as the fork move reads it.
                        if (!gold) {
                            const std::uint8_t* zone = promotion_zone_squares.of[index];
                            EXPECT_EQ(never, !(zone[from] | zone[to]))
                                << sfen << " from " << from << " to " << to;
                        }
                        if (!never || pawn_or_lance) continue;
                        const bool expected = fork_may_rate_two(from, to);
                        const bool found =
                            gold ? gold_step_rates_two(to, enemies)
                                 : minor_step_rates_two(kind, index, to, enemies, game_stage);
                        ++compared;
                        rate_two += expected;
                        EXPECT_EQ(found, expected)
                            << sfen << " stage " << stage << " from " << from << " to " << to;
                    }
                }
            }
            if (HasFailure()) return;
        }
    }
    // Both answers come up.
    EXPECT_GT(rate_two, 0) << compared;
    EXPECT_LT(rate_two, compared / 2) << compared;
}

// The bounds' count of a slider's rated targets, walked line by line without a list, against
// the same count over the list move_targets (or the one-line ray the rating uses for a quiet
// rook or bishop) gives for the piece put on each empty square, for every rated-square
// setting, over every fourth corpus position; and the square sets of the piece's lines hold
// every target that count finds.
TEST(ForkBoundsCorpus, SliderCountMatchesTheTargetList) {
    const std::vector<std::string> corpus = test::read_corpus();
    int compared = 0, rate_two = 0;
    for (std::size_t c = 0; c < corpus.size(); c += 4) {
        ASSERT_TRUE(test::set_target_node(corpus[c], {}));
        for (int index : {0, 1}) {
            const int side = side_of_index(index);
            for (int to = 11; to <= 99; ++to) {
                if (!is_board_square(to) || cur_board[to] != empty_code) continue;
                for (int kind : {kind_lance, kind_bishop, kind_rook, kind_horse, kind_dragon}) {
                    const int code = make_piece(side, kind);
                    // The walk of the whole piece, then each one-line walk of a quiet slide.
                    std::vector<int> lines = {0};
                    if (kind == kind_rook) lines = {0, 1, 10};
                    if (kind == kind_bishop) lines = {0, 9, 11};
                    for (int line : lines) {
                        sq_list targets;
                        cur_board[to] = static_cast<std::uint8_t>(code);
                        if (line == 0) move_targets(to, side, targets);
                        if (line == 1) ray_vertical(to, side, targets);
                        if (line == 10) ray_horizontal(to, side, targets);
                        if (line == 9) ray_diagonal_9(to, side, targets);
                        if (line == 11) ray_diagonal_11(to, side, targets);
                        cur_board[to] = empty_code;
                        for (int flags = 0; flags < 6; ++flags) {
                            const bool zone_rated = flags % 3 != 0, all_rated = flags % 3 == 2;
                            const bool need_serious = flags >= 3;
                            int rated = 0;
                            bool serious = false;
                            for (int i = 0; i < targets.count; ++i) {
                                const int t = targets.square[i];
                                const int on = cur_board[t];
                                if (is_piece(on)) {
                                    ++rated;
                                    const int k = kind_of(on);
                                    serious = serious || k == kind_king || k == kind_bishop ||
                                              k == kind_rook || k == kind_horse || k == kind_dragon;
                                } else if (all_rated ||
                                           (zone_rated && in_promotion_zone(side, t))) {
                                    ++rated;
                                }
                            }
                            const bool expected = rated >= 2 && (serious || !need_serious);
                            ++compared;
                            rate_two += expected;
                            EXPECT_EQ(fork_targets_rate_two(index, code, to, line, zone_rated,
                                                            all_rated, need_serious),
                                      expected)
                                << corpus[c] << " index " << index << " kind " << kind << " on "
                                << to << " line " << line << " flags " << flags;
                            // The king plans' quick test of the lines for an enemy king or
                            // major piece never turns down a count that reaches two.
                            if (line == 0 && need_serious && expected) {
                                EXPECT_TRUE(share_one(slider_reach_superset(kind, to),
                                                      enemy_squares(index, enemy_major_or_king)))
                                    << corpus[c] << " index " << index << " kind " << kind << " on "
                                    << to;
                            }
                        }
                    }
                }
            }
            if (HasFailure()) return;
        }
    }
    // Both answers come up often.
    EXPECT_GT(rate_two, compared / 10) << compared;
    EXPECT_LT(rate_two, compared * 9 / 10) << compared;
}

}  // namespace
}  // namespace quendo
