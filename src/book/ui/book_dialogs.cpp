/*
 * Builds the modal dialogs of the book commands from Qt widgets in code. Each constructor turns
 * the caller's values into widget states, and after the dialog is accepted the caller reads them
 * back through the const getters. Cancelling resets no widget, so the getters mean something only
 * together with the dialog's result. No settings are written here. The two dialogs that browse for
 * files also check that a chosen book has the expected handicap before its path reaches the path
 * box.
 */
#include "book/ui/book_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "book/book_editor.h"
#include "book/book_file.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "platform/platform.h"
#include "position/setup.h"
#include "settings/settings.h"

namespace quendo::app {

namespace {

// The position in this table is the handicap code, since the combo index is used directly as the
// code. Reordering the names would change what each selection means.
const char* const kHandicaps[] = {"平手",     "香落ち",   "角落ち",   "飛車落ち", "飛香落ち",
                                  "二枚落ち", "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち"};

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Ends a dialog with the OK and Cancel row, wired to accept and reject. Constructors call it last
// because the row is appended to the layout and must sit at the bottom.
void add_buttons(QDialog* dialog, QVBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

// Keeps the trailing separator and accepts both kinds of slash: "books/a.QJ2" gives "books/". A
// bare file name gives an empty string.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// ---- 手合割

CTeaiDlg::CTeaiDlg(QWidget* parent, const QString& title, bool handicap_only, int handicap,
                   const std::array<std::string, 10>& paths)
    : QDialog(parent), paths_(paths) {
    setObjectName(QStringLiteral("TeaiDialog"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    handicap_ = new QComboBox(this);
    for (const char* name : kHandicaps) handicap_->addItem(QString::fromUtf8(name));
    layout->addWidget(handicap_);
    auto* label = new QLabel(QStringLiteral("使用する定跡ﾌｧｲﾙ："), this);
    path_ = new QLineEdit(this);
    // A usual path shows whole, not only its end: the box is 48 characters wide, as the folder
    // box of 詰将棋の連続実行, instead of a line edit's 17.
    path_->setMinimumWidth(path_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    auto* browse_button = new QPushButton(QStringLiteral("参照(&R)..."), this);
    auto* row = new QHBoxLayout;
    row->addWidget(path_);
    row->addWidget(browse_button);
    layout->addWidget(label);
    layout->addLayout(row);
    add_buttons(this, layout);
    // The hidden widgets still exist and path_ is still filled, so path() and the handler below
    // need no special case for this mode.
    if (handicap_only) {
        label->hide();
        path_->hide();
        browse_button->hide();
    }
    // A combo box reports index -1 when nothing is selected; the clamp keeps the array access
    // within 0-9.
    connect(handicap_, &QComboBox::currentIndexChanged, this, [this](int i) {
        path_->setText(q(paths_[static_cast<std::size_t>(std::clamp(i, 0, 9))]));
    });
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    set_handicap(handicap);
    // Setting the index sends no signal when it is already current, as with handicap 0 right after
    // the items were added. The path is therefore filled in here as well.
    path_->setText(q(paths_[static_cast<std::size_t>(this->handicap())]));
}

int CTeaiDlg::handicap() const {
    return std::clamp(handicap_->currentIndex(), 0, 9);
}

std::string CTeaiDlg::path() const {
    return path_->text().toStdString();
}

// A code outside 0-9 selects entry 0 instead of clearing the selection.
void CTeaiDlg::set_handicap(int code) {
    handicap_->setCurrentIndex(code >= 0 && code <= 9 ? code : 0);
}

// Stores the path only when the handicap read from the file equals the selected one. A negative
// code means that no handicap could be read; that case returns false without a message from here.
// On either failure paths_ and the path box keep their old contents.
bool CTeaiDlg::choose_file(const std::string& path) {
    const int code = book_read_teai(path);
    if (code < 0) return false;
    if (code != handicap()) {
        platform::show_error("このファイルは、手合割が違います。", "エラー");
        return false;
    }
    // The path is stored under the selected handicap, so it comes back when the user switches to
    // another handicap and returns.
    paths_[static_cast<std::size_t>(handicap())] = path;
    path_->setText(q(path));
    return true;
}

void CTeaiDlg::browse() {
    platform::FileDialogRequest request;
    request.title = "定跡ファイルの設定";
    request.folder = folder_of(path());
    request.filters = {{"定跡(*.QJ2)", "*.QJ2"}};
    request.filter_index = 1;
    std::string chosen;
    if (platform::ask_open_file(request, chosen)) choose_file(chosen);
}

// ---- 類似局面の検索

CSimilarSearchDlg::CSimilarSearchDlg(QWidget* parent, int options) : QDialog(parent) {
    setObjectName(QStringLiteral("SimilarSearchDialog"));
    setWindowTitle(QStringLiteral("類似局面の検索"));
    auto* layout = new QVBoxLayout(this);
    mirror_ = new QCheckBox(QStringLiteral("反転局面も検索する(&R)"), this);
    edge_ = new QCheckBox(QStringLiteral("端歩は調べない(&H)"), this);
    mirror_->setChecked(options & 4);
    edge_->setChecked(options & 1);
    layout->addWidget(mirror_);
    layout->addWidget(edge_);
    add_buttons(this, layout);
}

// The edge box writes both low bits although the constructor tests only bit 0, so an input of 1
// comes back as 3. With both boxes checked the result is 4 | 3 = 7.
int CSimilarSearchDlg::options() const {
    return (mirror_->isChecked() ? 4 : 0) | (edge_->isChecked() ? 3 : 0);
}

// ---- 形勢・端歩情報の設定

CPositionInfoDlg::CPositionInfoDlg(QWidget* parent, int eval, bool file1, bool file9, int teai_code)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PositionInfoDialog"));
    setWindowTitle(QStringLiteral("形勢・端歩情報の設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    eval_ = new QComboBox(this);
    // Item 0 stands for an inherited evaluation and the loop adds codes 1 and up in order, so the
    // combo index equals the evaluation code and needs no mapping in eval().
    eval_->addItem(QStringLiteral("(継承)"));
    for (int code = 1; code < book_eval_count; ++code)
        eval_->addItem(q(book_eval_label(code, teai_code)));
    eval_->setCurrentIndex(eval >= 0 && eval < book_eval_count ? eval : 0);
    form->addRow(QStringLiteral("形勢："), eval_);
    layout->addLayout(form);
    file1_ = new QCheckBox(QStringLiteral("１筋端歩みない(&1)"), this);
    file9_ = new QCheckBox(QStringLiteral("９筋端歩見ない(&9)"), this);
    // This box has no constructor argument and starts unchecked, so applying to later positions is
    // chosen anew each time.
    below_ = new QCheckBox(QStringLiteral("以降の局面も(&S)"), this);
    file1_->setChecked(file1);
    file9_->setChecked(file9);
    layout->addWidget(file1_);
    layout->addWidget(file9_);
    layout->addWidget(below_);
    add_buttons(this, layout);
}

// Turns the combo's -1 for no selection into 0, the inherited evaluation.
int CPositionInfoDlg::eval() const {
    return std::max(0, eval_->currentIndex());
}
bool CPositionInfoDlg::file1() const {
    return file1_->isChecked();
}
bool CPositionInfoDlg::file9() const {
    return file9_->isChecked();
}
bool CPositionInfoDlg::below() const {
    return below_->isChecked();
}

// ---- 定跡・棋譜ファイルから追加

CAddToBookDlg::CAddToBookDlg(QWidget* parent, const book_add_options_t& o)
    : QDialog(parent), last_folder_(o.last_folder) {
    setObjectName(QStringLiteral("AddToBookDialog"));
    setWindowTitle(QStringLiteral("定跡・棋譜ファイルから追加"));
    auto* layout = new QVBoxLayout(this);
    auto* how = new QGroupBox(QStringLiteral("追加法"), this);
    auto* how_layout = new QHBoxLayout(how);
    // Radio buttons exclude each other among siblings of one parent. Giving this pair the group
    // box as parent keeps it independent of the priority pair further down.
    file_ = new QRadioButton(QStringLiteral("ファイル指定(&F)"), how);
    folder_ = new QRadioButton(QStringLiteral("フォルダ指定(&D)"), how);
    how_layout->addWidget(file_);
    how_layout->addWidget(folder_);
    layout->addWidget(how);
    layout->addWidget(new QLabel(QStringLiteral("追加する定跡・棋譜ファイル/フォルダ："), this));
    path_ = new QLineEdit(this);
    path_->setMaxLength(256);
    auto* browse_button = new QPushButton(QStringLiteral("参照(&R)..."), this);
    auto* row = new QHBoxLayout;
    row->addWidget(path_);
    row->addWidget(browse_button);
    layout->addLayout(row);
    auto* form = new QFormLayout;
    moves_ = new QSpinBox(this);
    // The range must be set before the value: a spin box starts with a maximum of 99, so a stored
    // 300 would otherwise be cut to 99.
    moves_->setRange(0, 1600);
    moves_->setValue(o.moves);
    form->addRow(QStringLiteral("棋譜を追加する手数："), moves_);
    format_ = new QComboBox(this);
    format_->addItems({QStringLiteral("KIF"), QStringLiteral("KI2"), QStringLiteral("KIF,KI2")});
    format_->setCurrentIndex(std::clamp(o.format, 0, 2));
    form->addRow(QStringLiteral("棋譜形式："), format_);
    layout->addLayout(form);
    comments_ = new QCheckBox(QStringLiteral("棋譜のコメントを追加する(&C)"), this);
    comments_->setChecked(o.comments);
    subfolders_ = new QCheckBox(QStringLiteral("サブフォルダも追加(&S)"), this);
    subfolders_->setChecked(o.subfolders);
    layout->addWidget(comments_);
    layout->addWidget(subfolders_);
    auto* prio = new QGroupBox(QStringLiteral("手の種類・形勢の優先"), this);
    auto* prio_layout = new QHBoxLayout(prio);
    original_ = new QRadioButton(QStringLiteral("元のデータを優先(&O)"), prio);
    added_ = new QRadioButton(QStringLiteral("追加するデータを優先(&N)"), prio);
    // The priority is not part of the options passed in, so the dialog begins with the existing
    // data preferred; the caller asks for the choice through priority().
    original_->setChecked(true);
    prio_layout->addWidget(original_);
    prio_layout->addWidget(added_);
    layout->addWidget(prio);
    add_buttons(this, layout);
    (o.folder ? folder_ : file_)->setChecked(true);
    path_->setText(q(o.folder ? o.last_folder : o.path));
    // One connection is enough: the two buttons exclude each other, so file_ toggles whichever of
    // them is clicked. The initial state was set before this connection, which is why
    // update_enabling() is also called directly below.
    connect(file_, &QRadioButton::toggled, this, [this] { update_enabling(); });
    connect(browse_button, &QPushButton::clicked, this, [this] { browse(); });
    update_enabling();
}

// The subfolder and record format choices apply only to a folder. Disabled widgets keep their
// values, and values() still returns them.
void CAddToBookDlg::update_enabling() {
    const bool folder = folder_->isChecked();
    subfolders_->setEnabled(folder);
    format_->setEnabled(folder);
}

bool CAddToBookDlg::format_enabled() const {
    return format_->isEnabled();
}

void CAddToBookDlg::set_folder_mode(bool folder) {
    (folder ? folder_ : file_)->setChecked(true);
}

void CAddToBookDlg::set_path(const QString& path) {
    path_->setText(path);
}

void CAddToBookDlg::set_priority(bool added_first) {
    (added_first ? added_ : original_)->setChecked(true);
}

// Asks for a folder or a file depending on the mode. A chosen folder is also remembered as the
// start of the next folder search. The file search starts beside the standard book of the current
// handicap and leaves last_folder_ alone. Cancelling changes nothing.
void CAddToBookDlg::browse() {
    std::string chosen;
    if (folder_->isChecked()) {
        if (platform::ask_folder("フォルダの指定", last_folder_, chosen)) {
            last_folder_ = chosen;
            path_->setText(q(chosen));
        }
        return;
    }
    platform::FileDialogRequest request;
    request.title = "追加する定跡・棋譜ファイルの指定";
    request.folder = folder_of(book_file_table[static_cast<std::size_t>(std::clamp(teai, 0, 9))]);
    request.filters = {{"定跡、棋譜(*.qj2,*kif,*.ki2)", "*.QJ2 *.qj2 *.kif *.ki2"},
                       {"定跡(*.qj2)", "*.qj2"},
                       {"棋譜(*.kif)", "*.kif"},
                       {"棋譜(*.ki2)", "*.ki2"},
                       {"棋譜(*.kif,ki2)", "*.kif *.ki2"}};
    request.filter_index = 1;
    if (!platform::ask_open_file(request, chosen)) return;
    // Takes the last three characters in lower case, so "GAME.KIF" gives "kif". The size test
    // keeps the subtraction from wrapping around on a shorter name.
    std::string ext = chosen.size() >= 3 ? chosen.substr(chosen.size() - 3) : chosen;
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Game records skip the handicap check; any other file is read as a book and must match teai.
    // A return from this block leaves the old path in the box.
    if (ext != "kif" && ext != "ki2") {
        const int code = book_read_teai(chosen);
        if (code < 0) return;
        if (code != teai) {
            platform::show_error("このファイルは、手合割が違います。", "エラー");
            return;
        }
    }
    path_->setText(q(chosen));
}

book_add_options_t CAddToBookDlg::values() const {
    book_add_options_t o;
    o.folder = folder_->isChecked();
    o.path = path_->text().toStdString();
    // In folder mode the text of the box becomes the remembered folder, which also covers a typed
    // path. In file mode the earlier folder is passed through, so it is not lost.
    o.last_folder = o.folder ? o.path : last_folder_;
    o.moves = moves_->value();
    o.comments = comments_->isChecked();
    o.subfolders = subfolders_->isChecked();
    o.format = format_->currentIndex();
    return o;
}

bool CAddToBookDlg::priority() const {
    return added_->isChecked();
}

// ---- 樹状図の出力

CTreeOutDlg::CTreeOutDlg(QWidget* parent, const book_tree_options_t& o) : QDialog(parent) {
    setObjectName(QStringLiteral("TreeOutDialog"));
    setWindowTitle(QStringLiteral("樹状図の出力"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    depth_ = new QSpinBox(this);
    depth_->setRange(0, 100);
    depth_->setValue(o.depth);
    form->addRow(QStringLiteral("手数："), depth_);
    layout->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("指し手の形式"), this);
    auto* g = new QFormLayout(group);
    zen_ = new QRadioButton(QStringLiteral("全角(&Z)"), group);
    han_ = new QRadioButton(QStringLiteral("半角(&H)"), group);
    zen_width_ = new QSpinBox(group);
    han_width_ = new QSpinBox(group);
    // Both widths stay editable and are both returned by values(), whichever format is selected,
    // so switching the format loses neither.
    zen_width_->setRange(1, 20);
    han_width_->setRange(1, 20);
    zen_width_->setValue(o.zen_width);
    han_width_->setValue(o.han_width);
    g->addRow(zen_, new QLabel(QStringLiteral("長さ"), group));
    g->addRow(QString(), zen_width_);
    g->addRow(han_, new QLabel(QStringLiteral("長さ"), group));
    g->addRow(QString(), han_width_);
    (o.format == 1 ? han_ : zen_)->setChecked(true);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("変化が膨大な場合、時間がかかります。"), this));
    add_buttons(this, layout);
}

void CTreeOutDlg::set_half_width(bool on) {
    (on ? han_ : zen_)->setChecked(true);
}

book_tree_options_t CTreeOutDlg::values() const {
    book_tree_options_t o;
    o.depth = depth_->value();
    o.format = han_->isChecked() ? 1 : 0;
    o.zen_width = zen_width_->value();
    o.han_width = han_width_->value();
    return o;
}

CBookmarkJumpDg::CBookmarkJumpDg(QWidget* parent, const std::vector<std::string>& names)
    : QDialog(parent), list_(new QListWidget(this)) {
    setWindowTitle(QStringLiteral("しおりへ移動"));
    auto* layout = new QVBoxLayout(this);
    for (const std::string& name : names) list_->addItem(q(name));
    // An empty list is left without a current row, which makes choice() return -1.
    if (list_->count() > 0) list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    layout->addWidget(list_);
    add_buttons(this, layout);
}

// Returns the row and not the name, so bookmarks with equal names stay distinct. The row remains
// set after a cancel, so the dialog result has to be checked first.
int CBookmarkJumpDg::choice() const {
    return list_->currentRow();
}

}  // namespace quendo::app
