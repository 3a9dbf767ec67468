// The attack-line look-ahead: its gates, the answers to an attacking move (square guards,
// interposition drops, escapes of the pieces the move hits), the reverse-move test, and the
// look-ahead as a whole: only appends, never past 127 entries, and puts the search state back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "eval/evaluate.h"
#include "eval/pattern_sequences.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/move_rules.h"
#include "position/movlist.h"
#include "position/piece_values.h"
#include "position/zobrist.h"
#include "search/attack_lookahead.h"
#include "search/engine_flags.h"
#include "search/node_cache.h"
#include "search/node_hash.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_search_run.h"
#include "search/node_select.h"
#include "search/node_state.h"
#include "search/pv_table.h"
#include "search/run_time.h"
#include "search/tt.h"
#include "search_fixture.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "tsume/mate_hash.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

struct list_move {
    int from;
    int to;
    int priority;
};

std::vector<list_move> list_of(const movlist_t& list) {
    std::vector<list_move> out;
    for (int i = 0; i < list.count; ++i)
        out.push_back({list.entry[i].from, list.entry[i].to, list.entry[i].priority});
    return out;
}

bool holds(const movlist_t& list, int from, int to) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return true;
    return false;
}

int priority_of(const movlist_t& list, int from, int to) {
    for (int i = 0; i < list.count; ++i)
        if (list.entry[i].from == from && list.entry[i].to == to) return list.entry[i].priority;
    return -1;
}

class AttackLookahead : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        backend.set_auto_advance_ms(1);
        reset_search_state();
        fixed_opening_style = -1;
        tseme_first_move = {};
    }
    void TearDown() override {
        free_search_state();
        BackendFixture::TearDown();
    }
    // The state of the think the look-ahead runs in.
    think_state_t think;
    // The position at ply 0 with the maps built, an empty list and the node state of a root.
    void at_root(const std::string& sfen, int stage = 0) {
        ASSERT_TRUE(set_sfen(sfen)) << sfen;
        game_stage = static_cast<std::uint8_t>(stage);
        select_piece_values(0);
        search_depth = 0;
        search_width = 3;
        search_level = 5;
        count_hands();
        build_attack_maps();
        movlist[0].count = 0;
    }
    int slot_of(int side, int kind) { return find_hand_slot(side, kind); }
};

// ---- The reverse of the record's move ---------------------------------------------------------

TEST_F(AttackLookahead, UndoesLastMoveNeedsTheExactQuietReverse) {
    // Gote's rook went 82 -> 85 as the record's last move (nothing taken).
    struct row {
        const char* what;
        search_line_entry last;
        int from, to;
        int expected;
    };
    const int rook = make_piece(gote, kind_rook);
    const row rows[] = {
        {"straight back", {82, 84, static_cast<std::uint8_t>(rook), 0}, 84, 82, 1},
        {"another square", {82, 84, static_cast<std::uint8_t>(rook), 0}, 84, 83, 0},
        {"the record move took a piece", {82, 84, static_cast<std::uint8_t>(rook), 1}, 84, 82, 0},
        {"the wrong direction", {84, 82, static_cast<std::uint8_t>(rook), 0}, 84, 82, 0},
        {"no record move", {}, 84, 82, 0},
        {"a drop is never a reverse", {82, 84, static_cast<std::uint8_t>(rook), 0}, 111, 82, 0},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(set_sfen("4k4/9/9/1r7/9/9/9/9/4K4 w - 2"));
        game_line_before_root[0] = r.last;
        EXPECT_EQ(undoes_last_move(r.from, r.to), r.expected) << r.what;
    }
    // The square it would go back to is occupied: no reverse.
    ASSERT_TRUE(set_sfen("4k4/1p7/9/1r7/9/9/9/9/4K4 w - 2"));
    game_line_before_root[0] = {82, 84, static_cast<std::uint8_t>(rook), 0};
    EXPECT_EQ(undoes_last_move(84, 82), 0);
}

// ---- Interposition --------------------------------------------------------------------------

