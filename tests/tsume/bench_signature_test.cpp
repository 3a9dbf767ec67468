// The search signature: quendo-cli bench over the committed positions and problems prints the
// same perft counts, mate-search node counts and engine thinks as the committed expectation. A
// change that alters it changes what a search does; its commit says so and updates the expectation.
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo {
namespace {

TEST(BenchSignature, MatchesTheCommittedValue) {
    std::ifstream in(test::data_dir() + "bench/signature.expected");
    ASSERT_TRUE(in);
    std::ostringstream expected;
    expected << in.rdbuf();
    const auto r = test::run_cli({"bench", test::data_dir() + "bench/signature.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The extraction's moves are reported last and stay outside the signature: a faster
    // extraction of the same lines keeps it.
    const std::string tail = "extraction nodes ";
    const std::size_t at = r.out.rfind(tail);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\n', at), r.out.size() - 1);
    EXPECT_EQ(r.out.substr(0, at), expected.str());
}

TEST(BenchSignature, RefusesABadList) {
    const std::string dir = test::make_temp_dir();
    const std::string path = dir + "bad.txt";
    struct bad_line {
        const char* line;
        const char* message;
    };
    for (const bad_line& c : std::vector<bad_line>{
             {"mate 9/9/9/9/9/9/9/9/9 b X 1", "bad.txt:1: bad position"},
             {"think 8 --teai 0", "bad.txt:1: think level must be 0..7"},
             {"think 1 --seconds 0 --teai 0", "bad.txt:1: think --seconds must be 1..86400"},
             {"think 1 --seconds x --teai 0", "bad.txt:1: think --seconds must be 1..86400"},
             {"think 1 --seconds", "bad.txt:1: think --seconds must be 1..86400"},
             {"think 1 --teai 0 --seconds 5", "bad.txt:1: think takes --teai, --moves or sfen"},
             {"think 1 --file game.kif", "bad.txt:1: think takes --teai, --moves or sfen"},
             {"think 1 sfen 9/9/9", "bad.txt:1: think sfen takes BOARD SIDE HANDS NUMBER"},
             {"think 1 sfen 4k4/9/9/9/9/9/9/9/4K4 x - 1", "bad.txt:1: bad position"},
             {"think 1 --moves +7776FU,+2726FU", "bad.txt:1: "},
             {"walk 3", "bad.txt:1: expected perft, mate or think"}}) {
        std::ofstream(path) << c.line << "\n";
        const auto r = test::run_cli({"bench", path});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_EQ(r.out, "") << c.line;
    }
    EXPECT_EQ(test::run_cli({"bench", dir + "missing.txt"}).status, 1);
}

}  // namespace
}  // namespace quendo
