// The game analysis over the fixture record with a hand-built book and fixed engine and mate
// answers: the golden report, the comments, the side setting, the stops, the book and report
// failures, and the report-name rules.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gmock/gmock.h>

#include "analysis_fixture.h"
#include "play/replay.h"
#include "search/learn.h"
#include "search/node_hash.h"
#include "search/run_time.h"
#include "search/tt.h"
#include "settings/settings.h"
#include "support/scoped_env.h"
#include "tsume/mate_result.h"

namespace quendo::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AnalysisReportName, FromTheRecordsFileNamePart) {
    const struct {
        const char* path;
        bool has_file;
        const char* expected;
    } cases[] = {
        {"/home/u/records/game.kif", true, "/home/u/records/game-解析結果.txt"},
        {"/home/u/records/game.tar.kif", true, "/home/u/records/game.tar-解析結果.txt"},
        // A dot in a folder name is not the file's extension.
        {"/home/u/v1.2/game", true, "/home/u/v1.2/game-解析結果.txt"},
        {"game.csa", true, "game-解析結果.txt"},
        {"/home/u/records/game.kif", false, "/rec/解析結果.txt"},
        {"", true, "/rec/解析結果.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(analysis_report_name(c.path, c.has_file, "/rec/"), c.expected) << c.path;
    EXPECT_EQ(analysis_report_fallback("/no/such/game-解析結果.txt", "/tmp/"),
              "/tmp/game-解析結果.txt");
}

TEST(AnalysisThreshold, BandsByTheScoreMinusTheLevel) {
    const struct {
        int score, level, expected;
    } cases[] = {{0, 30, 170},     {199, 30, 170},  {-199, 0, 200},
                 {200, 30, 270},   {-200, 30, 270}, {1000, 30, 270},
                 {-1000, 30, 270}, {1001, 30, 470}, {-1001, 100, 400}};
    for (const auto& c : cases)
        EXPECT_EQ(analysis_threshold(c.score, c.level), c.expected) << c.score << " " << c.level;
}

TEST_F(AnalysisTest, GoldenReportOfTheFixtureRecord) {
    const int moves_before = kifu_length_moves();
    ASSERT_EQ(analyze_record(options()), analysis_done);
    EXPECT_EQ(analysis_last_report, dir + "game-解析結果.txt");
    std::string actual, golden;
    ASSERT_TRUE(files::read_all(analysis_last_report, actual));
    ASSERT_TRUE(files::read_all(data_dir() + "analysis/golden_report.txt", golden));
    EXPECT_EQ(actual, golden) << report_text();
    // The range's wave dash is a CP932 character (81 60), not the '?' of a lost conversion.
    EXPECT_NE(actual.find("\x91\xe6"
                          "1\x8e\xe8\x81\x60\x91\xe6"
                          "12"),
              std::string::npos);

    // The findings went into the record as comments of the move each one is about.
    EXPECT_EQ(kifu_length_moves(), moves_before);
    ASSERT_NE(kifu_comment_at(2), nullptr);
    EXPECT_THAT(*kifu_comment_at(2), HasSubstr("直前の悪手（△３四歩）をとがめる手"));
    ASSERT_NE(kifu_comment_at(3), nullptr);
    EXPECT_THAT(*kifu_comment_at(3), HasSubstr("定跡に登録されていない手です"));
    ASSERT_NE(kifu_comment_at(10), nullptr);
    EXPECT_THAT(*kifu_comment_at(10), HasSubstr("で詰みです（7手）"));
    EXPECT_EQ(kifu_comment_at(4), nullptr);
    // The board is left at the last position reached; the run's state is put back.
    EXPECT_EQ(cur_move_no, 12);
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(book_store.ref_count, 0);
    EXPECT_EQ(book_choice, (std::array<int, 2>{1, 1}));
}

TEST_F(AnalysisTest, WithoutStopNorCommentsEveryFindingBeepsAndTheRecordStays) {
    int dialogs = 0;
    analysis_hooks.finding_dialog = [&](const std::string&) { return ++dialogs, 0; };
    analysis_run_options o = options();
    o.write_to_record = 0;
    ASSERT_EQ(analyze_record(o), analysis_done);
    const auto lines = findings(report_text());
    int finding_count = 0;
    for (const auto& l : lines)
        if (l.rfind("第", 0) == 0) ++finding_count;
    EXPECT_EQ(dialogs, 0);
    // One beep per finding and one at the end of the run.
    EXPECT_EQ(beeps(), finding_count + 1);
    EXPECT_EQ(kifu_has_comments(), 0);
}

TEST_F(AnalysisTest, TheSideSettingKeepsTheFindingsAboutThatSidesMoves) {
    for (int side : {1, 2}) {
        analysis_table = {};
        analysis_run_options o = options();
        o.side = side;
        o.write_to_record = 0;
        ASSERT_EQ(analyze_record(o), analysis_done);
        const std::string text = report_text();
        EXPECT_THAT(text, HasSubstr(side == 1 ? "手番：先手\n" : "手番：後手\n"));
        int count = 0;
        for (const auto& l : findings(text)) {
            if (l.rfind("第", 0) != 0) continue;
            ++count;
            const int move = std::stoi(l.substr(3));
            EXPECT_EQ(move % 2, side == 1 ? 1 : 0) << l;
        }
        EXPECT_GT(count, 2) << side;
    }
}

TEST_F(AnalysisTest, StopInTheFindingDialogEndsTheReportAndKeepsTheFindingsSoFar) {
    std::vector<std::string> shown;
    analysis_hooks.finding_dialog = [&](const std::string& text) {
        shown.push_back(text);
        return shown.size() == 2 ? -1 : 0;
    };
    analysis_run_options o = options();
    o.stop_at_finding = 1;
    EXPECT_EQ(analyze_record(o), analysis_stopped);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              "第1手、▲７六歩：\r\n　定跡では、疑問手となっています。"
              "好手としては、▲２六歩があります。");
    const auto lines = findings(report_text());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "中断されました。");
    EXPECT_NE(kifu_comment_at(2), nullptr);
    EXPECT_EQ(kifu_comment_at(3), nullptr);
    EXPECT_EQ(cur_move_no, 1);
    EXPECT_EQ(busy_state, busy_kind::idle);
}

