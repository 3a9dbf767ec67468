// The root tests: the evasion filter's budgets and its play-to-the-end rule (scripted mates and a
// real position), the futile check, the safe capture, the threat test and the time cap of the
// sub-budgets; sente cases and their colour mirrors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "movegen/defence.h"
#include "position/move_rules.h"
#include "position/tsume_line.h"
#include "search/move_estimate.h"
#include "search/node_leaf.h"
#include "search/node_select.h"
#include "search/root_tests.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "target_fixture.h"
#include "tsume/long_hash.h"
#include "tsume/mate_result.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

// One trial evaluation as the filter asked for it: the move is read from tsume_line[0], the last
// three fields are the arguments the hook received. Tests compare these records with the budgets
// and move order they expect.
struct probe_call {
    int from;
    int to;
    int plies;
    int quick;
    int budget;
};
// Shared between the hook and the test bodies. Tests that install the hook clear it before running
// the filter, because its size is also the index of the next call into probe_lengths and
// probe_reply_to.
std::vector<probe_call> probe_calls;
// A call past the end of this list answers 0, no mate, so leaving it empty lets every trial move
// survive.
std::vector<int> probe_lengths;   // the mate length answered per call, in call order
std::vector<int> probe_reply_to;  // the destination of the mating first move, 0 any other
// When not empty, the mate length by the trial move's destination (from square 12 up): the
// filter's removals change the order in which it meets the moves.
std::vector<int> probe_length_by_to;

