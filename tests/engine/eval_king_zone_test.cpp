// The king-zone danger: its helpers (guards, attackers, two-step escapes, hand value, rooks in
// the camp, castle shapes), whole danger values of small positions worked out by hand, the
// balance of both kings, and over the corpus the mirror image and the untouched state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "eval/eval_king_zone.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// The position as a quiet node of game stage `stage`, even game, no opening class.
void set_node(std::initializer_list<test::placement> pieces, const std::string& hands = "",
              int stage = 0, int ply = 0) {
    ASSERT_TRUE(test::set_target_node(test::sfen_of(pieces, hands), {.stage = stage, .ply = ply}));
    teai = teai_even;
    current_senkei = 0;
    root_bishops_in_hand = 0;
}

TEST(EvalKingZoneHelpers, CompressionHalvesDangerBelowMinusTen) {
    const int cases[][2] = {{-30, -20}, {-12, -11}, {-11, -10}, {-10, -10}, {0, 0}, {45, 45}};
    for (const auto& c : cases) EXPECT_EQ(compress_zone_danger(c[0]), c[1]) << c[0];
}

TEST(EvalKingZoneHelpers, GuardCountWeighsBorderOnceAndInsideTwice) {
    // Sente king on 88: box files 5-9, ranks 5-9. Gold 78 and silver 67 inside, a dragon inside
    // on 86 (promoted), tokin 55 and gold 85 on the border; a knight and a gote gold do not count.
    set_node({{88, "K"},
              {78, "G"},
              {67, "S"},
              {86, "+R"},
              {55, "+P"},
              {85, "G"},
              {79, "N"},
              {77, "g"},
              {51, "k"}});
    EXPECT_EQ(king_guard_count(sente, 88), 2 + 2 + 2 + 1 + 1);
    EXPECT_EQ(king_guard_count(gote, 88), 2);  // the gote gold on 77, inside the same box
    // A corner king on 11 is taken at 21: silver 51 on the border, gold 12 inside.
    set_node({{11, "k"}, {51, "s"}, {12, "g"}, {99, "K"}});
    EXPECT_EQ(king_guard_count(gote, 11), 3);
    EXPECT_EQ(king_guard_count(gote, 0), 0);
}

// Compares a king-box count with its plain reading for every king square and both sides over
// the corpus positions.
template <class Plain>
void expect_box_counts_match(int (*count)(int, int), const Plain& plain) {
    int boxes = 0, mismatches = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (!test::set_sfen(sfen)) continue;
        cur_ply = 0;
        refresh_cur_pointers();
        for (int k = 11; k <= 99; ++k) {
            if (!is_board_square(k)) continue;
            for (const int c : {sente, gote}) {
                ++boxes;
                if (count(c, k) != plain(c, k) && ++mismatches <= 5)
                    ADD_FAILURE() << sfen << " king " << k << " side " << c;
            }
        }
    }
    EXPECT_GT(boxes, 10000);
    EXPECT_EQ(mismatches, 0);
}

// Sums weigh(code, file offset, rank offset) over side c's pieces in the box of three squares
// each way round k, clipped to the board.
template <class Weigh>
int box_sum(int c, int k, const Weigh& weigh) {
    const int kf = file_of(k), kr = rank_of(k);
    int n = 0;
    for (int f = std::max(1, kf - 3); f <= std::min(9, kf + 3); ++f)
        for (int r = std::max(1, kr - 3); r <= std::min(9, kr + 3); ++r) {
            const int code = cur_board[make_square(f, r)];
            if (is_piece(code) && owner_of(code) == c) n += weigh(code, f - kf, r - kr);
        }
    return n;
}

