// Material, safety and threat tests: one position per branch, with the values of value set 0
// (capture values pawn 2, lance 12, knight 14, silver 18, gold 20, bishop 32, rook 39;
// promotion gains pawn 10, lance 1, knight 2, silver 1, bishop 7, rook 10).
#include <gtest/gtest.h>

#include <string>

#include "movegen/material_tests.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

// One row of a table test. The row carries its whole position as text, so rows do not depend on
// each other and may be reordered or removed freely; what is printed on a failure to tell which
// row it was.
struct value_case {
    const char* what;
    std::string sfen;
    int from;  // a square, or -k for sente's hand slot of kind k
    // File in the tens digit and rank in the units, so 53 is file 5, rank 3. A promoting move has
    // promote_flag or'ed in, and without it the same two squares mean another move: the silver
    // from 44 to 33 is worth 1 with the flag and 0 without.
    int to;
    // Points of gain or loss in the exchange table, 1 for safe and 0 for unsafe in the safety
    // tables.
    int expected;
};

// Turns a negative from into a real slot: -5 asks for the slot of sente's gold. A slot number has
// no fixed kind, it depends on what the hand holds, so this must be called after set_sfen has
// loaded the row's position, as the loops below do.
int from_of(const value_case& c) {
    return c.from < 0 ? hand_slot_of(sente, -c.from) : c.from;
}

class Material : public RulesTest {};

// Expected values are left as sums so that the terms of the exchange stay visible. A gold dropped
// on 53 is taken by the pawn on 52, and the silver on 64 takes back: 2 - 20 = -18. Without the
// silver the whole gold is lost, -20. A pawn dropped there instead gives 0, because the attacker
// is worth no less. A pawn that takes a defended silver keeps the full 18; nothing is taken off
// for the pawn that may be lost in return.
TEST_F(Material, ExchangeGainBranches) {
    const value_case cases[] = {
        {"a drop nobody attacks", sfen_of({{55, "p"}, {11, "k"}, {99, "K"}}, "G"), -5, 45, 0},
        {"a drop attacked more than defended", sfen_of({{52, "p"}, {11, "k"}, {99, "K"}}, "G"), -5,
         53, -20},
        {"a drop defended: lost for a cheaper attacker",
         sfen_of({{52, "p"}, {64, "S"}, {11, "k"}, {99, "K"}}, "G"), -5, 53, 2 - 20},
        {"a drop defended: the attacker is worth as much",
         sfen_of({{52, "p"}, {64, "S"}, {11, "k"}, {99, "K"}}, "P"), -1, 53, 0},
        {"a pawn takes an undefended rook", sfen_of({{55, "r"}, {56, "P"}, {11, "k"}, {99, "K"}}),
         56, 55, 39},
        {"a pawn takes an undefended gold, promoting",
         sfen_of({{23, "g"}, {24, "P"}, {11, "k"}, {99, "K"}}), 24, 23 | promote_flag, 20 + 10},
        {"a pawn onto a square only it defends",
         sfen_of({{55, "p"}, {57, "P"}, {11, "k"}, {99, "K"}}), 57, 56, -2},
        {"a silver onto a square a pawn attacks, twice defended",
         sfen_of({{55, "p"}, {57, "P"}, {67, "S"}, {11, "k"}, {99, "K"}}), 67, 56, 2 - 18},
        {"a promoting silver where the attacker is worth more",
         sfen_of({{83, "r"}, {34, "G"}, {44, "S"}, {11, "k"}, {99, "K"}}), 44, 33 | promote_flag,
         1},
        {"the same without promoting",
         sfen_of({{83, "r"}, {34, "G"}, {44, "S"}, {11, "k"}, {99, "K"}}), 44, 33, 0},
        {"a gold takes a defended pawn",
         sfen_of({{65, "p"}, {64, "p"}, {66, "G"}, {11, "k"}, {99, "K"}}), 66, 65, 2 - 20},
        {"a rook takes a gold and is taken by a pawn",
         sfen_of({{65, "g"}, {64, "p"}, {69, "R"}, {76, "S"}, {11, "k"}, {99, "K"}}), 69, 65,
         20 + 2 - 39},
        {"a promoting pawn takes a defended silver",
         sfen_of({{23, "s"}, {22, "g"}, {24, "P"}, {11, "k"}, {99, "K"}}), 24, 23 | promote_flag,
         18 + 10},
        {"a pawn takes a defended silver",
         sfen_of({{55, "s"}, {54, "p"}, {56, "P"}, {11, "k"}, {99, "K"}}), 56, 55, 18},
    };
    for (const value_case& c : cases) {
        // ASSERT ends the test here, since after a failed load the checks would judge some other
        // position. The value check below is an EXPECT, so one wrong row does not hide the rest.
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        // The maps describe one position, so they are built again after the board is set and
        // before the function under test runs.
        build_attack_maps();
        EXPECT_EQ(exchange_gain(from_of(c), c.to), c.expected) << c.what;
    }
}