// The engine keeps its state in globals, so whatever a test here changes must be put back before
// the next one runs. The fixture does that in one place, which also covers tests left early by a
// failed ASSERT.
class RootTestsTest : public test::BackendFixture {
  protected:
    void TearDown() override {
        // With the hook left installed, a later test meant to run the real mate search would get
        // scripted answers instead.
        evasion_probe_hook = nullptr;
        // The probe looks at this list before probe_lengths, so a leftover from one test would
        // override the lengths another one scripts.
        probe_length_by_to.clear();
        // The resting value is 1, not 0: tests that need the rule off set it themselves.
        play_to_end = 1;
        mate_result_store_on = 0;
        think_time_limit = 0;
        search_level = 0;
        root_threat_mode = 0;
        threat_length = 0;
        user_abort = 0;
        for (search_line_entry& e : game_line_before_root) e = {};
        for (auto& t : chosen_move_tag) t = 0;
        tsume_long_hash_free();
        // The ply goes back first and the pointers are refreshed after it. The same pair follows
        // wherever this code returns to the root ply.
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    // Sets the position up as written or with colours swapped. The function has to return void
    // because ASSERT_TRUE leaves by a plain return.
    void set(const std::string& sfen, bool mirrored) {
        ASSERT_TRUE(test::set_target_node(mirrored ? test::mirror_sfen(sfen) : sfen));
    }
};

// Meant for board squares only. Hand slots, numbered from 100 up, are passed on unmirrored, so
// callers with a mixed value separate the two first.
int sq(int square, bool mirrored) {
    return mirrored ? test::mirror_square(square) : square;
}
// Mirrors the square and carries the promotion bit across unchanged. For 41 | 0x80, which is 169,
// the mask gives back 41, that square is mirrored, and the bit is added again.
int to_byte(int to, bool mirrored) {
    return sq(to & 0x7F, mirrored) | (to & promote_flag);
}

// ---- The evasion filter with scripted mates ----------------------------------------------------

int probe(int, int plies, int quick, int budget) {
    // The filter must already have played the trial move when it asks for a mate, so the hook
    // expects to run one ply below the root.
    EXPECT_EQ(cur_ply, 1);
    // Taken before the push, so the first call has index 0 and reads the first scripted length and
    // reply.
    const std::size_t n = probe_calls.size();
    probe_calls.push_back({tsume_line[0].from, tsume_line[0].to, plies, quick, budget});
    // The solver leaves its mating first move in cur_move, and the hook imitates that. Square 99
    // stands in when no reply is scripted, so that only a scripted destination can match the
    // square of the dropped piece.
    cur_move = {11, static_cast<std::uint8_t>(
                        n < probe_reply_to.size() && probe_reply_to[n] ? probe_reply_to[n] : 99)};
    if (!probe_length_by_to.empty()) {
        // Square 12 gives index 0, 13 gives 1 and 14 gives 2, matching the first drops
        // fill_gold_drops makes. A square below 12 wraps to a huge unsigned value, fails the size
        // test and answers 0.
        const std::size_t k = target_of(tsume_line[0].to) - 12;
        return k < probe_length_by_to.size() ? probe_length_by_to[k] : 0;
    }
    return n < probe_lengths.size() ? probe_lengths[n] : 0;
}

// A roomy position with golds, pawns, lances and knights in hand: drops give lists of any size.
const std::string roomy = "4k4/9/9/9/9/9/9/9/4K4 b 2G2P2L2N 1";

// Builds a list of exactly count gold drops by walking the squares upwards from 12 and taking the
// empty ones. In the roomy position a count of 3 gives drops on 12, 13 and 14. Legality is not
// tested, since the scripted probe needs only distinct destinations.
void fill_gold_drops(int count) {
    movlist_t& list = movlist[0];
    list.count = 0;
    const int gold = find_hand_slot(teban, kind_gold);
    for (int s = 12; s <= 98 && list.count < count; ++s)
        if (is_board_square(s) && cur_board[s] == empty_code) movlist_add(gold, s, 10);
    // Guards the callers' arithmetic: a position with too few empty squares would otherwise give a
    // shorter list and misleading budget expectations.
    ASSERT_EQ(list.count, count);
}

// The probe answers no mate throughout, so each move is searched once, none is removed, and the
// recorded calls show the budget and depth for that list length.
TEST_F(RootTestsTest, EvasionFilterBudgetsByListLength) {
    struct budget_case {
        int count;
        int budget;
        int plies;
    };
    // The filter is called with 7 plies. Five moves get 500 and two extra plies, while 6 and 31
    // moves get 300 at the plain depth. From 32 moves the expected values fit a total of 5000
    // divided by the count: 5000 / 32 = 156 rounded down, and 5000 / 40 = 125.
    for (const budget_case& c :
         {budget_case{40, 125, 7}, budget_case{5, 500, 9}, budget_case{6, 300, 7},
          budget_case{31, 300, 7}, budget_case{32, 156, 7}}) {
        SCOPED_TRACE(c.count);
        set(roomy, false);
        fill_gold_drops(c.count);
        probe_calls.clear();
        probe_lengths.clear();
        probe_reply_to.clear();
        evasion_probe_hook = probe;
        evasion_filter_ran = 0;
        // Taken after the list is filled, so the comparison shows that playing and taking back the
        // trial moves left the position as it was.
        const test::state_snapshot before = test::state_snapshot::take();
        EXPECT_EQ(evasion_mate_filter(sente, 7, 3), 0);
        EXPECT_TRUE(before == test::state_snapshot::take());
        EXPECT_EQ(evasion_filter_ran, 1);
        EXPECT_EQ(mate_result_store_on, 0);
        ASSERT_EQ(static_cast<int>(probe_calls.size()), c.count);
        for (const probe_call& p : probe_calls) {
            EXPECT_EQ(p.budget, c.budget);
            EXPECT_EQ(p.plies, c.plies);
            EXPECT_EQ(p.quick, 3);
        }
        EXPECT_EQ(movlist[0].count, c.count);
    }
}

// Which moves stay: the losing ones go; when all lose, the longest-resisting one stays alone
// with play-to-the-end on or a mate of 5 plies or more, else the list is empty.
TEST_F(RootTestsTest, EvasionFilterKeepsSurvivorsOrTheLongestResistance) {
    // A result of 1 goes with a single losing move kept for its resistance. A result of 0 covers
    // both survivors and an empty list, so the count has to be read as well.
    struct keep_case {
        std::vector<int> lengths;
        int play;
        int result;
        int kept;     // list count afterwards
        int longest;  // index of the move that stays alone, -1 when not alone
    };
    // In the second case all three mates are equal and the first move stays. In the fourth, play
    // is 0 but the mate of 5 is long enough to stay. In the last, lengths 3, 0, 7 keep only the
    // middle move: once one move survives, even the mate of 7 goes.
    const keep_case cases[] = {
        {{3, 3, 3}, 0, 0, 0, -1}, {{3, 3, 3}, 1, 1, 1, 0},  {{1, 3, 1}, 1, 1, 1, 1},
        {{1, 5, 3}, 0, 1, 1, 1},  {{0, 3, 0}, 1, 0, 2, -1}, {{3, 0, 7}, 0, 0, 1, -1},
    };
    for (const keep_case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.lengths[0] << c.lengths[1] << c.lengths[2] << " " << c.play);
        set(roomy, false);
        fill_gold_drops(3);
        // The filter edits the list in place, so the expected index refers to this copy in the
        // original order.
        const movlist_t original = movlist[0];
        probe_calls.clear();
        probe_lengths.clear();
        probe_length_by_to = c.lengths;
        probe_reply_to.clear();
        evasion_probe_hook = probe;
        play_to_end = static_cast<std::uint8_t>(c.play);
        EXPECT_EQ(evasion_mate_filter(sente, 3, 0), c.result);
        ASSERT_EQ(movlist[0].count, c.kept);
        if (c.longest >= 0) {
            EXPECT_EQ(movlist[0].entry[0].from, original.entry[c.longest].from);
            EXPECT_EQ(movlist[0].entry[0].to, original.entry[c.longest].to);
        }
    }
}

