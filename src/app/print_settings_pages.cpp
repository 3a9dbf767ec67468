/*
 * Builds the two print settings pages and the dialog that holds them, and runs the font dialogs
 * behind the second page's buttons. Each page fills its controls from a field struct in Load, and
 * Fields reads them back into the same struct. Check passes that struct to the apply function as a
 * trial, and Apply repeats the call to store it once Check has found nothing. The fonts take
 * another path: a font button writes its global setting as soon as its own dialog is accepted, so
 * neither Apply nor the outer Cancel touches it. The dialog's accept runs Apply on each tab in
 * turn and closes when both succeed.
 */
#include "app/print_settings_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/dialogs.h"
#include "app/main_view.h"
#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "program/shell_state.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The text goes out exactly as typed, without trimming or number conversion; the apply functions
// judge it.
std::string text_of(const QLineEdit* edit) {
    return edit->text().toStdString();
}

// The edit boxes show a line break as the platform's LF; the stored form knows CR LF too.
QString edit_text(const std::string& crlf) {
    return q(crlf).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel* label(const char* text, QWidget* parent) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// Runs the font dialog seeded with a setting and stores the choice; true on OK.
bool choose_font(font_setting& setting, const char* title) {
    // The "@" in front of a face marks vertical writing and is not part of the family name, so it
    // comes off before the family lookup and goes back on when the choice is stored.
    std::string face = setting.face;
    const bool vertical = !face.empty() && face[0] == '@';
    if (vertical) face.erase(0, 1);
    QFont seed(q(platform::font_family_for(face)));
    // Ten units of the stored height make one pixel here, and the sign is dropped: -120 seeds the
    // dialog with 12 pixels. A height below ten units would divide to 0, which Qt does not accept
    // as a pixel size, hence the floor of 1.
    seed.setPixelSize(std::max(1, std::abs(setting.height) / 10));
    // A weight of 0 means none was set, and the seed keeps Qt's default weight.
    if (setting.weight > 0) seed.setWeight(static_cast<QFont::Weight>(setting.weight));
    seed.setItalic(setting.italic != 0);
    QFontDialog dialog(seed, main_view());
    dialog.setWindowTitle(QString::fromUtf8(title));
    // Leaving by Cancel returns before the first write, so the setting stays whole.
    if (platform::run_modal(dialog, title) != QDialog::Accepted) return false;
    const QFont chosen = dialog.selectedFont();
    // Vertical writing is the hand font's own: it keeps its "@".
    setting.face = (vertical ? "@" : "") + chosen.family().toStdString();
    // QFontInfo is asked because a font sized in points reports -1 as its own pixelSize. The
    // result is stored negative and in tenths, the reverse of the seed above: 12 pixels become
    // -120.
    setting.height = -QFontInfo(chosen).pixelSize() * 10;
    setting.weight = chosen.weight();
    setting.italic = chosen.italic() ? 1 : 0;
    return true;
}

}  // namespace

