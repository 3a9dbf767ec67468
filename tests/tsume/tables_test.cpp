// The mate tables: one table-driven case per store and probe rule.
#include <gtest/gtest.h>

#include <vector>

#include "load_position.h"
#include "tsume/kai_hash.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"
#include "tsume/table_alloc.h"
#include "tsume/table_ops.h"
#include "tsume/tsume_state.h"

namespace quendo {
namespace {

// Stores results at hand-made keys in three tables that remember mates, and reads them back
// through the probes, the counters or the raw entries. One rule links the stores: a mate found
// with some hand answers a hand that covers it, while a failure answers a hand that it covers. The
// tables and their switches are globals, so each fixture allocates in SetUp and frees in TearDown.
// The failure cases inject the failed allocation just before the call that has to meet it.
constexpr hand_word no_hand = 0;
const hand_word one_gold = make_hand_word(0, 0, 0, 0, 1, 0, 0);
const hand_word two_golds = make_hand_word(0, 0, 0, 0, 2, 0, 0);

// Choosing both parts by hand lets a test place an entry exactly: the index picks the home slot,
// and the stored part is what the entry keeps to tell positions apart. Two keys with one index and
// different stored parts therefore collide.
table_key key_at(std::uint32_t stored, std::uint32_t index) {
    return table_key{stored, index};
}

TEST(HandWord, CoversComparesEveryKind) {
    // Covering is decided kind by kind, not by comparing totals: 17 pawns with all the other
    // pieces, 37 in all, do not cover a bare 18 pawns. Nor does one piece of the seventh kind
    // stand in for one of the sixth.
    struct Case {
        hand_word a, b;
        bool covers;
    } cases[] = {
        {no_hand, no_hand, true},
        {one_gold, no_hand, true},
        {no_hand, one_gold, false},
        {make_hand_word(18, 4, 4, 4, 4, 2, 2), make_hand_word(18, 4, 4, 4, 4, 2, 2), true},
        {make_hand_word(17, 4, 4, 4, 4, 2, 2), make_hand_word(18, 0, 0, 0, 0, 0, 0), false},
        {make_hand_word(1, 0, 0, 0, 0, 0, 1), make_hand_word(0, 0, 0, 0, 0, 1, 0), false},
        {make_hand_word(0, 1, 1, 1, 1, 1, 1), make_hand_word(0, 1, 0, 1, 0, 1, 0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hand_covers(c.a, c.b), c.covers) << std::hex << c.a << " vs " << c.b;
    // Kinds count from 1, so kind 5 is the fifth argument, 4. The total is 3 + 1 + 2 + 0 + 4 + 1 +
    // 2 = 13.
    EXPECT_EQ(hand_word_count(make_hand_word(3, 1, 2, 0, 4, 1, 2), 5), 4);
    EXPECT_EQ(hand_word_total(make_hand_word(3, 1, 2, 0, 4, 1, 2)), 13);
}

// The probes pack a side's hand from the tallies or from the hand slots; both must give the
// word make_hand_word builds from the same counts, every kind in its own field.
TEST(HandWord, TalliesAndHandSlotsPackLikeMakeHandWord) {
    struct Case {
        // The leading 0 of each filled row only pads index 0, so that a kind can be used as the
        // index directly.
        int sente[8], gote[8];  // counts by kind 1..7
    } cases[] = {
        {{}, {}},
        {{0, 18, 4, 4, 4, 4, 2, 2}, {}},
        {{0, 1, 0, 2, 0, 3, 0, 1}, {0, 5, 3, 0, 1, 0, 2, 0}},
        {{0, 0, 1, 1, 1, 1, 1, 1}, {0, 9, 0, 0, 3, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        ref::Pos pos;
        pos.b[59] = ref::S | kind_king;
        pos.b[51] = ref::G | kind_king;
        for (int kind = 1; kind <= 7; ++kind) {
            // The reference position keeps sente's hand at index 1 and gote's at 0.
            pos.hand[1][kind] = c.sente[kind];
            pos.hand[0][kind] = c.gote[kind];
        }
        test::load_ref_position(pos);
        for (int side : {sente, gote}) {
            const int* n = side == sente ? c.sente : c.gote;
            const hand_word want = make_hand_word(n[1], n[2], n[3], n[4], n[5], n[6], n[7]);
            EXPECT_EQ(tsume_hand_of(side), want) << std::hex << want;
            EXPECT_EQ(tsume_hand_recounted(side), want) << std::hex << want;
        }
    }
}

TEST(TableAlloc, ClampsEntryCountsToPowersOfTwo) {
    // Zero and negative requests get the minimum. 0x50000 lies between two powers and goes down to
    // 0x40000; 0x7fffffff would go down to 0x40000000 and is held at the cap, 0x4000000.
    EXPECT_EQ(clamp_table_entries(0), 0x10000u);
    EXPECT_EQ(clamp_table_entries(-5), 0x10000u);
    EXPECT_EQ(clamp_table_entries(0x50000), 0x40000u);
    EXPECT_EQ(clamp_table_entries(0x7fffffff), 0x4000000u);
    EXPECT_EQ(clamp_kai_nodes(1), 0x1000u);
    EXPECT_EQ(clamp_kai_nodes(0x80000), 0x80000u);
}

// Large tables are mapped apart from the heap and small ones come from it; more large tables
// than the allocator keeps mappings for fall back to the heap. Each must come zeroed, take
// writes to its last byte, and go back through the one free function.
TEST(TableAlloc, LargeAndSmallTablesComeZeroedAndGoBack) {
    // Sixteen bytes over 2 MiB, so the last byte lies beyond the 2 MiB boundary and the checks on
    // it reach the tail of the block.
    constexpr std::size_t large = (std::size_t{2} << 20) + 16;
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 10; ++i) {
        // One small block sits among nine large ones, so the free function has to tell the kinds
        // apart from the pointer alone.
        const std::size_t bytes = i == 4 ? 64 : large;
        auto* b = static_cast<unsigned char*>(tsume_table_alloc(bytes));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b[0], 0) << i;
        EXPECT_EQ(b[bytes - 1], 0) << i;
        // Dirtying both ends matters for the last part of the test: a mapping handed out again
        // without clearing would show 0xA5 in its last byte.
        b[0] = b[bytes - 1] = 0xA5;
        blocks.push_back(b);
    }
    for (unsigned char* b : blocks) tsume_table_free(b);
    tsume_table_free(nullptr);
    // The mappings given back are taken again, zeroed.
    auto* again = static_cast<unsigned char*>(tsume_table_alloc(large));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[large - 1], 0);
    tsume_table_free(again);
}

class MateHashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The flags are set before the allocation, which does nothing while bit 0 is clear.
        table_enable_flags = 3;
        mate_hash_requested_entries = 0x10000;
        ASSERT_EQ(mate_hash_alloc_for(key_at(1, 2)), 0);
        // Probes raise this counter and do not reset it, so a count left by an earlier test would
        // spoil the path-dependence case.
        tsume_path_dep = 0;
    }
    void TearDown() override {
        mate_hash_free();
        // The injected failure clears bit 0; without this the table would stay off for whatever
        // runs next.
        table_enable_flags = 3;
    }
};

TEST_F(MateHashTest, MateIsUsedOnlyWithADominatingHand) {
    const auto k = key_at(0xabc, 0x1234);
    // The 0x80 added to the destination square marks a promoting move and has to come back from
    // the probe with it.
    mate_hash_store_at(k, true, one_gold, 3, 52, 0x80 | 42);
    EXPECT_EQ(mate_hash_probe_at(k, true, no_hand, 5), nullptr) << "stored hand has one gold more";
    const auto* e = mate_hash_probe_at(k, true, two_golds, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->result, 3);
    EXPECT_EQ(e->to, 0x80 | 42);
    EXPECT_EQ(mate_hash_probe_at(k, false, two_golds, 5), nullptr) << "the other side's slot";
}

TEST_F(MateHashTest, FailureIsUsedOnlyWithADominatedHandAndDeepEnough) {
    const auto k = key_at(0x55, 0x800);
    // A negative result is a failure proven to that depth. The hand rule turns round: -5 with one
    // gold answers an attacker with one gold or none, at depth 5 or less.
    mate_hash_store_at(k, true, one_gold, -5, 0, 0);
    EXPECT_NE(mate_hash_probe_at(k, true, no_hand, 5), nullptr);
    EXPECT_NE(mate_hash_probe_at(k, true, one_gold, 3), nullptr);
    EXPECT_EQ(mate_hash_probe_at(k, true, two_golds, 5), nullptr) << "attacker now stronger";
    EXPECT_EQ(mate_hash_probe_at(k, true, no_hand, 7), nullptr) << "proven only to depth 5";
}

TEST_F(MateHashTest, NoCheckHoldsAtEveryDepthAndBeyond127) {
    const auto k = key_at(0x77, 0x400);
    // This result is not tied to a depth, so one stored entry has to answer depth 1 as well as
    // 1599.
    mate_hash_store_at(k, false, one_gold, mate_no_check, 0, 0);
    for (int depth : {1, 9, 127, 129, 1599})
        EXPECT_NE(mate_hash_probe_at(k, false, one_gold, depth), nullptr) << depth;
    // Depths above 127 survive the round trip without wrapping.
    const auto k2 = key_at(0x78, 0x600);
    // 301 does not fit in eight bits: cut to a byte it would come back as 301 - 256 = 45.
    mate_hash_store_at(k2, true, no_hand, 301, 11, 12);
    ASSERT_NE(mate_hash_probe_at(k2, true, no_hand, 1), nullptr);
    EXPECT_EQ(mate_hash_probe_at(k2, true, no_hand, 1)->result, 301);
    // Negative depths need the same width: -201 cut to a signed byte would read 55, turning a
    // failure into a mate. It is proven to 201, so a probe at 199 may use it.
    mate_hash_store_at(k, true, no_hand, -201, 0, 0);
    EXPECT_NE(mate_hash_probe_at(k, true, no_hand, 199), nullptr);
}

TEST_F(MateHashTest, PathDependentFailureBumpsTheCounter) {
    const auto k = key_at(0x99, 0x900);
    // With no from square, the 1 in the destination place marks a failure that depends on the
    // path. The probe still returns the entry, but reports the dependence through the global
    // counter. Only one probe is made, so the count must be exactly 1.
    mate_hash_store_at(k, true, no_hand, -3, 0, 1);
    ASSERT_NE(mate_hash_probe_at(k, true, no_hand, 3), nullptr);
    EXPECT_EQ(tsume_path_dep, 1);
}

TEST_F(MateHashTest, OrStoreRules) {
    const auto k = key_at(0x10, 0x2000);
    // The steps share one key and run in order, each meeting the entry the previous ones left.
    // Moving or removing a row changes what the later rows test.
    struct Step {
        int r;
        hand_word hand;
        int expect_result;  // result found at the home slot afterwards
    } steps[] = {
        {5, one_gold, 5},     // free entry written
        {3, one_gold, 5},     // shorter mate keeps the longer stored one
        {7, two_golds, 5},    // longer mate with a stronger hand: not dominated, kept
        {7, one_gold, 7},     // longer mate, same hand: overwritten
        {-3, two_golds, -3},  // a failure replaces a mate
        {-1, no_hand, -3},    // shallower failure with a weaker hand: covered
        {-5, two_golds, -5},  // deeper failure overwrites
    };
    for (const auto& s : steps) {
        // Mates carry a move, 55 to 54. Failures carry zeros, since a 1 as destination would mark
        // them as path-dependent.
        mate_hash_store_at(k, true, s.hand, s.r, s.r > 0 ? 55 : 0, s.r > 0 ? 54 : 0);
        // The slot is read directly because a probe would also apply its hand and depth rules and
        // could hide the entry that was kept.
        EXPECT_EQ(mate_hash[mate_hash_slot_of(k, true)].result, s.expect_result) << s.r;
    }
}

TEST_F(MateHashTest, WalkEndsAfterEightStepsAndAtTheArrayStart) {
    const std::uint32_t home = 0x100;
    // The walk goes down two indexes at a time, so home and eight steps are 0x100, 0xFE and so on
    // to 0xF0. Each filler has one of these as its own home and lands there at once.
    for (int i = 0; i < 9; ++i)
        mate_hash_store_at(key_at(1000 + i, home - 2 * i), true, no_hand, 1, 11, 12);
    // All nine slots of home's walk are taken by other positions holding mates: a mate
    // replaces the last one only when it is longer.
    const auto k = key_at(7, home);
    // A mate of 1 is no longer than the 1 in the last slot, so the store drops it and the probe
    // finds nothing.
    mate_hash_store_at(k, true, no_hand, 1, 11, 12);
    EXPECT_EQ(mate_hash_probe_at(k, true, no_hand, 1), nullptr);
    mate_hash_store_at(k, true, no_hand, 3, 11, 12);
    // The mate of 3 beats the 1 stored in the ninth slot, at 0x100 - 8 * 2 = 0xF0.
    EXPECT_EQ(mate_hash[home - 16].key, 7u);
    ASSERT_NE(mate_hash_probe_at(k, true, no_hand, 1), nullptr);
    // Near the array start the walk does not go below index 0.
    const auto low = key_at(8, 2);
    // From index 2 the walk has just two slots, 2 and 0. Filling both makes index 0 the last one,
    // which a failure may take from a mate.
    mate_hash_store_at(key_at(9, 2), true, no_hand, 1, 11, 12);
    mate_hash_store_at(key_at(10, 0), true, no_hand, 1, 11, 12);
    mate_hash_store_at(low, true, no_hand, -3, 0, 0);
    EXPECT_EQ(mate_hash[0].key, 8u) << "the last entry (index 0) took the failure";
    EXPECT_NE(mate_hash_probe_at(low, true, no_hand, 3), nullptr);
}

TEST_F(MateHashTest, DefenceProbeAndStoreForms) {
    const auto k = key_at(0x20, 0x3000);
    // An escape with its move, stored under the defender's side with the attacker's hand.
    mate_hash_store_defence_at(k, false, one_gold, -3, 1, 45, 0);
    // The hand is the attacker's although the side is the defender's. An escape found against one
    // gold also holds against none, but says nothing about two.
    const auto* e = mate_hash_probe_defence_at(k, false, no_hand);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->from, 1);
    EXPECT_EQ(mate_hash_probe_defence_at(k, false, two_golds), nullptr);
    // A mate stored without a move for another position answers a stronger attacker hand.
    const auto m = key_at(0x21, 0x3100);
    mate_hash_store_defence_at(m, false, one_gold, 5, 0, 0, 0);
    EXPECT_EQ(mate_hash_probe_defence_at(m, false, no_hand), nullptr);
    EXPECT_NE(mate_hash_probe_defence_at(m, false, two_golds), nullptr);
    // Wrong forms end the walk: a failure without a move.
    const auto w = key_at(0x22, 0x3200);
    mate_hash_store_defence_at(w, false, no_hand, -3, 0, 0, 0);
    EXPECT_EQ(mate_hash_probe_defence_at(w, false, no_hand), nullptr);
    // A mate always overwrites a same-key entry.
    mate_hash_store_defence_at(k, false, one_gold, 7, 0, 0, 0);
    EXPECT_EQ(mate_hash[mate_hash_slot_of(k, false)].result, 7);
}

