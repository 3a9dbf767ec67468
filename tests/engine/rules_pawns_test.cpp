// The pawn plan rules on worked positions: each rule's plans (code, score, move and extras)
// for sente and, on the mirrored board, for gote; the node-state gates; and over the corpus
// that no rule changes what it reads, that every plan moves a piece the side holds, and that
// gote's plans are sente's mirrored.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/material_tests.h"
#include "plan_rule_cases.h"
#include "plan_rule_corpus.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_pawns.h"
#include "position/attack_maps.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"

namespace quendo {
namespace {

using test::plan_rule_cases::node;
using test::plan_rule_cases::run_rule;
using test::plan_rule_cases::square_extras;

// The extras of codes 27 and 30 are squares (turned with the board); the others' are values.
square_extras extras_of(int reason) {
    const bool squares = reason == 27 || reason == 30;
    return {squares, squares};
}
constexpr test::plan_rule_cases::case_options options{.extras = extras_of, .gote_any_order = true};

// Each case for sente in the exact order, then for gote on the turned board as a set: both
// sides scan files from 1 up and pieces by slot, so gote's order is not sente's.
using RulesPawns = test::plan_rule_cases::rule_table_test<options>;

using test::sfen_of;

// ---- plan_pawn_push_at_piece ----------------------------------------------------------------

// The pawn on 55 steps to 54 (covered also by the gold on 64) and attacks the piece on 53.
TEST_F(RulesPawns, PushAtPiece) {
    check(
        {
            {"silver two ahead", sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "s"}}),
             "195 18 55 54 0 0"},
            {"tokin two ahead", sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {53, "+p"}}),
             "195 12 55 54 0 0"},
            {"enemy piece on 54 is taken",
             sfen_of({{19, "K"}, {91, "k"}, {55, "P"}, {64, "G"}, {54, "n"}, {53, "s"}}),
             "195 18 55 54 0 0"},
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
             "195 18 55 54 0 0",
             {.stage = 3, .depth = 3}},
        },
        plan_pawn_push_at_piece);
}

// ---- plan_pawn_drop_strike ------------------------------------------------------------------

