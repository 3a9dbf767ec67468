// The related-position probes of the search line: each member, on a line that has its shape,
// rebuilds the key of the position without its left-out moves, finds the move a table holds
// there and offers it when it is legal at the node (following a piece that moved since where
// the member retries); on a line that misses the shape by one detail it offers nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "position/zobrist.h"
#include "search/node_state.h"
#include "search/related_probe.h"
#include "search/related_probe_line.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "tsume/mate_result.h"

namespace quendo {
namespace {

using probe_fn = int (*)(int, move_pair&);

// Gote: king 5a, gold 6a, golds 4d, silver 3d, pawns 9c 7c 5c 1c 4e.
// Sente: king 5i, golds 6i 4g, lance 3i, knight 2i, pawns 9g 7g 1g 3f; a bishop in hand.
constexpr const char* base = "3gk4/9/p1p1p3p/5gs2/5p3/6P2/P1P2G2P/9/3GK1LN1 b B 1";
// The same with a knight, or a silver, in gote's hand.
constexpr const char* base_gote_knight = "3gk4/9/p1p1p3p/5gs2/5p3/6P2/P1P2G2P/9/3GK1LN1 b Bn 1";
constexpr const char* base_gote_silver = "3gk4/9/p1p1p3p/5gs2/5p3/6P2/P1P2G2P/9/3GK1LN1 b Bs 1";
// Kings only, gote's gold 7d and silver 6d, a gold in sente's hand: drops answered at once.
constexpr const char* drop_reply = "4k4/9/9/2gs5/9/9/9/9/4K4 b G 1";

// A move of a line: from a board square, or 1..7 for a drop of that kind from the mover's
// hand; to + 0x80 promotes; the tag and extra byte the search line records.
struct related_probe_search_mv {
    int from = 0;
    int to = 0;
    int tag = 0;
    int extra = 0;
};
related_probe_search_mv check(related_probe_search_mv m) {
    m.tag = tag_check;
    return m;
}
related_probe_search_mv weak_check(related_probe_search_mv m) {
    m.tag = tag_weak_check;
    return m;
}
related_probe_search_mv aimed_at(related_probe_search_mv m, int square) {
    m.tag = tag_target_drop;
    m.extra = square;
    return m;
}

// The lines, from `base` unless the case says otherwise.
const related_probe_search_mv p9f{97, 96}, p9d{93, 94}, p3e{36, 35}, sx3e{34, 35}, lx3e{39, 35},
    k5h{59, 58}, k5b{51, 52}, p7f{77, 76}, p7d{73, 74}, p1f{17, 16}, p1d{13, 14}, n3g{29, 37},
    p4f{45, 46}, s2e{34, 25}, b5e_drop{kind_bishop, 55}, s3e{34, 35}, px3e{36, 35}, gx3e{44, 35},
    g5g{47, 57}, s2e_drop{kind_silver, 25};

int related_probe_search_side_at(int ply) {
    return ply % 2 == 0 ? teban : opponent_of(teban);
}

void clear_line() {
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    std::fill(std::begin(game_line_before_root), std::end(game_line_before_root),
              search_line_entry{});
    std::fill(std::begin(tsume_line), std::end(tsume_line), tsume_line_entry{});
}

// Plays the first n moves of the line from the position, leaving out the moves in
// `left_out` (bit k: move k), and writes the search line (and the solver line) as the node
// search does. After the
// line an entry that checks and goes where the line's second-last move went stands where
// move n + 1 would be: a member reading past its node sees a shape that is not there.
bool play(const char* sfen, const std::vector<related_probe_search_mv>& line, int n,
          unsigned left_out = 0) {
    if (!test::set_sfen(sfen)) return false;
    clear_line();
    for (int k = 1; k <= n; ++k) {
        if (left_out >> k & 1u) continue;
        const related_probe_search_mv& m = line[static_cast<std::size_t>(k - 1)];
        refresh_cur_pointers();
        const int from =
            m.from <= 7 ? find_hand_slot(related_probe_search_side_at(k - 1), m.from) : m.from;
        const int piece = cur_board[from];
        const int captured = cur_board[target_of(m.to)];
        search_line[cur_ply] = {
            static_cast<std::uint8_t>(from),    static_cast<std::uint8_t>(m.to),
            static_cast<std::uint8_t>(piece),   static_cast<std::uint8_t>(captured),
            static_cast<std::uint8_t>(m.tag),   0,
            static_cast<std::uint8_t>(m.extra), 0};
        tsume_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(m.to),
                               static_cast<std::uint8_t>(piece),
                               static_cast<std::uint8_t>(captured), 0};
        if (push_move(from, m.to, piece, captured) != 0) return false;
    }
    if (n >= 2 && !left_out) {
        search_line[cur_ply] = {};
        search_line[cur_ply].to = move_into(n - 1).to;
        search_line[cur_ply].tag = tag_check;
    }
    return true;
}

// The key of the related position, computed on its own board.
zobrist_words related_position_key(const char* sfen,
                                   const std::vector<related_probe_search_mv>& line, int n,
                                   unsigned left_out) {
    EXPECT_TRUE(play(sfen, line, n, left_out));
    compute_hash();
    return zobrist_key;
}

// The side's hand at the node with one piece of each listed kind taken off.
packed_hand hand_less(int side, const std::vector<int>& kinds) {
    int count[8] = {};
    for (int kind = kind_pawn; kind <= kind_rook; ++kind)
        count[kind] = packed_count(pack_hand(side), kind);
    for (int kind : kinds) count[kind] = std::max(0, count[kind] - 1);
    packed_hand h{};
    h[0] = static_cast<std::uint8_t>(count[kind_rook] << 4 | count[kind_bishop]);
    h[1] = static_cast<std::uint8_t>(count[kind_gold] << 4 | count[kind_silver]);
    h[2] = static_cast<std::uint8_t>(count[kind_knight] << 4 | count[kind_lance]);
    h[3] = static_cast<std::uint8_t>(count[kind_pawn]);
    return h;
}

unsigned moves(std::initializer_list<int> ks) {
    unsigned bits = 0;
    for (int k : ks) bits |= 1u << k;
    return bits;
}

struct stored_move {
    int from = 0;  // 0: nothing stored in that table
    int to = 0;
};

struct related_probe_search_probe_case {
    const char* name;
    probe_fn probe;
    const char* sfen;
    std::vector<related_probe_search_mv> line;
    int ply;
    unsigned left_out;      // the moves the member should leave out (the stores' key)
    std::vector<int> undo;  // kinds the TT entry's hand lacks against the node's hand
    stored_move tt, mate;
    int answer;
    stored_move expect;  // expect.from 1..7: the side's hand slot of that kind
};

// clang-format off
const std::vector<related_probe_search_probe_case> related_probe_search_cases = {
    // related_mate_probe_first: move 1 left out at odd plies unless it checked.
    {"first", related_mate_probe_first, base, {p9f}, 1, moves({1}), {}, {}, {93, 94}, 1,
     {93, 94}},
    {"first: move 1 checked", related_mate_probe_first, base, {check(p9f)}, 1, moves({1}), {},
     {}, {93, 94}, 0, {}},
    {"first: a stored knight drop comes from the hand", related_mate_probe_first,
     base_gote_knight, {p9f}, 1, moves({1}), {}, {}, {kind_knight, 55}, 1, {kind_knight, 55}},
    {"first: a stored silver drop without a silver in hand", related_mate_probe_first,
     base_gote_knight, {p9f}, 1, moves({1}), {}, {}, {kind_silver, 55}, 0, {}},

    // related_mate_probe_second: move 2 left out at even plies.
    {"second", related_mate_probe_second, base, {p9f, p9d}, 2, moves({2}), {}, {}, {77, 76}, 1,
     {77, 76}},
    {"second: move 2 checked", related_mate_probe_second, base, {p9f, check(p9d)}, 2,
     moves({2}), {}, {}, {77, 76}, 0, {}},
    {"second: move 2 took on move 1's square", related_mate_probe_second, base, {p3e, sx3e}, 2,
     moves({2}), {}, {}, {77, 76}, 0, {}},
    // After a drop at ply 2 the dropped piece may not take the square the reply left when the
    // replying piece can step back there (a gold can, a silver cannot step straight back).
    {"second: the gold that answered the drop can go back", related_mate_probe_second,
     drop_reply, {{kind_gold, 85}, {74, 75}}, 2, moves({2}), {}, {}, {85, 74}, 0, {}},
    {"second: the silver that answered the drop cannot", related_mate_probe_second, drop_reply,
     {{kind_gold, 55}, {64, 65}}, 2, moves({2}), {}, {}, {55, 64}, 1, {55, 64}},

    // related_mate_probe_exchange: a move to an empty square taken there, then elsewhere.
    {"exchange: the capturing silver is followed", related_mate_probe_exchange, base,
     {p3e, sx3e, p9f}, 3, moves({1, 2}), {}, {}, {34, 26}, 1, {35, 26}},
    {"exchange: not from the silver's new square either", related_mate_probe_exchange, base,
     {p3e, sx3e, p9f}, 3, moves({1, 2}), {}, {}, {34, 25}, 0, {}},
    {"exchange: a stored move legal as it is", related_mate_probe_exchange, base,
     {p3e, sx3e, p9f}, 3, moves({1, 2}), {}, {}, {93, 94}, 1, {93, 94}},
    {"exchange: move 3 takes back", related_mate_probe_exchange, base, {p3e, sx3e, lx3e}, 3,
     moves({1, 2}), {}, {}, {93, 94}, 0, {}},
    {"exchange: move 3 checked", related_mate_probe_exchange, base, {p3e, sx3e, check(p9f)}, 3,
     moves({1, 2}), {}, {}, {93, 94}, 0, {}},
    {"exchange: move 2 went elsewhere", related_mate_probe_exchange, base, {p3e, p9d, p9f}, 3,
     moves({1, 2}), {}, {}, {73, 74}, 0, {}},

    // related_mate_probe_exchange3: the same after a checking first move, all three left out.
    {"exchange3", related_mate_probe_exchange3, base, {check(p3e), sx3e, p9f}, 3,
     moves({1, 2, 3}), {}, {}, {34, 26}, 1, {35, 26}},
    {"exchange3: move 1 did not check", related_mate_probe_exchange3, base, {p3e, sx3e, p9f}, 3,
     moves({1, 2, 3}), {}, {}, {34, 26}, 0, {}},

    // related_probe_deep: the exchange, a check and its answer left out; the hand that took
    // move 1's piece gives it back.
    {"deep: the TT move", related_probe_deep, base, {p3e, sx3e, check(k5h), k5b, p9f}, 5,
     moves({1, 2, 3, 4}), {kind_pawn}, {93, 94}, {}, 1, {93, 94}},
    {"deep: the mate move", related_probe_deep, base, {p3e, sx3e, check(k5h), k5b, p9f}, 5,
     moves({1, 2, 3, 4}), {}, {}, {73, 74}, 2, {73, 74}},
    {"deep: both, the mate move written last", related_probe_deep, base,
     {p3e, sx3e, check(k5h), k5b, p9f}, 5, moves({1, 2, 3, 4}), {kind_pawn}, {93, 94}, {73, 74},
     3, {73, 74}},
    // The transposition table is asked by key alone: an entry stored with another hand answers.
    {"deep: a TT entry stored with another hand", related_probe_deep, base,
     {p3e, sx3e, check(k5h), k5b, p9f}, 5, moves({1, 2, 3, 4}), {}, {93, 94}, {}, 1, {93, 94}},
    {"deep: move 3 did not check", related_probe_deep, base, {p3e, sx3e, k5h, k5b, p9f}, 5,
     moves({1, 2, 3, 4}), {kind_pawn}, {93, 94}, {73, 74}, 0, {}},

    // related_probe_pairs: pair 3-4 and/or pair 5-6.
    {"pairs: a check and its answer", related_probe_pairs, base, {p9f, p9d, check(k5h), k5b}, 4,
     moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: a check marked weak is still a check", related_probe_pairs, base,
     {p9f, p9d, weak_check(k5h), k5b}, 4, moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: the first move of a pattern sequence is no check", related_probe_pairs, base,
     {p9f, p9d, {59, 58, tag_pattern_first + 2}, k5b}, 4, moves({3, 4}), {}, {77, 76}, {}, 0,
     {}},
    {"pairs: a move taken where it went", related_probe_pairs, base, {p9f, p9d, p3e, sx3e}, 4,
     moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: taken there and taken back", related_probe_pairs, base,
     {p9f, p9d, p3e, sx3e, lx3e}, 5, moves({3, 4}), {}, {73, 74}, {73, 74}, 0, {}},
    {"pairs: a pawn push and the piece in front moves", related_probe_pairs, base,
     {p9f, p9d, p3e, s2e}, 4, moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: a knight move and a piece it attacks moves", related_probe_pairs, base,
     {p9f, p9d, n3g, p4f}, 4, moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: a bishop drop", related_probe_pairs, base, {p9f, p9d, b5e_drop, p7d}, 4,
     moves({3, 4}), {}, {77, 76}, {}, 1, {77, 76}},
    {"pairs: a check and its answer at moves 5 and 6", related_probe_pairs, base,
     {p9f, p9d, p7f, p7d, check(k5h), k5b, p1f}, 7, moves({5, 6}), {}, {13, 14}, {}, 1,
     {13, 14}},
    {"pairs: nothing to leave out", related_probe_pairs, base, {p9f, p9d, p7f, p7d}, 4,
     moves({3, 4}), {}, {77, 76}, {77, 76}, 0, {}},
    {"pairs: a stored pass is offered", related_probe_pairs, base,
     {p9f, p9d, check(k5h), k5b}, 4, moves({3, 4}), {}, {1, 0}, {}, 1, {1, 0}},
    {"pairs: a stored bishop drop comes from the hand", related_probe_pairs, base,
     {p9f, p9d, check(k5h), k5b}, 4, moves({3, 4}), {}, {kind_bishop, 55}, {}, 1,
     {kind_bishop, 55}},
    {"pairs: a stored rook drop without a rook in hand", related_probe_pairs, base,
     {p9f, p9d, check(k5h), k5b}, 4, moves({3, 4}), {}, {kind_rook, 55}, {}, 0, {}},
    // The TT move stays illegal after following the silver: the mate table is asked.
    {"pairs: the mate table after a stale TT move", related_probe_pairs, base,
     {p9f, p9d, p3e, sx3e, p7f}, 5, moves({3, 4}), {}, {34, 25}, {34, 26}, 1, {35, 26}},
    {"pairs: the TT move followed", related_probe_pairs, base, {p9f, p9d, p3e, sx3e, p7f}, 5,
     moves({3, 4}), {}, {34, 26}, {93, 94}, 1, {35, 26}},
    // With only pair 5-6 left out a stale TT move ends the probe.
    {"pairs: no mate table after a stale TT move at moves 5 and 6", related_probe_pairs, base,
     {p9f, p9d, p7f, p7d, check(k5h), k5b, p1f}, 7, moves({5, 6}), {}, {93, 94}, {13, 14}, 0,
     {}},
    {"pairs: the mate table when the TT has nothing", related_probe_pairs, base,
     {p9f, p9d, p7f, p7d, check(k5h), k5b, p1f}, 7, moves({5, 6}), {}, {}, {13, 14}, 1,
     {13, 14}},

    // related_probe_pairs_first: pair 2-3 and/or pair 4-5 or 6-7, TT only.
    {"pairs_first: a check and its answer", related_probe_pairs_first, base,
     {p9f, check(k5b), k5h}, 3, moves({2, 3}), {}, {93, 94}, {}, 1, {93, 94}},
    {"pairs_first: a move taken where it went", related_probe_pairs_first, base_gote_silver,
     {p9f, s3e, px3e}, 3, moves({2, 3}), {kind_silver}, {93, 94}, {}, 1, {93, 94}},
    // Asked by key alone: an entry stored with the hand not undone answers too.
    {"pairs_first: a TT entry stored with another hand", related_probe_pairs_first,
     base_gote_silver, {p9f, s3e, px3e}, 3, moves({2, 3}), {}, {93, 94}, {}, 1, {93, 94}},
    {"pairs_first: taken there and taken back", related_probe_pairs_first, base,
     {p9f, s3e, px3e, gx3e}, 4, moves({2, 3}), {kind_silver}, {77, 76}, {}, 0, {}},
    {"pairs_first: the pawn that took is followed", related_probe_pairs_first, base,
     {p9f, s3e, px3e, p9d}, 4, moves({2, 3}), {kind_silver}, {36, 34}, {}, 1, {35, 34}},
    {"pairs_first: a pawn push and the piece in front moves", related_probe_pairs_first, base,
     {p9f, p4f, g5g}, 3, moves({2, 3}), {kind_pawn}, {93, 94}, {}, 1, {93, 94}},
    {"pairs_first: a drop aimed at the piece that moves", related_probe_pairs_first,
     base_gote_silver, {p9f, aimed_at(s2e_drop, 36), p3e}, 3, moves({2, 3}), {kind_silver},
     {93, 94}, {}, 1, {93, 94}},
    {"pairs_first: a drop aimed elsewhere", related_probe_pairs_first, base_gote_silver,
     {p9f, aimed_at(s2e_drop, 27), p3e}, 3, moves({2, 3}), {kind_silver}, {93, 94}, {}, 0, {}},
    {"pairs_first: a check and its answer at moves 4 and 5", related_probe_pairs_first, base,
     {p9f, p9d, p7f, check(p7d), p1f}, 5, moves({4, 5}), {kind_pawn}, {13, 14}, {}, 1,
     {13, 14}},
    {"pairs_first: moves 6 and 7", related_probe_pairs_first, base,
     {p9f, p9d, p7f, p7d, p3e, sx3e, lx3e}, 7, moves({6, 7}), {kind_silver}, {13, 14}, {}, 1,
     {13, 14}},
    // Pair 6-7 is not looked at once pair 4-5 is left out.
    {"pairs_first: moves 4 and 5 before moves 6 and 7", related_probe_pairs_first, base,
     {p9f, p9d, p7f, check(p7d), p1f, check(p1d), p3e}, 7, moves({4, 5}), {kind_pawn},
     {61, 62}, {}, 1, {61, 62}},
    {"pairs_first: a stored pass is no move here", related_probe_pairs_first, base,
     {p9f, check(k5b), k5h}, 3, moves({2, 3}), {}, {1, 0}, {}, 0, {}},
    {"pairs_first: nothing to leave out", related_probe_pairs_first, base, {p9f, p9d, p7f}, 3,
     moves({2, 3}), {kind_pawn}, {93, 94}, {}, 0, {}},
};
// clang-format on

using member_list = std::vector<std::pair<const char*, probe_fn>>;
const member_list& all_search_line_members() {
    static const member_list members = {
        {"first", related_mate_probe_first},
        {"second", related_mate_probe_second},
        {"exchange", related_mate_probe_exchange},
        {"exchange3", related_mate_probe_exchange3},
        {"deep", related_probe_deep},
        {"pairs", related_probe_pairs},
        {"pairs_first", related_probe_pairs_first},
    };
    return members;
}

class RelatedProbeSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        init_zobrist();
        tt_was_allocated_ = tt_allocated();
        tt_alloc();
        ASSERT_TRUE(tt_allocated());
        mate_result_alloc();
        ASSERT_TRUE(mate_result_on);
    }
    void TearDown() override {
        if (!tt_was_allocated_) tt_free();
        mate_result_free();
        clear_line();
        cur_ply = 0;
        refresh_cur_pointers();
    }

    // The line played to the case's ply, the tables holding the case's moves at the key of
    // the position without the left-out moves.
    void set_up(const related_probe_search_probe_case& c) {
        const zobrist_words key = related_position_key(c.sfen, c.line, c.ply, c.left_out);
        ASSERT_TRUE(play(c.sfen, c.line, c.ply));
        set_search_root_key();
        tt_clear();
        mate_result_clear();
        const int side = related_probe_search_side_at(c.ply);
        if (c.tt.from)
            tt_store_at(key, side, hand_less(side, c.undo), 0, c.tt.from, c.tt.to, tt_exact, 0);
        if (c.mate.from)
            mate_result_store_at({key.stored, key.index}, side == sente, 0, 3, c.mate.from,
                                 c.mate.to, 0);
        expected_key_ = key;
    }

    bool tt_was_allocated_ = false;
    zobrist_words expected_key_;
};

