// The candidate list: merging, the priority cap, a full list, the replacing and tagged
// adders, the legality filter, the final filter and the exact order of the exchange sort.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "position/attack_maps.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "rules_fixture.h"

namespace quendo::test {
namespace {

class Movlist : public RulesTest {
  protected:
    // Sente: pawn 34, silver 44, rook 28, lance 15, gold 58 pinned by the rook on 51, king 59;
    // gote's king 11 (kept off every line used); golds in sente's hand (slots 111, 112).
    void SetUp() override {
        RulesTest::SetUp();
        ASSERT_TRUE(set_position({{59, "K"},
                                  {58, "G"},
                                  {51, "r"},
                                  {34, "P"},
                                  {44, "S"},
                                  {28, "R"},
                                  {15, "L"},
                                  {91, "k"},
                                  {81, "p"}},
                                 "2G", sente));
        build_attack_maps();
        cur_movlist().count = 0;
    }
    movlist_t& list() { return cur_movlist(); }
    std::string order() {
        std::string s;
        for (int i = 0; i < list().count; ++i) s += static_cast<char>(list().entry[i].tag);
        return s;
    }
    // Entries with tags 'A', 'B', ... and the given priorities (drops of the gold in hand).
    void fill(std::initializer_list<int> priorities) {
        list().count = 0;
        int n = 0;
        for (int p : priorities) {
            movlist_add_tagged(111, 21 + n, p, 'A' + n);
            ++n;
        }
    }
};

TEST_F(Movlist, MergesAndCapsPriorities) {
    EXPECT_EQ(movlist_add(34, 33, 200), 0);
    EXPECT_EQ(movlist_add(34, 33, 100), 0);
    ASSERT_EQ(list().count, 1);
    EXPECT_EQ(list().entry[0].priority, 254);
    // The promotion mark makes another move.
    movlist_add(34, 33 | promote_flag, 7);
    EXPECT_EQ(list().count, 2);
    // A negative priority adds with 0; merged by the replacing adder it lowers, not below 0.
    movlist_add(44, 35, -20);
    EXPECT_EQ(list().entry[2].priority, 0);
    movlist_add(44, 45, 30);
    movlist_add_replace(44, 45, -10);
    EXPECT_EQ(list().entry[3].priority, 20);
    movlist_add_replace(44, 45, -100);
    EXPECT_EQ(list().entry[3].priority, 0);
}

TEST_F(Movlist, FullListRefusesOrReplacesTheFirstWeakest) {
    int added = 0;
    for (int slot : {111, 112})
        for (int to = 12; to <= 99 && added < movlist_capacity; ++to) {
            if (!is_board_square(to) || cur_board[to] != empty_code) continue;
            ASSERT_EQ(movlist_add(slot, to, 10 + added % 3), 0);
            ++added;
        }
    ASSERT_EQ(list().count, movlist_capacity);
    const movlist_t before = list();
    EXPECT_EQ(movlist_add(44, 45, 200), 1);
    EXPECT_EQ(std::memcmp(&before, &list(), sizeof before), 0);
    // Equal to the weakest: nothing replaced, still reported full.
    EXPECT_EQ(movlist_add_replace(44, 45, 10), 1);
    EXPECT_EQ(std::memcmp(&before, &list(), sizeof before), 0);
    // Stronger: the first entry of the lowest priority (10, at slot 0) is overwritten.
    EXPECT_EQ(movlist_add_replace(44, 45, 11), 1);
    EXPECT_EQ(list().entry[0].from, 44);
    EXPECT_EQ(list().entry[0].priority, 11);
    EXPECT_EQ(list().entry[3].from, before.entry[3].from);
    // A merge still works on a full list.
    EXPECT_EQ(movlist_add(44, 45, 5), 0);
    EXPECT_EQ(list().entry[0].priority, 16);
}

TEST_F(Movlist, LegalityFilterOfTheAdders) {
    // The pinned gold may move along its line only; the king not into an attacked square.
    movlist_add(58, 48, 10);
    movlist_add(58, 57, 10);
    movlist_add(59, 49, 10);
    movlist_add(59, 69, 10);
    EXPECT_EQ(list().count, 3);
    EXPECT_EQ(move_exposes_king(58, 48, sente | kind_gold), 1);
    EXPECT_EQ(move_exposes_king(58, 57, sente | kind_gold), 0);
    EXPECT_EQ(move_exposes_king(59, 69, sente | kind_king), 0);
    EXPECT_EQ(move_exposes_king(59, 49, sente | kind_king), 0);
    // A capture of a king is never added by movlist_add; the replacing adder has no such test.
    list().count = 0;
    movlist_add(111, 91, 10);
    EXPECT_EQ(list().count, 0);
    movlist_add_replace(111, 91, 10);
    EXPECT_EQ(list().count, 1);
}

TEST_F(Movlist, PromotionRulesOfTheAddersAndTheFilter) {
    // Normal play: the replacing adder refuses a pawn that declines an optional promotion;
    // a silver doing the same is kept, and so is the promoting pawn.
    EXPECT_EQ(movlist_add_replace(34, 33, 10), 0);
    EXPECT_EQ(list().count, 0);
    movlist_add_replace(44, 33, 10);
    movlist_add_replace(34, 33 | promote_flag, 10);
    EXPECT_EQ(list().count, 2);
    // The plain adder takes the pawn; the filter then drops it, and the lance to rank 2.
    list().count = 0;
    movlist_add(34, 33, 10);
    movlist_add(44, 33, 10);
    movlist_add(15, 13, 10);
    movlist_add(15, 12, 10);
    movlist_add(28, 23, 10);
    movlist_filter_sort();
    std::string kept;
    for (int i = 0; i < list().count; ++i)
        kept +=
            std::to_string(list().entry[i].from) + "-" + std::to_string(list().entry[i].to) + " ";
    // Each removal moves the last entry into the freed slot: 34-33 gives its slot to 28-23,
    // which gives it to 15-12, which gives it to 15-13; the sort keeps equal priorities.
    EXPECT_EQ(kept, "15-13 44-33 ");
    // While a mate solver runs the filter only sorts, and a pawn, bishop or rook declining to
    // promote is added with priority 1.
    normal_play = 0;
    list().count = 0;
    movlist_add(28, 23, 40);
    movlist_add(28, 23 | promote_flag, 40);
    movlist_add(34, 33, 0);
    movlist_filter_sort();
    ASSERT_EQ(list().count, 3);
    EXPECT_EQ(list().entry[0].priority, 40);
    EXPECT_EQ(list().entry[1].priority, 1);
    EXPECT_EQ(list().entry[2].priority, 0);
    // promo adder: both forms where optional, the promoting one with priority + 1.
    normal_play = 1;
    list().count = 0;
    EXPECT_EQ(movlist_add_promo(44, 33, 10), 0);
    ASSERT_EQ(list().count, 2);
    EXPECT_EQ(list().entry[0].to, 33 | promote_flag);
    EXPECT_EQ(list().entry[0].priority, 11);
    EXPECT_EQ(list().entry[1].priority, 10);
}

TEST_F(Movlist, FilterRemovesPawnDropMate) {
    ASSERT_TRUE(set_position({{11, "k"}, {19, "L"}, {32, "G"}, {59, "K"}}, "P", sente));
    build_attack_maps();
    list().count = 0;
    movlist_add(111, 12, 30);
    movlist_add(111, 13, 10);
    movlist_filter_sort();
    ASSERT_EQ(list().count, 1);
    EXPECT_EQ(list().entry[0].to, 13);
}

// The filter asks the inline promotion test only for board moves that do not promote; its
// verdict must be the plain rule's for every piece of either side on every rank of a file, every
// target with and without promotion, and both sides read from the list's first entry (which
// decides the lance's ranks).
TEST_F(Movlist, FilterVerdictMatchesThePlainRule) {
    auto plain_removes = [](int from, int to, int side) {
        const int piece = cur_board[from];
        const int kind = kind_of(piece);
        if (kind == kind_knight || kind == kind_silver || (piece & promoted_bit)) return false;
        if (kind == kind_lance && !promotes(to)) {
            const int rank = rank_of(target_of(to));
            if (side ? rank >= 3 : rank <= 7) return false;
        }
        return promotion_status(from, to, piece) == promo_may;
    };
    // Moves the filter always keeps, to stand first: sente's silver, gote's king.
    const movlist_entry firsts[2] = {{44, 45, 50, 0, 0, 0}, {91, 92, 50, 0, 0, 0}};
    for (int code = 0; code < 256; ++code) {
        if (!is_piece(code)) continue;
        for (int from = 61; from <= 69; ++from) {
            refresh_cur_pointers();
            cur_board[from] = static_cast<std::uint8_t>(code);
            for (const movlist_entry& first : firsts) {
                const int side = owner_of(cur_board[first.from]);
                for (int target = 11; target <= 99; ++target) {
                    if (!is_board_square(target)) continue;
                    for (const int to : {target, target | promote_flag}) {
                        list().count = 2;
                        list().entry[0] = first;
                        list().entry[1] = movlist_entry{static_cast<std::uint8_t>(from),
                                                        static_cast<std::uint8_t>(to),
                                                        10,
                                                        0,
                                                        0,
                                                        0};
                        movlist_filter_sort();
                        ASSERT_EQ(list().count, plain_removes(from, to, side) ? 1 : 2)
                            << "code " << code << " from " << from << " to " << to;
                    }
                }
            }
            cur_board[from] = empty_code;
        }
    }
}

TEST_F(Movlist, TaggedAddersWriteTheirBytes) {
    movlist_add_tagged(44, 33, 10, 7);
    movlist_add_tagged2(44, 35, 10, 8, 99);
    EXPECT_EQ(list().entry[0].tag, 7);
    EXPECT_EQ(list().entry[0].extra, 0);
    EXPECT_EQ(list().entry[1].extra, 99);
    movlist_add_tagged(44, 33, 5, 9);  // a merge overwrites the tag
    EXPECT_EQ(list().entry[0].tag, 9);
    EXPECT_EQ(list().entry[0].priority, 15);
    movlist_add(44, 33, 5);  // the plain adder leaves it
    EXPECT_EQ(list().entry[0].tag, 9);
}

TEST_F(Movlist, MovesWithinTheList) {
    fill({10, 20, 30, 40, 50, 60, 70});
    movlist_to_front(5);
    EXPECT_EQ(order(), "FABCDEG");
    EXPECT_EQ(list().entry[0].priority, 255);
    movlist_to_front(0);
    EXPECT_EQ(order(), "FABCDEG");
    EXPECT_EQ(list().entry[0].priority, 255);
    fill({10, 20, 30});
    movlist_to_front(0);
    EXPECT_EQ(list().entry[0].priority, 10);  // entry 0 keeps even its priority
    fill({10, 20, 30, 40});
    movlist_to_back(1);
    EXPECT_EQ(order(), "ACDB");
    movlist_remove(0);
    EXPECT_EQ(order(), "BCD");
    movlist_remove(2);
    EXPECT_EQ(order(), "BC");
}

// The exchange sort, with the tie orders where a stable sort would differ.
TEST_F(Movlist, SortsByTheExchangePattern) {
    fill({5, 5, 9, 7, 9, 5});
    movlist_sort();
    EXPECT_EQ(order(), "CEDBAF");  // a stable sort would give CEDABF
    fill({5, 5, 9, 7, 9, 5});
    sort_ties_reversed = 1;
    movlist_sort();
    EXPECT_EQ(order(), "ECDFBA");
    sort_ties_reversed = 0;
    // The filter moves the last entry into a removed slot before sorting equal priorities.
    list().count = 4;
    list().entry[0] = movlist_entry{34, 33, 10, 'X', 0, 0};  // a pawn declining to promote
    list().entry[1] = movlist_entry{44, 33, 10, 'B', 0, 0};
    list().entry[2] = movlist_entry{44, 35, 10, 'C', 0, 0};
    list().entry[3] = movlist_entry{44, 45, 10, 'D', 0, 0};
    movlist_filter_sort();
    EXPECT_EQ(order(), "DBC");
}

// The sort keeps the slot under exchange in a local and leaves lists already in order alone;
// it must give exactly the order of the plain exchange loop, whatever the lengths, the runs of
// equal priorities and the tie order.
TEST_F(Movlist, SortMatchesThePlainExchangeLoop) {
    play_rng rng(12345);
    auto next = [&rng] { return rng.below(0x8000); };
    for (int ties = 0; ties < 2; ++ties) {
        for (int round = 0; round < 400; ++round) {
            const int n = round < 300 ? round % 25 : movlist_capacity - round % 3;
            const int spread = 1 + next() % 12;   // few values: long runs of ties
            const bool ordered = round % 4 == 0;  // already in order, or nearly so
            movlist_t plain{};
            plain.count = static_cast<std::uint8_t>(n);
            for (int i = 0; i < n; ++i) {
                const int p = ordered ? 200 - (i * spread) / 7 - (next() % 9 == 0 ? 1 : 0)
                                      : next() % spread * 20;
                plain.entry[i] = movlist_entry{static_cast<std::uint8_t>(i),
                                               static_cast<std::uint8_t>(i + 1),
                                               static_cast<std::uint8_t>(p < 0 ? 0 : p),
                                               static_cast<std::uint8_t>(next()),
                                               static_cast<std::uint8_t>(next()),
                                               static_cast<std::uint8_t>(next())};
            }
            list() = plain;
            for (int i = 0; i + 1 < n; ++i)
                for (int j = i + 1; j < n; ++j) {
                    const int a = plain.entry[i].priority, b = plain.entry[j].priority;
                    if (b > a || (ties && b == a)) std::swap(plain.entry[i], plain.entry[j]);
                }
            sort_ties_reversed = static_cast<std::uint8_t>(ties);
            movlist_sort();
            sort_ties_reversed = 0;
            ASSERT_EQ(list().count, n);
            for (int i = 0; i < n; ++i) {
                const movlist_entry& a = list().entry[i];
                const movlist_entry& b = plain.entry[i];
                ASSERT_TRUE(a.from == b.from && a.to == b.to && a.priority == b.priority &&
                            a.tag == b.tag && a.extra == b.extra && a.extra2 == b.extra2)
                    << "ties " << ties << " round " << round << " slot " << i;
            }
        }
    }
}

}  // namespace
}  // namespace quendo::test