// Gote's silver on 53 is guarded by the gold on 52; sente's knight on 66 covers 54 as often as
// the silver does, with a smaller piece: a pawn dropped on 54 hits the silver (3 + base 8).
TEST_F(RulesPawns, DropStrike) {
    check(
        {
            {"silver above the drop square",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
             "28 11 P* 54 0 0"},
            {"no pawn in hand",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}),
             {}},
            // 54 is left out; the gold on 52 covers 43 and 63, so 44 and 64 get the bare 3.
            {"the enemy covers the drop square first with a pawn",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "p"}, {52, "g"}}, "P"),
             "28 3 P* 44 0 0, 28 3 P* 64 0 0"},
            {"out-covered by the silver without an own guard",
             sfen_of({{19, "K"}, {91, "k"}, {53, "s"}, {52, "g"}}, "P"),
             {}},
            // Silver and gold cover 54 against the own silver alone: 54 is left out, while 64
            // (silver against silver, 63 covered by the gold on 52) gets the bare 3.
            {"own guard no smaller than the enemy's",
             sfen_of({{19, "K"}, {91, "k"}, {65, "S"}, {53, "s"}, {52, "g"}, {44, "g"}}, "P"),
             "28 3 P* 64 0 0"},
            {"outnumbered, but the own guard is the smaller piece",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}, {44, "g"}}, "P"),
             "28 11 P* 54 0 0"},
            {"own pawn in the file",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {57, "P"}, {53, "s"}, {52, "g"}}, "P"),
             {}},
            // The gold on 42 covers 33 and 53; nothing covers 34, the pawn on 52 blocks 54.
            {"a pawn two squares ahead; an empty covered square above 34",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "p"}, {42, "g"}}, "P"),
             "28 3 P* 34 0 0"},
            {"deep: only files next to the enemy king",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
             {},
             {.depth = 5}},
            {"deep, king on the next file",
             sfen_of({{19, "K"}, {41, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
             "28 11 P* 54 0 0",
             {.depth = 5}},
            {"deep without a gote king",
             sfen_of({{19, "K"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
             {},
             {.depth = 5}},
            {"no kings at all", sfen_of({{66, "N"}, {53, "s"}, {52, "g"}}, "P"), "28 11 P* 54 0 0"},
            {"capture swing 30",
             sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
             {},
             {.gain = 30}},
        },
        plan_pawn_drop_strike);
}

// ---- plan_corner_pawn_push ------------------------------------------------------------------

// A gote bishop on 12 behind its pawn on 13: sente's pawn on 15 goes to 14.
TEST_F(RulesPawns, CornerPawnPush) {
    const auto quick = [] { plan_corner_pawn_push(1); };
    const auto full = [] { plan_corner_pawn_push(0); };
    const std::string bishop = sfen_of({{59, "K"}, {51, "k"}, {12, "b"}, {13, "p"}, {15, "P"}});
    // The knight on 12 has an empty 13 and its pawn on 14: early in the game the push goes
    // to 15.
    const std::string knight = sfen_of({{59, "K"}, {51, "k"}, {12, "n"}, {14, "p"}, {16, "P"}});
    check(
        {
            {"bishop behind its pawn", bishop, "15 5 15 14 0 0"},
            {"knight with its pawn two ahead", knight, "15 5 16 15 0 0"},
            {"two ahead only near the root", knight, {}, {.ply = 5}},
            {"two ahead not in the endgame", knight, {}, {.stage = 3}},
            {"a silver is not a corner piece",
             sfen_of({{59, "K"}, {51, "k"}, {12, "s"}, {13, "p"}, {15, "P"}}),
             {}},
            {"the enemy covers the pawn",
             sfen_of({{59, "K"}, {51, "k"}, {12, "b"}, {13, "p"}, {23, "g"}, {15, "P"}}),
             {}},
            {"the target square held",
             sfen_of({{59, "K"}, {51, "k"}, {12, "b"}, {13, "p"}, {14, "p"}, {15, "P"}}),
             {}},
            {"bishop on rank 4", sfen_of({{59, "K"}, {51, "k"}, {14, "b"}, {15, "p"}, {17, "P"}}),
             "15 5 17 16 0 0"},
        },
        full);
    // Quick in stage 2 or 3 proposes nothing; stage 1 keeps it.
    check({{"quick, stage 2", bishop, {}, {.stage = 2}},
           {"quick, stage 1", bishop, "15 5 15 14 0 0", {.stage = 1}}},
          quick);
}

// Both corners push; sente looks at file 1 first and gote at its own file 1 first, so on the
// mirrored board gote's order is not sente's mirrored.
TEST_F(RulesPawns, CornerPawnPushOrderIsPerSide) {
    const std::string both = sfen_of(
        {{59, "K"}, {51, "k"}, {12, "b"}, {13, "p"}, {15, "P"}, {92, "n"}, {93, "p"}, {95, "P"}});
    const auto rule = [] { plan_corner_pawn_push(0); };
    EXPECT_EQ(run_rule(rule, both, sente, {}, options), "15 5 15 14 0 0, 15 5 95 94 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(both), gote, {}, options),
              "15 5 95 94 0 0, 15 5 15 14 0 0");
}

// ---- plan_take_knight_guarded_pawn ----------------------------------------------------------

// Gote's pawn on 53 is guarded only by the knight on 41; sente's silver on 64 takes it, with
// and without promotion: 10 - 1 + 2.
TEST_F(RulesPawns, TakeKnightGuardedPawn) {
    check(
        {
            {"silver takes", sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {64, "S"}}),
             "9 11 64 53 0 0, 9 11 64 53+ 0 0"},
            {"knight takes: 10 - 2 + 2",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {65, "N"}}),
             "9 10 65 53 0 0, 9 10 65 53+ 0 0"},
            {"own pawn in the file two behind",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {64, "S"}, {55, "P"}}),
             "9 11 64 53 0 0, 9 11 64 53+ 0 0"},
            {"own pawn in the file elsewhere",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {64, "S"}, {57, "P"}}),
             {}},
            {"a pawn attacker always has a pawn in its file",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {54, "P"}}),
             {}},
            {"silver not in the endgame",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {64, "S"}}),
             {},
             {.stage = 2}},
            {"bishop never", sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {75, "B"}}), {}},
            {"a gold guard", sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {53, "p"}, {64, "S"}}), {}},
            {"guarded twice",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {52, "g"}, {53, "p"}, {64, "S"}}),
             {}},
        },
        plan_take_knight_guarded_pawn);
}

