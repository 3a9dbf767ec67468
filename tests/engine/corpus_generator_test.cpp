// Makes tests/data/engine/corpus.txt and checks that the committed file is what it makes.
// Positions: every position of the main lines of our own record files, seeded random legal
// walks of a few plies from each of them, and seeded random games from the start position of
// every handicap. Each distinct position once. After a change to the records, the move
// generator or the walks, QUENDO_WRITE_CORPUS=1 quendo_test_engine
// --gtest_filter=CorpusGenerator.* writes the new file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "generator_soak.h"
#include "position/board_tables.h"
#include "position/legal_moves.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_files.h"
#include "support/board_text.h"
#include "support/paths.h"

namespace quendo {
namespace {

struct corpus_writer {
    std::set<std::string> seen;
    std::vector<std::pair<std::string, std::string>> lines;  // position, origin
    void add(int ply, const std::string& origin) {
        const std::string text = test::board_text_of_ply(ply);
        // The move number is not part of what makes a position distinct.
        const std::string board = text.substr(0, text.rfind(' '));
        if (seen.insert(board).second) lines.emplace_back(text, origin);
    }
};

// A random legal walk of up to `plies` moves on the stack above ply 0, each position added.
void random_walk(corpus_writer& out, test::play_rng& rng, int plies, const std::string& origin) {
    for (int step = 0; step < plies; ++step) {
        const int side = (cur_ply & 1) ? opponent_of(teban) : teban;
        if (!test::push_random_legal_move(side, rng)) break;
        out.add(cur_ply, origin);
    }
    cur_ply = 0;
    refresh_cur_pointers();
    count_hands();
    compute_hash();
}

// The whole file as the generator makes it.
std::string corpus_text() {
    init_board_tables();
    kifu_alloc_pool();
    corpus_writer out;
    test::play_rng rng(20261215);
    std::vector<std::string> records;
    for (const auto& entry : std::filesystem::directory_iterator(test::data_dir() + "record"))
        records.push_back(entry.path().string());
    std::sort(records.begin(), records.end());
    for (const std::string& path : records) {
        const std::string name = std::filesystem::path(path).filename().string();
        if (kifu_read_any(path) != 0) continue;
        for (int move = 0;; ++move) {
            cur_ply = 0;
            refresh_cur_pointers();
            out.add(0, name + " move " + std::to_string(move));
            for (int walk = 0; walk < 3; ++walk)
                random_walk(out, rng, 6, name + " move " + std::to_string(move) + " walk");
            if (!kifu_current || !kifu_current->child || kifu_current->child->is_result()) break;
            if (kifu_susumeru() != 0) break;
        }
    }
    for (int code = 0; code <= 9; ++code)
        for (int game = 0; game < 5; ++game) {
            setup_new_game(code);
            cur_ply = 0;
            refresh_cur_pointers();
            count_hands();
            compute_hash();
            out.add(0, "handicap " + std::to_string(code) + " start");
            random_walk(out, rng, 40,
                        "handicap " + std::to_string(code) + " game " + std::to_string(game));
        }
    std::ostringstream file;
    file << "# Positions for the engine tests, one per line: SFEN (board, side to move, hands,\n"
            "# number of the next move), then after '#' where it comes from. Written by\n"
            "# tests/engine/corpus_generator_test.cpp; read with test::read_corpus.\n";
    for (const auto& [text, origin] : out.lines) file << text << " # " << origin << "\n";
    return file.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(CorpusGenerator, CommittedCorpusIsWhatTheGeneratorMakes) {
    const std::string made = corpus_text();
    if (std::getenv("QUENDO_WRITE_CORPUS")) {
        std::ofstream(test::corpus_path(), std::ios::binary) << made;
        std::printf("%zu lines written\n", lines_of(made).size());
    }
    std::ifstream in(test::corpus_path(), std::ios::binary);
    const std::string committed{std::istreambuf_iterator<char>(in), {}};
    const std::vector<std::string> want = lines_of(made);
    const std::vector<std::string> have = lines_of(committed);
    // The first line that differs says more than two texts of 3000 lines.
    const auto diff = std::mismatch(want.begin(), want.end(), have.begin(), have.end());
    EXPECT_TRUE(diff.first == want.end() && diff.second == have.end())
        << "line " << (diff.first - want.begin()) + 1 << ": made \""
        << (diff.first == want.end() ? "(end)" : *diff.first) << "\", committed \""
        << (diff.second == have.end() ? "(end)" : *diff.second) << "\"";
}

}  // namespace
}  // namespace quendo
