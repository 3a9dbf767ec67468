// The node search: its cheap exits (mate-result table, repetitions, node-hash pass cut-off,
// transposition table, ply limit, two passes), the selection's answers, the time-up path,
// the hash move's pawn-drop rule and search_one_move's three answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/repetition.h"
#include "position/setup.h"
#include "position/zobrist.h"
#include "search/book_hash.h"
#include "search/engine_flags.h"
#include "search/learn.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "search_fixture.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "support/scoped_globals.h"
#include "tsume/mate_result.h"
#include "tsume/table_ops.h"

namespace quendo::test {
namespace {

constexpr const char* start_sfen =
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

class NodeSearch : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        // The mate searches inside the nodes are bounded by time: one millisecond per reading.
        backend.set_auto_advance_ms(1);
        reset();
    }
    // Every table cleared and the search's state as a fresh think has it.
    void reset() {
        reset_search_state();
        think = {};
    }
    // The state of the think the node searches run in.
    think_state_t think;
    void TearDown() override {
        free_search_state();
        BackendFixture::TearDown();
    }

    // The position at `ply` (copied from ply 0) with `side` to move there.
    void node_at(const std::string& sfen, int ply, int side, int level = 2, int width = 2) {
        ASSERT_TRUE(set_sfen(sfen));
        game_stage = static_cast<std::uint8_t>(game_phase());
        select_piece_values(game_stage);
        // Every ply up to the node (and the one above) holds the position: entries stored
        // "from another ply" read their hands there.
        for (int p = 1; p <= ply + 1 && p < ply_count; ++p) copy_ply(0, p);
        cur_ply = ply;
        refresh_cur_pointers();
        compute_hash();
        count_hands();
        build_attack_maps();
        search_level = level;
        search_width = width;
        search_depth = 0;
        node_side = side;
    }
    // The static value of the current node as the search scores it (storing it, as the
    // search does: the evaluation's think-main form without the store scores differently).
    int static_value(int side, int alpha, int beta) {
        node_cache_t cache;
        return evaluate(side, 0, cache, alpha, beta);
    }
    std::uint64_t exits(int kind) const { return think.node_search_stats.exits[kind]; }
};

// ---- Repetitions, perpetual check, two passes -----------------------------------------------

TEST_F(NodeSearch, RepetitionScoresByPlyAndPerpetualCheck) {
    struct row {
        const char* what;
        int ply;
        std::vector<int> check_into;  // plies whose incoming move is tagged as a check
        int expected;                 // in units of score_inf when |expected| == 1
    };
    const int inf = 1;
    const row rows[] = {
        {"odd ply: +100 for the side to move there", 3, {}, 100},
        {"even ply: -100", 4, {}, -100},
        {"ply 5 odd again", 5, {}, 100},
        {"the opponent checks into p and p-2: the side wins", 3, {3, 1}, inf},
        {"the opponent checks into p and p-2 at an even ply", 4, {4, 2}, inf},
        {"the side's own checks into p-1 and p-3 lose", 4, {3, 1}, -inf},
        {"one check alone is no perpetual", 4, {4}, -100},
        {"the side's checks need ply 4", 3, {2}, 100},
    };
    for (const row& r : rows) {
        reset();
        node_at(start_sfen, r.ply, sente);
        for (int p = 0; p < r.ply; ++p) search_line[p] = {77, 76, 0, 0, 0, 0, 0, 0};
        for (int p : r.check_into) search_line[p - 1].tag = tag_check;
        // The same position with the same hands two plies back.
        ply_hash_table[r.ply - 2] = {zobrist_key.stored, pack_hand(sente)};
        const int value = node_search(think, -score_inf, score_inf);
        const int expected = r.expected == inf    ? score_inf
                             : r.expected == -inf ? -score_inf
                                                  : r.expected;
        EXPECT_EQ(value, expected) << r.what;
        EXPECT_EQ(cur_move.from, 0) << r.what;
        EXPECT_EQ(exits(node_exit_repetition), 1u) << r.what;
        EXPECT_EQ(think.node_search_stats.node_hash_stores + think.node_search_stats.tt_stores, 0u);
    }
}