// The guard count reads a table of board bytes; the plain tests of each byte must agree with
// it for every box on the corpus boards.
TEST(EvalKingZoneHelpers, GuardCountTableFollowsThePieceTests) {
    const auto plain = [](int c, int k) {
        if (k == 11) k = 21;
        if (k == 91) k = 81;
        if (k == 19) k = 29;
        if (k == 99) k = 89;
        return box_sum(c, k, [](int code, int df, int dr) {
            const int kind = kind_of(code);
            if (kind != kind_gold && kind != kind_silver && !is_promoted(code)) return 0;
            return std::abs(df) == 3 || std::abs(dr) == 3 ? 1 : 2;
        });
    };
    expect_box_counts_match(king_guard_count, plain);
    EXPECT_EQ(king_guard_count(1, 55), 0);  // not a side code: no piece is its own
}

TEST(EvalKingZoneHelpers, AttackCountWeighsPiecesByPlaceAndKind) {
    // Gote king on 52: box files 2-8, ranks 1-5 (border: files 2 and 8, rank 5).
    set_node({{52, "k"},
              {59, "K"},
              {55, "R"},   // border rank: 3
              {43, "B"},   // inside, unpromoted bishop: 3
              {63, "+B"},  // inside horse: 4
              {53, "G"},   // one rank toward sente's camp: 2
              {54, "+P"},  // two ranks toward the camp, promoted pawn: 3
              {41, "S"},   // one rank the other way: 1
              {82, "G"},   // border file: 1
              {25, "S"},   // border file: 1
              {75, "G"},   // three ranks toward the camp: 1
              {44, "P"},
              {45, "N"},
              {35, "L"}});  // pawns, knights, lances: 0
    EXPECT_EQ(king_attack_count(sente, 52), 3 + 3 + 4 + 2 + 3 + 1 + 1 + 1 + 1);
    // Three ranks away from gote's camp counts nothing.
    set_node({{55, "K"}, {58, "g"}, {51, "k"}});
    EXPECT_EQ(king_attack_count(gote, 55), 0);
    // A corner king on 99 is taken at 88, and big pieces on its border count 2 on a border file,
    // 1 on a border rank.
    set_node({{99, "K"}, {58, "r"}, {85, "b"}, {11, "k"}});
    EXPECT_EQ(king_attack_count(gote, 99), 2 + 1);
}

// The attack count reads tables by piece class and offset; the plain tests of each piece and
// offset must agree with them for every box on the corpus boards, corner boxes included.
TEST(EvalKingZoneHelpers, AttackCountTablesFollowThePieceTests) {
    const auto plain = [](int c, int k) {
        const bool at_corner = k == 11 || k == 19 || k == 91 || k == 99;
        if (k == 11) k = 22;
        if (k == 91) k = 82;
        if (k == 19) k = 28;
        if (k == 99) k = 88;
        return box_sum(c, k, [c, at_corner](int code, int df, int dr) {
            const int kind = kind_of(code), base = unpromoted_kind(code);
            const bool border_file = std::abs(df) == 3;
            const bool border_rank = std::abs(dr) == 3;
            if (base == kind_bishop || base == kind_rook) {
                if (border_file || border_rank) return !at_corner ? 3 : border_file ? 2 : 1;
                return kind == kind_bishop ? 3 : 4;
            }
            if (!is_promoted(code) && kind <= kind_knight) return 0;
            if (border_file) return 1;
            const int toward_camp = c == sente ? dr : -dr;
            if (toward_camp >= 0) return toward_camp <= 2 ? (kind == kind_tokin ? 3 : 2) : 1;
            return toward_camp >= -2 ? 1 : 0;
        });
    };
    expect_box_counts_match(king_attack_count, plain);
    EXPECT_EQ(king_attack_count(1, 55), 0);  // not a side code: no piece is its own
}

// The danger takes both box counts of a king in one walk; for every king square (corners,
// edges and the middle) and both owners it must read what the two counts read apart.
TEST(EvalKingZoneHelpers, BoxCountsAgreeWithTheGuardAndAttackCounts) {
    const auto both = [](int c, int k) {
        const king_box_count box = king_box_counts(c, k);
        return box.guards * 1000 + box.attacks;
    };
    const auto apart = [](int c, int k) {
        return king_guard_count(c, k) * 1000 + king_attack_count(opponent_of(c), k);
    };
    expect_box_counts_match(both, apart);
}

