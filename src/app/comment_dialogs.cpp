/*
 * Edits and deletes the comments of the record and the times of its moves. An edit function builds
 * its dialog, lets the filler touch it, runs it modally and, after acceptance, hands the values to
 * a plain store function that changes the record. after_change then brings the windows, the
 * document flag and the title up to date. The store functions do no refreshing themselves, so a
 * caller that uses them directly has to do that. The position of the comment editor is remembered
 * between runs in shared variables.
 */
#include "app/comment_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/branch_window.h"
#include "app/comment_box.h"
#include "app/comment_window.h"
#include "app/dialogs.h"
#include "app/record_window.h"
#include "platform/codec.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "position/position_stack.h"
#include "position/types.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "shell/document.h"

namespace quendo::app {

int comment_dialog_open = 0;
int comment_dialog_x = 0, comment_dialog_y = 0;
std::function<void(QDialog&)> comment_dialog_filler;

namespace {

// Longest text the editor hands over, in CP932 bytes (the record's own limit is checked
// when the text is stored).
constexpr std::size_t kEditorMaxBytes = 32767;

bool book_editing() {
    return app_mode == shell_mode::book_editing || app_mode == shell_mode::book_piece_held;
}

// Has to run after the dialog is built and before run_modal: the filler then finds the starting
// values, and what it sets is read back like a user's input.
void fill(QDialog& dialog) {
    if (comment_dialog_filler) comment_dialog_filler(dialog);
}

// What every comment or time change is followed by: the view's box and the floating
// windows show the new state, the document and the title say the record changed.
void after_change() {
    refresh_comments();
    invalidate_record_window();
    refresh_branch_window();
    // The document is marked before the title is renewed, so that the title is made from the new
    // state.
    if (main_document) main_document->SetModifiedFlag();
    update_frame_title();
}

// While a dialog of this file runs, the record window ignores clicks and the move clock
// does not time out.
struct DialogOpen {
    // The member initialiser runs before the constructor body, so this holds the value from before
    // the dialog. If another modal dialog was already open with the flag at 1, it gets its 1 back
    // and not a 0.
    int saved_modal = platform::modal_dialog_open;
    DialogOpen() {
        if (shell_hooks.stop_pondering) shell_hooks.stop_pondering();
        comment_dialog_open = 1;
        platform::modal_dialog_open = 1;
    }
    // Runs on leaving the caller's block, whichever way the dialog ended, so the flags are back
    // before the record is changed and the windows are refreshed.
    ~DialogOpen() {
        comment_dialog_open = 0;
        platform::modal_dialog_open = saved_modal;
    }
};

// Editor for one comment. It never touches the record: the caller reads the edit after the dialog
// has closed and decides by the result whether to store it.
class CCommentDlg : public QDialog {
  public:
    CCommentDlg(QWidget* parent, const std::string& description, const std::string& text)
        : QDialog(parent) {
        setObjectName(QStringLiteral("CommentDialog"));
        setWindowTitle(book_editing() ? QStringLiteral("定跡のコメント")
                                      : QStringLiteral("棋譜コメントの編集"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QString::fromStdString(description), this);
        edit = new QPlainTextEdit(QString::fromStdString(text), this);
        edit->setObjectName(QStringLiteral("comment"));
        edit->setFont(font_of_setting(comment_font));
        auto* buttons = new QDialogButtonBox(this);
        auto* clear = buttons->addButton(QStringLiteral("削除"), QDialogButtonBox::ResetRole);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
        // The delete button just empties the edit and leaves the dialog open. The comment goes
        // when the user then presses OK with the empty text; cancelling keeps it.
        connect(clear, &QPushButton::clicked, edit, &QPlainTextEdit::clear);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        resize(420, 260);
        // Both coordinates at 0 mean that no position is remembered, and the placing is left to
        // Qt. Otherwise negative values are raised to 0, so a stored -30, 200 opens at 0, 200.
        if (comment_dialog_x != 0 || comment_dialog_y != 0)
            move(std::max(0, comment_dialog_x), std::max(0, comment_dialog_y));
        // Moving the cursor to the end lets the user go on writing after the existing text; a long
        // comment is scrolled to its last line.
        QTextCursor end = edit->textCursor();
        end.movePosition(QTextCursor::End);
        edit->setTextCursor(end);
        edit->ensureCursorVisible();
    }
    QPlainTextEdit* edit;
};

// Shows a time split into minutes and seconds: 125 seconds appear as 2 and 5. store_move_time
// joins the two fields again.
class CMoveTimeDlg : public QDialog {
  public:
    CMoveTimeDlg(QWidget* parent, const std::string& description, int seconds) : QDialog(parent) {
        setObjectName(QStringLiteral("MoveTimeDialog"));
        setWindowTitle(QStringLiteral("消費時間の編集"));
        auto* layout = new QGridLayout(this);
        layout->addWidget(new QLabel(QString::fromStdString(description), this), 0, 0, 1, 4);
        minutes = new QSpinBox(this);
        minutes->setObjectName(QStringLiteral("minutes"));
        minutes->setRange(0, 1000);
        minutes->setValue(seconds / 60);
        secs = new QSpinBox(this);
        secs->setObjectName(QStringLiteral("seconds"));
        secs->setRange(0, 60);
        secs->setValue(seconds % 60);
        layout->addWidget(minutes, 1, 0);
        layout->addWidget(new QLabel(QStringLiteral("分"), this), 1, 1);
        layout->addWidget(secs, 1, 2);
        layout->addWidget(new QLabel(QStringLiteral("秒"), this), 1, 3);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons, 2, 0, 1, 4);
    }
    QSpinBox* minutes;
    QSpinBox* secs;
};

// Asks which comments to delete; choice() and the number field are read by the caller after the
// dialog is accepted.
class CBulkCommentDeleteDlg : public QDialog {
  public:
    explicit CBulkCommentDeleteDlg(QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("BulkCommentDeleteDialog"));
        setWindowTitle(QStringLiteral("コメントの一括削除"));
        auto* layout = new QGridLayout(this);
        all = new QRadioButton(QStringLiteral("すべてのコメントを削除(&E)"), this);
        upto = new QRadioButton(QStringLiteral("指定手数以前を削除(&B)"), this);
        from = new QRadioButton(QStringLiteral("指定手数以降を削除(&A)"), this);
        number = new QSpinBox(this);
        // The range has to come before the value: a new spin box ends at 99 and would cut a higher
        // move number.
        number->setRange(0, 1600);
        number->setValue(cur_move_no);
        // Set by hand because the first button is checked before its toggled signal is connected,
        // so the handler below does not run for the starting state.
        number->setEnabled(false);
        all->setChecked(true);
        // Only the whole deletion exists for a book: its comments have no move numbers.
        upto->setEnabled(!book_editing());
        from->setEnabled(!book_editing());
        // The three buttons share a parent and exclude one another, so watching this one is
        // enough: whenever it goes off, one of the two that need a number is on.
        connect(all, &QRadioButton::toggled, this, [this](bool on) { number->setEnabled(!on); });
        layout->addWidget(all, 0, 0, 1, 2);
        layout->addWidget(upto, 1, 0, 1, 2);
        layout->addWidget(from, 2, 0, 1, 2);
        layout->addWidget(new QLabel(QStringLiteral("手数"), this), 3, 0);
        layout->addWidget(number, 3, 1);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons, 4, 0, 1, 2);
    }
    // The values match the choice argument of delete_comments_in_bulk. One button is checked from
    // the start, so neither of the first two means the third.
    int choice() const { return all->isChecked() ? 0 : upto->isChecked() ? 1 : 2; }
    QRadioButton *all, *upto, *from;
    QSpinBox* number;
};