// A pawn drop mated by a capture on its square marks the square: a later lance drop there is
// removed unsearched, a knight drop still searched.
TEST_F(RootTestsTest, EvasionFilterSkipsDropsOnAFailedPawnSquare) {
    set(roomy, false);
    // Four drops, three of them on 55, with three scripted answers. The pawn drop loses to a reply
    // on 55 and marks that square, the gold drop on 56 loses without a scripted reply, and the
    // knight drop gets 0 and survives. The lance drop uses up no answer.
    movlist_t& list = movlist[0];
    list.count = 0;
    movlist_add(find_hand_slot(sente, kind_pawn), 55, 30);
    movlist_add(find_hand_slot(sente, kind_lance), 55, 20);
    movlist_add(find_hand_slot(sente, kind_knight), 55, 10);
    movlist_add(find_hand_slot(sente, kind_gold), 56, 5);
    ASSERT_EQ(list.count, 4);
    probe_calls.clear();
    probe_lengths = {3, 3, 0};
    probe_reply_to = {55};
    evasion_probe_hook = probe;
    EXPECT_EQ(evasion_mate_filter(sente, 3, 0), 0);
    // Three calls for four moves is the proof that one drop was removed without a search. It is an
    // ASSERT because the lines after it index the records.
    ASSERT_EQ(probe_calls.size(), 3u);
    EXPECT_EQ(probe_calls[0].to, 55);
    EXPECT_EQ(probe_calls[1].to, 56);  // the knight drop took the lance drop's slot
    EXPECT_EQ(probe_calls[2].to, 55);
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entry[0].to, 55);
    // Two of the drops share square 55, so the destination alone does not tell which one survived.
    // The board array also holds the piece behind a hand slot, which gives the kind.
    EXPECT_EQ(kind_of(cur_board[list.entry[0].from]), kind_knight);
}

// ---- The evasion filter on a real threat
// ---------------------------------------------------------

// Sente's king in the corner; gote threatens a knight drop on 27 with mate and every defence
// loses. The kept move is the one whose mate is longest, as the solver finds it move by move.
// The opponent's mate length after the side's move, searched as the filter does for a list of
// more than five moves.
int mate_after(int side, const movlist_entry& e) {
    // Read before the move is played, because the destination is overwritten then and unhash_move
    // needs the captured piece later. A drop captures nothing.
    const int captured = is_drop_from(e.from) ? empty_code : cur_board[target_of(e.to)];
    cur_move = {e.from, e.to};
    ++cur_ply;
    // The move is played on a copy one ply down, so the parent position stays available to return
    // to.
    copy_parent_ply();
    make_current_move();
    // Depth 3 matches the filter calls these results are compared with, and 300 is the budget for
    // a list of 6 to 31 moves. Other values could find different mate lengths.
    const int mate = mate_search_root(opponent_of(side), 0, 3, 300);
    // Going back means returning to the root ply and its pointers, then taking the move out of the
    // hash and rebuilding the attack maps for the root position.
    cur_ply = 0;
    refresh_cur_pointers();
    unhash_move(e.from, e.to, captured);
    build_attack_maps();
    return mate;
}