TEST_F(MateHashTest, InjectedAllocationFailureSwitchesTheTableOff) {
    mate_hash_free();
    // The argument is the number of allocations that still succeed first, so 0 makes the very next
    // one fail. The table from SetUp had to be freed before this.
    tsume_inject_alloc_failure(0);
    EXPECT_EQ(mate_hash_alloc_for(key_at(1, 2)), -1);
    EXPECT_EQ(table_enable_flags & 1, 0);
    const auto k = key_at(3, 4);
    // With the table off, store and probe must remain callable: the store is lost and the probe
    // answers null.
    mate_hash_store_at(k, true, no_hand, 1, 11, 12);
    EXPECT_EQ(mate_hash_probe_at(k, true, no_hand, 1), nullptr);
    // Later allocations do nothing while the bit stays clear.
    EXPECT_EQ(mate_hash_alloc_for(key_at(1, 2)), 0);
    // The 0 returned above does not mean that a table exists; callers have to ask mate_hash_on.
    EXPECT_FALSE(mate_hash_on());
}

class MateResultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The switch is set before the allocation and again in TearDown, because a failed
        // allocation clears it.
        mate_result_enabled = 1;
        mate_result_alloc();
        ASSERT_TRUE(mate_result_on);
    }
    void TearDown() override {
        mate_result_free();
        mate_result_enabled = 1;
    }
};

