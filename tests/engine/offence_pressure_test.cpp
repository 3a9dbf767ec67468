// Cut defence lines and the pressure on pawns and lines: fixtures per rule with their caps,
// then the mirror, no-mutation and validity properties over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/offence.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;

// The hub's context for the side to move, as gen_offence writes it.
void offence_pressure_set_context(int side) {
    fill_offence_context(side, game_phase());
}

// The node values the two generators read, all quiet unless a case sets them: the swing, the
// side's best capture gain, the target loop's best threat, a hanging target and one entry of
// the opponent's capture list (the piece on busy_square wins busy_net).
struct node_values {
    int swing = 0;
    int own_gain = 0;
    int threat = 0;
    int hanging = 0;
    int busy_square = 0;
    int busy_net = 0;
};

void set_node_values(const node_values& n) {
    best_gain = n.swing;
    own_best_gain = n.own_gain;
    threat_max = n.threat;
    opp_best_gain = 0;
    hanging_targets.count = 0;
    if (n.hanging)
        hanging_targets.square[hanging_targets.count++] = static_cast<std::uint8_t>(n.hanging);
    capture_list[0].count = capture_list[1].count = 0;
    if (n.busy_square) {
        capture_list[1].entry[0] = {static_cast<std::uint8_t>(n.busy_square), 59,
                                    static_cast<std::int16_t>(n.busy_net),
                                    static_cast<std::int16_t>(n.busy_net)};
        capture_list[1].count = 1;
    }
}

// "G43 20" for a drop (kind letter and target), "53-42+ 5" for a move; in list order.
std::string moves_text() {
    std::string out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const std::string from = is_hand_slot(e.from)
                                     ? std::string(1, " PLNSGBR"[cur_board[e.from] & 0x07])
                                     : std::to_string(e.from) + "-";
        out += (out.empty() ? "" : ", ") + from + std::to_string(target_of(e.to)) +
               (promotes(e.to) ? "+" : "") + " " + std::to_string(e.priority);
    }
    return out;
}

struct pressure_case {
    const char* name;
    const char* sfen;
    node_setup node;
    node_values values;
    std::string expected;
};

void cut_lines(int) {
    gen_cut_defence_lines();
}

void expect_cases(void (*gen)(int), const pressure_case* begin, const pressure_case* end) {
    for (const pressure_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->name) + " " + c->sfen);
        ASSERT_TRUE(test::set_target_node(c->sfen, c->node));
        offence_pressure_set_context(teban);
        set_node_values(c->values);
        gen(teban);
        EXPECT_EQ(moves_text(), c->expected);
    }
}

