// The plan rules against a piece's defender and against pinned pieces, bishops and rooks:
// worked positions with their exact plans, each also played by gote on the mirrored board
// (the back-rank gold rule, which is not mirrored, has its own gote cases), and properties
// over the position corpus.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_list.h"
#include "plans/rules_defenders.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/capture_list.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

// One plan as the driver prints it: code score from to extra.
struct plan_line {
    int reason, score, from, to, extra_square, extra_value;
    bool operator==(const plan_line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const plan_line& p) {
    return os << p.reason << ' ' << p.score << ' ' << p.from << ' ' << p.to << ' ' << p.extra_square
              << ' ' << p.extra_value;
}

int mirror_sq(int s) {
    return s >= 11 && s <= 99 ? 110 - s : s;
}
// The plan gote makes on the mirrored board: board squares turn, hand slots stay (the
// mirrored hands list the same kinds in the same order). Reason 20 keeps a square in its
// extra value as well.
plan_line mirrored(const plan_line& p) {
    return {p.reason,
            p.score,
            mirror_sq(p.from),
            mirror_sq(p.to & 0x7F) | (p.to & 0x80),
            mirror_sq(p.extra_square),
            p.reason == 20 ? mirror_sq(p.extra_value) : p.extra_value};
}

using defenders_rule_fn = std::function<void()>;

std::vector<plan_line> collect() {
    std::vector<plan_line> out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        out.push_back({e.reason, e.score, e.from, e.to, e.extra_square, e.extra_value});
    }
    return out;
}

// Sets the position with its maps and the two capture lists (the side's own first), then runs
// the rule for the side and returns the plans in insertion order. Value set 0 is installed
// whatever the stage: a think in an earlier test leaves its stage's set.
std::vector<plan_line> defenders_run_rule(const std::string& sfen, int side,
                                          const defenders_rule_fn& rule, int stage = 0) {
    EXPECT_TRUE(test::set_sfen(sfen)) << sfen;
    build_attack_maps();
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(0);
    capture_list_build(side, capture_list[0]);
    capture_list_build(opponent_of(side), capture_list[1]);
    update_exchange_flag();
    plan_setup_side(side);
    rule();
    game_stage = 0;
    return collect();
}

struct defenders_case {
    const char* what;
    std::string sfen;
    std::vector<plan_line> expected;
    int stage = 0;
};

// Runs each case for sente and the mirrored case for gote.
void defenders_check_cases(const std::vector<defenders_case>& cases,
                           const defenders_rule_fn& rule) {
    for (const defenders_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(defenders_run_rule(c.sfen, sente, rule, c.stage), c.expected) << c.sfen;
        std::vector<plan_line> gote_expected;
        for (const plan_line& p : c.expected) gote_expected.push_back(mirrored(p));
        EXPECT_EQ(defenders_run_rule(test::mirror_sfen(c.sfen), gote, rule, c.stage),
                  gote_expected);
    }
}

constexpr int P = 0x80;  // promotes

// ---- Lone defenders -----------------------------------------------------------------------------

