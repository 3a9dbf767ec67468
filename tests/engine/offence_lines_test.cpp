// The line generators built so far: slider lines, bishop drops behind advanced golds, bishop
// drops on the line through a king's neighbour, clearing a promotion square and tactical drops;
// over the corpus the mirror, no-mutation and validity properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "analysis_support.h"
#include "corpus_mirror.h"
#include "generator_soak.h"
#include "movegen/offence.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using test::node_setup;

// The hub's context for the side to move, as gen_offence writes it.
void set_context(int side) {
    fill_offence_context(side, game_phase());
}

// "B43 3" for a drop (kind letter and target), "53-42 5" for a move; sorted, joined by ", ".
std::string moves_text() {
    std::vector<std::string> items;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        std::string from = is_hand_slot(e.from)
                               ? std::string(1, " PLNSGBR"[cur_board[e.from] & 0x07])
                               : std::to_string(e.from) + "-";
        items.push_back(from + std::to_string(e.to) + " " + std::to_string(e.priority));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

struct line_case {
    const char* name;
    const char* sfen;
    node_setup node;
    std::string expected;
};

void expect_lines(void (*gen)(int), const line_case* begin, const line_case* end) {
    for (const line_case* c = begin; c != end; ++c) {
        SCOPED_TRACE(std::string(c->name) + " " + c->sfen);
        ASSERT_TRUE(test::set_target_node(c->sfen, c->node));
        set_context(teban);
        best_gain = own_best_gain = opp_best_gain = 0;
        gen(teban);
        EXPECT_EQ(moves_text(), c->expected);
    }
}

void pin_drops(int) {
    gen_bishop_pin_drops();
}
void tactical_drops(int side) {
    gen_tactical_drops(side);
}

TEST(OffenceLines, BishopDropsAtGolds) {
    const line_case cases[] = {
        {"both squares behind a gold on rank 4",
         "k8/9/9/4g4/9/9/9/9/4K4 b B 1",
         {},
         "B43 3, B63 3"},
        {"gote: behind a sente gold on rank 6", "4k4/9/9/9/9/4G4/9/9/K8 w b 1", {}, "B47 3, B67 3"},
        {"only at the game position", "k8/9/9/4g4/9/9/9/9/4K4 b B 1", {0, 1}, ""},
        {"a gold on rank 5 is not advanced", "k8/9/9/9/4g4/9/9/9/4K4 b B 1", {}, ""},
        // Gote's silver on 32 covers 43; sente's own pawn stands on 63.
        {"guarded and occupied squares are left", "k8/6s2/9/4g4/9/9/9/9/4K4 b B 1", {}, "B63 3"},
        {"occupied square", "k8/9/3P5/4g4/9/9/9/9/4K4 b B 1", {}, "B43 3"},
        {"no bishop in hand", "k8/9/9/4g4/9/9/9/9/4K4 b R 1", {}, ""},
    };
    expect_lines(gen_bishop_drops_at_golds, std::begin(cases), std::end(cases));
}

TEST(OffenceLines, BishopPinDrops) {
    select_piece_values(0);
    const std::string silver = " " + std::to_string(capture_value[kind_silver]);
    const line_case cases[] = {
        // Gote's gold on 52 beside the king on 41 alone guards the silver on 53, which sente's
        // pawn attacks; the gold covers 63, so the drops start at 74.
        {"behind the guard on the king's diagonal",
         "5k3/4g4/4s4/4P4/9/9/9/9/K8 b B 1",
         {},
         "B74" + silver + ", B85" + silver + ", B96" + silver},
        {"a target guarded twice", "5k3/4g4/4sg3/4P4/9/9/9/9/K8 b B 1", {}, ""},
        {"a pawn is never the target", "5k3/4g4/4p4/4P4/9/9/9/9/K8 b B 1", {}, ""},
        {"nothing without a bishop in hand", "5k3/4g4/4s4/4P4/9/9/9/9/K8 b R 1", {}, ""},
        // The gold on 51 is the king's neighbour one file left (+10): the line runs on through
        // 61 (the gold's) and 71 (the silver's) to 81 and 91.
        {"the step toward higher files is tried",
         "4gk3/3s5/3P5/9/9/9/9/9/K8 b B 1",
         {},
         "B81" + silver + ", B91" + silver},
        // The same shape one file right (-10) is never looked at.
        {"the step toward lower files is not", "5kg2/7s1/7P1/9/9/9/9/9/K8 b B 1", {}, ""},
    };
    expect_lines(pin_drops, std::begin(cases), std::end(cases));
}

TEST(OffenceLines, ClearPromotionSquare) {
    select_piece_values(0);
    const std::string rook = " " + std::to_string(promo_gain[kind_rook]);
    const std::string bishop = " " + std::to_string(promo_gain[kind_bishop]);
    const line_case cases[] = {
        // The tokin on 53 stands on the rook's promotion square; the step back onto the
        // rook's file (54) is left out.
        {"rook behind a tokin",
         "k8/9/4+P4/9/9/9/9/4R4/8K b - 1",
         {},
         "53-42" + rook + ", 53-43" + rook + ", 53-52" + rook + ", 53-62" + rook + ", 53-63" +
             rook},
        {"bishop: the step back is kept",
         "k8/9/4+P4/9/9/1B7/9/9/8K b - 1",
         {},
         "53-42" + bishop + ", 53-43" + bishop + ", 53-52" + bishop + ", 53-54" + bishop +
             ", 53-62" + bishop + ", 53-63" + bishop},
        {"the defender already in the camp", "k8/9/4+P2R1/9/9/9/9/9/8K b - 1", {}, ""},
        {"an unpromoted pawn", "k8/9/4P4/9/9/9/9/4R4/8K b - 1", {}, ""},
        {"a tokin outside the camp", "k8/9/9/4+P4/9/9/9/4R4/8K b - 1", {}, ""},
    };
    expect_lines(gen_clear_promotion_square, std::begin(cases), std::end(cases));
}

// The hub's context at the root (depth 0) with no capture gains.
void set_root_context(int side) {
    search_depth = 0;
    set_context(side);
    best_gain = own_best_gain = opp_best_gain = 0;
}

// The candidates, squares mirrored when asked, sorted; a drop is kept as the negated kind,
// since the two sides' hand slots differ. Checks legality and empties the list.
std::vector<test::candidate> take_lines(int side, bool mirrored, int& total) {
    std::vector<test::candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const auto sq = [mirrored](int v) { return mirrored ? 110 - v : v; };
        const int from = is_hand_slot(e.from) ? -(cur_board[e.from] & 0x07) : sq(e.from);
        out.emplace_back(from, sq(e.to & 0x7F), e.priority);
    }
    std::sort(out.begin(), out.end());
    test::take_candidates(side, mirrored, total);  // legality, and empties the list
    return out;
}

