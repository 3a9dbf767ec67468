// Hand-computed fixtures of the check generator's first priorities, the mating-pattern
// bonuses and the ordering's adjustments. Piece values (set 0): pawn 2, lance 12, knight 14,
// silver 18, gold 20, bishop 32, rook 39, king 200; promotion gains: pawn 10, silver 1.
#include <gtest/gtest.h>

#include "load_position.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/tsume_line.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "tsume/check_bonus.h"
#include "tsume/check_gen.h"
#include "tsume/check_order.h"

namespace quendo {
namespace {

// A move in CSA text ("+0052KI", "+5352TO") as the engine's (from, to) on cur_ply.
move_pair engine_move(const std::string& csa) {
    static const char* names[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                    "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};
    const int from = (csa[1] - '0') * 10 + (csa[2] - '0');
    const int to = (csa[3] - '0') * 10 + (csa[4] - '0');
    int kind = 0;
    for (int k = 1; k < 16; ++k)
        if (csa.substr(5) == names[k]) kind = k;
    refresh_cur_pointers();
    move_pair m;
    if (from == 0) {
        m.from = static_cast<std::uint8_t>(find_hand_slot(csa[0] == '+' ? sente : gote, kind));
        m.to = static_cast<std::uint8_t>(to);
    } else {
        const bool promotes = (kind & 8) && kind != 8 && !(cur_board[from] & 8);
        m.from = static_cast<std::uint8_t>(from);
        m.to = static_cast<std::uint8_t>(to | (promotes ? 0x80 : 0));
    }
    return m;
}

// -1 when the move is not listed.
int raw_priority(const std::string& csa) {
    const move_pair m = engine_move(csa);
    for (int i = 0; i < check_list.count; ++i)
        if (check_list.entries[i].from == m.from && check_list.entries[i].to == m.to)
            return check_list.entries[i].priority;
    return -1;
}
int raw_tag(const std::string& csa) {
    const move_pair m = engine_move(csa);
    for (int i = 0; i < check_list.count; ++i)
        if (check_list.entries[i].from == m.from && check_list.entries[i].to == m.to)
            return check_list.entries[i].tag;
    return -1;
}
int ordered_priority(const std::string& csa) {
    const move_pair m = engine_move(csa);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == m.from && list.entry[i].to == m.to) return list.entry[i].priority;
    return -1;
}

class CheckOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensure_tables();  // the first set-up starts the engine, which sets normal play
        normal_play = 0;
        engine_thinking = 0;
        kifu_current = nullptr;
        tsume_root_ply = 0;
    }
    void TearDown() override { normal_play = 1; }

    void load(const std::string& sfen) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(sfen, p)) << sfen;
        test::load_ref_position(p);
        build_attack_map_raw();
    }
    void raw(const std::string& sfen) {
        load(sfen);
        oute_gen_raw(cur_piece_list[40], sente, 0);
    }
    int ordered(const std::string& sfen, int mode) {
        load(sfen);
        return oute_gen_ordered(sente, mode);
    }
};

struct priority_case {
    const char* what;
    const char* sfen;
    const char* move;
    int priority;
};