TEST_F(AttackLookahead, InterpositionDropsOnTheFirstGuardedSquareOfTheLine) {
    // Gote's rook on 51 looks down file 5 at sente's king on 59; sente's gold on 69 guards 58.
    struct row {
        const char* what;
        const char* sfen;
        int drop_kind;  // 0: nothing added
        int square;
    };
    const row rows[] = {
        {"pawn first", "4r4/9/9/9/9/9/9/9/3GK4 b PNS 1", kind_pawn, 58},
        {"no pawn: the knight", "4r4/9/9/9/9/9/9/9/3GK4 b NS 1", kind_knight, 58},
        {"an earlier guarded square wins", "4r4/9/9/9/9/3S5/9/9/3GK4 b P 1", kind_pawn, 55},
        {"a piece on the line ends the walk", "4r4/9/9/4p4/9/9/9/9/3GK4 b P 1", 0, 0},
        {"nothing in hand", "4r4/9/9/9/9/9/9/9/3GK4 b - 1", 0, 0},
        {"a pawn in the file: the lance", "4r4/9/9/9/9/9/9/4P4/3GK4 b PL 1", kind_lance, 57},
    };
    for (const row& r : rows) {
        at_root(r.sfen);
        const int rook = cur_board[51];
        const int added = add_interposition(sente, 51, 59, rook);
        if (r.drop_kind == 0) {
            EXPECT_EQ(added, 0) << r.what;
            EXPECT_EQ(movlist[0].count, 0) << r.what;
            continue;
        }
        ASSERT_EQ(movlist[0].count, 1) << r.what;
        EXPECT_EQ(movlist[0].entry[0].from, slot_of(sente, r.drop_kind)) << r.what;
        EXPECT_EQ(movlist[0].entry[0].to, r.square) << r.what;
        EXPECT_EQ(movlist[0].entry[0].priority, 5) << r.what;
    }
}

TEST_F(AttackLookahead, InterpositionOnlyForSlidersOnTheBoardAndMirrored) {
    // A gold's step and a drop have nothing to block.
    at_root("9/9/9/9/9/9/9/4g4/3GK4 b P 1");
    EXPECT_EQ(add_interposition(sente, 58, 59, cur_board[58]), 0);
    at_root("9/9/9/9/9/9/9/9/3GK4 b P r 1");
    EXPECT_EQ(add_interposition(sente, slot_of(gote, kind_rook), 59, make_piece(gote, kind_rook)),
              0);
    // Gote's side of the first row: sente's rook on 59 against gote's king on 51.
    at_root("4kg3/9/9/9/9/9/9/9/4R4 w p 1");
    EXPECT_EQ(add_interposition(gote, 59, 51, cur_board[59]), 1);
    EXPECT_EQ(movlist[0].entry[0].from, slot_of(gote, kind_pawn));
    EXPECT_EQ(movlist[0].entry[0].to, 52);
}

// ---- Square guards and escapes --------------------------------------------------------------

TEST_F(AttackLookahead, SquareGuardsLeaveOutPawnDropsWhenThePieceCanStepAway) {
    // Sente's gold on 55 faced by a gote pawn on 54 that only the gold attacks: the gold should
    // step away, so the pawn drop on 56 that would guard it is left out.
    struct row {
        const char* what;
        const char* sfen;
        bool pawn_drop;
    };
    const row rows[] = {
        {"no pawn in front", "4k4/9/9/9/4G4/9/9/9/K8 b P 1", true},
        {"a pawn in front", "4k4/9/9/4p4/4G4/9/9/9/K8 b P 1", false},
        {"the pawn attacked twice", "4k4/9/9/4p4/4G4/9/9/9/K3R4 b P 1", true},
    };
    for (const row& r : rows) {
        at_root(r.sfen);
        add_square_guards(55, sente, 30, 5);
        EXPECT_EQ(holds(movlist[0], slot_of(sente, kind_pawn), 56), r.pawn_drop) << r.what;
        if (r.pawn_drop) {
            EXPECT_EQ(priority_of(movlist[0], slot_of(sente, kind_pawn), 56), 30);
        }
        EXPECT_LE(movlist[0].count, 5) << r.what;
    }
}

TEST_F(AttackLookahead, SquareGuardsAreCappedAndSkipRiskyMoves) {
    // Many drops guard 55; only max of them enter.
    at_root("4k4/9/9/9/4G4/9/9/9/K8 b PLNSG 1");
    EXPECT_EQ(add_square_guards(55, sente, 30, 2), 2);
    EXPECT_EQ(movlist[0].count, 2);
    // A drop next to a gote rook that takes it for nothing is not a guard.
    at_root("4k4/9/9/9/4G4/9/3r5/9/K8 b S 1");
    add_square_guards(55, sente, 30, 5);
    EXPECT_FALSE(holds(movlist[0], slot_of(sente, kind_silver), 66));
    EXPECT_TRUE(holds(movlist[0], slot_of(sente, kind_silver), 46));
    // In the late stages a silver or gold drop far from both kings is left out.
    // The silver drop on 56 is four steps from both kings; 46 is three from sente's.
    at_root("k8/9/9/9/4G4/9/9/9/8K b S 1", 2);
    add_square_guards(55, sente, 30, 5);
    EXPECT_FALSE(holds(movlist[0], slot_of(sente, kind_silver), 56));
    EXPECT_TRUE(holds(movlist[0], slot_of(sente, kind_silver), 46));
    at_root("k8/9/9/9/4G4/9/9/9/8K b S 1", 0);
    add_square_guards(55, sente, 30, 5);
    EXPECT_TRUE(holds(movlist[0], slot_of(sente, kind_silver), 56));
}

