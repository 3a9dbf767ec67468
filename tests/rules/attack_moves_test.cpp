// The attack-square generator: its list, the sort, the scores of the cases the rules name,
// the modes, and the pawn-drop refusals it counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "movegen/attack_moves.h"
#include "position/attack_maps.h"
#include "position/board_tables.h"
#include "position/step_table.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

class AttackMoves : public RulesTest {
  protected:
    int generate(int square, int side, int mode) {
        build_attack_maps();
        return gen_attack_moves(square, side, mode);
    }
    // The entries from the square, in list order, as "to:score".
    std::vector<std::string> from(int square) {
        std::vector<std::string> out;
        for (int i = 0; i < attack_move_list.count; ++i) {
            const attack_move_entry& e = attack_move_list.entry[i];
            if (e.from == square)
                out.push_back(std::to_string(e.to) + ":" + std::to_string(e.score));
        }
        return out;
    }
};

TEST_F(AttackMoves, NoSquareGivesAnEmptyListAndTheSpareByteIsNeverWritten) {
    ASSERT_TRUE(set_position({{59, "K"}, {51, "k"}, {44, "S"}}, "GR"));
    for (auto& e : attack_move_list.entry) e.spare = 0xAB;
    attack_move_list.count = 5;
    for (int square : {20, 100, 150, -5, 5}) {
        EXPECT_EQ(generate(square, sente, 0), 0) << square;
        EXPECT_EQ(attack_move_list.count, 0) << square;
    }
    EXPECT_GT(generate(32, sente, 0), 0);
    for (const auto& e : attack_move_list.entry) EXPECT_EQ(e.spare, 0xAB);
}

TEST_F(AttackMoves, SilverThatMayPromoteGivesTwoEntries) {
    ASSERT_TRUE(set_position({{59, "K"}, {91, "k"}, {44, "S"}}));
    generate(32, sente, 0);
    // Onto 33 with 32 straight ahead: promoted first (50 + the silver's gain), then plain.
    const std::vector<std::string> silver = from(44);
    const std::string promoted = std::to_string(33 | promote_flag) + ":51";
    const auto at = std::find(silver.begin(), silver.end(), promoted);
    ASSERT_NE(at, silver.end());
    ASSERT_NE(at + 1, silver.end());
    EXPECT_EQ(*(at + 1), "33:50");
}

TEST_F(AttackMoves, PieceAlreadyAttackingIsNotListed) {
    ASSERT_TRUE(set_position({{59, "K"}, {91, "k"}, {56, "G"}, {55, "p"}}));
    generate(55, sente, 0);
    EXPECT_TRUE(from(56).empty());
}

TEST_F(AttackMoves, DropOntoASquareOnlyTheOpponentAttacks) {
    // The gold dropped on 56 attacks the pawn on 55, which attacks 56; no sente piece covers
    // 56 in either map: 50 - 20. The drop squares come in the order of the gold's steps.
    ASSERT_TRUE(set_position({{59, "K"}, {91, "k"}, {55, "p"}}, "G"));
    generate(55, sente, 0);
    EXPECT_EQ(from(hand_slot_of(sente, kind_gold)),
              (std::vector<std::string>{"56:30", "66:50", "46:50", "45:50", "54:50", "65:50"}));
}

TEST_F(AttackMoves, DropWhoseTargetIsItsFirstAttackerScoresAlikeForBothSides) {
    // The pawn dropped on 42 attacks gote's gold on 41, which guards 42 with the king; sente's
    // rook on 49 backs the drop through 42. The gold is both the target and the first attacker
    // of 42: no direction leads from the one to the other, so the line test fails and the
    // outnumbered estimate gives 50 - 2. Gote's mirror image scores the same.
    const struct {
        const char* sfen;
        int side, target, drop;
    } cases[] = {
        {"3gkg3/4p4/2S6/9/9/9/9/9/3RKR3 b P 1", sente, 41, 42},
        {"3rkr3/9/9/9/9/9/6s2/4P4/3GKG3 w p 1", gote, 69, 68},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfen);
        ASSERT_TRUE(set_sfen(c.sfen));
        generate(c.target, c.side, 0);
        EXPECT_EQ(from(hand_slot_of(c.side, kind_pawn)),
                  (std::vector<std::string>{std::to_string(c.drop) + ":48"}));
    }
}

TEST_F(AttackMoves, LanceDropGoesBackAsFarAsItSafelyCan) {
    ASSERT_TRUE(set_position({{59, "K"}, {91, "k"}, {53, "p"}, {58, "P"}}, "L"));
    const int lance = hand_slot_of(sente, kind_lance);
    generate(53, sente, 0);
    EXPECT_EQ(from(lance), (std::vector<std::string>{"57:50"}));
    normal_play = 0;  // a mate solver wants every square; on 54 the pawn takes it: 50 - 12
    generate(53, sente, 0);
    EXPECT_EQ(from(lance), (std::vector<std::string>{"54:38", "55:50", "56:50", "57:50"}));
}

