// The main frame's input of its own: keys in print preview and dropped files.
#include "app/main_frame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "app/commands.h"
#include "platform/platform.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"

namespace quendo::app {

namespace {

// The comparison is exact, so the extension must come in lower case and without its dot.
bool is_accepted_extension(const std::string& ext) {
    static const char* const accepted[] = {"kif", "ki2", "bod", "csa", "rsk",
                                           "txt", "mal", "ma2", "qj2"};
    for (const char* a : accepted)
        if (ext == a) return true;
    return false;
}

std::string to_lower(std::string s) {
    // The cast to unsigned char matters for bytes above 127, such as those of Japanese file names:
    // a negative value passed to tolower is undefined.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// In preview C or E closes, P prints and F opens the font command, in either case. Keys that
// produce no text, such as the arrows, still reach the base class.
void CMainFrame::keyPressEvent(QKeyEvent* event) {
    if (app_mode == shell_mode::print_preview) {
        const QString ch = event->text().toLower();
        if (ch == "c" || ch == "e") {
            OnClosePreview();
            return;
        }
        if (ch == "f" || ch == "p") {
            run_command(ch == "p" ? kPreviewPrint : kPreviewFont);
            return;
        }
        if (!ch.isEmpty()) return;  // every other character is dropped in preview
    }
    QMainWindow::keyPressEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any URL is accepted while dragging; whether it is a local file is checked only at the drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    // Only the first dropped file counts.
    OnDropFiles(urls.first().toLocalFile().toStdString());
}

// The refusals come in a fixed order: computing, unknown extension, unsuitable mode, then the
// question about an unsaved record. The current record is thus not asked about for a file that
// would be refused anyway.
void CMainFrame::OnDropFiles(const std::string& path) {
    if (busy_state != busy_kind::idle) {
        platform::play_warning_beep();
        return;
    }
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "/a.b/game" has no extension, while "/a/game.KIF"
    // gives "kif". A name without extension passes the check below and is opened as a record.
    const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string ext = has_dot ? to_lower(path.substr(dot + 1)) : std::string();
    if (has_dot && !is_accepted_extension(ext)) {
        platform::play_warning_beep();
        return;
    }
    switch (app_mode) {
        case shell_mode::game:
        case shell_mode::game_piece_held:
            platform::show_warning("対局中は、ドロップできません。");
            return;
        case shell_mode::print_preview:
            platform::show_warning("プレビュー中は、ドロップできません。");
            return;
        case shell_mode::book_editing:
        case shell_mode::book_piece_held:
            platform::show_warning("定跡編集中は、ドロップできません。");
            return;
        default:
            break;
    }
    // A book goes to its own hook and returns before the save question, which concerns only the
    // game record.
    if (ext == "qj2") {
        platform::play_warning_beep();
        if (shell_hooks.open_book) shell_hooks.open_book(path);
        return;
    }
    if (!kifu_pool.empty() && kifu_modified()) {
        platform::play_warning_beep();
        // Without a hook to ask with, the answer counts as cancel, so a modified record is not
        // replaced unasked. Every answer but cancel goes on to open the file.
        platform::Answer a =
            shell_hooks.ask_save_record ? shell_hooks.ask_save_record() : platform::Answer::cancel;
        if (a == platform::Answer::cancel) return;
    }
    if (!shell_hooks.open_record) return;
    shell_hooks.open_record(path);
    platform::set_status_text(path + " がドロップされました。");
    platform::play_warning_beep();
}

}  // namespace quendo::app