// Measures each defence separately with mate_after, then runs the filter on the same list and
// compares. With the rule off nothing may remain; with it on, one legal move with the longest mate
// must.
TEST_F(RootTestsTest, EveryDefenceLosesPlayToTheEndKeepsTheLongest) {
    const std::string boxed = test::sfen_of(
        {{19, "K"}, {51, "k"}, {52, "g"}, {37, "s"}, {36, "n"}, {26, "n"}, {38, "+p"}}, "PSn");
    for (bool mirrored : {false, true})
        for (int play : {0, 1}) {
            SCOPED_TRACE(testing::Message() << play << (mirrored ? " mirrored" : ""));
            const int side = mirrored ? gote : sente;
            set(boxed, mirrored);
            search_level = 4;
            // The threat goes into cur_move, a drop from slot 113 on 27, because the defence
            // generator works against that move. Only the square is mirrored, the slot number is
            // the same for both colours.
            cur_move = {113, static_cast<std::uint8_t>(sq(27, mirrored))};
            ASSERT_GT(gen_defence(side), 5);
            // A private copy, since the position is set up again before the filter runs and the
            // same list must then be put back.
            const movlist_t defences = movlist[0];
            int longest = 0;
            for (int i = 0; i < defences.count; ++i) {
                const int mate = mate_after(side, defences.entry[i]);
                EXPECT_GT(mate, 0)
                    << int(defences.entry[i].from) << " " << int(defences.entry[i].to);
                longest = std::max(longest, mate);
            }
            // A mate of 5 plies or more would be kept even with the rule off, so the empty list
            // expected for play 0 holds only while the longest stays below 5.
            ASSERT_LT(longest, 5);
            set(boxed, mirrored);
            movlist[0] = defences;
            play_to_end = static_cast<std::uint8_t>(play);
            const test::state_snapshot before = test::state_snapshot::take();
            const int result = evasion_mate_filter(side, 3, 0);
            EXPECT_TRUE(before == test::state_snapshot::take());
            EXPECT_EQ(mate_result_store_on, 0);
            if (play == 0) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(movlist[0].count, 0);
                continue;
            }
            EXPECT_EQ(result, 1);
            ASSERT_EQ(movlist[0].count, 1);
            const movlist_entry kept = movlist[0].entry[0];
            EXPECT_EQ(check_move(kept.from, kept.to, side), move_legal);
            set(boxed, mirrored);
            // The kept move is searched again instead of being compared with a particular entry,
            // because several defences may share the longest mate.
            EXPECT_EQ(mate_after(side, kept), longest);
        }
}

// ---- The mate search at the root --------------------------------------------------------------

TEST_F(RootTestsTest, MateSearchRootFindsTheMateAndPutsTheFlagBack) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        // A gold drop on 52 mates the king on 51 held by the pawn-supported square.
        set(test::sfen_of({{51, "k"}, {53, "P"}, {59, "K"}}, "G"), mirrored);
        mate_result_store_on = 0;
        const int side = mirrored ? gote : sente;
        EXPECT_EQ(mate_search_root(side, 0, 3, 1000), 1);
        // On success the mating first move is left in cur_move. It has to be read before the next
        // search, which may replace it.
        EXPECT_EQ(target_of(cur_move.to), sq(52, mirrored));
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(mate_result_store_on, 0);
        // No mate for the other side.
        EXPECT_EQ(mate_search_root(opponent_of(side), 0, 3, 1000), 0);
    }
}

// ---- The futile check ---------------------------------------------------------------------------

