// Evasion generation on every position in check of seeded play-outs: what is generated is
// legal; every legal king move and capture of the checker is there; every legal
// interposition that is missing is one the pruning rules remove, and no other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "movegen/evasions.h"
#include "position/attack_maps.h"
#include "position/check_escape.h"
#include "position/movlist.h"
#include "position/step_table.h"
#include "reference_shogi.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

using move_set = std::set<std::pair<int, int>>;

std::string show(const move_set& moves) {
    std::string s;
    for (auto [f, t] : moves) s += std::to_string(f) + "-" + std::to_string(t) + " ";
    return s;
}

// The filter's rule as the rules state it: a move that declines an optional promotion is
// dropped unless the piece is a knight, silver or promoted, or a lance short of the last two
// ranks.
bool filter_drops(int from, int to, int side) {
    if (!(normal_play || engine_thinking)) return false;
    const int piece = cur_board[from];
    const int kind = kind_of(piece);
    if (kind == kind_knight || kind == kind_silver || (piece & promoted_bit)) return false;
    if (kind == kind_lance && !(to & promote_flag)) {
        const int rank = rank_of(to & 0x7F);
        if (side ? rank >= 3 : rank <= 7) return false;
    }
    return promotion_status(from, to, piece) == promo_may;
}

// An attacker moved onto p (next to the king) that checks with the king unable to step away
// makes drops there pointless.
bool drop_next_to_king_hopeless(int king, int side, int p) {
    const int other = opponent_of(side);
    sq_list attackers;
    attackers_of(p, other, 2, attackers);
    for (int j = 0; j < attackers.count; ++j) {
        const int x = attackers.square[j];
        const int code = cur_board[x];
        const int slot = cur_slot_board[x];
        cur_board[p] = static_cast<std::uint8_t>(
            promotion_status_nodrop(x, p, code) != promo_never ? code | promoted_bit : code);
        bool hopeless = false;
        if (is_attacked(king, other)) {
            cur_board[x] = 0;
            cur_piece_list[slot] = static_cast<std::uint8_t>(p);
            hopeless = !king_has_escape(king, side);
            cur_piece_list[slot] = static_cast<std::uint8_t>(x);
            cur_board[x] = static_cast<std::uint8_t>(code);
        }
        cur_board[p] = 0;
        if (hopeless) return true;
    }
    return false;
}

// Whether the pruning rules remove the legal interposition (from, to) on the i-th square.
bool interposition_pruned(int from, int to, int i, int king, int checker, int side, bool node) {
    const int si = side_index(side), oi = 1 - si;
    const int p = to & 0x7F;
    const int n = attack_map.full.count(p, si), h = attack_map.full.count(p, oi);
    const int d = step_between(king, checker);
    const int ply = cur_ply;
    if (from <= 99) {
        if (node && n <= 1 && h != 0) {
            if (ply > 5) return true;
            if (ply > 3 && (cur_board[from] & 7) != kind_pawn) return true;
        }
        return false;
    }
    const int kind = kind_of(cur_board[from]);
    if (i == 1 && n == 1 && h >= 2) {
        if (node && ply > 3) return true;
        if (drop_next_to_king_hopeless(king, side, p)) return true;
    }
    const int ck = kind_of(cur_board[checker]);
    if (i >= 3 && n == 0 && ply >= 2 && normal_play) {
        const bool file_check = (ck == kind_lance || ck == kind_rook || ck == kind_dragon) &&
                                d == (side ? -1 : 1) && hand_count(si, kind_pawn) >= 2 &&
                                p + d == checker && attack_map.full.count(p - d, si) > 0;
        if (!file_check || kind != kind_pawn) return true;
    }
    if (i == 2 && n == 0 && normal_play && ply > 0) {
        if (ck == kind_bishop || ck == kind_horse) return true;
        if (ck == kind_lance) {
            bool open = false;
            const int diagonals[2] = {side ? king - 11 : king - 9, side ? king + 9 : king + 11};
            for (int q : diagonals) {
                const int there = cur_board[q];
                if ((there == 0 || is_enemy_piece(there, side)) &&
                    attack_map.full.count(q, oi) == 0)
                    open = true;
            }
            if (!open) return true;
        }
    }
    if (normal_play && n == 0 && (ply > 3 || (i == 2 && ply == 0)) && kind != kind_pawn)
        return true;
    if (kind == kind_lance && rank_of(p) == (side ? 2 : 8) && hand_count(si, kind_pawn) > 0 &&
        !has_pawn_in_file(p, side))
        return true;
    return false;
}

class Evasions : public RulesTest {};

struct evasion_stats {
    int interpositions = 0;
    int pruned = 0;
};