// With no active window this is null, and the dialog then opens without a parent.
QWidget* dialog_owner() {
    return QApplication::activeWindow();
}

// The opponent of a TCP/IP game sees the comment written on the move just made.
void send_comment_to_peer(int n, const std::string& text) {
    // A comment on an earlier move, or one written outside a running game, stays local.
    if (n != cur_move_no || app_mode != shell_mode::game) return;
    // The index is 1 when teban is sente and 0 otherwise, that is, the side not on move. Nothing
    // is sent unless that side is the TCP/IP player.
    const int waiting_side = teban == sente ? 1 : 0;
    if (player_type[static_cast<std::size_t>(waiting_side)] != player_tcpip) return;
    if (!shell_hooks.net_send_message) {
        platform::set_status_text("TCP/IP の通信は、まだ組み込まれていません。");
        return;
    }
    // A false result counts as a broken connection: the error is shown and the game is ended. A
    // hook that is not set, handled above, gives a status text and lets the game go on.
    if (!shell_hooks.net_send_message("*(Net)" + text + "\n")) {
        platform::show_error("TCP/IPへの送信エラーです。対局を中止します。", "Quendo");
        if (shell_hooks.end_game) shell_hooks.end_game();
    }
}

}  // namespace

std::string move_description(int n, const char* suffix) {
    if (n <= 0) return std::string("開始局面") + suffix;
    // The lowest bit of the style picks the mark, giving 1 for styles 0 and 2 and 2 for styles 1
    // and 3. The traditional text needs style 2 or 3 and rule_check as well, so style 3 without
    // rule_check uses the KIF text with mark 2.
    const int mark = 1 + (notation_style & 1);
    const bool traditional = (notation_style == 2 || notation_style == 3) && rule_check;
    std::string text = traditional ? move_text_at(0, mark, n, 0) : kif_move_text_at(0, mark, n, 0);
    // Padding at the end of the move text would otherwise leave a gap before the suffix.
    rtrim_spaces(text);
    char head[32];
    std::snprintf(head, sizeof head, "第%d手、", n);
    return head + text + suffix;
}

