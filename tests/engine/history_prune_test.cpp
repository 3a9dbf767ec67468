// The history pruning of the node's candidate list: each rule on a small position whose line is
// laid out so that reading one ply too far or too near (or the game's moves before the root
// instead of the search line) changes the answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/history_prune.h"
#include "search/node_state.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "target_fixture.h"

namespace quendo {
namespace {

constexpr int S = sente;   // sente bit of piece codes
constexpr int hand = 111;  // a hand slot as the line records a drop
constexpr int promo = 0x80;

// A move of the line: from (a board square, a hand slot, or 1 for a pass), to, moving piece and
// captured piece codes.
struct mv {
    int from, to, piece, captured;
};
constexpr mv pass{1, 0, 0, 0};
// A quiet lance move far from every fixture, written around the pattern: a rule that reads one
// move too far or too near sees it and misses the pattern.
constexpr mv decoy{19, 18, S | kind_lance, 0};

// A candidate: a board move, or (from 1..7) a drop of that kind from the mover's hand.
struct cand {
    int from, to;
};

void put(search_line_entry& e, const mv& m) {
    e = {};
    e.from = static_cast<std::uint8_t>(m.from);
    e.to = static_cast<std::uint8_t>(m.to);
    e.piece = static_cast<std::uint8_t>(m.piece);
    e.captured = static_cast<std::uint8_t>(m.captured);
}

// The moves before the node at `ply`, oldest first: the last one leads into `ply`. Those before
// ply 0 go to the game's moves before the root. A decoy sits just before the pattern and at the
// node's own ply.
void set_line(int ply, const std::vector<mv>& moves) {
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    std::fill(std::begin(game_line_before_root), std::end(game_line_before_root),
              search_line_entry{});
    auto slot = [](int p) -> search_line_entry& {
        return p >= 0 ? search_line[p] : game_line_before_root[-p - 1];
    };
    const int first = ply - static_cast<int>(moves.size());
    for (std::size_t i = 0; i < moves.size(); ++i) put(slot(first + static_cast<int>(i)), moves[i]);
    if (first - 1 >= -game_line_depth) put(slot(first - 1), decoy);
    put(search_line[ply], decoy);
}

int drop_slot(int side, int kind) {
    return find_hand_slot(side, kind);
}

std::string move_text(int from, int to) {
    static const char letters[] = ".PLNSGBRK";
    std::string s;
    if (is_hand_slot(from))
        s = std::string(1, letters[unpromoted_kind(cur_board[from])]) + "*";
    else
        s = std::to_string(from) + "-";
    s += std::to_string(target_of(to));
    if (promotes(to)) s += "+";
    return s;
}

// The candidates in list order.
std::vector<std::string> list_moves() {
    std::vector<std::string> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i)
        out.push_back(move_text(list.entry[i].from, list.entry[i].to));
    return out;
}

std::string sorted_moves() {
    std::vector<std::string> moves = list_moves();
    std::sort(moves.begin(), moves.end());
    std::string out;
    for (const std::string& m : moves) out += (out.empty() ? "" : " ") + m;
    return out;
}

// The node: the position at `ply`, its line, and the candidates entered through the adders
// (each must be accepted, so that a missing move in the result is the pruning's doing). The
// game record is emptied: before ply 0 the history rules read the record's moves, and a
// record left by an earlier test would add moves the case does not lay out.
void set_node(const std::vector<test::placement>& pieces, const std::string& hands, int side,
              int ply, const std::vector<mv>& line, const std::vector<cand>& cands) {
    ASSERT_TRUE(test::set_target_node(
        test::sfen_of(std::span<const test::placement>(pieces.data(), pieces.size()), hands, side),
        {.ply = ply}));
    kifu_clear();
    cur_move_no = 10;
    set_line(ply, line);
    int priority = 10;
    for (const cand& c : cands) {
        const int from = c.from < 10 ? drop_slot(side, c.from) : c.from;
        ASSERT_TRUE(is_board_square(from) || is_hand_slot(from)) << c.from << " " << c.to;
        movlist_add(from, c.to, priority);
        priority += 10;
    }
    ASSERT_EQ(cur_movlist().count, static_cast<int>(cands.size())) << "a candidate was refused";
}

struct prune_case {
    const char* name;
    std::vector<test::placement> pieces;
    std::string hands;
    int side;
    int ply;
    std::vector<mv> line;
    std::vector<cand> cands;
    const char* kept;  // the candidates left, sorted
};

const int P = kind_pawn, L = kind_lance, Sv = kind_silver, Gd = kind_gold;

// Sente dropped a silver on 54; the gote gold from 53 took it and can step back.
const std::vector<test::placement> dropped_silver_taken = {{59, "K"}, {51, "k"}, {54, "g"}};
const std::vector<mv> drop_then_take = {{hand, 54, S | kind_silver, 0},
                                        {53, 54, kind_gold, S | kind_silver}};
const std::vector<cand> drops_near_54 = {{Gd, 53}, {P, 53}, {Gd, 44}, {59, 58}};

// A sente gold 58 -> 57, then gote passed.
const std::vector<test::placement> gold_on_57 = {{59, "K"}, {51, "k"}, {57, "G"}};
const std::vector<cand> gold_57_moves = {{57, 58}, {57, 47}, {57, 67},
                                         {57, 56}, {57, 46}, {57, 66}};

// Sente dropped a gold on 55 and took three plies to lose it; the drop-recapture line.
const std::vector<test::placement> recapture_line_board = {
    {59, "K"}, {51, "k"}, {55, "G"}, {44, "s"}};
const std::vector<mv> recapture_line = {{hand, 55, S | kind_silver, 0},
                                        {44, 55, kind_silver, S | kind_silver},
                                        {56, 55, S | kind_gold, kind_silver},
                                        {hand, 44, kind_silver, 0}};
const std::vector<cand> gold_55_moves = {{55, 56}, {55, 45}, {55, 65},
                                         {55, 54}, {55, 64}, {55, 44}};

// Gote dropped a pawn on 54, sente a gold on 46, the pawn took sente's gold on 55.
const std::vector<test::placement> pawn_took_gold = {{59, "K"}, {51, "k"}, {55, "p"}, {46, "G"}};
const std::vector<mv> pawn_drop_exchange = {
    {hand, 54, kind_pawn, 0}, {hand, 46, S | kind_gold, 0}, {54, 55, kind_pawn, S | kind_gold}};

const std::vector<prune_case> prune_cases = {
    {"dropped piece taken: no drop onto the taker's origin", dropped_silver_taken, "GPs", S, 2,
     drop_then_take, drops_near_54, "59-58 G*44"},
    {"the same at ply 1 reads the game's last move", dropped_silver_taken, "GPs", S, 1,
     drop_then_take, drops_near_54, "59-58 G*44"},
    {"at ply 0 only the first two rules run", dropped_silver_taken, "GPs", S, 0, drop_then_take,
     drops_near_54, "59-58 G*44 G*53 P*53"},
    {"a taker that cannot go back leaves the drops",
     {{59, "K"}, {51, "k"}, {54, "p"}},
     "GPs",
     S,
     2,
     {{hand, 54, S | kind_silver, 0}, {53, 54, kind_pawn, S | kind_silver}},
     drops_near_54,
     "59-58 G*44 G*53 P*53"},

    {"after a pass the quiet move is not undone",
     gold_on_57,
     "",
     S,
     2,
     {{58, 57, S | kind_gold, 0}, pass},
     gold_57_moves,
     "57-46 57-56 57-66"},
    {"the same quiet move is kept without the pass",
     gold_on_57,
     "",
     S,
     2,
     {{58, 57, S | kind_gold, 0}, {42, 41, kind_gold, 0}},
     gold_57_moves,
     "57-46 57-47 57-56 57-58 57-66 57-67"},
    {"after a pass the dropped piece stays",
     {{59, "K"}, {51, "k"}, {55, "G"}, {54, "p"}},
     "",
     S,
     2,
     {{hand, 55, S | kind_gold, 0}, pass},
     {{55, 54}, {55, 45}, {55, 65}, {55, 56}, {59, 58}},
     "55-54 59-58"},

    {"pawn taken by a silver that can go back: no pawn re-drop on its origin",
     {{59, "K"}, {51, "k"}, {56, "s"}},
     "PLGp",
     S,
     2,
     {{57, 56, S | kind_pawn, 0}, {45, 56, kind_silver, S | kind_pawn}},
     {{P, 57}, {L, 57}, {Gd, 57}, {59, 58}},
     "59-58 G*57 L*57"},
    {"tokin taken on rank 1: no gold, pawn or lance on its rank-2 origin",
     {{59, "K"}, {51, "k"}, {21, "g"}},
     "GLPp",
     S,
     2,
     {{22, 21 | promo, S | kind_pawn, 0}, {31, 21, kind_gold, S | kind_tokin}},
     {{Gd, 22}, {L, 22}, {P, 22}, {Gd, 33}},
     "G*33"},

    {"pawn taken by a pawn: no pawn two ranks behind",
     {{59, "K"}, {51, "k"}, {56, "p"}},
     "Pp",
     S,
     2,
     {{57, 56, S | kind_pawn, 0}, {55, 56, kind_pawn, S | kind_pawn}},
     {{P, 58}, {P, 57}, {59, 48}},
     "59-48 P*57"},
    {"a bishop behind keeps the pawn drop",
     {{59, "K"}, {51, "k"}, {56, "p"}, {36, "b"}},
     "Pp",
     S,
     2,
     {{57, 56, S | kind_pawn, 0}, {55, 56, kind_pawn, S | kind_pawn}},
     {{P, 58}, {P, 57}, {59, 48}},
     "59-48 P*57 P*58"},
    {"on the edge file the bishop does not save it",
     {{59, "K"}, {51, "k"}, {16, "p"}, {36, "b"}},
     "Pp",
     S,
     2,
     {{17, 16, S | kind_pawn, 0}, {15, 16, kind_pawn, S | kind_pawn}},
     {{P, 18}, {P, 17}, {59, 48}},
     "59-48 P*17"},
    {"gote: the square behind is two ranks up",
     {{59, "K"}, {51, "k"}, {54, "P"}},
     "Pp",
     gote,
     2,
     {{53, 54, kind_pawn, 0}, {55, 54, S | kind_pawn, kind_pawn}},
     {{P, 52}, {P, 53}, {51, 41}},
     "51-41 P*53"},

    {"the dropped piece does not chase into the square the opponent left",
     {{59, "K"}, {51, "k"}, {45, "G"}, {53, "s"}},
     "",
     S,
     2,
     {{hand, 45, S | kind_gold, 0}, {44, 53, kind_silver, 0}},
     {{45, 44}, {45, 46}, {45, 35}},
     "45-35 45-46"},

    {"pawn-drop exchange at ply 0 reads the game's three last moves",
     pawn_took_gold,
     "gp",
     S,
     0,
     pawn_drop_exchange,
     {{46, 55}, {46, 45}, {46, 36}},
     "46-36 46-45"},
    {"without a pawn in the opponent's hand the retake stays",
     pawn_took_gold,
     "g",
     S,
     0,
     pawn_drop_exchange,
     {{46, 55}, {46, 45}, {46, 36}},
     "46-36 46-45 46-55"},

    {"drop-recapture line at ply 2: only the way back", recapture_line_board, "S", S, 2,
     recapture_line, gold_55_moves, "55-44 55-45 55-54 55-64 55-65"},
    {"drop-recapture line deeper: also where it could go from there", recapture_line_board, "S", S,
     4, recapture_line, gold_55_moves, "55-44 55-54 55-64"},
};

class HistoryPrune : public ::testing::Test {
  protected:
    void SetUp() override { tt_was_allocated_ = tt_allocated(); }
    void TearDown() override {
        if (!tt_was_allocated_) tt_free();
        std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
        std::fill(std::begin(game_line_before_root), std::end(game_line_before_root),
                  search_line_entry{});
        cur_ply = 0;
        refresh_cur_pointers();
    }
    test::ScopedGlobals<int> keep_{search_level};
    bool tt_was_allocated_ = false;
};

TEST_F(HistoryPrune, RulesByLine) {
    for (const prune_case& c : prune_cases) {
        SCOPED_TRACE(c.name);
        set_node(c.pieces, c.hands, c.side, c.ply, c.line, c.cands);
        if (HasFatalFailure()) return;
        const test::state_snapshot before = test::state_snapshot::take();
        prune_by_history(c.side);
        EXPECT_EQ(sorted_moves(), c.kept);
        EXPECT_TRUE(before == test::state_snapshot::take());
    }
}

// The refutation is written to the table from ply 4 on; the position after the pruned move is
// then cut for the opponent with the answer that refutes it.
TEST_F(HistoryPrune, TableMarksOnlyFromPly4) {
    tt_alloc();
    ASSERT_TRUE(tt_allocated());
    struct mark_case {
        const char* name;
        std::vector<test::placement> pieces;
        std::string hands;
        std::vector<mv> line;
        std::vector<cand> cands;
        cand pruned;  // the side's move whose position is marked
        int answer_from, answer_to;
    };
    const std::vector<mark_case> cases = {
        {"re-drop on the origin",
         {{59, "K"}, {51, "k"}, {56, "s"}},
         "Pp",
         {{57, 56, S | kind_pawn, 0}, {45, 56, kind_silver, S | kind_pawn}},
         {{P, 57}, {59, 58}},
         {P, 57},
         56,
         45},
        {"chase into the square left",
         {{59, "K"}, {51, "k"}, {45, "G"}, {53, "s"}},
         "",
         {{hand, 45, S | kind_gold, 0}, {44, 53, kind_silver, 0}},
         {{45, 44}, {45, 46}},
         {45, 44},
         53,
         44},
    };
    for (const mark_case& c : cases) {
        for (int ply : {2, 3, 4, 6}) {
            SCOPED_TRACE(std::string(c.name) + " at ply " + std::to_string(ply));
            tt_clear();
            search_level = 3;
            set_node(c.pieces, c.hands, S, ply, c.line, c.cands);
            if (HasFatalFailure()) return;
            const test::state_snapshot before = test::state_snapshot::take();
            prune_by_history(S);
            EXPECT_TRUE(before == test::state_snapshot::take());
            EXPECT_EQ(search_level, 3);
            EXPECT_EQ(cur_ply, ply);

            const int from = c.pruned.from < 10 ? drop_slot(S, c.pruned.from) : c.pruned.from;
            const int piece = cur_board[from];
            const int captured = cur_board[c.pruned.to];
            ASSERT_EQ(push_move(from, c.pruned.to, piece, captured), 0);
            const tt_entry* e = tt_probe(gote);
            if (ply < 4) {
                EXPECT_EQ(e, nullptr);
            } else {
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(e->value, score_inf);
                EXPECT_EQ(e->bound, tt_refuted);
                EXPECT_EQ(e->level, 10);
                EXPECT_EQ(e->from, c.answer_from);
                EXPECT_EQ(e->to, c.answer_to);
            }
            pop_move(from, c.pruned.to, piece, captured);
        }
    }
}

// The node search and the node selection read these on their own.
TEST_F(HistoryPrune, DroppedPieceTaken) {
    struct taken_case {
        const char* name;
        int ply;
        std::vector<mv> line;
        int expected;
    };
    const std::vector<taken_case> cases = {
        {"a silver takes and can step back",
         2,
         {{hand, 57, S | kind_silver, 0}, {46, 57, kind_silver, S | kind_silver}},
         1},
        {"at ply 1 the drop is the game's last move",
         1,
         {{hand, 57, S | kind_silver, 0}, {46, 57, kind_silver, S | kind_silver}},
         1},
        {"a pawn takes and cannot go back",
         2,
         {{hand, 57, S | kind_silver, 0}, {56, 57, kind_pawn, S | kind_silver}},
         0},
        {"a promoting capture of a dropped pawn still counts",
         2,
         {{hand, 57, S | kind_pawn, 0}, {56, 57 | promo, kind_silver, S | kind_pawn}},
         1},
        {"a promoting capture of a dropped silver does not",
         2,
         {{hand, 57, S | kind_silver, 0}, {56, 57 | promo, kind_silver, S | kind_silver}},
         0},
        {"the opponent moved elsewhere",
         2,
         {{hand, 57, S | kind_silver, 0}, {46, 47, kind_silver, 0}},
         0},
        {"the side's previous move was no drop",
         2,
         {{58, 57, S | kind_silver, 0}, {46, 57, kind_silver, S | kind_silver}},
         0},
    };
    for (const taken_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(test::set_target_node(test::sfen_of({{59, "K"}, {51, "k"}}), {.ply = c.ply}));
        set_line(c.ply, c.line);
        EXPECT_EQ(dropped_piece_taken(), c.expected);
    }
}

TEST_F(HistoryPrune, DropExchangeLine) {
    // Gote drops a silver on 44, sente one on 66, the silver from 44 takes a silver on 55 and
    // sente's from 66 takes back.
    const std::vector<mv> line = {{hand, 44, kind_silver, 0},
                                  {hand, 66, S | kind_silver, 0},
                                  {44, 55, kind_silver, S | kind_silver},
                                  {66, 55, S | kind_silver, kind_silver}};
    std::vector<mv> other_kind = line;
    other_kind[1].piece = S | kind_gold;
    struct line_case {
        int ply;
        const std::vector<mv>* line;
        int expected;
    };
    for (const line_case& c :
         {line_case{2, &line, 1}, line_case{3, &line, 1}, line_case{4, &line, 0},
          line_case{1, &line, 0}, line_case{3, &other_kind, 0}}) {
        SCOPED_TRACE(c.ply);
        ASSERT_TRUE(test::set_target_node(test::sfen_of({{59, "K"}, {51, "k"}}), {.ply = c.ply}));
        set_line(c.ply, *c.line);
        EXPECT_EQ(drop_exchange_line(), c.expected);
    }
}

TEST_F(HistoryPrune, QuietMoveBack) {
    // Sente's gold 58 -> 57, then gote's quiet move; the gold going back is removed only when
    // gote's piece could return too.
    struct back_case {
        const char* name;
        std::vector<test::placement> pieces;
        mv opponent;
        const char* list;  // in list order after the call
    };
    const std::vector<back_case> cases = {
        {"a gold steps and can step back",
         {{59, "K"}, {51, "k"}, {57, "G"}, {43, "g"}},
         {42, 43, kind_gold, 0},
         "57-47 57-56"},
        {"a pawn push cannot go back",
         {{59, "K"}, {51, "k"}, {57, "G"}, {43, "p"}},
         {42, 43, kind_pawn, 0},
         "57-56 57-58 57-47"},
        {"a silver's promotion does not count",
         {{59, "K"}, {51, "k"}, {57, "G"}, {27, "+s"}},
         {36, 27 | promo, kind_silver, 0},
         "57-56 57-58 57-47"},
        {"a bishop's promotion does",
         {{59, "K"}, {51, "k"}, {57, "G"}, {88, "+b"}},
         {33, 88 | promo, kind_bishop, 0},
         "57-47 57-56"},
    };
    for (const back_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(c.pieces, "", S, 2, {{58, 57, S | kind_gold, 0}, c.opponent},
                 {{57, 56}, {57, 58}, {57, 47}});
        if (HasFatalFailure()) return;
        remove_quiet_move_back();
        std::string text;
        for (const std::string& m : list_moves()) text += (text.empty() ? "" : " ") + m;
        EXPECT_EQ(text, c.list);
    }
}

TEST_F(HistoryPrune, DropExchangeRemovesEveryMoveToTheSquare) {
    // Sente dropped a gold on 55, gote one on 43; sente's gold went to 54 and gote's took it.
    set_node({{59, "K"}, {51, "k"}, {54, "g"}, {65, "S"}, {24, "R"}}, "", S, 4,
             {{hand, 55, S | kind_gold, 0},
              {hand, 43, kind_gold, 0},
              {55, 54, S | kind_gold, 0},
              {43, 54, kind_gold, S | kind_gold}},
             {{65, 54}, {24, 23}, {24, 54}, {65, 56}});
    if (HasFatalFailure()) return;
    prune_drop_exchange();
    std::string text;
    for (const std::string& m : list_moves()) text += (text.empty() ? "" : " ") + m;
    EXPECT_EQ(text, "65-56 24-23");  // re-sorted by priority
}

TEST_F(HistoryPrune, LookaheadRootKeepsTheDroppedPieceStill) {
    set_node({{59, "K"}, {51, "k"}, {55, "G"}, {44, "p"}}, "", S, 0, {{hand, 55, S | kind_gold, 0}},
             {{55, 54}, {55, 45}, {55, 44}, {59, 58}});
    if (HasFatalFailure()) return;
    prune_lookahead_root_moves();
    EXPECT_EQ(sorted_moves(), "55-44 59-58");
}

TEST_F(HistoryPrune, RemovalRoutines) {
    // The last entry fills the gap; the promotion bit counts only for the exact form; the quiet
    // form needs an empty destination.
    const std::vector<test::placement> pieces = {{59, "K"}, {51, "k"}, {33, "S"}, {23, "p"}};
    const std::vector<cand> cands = {{33, 22}, {33, 22 | promo}, {33, 23}, {33, 24}};
    struct removal_case {
        const char* name;
        int (*remove)(int, int);
        int from, to;
        int removed;
        const char* list;
    };
    const std::vector<removal_case> cases = {
        {"move ignores the promotion bit", movlist_remove_move, 33, 22 | promo, 1,
         "33-24 33-22+ 33-23"},
        {"exact needs it", movlist_remove_exact, 33, 22 | promo, 1, "33-22 33-24 33-23"},
        {"exact misses another form", movlist_remove_exact, 33, 24 | promo, 0,
         "33-22 33-22+ 33-23 33-24"},
        {"quiet removes a move to an empty square", movlist_remove_quiet_move, 33, 24, 1,
         "33-22 33-22+ 33-23"},
        {"quiet keeps a capture", movlist_remove_quiet_move, 33, 23, 0, "33-22 33-22+ 33-23 33-24"},
    };
    for (const removal_case& c : cases) {
        SCOPED_TRACE(c.name);
        set_node(pieces, "", S, 0, {}, cands);
        if (HasFatalFailure()) return;
        EXPECT_EQ(c.remove(c.from, c.to), c.removed);
        std::string text;
        for (const std::string& m : list_moves()) text += (text.empty() ? "" : " ") + m;
        EXPECT_EQ(text, c.list);
    }
}

}  // namespace
}  // namespace quendo