// Generates the evasions of the position on ply 0 copied to `ply` and compares them with the
// legal moves less the pruned interpositions and the filter's removals. Returns the generated
// set.
move_set compare_evasions(int side, int ply, bool node, evasion_stats& stats) {
    copy_ply(0, ply);
    cur_ply = ply;
    refresh_cur_pointers();
    count_hands();
    const int king = cur_piece_list[king_slot(side)];
    move_set got;
    if (node) {
        build_attack_maps();
        cur_movlist().count = 0;
        gen_evasions_node(side, king);
    } else {
        gen_evasions(side);
    }
    for (int i = 0; i < cur_movlist().count; ++i)
        got.emplace(cur_movlist().entry[i].from, cur_movlist().entry[i].to);
    build_attack_maps();
    sq_list checkers;
    attackers_of(king, opponent_of(side), 2, checkers);
    const int checker = checkers.square[0];
    const bool twice = checkers.count == 2;
    const int exit = node ? castle_exit(side, king) : 0;
    const int step = step_between(king, checker);
    move_set expected, legal;
    for_each_candidate(side, [&](int from, int to, int code) {
        if (code != move_legal) return false;
        legal.emplace(from, to);
        const int t = to & 0x7F;
        bool wanted;
        if (from == king) {
            wanted = exit == 0 || t == exit;
        } else if (twice) {
            wanted = false;
        } else if (t == checker) {
            wanted = true;
        } else {
            int i = 1;
            for (int p = king + step; p != t; p += step) ++i;
            ++stats.interpositions;
            wanted = !interposition_pruned(from, to, i, king, checker, side, node);
            stats.pruned += !wanted;
        }
        if (wanted && !filter_drops(from, to, side)) expected.insert({from, to});
        return false;
    });
    for (const auto& m : got) {
        EXPECT_TRUE(legal.count(m)) << "illegal evasion " << m.first << "-" << m.second;
    }
    EXPECT_EQ(got, expected) << "ply " << ply << " normal " << normal_play << " node " << node
                             << "\n got " << show(got) << "\n want " << show(expected);
    return got;
}

TEST_F(Evasions, PlayoutPositionsInCheck) {
    const auto positions = playout_positions(160, 150, 555);
    evasion_stats stats;
    int checks = 0, mates = 0;
    for (const auto& pos : positions) {
        load_playout(pos);
        const int side = pos.side;
        if (!is_in_check(side)) continue;
        ++checks;
        // An independent answer to "is this mate": no legal move in the reference generator.
        const bool no_move =
            ref::legal_moves(ref::from_ply_bytes(cur_board, hand_end[0], side)).empty();
        ASSERT_EQ(is_checkmated(side), no_move ? 1 : 0);
        mates += no_move;
        for (int ply : {0, 2, 4, 6})
            for (int normal : {1, 0})
                for (bool node : {false, true}) {
                    normal_play = normal;
                    compare_evasions(side, ply, node, stats);
                    if (HasFailure()) return;
                }
        normal_play = 1;
    }
    EXPECT_GT(checks, 300);
    EXPECT_GT(stats.interpositions, 2000);
    EXPECT_GT(stats.pruned, 100);
    EXPECT_GT(mates, 0);
}

// Rules the play-outs rarely reach, each on a position of its own (also compared whole).
TEST_F(Evasions, PruningRulesOnTheirOwnPositions) {
    evasion_stats stats;
    const int g49 = 111;  // the gold in sente's hand is its first hand slot
    // A drop next to the king that only the king covers is lost when an attacker standing
    // there checks with the king boxed in: gote's silver would promote on 49.
    ASSERT_TRUE(set_position({{59, "K"}, {19, "r"}, {38, "s"}, {67, "g"}, {68, "p"}, {51, "k"}},
                             "GP", sente));
    move_set got = compare_evasions(sente, 0, false, stats);
    EXPECT_FALSE(got.count({g49, 49}));
    EXPECT_TRUE(got.count({g49, 29}));
    // A lance one rank short of the end is left to the pawn where a pawn may go.
    ASSERT_TRUE(set_position({{12, "K"}, {92, "r"}, {47, "P"}, {51, "k"}}, "LP", sente));
    got = compare_evasions(sente, 0, false, stats);
    const int lance = hand_slot_of(sente, kind_lance);
    EXPECT_FALSE(got.count({lance, 22}));
    EXPECT_TRUE(got.count({lance, 42}));  // file 4 holds a pawn: the pawn may not drop there
    // Far from the king only a pawn next to a lance checking down the file, when the square
    // behind it is covered and a second pawn is in hand.
    ASSERT_TRUE(set_position({{59, "K"}, {51, "l"}, {44, "G"}, {11, "k"}}, "2PS", sente));
    got = compare_evasions(sente, 2, false, stats);
    const int pawn = hand_slot_of(sente, kind_pawn), silver = hand_slot_of(sente, kind_silver);
    EXPECT_TRUE(got.count({pawn, 52}));
    EXPECT_FALSE(got.count({silver, 52}));
    EXPECT_FALSE(got.count({pawn, 55}));
    EXPECT_GT(stats.pruned, 5);
}

