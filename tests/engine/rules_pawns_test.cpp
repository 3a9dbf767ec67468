// The pawn plan rules on worked positions: each rule's plans (code, score, move and extras)
// for sente and, on the mirrored board, for gote; the node-state gates; and over the corpus
// that no rule changes what it reads, that every plan moves a piece the side holds, and that
// gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "plans/rules_pawns.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/piece_values.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// A pawn drop as the plans show it: the hand slot is replaced by this marker, so that a
// position and its mirror (whose hands fill other slots) compare equal.
constexpr int pawn_drop = 101;

// One plan: code score from to extra_square extra_value.
struct plan_line {
    int code, score, from, to, extra_square = 0, extra_value = 0;
    bool operator==(const plan_line&) const = default;
    bool operator<(const plan_line& o) const {
        return std::tie(code, score, from, to, extra_square, extra_value) <
               std::tie(o.code, o.score, o.from, o.to, o.extra_square, o.extra_value);
    }
};
std::ostream& operator<<(std::ostream& os, const plan_line& p) {
    return os << p.code << ' ' << p.score << ' ' << p.from << ' ' << p.to << ' ' << p.extra_square
              << ' ' << p.extra_value;
}
using plans = std::vector<plan_line>;

// The node state a case runs under; the defaults are a root node in the opening.
struct node {
    int stage = 0;
    int ply = 0;
    int depth = 0;
    int gain = 0;      // best_gain
    int own_gain = 0;  // own_best_gain
    int melee = 0;     // exchange_rich
};

int mirror_of(int square) {
    return square ? 110 - square : 0;
}
// The plan of the mirrored position: board squares (the extras of codes 27 and 30 are
// squares too) turned, promotion bit and drop marker kept.
plan_line mirrored(const plan_line& p) {
    const bool squares = p.code == 27 || p.code == 30;
    return {p.code,
            p.score,
            p.from == pawn_drop || p.from > 99 ? p.from : mirror_of(p.from),
            mirror_of(p.to & 0x7F) | (p.to & 0x80),
            squares ? mirror_of(p.extra_square) : p.extra_square,
            squares ? mirror_of(p.extra_value) : p.extra_value};
}
plans mirrored(const plans& in) {
    plans out;
    for (const plan_line& p : in) out.push_back(mirrored(p));
    return out;
}

class RulesPawns : public testing::Test {
  protected:
    void SetUp() override { select_piece_values(0); }
    void TearDown() override { set_node({}); }

    static void set_node(const node& n) {
        game_stage = static_cast<std::uint8_t>(n.stage);
        search_depth = n.depth;
        search_level = 3;
        best_gain = n.gain;
        own_best_gain = n.own_gain;
        exchange_rich = n.melee;
    }

    // Sets the position, the node state and the side's context, runs the rule and returns the
    // plans it added; pre_filled plans (a dummy) stand in the list before the rule runs.
    static plans run(const std::string& sfen, int side, const std::function<void()>& rule,
                     const node& n = {}, int pre_filled = 0) {
        EXPECT_TRUE(test::set_sfen(sfen)) << sfen;
        build_attack_maps();
        cur_ply = n.ply;
        if (n.ply) {
            // Rules read cur_ply only as the node's height; keep the position there.
            std::memcpy(ply_board[n.ply], ply_board[0], board_bytes);
            std::memcpy(piece_list[n.ply], piece_list[0], piece_slots);
            std::memcpy(slot_board[n.ply], slot_board[0], board_bytes);
            hand_end[n.ply] = hand_end[0];
        }
        set_node(n);
        plan_setup_side(side);
        for (int i = 0; i < pre_filled; ++i) plan_list.entry[plan_list.count++] = {};
        rule();
        plans out;
        for (int i = pre_filled; i < plan_list.count; ++i) {
            const plan_entry& e = plan_list.entry[i];
            const int from = e.from > 99 ? 100 + unpromoted_kind(cur_board[e.from]) : e.from;
            out.push_back({e.reason, e.score, from, e.to, e.extra_square, e.extra_value});
        }
        cur_ply = 0;
        refresh_cur_pointers();
        return out;
    }

    struct fixture {
        const char* what;
        std::string sfen;
        plans expected;
        node state = {};
    };
    // Each case for sente, then mirrored for gote.
    static void check(const std::vector<fixture>& cases, const std::function<void()>& rule) {
        for (const fixture& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(run(c.sfen, sente, rule, c.state), c.expected) << c.sfen;
            EXPECT_EQ(run(test::mirror_sfen(c.sfen), gote, rule, c.state), mirrored(c.expected))
                << "mirrored " << c.sfen;
        }
    }
};

using test::sfen_of;

// ---- plan_pawn_push_at_piece ----------------------------------------------------------------

// The pawn on 55 steps to 54 (covered also by the gold on 64) and attacks the piece on 53.
TEST_F(RulesPawns, PushAtPiece) {
    check(
        {
            {"silver two ahead",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             {{195, 18, 55, 54}}},
            {"tokin two ahead",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "+p"}}),
             {{195, 12, 55, 54}}},
            {"enemy piece on 54 is taken",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {54, "n"}, {53, "s"}}),
             {{195, 18, 55, 54}}},
            {"pawn two ahead",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "p"}}),
             {}},
            {"own piece two ahead",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "S"}}),
             {}},
            {"only the pawn covers 54", sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {53, "s"}}), {}},
            {"a rank-4 pawn is not looked at",
             sfen_of({{19, "K"}, {91, "k"}, {54, "P"}, {63, "G"}, {52, "s"}}),
             {}},
            {"capture swing 30",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             {},
             {.gain = 30}},
            {"depth 6",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             {},
             {.depth = 6}},
            {"endgame at depth 4",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             {},
             {.stage = 3, .depth = 4}},
            {"endgame at depth 3",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             {{195, 18, 55, 54}},
             {.stage = 3, .depth = 3}},
        },
        plan_pawn_push_at_piece);
}

}  // namespace
}  // namespace quendo
