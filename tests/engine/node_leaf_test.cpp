// The node's leaf rules and services: the effective depth over crafted search lines, the killer
// slots, the time check on an injected clock, the check test, the hinted move put first, the
// second-pass pawn marker, and the leaf decision step by step (with the mirrored position and
// the position left as it was).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "eval/pattern_sequences.h"
#include "play/apply_move.h"
#include "search/node_leaf.h"
#include "search/node_search.h"
#include "search/node_select.h"
#include "search/run_time.h"
#include "target_fixture.h"

namespace quendo::test {
namespace {

// ---- Search lines ------------------------------------------------------------------------------

constexpr int S = sente;
constexpr int G = gote;
// The from of the drops in these lines. It is a hand slot, not a board square, so set_line leaves
// it unchanged when it mirrors a line.
constexpr int hand = first_hand_slot;

// One move of a crafted line; piece and captured as side + kind.
struct line_move {
    int from = 0;
    int to = 0;
    int piece = 0;
    int captured = 0;
    int tag = 0;
    // The move's class, read by compute_search_depth along with the tag. Left at 0, and with no
    // tag, the move neither credits nor costs depth.
    int cls = 0;
};
line_move mv(int from, int to, int piece, int captured = 0, int tag = 0, int cls = 0) {
    return {from, to, piece, captured, tag, cls};
}
int pc(int side, int kind) {
    return make_piece(side, kind);
}

// A quiet move of a silver that classes the child as cls, with the tag.
line_move quiet(int cls, int tag = 0) {
    // The same two squares serve for each quiet move, so a row of them is not a playable game.
    // That is enough for rules that read the line's entries and never replay them on the board.
    return mv(48, 47, pc(S, kind_silver), 0, tag, cls);
}

// Flips the side of a piece code and keeps 0 as 0. Without that test an empty captured field would
// turn into the bare sente bit and a quiet move would look like a capture.
int mirror_code(int code) {
    return code ? code ^ sente_bit : 0;
}
// Turns the board by 180 degrees: 24 becomes 86 and 28 becomes 82. The promotion flag is taken off
// before the subtraction and put back after it, since 110 minus a flagged value would be no
// square. A value that is not a board square comes back unchanged.
int mirror_sq(int s) {
    return is_board_square(target_of(s)) ? (110 - target_of(s)) | (s & promote_flag) : s;
}

// Puts the moves into plies 1, 2, ... on the search line (the rest empty); mirrored for gote.
void set_line(const std::vector<line_move>& line, bool mirrored = false) {
    // Clearing before filling keeps a longer line of an earlier row from showing behind a shorter
    // one. Only the first 16 entries are cleared, so a crafted line has to fit in them; the
    // longest one here has eight moves.
    for (int p = 0; p < 16; ++p) search_line[p] = {};
    // Rules that look back past the root must find no moves there, whatever an earlier test left.
    for (search_line_entry& e : game_line_before_root) e = {};
    for (std::size_t k = 0; k < line.size(); ++k) {
        const line_move& m = line[k];
        // Index 0 is the move made at ply 0, the one that leads to ply 1. A line for a node at ply
        // n therefore fills entries 0 to n - 1, and the move into the node is entry n - 1.
        search_line_entry& e = search_line[k];
        e.from = static_cast<std::uint8_t>(mirrored && !is_drop_from(m.from) ? mirror_sq(m.from)
                                                                             : m.from);
        e.to = static_cast<std::uint8_t>(mirrored ? mirror_sq(m.to) : m.to);
        e.piece = static_cast<std::uint8_t>(mirrored ? mirror_code(m.piece) : m.piece);
        e.captured = static_cast<std::uint8_t>(mirrored ? mirror_code(m.captured) : m.captured);
        // Tag and class carry no side and no square, so they are the same on the mirrored line.
        e.tag = static_cast<std::uint8_t>(m.tag);
        e.cls = static_cast<std::uint8_t>(m.cls);
    }
}

// ---- Effective depth ---------------------------------------------------------------------------

// The rook-file exchanges: sente's pawn to 24 taken by gote's pawn and retaken by the rook, and
// gote's mirror on 86.
const std::vector<line_move> sente_exchange = {mv(25, 24, pc(S, kind_pawn)),
                                               mv(23, 24, pc(G, kind_pawn), pc(S, kind_pawn)),
                                               mv(28, 24, pc(S, kind_rook), pc(G, kind_pawn))};
// Each square is 110 minus its counterpart in the sente line: 25 gives 85, 23 gives 87, 28 gives
// 82 and 24 gives 86. The sides are swapped as well.
const std::vector<line_move> gote_exchange = {mv(85, 86, pc(G, kind_pawn)),
                                              mv(87, 86, pc(S, kind_pawn), pc(G, kind_pawn)),
                                              mv(82, 86, pc(G, kind_rook), pc(S, kind_pawn))};
// A pawn dropped on 54, taken by the pawn from 53, retaken, a pawn dropped on 53, and the
// retaking silver leaving 54.
const std::vector<line_move> drop_trade = {
    mv(hand, 54, pc(S, kind_pawn)), mv(53, 54, pc(G, kind_pawn), pc(S, kind_pawn)),
    mv(65, 54, pc(S, kind_silver), pc(G, kind_pawn)), mv(hand, 53, pc(G, kind_pawn)),
    mv(54, 43, pc(S, kind_silver))};

// Joins two line pieces into one. The left operand is taken by value and extended as a copy, so
// the shared constants such as sente_exchange stay as they are for later rows.
std::vector<line_move> operator+(std::vector<line_move> a, const std::vector<line_move>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
std::vector<line_move> quiets(int n, int cls = 0, int tag = 0) {
    return std::vector<line_move>(n, quiet(cls, tag));
}

// The expected depths follow one sum: the ply, less the credits divided by 3, less 2 for a
// rook-file exchange or 1 for a pawn-drop trade. A class-1 move or a pattern step gives one
// credit, and a class-2 move takes three. Six forcing moves at ply 6 give 6 - 6 / 3 = 4. One
// class-2 move at ply 2 gives 2 + 3 / 3 = 3. When exchange and trade are both on the line, only
// the exchange counts: 8 - 2 = 6.
TEST(NodeLeafDepth, CreditsPatternsAndTruncation) {
    struct row {
        const char* what;
        std::vector<line_move> line;
        // The first two are inputs and depth is the expected result. A line may be longer than
        // ply; the moves from that index on must then have no effect.
        int ply, stage, depth;
    };
    // The tag 7 row tells one credit from two: three moves with both marks give 3 - 3 / 3 = 2,
    // while counting class and tag separately would give 3 - 6 / 3 = 1.
    const row rows[] = {
        {"quiet moves count a ply each", quiets(4), 4, 3, 4},
        {"three forcing moves save a ply", quiets(3, 1) + quiets(1), 4, 3, 3},
        {"two forcing moves save nothing", quiets(2, 1) + quiets(2), 4, 3, 4},
        {"pattern steps credit like forcing moves", quiets(3, 0, tag_pattern_step), 3, 3, 2},
        {"class 1 with tag 7 credits once", quiets(3, 1, tag_pattern_step), 3, 3, 2},
        {"six forcing moves save two plies", quiets(6, 1), 6, 3, 4},
        {"a class-2 move costs a ply", quiets(1, 2) + quiets(1), 2, 3, 3},
        // -3 + 1 = -2 credits: -2 / 3 truncates to 0, not -1.
        {"negative credits truncate toward zero", quiets(1, 2) + quiets(1, 1), 2, 3, 2},
        {"moves beyond the ply are not counted", quiets(2) + quiets(3, 1), 2, 3, 2},
        {"sente's exchange on 24 in stage 2", sente_exchange, 3, 2, 1},
        {"gote's exchange on 86 in stage 0", gote_exchange, 3, 0, 1},
        {"the exchange later in the line", quiets(2) + sente_exchange, 5, 1, 3},
        {"no exchange lowering in stage 3", sente_exchange, 3, 3, 3},
        {"the recapture not reached yet", sente_exchange, 2, 2, 2},
        {"an exchange on another square",
         {mv(35, 34, pc(S, kind_pawn)), mv(33, 34, pc(G, kind_pawn), pc(S, kind_pawn)),
          mv(38, 34, pc(S, kind_rook), pc(G, kind_pawn))},
         3,
         2,
         3},
        {"gote's pawn first on 24 is no exchange",
         {mv(23, 24, pc(G, kind_pawn)), mv(25, 24, pc(S, kind_pawn), pc(G, kind_pawn)),
          mv(22, 24, pc(G, kind_rook), pc(S, kind_pawn))},
         3,
         2,
         3},
        {"the pawn-drop trade at ply 5", drop_trade, 5, 1, 4},
        {"the pawn-drop trade after a move", quiets(1) + drop_trade, 6, 2, 5},
        {"the trade must end the line", drop_trade + quiets(1), 6, 2, 6},
        {"the trade lowers nothing in stage 3", drop_trade, 5, 3, 5},
        {"the exchange wins over the trade", sente_exchange + drop_trade, 8, 2, 6},
    };
    for (const row& r : rows) {
        set_line(r.line);
        // The stage reaches compute_search_depth through this global, not as an argument, so it
        // has to be set before the call.
        game_stage = static_cast<std::uint8_t>(r.stage);
        EXPECT_EQ(compute_search_depth(r.ply), r.depth) << r.what;
    }
    // A trade whose last move does not leave the square, or whose second drop is elsewhere.
    std::vector<line_move> stays = drop_trade;
    // In the full trade the last move starts on 54, the square fought over. This one starts on 65,
    // so 54 is not vacated and the depth stays at the ply.
    stays[4] = mv(65, 64, pc(S, kind_gold));
    std::vector<line_move> elsewhere = drop_trade;
    // The second drop now lands on 52 instead of 53, the square the capturing pawn came from,
    // which breaks the pattern at its fourth move.
    elsewhere[3] = mv(hand, 52, pc(G, kind_pawn));
    // Stage 1 is one where the intact trade does lower the depth from 5 to 4, so an unchanged 5
    // below comes from the altered move and not from the stage.
    game_stage = 1;
    for (const auto& line : {stays, elsewhere}) {
        set_line(line);
        EXPECT_EQ(compute_search_depth(5), 5);
    }
}

// ---- Killers -----------------------------------------------------------------------------------

TEST(NodeLeafKillers, FourStoreRulesAndClear) {
    // Three moves to fill the slots and a fourth that is in none of them. The from squares all
    // differ, so a slot's content can be told from its from alone.
    const move_pair a{77, 76}, b{27, 26}, c{39, 48}, d{hand, 55};
    struct row {
        const char* what;
        move_pair stored;
        move_pair expected[3];
    };
    const row rows[] = {
        {"an equal first slot stays", a, {a, b, c}},
        {"an equal second slot swaps with the first", b, {b, a, c}},
        {"an equal third slot moves to the front", c, {c, a, b}},
        {"a new move shifts the slots down", d, {d, a, b}},
    };
    const int ply = 5;
    for (const row& r : rows) {
        // The slots are refilled for each row because killer_store reorders them in place;
        // otherwise a row would start from the previous row's result.
        killer_moves[ply].slot[0] = a;
        killer_moves[ply].slot[1] = b;
        killer_moves[ply].slot[2] = c;
        killer_store(ply, r.stored.from, r.stored.to);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(killer_moves[ply].slot[i].from, r.expected[i].from) << r.what << " " << i;
            EXPECT_EQ(killer_moves[ply].slot[i].to, r.expected[i].to) << r.what << " " << i;
        }
    }
    // Into empty slots, and the neighbouring plies untouched.
    killer_moves[ply + 1].slot[0] = a;
    // A move was just planted in the next ply's first slot. It has to survive both clears and the
    // store at this ply, which shows that each call touches its own ply only.
    killer_clear(ply);
    // Storing into cleared slots shifts empty entries down, so the second slot must still read 0.
    // A from of 0 is how an empty slot is recognised here.
    killer_store(ply, b.from, b.to);
    EXPECT_EQ(killer_moves[ply].slot[0].from, b.from);
    EXPECT_EQ(killer_moves[ply].slot[1].from, 0);
    killer_clear(ply);
    for (const move_pair& m : killer_moves[ply].slot) EXPECT_EQ(m.from, 0);
    EXPECT_EQ(killer_moves[ply + 1].slot[0].from, a.from);
    // Removes the planted neighbour, so no later test finds a killer at that ply.
    killer_clear(ply + 1);
}

// ---- Time ---------------------------------------------------------------------------------------

std::uint32_t fake_clock_ms = 0;
// Stands in for the elapsed-time function: time_check reads the milliseconds through the
// time_check_clock pointer, so each row sets an exact time and nothing has to wait.
std::uint32_t fake_clock() {
    return fake_clock_ms;
}

// The moment of firing is (limit - 2) * 1000 + 500 ms. A limit of 3 s gives 1500, so 1499 is too
// early and 1500 fires. A limit of 1 s gives -500, which any elapsed time has passed, so the
// comparison must cope with a negative bound. A limit of 0 means no limit and never fires. The
// search is held back only when ponder_started and pondering are both set.
TEST(NodeLeafTime, FiresHalfASecondAfterTheLimitLessTwoSeconds) {
    time_check_clock = fake_clock;
    think_state_t think;
    struct row {
        const char* what;
        int limit;
        std::uint32_t elapsed;
        int ponder_started, pondering;
        int fires;
    };
    const row rows[] = {
        {"before 1.5 s of 3 s", 3, 1499, 0, 0, 0},
        {"at 1.5 s of 3 s", 3, 1500, 0, 0, 1},
        {"well past the limit", 3, 9000, 0, 0, 1},
        {"no limit", 0, 100000, 0, 0, 0},
        {"a 1 s limit is due at once", 1, 0, 0, 0, 1},
        {"not while a ponder search runs", 3, 9000, 1, 1, 0},
        {"a stale ponder start alone does not stop it", 3, 9000, 1, 0, 1},
        {"pondering alone does not stop it", 3, 9000, 0, 1, 1},
    };
    for (const row& r : rows) {
        think_time_limit = r.limit;
        fake_clock_ms = r.elapsed;
        ponder_started = r.ponder_started;
        pondering = r.pondering;
        // The same state object serves all rows, so a flag raised by one row has to be lowered
        // before the next is checked.
        think.time_up = 0;
        EXPECT_EQ(time_check(think), r.fires) << r.what;
        // The flag must agree with the return value in both directions: raised when the check
        // fires, left at 0 when it does not.
        EXPECT_EQ(think.time_up, r.fires) << r.what;
    }
    // The limit, the ponder flags and the clock pointer are globals shared with other tests. The
    // loop uses EXPECT only, so a failing row does not return early and this restoring is still
    // reached.
    think_time_limit = 0;
    ponder_started = 0;
    pondering = 0;
    time_check_clock = think_ticks_elapsed;
}

// ---- Check test and the hinted move -------------------------------------------------------------

TEST(NodeLeafServices, InCheck) {
    struct row {
        const char* what;
        std::string sfen;
        // The side is the one whose own king is tested, not the one giving check.
        int side, check;
    };
    // The pawn on 57 stands between the rook on 55 and the king on 59, which turns the first row's
    // 1 into a 0. The knight on 43 reaches 51, so the same board answers 1 for gote and 0 for
    // sente. With no king of the side on the board the answer is 0, although a gote rook is there.
    const row rows[] = {
        {"a rook on the file", sfen_of({{59, "K"}, {51, "k"}, {55, "r"}}), S, 1},
        {"the rook blocked", sfen_of({{59, "K"}, {51, "k"}, {55, "r"}, {57, "P"}}), S, 0},
        {"gote by a knight", sfen_of({{59, "K"}, {51, "k"}, {43, "N"}}), G, 1},
        {"the other side is checked, not this one", sfen_of({{59, "K"}, {51, "k"}, {43, "N"}}), S,
         0},
        {"no king on the board", sfen_of({{51, "k"}, {58, "r"}}), S, 0},
    };
    for (const row& r : rows) {
        ASSERT_TRUE(set_target_node(r.sfen)) << r.what;
        EXPECT_EQ(in_check(r.side), r.check) << r.what;
    }
}

TEST(NodeLeafServices, TryFirst) {
    ASSERT_TRUE(set_target_node(sfen_of({{59, "K"}, {51, "k"}, {77, "P"}, {27, "P"}, {39, "S"}})));
    sort_ties_reversed = 0;
    // Restores the list before each call, because movlist_try_first changes priorities and order
    // in place. The first entry starts at 255, the value the hinted move is to get, so every call
    // has to deal with that tie.
    const auto fill = [] {
        movlist_t& list = cur_movlist();
        list.count = 0;
        list.entry[list.count++] = {77, 76, 255, 0, 0, 0};
        list.entry[list.count++] = {27, 26, 100, 0, 0, 0};
        list.entry[list.count++] = {39, 38, 50, 0, 0, 0};
    };
    // Shows from and priority in list order. The destination can be left out since the three moves
    // start on different squares.
    const auto text = [] {
        std::string out;
        const movlist_t& list = cur_movlist();
        for (int i = 0; i < list.count; ++i)
            out += (i ? ", " : "") + std::to_string(list.entry[i].from) + " " +
                   std::to_string(list.entry[i].priority);
        return out;
    };
    fill();
    // The last move rises from 50 to 255 and the former 255 drops to 254, which leaves a single
    // entry at the top and moves 39 to the front.
    movlist_try_first(39, 38);
    EXPECT_EQ(text(), "39 255, 77 254, 27 100");
    fill();
    movlist_try_first(77, 76);
    EXPECT_EQ(text(), "77 255, 27 100, 39 50") << "the move already first stays at 255";
    fill();
    // No entry goes from 59 to 58. The call must not add one, yet the lowering of the 255 has
    // already taken effect and stays.
    movlist_try_first(59, 58);
    EXPECT_EQ(text(), "77 254, 27 100, 39 50") << "a missing move only lowers the 255";
    cur_movlist().count = 0;
}

// ---- The second-pass pawn marker ---------------------------------------------------------------

TEST(NodeLeafServices, SecondPassPawnMarker) {
    // The marker holds the destination of a root pawn push that was captured there, here 76, and 0
    // when there is none. The three moves on 76 are the push, its capture and the recapture that
    // cancels the mark; the fourth move lands elsewhere.
    const line_move push = mv(77, 76, pc(S, kind_pawn));
    const line_move take = mv(73, 76, pc(G, kind_rook), pc(S, kind_pawn));
    const line_move retake = mv(88, 76, pc(S, kind_bishop), pc(G, kind_rook));
    const line_move elsewhere = mv(39, 38, pc(S, kind_silver));
    struct row {
        const char* what;
        std::vector<line_move> line;
        // The value before is what the marker holds on entry, as a sibling node might have left
        // it, and marker is the value expected afterwards.
        int ply, second_pass, level, before, marker;
    };
    // The ply 3 row without a recapture starts from 0 and still expects 76, so at that ply the
    // mark is worked out from the line and not just carried over. From ply 4 on the marker is left
    // alone, which takes two rows to show: 76 stays 76 and 0 stays 0.
    const row rows[] = {
        {"set at ply 2", {push, take}, 2, 1, 3, 0, 76},
        {"kept at ply 3 without a recapture", {push, take, elsewhere}, 3, 1, 3, 0, 76},
        {"cleared at ply 3 by the recapture", {push, take, retake}, 3, 1, 3, 76, 0},
        {"cleared outside the second pass", {push, take}, 2, 0, 3, 76, 0},
        {"cleared at level 1", {push, take}, 2, 1, 1, 76, 0},
        {"cleared at ply 1", {push}, 1, 1, 3, 76, 0},
        {"a reply elsewhere clears a sibling's mark", {push, elsewhere}, 2, 1, 3, 76, 0},
        {"a capturing root move is no push",
         {mv(77, 76, pc(S, kind_pawn), pc(G, kind_pawn)), take},
         2,
         1,
         3,
         0,
         0},
        {"a pawn drop is no push", {mv(hand, 76, pc(S, kind_pawn)), take}, 2, 1, 3, 0, 0},
        {"a silver is no pawn", {mv(77, 76, pc(S, kind_silver)), take}, 2, 1, 3, 0, 0},
        {"deeper plies leave it", {push, take, elsewhere, elsewhere}, 4, 1, 3, 76, 76},
        {"deeper plies leave it clear", {push, take, elsewhere, elsewhere}, 4, 1, 3, 0, 0},
    };
    for (const row& r : rows) {
        set_line(r.line);
        // The update reads the ply, the level and the line from globals; only the second-pass flag
        // is passed in. All of them must be in place before the call.
        cur_ply = r.ply;
        search_level = r.level;
        second_pass_pawn_marker = static_cast<std::uint8_t>(r.before);
        update_second_pass_pawn_marker(r.second_pass != 0);
        EXPECT_EQ(second_pass_pawn_marker, r.marker) << r.what;
    }
    // Both globals go back to 0, so a leftover mark or ply does not reach the tests that follow.
    second_pass_pawn_marker = 0;
    cur_ply = 0;
}

// ---- The leaf decision -------------------------------------------------------------------------

// Probes that answer as a test sets them, counting the calls.
int probe_answer[6];  // first, more[0..2], fifth, root brinkmate
int probe_calls[6];
// The index is a template parameter so that each probe is a function of its own, with its own
// answer and call count, while still matching the plain function pointers of the probe order.
template <int I>
int fake_probe(int, move_pair& out) {
    // Counted before the answer is looked at, so a probe that finds nothing still shows that it
    // was asked.
    ++probe_calls[I];
    if (!probe_answer[I]) return 0;
    // The move encodes the probe's index: probe 0 gives 70 to 60, probe 1 gives 71 to 61. A result
    // can thus be traced to the probe that wrote it. A probe without an answer leaves the move
    // untouched.
    out = {static_cast<std::uint8_t>(70 + I), static_cast<std::uint8_t>(60 + I)};
    return probe_answer[I];
}
// The entries are positional and match the indices of probe_answer: the first probe, three more,
// the fifth, then three entries left null, then the probe for brinkmate root moves. The tests here
// come to their answers with those three null.
const related_probe_order_t fake_order = {
    fake_probe<0>, {fake_probe<1>, fake_probe<2>, fake_probe<3>},
    fake_probe<4>, {nullptr, nullptr, nullptr},
    fake_probe<5>,
};

// The cases fill this by position: level, stage, ply, depth, width. Depth is given separately from
// ply because the effective depth can be lower, as in {3, 1, 5, 4, 3}. The level is not part of
// node_setup and goes into search_level instead.
struct leaf_setup {
    int level = 3;
    int stage = 1;
    int ply = 4;
    int depth = 4;
    int width = 3;
};

// Where the decision stopped, read from what it filled: 3 before the probes (steps 1-3), 6
// before the maps (4-6), 7 before the capture lists, 8 before the king plans, 11 before the own
// plans (9-11), 12 before the opponent's plans, 13 after them.
int stopped_after(const node_cache_t& cache, const leaf_probe_result& out) {
    // The decision fills its results step by step, so the first one still missing tells where it
    // stopped. The tests must stay in this order. A negative count or best value means that plan
    // detection has not run; 0 means that it ran and found nothing.
    if (!out.probed) return 3;
    if (!cache.maps_built()) return 6;
    if (!cache.own_captures_built()) return 7;
    if (cache.king_plan_count() < 0) return 8;
    if (cache.own_plans_best() < 0) return 11;
    if (cache.opp_plans_best() < 0) return 12;
    return 13;
}

struct leaf_run {
    int answer = -1;
    int stopped = 0;
    leaf_probe_result out;
};

// The leaf decision for the side to move of the position (sente, or gote on the mirrored
// board and line), checking that the position is left as it was.
leaf_run run_leaf(const std::string& sfen, const leaf_setup& s, const std::vector<line_move>& line,
                  bool mirrored = false) {
    leaf_run r;
    // The position comes first, then the level, side, line and probes are laid over it.
    // EXPECT_TRUE is used because an ASSERT cannot return from a function with a result.
    EXPECT_TRUE(set_target_node(mirrored ? mirror_sfen(sfen) : sfen,
                                node_setup{s.stage, s.ply, s.depth, s.width}));
    search_level = s.level;
    // Set by hand to the side to move of the position, whatever the ply's parity, so a case with
    // an odd ply is still judged for sente, or for gote when mirrored.
    node_side = mirrored ? G : S;
    set_line(line, mirrored);
    leaf_probe_order = &fake_order;
    for (int& c : probe_calls) c = 0;
    // A new cache for each run, since stopped_after reads from it which parts were built; a reused
    // one would report steps of an earlier run.
    node_cache_t cache;
    // Taken after the whole setup, so a difference can only come from leaf_decision itself.
    const state_snapshot before = state_snapshot::take();
    r.answer = leaf_decision(cache, r.out);
    EXPECT_TRUE(before == state_snapshot::take()) << "the leaf decision changed the position";
    r.stopped = stopped_after(cache, r.out);
    // The pointer goes back to the real probes at once, so a test that does not use this helper is
    // not left with the fake ones.
    leaf_probe_order = &related_probe_order;
    return r;
}

// Kings far apart and a pawn each: nothing to capture, no plan, no attack.
const std::string quiet_sfen = sfen_of({{59, "K"}, {51, "k"}, {57, "P"}, {53, "p"}});

struct leaf_case {
    const char* what;
    std::string sfen;
    leaf_setup setup;
    std::vector<line_move> line;
    int answer;
    int stopped;
};

// Runs each case twice, as given and with board, line and side turned, and expects the same answer
// and the same step both times. A rule that treats the two sides differently fails on the gote
// run.
void check_leaf_cases(const std::vector<leaf_case>& cases) {
    // The answers are global and may be left over from another test. With all at 0 no probe can
    // cut a case short, so the later steps are reached.
    for (int& a : probe_answer) a = 0;
    for (const leaf_case& c : cases) {
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (mirrored ? " (gote)" : ""));
            const leaf_run r = run_leaf(c.sfen, c.setup, c.line, mirrored);
            EXPECT_EQ(r.answer, c.answer);
            EXPECT_EQ(r.stopped, c.stopped);
        }
    }
}

