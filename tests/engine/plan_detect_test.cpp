// The plan detector: its rule orders against their data file, a rule in every row, the
// quick, answer-mode and ply conditions walked through spy rules, the full detector's sort and
// the reduced orders' insertion order, the king-plan entry's gates, and the king-side capture
// of the mid order on worked positions, by mirror and over the corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plans/plan_detect.h"
#include "plans/plan_when_mask.h"
#include "position/attack_maps.h"
#include "position/position_stack.h"
#include "search/engine_flags.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "support/paths.h"
#include "support/scoped_globals.h"

namespace quendo {
namespace {

constexpr plan_order all_orders[] = {plan_order::full, plan_order::short_order, plan_order::mid,
                                     plan_order::king};

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string codes_text(const plan_rule_row& row) {
    std::string out;
    for (int i = 0; i < row.code_count; ++i) out += (i ? ", " : "") + std::to_string(row.codes[i]);
    return out;
}

// "1-3, 7": the rows of the list as ranges.
std::string ranges(const std::vector<int>& rows) {
    std::string out;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(rows[i]);
        if (j > i) out += "-" + std::to_string(rows[j]);
        i = j + 1;
    }
    return out;
}

// Read on its own terms (not through the script), so that a stale generated table shows.
TEST(PlanRegistry, OrdersEqualTheirDataFile) {
    std::ifstream in(test::source_dir() + "/data/engine/plan_order.txt");
    ASSERT_TRUE(in) << "data/engine/plan_order.txt";
    std::vector<int> seen(3, 0);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != '|') continue;
        std::vector<std::string> cells;
        std::stringstream row(line.substr(1));
        std::string cell;
        while (std::getline(row, cell, '|')) cells.push_back(trim(cell));
        if (cells.size() != 5 || cells[1].empty() || !std::isdigit(cells[1][0])) continue;
        const int order = cells[0] == "full"    ? 0
                          : cells[0] == "short" ? 1
                          : cells[0] == "mid"   ? 2
                                                : -1;
        ASSERT_GE(order, 0) << line;
        const plan_rule_table t = plan_registry(all_orders[order]);
        const int n = std::stoi(cells[1]);
        ASSERT_EQ(n, ++seen[order]) << line;
        ASSERT_LE(n, t.count) << line;
        const plan_rule_row& r = t.rows[n - 1];
        EXPECT_EQ(r.row, n) << line;
        EXPECT_EQ(r.call, cells[2]) << line;
        EXPECT_EQ(codes_text(r), cells[3]) << line;
        EXPECT_EQ(plan_when_text(r.when), cells[4]) << line;
    }
    EXPECT_EQ(seen, (std::vector<int>{117, 16, 33}));
    EXPECT_EQ(plan_registry(plan_order::full).count, 117);
    EXPECT_EQ(plan_registry(plan_order::short_order).count, 16);
    EXPECT_EQ(plan_registry(plan_order::mid).count, 33);
}

// The three codes the rule lists leave out are in their rows.
TEST(PlanRegistry, CompletedCodeLists) {
    const plan_rule_table full = plan_registry(plan_order::full);
    EXPECT_EQ(codes_text(full.rows[9]), "16, 21, 22, 25, 100, 133");
    EXPECT_EQ(codes_text(full.rows[19]),
              "32, 40, 41, 43, 44, 56, 57, 60, 62, 63, 64, 68, 71, 74, 75, 76, 78, 141");
    EXPECT_EQ(codes_text(full.rows[48]), "114, 115, 185");
}

// Every row of every order has its rule.
TEST(PlanRegistry, EveryRowBuilt) {
    for (plan_order order :
         {plan_order::full, plan_order::short_order, plan_order::mid, plan_order::king}) {
        const plan_rule_table t = plan_registry(order);
        std::vector<int> missing;
        for (int i = 0; i < t.count; ++i)
            if (!t.rows[i].rule) missing.push_back(t.rows[i].row);
        EXPECT_EQ(ranges(missing), "") << plan_order_name(order);
    }
}

