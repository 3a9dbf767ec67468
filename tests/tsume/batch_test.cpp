// The mate-problem batch run over a temporary folder: a problem that mates, a broken file and
// a problem without mate each get their lines in the report, a file of another kind is not
// counted, and only what was solved is written back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/codec.h"
#include "platform/files.h"
#include "play/sound.h"
#include "settings/settings.h"
#include "solve_support.h"
#include "tsume/alt_mate.h"
#include "tsume/batch.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo {
namespace {

namespace fs = std::filesystem;

// A board diagram with gote's king on 11 and sente's pawn on 13; `hand` is sente's hand.
std::string bod(const std::string& hand, const std::string& author) {
    std::string t =
        "後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n";
    t += "| ・ ・ ・ ・ ・ ・ ・ ・v玉|一\n";
    t += "| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n";
    t += "| ・ ・ ・ ・ ・ ・ ・ ・ 歩|三\n";
    for (const char* rank : {"四", "五", "六", "七", "八", "九"})
        t += std::string("| ・ ・ ・ ・ ・ ・ ・ ・ ・|") + rank + "\n";
    t += "+---------------------------+\n先手の持駒：" + hand + "\n";
    if (!author.empty()) t += "作者：" + author + "\n";
    return t;
}

void write(const fs::path& path, const std::string& utf8) {
    ASSERT_TRUE(files::write_atomic(path.string(), codec::to_cp932(codec::lf_to_crlf(utf8))));
}

std::string read(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(files::read_all(path, bytes)) << path;
    return codec::crlf_to_lf(codec::from_cp932(bytes));
}

class Batch : public test::BackendFixture {
  protected:
    void SetUp() override {
        test::BackendFixture::SetUp();
        test::set_up_problem(ref::Pos{});
        dir = fs::temp_directory_path() / ("quendo_batch_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        write(dir / "a_mate.bod", bod("金　", "手書き"));
        write(dir / "b_broken.bod", "+---------------------------+\n| ・ ・ 王|九十\n?\n");
        write(dir / "c_nomate.bod", bod("歩　", ""));
        write(dir / "notes.txt", "not a problem\n");
        write(dir / "sub" / "d_mate.bod", bod("金　", ""));
        choices.folder = dir.string();
        batch_target_type = 2;
        batch_output_format = 0;
        batch_time_limit = 0;
        choices.comment = "テスト";
        tsume_method = 0;
        tsume_comment_record = 1;
    }
    void TearDown() override {
        fs::remove_all(dir);
        tsume_method = 0;
        test::BackendFixture::TearDown();
    }
    fs::path dir;
    tsume_batch_choices choices;  // solve only, no subfolders
};

TEST_F(Batch, ReportListsEveryProblemFile) {
    // With the program's clips the no-mate problem is told aloud too.
    platform::Folders folders = backend.folders();
    folders.program = test::source_dir() + "resources/";
    backend.set_folders(folders);
    backend.set_sounds_end_on_pump(true);
    voice_off = 0;
    message_voice = 1;
    batch_ui.speak_no_mate = speak_fuzumi;
    batch_ui.speak_time_over = speak_kire;
    ASSERT_EQ(run_tsume_batch(choices), 0);
    batch_ui = {};
    std::vector<std::string> heard;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::sound)
            heard.push_back(fs::path(e.text).stem().string());
    EXPECT_EQ(heard, std::vector<std::string>{"FUZUMI"});
    EXPECT_EQ(batch_count, 3) << "notes.txt is not a board file and sub/ is not walked";
    const std::string report = read(batch_report);
    EXPECT_EQ(report.rfind("--- " + batch_report + " ---\nQuendo V7.00 詰将棋連続実行結果\n", 0),
              0u)
        << report;
    EXPECT_NE(report.find("・詰将棋設定\n方式：短手数用\n"), std::string::npos) << report;
    EXPECT_NE(report.find("詰将棋時間制限：なし\n"), std::string::npos) << report;
    EXPECT_NE(report.find("コメント：テスト\n"), std::string::npos) << report;

    const std::size_t a = report.find("-----\n  1. a_mate.bod 手書き\n");
    const std::size_t b = report.find("-----\n  2. b_broken.bod \n***棋譜読み込みエラー\n");
    const std::size_t c = report.find("-----\n  3. c_nomate.bod \n**不詰** 0:00\n");
    ASSERT_NE(a, std::string::npos) << report;
    ASSERT_NE(b, std::string::npos) << report;
    ASSERT_NE(c, std::string::npos) << report;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    const std::string mate_line = report.substr(a, b - a);
    EXPECT_NE(mate_line.find("  1手 0:0"), std::string::npos) << mate_line;
    EXPECT_NE(mate_line.find("金"), std::string::npos) << mate_line;
    EXPECT_NE(report.find("\n終了日時："), std::string::npos);
    EXPECT_EQ(report.find("d_mate"), std::string::npos);