TEST(OffenceLinesCorpus, MirroredUnchangedAndLegal) {
    int total = 0;
    for (void (*gen)(int) : {gen_bishop_drops_at_golds, gen_clear_promotion_square, tactical_drops,
                             gen_pawn_and_line_pressure})
        total += test::corpus_mirror_run(set_root_context, gen, take_lines);
    // The pin drops leave out one king step, and the slider lines ask for the enemy's first
    // attacker of a square, which follows the piece-list slots a position text assigns in its
    // own order: their mirror images may differ, so only no-mutation and validity hold for them.
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (void (*gen)(int) : {pin_drops, gen_slider_line_attacks}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            test::corpus_root_run(set_root_context, gen, take_lines, false, total);
        }
        if (HasFailure()) break;
    }
    EXPECT_GT(total, 0);
}

TEST(OffenceLinesCorpus, RandomLines) {
    const int total = test::soak_generator(
        [](int side) {
            set_context(side);
            gen_bishop_drops_at_golds(side);
            gen_clear_promotion_square(side);
            gen_bishop_pin_drops();
            best_gain = own_best_gain = opp_best_gain = 0;
            gen_tactical_drops(side);
            gen_slider_line_attacks(side);
            gen_pawn_and_line_pressure(side);
        },
        20261215u, 4, 2);
    EXPECT_GE(total, 0);
}