TEST_F(AttackLookahead, HasSafeMoveAndEscapes) {
    // A lone sente silver on 55 has safe moves; boxed in by gote's pawns it has none.
    at_root("4k4/9/9/9/4S4/9/9/9/K8 b - 1");
    EXPECT_EQ(has_safe_move(sente, 55), 1);
    EXPECT_EQ(has_safe_move(gote, 55), 0);  // not gote's piece
    EXPECT_EQ(add_piece_escapes(55, capture_value[kind_silver], 0), 5);
    EXPECT_EQ(movlist[0].count, 5);
    for (const list_move& m : list_of(movlist[0])) EXPECT_EQ(m.from, 55);
    at_root("4k4/9/2ppppp2/3p1p3/3pSp3/9/9/9/K8 b - 1");
    EXPECT_EQ(has_safe_move(sente, 55), 0);
    // An escape onto the square of the opponent's first drop is skipped.
    at_root("4k4/9/9/9/4S4/9/9/9/K8 b - 1");
    tseme_first_move = {static_cast<std::uint8_t>(first_hand_slot), 44};
    add_piece_escapes(55, capture_value[kind_silver], first_hand_slot);
    EXPECT_FALSE(holds(movlist[0], 55, 44));
    tseme_first_move = {};
}

// ---- The answers to one move ------------------------------------------------------------------

TEST_F(AttackLookahead, AnswersToARookHittingAnUndefendedSilver) {
    // Gote's rook 81 -> 51 will hit sente's silver on 55 down the file. Answers: the silver's
    // escapes and a pawn drop between (54, which the silver guards) with priority 5.
    at_root("1r6k/9/9/9/4S4/9/9/9/K8 b P 1");
    const int n = tseme_answers(sente, 81, 51, 0);
    const movlist_t& list = movlist[0];
    EXPECT_EQ(n, list.count);
    EXPECT_EQ(priority_of(list, slot_of(sente, kind_pawn), 54), 5);
    int escapes = 0;
    for (const list_move& m : list_of(list)) escapes += m.from == 55;
    EXPECT_GE(escapes, 1);
    // The list comes back sorted.
    for (int i = 1; i < list.count; ++i)
        EXPECT_GE(list.entry[i - 1].priority, list.entry[i].priority);
    // A big exchange leaves out the hit pieces' answers.
    at_root("1r6k/9/9/9/4S4/9/9/9/K8 b P 1");
    tseme_answers(sente, 81, 51, 1);
    for (const list_move& m : list_of(movlist[0])) EXPECT_NE(m.from, 55);
    // A pawn drop on 52 guards the rook's target square.
    at_root("1r6k/9/9/9/9/9/9/9/4K4 b P 1");
    tseme_answers(sente, 81, 51, 0);
    EXPECT_EQ(priority_of(movlist[0], slot_of(sente, kind_pawn), 52), 30);
    // Only the two side codes.
    at_root("1r6k/9/9/9/4S4/9/9/9/K8 b P 1");
    EXPECT_EQ(tseme_answers(1, 81, 51, 0), 0);
}

TEST_F(AttackLookahead, AnswersMirrorForGote) {
    // The first case of the test above turned round.
    at_root("8k/9/9/9/4s4/9/9/9/K6R1 w p 1");
    tseme_answers(gote, 29, 59, 0);
    EXPECT_EQ(priority_of(movlist[0], slot_of(gote, kind_pawn), 56), 5);
    int escapes = 0;
    for (const list_move& m : list_of(movlist[0])) escapes += m.from == 55;
    EXPECT_GE(escapes, 1);
}

// ---- The look-ahead as a whole ---------------------------------------------------------------

// Gote to move; sente's central pawn break (55x54, then 54x53+) is an attacking line the
// look-ahead finds.
constexpr const char* break_sfen =
    "lnsgkgsn1/1r5bl/pppp1pppp/4p4/4P4/9/PPPP1PPPP/1BG4R1/LNS1KGSNL w - 18";

