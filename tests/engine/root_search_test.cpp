// The root searches: the list kept beside its values (sort, removal), root_move_adjust's rules,
// one root search (the mate found, the time-up discard, the best line, the re-search), and the
// final root search (the settled answers without a search, the late-move stop on the original
// priorities, fail high and fail low, the second pass), each leaving the position and the flags
// as it found them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/movlist.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/root_search.h"
#include "search/run_time.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "search_fixture.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "support/scoped_globals.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

// Gote's king on 11, sente's pawn on 13 and a gold in hand: gold to 12 mates.
constexpr const char* mate_sfen = "8k/9/8P/9/9/9/9/9/4K4 b G 1";
// Bare kings and a gold in hand: quiet drops everywhere.
constexpr const char* quiet_sfen = "4k4/9/9/9/9/9/9/9/4K4 b G 1";

// A root list entry: from is a board square, or the kind to drop from sente's hand.
struct root_move {
    int from;
    int to;
    int priority = 100;
    int tag = 0;
};

class RootSearch : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        backend.set_auto_advance_ms(1);
        reset_search_state();
        // Castle plans installed by an earlier test would steer the node searches' move
        // lists; the searches here run without one.
        reset_castle_plans();
        fixed_opening_style = -1;
        ponder_handover = {};
        think = {};
        root_estimate = root_score = 0;
        think_ticks_start();
    }
    void TearDown() override {
        free_search_state();
        movlist[0].count = 0;
        BackendFixture::TearDown();
    }
    // The state of the think the root searches run in.
    think_state_t think;
    // The position at ply 0 with the root list made of the given moves.
    void root_at(const std::string& sfen, const std::vector<root_move>& moves, int level = 1) {
        ASSERT_TRUE(set_sfen(sfen));
        cur_ply = 0;
        refresh_cur_pointers();
        game_stage = static_cast<std::uint8_t>(game_phase());
        select_piece_values(game_stage);
        copy_ply(0, 1);
        compute_hash();
        count_hands();
        build_attack_maps();
        store_ply_hash(sente);
        set_search_root_key();
        search_level = level;
        search_width = level_search_width[level];
        search_depth = 0;
        node_side = sente;
        movlist_t& list = movlist[0];
        list.count = 0;
        for (const root_move& m : moves) {
            const int from = m.from < 10 ? find_hand_slot(sente, m.from) : m.from;
            list.entry[list.count++] = {static_cast<std::uint8_t>(from),
                                        static_cast<std::uint8_t>(m.to),
                                        static_cast<std::uint8_t>(m.priority),
                                        static_cast<std::uint8_t>(m.tag),
                                        0,
                                        0};
        }
        root_list_begin();
        std::memcpy(board_before, cur_board, sizeof board_before);
        key_before = zobrist_key.stored;
    }
    // The position, cur_ply and the root flags are as root_at left them.
    void expect_restored() {
        EXPECT_EQ(cur_ply, 0);
        refresh_cur_pointers();
        EXPECT_EQ(std::memcmp(board_before, cur_board, sizeof board_before), 0);
        EXPECT_EQ(zobrist_key.stored, key_before);
        EXPECT_EQ(think.final_root_search, 0);
        EXPECT_EQ(think.re_search, 0);
        EXPECT_EQ(node_side, sente);
    }
    std::uint8_t board_before[100] = {};
    std::uint32_t key_before = 0;
};

std::vector<root_move> gold_drops(std::initializer_list<int> squares) {
    std::vector<root_move> moves;
    for (int s : squares) moves.push_back({kind_gold, s});
    return moves;
}

// ---- The list beside its values -------------------------------------------------------------

