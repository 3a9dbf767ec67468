// quendo-cli engine pattern: the row and move of a shape, the side asked, the depth limit of
// the level, and the refused arguments.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

// Gote's king in the corner on 11 with sente's gold on 23 and a bishop in sente's hand.
std::string corner_bishop_file() {
    const std::string path = make_temp_dir() + "pattern.csa";
    std::ofstream out(path);
    out << "V2.2\n"
           "P1 *  *  *  *  *  *  *  * -OU\n"
           "P2 *  *  *  *  *  *  *  *  * \n"
           "P3 *  *  *  *  *  *  * +KI * \n"
           "P4 *  *  *  *  *  *  *  *  * \n"
           "P5 *  *  *  *  *  *  *  *  * \n"
           "P6 *  *  *  *  *  *  *  *  * \n"
           "P7 *  *  *  *  *  *  *  *  * \n"
           "P8 *  *  *  *  *  *  *  *  * \n"
           "P9 *  *  *  * +OU *  *  *  * \n"
           "P+00KA\n"
           "+\n";
    return path;
}

TEST(PatternCli, PrintsTheRowAndMoveOrNone) {
    const std::string file = corner_bishop_file();
    struct cli_case {
        std::vector<std::string> extra;
        const char* out;
    };
    for (const cli_case& c : std::vector<cli_case>{
             {{}, "pattern 20 KA 33\n"},
             {{"--side", "w"}, "none\n"},
             {{"--level", "0", "--depth", "1"}, "pattern 20 KA 33\n"},
             {{"--level", "0", "--depth", "2"}, "none\n"},
         }) {
        std::vector<std::string> args = {"engine", "pattern", "--file", file};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << args.back();
    }
}

TEST(PatternCli, RefusesBadArguments) {
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"engine", "pattern", "--level", "8"},
             {"engine", "pattern", "--side", "q"},
             {"engine", "pattern", "extra"},
         }) {
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace quendo::test