// ---- plan_pawn_hits_knight_guard ------------------------------------------------------------

// Sente's pawn on 54 pushes to 53 promoting; gote guards 53 only with the knight on 41.
TEST_F(RulesPawns, PawnHitsKnightGuard) {
    check(
        {
            {"empty square, pawn in hand",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {54, "P"}}, "P"), "6 8 54 53+ 0 0"},
            {"no pawn in hand", sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {54, "P"}}), {}},
            // The pawn on 53 attacks 54, which the silver on 65 guards.
            {"takes a pawn: + 2",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {54, "P"}, {65, "S"}}),
             "6 10 54 53+ 0 0"},
            {"takes a pawn, but the own pawn is attacked and unguarded",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "p"}, {54, "P"}}),
             {}},
            {"a silver on 53 needs a pawn in hand",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {53, "s"}, {54, "P"}}),
             {}},
            {"knight first of two guards, own side covers twice",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {52, "g"}, {54, "P"}, {63, "G"}}, "P"),
             "6 8 54 53+ 0 0"},
            {"knight and gold against the pawn alone",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {52, "g"}, {54, "P"}}, "P"),
             {}},
            {"next to the king: + 5",
             sfen_of({{19, "K"}, {52, "k"}, {41, "n"}, {54, "P"}, {63, "G"}}, "P"),
             "6 13 54 53+ 0 0"},
            {"a gold guard", sfen_of({{19, "K"}, {91, "k"}, {52, "g"}, {54, "P"}}, "P"), {}},
            {"the pawn itself attacked and unguarded",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {43, "s"}, {54, "P"}}, "P"),
             {}},
            {"endgame past ply 3",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {54, "P"}}, "P"),
             {},
             {.stage = 3, .ply = 4}},
            {"endgame at ply 3",
             sfen_of({{19, "K"}, {91, "k"}, {41, "n"}, {54, "P"}}, "P"),
             "6 8 54 53+ 0 0",
             {.stage = 3, .ply = 3}},
        },
        plan_pawn_hits_knight_guard);
}

// ---- plan_pawn_advance_safe -----------------------------------------------------------------

TEST_F(RulesPawns, PawnAdvanceSafe) {
    const std::string lone = sfen_of({{19, "K"}, {91, "k"}, {55, "P"}});
    // The gold on 42 covers 53 once; the rook behind the pawn allows one guard more.
    const std::string with_rook = sfen_of({{19, "K"}, {91, "k"}, {42, "g"}, {55, "P"}, {58, "R"}});
    check(
        {
            {"nothing in the way", lone, "6 10 55 54 0 0"},
            {"rook behind against one guard of 53", with_rook, "6 10 55 54 0 0"},
            {"one guard of 53 without the rook",
             sfen_of({{19, "K"}, {91, "k"}, {42, "g"}, {55, "P"}}),
             {}},
            {"an enemy pawn covers 54", sfen_of({{19, "K"}, {91, "k"}, {53, "p"}, {55, "P"}}), {}},
            {"edge files are not looked at", sfen_of({{29, "K"}, {81, "k"}, {15, "P"}}), {}},
            {"an own piece on 53", sfen_of({{19, "K"}, {91, "k"}, {53, "S"}, {55, "P"}}), {}},
            // The zone test: with a gain above 2 the pawn must head for enemy pieces.
            {"gain 2 skips the zone test", lone, "6 10 55 54 0 0", {.own_gain = 2}},
            {"gain 3: nothing near 53", lone, {}, {.own_gain = 3}},
            {"gain 3, a knight near 53",
             sfen_of({{19, "K"}, {91, "k"}, {33, "n"}, {55, "P"}}),
             "6 10 55 54 0 0",
             {.own_gain = 3}},
            // The gold on 41 can step to 42 and attack 53 safely.
            {"the enemy can attack 53 safely",
             sfen_of({{19, "K"}, {91, "k"}, {41, "g"}, {55, "P"}}),
             {}},
        },
        plan_pawn_advance_safe);
    // A plan already in the list brings the zone test in as well.
    const auto rule = [] { plan_pawn_advance_safe(); };
    test::plan_rule_cases::case_options after_one = options;
    after_one.pre_filled = 1;
    EXPECT_EQ(run_rule(rule, lone, sente, {}, after_one), "");
    // A knight on 33 is near 53 but cannot attack it in one move.
    const std::string near_knight = sfen_of({{19, "K"}, {91, "k"}, {33, "n"}, {55, "P"}});
    EXPECT_EQ(run_rule(rule, near_knight, sente, {}, after_one), "6 10 55 54 0 0");
    EXPECT_EQ(run_rule(rule, test::mirror_sfen(near_knight), gote, {}, after_one),
              "6 10 55 54 0 0");
}