    // The solved problem is written as KIF with its solution; the others are not written.
    ASSERT_TRUE(fs::exists(dir / "a_mate.kif"));
    EXPECT_NE(read((dir / "a_mate.kif").string()).find("まで1手で詰み"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "b_broken.kif"));
    EXPECT_FALSE(fs::exists(dir / "c_nomate.kif"));
}

// The run's time limit holds after a proof as well: with method 1 and one minute, the
// clock passing the minute while the line is extracted ends that solve as out of time, and
// nothing is written back for it.
TEST_F(Batch, TimeLimitEndsASolveInItsExtraction) {
    tsume_method = 1;
    batch_time_limit = 1;
    struct hook_t {
        std::thread::id waiting_thread;
        platform::RecordingBackend* backend;
        int advanced = 0;
    } hook{std::this_thread::get_id(), &backend};
    set_tsume_poll_observer(
        [](void* p) {
            auto* h = static_cast<hook_t*>(p);
            if (std::this_thread::get_id() == h->waiting_thread || tsume_verify_state != 2) return;
            h->backend->advance_ms(61000);
            ++h->advanced;
        },
        &hook);
    const int r = run_tsume_batch(choices);
    set_tsume_poll_observer(nullptr, nullptr);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(hook.advanced, 1) << "the extraction ends at its first poll past the limit";
    const std::string report = read(batch_report);
    EXPECT_NE(report.find("詰将棋時間制限：1分\n"), std::string::npos) << report;
    EXPECT_NE(report.find("-----\n  1. a_mate.bod 手書き\n**時間切れ**\n"), std::string::npos)
        << report;
    EXPECT_FALSE(fs::exists(dir / "a_mate.kif"));
}

TEST_F(Batch, CheckingBoardFilesSolvesThemFirstAndWalksSubfolders) {
    choices.solve = 0;
    choices.check = 1;
    choices.subfolders = 1;
    yozume_time_limit_on = 0;
    ASSERT_EQ(run_tsume_batch(choices), 0);
    EXPECT_EQ(choices.solve, 1) << "a board diagram has no author's line to check";
    EXPECT_EQ(batch_count, 4);
    const std::string report = read(batch_report);
    EXPECT_NE(report.find("・余詰検査設定\n余詰検査時間制限：なし\n"), std::string::npos) << report;
    EXPECT_NE(report.find("余詰検出数：0 非限定検出数：0 手順前後：0 迂回：0\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("  4. d_mate.bod "), std::string::npos) << report;
    EXPECT_TRUE(fs::exists(dir / "sub" / "d_mate.kif"));
}

// A search that cannot start stops the run at the first problem it reaches: the report says
// why, the user is told once, and no record is written from a search that never ran.
TEST_F(Batch, NoSearchThreadStopsTheRunAtTheFirstSearch) {
    backend.set_workers_fail(true);
    ASSERT_EQ(run_tsume_batch(choices), 0);
    EXPECT_EQ(batch_count, 1);
    const std::string report = read(batch_report);
    EXPECT_NE(report.find("  1. a_mate.bod 手書き\n**探索スレッドを作成できません**\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("b_broken"), std::string::npos) << report;
    EXPECT_EQ(
        backend.messages(),
        std::vector<std::string>{"探索用のスレッドを作成できませんでした。連続実行を中止します。"});
    EXPECT_FALSE(fs::exists(dir / "a_mate.kif"));
}

// A link from a subfolder back to the batch folder is not walked (it would never end), and
// a second run over the written records adds no second solver line.
TEST_F(Batch, LinkLoopsAreNotWalkedAndASecondRunAddsNoSecondComment) {
    fs::create_directory_symlink(dir, dir / "sub" / "loop");
    choices.subfolders = 1;
    ASSERT_EQ(run_tsume_batch(choices), 0);
    EXPECT_EQ(batch_count, 4);

    batch_target_type = 0;  // now the written KIF records
    ASSERT_EQ(run_tsume_batch(choices), 0);
    const std::string kif = read((dir / "a_mate.kif").string());
    const std::size_t first = kif.find("(短)");
    ASSERT_NE(first, std::string::npos) << kif;
    EXPECT_EQ(kif.find("(短)", first + 1), std::string::npos) << kif;
}

}  // namespace
}  // namespace quendo
