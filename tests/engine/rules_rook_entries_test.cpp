// The rook entry rules: the lance battery, the rook up its file past an undefended pawn,
// sideways onto a free file, and the blocking own piece stepping aside. Each rule runs alone on
// small boards (the plans as "reason score from to extra_square extra_value", a promotion as
// "+"), the same board turned half round for gote, and over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_support.h"
#include "plan_rule_cases.h"
#include "plans/plan_detect.h"
#include "plans/plan_list.h"
#include "plans/rules_rook_entries.h"
#include "position/attack_maps.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "search/node_state.h"
#include "support/board_text.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using namespace test::plan_rule_cases;
using test::sfen_of;

// The rook of the fixtures stands on 28 (58 for the battery); sente's square numbers.
void hub() {
    plan_rook_advance_hub(0);
}
void battery() {
    plan_lance_rook_battery(plan_context.side_colour ? 58 : 52);
}
void file_entry() {
    plan_rook_file_entry(0, plan_context.side_colour ? 28 : 82);
}
void file_entry_quick() {
    plan_rook_file_entry(1, plan_context.side_colour ? 28 : 82);
}
void side_entry_left() {
    // Toward file 1 for sente, toward file 9 for gote: the same direction seen from the side.
    plan_rook_side_entry(0, plan_context.side_colour ? 28 : 82,
                         plan_context.side_colour ? -10 : 10);
}
void side_entry_right() {
    plan_rook_side_entry(0, plan_context.side_colour ? 28 : 82,
                         plan_context.side_colour ? 10 : -10);
}

// ---- The hub ------------------------------------------------------------------------------------

TEST(RulesRookEntriesHub, BlockedRooksOnly) {
    check_cases(
        hub, {
                 // The walk passes the knight on 24, which watches nothing on the file.
                 {"a free way into the camp needs no entry",
                  sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "n"}, {38, "G"}}), ""},
                 // The pawn on 24 and the silver on 36 watch 25 and 27: the walk stops, the side
                 // entry toward file 1 and the file entry past the pawn run; the gold on 38 closes
                 // the other side.
                 {"a watched way runs the entries",
                  sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {36, "s"}, {38, "G"}}),
                  "108 10 28 18 13 0, 77 10 28 18 0 0, 108 12 28 24 23 0, 77 10 28 24 0 0"},
                 {"a dragon gets no entry",
                  sfen_of({{99, "K"}, {91, "k"}, {28, "+R"}, {24, "p"}, {36, "s"}, {38, "G"}}), ""},
                 {"a rook already in the camp is skipped",
                  sfen_of({{99, "K"}, {91, "k"}, {23, "R"}, {22, "G"}, {36, "s"}}), ""},
                 {"no kings: the entries still run",
                  sfen_of({{28, "R"}, {24, "p"}, {36, "s"}, {38, "G"}, {17, "P"}}),
                  "108 12 28 24 23 0, 77 10 28 24 0 0"},
             });
}

// ---- The lance battery -------------------------------------------------------------------------

TEST(RulesRookEntriesBattery, LanceBehindTheRook) {
    check_cases(
        battery,
        {
            // The king on 51 alone watches 52: the rook takes the pawn on 54, 2 + 10.
            {"battery on the king's file",
             sfen_of({{99, "K"}, {51, "k"}, {54, "p"}, {58, "R"}, {59, "L"}}), "77 12 58 54 0 0"},
            {"the king on the next file",
             sfen_of({{99, "K"}, {41, "k"}, {54, "p"}, {58, "R"}, {59, "L"}}), "77 12 58 54 0 0"},
            {"the king two files away",
             sfen_of({{99, "K"}, {31, "k"}, {54, "p"}, {58, "R"}, {59, "L"}}), ""},
            {"no lance behind", sfen_of({{99, "K"}, {51, "k"}, {54, "p"}, {58, "R"}, {59, "G"}}),
             ""},
            // The gold on 42 watches 53 (not the king) and 52 a second time.
            {"a second watcher ends it",
             sfen_of({{99, "K"}, {51, "k"}, {42, "g"}, {54, "p"}, {58, "R"}, {59, "L"}}), ""},
            {"the piece in front defended",
             sfen_of({{99, "K"}, {51, "k"}, {54, "p"}, {64, "g"}, {58, "R"}, {59, "L"}}), ""},
            {"an own piece beyond it",
             sfen_of({{99, "K"}, {51, "k"}, {53, "G"}, {54, "p"}, {58, "R"}, {59, "L"}}), ""},
            {"no enemy king", sfen_of({{99, "K"}, {54, "p"}, {58, "R"}, {59, "L"}}), ""},
        });
}

// ---- The file entry ----------------------------------------------------------------------------