// The range and the step bind the buttons alone. The edit box has no validator, so a typed value
// outside the range stays until a button is pressed or the page's Check refuses it.
CSpinEdit::CSpinEdit(int minimum, int maximum, int step, QWidget* parent)
    : QWidget(parent),
      edit_(new QLineEdit(this)),
      minimum_(minimum),
      maximum_(maximum),
      step_(step) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    edit_->setMaximumWidth(70);
    layout->addWidget(edit_);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    for (int direction : {1, -1}) {
        auto* b = new QToolButton(this);
        b->setArrowType(direction > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        // The direction is captured by value because the loop variable is gone by the time a
        // button is clicked.
        connect(b, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    layout->addStretch();
}

// Text that is no number counts as the minimum before the step is added: in a box of 1 to 100 an
// empty text becomes 2 with the up button and 1 with the down button. The clamp comes last, so
// with a step of 10 and a maximum of 1000, 995 goes up to 1000 and a typed 5000 also lands on
// 1000.
void CSpinEdit::Step(int direction) {
    bool ok = false;
    int value = edit_->text().trimmed().toInt(&ok);
    if (!ok) value = minimum_;
    value = std::clamp(value + direction * step_, minimum_, maximum_);
    edit_->setText(QString::number(value));
}

CPrintPage::CPrintPage(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    board_template = new QPlainTextEdit(this);
    moves_per_line = new CSpinEdit(1, 100, 1, this);
    record_template = new QPlainTextEdit(this);
    left_margin = new CSpinEdit(0, 1000, 1, this);
    top_margin = new CSpinEdit(0, 1000, 1, this);
    line_spacing = new CSpinEdit(-1000, 1000, 1, this);
    print_comments = new QCheckBox(QStringLiteral("棋譜のコメントを印刷する(&C)"), this);
    grid->addWidget(label("盤面印刷書式：", this), 0, 0, 1, 3);
    grid->addWidget(board_template, 1, 0, 1, 3);
    grid->addWidget(label("棋譜の手数/行：", this), 2, 0);
    grid->addWidget(moves_per_line, 2, 1);
    grid->addWidget(label("棋譜印刷書式：", this), 3, 0, 1, 3);
    grid->addWidget(record_template, 4, 0, 1, 3);
    grid->addWidget(label("左端余白：", this), 5, 0);
    grid->addWidget(left_margin, 5, 1);
    grid->addWidget(label("mm", this), 5, 2);
    grid->addWidget(label("上端余白：", this), 6, 0);
    grid->addWidget(top_margin, 6, 1);
    grid->addWidget(label("mm", this), 6, 2);
    grid->addWidget(label("行間隔：", this), 7, 0);
    grid->addWidget(line_spacing, 7, 1);
    grid->addWidget(label("/10 mm", this), 7, 2);
    grid->addWidget(print_comments, 8, 0, 1, 3);
    // Load writes to every control of the page, so it has to come after all of them have been
    // created.
    Load(load_print_page());
}

// The numbers travel as strings in both directions, so a text that is no number reaches Check
// unchanged instead of turning into 0.
void CPrintPage::Load(const PrintPageFields& f) {
    board_template->setPlainText(edit_text(f.board_template));
    moves_per_line->edit()->setText(q(f.moves_per_line));
    record_template->setPlainText(edit_text(f.record_template));
    left_margin->edit()->setText(q(f.left_margin));
    top_margin->edit()->setText(q(f.top_margin));
    line_spacing->edit()->setText(q(f.line_spacing));
    print_comments->setChecked(f.print_comments);
}

// Line breaks in the two templates come back as LF, even where Load was given CR LF.
PrintPageFields CPrintPage::Fields() const {
    PrintPageFields f;
    f.board_template = board_template->toPlainText().toStdString();
    f.moves_per_line = text_of(moves_per_line->edit());
    f.record_template = record_template->toPlainText().toStdString();
    f.left_margin = text_of(left_margin->edit());
    f.top_margin = text_of(top_margin->edit());
    f.line_spacing = text_of(line_spacing->edit());
    f.print_comments = print_comments->isChecked();
    return f;
}

// The false makes this call a trial; Apply makes the storing call without it. Line spacing is the
// field assumed at the start, and the tests below replace it when the problem names another one.
std::string CPrintPage::Check() {
    const PageProblem problem = apply_print_page(Fields(), false);
    if (problem.ok()) return {};
    QWidget* field = line_spacing->edit();
    if (problem.field == "board_template") field = board_template;
    if (problem.field == "record_template") field = record_template;
    if (problem.field == "moves_per_line") field = moves_per_line->edit();
    if (problem.field == "left_margin") field = left_margin->edit();
    if (problem.field == "top_margin") field = top_margin->edit();
    field->setFocus();
    return problem.message;
}

bool CPrintPage::Apply() {
    // Check has already put the focus on the wrong field, so the warning only has to show the
    // text. Nothing is stored on this way out.
    if (const std::string message = Check(); !message.empty()) {
        platform::show_warning(message);
        return false;
    }
    apply_print_page(Fields());
    return true;
}

// The font buttons call the free functions directly and need nothing from the page, so a chosen
// font is not part of Fields.
CPrint2UPage::CPrint2UPage(QWidget* parent) : QWidget(parent) {
    auto* grid = new QGridLayout(this);
    piece_font = new QPushButton(QStringLiteral("盤上駒フォント(&B)..."), this);
    hand_font = new QPushButton(QStringLiteral("持駒フォント(&M)..."), this);
    coordinate_font = new QPushButton(QStringLiteral("座標フォント(&Z)..."), this);
    gaiji_pieces = new QCheckBox(QStringLiteral("盤上の駒に外字を使う(&G)"), this);
    hand_mark = new QComboBox(this);
    hand_mark->addItems({QStringLiteral("持駒フォント▲"), QStringLiteral("持駒フォント外字"),
                         QStringLiteral("盤上駒フォント▲")});
    sente_name_chars = new CSpinEdit(0, 10, 1, this);
    gote_name_chars = new CSpinEdit(0, 10, 1, this);
    sente_hand_offset = new CSpinEdit(-1000, 1000, 10, this);
    gote_hand_offset = new CSpinEdit(-1000, 1000, 10, this);
    last_move_emphasis = new QComboBox(this);
    last_move_emphasis->addItems({QStringLiteral("しない"), QStringLiteral("別フォント"),
                                  QStringLiteral("反転"), QStringLiteral("太字")});
    last_move_font = new QPushButton(QStringLiteral("最終駒フォント(&S)..."), this);

    grid->addWidget(piece_font, 0, 0);
    grid->addWidget(hand_font, 0, 1);
    grid->addWidget(coordinate_font, 0, 2);
    grid->addWidget(gaiji_pieces, 1, 0, 1, 3);
    grid->addWidget(label("持駒の▲▽：", this), 2, 0);
    grid->addWidget(hand_mark, 2, 1, 1, 2);
    grid->addWidget(label("先手名の文字数：", this), 3, 0);
    grid->addWidget(sente_name_chars, 3, 1);
    grid->addWidget(label("後手名の文字数：", this), 4, 0);
    grid->addWidget(gote_name_chars, 4, 1);
    grid->addWidget(label("先手持駒Y位置：", this), 5, 0);
    grid->addWidget(sente_hand_offset, 5, 1);
    grid->addWidget(label("升目に対する%", this), 5, 2);
    grid->addWidget(label("後手持駒Y位置：", this), 6, 0);
    grid->addWidget(gote_hand_offset, 6, 1);
    grid->addWidget(label("升目に対する%", this), 6, 2);
    grid->addWidget(label("最終駒強調：", this), 7, 0);
    grid->addWidget(last_move_emphasis, 7, 1);
    grid->addWidget(last_move_font, 7, 2);
    grid->setRowStretch(8, 1);

    connect(piece_font, &QPushButton::clicked, this, [] { choose_print_font(); });
    connect(hand_font, &QPushButton::clicked, this, [] { choose_hand_font(); });
    connect(coordinate_font, &QPushButton::clicked, this, [] { choose_coordinate_font(); });
    connect(last_move_font, &QPushButton::clicked, this, [] { choose_last_move_font(); });
    connect(last_move_emphasis, &QComboBox::currentIndexChanged, this, [this] { UpdateEnables(); });
    Load(load_print2_page());
}

void CPrint2UPage::Load(const Print2PageFields& f) {
    // The whole struct is kept because it also carries values without a control here. Fields
    // starts from this copy and overwrites just what the page shows, so the rest is stored again
    // unchanged.
    hidden_ = f;
    gaiji_pieces->setChecked(f.gaiji_pieces);
    // A stored index outside the list is pulled to its nearest end, so 5 selects entry 2, and
    // Fields then returns 2.
    hand_mark->setCurrentIndex(std::clamp(f.hand_mark, 0, 2));
    sente_name_chars->edit()->setText(q(f.sente_name_chars));
    gote_name_chars->edit()->setText(q(f.gote_name_chars));
    sente_hand_offset->edit()->setText(q(f.sente_hand_offset));
    gote_hand_offset->edit()->setText(q(f.gote_hand_offset));
    last_move_emphasis->setCurrentIndex(std::clamp(f.last_move_emphasis, 0, 3));
    // Setting the index a combo box already has emits no signal. With a stored 0 on a fresh page
    // the connected handler would not run, so the button's state is set here explicitly.
    UpdateEnables();
}

Print2PageFields CPrint2UPage::Fields() const {
    Print2PageFields f = hidden_;
    f.gaiji_pieces = gaiji_pieces->isChecked();
    f.hand_mark = hand_mark->currentIndex();
    f.sente_name_chars = text_of(sente_name_chars->edit());
    f.gote_name_chars = text_of(gote_name_chars->edit());
    f.sente_hand_offset = text_of(sente_hand_offset->edit());
    f.gote_hand_offset = text_of(gote_hand_offset->edit());
    f.last_move_emphasis = last_move_emphasis->currentIndex();
    return f;
}

std::string CPrint2UPage::Check() {
    const PageProblem problem = apply_print2_page(Fields(), false);
    if (problem.ok()) return {};
    // The last branch takes whatever the three tests before it did not match, so a newly checked
    // field needs a test of its own to get the focus.
    QWidget* field = problem.field == "sente_name_chars"    ? sente_name_chars->edit()
                     : problem.field == "gote_name_chars"   ? gote_name_chars->edit()
                     : problem.field == "sente_hand_offset" ? sente_hand_offset->edit()
                                                            : gote_hand_offset->edit();
    field->setFocus();
    return problem.message;
}

bool CPrint2UPage::Apply() {
    if (const std::string message = Check(); !message.empty()) {
        platform::show_warning(message);
        return false;
    }
    apply_print2_page(Fields());
    return true;
}

void CPrint2UPage::UpdateEnables() {
    last_move_font->setEnabled(last_move_font_enabled(last_move_emphasis->currentIndex()));
}

void choose_print_font() {
    if (!choose_font(print_font, "盤上駒フォント")) return;
    // Repainting makes the new font visible while the settings dialog is still open. The other
    // three choosers request no repaint; open_print_settings does so after OK.
    if (app_mode == shell_mode::print_preview)
        if (QWidget* view = main_view()) view->update();
}

void choose_hand_font() {
    choose_font(print_hand_font, "持駒フォント");
}

void choose_coordinate_font() {
    choose_font(print_coord_font, "座標フォント");
}

void choose_last_move_font() {
    choose_font(print_last_move_font, "最終駒フォント");
}

// Both pages take tabs_ as their parent, so tabs_ must stay declared before them in the class:
// members are initialised in the order of declaration.
CPrintSettingsDialog::CPrintSettingsDialog(QWidget* parent, int start_page)
    : QDialog(parent),
      tabs_(new QTabWidget(this)),
      page1_(new CPrintPage(tabs_)),
      page2_(new CPrint2UPage(tabs_)) {
    setWindowTitle(QStringLiteral("各種設定"));
    tabs_->addTab(page1_, QStringLiteral("印刷"));
    tabs_->addTab(page2_, QStringLiteral("印刷2"));
    // A start page other than 1 opens the first tab.
    tabs_->setCurrentIndex(start_page == 1 ? 1 : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// The index in each pair must match the order of the addTab calls, since the static_cast trusts it
// to name the page's type. The first page that refuses ends the loop, and later pages are not
// tried.
void CPrintSettingsDialog::accept() {
    // Each page checks its own fields; a wrong one keeps the dialog open on its page.
    const std::pair<int, bool (*)(QWidget*)> pages[] = {
        {0, [](QWidget* w) { return static_cast<CPrintPage*>(w)->Apply(); }},
        {1, [](QWidget* w) { return static_cast<CPrint2UPage*>(w)->Apply(); }}};
    for (const auto& [index, apply] : pages) {
        if (!apply(tabs_->widget(index))) {
            tabs_->setCurrentIndex(index);
            return;
        }
    }
    // The base call sets the Accepted result that open_print_settings waits for, so it is reached
    // only after both pages have been stored.
    QDialog::accept();
}

// Cancel returns false without a repaint, though fonts chosen through the buttons remain stored.
bool open_print_settings(QWidget* parent, int start_page) {
    CPrintSettingsDialog dialog(parent, start_page);
    if (platform::run_modal(dialog, "各種設定") != QDialog::Accepted) return false;
    if (app_mode == shell_mode::print_preview)
        if (QWidget* view = main_view()) view->update();
    return true;
}

}  // namespace quendo::app
