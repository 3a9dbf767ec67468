// The transposition table and the node hash: replacement rules, the slot walk, hands, absent
// and failed tables.
#include <gtest/gtest.h>

#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/node_hash.h"
#include "search/node_state.h"
#include "search/search_guard.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "tsume/table_alloc.h"

namespace quendo {
namespace {

// Drives the two search tables through their store and probe calls and checks which entry survives
// and in which slot. The fixture sets up a position, an empty transposition table and the search
// globals; the stores read ply, level, move number and pondering from those globals, so the tests
// change them between calls to play different nodes and thinks. The calls ending in `_at` take a
// made-up key and hand, which lets a test choose the home slot and force collisions, while the
// plain ones use the current position.
constexpr packed_hand no_hand{};
constexpr packed_hand one_pawn{0, 0, 0, 1};

// The second word picks the home slot and the first tells apart positions that share it, so
// keeping `home` and varying `stored` gives colliding positions.
zobrist_words key_at(std::uint32_t home, std::uint32_t stored) {
    return {stored, home};
}

// Holds the globals the stores depend on. With move number 10 and no pondering, entries get age
// 21, which the expected values below build on.
class Tables : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // Sente has eight pawns on the board and one in hand, so the packed hand of this position
        // equals `one_pawn`.
        ASSERT_TRUE(
            test::set_sfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPP1/1B5R1/LNSGKGSNL b P 1"));
        // Allocating over an existing table keeps its entries, so it is freed first to start each
        // test empty.
        tt_free();
        tt_alloc();
        ASSERT_TRUE(tt_allocated());
        cur_ply = 0;
        cur_move_no = 10;
        search_level = 3;
        ponder_thinking = 0;
        table_enable_flags = 3;
    }
    void TearDown() override {
        tt_free();
        node_hash_free();
        cur_move_no = 0;
        search_level = 0;
        BackendFixture::TearDown();
    }
};

TEST_F(Tables, TranspositionTableReplacementRules) {
    const zobrist_words k = key_at(0x1000, 0xABCD);
    struct step {
        const char* name;
        int ply, level, move_no, ponder;
        int value, from, to;
        int expect_value, expect_age, expect_level;  // of the entry after the store
    };
    // The steps run in order on one entry, each starting from what the previous one left. The age
    // works out as twice the move number, plus one unless pondering: move 12 gives 25, move 13
    // gives 26 while pondering and 27 otherwise. A store overwrites when its level is higher or
    // its ply is no deeper than the entry's; otherwise only the age moves.
    const step steps[] = {
        {"first store", 4, 3, 10, 0, 10, 77, 76, 10, 21, 3},
        {"from and to 0 is ignored", 4, 5, 10, 0, 11, 0, 0, 10, 21, 3},
        {"higher level overwrites", 6, 4, 10, 0, 20, 27, 26, 20, 21, 4},
        {"equal level nearer the root keeps, age refreshed", 8, 4, 12, 0, 30, 27, 26, 20, 25, 4},
        {"pondering gives the even age", 9, 4, 13, 1, 40, 27, 26, 20, 26, 4},
        {"equal level found deeper is overwritten", 5, 4, 13, 0, 50, 39, 38, 50, 27, 4},
        {"lower level at the same ply overwrites", 5, 2, 13, 0, 60, 39, 38, 60, 27, 2},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        cur_ply = s.ply;
        search_level = s.level;
        cur_move_no = s.move_no;
        ponder_thinking = s.ponder;
        tt_store_at(k, sente, no_hand, s.value, s.from, s.to, tt_exact, 7);
        const tt_entry* e = tt_probe_at(k, sente, no_hand);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value, s.expect_value);
        EXPECT_EQ(e->age, s.expect_age);
        EXPECT_EQ(e->level, s.expect_level);
        EXPECT_EQ(e - tt, 0x1000);
    }
    // Same key, another hand: none; the other side's slot is another slot.
    EXPECT_EQ(tt_probe_at(k, sente, one_pawn), nullptr);
    EXPECT_EQ(tt_probe_at(k, gote, no_hand), nullptr);
}