// The same ideas as in the exchange test, reduced to yes or no. A guarded silver on 53 is unsafe
// against the pawn on 52 (18 lost for 2), while a guarded pawn on the same square is safe (2 for
// 2).
TEST_F(Material, SafetyBranches) {
    const value_case drops[] = {
        {"onto an occupied square", sfen_of({{53, "p"}, {11, "k"}, {99, "K"}}, "S"), -4, 53, 0},
        {"where nobody attacks", sfen_of({{11, "k"}, {99, "K"}}, "S"), -4, 53, 1},
        {"outnumbered", sfen_of({{52, "p"}, {11, "k"}, {99, "K"}}, "S"), -4, 53, 0},
        {"defended, a pawn attacks a silver",
         sfen_of({{52, "p"}, {64, "G"}, {11, "k"}, {99, "K"}}, "S"), -4, 53, 0},
        {"defended, a pawn attacks a pawn",
         sfen_of({{52, "p"}, {64, "G"}, {11, "k"}, {99, "K"}}, "P"), -1, 53, 1},
    };
    for (const value_case& c : drops) {
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        build_attack_maps();
        EXPECT_EQ(is_safe_drop(from_of(c), c.to), c.expected) << "drop " << c.what;
        // A drop can also reach is_safe_move, with a hand slot as its from; it must then agree
        // with is_safe_drop.
        EXPECT_EQ(is_safe_move(from_of(c), c.to), c.expected) << "drop " << c.what;
    }
    // In the bishop row the squares 79, 68, 57 and 46 lie on one diagonal. While the silver stands
    // on 57 it blocks the bishop, so 46 looks unattacked; once it has moved to 46 the bishop
    // reaches it through the empty 57. The next row takes the bishop away and the same move is
    // safe. Among the captures, a silver may take a knight that a gold guards, but a gold may not
    // take a pawn that a pawn guards (2 - 20).
    const value_case moves[] = {
        {"no attacker, two guards", sfen_of({{57, "P"}, {67, "S"}, {11, "k"}, {99, "K"}}), 67, 56,
         1},
        {"the only guard leaves a bishop's line",
         sfen_of({{57, "S"}, {79, "b"}, {11, "k"}, {99, "K"}}), 57, 46, 0},
        {"the only guard, no slider behind", sfen_of({{57, "S"}, {11, "k"}, {99, "K"}}), 57, 46, 1},
        {"a king onto an attacked square", sfen_of({{59, "K"}, {57, "p"}, {11, "k"}}), 59, 58, 0},
        {"a king onto a free square", sfen_of({{59, "K"}, {11, "k"}}), 59, 58, 1},
        {"outnumbered", sfen_of({{55, "p"}, {67, "S"}, {11, "k"}, {99, "K"}}), 67, 56, 0},
        {"defended but a pawn takes a silver",
         sfen_of({{55, "p"}, {57, "P"}, {67, "S"}, {11, "k"}, {99, "K"}}), 67, 56, 0},
        {"defended and the attacker is a rook",
         sfen_of({{51, "r"}, {57, "P"}, {67, "S"}, {11, "k"}, {99, "K"}}), 67, 56, 1},
        {"a silver takes a defended knight",
         sfen_of({{55, "n"}, {44, "g"}, {66, "S"}, {11, "k"}, {99, "K"}}), 66, 55, 1},
        {"a gold takes a defended pawn",
         sfen_of({{65, "p"}, {64, "p"}, {66, "G"}, {11, "k"}, {99, "K"}}), 66, 65, 0},
        {"a rook takes a pawn defended by a pawn",
         sfen_of({{65, "p"}, {64, "p"}, {69, "R"}, {76, "S"}, {11, "k"}, {99, "K"}}), 69, 65, 0},
        {"a silver takes a pawn defended by a gold",
         sfen_of({{65, "p"}, {64, "g"}, {69, "R"}, {76, "S"}, {11, "k"}, {99, "K"}}), 76, 65, 1},
    };
    for (const value_case& c : moves) {
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        build_attack_maps();
        // These rows hold board squares alone, so from is passed on without from_of.
        EXPECT_EQ(is_safe_move(c.from, c.to), c.expected) << c.what;
    }
}

