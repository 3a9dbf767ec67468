// Every fixture read, written as KIF (and KI2), and read again gives the same record.
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include <regex>

#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/record_dump.h"
#include "record/record_files.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

// Adds nothing to RecordTest, whose SetUp empties the record once per test; a test that reads a
// file back clears it again with reset_record_world(), so that nothing of the written record can
// stand in for what the reader missed.
class RoundTrip : public RecordTest {};

// A name added here must survive the trip through KIF with its whole dump unchanged, times and
// comments included, and the trip through all the forms of kKi2Forms apart from times and the
// comments on result moves.
const char* const kFixtures[] = {"game.kif",
                                 "handicap.kif",
                                 "game.ki2",
                                 "tsume.bod",
                                 "game.csa",
                                 "nyugyoku.kif",
                                 "silvers.kif",
                                 "expected_even.kif",
                                 "expected_tsume.kif",
                                 "expected_columns.ki2",
                                 "expected_halfwidth.ki2"};

// KI2 carries no times and no comments on result moves.
std::string without_times_and_result_comments(const std::string& dump) {
    // "+6766FU T3" becomes "+6766FU T0".
    std::string out = std::regex_replace(dump, std::regex(" T[0-9]+"), " T0");
    // Relies on the times being zeroed first, since the pattern looks for T0: "%TORYO T1
    // comment:\"...\"" has become "%TORYO T0 comment:\"...\"" and ends as "%TORYO T0". Comments on
    // ordinary moves have no % word before them and stay in the comparison.
    return std::regex_replace(out, std::regex("(%[A-Z_0-9]+ T0) comment:\"[^\"]*\""), "$1");
}

// The KI2 forms the writer has: full-width or half-width moves with relative words, the KIF
// move texts (with origins) that the marks setting 4 asks for, and the user-font side marks.
struct Ki2Form {
    // Different for each form, because all six files are written before the first is read back.
    const char* file;
    int halfwidth;
    int marks;
    int gaiji;
} const kKi2Forms[] = {{"full.ki2", 0, 2, 0},     {"half.ki2", 1, 2, 0},
                       {"kif_full.ki2", 0, 4, 0}, {"kif_half.ki2", 1, 4, 0},
                       {"gaiji.ki2", 0, 1, 1},    {"gaiji_kif.ki2", 1, 4, 1}};

// The record is read once and written seven times before the reset clears it. That reset also puts
// the KI2 settings back to their defaults, so the reader has to recognise each form from the text
// and gets no help from the settings it was written with.
TEST_F(RoundTrip, FixturesThroughKifAndKi2) {
    std::string dir = make_temp_dir();
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        reset_record_world();
        ASSERT_EQ(kifu_read_any(record_data(name)), 0) << kifu_read_error;
        const std::string original = record_dump();
        ASSERT_EQ(kifu_write_kif(dir + "a.kif"), 0);
        for (const auto& form : kKi2Forms) {
            ki2_halfwidth = form.halfwidth;
            ki2_marks_setting = form.marks;
            gaiji_in_files = form.gaiji;
            ASSERT_EQ(kifu_write_ki2(dir + form.file), 0) << form.file;
        }

        reset_record_world();
        ASSERT_EQ(kifu_read_any(dir + "a.kif"), 0) << kifu_read_error;
        EXPECT_EQ(record_dump(), original);

        for (const auto& form : kKi2Forms) {
            SCOPED_TRACE(form.file);
            reset_record_world();
            ASSERT_EQ(kifu_read_any(dir + form.file), 0) << kifu_read_error;
            EXPECT_EQ(without_times_and_result_comments(record_dump()),
                      without_times_and_result_comments(original));
        }
    }
}

