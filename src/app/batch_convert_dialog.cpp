/*
 * Runs a modal form that collects the options of a batch conversion and then starts it. The
 * constructor builds the controls and fills them from the shared batch_settings and six input
 * histories. Accepting the form writes the values back into batch_settings and adds the texts to
 * their histories, and batch_convert_records is called afterwards with no arguments. Cancelling
 * returns before anything is taken, so batch_settings keeps its earlier values.
 */
#include "app/batch_convert_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <array>

#include "app/dialogs.h"
#include "platform/codec.h"
#include "platform/qt/modal_dialog.h"
#include "program/input_history.h"
#include "record/batch_convert.h"
#include "record/file_commands.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
std::string text_of(const QComboBox* combo) {
    return combo->currentText().trimmed().toStdString();
}

// The six histories: folder, start date, event, time control, place, user key 5.
enum { h_folder, h_start, h_event, h_time, h_place, h_user, h_count };
// The array is built on first use and shared by every later dialog. Its initialisers must stay in
// the order of the h_ enum, which indexes it.
std::array<CInputHistory, h_count>& batch_histories() {
    static std::array<CInputHistory, h_count> histories = {
        CInputHistory("棋譜変換パス"), CInputHistory("棋譜変換開始日時"),
        CInputHistory("棋譜変換棋戦"), CInputHistory("棋譜変換持ち時間"),
        CInputHistory("棋譜変換場所"), CInputHistory("棋譜変換ユーザ")};
    return histories;
}

QComboBox* history_combo(QWidget* parent, bool sorted = false) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // NoInsert keeps text confirmed with Enter out of the drop-down list; a new text joins its
    // history through remember once the dialog is accepted.
    combo->setInsertPolicy(sorted ? QComboBox::InsertAlphabetically : QComboBox::NoInsert);
    combo->setMinimumWidth(300);
    return combo;
}

// Reloads the history and appends its entries in index order, leaving out those equal to skip; an
// empty skip leaves out nothing.
void fill_from_history(QComboBox* combo, CInputHistory& history, const std::string& skip = {}) {
    history.Load();
    for (int i = 0; i < history.GetCount(); ++i) {
        std::string entry = history.GetAt(i);
        if (!skip.empty() && entry == skip) continue;
        combo->addItem(qs(entry));
    }
    // Adding the first item to an empty combo selects it and shows its text, so the edit field is
    // cleared last. A caller that wants a text there must set it after this call.
    combo->setEditText(QString());
}

void remember(CInputHistory& history, const std::string& text) {
    if (text.empty()) return;
    history.Add(text);
    history.Save();
}

}  // namespace

CBatchConvertDlg::CBatchConvertDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("棋譜情報の一括設定");
    auto* form = new QFormLayout;
    folder_ = history_combo(this);
    auto* browse = new QPushButton("参照(&R)...", this);
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(folder_, 1);
    folder_row->addWidget(browse);
    form->addRow(new QLabel("フォルダ：", this), folder_row);
    subfolders_ = new QCheckBox("サブフォルダも実行(&S)", this);
    form->addRow(subfolders_);
    input_ = new QComboBox(this);
    input_->addItems({"KIF", "KI2", "BOD", "CSA", "TXT"});
    form->addRow(new QLabel("入力：", this), input_);
    output_ = new QComboBox(this);
    output_->addItems({"KIF", "KI2"});
    form->addRow(new QLabel("出力：", this), output_);
    start_date_ = history_combo(this);
    form->addRow(new QLabel("開始日時：", this), start_date_);
    event_ = history_combo(this);
    form->addRow(new QLabel("棋戦：", this), event_);
    time_control_ = history_combo(this, true);
    form->addRow(new QLabel("持ち時間：", this), time_control_);
    place_ = history_combo(this);
    form->addRow(new QLabel("場所：", this), place_);
    // The label stays blank here because its text depends on user_key_labels, which OnInitDialog
    // reads.
    user_label_ = new QLabel(this);
    user5_ = history_combo(this);
    form->addRow(user_label_, user5_);
    rewrite_files_ = new QCheckBox("棋譜ファイルを書き換える(&O)", this);
    rewrite_header_ = new QCheckBox("棋譜情報を書き換える(&I)", this);
    delete_place_ = new QCheckBox("場所を削除(&B)", this);
    delete_comments_ = new QCheckBox("コメントを消す(&C)", this);
    for (QCheckBox* box : {rewrite_files_, rewrite_header_, delete_place_, delete_comments_})
        form->addRow(box);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBatchConvertDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, &CBatchConvertDlg::OnBrowse);
    connect(delete_place_, &QCheckBox::toggled, this, &CBatchConvertDlg::OnDeletePlace);
    form->addRow(buttons);
    setLayout(form);
    // Must come last, since it writes to controls created throughout the constructor.
    OnInitDialog();
}

