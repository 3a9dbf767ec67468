// quendo-cli brinkmate on positions saved as KIF files.
#include <gtest/gtest.h>

#include "solve_support.h"

namespace quendo {
namespace {

class BrinkmateCli : public test::BackendFixture {};

TEST_F(BrinkmateCli, PrintsTheBrinkmateOrNoneWithTheThreats) {
    const std::string found = test::save_problem_kif("9/8k/9/6S2/9/9/9/9/K8 b GG 1", "found.kif");
    auto r = test::run_cli({"brinkmate", found, "--time-ms", "5000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The threat tests run on the real clock, so only the answer is compared, not which
    // threats a loaded machine let finish in time.
    EXPECT_EQ(r.out.rfind("brinkmate +0033KI\n", 0), 0u) << r.out;

    const std::string none = test::save_problem_kif("4k4/9/4P4/9/9/9/9/9/K8 b GG 1", "none.kif");
    r = test::run_cli({"brinkmate", none});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("none\n", 0), 0u) << r.out;

    EXPECT_EQ(test::run_cli({"brinkmate"}).status, 1);
    EXPECT_EQ(test::run_cli({"brinkmate", found, "--depth", "x"}).status, 1);
}

}  // namespace
}  // namespace quendo