// First priorities of the raw generator.
TEST_F(CheckOrder, RawPriorities) {
    const priority_case cases[] = {
        // Drop next to the king, nothing supports it: 50 - P.
        {"unsupported gold drop", "4k4/9/9/9/9/9/9/9/9 b G 1", "+0052KI", 30},
        // Supported as often as defended: 50.
        {"supported gold drop", "4k4/9/4P4/9/9/9/9/9/9 b G 1", "+0052KI", 50},
        // One defender more: value(gold 61) - value(pawn 53) - P + 50 = 48.
        {"contested gold drop", "3gk4/9/4P4/9/9/9/9/9/9 b G 1", "+0052KI", 48},
        // Lance drops along the file: 50 - P + 5 - 1 next to the king, 50 + 5 - d further.
        {"lance drop next to the king", "4k4/9/9/9/9/9/9/9/9 b L 1", "+0052KY", 42},
        {"lance drop four away", "4k4/9/9/9/9/9/9/9/9 b L 1", "+0055KY", 51},
        {"lance drop eight away", "4k4/9/9/9/9/9/9/9/9 b L 1", "+0059KY", 47},
        // A gold stepping where it is supported: c + 50; where only the king meets it:
        // c - a + 50.
        {"supported gold move", "4k4/9/3GP4/9/9/9/9/9/9 b - 1", "+6352KI", 50},
        {"lone gold move", "4k4/9/3GP4/9/9/9/9/9/9 b - 1", "+6362KI", 30},
        // A pawn stepping in front of the king: only with a promotion away from the king's
        // face; supported by the lance behind it 50, promoting 50 + the gain 10.
        {"pawn push", "4k4/9/3P5/9/9/9/9/9/9 b - 1", "+6362FU", -1},
        {"pawn to the king's face", "4k4/9/4P4/4L4/9/9/9/9/9 b - 1", "+5352FU", 50},
        {"pawn promoting to its face", "4k4/9/4P4/4L4/9/9/9/9/9 b - 1", "+5352TO", 60},
        // A silver in front of a rook uncovers it: 50, promoting out of the zone 50 + 1.
        {"discovered silver move", "4k4/9/9/9/4S4/9/9/4R4/9 b - 1", "+5544GI", 50},
        // Direct and discovered at once: the two priorities added.
        {"double check plain", "4k4/9/4S4/9/9/9/9/4R4/9 b - 1", "+5342GI", 82},
        {"double check promoting", "4k4/9/4S4/9/9/9/9/4R4/9 b - 1", "+5342NG", 84},
        {"silver forward on the line", "4k4/9/4S4/9/9/9/9/4R4/9 b - 1", "+5352GI", 50},
        {"silver promoting on the line", "4k4/9/4S4/9/9/9/9/4R4/9 b - 1", "+5352NG", 51},
    };
    for (const auto& c : cases) {
        raw(c.sfen);
        EXPECT_EQ(raw_priority(c.move), c.priority) << c.what;
    }
    raw("4k4/9/4S4/9/9/9/9/4R4/9 b - 1");
    EXPECT_EQ(raw_tag("+5342GI"), 0x80 | 58) << "double check";
    EXPECT_EQ(raw_tag("+5352GI"), 0) << "direct check";
    raw("4k4/9/9/9/4S4/9/9/4R4/9 b - 1");
    EXPECT_EQ(raw_tag("+5544GI"), 58) << "discovered check";
}

// The pattern bonuses, read from the check list after the ordering ran.
TEST_F(CheckOrder, PatternBonuses) {
    const priority_case cases[] = {
        // A supported square in front of the king that only the king defends: the gold
        // (second attacker; the silver first would move backwards) steps in with 255.
        {"front square gold", "3Sk4/9/3G5/9/9/9/9/9/9 b - 1", "+6352KI", 255},
        // Not supported: the gold drop onto it gets +100 (50 + 100).
        {"front square gold drop", "4k4/9/4P4/9/9/9/9/9/9 b G 1", "+0052KI", 150},
        // No gold in hand and no free square: a silver drop gets +100.
        {"front square silver drop", "7nk/7p1/8P/9/9/9/9/9/9 b S 1", "+0012GI", 150},
        // King on file 1: a horse takes the side square only the king defends.
        {"horse beside an edge king", "6G1k/9/5+B3/9/9/9/9/9/9 b - 1", "+4321UM", 255},
        // No free square: a knight jumping in gets +150 (50 + 150).
        {"knight jump", "7lk/7np/9/9/6N2/9/9/9/9 b - 1", "+3523KE", 200},
        // The corner shape with a dragon on 32: the gold drop onto 23 is set to 255.
        {"corner gold", "9/6+Rsk/9/9/9/9/9/9/9 b G 1", "+0023KI", 255},
    };
    for (const auto& c : cases) {
        load(c.sfen);
        oute_gen_ordered(sente, 0);
        EXPECT_EQ(raw_priority(c.move), c.priority) << c.what;
    }
    // A bonus never adds a move: without a silver in hand no silver drop appears.
    load("7nk/7p1/8P/9/9/9/9/9/9 b N 1");
    oute_gen_ordered(sente, 0);
    EXPECT_EQ(raw_priority("+0012KE"), -1);
    // The corner rule is skipped in mode 1.
    load("9/6+Rsk/9/9/9/9/9/9/9 b G 1");
    oute_gen_ordered(sente, 1);
    EXPECT_NE(raw_priority("+0023KI"), 255);
    // Two +100 bonuses on one move cap at 254; 255 sets.
    raw("4k4/9/9/9/9/9/9/9/9 b G 1");
    const move_pair gold = engine_move("+0052KI");
    check_list_bonus(gold.from, gold.to, 100);
    check_list_bonus(gold.from, gold.to, 100);
    EXPECT_EQ(raw_priority("+0052KI"), 230);
    check_list_bonus(gold.from, gold.to, 100);
    EXPECT_EQ(raw_priority("+0052KI"), 254);
    check_list_bonus(gold.from, gold.to, 255);
    EXPECT_EQ(raw_priority("+0052KI"), 255);
}