void CBatchConvertDlg::OnInitDialog() {
    auto& h = batch_histories();
    const BatchSettings& s = batch_settings;
    fill_from_history(folder_, h[h_folder], s.folder);
    // The stored folder is left out of the list because it appears in the edit field: with "/a"
    // stored and "/a", "/b" in the history, the list offers only "/b". With nothing stored, the
    // history's entry 0 is proposed.
    std::string folder = s.folder;
    if (folder.empty() && h[h_folder].GetCount() > 0) folder = h[h_folder].GetAt(0);
    folder_->setEditText(qs(folder));
    fill_from_history(start_date_, h[h_start]);
    fill_from_history(event_, h[h_event]);
    fill_from_history(time_control_, h[h_time]);
    fill_from_history(place_, h[h_place]);
    // Index 4 is user key 5. Without a label the combo is disabled, and TakeValues then stores an
    // empty text and leaves this history alone.
    const std::string& label = user_key_labels[4];
    if (!label.empty()) {
        user_label_->setText(qs(label + "："));
        fill_from_history(user5_, h[h_user]);
    } else {
        user_label_->setText("(未定義)");
        user5_->setEnabled(false);
    }
    subfolders_->setChecked(s.include_subfolders != 0);
    input_->setCurrentIndex(s.input_kind);
    output_->setCurrentIndex(s.output_format);
}

void CBatchConvertDlg::OnBrowse() {
    std::string folder = text_of(folder_);
    // A result of 0 counts as a choice; any other leaves the typed folder as it was.
    if (select_folder(folder) == 0) folder_->setEditText(qs(folder));
}

void CBatchConvertDlg::OnDeletePlace() {
    place_->setEnabled(!delete_place_->isChecked());
}

void CBatchConvertDlg::OnOK() {
    TakeValues();
    accept();
}

void CBatchConvertDlg::TakeValues() {
    // After OnOK the call from BatchConvertRecords arrives here a second time and must not add the
    // texts to the histories again. A dialog object therefore delivers its values once.
    if (taken_) return;
    taken_ = true;
    BatchSettings& s = batch_settings;
    s.folder = codec::cp932_truncate(text_of(folder_), 255);
    s.include_subfolders = subfolders_->isChecked() ? 1 : 0;
    // currentIndex is -1 when no item is selected; input then falls back to 0 (KIF) and output to
    // 1 (KI2).
    s.input_kind = input_->currentIndex() < 0 ? 0 : input_->currentIndex();
    s.output_format = output_->currentIndex() < 0 ? 1 : output_->currentIndex();
    s.start_date = text_of(start_date_);
    s.event = text_of(event_);
    s.time_control = text_of(time_control_);
    s.place = text_of(place_);
    s.user5 = user5_->isEnabled() ? text_of(user5_) : std::string();
    s.rewrite_files = rewrite_files_->isChecked() ? 1 : 0;
    s.rewrite_header = rewrite_header_->isChecked() ? 1 : 0;
    s.delete_place = delete_place_->isChecked() ? 1 : 0;
    s.delete_comments = delete_comments_->isChecked() ? 1 : 0;
    auto& h = batch_histories();
    std::string folder = s.folder;
    // Only the history copy loses one trailing separator, so "/kifu/" and "/kifu" are remembered
    // alike, while batch_settings keeps the typed form. The size test preserves a lone "/".
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    remember(h[h_folder], folder);
    remember(h[h_start], s.start_date);
    remember(h[h_event], s.event);
    remember(h[h_time], s.time_control);
    remember(h[h_place], s.place);
    if (!user_key_labels[4].empty()) remember(h[h_user], s.user5);
}

void BatchConvertRecords(QWidget* parent) {
    CBatchConvertDlg dialog(parent);
    if (platform::run_modal(dialog, "棋譜情報の一括設定") != QDialog::Accepted) return;
    // A dialog answered by a script was never shown: its values are taken here.
    dialog.TakeValues();
    batch_convert_records();
}

}  // namespace quendo::app