// The detector reads every row's condition from one mask per order: over every call and node
// state the conditions tell apart, the mask agrees with the condition read row by row.
TEST(PlanRegistry, WhenMaskAgreesWithEachCondition) {
    test::ScopedGlobals keep(cur_ply, search_level, game_stage);
    for (int quick = 0; quick <= 1; ++quick)
        for (int answer = 0; answer <= 1; ++answer)
            for (int stage = 0; stage <= 3; ++stage)
                for (int ply = 0; ply <= 2; ++ply)
                    for (int level = 1; level <= 4; ++level) {
                        game_stage = static_cast<std::uint8_t>(stage);
                        cur_ply = ply;
                        search_level = level;
                        const plan_rule_call call{sente, quick, answer, 0, 0};
                        const unsigned mask = plan_when_mask(call);
                        for (int w = 0; w <= static_cast<int>(plan_when::not_quick_root_high_level);
                             ++w) {
                            const auto when = static_cast<plan_when>(w);
                            EXPECT_EQ((mask >> w) & 1u, plan_row_runs(when, call) ? 1u : 0u)
                                << plan_when_text(when) << ": quick " << quick << " answer "
                                << answer << " stage " << stage << " ply " << ply << " level "
                                << level;
                        }
                    }
}

// ---- Spy rules --------------------------------------------------------------------------------

// Every row visited, and per row (1-based) the score its spy adds (-1: none).
std::vector<int> visited;
std::vector<plan_rule_call> calls;
int spy_score[128];
constexpr int gold_slot = 111;
// A distinct empty square of spy_position for each row.
int row_square(int row) {
    return 21 + (row - 1) % 8 + 10 * ((row - 1) / 8);
}
constexpr const char* spy_position = "k8/9/9/9/9/9/9/9/8K b G 1";

void spy(const plan_rule_call& call) {
    visited.push_back(call.row);
    calls.push_back(call);
    if (spy_score[call.row] >= 0)
        plan_add(gold_slot, row_square(call.row), spy_score[call.row], 1, 0, 0);
}

// Runs the spy in place of every rule of the order while it lives.
class SpyOrder {
  public:
    explicit SpyOrder(plan_order order) : order_(order) {
        plan_rule_stand_in[static_cast<int>(order)] = spy;
        visited.clear();
        calls.clear();
        std::fill(std::begin(spy_score), std::end(spy_score), -1);
    }
    ~SpyOrder() { plan_rule_stand_in[static_cast<int>(order_)] = nullptr; }
    SpyOrder(const SpyOrder&) = delete;
    SpyOrder& operator=(const SpyOrder&) = delete;

  private:
    plan_order order_;
};

// The rows 1..n without those in the ranges of the text ("57-86, 16").
std::vector<int> rows_without(int n, const std::string& skipped) {
    std::set<int> out;
    for (int i = 1; i <= n; ++i) out.insert(i);
    std::stringstream in(skipped);
    std::string part;
    while (std::getline(in, part, ',')) {
        part = trim(part);
        if (part.empty()) continue;
        const auto dash = part.find('-');
        const int a = std::stoi(part),
                  b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
        for (int i = a; i <= b; ++i) out.erase(i);
    }
    return {out.begin(), out.end()};
}

struct node_flags {
    int stage, ply, level;
};

void set_node(const node_flags& f) {
    ASSERT_TRUE(test::set_sfen(spy_position));
    for (cur_ply = 1; cur_ply <= f.ply; ++cur_ply) copy_parent_ply();
    cur_ply = f.ply;
    refresh_cur_pointers();
    build_attack_maps();
    game_stage = static_cast<std::uint8_t>(f.stage);
    search_level = f.level;
}

