// quendo-cli engine eval: the value with each term's points, the lost king, the side and
// stage flags, and the refused arguments.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

// After the bishop exchange sente drops its bishop on 45; gote to move holds the other bishop.
const std::string dropped_bishop = "+7776FU,-3334FU,+8822UM,-3122GI,+0045KA";

TEST(EvalCli, PrintsTheValueAndEachTerm) {
    const CliResult r = run_cli({"engine", "eval", "--moves", dropped_bishop, "--terms"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "eval -20\n"
              "phase 1\nweight 27\nzone_factor 1\n"
              "tactical -18\nmaterial 81\npotential 10\nking_zone 2\nbig_pieces 9\nloose 0\n"
              "placement 2\ncastle -110\nshapes 0\nhands 4\nnoise 0\nentry 0\n"
              "before_adjust -20\nadjust 0\nking_lost 0\n"
              "lazy cut 0\n");
    struct flag_case {
        std::vector<std::string> extra;
        const char* out;
    };
    for (const flag_case& c : std::vector<flag_case>{
             // Sente, not the side to move, loses the hand term's sign.
             {{"--side", "b"}, "eval 178\n"},
             // A stage-2 think weighs the phase-1 node as phase 2 and doubles the sum.
             {{"--stage", "2"}, "eval 50\n"},
         }) {
        std::vector<std::string> args = {"engine", "eval", "--moves", dropped_bishop};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult e = run_cli(args);
        EXPECT_EQ(e.status, 0) << e.err;
        EXPECT_EQ(e.out, c.out) << args.back();
    }
}

// Sente's king on 19 under the gold on 18, which the pawn on 17 guards: no escape, so the
// value is -score_inf of an even game and no other term is reached.
TEST(EvalCli, KingWithoutEscapeIsLost) {
    const std::string path = make_temp_dir() + "mated.csa";
    std::ofstream(path) << "V2.2\n"
                           "P1 *  *  *  * -OU *  *  *  * \n"
                           "P2 *  *  *  *  *  *  *  *  * \n"
                           "P3 *  *  *  *  *  *  *  *  * \n"
                           "P4 *  *  *  *  *  *  *  *  * \n"
                           "P5 *  *  *  *  *  *  *  *  * \n"
                           "P6 *  *  *  *  *  *  *  *  * \n"
                           "P7 *  *  *  *  *  *  *  * -FU\n"
                           "P8 *  *  *  *  *  *  *  * -KI\n"
                           "P9 *  *  *  *  *  *  *  * +OU\n"
                           "+\n";
    const CliResult r = run_cli({"engine", "eval", "--file", path, "--terms"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find("tactical"))),
              "eval -13500\nphase 0\nweight 27\nzone_factor 1\ntactical -13500");
    EXPECT_NE(r.out.find("\nmaterial 0\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nking_lost 1\nlazy cut 0\n"), std::string::npos);
    EXPECT_EQ(run_cli({"engine", "eval", "--file", path, "--side", "w"}).out, "eval 5623\n");
}

TEST(EvalCli, RefusesBadArguments) {
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"engine", "eval", "--stage", "4"},
             {"engine", "eval", "--side", "q"},
             {"engine", "eval", "extra"},
             {"engine", "eval", "--moves", "+7775FU"},
         }) {
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
}

}  // namespace
}  // namespace quendo::test