// Gote's pawn on 44 is defended only by the gold on 53; if the gold retakes, sente's rook on 59
// runs up the file to the silver on 51 (the line gain, 28, with 51 as the threat square).
TEST(RulesDefendersLone, WorkedPositions) {
    const std::vector<defenders_case> cases = {
        {"the pawn takes, the line opens",
         test::sfen_of(
             {{44, "p"}, {53, "g"}, {51, "s"}, {45, "P"}, {59, "R"}, {91, "k"}, {19, "K"}}),
         {{146, 28, 45, 44, 51, 0}}},
        {"every attacker whose exchange gains, in list order",
         test::sfen_of({{44, "p"},
                        {53, "g"},
                        {51, "s"},
                        {45, "P"},
                        {34, "G"},
                        {59, "R"},
                        {91, "k"},
                        {19, "K"}}),
         {{146, 28, 45, 44, 51, 0}, {146, 10, 34, 44, 51, 0}}},
        {"no line behind the defender",
         test::sfen_of({{44, "p"}, {53, "g"}, {51, "s"}, {45, "P"}, {91, "k"}, {19, "K"}}),
         {}},
        {"defended twice",
         test::sfen_of({{44, "p"},
                        {53, "g"},
                        {33, "g"},
                        {51, "s"},
                        {45, "P"},
                        {59, "R"},
                        {91, "k"},
                        {19, "K"}}),
         {}},
        // From the lances on in a late stage: the pawn is no longer a target.
        {"late stage",
         test::sfen_of(
             {{44, "p"}, {53, "g"}, {51, "s"}, {45, "P"}, {59, "R"}, {91, "k"}, {19, "K"}}),
         {},
         3},
    };
    defenders_check_cases(cases, [] { plan_capture_lone_defended(0); });
    // The quick flag also starts at the lances; a lance target stays.
    const std::vector<defenders_case> quick = {
        {"quick: pawn target",
         test::sfen_of(
             {{44, "p"}, {53, "g"}, {51, "s"}, {45, "P"}, {59, "R"}, {91, "k"}, {19, "K"}}),
         {}},
        {"quick: lance target",
         test::sfen_of(
             {{44, "l"}, {53, "g"}, {51, "s"}, {45, "P"}, {59, "R"}, {91, "k"}, {19, "K"}}),
         {{146, 38, 45, 44, 51, 0}}},
    };
    defenders_check_cases(quick, [] { plan_capture_lone_defended(1); });
}

// ---- The exchange on a defender and its sub-rules ---------------------------------------------

// Gote's silver on 53, attacked by sente's gold on 54, is defended once by the gold (or rook)
// on 52; the king on 11 is too far for the king-distance bonuses.
TEST(RulesDefendersExchange, WorkedPositions) {
    const std::vector<defenders_case> cases = {
        // 18 - 32 + 20 = 6; the bishop must promote on 52 to be proposed at all.
        {"a second attacker takes the defender",
         test::sfen_of({{53, "s"}, {52, "g"}, {54, "G"}, {74, "B"}, {11, "k"}, {99, "K"}}),
         {{24, 6, 74, 52 | P, 53, 0}}},
        {"the defender is backed from behind",
         test::sfen_of(
             {{53, "s"}, {52, "g"}, {51, "l"}, {54, "G"}, {74, "B"}, {11, "k"}, {99, "K"}}),
         {}},
        // The gold on 63 attacks both 53 and 52 but is the first attacker of 53; the knight
        // takes instead (18 - 14 + 20), promoting as it must on rank 2.
        {"the first attacker never takes the defender",
         test::sfen_of({{53, "s"}, {52, "g"}, {63, "G"}, {64, "N"}, {11, "k"}, {99, "K"}}),
         {{24, 24, 64, 52 | P, 53, 0}}},
        {"no second attacker",
         test::sfen_of({{53, "s"}, {52, "g"}, {63, "G"}, {11, "k"}, {99, "K"}}),
         {}},
        // Knight 51 (defended by the gold alone): taking the silver on 53 with the gold on 54
        // overloads it, 14 - 20 + 18 plus the knight's promotion gain 2. Silver 53: the knight
        // takes the knight on 51, 18 - 14 + 14 capped at the knight's 14.
        {"the defender guards a second piece",
         test::sfen_of(
             {{53, "s"}, {52, "g"}, {54, "G"}, {51, "n"}, {63, "N"}, {11, "k"}, {99, "K"}}),
         {{66, 14, 54, 53, 51, 0}, {66, 14, 63, 51 | P, 53, 0}}},
        // The rook on 52 taking on 51 stays on its file and still guards 53, and the same
        // from the knight's side.
        {"a rook defender on the line keeps guarding",
         test::sfen_of(
             {{53, "s"}, {52, "r"}, {54, "G"}, {51, "n"}, {63, "N"}, {11, "k"}, {99, "K"}}),
         {}},
        {"a rook defender off the line is overloaded",
         test::sfen_of(
             {{53, "s"}, {52, "r"}, {54, "G"}, {72, "n"}, {73, "P"}, {11, "k"}, {99, "K"}}),
         {{66, 14, 73, 72 | P, 53, 0}}},
        // Rook 51 guards the silver on 55 along the file. 53 is held by sente's silver: a
        // lance dropped there attacks the rook; 52, with a pawn to push from 53 behind it, takes
        // the pawn (in front of the rook), the lance and the silver, never a drop that neither
        // checks nor attacks the rook (the silver on 53).
        {"interposing between the piece and its defender",
         test::sfen_of({{55, "s"}, {51, "r"}, {56, "G"}, {64, "S"}, {91, "k"}, {19, "K"}}, "2PLS"),
         {{29, 18, 113, 53, 55, 0},
          {29, 18, 111, 52, 55, 0},
          {29, 18, 113, 52, 55, 0},
          {29, 18, 114, 52, 55, 0}}},
        {"one pawn in hand does not push",
         test::sfen_of({{55, "s"}, {51, "r"}, {56, "G"}, {64, "S"}, {91, "k"}, {19, "K"}}, "PLS"),
         {{29, 18, 112, 53, 55, 0}}},
        // The pawn on 54 wants 53, held once by each side: the knight takes the silver that
        // holds it (pawn 2 - 14 + 18).
        {"the pawn line",
         test::sfen_of({{54, "P"}, {42, "s"}, {34, "N"}, {91, "k"}, {59, "K"}}),
         {{24, 6, 34, 42 | P, 54, 0}}},
        {"the pawn line in a late stage",
         test::sfen_of({{54, "P"}, {42, "s"}, {34, "N"}, {91, "k"}, {59, "K"}}),
         {},
         2},
    };
    defenders_check_cases(cases, [] { plan_exchange_attacked_piece(0); });
}