class Lookahead : public AttackLookahead {
  protected:
    // The root list of the side to move as the think builds it, and the node values the gates
    // read (a negative gain keeps the selection's own).
    void root_list(const std::string& sfen, int level, int own_gain = 0, int opp_gain = 0) {
        at_root(sfen, 0);
        search_level = level;
        search_width = level_search_width[level];
        node_side = teban;
        node_cache_t cache;
        select_node_moves(node_type_normal, teban, cache);
        refresh_cur_pointers();
        fixed_opening_style = -1;
        if (own_gain >= 0) own_best_gain = own_gain;
        if (opp_gain >= 0) opp_best_gain = opp_gain;
    }
    static void note_child(think_state_t& /*think*/) {
        if (tseme_active) max_level_seen = std::max(max_level_seen, search_level);
        ++children;
        if (throw_at_child && children >= throw_at_child) throw search_stop{-1};
    }
    void watch() {
        max_level_seen = -1;
        children = 0;
        throw_at_child = 0;
        node_search_after_child_hook = &Lookahead::note_child;
    }
    static inline int max_level_seen = -1;
    static inline int children = 0;
    static inline int throw_at_child = 0;
    void TearDown() override {
        node_search_after_child_hook = nullptr;
        throw_at_child = 0;
        AttackLookahead::TearDown();
    }
};

// The list before is a prefix of the list after, entry for entry.
void expect_prefix(const movlist_t& before, const movlist_t& after) {
    ASSERT_GE(after.count, before.count);
    for (int i = 0; i < before.count; ++i) {
        EXPECT_EQ(after.entry[i].from, before.entry[i].from) << i;
        EXPECT_EQ(after.entry[i].to, before.entry[i].to) << i;
        EXPECT_EQ(after.entry[i].priority, before.entry[i].priority) << i;
        EXPECT_EQ(after.entry[i].tag, before.entry[i].tag) << i;
    }
}

TEST_F(Lookahead, AppendsLegalNewAnswersAfterTheRootList) {
    root_list(break_sfen, 5);
    const movlist_t before = movlist[0];
    const std::uint8_t flags = table_enable_flags;
    const bool hash_before = node_hash_allocated();
    watch();
    EXPECT_EQ(tseme(think, sente, 0), 1);
    const movlist_t after = movlist[0];
    expect_prefix(before, after);
    EXPECT_GT(after.count, before.count);
    EXPECT_LE(after.count, tseme_root_list_limit);
    for (int i = before.count; i < after.count; ++i) {
        const movlist_entry& e = after.entry[i];
        EXPECT_EQ(check_move(e.from, e.to, gote), move_legal) << int(e.from) << "-" << int(e.to);
        for (int k = 0; k < i; ++k)
            EXPECT_FALSE(after.entry[k].from == e.from && after.entry[k].to == e.to);
    }
    // The opponent's line starts with the pawn break, and the table holds it for sente.
    EXPECT_EQ(pv_table[0][0].from, 55);
    EXPECT_EQ(pv_table[0][0].to, 54);
    const tt_entry* t = tt_probe(sente);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->from, 55);
    EXPECT_EQ(t->to, 54);
    // The state the think had is back.
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(search_level, 5);
    EXPECT_EQ(search_width, level_search_width[5]);
    EXPECT_EQ(tseme_active, 0);
    EXPECT_EQ(table_enable_flags, flags);
    EXPECT_EQ(node_hash_allocated(), hash_before);
    EXPECT_EQ(node_side, teban);
}

TEST_F(Lookahead, SearchesAtLevelThreeAtMost) {
    struct row {
        int level;
        int inside;
    };
    for (const row r : {row{4, 2}, row{5, 3}, row{7, 3}}) {
        SetUp();
        root_list(break_sfen, r.level);
        watch();
        tseme(think, sente, 0);
        EXPECT_EQ(max_level_seen, r.inside) << r.level;
        EXPECT_EQ(search_level, r.level);
        TearDown();
    }
}

TEST_F(Lookahead, GatesLeaveEverythingAlone) {
    struct row {
        const char* what;
        int level, own_gain, opp_gain, style;
    };
    const row rows[] = {
        {"level 3", 3, 0, 0, -1},
        {"a capture of 20 for the side", 5, 20, 0, -1},
        {"a capture of 20 for the opponent", 5, 0, 20, -1},
        {"an opening pattern", 5, 0, 0, 0},
    };
    for (const row& r : rows) {
        SetUp();
        root_list(break_sfen, r.level, r.own_gain, r.opp_gain);
        fixed_opening_style = r.style;
        const movlist_t before = movlist[0];
        watch();
        EXPECT_EQ(tseme(think, sente, 0), 0) << r.what;
        EXPECT_EQ(children, 0) << r.what;
        expect_prefix(before, movlist[0]);
        EXPECT_EQ(movlist[0].count, before.count) << r.what;
        TearDown();
    }
    // The side in check: its answers would be no evasions.
    root_list("4k4/9/9/9/9/9/9/4r4/4K3R b G 1", 5);
    watch();
    EXPECT_EQ(tseme(think, gote, 0), 0);
    EXPECT_EQ(children, 0);
}

