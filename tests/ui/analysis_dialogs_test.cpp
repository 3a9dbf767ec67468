// The analysis dialogs under the offscreen platform, and the analysis command run from the
// game menu with the dialogs answered by the script.
#include <QApplication>
#include <QCheckBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "analysis/analysis.h"
#include "app/analysis_dialogs.h"
#include "platform/codec.h"
#include "shell/command_ids.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

// Drives the two analysis dialogs directly, then runs the whole analysis through its menu command.
// The dialog cases set values, click and read back the widgets. The command cases copy a record
// into the test folder, load it, put a hook in place of the mate search, and check the report file
// and the events the backend recorded. Scripted answers must be queued before the command runs,
// and the hook is cleared after it.
class AnalysisDialogs : public ShellTest {};

TEST_F(AnalysisDialogs, TheItemBoxesEnableTheirTimesAndKeepTheValues) {
    app::AnalyzeDialogValues v;
    v.mate = 0;
    v.engine_seconds = 45;
    app::CAnalyzeDlg dialog(nullptr, v);
    EXPECT_FALSE(dialog.mate_seconds_box()->isEnabled());
    EXPECT_TRUE(dialog.engine_seconds_box()->isEnabled());

    // Off and on again: the seconds must survive the time the box spent disabled.
    dialog.engine_box()->click();
    EXPECT_FALSE(dialog.engine_seconds_box()->isEnabled());
    dialog.engine_box()->click();
    EXPECT_TRUE(dialog.engine_seconds_box()->isEnabled());
    EXPECT_EQ(dialog.engine_seconds_box()->value(), 45);
    dialog.mate_box()->click();
    EXPECT_TRUE(dialog.mate_seconds_box()->isEnabled());

    const app::AnalyzeDialogValues out = dialog.values();
    EXPECT_EQ(out.mate, 1);
    EXPECT_EQ(out.engine, 1);
    EXPECT_EQ(out.engine_seconds, 45);
    EXPECT_EQ(dialog.level_box()->minimum(), 0);
    EXPECT_EQ(dialog.level_box()->maximum(), 100);
    EXPECT_EQ(dialog.engine_seconds_box()->maximum(), 180);
    // The spin box goes up to 1000 although OK takes no more than 180, so that limit has to be
    // enforced when the dialog is accepted.
    EXPECT_EQ(dialog.mate_seconds_box()->maximum(), 1000);
}

TEST_F(AnalysisDialogs, AMateTimeAbove180IsRefusedOnOk) {
    app::CAnalyzeDlg dialog(nullptr, app::AnalyzeDialogValues{});
    dialog.show();
    // 200 is inside the spin box's own range, so it is not clamped here and reaches the check in
    // accept.
    dialog.mate_seconds_box()->setValue(200);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    std::vector<std::string> boxes;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::message_box) boxes.push_back(e.text);
    EXPECT_EQ(boxes, std::vector<std::string>{"1 から 180 までの整数を入力してください。"});

    // The limit itself is allowed: 180 passes where 200 was refused.
    dialog.mate_seconds_box()->setValue(180);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(AnalysisDialogs, TheFindingDialogShowsTheTextAndOpensWhereItWasLeft) {
    // The position is static and shared by all instances, so the test starts from a known value
    // and puts it back at the end.
    app::CAnalyzeResultDlg::remembered = {0, 0};
    {
        app::CAnalyzeResultDlg dialog(nullptr,
                                      "第3手、▲６六歩：\r\n　定跡に登録されていない手です。");
        EXPECT_EQ(dialog.text_box()->toPlainText().toStdString(),
                  "第3手、▲６六歩：\n　定跡に登録されていない手です。");
        EXPECT_TRUE(dialog.text_box()->isReadOnly());
        dialog.show();
        dialog.move(123, 77);
        // Lets the window system's events for the move arrive before done records the position.
        QApplication::processEvents();
        dialog.done(QDialog::Accepted);
    }
    EXPECT_EQ(app::CAnalyzeResultDlg::remembered, QPoint(123, 77));
    app::CAnalyzeResultDlg next(nullptr, "x");
    EXPECT_EQ(next.pos(), QPoint(123, 77));

    // A negative coordinate is brought back to 0 on its own axis, while y stays at 60.
    app::CAnalyzeResultDlg::remembered = {-40, 60};
    app::CAnalyzeResultDlg off_screen(nullptr, "x");
    EXPECT_EQ(off_screen.pos(), QPoint(0, 60));
    app::CAnalyzeResultDlg::remembered = {0, 0};
}