// The castle shapes look for unpromoted bishops and rooks on the ranks of a camp through the
// piece list; every square of the ranks must tell the same on the corpus boards.
TEST(EvalKingZoneHelpers, PiecesOnRanksFoundThroughTheirSlots) {
    int compared = 0, mismatches = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (!test::set_sfen(sfen)) continue;
        cur_ply = 0;
        refresh_cur_pointers();
        for (const int side : {sente, gote})
            for (int kind = kind_pawn; kind <= kind_rook; ++kind)
                for (const auto& [lo, hi] : {std::pair{1, 3}, std::pair{7, 9}, std::pair{1, 9}}) {
                    bool plain = false;
                    for (int f = 1; f <= 9; ++f)
                        for (int r = lo; r <= hi; ++r)
                            plain |= cur_board[make_square(f, r)] == make_piece(side, kind);
                    ++compared;
                    if (unpromoted_piece_on_ranks(side, kind, lo, hi) != plain && ++mismatches <= 5)
                        ADD_FAILURE() << sfen << " side " << side << " kind " << kind << " ranks "
                                      << lo << "-" << hi;
                }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(mismatches, 0);
}

TEST(EvalKingZoneHelpers, TwoStepEscapesNeedAnOpenFirstRingSquare) {
    set_node({{55, "k"}, {99, "K"}});
    EXPECT_EQ(king_two_step_escapes(gote, 55), 16);
    // The sente gold on 57 closes the three first-ring squares of rank 6 and 47, 67: nothing on
    // rank 7 is reachable any more (57 itself is an enemy piece nobody defends, but it touches
    // only closed squares). 36 and 76 stay reachable through 45 and 65. Gote's own piece on 33
    // blocks that square.
    set_node({{55, "k"}, {57, "G"}, {33, "s"}, {99, "K"}});
    EXPECT_EQ(king_two_step_escapes(gote, 55), 10);
}