// Final priorities in the candidate list after the ordering's adjustments.
TEST_F(CheckOrder, OrderingAdjustments) {
    struct ordered_case {
        const char* what;
        const char* sfen;
        int mode;
        const char* move;
        int priority;
    };
    const ordered_case cases[] = {
        // 150 + 10 (as defended as attacked).
        {"supported drop", "4k4/9/4P4/9/9/9/9/9/9 b G 1", 0, "+0052KI", 160},
        // Mode 1: a drop above 49 is capped; an unsupported drop next to the king is no mate
        // in one.
        {"mode 1 cap", "4k4/9/4P4/9/9/9/9/9/9 b G 1", 1, "+0052KI", 49},
        {"mode 1 refused drop", "4k4/9/4P4/9/9/9/9/9/9 b G 1", 1, "+0041KI", 0},
        // Mode 2 with eight free squares: nothing is worth searching.
        {"mode 2 open king", "9/9/9/9/4k4/9/9/9/9 b G 1", 2, "+0056KI", 0},
        // Knight drops at ply 0 (+20), as defended as attacked (+10): 50 + 30. The board is
        // its own mirror image around the king's file: the drop on file 6 is not listed.
        {"knight drop", "4k4/9/9/9/9/9/9/9/9 b N 1", 0, "+0043KE", 80},
        {"mirrored knight drop", "4k4/9/9/9/9/9/9/9/9 b N 1", 0, "+0063KE", -1},
        // An unpromoted silver beside the king loses 2: 32 - 2, promoting 33 - 2.
        {"silver beside the king", "3Sk4/9/9/9/9/9/9/9/9 b - 1", 0, "+6152GI", 30},
        {"silver beside the king promoting", "3Sk4/9/9/9/9/9/9/9/9 b - 1", 0, "+6152NG", 31},
        // One free square: the rook dropped on the line the king would flee along gets +200.
        {"escape-line rook drop", "4k4/3ppp3/2N6/9/9/9/9/9/9 b R 1", 0, "+0061HI", 254},
        {"farther rook drop", "4k4/3ppp3/2N6/9/9/9/9/9/9 b R 1", 0, "+0071HI", 63},
        {"rook drop on the free square", "4k4/3ppp3/2N6/9/9/9/9/9/9 b R 1", 0, "+0041HI", 15},
        // No free square: the silver drop only the king defends gets +10 and +20.
        {"silver drop, king boxed in", "7nk/7p1/8P/9/9/9/9/9/9 b S 1", 0, "+0012GI", 180},
        // The knight jump keeps 200; a knight drop into the box gets +200 at once.
        {"knight jump, king boxed in", "7lk/7np/9/9/6N2/9/9/9/9 b - 1", 0, "+3523KE", 200},
    };
    for (const auto& c : cases) {
        ordered(c.sfen, c.mode);
        EXPECT_EQ(ordered_priority(c.move), c.priority) << c.what;
    }
    // No check at all.
    EXPECT_EQ(ordered("4k4/9/9/9/9/9/9/9/9 b - 1", 0), -1);
    EXPECT_EQ(cur_movlist().count, 0);
}

// A check that only moves a piece back where it came from, after the king stepped aside, is
// listed with priority 0; its promoting form is not a repetition.
TEST_F(CheckOrder, BackAndForthCheckGetsNothing) {
    load("4k4/9/3R5/9/9/9/9/9/9 b - 1");
    const int rook = cur_board[63];
    tsume_line[0] = {63, 53, static_cast<std::uint8_t>(rook), 0, 0};
    push_move(63, 53, rook, 0);
    const int king = cur_board[51];
    tsume_line[1] = {51, 61, static_cast<std::uint8_t>(king), 0, 0};
    push_move(51, 61, king, 0);
    build_attack_map_raw();
    ASSERT_GT(oute_gen_ordered(sente, 0), 0);
    EXPECT_EQ(ordered_priority("+5363HI"), 0);
    EXPECT_GT(ordered_priority("+5363RY"), 0);
    pop_move(51, 61, king, 0);
    pop_move(63, 53, rook, 0);
}

// The attacker in check answers only with evasions that also check, tagged 3.
TEST_F(CheckOrder, AttackerInCheckKeepsCheckingEvasions) {
    ASSERT_EQ(ordered("4r4/9/5k3/9/9/9/9/9/4K4 b G 1", 0), 2);
    EXPECT_EQ(ordered_priority("+0053KI") >= 0, true);
    EXPECT_EQ(ordered_priority("+0054KI") >= 0, true);
    for (int i = 0; i < cur_movlist().count; ++i) EXPECT_EQ(cur_movlist().entry[i].tag, 3);
}

}  // namespace
}  // namespace quendo
