// The rook file rules of the plan detector: the pawn push in front of a rook, and the hub's
// rules for the piece first met on a rook's file. Each rule runs alone on small boards (the
// plans as "reason score from to extra_square extra_value", a drop written as the kind's
// letter and "*", a promotion as "+"), the same board turned half round for gote, and over the
// corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "generator_soak.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_rook_files.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using rook_files_rule_fn = void (*)();
using test::sfen_of;

// The quick flag the wrappers below pass to the rules that take one.
int quick_flag = 0;

struct rook_files_node {
    int stage = 0;
    int depth = 0;
    int quick = 0;
};

int rook_files_view_square(int s, bool turned) {
    return turned && is_board_square(s) ? 110 - s : s;
}

// The plans of plan_list in list order, the squares of a gote run turned back so that it reads
// as the sente run.
std::string rook_files_plans_text(bool turned = false) {
    static const char letters[] = ".PLNSGBRK";
    auto sq = [turned](int s) { return std::to_string(rook_files_view_square(s, turned)); };
    std::string out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (i) out += ", ";
        out += std::to_string(e.reason) + " " + std::to_string(e.score) + " ";
        if (is_hand_slot(e.from))
            out += std::string(1, letters[unpromoted_kind(cur_board[e.from]) & 7]) + "*";
        else
            out += sq(e.from);
        out += " " + sq(e.to & 0x7F) + ((e.to & 0x80) ? "+" : "");
        out += " " + sq(e.extra_square) + " " + std::to_string(e.extra_value);
    }
    return out;
}

std::string rook_files_run_rule(rook_files_rule_fn rule, const std::string& sfen, int side,
                                rook_files_node n = {}) {
    EXPECT_TRUE(test::set_target_node(sfen, test::node_setup{n.stage, 0, n.depth}));
    best_gain = own_best_gain = opp_best_gain = 0;
    quick_flag = n.quick;
    plan_setup_side(side);
    rule();
    return rook_files_plans_text(side == gote);
}

struct rook_files_case {
    const char* what;
    std::string sfen;
    const char* expected;
    rook_files_node n = {};
};

// Each case for sente, then for gote on the board turned half round.
void rook_files_check_cases(rook_files_rule_fn rule, const std::vector<rook_files_case>& cases) {
    for (const rook_files_case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rook_files_run_rule(rule, c.sfen, sente, c.n), c.expected) << c.sfen;
        const std::string other = test::mirror_sfen(c.sfen);
        EXPECT_EQ(rook_files_run_rule(rule, other, gote, c.n), c.expected) << other;
    }
}

void pawn_push() {
    plan_rook_file_pawn_push(quick_flag);
}
void rook_files_hub() {
    plan_rook_file_hub(quick_flag);
}
void front_piece() {
    plan_rook_file_front_piece(rook_files_view_square(28, plan_context.side_colour == gote));
}
// The rules the hub calls with the rook on 28 and p given, for sente and turned for gote.
template <void (*Rule)(int, int), int P>
void with_rook_28() {
    const bool g = plan_context.side_colour == gote;
    Rule(rook_files_view_square(28, g), rook_files_view_square(P, g));
}
template <void (*Rule)(int), int P>
void on_square() {
    Rule(rook_files_view_square(P, plan_context.side_colour == gote));
}

// The two kings out of the way of the second file unless a case places them.
std::string board(std::vector<test::placement> pieces, const char* hand = "") {
    bool has_enemy_king = false;
    for (const auto& p : pieces) has_enemy_king |= std::string(p.piece) == "k";
    if (!has_enemy_king) pieces.push_back({51, "k"});
    pieces.push_back({59, "K"});
    return sfen_of(std::span<const test::placement>(pieces), hand);
}

// ---- The pawn push in front of a rook ---------------------------------------------------------

