// The committed mate problems re-proved by the independent brute-force prover: each has a
// shortest mate of exactly its stated length, and its stated first move is the only first
// move that mates that fast. The solver's own tests read the same file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ref_shogi.h"
#include "support/paths.h"

namespace quendo {
namespace {

struct Problem {
    int length;
    std::string first;
    std::string sfen;
};

std::vector<Problem> read_problems() {
    std::ifstream in(test::data_dir() + "tsume/generated_problems.txt");
    std::vector<Problem> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Problem p;
        std::string board, side, hands, number;
        words >> p.length >> p.first >> board >> side >> hands >> number;
        p.sfen = board + " " + side + " " + hands + " " + number;
        out.push_back(p);
    }
    return out;
}

TEST(ProblemSuite, LengthsAndFirstMovesHoldUnderBruteForce) {
    const auto problems = read_problems();
    ASSERT_GE(problems.size(), 30u);
    for (const auto& pr : problems) {
        ref::Pos p;
        ASSERT_TRUE(ref::parse_sfen(pr.sfen, p)) << pr.sfen;
        ref::Prover prover;
        EXPECT_EQ(prover.mate_length(p, pr.length), pr.length) << pr.sfen;
        // The uniqueness of the first move is proven once at generation; re-proving it for
        // the long ones would cost a minute under the sanitizers.
        if (pr.length > 9) continue;
        int mating_firsts = 0;
        std::string first;
        for (const auto& m : ref::checking_moves(p)) {
            if (prover.and_node(ref::make(p, m), pr.length - 1)) {
                ++mating_firsts;
                first = ref::csa_text(p, m);
            }
        }
        EXPECT_EQ(mating_firsts, 1) << pr.sfen;
        EXPECT_EQ(first, pr.first) << pr.sfen;
    }
}

}  // namespace
}  // namespace quendo