TEST_F(Material, CanDropPawn) {
    // A pawn on 12 checks the king on 11 and is guarded by the lance on 19 along the file, while
    // the gold on 32 covers both 21 and 22: that is mate, which a dropped pawn may not give. On 13
    // the pawn gives no check and is allowed. The first argument is 1 for sente and 0 for gote.
    ASSERT_TRUE(set_position({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}, {37, "P"}}, "P"));
    build_attack_maps();
    EXPECT_EQ(can_drop_pawn(1, 12), 0);  // pawn-drop mate
    EXPECT_EQ(can_drop_pawn(1, 13), 1);
    EXPECT_EQ(can_drop_pawn(1, 34), 0);  // a second pawn in file 3
    EXPECT_EQ(can_drop_pawn(1, 32), 0);  // occupied
    EXPECT_EQ(can_drop_pawn(0, 13), 0);  // gote holds none
}

// add_safe_drop walks pawn, lance, knight, silver, gold and adds at most one.
TEST_F(Material, AddSafeDropBranches) {
    // There is no from here, because add_safe_drop picks the piece itself; kind names the one it
    // should settle on. A refused pawn lets the next kind be tried, but a silver that a pawn could
    // take ends the search, even with a gold still in hand.
    struct drop_case {
        const char* what;
        std::string sfen;
        // Goes into game_stage and changes the answer for the same board: with gote's king on 11,
        // a silver on 95 is added at stage 0 and refused at stage 2. With the king on 91 it is
        // added at stage 2 as well.
        int stage;
        int square;
        int kind;  // the kind dropped, 0 for none
    } cases[] = {
        {"an occupied square", sfen_of({{55, "p"}, {11, "k"}, {99, "K"}}, "PG"), 0, 55, 0},
        {"outnumbered: nothing", sfen_of({{54, "p"}, {11, "k"}, {99, "K"}}, "PG"), 0, 55, 0},
        {"the pawn first", sfen_of({{11, "k"}, {99, "K"}}, "PG"), 0, 55, kind_pawn},
        {"a second pawn in the file: the next kind",
         sfen_of({{57, "P"}, {11, "k"}, {99, "K"}}, "PN"), 0, 55, kind_knight},
        {"pawn-drop mate: the next kind",
         sfen_of({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}}, "PS"), 0, 12, kind_silver},
        {"a silver where a pawn takes it: nothing at all",
         sfen_of({{54, "p"}, {66, "G"}, {11, "k"}, {99, "K"}}, "SG"), 0, 55, 0},
        {"a gold against a lance far from the king in the late game",
         sfen_of({{22, "l"}, {36, "G"}, {91, "k"}, {99, "K"}}, "G"), 2, 25, 0},
        {"a gold against a lance near the king",
         sfen_of({{22, "l"}, {36, "G"}, {41, "k"}, {99, "K"}}, "G"), 2, 25, kind_gold},
        {"a silver in the opening anywhere", sfen_of({{11, "k"}, {99, "K"}}, "S"), 0, 95,
         kind_silver},
        {"a silver late only near gote's king", sfen_of({{11, "k"}, {99, "K"}}, "S"), 2, 95, 0},
        {"a silver late near gote's king", sfen_of({{91, "k"}, {99, "K"}}, "S"), 2, 95,
         kind_silver},
        {"a silver and a gold late, both far", sfen_of({{11, "k"}, {99, "K"}}, "SG"), 2, 95, 0},
    };
    for (const drop_case& c : cases) {
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        // Written after set_sfen, so the row's own stage is in force during the call.
        game_stage = static_cast<std::uint8_t>(c.stage);
        build_attack_maps();
        // The list is emptied for every row; otherwise the count would include earlier drops and
        // entry 0 would not be the one just added.
        cur_movlist().count = 0;
        // The 7 is the priority, looked for again in the entry below.
        const int added = add_safe_drop(sente, c.square, 7);
        EXPECT_EQ(added, c.kind ? 1 : 0) << c.what;
        EXPECT_EQ(cur_movlist().count, added) << c.what;
        // Entry 0 is read only when something was added, as on an empty list it holds leftover
        // data.
        if (c.kind && cur_movlist().count == 1) {
            EXPECT_EQ(cur_movlist().entry[0].from, hand_slot_of(sente, c.kind)) << c.what;
            EXPECT_EQ(cur_movlist().entry[0].to, c.square) << c.what;
            EXPECT_EQ(cur_movlist().entry[0].priority, 7) << c.what;
        }
    }
}