TEST(OffenceLines, TacticalDrops) {
    // Gote's gold on 52 alone guards its silver on 53, which sente's pawn attacks, and alone
    // holds the empty 51: a gold dropped there (one kind above the silver near the root) lures
    // the gold off the silver's guard.
    const char* lure = "k8/4g4/4s4/4P4/9/9/9/9/4K4 b G 1";
    const line_case cases[] = {
        {"a gold lures the guard", lure, {}, "G51 20"},
        {"from ply 2 on the kind stops at the silver's", lure, {0, 2}, ""},
        {"a silver there threatens too little", "k8/4g4/4s4/4P4/9/9/9/9/4K4 b S 1", {}, ""},
        // With 51 taken, every square the gold alone holds (42 43 62 63) still guards 53 from
        // where the gold would take.
        {"the guard keeps the silver from j", "k3p4/4g4/4s4/4P4/9/9/9/9/4K4 b G 1", {}, ""},
        {"nothing with an empty hand", "k8/4g4/4s4/4P4/9/9/9/9/4K4 b - 1", {}, ""},
    };
    expect_lines(tactical_drops, std::begin(cases), std::end(cases));
}

TEST(OffenceLines, TacticalDropsMustBeatTheCaptureGains) {
    ASSERT_TRUE(test::set_target_node("k8/4g4/4s4/4P4/9/9/9/9/4K4 b G 1"));
    for (const auto& [own, opp, expected] :
         {std::tuple{19, 0, 1}, std::tuple{20, 0, 0}, std::tuple{0, 20, 0}}) {
        own_best_gain = own;
        opp_best_gain = opp;
        cur_movlist().count = 0;
        EXPECT_EQ(gen_tactical_drops(sente), expected) << own << " " << opp;
    }
    own_best_gain = opp_best_gain = 0;
}

TEST(OffenceLines, SliderLineAttacks) {
    // Sente's rook on 59 looks up the file through its own silver on 57; every silver move
    // off the file opens the rook onto what lies beyond.
    const line_case cases[] = {
        {"onto the king: the full 40",
         "4k4/9/9/9/9/9/4S4/9/4R3K b - 1",
         {},
         "57-46 40, 57-48 40, 57-66 40, 57-68 40"},
        // Gote's gold on 52 is the silver's only guard: half the silver's value.
        {"onto a piece guarded once",
         "k8/4g4/4s4/9/9/9/4S4/9/4R3K b - 1",
         {},
         "57-46 9, 57-48 9, 57-66 9, 57-68 9"},
        // Sente's knight on 65 and gote's gold on 52 hold the rook on 53 level.
        {"onto a level rook while the own rook is guarded",
         "k8/4g4/4r4/9/3N1p3/9/4S4/9/4RK3 b - 1",
         {},
         "57-46 39, 57-48 39, 57-66 39, 57-68 39"},
        {"a rook beyond takes the unguarded rook back",
         "k8/4g4/4r4/9/3N1p3/9/4S4/9/4R3K b - 1",
         {},
         ""},
        {"clearing the rook's way to promote",
         "k8/9/9/9/9/9/4S4/9/4R3K b - 1",
         {},
         "57-46 30, 57-48 30, 57-66 30, 57-68 30"},
        // Gote's gold on 55 stands on the file; 54 behind it is dropped on with the kinds worth
        // no more than the gold, where the estimate gives them something.
        {"drops behind an enemy piece on the line",
         "k8/9/9/9/4g4/9/9/9/4R3K b PSG 1",
         {},
         "G54 20, P54 15"},
        {"a lance's line too", "k8/9/9/9/4g4/9/9/9/4L3K b PSG 1", {}, "G54 20, P54 15"},
        {"nothing behind it with an empty hand", "k8/9/9/9/4g4/9/9/9/4R3K b - 1", {}, ""},
    };
    expect_lines(gen_slider_line_attacks, std::begin(cases), std::end(cases));

    // The moves that open a line onto the king carry tag 2.
    ASSERT_TRUE(test::set_target_node("4k4/9/9/9/9/9/4S4/9/4R3K b - 1"));
    best_gain = 0;
    gen_slider_line_attacks(sente);
    ASSERT_EQ(cur_movlist().count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cur_movlist().entry[i].tag, 2);
}

}  // namespace
}  // namespace quendo
