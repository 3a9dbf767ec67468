// Defender generators and the material test against brute force.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "load_position.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "search/engine_flags.h"
#include "search/piece_values.h"
#include "tsume/defence_gen.h"

namespace quendo {
namespace {

ref::Pos parse(const std::string& sfen) {
    ref::Pos p;
    EXPECT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
    return p;
}

TEST(KingEscapes, CornerKingGetsItsOneFreeSquareWithTheCaptureValue) {
    // Gote's king on 11, sente's rook on 14 checks along the file (12 stays covered with the
    // king lifted); 22 is guarded by a sente knight on 34; 21 holds a sente silver nobody
    // defends: taking it is the only escape.
    const ref::Pos p = parse("7Sk/9/9/6N1R/9/9/9/9/9 w - 1");
    test::load_ref_position(p);
    cur_movlist().count = 0;
    tsume_king_escapes(11, gote, 14);
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entry[0].to, 21);
    EXPECT_EQ(list.entry[0].priority, 40 + piece_values.value[kind_silver]);
}

TEST(KingEscapes, OrderFollowsTheKingsSide) {
    const ref::Pos gote_king = parse("9/9/9/9/4k4/9/9/9/9 w - 1");
    test::load_ref_position(gote_king);
    cur_movlist().count = 0;
    tsume_king_escapes(55, gote, 0);
    const movlist_t& list = cur_movlist();
    const int gote_order[8] = {56, 66, 46, 65, 45, 44, 64, 54};
    ASSERT_EQ(list.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entry[i].to, gote_order[i]) << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(list.entry[i].priority, 40);
    const ref::Pos sente_king = parse("9/9/9/9/4K4/9/9/9/9 b - 1");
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
    const ref::Pos p = parse("3sk4/4g4/9/9/9/9/9/9/4R4 w - 1");
    test::load_ref_position(p);
    build_attack_map_raw();
    const movlist_t& list = cur_movlist();
    ASSERT_EQ(movlist_add_takers_of(62, gote, 51), 1);
    EXPECT_EQ(list.entry[0].from, 61);
    EXPECT_EQ(list.entry[0].to, 62);
    // A sente silver entering the zone is listed promoting (6) and plain (5).
    const ref::Pos q = parse("9/9/9/4S4/9/9/9/9/9 b - 1");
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
    const ref::Pos p = parse("9/9/9/9/9/9/9/3l1l3/3gkg3 b Rn 1");
    ref::Prover prover;
    ASSERT_EQ(prover.mate_length(p, 1), 1);
    test::load_ref_position(p);
    EXPECT_EQ(tsume_cannot_mate(sente), 0);
    // With a gold in the defender's hand the block works and the test may say so.
    test::load_ref_position(parse("9/9/9/9/9/9/9/3l1l3/3gkg3 b Rg 1"));
    EXPECT_EQ(tsume_cannot_mate(sente), 4);
}

// Every code of the material test is checked against the brute-force prover: whenever it
// says "no mate", no mate within 9 plies may exist.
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
        EXPECT_EQ(prover.mate_length(p, 9), 0) << "code " << code << " in " << ref::to_sfen(p);
    }
    EXPECT_GT(claimed, 100);
    EXPECT_GT(codes[1], 0);
    EXPECT_GT(codes[2] + codes[3], 0);
}

}  // namespace
}  // namespace quendo
