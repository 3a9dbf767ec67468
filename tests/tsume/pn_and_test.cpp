// The proof-number search's defender nodes on small positions: what interpositions cost the
// attacker, which interpositions are futile, which pieces put next to the king are offered
// at once, the horse shuffle that ends the pawn drops, and the solution list edit.
#include <gtest/gtest.h>

#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "solve_support.h"
#include "tsume/pn_and_support.h"
#include "tsume/pn_hash.h"
#include "tsume/pn_search.h"
#include "tsume/tsume_state.h"

namespace quendo {
namespace {

class PnDefence : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        pn_hash_requested_entries = 0x10000;
        ASSERT_EQ(pn_hash_alloc(), 0);
    }
    void TearDown() override {
        pn_hash_free();
        cur_ply = 0;
        test::BackendFixture::TearDown();
    }
    // The position (gote to move, in check by sente) on ply 0 as a defender's node of a
    // search without solution.
    void set_up(const char* sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
        test::set_up_problem(p);
        cur_ply = 0;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
        pn_hash_clear();
        pn_attacker = sente;
        pn_defender = gote;
        pn_own_king = 0;
        pn_root_ply = tsume_root_ply = tsume_base_ply = 0;
        tsume_want_solution = tsume_mode_kind::off;
        tsume_verify_state = 0;
        tsume_path_dep = 0;
        pn_progress_limit = 4000;
        pn_detail::pn_check_priority = 0;
    }
};

// A far check costs the attacker the interpositions it allows (squares between less one, at
// most the defender's hand plus one) on top of the other defences, without a search; a horse
// whose further squares the defender does not guard charges nothing.
TEST_F(PnDefence, FarCheckChargesTheInterpositionsBeforeAnySearch) {
    struct allowance_case {
        const char* sfen;
        int pn;
        const char* why;
    };
    const allowance_case cases[] = {
        // Two king steps and the pawn next to the king (3), seven squares between: 6,
        // capped at one pawn in hand + 1 = 2.
        {"8k/9/9/9/9/9/9/9/8R w p 1", 5, "rook from afar"},
        // Two king steps, the pawn on 2b (3); three squares: 2.
        {"8k/9/9/9/4B4/9/9/9/9 w p 1", 5, "bishop"},
        {"8k/9/9/9/4+B4/9/9/9/9 w p 1", 3, "horse, further squares unguarded"},
        // Next to the king only (one square): 1, and no pawn to put there.
        {"8k/9/8R/9/9/9/9/9/9 w - 1", 3, "one square between"},
    };
    for (const allowance_case& c : cases) {
        set_up(c.sfen);
        int pn = 3, dn = 10;
        const int r = pn_and_node(0, pn, dn, 100);
        EXPECT_EQ(r, 0) << c.why;
        EXPECT_EQ(pn, c.pn) << c.why;
        EXPECT_EQ(dn, 1) << c.why;
    }
}

// A drop on 1b that the rook takes with a mate (the gold backs it up) is futile; without the
// gold the king takes the rook and the drop is a real defence.
TEST_F(PnDefence, DropTheAttackerTakesWithMateIsFutile) {
    set_up("7nk/9/7G1/9/9/9/9/9/8R w p 1");
    EXPECT_EQ(pn_futile_drop(12, 5, 10, -1), 0);
    set_up("7nk/9/9/9/9/9/9/9/8R w p 1");
    EXPECT_EQ(pn_futile_drop(12, 5, 10, -1), 1);
    // The test leaves the ply as it found it.
    EXPECT_EQ(cur_ply, 0);
}

// Every drop on the file is taken by the rook with mate: the far check is mate, while a
// knight that can go between (and be taken only without mate) is a defence.
TEST_F(PnDefence, FutileDropsAreNoDefence) {
    set_up("7lk/9/7G1/9/9/9/9/9/8R w p 1");
    int pn = 50, dn = 50;
    pn_and_node(0, pn, dn, 100);
    EXPECT_EQ(pn, 0);
    EXPECT_EQ(dn, pn_infinite_dn);
    set_up("7nk/9/7G1/9/9/9/9/9/8R w p 1");
    pn = 50;
    dn = 50;
    EXPECT_EQ(pn_and_node(0, pn, dn, 100), -1);
    EXPECT_EQ(pn, pn_disproven);
}