// ---- Pinned pieces ------------------------------------------------------------------------------

// Gote's gold on 53 is pinned to its king on 51 by sente's rook on 57. Base 20 + 5 (next to its
// king); sente outnumbers the defence, so each attacker pays: 25 - 18 + 7 for a silver, 25 - 20
// + 7 for a gold. Drops on 52 and 54 stand on the pin line and are left out.
TEST(RulesDefendersPinned, WorkedPositions) {
    const std::vector<defenders_case> cases = {
        {"drops around a pinned gold",
         test::sfen_of({{51, "k"}, {53, "g"}, {57, "R"}, {99, "K"}}, "GS"),
         {{23, 14, 112, 64, 53, 0},
          {23, 14, 112, 44, 53, 0},
          {23, 12, 111, 64, 53, 0},
          {23, 12, 111, 44, 53, 0},
          {23, 12, 111, 43, 53, 0},
          {23, 12, 111, 63, 53, 0}}},
        {"a pinned pawn is never a target",
         test::sfen_of({{51, "k"}, {53, "p"}, {57, "R"}, {99, "K"}}, "GS"),
         {}},
        // The silver on 65 may go to 64 (25 - 18 + 7), not to 54 on the pin line; a tokin,
        // smaller than the gold, may go to both (25 - 12 + 7).
        {"moves onto the pin line",
         test::sfen_of({{51, "k"}, {53, "g"}, {57, "R"}, {65, "S"}, {99, "K"}}),
         {{23, 14, 65, 64, 53, 0}}},
        {"a small promoted piece on the pin line",
         test::sfen_of({{51, "k"}, {53, "g"}, {57, "R"}, {65, "+P"}, {99, "K"}}),
         {{23, 20, 65, 64, 53, 0}, {23, 20, 65, 54, 53, 0}}},
        {"no pin", test::sfen_of({{51, "k"}, {53, "g"}, {99, "K"}}, "GS"), {}},
    };
    defenders_check_cases(cases, [] { plan_attack_pinned_piece(); });
}

// ---- Bishops and rooks ------------------------------------------------------------------------

