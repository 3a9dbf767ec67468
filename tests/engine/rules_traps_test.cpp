// Attacks on trapped and threatening pieces: the drop-cut test, the refutation test on a made
// move, the main rule's filters, caps and answer mode, its three sub-rules, and the corpus
// properties (nothing changed, plans from the side's own pieces and hand, mirror).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "plans/plan_list.h"
#include "plans/rules_traps.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/legal_moves.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// The node state the rules read.
struct traps_node_setup {
    int stage = 0;
    int depth = 0;
    int ply = 0;
    int gain = 0;
};

// Sets the position on ply 0 (and copies of it up to the node's ply), its maps, the node state
// and the context of the side.
void set_node(const std::string& sfen, int side, const traps_node_setup& n = {}) {
    ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
    for (cur_ply = 1; cur_ply <= n.ply; ++cur_ply) copy_parent_ply();
    cur_ply = n.ply;
    refresh_cur_pointers();
    count_hands();
    build_attack_maps();
    game_stage = static_cast<std::uint8_t>(n.stage);
    search_depth = n.depth;
    best_gain = n.gain;
    capture_list[0].count = capture_list[1].count = 0;
    plan_setup_side(side);
}

// "code score from to extra_square extra_value", the driver's plan line.
std::string plan_text(const plan_entry& e) {
    return std::to_string(e.reason) + " " + std::to_string(e.score) + " " + std::to_string(e.from) +
           " " + std::to_string(e.to) + " " + std::to_string(e.extra_square) + " " +
           std::to_string(e.extra_value);
}
std::vector<std::string> plan_lines() {
    std::vector<std::string> out;
    for (int i = 0; i < plan_list.count; ++i) out.push_back(plan_text(plan_list.entry[i]));
    return out;
}

// The plan seen from the other side: board squares turned, hand slots kept (the mirrored
// text lists the hands in the same order, so each piece gets the same slot).
int mirror_index(int index) {
    return is_board_square(index) ? 110 - index : index;
}
std::string mirrored_text(const plan_entry& e) {
    plan_entry m = e;
    m.from = static_cast<std::uint8_t>(mirror_index(e.from));
    m.to = static_cast<std::uint8_t>(mirror_index(e.to & 0x7F) | (e.to & 0x80));
    m.extra_square = static_cast<std::uint8_t>(mirror_index(e.extra_square));
    m.extra_value = static_cast<std::uint8_t>(mirror_index(e.extra_value));
    return plan_text(m);
}
std::vector<std::string> mirrored_lines(const std::vector<plan_entry>& plans) {
    std::vector<std::string> out;
    for (const plan_entry& e : plans) out.push_back(mirrored_text(e));
    return out;
}
std::vector<plan_entry> plan_entries() {
    return {plan_list.entry, plan_list.entry + plan_list.count};
}

// A square of sente's fixture as the examined side sees it (gote works on the mirror); hand
// slots stay.
int seen(int square) {
    return plan_context.side_colour ? square : mirror_index(square);
}

using rule_run = void (*)();

// Runs the rule for sente on the position and for gote on its mirror; returns sente's lines
// and checks that gote's are their mirror.
std::vector<std::string> run_both(const std::string& sfen, rule_run rule,
                                  const traps_node_setup& n = {}) {
    set_node(sfen, sente, n);
    rule();
    const std::vector<plan_entry> own = plan_entries();
    const std::vector<std::string> lines = plan_lines();
    set_node(test::mirror_sfen(sfen), gote, n);
    rule();
    EXPECT_EQ(plan_lines(), mirrored_lines(own)) << "mirror of " << sfen;
    return lines;
}

// ---- drop_cut_defence_value ------------------------------------------------------------------

