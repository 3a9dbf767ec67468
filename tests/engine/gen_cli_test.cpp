// quendo-cli engine gen: the named generators' lists, the traces of the two hubs, the root
// fill, and the messages for a name or ply the command does not take.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

TEST(GenCli, RunsOneGeneratorOnTheNode) {
    // Sente's king walked to 78: its wing's edge pawn on 96 goes to 95 against the pawn on 93.
    const char* moves = "+9796FU,-4132KI,+5968OU,-5142OU,+6878OU,-4251OU";
    const CliResult edge = run_cli({"engine", "gen", "edge-pawn-push", "--moves", moves});
    ASSERT_EQ(edge.status, 0) << edge.err;
    EXPECT_EQ(edge.out, "96 95 5 0\n");
    // Gote to move has no such push: its king stands on file 5.
    const CliResult gote =
        run_cli({"engine", "gen", "edge-pawn-push", "--moves", moves, "--side", "w"});
    ASSERT_EQ(gote.status, 0) << gote.err;
    EXPECT_EQ(gote.out, "");
}

TEST(GenCli, RootFallbackListsTheThirtyOpeningMoves) {
    const CliResult r = run_cli({"engine", "gen", "root-fallback"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    EXPECT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front(), "17 16 0 0");
}

TEST(GenCli, TracesNameTheHubsSteps) {
    const CliResult positional = run_cli({"engine", "gen", "positional", "--trace"});
    ASSERT_EQ(positional.status, 0) << positional.err;
    std::vector<std::string> names;
    for (const std::string& line : lines_of(positional.out))
        if (line.rfind("trace ", 0) == 0) names.push_back(line.substr(6, line.rfind(' ') - 6));
    const std::vector<std::string> order = {"gen_pawn_drop_block",
                                            "gen_promoted_piece_steps",
                                            "gen_pawn_push",
                                            "gen_king_castle_step",
                                            "gen_opening_strategy_moves",
                                            "gen_silver_moves",
                                            "gen_gold_moves",
                                            "gen_bishop_moves",
                                            "gen_knight_moves",
                                            "gen_rook_moves",
                                            "gen_piece_defenders",
                                            "gen_pawn_drop_centre",
                                            "gen_lance_lift",
                                            "gen_pawn_support"};
    EXPECT_EQ(names, order);

    // Depth 4 stops the king guard after its first two rules.
    const CliResult guard = run_cli({"engine", "gen", "king-guard", "--depth", "4", "--trace"});
    ASSERT_EQ(guard.status, 0) << guard.err;
    EXPECT_EQ(guard.out, "trace guard_pawn_vs_front_attackers\ntrace guard_king_step_out\n");
}

// The defence answers the last move of --moves (here sente's bishop drop on 55) unless --move
// names another; "--move 0 0" answers none, which leaves out the answers to the drop.
TEST(GenCli, DefenceAnswersTheLastListedMove) {
    const char* moves = "+7776FU,-3334FU,+8822UM,-3122GI,+0055KA";
    const CliResult last = run_cli({"engine", "gen", "defence", "--moves", moves});
    ASSERT_EQ(last.status, 0) << last.err;
    EXPECT_FALSE(last.out.empty());
    // Any hand index marks a drop.
    const CliResult given =
        run_cli({"engine", "gen", "defence", "--moves", moves, "--move", "130", "55"});
    EXPECT_EQ(given.out, last.out);
    const CliResult none =
        run_cli({"engine", "gen", "defence", "--moves", moves, "--move", "0", "0"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out, last.out);
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--move", "55"},
                                                {"--move", "149", "55"},
                                                {"--move", "x", "1"}}) {
        std::vector<std::string> args = {"engine", "gen", "defence"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(run_cli(args).status, 1) << bad[1];
    }
}

TEST(GenCli, NamesAndOptions) {
    const CliResult list = run_cli({"engine", "gen", "list"});
    ASSERT_EQ(list.status, 0);
    const std::vector<std::string> names = lines_of(list.out);
    // 17 positional, the king guard and its 29 rules, advance, offence, checks, drops, kingzone,
    // proposals, captures, exchanges, king-guards, pinned, trap-majors, tactical, support,
    // clear-promotion, bishop-golds, bishop-pins, tactical-drops, slider-lines, cut-lines,
    // pressure, controlled, defence, promotion-raid
    EXPECT_EQ(names.size(), 70u);
    // One of each kind of table line: a member of the family with the context set for it, a
    // king-guard rule after the hub's context, the king advance.
    for (const char* name : {"pawn-drop-centre", "guard_king_step_out", "king-advance"}) {
        EXPECT_NE(list.out.find(std::string(name) + "\n"), std::string::npos) << name;
        const CliResult r = run_cli({"engine", "gen", name, "--depth", "2"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    }
    EXPECT_EQ(run_cli({"engine", "gen", "nope"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "gen"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "gen", "positional", "--ply", "x"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "gen", "positional", "--ply"}).status, 1);
    EXPECT_EQ(run_cli({"engine", "gen", "positional", "--side", "q"}).status, 1);
}

}  // namespace
}  // namespace quendo::test