TEST_F(RootSearch, SortMovesValuesRepliesAndOriginalPriorities) {
    root_at(quiet_sfen, {{kind_gold, 55, 10}, {kind_gold, 45, 30}, {kind_gold, 65, 20}});
    root_replies[1] = {51, 52};
    int values[root_list_capacity] = {-5, 40, 7};
    root_sort(values);
    const movlist_t& list = movlist[0];
    ASSERT_EQ(list.count, 3);
    const int order[] = {45, 65, 55};
    const int original[] = {30, 20, 10};
    const int sorted[] = {40, 7, -5};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.entry[i].to, order[i]) << i;
        EXPECT_EQ(list.entry[i].priority, 254 - i) << i;
        EXPECT_EQ(root_priorities[i], original[i]) << i;
        EXPECT_EQ(values[i], sorted[i]) << i;
    }
    EXPECT_EQ(root_replies[0].to, 52);  // the reply went with its move

    root_values[0] = 1;
    root_values[1] = 2;
    root_values[2] = 3;
    root_list_remove(0);  // the last entry takes the place
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.entry[0].to, 55);
    EXPECT_EQ(root_values[0], 3);
    EXPECT_EQ(root_priorities[0], 10);
}

TEST_F(RootSearch, LevelCutsByStage) {
    struct row {
        const char* what;
        int stage;
        int values[4];
        int level1_left;  // after the level-1 cut of tag-6 moves
        int far_left;     // after the cut far below the first value
    };
    // Moves 1 and 3 carry tag 6; move 2 does not.
    const row rows[] = {
        {"stage 0: 600 below drops the tag-6 move; the far cut is at -500",
         0,
         {100, -500, -600, -300},
         3,
         2},
        {"stage 3: 600 below stays (the bound is 800)", 3, {100, -500, -600, -300}, 4, 4},
        {"stage 3: 900 below drops the tag-6 move; nothing is 1000 below",
         3,
         {100, -800, -850, 0},
         3,
         4},
        {"stage 3: the far cut at -900", 3, {100, 0, -901, 50}, 4, 2},
        {"a won first value puts the far bound at 0", 0, {score_inf_for(0), 10, -1, 5}, 2, 2},
    };
    for (const row& r : rows) {
        for (bool level1 : {true, false}) {
            root_at(quiet_sfen, {{kind_gold, 55, 100, 0},
                                 {kind_gold, 45, 100, tag_level1_droppable},
                                 {kind_gold, 65, 100, 0},
                                 {kind_gold, 56, 100, tag_level1_droppable}});
            game_stage = static_cast<std::uint8_t>(r.stage);
            int values[root_list_capacity];
            std::copy(std::begin(r.values), std::end(r.values), values);
            if (level1) {
                root_cut_level1(values);
                EXPECT_EQ(movlist[0].count, r.level1_left) << r.what;
            } else {
                root_cut_far_below(values);
                EXPECT_EQ(movlist[0].count, r.far_left) << r.what;
            }
        }
    }
    // The level-1 cut keeps the order of what stays.
    root_at(quiet_sfen, {{kind_gold, 55, 100, 0},
                         {kind_gold, 45, 100, tag_level1_droppable},
                         {kind_gold, 65, 100, 0},
                         {kind_gold, 56, 100, 0}});
    game_stage = 0;
    int values[root_list_capacity] = {100, -600, 20, 10};
    root_cut_level1(values);
    ASSERT_EQ(movlist[0].count, 3);
    EXPECT_EQ(movlist[0].entry[1].to, 65);
    EXPECT_EQ(values[1], 20);
    EXPECT_EQ(movlist[0].entry[2].to, 56);
}

// ---- root_move_adjust ---------------------------------------------------------------------------

