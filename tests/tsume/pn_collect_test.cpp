// The proof-number table's garbage collection against a plain statement of its rule: free
// the entries of pn 2, then pn 3, and so on up to pn 1025, each pn in slot order, until 30 %
// of the table is free. The collection counts the entries per pn instead of reading the
// table once per pn, and after a collection it reads only the slots that may hold such
// entries; either way the same entries must go.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "position/types.h"
#include "tsume/pn_hash.h"

namespace quendo {
namespace {

class PnCollection : public ::testing::Test {
  protected:
    void SetUp() override {
        pn_hash_requested_entries = 0x10000;
        ASSERT_EQ(pn_hash_alloc(), 0);
        pn_progress_limit = 4000;
    }
    void TearDown() override { pn_hash_free(); }

    std::uint32_t next() { return seed_ = seed_ * 1103515245u + 12345u; }

    // Every slot filled directly: `empty_percent` free, `collectable_percent` of pn 2..max_pn,
    // the rest proofs, disproofs and pn 1, which are never collected.
    void fill(int empty_percent, int collectable_percent, int max_pn) {
        std::uint32_t free_count = 0;
        for (std::uint32_t i = 0; i < pn_hash_count; ++i) {
            pn_hash_entry& e = pn_hash[i];
            e = {next(), 0, 0, 0, 1, 0, 0};
            const int roll = static_cast<int>((next() >> 8) % 100);
            if (roll < empty_percent) {
                e.pn = pn_empty;
                ++free_count;
            } else if (roll < empty_percent + collectable_percent) {
                e.pn = static_cast<std::int16_t>(2 + (next() >> 8) % (max_pn - 1));
            } else {
                const std::int16_t kept[] = {0, 1, pn_disproven};
                e.pn = kept[(next() >> 8) % 3];
            }
        }
        pn_hash_free_entries = free_count;
    }

    // The rule, read off the table as it stands.
    struct snapshot {
        std::vector<std::int16_t> pn;
        std::uint32_t free_entries;
    };
    snapshot expected_collection() const {
        snapshot s{std::vector<std::int16_t>(pn_hash_count), pn_hash_free_entries};
        for (std::uint32_t i = 0; i < pn_hash_count; ++i) s.pn[i] = pn_hash[i].pn;
        const std::uint32_t target = pn_hash_count * 3 / 10;
        for (int k = 2; k <= 1025 && s.free_entries < target; ++k)
            for (std::uint32_t i = 0; i < pn_hash_count && s.free_entries < target; ++i)
                if (s.pn[i] == k) {
                    s.pn[i] = pn_freed;
                    ++s.free_entries;
                }
        return s;
    }

    // Collects and compares every slot with the rule.
    void collect_as_the_rule_says(const char* what) {
        const snapshot want = expected_collection();
        pn_hash_collect();
        EXPECT_EQ(pn_hash_free_entries, want.free_entries) << what;
        std::uint32_t wrong = 0;
        for (std::uint32_t i = 0; i < pn_hash_count; ++i)
            if (pn_hash[i].pn != want.pn[i]) ++wrong;
        EXPECT_EQ(wrong, 0u) << what;
    }

    // Stores n attacker entries of pn 2..max_pn through the table's own store.
    void store_entries(int n, int max_pn) {
        for (int s = 0; s < n; ++s) {
            const table_key k{next(), next()};
            pn_hash_store_at(k, sente, 0, static_cast<int>(2 + (next() >> 8) % (max_pn - 1)), 1, 0,
                             0, 0);
        }
    }

    std::uint32_t seed_ = 2024;
};

TEST_F(PnCollection, FreesWhatTheRuleFreesFromAFullRead) {
    struct fill_case {
        const char* what;
        int empty, collectable, max_pn;
    };
    const fill_case cases[] = {
        // The cut falls inside one pn: of that pn only the lowest slots go.
        {"plenty of low pn", 10, 60, 6},
        {"spread to the top pn", 14, 40, 1025},
        // Not enough to reach 30 %: everything collectable goes.
        {"too few to collect", 14, 5, 1025},
        {"pn above the collected range only", 14, 30, 1500},
        {"already 30 % free", 31, 40, 6},
    };
    for (const fill_case& c : cases) {
        fill(c.empty, c.collectable, c.max_pn);
        pn_hash_clear();  // the slots are read in full after a clear
        fill(c.empty, c.collectable, c.max_pn);
        collect_as_the_rule_says(c.what);
    }
}

TEST_F(PnCollection, LaterCollectionsReadTheSlotsWrittenSince) {
    // A table that stays short of free entries collects at every store into a free slot.
    fill(14, 5, 1025);
    collect_as_the_rule_says("first, from a full read");
    for (int round = 0; round < 20; ++round) {
        store_entries(50, 40);
        collect_as_the_rule_says("after stores");
    }
    // A collection that reaches 30 % leaves entries; later ones still find them among the
    // slots it kept and those written since.
    fill(10, 28, 6);
    pn_hash_clear();
    fill(10, 28, 6);
    collect_as_the_rule_says("cut inside one pn");
    for (int round = 0; round < 5; ++round) {
        store_entries(30, 6);
        collect_as_the_rule_says("after stores over entries left");
    }
    // More slots written than are kept: the next collection reads the whole table.
    store_entries(9000, 40);
    collect_as_the_rule_says("after more stores than are kept");
}

TEST_F(PnCollection, AFullTableCollectsAtEachStoreAndKeepsItsCount) {
    // Nothing collectable and 14 % free: every store takes a free slot, collects first and
    // frees the entry the store before it wrote, the only one the rule can free.
    fill(14, 0, 2);
    for (int s = 0; s < 300; ++s) {
        store_entries(1, 30);
        std::uint32_t unused = 0, collectable = 0;
        for (std::uint32_t i = 0; i < pn_hash_count; ++i) {
            const int pn = pn_hash[i].pn;
            if (pn == pn_empty || pn == pn_freed)
                ++unused;
            else if (pn >= 2 && pn <= 1025)
                ++collectable;
        }
        ASSERT_EQ(pn_hash_free_entries, unused) << s;
        ASSERT_EQ(collectable, 1u) << s;
    }
}

}  // namespace
}  // namespace quendo