TEST(RulesRookFilesPawnPush, PushesTowardTheEnemyPawn) {
    rook_files_check_cases(
        pawn_push,
        {
            // The pawn and the rook's x-ray through it hold 24 against the enemy pawn alone.
            {"undefended enemy pawn", board({{28, "R"}, {25, "P"}, {23, "p"}}), "13 10 25 24 0 0"},
            {"a gold defends the enemy pawn", board({{28, "R"}, {25, "P"}, {23, "p"}, {32, "g"}}),
             "13 5 25 24 0 0"},
            {"a dragon counts as a rook", board({{28, "+R"}, {25, "P"}, {23, "p"}}),
             "13 10 25 24 0 0"},
            // The lance would take back down the opened file.
            {"a lance defends the enemy pawn", board({{28, "R"}, {25, "P"}, {23, "p"}, {21, "l"}}),
             ""},
            {"the push square is taken", board({{28, "R"}, {25, "P"}, {24, "b"}, {23, "p"}}), ""},
            {"no enemy pawn two ahead", board({{28, "R"}, {25, "P"}, {23, "s"}}), ""},
            {"the first piece is not a pawn", board({{28, "R"}, {26, "S"}, {25, "P"}, {23, "p"}}),
             ""},
            // Two each on 24. The enemy's second guard, the gold on 13, also guards its rook on
            // 12: taking back on 24 would leave the rook to the silver on 21.
            {"even count, the second guard is tied",
             board({{28, "R"}, {25, "P"}, {23, "p"}, {13, "g"}, {12, "r"}, {21, "S"}}),
             "13 5 25 24 0 0"},
            {"even count, the second guard is free",
             board({{28, "R"}, {25, "P"}, {23, "p"}, {13, "g"}, {12, "r"}}), ""},
            {"the enemy ahead on the push square",
             board({{28, "R"}, {25, "P"}, {23, "p"}, {13, "g"}, {33, "g"}}), ""},
            {"enemy rook is not ours", board({{28, "r"}, {25, "P"}, {23, "p"}}), ""},
        });
}