// ---- plan_attack_knight ---------------------------------------------------------------------

// Gote's knight on 33 in sente's target camp; 34 is the square in front of it, 35 and 36 the
// squares behind that. Pawns on 46 and 26 close both of the knight's jumps (trapped).
TEST_F(RulesPawns, AttackKnight) {
    const auto rule = [] { plan_attack_knight(0); };
    // The silver's retreats to 45 and 25 stand on the knight's jumps and lose it.
    const std::string hit_moves = "31 12 34 23 0 0, 31 12 34 43 0 0";
    // The lance on 31 guards the knight, which the silver on 34 attacks.
    const std::string hit =
        sfen_of({{99, "K"}, {91, "k"}, {31, "l"}, {33, "n"}, {34, "S"}, {46, "P"}, {26, "P"}}, "P");
    check(
        {
            {"drop in front, the knight can flee", sfen_of({{99, "K"}, {91, "k"}, {33, "n"}}, "P"),
             "2 10 P* 34 0 0"},
            {"drop in front of a trapped knight",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {46, "P"}, {26, "P"}}, "P"),
             "2 10 P* 34 0 0, 10 12 P* 34 0 0"},
            {"the knight can take a silver",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {45, "S"}, {26, "P"}}, "P"),
             "2 10 P* 34 0 0"},
            {"push in front of a trapped knight",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {35, "P"}, {46, "P"}, {26, "P"}}),
             "2 10 35 34 0 0, 10 12 35 34 0 0"},
            // A gote pawn on 34: the pawn on 36 steps to 35 to exchange it; the king two
            // squares from the knight adds 10.
            {"push two back, king near",
             sfen_of({{99, "K"}, {51, "k"}, {33, "n"}, {34, "p"}, {36, "P"}, {46, "P"}, {26, "P"}},
                     "P"),
             "7 18 36 35 0 0, 7 10 36 35 0 0"},
            {"no kings", sfen_of({{33, "n"}, {46, "P"}, {26, "P"}}, "P"),
             "2 10 P* 34 0 0, 10 12 P* 34 0 0"},
            {"drop two back", sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {34, "p"}}, "2P"),
             "7 8 P* 35 0 0"},
            {"drop two back needs two pawns",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {34, "p"}}, "P"),
             {}},
            // The silver on 34 makes room for a pawn drop; both squares behind it stay covered
            // by the pawns.
            {"own silver steps away from a trapped knight", hit, hit_moves},
            {"the same in the endgame", hit, hit_moves, {.stage = 3}},
            // 25 is closed only by the silver's cover: stepping away would open it.
            {"a silver square behind guarded only by the silver",
             sfen_of({{99, "K"}, {91, "k"}, {31, "l"}, {33, "n"}, {34, "S"}, {46, "P"}}, "P"),
             {}},
            // The gold on 32 guards the knight; the lance on 38 backs the push from 35.
            {"lance behind the push",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {32, "g"}, {35, "P"}, {38, "L"}}),
             "2 10 35 34 0 0"},
            {"no lance behind the push",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {32, "g"}, {35, "P"}}),
             {}},
            {"an undefended knight the own side attacks",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {55, "B"}}, "P"),
             {}},
            {"a knight outside the camp, free",
             sfen_of({{99, "K"}, {91, "k"}, {34, "n"}}, "P"),
             {}},
            {"stage 2 without enemy pieces near the knight",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}}, "P"),
             {},
             {.stage = 2}},
            {"stage 2 with a silver near the knight",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {12, "s"}}, "P"),
             "2 10 P* 34 0 0",
             {.stage = 2}},
            {"capture melee",
             sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {46, "P"}, {26, "P"}}, "P"),
             {},
             {.melee = 1}},
        },
        rule);
    // Quick in the endgame: no step-away plans.
    check({{"quick endgame", hit, {}, {.stage = 3}}}, [] { plan_attack_knight(1); });
}