// Value set 0: pawn 2, lance 12, knight 14, silver 18, gold 20, bishop 32, rook 39.
TEST(CutDefenceLines, Fixtures) {
    // Gote's gold on 53, attacked by sente's pawn, is defended only by the rook on 13 along
    // rank 3; 43, 33 and 23 lie between. The side attacks none of them: a pawn only.
    const char* gold = "k8/9/4g3r/4P4/9/9/9/9/7K1 b PSG 1";
    const pressure_case cases[] = {
        {"a pawn only where the side has no attacker",
         gold,
         {.stage = 2},
         {},
         "P43 20, P33 20, P23 20"},
        // The knight on 45 holds 33 level with the rook: every kind up to the rook's value.
        {"every kind up to the taker's value where the side holds the square level",
         "k8/9/4g3r/4P4/5N3/9/9/9/7K1 b PLSGBR 1",
         {.stage = 2},
         {},
         "P43 20, P33 20, L33 20, S33 20, G33 20, B33 20, R33 20, P23 20"},
        // The bishop on 11 defends the silver on 55; the rook is worth more than the bishop.
        {"a bishop's line: no rook dropped where the bishop is the taker",
         "k7b/9/9/9/4sN3/4P4/9/9/7K1 b PLNSGBR 1",
         {.stage = 2},
         {},
         "P44 18, P33 18, L33 18, N33 18, S33 18, G33 18, B33 18, P22 18"},
        {"no other piece drops on a square the enemy holds better",
         "k7b/9/9/9/4s4/4P4/9/9/7K1 b PLNSGBR 1",
         {.stage = 2},
         {},
         "P44 18, P33 18, P22 18"},
        // Knight 45 and silver 34 outnumber the rook on 33: both step in (promoting or not).
        // On 43 the silver is outnumbered by gold and rook: a pawn only.
        {"pieces step between when the side outnumbers",
         "k8/9/4g3r/4P1S2/5N3/9/9/9/7K1 b P 1",
         {.stage = 2},
         {},
         "P43 20, P33 20, 45-33+ 21, 45-33 20, 34-33+ 21, 34-33 20, P23 20"},
        // Deep, an outnumbered square takes a pawn only where the side attacks it with a piece
        // worth no more than the enemy's taker: the silver on 43 (gold 20 >= silver 18) passes.
        {"deep: an outnumbered square with a cheap attacker",
         "k8/9/4g3r/4P1S2/5N3/9/9/9/7K1 b P 1",
         {.stage = 2, .ply = 1, .depth = 4},
         {},
         "P43 20, P33 20, 45-33+ 21, 45-33 20, 34-33+ 21, 34-33 20, P23 20"},
        {"deep: no pawn where the side has no attacker",
         gold,
         {.stage = 2, .ply = 1, .depth = 4},
         {},
         ""},
        // The bishop on 16 attacks 43, but it is worth more than the gold that takes there.
        {"deep: no pawn where the side's attacker is worth more than the taker",
         "k8/9/4g3r/4P4/9/8B/9/9/7K1 b P 1",
         {.stage = 2, .ply = 1, .depth = 4},
         {},
         ""},
        {"the same near the frontier",
         "k8/9/4g3r/4P4/9/8B/9/9/7K1 b P 1",
         {.stage = 2},
         {},
         "P43 20, P33 20, P23 20"},
        {"at the root the gold must reach a quarter of the swing",
         gold,
         {.stage = 2},
         {.swing = 84},
         ""},
        {"at the root, a quarter of 80",
         gold,
         {.stage = 2},
         {.swing = 80},
         "P43 20, P33 20, P23 20"},
        {"deeper the whole swing", gold, {.stage = 2, .ply = 1}, {.swing = 21}, ""},
        {"deeper, a swing of 20",
         gold,
         {.stage = 2, .ply = 1},
         {.swing = 20},
         "P43 20, P33 20, P23 20"},
        {"a hanging target is left to the captures", gold, {.stage = 2}, {.hanging = 53}, ""},
        {"a piece that wins 10 for the opponent is busy",
         gold,
         {.stage = 2},
         {.busy_square = 53, .busy_net = 10},
         ""},
        {"one that wins 9 is not",
         gold,
         {.stage = 2},
         {.busy_square = 53, .busy_net = 9},
         "P43 20, P33 20, P23 20"},
        {"a pawn is cut off only while the gains are small",
         "k8/9/4p3r/4P4/9/9/9/9/7K1 b P 1",
         {.stage = 2},
         {.own_gain = 31, .threat = 31},
         ""},
        {"one small gain is enough",
         "k8/9/4p3r/4P4/9/9/9/9/7K1 b P 1",
         {.stage = 2},
         {.own_gain = 31, .threat = 30},
         "P43 2, P33 2, P23 2"},
        // The rooks on 33 and 13 put 33 twice in the gold's defender list: one defender.
        {"a defender listed twice through its x-ray counts once",
         "k8/9/4g1r1r/4P4/9/9/9/9/7K1 b P 1",
         {.stage = 2},
         {},
         "P43 20"},
        {"two defenders outnumber one attacker",
         "k8/4g4/4g1r2/4P4/9/9/9/9/7K1 b P 1",
         {.stage = 2},
         {},
         ""},
        // The lance on 85 is defended by the rook on 82 and far from sente's king on 29: worth
        // 10 in stage 3, and no silver or gold dropped on 84 (six squares from either king).
        // The pawn on 86 keeps pawns off file 8.
        {"a far lance late in the game",
         "8k/1r7/9/9/1l7/NP7/9/9/7K1 b PLNSGBR 1",
         {.stage = 3},
         {},
         "L84 10, N84 10, B84 10, R84 10"},
        {"the same lance in stage 2",
         "8k/1r7/9/9/1l7/NP7/9/9/7K1 b PLNSGBR 1",
         {.stage = 2},
         {},
         "L84 12, N84 12, S84 12, G84 12, B84 12, R84 12"},
        {"no enemy king",
         "9/9/4g3r/4P4/9/9/9/9/7K1 b P 1",
         {.stage = 2},
         {},
         "P43 20, P33 20, P23 20"},
    };
    expect_cases(cut_lines, std::begin(cases), std::end(cases));
}