TEST(RulesRookFilesPawnPush, OnlyEarlyOrShallow) {
    const std::string sfen = board({{28, "R"}, {25, "P"}, {23, "p"}});
    const struct {
        rook_files_node n;
        bool runs;
    } cases[] = {
        {{0, 9, 0}, true},  {{0, 4, 1}, false}, {{0, 3, 1}, true},  {{1, 3, 0}, true},
        {{1, 4, 0}, false}, {{2, 1, 0}, true},  {{2, 2, 0}, false}, {{3, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stage " << c.n.stage << " depth " << c.n.depth << " quick " << c.n.quick);
        const std::string expected = c.runs ? "13 10 25 24 0 0" : "";
        EXPECT_EQ(rook_files_run_rule(pawn_push, sfen, sente, c.n), expected);
        EXPECT_EQ(rook_files_run_rule(pawn_push, test::mirror_sfen(sfen), gote, c.n), expected);
    }
}

// ---- The piece in front of the rook -----------------------------------------------------------

TEST(RulesRookFilesFrontPiece, AdvancesAndCaptures) {
    rook_files_check_cases(
        front_piece,
        {
            // Silver on the third rank, unattacked: it takes the rook (worth more), not the pawn.
            {"capture in the enemy camp", board({{28, "R"}, {23, "S"}, {32, "r"}, {34, "p"}}),
             "104 10 23 32+ 0 0"},
            {"the enemy attacks the piece",
             board({{28, "R"}, {23, "S"}, {32, "r"}, {34, "p"}, {13, "g"}}), ""},
            // The silver and the rook's x-ray hold 23; the file beyond is open.
            {"silver promotes ahead", board({{28, "R"}, {24, "S"}, {23, "p"}}), "96 10 24 23+ 0 0"},
            {"capture on the forward diagonal", board({{28, "R"}, {25, "S"}, {34, "g"}}),
             "84 10 25 34 0 0"},
            {"a pawn is below the silver", board({{28, "R"}, {25, "S"}, {34, "p"}}), ""},
            {"every promoted piece qualifies", board({{28, "R"}, {25, "S"}, {14, "+p"}}),
             "84 10 25 14 0 0"},
            {"a gold takes a bishop", board({{28, "R"}, {25, "G"}, {34, "b"}}), "84 10 25 34 0 0"},
            {"a gold passes a silver", board({{28, "R"}, {25, "G"}, {34, "s"}}), ""},
            // The walk ahead meets the bishop's undefended pawn on 24, or the gold's defended
            // one, which ends the rule.
            {"undefended enemy piece ahead", board({{28, "R"}, {25, "S"}, {24, "p"}, {34, "b"}}),
             "84 10 25 34 0 0"},
            {"defended enemy piece ahead",
             board({{28, "R"}, {25, "S"}, {24, "p"}, {34, "b"}, {33, "g"}}), ""},
            // With an own pawn just ahead on the fifth rank the walk is skipped.
            {"own pawn ahead of a fifth-rank piece",
             board({{28, "R"}, {25, "S"}, {24, "P"}, {23, "p"}, {32, "g"}, {34, "b"}}),
             "84 10 25 34 0 0"},
            {"only the rank 4 or 5 piece advances", board({{28, "R"}, {26, "S"}, {35, "g"}}), ""},
            {"a knight is no front piece", board({{28, "R"}, {25, "N"}, {34, "g"}}), ""},
        });
    // Stage 3 runs nothing.
    const std::string late = board({{28, "R"}, {25, "S"}, {34, "g"}});
    EXPECT_EQ(rook_files_run_rule(front_piece, late, sente, {3}), "");
}

// The two diagonals are tried in one board order, so gote's list comes out reversed.
TEST(RulesRookFilesFrontPiece, DiagonalOrderBySide) {
    const std::string sfen = board({{28, "R"}, {25, "S"}, {34, "g"}, {14, "+p"}});
    EXPECT_EQ(rook_files_run_rule(front_piece, sfen, sente), "84 10 25 34 0 0, 84 10 25 14 0 0");
    EXPECT_EQ(rook_files_run_rule(front_piece, test::mirror_sfen(sfen), gote),
              "84 10 25 14 0 0, 84 10 25 34 0 0");
}

// ---- An enemy pawn in front of the rook -------------------------------------------------------

TEST(RulesRookFilesEnemyPawn, LanceDrop) {
    // The knight on 31 defends 23 and has no move that adds to it; the rook and the knight are
    // even on 23.
    const std::vector<test::placement> base = {{28, "R"}, {23, "p"}, {31, "n"}};
    auto with = [&](std::vector<test::placement> more) {
        more.insert(more.end(), base.begin(), base.end());
        return more;
    };
    rook_files_check_cases(with_rook_28<plan_lance_drop_rook_file, 23>,
                           {
                               {"drop right after the rook", board(base, "L"), "94 10 L* 27 0 0"},
                               {"drop past the squares the enemy attacks",
                                board(with({{36, "s"}}), "L"), "94 10 L* 26 0 0"},
                               {"no lance in hand", board(base), ""},
                               {"the enemy holds a piece to drop", board(base, "Ls"), ""},
                               {"the enemy holds pawns only", board(base, "Lp"), "94 10 L* 27 0 0"},
                               {"a piece right after the rook", board(with({{27, "P"}}), "L"), ""},
                               {"a gold could add a defender", board(with({{33, "g"}}), "L"), ""},
                           });
}

TEST(RulesRookFilesEnemyPawn, PawnDropUnderIt) {
    rook_files_check_cases(
        with_rook_28<plan_pawn_drop_under_pawn, 22>,
        {
            // The king beside 23 makes the zone level 3; only the pawn defends 23.
            {"drop under the pawn", board({{28, "R"}, {22, "p"}, {31, "k"}}, "P"),
             "121 10 P* 23 0 0"},
            {"an own pawn on the file", board({{28, "R"}, {22, "p"}, {31, "k"}, {29, "P"}}, "P"),
             ""},
            {"no pawn in hand", board({{28, "R"}, {22, "p"}, {31, "k"}}), ""},
            {"two enemy defenders", board({{28, "R"}, {22, "p"}, {31, "k"}, {32, "g"}}, "P"), ""},
            {"nothing of the enemy near", board({{28, "R"}, {22, "p"}, {91, "k"}}, "P"), ""},
        });
}

// ---- A piece between the rook and a fourth-rank pawn ------------------------------------------

TEST(RulesRookFilesPieceEscape, StepsOffTheFile) {
    rook_files_check_cases(
        with_rook_28<plan_rook_file_piece_escape, 26>,
        {
            // The enemy pawn on 22 stands past x = 23: the gold leaves the file.
            {"case A", board({{28, "R"}, {26, "G"}, {24, "P"}, {22, "p"}}),
             "116 15 26 15 23 0, 116 15 26 35 23 0, 116 15 26 36 23 0, 116 15 26 16 23 0"},
            {"case A, nothing ahead of x", board({{28, "R"}, {26, "G"}, {24, "P"}}), ""},
            {"case A, the king near x", board({{28, "R"}, {26, "G"}, {24, "P"}, {32, "k"}}),
             "116 15 26 15 23 0, 116 15 26 35 23 0, 116 15 26 36 23 0, 116 15 26 16 23 0"},
            {"the pawn is not on rank 4", board({{28, "R"}, {26, "G"}, {25, "P"}, {23, "p"}}), ""},
            {"a lance does not step aside", board({{28, "R"}, {26, "L"}, {24, "P"}, {22, "p"}}),
             ""},
        });
    rook_files_check_cases(
        with_rook_28<plan_rook_file_piece_escape, 25>,
        {
            // Two enemy guards of 23 (the gold on 13, the pawn on 22): the silver steps
            // to 14, below the gold.
            {"case B", board({{28, "R"}, {25, "S"}, {24, "P"}, {13, "g"}, {22, "p"}}),
             "187 15 25 14 23 0"},
            {"case B needs a gold or silver",
             board({{28, "R"}, {25, "B"}, {24, "P"}, {13, "g"}, {22, "p"}}), ""},
            {"case B, the square under the gold is own",
             board({{28, "R"}, {25, "S"}, {24, "P"}, {13, "g"}, {22, "p"}, {14, "P"}}), ""},
        });
}

// ---- Fifth-rank pawns -------------------------------------------------------------------------

TEST(RulesRookFilesFifthRank, CaptureBeyondTheFifthRank) {
    rook_files_check_cases(
        on_square<plan_capture_pawn_beyond_fifth, 15>,
        {
            // The knight takes the pawn on 13 that only the gold defends.
            {"one defender", board({{15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}}),
             "99 10 25 13+ 0 0"},
            {"the king two behind", board({{15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}, {11, "k"}}),
             "99 15 25 13+ 0 0"},
            {"two defenders, the king behind, a gold in hand",
             board({{15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}, {12, "k"}}, "G"),
             "99 15 25 13+ 0 0"},
            {"two defenders, nothing in hand",
             board({{15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}, {12, "k"}}), ""},
            {"nothing of ours attacks", board({{15, "P"}, {13, "p"}, {22, "g"}}), ""},
            {"no defender", board({{15, "P"}, {13, "p"}, {25, "N"}}), ""},
        });
}

TEST(RulesRookFilesFifthRank, EdgePawnExchange) {
    // The silver on 32 evens the count on 23 against the pawn and the rook's x-ray.
    const std::string second_file =
        board({{28, "R"}, {24, "P"}, {13, "g"}, {14, "p"}, {16, "P"}, {32, "s"}});
    const std::string eighth_file =
        board({{88, "R"}, {84, "P"}, {93, "g"}, {94, "p"}, {96, "P"}, {72, "s"}});
    rook_files_check_cases(
        on_square<plan_edge_pawn_exchange, 24>,
        {
            {"second file", second_file, "89 10 16 15 0 0"},
            {"counts uneven on 23", board({{28, "R"}, {24, "P"}, {13, "g"}, {14, "p"}, {16, "P"}}),
             ""},
            {"no gold on the edge",
             board({{28, "R"}, {24, "P"}, {13, "s"}, {14, "p"}, {16, "P"}, {32, "s"}}), ""},
        });
    rook_files_check_cases(on_square<plan_edge_pawn_exchange, 84>,
                           {{"eighth file", eighth_file, "89 10 96 95 0 0"}});
    // Only the pawns on 24 and 84 take part.
    rook_files_check_cases(on_square<plan_edge_pawn_exchange, 34>,
                           {{"third file", second_file, ""}});
}

TEST(RulesRookFilesFifthRank, DropsInFrontOfThePawn) {
    rook_files_check_cases(
        on_square<plan_pawn_front_gold_drop, 24>,
        {
            {"every piece held", board({{28, "R"}, {24, "P"}}, "GSB"),
             "174 10 G* 23 0 0, 174 10 S* 23 0 0, 174 10 B* 23 0 0"},
            {"a silver only", board({{28, "R"}, {24, "P"}}, "SN"), "174 10 S* 23 0 0"},
            {"the square ahead is taken", board({{28, "R"}, {24, "P"}, {23, "p"}}, "G"), ""},
            {"the enemy is ahead on the pawn",
             board({{28, "R"}, {24, "P"}, {13, "g"}, {33, "g"}}, "G"), ""},
            {"stage 2, the king near", board({{28, "R"}, {24, "P"}}, "G"), "174 10 G* 23 0 0", {2}},
            {"stage 2, the king far", board({{28, "R"}, {24, "P"}, {91, "k"}}, "G"), "", {2}},
            {"stage 1, the king far",
             board({{28, "R"}, {24, "P"}, {91, "k"}}, "G"),
             "174 10 G* 23 0 0",
             {1}},
        });
    rook_files_check_cases(on_square<plan_pawn_front_gold_drop, 25>,
                           {{"the pawn on rank 5", board({{28, "R"}, {25, "P"}}, "G"), ""}});
}

// ---- The hub ---------------------------------------------------------------------------------

TEST(RulesRookFilesHub, WhatStandsInFront) {
    rook_files_check_cases(
        rook_files_hub,
        {
            {"fifth-rank pawn push", board({{28, "R"}, {25, "P"}}), "81 10 25 24 0 0"},
            // The enemy pawn on 23 first gets the exchange, then the push.
            {"pawn exchange", board({{28, "R"}, {25, "P"}, {23, "p"}}),
             "176 10 25 24 0 0, 81 10 25 24 0 0"},
            // With the silver in front only the push runs, and it moves the silver.
            {"silver front", board({{28, "R"}, {25, "S"}, {23, "p"}}), "81 10 25 24 0 0"},
            {"a dragon is skipped", board({{28, "+R"}, {25, "P"}}), ""},
            // An enemy rook gets the gold drops beside the square in front of it, near its king.
            {"enemy rook", board({{52, "r"}, {41, "k"}}, "G"),
             "122 20 G* 63 0 0, 122 20 G* 43 0 0"},
            {"enemy dragon", board({{52, "+r"}, {41, "k"}}, "G"), ""},
            {"the enemy holds 24", board({{28, "R"}, {25, "P"}, {33, "b"}, {13, "b"}}), ""},
            {"lance drop", board({{28, "R"}, {23, "p"}, {31, "n"}}, "L"), "94 10 L* 27 0 0"},
            {"pawn drop under a pawn", board({{28, "R"}, {22, "p"}, {31, "k"}}, "P"),
             "121 10 P* 23 0 0"},
            {"drops in front of a fourth-rank pawn", board({{28, "R"}, {24, "P"}}, "G"),
             "174 10 G* 23 0 0"},
            {"edge pawn exchange",
             board({{28, "R"}, {24, "P"}, {13, "g"}, {14, "p"}, {16, "P"}, {32, "s"}}),
             "89 10 16 15 0 0"},
            // Either side's lance looks along our forward direction to the pawn on 15.
            {"own lance behind a fifth-rank pawn",
             board({{19, "L"}, {15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}}), "99 10 25 13+ 0 0"},
            {"enemy lance behind a fifth-rank pawn",
             board({{19, "l"}, {15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}}), "99 10 25 13+ 0 0"},
        });
}

TEST(RulesRookFilesHub, QuickKeepsTheFastRules) {
    const rook_files_node quick{0, 0, 1};
    rook_files_check_cases(
        rook_files_hub,
        {
            {"the push", board({{28, "R"}, {25, "P"}}), "81 10 25 24 0 0", quick},
            // The silver takes the gold, or pushes on: the gold's one guard of 24 is too few.
            {"the front piece and the silver's push", board({{28, "R"}, {25, "S"}, {34, "g"}}),
             "84 10 25 34 0 0, 81 10 25 24 0 0", quick},
            {"the escape", board({{28, "R"}, {26, "G"}, {24, "P"}, {22, "p"}}),
             "116 15 26 15 23 0, 116 15 26 35 23 0, 116 15 26 36 23 0, 116 15 26 16 23 0", quick},
            {"the exchange", board({{28, "R"}, {25, "P"}, {23, "p"}}),
             "176 10 25 24 0 0, 81 10 25 24 0 0", quick},
            {"no lance drop", board({{28, "R"}, {23, "p"}, {31, "n"}}, "L"), "", quick},
            {"no drop under a pawn", board({{28, "R"}, {22, "p"}, {31, "k"}}, "P"), "", quick},
            {"no drops in front", board({{28, "R"}, {24, "P"}}, "G"), "", quick},
            {"no lance look", board({{19, "L"}, {15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}}), "",
             quick},
        });
}

// Boards without kings, and walls and hand slots never read as pieces.
TEST(RulesRookFilesHub, KinglessAndEdgeBoards) {
    const std::vector<std::string> boards = {
        sfen_of({{28, "R"}, {25, "P"}, {23, "p"}}, "GSBLP"),
        sfen_of({{21, "R"}, {11, "s"}}, "GSBLP"),
        sfen_of({{98, "R"}, {91, "p"}, {12, "r"}}, "GSBLP"),
    };
    for (const std::string& sfen : boards) {
        for (int side : {sente, gote}) {
            for (rook_files_rule_fn r : {rook_files_hub, pawn_push, front_piece}) {
                ASSERT_TRUE(test::set_target_node(sfen));
                plan_setup_side(side);
                quick_flag = 0;
                const test::state_snapshot before = test::state_snapshot::take();
                r();
                EXPECT_TRUE(before == test::state_snapshot::take());
            }
        }
    }
}

// ---- The detector rows ------------------------------------------------------------------------

// The full order passes its quick flag to the push; the mid order always runs it as not quick.
TEST(RulesRookFilesRows, RowsOfTheOrders) {
    const std::string sfen = board({{28, "R"}, {25, "P"}, {23, "p"}});
    const struct {
        int (*detect)(int quick);
        int quick;
        const char* expected;
    } cases[] = {
        {[](int q) { return plan_detect(sente, q, 0); }, 0, "13 10 25 24 0 0"},
        {[](int q) { return plan_detect(sente, q, 0); }, 1, ""},
        {[](int q) { return plan_detect_mid(sente, q); }, 1, "13 10 25 24 0 0"},
        {[](int q) { return plan_detect_short(sente, q); }, 0, ""},
    };
    for (const auto& c : cases) {
        // Depth 5 at stage 0: the push runs only when not quick.
        ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{0, 0, 5}));
        c.detect(c.quick);
        int kept = 0;
        for (int i = 0; i < plan_list.count; ++i)
            if (plan_list.entry[i].reason == 13) plan_list.entry[kept++] = plan_list.entry[i];
        plan_list.count = static_cast<std::uint8_t>(kept);
        EXPECT_EQ(rook_files_plans_text(), c.expected) << c.quick;
    }
}

