// Makes tests/data/engine/think_time_positions.txt, the positions of the think-time benchmark
// (run on demand: QUENDO_GAMES_DIR=DIR quendo_test_engine --gtest_also_run_disabled_tests
// --gtest_filter=ThinkTimePositions.*). DIR holds games the engine played against itself
// (quendo-cli engine match --out DIR); every eleventh position of each main line from move 16
// on is taken (so each side is to move in turn), while the side to move still has a move.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

TEST(ThinkTimePositions, DISABLED_Write) {
    const char* dir = std::getenv("QUENDO_GAMES_DIR");
    ASSERT_NE(dir, nullptr) << "QUENDO_GAMES_DIR names the folder of the games";
    init_board_tables();
    kifu_alloc_pool();
    std::vector<std::string> games;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".kif") games.push_back(entry.path().string());
    std::sort(games.begin(), games.end());
    ASSERT_FALSE(games.empty());
    std::ofstream file(test::data_dir() + "engine/think_time_positions.txt", std::ios::binary);
    file << "# Positions of the think-time benchmark: SFEN, then after '#' the game and move.\n"
            "# Games of the engine against itself (quendo-cli engine match); written by\n"
            "# tests/engine/think_time_positions_test.cpp.\n";
    int count = 0;
    for (const std::string& path : games) {
        ASSERT_EQ(kifu_read_any(path), 0) << path;
        const std::string name = std::filesystem::path(path).filename().string();
        for (int move = 0;; ++move) {
            cur_ply = 0;
            refresh_cur_pointers();
            if (move >= 16 && (move - 16) % 11 == 0 && !is_checkmated(teban)) {
                file << test::board_text_of_ply(0) << " # " << name << " move " << move << "\n";
                ++count;
            }
            if (!kifu_current || !kifu_current->child || kifu_current->child->is_result()) break;
            if (kifu_susumeru() != 0) break;
        }
    }
    std::printf("%d positions\n", count);
}

}  // namespace
}  // namespace quendo