TEST_F(RootSearch, MoveAdjustRules) {
    struct row {
        const char* what;
        const char* sfen;
        int stage;
        search_line_entry last;  // the opponent's last move in the game
        int from, to, tag;
        int expected;
    };
    // Stage 0 opening shapes: sente's king on 28; gote's pawn has just arrived on 94.
    const char* edge = "lnsgkgsnl/1r5b1/1pppppppp/p8/9/9/PPPPPPPPP/1B2G1RK1/LNS1GSN1L b - 1";
    const row rows[] = {
        {"97-96 answers the edge push with the king on 28",
         edge,
         0,
         {93, 94, kind_pawn, 0, 0, 0, 0, 0},
         97,
         96,
         0,
         5},
        {"the same in stage 1 is no answer",
         edge,
         1,
         {93, 94, kind_pawn, 0, 0, 0, 0, 0},
         97,
         96,
         0,
         0},
        {"no edge push before: nothing", edge, 0, {33, 34, kind_pawn, 0, 0, 0, 0, 0}, 97, 96, 0, 0},
        {"an opening move gets +5", quiet_sfen, 3, {}, 59, 58, tag_opening, 5},
        {"a plain move: 0", quiet_sfen, 3, {}, 59, 58, 0, 0},
        // Gote's gold on 53 covers 44; a sente silver steps there from 55 with no support.
        {"a silver onto a square the opponent holds loses its value",
         "4k4/9/4g4/9/4S4/9/9/9/4K4 b - 1",
         3,
         {},
         55,
         44,
         0,
         -1},
        {"a pawn there loses only 5", "4k4/9/4g4/9/4P4/9/9/9/4K4 b - 1", 3, {}, 55, 54, 0, -5},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(set_sfen(r.sfen)) << r.what;
        cur_ply = 0;
        refresh_cur_pointers();
        build_attack_maps();
        game_stage = static_cast<std::uint8_t>(r.stage);
        select_piece_values(r.stage);
        current_senkei = 0;
        game_line_before_root[0] = r.last;
        clear_pv_table();
        const int piece = cur_board[r.from];
        const int expected =
            r.expected == -1 ? -static_cast<int>(capture_value[kind_silver]) : r.expected;
        EXPECT_EQ(root_move_adjust(sente, r.from, r.to, piece, empty_code, r.tag), expected)
            << r.what;
    }
}

// ---- One root search ----------------------------------------------------------------------------

TEST_F(RootSearch, FindsTheMateInOneAndStoresItsLine) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        root_at(mate_sfen, gold_drops({21, 23, 12}), level);
        int values[root_list_capacity];
        const int best = root_search(think, sente, 0, values, 0);
        EXPECT_GE(best, score_inf);
        EXPECT_EQ(cur_move.to, 12);
        EXPECT_EQ(pv_table[0][0].to, 12);
        EXPECT_EQ(movlist[0].entry[0].to, 12);  // sorted first
        EXPECT_EQ(movlist[0].entry[0].priority, 254);
        expect_restored();
    }
}

TEST_F(RootSearch, TimeUpDiscardsTheUnfinishedMove) {
    // Time runs out inside the first move: the previous score comes back with the first move.
    root_at(quiet_sfen, gold_drops({55, 45, 65}), 1);
    node_search_after_child_hook = [](think_state_t& search) { search.time_up = 1; };
    int values[root_list_capacity];
    EXPECT_EQ(root_search(think, sente, 0, values, 1234), 1234);
    EXPECT_EQ(cur_move.to, 55);
    EXPECT_EQ(values[0], -score_inf);
    expect_restored();

    // Time runs out inside the second: the first move's value stands, the second's is dropped.
    think.time_up = 0;
    root_at(quiet_sfen, gold_drops({55, 45, 65}), 1);
    static int root_children;
    root_children = 0;
    // Once the first root move is done, every later child finds the time up.
    node_search_after_child_hook = [](think_state_t& search) {
        if (cur_ply == 0 && ++root_children == 1) return;
        if (root_children >= 1) search.time_up = 1;
    };
    const int best = root_search(think, sente, 0, values, 777);
    EXPECT_NE(best, 777);
    EXPECT_EQ(cur_move.to, 55);
    EXPECT_EQ(values[0], best);
    EXPECT_EQ(values[1], -score_inf);
    EXPECT_EQ(values[2], -score_inf);
    expect_restored();
}

TEST_F(RootSearch, NullWindowWinnerIsSearchedAgain) {
    // At level 2 the second move is searched with a null window; the mate beats it and must be
    // searched again with the full window to become the best with its exact value.
    root_at(mate_sfen, gold_drops({21, 12}), 2);
    int values[root_list_capacity];
    const int best = root_search(think, sente, 0, values, 0);
    EXPECT_GE(best, score_inf);
    EXPECT_EQ(cur_move.to, 12);
    EXPECT_GE(values[0], score_inf);
    expect_restored();
}