TEST(NodeLeafDecision, ExpandedBeforeTheProbes) {
    // These moves need not fit the board of quiet_sfen, which has no lance or rook. The steps
    // before the probes judge them from the line, mainly by landing square, piece and captured
    // piece: the capture and the recapture both land on 56.
    const line_move push = mv(57, 56, pc(S, kind_pawn));
    const line_move take_push = mv(53, 56, pc(G, kind_lance), pc(S, kind_pawn));
    const line_move move = mv(48, 47, pc(S, kind_silver));
    const line_move take_move = mv(43, 47, pc(G, kind_rook), pc(S, kind_silver));
    const line_move other = mv(61, 62, pc(G, kind_gold));
    const line_move retake = mv(58, 56, pc(S, kind_rook), pc(G, kind_lance));
    // The kind dropped three plies back, taken by the same kind, and a move onto its square.
    const std::vector<line_move> trade = {mv(hand, 44, pc(S, kind_silver)),
                                          mv(33, 44, pc(G, kind_silver), pc(S, kind_silver)),
                                          mv(45, 44, pc(S, kind_pawn), pc(G, kind_silver))};
    // The number before the colon is the step under test. A stop of 3 means the node was expanded
    // before any probe ran; a quiet answer with a higher stop shows that the rule did not apply
    // and the decision went on. Rows come in pairs that differ in little: with depth 4 and width 3
    // the taken push expands in stage 1 but not in stage 2, where depth 3 is still within the
    // width.
    check_leaf_cases({
        {"1: at the level's full depth", quiet_sfen, {3, 1, 2, 2, 3}, {}, leaf_expand, 3},
        {"1: one past it", quiet_sfen, {3, 1, 3, 3, 3}, {}, leaf_quiet, 13},
        {"1: one more at level 6 in stage 1", quiet_sfen, {6, 1, 5, 5, 4}, {}, leaf_expand, 3},
        {"1: not in stage 2", quiet_sfen, {6, 2, 5, 5, 4}, {}, leaf_quiet, 13},
        {"2: a drop trade at ply 3", quiet_sfen, {3, 1, 3, 3, 3}, trade, leaf_expand, 3},
        {"2: not at ply 5 in stage 1",
         quiet_sfen,
         {3, 1, 5, 4, 3},
         quiets(2) + trade,
         leaf_quiet,
         12},
        {"2: at ply 7 in stage 0", quiet_sfen, {3, 0, 7, 4, 3}, quiets(4) + trade, leaf_expand, 3},
        {"3: a pawn push taken on the last move",
         quiet_sfen,
         {3, 2, 3, 3, 3},
         {move, push, take_push},
         leaf_expand,
         3},
        {"3: beyond the width in stage 2",
         quiet_sfen,
         {3, 2, 4, 4, 3},
         {move, move, push, take_push},
         leaf_quiet,
         11},
        {"3: one ply more in stage 1",
         quiet_sfen,
         {3, 1, 4, 4, 3},
         {move, move, push, take_push},
         leaf_expand,
         3},
        {"3: a silver taken is no pawn exchange",
         quiet_sfen,
         {3, 2, 3, 3, 3},
         {move, move, take_move},
         leaf_quiet,
         12},
        {"3: the push taken two moves back",
         quiet_sfen,
         {3, 2, 4, 4, 4},
         {push, take_push, move, other},
         leaf_expand,
         3},
        {"3: three quiet moves each taken",
         quiet_sfen,
         {3, 2, 6, 4, 3},
         {move, take_move, move, take_move, move, take_move},
         leaf_expand,
         3},
        {"3: one of them not taken",
         quiet_sfen,
         {3, 2, 6, 4, 3},
         {move, take_move, move, other, move, take_move},
         leaf_quiet,
         11},
        {"3: ply 5 above level 5, the push taken",
         quiet_sfen,
         {6, 2, 5, 5, 4},
         {move, other, push, take_push, move},
         leaf_expand,
         3},
        {"3: ply 5, the capture retaken",
         quiet_sfen,
         {6, 2, 5, 5, 4},
         {move, other, push, take_push, retake},
         leaf_quiet,
         13},
        {"3: ply 5 at level 5",
         quiet_sfen,
         {5, 2, 5, 5, 4},
         {move, other, push, take_push, move},
         leaf_quiet,
         12},
    });
}

