// The exchange probes of the search line: each case plays a line on a small position, stores a
// move under the key of the position the line reaches without its cancelled pairs (computed by
// playing that shorter line from scratch), and checks that the member offers the move exactly
// when the line has the shape the member looks for, follows a piece that has moved since,
// turns a stored drop kind into a hand slot, and reads the hand the related position had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "position/attack_maps.h"
#include "position/hand_tally.h"
#include "position/legal_moves.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/zobrist.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/related_probe.h"
#include "search/table_slot.h"
#include "search/tt.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "tsume/mate_result.h"
#include "tsume/table_key.h"

namespace quendo {
namespace {

using probe_fn = int (*)(int, move_pair&);

// A move: from a board square, or 1..7 for a drop of that kind from the mover's hand; to + 0x80
// promotes. Stored and expected moves use the same form ({1, 0} is a pass).
struct mv {
    int from, to;
};
constexpr mv none{0, 0};
constexpr mv pass{1, 0};

enum class table { tt, mate };

struct probe_case {
    const char* name;
    probe_fn probe;
    const char* start;        // SFEN
    std::vector<mv> line;     // played from the start; its length is the node's ply
    std::vector<mv> related;  // the line of the related position (empty: the start itself)
    table where;
    mv stored;
    int expect;  // the member's answer
    mv out;      // the move it offers
};

int side_at(int ply) {
    return (ply & 1) ? opponent_of(teban) : teban;
}

// Plays the moves on the stack from the start, writing the search line as the search does.
void play(const std::string& start, const std::vector<mv>& moves) {
    ASSERT_TRUE(test::set_sfen(start)) << start;
    std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
    for (const mv& m : moves) {
        refresh_cur_pointers();
        const int from = m.from <= 7 ? find_hand_slot(side_at(cur_ply), m.from) : m.from;
        ASSERT_TRUE(is_piece(cur_board[from])) << "no piece to move from " << m.from;
        const int piece = cur_board[from];
        const int captured = cur_board[target_of(m.to)];
        search_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(m.to),
                                static_cast<std::uint8_t>(piece),
                                static_cast<std::uint8_t>(captured)};
        ASSERT_EQ(push_move(from, m.to, piece, captured), 0);
    }
}

// The board key of the position the moves reach from the start.
zobrist_words key_after(const std::string& start, const std::vector<mv>& moves) {
    play(start, moves);
    return zobrist_key;
}

// The position a related line reaches: its key, and the hand the side to move at the node
// (of ply node_ply) holds there, which an entry stored by a search of it carries.
struct related_position {
    zobrist_words key;
    packed_hand hand;
};
related_position related_after(const std::string& start, const std::vector<mv>& moves,
                               int node_ply) {
    related_position r;
    r.key = key_after(start, moves);
    r.hand = pack_hand(side_at(node_ply));
    return r;
}

// The key the member builds when it leaves out the line's first `left_out` moves (read from
// the search line): a refused case stores its move there too, so that only the member's
// conditions can refuse it.
zobrist_words key_leaving_out(int left_out) {
    test::ScopedGlobals keep(related_key);
    related_key = search_root_key;
    for (int k = left_out + 1; k <= cur_ply; ++k) {
        const search_line_entry& m = search_line[k - 1];
        related_key_apply(m.from, m.to, m.piece, m.captured);
    }
    return related_key;  // copied out before `keep` puts the key back
}

// Plays the case's line, stores `stored` for the side to move at the line's end under the
// related position's key with its hand there (and, for a refused case, also under the key the
// member would build with the hand of the node), and asks the member.
int ask(const probe_case& c, const related_position& related, move_pair& out) {
    play(c.start, c.line);
    set_search_root_key();
    const int side = side_at(cur_ply);
    tt_clear();
    mate_result_clear();
    std::vector<related_position> at = {related};
    if (!c.expect)
        at.push_back({key_leaving_out(c.probe == related_probe_exchange ? 2 : 4), pack_hand(side)});
    for (const related_position& r : at) {
        if (c.where == table::tt)
            tt_store_at(r.key, side, r.hand, 100, c.stored.from, c.stored.to, tt_exact, 0);
        else
            mate_result_store_at({r.key.stored, r.key.index}, side == sente, 0, 3, c.stored.from,
                                 c.stored.to, cur_ply);
    }
    return c.probe(side, out);
}

void expect_move(const move_pair& out, mv expected) {
    if (expected.from <= 7 && expected.to > 10) {
        ASSERT_TRUE(is_hand_slot(out.from)) << int{out.from};
        refresh_cur_pointers();
        EXPECT_EQ(unpromoted_kind(cur_board[out.from]), expected.from);
    } else {
        EXPECT_EQ(out.from, expected.from);
    }
    EXPECT_EQ(out.to, expected.to);
}

class RelatedProbeExchanges : public ::testing::Test {
  protected:
    void SetUp() override {
        engine_init();
        tt_alloc();
        mate_result_alloc();
        ASSERT_TRUE(tt_allocated());
        ASSERT_TRUE(mate_result_on);
    }
    void TearDown() override {
        tt_free();
        mate_result_free();
        std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
        cur_ply = 0;
        refresh_cur_pointers();
    }

