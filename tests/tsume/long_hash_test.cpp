// The long search's table: which stored entry applies to which hand, and when a store
// overwrites, walks on or gives up. Keys and hands are explicit, no position is needed.
#include <gtest/gtest.h>

#include "tsume/long_hash.h"

namespace quendo {
namespace {

constexpr table_key home_key{0x12345678u, 0x0000ABC0u};
constexpr table_key other_key{0x87654321u, 0x0000ABC0u};
// Three hands, each holding at least what the one before holds.
constexpr hand_word small_hand = make_hand_word(1, 0, 0, 0, 0, 0, 0);
constexpr hand_word mid_hand = make_hand_word(1, 0, 0, 0, 1, 0, 0);
constexpr hand_word big_hand = make_hand_word(2, 0, 0, 0, 1, 0, 1);

class LongHash : public ::testing::Test {
  protected:
    void SetUp() override {
        tsume_long_requested_entries = 0x10000;
        ASSERT_EQ(tsume_long_hash_alloc(), 0);
    }
    void TearDown() override { tsume_long_hash_free(); }
    // The slot `step` walk steps after the home slot of the sente side.
    tsume_long_hash_entry& slot(int step) {
        return tsume_long_hash[tsume_long_home(home_key.index, true) - 2 * step];
    }
    void put(int step, const table_key& k, hand_word hand, int pn, int distance = 0) {
        slot(step) = {
            k.stored, hand, static_cast<std::int16_t>(distance), static_cast<std::int8_t>(pn), 0,
            0,        false};
    }
};

TEST_F(LongHash, HomeSlotKeepsTheSideInItsLowBit) {
    EXPECT_EQ(tsume_long_home(0x12345u, true) & 1u, 0u);
    EXPECT_EQ(tsume_long_home(0x12344u, false) & 1u, 1u);
    EXPECT_LT(tsume_long_home(0xFFFFFFFFu, false), tsume_long_hash_entries);
}

struct long_probe_case {
    const char* what;
    int pn;  // stored at the home slot with mid_hand
    hand_word probe_hand;
    bool attacker_probe;
    bool applies;
};

TEST_F(LongHash, ProbesApplyByHandDominance) {
    const long_probe_case cases[] = {
        {"a mate holds for a larger hand", 0, big_hand, true, true},
        {"a mate does not hold for a smaller hand", 0, small_hand, true, false},
        {"a bound holds for a smaller hand", 5, small_hand, true, true},
        {"a bound does not hold for a larger hand", 5, big_hand, true, false},
        {"a disproof holds for the same hand", long_pn_disproven, mid_hand, true, true},
        {"pn 1 ends an attacker's probe", 1, mid_hand, true, false},
        {"pn 1 answers a defender's probe", 1, mid_hand, false, true},
    };
    for (const long_probe_case& c : cases) {
        SCOPED_TRACE(c.what);
        tsume_long_hash_clear();
        put(0, home_key, mid_hand, c.pn);
        const tsume_long_hash_entry* e =
            tsume_long_probe_at(home_key, true, c.probe_hand, c.attacker_probe);
        EXPECT_EQ(e != nullptr, c.applies);
    }
}

TEST_F(LongHash, ProbeWalkPassesDeletedAndOtherKeysAndStopsAtEmpty) {
    put(0, other_key, mid_hand, 4);
    put(1, home_key, mid_hand, long_pn_deleted);
    put(2, home_key, mid_hand, 0, 7);
    const tsume_long_hash_entry* e = tsume_long_probe_at(home_key, true, mid_hand, true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->distance, 7);
    // An empty slot before the entry ends the walk.
    slot(1).pn = long_pn_empty;
    EXPECT_EQ(tsume_long_probe_at(home_key, true, mid_hand, true), nullptr);
    // Only the side's parity is walked.
    EXPECT_EQ(tsume_long_probe_at(home_key, false, mid_hand, false), nullptr);
}

struct store_case {
    const char* what;
    bool defender;
    int old_pn, old_distance;
    hand_word old_hand;
    int new_pn, new_distance;
    hand_word new_hand;
    // What the home slot holds afterwards, and the pn of the next slot of the walk.
    int home_pn, home_distance, next_pn;
};

TEST_F(LongHash, StoresOverwriteWalkOnOrGiveUp) {
    const int none = long_pn_empty;
    const store_case cases[] = {
        {"mate in one replaces a mate", false, 0, 5, small_hand, 0, 1, big_hand, 0, 1, none},
        {"a mate of a larger hand keeps the smaller one", false, 0, 5, small_hand, 0, 3, big_hand,
         0, 5, none},
        {"a mate of a smaller hand replaces a larger one", false, 0, 5, big_hand, 0, 3, small_hand,
         0, 3, none},
        {"a mate replaces a bound of a larger hand", false, 4, 0, big_hand, 0, 3, mid_hand, 0, 3,
         none},
        {"a mate gives up before a bound of a smaller hand", false, 4, 0, small_hand, 0, 3,
         big_hand, 4, 0, none},
        {"a bound replaces a mate", false, 0, 5, mid_hand, 6, 0, mid_hand, 6, 0, none},
        {"a larger bound replaces a smaller", false, 3, 0, mid_hand, 6, 0, mid_hand, 6, 0, none},
        {"a smaller bound under a covering hand is not stored", false, 8, 0, big_hand, 6, 0,
         small_hand, 8, 0, none},
        {"a smaller bound of a larger hand walks on", false, 8, 0, small_hand, 6, 0, big_hand, 8, 0,
         6},
        {"defender: a larger bound replaces a smaller", true, 3, 0, mid_hand, 6, 0, mid_hand, 6, 0,
         none},
        {"defender: a smaller bound is not stored", true, 8, 0, small_hand, 6, 0, big_hand, 8, 0,
         none},
        {"defender: a bound replaces a mate", true, 0, 5, small_hand, 6, 0, big_hand, 6, 0, none},
        {"defender: a mate replaces a bound", true, 4, 0, small_hand, 0, 3, big_hand, 0, 3, none},
        {"defender: mate in one replaces a mate", true, 0, 5, small_hand, 0, 1, big_hand, 0, 1,
         none},
        {"defender: a mate of a larger hand walks on past a mate", true, 0, 5, small_hand, 0, 3,
         big_hand, 0, 5, 0},
        {"the pn is capped at 127", false, 3, 0, mid_hand, 300, 0, mid_hand, 127, 0, none},
    };
    for (const store_case& c : cases) {
        SCOPED_TRACE(c.what);
        tsume_long_hash_clear();
        put(0, home_key, c.old_hand, c.old_pn, c.old_distance);
        if (c.defender)
            tsume_long_store_defence_at(home_key, true, c.new_hand, c.new_pn, 0, 0, c.new_distance);
        else
            tsume_long_store_at(home_key, true, c.new_hand, c.new_pn, 0, 0, c.new_distance);
        EXPECT_EQ(slot(0).pn, c.home_pn);
        EXPECT_EQ(slot(0).distance, c.home_distance);
        EXPECT_EQ(slot(1).pn, c.next_pn);
    }
}

// When the walk finds neither a free slot nor the key, the last slot it examined gives way
// only to a larger bound (or, at a defender's position, to a mate).
TEST_F(LongHash, FullWalkReplacesOnlyAWeakerLastSlot) {
    for (int step = 0; step < long_walk_steps; ++step) put(step, other_key, mid_hand, 5);
    tsume_long_store_at(home_key, true, mid_hand, 4, 0, 0, 0);
    EXPECT_EQ(slot(long_walk_steps - 1).key, other_key.stored);
    tsume_long_store_at(home_key, true, mid_hand, 0, 11, 22, 3);
    EXPECT_EQ(slot(long_walk_steps - 1).key, other_key.stored) << "an attacker's mate waits";
    tsume_long_store_at(home_key, true, mid_hand, 9, 0, 0, 0);
    EXPECT_EQ(slot(long_walk_steps - 1).key, home_key.stored);
    EXPECT_EQ(slot(long_walk_steps - 1).pn, 9);
    put(long_walk_steps - 1, other_key, mid_hand, 5);
    tsume_long_store_defence_at(home_key, true, mid_hand, 0, 0, 0, 3);
    EXPECT_EQ(slot(long_walk_steps - 1).key, home_key.stored);
    EXPECT_EQ(slot(long_walk_steps - 1).pn, 0);
}

}  // namespace
}  // namespace quendo