// A pattern sequence the side started two plies up keeps its node expanded; one the opponent
// started does not.
TEST(NodeLeafDecision, PatternSequenceInProgressExpands) {
    for (int& a : probe_answer) a = 0;
    const leaf_setup s{3, 2, 4, 4, 3};
    for (bool mirrored : {false, true}) {
        for (bool own : {true, false}) {
            SCOPED_TRACE(std::string(own ? "own" : "opponent's") + (mirrored ? " (gote)" : ""));
            // The sequence's start move is the position's own move number: set the position
            // first, so an earlier test's move number cannot leak in.
            ASSERT_TRUE(set_target_node(mirrored ? mirror_sfen(quiet_sfen) : quiet_sfen,
                                        node_setup{s.stage, s.ply, s.depth, s.width}));
            // Leaves the record set below as the only active one.
            pattern_table_reset();
            const int to_move = mirrored ? G : S;
            // The record keeps its values per side, so the start is entered either for the side to
            // move or for its opponent; nothing else differs between the two runs.
            const int si = side_index(own ? to_move : (to_move == S ? G : S));
            pattern_record& r = pattern_table[6];
            r.active[si] = 1;
            r.start_move[si] = cur_move_no;
            // The node is at ply 4, so this is the side's move two plies up.
            r.start_ply[si] = 2;
            // This sets the same position again, so cur_move_no keeps the value stored in the
            // record, and the pattern table is left as filled above. The four quiet moves meet
            // none of the other rules of the first steps.
            const leaf_run run = run_leaf(quiet_sfen, s, quiets(4), mirrored);
            if (own) {
                EXPECT_EQ(run.answer, leaf_expand);
                EXPECT_EQ(run.stopped, 3);
            } else {
                // Only the step is checked: where the decision ends after passing the early rules
                // is not the subject here.
                EXPECT_NE(run.stopped, 3);
            }
        }
    }
    // An active record left in the table could expand nodes in later tests.
    pattern_table_reset();
}

