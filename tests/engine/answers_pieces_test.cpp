// The threat answers to attacks on single own pieces: for each generator a small position
// whose candidate list is exact, the edge cases that tell the rules apart, and stale plans
// that must add nothing and read nothing off the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "plans/threat_answers.h"
#include "position/hand_tally.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::candidates_text;
using test::node_setup;

plan_entry plan(int reason, int score, int from, int to, int x = 0, int v = 0) {
    return plan_entry{static_cast<std::uint8_t>(from),  static_cast<std::uint8_t>(to),
                      static_cast<std::uint8_t>(score), static_cast<std::uint8_t>(reason),
                      static_cast<std::uint8_t>(x),     static_cast<std::uint8_t>(v)};
}

// The position as a node of the side to move, which answers the enemy's plans of plan_list.
void set_answer_node(const std::string& sfen, const std::vector<plan_entry>& plans,
                     node_setup n = {}) {
    ASSERT_TRUE(test::set_target_node(sfen, n));
    plan_list = {};
    for (const plan_entry& e : plans) plan_list.entry[plan_list.count++] = e;
    fill_answer_context(teban);
}

using answers_pieces_generator = void (*)(int);

void knight_guard(int plan) {
    answer_pawn_hits_knight_guard(answer_context.answer_side, plan);
}

// Sente answers gote's plans; hand slots count from 111 in the order of the hand text.
struct answers_pieces_answer_case {
    const char* name;
    answers_pieces_generator gen;
    const char* position;
    std::vector<plan_entry> plans;
    const char* expected;
    node_setup node = {};
    int index = 1;
    // Two moves tie for the last place under a cap: which one is taken follows the piece-list
    // slots the position text assigns, which mirroring does not keep.
    bool slot_order_tie = false;
};

void run_cases(const std::vector<answers_pieces_answer_case>& cases) {
    for (const answers_pieces_answer_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_answer_node(c.position, c.plans, c.node);
        c.gen(c.index);
        EXPECT_EQ(candidates_text(), c.expected);
    }
}

// ---- Pawn attacks on knights and their guards -----------------------------------------------

