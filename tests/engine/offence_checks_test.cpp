// Check candidates: which of the side's checks enter the candidate list, with what priority
// and tag. Every fixture is written for sente attacking gote's king and is also run in its
// rank-reflected form (rank r read as 10 - r, files kept, colours exchanged) with gote
// attacking, and both again with the files turned round: the castle rules name the same files
// for both sides and both wings, so every image must give the same list once the squares are
// read back.
#include "movegen/offence_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/offence.h"
#include "position/attack_map_origin.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/paths.h"
#include "target_fixture.h"
#include "tsume/check_gen.h"

namespace quendo {
namespace {

struct piece_at {
    int square;
    std::string piece;  // SFEN letters, sente upper case
};

struct offence_checks_node {
    int depth = 0;
    int pressure = 0;  // enemy_king_pressure
    int ply = 1;
    int stage = 0;
};

int reflect(int square) {
    return is_board_square(square) ? file_of(square) * 10 + 10 - rank_of(square) : square;
}

// The image of a fixture square: files turned round when flipped (the castle rules name the
// same shapes on both wings), ranks reflected for gote.
struct image {
    int side = sente;
    bool flipped = false;
    int of(int square) const {
        if (!is_board_square(square)) return square;
        if (flipped) square = (10 - file_of(square)) * 10 + rank_of(square);
        return side == sente ? square : reflect(square);
    }
    // The inverse: both maps are their own inverse and commute.
    int back(int square) const { return of(square); }
};

std::string swap_case(std::string text) {
    for (char& c : text)
        c = std::isupper(static_cast<unsigned char>(c))
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The SFEN of the pieces with the side to move; for gote everything is rank-reflected.
std::string fixture_sfen(const std::vector<piece_at>& pieces, const std::string& hands, image im) {
    const int side = im.side;
    std::vector<std::string> letters;
    letters.reserve(pieces.size());
    std::vector<test::placement> placed;
    for (const piece_at& p : pieces) {
        letters.push_back(side == sente ? p.piece : swap_case(p.piece));
        placed.push_back({im.of(p.square), letters.back().c_str()});
    }
    const std::string h = hands.empty() ? "-" : side == sente ? hands : swap_case(hands);
    return test::sfen_of(placed, h, side);
}

void set_node(const std::vector<piece_at>& pieces, const std::string& hands, image im,
              const offence_checks_node& n) {
    ASSERT_TRUE(test::set_target_node(fixture_sfen(pieces, hands, im),
                                      {.stage = n.stage, .ply = n.ply, .depth = n.depth}));
    king_danger_state.enemy_pressure = static_cast<std::int16_t>(n.pressure);
}

// "from to priority tag" per candidate, sorted, squares read back as sente's; a drop's from
// is the kind's letter with "*", a promotion marks to with "+".
std::string candidates_seen_by(image im) {
    std::vector<std::string> items;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const auto sq = [im](int s) { return im.back(s); };
        std::string from = is_board_square(e.from)
                               ? std::to_string(sq(e.from))
                               : std::string(1, ".PLNSGBR"[kind_of(cur_board[e.from]) & 7]) + "*";
        std::string to = std::to_string(sq(target_of(e.to))) + (promotes(e.to) ? "+" : "");
        items.push_back(from + " " + to + " " + std::to_string(e.priority) + " " +
                        std::to_string(e.tag));
    }
    std::sort(items.begin(), items.end());
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// Runs the check candidates for the side on the fixture (rank-reflected for gote), checking
// that nothing of the position changes.
std::string check_candidates(const std::vector<piece_at>& pieces, const std::string& hands,
                             image im, const offence_checks_node& n, int minimum) {
    set_node(pieces, hands, im, n);
    const test::state_snapshot before = test::state_snapshot::take();
    gen_check_candidates(im.side, minimum);
    EXPECT_TRUE(before == test::state_snapshot::take());
    return candidates_seen_by(im);
}

struct check_case {
    const char* name;
    std::vector<piece_at> pieces;
    std::string hands;
    offence_checks_node n;
    int minimum;
    const char* expected;
};

// Each case in its four images: as written, rank-reflected for gote, and both with the files
// turned round; every image must give the case's list once read back.
void expect_in_all_images(const check_case& c) {
    SCOPED_TRACE(c.name);
    for (const bool flipped : {false, true})
        for (const int side : {sente, gote}) {
            const image im{side, flipped};
            EXPECT_EQ(check_candidates(c.pieces, c.hands, im, c.n, c.minimum), c.expected)
                << (side == sente ? "sente" : "gote") << (flipped ? " flipped" : "");
        }
}

const std::vector<check_case> score_cases = {
    // S*63 scores 33 (its defender a promoted lance), S*43 and the others 32.
    {"tag 2 above 32, 66 at 32",
     {{52, "k"}, {59, "K"}, {65, "L"}, {73, "+l"}},
     "S",
     {},
     0,
     "65 62+ 39 2, 65 63+ 39 2, S* 41 32 66, S* 43 32 66, S* 53 32 66, S* 61 50 2, S* 63 33 2"},
    {"minimum 33 keeps the 33",
     {{52, "k"}, {59, "K"}, {65, "L"}, {73, "+l"}},
     "S",
     {},
     33,
     "65 62+ 39 2, 65 63+ 39 2, S* 61 50 2, S* 63 33 2"},
    // L*55 scores 40; its one defender, the gold on 45, also guards the silver on 35.
    {"score 40 below minimum 45",
     {{52, "k"}, {59, "K"}, {45, "g"}, {35, "s"}, {64, "G"}},
     "L",
     {.depth = 1},
     45,
     "L* 54 53 2, L* 58 49 2"},
    {"score 40 at minimum 40",
     {{52, "k"}, {59, "K"}, {45, "g"}, {35, "s"}, {64, "G"}},
     "L",
     {.depth = 1},
     40,
     "L* 54 53 2, L* 55 40 2, L* 58 49 2"},
    {"busy defender adds 50",
     {{52, "k"}, {59, "K"}, {45, "g"}, {35, "s"}, {39, "R"}, {64, "G"}},
     "L",
     {.depth = 1},
     45,
     "L* 54 53 2, L* 55 50 2, L* 58 49 2"},
    {"head check adds 50", {{52, "k"}, {59, "K"}, {55, "P"}}, "G", {.depth = 1}, 45, "G* 53 50 2"},
    {"head check not from depth 3", {{52, "k"}, {59, "K"}, {55, "P"}}, "G", {.depth = 3}, 45, ""},
    // S*41 scores 32; the knight on 54 covers 42 behind it.
    {"back-rank check adds 50",
     {{52, "k"}, {59, "K"}, {54, "N"}},
     "GS",
     {.depth = 3},
     45,
     "G* 42 50 2, G* 62 50 2, S* 41 50 2, S* 61 50 2"},
    {"back-rank check needs a gold in hand",
     {{52, "k"}, {59, "K"}, {54, "N"}},
     "SS",
     {.depth = 3},
     45,
     ""},
    // G*53, defended by the king alone, also hits the rook on 42: the rook less the gold is
    // added to its 50.
    {"gold drop forking a rook",
     {{52, "k"}, {42, "r"}, {54, "P"}, {59, "K"}},
     "G",
     {.depth = 3},
     45,
     "54 53+ 49 2, G* 53 69 2"},
    {"gold drop without the rook",
     {{52, "k"}, {54, "P"}, {59, "K"}},
     "G",
     {.depth = 3},
     45,
     "54 53+ 49 2, G* 53 50 2"},
};

// The castle rules against a king on 22 (and, with the files turned round, on 82) or in the
// corner, each with the case that passes beside the one it skips. Depth 3 keeps the head
// check out; the gold on 14, the silver on 44 or the knight on 35 near the king gives the side
// the support a drop into a defended square needs.
const std::vector<check_case> castle_cases = {
    {"early: 22/33 with a gold on 43",
     {{22, "k"}, {43, "g"}, {14, "G"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 50 2, S* 23 50 2, S* 31 32 66"},
    {"early: 22/33 without it",
     {{22, "k"}, {14, "G"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 50 2, S* 23 50 2, S* 31 32 66, S* 33 32 66"},
    {"early: 22/31 gold on 32, no hand condition",
     {{22, "k"}, {32, "g"}, {14, "G"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 50 2, S* 23 32 66, S* 33 32 66"},
    {"early: 22/31 hand condition, loose piece on 42",
     {{22, "k"}, {32, "g"}, {42, "s"}, {14, "G"}, {59, "K"}},
     "RS",
     {.depth = 3},
     0,
     "14 13 30 66, 14 23 30 66, R* 12 15 66, R* 21 15 66, R* 23 15 66, R* 24 53 2, R* 25 52 2, R* "
     "26 51 2, R* 27 50 2, R* 28 49 2, R* 29 48 2, S* 11 32 66, S* 13 50 2, S* 23 32 66, S* 33 32 "
     "66"},
    {"early: 22/31 hand condition, castle step passes with a rook in hand",
     {{22, "k"}, {32, "g"}, {14, "G"}, {59, "K"}},
     "RS",
     {.depth = 3},
     0,
     "14 13 30 66, 14 23 30 66, R* 12 15 66, R* 21 15 66, R* 23 15 66, R* 24 53 2, R* 25 52 2, R* "
     "26 51 2, R* 27 50 2, R* 28 49 2, R* 29 48 2, S* 11 32 66, S* 13 50 2, S* 23 32 66, S* 31 32 "
     "66, S* 33 32 66"},
    {"early: 22/31 hand condition, castle step skips without a rook",
     {{22, "k"}, {32, "g"}, {14, "G"}, {59, "K"}},
     "GS",
     {.depth = 3},
     0,
     "14 13 30 66, 14 23 30 66, G* 12 30 66, G* 13 50 2, G* 21 30 66, G* 23 30 66, G* 33 30 66, S* "
     "11 32 66, S* 13 50 2, S* 23 32 66, S* 33 32 66"},
    {"early: 22/31 hand condition under pressure goes to the hand-gold step",
     {{22, "k"}, {32, "g"}, {14, "G"}, {59, "K"}},
     "GS",
     {.depth = 3, .pressure = 1},
     0,
     "14 13 30 66, 14 23 30 66, G* 12 30 66, G* 13 50 2, G* 21 30 66, G* 23 30 66, G* 33 30 66, S* "
     "11 32 66, S* 13 50 2, S* 23 32 66, S* 31 32 66, S* 33 32 66"},
    {"castle: 22/13 with a lance on 11",
     {{22, "k"}, {11, "l"}, {44, "S"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 23 32 66, S* 31 32 66, S* 33 50 2"},
    {"castle: 22/13 without it",
     {{22, "k"}, {44, "S"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 32 66, S* 23 32 66, S* 31 32 66, S* 33 50 2"},
    {"castle: 22/23 twice defended, nothing behind",
     {{22, "k"}, {32, "g"}, {44, "S"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 32 66, S* 33 34 2"},
    {"castle: 22/23 with 34 covered",
     {{22, "k"}, {32, "g"}, {44, "S"}, {35, "P"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 11 32 66, S* 13 32 66, S* 23 32 66, S* 33 34 2"},
    {"castle: 22/33 three defenders, nothing behind",
     {{22, "k"}, {32, "g"}, {44, "s"}, {11, "G"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 13 32 66"},
    {"castle: 22/33 with 42 covered",
     {{22, "k"}, {32, "g"}, {44, "s"}, {11, "G"}, {54, "N"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 13 32 66, S* 33 32 66"},
    {"castle: 11/22 twice defended",
     {{11, "k"}, {32, "g"}, {35, "N"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "S* 12 32 66"},
    {"castle: 11/22 once defended",
     {{11, "k"}, {35, "N"}, {59, "K"}},
     "S",
     {.depth = 3},
     0,
     "35 23 50 2, S* 12 32 66, S* 22 32 66"},
    {"corner silver: 22 against 11 with a silver on 13",
     {{11, "k"}, {13, "s"}, {35, "N"}, {59, "K"}},
     "S",
     {.depth = 3, .pressure = 2},
     0,
     "35 23 50 2, S* 12 32 66"},
    {"corner silver: without it",
     {{11, "k"}, {35, "N"}, {59, "K"}},
     "S",
     {.depth = 3, .pressure = 2},
     0,
     "35 23 50 2, S* 12 32 66, S* 22 32 66"},
    {"corner king: 21 with a loose gold on 31",
     {{11, "k"}, {31, "g"}, {35, "N"}, {59, "K"}},
     "G",
     {.depth = 3},
     0,
     "35 23 50 2, G* 12 30 66"},
    {"corner king: the gold on 31 attacked",
     {{11, "k"}, {31, "g"}, {35, "N"}, {43, "N"}, {59, "K"}},
     "G",
     {.depth = 3},
     0,
     "35 23 50 2, G* 12 30 66, G* 21 30 66"},
    {"edge side: 21 defended twice",
     {{22, "k"}, {32, "s"}, {14, "G"}, {59, "K"}},
     "G",
     {.depth = 3},
     0,
     "G* 12 30 66, G* 13 50 2, G* 23 30 66, G* 33 30 66"},
    {"edge side: 21 defended once",
     {{22, "k"}, {14, "G"}, {59, "K"}},
     "G",
     {.depth = 3},
     0,
     "G* 12 30 66, G* 13 50 2, G* 21 30 66, G* 23 50 2, G* 32 30 66, G* 33 30 66"},
    {"edge knight: 14 defended twice",
     {{22, "k"}, {13, "g"}, {23, "s"}, {44, "S"}, {59, "K"}},
     "N",
     {.depth = 3},
     0,
     "N* 34 36 2"},
    {"edge knight: 14 defended once",
     {{22, "k"}, {13, "g"}, {44, "S"}, {59, "K"}},
     "N",
     {.depth = 3},
     0,
     "N* 14 36 2, N* 34 50 2"},
    {"slider met by pawn",
     {{22, "k"}, {54, "p"}, {14, "G"}, {59, "K"}},
     "B",
     {.depth = 3},
     0,
     "B* 11 22 66, B* 13 54 2, B* 31 22 66, B* 33 22 66, B* 44 53 2, B* 66 51 2, B* 77 50 2, B* 88 "
     "49 2, B* 99 48 2"},
    {"slider met by pawn only without pressure",
     {{22, "k"}, {54, "p"}, {14, "G"}, {59, "K"}},
     "B",
     {.depth = 3, .pressure = 1},
     0,
     "B* 11 22 66, B* 13 54 2, B* 31 22 66, B* 33 22 66, B* 44 53 2, B* 55 20 66, B* 66 51 2, B* "
     "77 50 2, B* 88 49 2, B* 99 48 2"},
};

TEST(CheckCandidates, CastleRulesInEveryImage) {
    for (const check_case& c : castle_cases) expect_in_all_images(c);
}

TEST(CheckCandidates, ScoresTagsAndTheFiftyRules) {
    for (const check_case& c : score_cases) expect_in_all_images(c);
}

// Board moves: at depth 4 and deeper a lone attacker onto an empty defended square is dropped,
// except a pawn at depth 4; shallower the support test decides.
const std::vector<check_case> board_move_cases = {
    {"board moves at depth 3",
     {{52, "k"}, {54, "P"}, {74, "G"}, {59, "K"}},
     "",
     {.depth = 3},
     0,
     "54 53+ 49 2"},
    {"board moves at depth 4",
     {{52, "k"}, {54, "P"}, {74, "G"}, {59, "K"}},
     "",
     {.depth = 4},
     0,
     "54 53+ 49 2"},
    {"board moves at depth 5",
     {{52, "k"}, {54, "P"}, {74, "G"}, {59, "K"}},
     "",
     {.depth = 5},
     0,
     ""},
    {"board moves with support in hand",
     {{52, "k"}, {54, "P"}, {74, "G"}, {59, "K"}},
     "RB",
     {.depth = 3},
     30,
     "54 53+ 49 2, 74 63 30 66, B* 16 51 2, B* 25 52 2, B* 34 53 2, B* 63 54 2, R* 12 51 2, R* 22 "
     "52 2, R* 32 53 2, R* 53 54 2, R* 72 53 2, R* 82 52 2, R* 92 51 2"},
    // The corner-gold shape is a drop test: the same check played from the board stays.
    {"a board move never meets the drop tests",
     {{22, "k"}, {11, "l"}, {13, "G"}, {14, "P"}, {44, "S"}, {59, "K"}},
     "",
     {.depth = 3},
     0,
     "13 12 30 66, 13 23 30 66, 44 33 32 66, 44 33+ 33 2"},
};

TEST(CheckCandidates, BoardMovesByDepth) {
    for (const check_case& c : board_move_cases) expect_in_all_images(c);
}

TEST(CheckCandidates, EveryCheckIsSavedEvenWithNoneToSave) {
    // With a check list: every check is saved, the skipped ones too.
    saved_check_moves.count = 0;
    check_moves_saved = 0;
    check_candidates({{22, "k"}, {43, "g"}, {14, "G"}, {59, "K"}}, "S", {}, {.depth = 3}, 0);
    EXPECT_EQ(check_moves_saved, 1);
    EXPECT_EQ(saved_check_moves.count, check_list.count);
    EXPECT_TRUE(saved_check_moves.contains(hand_slot(1, kind_silver), 33));
    EXPECT_EQ(cur_movlist().count, 4);

    // No check at all, and no enemy king at all: count 0, the flag still set.
    for (const std::vector<piece_at>& pieces :
         {std::vector<piece_at>{{11, "k"}, {99, "K"}}, std::vector<piece_at>{{99, "K"}}}) {
        saved_check_moves.count = 7;
        check_moves_saved = 0;
        EXPECT_EQ(check_candidates(pieces, "", {}, {.depth = 3}, 0), "");
        EXPECT_EQ(saved_check_moves.count, 0);
        EXPECT_EQ(check_moves_saved, 1);
    }
}

// The depth-one step: knight drops in the late stages decide whether it runs at all.
std::string depth_one(const std::vector<piece_at>& pieces, const std::string& hands, int stage) {
    set_node(pieces, hands, {}, {.depth = 1, .stage = stage});
    check_moves_saved = 0;
    const test::state_snapshot before = test::state_snapshot::take();
    gen_checks_depth_one(sente);
    EXPECT_TRUE(before == test::state_snapshot::take());
    return candidates_seen_by({});
}

TEST(CheckCandidates, DepthOneNeedsALateStageAndAKnightInHand) {
    const std::vector<piece_at> pieces = {{52, "k"}, {45, "g"}, {35, "s"}, {39, "R"}, {59, "K"}};
    EXPECT_EQ(depth_one(pieces, "NL", 1), "");
    EXPECT_EQ(check_moves_saved, 0);
    EXPECT_EQ(depth_one(pieces, "L", 3), "");
    EXPECT_EQ(check_moves_saved, 0);
    // Undefended squares, the king alone, a busy defender (the gold on 45 guards 35) or a
    // score above 49 let a check in.
    EXPECT_EQ(depth_one(pieces, "NL", 2),
              "L* 53 42 2, L* 54 53 2, L* 55 40 2, L* 56 39 2, L* 57 50 2, L* 58 49 2, N* 64 50 2");
    EXPECT_EQ(check_moves_saved, 1);
    EXPECT_EQ(depth_one({{52, "k"}, {45, "g"}, {35, "s"}, {59, "K"}}, "NL", 2),
              "L* 53 42 2, L* 54 53 2, L* 57 50 2, L* 58 49 2, N* 64 50 2");
}

// The private tests, each case in the sente and the rank-reflected gote image.
struct count_case {
    const char* name;
    std::vector<piece_at> pieces;
    std::string hands;
    int from;  // the mover's square (lack of support), or 0
    int expected;
};

template <class Fn>
void expect_counts(const std::vector<count_case>& cases, Fn&& answer) {
    for (const count_case& c : cases)
        for (const int side : {sente, gote}) {
            const image im{side, false};
            set_node(c.pieces, c.hands, im, {.depth = 3});
            EXPECT_EQ(answer(im, c), c.expected) << c.name << (side == sente ? "" : " (gote)");
        }
}

TEST(CheckTests, KingZoneAttackers) {
    const std::vector<count_case> cases = {
        {"gold and king-like pieces in the box count",
         {{22, "k"}, {33, "+P"}, {44, "G"}},
         "",
         0,
         2},
        {"a bishop in the box does not", {{22, "k"}, {44, "B"}}, "", 0, 0},
        {"a pawn beside the king counts", {{22, "k"}, {42, "P"}}, "", 0, 1},
        {"not with an enemy pawn two in front", {{23, "k"}, {43, "P"}, {41, "p"}}, "", 0, 0},
        {"a pawn behind the king's rank does not", {{22, "k"}, {44, "P"}}, "", 0, 0},
        // Two rooks hold 24 behind the king: it counts once (a rook does not count twice).
        {"a square behind the king held twice", {{22, "k"}, {25, "R"}, {34, "R"}}, "", 0, 1},
        // A knight far from the king holding 24 and 44 counts once for each.
        {"a far knight's squares", {{22, "k"}, {36, "N"}}, "", 0, 2},
        {"the count stops at the limit", {{22, "k"}, {11, "G"}, {12, "G"}, {13, "G"}}, "", 0, 2},
    };
    expect_counts(cases, [](const image& im, const count_case&) {
        return count_king_zone_attackers(im.side, 2);
    });
}

TEST(CheckTests, ActiveMajors) {
    const std::vector<count_case> cases = {
        {"in hand", {{22, "k"}}, "RB", 0, 2},
        {"a rook in camp behind a pawn", {{22, "k"}, {28, "R"}, {25, "P"}}, "", 0, 0},
        {"a rook in camp with the file open to rank 4",
         {{22, "k"}, {28, "R"}, {23, "P"}},
         "",
         0,
         1},
        {"out of camp always", {{22, "k"}, {26, "+B"}, {25, "P"}}, "", 0, 1},
    };
    expect_counts(cases,
                  [](const image& im, const count_case&) { return count_active_majors(im.side); });
}

TEST(CheckTests, LackOfSupport) {
    // Enemy king on 52; the mover stands on from (a bishop on 88 is an active major).
    const std::vector<count_case> cases = {
        {"three pieces in hand never lack", {{52, "k"}, {88, "B"}}, "GSN", 88, 0},
        {"two in hand, a lone bishop", {{52, "k"}, {88, "B"}}, "GS", 88, 1},
        {"two in hand, a gold moves", {{52, "k"}, {88, "B"}, {74, "G"}}, "GS", 74, 0},
        {"one in hand, no major", {{52, "k"}, {74, "G"}}, "S", 74, 1},
        {"one in hand, two near the king", {{52, "k"}, {74, "G"}, {73, "G"}}, "S", 74, 0},
        {"one in hand that is a bishop", {{52, "k"}, {74, "G"}}, "B", 74, 1},
        {"nothing in hand, nothing near", {{52, "k"}, {88, "B"}, {97, "G"}}, "", 97, 1},
        {"nothing in hand, one near, no major", {{52, "k"}, {74, "G"}}, "", 74, 1},
        {"nothing in hand, one near, a major that stays",
         {{52, "k"}, {74, "G"}, {88, "B"}},
         "",
         74,
         0},
    };
    expect_counts(cases, [](const image& im, const count_case& c) {
        return check_lacks_support(im.side, im.of(c.from), im.of(c.from) - 1);
    });
}

TEST(CheckTests, SliderMetByPawn) {
    // A bishop dropped on 55 against the king on 22; the enemy pawn on 54 takes it.
    const std::vector<count_case> cases = {
        {"taken by the pawn", {{22, "k"}, {54, "p"}}, "B", 0, 1},
        {"the square in front covered", {{22, "k"}, {54, "p"}, {64, "G"}}, "B", 0, 0},
        {"first defender not a pawn", {{22, "k"}, {45, "g"}}, "B", 0, 0},
        {"no defender", {{22, "k"}}, "B", 0, 0},
    };
    expect_counts(cases, [](const image& im, const count_case&) {
        return slider_check_met_by_pawn(im.side, hand_slot(side_index(im.side), kind_bishop),
                                        im.of(55));
    });

    // An empty attacker list holds stale entries from earlier builds; they are never read.
    set_node({{22, "k"}}, "B", {}, {.depth = 3});
    attack_map.free.cell[55][0].from[0] = 54;
    attack_maps_written();
    cur_board[54] = gote | kind_pawn;
    EXPECT_EQ(slider_check_met_by_pawn(sente, hand_slot(1, kind_bishop), 55), 0);
    cur_board[54] = empty_code;
}

// Over the corpus: the mirrored position (half turn, colours exchanged) gives the mirrored
// candidates, tags included. Pieces are numbered from the side to move in both images so that
// attacker lists and the check generator visit them alike.
std::vector<std::string> corpus_checks(bool mirrored, int depth, int minimum, int pressure) {
    cur_ply = 0;
    refresh_cur_pointers();
    test::number_pieces_from_side(teban);
    game_stage = static_cast<std::uint8_t>(game_phase());
    select_piece_values(0);
    search_depth = depth;
    king_danger_state.enemy_pressure = static_cast<std::int16_t>(pressure);
    build_attack_maps();
    std::vector<std::string> out;
    if (is_in_check(teban)) return out;
    cur_movlist().count = 0;
    gen_check_candidates(teban, minimum);
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const auto sq = [mirrored](int q) { return mirrored ? 110 - q : q; };
        const std::string from = is_board_square(e.from)
                                     ? std::to_string(sq(e.from))
                                     : "*" + std::to_string(kind_of(cur_board[e.from]));
        out.push_back(from + " " + std::to_string(sq(target_of(e.to))) + " " +
                      std::to_string(e.to >> 7) + " " + std::to_string(e.priority) + " " +
                      std::to_string(e.tag));
    }
    cur_movlist().count = 0;
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CheckCandidatesCorpus, MirroredPositionsGiveMirroredChecks) {
    int candidates = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        for (const auto& [depth, minimum, pressure] :
             {std::tuple{0, 0, 0}, std::tuple{4, 35, 1}, std::tuple{5, 45, 2}}) {
            ASSERT_TRUE(test::set_sfen(sfen));
            const auto a = corpus_checks(false, depth, minimum, pressure);
            ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
            const auto b = corpus_checks(true, depth, minimum, pressure);
            EXPECT_EQ(a, b) << "depth " << depth;
            candidates += static_cast<int>(a.size());
        }
    }
    EXPECT_GT(candidates, 0);
}

// Random lines from the corpus: nothing of the position changes, every candidate is legal.
TEST(CheckCandidatesCorpus, SoakLeavesThePositionAndProposesLegalMoves) {
    const int total = test::soak_generator(
        [](int side) {
            search_depth = 2;
            king_danger_state.enemy_pressure = 0;
            gen_check_candidates(side, 0);
        },
        20u);
    EXPECT_GT(total, 0);
    test::soak_generator(
        [](int side) {
            game_stage = 2;
            search_depth = 1;
            gen_checks_depth_one(side);
        },
        21u, 2, 3);
}

TEST(CheckCandidatesCli, ListsTheChecksAboveTheMinimum) {
    // After the bishop trade gote drops its bishop on 45; sente's bishop drop on 15 checks the
    // king on 51 along the opened diagonal.
    const std::string moves = "+7776FU,-3334FU,+8822UM,-3122GI,+2868HI,-0045KA";
    const test::CliResult r =
        test::run_cli({"engine", "gen", "checks", "--moves", moves, "--min", "45"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "111 15 51 2\n");
    const test::CliResult high =
        test::run_cli({"engine", "gen", "checks", "--moves", moves, "--min", "52"});
    EXPECT_EQ(high.out, "");
    const test::CliResult bad = test::run_cli({"engine", "gen", "checks", "--min", "300"});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("--min takes 0-255"), std::string::npos);
}

}  // namespace
}  // namespace quendo