TEST_F(NodeSearch, TwoPassesInARowScoreStatically) {
    node_at(start_sfen, 4, sente);
    search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
    search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
    search_line[2] = {pass_from, pass_to, 0, 0, 0, 0, 0, 0};
    search_line[3] = {pass_from, pass_to, 0, 0, 0, 0, 0, 0};
    // Even a repeated position is not scored as a repetition right after two passes.
    ply_hash_table[2] = {zobrist_key.stored, pack_hand(sente)};
    const int expected = static_value(sente, -300, 300);
    EXPECT_EQ(node_search(think, -300, 300), expected);
    EXPECT_EQ(exits(node_exit_two_passes), 1u);
    EXPECT_EQ(exits(node_exit_repetition), 0u);
}

TEST_F(NodeSearch, PlyLimitScoresStatically) {
    // At the last ply and at the guard (no room for the deepest nested mate search) the node
    // gives its static value; one ply below the guard it still searches.
    for (int ply : {1599, node_search_ply_limit}) {
        reset();
        node_at(start_sfen, ply, sente);
        const int expected = static_value(sente, -score_inf, score_inf);
        EXPECT_EQ(node_search(think, -score_inf, score_inf), expected) << ply;
        EXPECT_EQ(exits(node_exit_ply_limit), 1u) << ply;
        EXPECT_EQ(cur_ply, ply);
    }
    reset();
    node_at(start_sfen, node_search_ply_limit - 1, sente, 0, 0);
    node_search(think, -score_inf, score_inf);
    EXPECT_EQ(exits(node_exit_ply_limit), 0u);
}

// ---- Tables ------------------------------------------------------------------------------------

TEST_F(NodeSearch, MateResultTableGivesTheMateAtOnce) {
    // Sente to move with a gold in hand; the table says gold to 12 mates.
    node_at("8k/9/8P/9/9/9/9/9/4K4 b G 1", 1, sente);
    mate_result_store(sente, 1, kind_gold, 12);
    EXPECT_EQ(node_search(think, -score_inf, score_inf), score_inf);
    EXPECT_EQ(cur_move.from, find_hand_slot(sente, kind_gold));
    EXPECT_EQ(cur_move.to, 12);
    EXPECT_EQ(pv_table[1][0].to, 12);
    EXPECT_EQ(pv_table[1][1].from, 0);  // the line is the mate move alone
    EXPECT_EQ(exits(node_exit_mate_table), 1u);
}

TEST_F(NodeSearch, NodeHashPassCutoff) {
    struct row {
        const char* what;
        int kind;
        int stored_value;  // for the opponent to move
        int ply_offset;    // the entry's ply relative to the node
        bool cut;
    };
    const row rows[] = {
        {"kind 1 reaching beta", 1, -500, 0, true},
        {"kind 3 reaching beta", 3, -500, 0, true},
        {"found nearer the root", 1, -500, -1, true},
        {"a lower bound (kind 2) never", 2, -500, 0, false},
        {"the negated value below beta", 1, -300, 0, false},
        {"found deeper", 1, -500, 1, false},
    };
    for (const row& r : rows) {
        reset();
        node_at(start_sfen, 2, sente, 0, 0);
        search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
        search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
        cur_ply = 2 + r.ply_offset;
        node_hash_store(gote, r.stored_value, 0, 0, r.kind);
        cur_ply = 2;
        refresh_cur_pointers();
        const int value = node_search(think, -400, 400);
        EXPECT_EQ(exits(node_exit_node_hash_pass), r.cut ? 1u : 0u) << r.what;
        if (r.cut) {
            EXPECT_EQ(value, -r.stored_value) << r.what;
            EXPECT_EQ(cur_move.from, pass_from) << r.what;
            EXPECT_EQ(cur_move.to, pass_to) << r.what;
            EXPECT_EQ(pv_table[2][0].from, pass_from) << r.what;
        }
    }
}

