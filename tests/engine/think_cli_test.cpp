// quendo-cli engine think: the output's lines, a move the rules accept, the side-not-to-move
// answer, repeatable deterministic runs, thinks that do not depend on each other and the
// options it refuses.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/paths.h"

namespace quendo::test {
namespace {

// "NAME rest" lines of the output, by name.
std::map<std::string, std::string> fields_of(const std::string& out) {
    std::map<std::string, std::string> fields;
    for (const std::string& line : lines_of(out)) {
        const std::size_t space = line.find(' ');
        fields[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return fields;
}

// The rule check's answer for a CSA move in the position the options set up.
std::string check_reason(const std::vector<std::string>& position, const std::string& move) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), position.begin(), position.end());
    args.push_back(move);
    const CliResult r = run_cli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
}

TEST(ThinkCli, AnswersAPlayableMoveWithItsLine) {
    // Sente to move after two moves, a side in check, and the end of a record's main line.
    for (const std::vector<std::string>& position : std::vector<std::vector<std::string>>{
             {"--moves", "+7776FU,-3334FU"},
             {"--moves", "+7776FU,-3334FU,+8822UM,-3122GI,+0033KA"},
             {"--file", data_dir() + "record/game.kif"}}) {
        std::vector<std::string> args = {"engine", "think", "--level", "1", "--deterministic"};
        args.insert(args.end(), position.begin(), position.end());
        const CliResult r = run_cli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const auto f = fields_of(r.out);
        for (const char* name : {"status", "move", "score", "line", "nodes", "ms"})
            EXPECT_EQ(f.count(name), 1u) << name << "\n" << r.out;
        const int status = std::stoi(f.at("status"));
        const std::string move = f.at("move");
        if (status >= 1) {
            // A move of the side to move that the rules accept, first on the best line.
            EXPECT_EQ(check_reason(position, move), "0") << move;
            EXPECT_EQ(f.at("line").substr(0, move.size()), move) << r.out;
        } else {
            EXPECT_EQ(status, 0) << r.out;
            EXPECT_EQ(move, "%TORYO");
        }
        // Deterministic: the same output again, the clock's readings included.
        EXPECT_EQ(run_cli(args).out, r.out);
    }
}

// A think answers from its position alone: after another think in the same process it gives
// the same move and node count as it does first. Each pair shows state the earlier think left
// behind (the root list's recorded priorities, the kings' danger, the hanging targets, the
// plan lists), run through the bench driver, whose thinks share one process as a game's do.
TEST(ThinkCli, AThinkDoesNotDependOnTheThinkBefore) {
    struct pair_case {
        const char* first;
        const char* second;
    };
    const pair_case cases[] = {
        {"think 1 sfen lnsg2k1l/1r4pS1/p1pp3+Pp/9/1p1b5/P1P1L3P/1P1PPKP1N/3S3p1/LN1G1G2+p w "
         "NPrbgsp 94",
         "think 1 sfen lnsg1+N2l/6pS1/p1pp1+R1+Pp/1R2bkg2/1p2p2N1/P1P1L3P/1P1PPPP2/3S1K1p1/"
         "LN1G2G1+p w Sb 116"},
        {"think 1 sfen lnsg1+N2l/6pS1/p1pp1+R1+Pp/1R2bkg2/1p2p2N1/P1P1L3P/1P1PPPP2/3S1K1p1/"
         "LN1G2G1+p w Sb 116",
         "think 1 sfen 2sg1+NB1l/l5pS1/p1pp1k1+Pp/4bp3/1p1r1L1N1/P1P1K1S1P/1P1P1PP2/3S3p1/"
         "LN1G2G1+p w GNPr 138"},
        {"think 1 sfen lnsg1+N2l/6pS1/p1pp1+R1+Pp/1R2bkg2/1p2p2N1/P1P1L3P/1P1PPPP2/3S1K1p1/"
         "LN1G2G1+p w Sb 116",
         "think 1 sfen l+Rsg1+N2l/b5pS1/p1pp1k1+Pp/4b1g2/1p5N1/P1P1K1S1P/1P1P1PP2/3S3p1/"
         "LN1G2G1+p b NLr2p 127"},
        {"think 2 sfen ln3k1nl/1+S3sgb1/p2pP1ppp/1p2p4/3N5/P2P1P1PP/1P2SpP2/2G1G2R1/+r1P1K1SNL b "
         "Pbgl 61",
         "think 2 sfen 1+S2gk1nl/2B2sgb1/p2pP1ppp/1p2ps3/3N5/P2P1P1PP/1P2S1P2/2G1GK1R1/+r1P4NL w "
         "L2Pnl 72"},
    };
    const std::string dir = make_temp_dir();
    for (const pair_case& c : cases) {
        std::ofstream(dir + "alone.txt") << c.second << "\n";
        std::ofstream(dir + "after.txt") << c.first << "\n" << c.second << "\n";
        const CliResult alone = run_cli({"bench", dir + "alone.txt"});
        const CliResult after = run_cli({"bench", dir + "after.txt"});
        ASSERT_EQ(alone.status, 0) << alone.err;
        ASSERT_EQ(after.status, 0) << after.err;
        const std::vector<std::string> a = lines_of(alone.out), b = lines_of(after.out);
        ASSERT_GE(a.size(), 1u);
        ASSERT_GE(b.size(), 2u);
        EXPECT_EQ(b[1], a[0]) << c.first;
    }
}

TEST(ThinkCli, TraceShowsTheReadingWithoutChangingTheThink) {
    // A middle-game position, so the think searches (no book, no built-in opening move).
    const char* const kMiddleGame = "+7776FU,-3334FU,+8822UM,-3122GI";
    const std::vector<std::string> base = {"engine",          "think",   "--level",  "2",
                                           "--deterministic", "--moves", kMiddleGame};
    std::vector<std::string> traced = base;
    traced.push_back("--trace");
    const CliResult plain = run_cli(base);
    const CliResult r = run_cli(traced);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string rest;
    int searched = 0;
    bool best = false;
    for (const std::string& line : lines_of(r.out)) {
        if (line.rfind("trace ", 0) != 0) {
            rest += line + "\n";
            continue;
        }
        EXPECT_TRUE(rest.empty()) << "a trace line after the result: " << line;
        if (line.rfind("trace iterations level ", 0) == 0 ||
            line.rfind("trace final-search level ", 0) == 0)
            ++searched;
        if (line.find("最善：") != std::string::npos) best = true;
    }
    EXPECT_GT(searched, 0) << r.out;
    EXPECT_TRUE(best) << r.out;
    // The trace only watches: the move, score, line, nodes and clock readings are the same.
    EXPECT_EQ(rest, plain.out);
}

// A level-7 think of the record with a two-second limit (half a second of search) that runs out
// of time in its first level: it plays `move` and reports the root's static value.
void expect_timed_out_think(const std::string& file, const std::string& move) {
    const CliResult r = run_cli(
        {"engine", "think", "--file", file, "--level", "7", "--seconds", "2", "--deterministic"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = fields_of(r.out);
    EXPECT_EQ(f.at("status"), "1") << r.out;
    EXPECT_EQ(f.at("move"), move) << r.out;
    const CliResult eval = run_cli({"engine", "eval", "--file", file});
    ASSERT_EQ(eval.status, 0) << eval.err;
    EXPECT_EQ("eval " + f.at("score").substr(0, f.at("score").find(' ')),
              eval.out.substr(0, eval.out.find('\n')))
        << r.out;
}

TEST(ThinkCli, AFirstIterationOutOfTimeKeepsTheStaticValue) {
    // Gote to move in a sparring game, ahead. With a two-second limit (half a second of
    // search) the root mate and threat searches leave the first level no time to finish its
    // first root move: the think plays that move and reports the root's static value, not a
    // lost game.
    const std::string file = data_dir() + "engine/first_iteration_timeout.csa";
    expect_timed_out_think(file, "-7365KE");
}

TEST(ThinkCli, AnIterationOutOfTimeAfterAMatedMovePlaysAnUnreadOne) {
    // Sente to move in a sparring game, behind. With a two-second limit the root steps leave
    // the first level time for one root move, ▲７八角打, which loses to a mate; the time runs
    // out while it reads the next, ▲３二銀打, a check the king can take. The think plays the
    // first unread move that is not such a check, ▲４二銀打 (gote has no mate after it), and
    // reports the root's static value rather than the lost game of a move it has seen lose.
    const std::string file = data_dir() + "engine/timeout_after_mated_move.csa";
    expect_timed_out_think(file, "+0042GI");
}

TEST(ThinkCli, SideNotToMove) {
    const CliResult r = run_cli({"engine", "think", "--side", "w", "--deterministic"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto f = fields_of(r.out);
    EXPECT_EQ(f.at("status"), "-3");
    EXPECT_EQ(f.at("move"), "none");
    EXPECT_EQ(f.at("nodes"), "0");
}

TEST(ThinkCli, RefusesBadOptions) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"engine", "think", "--level", "8"},
             {"engine", "think", "--seconds", "x"},
             {"engine", "think", "--byoyomi", "10"},
             {"engine", "think", "--main-time", "5", "--byoyomi", "10", "--seconds", "3"},
             {"engine", "think", "--random", "--deterministic"},
             {"engine", "think", "--side", "x"},
             {"engine", "think", "--moves", "+7776FU,+2627FU"},
             {"engine", "think", "extra"}}) {
        const CliResult r = run_cli(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty()) << args.back();
    }
}

// The CSA reader takes a file without a single CSA line for the even start; the think refuses
// to think about a position nobody gave it, and says why. The shortest real CSA record, the
// even start and the side to move, still reads.
TEST(ThinkCli, RefusesACsaFileWithoutARecord) {
    const std::string dir = make_temp_dir();
    struct file_case {
        const char* name;
        std::string bytes;
        bool refused;
    };
    const file_case cases[] = {
        {"empty.csa", "", true},
        {"binary.csa", std::string("\x00\x01\x82\xa0\xff\r\n", 7), true},
        {"prose.csa", "this is not a record\r\n'only a comment\r\n", true},
        {"even.csa", "PI\r\n+\r\n", false},
    };
    for (const file_case& c : cases) {
        const std::string path = dir + c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        const CliResult r =
            run_cli({"engine", "think", "--file", path, "--level", "0", "--deterministic"});
        if (c.refused) {
            EXPECT_NE(r.status, 0) << c.name;
            EXPECT_NE(r.err.find("CSA形式の棋譜として読める行がありません。"), std::string::npos)
                << c.name << ": " << r.err;
            EXPECT_EQ(r.out, "") << c.name;
        } else {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_EQ(fields_of(r.out).at("status"), "1") << c.name;
        }
    }
}

}  // namespace
}  // namespace quendo::test