// The call counts prove two things at once: the probes are asked in their fixed order, and the
// first that answers ends the search. If probe 3 answers, probes 0 to 3 are called once and the
// last two not at all.
TEST(NodeLeafDecision, ProbesInOrder) {
    const leaf_setup s{3, 1, 4, 4, 3};
    // The tag that lets the last probe run. It has to be on the root move, entry 0 of the line.
    const line_move brinkmate_root = mv(48, 47, pc(S, kind_silver), 0, tag_brinkmate);
    struct row {
        const char* what;
        int answering;  // the probe that answers, -1 none
        bool brinkmate_root;
        int answer;
        int first_found;
        int calls[6];
    };
    const row rows[] = {
        {"the first probe's move is kept", 0, false, leaf_expand, 1, {1, 0, 0, 0, 0, 0}},
        {"the second", 1, false, leaf_expand, 0, {1, 1, 0, 0, 0, 0}},
        {"the fourth", 3, false, leaf_expand, 0, {1, 1, 1, 1, 0, 0}},
        {"the fifth's mask", 4, false, leaf_expand, 0, {1, 1, 1, 1, 1, 0}},
        {"none: the brinkmate probe waits for its root tag",
         5,
         false,
         leaf_quiet,
         0,
         {1, 1, 1, 1, 1, 0}},
        {"the brinkmate probe after a brinkmate root move",
         5,
         true,
         leaf_expand,
         0,
         {1, 1, 1, 1, 1, 1}},
        {"nothing at all", -1, true, leaf_quiet, 0, {1, 1, 1, 1, 1, 1}},
    };
    for (const row& r : rows) {
        for (bool mirrored : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (mirrored ? " (gote)" : ""));
            // The fifth probe, index 4, returns a mask and not a plain yes, so it answers 2. This
            // checks that any nonzero mask counts, not just 1.
            for (int i = 0; i < 6; ++i) probe_answer[i] = i == r.answering ? (i == 4 ? 2 : 1) : 0;
            std::vector<line_move> line = quiets(4);
            if (r.brinkmate_root) line[0] = brinkmate_root;
            const leaf_run run = run_leaf(quiet_sfen, s, line, mirrored);
            EXPECT_EQ(run.answer, r.answer);
            // Set even when no probe answers: it records that the probe step was reached.
            EXPECT_EQ(run.out.probed, 1);
            EXPECT_EQ(run.out.first_found, r.first_found);
            // Only the first probe's move is handed on. An answer from a later one expands the
            // node with first_found still 0.
            if (r.first_found) {
                EXPECT_EQ(run.out.first_move.from, 70);
                EXPECT_EQ(run.out.first_move.to, 60);
            }
            for (int i = 0; i < 6; ++i) EXPECT_EQ(probe_calls[i], r.calls[i]) << "probe " << i;
        }
    }
    for (int& a : probe_answer) a = 0;
}

