/*
 * Shows the settings dialog of an analysis and the dialog for a single finding, and saves pictures
 * of both. The settings come in as one value struct, fill the widgets in the constructor, and are
 * read back through values() after accept has let the dialog close. The finding dialog turns the
 * user's choice into 0 to go on or -1 to stop, and leaves its position in a static member from
 * which the next finding's dialog starts.
 */
#include "app/analysis_dialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"

namespace quendo::app {

// Static, because each finding gets a new dialog object. (0, 0) also means that nothing is
// remembered yet, so a dialog left exactly there gets the default placement next time.
QPoint CAnalyzeResultDlg::remembered{0, 0};

namespace {

// The range has to be set before the value: a new QSpinBox spans 0 to 99, so a value of 150 set
// first would be cut to 99. The box has no parent here; the caller must place it where a layout or
// widget takes ownership.
QSpinBox* spin(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

QLabel* label(const char* text) {
    return new QLabel(QString::fromUtf8(text));
}

}  // namespace

std::string analysis_range_message(int low, int high) {
    return std::to_string(low) + " から " + std::to_string(high) +
           " までの整数を入力してください。";
}

CAnalyzeDlg::CAnalyzeDlg(QWidget* parent, const AnalyzeDialogValues& v) : QDialog(parent) {
    setWindowTitle(QStringLiteral("棋譜解析"));
    auto* layout = new QVBoxLayout(this);

    auto* side_box = new QGroupBox(QStringLiteral("手番："));
    auto* side_layout = new QHBoxLayout(side_box);
    const char* side_names[3] = {"両方(&B)", "先手（下手）(&S)", "後手（上手）(&G)"};
    for (int i = 0; i < 3; ++i) {
        sides_[i] = new QRadioButton(QString::fromUtf8(side_names[i]));
        side_layout->addWidget(sides_[i]);
    }
    // A side outside 0..2 falls back to 0, so one button starts out checked. The three buttons
    // share the group box as parent, which makes them exclude each other.
    sides_[v.side >= 0 && v.side <= 2 ? v.side : 0]->setChecked(true);
    layout->addWidget(side_box);

    // Values outside the range are pulled into it: a record without moves proposes an end of 0,
    // which shows as 1.
    start_ = spin(1, 9999, v.start_move);
    end_ = spin(1, 9999, v.end_move);
    layout->addWidget(widget_row({label("開始手数："), start_, label("終了手数："), end_}));

    auto* items = new QGroupBox(QStringLiteral("解析項目："));
    auto* grid = new QGridLayout(items);
    book_ = new QCheckBox(QStringLiteral("定跡(&J)"));
    book_->setChecked(v.book);
    mate_ = new QCheckBox(QStringLiteral("詰み(&M)"));
    mate_->setChecked(v.mate);
    engine_ = new QCheckBox(QStringLiteral("思考(&T)"));
    engine_->setChecked(v.engine);
    // The mate box spins up to 1000, but OK takes only 1..180.
    mate_seconds_ = spin(1, 1000, v.mate_seconds);
    // This box cannot hold more than 180, so accept has no check for it.
    engine_seconds_ = spin(1, 180, v.engine_seconds);
    grid->addWidget(book_, 0, 0);
    grid->addWidget(mate_, 1, 0);
    grid->addWidget(widget_row({label("時間："), mate_seconds_, label("秒／局面")}), 1, 1);
    grid->addWidget(engine_, 2, 0);
    grid->addWidget(widget_row({label("時間："), engine_seconds_, label("秒／局面")}), 2, 1);
    layout->addWidget(items);

    stop_ = new QCheckBox(QStringLiteral("停止する(&P)"));
    stop_->setChecked(v.stop_at_finding);
    comment_ = new QCheckBox(QStringLiteral("結果を棋譜のコメントとする(&C)"));
    comment_->setChecked(v.write_to_record);
    missing_ = new QCheckBox(QStringLiteral("定跡に登録のない手を検出する(&N)"));
    missing_->setChecked(v.report_missing_book);
    layout->addWidget(stop_);
    layout->addWidget(comment_);
    layout->addWidget(missing_);
    // Held down, the level's arrows speed up from single steps.
    level_ = spin(0, 100, v.detection_level);
    level_->setAccelerated(true);
    layout->addWidget(widget_row({label("検出レベル："), level_}));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CAnalyzeDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(engine_, &QCheckBox::toggled, this, [this] { update_enabling(); });
    connect(mate_, &QCheckBox::toggled, this, [this] { update_enabling(); });
    // The check boxes got their state before the signals were connected, so the first enabling has
    // to be done by hand.
    update_enabling();
}

// A disabled box keeps its number, and values() still returns it, so the seconds survive while
// their item is switched off.
void CAnalyzeDlg::update_enabling() {
    mate_seconds_->setEnabled(mate_->isChecked());
    engine_seconds_->setEnabled(engine_->isChecked());
}

// Runs on OK. interpretText comes first so that a number still being typed counts in value(). With
// 500 the warning appears and the return skips QDialog::accept, so the dialog stays open with its
// other entries intact and the number selected for retyping; 180 passes.
void CAnalyzeDlg::accept() {
    mate_seconds_->interpretText();
    if (mate_seconds_->value() < 1 || mate_seconds_->value() > 180) {
        platform::show_message(platform::MessageKind::warning, platform::Buttons::ok,
                               analysis_range_message(1, 180));
        mate_seconds_->setFocus();
        mate_seconds_->selectAll();
        return;
    }
    QDialog::accept();
}

// Reads the live widgets, so the dialog must still exist; the mate seconds are sure to lie in
// 1..180 only after OK. The command shifts the three item values into bits: book 1, mate 0 and
// engine 1 give 5.
AnalyzeDialogValues CAnalyzeDlg::values() const {
    AnalyzeDialogValues v;
    for (int i = 0; i < 3; ++i)
        if (sides_[i]->isChecked()) v.side = i;
    v.start_move = start_->value();
    v.end_move = end_->value();
    v.book = book_->isChecked();
    v.engine = engine_->isChecked();
    v.mate = mate_->isChecked();
    v.mate_seconds = mate_seconds_->value();
    v.engine_seconds = engine_seconds_->value();
    v.stop_at_finding = stop_->isChecked();
    v.write_to_record = comment_->isChecked();
    v.report_missing_book = missing_->isChecked();
    v.detection_level = level_->value();
    return v;
}

CAnalyzeResultDlg::CAnalyzeResultDlg(QWidget* parent, const std::string& text) : QDialog(parent) {
    setWindowTitle(QStringLiteral("解析結果"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit;
    text_->setReadOnly(true);
    QFont font(QString::fromStdString(platform::font_family_for("ＭＳ ゴシック")));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    text_->setFont(font);
    QString shown = QString::fromStdString(text);
    // The text may come with CR LF line ends, as the screenshot sample does; the editor is given
    // '\n' alone.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_->setPlainText(shown);
    text_->setMinimumSize(420, 110);
    layout->addWidget(text_);
    auto* buttons = new QDialogButtonBox;
    auto* go_on = buttons->addButton(QStringLiteral("継続"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("中断"), QDialogButtonBox::RejectRole);
    go_on->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Back where the user left the last finding; a corner off the screen's top or left
    // edge comes back to it.
    if (remembered.x() != 0 || remembered.y() != 0)
        move(std::max(0, remembered.x()), std::max(0, remembered.y()));
}

// Both accept and reject end here, so the position is kept whichever button was used. It has to be
// read before QDialog::done, which hides the dialog.
void CAnalyzeResultDlg::done(int result) {
    if (isVisible()) remembered = pos();
    QDialog::done(result);
}

// Closing the window or pressing Escape rejects the dialog as well, so it returns -1 just like 中断.
int show_finding_dialog(QWidget* parent, const std::string& text) {
    CAnalyzeResultDlg dialog(parent, text);
    return platform::run_modal(dialog, "CAnalyzeResultDlg") == QDialog::Accepted ? 0 : -1;
}

// The dialogs are shown without a modal loop, and each block destroys its own before the next
// begins. Since done is not called, the remembered position stays untouched.
bool take_analysis_screenshots(QWidget* frame, const QDir& dir) {
    bool ok = true;
    {
        AnalyzeDialogValues v;
        v.end_move = 84;
        v.mate = 0;
        CAnalyzeDlg dialog(frame, v);
        dialog.show();
        // save stands before "&& ok" so that it runs even after an earlier failure; the result is
        // true only when both pictures were written.
        ok = dialog.grab().save(dir.filePath("analyze.png"), "PNG") && ok;
    }
    {
        CAnalyzeResultDlg dialog(frame,
                                 "第24手、△３三角：\r\n　▲２四歩が良かったかも知れません。"
                                 "\r\n　読み：▲２四歩△同　歩▲同　飛");
        dialog.show();
        ok = dialog.grab().save(dir.filePath("analyze-result.png"), "PNG") && ok;
    }
    return ok;
}

}  // namespace quendo::app