// ---- Over the corpus --------------------------------------------------------------------------

struct rook_files_rule {
    const char* name;
    rook_files_rule_fn rule;
    int quick;
    bool order_by_side;  // the rule tries squares in an order of its own per side
};
const rook_files_rule rook_files_rules[] = {
    {"plan_rook_file_pawn_push", pawn_push, 0, false},
    {"plan_rook_file_hub", rook_files_hub, 0, true},
    {"plan_rook_file_hub(quick)", rook_files_hub, 1, true},
};

std::string rook_files_corpus_run(const rook_files_rule& r, int side, bool turned,
                                  std::set<int>& reasons) {
    quick_flag = r.quick;
    best_gain = own_best_gain = opp_best_gain = 0;
    plan_setup_side(side);
    const test::state_snapshot before = test::state_snapshot::take();
    r.rule();
    EXPECT_TRUE(before == test::state_snapshot::take()) << r.name;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.from) || is_hand_slot(e.from)) << r.name;
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        reasons.insert(e.reason);
    }
    std::string text = rook_files_plans_text(turned);
    if (r.order_by_side) {
        std::vector<std::string> parts;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, ',');)
            parts.push_back(part.substr(part.find_first_not_of(' ')));
        std::sort(parts.begin(), parts.end());
        text.clear();
        for (const std::string& part : parts) text += part + ";";
    }
    return text;
}