// The escape count gathers its squares as bits; square by square, with the same rules, it
// must agree for every king square and both owners on the corpus boards (the edges and
// corners clip the 5x5 square).
TEST(EvalKingZoneHelpers, TwoStepEscapesAgreeWithASquareBySquareCount) {
    const auto plain = [](int c, int k) {
        const int kf = file_of(k), kr = rank_of(k);
        const auto open = [&](int f, int r) {
            if (f < 1 || f > 9 || r < 1 || r > 9) return false;
            const int code = cur_board[make_square(f, r)];
            if (code != empty_code && owner_of(code) == c) return false;
            return attack_map.free.count(make_square(f, r), side_index(opponent_of(c))) == 0;
        };
        const auto ring = [&](int f, int r) {
            return std::max(std::abs(f - kf), std::abs(r - kr));
        };
        int n = 0;
        for (int f = kf - 2; f <= kf + 2; ++f)
            for (int r = kr - 2; r <= kr + 2; ++r) {
                if (ring(f, r) != 2 || !open(f, r)) continue;
                bool reached = false;
                for (int mf = f - 1; mf <= f + 1; ++mf)
                    for (int mr = r - 1; mr <= r + 1; ++mr)
                        reached = reached || (ring(mf, mr) == 1 && open(mf, mr));
                n += reached ? 1 : 0;
            }
        return n;
    };
    int compared = 0, mismatches = 0, nonzero = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (!test::set_sfen(sfen)) continue;
        cur_ply = 0;
        refresh_cur_pointers();
        build_attack_maps();
        for (int k = 11; k <= 99; ++k) {
            if (!is_board_square(k)) continue;
            for (const int c : {sente, gote}) {
                ++compared;
                const int n = king_two_step_escapes(c, k);
                nonzero += n != 0 ? 1 : 0;
                if (n != plain(c, k) && ++mismatches <= 5)
                    ADD_FAILURE() << sfen << " king " << k << " side " << c;
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_GT(nonzero, compared / 4);
    EXPECT_EQ(mismatches, 0);
}

TEST(EvalKingZoneHelpers, HandValueAndRooksInTheCamp) {
    set_node({{59, "K"}, {51, "k"}, {37, "r"}}, "R2Pb");
    EXPECT_EQ(hand_material_value(side_index(sente)), 22 + 2 * 1);
    EXPECT_EQ(hand_material_value(side_index(gote)), 18);
    // The file of gote's rook in sente's camp, from whichever rook slot holds it.
    auto files_for = [](int c) {
        std::vector<int> files;
        for (int slot : {37, 38}) files.push_back(enemy_rook_in_camp_file(slot, c));
        std::sort(files.begin(), files.end());
        return files;
    };
    EXPECT_EQ(files_for(sente), (std::vector<int>{0, 3}));
    EXPECT_EQ(files_for(gote), (std::vector<int>{0, 0}));  // own rook, and the one in hand
    set_node({{59, "K"}, {51, "k"}, {34, "+r"}});
    EXPECT_EQ(files_for(sente), (std::vector<int>{0, 0}));  // rank 4 is outside the camp
}

TEST(EvalKingZoneHelpers, CastleShapeBonusByFamilyAndActivePieces) {
    struct shape_case {
        const char* name;
        int senkei;
        int root_bishops;
        int stage;
        int phase;
        const char* hands;
        int expected;
    };
    // Family 1 (code 7): sente king 19 behind 29, gote king 32. Family 2 (code 4): gote king 91
    // behind 81, sente king 78 (the same shape turned round, negative).
    const shape_case cases[] = {
        {"rooks in hand", 7, 0, 0, 2, "Rr", 10},
        {"rooks and bishops, bishops give X = 2", 7, 0, 0, 2, "RBrb", 20},
        {"bishops left out when held at the root", 7, 1, 0, 2, "RBrb", 10},
        {"only sente's bishop with gote's rook: X = 1", 7, 0, 1, 3, "Br", 10},
        {"nothing active", 7, 0, 0, 2, "", 0},
        {"stage 2", 7, 0, 2, 2, "Rr", 0},
        {"phase 1", 7, 0, 0, 1, "Rr", 0},
        {"no family", 0, 0, 0, 2, "Rr", 0},
    };
    for (const shape_case& c : cases) {
        set_node({{19, "K"}, {29, "S"}, {32, "k"}}, c.hands, c.stage);
        current_senkei = static_cast<std::uint8_t>(c.senkei);
        root_bishops_in_hand = c.root_bishops;
        EXPECT_EQ(castle_shape_bonus(c.phase), c.expected) << c.name;
    }
    set_node({{91, "k"}, {81, "s"}, {78, "K"}}, "RBrb");
    current_senkei = 4;
    EXPECT_EQ(castle_shape_bonus(2), -30);  // RR, BB and X = 2 at -10 each
    // The other king a step nearer the castle's side (family 1: 22 or 23; family 2: 88 or 87)
    // counts 5 a pair; anywhere else nothing.
    set_node({{19, "K"}, {29, "S"}, {22, "k"}}, "Rr");
    current_senkei = 7;
    EXPECT_EQ(castle_shape_bonus(2), 5);
    set_node({{19, "K"}, {29, "S"}, {51, "k"}}, "Rr");
    current_senkei = 7;
    EXPECT_EQ(castle_shape_bonus(2), 0);
    set_node({{91, "k"}, {81, "s"}, {87, "K"}}, "Rr");
    current_senkei = 4;
    EXPECT_EQ(castle_shape_bonus(2), -5);
    set_node({{91, "k"}, {81, "s"}, {59, "K"}}, "Rr");
    current_senkei = 4;
    EXPECT_EQ(castle_shape_bonus(2), 0);
    root_bishops_in_hand = 0;
    current_senkei = 0;
}

// Whole dangers worked out by hand for lone kings in phase 0 (no attacks on either zone).
//
// Sente king 59: zone 48 58 68 49 59 69 (cnt 6), the king covers five of them (def 5, j 5,
// def 10); on the back rank it also scans 47 57 67 (cnt 9). x = (0 - 10) * 9 / 9 = -10,
// K = -5, rank table +3: -2. Front: 48 58 68 covered once (+15), 47 57 67 open (+15), knight
// squares 47 67 (+10); back rank 57 47 67 (+15); no attack: both diagonals open, 8 each: 69.
//
// Gote king 91: zone 81 82 91 92 (cnt 4, def 3, j 3, no corner credit); back rank 83 93 (cnt
// 6). x = -27 / 6 = -4, K = 1 -> 3 / 2 = 1, +3 = 4. Front: 82 92 (+10), 83 93 (+10), knight
// square 83 (+5); back rank 93 83 (+10); file 9 (-6); the diagonal 82 73 (+8); 81 empty: +2.
// With a gote gold on 81: def 6, j 2, x = -9, K = -4 + 3 = -1; hemmed in but no rule applies;
// 82 and 92 now covered twice: front +5 +5 +5; back rank +10; file 9 -6; diagonal +8; 81
// occupied: -5. That gives 21.
TEST(EvalKingZoneDanger, LoneKingsWorkedOutByHand) {
    set_node({{59, "K"}, {51, "k"}});
    EXPECT_EQ(king_zone_danger(sente, sente_king_slot, 0), 69);
    EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 0), 69);
    set_node({{91, "k"}, {59, "K"}});
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 0), 43);
    set_node({{91, "k"}, {81, "g"}, {59, "K"}});
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 0), 21);
}

