// The king-zone attack: ring weights around the enemy king, the no-escape drop, the output
// caps, the check filter, the sacrifice verdicts, the root part's pins and guard-attacker
// support, the drop line limit, and the corpus properties (mirror image, nothing changed, only
// legal moves).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "generator_soak.h"
#include "movegen/attack_moves.h"
#include "movegen/king_zone_attack.h"
#include "movegen/offence.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "slot_numbering.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "target_fixture.h"

namespace quendo {
namespace {

// A drop is written with its kind letter, a board move with its square.
std::string from_text(int from) {
    if (is_board_square(from)) return std::to_string(from);
    return std::string(1, " PLNSGBRK"[kind_of(cur_board[from])]);
}

std::string move_text(int from, int to, int score) {
    return from_text(from) + " " + std::to_string(to) + " " + std::to_string(score);
}

// cur_ply's candidates, "from to priority" in list order.
std::string list_text() {
    std::string out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        out += (i ? ", " : "") + move_text(e.from, e.to, e.priority);
    }
    return out;
}

std::string table_text() {
    std::string out;
    for (int i = 0; i < king_zone_table.count; ++i) {
        const king_zone_entry& e = king_zone_table.entry[i];
        out += (i ? ", " : "") + move_text(e.from, e.to, e.score);
    }
    return out;
}

int table_score(int from, int to) {
    for (int i = 0; i < king_zone_table.count; ++i)
        if (king_zone_table.entry[i].from == from && king_zone_table.entry[i].to == to)
            return king_zone_table.entry[i].score;
    return -1000;
}

int drop_slot(int kind) {
    return hand_slot(side_index(teban), kind);
}

struct zone_call {
    int ply = 3;
    int minimum = 0;
    int flag = 0;
    int stage = 2;
};

void run_zone(const std::string& sfen, zone_call c) {
    ASSERT_TRUE(test::set_target_node(sfen, {.stage = c.stage, .ply = c.ply}));
    // Slots numbered from the side to move, so that a position and its mirror image list
    // attackers alike.
    test::number_pieces_from_side(teban);
    king_danger_state = {};
    gen_king_zone_attack(teban, c.minimum, c.flag);
}

// The attack-square generator's own score of a move onto the square.
int attack_score(int square, int from, int to) {
    gen_attack_moves(square, teban, 0);
    for (int i = 0; i < attack_move_list.count; ++i)
        if (attack_move_list.entry[i].from == from && attack_move_list.entry[i].to == to)
            return attack_move_list.entry[i].score;
    return -1000;
}

// The ring weight of a pattern square, read through a knight drop that reaches that square
// and no other pattern square. A king in the corner is attacked from the square diagonally out
// of it: the pattern square that would be the king's own becomes 22, weighted 50 when the
// attacker holds it at least as often as the defender (45 once the attacker's own attack is
// counted) and 30 when it is outnumbered there, plus 20 while the attacker does not reach it
// and the king has at most one free escape. The empty square in front of a king the defender
// guards once weighs 20 while the king's escape measure is above 0, else 10; a side square 0.
TEST(KingZone, RingWeights) {
    struct row {
        const char* name;
        const char* sfen;
        int pattern_square, knight_to, escape_measure, weight;
    };
    const row rows[] = {
        {"corner, outnumbered by the king", "8k/9/9/9/9/9/9/9/4K4 b N 1", 22, 34, 0, 30},
        {"corner, a lance holds it as often as the king", "8k/9/9/9/9/9/9/9/4K2L1 b N 1", 22, 34, 0,
         45},
        {"corner, a gold outnumbers the lance", "7gk/9/9/9/9/9/9/9/4K2L1 b N 1", 22, 34, 0, 25},
        {"corner, one free escape left", "7gk/8p/9/9/9/9/9/9/4K4 b N 1", 22, 34, 0, 50},
        {"in front, escape measure 0", "4k4/9/9/9/9/9/9/9/4K4 b N 1", 52, 64, 0, 10},
        {"in front, escape measure 2", "4k4/9/9/9/9/9/9/9/4K4 b N 1", 52, 64, 2, 20},
        {"beside", "4k4/9/9/9/9/9/9/9/4K4 b N 1", 61, 73, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(test::set_target_node(r.sfen, {.stage = 2, .ply = 3}));
        king_danger_state = {};
        king_danger_state.enemy_escape = static_cast<std::int16_t>(r.escape_measure);
        gen_king_zone_attack(sente, 0, 0);
        const int knight = drop_slot(kind_knight);
        EXPECT_EQ(table_score(knight, r.knight_to),
                  attack_score(r.pattern_square, knight, r.knight_to) + 5 + r.weight);
    }
}

// Every one of the king's squares is taken or held, so a pawn dropped next to it on a square
// the attacker holds as often as the defender scores 100 before its drop bonus and ring weight
// (61 is weighted -5), with no threat deduction and no minimum test; minimum 50 still takes
// its 38 off.
TEST(KingZone, DropBesideAKingWithoutEscapeScoresAHundred) {
    const char* sfen = "3gkg3/4p4/2S6/9/9/9/9/9/3RKR3 b P 1";
    run_zone(sfen, {.minimum = 0});
    EXPECT_EQ(table_text(), "P 62 100, P 43 53, P 63 53, P 42 48, 73 200 28, 73 72 27");
    run_zone(sfen, {.minimum = 50});
    EXPECT_EQ(table_text(), "P 62 62, P 43 15, P 63 15");
    EXPECT_EQ(list_text(), "P 62 62, P 43 15, P 63 15");
    // Gote attacking sente's king: every offset reflected.
    run_zone(test::mirror_sfen(sfen), {.minimum = 0});
    const int pawn = drop_slot(kind_pawn);
    EXPECT_EQ(table_score(pawn, 48), 100);
    EXPECT_EQ(table_score(pawn, 67), 53);
    EXPECT_EQ(table_score(pawn, 47), 53);
}

// The table is emitted highest first, nine entries at plies 0 to 2 and five deeper, whatever
// the scores; the gold drops next to the king are checks and never appear.
TEST(KingZone, OutputIsCutToNineNearTheRootAndFiveDeeper) {
    const char* sfen = "8k/9/9/9/9/9/9/9/4K4 b G 1";
    run_zone(sfen, {.ply = 3});
    EXPECT_EQ(king_zone_table.count, 12);
    EXPECT_EQ(list_text(), "G 23 254, G 32 243, G 13 198, G 33 198, G 24 174");
    run_zone(sfen, {.ply = 2});
    EXPECT_EQ(list_text(),
              "G 23 254, G 32 243, G 13 198, G 33 198, G 24 174, G 34 116, G 14 116, G 43 113, "
              "G 31 105");
    for (int to : {12, 21, 22}) EXPECT_EQ(table_score(drop_slot(kind_gold), to), -1000) << to;
}

// With flag 1 the saved list is taken as the side's checks unchanged; with flag 0 it is
// rebuilt from the moves onto the king.
TEST(KingZone, ChecksAreNeverProposed) {
    const char* sfen = "8k/9/9/9/9/9/9/9/4K4 b G 1";
    ASSERT_TRUE(test::set_target_node(sfen, {.stage = 2, .ply = 3}));
    const int gold = drop_slot(kind_gold);
    saved_check_moves = {};
    saved_check_moves.count = 1;
    saved_check_moves.move[0][0] = static_cast<std::uint8_t>(gold);
    saved_check_moves.move[0][1] = 23;
    gen_king_zone_attack(sente, 0, 1);
    EXPECT_EQ(saved_check_moves.count, 1);
    EXPECT_EQ(table_score(gold, 23), -1000);
    EXPECT_GT(table_score(gold, 12), 0) << "a check the saved list does not hold";

    cur_movlist().count = 0;
    gen_king_zone_attack(sente, 0, 0);
    EXPECT_EQ(saved_check_moves.count, 3);
    EXPECT_TRUE(saved_check_moves.contains(gold, 12));
    EXPECT_TRUE(saved_check_moves.contains(gold, 21));
    EXPECT_TRUE(saved_check_moves.contains(gold, 22));
    EXPECT_GT(table_score(gold, 23), 0);
    for (int i = 0; i < king_zone_table.count; ++i)
        EXPECT_FALSE(
            saved_check_moves.contains(king_zone_table.entry[i].from, king_zone_table.entry[i].to));
}

// Moves below the minimum: deeper than ply 1 they are dropped without asking the sacrifice
// test; at plies 0 and 1 its verdict decides (1 scores 50) and is asked once per move though
// the move attacks several pattern squares.
// Puts a scripted sacrifice test in place for one scope.
struct scoped_sacrifice_test {
    test::ScopedGlobals<int (*)(int, int, int)> keep{kzone_sacrifice_test};
    explicit scoped_sacrifice_test(int (*fn)(int, int, int)) { kzone_sacrifice_test = fn; }
};

struct sacrifice_script {
    static inline int answer = 0;
    static inline std::map<std::pair<int, int>, int> asked;
    static int run(int, int from, int to) {
        ++asked[{from, to}];
        return answer;
    }
};

TEST(KingZone, SacrificeVerdictsAreAskedNearTheRootOnly) {
    // The gold drops on 32 and 42, next to the gote gold and silver, score below 50; the one on
    // 32 attacks four pattern squares (31, 21, 22, 33), the one on 42 two (31, 32).
    const char* sfen = "6sgk/9/9/9/9/9/9/9/4K4 b G 1";
    struct row {
        int ply;
        int answer;
        bool asked;
        int score_32, score_42;
    };
    const row rows[] = {
        {3, 1, false, -1000, -1000},
        {1, 0, true, -1000, -1000},
        {1, 1, true, 91, 29},
    };
    const scoped_sacrifice_test hook(sacrifice_script::run);
    for (const row& r : rows) {
        SCOPED_TRACE(r.ply * 10 + r.answer);
        sacrifice_script::answer = r.answer;
        sacrifice_script::asked.clear();
        run_zone(sfen, {.ply = r.ply, .minimum = 50});
        const int gold = drop_slot(kind_gold);
        using asked_map = std::map<std::pair<int, int>, int>;
        const asked_map expected =
            r.asked ? asked_map{{{gold, 32}, 1}, {{gold, 42}, 1}} : asked_map{};
        EXPECT_EQ(sacrifice_script::asked, expected);
        EXPECT_EQ(table_score(gold, 32), r.score_32);
        EXPECT_EQ(table_score(gold, 42), r.score_42);
        EXPECT_EQ(table_score(gold, 23), 121) << "scored above the minimum, never asked";
    }
}

// Below the minimum, a drop into the enemy camp that the side's own pawn backs (first
// attacker, at least as many attackers as the defender) is kept at 50 without a sacrifice
// test: the bishop dropped on 53 against the gold on 62 reaches 62 and 42, each weighted 3, so
// 2 * (50 - 38 + 5) + 3 + 3. Backed first by a gold it is left to the sacrifice test, which
// answers "lost" here. (At the root the drop line limit allows the three bishop drops already
// on the 17-62 diagonal.)
TEST(KingZone, PawnBackedCampDropKeptBelowTheMinimum) {
    struct row {
        const char* sfen;
        int score;
        bool asked;
    };
    const scoped_sacrifice_test hook(sacrifice_script::run);
    sacrifice_script::answer = 0;
    for (const row& r : {row{"4k4/3g5/9/4P4/9/9/9/9/4K4 b B 1", 40, false},
                         row{"4k4/3g5/9/4G4/9/9/9/9/4K4 b B 1", -1000, true}}) {
        SCOPED_TRACE(r.sfen);
        sacrifice_script::asked.clear();
        run_zone(r.sfen, {.ply = 0, .minimum = 50});
        const int bishop = drop_slot(kind_bishop);
        EXPECT_EQ(table_score(bishop, 53), r.score);
        EXPECT_EQ(sacrifice_script::asked.count({bishop, 53}), r.asked ? 1u : 0u);
    }
}

// At the root, a rook on the empty squares beyond a defender on the king's file pins it (30 +
// the gold's base value), dropped or moved there by a rook that does not already reach the
// gold; 54, which the gold guards, is passed over.
TEST(KingZone, RootPinsThroughAKingDefender) {
    run_zone("4k4/9/4g4/9/9/9/1R7/9/8K b R 1", {.ply = 0});
    const int rook = drop_slot(kind_rook);
    std::string pins;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if ((e.from == rook || e.from == 87) && file_of(e.to) == 5 && rank_of(e.to) >= 4)
            pins += (pins.empty() ? "" : ", ") + move_text(e.from, e.to, e.priority);
    }
    EXPECT_EQ(pins, "R 55 39, R 56 39, R 57 39, 87 57 39, R 58 39, R 59 39");
}

// Moves that defend the pawn on 53, the attacker of the silver next to the king: at minimum
// 50 the ninth ends the generator, so nothing follows the eighth; at minimum 45 all nine are
// added.
TEST(KingZone, NinthGuardAttackerSupportEndsTheGeneratorAtMinimumFifty) {
    const char* sfen = "4k4/4s4/4P4/9/9/9/9/9/K8 b GGSSNNLL 1";
    // The ring moves below the minimum are judged lost, so only the support moves follow. The
    // lance and knight support moves merge into what the knight approach and the slider cut
    // added before them; the silver and gold ones end the list, and at minimum 50 the ninth
    // support move (G 44) ends the generator.
    const scoped_sacrifice_test hook([](int, int, int) { return 0; });
    const std::string last = "S 54 15, S 64 15, S 44 15, G 54 15, G 64 15";
    run_zone(sfen, {.ply = 0, .minimum = 50});
    std::string list = list_text();
    ASSERT_GE(list.size(), last.size());
    EXPECT_EQ(list.substr(list.size() - last.size()), last);
    for (const char* support : {"L 59 ", "N 45 ", "N 65 "})
        EXPECT_NE(list.find(support), std::string::npos) << support;
    run_zone(sfen, {.ply = 0, .minimum = 45});
    EXPECT_NE(list_text().find(last + ", G 44 15"), std::string::npos) << list_text();
}

// The drop line limit over a hand-filled table: only bishop and rook drops count, a drop
// already in the table passes, and more than four drops of the kind on the same line toward
// the pattern square (more than two off the root) refuse it.
TEST(KingZone, DropLineLimit) {
    ASSERT_TRUE(test::set_target_node("4k4/9/9/9/9/9/9/9/4K4 b RBG 1", {.stage = 2}));
    const int rook = drop_slot(kind_rook), bishop = drop_slot(kind_bishop),
              gold = drop_slot(kind_gold);
    auto fill = [](std::vector<std::pair<int, int>> moves) {
        king_zone_table.count = 0;
        for (auto [from, to] : moves)
            king_zone_table.entry[king_zone_table.count++] = {from, to, 1};
    };
    // X = 52; rook drops on file 5 below it all lie on the line 52 -> 59 (step +1).
    const std::vector<std::pair<int, int>> on_file = {
        {rook, 54}, {rook, 55}, {rook, 56}, {rook, 57}, {rook, 58}};
    struct row {
        const char* name;
        int from, to, ply;
        std::vector<std::pair<int, int>> table;
        int expected;
    };
    const std::vector<row> rows = {
        {"board move", 59, 58, 0, on_file, 0},
        {"gold drop", gold, 53, 0, on_file, 0},
        {"five on the line at the root", rook, 53, 0, on_file, 1},
        {"four on the line at the root", rook, 53, 0, {on_file.begin(), on_file.end() - 1}, 0},
        {"three on the line off the root", rook, 53, 1, {on_file.begin(), on_file.end() - 2}, 1},
        {"two on the line off the root", rook, 53, 1, {on_file.begin(), on_file.end() - 3}, 0},
        {"the same drop is in the table", rook, 55, 0, on_file, 0},
        {"bishops are counted apart", bishop, 53, 0, on_file, 0},
        {"other lines do not count",
         rook,
         53,
         0,
         {{rook, 42}, {rook, 32}, {rook, 22}, {rook, 62}, {rook, 72}},
         0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        cur_ply = r.ply;
        fill(r.table);
        EXPECT_EQ(kzone_drop_line_limit(r.from, r.to, 52), r.expected);
    }
    cur_ply = 0;
    refresh_cur_pointers();
}

// The generator as the brinkmate search calls it, (side, 0, 0), and as the hub does, over the
// corpus and short random lines: nothing of the position changes and every move is legal.
TEST(KingZone, SoakLeavesThePositionAndProposesLegalMoves) {
    for (auto [minimum, flag] : {std::pair{0, 0}, std::pair{45, 0}}) {
        const int total = test::soak_generator(
            [m = minimum, f = flag](int side) {
                king_danger_state = {};
                gen_king_zone_attack(side, m, f);
            },
            20261215u + minimum, 3, 1);
        EXPECT_GT(total, 0);
    }
}

using candidate = std::tuple<int, int, int>;

int mirror(int square) {
    return is_board_square(square) ? 110 - square : square;
}

std::vector<candidate> zone_candidates(bool mirrored) {
    cur_ply = 0;
    refresh_cur_pointers();
    test::number_pieces_from_side(teban);
    game_stage = 2;
    select_piece_values(0);
    king_danger_state = {};
    cur_movlist().count = 0;
    gen_king_zone_attack(teban, 0, 0);
    std::vector<candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        const int from = is_board_square(e.from) ? (mirrored ? mirror(e.from) : e.from)
                                                 : 200 + kind_of(cur_board[e.from]);
        const int to = (mirrored ? mirror(target_of(e.to)) : target_of(e.to)) | (e.to & 0x80);
        out.emplace_back(from, to, e.priority);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<int> priorities(const std::vector<candidate>& list) {
    std::vector<int> out;
    for (const candidate& c : list) out.push_back(std::get<2>(c));
    std::sort(out.begin(), out.end());
    return out;
}

// The mirror image gives the mirrored moves. Equal scores keep the order the attack-square
// generator listed them in, so where the output cut falls among ties the lists are compared by
// their priorities.
TEST(KingZone, MirroredPositionsGiveMirroredCandidates) {
    int candidates = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        if (is_in_check(teban)) continue;
        const auto a = zone_candidates(false);
        ASSERT_TRUE(test::set_sfen(test::mirror_sfen(sfen)));
        const auto b = zone_candidates(true);
        candidates += static_cast<int>(a.size());
        if (a != b) {
            EXPECT_EQ(priorities(a), priorities(b));
        }
    }
    EXPECT_GT(candidates, 0);
}

}  // namespace
}  // namespace quendo