TEST_F(AnalysisTest, AScriptedCancelOfTheDialogStopsTooAndAStopCommandAtTheNextMove) {
    analysis_run_options o = options();
    o.stop_at_finding = 1;
    backend.script_dialogs({1, 2});
    EXPECT_EQ(analyze_record(o), analysis_stopped);
    EXPECT_EQ(findings(report_text()).size(), 3u);

    // The stop command during the engine's search at move 5 ends the run before move 6.
    analysis_table = {};
    o.stop_at_finding = 0;
    auto fixed = analysis_engine_hook;
    analysis_engine_hook = [&](int side, int seconds) {
        if (cur_move_no == 5) user_abort = 1;
        return fixed(side, seconds);
    };
    EXPECT_EQ(analyze_record(o), analysis_stopped);
    const auto lines = findings(report_text());
    EXPECT_EQ(lines.back(), "中断されました。");
    EXPECT_EQ(cur_move_no, 6);
    EXPECT_EQ(user_abort, 0);
}

// The run holds the engine's tables as a hint does (learning data included, with learning on)
// and gives every one of them back at its end.
TEST_F(AnalysisTest, TheEngineTablesLiveForTheRunOnly) {
    learning_enabled = 1;
    auto fixed = analysis_engine_hook;
    int calls = 0;
    analysis_engine_hook = [&](int side, int seconds) {
        ++calls;
        EXPECT_TRUE(tt_allocated());
        EXPECT_NE(mate_result, nullptr);
        EXPECT_EQ(learn_users, 1);
        return fixed(side, seconds);
    };
    EXPECT_EQ(analyze_record(options()), analysis_done);
    EXPECT_GT(calls, 0);
    EXPECT_FALSE(tt_allocated());
    EXPECT_EQ(mate_result, nullptr);
    EXPECT_EQ(learn_users, 0);
    EXPECT_FALSE(node_hash_allocated());
}

