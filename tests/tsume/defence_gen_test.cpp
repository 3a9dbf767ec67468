// Defender generators and the material test against brute force.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "load_position.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/step_table.h"
#include "search/engine_flags.h"
#include "tsume/checker_captures.h"
#include "tsume/defence_gen.h"

namespace quendo {
namespace {

TEST(KingEscapes, CornerKingGetsItsOneFreeSquareWithTheCaptureValue) {
    // Gote's king on 11, sente's rook on 14 checks along the file (12 stays covered with the
    // king lifted); 22 is guarded by a sente knight on 34; 21 holds a sente silver nobody
    // defends: taking it is the only escape.
    const ref::Pos p = test::ref_position("7Sk/9/9/6N1R/9/9/9/9/9 w - 1");
    test::load_ref_position(p);
    cur_movlist().count = 0;
    tsume_king_escapes(11, gote, 14);
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entry[0].to, 21);
    EXPECT_EQ(list.entry[0].priority, 40 + piece_values.value[kind_silver]);
}

TEST(KingEscapes, OrderFollowsTheKingsSide) {
    const ref::Pos gote_king = test::ref_position("9/9/9/9/4k4/9/9/9/9 w - 1");
    test::load_ref_position(gote_king);
    cur_movlist().count = 0;
    tsume_king_escapes(55, gote, 0);
    const movlist_t& list = cur_movlist();
    const int gote_order[8] = {56, 66, 46, 65, 45, 44, 64, 54};
    ASSERT_EQ(list.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entry[i].to, gote_order[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entry[i].priority, 40);
    const ref::Pos sente_king = test::ref_position("9/9/9/9/4K4/9/9/9/9 b - 1");
    test::load_ref_position(sente_king);
    cur_movlist().count = 0;
    tsume_king_escapes(55, sente, 0);
    const int sente_order[8] = {54, 44, 64, 45, 65, 66, 46, 56};
    ASSERT_EQ(list.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entry[i].to, sente_order[i]) << i;
}

TEST(Takers, PinnedPieceStaysOnItsLineAndPromotionsComeTwice) {
    // Gote's king 51; gote's gold on 52 pinned by sente's rook on 59; a gote silver on 61.
    // Onto 62 the pinned gold may not go; the silver may (plainly: rank 2 is not in gote's
    // promotion zone).
    normal_play = 0;
    const ref::Pos p = test::ref_position("3sk4/4g4/9/9/9/9/9/9/4R4 w - 1");
    test::load_ref_position(p);
    build_attack_map_raw();
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(movlist_add_takers_of(62, gote, 51), 1);
    EXPECT_EQ(list.entry[0].from, 61);
    EXPECT_EQ(list.entry[0].to, 62);
    // A sente silver entering the zone is listed promoting (6) and plain (5).
    const ref::Pos q = test::ref_position("9/9/9/4S4/9/9/9/9/9 b - 1");
    test::load_ref_position(q);
    build_attack_map_raw();
    ASSERT_EQ(movlist_add_takers_of(43, sente, 0), 2);
    EXPECT_EQ(list.entry[0].to, 0x80 | 43);
    EXPECT_EQ(list.entry[0].priority, 6);
    EXPECT_EQ(list.entry[1].to, 43);
    normal_play = 1;
}

// A rook drop mates at once here: the defender's only piece in hand is a knight, which may
// not be dropped on the interposing square of its second-last rank. "The defender holds
// something besides pawns" alone must not be read as "the defender can always interpose".
TEST(CannotMate, LoneRookMatesWhenTheDefenderCannotInterpose) {
    const ref::Pos p = test::ref_position("9/9/9/9/9/9/9/3l1l3/3gkg3 b Rn 1");
    ref::Prover prover;
    ASSERT_EQ(prover.mate_length(p, 1), 1);
    test::load_ref_position(p);
    EXPECT_EQ(tsume_cannot_mate(sente), 0);
    // With a gold in the defender's hand the block works and the test may say so.
    test::load_ref_position(test::ref_position("9/9/9/9/9/9/9/3l1l3/3gkg3 b Rg 1"));
    EXPECT_EQ(tsume_cannot_mate(sente), 4);
}

// The attacker's own king counts as one of its pieces: two pawns alone cannot mate, but two
// pawns beside the king are three pieces, and three pieces always leave the mate search on.
TEST(CannotMate, OwnKingCountsAsAPiece) {
    const struct {
        const char* sfen;
        int code;
    } cases[] = {
        {"4k4/9/9/9/9/9/2P1P4/9/9 b - 1", 2}, {"4k4/9/9/9/9/9/2P1P4/9/4K4 b - 1", 0},
        {"4k4/9/9/9/9/9/4P4/9/9 b - 1", 2},   {"4k4/9/9/9/9/9/4P4/9/4K4 b - 1", 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 3},
    };
    for (const auto& c : cases) {
        const ref::Pos p = test::ref_position(c.sfen);
        test::load_ref_position(p);
        EXPECT_EQ(tsume_cannot_mate(p.stm == ref::S ? sente : gote), c.code) << c.sfen;
    }
}

// Every code of the material test is checked against the brute-force prover: whenever it
// says "no mate", no mate within 7 plies may exist.
TEST(CannotMate, NeverDeniesAMateThatExists) {
    std::mt19937 rng(77);
    auto rnd = [&](int n) { return static_cast<int>(rng() % n); };
    int claimed = 0;
    int codes[6] = {};
    for (int n = 0; n < 1500; ++n) {
        ref::Pos p;
        const int k = (1 + rnd(9)) * 10 + 1 + rnd(3);
        p.b[k] = 8;
        for (int i = rnd(3); i > 0; --i) {
            const int s = (k / 10 + rnd(5) - 2) * 10 + k % 10 + rnd(5) - 2;
            if (ref::on_board(s) && !p.b[s]) p.b[s] = static_cast<std::uint8_t>(1 + rnd(7));
        }
        for (int i = rnd(2); i > 0; --i) {
            const int s = (k / 10 + rnd(5) - 2) * 10 + k % 10 + rnd(5) - 2;
            int kind = 1 + rnd(7);
            if (rnd(3) == 0 && kind != 5) kind |= 8;
            if (ref::on_board(s) && !p.b[s] && ((kind & 8) || ref::can_stand(ref::S, kind, s)))
                p.b[s] = static_cast<std::uint8_t>(ref::S | kind);
        }
        for (int i = rnd(4); i > 0; --i) ++p.hand[1][1 + rnd(7)];
        for (int i = rnd(3); i > 0; --i) ++p.hand[0][1 + rnd(7)];
        p.stm = ref::S;
        if (ref::in_check(p, ref::G)) continue;
        test::load_ref_position(p);
        const int code = tsume_cannot_mate(sente);
        ++codes[code];
        if (!code) continue;
        ++claimed;
        ref::Prover prover;
        EXPECT_EQ(prover.mate_length(p, 7), 0) << "code " << code << " in " << ref::to_sfen(p);
    }
    EXPECT_GT(claimed, 100);
    EXPECT_GT(codes[1], 0);
    EXPECT_GT(codes[2] + codes[3], 0);
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

using test::RefMoveKey;

RefMoveKey key_of_entry(int from, int to) {
    const bool drop = from >= 100;
    return {drop ? 0 : from, drop ? (ply_board[cur_ply][from] & 7) : 0, to & 0x7F,
            (to & 0x80) != 0};
}

// A random position with gote to move in check (single or double).
bool random_check_position(std::mt19937& rng, ref::Pos& out) {
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const int limit[8] = {0, 18, 4, 4, 4, 4, 2, 2};
    ref::Pos p;
    int used[8] = {};
    const int kf = 1 + rnd(9), kr = 1 + rnd(9);
    p.b[kf * 10 + kr] = 8;
    for (int i = 3 + rnd(10); i > 0; --i) {
        const int kind = 1 + rnd(7);
        if (used[kind] >= limit[kind]) continue;
        const int side = rnd(2) ? ref::S : ref::G;
        const int s = (kf + rnd(7) - 3) * 10 + kr + rnd(7) - 3;
        if (!ref::on_board(s) || p.b[s]) continue;
        int code = side | kind;
        if (kind != 5 && rnd(4) == 0) code |= 8;
        if (!(code & 8) && !ref::can_stand(side, kind, s)) continue;
        if (kind == 1 && !(code & 8)) {
            bool twice = false;
            for (int r = 1; r <= 9; ++r) twice |= p.b[s / 10 * 10 + r] == (side | 1);
            if (twice) continue;
        }
        p.b[s] = static_cast<std::uint8_t>(code);
        ++used[kind];
    }
    for (int i = rnd(4); i > 0; --i) {
        const int kind = 1 + rnd(7);
        if (used[kind] >= limit[kind]) continue;
        ++p.hand[0][kind];
        ++used[kind];
    }
    p.stm = ref::G;
    if (!ref::in_check(p, ref::G)) return false;
    out = p;
    return true;
}

// King escapes, captures of the checker and interpositions (drops, and board moves onto each
// square between king and a distant checker) are together exactly the legal evasions.
TEST(Evasions, EscapesCapturesAndInterpositionsEqualTheLegalEvasions) {
    std::mt19937 rng(4242);
    normal_play = 0;
    int compared = 0, doubles = 0, interposed = 0;
    while (compared < 1500) {
        ref::Pos p;
        if (!random_check_position(rng, p)) continue;
        test::load_ref_position(p);
        build_attack_map_raw();
        const int K = cur_piece_list[40];
        sq_list checkers;
        attackers_of(K, sente, 2, checkers);
        ASSERT_GE(checkers.count, 1);
        const bool double_check = checkers.count == 2;
        const int C = checkers.square[0];
        std::set<RefMoveKey> generated;
        const auto collect = [&] {
            const movlist_t& list = cur_movlist();
            for (int i = 0; i < list.count; ++i)
                generated.insert(key_of_entry(list.entry[i].from, list.entry[i].to));
        };
        cur_movlist().count = 0;
        tsume_king_escapes(K, gote, C);
        if (!double_check) movlist_add_captures_of(K, gote, C);
        collect();
        const int step = step_between(K, C);
        if (!double_check && step != no_step && std::abs(step) != 8 && std::abs(step) != 12) {
            for (int s = K + step; s != C; s += step) {
                ++interposed;
                movlist_add_takers_of(s, gote, K);
                collect();
                for (int kind = 1; kind <= 7; ++kind) {
                    if (!hand_count(0, kind) || !can_place_piece(kind, s, gote)) continue;
                    const int slot = hand_slot(0, kind);
                    build_pin_lists();
                    if (kind == kind_pawn && is_pawn_drop_mate(slot, s)) continue;
                    generated.insert({0, kind, s, false});
                }
            }
        }
        std::set<RefMoveKey> legal;
        for (const auto& m : ref::legal_moves(p)) legal.insert(test::ref_move_key(m));
        EXPECT_EQ(generated, legal) << ref::to_sfen(p);
        doubles += double_check;
        ++compared;
    }
    EXPECT_GT(doubles, 20);
    EXPECT_GT(interposed, 500);
    normal_play = 1;
}

TEST(Evasions, CapturesCarryTheirPrioritiesAndAPinnedCapturerIsLeftOut) {
    normal_play = 0;
    // Gote's king 51, checked by a sente gold on 52 (supported by a pawn on 53). A gote silver
    // on 61 can take it (50 + the gold's value, and a promoting form is impossible on rank
    // 2 for gote); a gote gold on 41 is pinned by a sente rook on 11 along rank 1, so it may
    // not take.
    test::load_ref_position(test::ref_position("3sk1g1R/4G4/4P4/9/9/9/9/9/9 w - 1"));
    build_attack_map_raw();
    cur_movlist().count = 0;
    movlist_add_captures_of(51, gote, 52);
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entry[0].from, 61);
    EXPECT_EQ(list.entry[0].priority, 50 + piece_values.value[kind_gold]);
    // Gote's king on 59 in sente's camp, checked by a sente gold on 69. A gote pawn on 68
    // takes it onto its last rank: promoting only. A gote silver on 78 takes it into the
    // zone: promoting (51 + v) and plain (50 + v).
    test::load_ref_position(test::ref_position("9/9/9/9/9/9/9/2sp5/3Gk4 w - 1"));
    build_attack_map_raw();
    cur_movlist().count = 0;
    movlist_add_captures_of(59, gote, 69);
    const int v = piece_values.value[kind_gold];
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(list.entry[0].from, 68);
    EXPECT_EQ(list.entry[0].to, 0x80 | 69);
    EXPECT_EQ(list.entry[0].priority, 51 + v);
    EXPECT_EQ(list.entry[1].from, 78);
    EXPECT_EQ(list.entry[1].to, 0x80 | 69);
    EXPECT_EQ(list.entry[1].priority, 51 + v);
    EXPECT_EQ(list.entry[2].to, 69);
    EXPECT_EQ(list.entry[2].priority, 50 + v);
    normal_play = 1;
}

}  // namespace
}  // namespace quendo