// Gote's pawn comes at the knight on 77 (guarded by the gold on 68 only). Code 2 drops it on
// 76 (C = 76, G = 77); code 7 pushes it to 75, one square further up (the same C and G). G
// guarded once at the root is covered (the pawn drop on 78: the gold already attacks 77);
// C = 76 is covered by the gold to 67, and code 2 alone blocks C with a pawn drop. Deeper, G
// guarded once is left as it is.
const std::vector<answers_pieces_answer_case> knight_cases = {
    {"code 2: a drop",
     answer_knight_pawn_attack,
     "l3k4/9/9/9/9/9/2N6/3G5/4K4 b Pp 1",
     {plan(2, 20, 112, 76, 77)},
     "111 78 20, 68 67 20, 111 76 20"},
    {"code 7: one square further up",
     answer_knight_pawn_attack,
     "l3k4/9/9/2p6/9/9/2N6/3G5/4K4 b P 1",
     {plan(7, 20, 74, 75, 77)},
     "111 78 20, 68 67 20"},
    {"code 2 deeper",
     answer_knight_pawn_attack,
     "l3k4/9/9/9/9/9/2N6/3G5/4K4 b Pp 1",
     {plan(2, 20, 112, 76, 77)},
     "68 67 20, 111 76 20",
     {2, 1, 2}},
    // The silver on 66 takes the pushed pawn; the knight is guarded twice and the pawn holds
    // C, so nothing else is added.
    {"code 2: the pawn taken",
     answer_knight_pawn_attack,
     "l3k4/9/9/9/2p6/3S5/2N6/3G5/4K4 b P 1",
     {plan(2, 20, 75, 76, 77)},
     "66 75 20"},

    // Code 6 drop on 56, held by neither side: the cover of 56, then pawn drops on 56 and on
    // 57 (57 was also a cover: the two merge).
    {"code 6: a drop",
     knight_guard,
     "4k4/9/9/9/9/9/9/4G4/4K4 b Pp 1",
     {plan(6, 20, 112, 56)},
     "58 57 20, 58 47 20, 58 67 20, 111 57 40, 111 56 20"},
    // A push to 55: the cover of 55; nothing of the side attacks the pawn on 54 except the
    // drop on 55, which is T itself.
    {"code 6: a push",
     knight_guard,
     "4k4/9/9/4p4/9/2N6/3S5/9/4K4 b P 1",
     {plan(6, 20, 54, 55)},
     "67 66 20, 67 56 20, 111 56 20"},

    // Code 10, a drop on 65 beside the knight on 77: A = 74 (the silver, unattacked, moves
    // up to five times), B = 54 (covered by the silver to 63 or 65 and a pawn on 55), T
    // covered by a pawn on 66, and the safe drop on T.
    {"code 10: a drop",
     answer_knight_attack_flight,
     "4k4/9/9/2S6/9/9/2N6/9/4K4 b Pp 1",
     {plan(10, 20, 112, 65)},
     "74 201 21, 74 73 20, 74 191 21, 74 63 40, 74 211 21, 74 83 20, 74 85 20, 74 65 40, "
     "111 66 20, 111 55 20, 111 65 20"},
    // A silver move to 65: taken from 75; T held once each way is covered (a board move
    // needs only the enemy count less one); a pawn on 55 would hang to the silver.
    {"code 10: a move",
     answer_knight_attack_flight,
     "4k4/9/9/3s5/2S6/9/2N6/9/4K4 b P 1",
     {plan(10, 20, 64, 65)},
     "75 64 20, 75 74 20, 75 66 20, 111 66 20"},

    {"code 9",
     answer_take_pawn_attacker,
     "4k4/9/9/4p4/3S5/9/9/9/4K4 b P 1",
     {plan(9, 20, 54, 55)},
     "65 64 20, 65 56 20, 111 56 20, 65 54 20"},
};

TEST(AnswersPieces, PawnAttacksOnKnights) {
    run_cases(knight_cases);
}

// ---- Lances and files -----------------------------------------------------------------------

const std::vector<answers_pieces_answer_case> file_cases = {
    // A lance dropped on 43: the pawn goes back down the file while the side leaves it empty
    // and unguarded (to 47: the king guards 48), and 47, held by neither side, is covered.
    {"code 4: the pawn walks back",
     answer_lance_file_pin,
     "4k4/9/9/9/9/9/9/9/4K4 b Pl 1",
     {plan(4, 20, 112, 43)},
     "111 47 20, 59 58 20, 59 48 20, 111 48 20"},
    // The pawn on 57 does not step up to 56 (the side holds it, the enemy does not); the
    // file has a pawn already, so 55 is only covered.
    {"code 4: the pawn stays",
     answer_lance_file_pin,
     "4k4/9/9/9/9/9/4P4/4R4/4K4 b Pl 1",
     {plan(4, 20, 112, 54, 57)},
     "57 56 20"},
    // A pawn dropped on 53 in front of gote's lance on 52: the cover of 53, then a lance of
    // the side on 53 (54 behind it is attacked) and on 54 (the pawn on 55 behind it).
    {"code 8",
     answer_lance_support,
     "4k4/4l4/9/3G5/4P4/9/9/9/4K4 b Lp 1",
     {plan(8, 20, 112, 53, 52)},
     "55 54 20, 111 54 40, 111 53 20"},
    // Each drop lowers the priority by one.
    {"code 13: drops cost a point each",
     answer_file_pawn_push,
     "4k4/4r4/9/4p4/9/4P4/9/9/K3G4 b GP 1",
     {plan(13, 20, 54, 55)},
     "111 66 19, 111 46 18, 111 45 17, 111 65 16"},
    // The rook to 59 both attacks 55 and comes to the file behind it (score 50: 50 + 20 - 50).
    {"code 13: a rook to the file",
     answer_file_pawn_push,
     "4k4/9/9/4p4/9/9/9/9/K2R5 b - 1",
     {plan(13, 20, 54, 55)},
     "69 65 20, 69 59 40"},
    // The gold on 57 steps where the silver on 45 does not reach (not 56 or 46); with 56 held
    // once each way the rook comes in behind it to 59 (58's first guard is the gold itself).
    {"code 18",
     answer_drop_in_front,
     "4k4/9/9/9/5s3/9/4G4/9/7RK b p 1",
     {plan(18, 20, 111, 56)},
     "57 66 20, 57 67 20, 57 58 20, 57 47 20, 29 59 20"},
    {"code 35: no rook when T is not even",
     answer_drop_in_front,
     "4k4/9/9/9/9/9/4G4/9/7RK b p 1",
     {plan(35, 20, 111, 56)},
     "57 56 20, 57 46 20, 57 66 20, 57 67 20, 57 58 20, 57 47 20"},
};