TEST(NodeLeafDecision, HorizonAndCheckChain) {
    // Each line in this test ends with an opponent's move, as the side to decide is to move at an
    // even ply. Its own moves are then the even entries and the opponent's the odd ones.
    const line_move plan = mv(48, 47, pc(S, kind_silver), 0, tag_king_plan);
    const line_move opp_plan = mv(61, 62, pc(G, kind_gold), 0, tag_king_plan);
    const line_move check = mv(28, 22, pc(S, kind_rook), 0, tag_check);
    const line_move weak_check = mv(28, 22, pc(S, kind_rook), 0, tag_weak_check);
    const line_move opp_move = mv(61, 62, pc(G, kind_gold));
    const line_move own_move = mv(48, 47, pc(S, kind_silver));
    // A rook hangs to sente's rook: past the horizon it is not looked at.
    const std::string hanging = sfen_of({{59, "K"}, {51, "k"}, {28, "R"}, {22, "r"}});
    // The chain rule needs every move of the side since the opponent's king plan to be a check,
    // strong or weak. In the six-move rows these are entries 2 and 4; replacing entry 4 by a quiet
    // move breaks it. For level 3 the horizon lies between depths 9 and 10: at 9 the hanging rook
    // is seen and step 8 expands, at 10 the node is quiet before the maps are built.
    check_leaf_cases({
        {"5: past the horizon", hanging, {3, 1, 10, 10, 3}, {}, leaf_quiet, 6},
        {"5: at the horizon the capture counts", hanging, {3, 1, 9, 9, 3}, {}, leaf_expand, 8},
        {"6: the move into the node is a king plan",
         quiet_sfen,
         {3, 2, 4, 4, 3},
         {own_move, opp_move, own_move, opp_plan},
         leaf_expand,
         6},
        {"6: checks since the opponent's king plan",
         quiet_sfen,
         {3, 2, 6, 4, 3},
         {own_move, opp_plan, check, opp_move, weak_check, opp_move},
         leaf_expand,
         6},
        {"6: a quiet move since",
         quiet_sfen,
         {3, 2, 6, 4, 3},
         {own_move, opp_plan, check, opp_move, own_move, opp_move},
         leaf_quiet,
         11},
        {"6: the side's own king plan",
         quiet_sfen,
         {3, 2, 4, 4, 3},
         {own_move, opp_move, plan, opp_move},
         leaf_quiet,
         11},
        {"6: only the first king plan counts",
         quiet_sfen,
         {3, 2, 6, 4, 3},
         {plan, opp_plan, check, opp_move, check, opp_move},
         leaf_quiet,
         11},
    });
}