TEST_F(Lookahead, NeverGrowsPast127) {
    // A root list padded to 126 and to 127 entries (squares the answers never use).
    for (int size : {126, 127}) {
        SetUp();
        root_list(break_sfen, 5);
        movlist_t& list = movlist[0];
        while (list.count < size) {
            const int k = list.count;
            list.entry[k] = {
                static_cast<std::uint8_t>(200 + k % 40), static_cast<std::uint8_t>(k), 1, 0, 0, 0};
            ++list.count;
        }
        const movlist_t before = list;
        const int grew = tseme(think, sente, 0);
        expect_prefix(before, movlist[0]);
        EXPECT_EQ(movlist[0].count, 127) << size;
        EXPECT_EQ(grew, size == 126 ? 1 : 0);
        TearDown();
    }
}

TEST_F(Lookahead, AStopPutsTheStateBack) {
    root_list(break_sfen, 6);
    const movlist_t before = movlist[0];
    const std::uint8_t flags = table_enable_flags;
    node_hash_free();
    watch();
    throw_at_child = 2;
    EXPECT_THROW(tseme(think, sente, 0), search_stop);
    throw_at_child = 0;
    expect_prefix(before, movlist[0]);
    EXPECT_EQ(movlist[0].count, before.count);
    EXPECT_EQ(cur_ply, 0);
    EXPECT_EQ(search_level, 6);
    EXPECT_EQ(search_width, level_search_width[6]);
    EXPECT_EQ(tseme_active, 0);
    EXPECT_EQ(table_enable_flags, flags);
    EXPECT_FALSE(node_hash_allocated());  // the look-ahead's own table is gone
    // The next look-ahead runs normally.
    EXPECT_EQ(tseme(think, sente, 0), 1);
}

TEST_F(Lookahead, NoLineAboveTheStaticValueAddsNothing) {
    // Sente's fork drop is beyond the look-ahead's candidates: nothing found, the list stays.
    root_list("4k4/9/9/9/9/9/3G1R3/9/4K4 b - n 1", 5);
    const movlist_t before = movlist[0];
    EXPECT_EQ(tseme(think, gote, 0), 0);
    expect_prefix(before, movlist[0]);
    EXPECT_EQ(movlist[0].count, before.count);
}

TEST_F(Lookahead, MirroredForSente) {
    // Gote's line is the mirror of sente's; the root list it extends is the selection's own
    // (whose order is not symmetric), so only the line and the prefix are compared.
    root_list(mirror_sfen(break_sfen), 5);
    const movlist_t before = movlist[0];
    tseme(think, gote, 0);
    expect_prefix(before, movlist[0]);
    EXPECT_EQ(pv_table[0][0].from, mirror_square(55));
    EXPECT_EQ(pv_table[0][0].to, mirror_square(54));
    EXPECT_EQ(pv_table[0][2].to, mirror_square(53) | promote_flag);
    const tt_entry* t = tt_probe(gote);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->from, mirror_square(55));
}

TEST_F(Lookahead, CorpusSoakAppendsOnlyLegalMovesAndRestoresTheBoard) {
    const std::vector<std::string> corpus = read_corpus();
    int grown = 0;
    for (std::size_t i = 0; i < corpus.size(); i += 37) {
        SetUp();
        root_list(corpus[i], 5, -1, -1);
        const movlist_t before = movlist[0];
        const std::string board = board_text_of_ply(0);
        const zobrist_words key = zobrist_key;
        const int side = teban;
        grown += tseme(think, opponent_of(side), 0);
        expect_prefix(before, movlist[0]);
        EXPECT_LE(movlist[0].count, std::max<int>(before.count, tseme_root_list_limit));
        for (int k = before.count; k < movlist[0].count; ++k)
            EXPECT_EQ(check_move(movlist[0].entry[k].from, movlist[0].entry[k].to, side),
                      move_legal)
                << corpus[i];
        EXPECT_EQ(board_text_of_ply(0), board) << corpus[i];
        EXPECT_EQ(cur_ply, 0);
        EXPECT_TRUE(zobrist_key == key) << corpus[i];
        TearDown();
    }
    EXPECT_GT(grown, 0);
}

}  // namespace
}  // namespace quendo::test