TEST(PawnLinePressure, EnemyPawns) {
    // Gote's pawn on 53 is attacked once by sente's rook and not defended: base 1. Six drops
    // score 50 in the attack list (S64 S44 G64 G44 G43 G63); the pawn stands two ranks in
    // front of gote's king on 51, so each silver or gold raises the base by 3 before it is
    // added.
    const char* lone = "4k4/9/4p4/9/4R4/9/9/9/4K4 b SG 1";
    const pressure_case cases[] = {
        {"each silver or gold near the king raises the base",
         lone,
         {.stage = 1},
         {},
         "S64 4, S44 7, G64 10, G44 13, G43 16, G63 19"},
        {"below the root five added moves per pawn",
         lone,
         {.stage = 1, .ply = 1},
         {},
         "S64 4, S44 7, G64 10, G44 13, G43 16"},
        {"late and deep the pawns are skipped", lone, {.stage = 3, .ply = 2}, {}, ""},
        {"late at ply 1 they are not",
         lone,
         {.stage = 3, .ply = 1},
         {},
         "S64 4, S44 7, G64 10, G44 13, G43 16"},
        {"not while both the threat and the gain are large",
         lone,
         {.stage = 1},
         {.own_gain = 21, .threat = 31},
         ""},
        {"deeper only with a small threat or gain",
         lone,
         {.stage = 1, .depth = 2},
         {.own_gain = 16, .threat = 16},
         ""},
        {"deeper with a small gain",
         lone,
         {.stage = 1, .depth = 2},
         {.own_gain = 15, .threat = 31},
         "S64 4, S44 7, G64 10, G44 13, G43 16, G63 19"},
        {"a loose pawn far from the king is left in stage 2",
         "k8/9/4p4/9/4R4/9/9/9/4K4 b SG 1",
         {.stage = 2},
         {},
         ""},
        // Gote's knight on 64 raises the pawn's zone level to 2; no raise this far from 91.
        {"unless enemy pieces stand round it",
         "k8/9/4p4/3n5/4R4/9/9/9/4K4 b SG 1",
         {.stage = 2},
         {},
         "S44 1, S42 1, S62 1, G44 1, G43 1, G52 1, G63 1"},
        // Attacked once and defended once by the gold: base 2, and a pawn may attack it too.
        {"a pawn defended once is worth its value",
         "k8/4g4/4p4/9/4R4/9/9/9/4K4 b PLNSG 1",
         {.stage = 1},
         {},
         "P54 2, N45 2, N65 2, S64 2, S44 2, G64 2, G44 2"},
        // Defended by the lance (12): 12 + 2 - 18 < 0 rules out silvers and golds.
        {"no mover worth more than the defence allows",
         "k3l4/9/4p4/9/4R4/9/9/9/4K4 b PLNSG 1",
         {.stage = 1},
         {},
         "N45 2, N65 2"},
        // The silver on 64 attacks the pawn diagonally: behind it 75, 86 and 97 take a bishop
        // at 1 + the silver's promotion gain; the bishop on 84 reaches 75. Before them the
        // bishop drops and the bishop move that attack the pawn.
        {"a bishop behind a diagonal attacker",
         "k8/9/4p4/1B1S5/9/9/9/9/4K4 b B 1",
         {.stage = 1},
         {},
         "84-62+ 1, B42 1, B31 1, B44 1, B35 1, B26 1, B17 1, B62 1, B71 1, B75 2, 84-75 2, "
         "B86 2, B97 2"},
        // Without gote's king nothing stands in front of one: no raise, and the drops next to
        // 53 that the king guarded score 50 too.
        {"no enemy king",
         "9/9/4p4/9/4R4/9/9/9/4K4 b SG 1",
         {.stage = 1},
         {},
         "S64 1, S44 1, S42 1, S62 1, G64 1, G44 1, G43 1, G52 1, G63 1"},
        {"no enemy king: a loose pawn is far from it",
         "9/9/4p4/9/4R4/9/9/9/4K4 b SG 1",
         {.stage = 2},
         {},
         ""},
    };
    expect_cases(gen_pawn_and_line_pressure, std::begin(cases), std::end(cases));
}