TEST_F(MateResultTest, StoreAndProbeByHand) {
    const auto k = key_at(0x100, 0x40);
    mate_result_store_at(k, true, one_gold, 3, 5, 42, 0);
    mate_result_store_at(k, true, one_gold, 3, 5, 42, 0);
    EXPECT_EQ(mate_result_used(), 1) << "the same mate twice leaves one entry";
    EXPECT_NE(mate_result_probe_at(k, true, two_golds), nullptr);
    EXPECT_EQ(mate_result_probe_at(k, true, no_hand), nullptr);
    // A smaller hand replaces the entry.
    mate_result_store_at(k, true, no_hand, 5, 52, 51, 7);
    EXPECT_EQ(mate_result_used(), 1);
    const auto* e = mate_result_probe_at(k, true, no_hand);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->result, 5);
    EXPECT_EQ(e->ply, 7);
}

TEST_F(MateResultTest, RelatedProbeNeedsTheDroppedKindInHand) {
    const auto k = key_at(0x200, 0x80);
    const hand_word silver = make_hand_word(0, 0, 0, 1, 0, 0, 0);
    // The stored mate drops kind 4, a silver, while holding a silver and a gold. A lone silver
    // does not cover that hand, but the related probe accepts it because the dropped piece is
    // there; a lone gold lacks it.
    mate_result_store_at(k, false, make_hand_word(0, 0, 0, 1, 1, 0, 0), 1, 4, 52, 0);
    EXPECT_NE(mate_result_probe_related_at(k, false, silver), nullptr);
    EXPECT_EQ(mate_result_probe_related_at(k, false, one_gold), nullptr);
}