TEST(AnswersPieces, LancesAndFiles) {
    run_cases(file_cases);
}

// ---- Trapped pieces -------------------------------------------------------------------------

// Gote drops a pawn on 32 at the piece on 33; gote's gold on 31 holds 22, 32 and 42. The
// cover of T takes one move, and the two promoting pawns tie for it.
const std::vector<answers_pieces_answer_case> trapped_cases = {
    // The silver's escapes 22 and 32 stand even: each is covered by the pawns' promotions
    // (the exchange gain 10 on top of 20), then 32 once more by the cover of T. With no quiet
    // square left, the pawns on 24 and 44 make room (not towards 33).
    {"silver with no quiet square",
     answer_trapped_piece,
     "4k1g2/9/6S2/5P1P1/9/9/9/9/4K4 b Pp 1",
     {plan(14, 20, 112, 32, 33)},
     "111 32 20, 44 171 71, 24 151 81, 24 23 40, 44 43 20",
     {},
     1,
     true},
    // The gold has the quiet square 34 behind it: no room is made.
    {"gold with a quiet square",
     answer_trapped_piece,
     "4k1g2/9/6G2/5P1P1/9/9/9/9/4K4 b Pp 1",
     {plan(14, 20, 112, 32, 33)},
     "111 32 20, 44 171 50, 24 151 60, 24 23 20",
     {},
     1,
     true},
    // The escape to 22 leaves the diagonal 33-44-55-66 to the bishop once the pawn on 44
    // steps off it.
    {"gold with a bishop behind",
     answer_trapped_piece,
     "4k1g2/9/6G2/5P1P1/9/3B5/9/9/4K4 b Pp 1",
     {plan(14, 20, 112, 32, 33)},
     "111 32 20, 44 171 71, 44 43 20, 24 151 60, 24 23 20",
     {},
     1,
     true},
    // The side's own drops on T: on rank 2 a pawn is enough, further down a lance as well;
    // then a pawn drop that attacks T.
    {"lance drop on rank 2",
     answer_trapped_piece,
     "4k4/9/9/9/9/9/9/9/4K4 b LPp 1",
     {plan(14, 20, 113, 82)},
     "112 82 20, 112 83 20"},
    {"lance drop on rank 4",
     answer_trapped_piece,
     "4k4/9/9/9/9/9/9/9/4K4 b LPp 1",
     {plan(14, 20, 113, 84)},
     "112 84 20, 111 84 20, 112 85 20"},
    // V names a second attacked piece: it is covered and moved.
    {"a second piece",
     answer_trapped_piece,
     "4k4/9/9/9/9/9/2S6/9/4K4 b - 1",
     {plan(14, 20, 51, 52, 0, 77)},
     "59 68 20, 77 76 20, 77 66 20, 77 86 20, 77 88 20, 77 68 20"},
};