TEST_F(RelatedProbeSearch, EachMemberOnItsLines) {
    for (const related_probe_search_probe_case& c : related_probe_search_cases) {
        SCOPED_TRACE(c.name);
        set_up(c);
        const int side = related_probe_search_side_at(c.ply);
        move_pair out{};
        const int answer = c.probe(side, out);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(cur_ply, c.ply);
        if (!c.answer) continue;
        EXPECT_EQ(related_key, expected_key_);
        if (c.expect.from >= 1 && c.expect.from <= 7 && c.expect.to) {
            ASSERT_TRUE(is_hand_slot(out.from)) << int(out.from);
            EXPECT_EQ(cur_board[out.from], side | c.expect.from);
        } else {
            EXPECT_EQ(out.from, c.expect.from);
        }
        EXPECT_EQ(out.to, c.expect.to);
    }
}

TEST_F(RelatedProbeSearch, DeepKeepsBothMoves) {
    const related_probe_search_probe_case& c =
        *std::find_if(related_probe_search_cases.begin(), related_probe_search_cases.end(),
                      [](const related_probe_search_probe_case& each) {
                          return std::string(each.name) == "deep: both, the mate move written last";
                      });
    set_up(c);
    move_pair tt_move{}, mate_move{};
    ASSERT_EQ(related_probe_deep_moves(related_probe_search_side_at(c.ply), tt_move, mate_move), 3);
    EXPECT_EQ(tt_move.from, 93);
    EXPECT_EQ(tt_move.to, 94);
    EXPECT_EQ(mate_move.from, 73);
    EXPECT_EQ(mate_move.to, 74);
    related_probe_deep_tt_move = {};
    move_pair out{};
    ASSERT_EQ(related_probe_deep(related_probe_search_side_at(c.ply), out), 3);
    EXPECT_EQ(related_probe_deep_tt_move.from, 93);
    EXPECT_EQ(out.from, 73);
}