TEST_F(RootTestsTest, FutileCheckTable) {
    // One position per row, written for sente. An expected 1 means the check only gives the piece
    // away, 0 that it is not judged futile.
    struct futile_case {
        const char* name;
        std::vector<test::placement> pieces;
        const char* hand;
        int from;  // 0: a drop of the hand's first piece
        int to;
        int expected;
    };
    // Rows come in near pairs that differ in one fact. A pawn on 53 supports the gold on 52 and
    // turns 1 into 0. The silver going from 42 to 41 attacks the king on 51 only as a promoted
    // piece, so the same move without the flag is no check. The rook on 53 is recaptured by the
    // silver on 62 in both last rows, but winning a gold instead of a pawn makes the check
    // worthwhile.
    const futile_case cases[] = {
        {"undefended gold drop", {{51, "k"}, {61, "g"}, {59, "K"}}, "G", 0, 52, 1},
        {"gold drop defended once", {{51, "k"}, {61, "g"}, {53, "P"}, {59, "K"}}, "G", 0, 52, 0},
        {"drop out of reach", {{51, "k"}, {61, "g"}, {59, "K"}}, "G", 0, 58, 0},
        {"drop no one takes", {{51, "k"}, {59, "K"}, {41, "l"}, {61, "l"}}, "L", 0, 55, 0},
        {"silver alone", {{51, "k"}, {61, "g"}, {63, "S"}, {59, "K"}}, "", 63, 52, 1},
        {"silver supported",
         {{51, "k"}, {61, "g"}, {63, "S"}, {53, "P"}, {59, "K"}},
         "",
         63,
         52,
         0},
        {"silver checks only promoted", {{51, "k"}, {42, "S"}, {59, "K"}}, "", 42, 41 | 0x80, 1},
        {"silver unpromoted no check", {{51, "k"}, {42, "S"}, {59, "K"}}, "", 42, 41, 0},
        {"rook takes a pawn",
         {{51, "k"}, {62, "s"}, {53, "p"}, {58, "R"}, {99, "K"}},
         "",
         58,
         53,
         1},
        {"rook takes a gold",
         {{51, "k"}, {62, "s"}, {53, "g"}, {58, "R"}, {99, "K"}},
         "",
         58,
         53,
         0},
    };
    for (bool mirrored : {false, true})
        for (const futile_case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mirrored ? " mirrored" : ""));
            set(test::sfen_of(std::span<const test::placement>(c.pieces), c.hand), mirrored);
            const int side = mirrored ? gote : sente;
            // A from of 0 marks a drop. Each of those rows has exactly one piece in hand, so it
            // sits in the first slot.
            const int from = c.from ? sq(c.from, mirrored) : first_hand_slot;
            const test::state_snapshot before = test::state_snapshot::take();
            EXPECT_EQ(is_futile_check(side, from, to_byte(c.to, mirrored)), c.expected);
            EXPECT_TRUE(before == test::state_snapshot::take());
        }
}

// ---- The safe capture ---------------------------------------------------------------------------

TEST_F(RootTestsTest, SafeCaptureTable) {
    struct capture_case {
        const char* name;
        std::vector<test::placement> pieces;
        int from;
        int to;
        int expected;
    };
    // The king rows show how support counts. The king on 44 can retake on 45 against one attacker,
    // but not when a gold on 46 also covers the square. The rook on 65 counts too, since the gold
    // leaving 55 opens the rank to 45. The two tokin rows differ only in the distance of sente's
    // king, 49 against 99.
    const capture_case cases[] = {
        {"knight takes a defended rook",
         {{57, "N"}, {45, "r"}, {44, "g"}, {99, "K"}, {11, "k"}},
         57,
         45,
         1},
        {"silver takes a pawn-defended gold",
         {{56, "S"}, {45, "g"}, {44, "p"}, {99, "K"}, {11, "k"}},
         56,
         45,
         0},
        {"silver takes a loose gold", {{56, "S"}, {45, "g"}, {99, "K"}, {11, "k"}}, 56, 45, 1},
        {"pawn takes a defended silver",
         {{46, "P"}, {45, "s"}, {44, "g"}, {99, "K"}, {11, "k"}},
         46,
         45,
         1},
        {"silver takes a defended bishop",
         {{56, "S"}, {45, "b"}, {44, "g"}, {99, "K"}, {11, "k"}},
         56,
         45,
         0},
        {"pawn capture is not considered", {{56, "S"}, {45, "p"}, {99, "K"}, {11, "k"}}, 56, 45, 0},
        {"king-defended gold, one attacker",
         {{56, "S"}, {45, "g"}, {44, "k"}, {99, "K"}},
         56,
         45,
         0},
        {"king-defended gold, two attackers",
         {{56, "S"}, {46, "G"}, {45, "g"}, {44, "k"}, {99, "K"}},
         56,
         45,
         1},
        {"king-defended gold, rook behind",
         {{55, "G"}, {65, "R"}, {45, "g"}, {44, "k"}, {99, "K"}},
         55,
         45,
         1},
        {"tokin near the king", {{57, "G"}, {47, "+p"}, {49, "K"}, {11, "k"}}, 57, 47, 1},
        {"tokin far from the king", {{57, "G"}, {47, "+p"}, {99, "K"}, {11, "k"}}, 57, 47, 0},
    };
    for (bool mirrored : {false, true})
        for (const capture_case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mirrored ? " mirrored" : ""));
            set(test::sfen_of(std::span<const test::placement>(c.pieces)), mirrored);
            const int side = mirrored ? gote : sente;
            EXPECT_EQ(safe_capture_move(side, sq(c.from, mirrored), sq(c.to, mirrored)),
                      c.expected);
        }
}