TEST(PlanDetect, QuickAnswerModeAndRootConditions) {
    const struct {
        int quick, answer;
        node_flags node;
        const char* skipped;
    } cases[] = {
        {0, 0, {0, 0, 3}, ""},
        {0, 0, {3, 1, 7}, ""},
        {0, 0, {2, 0, 2}, "58"},              // level too low
        {0, 0, {2, 2, 5}, "58"},              // beyond ply 1
        {1, 0, {1, 0, 5}, "57-86, 117"},      // early stage: 16, 87, 88 still run
        {1, 0, {2, 0, 5}, "16, 57-88, 117"},  // later stage: not even those
        {0, 1, {3, 1, 3}, "33-46, 67-78, 117"},
        {1, 1, {0, 0, 3}, "33-46, 57-86, 117"},
        {1, 1, {3, 0, 3}, "16, 33-46, 57-88, 117"},
    };
    {
        test::ScopedGlobals keep(cur_ply, search_level, game_stage);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << "quick " << c.quick << " answer " << c.answer << " stage "
                         << c.node.stage << " ply " << c.node.ply << " level " << c.node.level);
            SpyOrder spies(plan_order::full);
            set_node(c.node);
            plan_detect(sente, c.quick, c.answer);
            EXPECT_EQ(visited, rows_without(117, c.skipped));
            for (const plan_rule_call& call : calls) {
                EXPECT_EQ(call.side, sente);
                EXPECT_EQ(call.quick, c.quick);
                EXPECT_EQ(call.answer_mode, c.answer);
            }
        }
    }
    refresh_cur_pointers();
}