TEST_F(RelatedProbeSearch, OnlyTheOneMoveMembersAnswerAtPlies1And2) {
    // A legal move of the node stored in both tables under every key the line can give
    // (every set of left-out moves): only the members' own conditions decide. On the quiet
    // line the one-move members answer; on the exchange those that leave out move 2 alone do
    // not (move 2 took on move 1's square) but the solver's pair member does. The solver
    // members read the same moves from the solver line.
    struct member {
        const char* name;
        probe_fn probe;
        int quiet_ply, exchange_ply;  // the ply at which it answers on each line, 0 none
    };
    const member members[] = {
        {"first", related_mate_probe_first, 1, 1},
        {"second", related_mate_probe_second, 2, 0},
        {"exchange", related_mate_probe_exchange, 0, 0},
        {"exchange3", related_mate_probe_exchange3, 0, 0},
        {"deep", related_probe_deep, 0, 0},
        {"pairs", related_probe_pairs, 0, 0},
        {"pairs_first", related_probe_pairs_first, 0, 0},
        {"exchange (TT)", related_probe_exchange, 0, 0},
        {"two exchanges", related_probe_two_exchanges, 0, 0},
        {"skip1", related_mate_probe_skip1, 1, 1},
        {"skip2", related_mate_probe_skip2, 0, 2},
        {"skip3", related_mate_probe_skip3, 0, 0},
        {"skip4", related_mate_probe_skip4, 0, 0},
        {"skip6", related_mate_probe_skip6, 0, 0},
        {"skip_reply", related_mate_probe_skip_reply, 0, 0},
        {"skip_defence", related_mate_probe_skip_defence, 2, 0},
    };
    const std::vector<related_probe_search_mv> quiet = {p9f, p9d};
    const std::vector<related_probe_search_mv> exchange = {p3e, sx3e};
    for (const std::vector<related_probe_search_mv>* line : {&quiet, &exchange}) {
        for (int ply : {1, 2}) {
            const int side = related_probe_search_side_at(ply);
            const stored_move legal = ply == 1 ? stored_move{93, 94} : stored_move{77, 76};
            tt_clear();
            mate_result_clear();
            for (unsigned left = 0; left < 4u; ++left) {
                const zobrist_words key = related_position_key(base, *line, ply, left << 1);
                mate_result_store_at({key.stored, key.index}, side == sente, 0, 3, legal.from,
                                     legal.to, 0);
                tt_store_at(key, side, pack_hand(side), 0, legal.from, legal.to, tt_exact, 0);
            }
            for (const member& m : members) {
                SCOPED_TRACE(std::string(m.name) + (line == &quiet ? " quiet" : " exchange") +
                             " at ply " + std::to_string(ply));
                ASSERT_TRUE(play(base, *line, ply));
                set_search_root_key();
                related_probe_set_root();
                move_pair out{};
                const int expected = line == &quiet ? m.quiet_ply : m.exchange_ply;
                EXPECT_EQ(m.probe(side, out), expected == ply ? 1 : 0);
            }
        }
    }
}

