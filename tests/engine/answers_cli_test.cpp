// quendo-cli engine answers: plans read from a file and walked under the threshold, the trace
// of the answers dispatched, and plan files refused whole with the line named.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/paths.h"

namespace quendo::test {
namespace {

bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

std::string plan_file(const std::string& name, const std::string& text) {
    const std::string path = make_temp_dir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The opening position: gote's plans are made up, the generators' candidates are not read
// here (their own tests pin them).
TEST(AnswersCli, WalksThePlansOfAFile) {
    const std::string plans = plan_file("plans.txt",
                                        "# code score from to extra_square extra_value\n"
                                        "20 30 22 77\r\n"
                                        "5 25 82 87\n"
                                        "\n"
                                        "24 20 22 88 55 53\n");
    const CliResult r = run_cli({"engine", "answers", "--plans", plans, "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("candidates")),
              "plans 3\n20 30 22 77 0 0\n5 25 82 87 0 0\n24 20 22 88 55 53\n"
              // A quarter of the first plan's 30: no capture is on at the opening.
              "threshold 7\n");
    // Code 5 has no answer; the walk goes on past it.
    EXPECT_TRUE(has_line(r.out, "trace 20 answer_major_attack"));
    EXPECT_TRUE(has_line(r.out, "trace 24 answer_exchange"));
    EXPECT_EQ(r.out.find("trace 5 "), std::string::npos);

    // Deeper than depth 4 only what reaches the threshold is answered.
    const CliResult high = run_cli(
        {"engine", "answers", "--plans", plans, "--trace", "--threshold", "25", "--depth", "5"});
    ASSERT_EQ(high.status, 0) << high.err;
    EXPECT_TRUE(has_line(high.out, "threshold 25"));
    EXPECT_TRUE(has_line(high.out, "trace 20 answer_major_attack"));
    EXPECT_EQ(high.out.find("trace 24"), std::string::npos);
}

TEST(AnswersCli, ForkAnswerShowsItsMode) {
    // After the bishop trade gote's bishop is in hand slot 112. Three of its drops fork the
    // pair 55, 53 from the same side of 55 (mode 1); the drop on 45 is alone (mode 0).
    const std::string plans = plan_file("forks.txt",
                                        "3 30 112 66 55 53\n3 30 112 77 55 53\n"
                                        "3 30 112 88 55 53\n3 20 112 45 56 0\n11 20 77 55\n");
    const CliResult r = run_cli({"engine", "answers", "--moves", "+7776FU,-3334FU,+8822UM,-3122GI",
                                 "--plans", plans, "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("trace 3 fork_answer 1\ntrace 3 fork_answer 1\ntrace 3 fork_answer 1\n"
                         "trace 3 fork_answer 0\ntrace 11 fork_answer 0\n"),
              std::string::npos)
        << r.out;
}

// After 7776FU the bishop on 88 may step to 77 against the rook's capture on 88 (78 is held
// twice, so it gets no cover); sente holds no pawn, so code 29 adds nothing.
TEST(AnswersCli, ShowsTheCandidatesOfTheAnswers) {
    const std::string plans = plan_file("corner.txt", "119 30 82 88\n29 25 22 77 78 0\n");
    const CliResult r =
        run_cli({"engine", "answers", "--moves", "+7776FU,-3334FU", "--plans", plans, "--trace"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("candidates 1\n88 77 30 0\ntrace 119 answer_corner_guard_77\n"
                         "trace 29 answer_cover_extra_if_pawn\n"),
              std::string::npos)
        << r.out;
}

TEST(AnswersCli, RefusesBadPlanFilesWhole) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"20 30 22 77\n20 30 22\n", "line 2: expected 'code score from to"},
        {"20 30 22 256\n", "line 1: to takes 0-255, not '256'"},
        {"20 30 22 77 x\n", "line 1: extra_square takes 0-255, not 'x'"},
        {"20 30 22 77 0 0 0\n", "line 1: expected"},
        {"20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n"
         "20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n20 30 22 77\n"
         "20 30 22 77\n",
         "line 13: more than 12 plans"},
    };
    for (const auto& c : cases) {
        const CliResult r =
            run_cli({"engine", "answers", "--plans", plan_file("bad.txt", c.text), "--trace"});
        EXPECT_EQ(r.status, 1) << c.text;
        EXPECT_EQ(r.out, "") << c.text;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"engine", "answers", "--plans", "/no/such/file"},
             {"engine", "answers", "--threshold", "x"},
             {"engine", "answers", "--ply", "100"},
             {"engine", "answers", "--side", "q"},
             {"engine", "answers", "--plans"},
         }) {
        const CliResult r = run_cli(args);
        EXPECT_EQ(r.status, 1) << args.back();
        EXPECT_EQ(r.out, "") << args.back();
        EXPECT_FALSE(r.err.empty());
    }
}

}  // namespace
}  // namespace quendo::test
