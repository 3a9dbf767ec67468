/*
 * Builds the settings dialog of the alternative-mate check and the dialog of the batch run. Each
 * fills its widgets from a plain struct and hands the edited state back through values(), so the
 * caller decides after OK what to keep. YozumeSettings also copies to and from the process-wide
 * settings, with current() before editing and store() after acceptance. The batch dialog can open
 * the settings dialog itself, and an OK there is stored at once, even if the batch dialog is then
 * cancelled.
 */
#include "app/mate_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "platform/qt/modal_dialog.h"
#include "record/file_commands.h"
#include "settings/settings.h"
#include "tsume/alt_mate.h"
#include "tsume/tsume_state.h"

namespace quendo::app {

namespace {

// std::string texts are taken as UTF-8; toStdString() in values() and browse() turns them back the
// same way.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The range has to be set before the value: QSpinBox starts with 0 to 99 and clamps, so 1024 would
// become 99. The step governs only the arrows, so a typed number of the other parity is still
// accepted.
QSpinBox* spin(int low, int high, int step, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

// The box is made without a parent; adding it to the dialog's layout gives it one, and so its
// owner.
QDialogButtonBox* ok_cancel(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

}  // namespace

// Takes a copy, so a dialog can be edited and cancelled without touching the live settings.
YozumeSettings YozumeSettings::current() {
    YozumeSettings s;
    s.limit_mode = yozume_limit_mode;
    s.n_relative = yozume_n_relative;
    s.n_absolute = yozume_n_absolute;
    s.promo_free = yozume_promo_free;
    s.drop_free = yozume_drop_free;
    s.time_on = yozume_time_limit_on;
    s.seconds = yozume_seconds_per_position;
    s.progress_on = yozume_progress_limit_on;
    s.progress = yozume_progress_limit;
    s.check_all = yozume_check_all;
    s.method = yozume_method;
    s.order = yozume_check_order;
    return s;
}

// Has to cover the same fields as current(). A field missing there would be written back here with
// its struct default, losing the user's setting.
void YozumeSettings::store() const {
    yozume_limit_mode = limit_mode;
    yozume_n_relative = n_relative;
    yozume_n_absolute = n_absolute;
    yozume_promo_free = promo_free;
    yozume_drop_free = drop_free;
    yozume_time_limit_on = time_on;
    yozume_seconds_per_position = seconds;
    yozume_progress_limit_on = progress_on;
    yozume_progress_limit = progress;
    yozume_check_all = check_all;
    yozume_method = method;
    yozume_check_order = order;
}

// Fills every widget from s before the signals are connected, then sets the enabled states once by
// hand.
CYozumeDlg::CYozumeDlg(QWidget* parent, const YozumeSettings& s, bool show_drop_free)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("余詰を調べる"));
    auto* layout = new QVBoxLayout(this);
    relative_ = new QRadioButton(QStringLiteral("作意に対して"));
    absolute_ = new QRadioButton(QStringLiteral("常に"));
    // The even addition to the author's length goes up to 30 plies.
    n_relative_ = spin(0, 30, 2, s.n_relative);
    // Starting from an odd value, steps of 2 keep it odd: 15 goes to 17 or 13. The addition above
    // stays even in the same way, 4 to 6.
    n_absolute_ = spin(1, 1599, 2, s.n_absolute);
    (s.limit_mode == 1 ? absolute_ : relative_)->setChecked(true);
    layout->addWidget(widget_row({relative_, new QLabel(QStringLiteral("＋")), n_relative_,
                                  new QLabel(QStringLiteral("手（偶数）まで"))}));
    layout->addWidget(
        widget_row({absolute_, n_absolute_, new QLabel(QStringLiteral("手（奇数）まで"))}));
    promo_free_ = new QCheckBox(QStringLiteral("成／不成の違いは調べない(&N)"));
    promo_free_->setChecked(s.promo_free);
    layout->addWidget(promo_free_);
    drop_free_ = new QCheckBox(QStringLiteral("打つ位置の違いは調べない(&U)"));
    drop_free_->setChecked(s.drop_free);
    // A hidden box keeps its check state, so values() still returns the drop_free that came in.
    drop_free_->setVisible(show_drop_free);
    layout->addWidget(drop_free_);
    time_on_ = new QCheckBox(QStringLiteral("時間制限をする(&T)"));
    time_on_->setChecked(s.time_on);
    seconds_ = spin(0, 10000, 2, s.seconds);
    layout->addWidget(widget_row({time_on_, seconds_, new QLabel(QStringLiteral("秒（局面毎）"))}));
    progress_on_ = new QCheckBox(QStringLiteral("進行度制限をする(&P)"));
    progress_on_->setChecked(s.progress_on);
    progress_ = spin(2, 4000, 2, s.progress);
    layout->addWidget(widget_row({progress_on_, progress_}));
    check_all_ = new QCheckBox(QStringLiteral("各局面で複数の余詰を検出する(&F)"));
    check_all_->setChecked(s.check_all);
    layout->addWidget(check_all_);
    short_method_ =
        new QRadioButton(QStringLiteral("短手数用(&S)：　最短の詰みを調べる（低速）。"));
    long_method_ = new QRadioButton(QStringLiteral("長手数用(&L)：　長手数の詰みを検出可。"));
    (s.method == 0 ? short_method_ : long_method_)->setChecked(true);
    // Radio buttons exclude each other within one parent. A group box for each pair keeps the
    // choice of method independent of the choice of order.
    auto* methods = new QGroupBox;
    auto* ml = new QVBoxLayout(methods);
    ml->addWidget(short_method_);
    ml->addWidget(long_method_);
    layout->addWidget(methods);
    from_mate_ = new QRadioButton(QStringLiteral("詰み上がり局面から調べる。"));
    from_current_ = new QRadioButton(QStringLiteral("現局面から調べる。"));
    (s.order == 1 ? from_current_ : from_mate_)->setChecked(true);
    auto* orders = new QGroupBox;
    auto* ol = new QVBoxLayout(orders);
    ol->addWidget(from_mate_);
    ol->addWidget(from_current_);
    layout->addWidget(orders);
    layout->addWidget(ok_cancel(this));
    // The casts give the list a single element type, which the loop needs to deduce it. Switching
    // the method toggles both radio buttons, so the update runs twice with the same end state.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(time_on_), static_cast<QAbstractButton*>(progress_on_),
          static_cast<QAbstractButton*>(short_method_),
          static_cast<QAbstractButton*>(long_method_)})
        connect(b, &QAbstractButton::toggled, this, [this] { update_enabling(); });
    // The check states were set before the connections existed, so no signal has adjusted the
    // fields yet.
    update_enabling();
}