TEST(EvalKingZoneDanger, MissingKingHasNoDanger) {
    set_node({{59, "K"}, {51, "p"}});
    EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 2), 0);
}

// Phase 2, gote king on 91 with a lone sente pawn on 93 attacking 92 (sente king far away).
// Zone: 92 attacked once and covered once (sum 1, total 1, w 1); n = 5 (ahead of a back-rank
// king) + 2 (pawn attacker in the camp) + 1 (unsupported, d' >= a late in the game); j 2
// (81 82), def 3, cnt 6 with the back-rank squares. w doubled is 2, halved for a pawn-only hand:
// n 9, +4 above 8, -5 for the pawn-only hand: 8. x = (8 - 3) * 9 / 6 = 7, K = 19, +3 = 22.
// No escape room correction on the corner (off it, five two-step escapes would take 5).
// No guards: +25, and J 0 >= 2P gives Q 50 (j below 3): 97. Front 82 +5 +5, 92 +5, knight
// square 83 +5; back rank 83 +5; 81 empty +2: 124.
TEST(EvalKingZoneDanger, CornerKingGetsNoEscapeCorrection) {
    set_node({{91, "k"}, {93, "P"}, {59, "K"}});
    EXPECT_EQ(king_two_step_escapes(gote, 91), 5);
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 2), 124);
}

// Phase 3, gote king alone on 51, sente holding gold, silver, bishop and rook (v 4). Zone as
// for the lone king (def 10, j 5, cnt 9, nothing attacked); the hand adds 61 / 12 = 5, halved
// while n is 0: n 2. x = (2 - 10) * 9 / 9 = -8, K = -3, +3 = 0. No guards: +30 and +20 for
// v >= 3; J 0 >= 2P gives Q 50, halved with five free squares: 75. Front +15 +15 +10, back
// rank +15; no attack: both diagonals, 10 each while sente holds a bishop: 150.
//
// Phase 0, gote king on 12 hemmed in by its lance 11, knight 21 and pawn 13, a sente dragon on
// 25 reaching 23, 22 and 21, sente holding gold, silver and bishop (v 3). Zone: sum 3, total
// 3, j 0, def 7, cnt 6, w 3; 22 level with the king (n 2) and 23 ahead (n 3), each 15 of am
// when the king is not the evaluated side's. J 3 (the dragon on the box's border rank).
// n = 5 + 3 = 8. For sente: x = 30 + (8 - 7) * 9 / 6 = 31, K = 67; for gote: x = 1, K = 9.
// No guards with v 3 in phase 0: +30 +40. Hemmed in on file 1 with v 3: K + 50. Front: 23 +5,
// 24 +5, knight square 24 +5.
TEST(EvalKingZoneDanger, HandAndHemmedInKingsWorkedOutByHand) {
    set_node({{51, "k"}, {59, "K"}}, "GSBR");
    EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 3), 150);
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 3), 150);
    set_node({{12, "k"}, {11, "l"}, {21, "n"}, {13, "p"}, {25, "+R"}, {59, "K"}}, "GSB");
    EXPECT_EQ(king_attack_count(sente, 12), 3);
    EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 0), 67 + 70 + 50 + 15);
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 0), 9 + 70 + 50 + 15);
}