// ---- The threat test ---------------------------------------------------------------------------

TEST_F(RootTestsTest, ThreatPossibleTable) {
    // Describes the opponent's last move and the side's own earlier choice, from which the test
    // decides whether a threat is worth searching for. An expected 0 means the search can be
    // skipped.
    struct threat_case {
        const char* name;
        std::vector<test::placement> extra;  // gote pieces besides the kings
        int move_no;
        int tag;   // the chosen-move tag this think reads
        int from;  // the opponent's last move; 0 none
        int to;
        const char* piece;
        const char* captured;
        int expected;
    };
    // Most rows vary the quiet gold move 31 to 32, which answers 0 with the king on 19. Landing on
    // 37 is two files and two ranks away and answers 1, landing on 23 is six ranks away and
    // answers 0. Tag 66 is 64 + 2 yet answers 0, so tag 2 is not found by masking low bits. The
    // lance rows depend on direction: a gote lance on 91 looks towards 93, one on 95 looks away
    // from it.
    const threat_case cases[] = {
        {"early in the game", {}, 1, 0, 31, 32, "g", "", 1},
        {"no record move", {}, 10, 0, 0, 0, "", "", 1},
        {"a quiet gold move far away", {}, 10, 0, 31, 32, "g", "", 0},
        {"threat mark on the previous choice", {}, 10, 0x85, 31, 32, "g", "", 1},
        {"tag 2 on the previous choice", {}, 10, 2, 31, 32, "g", "", 1},
        {"weak check tag is not tag 2", {}, 10, 66, 31, 32, "g", "", 0},
        {"a lance drop", {}, 10, 0, 113, 93, "l", "", 1},
        {"a gold drop far away", {}, 10, 0, 113, 93, "g", "", 0},
        {"a dragon move", {}, 10, 0, 82, 83, "+r", "", 1},
        {"landing near the king", {}, 10, 0, 36, 37, "g", "", 1},
        {"landing six away", {}, 10, 0, 33, 23, "g", "", 0},
        {"a capture", {}, 10, 0, 31, 32, "g", "P", 1},
        {"vacating a rook's rank", {{81, "r"}}, 10, 0, 31, 32, "g", "", 1},
        {"vacating a horse's diagonal", {{64, "+b"}}, 10, 0, 31, 32, "g", "", 1},
        {"vacating ahead of a lance", {{91, "l"}}, 10, 0, 93, 82, "s", "", 1},
        {"vacating behind a lance", {{95, "l"}}, 10, 0, 93, 82, "s", "", 0},
    };
    for (bool mirrored : {false, true})
        for (const threat_case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (mirrored ? " mirrored" : ""));
            std::vector<test::placement> pieces = {{19, "K"}, {51, "k"}};
            pieces.insert(pieces.end(), c.extra.begin(), c.extra.end());
            set(test::sfen_of(std::span<const test::placement>(pieces), "l"), mirrored);
            const int side = mirrored ? gote : sente;
            const int opp = opponent_of(side);
            cur_move_no = c.move_no;
            chosen_move_tag[c.move_no] = static_cast<std::uint8_t>(c.tag);
            search_line_entry last;
            if (c.to) {
                // Slot numbers such as 113 pass through untouched, only board squares are
                // mirrored.
                last.from =
                    static_cast<std::uint8_t>(c.from >= 100 ? c.from : sq(c.from, mirrored));
                last.to = static_cast<std::uint8_t>(sq(c.to, mirrored));
                // The index skips a leading plus sign, so "+r" reads the r and "g" reads the g.
                // The mask drops the colour that comes with the letter, and the mover's colour is
                // set instead, which lets one row serve both sides.
                last.piece = static_cast<std::uint8_t>(
                    (test::sfen_code(c.piece[c.piece[0] == '+'], c.piece[0] == '+') & 0x0F) | opp);
                // A captured piece belonged to the side now to move, so it gets that colour and
                // not the mover's.
                if (*c.captured)
                    last.captured = static_cast<std::uint8_t>(
                        (test::sfen_code(c.captured[0], false) & 0x0F) | side);
            }
            game_line_before_root[0] = last;
            EXPECT_EQ(threat_possible(side), c.expected);
            chosen_move_tag[c.move_no] = 0;
        }
}

// ---- The time cap ------------------------------------------------------------------------------

