// quendo-cli engine gen kingzone: the minimum and the checks-saved flag reach the generator, and
// values it cannot take are refused with a message.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "support/paths.h"

namespace quendo::test {
namespace {

// After 7776FU 3334FU 8822UM 3122GI sente holds a bishop whose drops on 15, 24 and 33 check
// the king on 51; at ply 3 only the pattern step and its output run.
TEST(KingZoneCli, MinimumAndFlagReachTheGenerator) {
    const std::vector<std::string> node = {
        "engine", "gen", "kingzone", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI", "--ply", "3"};
    auto run = [&](const char* minimum, const char* flag) {
        std::vector<std::string> args = node;
        args.insert(args.end(), {"--min", minimum, "--flag", flag});
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    };
    // Flag 0: the generator lists the checks itself and leaves them out.
    EXPECT_EQ(run("0", "0"), "111 52 48 0\n111 31 27 0\n111 72 24 0\n111 32 24 0\n");
    // Flag 1: the saved list (empty in the driver, no check step ran) is taken unchanged.
    EXPECT_EQ(run("0", "1"), "111 15 58 0\n111 52 48 0\n111 24 27 0\n111 31 27 0\n111 33 27 0\n");
    // Minimum 45: below it at ply 3 every drop goes without a sacrifice test.
    EXPECT_EQ(run("45", "0"), "");
}

TEST(KingZoneCli, RefusesValuesItCannotTake) {
    for (const auto& [option, value, message] :
         {std::tuple{"--min", "256", "--min takes 0-255"},
          std::tuple{"--min", "x", "--min takes 0-255"},
          std::tuple{"--flag", "2", "--flag takes 0 or 1"}}) {
        const CliResult r = run_cli({"engine", "gen", "kingzone", option, value});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace quendo::test