// Sente's rook on 59 (or lance) guards its silver on 53 through 55, which gote's gold on 52
// attacks once: a drop on 55 cuts that guard unless the dropped piece keeps the line or guards
// the silver itself.
TEST(RulesTraps, DropCutDefenceValue) {
    test::init_rules_once();
    const int silver = piece_values.value[kind_silver];
    const struct {
        const char* what;
        std::string sfen;
        int square, kind, expected;
    } cases[] = {
        {"a pawn cuts the rook",
         test::sfen_of({{59, "R"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_pawn,
         silver},
        {"a rook carries the line on",
         test::sfen_of({{59, "R"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_rook, 0},
        {"a dragon of the same line counts as a rook",
         test::sfen_of({{59, "+R"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_rook, 0},
        {"a lance is cut by a bishop",
         test::sfen_of({{59, "L"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_bishop,
         silver},
        {"but not by a lance",
         test::sfen_of({{59, "L"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_lance, 0},
        {"a gold next to the silver guards it",
         test::sfen_of({{59, "R"}, {54, "S"}, {53, "g"}, {11, "k"}, {19, "K"}}), 55, kind_gold, 0},
        {"a knight next to it does not",
         test::sfen_of({{59, "R"}, {54, "S"}, {53, "g"}, {11, "k"}, {19, "K"}}), 55, kind_knight,
         silver},
        {"attacked more often than guarded is lost anyway",
         test::sfen_of({{59, "R"}, {53, "S"}, {52, "g"}, {42, "s"}, {11, "k"}, {19, "K"}}), 55,
         kind_pawn, 0},
        {"not attacked at all", test::sfen_of({{59, "R"}, {53, "S"}, {11, "k"}, {19, "K"}}), 55,
         kind_pawn, 0},
        {"the piece behind is gote's", test::sfen_of({{59, "R"}, {53, "s"}, {11, "k"}, {19, "K"}}),
         55, kind_pawn, 0},
        {"a gold guarding q is no line",
         test::sfen_of({{56, "G"}, {53, "S"}, {52, "g"}, {11, "k"}, {19, "K"}}), 55, kind_pawn, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_node(c.sfen, sente);
        EXPECT_EQ(drop_cut_defence_value(sente, c.square, c.kind), c.expected);
        set_node(test::mirror_sfen(c.sfen), gote);
        EXPECT_EQ(drop_cut_defence_value(gote, 110 - c.square, c.kind), c.expected);
    }
}

// ---- attack_move_refuted -----------------------------------------------------------------------

// Gote's gold on 55 can only go to 46 or 56. Sente's silver on 47 guards 46; with the knight on
// 68 it guards 56 twice. Moving that silver to 56 attacks the gold but leaves 46 unguarded, an
// escape that exists only once the move is on the board; a silver dropped on 56 keeps 46
// guarded and the gold has nowhere to go.
const std::string refuted_sfen = test::sfen_of({{91, "k"},
                                                {54, "p"},
                                                {45, "n"},
                                                {55, "g"},
                                                {65, "n"},
                                                {66, "p"},
                                                {47, "S"},
                                                {68, "N"},
                                                {19, "K"}},
                                               "S");

TEST(RulesTraps, AttackMoveRefutedPlaysTheMove) {
    const struct {
        const char* what;
        int from, to, expected;
    } cases[] = {
        {"the silver leaves 46", 47, 56, 1},
        {"the silver steps to 46 itself, where nothing guards it", 47, 46, 1},
        {"the dropped silver", first_hand_slot, 56, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int side : {sente, gote}) {
            set_node(side == sente ? refuted_sfen : test::mirror_sfen(refuted_sfen), side);
            const test::state_snapshot before = test::state_snapshot::take();
            EXPECT_EQ(attack_move_refuted(seen(55), seen(c.from), seen(c.to)), c.expected);
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
    }
}

// ---- plan_trap_piece ---------------------------------------------------------------------------

void trap_rule() {
    plan_trap_piece(0, 0);
}

TEST(RulesTrapsPiece, WorkedPositions) {
    const struct {
        const char* what;
        std::string sfen;
        traps_node_setup node;
        std::vector<std::string> expected;
    } cases[] = {
        // Gote's silver on 55 is walled in by its own lances and pawns. The gold drop behind it
        // is free (18 - 20 / 2); those beside it meet a lance that would take for nothing.
        {"trapped silver", "k8/9/9/3l1l3/4s4/3ppp3/9/9/4K4 b G 1", {}, {"14 8 111 54 55 0"}},
        // With 46 open the silver escapes there safely and gives nothing up.
        {"an escape that gives nothing up", "k8/9/9/3l1l3/4s4/3p1p3/9/9/4K4 b G 1", {}, {}},
        // A trapped rook: the knight drops (39 - 14 / 2) come first, then the bishop drops from
        // afar (39 - 32 / 2) until six plans stand; those next to it meet the golds.
        {"six plans at most",
         "k8/9/9/4p4/3grg3/4p4/9/9/4K4 b NB 1",
         {},
         {"14 32 111 47 55 0", "14 32 111 67 55 0", "14 23 112 33 55 0", "14 23 112 22 55 0",
          "14 23 112 11 55 0", "14 23 112 37 55 0"}},
        {"the bishop alone fills the six",
         "k8/9/9/4p4/3grg3/4p4/9/9/4K4 b B 1",
         {},
         {"14 23 111 33 55 0", "14 23 111 22 55 0", "14 23 111 11 55 0", "14 23 111 37 55 0",
          "14 23 111 28 55 0", "14 23 111 19 55 0"}},
        // A lance worth 12 against a bishop drop: 12 - 16 is proposed as 1; against a gold 2.
        {"score floor",
         "k8/9/9/9/4l4/4p4/9/9/4K4 b B 1",
         {},
         {"14 1 111 44 55 0", "14 1 111 33 55 0", "14 1 111 22 55 0", "14 1 111 11 55 0",
          "14 1 111 46 55 0", "14 1 111 37 55 0"}},
        {"lance against a gold",
         "k8/9/9/9/4l4/4p4/9/9/4K4 b G 1",
         {},
         {"14 2 111 66 55 0", "14 2 111 46 55 0", "14 2 111 45 55 0", "14 2 111 54 55 0",
          "14 2 111 65 55 0"}},
        // A walled-in bishop: after the pawn drop on 56 no other drop goes there.
        {"one drop per square after a pawn drop",
         "k8/9/9/3p1s3/4b4/3s1p3/9/9/8K b GP 1",
         {},
         {"14 31 112 56 55 0", "14 22 111 54 55 0"}},
        {"the gold drop without the pawn",
         "k8/9/9/3p1s3/4b4/3s1p3/9/9/8K b G 1",
         {},
         {"14 22 111 56 55 0", "14 22 111 54 55 0"}},
        // The king on 11 has no move at all: no attack on it is proposed.
        {"trapped king", "7sk/7pg/9/9/9/9/9/9/4K4 b N 1", {}, {}},
        // Every escape of the king on 22 leaves its gold to the rook: the promoting silver
        // checks it, scored by the gold it gives up (30) with the gold's square.
        {"king with a threat",
         test::sfen_of({{22, "k"}, {31, "g"}, {43, "S"}, {39, "R"}, {59, "K"}}),
         {},
         {"14 30 43 160 22 31"}},
        // Gote's gold on 55 may go anywhere, but each move opens the bishop's line from 99 to
        // the silver on 33: worth that line threat, capped at 20 - 20 * 2 / 3 for the gold
        // drops; a line threat leaves the extra value 0.
        {"a piece held by a line threat",
         "4k4/9/6s2/9/4g4/9/9/9/B3K4 b G 1",
         {},
         {"14 7 111 66 55 0", "14 7 111 56 55 0", "14 7 111 46 55 0", "14 7 111 45 55 0",
          "14 7 111 54 55 0", "14 7 111 65 55 0"}},
        // The gold of the refutation fixture: the silver move to 56 or 46 opens 46, the drops
        // do not (20 - 18 / 2).
        {"escape only after the move",
         refuted_sfen,
         {},
         {"14 11 111 56 55 0", "14 11 111 46 55 0", "14 11 111 44 55 0", "14 11 111 64 55 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_both(c.sfen, trap_rule, c.node), c.expected);
    }
}

// Deep in an exchange (gain 25) a piece the examined side simply wins is left to the capture:
// the side to move's capture list decides in mode 0, the opponent's in answer mode.
TEST(RulesTrapsPiece, AnswerModeReadsTheOpponentsCaptureList) {
    const std::string sfen = "k8/9/9/3l1l3/4s4/3ppp3/9/9/4K4 b G 1";
    const std::vector<std::string> attack{"14 8 111 54 55 0"};
    const struct {
        const char* what;
        int list, net, answer;
        bool attacked;
    } cases[] = {
        {"own list, mode 0", 0, 6, 0, false},
        {"own list, answer mode", 0, 6, 1, true},
        {"opponent's list, answer mode", 1, 6, 1, false},
        {"opponent's list, mode 0", 1, 6, 0, true},
        {"a net gain below the gross", 0, 5, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_node(sfen, sente, {0, 0, 0, 25});
        capture_list[c.list].count = 1;
        capture_list[c.list].entry[0] = {66, 55, static_cast<std::int16_t>(c.net), 6};
        plan_trap_piece(0, c.answer);
        EXPECT_EQ(plan_lines(), c.attacked ? attack : std::vector<std::string>{});
    }
    capture_list[0].count = capture_list[1].count = 0;
    best_gain = 0;
}

// ---- The sub-rules -----------------------------------------------------------------------------

// Gote's silver on 53, attacked by sente's gold on 54, is guarded by the rook on 13: a pawn
// drop on 43, the one square of the line sente attacks, cuts the guard.
TEST(RulesTrapsSub, PawnDropLine) {
    const struct {
        const char* what;
        const char* sfen;
        bool added;
    } cases[] = {
        {"a slider guard", "k8/9/4s3r/4G4/9/9/9/9/4K4 b P 1", true},
        {"no pawn in hand", "k8/9/4s3r/4G4/9/9/9/9/4K4 b - 1", false},
        {"a pawn on the file already", "k8/9/4s3r/4GP3/9/9/9/9/4K4 b P 1", false},
        {"the first guard is a gold", "k8/9/3gs4/4G4/9/9/9/9/4K4 b P 1", false},
        // The king guards as well: two against one, and the silver is worth less than the rook.
        {"outnumbered for a lesser piece", "9/4k4/4s3r/4G4/9/9/9/9/4K4 b P 1", false},
        {"evened by a knight", "9/4k4/4s3r/4G4/3N5/9/9/9/4K4 b P 1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = run_both(c.sfen, [] { plan_pawn_drop_line(seen(53), 7); });
        EXPECT_EQ(lines, c.added ? std::vector<std::string>{"52 7 111 43 53 0"}
                                 : std::vector<std::string>{});
    }
}

// Gote's silver on 54 with its gold behind it on 55 (seen from sente): knight drops on 67 and
// 47 fork nothing but hit the gold, worth 20 - 14, 10 more near the king.
TEST(RulesTrapsSub, KnightDropFront) {
    const struct {
        const char* what;
        const char* sfen;
        std::vector<std::string> expected;
    } cases[] = {
        {"both squares",
         "k8/9/9/4s4/4g4/9/9/9/8K b NP 1",
         {"137 6 111 67 55 0", "137 6 111 47 55 0"}},
        {"no pawn in hand", "k8/9/9/4s4/4g4/9/9/9/8K b N 1", {}},
        {"an own pawn on the file", "k8/9/9/4s4/4g4/9/4P4/9/8K b NP 1", {}},
        {"a pawn guards 67", "k8/9/9/4s4/4g4/3p5/9/9/8K b NP 1", {"137 6 111 47 55 0"}},
        {"near the king",
         "9/9/4k4/4s4/4g4/9/9/9/8K b NP 1",
         {"137 16 111 67 55 0", "137 16 111 47 55 0"}},
        {"a pawn in front is no target", "k8/9/9/4p4/4g4/9/9/9/8K b NP 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_both(c.sfen, [] { plan_knight_drop_front(seen(54)); }), c.expected);
    }
}

// Only sente leaves out a target in the enemy camp: the same shape one rank further up gives
// sente nothing and gote, on the mirrored board, its two drops.
TEST(RulesTrapsSub, KnightDropFrontRankTestIsSenteOnly) {
    const std::string sfen = "k8/9/4s4/4g4/9/9/9/9/8K b NP 1";
    set_node(sfen, sente);
    plan_knight_drop_front(53);
    EXPECT_EQ(plan_lines(), std::vector<std::string>{});
    set_node(test::mirror_sfen(sfen), gote);
    plan_knight_drop_front(57);
    EXPECT_EQ(plan_lines(), (std::vector<std::string>{"137 6 111 44 56 0", "137 6 111 64 56 0"}));
}

// Sente's silver on 64 attacks gote's gold on 53 but stands on the line of gote's rook on 61:
// taking would open the rook's way to the gold on 67, so sente first guards 67 with drops
// (at most three), scored by the gold on 53.
TEST(RulesTrapsSub, HitDefender) {
    const struct {
        const char* what;
        const char* sfen;
        std::vector<std::string> expected;
    } cases[] = {
        {"three guards of 67",
         "3r4k/9/4g4/3S5/9/9/3G5/9/8K b G 1",
         {"166 20 111 68 53 0", "166 20 111 78 53 0", "166 20 111 58 53 0"}},
        // Nothing on the line: the rook would promote on 69.
        {"the promotion square",
         "3r4k/9/4g4/3S5/9/9/9/9/8K b G 1",
         {"166 20 111 59 53 0", "166 20 111 68 53 0", "166 20 111 79 53 0"}},
        {"no line behind the attacker", "8k/9/4g4/3S5/9/9/3G5/9/8K b G 1", {}},
        {"the attacker is worth more than the target", "3r4k/9/4p4/3S5/9/9/3G5/9/8K b G 1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_both(c.sfen, [] { plan_hit_defender(seen(53)); }), c.expected);
    }
}

// ---- Over the corpus ---------------------------------------------------------------------------

// Only sente leaves out the knight drops against a target on its first three ranks; gote's
// plans of that kind have no sente counterpart.
bool gote_only_knight_drop(const plan_entry& e) {
    return e.reason == 137 && rank_of(e.extra_square) + 1 >= 7;
}

// For both sides at three node states (the opening at the root, a middle game deeper, the
// endgame in answer mode during an exchange): the rule changes nothing it reads, proposes
// only moves of the side's own pieces and drops from its own hand onto the board, and gives
// the mirrored plans on the mirrored position.
TEST(RulesTrapsCorpus, Properties) {
    const struct {
        traps_node_setup node;
        int answer;
    } nodes[] = {{{0, 0, 0, 0}, 0}, {{2, 3, 2, 6}, 0}, {{3, 5, 2, 25}, 1}};
    std::map<int, int> fired;
    for (const std::string& sfen : test::read_corpus()) {
        for (const auto& n : nodes) {
            for (int side : {sente, gote}) {
                auto run = [&](const std::string& text, int s) {
                    set_node(text, s, n.node);
                    capture_list_build(s, capture_list[0]);
                    capture_list_build(opponent_of(s), capture_list[1]);
                    best_gain = n.node.gain;
                    plan_setup_side(s);
                    plan_trap_piece(0, n.answer);
                    return plan_entries();
                };
                set_node(sfen, side, n.node);
                const test::state_snapshot before = test::state_snapshot::take();
                const std::vector<plan_entry> own = run(sfen, side);
                EXPECT_TRUE(before == test::state_snapshot::take()) << sfen;
                for (const plan_entry& e : own) {
                    ++fired[e.reason];
                    EXPECT_TRUE(is_side_piece(cur_board[e.from], side) &&
                                (is_board_square(e.from) || is_hand_slot(e.from)))
                        << sfen << " " << plan_text(e);
                    EXPECT_TRUE(is_board_square(e.to & 0x7F)) << sfen << " " << plan_text(e);
                }
                std::vector<plan_entry> theirs = run(test::mirror_sfen(sfen), opponent_of(side));
                // The mirrored board numbers pieces of a kind in another order, and the
                // pieces are visited in slot order: the same plans, in another order.
                std::vector<std::string> got;
                for (const plan_entry& e : theirs)
                    if (!(side == sente && gote_only_knight_drop(e))) got.push_back(plan_text(e));
                std::vector<plan_entry> own_kept;
                for (const plan_entry& e : own)
                    if (!(side == gote && gote_only_knight_drop(e))) own_kept.push_back(e);
                std::vector<std::string> want = mirrored_lines(own_kept);
                std::sort(got.begin(), got.end());
                std::sort(want.begin(), want.end());
                EXPECT_EQ(got, want) << sfen << " side " << side;
            }
        }
    }
    for (const auto& [code, count] : fired) RecordProperty("code_" + std::to_string(code), count);
    EXPECT_GT(fired[14], 0);
    capture_list[0].count = capture_list[1].count = 0;
    best_gain = 0;
    game_stage = 0;
    search_depth = 0;
}

// Along seeded random legal lines of three plies from every third corpus position, for both
// sides at each ply (the ply conditions of the escape test apply from ply 2): nothing changes
// and every plan moves the side's own piece or drops from its own hand.
TEST(RulesTrapsCorpus, Soak) {
    test::play_rng rng(2312);
    int plans = 0, index = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (index++ % 3 != 0) continue;
        ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
        const int first = teban;
        for (int ply = 0; ply <= 3; ++ply) {
            refresh_cur_pointers();
            build_attack_maps();
            game_stage = static_cast<std::uint8_t>(game_phase());
            search_depth = ply;
            for (int side : {sente, gote}) {
                capture_list_build(side, capture_list[0]);
                capture_list_build(opponent_of(side), capture_list[1]);
                update_exchange_flag();
                plan_setup_side(side);
                const test::state_snapshot before = test::state_snapshot::take();
                plan_trap_piece(0, ply & 1);
                ASSERT_TRUE(before == test::state_snapshot::take()) << sfen << " ply " << ply;
                for (const plan_entry& e : plan_entries()) {
                    ++plans;
                    EXPECT_TRUE(is_side_piece(cur_board[e.from], side) &&
                                (is_board_square(e.from) || is_hand_slot(e.from)) &&
                                is_board_square(e.to & 0x7F))
                        << sfen << " ply " << ply << " " << plan_text(e);
                }
            }
            const int mover = (ply & 1) ? opponent_of(first) : first;
            if (!test::push_random_legal_move(mover, rng)) break;
        }
        cur_ply = 0;
        refresh_cur_pointers();
    }
    RecordProperty("plans", plans);
    capture_list[0].count = capture_list[1].count = 0;
    best_gain = own_best_gain = opp_best_gain = 0;
    game_stage = 0;
    search_depth = 0;
}

}  // namespace
}  // namespace quendo