TEST_F(Tables, TheWalkReachesEachOfItsSlotsAndEndsThere) {
    // Seventeen positions sharing a home slot, all of this think's age, fill the home slot and
    // the sixteen below it, two apart; gote's walk uses the odd slots.
    for (int side : {sente, gote}) {
        SCOPED_TRACE(side ? "sente" : "gote");
        // Sente's home is 0x2000 itself; gote's is odd, so the expected slots are counted from the
        // computed home.
        const std::uint32_t home = table_home_slot(0x2000, side, tt_entry_count - 1);
        cur_ply = 5;
        for (std::uint32_t i = 0; i <= 16; ++i)
            tt_store_at(key_at(0x2000, 100 + i), side, no_hand, static_cast<int>(i), 11, 12, 1, 0);
        for (std::uint32_t i = 0; i <= 16; ++i) {
            const tt_entry* e = tt_probe_at(key_at(0x2000, 100 + i), side, no_hand);
            ASSERT_NE(e, nullptr) << i;
            EXPECT_EQ(e - tt, home - 2 * i);
        }
        // An eighteenth ends the walk on the last slot: kept when that entry was made nearer
        // the root, replaced otherwise.
        cur_ply = 6;
        tt_store_at(key_at(0x2000, 200), side, no_hand, 1, 11, 12, 1, 0);
        EXPECT_EQ(tt_probe_at(key_at(0x2000, 200), side, no_hand), nullptr);
        cur_ply = 5;
        tt_store_at(key_at(0x2000, 200), side, no_hand, 1, 11, 12, 1, 0);
        // The last slot is 2 * 16 = 32 below home. Stored at ply 5, equal to the old entry's ply,
        // the newcomer wins and the position with stored word 116 is lost.
        const tt_entry* e = tt_probe_at(key_at(0x2000, 200), side, no_hand);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e - tt, home - 32);
        EXPECT_EQ(tt_probe_at(key_at(0x2000, 116), side, no_hand), nullptr);
    }
}

TEST_F(Tables, TheWalkNeverWrapsAndOlderThinksGiveWay) {
    // Home slot 4: the walk is 4, 2, 0 and stops there.
    cur_ply = 3;
    for (std::uint32_t i = 0; i < 3; ++i)
        tt_store_at(key_at(4, 300 + i), sente, no_hand, 1, 11, 12, 1, 0);
    EXPECT_EQ(tt_probe_at(key_at(4, 302), sente, no_hand) - tt, 0);
    // Slot 0 was filled at ply 3, so a store from ply 4 finds no slot left to take and is dropped.
    cur_ply = 4;
    tt_store_at(key_at(4, 303), sente, no_hand, 1, 11, 12, 1, 0);
    EXPECT_EQ(tt_probe_at(key_at(4, 303), sente, no_hand), nullptr);
    // Two below slot 0, wrapped round, would be this slot.
    EXPECT_EQ(tt[tt_entry_count - 2].bound, tt_empty) << "no wrap to the top";
    // A later think replaces an older entry of another position at once.
    cur_move_no = 11;
    // Age is now 23 against 21, so the home slot is taken without walking on, even though the old
    // entry was made nearer the root (ply 3 against 4).
    tt_store_at(key_at(4, 304), sente, no_hand, 1, 11, 12, 1, 0);
    EXPECT_EQ(tt_probe_at(key_at(4, 304), sente, no_hand) - tt, 4);
    EXPECT_EQ(tt_probe_at(key_at(4, 300), sente, no_hand), nullptr);
}

TEST_F(Tables, TheCurrentPositionIsStoredWithItsHandAndADropAsItsKind) {
    // The drop is passed as a hand slot but read back as its piece kind, so the entry doesn't
    // depend on which slot held the pawn.
    const int slot = find_hand_slot(sente, kind_pawn);
    ASSERT_GE(slot, first_hand_slot);
    tt_store(sente, 42, slot, 55, tt_lower, 0x40);
    const tt_entry* e = tt_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->from, kind_pawn);
    EXPECT_EQ(e->to, 55);
    EXPECT_EQ(e->bound, tt_lower);
    EXPECT_EQ(e->extra, 0x40);
    EXPECT_EQ(e->hand, one_pawn);
    EXPECT_EQ(tt_probe(gote), nullptr);
}