TEST(RulesRookEntriesFile, UndefendedPawnInFront) {
    const std::string pawn24 = sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}});
    check_cases(
        file_entry,
        {
            // 108 at the first camp square (2 + 10), then 77 at the last rank.
            {"both plans", pawn24, "108 12 28 24 23 0, 77 10 28 24 0 0"},
            {"late stage: the last rank only", pawn24, "77 10 28 24 0 0", {3}},
            {"the pawn defended", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {23, "g"}}),
             ""},
            // The silver on 12 watches 23.
            {"a watched square beyond",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {12, "s"}}), ""},
            // The camp plan at 23 is made before the walk meets the pawn on 22.
            {"an own piece beyond",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {22, "P"}}), "108 12 28 24 23 0"},
            {"an own piece before the camp",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {23, "P"}}), ""},
            // The capture on the third rank may promote and is passed without the
            // flag, so the adder leaves both plans out.
            {"a pawn on the third rank", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {23, "p"}}), ""},
            {"an enemy silver is not a pawn", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "s"}}),
             ""},
        });
    check_cases(
        file_entry_quick,
        {
            {"quick in stage 1 keeps both", pawn24, "108 12 28 24 23 0, 77 10 28 24 0 0", {1}},
            {"quick in stage 2: the last rank only", pawn24, "77 10 28 24 0 0", {2}},
        });
}

TEST(RulesRookEntriesFile, OwnPieceInFront) {
    check_cases(
        file_entry,
        {
            // The silver on 25 has a free file ahead: it steps off the file twice (at 23 and at
            // 21), three plans each time although four targets qualify.
            {"the piece steps aside, three plans a call",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "S"}}),
             "128 10 25 14 0 0, 128 10 25 34 0 0, 128 10 25 36 0 0, "
             "128 10 25 14 0 0, 128 10 25 34 0 0, 128 10 25 36 0 0"},
            {"the piece watched", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "S"}, {14, "b"}}),
             ""},
            {"an own pawn does not step", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "P"}}),
             ""},
            // On the third rank every target but the square behind, promoting.
            {"a silver on the third rank", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {23, "S"}}),
             "128 10 23 22+ 0 0, 128 10 23 12+ 0 0, 128 10 23 32+ 0 0"},
            // The gold on 11 holds 12 as often as sente and 22 once, where the rook behind
            // the silver gives sente two: 12 is left out and 34 comes in (the silver's targets are
            // listed 22, 12, 32, 34, 14).
            {"squares the enemy holds as well",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {23, "S"}, {11, "g"}}),
             "128 10 23 22+ 0 0, 128 10 23 32+ 0 0, 128 10 23 34+ 0 0"},
            {"on the second rank nothing", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {22, "S"}}),
             ""},
        });
}

// ---- The side entry ----------------------------------------------------------------------------

TEST(RulesRookEntriesSide, OntoAFreeFile) {
    check_cases(
        side_entry_left,
        {
            {"onto the empty file", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}}),
             "108 10 28 18 13 0, 77 10 28 18 0 0"},
            // The pawn is taken (2 + 10 for the camp plan), and the walk sideways ends at it.
            {"taking a pawn", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {18, "p"}}),
             "108 12 28 18 13 0, 77 10 28 18 0 0"},
            {"an own piece beside", sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {18, "G"}}), ""},
            // The silver on 25 watches 16 and 14 once each: tolerated with gote's hand empty,
            // not with a pawn in it.
            {"single watchers, enemy hand empty",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "s"}}),
             "108 10 28 18 13 0, 77 10 28 18 0 0"},
            {"single watchers, enemy hand not empty",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "s"}}, "p"), ""},
            {"a single watcher on an occupied square",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {25, "s"}, {16, "p"}}), ""},
            // The rook on 11 watches the whole file; the lance on 19 gives sente the second
            // attack on 18: the rook takes the file up to the camp.
            {"the enemy rook alone guards the file",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {19, "L"}, {11, "r"}}), "77 10 28 18 0 0"},
            {"the enemy rook guards, the side attacks once",
             sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {11, "r"}}), ""},
        });
    check_cases(side_entry_right,
                {
                    // 38 holds a watched square (the silver on 27 sees 38): the rule goes on
                    // to 48, whose file is free.
                    {"past a watched square",
                     sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {27, "s"}, {58, "G"}}),
                     "108 10 28 48 43 0, 77 10 28 48 0 0"},
                });
}

// ---- In the orders -----------------------------------------------------------------------------