// Phase 2, gote king on 51 in check from a sente tokin on 52 backed by a pawn on 53, gote
// pawns on 41 and 61, sente holding a gold (v 1). Zone: sum 4, total 6, j 0, def 7, w 6 and
// 1 more on 53 from the back-rank scan: 7, doubled 14; J 3 (the tokin one rank toward sente's
// camp). n = 14 + 4 (above 8) + 11 / 6 = 19; x = (19 - 7) * 9 / 9 = 12, K = 29, +3 = 32. Every
// first-ring square is closed, so no two-step escape: +22 with v, a third of it (7) for the
// evaluated side's own king. No guards: +25 and Q 50. Hemmed in on the back rank with sum 4,
// total 6 and no guards late: K + 100. Front 43 63 +10, knight squares +10, own pawns beside
// +10, back rank 43 63 +10.
TEST(EvalKingZoneDanger, NoEscapeCountsLessForTheOwnKing) {
    set_node({{51, "k"}, {41, "p"}, {61, "p"}, {52, "+P"}, {53, "P"}, {59, "K"}}, "G");
    EXPECT_EQ(king_two_step_escapes(gote, 51), 0);
    EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 2), 32 + 22 + 75 + 100 + 40);
    EXPECT_EQ(king_zone_danger(gote, gote_king_slot, 2), 32 + 7 + 75 + 100 + 40);
}

// The opening families 1-3 up to stage 2 add 10 for a gote king on 22 (or 31) whose pawn on 23
// is gone; the same position under another opening class is the reference.
TEST(EvalKingZoneDanger, FamilyCastleWithoutItsPawn) {
    struct family_case {
        int senkei;
        int stage;
        bool pawn_on_23;
        int added;
    };
    const family_case cases[] = {
        {1, 0, false, 10}, {3, 2, false, 10}, {4, 0, false, 0}, {2, 3, false, 0}, {2, 1, true, 0}};
    for (const family_case& c : cases) {
        for (int king : {22, 31}) {
            std::vector<test::placement> pieces = {{king, "k"}, {59, "K"}};
            if (c.pawn_on_23) pieces.push_back({23, "p"});
            ASSERT_TRUE(test::set_target_node(test::sfen_of(pieces), {.stage = c.stage}));
            teai = teai_even;
            current_senkei = 0;
            const int reference = king_zone_danger(sente, gote_king_slot, 1);
            current_senkei = static_cast<std::uint8_t>(c.senkei);
            EXPECT_EQ(king_zone_danger(sente, gote_king_slot, 1), reference + c.added)
                << c.senkei << " " << c.stage << " " << king;
        }
    }
    current_senkei = 0;
}

// A closed column beside the king (47-49 for the king on 58) weighs 7 with enemy rooks in the
// camp on both sides of the king's file, -3 with one on the lower files only, 12 with one on
// the higher files only, 2 with none. The rooks stand four files away behind knights, so that
// nothing else of the danger sees them; a rook on the sixth rank is outside the camp.
TEST(EvalKingZoneDanger, ClosedColumnWeighedByEnemyRooksInTheCamp) {
    auto danger = [](int low_rook, int high_rook) {
        set_node({{58, "K"},
                  {51, "k"},
                  {47, "S"},
                  {48, "G"},
                  {49, "G"},
                  {26, "N"},
                  {27, "N"},
                  {86, "N"},
                  {87, "N"},
                  {low_rook, "r"},
                  {high_rook, "r"}});
        return king_zone_danger(sente, sente_king_slot, 0);
    };
    const int none = danger(16, 96);
    ASSERT_GT(none, -10);  // above the compression
    EXPECT_EQ(danger(17, 97) - none, 7 - 2);
    EXPECT_EQ(danger(17, 96) - none, -3 - 2);
    EXPECT_EQ(danger(16, 97) - none, 12 - 2);
}