TEST_F(RootTestsTest, SubBudgetsAreCappedByTheTimeLeft) {
    // A limit of 0 means no limit, and budgets then come back as they are, including 0.
    think_time_limit = 0;
    EXPECT_EQ(root_budget_cap(500), 500);
    EXPECT_EQ(root_budget_cap(0), 0);
    think_time_limit = 10;
    think_ticks_start();
    EXPECT_EQ(root_budget_cap(500), 500);
    // Moving the start back 9900 ticks leaves about 100 of the 10 seconds. The bounds are
    // inequalities because the clock keeps running between the calls.
    think_ticks_base = tick_count() - 9900;
    EXPECT_LE(root_budget_cap(500), 100);
    EXPECT_GE(root_budget_cap(500), 1);
    EXPECT_LE(root_budget_cap(0), 100);  // "no limit" never survives a time limit
    think_ticks_base = tick_count() - 20000;
    // Once the time is overrun the cap stops at 1. It may not reach 0, since a budget of 0 would
    // mean an unlimited search.
    EXPECT_EQ(root_budget_cap(500), 1);
}

// ---- The threat defence list --------------------------------------------------------------------

TEST_F(RootTestsTest, ThreatDefenceListSetsTheThreatModeAndFilters) {
    const std::string boxed = test::sfen_of(
        {{19, "K"}, {51, "k"}, {52, "g"}, {37, "s"}, {36, "n"}, {26, "n"}, {38, "+p"}}, "PSn");
    set(boxed, false);
    search_level = 3;
    // With the rule off the filter may empty the list, so the test expects no particular count and
    // checks the legality of whatever remains.
    play_to_end = 0;
    evasion_filter_ran = 0;
    cur_move = {113, 27};
    threat_defence_list(sente, 1, 5);
    EXPECT_EQ(root_threat_mode, 1);
    EXPECT_EQ(threat_length, 1);
    EXPECT_EQ(evasion_filter_ran, 1);
    EXPECT_EQ(cur_ply, 0);
    for (int i = 0; i < movlist[0].count; ++i)
        EXPECT_EQ(check_move(movlist[0].entry[i].from, movlist[0].entry[i].to, sente), move_legal);
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

TEST(RootTestsPlies, ThreatDefenceAndBrinkmateDepths) {
    // The extra value is passed to both functions, as the threat length for one and as the danger
    // for the other, so each row tests two depth rules at once.
    struct plies_case {
        int level;
        int seconds;
        int extra;  // threat length / danger
        int threat_plies;
        int brinkmate_plies;
    };
    // With no time limit the threat depth grows with the level: 3 at level 1, 5 at level 3, 7 at
    // level 4. A limit of 10 seconds holds level 7 down to 3, while 15 seconds allows 9. All
    // depths are odd, because a mating line begins and ends with the attacker's move.
    const plies_case cases[] = {
        {7, 5, 11, 3, 3},  {7, 10, 2, 3, 3},   {1, 0, 11, 3, 3}, {0, 0, 2, 3, 3},
        {7, 15, 2, 9, 5},  {5, 15, 2, 9, 9},   {5, 15, 1, 9, 7}, {7, 60, 11, 9, 9},
        {7, 0, 11, 11, 9}, {6, 61, 11, 11, 9}, {6, 0, 9, 9, 9},  {5, 0, 11, 9, 9},
        {4, 0, 2, 7, 5},   {4, 0, 1, 7, 3},    {3, 0, 2, 5, 3},  {2, 30, 2, 9, 3},
    };
    for (const plies_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.seconds << " " << c.extra);
        EXPECT_EQ(threat_defence_plies(c.level, c.seconds, c.extra), c.threat_plies);
        EXPECT_EQ(brinkmate_root_plies(c.level, c.seconds, c.extra), c.brinkmate_plies);
    }
}