TEST_F(RootSearch, RepetitionsScoreWithoutASearch) {
    struct row {
        const char* what;
        int from, to;    // the root move that repeats (from < 10: a drop of that kind)
        int last_piece;  // the opponent's last move in the game
        bool perpetual;
    };
    // Gote's king on 51; a gold drop on 52 checks it, the king step 59-58 is quiet.
    const char* sfen = "4k4/9/9/9/9/9/9/9/4K4 b G 1";
    const row rows[] = {
        {"a check after the opponent's king move: perpetual check", kind_gold, 52, kind_king, true},
        {"a check after another move: -100", kind_gold, 52, kind_gold, false},
        {"a quiet repetition: -100", 59, 58, kind_king, false},
    };
    for (const row& r : rows) {
        // Second in the list, so that no best-move adjustment is added to its value.
        root_at(sfen, {{kind_gold, 99}, {r.from, r.to}});
        game_line_before_root[0] = {55, 51, static_cast<std::uint8_t>(r.last_piece), 0, 0, 0, 0, 0};
        // The position after the move stood twice before in the game (either parity).
        const movlist_entry m = movlist[0].entry[1];
        const int piece = cur_board[m.from];
        ASSERT_EQ(push_move(m.from, m.to, piece, empty_code), 0);
        compute_hash();
        const ply_hash_record after{zobrist_key.stored, pack_hand(gote)};
        pop_move(m.from, m.to, piece, empty_code);
        refresh_cur_pointers();
        compute_hash();
        move_hash_table.assign(4, after);
        ScopedGlobals keep(cur_move_no);
        cur_move_no = 3;
        ASSERT_EQ(root_move_repeats(sente, m.from, m.to), 2) << r.what;
        int values[root_list_capacity];
        const std::uint32_t nodes = node_count;
        root_search(think, sente, 0, values, 0);
        int value = 0;
        for (int i = 0; i < movlist[0].count; ++i)
            if (movlist[0].entry[i].to == r.to) value = values[i];
        EXPECT_EQ(value, r.perpetual ? -score_inf : -100) << r.what;
        EXPECT_GT(node_count, nodes);  // the other move was searched
        move_hash_table.clear();
        game_line_before_root[0] = {};
        expect_restored();
    }
}

TEST_F(RootSearch, IterationsOrderTheListAndKeepTheBestLine) {
    root_at(mate_sfen, gold_drops({21, 23, 12}), 3);
    const int score = root_iteration(think, sente, 0);
    EXPECT_GE(score, score_inf);
    EXPECT_EQ(search_level, 3);  // the target level is back
    EXPECT_EQ(movlist[0].entry[0].to, 12);
    EXPECT_EQ(pv_table[0][0].to, 12);
    expect_restored();
}

// With the evaluation noise on, each preliminary iteration starts the noise counter afresh: the
// iterations give the same values however many evaluations came before them.
TEST_F(RootSearch, IterationsStartTheNoiseCounterAfresh) {
    int first[root_list_capacity];
    for (int before : {0, 3}) {
        SCOPED_TRACE(before);
        reset_search_state();
        think = {};
        root_at(quiet_sfen, gold_drops({55, 45, 65, 56, 46}), 3);
        eval_noise_flag = 1;
        eval_count = before;
        root_iteration(think, sente, 0);
        eval_noise_flag = 0;
        if (before == 0) {
            std::copy(std::begin(root_values), std::end(root_values), std::begin(first));
            continue;
        }
        for (int i = 0; i < movlist[0].count; ++i) EXPECT_EQ(root_values[i], first[i]) << i;
    }
}