TEST_F(RelatedProbeSearch, CorpusLinesGetLegalMovesAndKeepTheNode) {
    // Random lines from corpus positions, leaning to checks and to answers on the square just
    // moved to so that the members' shapes occur; a legal move of each node stored under every key
    // the line can give. Whatever a member answers is a move the node may play (or the stored
    // pass), and the node's board, key and hand tallies are as they were.
    const member_list& members = all_search_line_members();
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(20261215);
    int answered = 0;
    for (std::size_t i = 0; i < corpus.size(); i += 40) {
        SCOPED_TRACE(corpus[i]);
        ASSERT_TRUE(test::set_sfen(corpus[i]));
        clear_line();
        for (int ply = 1; ply <= 7; ++ply) {
            const int mover = related_probe_search_side_at(ply - 1);
            std::vector<move_pair> legal, answers, checks;
            for_each_candidate(mover, [&](int from, int to, int code) {
                if (code != move_legal) return false;
                legal.push_back({static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)});
                if (ply > 1 && target_of(to) == target_of(move_into(ply - 1).to))
                    answers.push_back(legal.back());
                return false;
            });
            if (legal.empty()) break;
            for (const move_pair& c : legal) {
                refresh_cur_pointers();
                const int piece = cur_board[c.from];
                const int captured = cur_board[target_of(c.to)];
                push_move(c.from, c.to, piece, captured);
                if (is_in_check(opponent_of(mover))) checks.push_back(c);
                pop_move(c.from, c.to, piece, captured);
            }
            const unsigned pick = rng() % 3;
            const std::vector<move_pair>& pool = pick == 0 && !answers.empty()  ? answers
                                                 : pick == 1 && !checks.empty() ? checks
                                                                                : legal;
            const move_pair m = pool[rng() % pool.size()];
            refresh_cur_pointers();
            const int piece = cur_board[m.from];
            const int captured = cur_board[target_of(m.to)];
            search_line_entry& e = search_line[cur_ply];
            e = {m.from, m.to, static_cast<std::uint8_t>(piece),
                 static_cast<std::uint8_t>(captured)};
            ASSERT_EQ(push_move(m.from, m.to, piece, captured), 0);
            if (is_in_check(opponent_of(mover)))
                e.tag = tag_check;
            else if (rng() % 4 == 0)
                e = {e.from,
                     e.to,
                     e.piece,
                     e.captured,
                     tag_target_drop,
                     0,
                     static_cast<std::uint8_t>(11 + rng() % 89),
                     0};

            const int side = related_probe_search_side_at(ply);
            move_pair node_move{};
            for_each_candidate(side, [&](int from, int to, int code) {
                node_move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
                return code == move_legal;
            });
            set_search_root_key();
            tt_clear();
            mate_result_clear();
            for (unsigned left = 0; left < (1u << ply); ++left) {
                build_line_related_key({left << 1});
                const int table_from = is_hand_slot(node_move.from)
                                           ? unpromoted_kind(cur_board[node_move.from])
                                           : node_move.from;
                tt_store_at(related_key, side, pack_hand(side), 0, table_from, node_move.to,
                            tt_exact, 0);
                mate_result_store_at({related_key.stored, related_key.index}, side == sente, 0, 3,
                                     table_from, node_move.to, 0);
            }
            count_hand(side);
            const zobrist_words key = zobrist_key;
            std::uint8_t board[board_bytes], tally[2][16];
            std::memcpy(board, ply_board[cur_ply], board_bytes);
            std::memcpy(tally, hand_tally, sizeof tally);
            for (const auto& [name, probe] : members) {
                SCOPED_TRACE(std::string(name) + " at ply " + std::to_string(ply));
                move_pair out{};
                const int answer = probe(side, out);
                ASSERT_GE(answer, 0);
                if (answer) {
                    ++answered;
                    refresh_cur_pointers();
                    if (!(out.from == 1 && out.to == 0)) {
                        EXPECT_EQ(check_move(out.from, out.to, side), move_legal);
                    }
                }
                EXPECT_EQ(cur_ply, ply);
                EXPECT_EQ(zobrist_key, key);
                EXPECT_EQ(std::memcmp(board, ply_board[cur_ply], board_bytes), 0);
                EXPECT_EQ(std::memcmp(tally, hand_tally, sizeof tally), 0);
            }
        }
    }
    EXPECT_GT(answered, 50);
}