TEST_F(MateResultTest, FullNeighbourhoodIsNeverOverwrittenAndClearing) {
    const std::uint32_t home = 0x1000;
    for (int i = 0; i < 9; ++i)
        mate_result_store_at(key_at(500 + i, home - 2 * i), true, no_hand, 1, 11, 12, 0);
    // Unlike the mate hash, this table gives up no slot when the nine places of the walk are
    // taken: the tenth mate is dropped and the count stays at 9.
    mate_result_store_at(key_at(42, home), true, no_hand, 1, 11, 12, 0);
    EXPECT_EQ(mate_result_probe_at(key_at(42, home), true, no_hand), nullptr);
    EXPECT_EQ(mate_result_used(), 9);
    // Nine entries are too few to move the whole-number percentage.
    EXPECT_EQ(mate_result_free_percent(), 100);
    mate_result_clear();
    EXPECT_EQ(mate_result_used(), 0);
}

TEST(MateResultAlloc, FailureSwitchesTheTableOff) {
    mate_result_free();
    mate_result_enabled = 1;
    // All the switches start on, so finding them off afterwards shows that the failed allocation
    // cleared them.
    mate_result_store_on = 1;
    tsume_inject_alloc_failure(0);
    mate_result_alloc();
    EXPECT_FALSE(mate_result_on);
    EXPECT_FALSE(mate_result_enabled);
    EXPECT_FALSE(mate_result_store_on);
    mate_result_store_at(key_at(1, 1), true, no_hand, 1, 11, 12, 0);
    EXPECT_EQ(mate_result_probe_at(key_at(1, 1), true, no_hand), nullptr);
    // With no table the percentage is still defined and reads as entirely free.
    EXPECT_EQ(mate_result_free_percent(), 100);
    // This case has no fixture to clean up, so it turns the switch back on itself.
    mate_result_enabled = 1;
}

class KaiHashTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kai_requested_nodes = 0x1000;
        ASSERT_EQ(kai_hash_alloc_for(key_at(1, 2)), 0);
    }
    void TearDown() override { kai_hash_free(); }
    const table_key k = key_at(0x300, 0x120);
};

TEST_F(KaiHashTest, ShorterMateTakesThePlaceLongerIsAppended) {
    kai_hash_add_mate_at(k, true, no_hand, 52, 51, 5, false);
    kai_hash_add_mate_at(k, true, no_hand, 4, 53, 3, false);
    // The mate in 3 reuses the node of the mate in 5. In the opposite order, below, the longer one
    // gets a second node and lookup still gives 3.
    EXPECT_EQ(kai_pool_used, 1u);
    ASSERT_NE(kai_hash_lookup_at(k, true, no_hand), nullptr);
    EXPECT_EQ(kai_hash_lookup_at(k, true, no_hand)->from, 4);

    // Clearing also resets the pool count, so the second half counts from zero.
    kai_hash_clear();
    kai_hash_add_mate_at(k, true, no_hand, 4, 53, 3, false);
    kai_hash_add_mate_at(k, true, no_hand, 52, 51, 5, false);
    EXPECT_EQ(kai_pool_used, 2u);
    EXPECT_EQ(kai_hash_lookup_at(k, true, no_hand)->value, 3);
}