// The expected line's second mate search stands five moves deep: the move, the reply and the
// follow-up (an exchange on 55), then the opponent's recapture on the follow-up's square and
// one more own move. Gote's second capture brings it the gold that mates on 18; after three
// moves it holds only a pawn, whose drop there would be a pawn-drop mate.
TEST_F(RootSearch, ExpectedLineCheckFollowsTheRecaptureTwoMovesDeeper) {
    constexpr const char* exchange_sfen = "k8/9/4l4/4g4/4s4/3GP2n1/P8/7S1/7NK b - 1";
    const pv_move line[] = {{56, 55, sente | kind_pawn},
                            {54, 55, gote | kind_gold},
                            {66, 55, sente | kind_gold},
                            {53, 55, gote | kind_lance},
                            {97, 96, sente | kind_pawn}};
    struct row {
        const char* what;
        int length;
        int expected;
    };
    const row rows[] = {
        {"the whole line: the mate comes after the recapture", 5, 5},
        {"the line ends before the recapture: no mate after three moves", 3, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        root_at(exchange_sfen, {}, 2);
        clear_pv_table();
        for (int i = 0; i < r.length; ++i) pv_table[0][i] = line[i];
        pv_table[0][r.length] = {};
        EXPECT_EQ(expected_line_check(sente), r.expected);
        expect_restored();
    }
}

// ---- The final root search
// -----------------------------------------------------------------------

TEST_F(RootSearch, FinalSettledAnswersNeedNoSearch) {
    int values[root_list_capacity];
    {
        SCOPED_TRACE("every move mated: the longest mate, -score_inf");
        root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
        int mates[root_list_capacity] = {3, 7, 5};
        const std::uint32_t nodes = node_count;
        EXPECT_EQ(
            run_final_root_search(think, sente, 0, -score_inf, score_inf, 0, mates, 5, values), 1);
        EXPECT_EQ(root_score, -score_inf);
        EXPECT_TRUE(think.final_search_state.chosen_without_search);
        EXPECT_EQ(node_count, nodes);
        expect_restored();
    }
    {
        SCOPED_TRACE("one move without a mate: that move, root_estimate");
        root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
        int mates[root_list_capacity] = {3, mate_length_none, 5};
        root_estimate = 321;
        const std::uint32_t nodes = node_count;
        EXPECT_EQ(
            run_final_root_search(think, sente, 0, -score_inf, score_inf, 0, mates, 5, values), 1);
        EXPECT_EQ(root_score, 321);
        EXPECT_EQ(node_count, nodes);
        expect_restored();
    }
}

TEST_F(RootSearch, FinalKnownMatesSkipOrLoseWithoutASearch) {
    struct row {
        const char* what;
        int alpha;
        int mate;      // the first move's known mate length
        int expected;  // its value afterwards: score_inf untouched (skipped), else -score_inf
        bool skipped;
    };
    const int inf = score_inf_for(0);
    const row rows[] = {
        {"a short mate (at most depth + 2) is skipped", -inf, 7, inf, true},
        {"a longer mate loses without a search", -inf, 9, -inf, false},
        {"any known mate is skipped once alpha is above -inf", -500, 9, inf, true},
        {"a futile move is skipped", -inf, mate_length_futile, inf, true},
    };
    for (const row& r : rows) {
        root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
        int mates[root_list_capacity];
        for (int& m : mates) m = mate_length_none;
        mates[0] = r.mate;
        int values[root_list_capacity];
        root_estimate = -inf;
        const int index = run_final_root_search(think, sente, 0, r.alpha, inf, 0, mates, 5, values);
        EXPECT_EQ(values[0], r.expected) << r.what;
        EXPECT_NE(values[1], inf) << r.what;  // the next move was searched
        if (r.skipped) {
            EXPECT_NE(index, 0) << r.what;
        }
        expect_restored();
    }
}

TEST_F(RootSearch, StopUnwindsAndRestores) {
    root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
    int mates[root_list_capacity];
    for (int& m : mates) m = mate_length_none;
    int values[root_list_capacity];
    static int children;
    children = 0;
    node_search_after_child_hook = [](think_state_t& /*search*/) {
        if (++children == 3) throw search_stop{-1};
    };
    EXPECT_THROW(run_final_root_search(think, sente, 0, -score_inf, score_inf, 0, mates, 3, values),
                 search_stop);
    expect_restored();

    root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
    children = 0;
    EXPECT_THROW(root_search(think, sente, 0, values, 0), search_stop);
    expect_restored();
}

TEST_F(RootSearch, FinalLateMoveStopReadsTheOriginalPriority) {
    // Twelve quiet drops; the last two had generator priority 2 (far below the first's 200).
    // With a cut, two more drops sort below them and the cut far below the first value drops
    // those two, as the preliminary iterations do before the final search.
    std::vector<root_move> moves;
    const int squares[] = {55, 45, 65, 56, 46, 66, 57, 47, 67, 58, 48, 68, 39, 49};
    for (int i = 0; i < 14; ++i) moves.push_back({kind_gold, squares[i], i < 10 ? 200 - i : 2});
    enum class before_final { nothing, sort, sort_and_cut };
    int mates[root_list_capacity];
    int values[root_list_capacity];
    for (before_final step :
         {before_final::nothing, before_final::sort, before_final::sort_and_cut}) {
        SCOPED_TRACE(static_cast<int>(step));
        const bool cut = step == before_final::sort_and_cut;
        root_at(quiet_sfen, {moves.begin(), moves.begin() + (cut ? 14 : 12)}, 1);
        if (step != before_final::nothing) {
            // The preliminary sort rewrote every priority to 254 - position.
            int order[root_list_capacity];
            for (int i = 0; i < 14; ++i) order[i] = i < 12 ? 100 - i : -5000;
            root_sort(order);
            ASSERT_EQ(movlist[0].entry[11].priority, 243);
            if (cut) {
                root_cut_far_below(order);
                ASSERT_EQ(movlist[0].count, 12);
            }
        }
        for (int& m : mates) m = mate_length_none;
        root_estimate = -score_inf + 1000;  // any score is far above it
        run_final_root_search(think, sente, 0, -score_inf, score_inf, 0, mates, 3, values);
        for (int i = 0; i < 10; ++i) EXPECT_NE(values[i], score_inf) << i;
        EXPECT_EQ(values[10], score_inf);  // never searched
        EXPECT_EQ(values[11], score_inf);
        expect_restored();
    }
}

TEST_F(RootSearch, FinalFailHighAndFailLowStop) {
    int mates[root_list_capacity];
    int values[root_list_capacity];
    {
        SCOPED_TRACE("fail high: the mate reaches beta and the loop stops there");
        root_at(mate_sfen, gold_drops({12, 21, 23}), 2);
        for (int& m : mates) m = mate_length_none;
        const int index = run_final_root_search(think, sente, 0, -100, 100, 0, mates, 3, values);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(think.final_search_state.fail_high_index, 0);
        EXPECT_GE(root_score, 100);
        EXPECT_EQ(values[1], score_inf);
        expect_restored();
    }
    // The quiet drops score a few hundred at most; the estimate is far above them.
    struct row {
        const char* what;
        int alpha;
        bool rest_searched;
    };
    const int inf = score_inf_for(0);
    const row rows[] = {
        {"fail low: the first move falls to alpha or below, the loop stops", inf - 500, false},
        {"below the estimate but inside the window: the rest is searched", -2000, true},
        {"the full window never fails low", -inf, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        root_at(quiet_sfen, gold_drops({55, 45, 65}), 2);
        for (int& m : mates) m = mate_length_none;
        root_estimate = inf - 1;
        run_final_root_search(think, sente, 0, r.alpha, inf, 0, mates, 3, values);
        EXPECT_NE(values[0], inf);
        EXPECT_EQ(values[1] != inf, r.rest_searched);
        EXPECT_EQ(values[2] != inf, r.rest_searched);
        expect_restored();
    }
}

TEST_F(RootSearch, SecondPassSearchesOnlyMovesThatBeatTheScore) {
    root_at(quiet_sfen, gold_drops({55, 45, 65, 56}), 2);
    int mates[root_list_capacity];
    for (int& m : mates) m = mate_length_none;
    // The first pass settled move 0 with score 50; move 2's first-pass value beat it.
    int values[root_list_capacity] = {50, -20, 80, 10};
    think.final_search_state.first_best_index = 0;
    think.final_search_state.first_score = 50;
    think.final_search_state.first_settled_end = 1;
    think.final_second_pass = 1;
    static std::vector<int> searched;
    searched.clear();
    node_search_after_child_hook = [](think_state_t& /*search*/) {
        if (cur_ply == 0) searched.push_back(search_line[0].to);
    };
    const int index =
        run_final_root_search(think, sente, 0, -score_inf, score_inf, 0, mates, 3, values);
    EXPECT_EQ(searched, std::vector<int>{65});
    EXPECT_TRUE(index == 0 || index == 2);
    expect_restored();
}

}  // namespace
}  // namespace quendo::test