class RootTestsStop : public test::BackendFixture {
  protected:
    void TearDown() override {
        // The observer goes first, so nothing in the rest of the cleanup can trigger another stop.
        set_tsume_poll_observer(nullptr, nullptr);
        user_abort = 0;
        mate_result_store_on = 0;
        tsume_long_hash_free();
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
    think_state_t think;
};

// A stop request inside the root's mate search leaves as search_stop with cur_ply and the mate
// flag put back; the evasion filter lets it through the same way.
TEST_F(RootTestsStop, StopInsideTheMateSearchUnwinds) {
    const std::string boxed = test::sfen_of(
        {{19, "K"}, {51, "k"}, {52, "g"}, {37, "s"}, {36, "n"}, {26, "n"}, {38, "+p"}}, "PSn");
    // Round 0 stops the mate search called directly, round 1 stops it below the filter, which has
    // a trial move on the board at that moment and must undo more on the way out.
    for (int filter : {0, 1}) {
        SCOPED_TRACE(filter);
        ASSERT_TRUE(test::set_target_node(boxed));
        cur_move = {113, 27};
        if (filter) {
            ASSERT_GT(gen_defence(sente), 0);
        }
        int polls = 0;
        test::stop_at_next_poll(polls);
        mate_result_store_on = 0;
        bool stopped = false;
        try {
            if (filter)
                evasion_mate_filter(sente, 5, 0);
            else
                mate_search_root(gote, 0, 7, 0);
        } catch (const search_stop& stop) {
            // Only a stop carrying code -1 counts as the requested one.
            stopped = stop.code == -1;
        }
        // The observer still refers to polls, which lives only for this round, so it must be
        // removed before the round ends. Clearing user_abort afterwards keeps the stop request
        // from reaching the next search.
        set_tsume_poll_observer(nullptr, nullptr);
        user_abort = 0;
        EXPECT_TRUE(stopped);
        // Shows that the search really reached a poll and was stopped there.
        EXPECT_GT(polls, 0);
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(mate_result_store_on, 0);
    }
}

// Below level 2 nothing is searched; with no brinkmate and no attacking candidate the answer is
// 0 and the list the brinkmate search left (empty) stays.
TEST_F(RootTestsStop, BrinkmateRootWithoutCandidatesAnswersNothing) {
    ASSERT_TRUE(test::set_target_node(test::sfen_of({{51, "k"}, {59, "K"}}, "G")));
    saved_checks_t saved;
    // A marker value: finding 3 again after the level 1 call shows that the list was not touched.
    movlist[0].count = 3;
    search_level = 1;
    EXPECT_EQ(brinkmate_root(think, sente, 1, 2, 0, saved), 0);
    EXPECT_EQ(movlist[0].count, 3);
    search_level = 5;
    EXPECT_EQ(brinkmate_root(think, sente, 5, 2, 0, saved), 0);
    EXPECT_EQ(cur_ply, 0);
    // This fixture's TearDown does not reset the level, so the test does it itself.
    search_level = 0;
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

// Separate from the other fixtures because root selection depends on the search width and the root
// evaluation sum, which have to return to 0 after each test.
class RootSelectList : public test::BackendFixture {
  protected:
    void TearDown() override {
        search_level = 0;
        search_width = 0;
        root_eval_sum = 0;
        cur_ply = 0;
        refresh_cur_pointers();
        test::BackendFixture::TearDown();
    }
};

// The normal root selection: the saved checks join the selection's list with priority 100 and
// tag 2 (a move the selection also proposed has 100 added), the list stays legal, and the
// evaluation sum is back to 0 for every other node.
TEST_F(RootSelectList, SavedChecksJoinTheSelection) {
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored);
        const std::string start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
        ASSERT_TRUE(test::set_target_node(mirrored ? test::mirror_sfen(start) : start));
        const int side = mirrored ? gote : sente;
        score_inf = 10500;
        search_level = 2;
        search_width = 2;
        saved_checks_t saved;
        saved.count = 1;
        // The lance step from 19 to 18 gives no check in the starting position. It serves as a
        // legal, easily recognised move, and the saved list is used as given.
        saved.move[0] = {static_cast<std::uint8_t>(sq(19, mirrored)),
                         static_cast<std::uint8_t>(sq(18, mirrored))};
        const int result = root_select_list(side, saved, 0);
        EXPECT_GT(result, 0);
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(root_eval_sum, 0);
        const movlist_t& list = movlist[0];
        bool found = false;
        for (int i = 0; i < list.count; ++i) {
            const movlist_entry& e = list.entry[i];
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal);
            // Both squares must match. The priority is tested as at least 100 because a move the
            // selection also proposed keeps its own value on top: 40 would become 140.
            if (e.from == saved.move[0].from && e.to == saved.move[0].to) {
                found = true;
                EXPECT_EQ(e.tag, tag_check);
                EXPECT_GE(e.priority, 100);
            }
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace quendo