TEST(PlanDetect, ReducedOrdersConditions) {
    const struct {
        plan_order order;
        int quick;
        int stage;
        const char* skipped;
    } cases[] = {
        {plan_order::short_order, 0, 3, ""},
        {plan_order::short_order, 1, 0, "4-5"},
        {plan_order::mid, 1, 2, ""},
        {plan_order::mid, 0, 3, "8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << plan_order_name(c.order) << " quick " << c.quick << " stage " << c.stage);
        SpyOrder spies(c.order);
        set_node({c.stage, 0, 0});
        const bool is_short = c.order == plan_order::short_order;
        if (is_short)
            plan_detect_short(gote, c.quick);
        else
            plan_detect_mid(gote, c.quick);
        EXPECT_EQ(visited, rows_without(is_short ? 16 : 33, c.skipped));
        for (const plan_rule_call& call : calls) {
            EXPECT_EQ(call.side, gote);
            EXPECT_EQ(call.quick, c.quick);
            EXPECT_EQ(call.answer_mode, 0);
        }
    }
    game_stage = 0;
}

std::vector<int> list_scores() {
    std::vector<int> out;
    for (int i = 0; i < plan_list.count; ++i) out.push_back(plan_list.entry[i].score);
    return out;
}
std::vector<int> list_rows() {
    std::vector<int> out;
    for (int i = 0; i < plan_list.count; ++i)
        for (int row = 1; row < 128; ++row)
            if (plan_list.entry[i].to == row_square(row)) out.push_back(row);
    return out;
}

// The full detector sorts by its exchange sort (5, 5, 7 from rows 1-3 end as 7, 5, 5 with the
// two fives exchanged); the reduced orders keep the insertion order, with the full-list
// replacements of plan_add.
TEST(PlanDetect, OnlyTheFullDetectorSorts) {
    set_node({0, 0, 3});
    {
        SpyOrder spies(plan_order::full);
        spy_score[1] = 5, spy_score[2] = 5, spy_score[3] = 7;
        EXPECT_EQ(plan_detect(sente, 0, 0), 3);
        EXPECT_EQ(list_rows(), (std::vector<int>{3, 2, 1}));
    }
    const int scores[16] = {3, 9, 1, 4, 4, 8, 2, 7, 5, 6, 1, 2, 5, 1, 3, 2};
    for (plan_order order : {plan_order::short_order, plan_order::mid}) {
        SCOPED_TRACE(plan_order_name(order));
        SpyOrder spies(order);
        for (int row = 1; row <= 16; ++row) spy_score[row] = scores[row - 1];
        const int count =
            order == plan_order::mid ? plan_detect_mid(sente, 0) : plan_detect_short(sente, 0);
        EXPECT_EQ(count, 12);
        // 13 replaces the first 1 (row 3), 14 ties the lowest and is dropped, 15 replaces
        // the other 1 (row 11), 16 ties the lowest 2 and is dropped.
        EXPECT_EQ(list_rows(), (std::vector<int>{1, 2, 13, 4, 5, 6, 7, 8, 9, 10, 15, 12}));
        EXPECT_EQ(list_scores(), (std::vector<int>{3, 9, 5, 4, 4, 8, 2, 7, 5, 6, 3, 2}));
    }
}

// The context of the side: a missing king gives square 0, and every detection empties the list
// first.
TEST(PlanDetect, ContextAndEmptiedList) {
    ASSERT_TRUE(test::set_sfen("9/9/9/9/4k4/9/9/9/9 w - 1"));
    build_attack_maps();
    plan_list.count = 5;
    EXPECT_EQ(plan_detect(sente, 0, 0), 0);
    EXPECT_EQ(plan_context.own_king_sq, 0);
    EXPECT_EQ(plan_context.enemy_king_sq, 55);
    EXPECT_EQ(plan_context.forward_step, -1);
    plan_list.count = 5;
    EXPECT_EQ(plan_detect_mid(gote, 0), 0);
    EXPECT_EQ(plan_context.own_king_sq, 55);
    EXPECT_EQ(plan_context.enemy_king_sq, 0);
    EXPECT_EQ(plan_context.side_colour, 0);
    EXPECT_EQ(plan_context.enemy_index, 1);
}

// The king-plan entry: nothing beyond the depth table, the first three groups only when the
// rule depth covers the node, and first_only stopping after the group that produced a plan.
TEST(PlanDetect, KingPlanEntryGates) {
    const struct {
        int level, depth, first_only;
        int plan_group;  // the group whose spy adds a plan (0 none)
        const char* skipped;
        int count;
    } cases[] = {
        {3, 7, 0, 2, "1-11", 0},                            // depth above the table's 6 for level 3
        {7, 10, 0, 0, "", 0},     {7, 0, 0, 0, "4-11", 0},  // the rule depth covers depth 0
        {7, 10, 1, 2, "3-11", 1}, {7, 10, 0, 2, "", 1},    {7, 10, 1, 9, "10-11", 1},
    };
    test::ScopedGlobals keep(search_level, search_depth);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " depth " << c.depth
                                        << " first_only " << c.first_only);
        SpyOrder spies(plan_order::king);
        set_node({2, 0, c.level});
        search_depth = c.depth;
        if (c.plan_group) spy_score[c.plan_group] = 10;
        plan_list.count = 3;
        const int count = plan_detect_king(c.first_only, sente);
        EXPECT_EQ(visited, rows_without(11, c.skipped));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(plan_list.count, count);
    }
    game_stage = 0;
}

// ---- The king-side capture of the mid order ----------------------------------------------------

struct plan_line {
    int from, to, score, reason;
    bool operator==(const plan_line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const plan_line& p) {
    return os << p.from << ' ' << p.to << ' ' << p.score << ' ' << p.reason;
}

std::vector<plan_line> detect_mid(const std::string& sfen, int side) {
    EXPECT_TRUE(test::set_sfen(sfen)) << sfen;
    build_attack_maps();
    game_stage = 0;
    plan_detect_mid(side, 0);
    std::vector<plan_line> out;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        if (e.reason != 33) continue;  // the other rules of the order have their own tests
        out.push_back({e.from, e.to, e.score, e.reason});
    }
    return out;
}