TEST_F(AnalysisTest, AnUnreadableBookStopsTheRunBeforeAnyReport) {
    book_file_table[0] = dir + "missing.qj2";
    const auto saved_levels = com_level;
    EXPECT_EQ(analyze_record(options()), analysis_no_book);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"定跡ファイルが読めませんので、解析を中止します。"});
    EXPECT_FALSE(files::exists(dir + "game-解析結果.txt"));
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(book_store.ref_count, 0);
    EXPECT_EQ(com_level, saved_levels);
}

// A report that cannot go beside its record goes to a folder only the user can write: the
// settings folder when it is private, else a private folder in the temporary folder, never a
// fixed name in a shared one where another user could plant a link.
TEST_F(AnalysisTest, TheReportFallsBackToAPrivateFolderThenGivesUp) {
    namespace fs = std::filesystem;
    const std::string temp = make_temp_dir();
    test::ScopedEnv tmpdir("TMPDIR", temp);
    set_current_file_name(dir + "no-such-folder/game.kif");
    platform::Folders folders = backend.folders();

    const std::string settings = make_temp_dir();
    folders.settings = settings;
    backend.set_folders(folders);
    EXPECT_EQ(analyze_record(options()), analysis_done);
    EXPECT_EQ(analysis_last_report, settings + "game-解析結果.txt");

    // A shared settings folder is passed over; a name in the temporary folder that another
    // user took for a link is passed over too, and the target of that link stays untouched.
    fs::permissions(settings, fs::perms::all | fs::perms::sticky_bit);
    backend.set_folders(folders);
    const std::string own = temp + "quendo-" + std::to_string(::geteuid());
    ASSERT_TRUE(files::write_atomic(dir + "victim", "keep"));
    fs::create_directory_symlink(dir, own);
    fs::create_symlink(dir + "victim", own + "/game-解析結果.txt");
    EXPECT_EQ(analyze_record(options()), analysis_done);
    EXPECT_EQ(analysis_last_report.rfind(temp + "quendo-", 0), 0u) << analysis_last_report;
    EXPECT_EQ(analysis_last_report.find(own + "/"), std::string::npos) << analysis_last_report;
    std::string kept;
    ASSERT_TRUE(files::read_all(dir + "victim", kept));
    EXPECT_EQ(kept, "keep");

    tmpdir.set(temp + "no-such-folder");
    EXPECT_EQ(analyze_record(options()), analysis_no_report);
    ASSERT_FALSE(messages().empty());
    EXPECT_THAT(messages().back(),
                StartsWith(dir + "no-such-folder/game-解析結果.txt が作成できません。\n"));
    EXPECT_THAT(messages().back(), HasSubstr("保存先のフォルダがありません。"));
    EXPECT_EQ(busy_state, busy_kind::idle);
    EXPECT_EQ(book_store.ref_count, 0);

    // A report path given by the caller is never replaced by another.
    tmpdir.set(temp);
    analysis_run_options o = options();
    o.report_path = dir + "no-such-folder/mine.txt";
    EXPECT_EQ(analyze_record(o), analysis_no_report);
    EXPECT_THAT(messages().back(),
                StartsWith(dir + "no-such-folder/mine.txt が作成できません。\n"));
    EXPECT_THAT(messages().back(), HasSubstr("保存先のフォルダがありません。"));
}

TEST_F(AnalysisTest, ARecordWithoutAFileReportsIntoTheRecordFolder) {
    set_current_file_name("");
    record_name = new_record_name;
    EXPECT_EQ(analyze_record(options()), analysis_done);
    EXPECT_EQ(analysis_last_report, dir + "解析結果.txt");
    EXPECT_THAT(report_text(), HasSubstr("棋譜：(新規棋譜)\n"));
}

TEST_F(AnalysisTest, TheProposedRangeFollowsTheCurrentPosition) {
    replay_goto(kifu_length_moves());
    EXPECT_EQ(analysis_proposed_start(), 1);
    EXPECT_EQ(analysis_proposed_end(), 12);
    replay_goto(4);
    EXPECT_EQ(analysis_proposed_start(), 5);
}