// One row for either threat function. Each row brings its position and stage, and the result has
// two parts: the gain returned and the square left in threat_square.
struct threat_case {
    const char* what;
    std::string sfen;
    int stage;
    // The move's from and to squares; b may carry promote_flag, which decides whether the mover
    // still guards a square from its new place.
    int a, b;
    int expected;
    int square;  // threat_square when expected is not 0
};

// Runs one table through either threat function, which share a signature. The third argument is a
// square whose attacker is to be ignored; 0 is no board square, so nothing is excluded here.
void run_threats(const threat_case* cases, std::size_t n, int (*test)(int, int, int)) {
    for (std::size_t i = 0; i < n; ++i) {
        const threat_case& c = cases[i];
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        game_stage = static_cast<std::uint8_t>(c.stage);
        build_attack_maps();
        // Cleared so that a square left by the row before cannot pass for this row's result.
        threat_square = 0;
        EXPECT_EQ(test(c.a, c.b, 0), c.expected) << c.what;
        // With no gain expected, threat_square is not checked, so the tables do not fix its value
        // in that case.
        if (c.expected) {
            EXPECT_EQ(threat_square, c.square) << c.what;
        }
    }
}

TEST_F(Material, ThreatGainDirectBranches) {
    // The gold on 68 is the knight's only guard on 57, which a gote silver attacks.
    const std::string knight = sfen_of({{68, "G"}, {57, "N"}, {46, "s"}, {11, "k"}, {99, "K"}});
    // The base case: the gold leaves 68 for 78, and the silver on 46 can take the knight on 57
    // (14) and promote on rank 7, in gote's zone (1), which makes 15. Stepping to 67 instead gives
    // 0, since the gold still guards 57 from the side. The rows at stage 3 show an endgame rule: a
    // bishop already in its zone on 89 earns nothing for reaching 67, while one coming from 45
    // earns its promotion gain of 7.
    const threat_case cases[] = {
        {"a pawn defends nothing that counts", sfen_of({{58, "P"}, {11, "k"}, {99, "K"}}), 0, 58,
         57, 0, 0},
        {"the guard leaves: the knight and the silver's promotion", knight, 0, 68, 78, 14 + 1, 57},
        {"the guard steps to another guarding square", knight, 0, 68, 67, 0, 0},
        {"another, cheaper guard makes it needless against a bishop",
         sfen_of({{68, "G"}, {58, "P"}, {57, "N"}, {35, "b"}, {51, "r"}, {11, "k"}, {99, "K"}}), 0,
         68, 78, 0, 0},
        {"the guard's other square: a pawn a gold attacks",
         sfen_of({{68, "G"}, {58, "P"}, {57, "N"}, {46, "s"}, {47, "g"}, {11, "k"}, {99, "K"}}), 0,
         68, 78, 2, 58},
        {"an empty square matters as a promotion square",
         sfen_of({{68, "G"}, {56, "s"}, {11, "k"}, {99, "K"}}), 0, 68, 79, 1, 67},
        {"not for a bishop in its zone in the endgame",
         sfen_of({{68, "G"}, {89, "b"}, {11, "k"}, {99, "K"}}), 3, 68, 79, 0, 0},
        {"but for one outside its zone", sfen_of({{68, "G"}, {45, "b"}, {11, "k"}, {99, "K"}}), 3,
         68, 79, 7, 67},
        {"the move blocks the slider's attack",
         sfen_of({{65, "G"}, {55, "S"}, {52, "r"}, {11, "k"}, {99, "K"}}), 0, 65, 54, 0, 0},
        {"the move away lets the rook take the silver",
         sfen_of({{65, "G"}, {55, "S"}, {52, "r"}, {11, "k"}, {99, "K"}}), 0, 65, 75, 18, 55},
        {"next to the own king the loss grows by 5",
         sfen_of({{65, "G"}, {55, "S"}, {52, "r"}, {44, "s"}, {11, "k"}, {46, "K"}}), 0, 65, 75,
         18 + 5, 55},
        {"a square the opponent's pawn attacks holding more than a pawn",
         sfen_of({{68, "G"}, {57, "N"}, {56, "p"}, {11, "k"}, {99, "K"}}), 0, 68, 78, 0, 0},
        {"uncontested squares do not count",
         sfen_of({{68, "G"}, {58, "P"}, {57, "N"}, {46, "s"}, {11, "k"}, {99, "K"}}), 0, 68, 78, 0,
         0},
    };
    run_threats(cases, std::size(cases), threat_gain_direct);
    // The attacker on the excluded square is passed over.
    ASSERT_TRUE(set_sfen(knight));
    build_attack_maps();
    // With 0 as the third argument this move gave 15 in the table. Passing over the silver on 46
    // leaves no attacker of 57, so the gain falls to 0.
    EXPECT_EQ(threat_gain_direct(68, 78, 46), 0);
}

