// The search signature: quendo-cli bench over the committed positions and problems prints the
// same perft counts and mate-search node counts as the committed expectation. A change that
// alters it changes what a search does; its commit says so and updates the expectation.
#include <fstream>
#include <sstream>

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
    std::ofstream(path) << "mate 9/9/9/9/9/9/9/9/9 b X 1\n";
    const auto r = test::run_cli({"bench", path});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad.txt:1: bad position"), std::string::npos) << r.err;
    EXPECT_EQ(test::run_cli({"bench", dir + "missing.txt"}).status, 1);
}

}  // namespace
}  // namespace quendo
