/*
 * Checks how the print preview takes over the main window and gives it back. begin_preview
 * remembers the mode, hides the other windows through preview_hooks and repaints; end_preview
 * undoes this and restores the mode. The hooks here only write a word into calls, so the tests can
 * compare both what was done and in which order.
 */
#include "print/print_preview.h"

#include <gtest/gtest.h>

#include "print_fixture.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"

namespace quendo::test {
namespace {

class Preview : public PrintTest {
  protected:
    void SetUp() override {
        PrintTest::SetUp();
        platform::set_printer_source(&printers);
        printers.printer = platform::PrinterInfo{"p", 210, 297};
        preview_hooks.grey_menus = [this](bool g) { calls.push_back(g ? "grey" : "ungrey"); };
        preview_hooks.show_record_window = [this](bool s) {
            calls.push_back(s ? "record+" : "record-");
        };
        preview_hooks.hide_comment_edit = [this] { calls.push_back("comment-"); };
        preview_hooks.show_book_window = [this](bool s) { calls.push_back(s ? "book+" : "book-"); };
        preview_hooks.repaint = [this] { calls.push_back("repaint"); };
    }
    // The hooks capture this fixture or a test's local variables, and the printer source is one of
    // its members. All are globals that outlive the test, so they are cleared before the fixture
    // goes.
    void TearDown() override {
        preview_hooks = PreviewHooks{};
        shell_hooks = ShellHooks{};
        platform::set_printer_source(nullptr);
        app_mode = shell_mode::normal;
        PrintTest::TearDown();
    }
    platform::ScriptedPrinterSource printers;
    std::vector<std::string> calls;
};

TEST_F(Preview, BookEditingHidesAndShowsTheBookWindowAndReturnsToItsMode) {
    app_mode = shell_mode::book_editing;
    record_window_shown = 0;
    ASSERT_TRUE(begin_preview());
    EXPECT_EQ(app_mode, shell_mode::print_preview);
    EXPECT_EQ(calls, (std::vector<std::string>{"grey", "record-", "comment-", "book-", "repaint"}));
    // Emptied so that the next comparison sees only what end_preview does.
    calls.clear();
    end_preview();
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    // The record window was not shown before, so it stays hidden.
    EXPECT_EQ(calls, (std::vector<std::string>{"ungrey", "book+", "repaint"}));
}

TEST_F(Preview, ReplayIsClosedFirstAndARefusalKeepsTheMode) {
    app_mode = shell_mode::replay;
    int asked = 0;
    // A result other than 0 means that the replay stays open, and the preview must then give up
    // before it calls any hook.
    shell_hooks.close_replay = [&] {
        ++asked;
        return 1;
    };
    EXPECT_FALSE(begin_preview());
    EXPECT_EQ(app_mode, shell_mode::replay);
    EXPECT_TRUE(calls.empty());
    shell_hooks.close_replay = [&] {
        ++asked;
        // Closing the replay changes the mode itself. The preview remembers the mode after that,
        // so ending it leads to normal and not back to replay.
        app_mode = shell_mode::normal;
        return 0;
    };
    EXPECT_TRUE(begin_preview());
    EXPECT_EQ(asked, 2);
    end_preview();
    EXPECT_EQ(app_mode, shell_mode::normal);
}

TEST_F(Preview, PageIsThePrintersInHundredthsOfAnInchOrA4WithoutOne) {
    printers.printer = platform::PrinterInfo{"letter", 216, 279};
    // Millimetres become hundredths of an inch with the fraction cut off: 216 / 25.4 × 100 =
    // 850.4, so 850, and 279 gives 1098.
    EXPECT_EQ(preview_page().width, 850);
    EXPECT_EQ(preview_page().height, 1098);
    printers.printer.reset();
    EXPECT_EQ(preview_page().width, 826);
    EXPECT_EQ(preview_page().height, 1169);
    // Without a printer the preview opens on the PDF page without a warning.
    ASSERT_TRUE(begin_preview());
    EXPECT_TRUE(backend.messages().empty());
    end_preview();
}

}  // namespace
}  // namespace quendo::test