TEST_F(KaiHashTest, PromotionPreferredAtEqualDistanceAndExclusionAppends) {
    kai_hash_add_mate_at(k, true, no_hand, 33, 0x80 | 22, 3, false);
    kai_hash_add_mate_at(k, true, no_hand, 33, 22, 3, false);
    EXPECT_EQ(kai_pool_used, 2u) << "the promoting twin stays";
    EXPECT_EQ(kai_hash_lookup_at(k, true, no_hand)->to, 0x80 | 22);
    // A mate in 1 would normally replace the mates in 3. The last argument says moves are being
    // excluded, so it gets a node of its own and the others remain available to a filtered lookup.
    kai_hash_add_mate_at(k, true, no_hand, 44, 43, 1, true);
    EXPECT_EQ(kai_pool_used, 3u) << "while excluding, nothing is replaced";
    const auto* skip_44 =
        kai_hash_lookup_at(k, true, no_hand, [](const kai_node& n) { return n.from == 44; });
    ASSERT_NE(skip_44, nullptr);
    EXPECT_EQ(skip_44->from, 33);
    EXPECT_EQ(kai_hash_lookup_at(k, true, make_hand_word(0, 0, 0, 0, 0, 0, 0))->from, 44);
}

TEST_F(KaiHashTest, DefencesByHandAndKind) {
    const hand_word d = make_hand_word(1, 0, 0, 1, 1, 0, 0);
    // A from value of 1 is a drop of kind 1. The any-piece drop has its own value, so the two are
    // separate defences even on the same square.
    EXPECT_EQ(kai_hash_add_move_at(k, false, d, 1, 43, true), 0);
    EXPECT_EQ(kai_hash_add_move_at(k, false, d, kai_any_drop, 43, true), 0);
    EXPECT_EQ(kai_hash_add_move_at(k, false, d, 1, 43, true), 0);
    EXPECT_EQ(kai_pool_used, 2u) << "a pawn drop and an any-piece drop, the repeat not stored";
    EXPECT_TRUE(kai_hash_has_drop_to_at(k, false, d, 43));
    EXPECT_FALSE(kai_hash_has_drop_to_at(k, false, no_hand, 43));
    EXPECT_EQ(kai_hash_delete_at(k, false, d, 1, 43), 0);
    // The any-piece drop to 43 is still stored; a second delete must report -1 and not take that
    // one instead.
    EXPECT_EQ(kai_hash_delete_at(k, false, d, 1, 43), -1);
    // A deleted node is reused by the next defence.
    kai_hash_add_move_at(k, false, d, 52, 43, true);
    EXPECT_EQ(kai_pool_used, 2u);
    EXPECT_TRUE(kai_hash_has_move_at(k, false, d, 52, 43));
}

TEST_F(KaiHashTest, MatedMarkerStopsTheSearches) {
    // The marker sits where a from square would and uses up a node. Once it is there, drop
    // searches answer false and later defences are refused, so the count stays at 1.
    kai_hash_add_move_at(k, false, no_hand, kai_mated_marker, 0, false);
    EXPECT_FALSE(kai_hash_has_drop_to_at(k, false, no_hand, 43));
    kai_hash_add_move_at(k, false, no_hand, 41, 42, false);
    EXPECT_EQ(kai_pool_used, 1u) << "a king move is not stored beside the record";
}

TEST_F(KaiHashTest, ExhaustedPoolFailsQuietly) {
    // Each key differs in both parts, so no two mates share a node and the pool fills exactly. The
    // key used afterwards, 0x300 at index 0x120, matches none of them: the filler at that index
    // stores 298.
    for (std::uint32_t i = 0; i < kai_pool_size; ++i)
        ASSERT_EQ(kai_hash_add_mate_at(key_at(i + 10, i), true, no_hand, 11, 12, 1, false), 0);
    EXPECT_EQ(kai_hash_add_mate_at(k, true, no_hand, 11, 12, 1, false), -1);
    EXPECT_TRUE(kai_pool_overflow);
    EXPECT_NE(kai_hash_lookup_at(key_at(10, 0), true, no_hand), nullptr);
}

TEST(KaiHashAlloc, FailureKeepsNothing) {
    tsume_inject_alloc_failure(1);  // buckets succeed, pool fails
    EXPECT_EQ(kai_hash_alloc_for(key_at(1, 2)), -1);
    EXPECT_FALSE(kai_hash_on());
    // The buckets were allocated before the pool failed, so they have to be released and the
    // pointer cleared, or a half-built table would remain.
    EXPECT_EQ(kai_buckets, nullptr);
}

}  // namespace
}  // namespace quendo