TEST(NodeLeafDecision, AttackCapturesAndPlans) {
    // Level 3 in stage 1 at depth 4: threshold 3, full depth 2, the width rules stop at 5.
    const leaf_setup s{3, 1, 4, 4, 3};
    // A knight on 75 forks gote's gold and silver; the same for gote on the turned board.
    const std::string knight_fork =
        sfen_of({{99, "k"}, {51, "g"}, {71, "s"}, {75, "N"}, {59, "K"}});
    // The same fork turned by 110 minus the square: 75 becomes 35 and 71 becomes 39. Sente is
    // still to move, so the fork is now a plan of the opponent: the knight on 35 goes to 47 and
    // hits 59 and 39.
    const std::string opp_knight_fork =
        sfen_of({{11, "K"}, {59, "G"}, {39, "S"}, {35, "n"}, {51, "k"}});
    // The fork rows show that the two plan rules have different depth limits. At depth 3 both
    // forks expand. At depth 4 the opponent's plans are no longer looked at and the decision stops
    // at 12, one step before they would be built.
    check_leaf_cases({
        {"7: a gold drop mates at 33",
         sfen_of({{59, "K"}, {32, "k"}, {34, "P"}}, "2G"),
         s,
         {},
         leaf_won,
         7},
        {"8: the side wins a gold",
         sfen_of({{59, "K"}, {51, "k"}, {28, "R"}, {22, "g"}}),
         s,
         {},
         leaf_expand,
         8},
        {"8: the opponent threatens a gold",
         sfen_of({{59, "K"}, {51, "k"}, {88, "G"}, {82, "r"}}),
         s,
         {},
         leaf_expand,
         8},
        {"8: a pawn taken with check",
         sfen_of({{59, "K"}, {51, "k"}, {58, "R"}, {53, "p"}}),
         s,
         {},
         leaf_expand,
         8},
        {"9: knight forks as king plans",
         sfen_of({{99, "K"}, {51, "k"}, {71, "r"}, {31, "r"}}, "N"),
         {3, 0, 5, 5, 3},
         {},
         leaf_expand,
         11},
        {"10: quiet at the width's end", quiet_sfen, {3, 1, 5, 5, 3}, {}, leaf_quiet, 11},
        {"12: the side's knight fork", knight_fork, {3, 1, 3, 3, 3}, {}, leaf_expand, 12},
        {"12: not past the rule depth", knight_fork, {3, 2, 4, 4, 4}, {}, leaf_quiet, 11},
        {"13: the opponent's knight fork", opp_knight_fork, {3, 1, 3, 3, 3}, {}, leaf_expand, 13},
        {"13: not past the rule depth less one", opp_knight_fork, s, {}, leaf_quiet, 12},
        {"12: quiet past the opponent's plan depth", quiet_sfen, s, {}, leaf_quiet, 12},
        {"13: quiet after both plan detections", quiet_sfen, {3, 1, 3, 3, 3}, {}, leaf_quiet, 13},
    });
}