TEST_F(AnalysisDialogs, TheScriptedFindingDialogContinuesOrStops) {
    // Answers are used in order: 1 lets the analysis go on and gives 0, 2 stops it and gives -1.
    backend.script_dialogs({1, 2});
    EXPECT_EQ(app::show_finding_dialog(nullptr, "a"), 0);
    EXPECT_EQ(app::show_finding_dialog(nullptr, "b"), -1);
}

TEST_F(AnalysisDialogs, TheGameMenuCommandRunsTheAnalysisAndOpensTheReport) {
    start();
    std::string bytes;
    ASSERT_TRUE(files::read_all(data_dir() + "analysis/game.kif", bytes));
    const std::string record = dir + "records/game.kif";
    ASSERT_TRUE(files::write_atomic(record, bytes));
    ASSERT_EQ(load_record_file(record), 0);
    analyze_settings.items = 3;
    // With stopping off no finding dialog opens, so the single scripted answer below is enough for
    // the run.
    analyze_settings.stop_at_finding = 0;
    // While the run asks for mates, the file, edit, board-editing, book and help menus are
    // grey and the game and view menus are not.
    std::vector<bool> enabled_during;
    analysis_mate_hook = [&](int, int, move_pair) {
        // The hook is called repeatedly; only the first call records the menus.
        if (enabled_during.empty())
            for (QAction* menu : application->frame()->menuBar()->actions())
                enabled_during.push_back(menu->isEnabled());
        return analysis_mate_answer{};
    };
    backend.script_dialogs({1});
    ASSERT_TRUE(app::run_command(cmd::analyze));
    // The hook holds a reference to enabled_during, so it must not outlive this test.
    analysis_mate_hook = nullptr;
    // In menu bar order: only the third and the sixth of the seven menus stay enabled.
    EXPECT_EQ(enabled_during, (std::vector<bool>{false, false, true, false, false, true, false}));
    const std::string report = dir + "records/game-解析結果.txt";
    ASSERT_TRUE(files::read_all(report, bytes));
    // The file is CP932 with CRLF line ends. Searching backwards from position 0 can match only at
    // the start, so this checks the heading as a prefix.
    EXPECT_EQ(codec::from_cp932(bytes).rfind("Quendo V7.00 棋譜解析結果\r\n", 0), 0u);
    EXPECT_NE(codec::from_cp932(bytes).find("範囲：第1手～第12手\r\n"), std::string::npos);
    std::vector<std::string> opened;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::document) opened.push_back(e.text);
    EXPECT_EQ(opened, std::vector<std::string>{report});
    EXPECT_EQ(busy_state, busy_kind::idle);
    // The run must leave no menu grey once it is idle again.
    for (QAction* menu : application->frame()->menuBar()->actions()) EXPECT_TRUE(menu->isEnabled());
}

// When the report cannot be made beside the record (a folder holds its name here, which stops
// root too), the command writes it to the private settings folder and opens it from there.
TEST_F(AnalysisDialogs, AReportThatCannotGoBesideTheRecordGoesToTheSettingsFolder) {
    start();
    std::string bytes;
    ASSERT_TRUE(files::read_all(data_dir() + "analysis/game.kif", bytes));
    const std::string record = dir + "records/game.kif";
    ASSERT_TRUE(files::write_atomic(record, bytes));
    ASSERT_TRUE(files::make_directories(dir + "records/game-解析結果.txt/"));
    // A file inside keeps the folder from being empty, so it cannot simply be removed to make room
    // for the report.
    ASSERT_TRUE(files::write_atomic(dir + "records/game-解析結果.txt/keep", "x"));
    ASSERT_EQ(load_record_file(record), 0);
    analyze_settings.items = 3;
    analyze_settings.stop_at_finding = 0;
    analysis_mate_hook = [](int, int, move_pair) { return analysis_mate_answer{}; };
    backend.script_dialogs({1});
    ASSERT_TRUE(app::run_command(cmd::analyze));
    analysis_mate_hook = nullptr;
    const std::string report = settings + "game-解析結果.txt";
    ASSERT_TRUE(files::read_all(report, bytes));
    EXPECT_EQ(codec::from_cp932(bytes).rfind("Quendo V7.00 棋譜解析結果\r\n", 0), 0u);
    std::vector<std::string> opened;
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::document) opened.push_back(e.text);
    // Exactly one document is opened, the one in the settings folder; the path beside the record
    // must not be tried as a document.
    EXPECT_EQ(opened, std::vector<std::string>{report});
}

}  // namespace
}  // namespace quendo::test