// Gote's bishop in the corner can only go to 22. A gold dropped on 12 or 21 also covers 22 (the
// maps are those before the move), so the bishop has no escape: full value 32. A silver on 12
// leaves 22 free and the bishop escapes without a threat: no plan.
// Gote's rook on 11 has no move at all; bishop drops on its diagonal come first by the
// generator's score, and only 5 (3 in answer mode) are taken.
TEST(RulesDefendersMajor, WorkedPositions) {
    const std::string bishop = test::sfen_of({{11, "b"}, {33, "g"}, {51, "k"}, {59, "K"}}, "GS");
    const std::string rook =
        test::sfen_of({{11, "r"}, {21, "l"}, {12, "p"}, {51, "k"}, {59, "K"}}, "GSNB");
    const std::vector<plan_line> bishop_plans = {{20, 32, 111, 12, 11, 0},
                                                 {20, 32, 111, 21, 11, 0}};
    const std::vector<defenders_case> cases = {
        {"a cornered bishop", bishop, bishop_plans},
        // The knight dropped on 23 leaves gote's rook one escape, 21, which gives up the pawn
        // on 12 to a promoting capture: the plan is worth that threat (12), with its square.
        // The pawn taking on 12 gives the rook a free recapture there: no plan.
        {"an escape with a threat",
         test::sfen_of({{11, "r"}, {12, "p"}, {31, "s"}, {13, "P"}, {91, "k"}, {59, "K"}}, "N"),
         {{20, 12, 111, 23, 11, 12}}},
        {"a rook with no move",
         rook,
         {{20, 39, 114, 33, 11, 0},
          {20, 39, 114, 44, 11, 0},
          {20, 39, 114, 55, 11, 0},
          {20, 39, 114, 66, 11, 0},
          {20, 39, 114, 77, 11, 0}}},
    };
    defenders_check_cases(cases, [] { plan_attack_major_piece(0, 0); });
    const std::vector<defenders_case> answer = {
        {"answer mode: a cornered bishop", bishop, bishop_plans},
        {"answer mode: a rook with no move",
         rook,
         {{20, 39, 114, 33, 11, 0}, {20, 39, 114, 44, 11, 0}, {20, 39, 114, 55, 11, 0}}},
    };
    defenders_check_cases(answer, [] { plan_attack_major_piece(0, 1); });
}

// ---- The rook traps -----------------------------------------------------------------------------

// Gote's rook on 53 is walled in by its pawns on 52 and 54, and the knight squares 45 and 65
// are free: sente's pawn takes the knight on 87 (rook 39 - pawn 2).
TEST(RulesDefendersRookTrap, KnightCapture) {
    const std::vector<defenders_case> cases = {
        {"a walled-in rook",
         test::sfen_of(
             {{53, "r"}, {52, "p"}, {54, "p"}, {87, "n"}, {88, "P"}, {11, "k"}, {19, "K"}}),
         {{92, 37, 88, 87, 0, 0}}},
        {"a knight already in hand",
         test::sfen_of(
             {{53, "r"}, {52, "p"}, {54, "p"}, {87, "n"}, {88, "P"}, {11, "k"}, {19, "K"}}, "N"),
         {}},
        {"the rook can step aside",
         test::sfen_of({{53, "r"}, {52, "p"}, {87, "n"}, {88, "P"}, {11, "k"}, {19, "K"}}),
         {}},
        {"both knight squares covered",
         test::sfen_of({{53, "r"},
                        {52, "p"},
                        {54, "p"},
                        {64, "g"},
                        {44, "s"},
                        {87, "n"},
                        {88, "P"},
                        {11, "k"},
                        {19, "K"}}),
         {}},
    };
    // The rook stands on 53, or on 57 on gote's mirrored board.
    defenders_check_cases(
        cases, [] { plan_knight_capture_rook_trap(plan_context.side_colour ? 53 : 57); });
    // The rook attack runs it for a rook target unless quick.
    const std::string walled = cases[0].sfen;
    EXPECT_EQ(defenders_run_rule(walled, sente, [] { plan_attack_major_piece(1, 0); }).size(),
              defenders_run_rule(walled, sente, [] { plan_attack_major_piece(0, 0); }).size() - 1);
}