// The short method has a ply limit and no progress limit; the long one the reverse.
void CYozumeDlg::update_enabling() {
    const bool is_short = short_method_->isChecked();
    relative_->setEnabled(is_short);
    absolute_->setEnabled(is_short);
    n_relative_->setEnabled(is_short);
    n_absolute_->setEnabled(is_short);
    progress_on_->setEnabled(!is_short);
    progress_->setEnabled(!is_short && progress_on_->isChecked());
    seconds_->setEnabled(time_on_->isChecked());
}

// Disabled and hidden widgets are read as well, so the limits of the method not in use survive an
// OK.
YozumeSettings CYozumeDlg::values() const {
    YozumeSettings s;
    s.limit_mode = absolute_->isChecked() ? 1 : 0;
    s.n_relative = n_relative_->value();
    s.n_absolute = n_absolute_->value();
    s.promo_free = promo_free_->isChecked();
    s.drop_free = drop_free_->isChecked();
    s.time_on = time_on_->isChecked();
    s.seconds = seconds_->value();
    s.progress_on = progress_on_->isChecked();
    s.progress = progress_->value();
    s.check_all = check_all_->isChecked();
    // Only 0 and 2 come out. An incoming 1 would be shown as the long method and returned as 2.
    s.method = short_method_->isChecked() ? 0 : 2;
    s.order = from_current_->isChecked() ? 1 : 0;
    return s;
}

