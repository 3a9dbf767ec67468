// Shared by the plan-rule tests that run a family's rules one at a time over the corpus or a
// list of positions: every position and its image turned half round, both sides, the position
// left untouched, every plan's from a piece of the side (board square or hand slot), its to on
// the board and the move legal, and the two readings equal with the squares turned back
// (sorted, since two pieces of one kind take their piece-list slots in the opposite order on
// the turned board).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plan_rule_cases.h"
#include "plans/plan_list.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo::test::plan_rule_cases {

struct named_rule {
    const char* name;
    rule_fn rule;
};
using corpus_rule = named_rule;

// Runs the rule for the side on the node just set; checks the state and the plans (with
// `legal`, every plan of a side with its king on the board and not in check is a legal move);
// returns the plans sorted, as the sente run reads them. `prepare` (or nullptr) sets what a
// hub would set before it runs the rule.
inline std::string checked_run(const named_rule& r, int side, bool turned, std::set<int>& reasons,
                               bool legal = true, void (*prepare)() = nullptr,
                               extras_fn extras = nullptr) {
    plan_setup_side(side);
    if (prepare) prepare();
    const state_snapshot before = state_snapshot::take();
    r.rule();
    EXPECT_TRUE(before == state_snapshot::take()) << r.name;
    const bool check_legal =
        legal && is_board_square(plan_context.own_king_sq) && !is_in_check(side);
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        if (check_legal) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << r.name << " " << int(e.from) << " " << int(e.to);
        }
        reasons.insert(e.reason);
    }
    std::vector<std::string> parts;
    std::stringstream in(plans_text(turned, extras));
    for (std::string part; std::getline(in, part, ',');)
        parts.push_back(part.substr(part.find_first_not_of(' ')));
    std::sort(parts.begin(), parts.end());
    std::string text;
    for (const std::string& part : parts) text += part + ";";
    return text;
}

// Every rule over the positions under each node state (by default a root node in game stages
// 0 and 2); returns the reason codes that fired. Stops at the first position with a failure.
inline std::set<int> check_positions(std::span<const named_rule> rules,
                                     const std::vector<std::string>& positions,
                                     std::span<const node> nodes = {}, extras_fn extras = nullptr) {
    static const node stages[] = {{.stage = 0}, {.stage = 2}};
    if (nodes.empty()) nodes = stages;
    std::set<int> reasons;
    for (const std::string& sfen : positions) {
        SCOPED_TRACE(sfen);
        const std::string other = mirror_sfen(sfen);
        for (const node& n : nodes) {
            for (int side : {sente, gote}) {
                for (const named_rule& r : rules) {
                    set_rule_node(sfen, n);
                    const std::string direct =
                        checked_run(r, side, false, reasons, true, nullptr, extras);
                    set_rule_node(other, n);
                    const std::string turned =
                        checked_run(r, opponent_of(side), true, reasons, true, nullptr, extras);
                    EXPECT_EQ(direct, turned) << r.name << (side ? " sente" : " gote") << " stage "
                                              << n.stage << " ply " << n.ply;
                }
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
    return reasons;
}
inline std::set<int> check_corpus(std::span<const named_rule> rules,
                                  std::span<const node> nodes = {}, extras_fn extras = nullptr) {
    return check_positions(rules, read_corpus(), nodes, extras);
}

// The same checks without the legality of the moves.
inline std::string corpus_plans(rule_fn rule, const char* name, int side, bool turned,
                                std::set<int>& reasons) {
    return checked_run({name, rule}, side, turned, reasons, false);
}

// The rules over every corpus position and its mirror image, for both sides, after `prepare`:
// checked_run's checks without legality, and the sente reading equal to the gote reading of
// the mirror. Stops at the first failing position.
inline void check_corpus(const std::vector<named_rule>& rules, void (*prepare)(),
                         std::set<int>& reasons) {
    for (const std::string& sfen : read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = mirror_sfen(sfen);
        for (int side : {sente, gote}) {
            for (const named_rule& r : rules) {
                ASSERT_TRUE(set_target_node(sfen));
                const std::string direct = checked_run(r, side, false, reasons, false, prepare);
                ASSERT_TRUE(set_target_node(other));
                const std::string mirrored =
                    checked_run(r, opponent_of(side), true, reasons, false, prepare);
                EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
            }
        }
        if (::testing::Test::HasFailure()) break;
    }
}

// Random lines of `plies` plies from every `every`-th corpus position: at each ply, in the
// game stage the position reads as (at most `max_stage`), every rule leaves the position as
// it found it, and every plan of a side not in check is a legal move. Returns the number of
// plans checked; stops at the first position with a failure.
inline int soak_rules(std::span<const named_rule> rules, std::uint32_t seed, int plies, int every,
                      int max_stage = 3) {
    play_rng rng(seed);
    int index = 0, checked = 0;
    for (const std::string& sfen : read_corpus()) {
        if (index++ % every != 0) continue;
        SCOPED_TRACE(sfen);
        EXPECT_TRUE(set_sfen(sfen));
        const int first = teban;
        for (int ply = 0; ply <= plies; ++ply) {
            const int side = (ply & 1) ? opponent_of(first) : first;
            refresh_cur_pointers();
            game_stage = static_cast<std::uint8_t>(std::min(game_phase(), max_stage));
            build_attack_maps();
            for (const named_rule& r : rules) {
                plan_setup_side(side);
                const state_snapshot before = state_snapshot::take();
                r.rule();
                EXPECT_TRUE(before == state_snapshot::take()) << r.name << " ply " << ply;
                if (is_in_check(side)) continue;
                for (int i = 0; i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                        << r.name << " ply " << ply << " plan " << int(e.reason) << " "
                        << int(e.from) << " " << int(e.to);
                    ++checked;
                }
            }
            if (ply == plies || !push_random_legal_move(side, rng)) break;
        }
        cur_ply = 0;
        refresh_cur_pointers();
        if (::testing::Test::HasFailure()) break;
    }
    return checked;
}

// Positions with a king missing (mate problems have no attacker's king; an edited board may
// lack either): every rule for both sides, clean; a side whose enemy king is absent gets no
// plan from a rule keyed on that king.
inline const std::vector<std::string>& positions_without_a_king() {
    static const std::vector<std::string> positions = {
        sfen_of({{22, "k"}, {32, "g"}, {31, "s"}, {24, "P"}, {34, "N"}, {39, "R"}}, "RBGSNLP"),
        sfen_of({{11, "k"}, {21, "n"}, {22, "s"}, {12, "l"}, {31, "g"}, {32, "+R"}}, "2G2SB"),
        sfen_of({{59, "K"}, {41, "G"}, {33, "S"}}, "RBGSNLP", gote),
        "9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1",
    };
    return positions;
}

// Every rule for both sides on the positions without a king.
inline void check_without_kings(std::span<const named_rule> rules) {
    std::set<int> reasons;
    for (const std::string& sfen : positions_without_a_king()) {
        SCOPED_TRACE(sfen);
        for (int side : {sente, gote}) {
            for (const named_rule& r : rules) {
                ASSERT_TRUE(set_target_node(sfen));
                checked_run(r, side, false, reasons, false);
                if (plan_context.enemy_king_sq == 0) {
                    EXPECT_EQ(plan_list.count, 0) << r.name;
                }
            }
        }
    }
}

}  // namespace quendo::test::plan_rule_cases