TEST(AnswersPieces, TrappedPiece) {
    run_cases(trapped_cases);
}

// ---- Lines: discoveries and pins ------------------------------------------------------------

// Gote's silver on 54 stands between its rook on 52 and the gold on 57.
const char* discovery = "4k4/4r4/9/4s4/9/9/4G4/9/4K4 b P 1";

const std::vector<answers_pieces_answer_case> line_cases = {
    // The gold leaves the line (56 and everything along it with one guard; 58 is guarded
    // twice), a pawn is dropped on 56, the one line square the side holds, and 57 is covered.
    {"code 16",
     answer_discovery_line,
     discovery,
     {plan(16, 20, 54, 65, 57)},
     "57 46 20, 57 66 20, 57 67 20, 57 58 20, 57 47 20, 111 56 20, 59 68 20, 59 58 20, "
     "59 48 20, 111 58 20"},
    {"code 21",
     answer_discovered_attack,
     discovery,
     {plan(21, 20, 54, 65, 57, 52)},
     "59 68 20, 59 58 20, 59 48 20, 111 58 20, 57 46 20, 57 66 20, 57 67 20, 57 58 20, "
     "57 47 20, 111 56 20"},
    // The gold on 57 is pinned by the rook: pawn drops on the pin line where the side holds
    // the square (56, and 58 on the king's side); the king steps, not along the line.
    {"code 23: pinned",
     answer_pinned_attack,
     "4k4/4r4/9/9/9/9/4G4/9/4K4 b Pp 1",
     {plan(23, 20, 112, 56, 57)},
     "111 56 40, 111 58 20, 59 49 20, 59 48 20, 59 68 20, 59 69 20"},
    // Not pinned (the king is on 69): no pin-line drops, and every king step may be taken.
    {"code 23: not pinned",
     answer_pinned_attack,
     "4k4/4r4/9/9/9/9/4G4/9/3K5 b Pp 1",
     {plan(23, 20, 112, 56, 57)},
     "111 56 20, 69 59 20, 69 58 20, 69 68 20, 69 78 20, 69 79 20"},
};

TEST(AnswersPieces, LinesAndPins) {
    run_cases(line_cases);
}

// ---- Attacks on big pieces, exchanges and guards --------------------------------------------

const std::vector<answers_pieces_answer_case> major_cases = {
    // The bishop on 77 goes (five moves); the king it guards steps, but not towards it.
    {"code 20: a pawn",
     answer_major_attack,
     "4k4/9/9/9/9/9/2B6/9/4K4 b Pp 1",
     {plan(20, 20, 112, 76, 77)},
     "77 88 20, 77 99 20, 77 86 20, 77 95 20, 77 68 20, 59 69 20, 59 58 20, 59 49 20, 59 48 20"},
    // A lance on 74: the same, and a pawn dropped on 75 attacks it.
    {"code 20: a lance",
     answer_major_attack,
     "4k4/9/9/9/9/9/2B6/9/4K4 b Pl 1",
     {plan(20, 20, 112, 74, 77)},
     "77 88 20, 77 99 20, 77 86 20, 77 95 20, 77 68 20, 59 69 20, 59 58 20, 59 49 20, "
     "59 48 20, 111 75 20"},
    // The same lance one square further up is answered with plan 1, which drops it on 75.
    {"code 20: the lance answered before",
     answer_major_attack,
     "4k4/9/9/9/9/9/2B6/9/4K4 b Pl 1",
     {plan(20, 20, 112, 75, 77), plan(20, 20, 112, 74, 77)},
     "",
     {},
     2},

    // Gote's pawn takes the gold on 55: a gold dropped to guard 55 would recapture there and
    // guard the silver on 56, but against a pawn a gold is not dropped to guard a gold. The
    // silver is covered.
    {"code 24: a pawn takes",
     answer_exchange,
     "4k4/9/9/4p4/4G4/4S4/9/9/4K4 b G 1",
     {plan(24, 20, 54, 55, 56)},
     "111 57 20, 111 67 20, 111 47 20, 111 46 20, 111 66 20"},
    // A silver takes: the gold drops that recapture and still guard 56 come first.
    {"code 24: a silver takes",
     answer_exchange,
     "4k4/9/9/3s5/4G4/4S4/9/9/4K4 b G 1",
     {plan(24, 20, 64, 55, 56)},
     "111 66 40, 111 46 40, 111 45 20, 111 54 20, 111 57 20, 111 67 20, 111 47 20"},

    // The silver on 67 guards the gold on 56: 56 is covered, the pawn dropped on 66 first.
    {"code 27",
     answer_guard_attacked_square,
     "4k4/9/9/9/9/4G4/3S5/9/4K4 b Pp 1",
     {plan(27, 20, 112, 66, 56, 67)},
     "111 57 20, 111 66 20"},
};