TEST_F(NodeSearch, TranspositionTableReturns) {
    struct row {
        const char* what;
        int bound;
        int value;
        int level_offset;  // the entry's level relative to search_level
        int ply_offset;    // the entry's ply relative to the node
        int second_pass, research, final_root;
        bool returned;
    };
    const row rows[] = {
        {"exact at the level", tt_exact, 120, 0, 0, 0, 0, 0, true},
        {"exact from a higher level nearer the root", tt_exact, 120, 1, -1, 0, 0, 0, true},
        {"exact one level lower", tt_exact, 120, -1, 0, 0, 0, 0, false},
        {"exact found deeper", tt_exact, 120, 0, 1, 0, 0, 0, false},
        {"exact in the second pass", tt_exact, 120, 0, 0, 1, 0, 0, false},
        {"exact in a re-search", tt_exact, 120, 0, 0, 0, 1, 0, false},
        {"lower bound reaching beta", tt_lower, 300, 0, 0, 0, 0, 0, true},
        {"lower bound in the second pass", tt_lower, 300, 0, 0, 1, 0, 0, true},
        {"lower bound in a re-search", tt_lower, 300, 0, 0, 0, 1, 0, false},
        {"lower bound below beta", tt_lower, 299, 0, 0, 0, 0, 0, false},
        {"lower bound a level lower from a shallower ply", tt_lower, 300, -1, -1, 0, 0, 0, true},
        {"lower bound a level lower at the same ply", tt_lower, 300, -1, 0, 0, 0, 0, false},
        {"final root search, stage 2: far below alpha decides", tt_exact, -800, -1, 0, 0, 0, 1,
         true},
        {"final root search, stage 2: near the window it does not", tt_exact, -500, -1, 0, 0, 0, 1,
         false},
        {"a refuted line only gives its move", tt_refuted, 9000, 7, 0, 0, 0, 0, false},
    };
    // A middle-game position (stage 2) so that the final root search's rule applies.
    const char* sfen =
        "ln1g3nl/1r2k1g2/p1sppp1pp/2p3p2/1p5P1/2P1P4/PPSP1PP1P/2G4R1/LN2KG1NL b "
        "BSbs 1";
    for (const row& r : rows) {
        reset();
        node_at(sfen, 2, sente, 3, 0);
        game_stage = 2;
        search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
        search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
        think.final_second_pass = r.second_pass;
        think.re_search = r.research;
        think.final_root_search = r.final_root;
        search_level = 3 + r.level_offset;
        cur_ply = 2 + r.ply_offset;
        tt_store(sente, r.value, 59, 58, r.bound, 0);
        search_level = 3;
        cur_ply = 2;
        refresh_cur_pointers();
        const std::uint32_t nodes = node_count;
        // Stop right after the first child: the test only asks whether the table decided.
        node_search_after_child_hook = [](think_state_t& search) { search.time_up = 1; };
        const int value = node_search(think, -200, 300);
        EXPECT_EQ(exits(node_exit_tt), r.returned ? 1u : 0u) << r.what;
        if (r.returned) {
            EXPECT_EQ(value, r.value) << r.what;
            EXPECT_EQ(node_count, nodes + 1) << r.what;  // counted as a node
            EXPECT_EQ(cur_move.from, 59) << r.what;
            EXPECT_EQ(cur_move.to, 58) << r.what;
            EXPECT_EQ(pv_table[2][0].from, 59) << r.what;
        }
    }
}

TEST_F(NodeSearch, OpponentTableEntryGivesAPassCutoff) {
    node_at(start_sfen, 2, sente, 2, 0);
    search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
    search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
    cur_ply = 1;
    tt_store(gote, -450, 33, 34, tt_exact, 0);
    cur_ply = 2;
    refresh_cur_pointers();
    EXPECT_EQ(node_search(think, -400, 400), 450);
    EXPECT_EQ(exits(node_exit_tt_pass), 1u);
    EXPECT_EQ(cur_move.from, pass_from);
}

// The first child the node searches, or (0, 0) when it searched none.
move_pair first_child_of_node(think_state_t& think, int ply) {
    static move_pair seen;
    static int node;
    seen = {};
    node = ply;
    node_search_after_child_hook = [](think_state_t& search) {
        if (seen.from == 0) seen = {search_line[node].from, search_line[node].to};
        search.time_up = 1;
    };
    node_search(think, -score_inf, score_inf);
    node_search_after_child_hook = nullptr;
    return seen;
}