// Here the gain comes from a slider behind the mover. When the silver leaves 55 for 44, the rook
// on 52 sees down the file to the gold on 58: 20 for the gold and 10 for promoting there, 30 in
// all. Going to 56 keeps the line shut and gives 0. If the mover still guards the gold, a rook
// gains nothing, but a lance gives itself up for it at 20 - 12 = 8.
TEST_F(Material, ThreatGainLineBranches) {
    const threat_case cases[] = {
        {"no slider behind", sfen_of({{55, "S"}, {11, "k"}, {99, "K"}}), 0, 55, 44, 0, 0},
        {"the piece stays on the line",
         sfen_of({{52, "r"}, {55, "S"}, {58, "G"}, {11, "k"}, {99, "K"}}), 0, 55, 56, 0, 0},
        {"an undefended gold uncovered, the rook promotes on it",
         sfen_of({{52, "r"}, {55, "S"}, {58, "G"}, {11, "k"}, {99, "K"}}), 0, 55, 44, 20 + 10, 58},
        {"the gold defended by the king: the rook would be lost",
         sfen_of({{52, "r"}, {55, "S"}, {58, "G"}, {11, "k"}, {69, "K"}}), 0, 55, 44, 0, 0},
        {"the king's guard answered by a second rook behind the first",
         sfen_of({{52, "r"}, {92, "r"}, {55, "S"}, {58, "G"}, {11, "k"}, {69, "K"}}), 0, 55, 44,
         20 + 10, 58},
        {"the mover still reaches the gold: only a lance gains",
         sfen_of({{52, "r"}, {55, "S"}, {57, "G"}, {11, "k"}, {99, "K"}}), 0, 55, 46, 0, 0},
        {"a lance uncovered onto a gold the mover still guards",
         sfen_of({{52, "l"}, {55, "S"}, {57, "G"}, {11, "k"}, {99, "K"}}), 0, 55, 46, 20 - 12, 57},
        {"the mover itself was the only guard",
         sfen_of({{52, "r"}, {57, "G"}, {58, "S"}, {11, "k"}, {99, "K"}}), 0, 57, 66, 18 + 10, 58},
        {"an own piece of the opponent behind: the rook reaches its zone",
         sfen_of({{52, "r"}, {56, "S"}, {58, "p"}, {11, "k"}, {99, "K"}}), 0, 56, 45, 10, 58},
        {"open to the edge: the rook promotes on the far square",
         sfen_of({{52, "r"}, {55, "S"}, {11, "k"}, {99, "K"}}), 0, 55, 44, 10, 59},
        // The target carries the promotion mark: a promoted silver no longer guards backwards.
        {"the mover still guards the gold unpromoted",
         sfen_of({{93, "r"}, {53, "S"}, {33, "G"}, {11, "k"}, {99, "K"}}), 0, 53, 42, 0, 0},
        {"promoting, it leaves the gold to the rook (outside the rook's zone: no gain)",
         sfen_of({{93, "r"}, {53, "S"}, {33, "G"}, {11, "k"}, {99, "K"}}), 0, 53, 42 | promote_flag,
         20, 33},
        {"a dragon counts only along its lines",
         sfen_of({{46, "+r"}, {55, "S"}, {11, "k"}, {99, "K"}}), 0, 55, 44, 0, 0},
    };
    run_threats(cases, std::size(cases), threat_gain_line);
}

