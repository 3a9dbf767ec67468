#include "app/mate_match.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/commands.h"
#include "app/main_frame.h"
#include "app/mate_commands.h"
#include "platform/platform.h"
#include "play/tsume_match.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "search/engine_flags.h"
#include "shell/command_ids.h"
#include "tsume/tsume_state.h"
#include "tsume/tsume_stop.h"

namespace quendo::app {

namespace {

CMainFrame* frame_ = nullptr;

// The wait box of the opening search: shown without a loop of its own while the search
// pumps the messages; 中止 asks the search to stop.
class CTumeMatchDlg : public QDialog {
  public:
    explicit CTumeMatchDlg(QWidget* parent) : QDialog(parent) {
        setWindowTitle("詰将棋対戦");
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel("お待ちください...", this));
        auto* stop = new QPushButton("中止", this);
        layout->addWidget(stop);
        connect(stop, &QPushButton::clicked, this, [] { user_abort = 1; });
    }
};

// The opening search behind the wait box; its result (-1 when the user stopped it).
int run_opening_search() {
    CTumeMatchDlg dialog(frame_);
    dialog.show();
    // The stop command of the mate button reaches the search as well while it runs.
    int result = 0;
    {
        busy_guard busy(busy_kind::searching);
        // Put back on every way out, an exception of the search included.
        struct solving_state {
            solving_state() {
                solve_state = solve_kind::solving;
                user_abort = 0;
            }
            ~solving_state() {
                user_abort = 0;
                solve_state = solve_kind::idle;
            }
        } solving;
        result = tsume_match_opening_search();
    }
    dialog.hide();
    return result;
}

}  // namespace

int start_tsume_match() {
    if (tsume_match_is_problem()) {
        const platform::Answer a = platform::show_message(
            platform::MessageKind::question, platform::Buttons::yes_no_cancel,
            "現在の局面で開始しますか？\r\n「いいえ」で問題を読み込みます。", "詰将棋対戦");
        if (a == platform::Answer::cancel) return -1;
        if (a == platform::Answer::no && open_mate_problem(true) != 1) return -1;
    } else if (open_mate_problem(true) != 1) {
        return -1;
    }
    const int prepared = tsume_match_prepare();
    if (prepared != 0) return prepared;
    const int opening = run_opening_search();
    if (opening == tsume_no_thread) platform::show_error(tsume_no_thread_text, "詰将棋対戦");
    if (opening == -1 || opening == tsume_no_thread) {
        tsume_match_cancel();
        return -1;
    }
    tsume_match_begin();
    return 0;
}

void install_mate_match_command(CMainFrame* frame) {
    frame_ = frame;
    set_command_handler(cmd::tsume_match, [] { start_tsume_match(); });
}

}  // namespace quendo::app