    void run(const std::vector<probe_case>& cases) {
        for (const probe_case& c : cases) {
            SCOPED_TRACE(c.name);
            const related_position related =
                related_after(c.start, c.related, static_cast<int>(c.line.size()));
            if (HasFatalFailure()) return;
            move_pair out{};
            const int r = ask(c, related, out);
            if (HasFatalFailure()) return;
            EXPECT_EQ(r, c.expect);
            if (c.expect) {
                expect_move(out, c.out);
                EXPECT_EQ(related_key, related.key);
            }
        }
    }
};

// ---- related_probe_exchange: moves 1 and 2 left out ------------------------------------------

// Gote's gold on 65 can take a pawn pushed to 76; gote's pawn on 13 can step on.
constexpr const char* quiet_taken = "4k4/9/8p/9/3g5/9/2P5P/9/4K4 b - 1";
// Sente's silver on 87 and rook on 79 can take on 76, gote's gold (or silver) on 65 takes back.
constexpr const char* silver_takes = "4k4/9/8p/9/3g5/2p6/1S6P/9/4K4 b - 1";
constexpr const char* rook_takes = "4k4/9/8p/9/3s5/2g6/8P/9/2R1K4 b - 1";
constexpr const char* bishop_takes = "4k4/9/8p/9/3s5/2r6/8P/B8/4K4 b - 1";
constexpr const char* pawn_takes = "4k4/9/8p/9/3g5/2p6/2P5P/9/4K4 b - 1";
// A gote gold in front of the pawn on 77 (on 75), or two squares ahead of it (on 74).
constexpr const char* gold_in_front = "4k4/9/8p/9/2g6/9/2P5P/9/4K4 b - 1";
constexpr const char* gold_two_ahead = "4k4/9/8p/2g6/9/9/2P5P/9/4K4 b - 1";
// Sente's lance on 19 looks at a gote silver on 13 and a lance on 11 behind it.
constexpr const char* lance_file = "4k3l/9/8s/9/9/9/7P1/9/4K3L b - 1";
constexpr const char* lance_open = "4k3l/9/9/9/9/9/7P1/9/4K3L b - 1";
constexpr const char* lance_pawn_ahead = "4k3l/9/8s/8p/9/9/7P1/9/4K3L b - 1";
constexpr const char* lance_silver_ahead = "4k3l/9/8p/8s/9/9/7P1/9/4K3L b - 1";
// Sente's knight on 89 jumps to 77 and then attacks 65 and 85.
constexpr const char* knight_jump = "4k4/9/8p/9/3g5/9/8P/9/1N2K4 b - 1";
constexpr const char* knight_jump_wide = "4k4/9/8p/9/2g6/9/8P/9/1N2K4 b - 1";
// Three and four pieces meeting on 76.
constexpr const char* crowded = "4k4/9/9/9/3g5/9/1SPs5/9/4K4 b - 1";
// Sente drops on 76 from its hand; gote's gold on 65 takes; sente's silver on 86 goes on.
constexpr const char* drop_taken = "4k4/9/8p/9/3g5/1S7/8P/9/4K4 b P 1";
constexpr const char* gold_dropped = "4k4/9/8p/9/3g5/9/8P/9/4K4 b G 1";
constexpr const char* gold_dropped_spare = "4k4/9/8p/9/3g5/9/8P/9/4K4 b Gg 1";

const mv pawn_push = {77, 76};
const mv gold_takes = {65, 76};
const mv elsewhere = {17, 16};
const mv gote_step = {13, 14};

TEST_F(RelatedProbeExchanges, ExchangeByShape) {
    const probe_fn f = related_probe_exchange;
    const table tt = table::tt;
    run({
        // (a) move 1 to a square, move 2 takes there, move 3 elsewhere.
        {"quiet move taken",
         f,
         quiet_taken,
         {pawn_push, gold_takes, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         1,
         gote_step},
        {"silver taking a pawn, taken back",
         f,
         silver_takes,
         {{87, 76}, gold_takes, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         1,
         gote_step},
        {"rook taking a gold, taken back",
         f,
         rook_takes,
         {{79, 76}, {65, 76}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         1,
         gote_step},
        {"bishop taking a rook: not an exchange",
         f,
         bishop_takes,
         {{98, 76}, {65, 76}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         0,
         none},
        {"pawn taking a pawn: not an exchange",
         f,
         pawn_takes,
         {{77, 76}, gold_takes, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         0,
         none},
        {"move 3 goes to the square too",
         f,
         crowded,
         {pawn_push, gold_takes, {87, 76}},
         {{87, 76}},
         tt,
         {51, 52},
         0,
         none},
        // (b) the piece in front of the pushed pawn moves away.
        {"piece in front steps back",
         f,
         gold_in_front,
         {pawn_push, {75, 74}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         1,
         gote_step},
        {"piece two squares ahead moves",
         f,
         gold_two_ahead,
         {pawn_push, {74, 73}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         0,
         none},
        // (c) the first piece ahead of the lance moves, or a pawn is dropped in front of it.
        {"first piece ahead of the lance",
         f,
         lance_file,
         {{19, 15}, {13, 24}, {27, 26}},
         {{27, 26}},
         tt,
         {11, 12},
         1,
         {11, 12}},
        {"pawn dropped in front of the lance",
         f,
         "4k3l/9/9/9/9/9/7P1/9/4K3L b p 1",
         {{19, 15}, {1, 14}, {27, 26}},
         {{27, 26}},
         tt,
         {11, 12},
         1,
         {11, 12}},
        {"pawn dropped farther ahead",
         f,
         "4k3l/9/9/9/9/9/7P1/9/4K3L b p 1",
         {{19, 15}, {1, 13}, {27, 26}},
         {{27, 26}},
         tt,
         {11, 12},
         0,
         none},
        {"second piece ahead of the lance",
         f,
         lance_file,
         {{19, 15}, {11, 12}, {27, 26}},
         {{27, 26}},
         tt,
         {13, 14},
         0,
         none},
        {"lance taking a pawn",
         f,
         lance_pawn_ahead,
         {{19, 14}, {13, 24}, {27, 26}},
         {{27, 26}},
         tt,
         {11, 12},
         1,
         {11, 12}},
        {"lance taking a silver",
         f,
         lance_silver_ahead,
         {{19, 14}, {13, 14}, {27, 26}},
         {{27, 26}},
         tt,
         {11, 12},
         0,
         none},
        // (d) a piece leaves a square the knight attacks.
        {"knight target left",
         f,
         knight_jump,
         {{89, 77}, {65, 64}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         1,
         gote_step},
        {"square beside the knight's targets",
         f,
         knight_jump_wide,
         {{89, 77}, {75, 74}, elsewhere},
         {elsewhere},
         tt,
         gote_step,
         0,
         none},
        // Nothing below ply 3, whatever the line.
        {"ply 2", f, quiet_taken, {pawn_push, gold_takes}, {}, tt, {17, 16}, 0, none},
        {"the open lance file is no pattern",
         f,
         lance_open,
         {{27, 26}, {11, 12}, {19, 18}},
         {{19, 18}},
         tt,
         {12, 13},
         0,
         none},
    });
}

TEST_F(RelatedProbeExchanges, ExchangeStoredMoves) {
    const probe_fn f = related_probe_exchange;
    const table tt = table::tt;
    const std::vector<mv> line = {pawn_push, gold_takes, elsewhere};
    run({
        // The gold stood on 65 in the related position: its move is offered from 76.
        {"followed from the taker's square",
         f,
         quiet_taken,
         line,
         {elsewhere},
         tt,
         {65, 66},
         1,
         {76, 66}},
        {"illegal and not the taker's", f, quiet_taken, line, {elsewhere}, tt, {13, 12}, 0, none},
        {"followed but still illegal", f, quiet_taken, line, {elsewhere}, tt, {65, 54}, 0, none},
        // Gote holds the pawn it took: a stored pawn drop comes from its hand slot.
        {"drop kind to hand slot",
         f,
         quiet_taken,
         line,
         {elsewhere},
         tt,
         {kind_pawn, 55},
         1,
         {kind_pawn, 55}},
        {"drop of a kind not in hand",
         f,
         quiet_taken,
         line,
         {elsewhere},
         tt,
         {kind_silver, 55},
         0,
         none},
        {"stored pass", f, quiet_taken, line, {elsewhere}, tt, pass, 1, pass},
        // A gold dropped and taken: without the pair gote never had it.
        {"dropped piece taken back out of the hand",
         f,
         gold_dropped,
         {{kind_gold, 76}, gold_takes, elsewhere},
         {elsewhere},
         tt,
         {kind_gold, 55},
         0,
         none},
        {"a gold of its own stays",
         f,
         gold_dropped_spare,
         {{kind_gold, 76}, gold_takes, elsewhere},
         {elsewhere},
         tt,
         {kind_gold, 55},
         1,
         {kind_gold, 55}},
        // The taker of a dropped pawn goes on to move 3's square: in the related position the
        // gold makes that capture from 65.
        {"taker moves on from its origin",
         f,
         drop_taken,
         {{kind_pawn, 76}, gold_takes, {86, 75}, {76, 75}},
         {{86, 75}, {65, 75}},
         tt,
         {17, 16},
         1,
         {17, 16}},
    });
}

// ---- related_probe_two_exchanges: moves 1 to 4 left out ----------------------------------------

// Gote's pawn on 15 can take a sente pawn pushed to 16, its silver on 25 a piece there.
constexpr const char* two_pairs = "4k4/9/9/9/3g4p/9/2P5P/9/4K4 b - 1";
constexpr const char* two_pairs_silver = "4k4/9/9/9/3g3s1/8p/2P4SP/9/4K4 b - 1";
constexpr const char* gold_in_front_pairs = "4k4/9/9/9/2g5p/9/2P5P/9/4K4 b - 1";
constexpr const char* lance_behind = "4k4/9/9/9/3g5/9/2P6/2L6/4K4 b - 1";
// A lance on 19 against a gote pawn on 13 and silver on 23.
constexpr const char* lance_pairs = "4k4/9/7sp/9/9/9/9/9/4K3L b - 1";
// Sente drops a gold and a silver that gote takes.
constexpr const char* drops_taken = "4k4/9/9/9/3g4p/9/8P/9/4K4 b GS 1";
constexpr const char* drops_taken_spare = "4k4/9/9/9/3g4p/9/8P/9/4K4 b GSg 1";

const std::vector<mv> pairs_line = {pawn_push, gold_takes, {17, 16}, {15, 16}};
const mv king_step = {59, 58};

TEST_F(RelatedProbeExchanges, TwoExchangesByShape) {
    const probe_fn f = related_probe_two_exchanges;
    const table tt = table::tt;
    run({
        {"two quiet moves taken", f, two_pairs, pairs_line, {}, tt, king_step, 1, king_step},
        {"second pair missing",
         f,
         two_pairs,
         {pawn_push, gold_takes, {17, 16}, {51, 52}},
         {{17, 16}, {51, 52}},
         tt,
         king_step,
         0,
         none},
        {"second pair: a silver taking a pawn",
         f,
         two_pairs_silver,
         {pawn_push, gold_takes, {27, 16}, {25, 16}},
         {},
         tt,
         king_step,
         1,
         king_step},
        {"second pair: a pawn taking a pawn",
         f,
         two_pairs_silver,
         {pawn_push, gold_takes, {17, 16}, {25, 16}},
         {},
         tt,
         king_step,
         0,
         none},
        {"four moves to one square",
         f,
         crowded,
         {pawn_push, gold_takes, {87, 76}, {67, 76}},
         {},
         tt,
         king_step,
         1,
         king_step},
        {"three moves to one square",
         f,
         crowded,
         {pawn_push, gold_takes, {87, 76}, {51, 52}},
         {{87, 76}, {51, 52}},
         tt,
         king_step,
         0,
         none},
        {"lance takes, a pawn dropped in front",
         f,
         lance_behind,
         {pawn_push, gold_takes, {78, 76}, {kind_pawn, 75}},
         {},
         tt,
         king_step,
         1,
         king_step},
        {"lance takes, a pawn dropped beside",
         f,
         lance_behind,
         {pawn_push, gold_takes, {78, 76}, {kind_pawn, 85}},
         {},
         tt,
         king_step,
         0,
         none},
        {"piece in front of the pawn steps back",
         f,
         gold_in_front_pairs,
         {pawn_push, {75, 74}, {17, 16}, {15, 16}},
         {},
         tt,
         king_step,
         1,
         king_step},
        {"lance, then a pawn taken twice",
         f,
         lance_pairs,
         {{19, 15}, {13, 14}, {15, 14}, {23, 14}},
         {},
         tt,
         king_step,
         1,
         king_step},
        {"lance, then no second pair",
         f,
         lance_pairs,
         {{19, 15}, {13, 14}, {15, 14}, {51, 52}},
         {},
         tt,
         king_step,
         0,
         none},
        {"no first pair",
         f,
         two_pairs,
         {{17, 16}, {51, 52}, pawn_push, gold_takes},
         {pawn_push, gold_takes},
         tt,
         king_step,
         0,
         none},
        {"ply 3",
         f,
         two_pairs,
         {pawn_push, gold_takes, {17, 16}},
         {{17, 16}},
         tt,
         {15, 16},
         0,
         none},
    });
}

TEST_F(RelatedProbeExchanges, TwoExchangesTablesAndHands) {
    const probe_fn f = related_probe_two_exchanges;
    const table tt = table::tt;
    const table mate = table::mate;
    const std::vector<mv> five = {pawn_push, gold_takes, {17, 16}, {15, 16}, king_step};
    run({
        {"mate-table move", f, two_pairs, pairs_line, {}, mate, king_step, 2, king_step},
        {"mate-table move illegal", f, two_pairs, pairs_line, {}, mate, {77, 76}, 0, none},
        // Move 2's gold could make the stored move from 76, but this member does not follow it.
        {"no retry", f, two_pairs, five, {king_step}, tt, {65, 66}, 0, none},
        {"pass at an even ply", f, two_pairs, pairs_line, {}, tt, pass, 1, pass},
        // At ply 5 the first try keeps move 5; with nothing there, the second leaves it out.
        {"first try at ply 5", f, two_pairs, five, {king_step}, tt, {51, 52}, 1, {51, 52}},
        {"second try without move 5", f, two_pairs, five, {}, tt, {51, 52}, 1, {51, 52}},
        {"second try in the mate table", f, two_pairs, five, {}, mate, {51, 52}, 2, {51, 52}},
        {"pass at an odd ply", f, two_pairs, five, {king_step}, tt, pass, 0, none},
        // At an odd ply gote's hand loses the gold and silver it took from the drops.
        {"dropped pieces out of the hand",
         f,
         drops_taken,
         {{kind_gold, 76}, gold_takes, {kind_silver, 16}, {15, 16}, king_step},
         {king_step},
         tt,
         {kind_gold, 55},
         0,
         none},
        {"dropped pieces out of the mate hand",
         f,
         drops_taken,
         {{kind_gold, 76}, gold_takes, {kind_silver, 16}, {15, 16}, king_step},
         {king_step},
         mate,
         {kind_silver, 55},
         0,
         none},
        {"its own gold stays",
         f,
         drops_taken_spare,
         {{kind_gold, 76}, gold_takes, {kind_silver, 16}, {15, 16}, king_step},
         {king_step},
         tt,
         {kind_gold, 55},
         1,
         {kind_gold, 55}},
        // At an even ply sente, who dropped them, keeps its hand as it is.
        {"even ply keeps the hand",
         f,
         "4k4/9/9/9/3g4p/9/8P/9/4K4 b 2GS 1",
         {{kind_gold, 76}, gold_takes, {kind_silver, 16}, {15, 16}},
         {},
         tt,
         {kind_gold, 55},
         1,
         {kind_gold, 55}},
    });
}

TEST_F(RelatedProbeExchanges, NoSecondTryAfterAMateEntry) {
    // A mate-table entry at the first try's key, illegal here, ends the probe: the move stored
    // without move 5 is not asked for.
    const std::vector<mv> five = {pawn_push, gold_takes, {17, 16}, {15, 16}, king_step};
    const zobrist_words first = key_after(two_pairs, {king_step});
    const zobrist_words second = key_after(two_pairs, {});
    play(two_pairs, five);
    set_search_root_key();
    tt_clear();
    mate_result_clear();
    mate_result_store_at({first.stored, first.index}, false, 0, 3, 77, 76, cur_ply);
    tt_store_at(second, gote, pack_hand(gote), 0, 51, 52, tt_exact, 0);
    move_pair out{};
    EXPECT_EQ(related_probe_two_exchanges(gote, out), 0);
}

TEST_F(RelatedProbeExchanges, LeavesTheNodeAsItFoundIt) {
    // The hand recount and undo work on a copy of the tallies the node keeps.
    play(drops_taken_spare, {{kind_gold, 76}, gold_takes, {kind_silver, 16}, {15, 16}, king_step});
    set_search_root_key();
    std::uint8_t tally[2][16];
    std::memcpy(tally, hand_tally, sizeof tally);
    const zobrist_words key = zobrist_key;
    std::uint8_t board[board_bytes];
    std::memcpy(board, ply_board[cur_ply], board_bytes);
    move_pair out{};
    for (probe_fn f : {related_probe_exchange, related_probe_two_exchanges}) {
        f(gote, out);
        EXPECT_EQ(std::memcmp(tally, hand_tally, sizeof tally), 0);
        EXPECT_EQ(zobrist_key, key);
        EXPECT_EQ(std::memcmp(board, ply_board[cur_ply], board_bytes), 0);
        EXPECT_EQ(cur_ply, 5);
    }
}

TEST_F(RelatedProbeExchanges, CorpusLinesOfferOnlyLegalMoves) {
    // Random lines from corpus positions, biased toward taking back on the last move's square
    // so that the exchange shapes occur; from ply 3 on, a legal move of the node or random
    // bytes stand under every key the members may build. Whatever they answer must be a legal
    // move (or the stored pass), and the node must stay as it was.
    test::play_rng rng(0x3e7c);
    int asked = 0;
    int offered[2] = {};
    int index = 0;
    for (const std::string& sfen : test::read_corpus()) {
        if (index++ % 11 != 0) continue;
        SCOPED_TRACE(sfen);
        ASSERT_TRUE(test::set_sfen(sfen));
        std::fill(std::begin(search_line), std::end(search_line), search_line_entry{});
        set_search_root_key();
        for (int step = 0; step < 7; ++step) {
            const int side = side_at(cur_ply);
            std::vector<std::pair<int, int>> moves;
            std::vector<std::pair<int, int>> back;
            const int last_to = cur_ply ? target_of(search_line[cur_ply - 1].to) : 0;
            for_each_candidate(side, [&](int from, int to, int code) {
                if (code != move_legal) return false;
                moves.emplace_back(from, to);
                if (target_of(to) == last_to) back.emplace_back(from, to);
                return false;
            });
            if (cur_ply >= 3 && !moves.empty()) {
                tt_clear();
                mate_result_clear();
                const auto [lf, lt] =
                    moves[static_cast<std::size_t>(rng.below(static_cast<int>(moves.size())))];
                for (int left_out : {2, 4, 5}) {
                    const zobrist_words key = key_leaving_out(left_out);
                    const bool garbage = rng.below(4) == 0;
                    const int from = garbage ? rng.below(256) : lf;
                    const int to = garbage ? rng.below(256) : lt;
                    tt_store_at(key, side, pack_hand(side), 0, from, to, tt_exact, 0);
                    mate_result_store_at({key.stored, key.index}, side == sente, 0, 3, from, to,
                                         cur_ply);
                }
                build_attack_maps();
                const test::state_snapshot before = test::state_snapshot::take();
                const probe_fn members[2] = {related_probe_exchange, related_probe_two_exchanges};
                for (int m = 0; m < 2; ++m) {
                    move_pair out{};
                    const int r = members[m](side, out);
                    ++asked;
                    EXPECT_GE(r, 0);
                    EXPECT_LE(r, 2);
                    if (r > 0 && !(out.from == 1 && out.to == 0)) {
                        ++offered[m];
                        EXPECT_EQ(check_move(out.from, out.to, side), move_legal)
                            << int{out.from} << "-" << int{out.to} << " at ply " << cur_ply;
                    }
                }
                EXPECT_TRUE(before == test::state_snapshot::take()) << "ply " << cur_ply;
            }
            if (moves.empty()) break;
            const auto [from, to] =
                !back.empty() && rng.below(3) != 0
                    ? back[static_cast<std::size_t>(rng.below(static_cast<int>(back.size())))]
                    : moves[static_cast<std::size_t>(rng.below(static_cast<int>(moves.size())))];
            refresh_cur_pointers();
            const int piece = cur_board[from];
            const int captured = cur_board[target_of(to)];
            search_line[cur_ply] = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to),
                                    static_cast<std::uint8_t>(piece),
                                    static_cast<std::uint8_t>(captured)};
            ASSERT_EQ(push_move(from, to, piece, captured), 0);
        }
        cur_ply = 0;
        refresh_cur_pointers();
        if (HasFailure()) break;
    }
    // Both members meet their shapes on these lines and offer moves.
    EXPECT_GT(offered[0], 0) << "of " << asked;
    EXPECT_GT(offered[1], 0) << "of " << asked;
}

}  // namespace
}  // namespace quendo
