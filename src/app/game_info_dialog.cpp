/*
 * Builds and runs the dialog that edits the header texts of a record. The constructor turns the
 * model's fields into controls, edit_info runs the dialog and, on OK, has TakeTexts carry the
 * texts back before the model is accepted and applied. Fields and controls are matched by index
 * alone, so both must keep the same order.
 */
#include "app/game_info_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialogs.h"
#include "app/mate_info_dialog.h"
#include "platform/qt/modal_dialog.h"

namespace quendo::app {

namespace {
// The end date is a plain edit limited to this many characters.
constexpr int kEndDateChars = 100;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

CInfoDialog::CInfoDialog(QWidget* parent, InfoDialogKind kind)
    : QDialog(parent), model_(begin_info_dialog(kind)) {
    setWindowTitle(kind == InfoDialogKind::game ? "棋譜情報" : "詰将棋情報");
    auto* form = new QFormLayout;
    for (std::size_t i = 0; i < model_.fields.size(); ++i) {
        const InfoFieldRule& rule = model_.fields[i];
        QWidget* control = nullptr;
        if (!rule.combo) {
            auto* edit = new QLineEdit(this);
            // The limit comes before the text, so an initial text over 100 characters is cut here
            // and goes back to the model cut.
            edit->setMaxLength(kEndDateChars);
            edit->setText(qs(model_.texts[i]));
            control = edit;
        } else {
            auto* combo = new QComboBox(this);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            for (const std::string& entry : info_field_list(model_, i)) combo->addItem(qs(entry));
            // Set after the items, because the first item added to an empty box becomes its
            // current text.
            combo->setEditText(qs(model_.texts[i]));
            control = combo;
        }
        // A disabled control is still read by TakeTexts, which gives back the text it was filled
        // with.
        control->setEnabled(model_.enabled[i]);
        control->setMinimumWidth(320);
        controls_.push_back(control);
        form->addRow(new QLabel(qs(model_.labels[i]), this), control);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    buttons->addButton("ｷｬﾝｾﾙ", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);
}

void CInfoDialog::TakeTexts() {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        if (auto* edit = qobject_cast<QLineEdit*>(controls_[i]))
            model_.texts[i] = edit->text().toStdString();
        else if (auto* combo = qobject_cast<QComboBox*>(controls_[i]))
            model_.texts[i] = combo->currentText().toStdString();
    }
}

bool edit_info(QWidget* parent, InfoDialogKind kind) {
    CInfoDialog dialog(parent, kind);
    if (platform::run_modal(dialog, kind == InfoDialogKind::game ? "棋譜情報" : "詰将棋情報") !=
        QDialog::Accepted)
        return false;
    // Cancel has left before this point, so the model changes only after OK; both calls below need
    // the texts taken first.
    dialog.TakeTexts();
    accept_info_dialog(dialog.model());
    apply_info_dialog(dialog.model());
    return true;
}

void EditRecordInfo(QWidget* parent) {
    edit_info(parent, InfoDialogKind::game);
}

// The mate-problem header has a dialog class of its own, so this does not go through edit_info.
void EditTsumeInfo(QWidget* parent) {
    CTumeInfoDlg::Run(parent);
}

void EditRecordOrTsumeInfo(QWidget* parent) {
    if (info_dialog_for_record() == InfoDialogKind::tsume)
        EditTsumeInfo(parent);
    else
        EditRecordInfo(parent);
}

}  // namespace quendo::app