// Gote's king on 22 with a gold on 31; sente's rook on 39 reaches 31 and 32, its silver on 43
// is the first attacker of 32: the rook takes the gold, promoting.
TEST(PlanKingSideCapture, WorkedPositions) {
    const std::vector<plan_line> capture{{39, 31 | 0x80, 50, 33}};
    const struct {
        const char* what;
        std::string sfen;
        std::vector<plan_line> expected;
    } cases[] = {
        {"gold beside the king",
         test::sfen_of({{22, "k"}, {31, "g"}, {43, "S"}, {39, "R"}, {59, "K"}}), capture},
        {"king on its first rank",
         test::sfen_of({{21, "k"}, {31, "g"}, {43, "S"}, {39, "R"}, {59, "K"}}), capture},
        {"silver without a gold in hand",
         test::sfen_of({{22, "k"}, {31, "s"}, {43, "S"}, {39, "R"}, {59, "K"}}),
         {}},
        {"silver with a gold in hand",
         test::sfen_of({{22, "k"}, {31, "s"}, {43, "S"}, {39, "R"}, {59, "K"}}, "G"), capture},
        {"silver with an own silver behind 32",
         test::sfen_of({{22, "k"}, {31, "s"}, {43, "S"}, {33, "S"}, {39, "R"}, {59, "K"}}),
         {}},
        {"the same first attacker of both squares",
         test::sfen_of({{22, "k"}, {31, "g"}, {39, "R"}, {59, "K"}}),
         {}},
        {"32 occupied",
         test::sfen_of({{22, "k"}, {31, "g"}, {32, "p"}, {43, "S"}, {39, "R"}, {59, "K"}}),
         {}},
        {"31 also guarded by a gote piece",
         test::sfen_of({{22, "k"}, {31, "g"}, {41, "g"}, {43, "S"}, {39, "R"}, {59, "K"}}),
         {}},
        {"king on its third rank",
         test::sfen_of({{23, "k"}, {32, "g"}, {44, "S"}, {39, "R"}, {59, "K"}}),
         {}},
        {"no gote king", test::sfen_of({{31, "g"}, {43, "S"}, {39, "R"}, {59, "K"}}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(detect_mid(c.sfen, sente), c.expected);
        // Gote on the mirrored board gives the mirrored plan.
        std::vector<plan_line> mirrored;
        for (const plan_line& p : c.expected)
            mirrored.push_back(
                {110 - p.from, (110 - (p.to & 0x7F)) | (p.to & 0x80), p.score, p.reason});
        EXPECT_EQ(detect_mid(test::mirror_sfen(c.sfen), gote), mirrored);
    }
}

// Over the corpus, for both sides: the mid detector changes nothing it reads, its king-side
// captures are the side's own pieces' captures, and the mirrored position gives the mirrored
// captures (the other rules of the order have their own corpus tests).
TEST(PlanKingSideCapture, CorpusProperties) {
    int plans = 0;
    for (const std::string& sfen : test::read_corpus()) {
        for (int side : {sente, gote}) {
            ASSERT_TRUE(test::set_sfen(sfen)) << sfen;
            build_attack_maps();
            game_stage = 0;
            const test::state_snapshot before = test::state_snapshot::take();
            plan_detect_mid(side, 0);
            EXPECT_TRUE(before == test::state_snapshot::take()) << sfen;
            std::vector<plan_line> got;
            for (int i = 0; i < plan_list.count; ++i) {
                const plan_entry& e = plan_list.entry[i];
                // Other rules of the mid order have their own properties.
                if (e.reason != 33) continue;
                const int code = cur_board[e.from];
                EXPECT_TRUE(is_piece(code) && owner_of(code) == side) << sfen;
                EXPECT_TRUE(is_piece(cur_board[e.to & 0x7F]) &&
                            owner_of(cur_board[e.to & 0x7F]) != side)
                    << sfen;
                got.push_back(
                    {110 - e.from, (110 - (e.to & 0x7F)) | (e.to & 0x80), e.score, e.reason});
            }
            plans += static_cast<int>(got.size());
            std::vector<plan_line> turned = detect_mid(test::mirror_sfen(sfen), opponent_of(side));
            std::erase_if(turned, [](const plan_line& p) { return p.reason != 33; });
            EXPECT_EQ(turned, got) << sfen;
        }
    }
    RecordProperty("plans", plans);
}

}  // namespace
}  // namespace quendo
