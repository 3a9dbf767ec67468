// quendo-cli engine search: the output's lines, the deterministic node-count baseline and its
// distance from a full-width search, and the messages for options it does not take.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/paths.h"

namespace quendo::test {
namespace {

// "NAME N" lines of the output, by name (the last number on the line).
std::map<std::string, std::string> fields_of(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> out;
    for (const std::string& line : lines) {
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        out[line.substr(0, space)] = line.substr(space + 1);
    }
    return out;
}

std::map<std::string, long long> baseline() {
    std::ifstream in(source_dir() + "/tests/data/engine/search_baseline.txt");
    std::map<std::string, long long> out;
    std::string name;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t space = line.find(' ');
        out[line.substr(0, space)] = std::stoll(line.substr(space + 1));
    }
    return out;
}

// Leaf counts of the full-width move tree from the start position (perft), by depth.
constexpr std::uint64_t full_width_nodes[] = {1, 30, 900, 25470, 719731, 19861490, 547581517};

TEST(SearchCli, DeterministicBaselineAtLevel3) {
    const std::map<std::string, long long> expected = baseline();
    ASSERT_EQ(expected.count("nodes"), 1u);
    ASSERT_EQ(expected.count("deepest"), 1u);
    const CliResult r = run_cli({"engine", "search", "--level", "3", "--deterministic"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    const auto f = fields_of(lines);
    ASSERT_EQ(f.count("nodes"), 1u) << r.out;
    EXPECT_EQ(std::stoll(f.at("nodes")), expected.at("nodes"))
        << "the search's node count moved: if the change meant it, update "
           "tests/data/engine/search_baseline.txt\n"
        << r.out;
    const std::string root = f.at("root");  // "N searched M deepest P"
    const long long deepest = std::stoll(root.substr(root.rfind(' ') + 1));
    EXPECT_EQ(deepest, expected.at("deepest"));
    // A full-width search to the same depth visits at least the leaves of the tree to depth 6
    // (or to the depth reached, when shallower); the selective search stays far below.
    const std::uint64_t full = full_width_nodes[deepest < 6 ? deepest : 6];
    EXPECT_LT(static_cast<std::uint64_t>(std::stoll(f.at("nodes"))) * 100, full);

    // The value, a line of legal-looking moves, the ways nodes ended and the stores.
    EXPECT_EQ(lines.front().rfind("value ", 0), 0u);
    ASSERT_EQ(f.count("line"), 1u);
    EXPECT_FALSE(f.at("line").empty());
    int exit_lines = 0;
    for (const std::string& line : lines) exit_lines += line.rfind("exit ", 0) == 0;
    EXPECT_GE(exit_lines, 2);
    EXPECT_EQ(f.count("stores"), 1u);

    // The same again: nothing carried over, nothing random.
    const CliResult again = run_cli({"engine", "search", "--level", "3", "--deterministic"});
    EXPECT_EQ(again.out, r.out);
}

// A node's first evaluation takes the capture lists its leaf decision built instead of building
// them again; searches of records from the opening to the endgame come out the same, node for
// node, when every evaluation builds them anew.
TEST(SearchCli, KeptLeafCaptureListsChangeNoSearch) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game.kif", "5"}, {"handicap.kif", "4"}, {"nyugyoku.kif", "5"}, {"game.csa", "4"}};
    for (const auto& [file, level] : cases) {
        const std::vector<std::string> args = {
            "engine",  "search", "--file",         source_dir() + "/tests/data/record/" + file,
            "--level", level,    "--deterministic"};
        const CliResult kept = run_cli(args);
        std::vector<std::string> rebuilt_args = args;
        rebuilt_args.push_back("--rebuild-leaf-captures");
        const CliResult rebuilt = run_cli(rebuilt_args);
        ASSERT_EQ(kept.status, 0) << file << ": " << kept.err;
        EXPECT_EQ(kept.out, rebuilt.out) << file << " at level " << level;
    }
}

// The selection replays the leaf decision's quick plan detections when the node values they
// read are unchanged. With --verify-leaf-plans every replay is checked against a fresh
// detection from the same state (the plan list compared whole, its stale tail included, since
// the plan caches copy it), and the search must print what it prints without the check.
TEST(SearchCli, ReplayedLeafPlansMatchFreshDetections) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"game.kif", "5"}, {"handicap.kif", "5"}, {"nyugyoku.kif", "5"}, {"game.csa", "5"}};
    long long replayed = 0;
    for (const auto& [file, level] : cases) {
        const std::vector<std::string> args = {
            "engine",  "search", "--file",         source_dir() + "/tests/data/record/" + file,
            "--level", level,    "--deterministic"};
        const CliResult plain = run_cli(args);
        std::vector<std::string> verify_args = args;
        verify_args.push_back("--verify-leaf-plans");
        const CliResult verified = run_cli(verify_args);
        ASSERT_EQ(plain.status, 0) << file << ": " << plain.err;
        ASSERT_EQ(verified.status, 0) << file << ": " << verified.err;
        const std::vector<std::string> lines = lines_of(verified.out);
        ASSERT_FALSE(lines.empty());
        const std::string& last = lines.back();
        ASSERT_EQ(last.rfind("leaf-plans replayed ", 0), 0u) << last;
        EXPECT_NE(last.find(" mismatches 0"), std::string::npos) << file << ": " << last;
        replayed += std::stoll(last.substr(std::string("leaf-plans replayed ").size()));
        EXPECT_EQ(verified.out.substr(0, verified.out.size() - last.size() - 1), plain.out)
            << file << " at level " << level;
    }
    // The records reach nodes whose leaf detections are replayed, or the check proves nothing.
    EXPECT_GT(replayed, 0);
}

TEST(SearchCli, WindowAndWidth) {
    // A window around nothing the root can reach: the value stays at or below its alpha.
    const CliResult low = run_cli(
        {"engine", "search", "--level", "1", "--window", "3000", "3001", "--deterministic"});
    ASSERT_EQ(low.status, 0) << low.err;
    const auto f = fields_of(lines_of(low.out));
    EXPECT_LE(std::stoi(f.at("value")), 3000);
    // --depth widens the full-selection plies: more nodes than the level's own width.
    const auto nodes_at = [](const char* depth) {
        const CliResult r =
            run_cli({"engine", "search", "--level", "1", "--depth", depth, "--deterministic"});
        EXPECT_EQ(r.status, 0) << r.err;
        return std::stoll(fields_of(lines_of(r.out)).at("nodes"));
    };
    EXPECT_LT(nodes_at("1"), nodes_at("3"));
}

TEST(SearchCli, RefusesBadOptions) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"engine", "search", "--window", "5"},
                                               {"engine", "search", "--window", "5", "-5"},
                                               {"engine", "search", "--window", "a", "b"},
                                               {"engine", "search", "--depth", "x"},
                                               {"engine", "search", "--level", "9"}}) {
        const CliResult r = run_cli(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace quendo::test