// The same lone king on 55 in phase 2: n -5 from the empty hand, x -21, K -16, rank table -9:
// -25; unguarded +25 and q 50 halved: 25; front 40, diagonals 16, height -9: 72. In a handicap
// of 5 or more the late king with no attack on its zone and six or more free squares loses
// 15, halved for K at most -20 when it is taken: 65.
TEST(EvalKingZoneDanger, LateLoneKingInABigHandicap) {
    set_node({{55, "K"}, {51, "k"}}, "", 2);
    EXPECT_EQ(king_zone_danger(sente, sente_king_slot, 2), 72);
    teai = 5;
    EXPECT_EQ(king_zone_danger(sente, sente_king_slot, 2), 72 - 15 / 2);
    teai = teai_even;
}

// Early, a second attacker in the enemy hand adds 10 for a king with guards worth 4 (golds on
// 48 and 68) and 15 for guards worth 3 (a gold beside, a silver on the box's border). The
// danger is the king's own, so the hand touches nothing else in phase 0.
TEST(EvalKingZoneDanger, EarlyGuardsAgainstTwoHandAttackers) {
    auto danger = [](std::initializer_list<test::placement> guards, const char* hand) {
        std::vector<test::placement> pieces = {{58, "K"}, {51, "k"}};
        pieces.insert(pieces.end(), guards.begin(), guards.end());
        EXPECT_TRUE(test::set_target_node(test::sfen_of(std::span(pieces), hand), {}));
        teai = teai_even;
        current_senkei = 0;
        return king_zone_danger(sente, sente_king_slot, 0);
    };
    const int four = danger({{48, "G"}, {68, "G"}}, "g");
    ASSERT_GT(four, -10);  // above the compression
    EXPECT_EQ(danger({{48, "G"}, {68, "G"}}, "2g") - four, 10);
    const int three = danger({{48, "G"}, {55, "S"}}, "g");
    ASSERT_GT(three, -10);
    EXPECT_EQ(danger({{48, "G"}, {55, "S"}}, "2g") - three, 15);
}

// Late, an unguarded king with eight enemy pieces in its box (golds and silvers on the border
// files, out of reach of the zone) takes 80 in place of 50, halved with its eight free squares.
TEST(EvalKingZoneDanger, LateUnguardedKingAgainstEightAttackers) {
    auto danger = [](bool eighth) {
        std::vector<test::placement> pieces = {{55, "K"}, {51, "k"}, {82, "g"},
                                               {83, "g"}, {84, "g"}, {85, "g"},
                                               {22, "s"}, {23, "s"}, {24, "s"}};
        if (eighth) pieces.push_back({25, "s"});
        EXPECT_TRUE(test::set_target_node(test::sfen_of(std::span(pieces)), {.stage = 2}));
        teai = teai_even;
        current_senkei = 0;
        return king_zone_danger(sente, sente_king_slot, 2);
    };
    const int seven = danger(false);
    ASSERT_GT(seven, -10);
    EXPECT_EQ(danger(true) - seven, (80 - 50) / 2);
}

// A lone sente king on 55 in phase 0: def 16, j 8, cnt 9, x -16, K -11, rank table -9: -20;
// front +15 +15 +10, both diagonals +8 each: 36; a king on rank 5 loses 9: 27.
TEST(EvalKingZoneDanger, AdvancedKingPaysForItsHeight) {
    set_node({{55, "K"}, {51, "k"}});
    EXPECT_EQ(king_zone_danger(sente, sente_king_slot, 0), 27);
}