// The connections to the solve and check boxes come after their states are set, hence the direct
// update_enabling() at the end.
CTumeBatchDlg::CTumeBatchDlg(QWidget* parent, const BatchSettings& s) : QDialog(parent) {
    setWindowTitle(QStringLiteral("詰将棋の連続実行"));
    auto* form = new QFormLayout(this);
    folder_ = new QComboBox;
    folder_->setEditable(true);
    // A usual path ("/home/<name>/Documents/Quendo/詰将棋") shows whole, not only its end.
    folder_->setMinimumContentsLength(48);
    // Keeps the width at the 48 characters set above instead of letting it follow the contents.
    folder_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    folder_->setEditText(q(s.folder));
    auto* browse_button = new QPushButton(QStringLiteral("参照(&R)..."));
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    form->addRow(QStringLiteral("フォルダ："), widget_row({folder_, browse_button}));
    target_ = new QComboBox;
    // values() returns the list index as the target, so the order of these entries is the meaning
    // of the stored number: 0 KIF, 1 KI2, 2 BOD.
    target_->addItems({QStringLiteral("KIF"), QStringLiteral("KI2"), QStringLiteral("BOD")});
    // A stored number outside 0 to 2, such as -1 or 5, falls back to BOD.
    target_->setCurrentIndex(s.target >= 0 && s.target <= 2 ? s.target : 2);
    form->addRow(QStringLiteral("対象："), target_);
    solve_ = new QCheckBox(QStringLiteral("詰将棋の解答(&T)"));
    solve_->setChecked(s.solve);
    check_ = new QCheckBox(QStringLiteral("余詰検査(&Y)"));
    check_->setChecked(s.check);
    yozume_settings_ = new QPushButton(QStringLiteral("余詰設定(&O)..."));
    // Works on the global settings directly, and the batch picks up no copy through values(). The
    // drop-position box is offered only when that setting is already on; Shift plays no part here.
    connect(yozume_settings_, &QPushButton::clicked, this, [this] {
        CYozumeDlg dialog(this, YozumeSettings::current(), yozume_drop_free != 0);
        if (platform::run_modal(dialog, "余詰を調べる") == QDialog::Accepted)
            dialog.values().store();
    });
    form->addRow(widget_row({solve_, check_, yozume_settings_}));
    output_ = new QComboBox;
    output_->addItems({QStringLiteral("KIF"), QStringLiteral("KI2")});
    // Only 1 selects KI2; any other stored number becomes KIF.
    output_->setCurrentIndex(s.output == 1 ? 1 : 0);
    form->addRow(QStringLiteral("出力："), output_);
    comment_ = new QComboBox;
    comment_->setEditable(true);
    comment_->setEditText(q(s.comment));
    form->addRow(QStringLiteral("コメント："), comment_);
    time_ = new QComboBox;
    // Must come before setCompleter, which needs the line edit that this call creates.
    time_->setEditable(true);
    time_->setCompleter(nullptr);  // "3" typed stays 3 minutes, not the listed 30
    time_->addItems(
        {QStringLiteral("なし"), QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("30")});
    // Set after the items, because adding entries to an empty combo box selects the first and
    // would overwrite the text. An empty text is shown as "なし".
    time_->setEditText(q(s.time_text.empty() ? "なし" : s.time_text));
    form->addRow(QStringLiteral("時間制限："),
                 widget_row({time_, new QLabel(QStringLiteral("分（任意の値可能）"))}));
    subfolders_ = new QCheckBox(QStringLiteral("サブフォルダも実行(&S)"));
    subfolders_->setChecked(s.subfolders);
    form->addRow(subfolders_);
    form->addRow(ok_cancel(this));
    connect(solve_, &QCheckBox::toggled, this, [this] { update_enabling(); });
    connect(check_, &QCheckBox::toggled, this, [this] { update_enabling(); });
    update_enabling();
}

// The time field belongs to solving alone; the check has its own limit per position behind the
// settings button.
void CTumeBatchDlg::update_enabling() {
    time_->setEnabled(solve_->isChecked());
    yozume_settings_->setEnabled(check_->isChecked());
}

// The typed folder goes in as the starting value and is replaced only when select_folder returns
// 0. Trailing separators are cut as in the batch command, so "/a/" is shown as "/a" and "/" stays.
void CTumeBatchDlg::browse() {
    std::string folder = folder_->currentText().toStdString();
    if (select_folder(folder) == 0) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        folder_->setEditText(q(folder));
    }
}

// The folder and the time are returned exactly as typed; run_tsume_batch_command trims the one and
// converts the other to minutes. The time text is returned even while its field is disabled.
BatchSettings CTumeBatchDlg::values() const {
    BatchSettings s;
    s.folder = folder_->currentText().toStdString();
    s.target = target_->currentIndex();
    s.solve = solve_->isChecked();
    s.check = check_->isChecked();
    s.output = output_->currentIndex();
    s.comment = comment_->currentText().toStdString();
    s.time_text = time_->currentText().toStdString();
    s.subfolders = subfolders_->isChecked();
    return s;
}

}  // namespace quendo::app