TEST(NodeLeafDecision, GainsAndKingDanger) {
    // Level 3 in stage 2 at depth 5 with a width of 4: threshold 31; each side wins a gold of
    // 20 outside the promotion zones, together 40.
    const leaf_setup s{3, 2, 5, 5, 4};
    const std::string both =
        sfen_of({{59, "K"}, {51, "k"}, {29, "R"}, {25, "g"}, {85, "G"}, {81, "r"}});
    // Without the gote rook the gold on 85 is not attacked. Only sente's gain of 20 is left, which
    // is below the threshold of 31, while the two gains of 40 exceed it.
    const std::string own = sfen_of({{59, "K"}, {51, "k"}, {29, "R"}, {25, "g"}, {85, "G"}});
    // Gote's king on 55 with two neighbours attacked and a rook and a gold in sente's hand.
    const std::string danger = "9/9/9/9/4k4/9/3P1P3/9/8K b RG 1";
    // In the danger position the pawns on 67 and 47 attack 66 and 46, both next to the king on 55.
    // The three rows on it vary one limit at a time: level 5 at depth 5 expands, level 4 does not,
    // and neither does depth 6.
    check_leaf_cases({
        {"11: the two gains together", both, s, {}, leaf_expand, 11},
        {"11: one gain alone", own, s, {}, leaf_quiet, 11},
        {"11: not in stage 3", both, {3, 3, 5, 5, 4}, {}, leaf_quiet, 11},
        {"11: the enemy king in danger at level 5", danger, {5, 2, 5, 5, 4}, {}, leaf_expand, 11},
        {"11: not at level 4", danger, {4, 2, 5, 5, 3}, {}, leaf_quiet, 11},
        {"11: not deeper than 5", danger, {5, 2, 6, 6, 4}, {}, leaf_quiet, 11},
    });
}

}  // namespace
}  // namespace quendo::test