// ---- plan_pawn_hits_guard -------------------------------------------------------------------

// Gote's silver on 43 guards its gold on 52, which sente's rook on 58 attacks once: a pawn on
// 44 drives the silver off (the gold's value 20 - 1).
TEST_F(RulesPawns, PawnHitsGuard) {
    const auto rule = [] { plan_pawn_hits_guard(); };
    const std::string guard = sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}, {58, "R"}}, "P");
    check(
        {
            {"drop against the silver", guard, "27 19 P* 44 52 43"},
            {"push against the silver",
             sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}, {58, "R"}, {45, "P"}}),
             "30 19 45 44 52 43"},
            {"neither pawn in hand nor behind",
             sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}, {58, "R"}}),
             {}},
            {"the guarded gold not attacked",
             sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}}, "P"),
             {}},
            // The knight on 41 guards the gold on 53 against the rook.
            {"drop against a knight",
             sfen_of({{99, "K"}, {91, "k"}, {41, "n"}, {53, "g"}, {58, "R"}}, "P"),
             "27 19 P* 42 53 41"},
            // 32 is empty and the silver its only guard against the lance on 37, which would
            // promote there: -1 + the lance's gain 1 = 0 is enough.
            {"an empty square where the attacker promotes",
             sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {37, "L"}}, "P"),
             // At the root the lance's promotion on 33, beside the silver, comes too.
             "27 0 P* 44 32 43, 30 2 37 33+ 32 43"},
            {"the same in the endgame needs more than 1",
             sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {37, "L"}}, "P"),
             {},
             {.stage = 3}},
            {"capture melee", guard, {}, {.melee = 1}},
        },
        rule);
}

// The push onto 44 is not proposed while the gold it would attack on 34 also guards 44 and
// sente covers 44 only with the pawn; a second guard of 44 lets it through.
TEST_F(RulesPawns, PawnHitsGuardPushAgainstTheDefender) {
    const std::string once =
        sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {34, "g"}, {39, "R"}, {45, "P"}});
    const std::string twice =
        sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {34, "g"}, {39, "R"}, {45, "P"}, {55, "G"}});
    // Both gote guards of 44 would lose something by taking there, so the pawn is not
    // refused for being outnumbered.
    ASSERT_TRUE(test::set_sfen(once));
    build_attack_maps();
    EXPECT_GT(threat_value(43, 44), 0);
    EXPECT_GT(threat_value(34, 44), 0);
    check({{"covered once", once, {}}, {"covered twice", twice, "30 19 45 44 34 43"}},
          [] { plan_pawn_hits_guard(); });
}

// At the root in the opening a silver's attackers also get the lance and knight moves that hit
// it safely, one pawn's value above the guarded piece.
TEST_F(RulesPawns, PawnHitsGuardShallowAttacks) {
    const std::string guard =
        sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}, {58, "R"}}, "NP");
    const auto rule = [] { plan_pawn_hits_guard(); };
    // Knight drops on 35 and 55 hit the silver: 19 + 2.
    EXPECT_EQ(run_rule(rule, guard, sente, {}, options),
              "27 19 P* 44 52 43, 30 21 N* 35 52 43, 30 21 N* 55 52 43");
    EXPECT_EQ(run_rule(rule, guard, sente, {.ply = 2}, options), "27 19 P* 44 52 43");
}

// ---- Through the detectors ------------------------------------------------------------------