TEST(AnswersPieces, MajorPiecesExchangesAndGuards) {
    run_cases(major_cases);
}

// ---- Every generator ------------------------------------------------------------------------

struct generator_code {
    answers_pieces_generator gen;
    int code;
};
const generator_code every_generator[] = {
    {answer_knight_pawn_attack, 2},
    {answer_knight_pawn_attack, 7},
    {answer_lance_file_pin, 4},
    {knight_guard, 6},
    {answer_lance_support, 8},
    {answer_take_pawn_attacker, 9},
    {answer_knight_attack_flight, 10},
    {answer_file_pawn_push, 13},
    {answer_trapped_piece, 14},
    {answer_discovery_line, 16},
    {answer_drop_in_front, 18},
    {answer_major_attack, 20},
    {answer_discovered_attack, 21},
    {answer_pinned_attack, 23},
    {answer_exchange, 24},
    {answer_guard_attacked_square, 27},
};

// Plans gone stale, and indexes outside the list, add nothing and read nothing off the board
// (the sanitizers watch every call).
TEST(AnswersPieces, StalePlansAddNothing) {
    // Sente: gold 57, king 59, a pawn in hand (slot 111); gote: rook 52, silver 54, a pawn in
    // hand (slot 112).
    const char* position = "4k4/4r4/9/4s4/9/9/4G4/9/4K4 b Pp 1";
    const struct {
        const char* what;
        plan_entry plan;
        int index;
    } cases[] = {
        {"from on an empty square", plan(0, 20, 44, 55, 57, 52), 1},
        {"from holding the side's piece", plan(0, 20, 57, 56, 57, 52), 1},
        {"the side's hand slot", plan(0, 20, 111, 56, 57, 52), 1},
        {"an empty hand slot", plan(0, 20, 113, 56, 57, 52), 1},
        {"a wall index", plan(0, 20, 105, 56, 57, 52), 1},
        {"past the hand slots", plan(0, 20, 200, 56, 57, 52), 1},
        {"a drop onto a piece", plan(0, 20, 112, 57, 57, 52), 1},
        {"a move onto an enemy piece", plan(0, 20, 54, 52, 57, 52), 1},
        {"no target", plan(0, 20, 54, 0, 57, 52), 1},
        {"a target off the board", plan(0, 20, 54, 100 | promote_flag, 57, 52), 1},
        {"index 0", plan(0, 20, 54, 55, 57, 52), 0},
        {"index past the count", plan(0, 20, 54, 55, 57, 52), 2},
        {"index past the list", plan(0, 20, 54, 55, 57, 52), 13},
    };
    for (const generator_code& g : every_generator) {
        for (const auto& c : cases) {
            plan_entry e = c.plan;
            e.reason = static_cast<std::uint8_t>(g.code);
            set_answer_node(position, {e});
            g.gen(c.index);
            EXPECT_EQ(candidates_text(), "") << g.code << ": " << c.what;
        }
    }
}