TEST_F(Material, ThreatValue) {
    ASSERT_TRUE(set_sfen(sfen_of({{68, "G"}, {57, "N"}, {46, "s"}, {11, "k"}, {99, "K"}})));
    build_attack_maps();
    // The base case of the direct threats again, 14 + 1, now through the function that covers both
    // kinds of threat.
    EXPECT_EQ(threat_value(68, 78), 15);
    EXPECT_EQ(threat_value(68, 100), 0);  // past the board indexes
    // A from that is no board square also gives 0 instead of being looked up as a piece.
    EXPECT_EQ(threat_value(5, 78), 0);
    // A pawn or lance threatens only by uncovering a line.
    ASSERT_TRUE(set_sfen(sfen_of({{52, "r"}, {55, "L"}, {58, "G"}, {11, "k"}, {99, "K"}})));
    build_attack_maps();
    EXPECT_EQ(threat_gain_direct(55, 45, 0), 0);
    // The rook on 52 reaches the gold on 58: 20 + 10. No lance can step sideways to 45, yet the
    // value is given all the same, so threat_value does not check that the move is possible; that
    // is left to the caller.
    EXPECT_EQ(threat_value(55, 45), 30);  // leaving the line uncovers the gold
    ASSERT_TRUE(set_sfen(sfen_of({{52, "r"}, {55, "P"}, {58, "G"}, {11, "k"}, {99, "K"}})));
    build_attack_maps();
    // On 54 the pawn still stands between the rook on 52 and the gold on 58, so nothing is
    // uncovered.
    EXPECT_EQ(threat_value(55, 54), 0);  // along the line
}

}  // namespace
}  // namespace quendo::test