// The round trip compares two readings with each other and would not notice something lost in
// both; here the contents are checked against fixed values. The files are read one after another
// without a reset, so each reading must also replace the record before it.
TEST_F(RoundTrip, FixtureContents) {
    ASSERT_EQ(kifu_read_any(record_data("game.kif")), 0) << kifu_read_error;
    std::string dump = record_dump();
    // The dump writes a line end inside a comment as a backslash and an n, hence the doubled
    // backslash.
    EXPECT_NE(dump.find("7 - %TORYO T1 comment:\"先手投了\\n\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("4 4:2 -8485FU T7 bookmark:\"急戦\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("7 4:2/7:2 +6766FU T3"), std::string::npos) << dump;

    ASSERT_EQ(kifu_read_any(record_data("game.csa")), 0) << kifu_read_error;
    EXPECT_EQ(record_main_line_csa(),
              "+7776FU,T10\n-3334FU,T7\n+8822UM,T3\n-3122GI,T2\n+0055KA,T20\n%TORYO\n");
    EXPECT_EQ(player_names[1], "先手CSA");
    EXPECT_EQ(custom_start_flag, 0);

    ASSERT_EQ(kifu_read_any(record_data("handicap.kif")), 0) << kifu_read_error;
    EXPECT_EQ(teai, 1);
    EXPECT_EQ(player_names[0], "上手さん");

    ASSERT_EQ(kifu_read_any(record_data("tsume.bod")), 0) << kifu_read_error;
    EXPECT_EQ(kifu_tsume_flag, 1);
    EXPECT_EQ(ply_board[0][11], gote | 8);
}

// The rooks return to the same position every four moves, and play() must still accept each move.
// Sente makes move 1203, so the resignation is gote's, as move 1204.
TEST_F(RoundTrip, ThousandsOfMovesKeepTheirNumbersAndTimes) {
    const char* cycle[] = {"+2838HI", "-8272HI", "+3828HI", "-7282HI"};
    for (int i = 0; i < 1203; ++i) ASSERT_EQ(play(cycle[i % 4], i % 50), 0) << i;
    ASSERT_EQ(play_result(kifu_resign, 9), 0);
    kifu_go_to_start();
    std::string original = record_dump();
    std::string dir = make_temp_dir();
    ASSERT_EQ(kifu_write_kif(dir + "long.kif"), 0);
    std::string text = read_cp932_file(dir + "long.kif");
    // Move 1000 is i = 999: 999 % 4 = 3 picks -7282HI, and 999 % 50 = 49 gives the seconds. The
    // search stops at the slash, leaving the running total to the dump comparison.
    EXPECT_NE(text.find("1000 ８二飛(72)   ( 0:49/"), std::string::npos);
    ki2_halfwidth = 1;
    ASSERT_EQ(kifu_write_ki2(dir + "long.ki2"), 0);
    reset_record_world();
    ASSERT_EQ(kifu_read_any(dir + "long.kif"), 0) << kifu_read_error;
    EXPECT_EQ(record_dump(), original);
    reset_record_world();
    ASSERT_EQ(kifu_read_any(dir + "long.ki2"), 0) << kifu_read_error;
    EXPECT_EQ(without_times_and_result_comments(record_dump()),
              without_times_and_result_comments(original));
}

TEST_F(RoundTrip, ConvertWritesWhatSaveAsWrites) {
    std::string dir = make_temp_dir();
    CliResult r = run_cli({"convert", record_data("game.kif"), dir + "out.ki2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Loads the same game here, so that kifu_ki2_text() and the record_dump() further down have a
    // record to make the expected output from.
    ASSERT_EQ(kifu_read_any(record_data("game.kif")), 0);
    std::string written;
    ASSERT_TRUE(files::read_all(dir + "out.ki2", written));
    EXPECT_EQ(written, kifu_file_bytes(kifu_ki2_text()));

    r = run_cli({"dump", record_data("game.kif")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, record_dump());

    r = run_cli({"moves", record_data("game.csa")});
    ASSERT_EQ(r.status, 0) << r.err;
    // Spelled out, because the record loaded above is game.kif and not this one.
    EXPECT_EQ(r.out, "+7776FU,T10\n-3334FU,T7\n+8822UM,T3\n-3122GI,T2\n+0055KA,T20\n%TORYO\n");

    r = run_cli({"dump", dir + "missing.kif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ファイルがありません。"), std::string::npos);

    // A write that fails says the system's reason, not only the file.
    r = run_cli({"convert", record_data("game.kif"), dir + "no/such/out.kif"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such/out.kif"), std::string::npos) << r.err;
    // The folder no/such was never made, so opening the file gives ENOENT; strerror supplies the
    // wording, which differs between systems.
    EXPECT_NE(r.err.find(std::strerror(ENOENT)), std::string::npos) << r.err;
}

}  // namespace
}  // namespace quendo::test