TEST(RelatedProbeLine, SquaresInFrontAsTheMoverSeesThem) {
    // Sente's lance 3i-3h and gote's silver dropped on 3g: in front of the lance at ply 1
    // stands sente's pawn on 3f (the silver came later); gote looks towards rank 9.
    init_zobrist();
    const std::vector<related_probe_search_mv> line = {{39, 38}, {kind_silver, 37}, {17, 16}};
    ASSERT_TRUE(play(base_gote_silver, line, 3));
    EXPECT_EQ(line_square_in_front(1), 37);
    EXPECT_EQ(line_first_piece_in_front(1), 36);
    EXPECT_EQ(line_square_in_front(3), 15);
    EXPECT_EQ(line_first_piece_in_front(3), 13);
    EXPECT_EQ(line_first_piece_in_front(2), 38);
    // A gote silver on 3g sees 3h in front of it; a gote knight there would attack 2i and 4i.
    EXPECT_EQ(line_square_in_front(2), 38);
    EXPECT_TRUE(line_knight_attacks(2, 29));
    EXPECT_TRUE(line_knight_attacks(2, 49));
    EXPECT_FALSE(line_knight_attacks(2, 25));
    clear_line();
    cur_ply = 0;
    refresh_cur_pointers();
}

TEST(RelatedProbeLine, KeyAppliesAMoveFromAnotherOrigin) {
    // A bishop dropped and taken by the silver, a pawn push the silver then takes: without
    // the drop and the capture, the silver takes the pawn from where it stood.
    init_zobrist();
    constexpr const char* sfen = "3gk4/9/p1p1p3p/5gs2/5p3/6P2/P1P2G1PP/9/3GK1LN1 b B 1";
    const std::vector<related_probe_search_mv> line = {{kind_bishop, 35}, sx3e, {27, 26}, {35, 26}};
    const std::vector<related_probe_search_mv> related = {{27, 26}, {34, 26}};
    ASSERT_TRUE(play(sfen, related, 2));
    compute_hash();
    const zobrist_words expected = zobrist_key;
    ASSERT_TRUE(play(sfen, line, 4));
    set_search_root_key();
    build_line_related_key({line_moves(1, 2), 4, 2});
    EXPECT_EQ(related_key, expected);
    build_line_related_key({line_moves(1, 2)});
    EXPECT_NE(related_key, expected);
    clear_line();
    cur_ply = 0;
    refresh_cur_pointers();
}