TEST(RulesRookFilesCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const rook_files_rule& r : rook_files_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = rook_files_corpus_run(r, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(test::mirror_sfen(sfen),
                                                      test::node_setup{stage, 0, 0}));
                    const std::string mirrored =
                        rook_files_corpus_run(r, opponent_of(side), true, reasons);
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                }
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

// Every reason code of these rules fires on the fixture boards above.
TEST(RulesRookFilesCorpus, EveryReasonCodeFires) {
    const std::vector<std::pair<rook_files_rule_fn, std::string>> runs = {
        {pawn_push, board({{28, "R"}, {25, "P"}, {23, "p"}})},
        {rook_files_hub, board({{28, "R"}, {25, "P"}, {23, "p"}})},
        {rook_files_hub, board({{28, "R"}, {23, "S"}, {32, "r"}, {34, "p"}})},
        {rook_files_hub, board({{28, "R"}, {24, "S"}, {23, "p"}})},
        {rook_files_hub, board({{28, "R"}, {25, "S"}, {34, "g"}})},
        {rook_files_hub, board({{28, "R"}, {23, "p"}, {31, "n"}}, "L")},
        {rook_files_hub, board({{28, "R"}, {22, "p"}, {31, "k"}}, "P")},
        {rook_files_hub, board({{28, "R"}, {26, "G"}, {24, "P"}, {22, "p"}})},
        {rook_files_hub, board({{28, "R"}, {25, "S"}, {24, "P"}, {13, "g"}, {22, "p"}})},
        {rook_files_hub, board({{19, "L"}, {15, "P"}, {13, "p"}, {25, "N"}, {22, "g"}})},
        {rook_files_hub, board({{28, "R"}, {24, "P"}, {13, "g"}, {14, "p"}, {16, "P"}, {32, "s"}})},
        {rook_files_hub, board({{28, "R"}, {24, "P"}}, "G")},
        {rook_files_hub, board({{52, "r"}, {41, "k"}}, "G")},
    };
    std::set<int> reasons;
    for (const auto& [rule, sfen] : runs) {
        ASSERT_TRUE(test::set_target_node(sfen));
        rook_files_corpus_run({"fixture", rule, 0, false}, sente, false, reasons);
    }
    EXPECT_EQ(reasons,
              (std::set<int>{13, 81, 84, 89, 94, 96, 99, 104, 116, 121, 122, 174, 176, 187}));
}

// Random lines of a few plies from the corpus: at every ply each rule leaves the position as it
// found it and proposes only moves of the side's own pieces and drops from its hand.
TEST(RulesRookFilesCorpus, Soak) {
    test::soak_generator(
        [&](int side) {
            for (const rook_files_rule& r : rook_files_rules) {
                quick_flag = r.quick;
                plan_setup_side(side);
                r.rule();
                for (int i = 0; i < plan_list.count; ++i) {
                    const plan_entry& e = plan_list.entry[i];
                    EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name;
                    EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name;
                }
            }
        },
        0x7f0c2au, 5, 3);
}

}  // namespace
}  // namespace quendo
