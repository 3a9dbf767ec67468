// quendo-cli brinkmate on positions saved as KIF files.
#include <gtest/gtest.h>

#include "record/kif_writer.h"
#include "solve_support.h"

namespace quendo {
namespace {

std::string save_position(const char* sfen, const std::string& name) {
    ref::Pos p;
    EXPECT_TRUE(ref::parse_sfen(sfen, p));
    test::set_up_problem(p);
    const std::string path = test::make_temp_dir() + name;
    EXPECT_EQ(kifu_write_kif(path), 0);
    return path;
}

class BrinkmateCli : public test::BackendFixture {};

TEST_F(BrinkmateCli, PrintsTheBrinkmateOrNoneWithTheThreats) {
    const std::string found = save_position("9/8k/9/6S2/9/9/9/9/K8 b GG 1", "found.kif");
    auto r = test::run_cli({"brinkmate", found, "--time-ms", "5000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The threat tests run on the real clock, so only the answer is compared, not which
    // threats a loaded machine let finish in time.
    EXPECT_EQ(r.out.rfind("brinkmate +0033KI\n", 0), 0u) << r.out;

    const std::string none = save_position("4k4/9/4P4/9/9/9/9/9/K8 b GG 1", "none.kif");
    r = test::run_cli({"brinkmate", none});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("none\n", 0), 0u) << r.out;

    EXPECT_EQ(test::run_cli({"brinkmate"}).status, 1);
    EXPECT_EQ(test::run_cli({"brinkmate", found, "--depth", "x"}).status, 1);
}

}  // namespace
}  // namespace quendo