// The squares are not mirrored: both sides try the gold on the higher-numbered file first.
TEST(RulesDefendersRookTrap, GoldOnTheBackRank) {
    struct gold_case {
        const char* what;
        std::string sfen;
        int side;
        int rook;
        std::vector<plan_line> expected;
    };
    // rook 39 - gold 20.
    const std::vector<gold_case> cases = {
        {"sente: the gold from 68 to 69",
         test::sfen_of({{59, "r"}, {58, "S"}, {68, "G"}, {49, "K"}, {11, "k"}}),
         sente,
         59,
         {{83, 19, 68, 69, 0, 0}}},
        {"sente: 69 held, the gold from 48 to 49",
         test::sfen_of({{59, "r"}, {58, "S"}, {48, "G"}, {69, "K"}, {11, "k"}}),
         sente,
         59,
         {{83, 19, 48, 49, 0, 0}}},
        {"sente: no own piece on 49",
         test::sfen_of({{59, "r"}, {58, "S"}, {68, "G"}, {11, "k"}, {19, "K"}}),
         sente,
         59,
         {}},
        {"sente: no silver or bishop in front of the rook",
         test::sfen_of({{59, "r"}, {68, "G"}, {49, "K"}, {11, "k"}}),
         sente,
         59,
         {}},
        {"gote: the gold from 62 to 61",
         test::sfen_of({{51, "R"}, {52, "s"}, {62, "g"}, {41, "k"}, {99, "K"}}),
         gote,
         51,
         {{83, 19, 62, 61, 0, 0}}},
        {"gote: 61 held, the gold from 42 to 41",
         test::sfen_of({{51, "R"}, {52, "s"}, {42, "g"}, {61, "k"}, {99, "K"}}),
         gote,
         51,
         {{83, 19, 42, 41, 0, 0}}},
    };
    for (const gold_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(defenders_run_rule(c.sfen, c.side, [&] { plan_gold_traps_back_rook(c.rook); }),
                  c.expected);
    }
}

// ---- Over the corpus
// -----------------------------------------------------------------------------

void run_family(int side) {
    plan_setup_side(side);
    plan_attack_major_piece(0, 0);
    plan_attack_pinned_piece();
    plan_exchange_attacked_piece(0);
    plan_capture_lone_defended(0);
}

// For both sides: the rules change nothing they read (the trial moves are taken back), every
// plan moves a piece the side has on the board or in hand, and gote on the mirrored board makes
// the mirrored plans.
//
// Left out of the mirror check: two positions where sente's horse on 22 and bishop on 15 both
// attack the knight on 33. The attack map lists attackers in piece-list slot order, and the
// board text hands out slots in reading order, so the mirrored board lists the bishop first:
// "the first attacker" of the exchange is another piece there, and so is the one it excludes.
const std::set<std::string> slot_order_asymmetric = {
    "lnsg1g2l/1r3ks+B1/ppppppnpp/6p2/8B/2P6/PP1PPPPPP/3R5/LNSGKGSNL b - 9",
    "lnsg1g2l/1r3ks+B1/ppppppnpp/6p2/8B/2P6/PP1PPPPPP/3R3S1/LNSGKG1NL w - 10",
};

TEST(RulesDefendersCorpus, Properties) {
    std::map<int, int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        for (int side : {sente, gote}) {
            std::vector<plan_line> got = defenders_run_rule(sfen, side, [] {});
            const test::state_snapshot before = test::state_snapshot::take();
            run_family(side);
            EXPECT_TRUE(before == test::state_snapshot::take()) << sfen;
            got = collect();
            for (const plan_line& p : got) {
                ++reasons[p.reason];
                const int code = cur_board[p.from];
                EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << sfen << " " << p;
                EXPECT_TRUE(is_board_square(p.to & 0x7F)) << sfen << " " << p;
            }
            if (slot_order_asymmetric.count(sfen)) continue;
            std::vector<plan_line> expected;
            for (const plan_line& p : got) expected.push_back(mirrored(p));
            EXPECT_EQ(defenders_run_rule(test::mirror_sfen(sfen), opponent_of(side),
                                         [side] { run_family(opponent_of(side)); }),
                      expected)
                << sfen << (side ? " sente" : " gote");
        }
    }
    for (const auto& [reason, count] : reasons)
        RecordProperty("reason_" + std::to_string(reason), count);
}

}  // namespace
}  // namespace quendo