TEST_F(Evasions, DoubleCheckGivesKingMovesOnly) {
    // Rook on 19 and knight on 23 both check the king on 11; the pawn on 22 could take the
    // knight, but only the king's step to 21 answers a double check.
    ASSERT_TRUE(set_position({{11, "k"}, {22, "p"}, {19, "R"}, {23, "N"}, {59, "K"}}, "", gote));
    ASSERT_EQ(gen_evasions(gote), 1);
    EXPECT_EQ(cur_movlist().entry[0].from, 11);
    EXPECT_EQ(cur_movlist().entry[0].to, 21);
}

TEST_F(Evasions, KingNeverStepsAlongTheCheckingLine) {
    // The rook on 91 checks the king on 21 along rank 1; 11 behind the king is attacked
    // through its own square. The gold on 23 covers 12, 22 and 32: mate.
    ASSERT_TRUE(set_position({{21, "k"}, {91, "R"}, {23, "G"}, {59, "K"}}, "", gote));
    EXPECT_EQ(gen_evasions(gote), 0);
    EXPECT_EQ(is_checkmated(gote), 1);
    EXPECT_EQ(can_escape_check(gote), 0);
}

TEST_F(Evasions, CastleExitIsTheOnlyKingMoveWorthSearching) {
    // Sente's king on 88 checked by an undefended gote gold on 78 that alone controls the
    // squares around it; gote holds a pawn and a silver.
    struct exit_case {
        const char* what;
        std::string sfen;
        int side;
        int king;
        int exit;
    } cases[] = {
        {"a lone gold on the exit", sfen_of({{88, "K"}, {78, "g"}, {51, "k"}}, "ps", sente), sente,
         88, 78},
        {"the exit defended", sfen_of({{88, "K"}, {78, "g"}, {67, "s"}, {51, "k"}}, "p", sente),
         sente, 88, 0},
        {"a rook in gote's hand", sfen_of({{88, "K"}, {78, "g"}, {51, "k"}}, "r", sente), sente, 88,
         0},
        {"three pieces in gote's hand", sfen_of({{88, "K"}, {78, "g"}, {51, "k"}}, "sgb", sente),
         sente, 88, 0},
        {"another attacker next to the exit",
         sfen_of({{88, "K"}, {78, "g"}, {66, "p"}, {51, "k"}}, "", sente), sente, 88, 0},
        {"a gote rook on rank 9",
         sfen_of({{88, "K"}, {78, "g"}, {19, "r"}, {29, "s"}, {51, "k"}}, "", sente), sente, 88, 0},
        {"sente's own gold on the exit", sfen_of({{88, "K"}, {78, "G"}, {51, "k"}}, "", sente),
         sente, 88, 0},
        {"a silver on the exit", sfen_of({{88, "K"}, {78, "s"}, {51, "k"}}, "", sente), sente, 88,
         0},
        {"the king not in the corner castle", sfen_of({{87, "K"}, {77, "g"}, {51, "k"}}, "", sente),
         sente, 87, 0},
        {"gote's king on 22 and a sente gold on 32",
         sfen_of({{22, "k"}, {32, "G"}, {59, "K"}}, "", gote), gote, 22, 32},
        {"a sente dragon on the exit is itself a rook on ranks 1-3",
         sfen_of({{22, "k"}, {32, "+R"}, {59, "K"}}, "", gote), gote, 22, 0},
    };
    for (const exit_case& c : cases) {
        ASSERT_TRUE(set_sfen(c.sfen)) << c.what;
        build_attack_maps();
        EXPECT_EQ(castle_exit(c.side, c.king), c.exit) << c.what;
    }
    // The node generator then lists only the king's capture of the exit piece.
    ASSERT_TRUE(set_sfen(cases[0].sfen));
    build_attack_maps();
    cur_movlist().count = 0;
    gen_evasions_node(sente, 88);
    ASSERT_GE(cur_movlist().count, 1);
    for (int i = 0; i < cur_movlist().count; ++i) {
        if (cur_movlist().entry[i].from == 88) {
            EXPECT_EQ(cur_movlist().entry[i].to, 78);
        }
    }
}

}  // namespace
}  // namespace quendo::test