// The key a plain replay of the line builds: the root key and every kept move, the moved move
// from its other origin.
zobrist_words replayed_line_key(const related_line_shape& shape) {
    related_key = search_root_key;
    for (int k = 1; k <= cur_ply; ++k) {
        if (k < 32 && (shape.left_out >> k & 1u)) continue;
        const search_line_entry& m = related_line_move(k);
        const int from = k == shape.moved_move ? related_line_move(shape.origin_move).from : m.from;
        related_key_apply(from, m.to, m.piece, m.captured);
    }
    return related_key;
}

TEST(RelatedProbeLine, KeptLineKeysMatchAReplay) {
    // Random walks from corpus positions, down the line and back up to other moves, now and
    // then a move under the node rewritten in place: every left-out set of the last six moves,
    // the moved-move shapes and stray bits (move 0, moves past the node) give the key a plain
    // replay gives.
    init_zobrist();
    const std::vector<std::string> corpus = test::read_corpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(20261217);
    struct played {
        move_pair m;
        int piece;
        int captured;
    };
    int asked = 0;
    for (std::size_t i = 0; i < corpus.size(); i += 25) {
        SCOPED_TRACE(corpus[i]);
        ASSERT_TRUE(test::set_sfen(corpus[i]));
        clear_line();
        set_search_root_key();
        std::vector<played> stack;
        for (int step = 0; step < 40; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            std::vector<move_pair> legal;
            if (stack.size() < 9)
                for_each_candidate(
                    related_probe_search_side_at(cur_ply), [&](int from, int to, int code) {
                        if (code == move_legal)
                            legal.push_back(
                                {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)});
                        return false;
                    });
            if (!legal.empty() && (stack.empty() || rng() % 3 != 0)) {
                const move_pair m = legal[rng() % legal.size()];
                refresh_cur_pointers();
                const played p{m, cur_board[m.from], cur_board[target_of(m.to)]};
                search_line[cur_ply] = {m.from, m.to, static_cast<std::uint8_t>(p.piece),
                                        static_cast<std::uint8_t>(p.captured)};
                ASSERT_EQ(push_move(m.from, m.to, p.piece, p.captured), 0);
                stack.push_back(p);
            } else if (!stack.empty()) {
                const played p = stack.back();
                stack.pop_back();
                pop_move(p.m.from, p.m.to, p.piece, p.captured);
            }
            refresh_cur_pointers();
            if (cur_ply >= 2 && rng() % 6 == 0)
                search_line[rng() % (cur_ply - 1)].to = static_cast<std::uint8_t>(11 + rng() % 89);

            const int ply = cur_ply;
            const int n = std::min(ply, 6);
            std::vector<related_line_shape> shapes = {{~0u}, {1u}};
            for (unsigned left = 0; left < (1u << n); ++left)
                shapes.push_back({left << (ply - n + 1)});
            for (int moved = 1; moved <= ply; ++moved)
                shapes.push_back(
                    {line_moves(1, moved - 1), moved, 1 + static_cast<int>(rng() % ply)});
            for (const related_line_shape& shape : shapes) {
                const zobrist_words expected = replayed_line_key(shape);
                related_key = {};
                build_line_related_key(shape);
                ASSERT_EQ(related_key, expected)
                    << "left out " << shape.left_out << ", move " << shape.moved_move
                    << " from move " << shape.origin_move << "'s origin, ply " << ply;
                ++asked;
            }
        }
        while (!stack.empty()) {
            pop_move(stack.back().m.from, stack.back().m.to, stack.back().piece,
                     stack.back().captured);
            stack.pop_back();
        }
    }
    EXPECT_GT(asked, 1000);
    clear_line();
    cur_ply = 0;
    refresh_cur_pointers();
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

// The related hand's word packs each kind's count into its field, as make_hand_word does, for
// counts up to the most of each kind a hand can hold.
TEST(RelatedProbeLine, HandWordMatchesTheFieldByFieldPacking) {
    std::mt19937 random(17);
    for (int round = 0; round < 2000; ++round) {
        related_hand hand;
        for (int kind = kind_pawn; kind <= kind_rook; ++kind) {
            const int most = kind == kind_pawn ? 18 : kind >= kind_bishop ? 2 : 4;
            hand.count[kind] = static_cast<int>(random() % (most + 1));
        }
        const int* c = hand.count;
        ASSERT_EQ(hand.word(),
                  make_hand_word(c[kind_pawn], c[kind_lance], c[kind_knight], c[kind_silver],
                                 c[kind_gold], c[kind_bishop], c[kind_rook]))
            << "round " << round;
    }
}

}  // namespace
}  // namespace quendo
