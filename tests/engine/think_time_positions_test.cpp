// The positions of the think-time benchmark, tests/data/engine/think_time_positions.txt: every
// eleventh position of each main line from move 16 on (so each side is to move in turn), while
// the side to move still has a move, of games the engine played against itself (quendo-cli
// engine match --out DIR). The test checks the committed file line by line (the games
// themselves are not kept); QUENDO_GAMES_DIR=DIR quendo_test_engine
// --gtest_filter=ThinkTimePositions.* first writes the file anew from the games in DIR.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "position/board_tables.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "support/board_text.h"
#include "support/paths.h"

namespace quendo {
namespace {

const char* const file_head =
    "# Positions of the think-time benchmark: SFEN, then after '#' the game and move.\n"
    "# Games of the engine against itself (quendo-cli engine match); written by\n"
    "# tests/engine/think_time_positions_test.cpp.\n";

// The lines taken from the .kif games of `dir`, in the order of their names.
std::vector<std::string> positions_of_games(const std::string& dir) {
    init_board_tables();
    kifu_alloc_pool();
    std::vector<std::string> games;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".kif") games.push_back(entry.path().string());
    std::sort(games.begin(), games.end());
    std::vector<std::string> lines;
    for (const std::string& path : games) {
        EXPECT_EQ(kifu_read_any(path), 0) << path;
        const std::string name = std::filesystem::path(path).filename().string();
        for (int move = 0;; ++move) {
            cur_ply = 0;
            refresh_cur_pointers();
            if (move >= 16 && (move - 16) % 11 == 0 && !is_checkmated(teban))
                lines.push_back(test::board_text_of_ply(0) + " # " + name + " move " +
                                std::to_string(move));
            if (!kifu_current || !kifu_current->child || kifu_current->child->is_result()) break;
            if (kifu_susumeru() != 0) break;
        }
    }
    return lines;
}

// What makes a line one of the benchmark's: a position that reads, the side to move not mated,
// a move from 16 on in steps of eleven, and the SFEN's move number one more than it.
void check_line(const std::string& line) {
    SCOPED_TRACE(line);
    const std::size_t mark = line.find(" # ");
    ASSERT_NE(mark, std::string::npos);
    const std::string sfen = line.substr(0, mark);
    ASSERT_TRUE(test::set_sfen(sfen));
    EXPECT_FALSE(is_checkmated(teban));
    const std::size_t at = line.rfind(" move ");
    ASSERT_NE(at, std::string::npos);
    const int move = std::stoi(line.substr(at + 6));
    EXPECT_GE(move, 16);
    EXPECT_EQ((move - 16) % 11, 0);
    EXPECT_EQ(std::stoi(sfen.substr(sfen.rfind(' ') + 1)), move + 1);
}

TEST(ThinkTimePositions, EveryEleventhPositionFromMove16) {
    const std::string path = test::data_dir() + "engine/think_time_positions.txt";
    if (const char* dir = std::getenv("QUENDO_GAMES_DIR")) {
        const std::vector<std::string> lines = positions_of_games(dir);
        ASSERT_FALSE(lines.empty()) << dir;
        std::ofstream file(path, std::ios::binary);
        file << file_head;
        for (const std::string& line : lines) file << line << "\n";
        std::printf("%zu positions\n", lines.size());
    }
    std::ifstream in(path, std::ios::binary);
    std::string head, line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) head += line + "\n";
    EXPECT_EQ(head, file_head);
    int count = 0;
    while (std::getline(in, line)) {
        check_line(line);
        ++count;
    }
    EXPECT_GE(count, 50);
}

}  // namespace
}  // namespace quendo