TEST_F(NodeSearch, HashMoveFromTheTableAndThePawnDropBit) {
    // Sente holds a pawn; the table's move for the position is a pawn drop on 55 (stored as the
    // kind). Only an entry whose extra byte has bit 0x40 makes it the hash move.
    const char* sfen = "lnsgkgsnl/1r5b1/pppp1pppp/9/9/9/PPPP1PPPP/1B5R1/LNSGKGSNL b Pp 1";
    for (int extra : {int(tag_weak_check), 0, int(tag_check)}) {
        reset();
        node_at(sfen, 2, sente, 2, 0);
        search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
        search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
        tt_store(sente, 0, kind_pawn, 55, tt_lower, extra);
        const move_pair first = first_child_of_node(think, 2);
        const bool hash_move = (extra & tag_weak) != 0;
        EXPECT_EQ(first.from == find_hand_slot(sente, kind_pawn) && first.to == 55, hash_move)
            << extra;
        if (hash_move) {
            EXPECT_EQ(search_line[2].cls, 1);  // the hash move's class
        }
    }
    // A board move that is not legal here (a table collision) is no hash move either.
    reset();
    node_at(sfen, 2, sente, 2, 0);
    tt_store(sente, 0, 11, 12, tt_lower, 0);  // gote's lance: not sente's move
    const move_pair first = first_child_of_node(think, 2);
    EXPECT_FALSE(first.from == 11 && first.to == 12);
}

// ---- The selection's answers ---------------------------------------------------------------

TEST_F(NodeSearch, CheckmatedSideLosesAndStoresIt) {
    // Sente's king on 19 is mated by the gote gold on 18 that the lance on 14 guards.
    node_at("4k4/9/9/8l/9/9/9/8g/8K b - 1", 1, sente, 2, 4);
    search_line[0] = {17, 18, 5, 0, tag_check, 0, 0, 0};
    EXPECT_EQ(node_search(think, -score_inf, score_inf), -score_inf);
    EXPECT_EQ(exits(node_exit_no_move), 1u);
    EXPECT_EQ(cur_move.from, 0);
    const node_hash_entry* e = node_hash_probe(sente);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, -score_inf);
    EXPECT_EQ(think.node_search_stats.node_hash_stores, 1u);
}

TEST_F(NodeSearch, SelectedMateIsStoredInBothTables) {
    node_at("8k/9/8P/9/9/9/9/9/4K4 b G 1", 1, sente, 2, 4);
    search_line[0] = {51, 41, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(node_search(think, -score_inf, score_inf), score_inf);
    EXPECT_EQ(exits(node_exit_selection_mate), 1u);
    EXPECT_EQ(cur_move.to, 12);
    const node_hash_entry* n = node_hash_probe(sente);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value, score_inf);
    const tt_entry* t = tt_probe(sente);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->value, score_inf);
    EXPECT_EQ(t->bound, tt_exact);
    EXPECT_EQ(t->from, kind_gold);  // a drop is kept as its kind
    EXPECT_EQ(t->to, 12);
}

TEST_F(NodeSearch, EmptyListScoresStatically) {
    // Sente's king on 19 is not in check but cannot move (the rook holds file 2, the pawn 18)
    // and sente has nothing else: the selection finds nothing (no pass at ply 0), and the node
    // answers the static value with the node cache the selection filled.
    const char* sfen = "4k2r1/9/9/9/9/9/8p/9/8K b - 1";
    node_at(sfen, 0, sente, 2, 4);
    node_cache_t cache;
    ASSERT_EQ(select_node_moves(node_type_normal, sente, cache), 0);
    const int expected = evaluate(sente, 0, cache, -score_inf, score_inf);
    reset();
    node_at(sfen, 0, sente, 2, 4);
    EXPECT_EQ(node_search(think, -score_inf, score_inf), expected);
    EXPECT_EQ(exits(node_exit_empty_list), 1u);
    EXPECT_EQ(cur_move.from, 0);
}