// The rows of the three orders run these rules: the knight drop through the short order, the
// strike and the silver attack through the mid order, all of them through the full order.
TEST_F(RulesPawns, RowsOfTheOrders) {
    const std::string knight =
        sfen_of({{99, "K"}, {91, "k"}, {33, "n"}, {46, "P"}, {26, "P"}}, "P");
    // Only this family's codes: other families' rules run in the same orders. Code 6 is also
    // the file rules' pawn drop in front of the enemy king (the last plan of the second and
    // third cases).
    const auto plans_of = [](const std::string& sfen, int (*detect)(int, int)) {
        return test::plan_rule_cases::detect_text(sfen, sente,
                                                  [detect](int side) { detect(side, 0); },
                                                  {2, 6, 7, 9, 10, 15, 27, 28, 30, 31, 195});
    };
    EXPECT_EQ(plans_of(knight, plan_detect_short), "2 10 P* 34 0 0, 10 12 P* 34 0 0");
    EXPECT_EQ(plans_of(sfen_of({{19, "K"}, {91, "k"}, {66, "N"}, {53, "s"}, {52, "g"}}, "P"),
                       plan_detect_mid),
              "28 11 P* 54 0 0");
    EXPECT_EQ(plans_of(sfen_of({{99, "K"}, {91, "k"}, {43, "s"}, {52, "g"}, {58, "R"}}, "P"),
                       plan_detect_mid),
              // The two 28s of score 3 give way in the full list to the rook's side entries.
              "27 19 P* 44 52 43, 6 20 P* 54 0 0");
    // The full order sorts: the trapped knight's 12 first.
    EXPECT_EQ(plans_of(knight, [](int side, int quick) { return plan_detect(side, quick, 0); }),
              "10 12 P* 34 0 0, 2 10 P* 34 0 0, 6 10 P* 54 0 0");
}

// ---- Corpus ---------------------------------------------------------------------------------

// Over the corpus, for both sides and two node states: no rule changes what it reads, every
// plan moves a piece of the side from the board or its hand onto a board square, and the
// mirrored position gives gote the mirrored plans.
TEST_F(RulesPawns, CorpusProperties) {
    const test::plan_rule_cases::named_rule rules[] = {
        {"plan_pawn_hits_guard", [] { plan_pawn_hits_guard(); }},
        {"plan_attack_knight", [] { plan_attack_knight(0); }},
        {"plan_pawn_push_at_piece", [] { plan_pawn_push_at_piece(); }},
        {"plan_pawn_drop_strike", [] { plan_pawn_drop_strike(); }},
        {"plan_corner_pawn_push", [] { plan_corner_pawn_push(0); }},
        {"plan_take_knight_guarded_pawn", [] { plan_take_knight_guarded_pawn(); }},
        {"plan_pawn_hits_knight_guard", [] { plan_pawn_hits_knight_guard(); }},
        {"plan_pawn_advance_safe", [] { plan_pawn_advance_safe(); }},
    };
    const node states[] = {{}, {.stage = 2, .ply = 1, .depth = 3}};
    std::string codes;
    for (int code : test::plan_rule_cases::check_corpus(rules, states, extras_of))
        codes += std::to_string(code) + " ";
    RecordProperty("codes", codes);
}

// Random lines of a few plies from every fifth corpus position: at each ply the three
// detectors (which run this family's rules) leave the position as they found it, and every
// plan of a side not in check is a legal move.
TEST_F(RulesPawns, SoakOverRandomLines) {
    // plan_setup_side has just written the side's colour, which is the side itself.
    const test::plan_rule_cases::named_rule detectors[] = {
        {"plan_detect", [] { plan_detect(plan_context.side_colour, 0, 0); }},
        {"plan_detect_short", [] { plan_detect_short(plan_context.side_colour, 0); }},
        {"plan_detect_mid", [] { plan_detect_mid(plan_context.side_colour, 0); }},
        {"plan_detect quick", [] { plan_detect(plan_context.side_colour, 1, 0); }},
        {"plan_detect_short quick", [] { plan_detect_short(plan_context.side_colour, 1); }},
        {"plan_detect_mid quick", [] { plan_detect_mid(plan_context.side_colour, 1); }},
    };
    RecordProperty("plans", test::plan_rule_cases::soak_rules(detectors, 2026, 4, 5));
}

}  // namespace
}  // namespace quendo