// Replaces the comment in steps: clean the text, copy the old comment, delete it, add the new one.
// "a\r\nb" is stored as "a\nb", and a text of nothing but CRs counts as empty.
bool store_move_comment(int n, const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r') clean += c;
    const std::string* old = kifu_comment_at(n);
    // A copy is needed because the pointer refers to the comment that the next line removes from
    // the record.
    const std::string kept = old ? *old : std::string();
    kifu_delete_comment(n);
    // The old comment is already gone here, so an empty text is simply a deletion and counts as
    // success.
    if (clean.empty()) return true;
    if (kifu_add_comment(n, clean) == 0) return true;
    // The old comment is put back: a text the record refuses must not cost the user the
    // comment the move had.
    if (!kept.empty()) kifu_add_comment(n, kept);
    platform::show_error("コメント数がオーバーしました。", "エラー");
    return false;
}

bool store_move_time(int n, int minutes, int seconds) {
    kifu_node* node = kifu_node_at(n);
    if (!node || n < 1) return false;
    // Seconds may be 60, so 1 minute 60 seconds gives 120. Negative minutes count as 0.
    const long total = static_cast<long>(std::max(0, minutes)) * 60 + std::clamp(seconds, 0, 60);
    // The node keeps 16 bits, so a larger total is held at 65535 and does not wrap round: 1100
    // minutes would be 66000 seconds and are stored as 65535.
    node->seconds = static_cast<std::uint16_t>(std::min<long>(total, 65535));
    // The node is written directly here, so the change has to be counted by hand.
    ++kifu_modified_count;
    return true;
}

// Choice 0 deletes from move 0 on, which takes in the comment of the starting position. A value
// other than 0 or 1 acts like 2.
void delete_comments_in_bulk(int choice, int n) {
    if (choice == 0)
        kifu_delete_comments_from(0);
    else if (choice == 1)
        kifu_delete_comments_upto(n);
    else
        kifu_delete_comments_from(n);
}

// Builds the editor without DialogOpen and without the filler, so the modal flags and pondering
// are untouched. The caller owns the dialog.
std::unique_ptr<QDialog> make_comment_editor(int n) {
    const std::string* current = kifu_comment_at(n);
    return std::make_unique<CCommentDlg>(dialog_owner(), move_description(n, "のコメント"),
                                         current ? *current : std::string());
}

// A move without a node opens with 0 minutes and 0 seconds.
std::unique_ptr<QDialog> make_move_time_editor(int n) {
    const kifu_node* node = kifu_node_at(n);
    return std::make_unique<CMoveTimeDlg>(dialog_owner(), move_description(n, "の消費時間"),
                                          node ? node->seconds : 0);
}

void edit_move_comment(int n) {
    // Move 0 is the starting position, which may have a comment without a node being looked up;
    // later moves need one.
    if (n < 0 || (n > 0 && !kifu_node_at(n))) return;
    const std::string description = move_description(n, "のコメント");
    const std::string* current = kifu_comment_at(n);
    bool accepted = false;
    std::string text;
    {
        DialogOpen open;
        CCommentDlg dialog(dialog_owner(), description, current ? *current : std::string());
        fill(dialog);
        accepted = platform::run_modal(dialog, "棋譜コメントの編集") == QDialog::Accepted;
        // The position is kept after a cancel too. It and the text must be read inside the block,
        // while the dialog still exists.
        comment_dialog_x = dialog.pos().x();
        comment_dialog_y = dialog.pos().y();
        text = codec::cp932_truncate(dialog.edit->toPlainText().toStdString(), kEditorMaxBytes);
    }
    if (!accepted) return;
    store_move_comment(n, text);
    after_change();
    send_comment_to_peer(n, text);
}

void delete_current_comment() {
    const std::string* current = kifu_comment_at(cur_move_no);
    // Without a comment there is nothing to ask about, so no question appears and the record stays
    // unmarked.
    if (!current || current->empty()) return;
    bool yes = false;
    {
        DialogOpen open;
        yes = platform::ask_yes_no("コメントを削除しますか？", "コメント削除の確認");
    }
    if (!yes) return;
    kifu_delete_comment(cur_move_no);
    after_change();
}

void delete_comments_dialog() {
    CBulkCommentDeleteDlg dialog(dialog_owner());
    fill(dialog);
    if (platform::run_modal(dialog, "コメントの一括削除") != QDialog::Accepted) return;
    // The dialog is closed but still alive on the stack, so its widgets can be read. For choice 0
    // the number is passed along and ignored.
    delete_comments_in_bulk(dialog.choice(), dialog.number->value());
    after_change();
}

void edit_move_time(int n) {
    kifu_node* node = kifu_node_at(n);
    if (!node || n < 1) return;
    bool accepted = false;
    int minutes = 0, seconds = 0;
    {
        DialogOpen open;
        // The node is used for the starting value and not after the dialog has run;
        // store_move_time looks it up again by number.
        CMoveTimeDlg dialog(dialog_owner(), move_description(n, "の消費時間"), node->seconds);
        fill(dialog);
        accepted = platform::run_modal(dialog, "消費時間の編集") == QDialog::Accepted;
        minutes = dialog.minutes->value();
        seconds = dialog.secs->value();
    }
    if (!accepted) return;
    store_move_time(n, minutes, seconds);
    after_change();
}

}  // namespace quendo::app
