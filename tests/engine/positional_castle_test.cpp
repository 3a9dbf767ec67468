// Castle building toward the active plan's targets and the rook swing: small positions with a
// hand-made plan (entries named by the square their piece stands on), checked as exact
// candidate lists, then mirror, no-mutation and validity over the corpus.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "analysis_support.h"
#include "movegen/positional_castle.h"
#include "plans/castle_plans.h"
#include "position/attack_primitives.h"
#include "position/move_rules.h"
#include "target_fixture.h"

namespace quendo {
namespace {

using entry = std::pair<int, int>;  // the square the planned piece stands on, its target

// Installs the plan number with the given entries as the side's active plan; the slots are
// the pieces' own slots on ply 0 (set_target_node copies them to the node's ply).
void set_plan(int side, int plan, const std::vector<entry>& entries) {
    const int index = side_index(side);
    active_castle_plan_t& active = active_castle_plan[index];
    active = {};
    active.plan = plan;
    for (const entry& e : entries) {
        active.slot[active.count] = slot_board[0][e.first];
        active.target[active.count] = static_cast<std::uint8_t>(e.second);
        ++active.count;
    }
    castle_plan_index[index] = plan;
    castle_plan_index[1 - index] = -1;
}

struct castle_case {
    const char* name;
    std::string sfen;
    int side;
    int plan;
    std::vector<entry> entries;
    int ply;
    std::string expected;
};

std::string run_case(const castle_case& c, int stage = 0) {
    EXPECT_TRUE(test::set_target_node(c.sfen, {stage, c.ply, 0}));
    set_plan(c.side, c.plan, c.entries);
    gen_opening_strategy_moves(c.side);
    for (int i = 0; i < cur_movlist().count; ++i) {
        const movlist_entry& e = cur_movlist().entry[i];
        EXPECT_EQ(e.tag, e.priority == 5 ? 4 : 0) << c.name << " entry " << i;
    }
    return test::candidates_text();
}

using test::sfen_of;

TEST(CastleMoves, ExactListsOnSmallPositions) {
    const std::string silver79 = sfen_of({{59, "K"}, {79, "S"}, {51, "k"}});
    const std::string silver78 = sfen_of({{59, "K"}, {78, "S"}, {58, "G"}, {51, "k"}});
    const std::string gold58 = sfen_of({{79, "K"}, {58, "G"}, {51, "k"}});
    const std::string pawn77 = sfen_of({{59, "K"}, {77, "P"}, {51, "k"}});
    const std::string pawn77_guarded = sfen_of({{59, "K"}, {77, "P"}, {78, "G"}, {51, "k"}});
    const std::string silver_into_pawn = sfen_of({{49, "K"}, {66, "S"}, {54, "p"}, {51, "k"}});
    const std::string yagura_gold = sfen_of({{68, "K"}, {69, "G"}, {79, "S"}, {51, "k"}});
    const std::string yagura_gold_free = sfen_of({{68, "K"}, {69, "G"}, {49, "S"}, {51, "k"}});
    const std::string gote_yagura_gold =
        sfen_of({{42, "k"}, {41, "g"}, {31, "s"}, {59, "K"}}, "", gote);
    const std::string gote_yagura_free =
        sfen_of({{42, "k"}, {41, "g"}, {61, "s"}, {59, "K"}}, "", gote);
    const std::string corner_lance = sfen_of({{88, "K"}, {99, "L"}, {51, "k"}});
    const std::string king_plan13 = sfen_of({{69, "K"}, {88, "B"}, {77, "S"}, {51, "k"}});
    const std::string gote_king_plan13 =
        sfen_of({{41, "k"}, {22, "b"}, {33, "s"}, {59, "K"}}, "", gote);
    const std::string gold79_king89 = sfen_of({{89, "K"}, {79, "G"}, {51, "k"}});
    const std::string rook28 = sfen_of({{59, "K"}, {28, "R"}, {79, "S"}, {51, "k"}});
    const std::string rook88 = sfen_of({{59, "K"}, {88, "R"}, {79, "S"}, {51, "k"}});
    const std::string gold67 = sfen_of({{59, "K"}, {67, "G"}, {51, "k"}});
    const std::vector<castle_case> cases = {
        // Every step of the silver gets nearer 77: all at the root, two beyond it.
        {"all nearer steps at the root",
         silver79,
         sente,
         0,
         {{79, 77}},
         0,
         "79 78 5, 79 68 5, 79 88 5"},
        {"two beyond the root", silver79, sente, 0, {{79, 77}}, 1, "79 78 5, 79 68 5"},
        {"piece on its target stays", silver79, sente, 0, {{79, 79}}, 0, ""},
        // The single completing move: added at plies 0 and 1, suppressed at ply 2.
        {"completing move at the root", silver78, sente, 0, {{78, 77}}, 0, "78 77 5"},
        {"completing move at ply 1", silver78, sente, 0, {{78, 77}}, 1, "78 77 5"},
        {"completing move at ply 2", silver78, sente, 0, {{78, 77}}, 2, ""},
        // The lance's corner step under plan 13 is the exception.
        {"corner lance at ply 2", corner_lance, sente, 13, {{99, 98}}, 2, "99 98 5"},
        // A gold one file over and one rank back from its target: the sideways step and the
        // straight step back, though neither is nearer.
        {"gold diagonal route", gold58, sente, 0, {{58, 49}}, 0, "58 59 5, 58 48 5"},
        {"gold without route", gold58, sente, 0, {{58, 38}}, 0, "58 47 5, 58 48 5"},
        {"undefended pawn on rank 7", pawn77, sente, 0, {{77, 76}}, 0, ""},
        {"guarded pawn on rank 7", pawn77_guarded, sente, 0, {{77, 76}}, 0, "77 76 5"},
        // 55 is nearer 53 but the enemy pawn on 54 holds it against the silver alone.
        {"unsafe square skipped", silver_into_pawn, sente, 0, {{66, 53}}, 0, "66 65 5, 66 75 5"},
        {"yagura gold held by king and silver", yagura_gold, sente, 2, {{69, 78}}, 0, ""},
        {"yagura gold free", yagura_gold_free, sente, 2, {{69, 78}}, 0, "69 78 5"},
        {"gote yagura gold 41-32 held", gote_yagura_gold, gote, 2, {{41, 32}}, 0, ""},
        {"gote yagura gold 41-32 free", gote_yagura_free, gote, 2, {{41, 32}}, 0, "41 32 5"},
        {"plan 13 king keeps 68 and 79", king_plan13, sente, 13, {{69, 67}}, 0, "69 78 5, 69 58 5"},
        {"plan 13 gote king keeps 42",
         gote_king_plan13,
         gote,
         13,
         {{41, 43}},
         0,
         "41 32 5, 41 52 5"},
        // Plan 13 moves no gold until the king stands on 99.
        {"plan 13 gold waits for the king", gold79_king89, sente, 13, {{79, 78}}, 0, ""},
        {"plan 0 gold", gold79_king89, sente, 0, {{79, 78}}, 0, "79 78 5"},
        // Plan 1 waits while its rook stands on a file below the king's; the swing still runs.
        {"plan 1 rook on the king's right",
         rook28,
         sente,
         1,
         {{79, 77}},
         0,
         "28 58 3, 28 68 3, 28 78 3, 28 88 3"},
        {"plan 1 rook on the king's left", rook88, sente, 1, {{79, 77}}, 0, "79 78 5, 79 68 5"},
        // Plan 4's gold of slot 31 keeps to files 5 and below while the king is on file 5.
        {"plan 4 gold kept from file 7", gold67, sente, 4, {{67, 77}}, 0, ""},
        {"plan 0 gold to file 7", gold67, sente, 0, {{67, 77}}, 0, "67 77 5"},
    };
    for (const castle_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_case(c), c.expected) << c.name;
    }
}

TEST(CastleMoves, NothingInStageThreeOrWithoutPlan) {
    const std::string rook = sfen_of({{59, "K"}, {28, "R"}, {79, "S"}, {51, "k"}});
    const castle_case with_plan{"plan 1", rook, sente, 1, {{79, 77}}, 0, ""};
    EXPECT_NE(run_case(with_plan), "");
    EXPECT_EQ(run_case(with_plan, 3), "");  // neither the plan's moves nor the rook swing
    const castle_case no_plan{"no plan", rook, sente, -1, {{79, 77}}, 0, ""};
    EXPECT_EQ(run_case(no_plan), "");
}

TEST(CastleMoves, RookSwingAlongTheSecondRank) {
    struct swing_case {
        std::string sfen;
        int side, plan;
        std::string expected;
    };
    const std::vector<swing_case> cases = {
        {sfen_of({{59, "K"}, {28, "R"}, {78, "S"}, {51, "k"}}), sente, 1, "28 58 3, 28 68 3"},
        {sfen_of({{59, "K"}, {28, "R"}, {51, "k"}}), sente, 14,
         "28 58 3, 28 68 3, 28 78 3, 28 88 3"},
        {sfen_of({{59, "K"}, {28, "R"}, {48, "S"}, {51, "k"}}), sente, 1, ""},
        {sfen_of({{59, "K"}, {28, "R"}, {51, "k"}}), sente, 2, ""},
        {sfen_of({{59, "K"}, {82, "r"}, {32, "s"}, {51, "k"}}, "", gote), gote, 1,
         "82 52 3, 82 42 3"},
    };
    for (const swing_case& c : cases) {
        SCOPED_TRACE(c.sfen);
        ASSERT_TRUE(test::set_target_node(c.sfen));
        gen_rook_swing(c.side, c.plan);
        EXPECT_EQ(test::candidates_text(), c.expected);
    }
}

}  // namespace
}  // namespace quendo