TEST_F(AttackMoves, PawnDropMateIsRefusedAndCounted) {
    ASSERT_TRUE(set_position({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}}, "P"));
    const int before = pawn_drop_mate_refusals;
    generate(11, sente, 0);
    EXPECT_TRUE(from(hand_slot_of(sente, kind_pawn)).empty());
    EXPECT_EQ(pawn_drop_mate_refusals, before + 1);
}

TEST_F(AttackMoves, ModeFiveOpensOnlyRookLines) {
    // The silver on 26 stands between the rook on 28 and the target 23.
    ASSERT_TRUE(
        set_position({{59, "K"}, {91, "k"}, {28, "R"}, {26, "S"}, {34, "G"}, {23, "p"}}, "G"));
    generate(23, sente, 5);
    EXPECT_EQ(attack_move_list.count, 4);
    EXPECT_EQ(from(26), (std::vector<std::string>{"15:50", "35:50", "37:50", "17:50"}));
    // Mode 3 has no line openings: the silver is too far to attack 23 itself.
    ASSERT_GT(generate(23, sente, 3), 0);
    EXPECT_TRUE(from(26).empty());
}

TEST_F(AttackMoves, SortExchangesOnlyStrictlyHigherScores) {
    attack_move_list.count = 0;
    const int scores[] = {5, 9, 5, 9, 7};
    for (int i = 0; i < 5; ++i) attack_move_append(11 + i, 50 + i, scores[i]);
    for (int i = 0; i < 5; ++i) attack_move_list.entry[i].spare = static_cast<std::uint8_t>(i);
    sort_attack_moves();
    std::string order;
    for (int i = 0; i < 5; ++i) {
        order += static_cast<char>('A' + attack_move_list.entry[i].from - 11);
        EXPECT_EQ(attack_move_list.entry[i].spare, i);  // the spare bytes stay in place
    }
    EXPECT_EQ(order, "BDEAC");
    attack_move_list.count = 0;
    for (int i = 0; i < 4; ++i) attack_move_append(11 + i, 50, i == 3 ? 8 : 4);
    sort_attack_moves();
    order.clear();
    for (int i = 0; i < 4; ++i)
        order += static_cast<char>('A' + attack_move_list.entry[i].from - 11);
    EXPECT_EQ(order, "DBCA");  // the exchange carries A to the back; stable would be DABC
}

// The sort exchanges through masks; over random lists with long runs of equal scores and
// random spare bytes it must leave exactly what the plain exchange loop leaves.
TEST_F(AttackMoves, SortMatchesThePlainExchangeLoop) {
    play_rng rng(987);
    auto next = [&rng] { return rng.below(0x8000); };
    for (int round = 0; round < 400; ++round) {
        const int n = round < 300 ? round % 30 : attack_move_capacity - round % 3;
        const int spread = 1 + next() % 12;
        attack_move_list_t plain{};
        plain.count = static_cast<std::uint8_t>(n);
        for (int i = 0; i < n; ++i)
            plain.entry[i] = attack_move_entry{
                static_cast<std::uint8_t>(next()), static_cast<std::uint8_t>(next()),
                static_cast<std::uint8_t>(next() % spread * 21), static_cast<std::uint8_t>(next())};
        attack_move_list = plain;
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (plain.entry[j].score > plain.entry[i].score) {
                    std::swap(plain.entry[i].from, plain.entry[j].from);
                    std::swap(plain.entry[i].to, plain.entry[j].to);
                    std::swap(plain.entry[i].score, plain.entry[j].score);
                }
        sort_attack_moves();
        ASSERT_EQ(attack_move_list.count, n);
        for (int i = 0; i < n; ++i) {
            const attack_move_entry& a = attack_move_list.entry[i];
            const attack_move_entry& b = plain.entry[i];
            ASSERT_TRUE(a.from == b.from && a.to == b.to && a.score == b.score &&
                        a.spare == b.spare)
                << "round " << round << " slot " << i;
        }
    }
}

TEST_F(AttackMoves, AppendLimitsAndScores) {
    attack_move_list.count = 0;
    EXPECT_EQ(attack_move_append(11, 12, -7), 0);
    EXPECT_EQ(attack_move_list.entry[0].score, 1);
    for (int i = 1; i < attack_move_capacity; ++i) ASSERT_EQ(attack_move_append(11, 12, 50), 0);
    EXPECT_EQ(attack_move_append(11, 12, 50), 1);
    EXPECT_EQ(attack_move_list.count, attack_move_capacity);
}

// The generator reads every square's line to the target from the target's own row of the step
// table, which is only right while it answers the same both ways round; the distance table is
// held to the same.
TEST_F(AttackMoves, TargetRowsOfTheStepAndDistanceTablesServeEverySquare) {
    for (int a = 0; a < 100; ++a)
        for (int b = 0; b < 100; ++b) {
            ASSERT_EQ(distance_table[a][b], distance_table[b][a]) << a << " " << b;
            const int there = step_between(a, b), back = step_between(b, a);
            if (a == b || there == no_step)
                ASSERT_EQ(back, there) << a << " " << b;
            else
                ASSERT_EQ(back, -there) << a << " " << b;
        }
}

}  // namespace
}  // namespace quendo::test
