/*
 * Prints the board or record page on a printer or into a PDF file, and opens the print preview.
 * install_print_commands must run first: it keeps the frame and sets the command handlers and
 * hooks that lead to the other functions. The commands put the page wanted into the shared
 * print_page_choice before printing or preview begins. Printer and PDF output go through one
 * rendering routine, while the preview draws on the view's painter with a scale of its own.
 */
#include "app/print_commands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "app/commands.h"
#include "app/comment_box.h"
#include "app/dialogs.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "app/print_settings_pages.h"
#include "app/record_window.h"
#include "book/ui/book_window.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "platform/qt/qt_print_surface.h"
#include "print/page_template.h"
#include "print/print_layout.h"
#include "print/print_preview.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "settings/sheet_rules.h"
#include "settings/ui/settings_sheets.h"
#include "shell/command_ids.h"

namespace quendo::app {

namespace {

CMainFrame* g_frame = nullptr;
std::string g_pdf_path;
// Its address is handed to set_printer_source, so it must outlive the install call.
platform::QtPrinterSource g_printers;

void stop_pondering() {
    if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
}

// Renders the chosen page on an active printer, whose painter origin is the printable area.
bool render_on(QPrinter& printer) {
    // Set before begin, which starts the print job under this name.
    printer.setDocName(QStringLiteral("Quendo - ") + QString::fromStdString(record_name));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int dpi = printer.resolution();
    const QRect area = printer.pageLayout().paintRectPixels(dpi);
    {
        // dpi / 1000.0 is the number of pixels in a thousandth of an inch, 1.2 at 1200 dpi, while
        // the area is passed in pixels. The block destroys the surface before the painter it draws
        // on is ended.
        auto surface = platform::make_qt_print_surface(painter, dpi / 1000.0);
        render_print_page(*surface, area.width(), area.height(), true);
    }
    // Ending the painter finishes the output, so its result decides whether the page succeeded.
    return painter.end();
}

// The menus greyed in print preview: the top-level 対局, 盤面編集 and 定跡, and the 表示
// menu's 思考, 色の設定 and フォントの設定.
void grey_preview_menus(bool greyed) {
    if (!g_frame) return;
    const QList<QAction*> menus = g_frame->menuBar()->actions();
    // These menus are found by position, so a change in the order of the menu bar must be followed
    // here and for index 5 below.
    for (int i = 2; i <= 4 && i < menus.size(); ++i) menus[i]->setEnabled(!greyed);
    if (menus.size() <= 5 || !menus[5]->menu()) return;
    for (QAction* item : menus[5]->menu()->actions()) {
        // Matched by the start of the text, so a mnemonic after the word does no harm; items
        // without a submenu are left alone.
        const QString text = item->text();
        if (item->menu() && (text.startsWith(QStringLiteral("思考")) ||
                             text.startsWith(QStringLiteral("色の設定")) ||
                             text.startsWith(QStringLiteral("フォントの設定"))))
            item->setEnabled(!greyed);
    }
}

void open_preview(int choice) {
    stop_pondering();
    print_page_choice = choice;
    // A replay that refuses to close keeps the preview shut, before the bars change.
    if (app_mode == shell_mode::replay && shell_hooks.close_replay &&
        shell_hooks.close_replay() != 0)
        return;
    if (g_frame) g_frame->EnterPreview(choice);
    // The frame has already entered preview, so a failed start is undone by closing it again. The
    // command states are refreshed either way.
    if (!begin_preview() && g_frame) g_frame->OnClosePreview();
    if (g_frame) g_frame->UpdateCommandUi();
}

void print_command(int choice) {
    stop_pondering();
    print_page_choice = choice;
    // The result can be dropped: a failure has shown its own message, and a cancel needs none.
    print_current_page();
}

}  // namespace

// While the path is not empty, print_current_page writes there without a dialog; an empty path
// brings the usual choice back.
void set_print_pdf_path(const std::string& path) {
    g_pdf_path = path;
}

bool print_page_to_pdf(const std::string& path) {
    // The printer writes into a file of its own; the result replaces the target in one step.
    QTemporaryDir scratch;
    const QString temporary = scratch.filePath(QStringLiteral("page.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(temporary);
    std::string bytes;
    // The order matters: nothing is rendered without a valid folder, and the file is read only
    // once the painter has finished it. The bytes are kept in memory, as the folder goes away with
    // scratch.
    if (!scratch.isValid() || !render_on(printer) ||
        !files::read_all(temporary.toStdString(), bytes)) {
        platform::show_error("印刷できませんでした。(" + path + ")");
        return false;
    }
    // The target may be a device, a FIFO or in a missing folder: the message says which.
    std::string why;
    if (!files::write_atomic(path, bytes, &why)) {
        platform::show_error("印刷できませんでした。\n" + why);
        return false;
    }
    return true;
}

// Tries the fixed PDF path first, then a chosen PDF file if there is no default printer, then the
// print dialog. False stands for a cancel as well as a failure.
bool print_current_page() {
    if (!g_pdf_path.empty()) return print_page_to_pdf(g_pdf_path);
    if (!platform::default_printer()) {
        // Without a printer a PDF file is the printer: the page goes into the file chosen.
        platform::FileDialogRequest request;
        request.title = "PDFファイルに印刷";
        request.folder = user_record_folder;
        request.file_name = "print.pdf";
        request.filters = {{"PDFファイル", "*.pdf"}};
        std::string path;
        if (!platform::ask_save_file(request, path)) return false;
        // Adds the extension where it is missing, so "board" becomes "board.pdf". The length test
        // comes first because substr would throw on a name shorter than four characters.
        if (path.size() < 4 || path.substr(path.size() - 4) != ".pdf") path += ".pdf";
        return print_page_to_pdf(path);
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, g_frame);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (platform::run_modal(dialog, "印刷") != QDialog::Accepted) return false;
    if (!render_on(printer)) {
        platform::show_error("印刷できませんでした。");
        return false;
    }
    return true;
}

void draw_preview_on_view(QPainter& painter) {
    painter.save();
    auto surface = platform::make_qt_print_surface(painter, 0.1);
    draw_preview_page(*surface);
    // Released before restore because it draws through this painter; save and restore hand the
    // painter back to the view in its former state.
    surface.reset();
    painter.restore();
}

bool take_preview_screenshots(CMainFrame* frame, const std::string& folder) {
    const QDir dir(QString::fromStdString(folder));
    bool ok = true;
    for (int choice : {0, 1}) {
        if (!run_command(choice == 0 ? cmd::preview_board : cmd::preview_record)) return false;
        frame->show();
        // Ten turns of 20 ms give pending layout and paint events about 200 ms before the picture
        // is taken.
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            QThread::msleep(20);
        }
        const QString name = choice == 0 ? "preview-board.png" : "preview-record.png";
        // save stands left of && so that the second picture is still written when the first one
        // failed.
        ok = frame->grab().save(dir.filePath(name), "PNG") && ok;
        frame->OnClosePreview();
    }
    return ok;
}

void install_print_commands(CMainFrame* frame) {
    g_frame = frame;
    platform::set_printer_source(&g_printers);
    set_command_handler(cmd::print_board, [] { print_command(0); });
    set_command_handler(cmd::print_record, [] { print_command(1); });
    set_command_handler(cmd::preview_board, [] { open_preview(0); });
    set_command_handler(cmd::preview_record, [] { open_preview(1); });
    set_command_handler(CMainFrame::kPreviewPrint, [] { print_current_page(); });
    // The preview's 印刷設定 opens 各種設定 at 印刷2, which hosts both print pages.
    set_command_handler(CMainFrame::kPreviewFont,
                        [] { DoSettingsSheet(g_frame, settings::page_print2, false); });
    // which 0 gives CPrintPage and any other value CPrint2UPage. The callbacks hold a plain
    // pointer to the page, so they may be called only while that widget exists.
    print_sheet_page_factory = [](QWidget* parent, int which) {
        ExternalSheetPage page;
        if (which == 0) {
            auto* p = new CPrintPage(parent);
            page.widget = p;
            page.refusal = [p] { return p->Check(); };
            page.copy_back = [p] { p->Apply(); };
        } else {
            auto* p = new CPrint2UPage(parent);
            page.widget = p;
            page.refusal = [p] { return p->Check(); };
            page.copy_back = [p] {
                p->Apply();
                // The preview page is drawn again with the new settings.
                if (app_mode == shell_mode::print_preview)
                    if (QWidget* view = main_view()) view->update();
            };
        }
        return page;
    };
    // Sets the page choice itself, since this path does not pass through print_command.
    shell_hooks.print = [](bool record_listing) {
        print_page_choice = record_listing ? 1 : 0;
        return print_current_page();
    };
    shell_hooks.end_preview = [] { end_preview(); };

    preview_hooks.grey_menus = grey_preview_menus;
    preview_hooks.show_record_window = [](bool shown) {
        // The scroll position is reset only when the window is being shown, and only if it exists.
        if (shown && record_window) record_window->ResetScroll();
        show_record_window(shown);
    };
    preview_hooks.hide_comment_edit = [] { hide_comment_edit(); };
    preview_hooks.show_book_window = [](bool shown) { show_book_window(shown); };
    preview_hooks.repaint = [] {
        // main_view() may give null, in which case there is nothing to repaint.
        if (QWidget* view = main_view()) view->update();
    };
}

}  // namespace quendo::app