namespace quendo {
namespace {

int mirror_square_of(int square) {
    return is_board_square(square) ? 110 - square : square;
}

// A plan built from the position itself, so that its mirror image gets the mirrored plan:
// the side's pieces in board order (seen from the side), each sent to a square by its kind.
void install_position_plan(int side, int plan) {
    const int index = side_index(side);
    active_castle_plan_t& active = active_castle_plan[index];
    active = {};
    active.plan = plan;
    for (int q = 11; q <= 99 && active.count < castle_plan_entry_limit; ++q) {
        const int s = side ? q : 110 - q;
        if (!is_board_square(s) || !is_side_piece(cur_board[s], side)) continue;
        static constexpr int target_by_kind[16] = {0,  0,  98, 77, 67, 58, 77, 28,
                                                   88, 55, 55, 55, 55, 0,  55, 28};
        const int kind = kind_of(cur_board[s]);
        int t = kind == kind_pawn ? q - 1 : target_by_kind[kind];
        if (!is_board_square(t)) continue;
        active.slot[active.count] = cur_slot_board[s];
        active.target[active.count] = static_cast<std::uint8_t>(side ? t : 110 - t);
        ++active.count;
    }
    castle_plan_index[index] = plan;
    castle_plan_index[1 - index] = -1;
}

using candidate = std::tuple<int, int, int>;

std::set<candidate> run_on(const std::string& sfen, int plan, int ply, bool mirrored) {
    EXPECT_TRUE(test::set_target_node(sfen, {0, ply, 0}));
    const int side = teban;
    install_position_plan(side, plan);
    const test::state_snapshot before = test::state_snapshot::take();
    gen_opening_strategy_moves(side);
    EXPECT_TRUE(before == test::state_snapshot::take());
    std::set<candidate> out;
    const movlist_t& list = cur_movlist();
    for (int i = 0; i < list.count; ++i) {
        const movlist_entry& e = list.entry[i];
        if (ply == 0) {
            EXPECT_EQ(check_move(e.from, e.to, side), move_legal)
                << int(e.from) << " " << int(e.to);
        }
        EXPECT_TRUE(is_board_square(e.from) && is_side_piece(cur_board[e.from], side));
        const int from = mirrored ? mirror_square_of(e.from) : e.from;
        const int to =
            (mirrored ? mirror_square_of(target_of(e.to)) : target_of(e.to)) | (e.to & 0x80);
        out.emplace(from, to, e.priority);
    }
    if (ply > 1) {
        EXPECT_LE(list.count, 2 + 4);  // two plan moves and the rook swing at most
    }
    return out;
}

// Plans whose rules read only squares (not the start-position slots of a rook or gold).
constexpr int positional_castle_corpus_plans[] = {0, 2, 7, 8, 11, 13, 14, 21, 42};

TEST(CastleMovesCorpus, MirrorNoMutationAndLegality) {
    int n = 0, candidates = 0;
    for (const std::string& sfen : test::read_corpus()) {
        SCOPED_TRACE(sfen);
        // A side in check answers with its evasions; the quiet generators do not run.
        ASSERT_TRUE(test::set_sfen(sfen));
        if (is_in_check(teban)) continue;
        const int plan =
            positional_castle_corpus_plans[n++ % std::size(positional_castle_corpus_plans)];
        const auto mine = run_on(sfen, plan, 0, false);
        const auto theirs = run_on(test::mirror_sfen(sfen), plan, 0, true);
        EXPECT_EQ(mine, theirs) << "plan " << plan;
        candidates += static_cast<int>(mine.size());
        run_on(sfen, plan, 2, false);
        if (HasFailure()) break;
    }
    EXPECT_GT(candidates, 500);
    castle_plan_index[0] = castle_plan_index[1] = -1;
}

}  // namespace
}  // namespace quendo