// The full and the mid orders run the hub; only this family's codes are read, since the other
// families' rules run in the same orders. The full order sorts (the pawn capture's 12 first, the
// exchanges leaving the equal scores in their own order).
TEST(RulesRookEntriesOrders, RowsOfTheOrders) {
    const std::string watched =
        sfen_of({{99, "K"}, {91, "k"}, {28, "R"}, {24, "p"}, {36, "s"}, {38, "G"}});
    const auto ours = [](const std::string& sfen, int (*detect)(int, int)) {
        EXPECT_TRUE(test::set_target_node(sfen));
        plan_setup_side(sente);
        detect(sente, 0);
        std::string out;
        for (int i = 0; i < plan_list.count; ++i) {
            const plan_entry& e = plan_list.entry[i];
            if (e.reason == 77 || e.reason == 108 || e.reason == 128)
                out += std::to_string(e.reason) + " " + std::to_string(e.score) + " " +
                       std::to_string(e.from) + " " + std::to_string(e.to) + "; ";
        }
        return out;
    };
    EXPECT_EQ(ours(watched, plan_detect_mid),
              "108 10 28 18; 77 10 28 18; 108 12 28 24; 77 10 28 24; ");
    EXPECT_EQ(ours(watched, [](int side, int quick) { return plan_detect(side, quick, 0); }),
              "108 12 28 24; 77 10 28 18; 108 10 28 18; 77 10 28 24; ");
}

// ---- Over the corpus ---------------------------------------------------------------------------

struct rook_entries_rule {
    const char* name;
    rule_fn rule;
};
void rook_entries_hub_quick() {
    plan_rook_advance_hub(1);
}
const rook_entries_rule rook_entries_rules[] = {
    {"plan_rook_advance_hub", hub}, {"plan_rook_advance_hub(quick)", rook_entries_hub_quick}};

// Every plan the rules hand to plan_add, whatever the adder does with it: a full list keeps
// the first of equal scores, and a position and its mirror may number their rooks the other
// way round, so only the plans offered, sorted, are the mirror of each other.
std::vector<std::string> offered;
void record_offer(const plan_entry& e, plan_add_outcome, const char*) {
    offered.push_back(std::to_string(e.reason) + " " + std::to_string(e.score) + " " +
                      std::to_string(e.from) + " " + std::to_string(e.to) + " " +
                      std::to_string(e.extra_square) + " " + std::to_string(e.extra_value));
}
std::string mirrored_offer(const plan_entry& e) {
    auto m = [](int s) { return is_board_square(s) ? 110 - s : s; };
    return std::to_string(e.reason) + " " + std::to_string(e.score) + " " +
           std::to_string(m(e.from)) + " " + std::to_string(m(e.to & 0x7F) | (e.to & 0x80)) + " " +
           std::to_string(m(e.extra_square)) + " " + std::to_string(e.extra_value);
}
void record_mirrored_offer(const plan_entry& e, plan_add_outcome, const char*) {
    offered.push_back(mirrored_offer(e));
}

std::string rook_entries_corpus_run(const rook_entries_rule& r, int side, bool turned,
                                    std::set<int>& reasons) {
    plan_setup_side(side);
    offered.clear();
    plan_add_trace = turned ? record_mirrored_offer : record_offer;
    const test::state_snapshot before = test::state_snapshot::take();
    r.rule();
    plan_add_trace = nullptr;
    EXPECT_TRUE(before == test::state_snapshot::take()) << r.name;
    for (int i = 0; i < plan_list.count; ++i) {
        const plan_entry& e = plan_list.entry[i];
        EXPECT_TRUE(is_side_piece(cur_board[e.from], side)) << r.name << " from " << int(e.from);
        EXPECT_TRUE(is_board_square(e.from)) << r.name;
        EXPECT_TRUE(is_board_square(e.to & 0x7F)) << r.name << " to " << int(e.to);
        reasons.insert(e.reason);
    }
    std::sort(offered.begin(), offered.end());
    std::string text;
    for (const std::string& part : offered) text += part + ";";
    return text;
}

TEST(RulesRookEntriesCorpus, NoChangeOwnMovesAndMirror) {
    std::set<int> reasons;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        const std::string other = test::mirror_sfen(sfen);
        for (int stage : {0, 2}) {
            for (int side : {sente, gote}) {
                for (const rook_entries_rule& r : rook_entries_rules) {
                    ASSERT_TRUE(test::set_target_node(sfen, test::node_setup{stage, 0, 0}));
                    const std::string direct = rook_entries_corpus_run(r, side, false, reasons);
                    ASSERT_TRUE(test::set_target_node(other, test::node_setup{stage, 0, 0}));
                    const std::string mirrored =
                        rook_entries_corpus_run(r, opponent_of(side), true, reasons);
                    EXPECT_EQ(direct, mirrored) << r.name << (side ? " sente" : " gote");
                }
            }
        }
        if (HasFailure()) break;
    }
    std::string fired;
    for (int code : reasons) fired += std::to_string(code) + " ";
    RecordProperty("reasons", fired);
}

}  // namespace
}  // namespace quendo