// With no king of the side on the board every generator runs clean and leaves the position
// as it was; the answer to a pin, which needs the king, adds nothing.
TEST(AnswersPieces, NoOwnKing) {
    const char* position = "4k4/4r4/9/4s4/9/9/4G4/9/9 b Pp 1";
    for (const generator_code& g : every_generator) {
        set_answer_node(position,
                        {plan(g.code, 20, 54, 55, 57, 52), plan(g.code, 20, 112, 56, 57)});
        for (int i = 1; i <= 2; ++i) {
            const test::state_snapshot before = test::state_snapshot::take();
            g.gen(i);
            EXPECT_TRUE(before == test::state_snapshot::take()) << g.code;
        }
        if (g.gen == answer_pinned_attack) {
            EXPECT_EQ(candidates_text(), "");
        }
    }
}

const std::vector<answers_pieces_answer_case>* const fixture_tables[] = {
    &knight_cases, &file_cases, &trapped_cases, &line_cases, &major_cases};

// A promoting plan is answered on its square as it stands: the bit 0x80 of the target is no
// part of it.
TEST(AnswersPieces, PromotingPlansAnswerTheirSquare) {
    int board_plans = 0;
    for (const auto* table : fixture_tables) {
        for (const answers_pieces_answer_case& c : *table) {
            std::vector<plan_entry> plans = c.plans;
            if (is_drop_from(plans[c.index - 1].from)) continue;
            plans[c.index - 1].to |= promote_flag;
            SCOPED_TRACE(c.name);
            set_answer_node(c.position, plans, c.node);
            c.gen(c.index);
            EXPECT_EQ(candidates_text(), c.expected);
            ++board_plans;
        }
    }
    EXPECT_GT(board_plans, 5);
}

// Gote's answers on the mirrored positions are sente's mirrored (hand slots keep their
// numbers: the mirrored text lists the hands in the same order), and no answer changes the
// position.
TEST(AnswersPieces, MirroredAndLeavesThePosition) {
    const auto mirror = [](int s) { return is_board_square(s) ? 110 - s : s; };
    for (const auto* table : fixture_tables) {
        for (const answers_pieces_answer_case& c : *table) {
            if (c.slot_order_tie) continue;
            SCOPED_TRACE(c.name);
            std::vector<std::string> lists[2];
            for (int mirrored = 0; mirrored < 2; ++mirrored) {
                std::vector<plan_entry> plans = c.plans;
                if (mirrored) {
                    for (plan_entry& e : plans) {
                        e.from = static_cast<std::uint8_t>(mirror(e.from));
                        e.to = static_cast<std::uint8_t>(mirror(target_of(e.to)) |
                                                         (e.to & promote_flag));
                        e.extra_square = static_cast<std::uint8_t>(mirror(e.extra_square));
                        e.extra_value = static_cast<std::uint8_t>(mirror(e.extra_value));
                    }
                }
                set_answer_node(mirrored ? test::mirror_sfen(c.position) : c.position, plans,
                                c.node);
                const test::state_snapshot before = test::state_snapshot::take();
                c.gen(c.index);
                EXPECT_TRUE(before == test::state_snapshot::take()) << mirrored;
                const movlist_t& list = cur_movlist();
                for (int i = 0; i < list.count; ++i) {
                    const movlist_entry& e = list.entry[i];
                    const int from = mirrored ? mirror(e.from) : e.from;
                    const int to = (mirrored ? mirror(target_of(e.to)) : target_of(e.to)) |
                                   (e.to & promote_flag);
                    lists[mirrored].push_back(std::to_string(from) + " " + std::to_string(to) +
                                              " " + std::to_string(e.priority));
                }
                std::sort(lists[mirrored].begin(), lists[mirrored].end());
            }
            EXPECT_EQ(lists[1], lists[0]);
        }
    }
}

}  // namespace
}  // namespace quendo