TEST(PawnLinePressure, LinesAndAdvancedPawns) {
    // Gote's silver on 53 is attacked once (rook 55) and defended once (gold 52): a second
    // rook on file 5 behind the first wins it. The walk runs 56, 57, 58 up to sente's king.
    const pressure_case cases[] = {
        {"a rook dropped at the end of the line",
         "k8/4g4/4s4/9/4R4/9/9/9/4K4 b R 1",
         {.stage = 1},
         {},
         "R58 18"},
        {"a dragon steps onto the line",
         "k8/4g4/4s4/9/4R4/9/2+R6/9/4K4 b - 1",
         {.stage = 1},
         {},
         "77-57 18"},
        // Gote's knight on 45 attacks 57: the walk stops there, and 56 is its last square.
        {"the walk stops at a square the enemy attacks",
         "k8/4g4/4s4/9/4Rn3/9/9/9/4K4 b R 1",
         {.stage = 1},
         {},
         "R56 18"},
        // The gold on 57 stands between the rook on 55 and the rook on 59: every gold move off
        // file 5 (not 56 or 58) lets the rook behind back the attack.
        {"an own piece steps off the rook's line",
         "k8/4g4/4s4/9/4R4/9/4G4/9/4R3K b - 1",
         {.stage = 1},
         {},
         "57-46 50, 57-66 50, 57-67 50, 57-47 50"},
        // Sente's pawn on 54 and gote's gold on 42 attack 53 once each: rooks behind the pawn
        // back its push (the tokin's gain, 10), the rook on 87 along rank 7, a lance at the
        // walk's end.
        {"rooks and a lance behind an advanced pawn",
         "k8/5g3/9/4P4/9/9/1R7/9/4K4 b RL 1",
         {.stage = 1},
         {},
         "R55 10, R56 10, R57 10, 87-57 10, R58 10, L58 10"},
        {"not with an enemy pawn two squares ahead",
         "k8/4pg3/9/4P4/9/9/1R7/9/4K4 b RL 1",
         {.stage = 1},
         {},
         ""},
        // The walk from 44 reaches the back rank: the wall ends it like a piece.
        {"a pawn five files from the king in stage 2",
         "k8/6g2/9/5P3/9/9/9/9/4K4 b RL 1",
         {.stage = 2},
         {},
         "R45 10, R46 10, R47 10, R48 10, R49 10, L49 10"},
        {"but not in stage 3", "k8/6g2/9/5P3/9/9/9/9/4K4 b RL 1", {.stage = 3}, {}, ""},
    };
    expect_cases(gen_pawn_and_line_pressure, std::begin(cases), std::end(cases));
}

// Gote's image of a fixture gives the image of sente's list: the side-dependent ranks, the
// front of the enemy king and the walks behind pawns and lines all turn with the board.
TEST(PawnLinePressure, GoteImagesOfTheFixtures) {
    const auto listed = [](void (*gen)(int), const std::string& sfen, bool mirrored) {
        EXPECT_TRUE(test::set_target_node(sfen, {.stage = 1}));
        offence_pressure_set_context(teban);
        set_node_values({});
        gen(teban);
        std::vector<std::string> out;
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            const int to = target_of(e.to);
            const std::string from = is_hand_slot(e.from)
                                         ? std::string(1, " PLNSGBR"[cur_board[e.from] & 0x07])
                                         : std::to_string(mirrored ? 110 - e.from : e.from);
            out.push_back(from + " " + std::to_string(mirrored ? 110 - to : to) +
                          (promotes(e.to) ? "+ " : " ") + std::to_string(e.priority));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const struct {
        void (*gen)(int);
        const char* sfen;
    } cases[] = {
        {gen_pawn_and_line_pressure, "4k4/9/4p4/9/4R4/9/9/9/4K4 b SG 1"},
        {gen_pawn_and_line_pressure, "k8/9/4p4/1B1S5/9/9/9/9/4K4 b B 1"},
        {gen_pawn_and_line_pressure, "k8/4g4/4s4/9/4R4/9/4G4/9/4R3K b - 1"},
        {gen_pawn_and_line_pressure, "k8/4g4/4s4/9/4Rn3/9/9/9/4K4 b R 1"},
        {gen_pawn_and_line_pressure, "k8/5g3/9/4P4/9/9/1R7/9/4K4 b RL 1"},
        {cut_lines, "k8/9/4g3r/4P1S2/5N3/9/9/9/7K1 b P 1"},
        {cut_lines, "k7b/9/9/9/4sN3/4P4/9/9/7K1 b PLNSGBR 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfen);
        const std::vector<std::string> sente_list = listed(c.gen, c.sfen, false);
        EXPECT_FALSE(sente_list.empty());
        EXPECT_EQ(listed(c.gen, test::mirror_sfen(c.sfen), true), sente_list);
    }
}

}  // namespace
}  // namespace quendo
