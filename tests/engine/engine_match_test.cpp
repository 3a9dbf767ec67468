// quendo-cli engine match: two short games of the engine against itself, every move legal,
// each game's KIF read back with the moves and the ending it reports; and the options it
// refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/paths.h"

namespace quendo::test {
namespace {

// The words of a line.
std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The value after `name` among the words, "" when absent.
std::string word_after(const std::vector<std::string>& words, const std::string& name) {
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == name) return words[i + 1];
    return "";
}

TEST(EngineMatch, TwoGamesLegalAndReadBack) {
    const std::string dir = make_temp_dir();
    const CliResult r = run_cli({"engine", "match", "--games", "2", "--levels", "0,0",
                                 "--max-plies", "40", "--deterministic", "--out", dir});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;  // no illegal move reported
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    const std::vector<std::string> total = words_of(lines[2]);
    ASSERT_EQ(total.size(), 9u) << lines[2];
    EXPECT_EQ(total[0], "wins");
    EXPECT_EQ(total[8], "0") << "illegal moves";
    EXPECT_EQ(std::stoi(total[2]) + std::stoi(total[4]) + std::stoi(total[6]), 2);

    for (int game = 0; game < 2; ++game) {
        const std::vector<std::string> words = words_of(lines[game]);
        EXPECT_EQ(word_after(words, "sente"), game == 0 ? "A" : "B");
        const int plies = std::stoi(word_after(words, "plies"));
        const std::string end = word_after(words, "end");
        EXPECT_LE(plies, 40);
        // The KIF reads back: every move replays on the board (the reader refuses an illegal
        // one), the count is the game's, and the record ends with the result of its ending.
        const CliResult moves = run_cli({"moves", word_after(words, "file")});
        ASSERT_EQ(moves.status, 0) << moves.err;
        const std::vector<std::string> record = lines_of(moves.out);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(static_cast<int>(record.size()) - 1, plies) << moves.out;
        const std::string result = record.back();
        if (end == "resignation")
            EXPECT_EQ(result, "%TORYO");
        else if (end == "move-cap")
            EXPECT_EQ(plies, 40);
        else
            EXPECT_TRUE(end == "mate" || end == "repetition") << end;
        // Moves alternate sides from the side that starts.
        for (int i = 1; i + 1 < static_cast<int>(record.size()); ++i)
            EXPECT_NE(record[i][0], record[i - 1][0]) << "move " << i + 1;
    }
    // Deterministic: the same games again.
    const CliResult again = run_cli({"engine", "match", "--games", "2", "--levels", "0,0",
                                     "--max-plies", "40", "--deterministic"});
    ASSERT_EQ(again.status, 0);
    const std::vector<std::string> again_lines = lines_of(again.out);
    ASSERT_EQ(again_lines.size(), 3u);
    for (int game = 0; game < 2; ++game) {
        std::string first = lines[game];
        first = first.substr(0, first.find(" file "));
        EXPECT_EQ(again_lines[game], first);
    }
}

TEST(EngineMatch, SeedOpensWithRepeatableRandomPlies) {
    // The opening of a one-game match of 6 plies, as CSA moves.
    const auto opening = [](const char* seed) {
        const std::string dir = make_temp_dir();
        const CliResult r = run_cli({"engine", "match", "--games", "1", "--seed", seed,
                                     "--max-plies", "6", "--deterministic", "--out", dir});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("illegal 0"), std::string::npos) << r.out;
        return run_cli({"moves", dir + "game-001.kif"}).out;
    };
    const std::string first = opening("7");
    EXPECT_EQ(lines_of(first).size(), 7u) << first;  // six moves and the result
    EXPECT_EQ(opening("7"), first);
    EXPECT_NE(opening("8"), first);
}

TEST(EngineMatch, RefusesBadOptions) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"engine", "match", "--levels", "3"},
                                               {"engine", "match", "--levels", "1,8"},
                                               {"engine", "match", "--games", "0"},
                                               {"engine", "match", "--seconds", "-1"},
                                               {"engine", "match", "--out", "/proc/no/such"},
                                               {"engine", "match", "stray"}}) {
        const CliResult r = run_cli(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty()) << args.back();
    }
}

}  // namespace
}  // namespace quendo::test