TEST_F(AnalysisTest, AfterElevenPositionsWithoutBookTheBookIsNotAsked) {
    ASSERT_EQ(book_load_play(2), 0);
    replay_goto(0);
    analysis_report report;
    for (const int misses : {10, 11}) {
        book_miss_count = misses;
        book_engine_node = nullptr;
        const int r = analyze_book_move(report, "第1手、▲７六歩：", 0);
        EXPECT_EQ(r, misses == 10 ? 3 : 0) << misses;
        EXPECT_EQ(book_miss_count, misses == 10 ? 0 : 11);
    }
    book_release_play();
}

TEST_F(AnalysisTest, AnOtherHandicapSkipsTheBookPart) {
    analysis_report report;
    ASSERT_TRUE(report.open(dir + "r.txt", "h\n"));
    replay_goto(0);
    teai = teai_other;
    analysis_engine_hook = nullptr;
    analysis_mate_hook = nullptr;
    // Nothing asked of the book, the mate search or the engine: no items but the book.
    EXPECT_EQ(analyze_move(report, 0, 1, 1, 1), 0);
    EXPECT_EQ(report.text(), "h\n");
    teai = teai_even;
}

TEST_F(AnalysisTest, TheDriverRunsTheSameAnalysisHeadlessAndRepeatably) {
    const std::string out = dir + "cli.txt";
    const std::vector<std::string> args = {"analyse", record_path, "--deterministic",
                                           "--items", "5",         "--book",
                                           book_path, "--report",  out};
    const CliResult first = run_cli(args);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, report_text(out));
    const auto lines = findings(first.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "第1手、▲７六歩：定跡では、疑問手となっています。好手としては、▲２六歩があります。");
    EXPECT_EQ(run_cli(args).out, first.out);

    const CliResult range = run_cli({"analyse", record_path, "--deterministic", "--items", "4",
                                     "--from", "5", "--to", "8", "--level", "0", "--report", out});
    ASSERT_EQ(range.status, 0) << range.err;
    EXPECT_THAT(range.out, HasSubstr("範囲：第5手～第8手\n"));
    EXPECT_THAT(range.out, HasSubstr("検出レベル：0\n"));
    const CliResult bad = run_cli({"analyse", record_path, "--level", "101"});
    EXPECT_NE(bad.status, 0);
    EXPECT_THAT(bad.err, HasSubstr("--level takes a number from 0 to 100"));
}

// The driver run from some folder leaves its learning file in the user's data folder.
TEST_F(AnalysisTest, TheDriverKeepsTheLearningFileInTheUsersDataFolder) {
    const std::string work = dir + "work/";
    ASSERT_TRUE(files::make_directories(work));
    const std::filesystem::path before = std::filesystem::current_path();
    const test::ScopedEnv config("XDG_CONFIG_HOME", dir + "config");
    std::filesystem::current_path(work);
    const CliResult r = run_cli(
        {"analyse", record_path, "--deterministic", "--items", "4", "--report", dir + "cli.txt"});
    std::filesystem::current_path(before);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_TRUE(files::exists(dir + "config/VELMORA/Quendo7/HIRATE.LRN"));
}

// The driver's --report names the one file the caller wants: when it cannot be written the run
// fails with the reason, and a FIFO (as a device would be) is left what it is.
TEST_F(AnalysisTest, TheDriverFailsWhenItsReportCannotBeWritten) {
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir + "no-such-folder/r.txt", "保存先のフォルダがありません。"},
        {dir + "fifo", "通常のファイルではありません。"},
        {"/dev/null", "通常のファイルではありません。"},
    };
    for (const auto& [out, reason] : cases) {
        SCOPED_TRACE(out);
        const CliResult r = run_cli({"analyse", record_path, "--deterministic", "--items", "5",
                                     "--book", book_path, "--report", out});
        EXPECT_NE(r.status, 0);
        EXPECT_THAT(r.err, HasSubstr(out + " が作成できません。\n"));
        EXPECT_THAT(r.err, HasSubstr(reason)) << "the reason follows";
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "fifo"));
}

}  // namespace
}  // namespace quendo::test