TEST_F(PnDefence, CheckerIsBackedBySliderOfItsOwnLine) {
    struct backed_case {
        const char* sfen;
        int checker, step, backed;
        const char* why;
    };
    const backed_case cases[] = {
        {"8k/9/9/9/9/9/9/8R/8R w - 1", 18, 1, 1, "rook behind rook"},
        {"8k/9/9/9/9/9/9/8L/8R w - 1", 18, 1, 1, "rook behind lance"},
        {"8k/9/9/9/9/9/9/8R/8L w - 1", 18, 1, 1, "lance behind rook, lance's way"},
        {"3LR3k/9/9/9/9/9/9/9/9 w - 1", 51, 10, 0, "lance behind rook across its way"},
        {"8k/9/9/9/9/9/9/8R/8G w - 1", 18, 1, 0, "gold behind"},
        {"8k/9/9/9/9/9/9/8R/8r w - 1", 18, 1, 0, "the defender's rook behind"},
        {"8k/9/9/9/4B4/3+B5/9/9/9 w - 1", 55, 11, 1, "horse behind bishop"},
        {"8k/9/9/9/4B4/9/9/9/9 w - 1", 55, 11, 0, "nothing behind"},
    };
    for (const backed_case& c : cases) {
        set_up(c.sfen);
        EXPECT_EQ(checker_backed(c.checker, c.step), c.backed) << c.why;
    }
}

TEST_F(PnDefence, HorseShuffleNamesTheSquareItLeftFirst) {
    set_up("8k/9/9/9/9/9/9/9/8R w - 1");
    const auto entry = [](int from, int to, int piece) {
        return tsume_line_entry{static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                static_cast<std::uint8_t>(piece), 0, 0};
    };
    const int horse = sente | kind_horse;
    const int king = gote | kind_king;
    tsume_line[0] = entry(55, 44, horse);
    tsume_line[1] = entry(22, 21, king);
    tsume_line[2] = entry(44, 33, horse);
    tsume_line[3] = entry(21, 22, king);
    tsume_line[4] = entry(33, 44, horse);
    cur_ply = 5;
    EXPECT_EQ(pn_horse_shuffle_square(44), 1);
    EXPECT_EQ(pn_horse_shuffle_square(33), 0);
    tsume_line[3] = entry(21, 12, king);  // the king did not step back
    EXPECT_EQ(pn_horse_shuffle_square(44), 0);
    cur_ply = 4;
    EXPECT_EQ(pn_horse_shuffle_square(44), 0);
    cur_ply = 0;
}

// Two king steps that the stored reply and the stored king step bring to one position give
// the same key (with the attacker's numbers there); another king step gives another key.
TEST_F(PnDefence, TwoKingStepsMeetAgainThroughTheStoredMoves) {
    set_up("9/9/9/9/4k4/9/9/9/8R w - 1");
    const auto store_line = [](int king_to, int answer_to) {
        pn_detail::guarded_play step(55, king_to, 0);
        pn_hash_store(sente, 5, 1, 19, 18, 10);
        pn_detail::guarded_play reply(19, 18, 0);
        pn_hash_store_defence(gote, 3, 1, king_to, answer_to, 10);
        pn_detail::guarded_play back(king_to, answer_to, 0);
        pn_hash_store(sente, 7, 1, 0, 0, 10);
    };
    const auto list_steps = [] {
        movlist_t& list = cur_movlist();
        list.count = 2;
        list.entry[0] = {};
        list.entry[0].from = 55;
        list.entry[0].to = 54;
        list.entry[1] = list.entry[0];
        list.entry[1].to = 56;
    };
    store_line(54, 45);
    store_line(56, 45);
    list_steps();
    int pn0 = 0, pn1 = 0;
    const std::uint32_t k0 = pn_transposition_key(0, pn0);
    const std::uint32_t k1 = pn_transposition_key(1, pn1);
    EXPECT_NE(k0, 0u);
    EXPECT_EQ(k0, k1);
    EXPECT_EQ(pn0, 7);
    EXPECT_EQ(cur_ply, 0);

    pn_hash_clear();
    store_line(54, 45);
    store_line(56, 46);
    list_steps();
    EXPECT_NE(pn_transposition_key(0, pn0), pn_transposition_key(1, pn1));
}

TEST(PnDefenceList, RemovingDropsToASquareKeepsEverythingElse) {
    move_pair list[] = {{115, 13}, {21, 13}, {116, 14}, {117, 13}, {22, 12}};
    const int n = kai_list_remove_drops_to(5, list, 13);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(list[0].from, 21);
    EXPECT_EQ(list[1].from, 116);
    EXPECT_EQ(list[2].from, 22);
}

}  // namespace
}  // namespace quendo