TEST_F(NodeSearch, LearningTableExactAndSuperiorHand) {
    // A table of our own: sente to move at ply 2 of the start position with a pawn in hand.
    const char* sfen = "lnsgkgsnl/1r5b1/pppp1pppp/9/9/9/PPPP1PPPP/1B5R1/LNSGKGSNL b Pp 1";
    std::vector<learn_entry> table(learn_entry_count);
    learn_table = table.data();
    learn_users = 1;
    struct row {
        const char* what;
        int stored_value;
        int extra_pawns;  // the stored hand holds this many more pawns than the side now
        int expected;     // 0: no learning exit
    };
    const int loss = -score_inf_for(0) + 100;
    const row rows[] = {
        {"the exact position returns its value", 250, 0, 250},
        {"a richer stored hand: a stored loss is a loss", loss, 1, -score_inf_for(0)},
        {"a richer stored hand at most alpha: an upper bound", -150, 1, -150},
        {"a richer stored hand above alpha says nothing", 150, 1, 0},
    };
    for (const row& r : rows) {
        reset();
        std::fill(table.begin(), table.end(), learn_entry{});
        node_at(sfen, 2, sente, 2, 0);
        search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
        search_line[1] = {33, 34, 0, 0, 0, 0, 0, 0};
        learn_store(sente, r.stored_value, 77, 76, 2);
        // The stored hand: the side's, with the extra pawns (byte 3 counts pawns).
        for (learn_entry& x : table)
            if (x.move_no) x.hand[3] = static_cast<std::uint8_t>(x.hand[3] + r.extra_pawns);
        node_search_after_child_hook = [](think_state_t& search) { search.time_up = 1; };
        const int value = node_search(think, -100, 100);
        EXPECT_EQ(exits(node_exit_learning), r.expected ? 1u : 0u) << r.what;
        if (r.expected) {
            EXPECT_EQ(value, r.expected) << r.what;
            EXPECT_EQ(cur_move.from, 77) << r.what;
        }
    }
    learn_table = nullptr;
    learn_users = 0;
}

TEST_F(NodeSearch, BookHashValues) {
    std::vector<book_hash_entry> table(book_hash_entry_count);
    ScopedGlobals keep(book_hash, book_hash_users, book_hash_limit, book_choice, teai);
    book_hash = table.data();
    book_hash_users = 1;
    book_hash_limit = 100;
    book_choice = {1, 1};
    struct row {
        const char* what;
        int stored, handicap, side, expected;
    };
    const row rows[] = {
        {"a value as stored", 75, 0, sente, 75},
        {"a stored 0 is +60 for the side to move at the root", 0, 0, sente, 60},
        {"and -60 for the other side", 0, 0, gote, -60},
        {"two-piece handicap: sente +800", 75, 5, sente, 875},
        {"two-piece handicap: gote -800", 75, 5, gote, -725},
    };
    for (const row& r : rows) {
        reset();
        std::fill(table.begin(), table.end(), book_hash_entry{});
        node_at(start_sfen, 2, r.side, 2, 0);
        teban = sente;
        teai = r.handicap;
        const int from = r.side == sente ? 77 : 33, to = r.side == sente ? 76 : 34;
        book_hash_entry& e =
            table[table_home_slot(zobrist_key.index, r.side, book_hash_entry_count - 1)];
        e = {zobrist_key.stored,
             pack_hand(r.side),
             static_cast<std::int16_t>(r.stored),
             1,
             static_cast<std::uint8_t>(from),
             static_cast<std::uint8_t>(to)};
        EXPECT_EQ(node_search(think, -score_inf, score_inf), r.expected) << r.what;
        EXPECT_EQ(exits(node_exit_book_hash), 1u) << r.what;
        EXPECT_EQ(cur_move.from, from) << r.what;
        EXPECT_EQ(pv_table[2][0].from, from) << r.what;
    }
}

// ---- Time-up -------------------------------------------------------------------------------