// Edge pawns before a king on 28: a pawn on 15 only shields (-8); one on 16 shields by 5 and
// also fills the square two ahead of 17 and the knight square 16 (-5 each). The shield counts
// up to phase 2.
TEST(EvalKingZoneDanger, EdgePawnShield) {
    set_node({{28, "K"}, {51, "k"}});
    const int bare[4] = {
        king_zone_danger(sente, sente_king_slot, 0), king_zone_danger(sente, sente_king_slot, 1),
        king_zone_danger(sente, sente_king_slot, 2), king_zone_danger(sente, sente_king_slot, 3)};
    set_node({{28, "K"}, {15, "P"}, {51, "k"}});
    for (int phase = 0; phase < 4; ++phase)
        EXPECT_EQ(king_zone_danger(sente, sente_king_slot, phase),
                  bare[phase] - (phase < 3 ? 8 : 0))
            << phase;
    set_node({{28, "K"}, {16, "P"}, {51, "k"}});
    EXPECT_EQ(king_zone_danger(sente, sente_king_slot, 0), bare[0] - 15);
}

// Both lone kings have danger 69. The other side's king gets +20 at 50 or more, so each side
// sees 20. A king-attack plan move into the node adds 100 to the evaluated side's king; with
// gote's hand attack count above 4 and s at least g + 70, s gets 10 more.
TEST(EvalKingZoneBalance, CombinesBothKings) {
    set_node({{59, "K"}, {51, "k"}});
    EXPECT_EQ(king_zone_balance(sente, 0, {}), 20);
    EXPECT_EQ(king_zone_balance(gote, 0, {}), 20);
    set_node({{59, "K"}, {51, "k"}}, "", 0, 1);
    search_line[0] = {};
    search_line[0].tag = tag_king_plan;
    EXPECT_EQ(king_zone_balance(sente, 0, {.gote = 5, .sente = 0}), -(169 + 10) + 89);
    EXPECT_EQ(king_zone_balance(sente, 0, {}), -169 + 89);
    search_line[0] = {};
    cur_ply = 0;
    refresh_cur_pointers();
}

// Over the corpus, in every phase and with the opening families' castle rule switched on:
// the mirrored position gives each king the danger of its mirror image, and the balance for
// the other side with the hand attack counts exchanged. Nothing of the position changes.
TEST(EvalKingZoneCorpus, MirrorImageAndNoMutation) {
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    struct reading {
        int danger[2][2];  // [evaluated side is sente][king is sente's]
        int balance[2];    // [evaluated side is sente]
        bool operator==(const reading&) const = default;
    };
    auto read = [](bool mirrored, int phase) {
        reading r{};
        for (int eval_sente : {0, 1})
            for (int king_sente : {0, 1}) {
                // In the mirror image the roles of the two sides are exchanged.
                const int side = (eval_sente != mirrored) ? sente : gote;
                const int slot = (king_sente != mirrored) ? sente_king_slot : gote_king_slot;
                r.danger[eval_sente][king_sente] = king_zone_danger(side, slot, phase);
            }
        for (int eval_sente : {0, 1}) {
            const int side = (eval_sente != mirrored) ? sente : gote;
            const zone_hand_attack counts =
                mirrored ? zone_hand_attack{.gote = 6, .sente = 3} : zone_hand_attack{3, 6};
            r.balance[eval_sente] = king_zone_balance(side, phase, counts);
        }
        return r;
    };
    for (const std::string& sfen : corpus) {
        SCOPED_TRACE(sfen);
        reading readings[2][4];
        for (int mirrored : {0, 1}) {
            ASSERT_TRUE(
                test::set_target_node(mirrored ? test::mirror_sfen(sfen) : sfen, {.stage = 1}));
            teai = teai_even;
            current_senkei = 2;  // the castle-square rule of the families on, no shape bonus
            root_bishops_in_hand = 0;
            const test::state_snapshot before = test::state_snapshot::take();
            for (int phase = 0; phase < 4; ++phase)
                readings[mirrored][phase] = read(mirrored, phase);
            ASSERT_TRUE(before == test::state_snapshot::take());
        }
        for (int phase = 0; phase < 4; ++phase)
            ASSERT_TRUE(readings[0][phase] == readings[1][phase]) << "phase " << phase;
    }
    current_senkei = 0;
}

}  // namespace
}  // namespace quendo
