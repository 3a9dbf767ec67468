// The think's own rules: time normalisation and budget, the level bands, forced recaptures
// from the record, the demotion of hanging pawn moves, the entered-kings test and the reset.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "plans/castle_plans.h"
#include "position/attack_maps.h"
#include "position/movlist.h"
#include "position/position_stack.h"
#include "position/record_link.h"
#include "position/repetition.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "search/think_rules.h"
#include "settings/settings.h"
#include "support/board_text.h"
#include "support/scoped_globals.h"
#include "tsume/tsume_state.h"

namespace quendo {
namespace {

// ---- Time -----------------------------------------------------------------------------------

TEST(ThinkTime, Normalise) {
    // The main time is in minutes, the limit and the upper think time in seconds. A wanted main
    // time of -1 means the think has no main clock to live on.
    struct row {
        int main, seconds, upper, want_main, want_seconds;
    };
    // The rows pin the order of the rules: in {-1, 20, 180} the limit of 20 is dropped first, and
    // only then does the upper time fill the gap with 180. A negative limit, as in {0, -3, 180},
    // is also replaced by the upper time, but the main time stays 0 there, while {0, 0, 180} turns
    // it into -1.
    const row rows[] = {
        {0, 0, 180, -1, 180},  // no clock at all: the upper think time
        {0, 0, 30, -1, 0},     // an upper time of 30 s or less means no limit
        {0, 0, 31, -1, 31},
        {0, 20, 180, 0, 20},     // a set limit stays
        {-1, 20, 180, -1, 180},  // a negative main time drops the limit, the upper time fills it
        {-1, 20, 30, -1, 0},
        {10, 0, 180, 10, 0},  // a main time with no limit: the think main decides
        {10, 5, 180, 10, 5},
        {0, -3, 180, 0, 180},
    };
    for (const row& r : rows) {
        const think_time_args a = normalise_think_time(r.main, r.seconds, r.upper);
        EXPECT_EQ(a.main_minutes, r.want_main) << r.main << " " << r.seconds << " " << r.upper;
        EXPECT_EQ(a.seconds, r.want_seconds) << r.main << " " << r.seconds << " " << r.upper;
    }
}

// Each band includes its upper edge, so the rows come in pairs such as 60 and 61 or 1800 and 1801.
// Above 1800 s the level reads -1, no level of its own, and the seconds are a 45th of the time
// left, held at 60: 2250 / 45 = 50, while 36000 / 45 = 800 becomes 60.
TEST(ThinkTime, BandsAndBoundaries) {
    struct row {
        int remaining, level, seconds;
    };
    const row rows[] = {
        {-30, 1, 1},    {25, 1, 1},     {60, 1, 1},      {61, 2, 5},    {180, 2, 5},
        {181, 3, 10},   {300, 3, 10},   {301, 4, 20},    {480, 4, 20},  {481, 5, 30},
        {1000, 5, 30},  {1200, 5, 30},  {1201, 6, 40},   {1800, 6, 40}, {1801, -1, 40},
        {2700, -1, 60}, {2250, -1, 50}, {36000, -1, 60},
    };
    for (const row& r : rows) {
        const time_band b = time_band_for(r.remaining);
        EXPECT_EQ(b.level, r.level) << r.remaining;
        EXPECT_EQ(b.seconds, r.seconds) << r.remaining;
    }
}

// The inputs are the level, the per-move limit, the main time in minutes, the seconds already used
// and the tournament kind.
TEST(ThinkTime, Plan) {
    struct row {
        const char* name;
        think_time_inputs in;
        int level, level_value, seconds, budget;
    };
    // The mate budget is the smaller of a per-level figure and 80 ms for each second of the plan:
    // level 3 has 2000, so 20 s gives 1600 and 30 s gives 2000. The level value is twice the level
    // plus 3, except that level 0 gives 1. A band may lower the level but does not raise it: with
    // 1000 s left, level 7 drops to 5 and level 3 stays. When a per-move limit is set as well, the
    // level is kept and the time left is added to the limit, up to 60 s.
    const row rows[] = {
        {"no clock, no limit", {3, 0, -1, 0, 0}, 3, 9, 0, 2000},
        {"no clock, 20 s", {3, 20, -1, 0, 0}, 3, 9, 20, 1600},
        {"no clock, 180 s", {7, 180, -1, 0, 0}, 7, 17, 180, 4000},
        {"25 s left", {7, 0, 10, 575, 0}, 1, 5, 1, 80},
        {"1000 s left", {7, 0, 20, 200, 0}, 5, 13, 30, 2400},
        {"1000 s left, level 3", {3, 0, 20, 200, 0}, 3, 9, 30, 2000},
        {"1000 s left, level 0", {0, 0, 20, 200, 0}, 0, 1, 30, 100},
        {"above 1800 s", {4, 0, 60, 0, 0}, 4, 11, 60, 3000},
        {"just above 1800 s", {6, 0, 31, 59, 0}, 6, 15, 40, 3200},
        {"limit 10 + 30 s left", {3, 10, 10, 570, 0}, 3, 9, 40, 2000},
        {"limit 10 + 100 s left", {3, 10, 10, 500, 0}, 3, 9, 60, 2000},
        {"limit 10, main time overrun", {3, 10, 10, 700, 0}, 3, 9, 10, 800},
        {"25-minute sudden death", {5, 0, -1, 0, 1}, 5, 13, 50, 4000},
        {"30-minute sudden death", {5, 0, -1, 0, 2}, 5, 13, 60, 4000},
        {"sudden death, 100 s left", {5, 0, -1, 1400, 1}, 5, 13, 3, 240},
        {"sudden death, overrun", {5, 0, -1, 1600, 1}, 5, 13, 1, 80},
        {"sudden death, game clock", {2, 0, 60, 0, 2}, 2, 7, 60, 1000},
        {"byo-yomi tournament", {3, 0, 10, 575, 3}, 1, 5, 1, 80},
    };
    // Sudden death spends a thirtieth of the time left, kept between 1 and 60 s, without lowering
    // the level: 1500 / 30 = 50 for kind 1 and 1800 / 30 = 60 for kind 2, and 100 s left gives 3.
    // Kind 3 goes through the ordinary bands, so its 25 s left bring level 1 and one second.
    for (const row& r : rows) {
        const think_time_plan p = plan_think_time(r.in);
        EXPECT_EQ(p.level, r.level) << r.name;
        EXPECT_EQ(p.level_value, r.level_value) << r.name;
        EXPECT_EQ(p.seconds, r.seconds) << r.name;
        EXPECT_EQ(p.think_time_limit, r.seconds) << r.name;
        EXPECT_EQ(p.mate_budget_ms, r.budget) << r.name;
    }
}

// With a main time (or a sudden-death clock) every move gets a hard limit, never more than
// the clock still holds plus the per-move seconds, and at most a minute.
TEST(ThinkTime, MainTimeAlwaysLimits) {
    // The used time runs up to two minutes past the main time, so overrun clocks are covered too.
    // The step of 37 shares no factor with 60 and therefore lands on varied seconds of the minute.
    for (int tournament : {0, 1, 2, 3})
        for (int minutes : {1, 10, 25, 30, 60, 600})
            for (int used = 0; used <= minutes * 60 + 120; used += 37)
                for (int seconds : {0, 10, 30}) {
                    const think_time_plan p =
                        plan_think_time({7, seconds, minutes, used, tournament});
                    // This goes negative on an overrun. The bound below then counts the clock as
                    // empty and still grants one second when there is no per-move limit, because a
                    // plan of 0 would read as no limit at all.
                    const int remaining = minutes * 60 - used;
                    EXPECT_GT(p.think_time_limit, 0);
                    EXPECT_LE(p.think_time_limit, 60);
                    EXPECT_LE(p.think_time_limit, std::max(remaining, 0) + std::max(seconds, 1))
                        << tournament << " " << minutes << " " << used << " " << seconds;
                }
}

TEST(ThinkTime, SubBudgetCappedByTimeLeft) {
    // The arguments are the budget in ms, the limit in seconds and the elapsed time in ms. With 10
    // s allowed and 9000 ms gone, 1000 ms are left and cap the 2000; once the limit is passed the
    // result is 0, not a negative number.
    EXPECT_EQ(budget_within_time_left(2000, 0, 50000), 2000);  // no limit
    EXPECT_EQ(budget_within_time_left(2000, 10, 1000), 2000);
    EXPECT_EQ(budget_within_time_left(2000, 10, 9000), 1000);
    EXPECT_EQ(budget_within_time_left(2000, 10, 12000), 0);
}

// The record's clock: sente's moves 1 and 3 took 300 + 275 s, gote's 2 and 4 took 10 s each;
// sente is to play move 5. Reading gote's total instead would leave 580 s (level 5).
TEST(ThinkTime, LevelStepsFromTheRecord) {
    ASSERT_TRUE(test::set_position({{51, "k"}, {59, "K"}}));
    kifu_alloc_pool_sized(16);
    kifu_clear();
    kifu_node* at = kifu_start_node();
    // Sente's and gote's moves alternate in the list, so the two totals are 575 s and 20 s. The
    // squares are the same for each node because only the seconds matter to this test.
    for (int seconds : {300, 10, 275, 10}) {
        kifu_node* n = kifu_new_node();
        ASSERT_NE(n, nullptr);
        n->from = 59;
        n->to = 58;
        n->seconds = static_cast<std::uint16_t>(seconds);
        at->child = n;
        at = n;
    }
    // The current node is the last move played, and the move number agrees with the chain's
    // length. Both must be set, as the time used is gathered from the record up to this point.
    kifu_current = at;
    cur_move_no = 4;
    test::ScopedGlobals keep(com_level);
    com_level = {7, 7};
    EXPECT_EQ(time_level_steps(sente, 10), 1);  // 25 s left
    EXPECT_EQ(search_level, 1);
    EXPECT_EQ(search_width, 1);
    // A level of 6 differs from the setting of 7, so the check below can tell a level left alone
    // from one written again from the setting.
    search_level = 6;
    EXPECT_EQ(time_level_steps(sente, 60), 60);  // 3025 s left: the level stays
    EXPECT_EQ(search_level, 6);
    com_level = {3, 3};
    EXPECT_EQ(time_level_steps(sente, 30), 40);  // 1225 s left: band 6, capped at level 3
    EXPECT_EQ(search_level, 3);
}

TEST(ThinkLevel, FromSettingAndTables) {
    // These globals are shared with the other tests, so the guard puts their values back at the
    // end, even when an assertion leaves the test early.
    test::ScopedGlobals keep(com_level, search_level, search_width, think_time_upper_limit,
                             think_delay, level_budget_table);
    com_level = {5, 2};  // sente, gote
    EXPECT_EQ(level_from_setting(sente), 13);
    EXPECT_EQ(search_level, 5);
    EXPECT_EQ(search_width, 4);
    EXPECT_EQ(level_from_setting(gote), 7);
    EXPECT_EQ(search_level, 2);
    EXPECT_EQ(search_width, 2);

    think_time_upper_limit = 240;
    think_delay = 3;
    // The table holds copies, so a changed setting reaches it only through this refresh.
    level_budget_table_refresh();
    EXPECT_EQ(level_budget_table[level_budget_upper_time], 240);
    EXPECT_EQ(level_budget_table[level_budget_min_time], 3);
}

TEST(ThinkDepths, RootSearchPliesAndWindows) {
    struct evasion_row {
        int level, seconds, plies;
    };
    // The time limit is looked at before the level: up to 10 s gives 3 plies and up to 20 s gives
    // 5, even at level 7. A limit of 0 means none, so {5, 0} gets its level's full 9. Levels 0 and
    // 1 stay at 3 whatever the time.
    const evasion_row evasions[] = {{1, 0, 3},  {0, 30, 3}, {7, 10, 3}, {7, 1, 3},
                                    {7, 11, 5}, {7, 20, 5}, {7, 21, 9}, {5, 0, 9},
                                    {4, 30, 7}, {3, 30, 5}, {2, 0, 5}};
    for (const evasion_row& r : evasions)
        EXPECT_EQ(evasion_filter_plies(r.level, r.seconds), r.plies) << r.level << " " << r.seconds;

    // A second argument of 2 adds two plies. With 0 and the flag off, four plies are taken away
    // but at least one is kept: 9 becomes 5, while 5 and 1 both give 1.
    EXPECT_EQ(root_mate_plies(9, 2, false), 11);
    EXPECT_EQ(root_mate_plies(9, 1, false), 9);
    EXPECT_EQ(root_mate_plies(9, 0, true), 9);
    EXPECT_EQ(root_mate_plies(9, 0, false), 5);
    EXPECT_EQ(root_mate_plies(5, 0, false), 1);
    EXPECT_EQ(root_mate_plies(1, 0, false), 1);
    EXPECT_EQ(root_mate_budget(2000, true), 4000);
    EXPECT_EQ(root_mate_budget(2000, false), 2000);

    // The two extra plies need both a second argument of 2 and a high enough level: level 1 gets
    // its 5 plies unchanged.
    EXPECT_EQ(threat_plies(9, 2, 3), 11);
    EXPECT_EQ(threat_plies(5, 2, 1), 5);
    EXPECT_EQ(threat_plies(9, 1, 3), 9);

    struct depth_row {
        int danger, limit, level, depth;
    };
    // Danger 2 deepens the search from 9 to 11 only at a sufficient level and with no limit or one
    // above 60 s; exactly 60 s is still too short. Danger 0 takes two plies off, even at level 7.
    const depth_row depths[] = {{2, 0, 3, 11}, {2, 61, 3, 11}, {2, 60, 3, 9}, {2, 0, 1, 9},
                                {1, 0, 3, 9},  {0, 0, 3, 7},   {0, 30, 7, 7}};
    for (const depth_row& r : depths)
        EXPECT_EQ(final_search_depth(9, r.danger, r.limit, r.level), r.depth)
            << r.danger << " " << r.limit << " " << r.level;

    // The window reaches 250 to each side of the estimate at stage 1 and 500 at stage 3. The top
    // is cut at the largest score, so 10300 + 500 = 10800 becomes 10500 while the bottom stays at
    // 9800.
    const score_window early = final_search_window(100, 1, 10500);
    EXPECT_EQ(early.alpha, -150);
    EXPECT_EQ(early.beta, 350);
    const score_window late = final_search_window(10300, 3, 10500);
    EXPECT_EQ(late.alpha, 9800);
    EXPECT_EQ(late.beta, 10500);

    // The level falls to 1 only when all the conditions hold together; each following row breaks
    // one of them and must get its level of 5 back.
    EXPECT_EQ(entered_kings_level(5, 1, 0, 0, true), 1);
    EXPECT_EQ(entered_kings_level(5, 0, 0, 0, true), 5);  // not a tournament
    EXPECT_EQ(entered_kings_level(5, 3, 1, 0, true), 5);  // a king in danger
    EXPECT_EQ(entered_kings_level(5, 3, 0, 0, false), 5);
}

// ---- Forced recaptures --------------------------------------------------------------------

constexpr int S = 0x80;
constexpr int record_drop = 0x80;  // the record's drop code: 0x80 + kind

// One record move in the record's own coding: the 0x80 bit in a piece marks sente, so S | 5 is a
// sente gold and a plain 4 a gote silver. A from of 0x80 or more is a drop, and a captured of 0
// means nothing was taken.
struct rec {
    int from, to, piece, captured;
};
// Each case is written with sente to move, so the last record move is gote's. The pieces describe
// the board after the whole record, not before it.
struct recapture_case {
    const char* name;
    std::vector<test::placement> pieces;
    std::string hands;
    std::vector<rec> record;  // the last move led to the position
    int want_from, want_to;   // 0, 0: none
};

// In this notation the case of a letter is the piece's side, so swapping it changes the owner;
// other characters pass through. The cast to unsigned char is needed because isalpha is undefined
// for negative values.
std::string swap_case(const char* text) {
    std::string s(text);
    for (char& c : s)
        if (std::isalpha(static_cast<unsigned char>(c)))
            c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                            : static_cast<char>(std::toupper(c));
    return s;
}

// Turns the board by 180 degrees: 45 becomes 65 and 51 becomes 59. Zero means no square and must
// stay zero, or an expected "none" would turn into 110.
int mirror_sq(int sq) {
    return sq ? 110 - sq : 0;
}

// Sets the position and the record with sente to move, or everything mirrored with gote.
void set_recapture_case(const recapture_case& c, bool mirrored, std::vector<std::string>& texts) {
    std::vector<test::placement> pieces;
    texts.clear();
    // The placements built below hold pointers into these strings, so the vector is filled
    // completely before the first c_str() is taken; growing it later could move the characters.
    texts.reserve(c.pieces.size());
    for (const test::placement& p : c.pieces)
        texts.push_back(mirrored ? swap_case(p.piece) : p.piece);
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
        pieces.push_back(
            {mirrored ? mirror_sq(c.pieces[i].square) : c.pieces[i].square, texts[i].c_str()});
    const std::string hands = mirrored ? swap_case(c.hands.c_str()) : c.hands;
    ASSERT_TRUE(test::set_sfen(test::sfen_of(pieces, hands, mirrored ? gote : sente)));
    kifu_alloc_pool_sized(16);
    kifu_clear();
    kifu_node* at = kifu_start_node();
    for (const rec& m : c.record) {
        kifu_node* n = kifu_new_node();
        ASSERT_NE(n, nullptr);
        // A drop's from holds a kind, not a square, so it is the same for both sides and must not
        // be mirrored: 0x84 is 132, and 110 - 132 would be no square at all.
        const bool drop = m.from >= record_drop;
        n->from = static_cast<std::uint8_t>(drop || !mirrored ? m.from : mirror_sq(m.from));
        n->to = static_cast<std::uint8_t>(mirrored ? mirror_sq(m.to) : m.to);
        // Flipping the side bit hands the piece to the other player, so 0x85 becomes 5. A captured
        // of 0 is left alone, since 0x80 would no longer read as an empty capture.
        n->piece = static_cast<std::uint8_t>(mirrored ? m.piece ^ S : m.piece);
        n->captured =
            static_cast<std::uint8_t>(mirrored && m.captured ? m.captured ^ S : m.captured);
        at->child = n;
        at = n;
    }
    kifu_current = at;
    cur_move_no = static_cast<int>(c.record.size());
    teban = mirrored ? gote : sente;
}

TEST(ForcedRecapture, PatternsNearMissesAndMirror) {
    const rec silver_drop_44{record_drop + 4, 44, 4, 0};
    const rec pawn_drop_44{record_drop + 1, 44, 1, 0};
    // Most near misses change one fact of a matching pattern: a capture on the way, a taker that
    // cannot move back, another kind dropped, or one move too few in the record. The expected move
    // is always the taker going to the square where gote's piece now stands or from which it first
    // captured.
    const recapture_case cases[] = {
        // A silver dropped on 44, the gold steps back 45-46, the silver follows 44-45.
        {"dropped piece follows",
         {{51, "k"}, {59, "K"}, {45, "s"}, {46, "G"}},
         "",
         {silver_drop_44, {45, 46, S | 5, 0}, {44, 45, 4, 0}},
         46,
         45},
        {"own move captured: no pattern",
         {{51, "k"}, {59, "K"}, {45, "s"}, {46, "G"}},
         "P",
         {silver_drop_44, {45, 46, S | 5, 1}, {44, 45, 4, 0}},
         0,
         0},
        {"taker cannot reach back (knight)",
         {{51, "k"}, {59, "K"}, {45, "s"}, {33, "N"}},
         "",
         {silver_drop_44, {45, 33, S | 3, 0}, {44, 45, 4, 0}},
         0,
         0},
        {"dropped piece went elsewhere",
         {{51, "k"}, {59, "K"}, {55, "s"}, {46, "G"}},
         "",
         {silver_drop_44, {45, 46, S | 5, 0}, {44, 55, 4, 0}},
         0,
         0},
        // A silver comes 43-44, the gold takes it from 45, a silver is dropped back on 43.
        {"same kind dropped back",
         {{51, "k"}, {59, "K"}, {43, "s"}, {44, "G"}},
         "S",
         {{43, 44, 4, 0}, {45, 44, S | 5, 4}, {record_drop + 4, 43, 4, 0}},
         44,
         45},
        {"another kind dropped back",
         {{51, "k"}, {59, "K"}, {43, "g"}, {44, "G"}},
         "S",
         {{43, 44, 4, 0}, {45, 44, S | 5, 4}, {record_drop + 5, 43, 5, 0}},
         0,
         0},
        {"a pawn cannot step back",
         {{51, "k"}, {59, "K"}, {43, "s"}, {44, "P"}},
         "S",
         {{43, 44, 4, 0}, {45, 44, S | 1, 4}, {record_drop + 4, 43, 4, 0}},
         0,
         0},
        // A pawn dropped on 44 is taken from 45, a pawn is dropped on 45.
        {"drop on the taker's square",
         {{51, "k"}, {59, "K"}, {44, "G"}, {45, "p"}},
         "P",
         {pawn_drop_44, {45, 44, S | 5, 1}, {record_drop + 1, 45, 1, 0}},
         44,
         45},
        {"taker does not attack it (knight)",
         {{51, "k"}, {59, "K"}, {44, "N"}, {56, "p"}},
         "P",
         {pawn_drop_44, {56, 44, S | 3, 1}, {record_drop + 1, 56, 1, 0}},
         0,
         0},
        {"too early in the game",
         {{51, "k"}, {59, "K"}, {44, "G"}, {45, "p"}},
         "P",
         {{45, 44, S | 5, 1}, {record_drop + 1, 45, 1, 0}},
         0,
         0},
    };
    std::vector<std::string> texts;
    for (const recapture_case& c : cases)
        for (bool mirrored : {false, true}) {
            set_recapture_case(c, mirrored, texts);
            const move_pair m = forced_recapture(mirrored ? gote : sente);
            // The expected squares are mirrored along with the position, and mirror_sq keeps 0, so
            // "none" reads the same for both sides.
            const int want_from = mirrored ? mirror_sq(c.want_from) : c.want_from;
            const int want_to = mirrored ? mirror_sq(c.want_to) : c.want_to;
            EXPECT_EQ(m.from, want_from) << c.name << (mirrored ? " (gote)" : "");
            EXPECT_EQ(m.to, want_to) << c.name << (mirrored ? " (gote)" : "");
        }
}

// ---- Root list, kings, reset --------------------------------------------------------------

TEST(RootDemoteHangingPawns, PushesAndDrops) {
    // Candidates 57-56 (50), 77-76 (40), a pawn drop on 46 (30) and 66-65 (20) when the sente
    // gold stands on 66. The gote silver on 45 reaches 56 and 46.
    struct row {
        const char* name;
        std::vector<test::placement> extra;
        const char* want;
    };
    // A pawn move is demoted when gote's attackers on its target are not outnumbered. On 56 the
    // silver faces the pawn alone in the first row and the pawn and gold in the second, which
    // keeps its 50. In the third, silver and gold against pawn and gold is level, so the push
    // falls to 1. The gold's move to 65 keeps its 20 although gote's gold covers that square,
    // because only pawn moves are judged.
    const row rows[] = {
        {"lone push and drop", {}, "77 76 40, 57 56 0, drop 46 0"},
        {"push held by the gold stays", {{66, "G"}}, "57 56 50, 77 76 40, 66 65 20, drop 46 0"},
        {"two against two, drop backed once",
         {{66, "G"}, {55, "g"}, {37, "S"}},
         "77 76 40, 66 65 20, drop 46 1, 57 56 1"},
    };
    for (const row& r : rows) {
        std::vector<test::placement> pieces = {
            {51, "k"}, {59, "K"}, {45, "s"}, {57, "P"}, {77, "P"}};
        pieces.insert(pieces.end(), r.extra.begin(), r.extra.end());
        ASSERT_TRUE(test::set_sfen(test::sfen_of(pieces, "P")));
        // The maps have to describe this position before the demotion weighs attackers against
        // defenders, so they are built after the board is set.
        build_attack_maps();
        movlist[0].count = 0;
        // A drop is listed with its hand slot as the from square. The text below prints it as a
        // word, so the expected strings do not depend on the slot's number.
        const int slot = find_hand_slot(sente, kind_pawn);
        movlist_add(57, 56, 50);
        movlist_add(77, 76, 40);
        movlist_add(slot, 46, 30);
        // Only the rows with a gold on 66 can have this candidate; in the first row the square is
        // empty.
        if (cur_board[66]) movlist_add(66, 65, 20);
        root_demote_hanging_pawns(sente);
        std::string text;
        for (int i = 0; i < movlist[0].count; ++i) {
            const movlist_entry& e = movlist[0].entry[i];
            if (i) text += ", ";
            text += (e.from == slot ? std::string("drop") : std::to_string(e.from)) + " " +
                    std::to_string(e.to) + " " + std::to_string(e.priority);
        }
        EXPECT_EQ(text, r.want) << r.name;
    }
}

TEST(KingsEntered, Table) {
    struct row {
        int sente_king, gote_king;
        bool want;
    };
    // The last digit of a square is its rank. Sente's king must stand on ranks 1 to 3 and gote's
    // on 7 to 9, so 14 and 96 are each one rank short.
    const row rows[] = {{13, 97, true}, {53, 77, true}, {14, 97, false}, {13, 96, false}};
    for (const row& r : rows) {
        ASSERT_TRUE(test::set_position({{r.sente_king, "K"}, {r.gote_king, "k"}}));
        EXPECT_EQ(kings_entered(), r.want) << r.sente_king << " " << r.gote_king;
    }
    ASSERT_TRUE(test::set_position({{13, "K"}}));  // a mate problem: no gote king
    EXPECT_FALSE(kings_entered());
}

// A record line kept by the test in place of the record tree.
std::vector<record_line_move> repeat_line;
// The index of the last move in repeat_line, or -1 before the first. Each move stores the previous
// value as its parent, so the chain back ends at -1.
int repeat_current = -1;

// Golds step aside and back from the position after move 0, so the game position repeats
// every four moves; `moves` of the cycle are played.
void play_gold_cycle(int moves) {
    ASSERT_TRUE(test::set_position({{51, "k"}, {41, "g"}, {59, "K"}, {69, "G"}}));
    repeat_line.clear();
    repeat_current = -1;
    // The two callbacks capture nothing and read the line and index above, so they follow each new
    // call of this function without being set up for a particular line.
    record_link.current_node = [] { return repeat_current; };
    record_link.node_move = [](int node, record_line_move& out) {
        if (node < 0 || node >= static_cast<int>(repeat_line.size())) return false;
        out = repeat_line[static_cast<std::size_t>(node)];
        return true;
    };
    // The function is called several times in one test; entries left from a longer line would
    // otherwise be counted as repeats in a shorter one.
    move_hash_table.clear();
    cur_move_no = 0;
    // The start position is stored as move 0 before anything is played, since the cycle returns to
    // it after moves 4 and 8.
    store_move_hash(teban, 0);
    const int cycle[4][2] = {{69, 78}, {41, 32}, {78, 69}, {32, 41}};
    for (int n = 0; n < moves; ++n) {
        const int from = cycle[n % 4][0], to = cycle[n % 4][1];
        cur_ply = 0;
        refresh_cur_pointers();
        // The piece has to be read before the move is made, which empties its square.
        const int piece = cur_board[from];
        make_move(move_word(from, to));
        repeat_line.push_back({from, to, piece, 0, repeat_current});
        repeat_current = static_cast<int>(repeat_line.size()) - 1;
        // The side and the move number change before the hash is stored, so each entry belongs to
        // the position after the move with the next player to move, as the entry for move 0 does.
        teban = opponent_of(teban);
        ++cur_move_no;
        store_move_hash(teban, cur_move_no);
    }
}

TEST(RepeatCounts, GameAndMovePositions) {
    // The position after move 4 equals the start, yet the count is 0 because counting starts only
    // when the game is further on. After move 7 the positions after moves 3 and 7 give 2, and
    // after move 8 those after 0, 4 and 8 give 3, so the present position counts itself.
    play_gold_cycle(4);  // the start position again, but before move 5
    EXPECT_EQ(game_repeat_count(sente, false), 0);
    play_gold_cycle(7);  // after 78-69: seen after move 3 as well
    EXPECT_EQ(game_repeat_count(gote, false), 2);
    EXPECT_EQ(game_repeat_count(gote, true), 0);
    play_gold_cycle(8);
    EXPECT_EQ(game_repeat_count(sente, false), 3);
    EXPECT_EQ(game_repeat_count(sente, true), 0);

    // 69-78 leads to the position after moves 1 and 5; 69-68 to a new one.
    cur_move = {69, 78};
    // Unlike the game count, this one leaves out the position the move would create: only the two
    // earlier occurrences count. The move is tried and taken back, which the check on cur_ply
    // confirms.
    EXPECT_EQ(move_repeat_count(sente, false), 2);
    EXPECT_EQ(move_repeat_count(sente, true), 0);
    EXPECT_EQ(cur_ply, 0);
    cur_move = {69, 68};
    EXPECT_EQ(move_repeat_count(sente, false), 0);
    play_gold_cycle(4);
    cur_move = {69, 78};
    EXPECT_EQ(move_repeat_count(sente, false), 0);  // before move 5
    // The link is emptied so that later tests do not read this test's line through it.
    record_link = {};
}

TEST(EngineReset, ClearsThinkState) {
    // Each value is set to the opposite of what the reset must leave, so a reset that skipped one
    // would show.
    mate_line_flag = 1;
    normal_play = 0;
    tsume_mode = tsume_mode_kind::solution_wanted;
    engine_reset();
    EXPECT_EQ(mate_line_flag, 0);
    EXPECT_EQ(normal_play, 1);
    EXPECT_EQ(tsume_mode, tsume_mode_kind::off);
    // The flag is raised again because the reset has just cleared it; otherwise the last check
    // would pass without the call doing anything.
    mate_line_flag = 1;
    search_line_clear_prev();
    EXPECT_EQ(mate_line_flag, 0);
}

}  // namespace
}  // namespace quendo