TEST_F(NodeSearch, TimeUpStoresNothingAndTheRootDiscardsTheMove) {
    // The clock reaches 1.5 s of a 3 s limit after a few time checks.
    ASSERT_TRUE(set_sfen(start_sfen));
    game_stage = 0;
    select_piece_values(0);
    static int reads;
    static bool saw_time_up;
    static node_search_stats_t at_time_up;
    reads = 0;
    saw_time_up = false;
    think_time_limit = 3;
    time_check_clock = []() -> std::uint32_t {
        if (++reads < 6) return 0;
        return 1500;
    };
    // The counts as the time check sets time_up: the first child search that returns after it
    // sees them as they were then (the node ending on time stores nothing on the way).
    node_search_after_child_hook = [](think_state_t& search) {
        if (search.time_up && !saw_time_up) {
            saw_time_up = true;
            at_time_up = search.node_search_stats;
        }
    };
    node_search_options options;
    options.level = 3;
    const node_search_result r = run_node_search(sente, options);
    node_search_after_child_hook = nullptr;
    ASSERT_GE(reads, 6);
    ASSERT_TRUE(saw_time_up);
    EXPECT_TRUE(r.time_up);
    EXPECT_LT(r.searched, r.root_moves);
    EXPECT_EQ(r.stats.node_hash_stores, at_time_up.node_hash_stores);
    EXPECT_EQ(r.stats.tt_stores, at_time_up.tt_stores);
    EXPECT_GE(r.stats.exits[node_exit_time_up], 1u);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(node_side, sente);

    // A node that finds the time up after its first child answers -score_inf, stores nothing.
    reset();
    node_at(start_sfen, 1, gote, 2, 4);
    search_line[0] = {77, 76, 0, 0, 0, 0, 0, 0};
    const std::string before(reinterpret_cast<const char*>(ply_board[1]), board_bytes);
    const zobrist_words key = zobrist_key;
    think.time_up = 1;
    EXPECT_EQ(node_search(think, -score_inf, score_inf), -score_inf);
    EXPECT_GE(exits(node_exit_time_up), 1u);
    EXPECT_EQ(think.node_search_stats.node_hash_stores + think.node_search_stats.tt_stores, 0u);
    EXPECT_EQ(node_hash_probe(gote), nullptr);
    EXPECT_EQ(tt_probe(gote), nullptr);
    EXPECT_EQ(cur_ply, 1);
    EXPECT_EQ(node_side, gote);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ply_board[1]), board_bytes), before);
    EXPECT_EQ(zobrist_key.stored, key.stored);
}

TEST_F(NodeSearch, StopRequestUnwindsWithTheStateRestored) {
    // A stop requested after the first child search is thrown by the next poll, deep in the
    // tree; every node on the way out puts its ply, side and depth back.
    ASSERT_TRUE(set_sfen(start_sfen));
    game_stage = 0;
    select_piece_values(0);
    compute_hash();
    const std::string before(reinterpret_cast<const char*>(ply_board[0]), board_bytes);
    const zobrist_words key = zobrist_key;
    node_search_after_child_hook = [](think_state_t& /*search*/) { user_abort = 1; };
    node_search_options options;
    options.level = 3;
    EXPECT_THROW(run_node_search(sente, options), search_stop);
    user_abort = 0;
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(node_side, sente);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ply_board[0]), board_bytes), before);
    EXPECT_EQ(zobrist_key.stored, key.stored);
}

// ---- search_one_move ----------------------------------------------------------------------

TEST_F(NodeSearch, SearchOneMoveAnswers) {
    // A history filter: gote dropped a pawn on 53, sente a gold on 45, the pawn took it on 54;
    // the gold's twin on 45 going back to 54 only repeats the trade.
    node_at(start_sfen, 3, sente, 2, 2);
    search_line[0] = {111, 53, 1, 0, 0, 0, 0, 0};
    search_line[1] = {112, 45, sente | kind_gold, 0, 0, 0, 0, 0};
    search_line[2] = {53, 54, 1, sente | kind_gold, 0, 0, 0, 0};
    node_refutations refs;
    int value = 12345;
    cur_move = {45, 54};
    EXPECT_EQ(search_one_move(think, -score_inf, score_inf, &value, refs, 0), search_one_rejected);
    EXPECT_EQ(value, 12345);

    // From the start position: a full window gives 0, a window below any value a cut-off.
    for (const bool cut : {false, true}) {
        reset();
        node_at(start_sfen, 0, sente, 2, 2);
        const std::string before(reinterpret_cast<const char*>(ply_board[0]), board_bytes);
        const zobrist_words key = zobrist_key;
        cur_move = {77, 76};
        const int alpha = -score_inf;
        const int beta = cut ? -score_inf + 1 : score_inf;
        const int r = search_one_move(think, alpha, beta, &value, refs, tag_capture);
        EXPECT_EQ(r, cut ? search_one_cutoff : search_one_done);
        EXPECT_GT(value, -score_inf);
        EXPECT_LT(value, score_inf);
        EXPECT_EQ(search_line[0].from, 77);
        EXPECT_EQ(search_line[0].cls, 1);
        EXPECT_EQ(search_line[0].tag, tag_capture);
        EXPECT_EQ(pv_table[0][0].from, 77);  // the value beat alpha
        EXPECT_EQ(cur_ply, 0);
        EXPECT_EQ(node_side, sente);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ply_board[0]), board_bytes), before);
        EXPECT_EQ(zobrist_key.stored, key.stored);
    }
}

}  // namespace
}  // namespace quendo::test