TEST_F(Tables, ASecondAllocationKeepsTheTableAndAnAbsentOneDoesNothing) {
    tt_store_at(key_at(0x3000, 1), sente, no_hand, 5, 11, 12, 1, 0);
    tt_entry* const block = tt;
    tt_alloc();
    EXPECT_EQ(tt, block);
    EXPECT_NE(tt_probe_at(key_at(0x3000, 1), sente, no_hand), nullptr);
    tt_free();
    EXPECT_FALSE(tt_allocated());
    tt_store(sente, 1, 11, 12, 1, 0);
    EXPECT_EQ(tt_probe(sente), nullptr);
    EXPECT_EQ(tt_probe_at(key_at(0x3000, 1), sente, no_hand), nullptr);
    EXPECT_EQ(tt_probe_related(sente), nullptr);
    // Makes the next allocation fail; the table must then stay absent.
    tsume_inject_alloc_failure(0);
    tt_alloc();
    EXPECT_FALSE(tt_allocated());
}

TEST_F(Tables, NodeHashSizeFollowsTheInstalledMemory) {
    EXPECT_EQ(node_hash_size_for(100ull << 20), 131072u);
    EXPECT_EQ(node_hash_size_for(200ull << 20), 262144u);
    backend.set_installed_memory(100ull << 20);
    node_hash_alloc();
    EXPECT_EQ(node_hash_entries, 131072u);
    // Freed so that the second size is chosen with no table in place.
    node_hash_free();
    backend.set_installed_memory(200ull << 20);
    node_hash_alloc();
    EXPECT_EQ(node_hash_entries, 262144u);
    EXPECT_EQ(search_root_key, zobrist_key) << "the root key is the key of ply 0";
}

TEST_F(Tables, AFailedNodeHashTurnsBothTablesOffForTheThinkOnly) {
    {
        // The guard puts the search globals back when the block ends. That is what restores the
        // flags to 3 after the failed allocation has cleared them.
        const search_state_guard think;
        tsume_inject_alloc_failure(0);
        node_hash_alloc();
        EXPECT_FALSE(node_hash_allocated());
        EXPECT_EQ(table_enable_flags, 0);
        node_hash_store(sente, 1, 11, 12, 1);
        EXPECT_EQ(node_hash_probe(sente), nullptr);
        node_hash_free();
    }
    EXPECT_EQ(table_enable_flags, 3);
    // The injected failure was used up by the earlier attempt, so this one succeeds.
    node_hash_alloc();
    EXPECT_TRUE(node_hash_allocated());
}

TEST_F(Tables, NodeHashKeepsWhatWasFoundNearerTheRoot) {
    node_hash_alloc();
    ASSERT_TRUE(node_hash_allocated());
    const zobrist_words k = key_at(0x4000, 9);
    struct step {
        const char* name;
        int ply, value, expect;
    };
    // Unlike the transposition table, an equal ply doesn't overwrite here: only a strictly smaller
    // ply replaces the value, as 4 does against 6.
    const step steps[] = {
        {"first store", 6, 10, 10},
        {"same ply survives", 6, 20, 10},
        {"deeper survives", 8, 30, 10},
        {"nearer the root replaces", 4, 40, 40},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.name);
        cur_ply = s.ply;
        node_hash_store_at(k, gote, one_pawn, s.value, 0, 0, 1);
        const node_hash_entry* e = node_hash_probe_at(k, gote, one_pawn);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->value, s.expect);
    }
    EXPECT_EQ(node_hash_probe_at(k, gote, no_hand), nullptr) << "hand differs";
    // Nine positions of one home slot: the walk holds the home slot and eight below it.
    cur_ply = 2;
    for (std::uint32_t i = 0; i < 9; ++i)
        node_hash_store_at(key_at(0x5000, 50 + i), sente, no_hand, 1, 0, 0, 1);
    // All nine were stored at one ply, so none displaces another; the last lies at 0x5000 - 16.
    for (std::uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(node_hash_probe_at(key_at(0x5000, 50 + i), sente, no_hand) - node_hash,
                  0x5000 - 2 * i);
    // Switched off by the flags, the table is neither written nor read.
    table_enable_flags = table_flag_mate_hash;
    EXPECT_EQ(node_hash_probe_at(k, gote, one_pawn), nullptr);
    table_enable_flags = 3;
    // Switching the table off only hides its entries: the one stored earlier is found again once
    // the flags are back.
    EXPECT_NE(node_hash_probe_at(k, gote, one_pawn), nullptr);
}

}  // namespace
}  // namespace quendo