namespace quendo::test {
namespace {

// Over the corpus at two levels and three depths, with an empty line and no probe answering:
// the side to move and the other side on the turned board get the same decision, stopped at
// the same step, and the position is left as it was.
TEST(NodeLeafCorpus, MirrorAndNoMutation) {
    for (int& a : probe_answer) a = 0;
    // Counted by answer value, which is used as the index, so the leaf answers have to stay within
    // 0 to 2.
    int answers[3] = {0, 0, 0};
    int positions = 0;
    for (const std::string& sfen : read_corpus()) {
        for (const leaf_setup s :
             {leaf_setup{3, 0, 4, 3, 3}, leaf_setup{3, 0, 4, 4, 3}, leaf_setup{5, 0, 6, 6, 4}}) {
            // First index: plain or mirrored board. Second index: the answer, then the step where
            // it stopped.
            int seen[2][2];
            for (bool mirrored : {false, true}) {
                // The position is set once just to work out its stage, which replaces the 0 in the
                // setups, and then again as a node with that stage.
                ASSERT_TRUE(set_sfen(mirrored ? mirror_sfen(sfen) : sfen)) << sfen;
                const int stage = game_phase();
                // Corpus positions can have either side to move, so the side is read from the
                // position and not assumed to be sente as in run_leaf.
                const int side = teban;
                leaf_setup at = s;
                at.stage = stage;
                ASSERT_TRUE(set_target_node(mirrored ? mirror_sfen(sfen) : sfen,
                                            node_setup{at.stage, at.ply, at.depth, at.width}));
                search_level = at.level;
                node_side = side;
                // Clears the line and the moves before the root; an empty line needs no mirroring.
                set_line({});
                leaf_probe_order = &fake_order;
                node_cache_t cache;
                leaf_probe_result out;
                const state_snapshot before = state_snapshot::take();
                seen[mirrored][0] = leaf_decision(cache, out);
                EXPECT_TRUE(before == state_snapshot::take()) << sfen;
                seen[mirrored][1] = stopped_after(cache, out);
                leaf_probe_order = &related_probe_order;
            }
            EXPECT_EQ(seen[0][0], seen[1][0]) << sfen << " at depth " << s.depth;
            EXPECT_EQ(seen[0][1], seen[1][1]) << sfen << " at depth " << s.depth;
            // One count per position and setup. The mirrored answer has just been compared with
            // this one.
            ++answers[seen[0][0]];
        }
        // One bad position is enough to work from; going on would bury it under further failures.
        if (::testing::Test::HasFailure()) break;
        ++positions;
    }
    // Keeps the test from passing on an empty or cut-off corpus, where nothing would have been
    // compared.
    EXPECT_GT(positions, 100);
    // A mating-attack shape is rare in play-outs: the fixture cases cover it.
    EXPECT_GT(answers[leaf_quiet], 0);
    // Both common answers must occur, or the comparison would say nothing about one of them.
    EXPECT_GT(answers[leaf_expand], 0);
}

}  // namespace
}  // namespace quendo::test
