/*
 * Builds the tabbed dialogs for the general settings, the thinking and game settings and the mate
 * problem settings, and holds the commands that run them. A sheet first copies the stored settings
 * into its own values structure; its pages then register load and save closures that tie widgets
 * to fields of that copy. Load fills the widgets, Save reads them back, and OK leads through
 * Refusal, which saves and checks the copy and turns to the page at fault. The settings are
 * written by Apply, which the commands call after the dialog has been accepted, so a cancelled
 * sheet drops its copy. Values that depend on other widgets, such as memory lists and enabled
 * states, are set by hand after Load.
 */
#include "settings/ui/settings_sheets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/font_substitution.h"
#include "platform/platform.h"
#include "platform/qt/modal_dialog.h"
#include "play/sound.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "settings/sheet_conversions.h"

namespace quendo::app {

// May stay empty. The general sheet then adds two blank pages in place of the print pages, so that
// the tabs after them keep their indexes.
std::function<ExternalSheetPage(QWidget*, int)> print_sheet_page_factory;

namespace {

// fromStdString reads the bytes as UTF-8, the encoding that toStdString writes when the edits are
// saved, so Japanese text survives the round trip.
QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Page indexes remembered while the program runs (not saved).
int settings_start_page = 0;
// Kept for the full thinking sheet; the mate problem command neither reads nor changes it.
int think_settings_start_page = 0;

// The handicap's name without the full-width blanks that pad it to one width.
std::string plain_handicap_name(int code) {
    std::string name(handicap_name(code));
    // A full-width blank takes three bytes in UTF-8, so both the test and the cut work in threes.
    // Two characters padded with two blanks shrink from 12 bytes to 9 and then to 6. The size test
    // comes first because size() - 3 would wrap around on a shorter name.
    while (name.size() >= 3 && name.compare(name.size() - 3, 3, "　") == 0)
        name.resize(name.size() - 3);
    return name;
}

void error_box(const std::string& text) {
    platform::show_message(platform::MessageKind::error, platform::Buttons::ok, text, "エラー");
}

}  // namespace

// ------------------------------------------------------------------ the frame

QFont sheet_page_font(int points) {
    // The font is asked for by its Japanese family name and goes through the platform's
    // substitution, which decides the family that is really used.
    QFont font(q(platform::font_family_for("ＭＳ Ｐゴシック")));
    font.setPointSize(points);
    return font;
}

// Makes an empty frame: the tabs above, the two buttons below. Derived sheets add their pages in
// their own constructors, and the order in which they do so fixes the page indexes.
CProSheet::CProSheet(QWidget* parent, const QString& caption) : QDialog(parent) {
    setWindowTitle(caption);
    setFont(sheet_page_font());
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    // accept() is virtual, so the click reaches the derived sheet's version, which can refuse the
    // values and leave the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CProSheet::ActivePage() const {
    return tabs_->currentIndex();
}

void CProSheet::SetActivePage(int page) {
    // An index outside the tabs is ignored and the current page stays. Callers lean on this when a
    // remembered page is missing from this run, as the communication page can be.
    if (page >= 0 && page < tabs_->count()) tabs_->setCurrentIndex(page);
}

// Runs the closures in the order they were registered. The time page depends on it: its last
// closure sets enabled states from lists that the earlier ones have filled.
void PageBinder::Load() {
    for (auto& f : loads_) f();
}

// Reads the widgets back into the bound fields without checking them. Disabled widgets are read
// too, so they hand back what Load put there.
void PageBinder::Save() {
    for (auto& f : saves_) f();
}

// For widgets that the ready-made helpers don't fit. Either function may be empty and is then left
// out, as when a step is needed on loading but has nothing to save.
void PageBinder::Bind(std::function<void()> load, std::function<void()> save) {
    if (load) loads_.push_back(std::move(load));
    if (save) saves_.push_back(std::move(save));
}

// Makes a page's bindings part of this binder's own sequence. Only the pointer is kept, so the
// page must live as long as Load or Save may be called. Bindings the page gains later are
// included, since its lists are walked at the time of the call.
void PageBinder::Adopt(PageBinder* page) {
    loads_.push_back([page] { page->Load(); });
    saves_.push_back([page] { page->Save(); });
}

// Centres the sheet on its parent each time it is shown. With a parent at left 100 and 800 wide, a
// sheet 600 wide goes to 100 + 400 - 300 = 200. A negative result becomes 0, which keeps the title
// bar and left edge reachable. Without a parent Qt's own placement stands.
void CProSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWidget* p = parentWidget()) {
        const QRect main = p->frameGeometry();
        move(std::max(0, main.left() + main.width() / 2 - width() / 2),
             std::max(0, main.top() + main.height() / 2 - height() / 2));
    }
}

// The form is installed as the page's layout, so form->parentWidget() yields the page; the
// binder's helpers use that as the parent of the widgets they create. The new tab goes to the end,
// and its index is the number of tabs before it.
QWidget* CProSheet::NewPage(const QString& tab, QFormLayout** form) {
    auto* page = new QWidget(tabs_);
    *form = new QFormLayout(page);
    tabs_->addTab(page, tab);
    return page;
}

// The closures keep a reference to the member, which must therefore outlive the binder's use; the
// sheets pass fields of their own values. A nonzero value shows as checked and is saved as 1, so a
// stored 2 comes back as 1.
QCheckBox* PageBinder::Check(QFormLayout* form, const QString& label, int& member) {
    auto* box = new QCheckBox(label, form->parentWidget());
    form->addRow(box);
    loads_.push_back([box, &member] { box->setChecked(member != 0); });
    saves_.push_back([box, &member] { member = box->isChecked() ? 1 : 0; });
    return box;
}

// Binds the position in the list, not its text. Reordering the items or inserting one in the
// middle changes the meaning of stored values.
QComboBox* PageBinder::Combo(QFormLayout* form, const QString& label, const QStringList& items,
                             int& member) {
    auto* box = new QComboBox(form->parentWidget());
    box->addItems(items);
    form->addRow(label, box);
    loads_.push_back([box, &member] { box->setCurrentIndex(member); });
    saves_.push_back([box, &member] {
        // The index is -1 when no entry is selected; the member then keeps the value it had rather
        // than taking an invalid index.
        if (box->currentIndex() >= 0) member = box->currentIndex();
    });
    return box;
}

// Numbers pass through here as plain text as well. Nothing is trimmed or converted, so a bad entry
// reaches the sheet's refusal rules just as it was typed.
QLineEdit* PageBinder::Edit(QFormLayout* form, const QString& label, std::string& member) {
    auto* edit = new QLineEdit(form->parentWidget());
    form->addRow(label, edit);
    loads_.push_back([edit, &member] { edit->setText(q(member)); });
    saves_.push_back([edit, &member] { member = edit->text().toStdString(); });
    return edit;
}

QPlainTextEdit* PageBinder::Multi(QFormLayout* form, const QString& label, std::string& member) {
    auto* edit = new QPlainTextEdit(form->parentWidget());
    edit->setMaximumHeight(90);
    form->addRow(label, edit);
    loads_.push_back([edit, &member] {
        std::string text = member;
        // Drops the CR of each CR LF pair and leaves the LF: "a\r\nb" becomes "a\nb". The search
        // restarts from the front after each cut, and a CR without a following LF stays in the
        // text.
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
        edit->setPlainText(q(text));
    });
    // The edit box's line breaks are LF; the page template conversion takes them.
    saves_.push_back([edit, &member] { member = edit->toPlainText().toStdString(); });
    return edit;
}

// The row of buttons stands for one number, the position of the label in the list. Code that tests
// checkedId() elsewhere relies on that order.
QButtonGroup* PageBinder::Radios(QFormLayout* form, const QString& group, const QStringList& labels,
                                 int& member) {
    auto* box = new QGroupBox(group, form->parentWidget());
    auto* row = new QHBoxLayout(box);
    auto* buttons = new QButtonGroup(box);
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QRadioButton(labels[i], box);
        row->addWidget(b);
        // The id is given explicitly; without one Qt would assign negative ids, and neither the
        // lookup by member nor the test for a checked button would work.
        buttons->addButton(b, i);
    }
    form->addRow(box);
    loads_.push_back([buttons, &member] {
        // A stored value that has no button checks nothing. checkedId() is then -1, and saving
        // leaves the member as it was until the user makes a choice.
        if (QAbstractButton* b = buttons->button(member)) b->setChecked(true);
    });
    saves_.push_back([buttons, &member] {
        if (buttons->checkedId() >= 0) member = buttons->checkedId();
    });
    return buttons;
}

// Turns to the page first, so that the message box appears over the field it speaks of.
void CProSheet::Refuse(const std::string& message, int page) {
    SetActivePage(page);
    platform::show_message(platform::MessageKind::warning, platform::Buttons::ok, message,
                           "Quendo");
}

// ------------------------------------------------------------------ 各種設定

CSettingsSheet::CSettingsSheet(QWidget* parent, int start_page, bool with_comm)
    : CProSheet(parent, QStringLiteral("各種設定")), values(settings::general_sheet_copy_in()) {
    // The copy was made in the initialiser list, before the pages, because the bindings below
    // refer straight to its fields. The stored settings are not touched by editing.
    auto& v = values;
    QFormLayout* f = nullptr;
    const QStringList history_modes{QStringLiteral("なし"), QStringLiteral("重複あり"),
                                    QStringLiteral("重複なし")};

    // The order of the pages from here on must agree with the settings::page_ constants, which are
    // used as tab indexes for the fonts, the refusals and the external pages. A page added in the
    // middle moves those behind it.
    NewPage(QStringLiteral("ﾌｧｲﾙ"), &f);
    Radios(f, QStringLiteral("棋譜の指し手"), {QStringLiteral("▲△"), QStringLiteral("▲▽")},
           v.ki2_marks);
    Radios(f, QStringLiteral("標準棋譜形式"), {QStringLiteral("KI&F"), QStringLiteral("KI&2")},
           v.default_format);
    Radios(f, QStringLiteral("棋譜(KI2)形式"),
           {QStringLiteral("全角(&Z)"), QStringLiteral("半角(&H)")}, v.ki2_halfwidth);
    Edit(f, QStringLiteral("手／行："), v.ki2_columns);
    Edit(f, QStringLiteral("手／行："), v.ki2_half_columns);
    Multi(f, QStringLiteral("盤面書式："), v.diagram_template);

    NewPage(QStringLiteral("棋譜"), &f);
    const char* key_labels[] = {"ユーザー定義キー1：", "ユーザー定義キー2：", "ユーザー定義キー3：",
                                "ユーザー定義キー4：", "ユーザー定義キー5："};
    for (int i = 0; i < 5; ++i)
        Edit(f, QString::fromUtf8(key_labels[i]), v.user_keys[static_cast<std::size_t>(i)]);
    Edit(f, QStringLiteral("棋譜最大：(手)"), v.max_record_length);

    NewPage(QStringLiteral("ｻｳﾝﾄﾞ"), &f);
    // The ids run from 0 to 3; UpdateWave tests for 3, the external WAVE file, to enable the path
    // field and its button.
    piece_sound_group = Radios(f, QStringLiteral("駒音"),
                               {QStringLiteral("なし"), QStringLiteral("ﾋﾞｰﾌﾟ"),
                                QStringLiteral("標準WAVE"), QStringLiteral("外部WAVE")},
                               v.piece_sound);
    wave_edit = Edit(f, QStringLiteral("WAVEﾌｧｲﾙ："), v.user_wave);
    wave_browse = new QPushButton(QStringLiteral("参照(&R)..."), f->parentWidget());
    sound_test = new QPushButton(QStringLiteral("駒音ﾃｽﾄ(&T)"), f->parentWidget());
    f->addRow(wave_browse, sound_test);
    Check(f, QStringLiteral("警告音(&S)"), v.warning_beep);
    const QStringList voices{QStringLiteral("なし"), QStringLiteral("音声１"),
                             QStringLiteral("音声２")};
    Combo(f, QStringLiteral("対局時読み上げ："), voices, v.move_voice);
    Combo(f, QStringLiteral("ﾒｯｾｰｼﾞの音声："), voices, v.message_voice);
    Combo(f, QStringLiteral("再現時読み上げ："), voices, v.replay_voice);
    Combo(f, QStringLiteral("秒読み："), voices, v.byoyomi_voice);

    // Both print tabs are made whether or not a factory is set, so the behaviour pages that follow
    // have the same index either way.
    for (int which = 0; which < 2; ++which) {
        const QString tab = which == 0 ? QStringLiteral("印刷") : QStringLiteral("印刷2");
        if (print_sheet_page_factory) {
            ExternalSheetPage page = print_sheet_page_factory(tabs(), which);
            tabs()->addTab(page.widget, tab);
            // Kept in tab order: entry i belongs to tab page_print + i, which is how Refusal finds
            // the page to show. The widget was handed to the tabs before the move.
            external_.push_back(std::move(page));
        } else {
            NewPage(tab, &f);
        }
    }

    NewPage(QStringLiteral("動作1"), &f);
    Check(f, QStringLiteral("棋譜を消す際に確認する(&S)"), v.save_confirm);
    Combo(f, QStringLiteral("終了日時："),
          {QStringLiteral("書き換える"), QStringLiteral("書き換えない"),
           QStringLiteral("書き換えを確認する")},
          v.end_date_rewrite);
    Check(f, QStringLiteral("対局終了時に棋譜保存確認(&T)"), v.save_at_game_end);
    Radios(f, QStringLiteral("指し手表記"),
           {QStringLiteral("▲△Brisel"), QStringLiteral("▲▽Brisel"), QStringLiteral("▲△伝統"),
            QStringLiteral("▲▽伝統")},
           v.notation);
    // Id 0 is no opening; 1 and 2 both play one. UpdateMusic therefore tests for an id above 0.
    opening_group = Radios(
        f, QStringLiteral("オープニング"),
        {QStringLiteral("なし"), QStringLiteral("通常"), QStringLiteral("ループ")}, v.opening);
    music_box = Check(f, QStringLiteral("音楽(&M)"), v.opening_music);
    music_edit = Edit(f, QString(), v.opening_wave);
    music_browse = new QPushButton(QStringLiteral("参照(&R)..."), f->parentWidget());
    f->addRow(music_browse);
    // The path edits of the three programs are locals, not members. Their browse buttons capture
    // the pointers by value further down, and Save reaches them through their bindings.
    QLineEdit* record_db = Edit(f, QStringLiteral("棋譜データベース："), v.record_database);
    auto* record_db_browse = new QPushButton(QStringLiteral("参照(&K)..."), f->parentWidget());
    f->addRow(record_db_browse);
    QLineEdit* tsume_db = Edit(f, QStringLiteral("詰将棋データベース："), v.tsume_database);
    auto* tsume_db_browse = new QPushButton(QStringLiteral("参照(&M)..."), f->parentWidget());
    f->addRow(tsume_db_browse);
    QLineEdit* editor = Edit(f, QStringLiteral("エディタ："), v.editor);
    auto* editor_browse = new QPushButton(QStringLiteral("参照(&E)..."), f->parentWidget());
    f->addRow(editor_browse);

    NewPage(QStringLiteral("動作2"), &f);
    Radios(f, QStringLiteral("棋譜読み込み後局面"),
           {QStringLiteral("開始"), QStringLiteral("最終"), QStringLiteral("中断は最終"),
            QStringLiteral("保存時局面")},
           v.on_load);
    Check(f, QStringLiteral("ﾌﾟﾚﾋﾞｭｰのﾋﾞｯﾄﾏｯﾌﾟを２値にする(&B)"), v.bitmap_monochrome);
    const char* info_labels[] = {"表示情報１：", "表示情報２：", "表示情報３：",
                                 "詰将棋１：",   "詰将棋２：",   "詰将棋３："};
    for (int i = 0; i < 6; ++i)
        Edit(f, QString::fromUtf8(info_labels[i]), v.info_formats[static_cast<std::size_t>(i)]);
    const char* gaiji_labels[] = {"表示(&V)", "ﾌｧｲﾙ(&F)", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ(&C)", "印刷(&P)"};
    for (int i = 0; i < 4; ++i)
        Check(f, QString::fromUtf8(gaiji_labels[i]), v.gaiji[static_cast<std::size_t>(i)]);

    NewPage(QStringLiteral("再現"), &f);
    // The slider has no binding of its own. The edit beside it holds the value that is saved, and
    // the slider merely mirrors it. Its range of 0 to 25500 matches the limits checked when the
    // user types.
    replay_slider = new QSlider(Qt::Horizontal, f->parentWidget());
    replay_slider->setRange(0, 25500);
    replay_slider->setTickInterval(1000);
    replay_slider->setTickPosition(QSlider::TicksBelow);
    f->addRow(QStringLiteral("再現速度"), replay_slider);
    replay_edit = Edit(f, QStringLiteral("ms"), v.replay_ms);
    Combo(f, QStringLiteral("ｱﾆﾒｰｼｮﾝ："),
          {QStringLiteral("遅い"), QStringLiteral("普通"), QStringLiteral("速い")}, v.anim_speed);
    // Shared by the comment and the branch group. The last entry, id 2, is the stop for a given
    // time, and UpdateWaits enables the matching field of milliseconds for that one.
    const QStringList stops{QStringLiteral("停止しない"), QStringLiteral("一時停止する"),
                            QStringLiteral("指定時間停止")};
    comment_stop_group = Radios(f, QStringLiteral("コメントで停止"), stops, v.comment_stop);
    comment_wait_edit = Edit(f, QStringLiteral("ms"), v.comment_wait);
    branch_stop_group = Radios(f, QStringLiteral("分岐で停止"), stops, v.branch_stop);
    branch_wait_edit = Edit(f, QStringLiteral("ms"), v.branch_wait);

    NewPage(QStringLiteral("履歴"), &f);
    Edit(f, QStringLiteral("履歴数："), v.history_count);
    Combo(f, QStringLiteral("対局者："), history_modes, v.player_history);
    const char* field_labels[] = {"棋戦：", "戦型：", "持ち時間：", "場所：", "掲載："};
    for (int i = 0; i < 5; ++i)
        Combo(f, QString::fromUtf8(field_labels[i]), history_modes,
              v.field_histories[static_cast<std::size_t>(i)]);
    Combo(f, QStringLiteral("ユーザー定義："), history_modes, v.user_history);

    NewPage(QStringLiteral("英語"), &f);
    Radios(f, QStringLiteral("棋譜形式"),
           {QStringLiteral("チェス式手数(&C)"), QStringLiteral("将棋式手数(&S)"),
            QStringLiteral("手数なし(&N)")},
           v.english_numbering);
    Edit(f, QStringLiteral("手／行："), v.english_columns);
    Multi(f, QStringLiteral("盤面書式："), v.english_template);

    // This page comes last, so leaving it out moves no other index. Without it nothing is bound to
    // the port fields, and they go back as they were copied in.
    if (with_comm) {
        NewPage(QStringLiteral("通信"), &f);
        Combo(f, QStringLiteral("ポート："),
              {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
               QStringLiteral("COM4")},
              v.port);
        Combo(f, QStringLiteral("通信速度："),
              {QStringLiteral(" 300bps"), QStringLiteral("1200bps"), QStringLiteral("2400bps"),
               QStringLiteral("4800bps"), QStringLiteral("9600bps")},
              v.speed);
        Combo(f, QStringLiteral("パリティ："),
              {QStringLiteral("なし(N)"), QStringLiteral("奇数(O)"), QStringLiteral("偶数(E)")},
              v.parity);
        Combo(f, QStringLiteral("データ長："), {QStringLiteral("7bit"), QStringLiteral("8bit")},
              v.data_bits);
        Combo(f, QStringLiteral("ストップビット："),
              {QStringLiteral("1bit"), QStringLiteral("1.5bit"), QStringLiteral("2bit")},
              v.stop_bits);
        Combo(f, QStringLiteral("プロトコル："),
              {QStringLiteral("CSA形式"), QStringLiteral("森田形式")}, v.protocol_choice);
    }

    // The pages of files, behaviour and English notation are set in 10 points, the rest in 9.
    for (int page :
         {settings::page_file, settings::page_misc, settings::page_misc2, settings::page_english})
        tabs()->widget(page)->setFont(sheet_page_font(10));

    // Loading comes before the Update calls because they read the checked buttons and boxes. They
    // must be called by hand: the group and box signals connected below report clicks, not changes
    // made by code.
    Load();
    // Set before valueChanged is connected. A stored number beyond the range is clamped on the
    // slider only, and the text in the edit is not overwritten with the clamped one.
    replay_slider->setValue(static_cast<int>(settings::integer_field_value(v.replay_ms)));
    UpdateMusic(false);
    UpdateWave();
    UpdateWaits();
    SetActivePage(start_page);

    // Passing true lets a fresh choice of an opening enable the music file even while the music
    // box is clear. Clicks on the box itself pass false, so there its state decides.
    connect(opening_group, &QButtonGroup::idClicked, this, [this] { UpdateMusic(true); });
    connect(music_box, &QCheckBox::clicked, this, [this] { UpdateMusic(false); });
    connect(piece_sound_group, &QButtonGroup::idClicked, this, [this] { UpdateWave(); });
    connect(comment_stop_group, &QButtonGroup::idClicked, this, [this] { UpdateWaits(); });
    connect(branch_stop_group, &QButtonGroup::idClicked, this, [this] { UpdateWaits(); });
    // Copies the slider into the edit. setText does not emit textEdited, so the handler below is
    // not called in return.
    connect(replay_slider, &QSlider::valueChanged, this, [this](int ms) {
        const QString text = QString::number(ms);
        if (replay_edit->text() != text) replay_edit->setText(text);
    });
    // textEdited reports typing, not setText. An accepted number moves the slider; a refused one
    // brings up the message while the text and the slider stay as they are.
    connect(replay_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string t = text.toStdString();
        const std::string m = settings::integer_field_refusal(t, 0, 25500);
        if (!m.empty()) {
            if (t.empty()) return;  // a field being retyped; OK reports it
            Refuse(m, settings::page_replay);
            return;
        }
        // Without the blocker the slider would answer with valueChanged, and its handler would
        // replace text that spells the same number differently while the user is still typing.
        const QSignalBlocker block(replay_slider);
        replay_slider->setValue(static_cast<int>(settings::integer_field_value(t)));
    });
    connect(wave_browse, &QPushButton::clicked, this,
            [this] { Browse(wave_edit, "WAVE(*.WAV)", "*.WAV", "WAVEファイルの設定"); });
    connect(music_browse, &QPushButton::clicked, this,
            [this] { Browse(music_edit, "WAVE(*.WAV)", "*.WAV", "WAVEファイルの設定"); });
    // record_db is captured by value because the local is gone once the constructor returns; the
    // edit itself belongs to its page.
    connect(record_db_browse, &QPushButton::clicked, this, [this, record_db] {
        Browse(record_db, "プログラム(*.EXE)", "*.EXE", "棋譜データベースプログラムの指定");
    });
    connect(tsume_db_browse, &QPushButton::clicked, this, [this, tsume_db] {
        Browse(tsume_db, "プログラム(*.EXE)", "*.EXE", "詰将棋データベースプログラムの指定");
    });
    connect(editor_browse, &QPushButton::clicked, this, [this, editor] {
        Browse(editor, "プログラム(*.EXE)", "*.EXE", "エディタプログラムの指定");
    });
    connect(sound_test, &QPushButton::clicked, this, [this] { TestSound(); });
}

void CSettingsSheet::UpdateMusic(bool from_opening) {
    // checkedId() is -1 with nothing checked and 0 for no opening, and both turn the music off.
    // With id 1 and a clear box, the file field is enabled after a click on the opening and
    // disabled after loading.
    const bool opening = opening_group->checkedId() > 0;
    music_box->setEnabled(opening);
    // A choice of 通常 or ループ enables the file whatever the box shows.
    const bool file = opening && (from_opening || music_box->isChecked());
    music_edit->setEnabled(file);
    music_browse->setEnabled(file);
}

// The field is greyed out but not emptied, so a path survives a change to another piece sound and
// back.
void CSettingsSheet::UpdateWave() {
    const bool external = piece_sound_group->checkedId() == 3;
    wave_edit->setEnabled(external);
    wave_browse->setEnabled(external);
}

// Each wait field follows its own group. Stopping until the user goes on, id 1, needs no time and
// leaves the field disabled.
void CSettingsSheet::UpdateWaits() {
    comment_wait_edit->setEnabled(comment_stop_group->checkedId() == 2);
    branch_wait_edit->setEnabled(branch_stop_group->checkedId() == 2);
}

// Lets the user pick a file, starting in the folder of the path now in the edit. The choice goes
// into the edit alone; values gets it at the next Save. Cancelling changes nothing in the edit.
void CSettingsSheet::Browse(QLineEdit* edit, const char* filter_name, const char* pattern,
                            const char* title) {
    Save();
    std::string text = edit->text().toStdString();
    platform::FileDialogRequest request;
    request.title = title;
    // Accepts both kinds of slash and keeps the separator: in "C:\SND\A.WAV" the last one is at 6,
    // so the first 7 characters, "C:\SND\", are the folder. A bare file name leaves the request's
    // folder at its default.
    if (const auto cut = text.find_last_of("/\\"); cut != std::string::npos)
        request.folder = text.substr(0, cut + 1);
    request.filters = {{filter_name, pattern}};
    std::string path;
    if (platform::ask_open_file(request, path)) edit->setText(q(path));
}

// Saves first so that the sound and path on the page are the ones tried, even though OK has not
// been pressed.
void CSettingsSheet::TestSound() {
    Save();
    // The piece sound as the page sets it, with the stored choice put back afterwards.
    const std::uint8_t kind = piece_sound_kind;
    const std::string wave = user_wave_path;
    // The globals are borrowed for one call. The lines up to the restore must not return early, or
    // the trial choice would stay in force after a cancel.
    piece_sound_kind = static_cast<std::uint8_t>(values.piece_sound);
    user_wave_path = values.user_wave;
    play_piece_sound();
    piece_sound_kind = kind;
    user_wave_path = wave;
}

// Returns an empty string when the values may be applied, otherwise the first objection, with its
// page already in front. It saves first, so values is current afterwards in both cases.
std::string CSettingsSheet::Refusal() {
    Save();
    int page = 0;
    std::string message = settings::general_sheet_refusal(values, &page);
    if (!message.empty()) {
        SetActivePage(page);
        return message;
    }
    // The external pages are asked after the sheet's own values have passed. A page without a
    // refusal function counts as accepted.
    for (std::size_t i = 0; i < external_.size(); ++i) {
        if (!external_[i].refusal) continue;
        message = external_[i].refusal();
        if (!message.empty()) {
            SetActivePage(settings::page_print + static_cast<int>(i));
            return message;
        }
    }
    return "";
}

// Refusal has already turned to the page at fault, so ActivePage() names it. Returning without
// QDialog::accept keeps the sheet open with the entries as typed.
void CSettingsSheet::accept() {
    if (std::string m = Refusal(); !m.empty()) {
        Refuse(m, ActivePage());
        return;
    }
    QDialog::accept();
}

// Expects values as an accepted Refusal left them, since it neither saves nor checks. The sheet's
// own settings are copied back first, then those of the external pages; the notice and the
// position update follow, when the new settings are in place.
void CSettingsSheet::Apply() {
    const settings::GeneralSheetOutcome out = settings::general_sheet_copy_back(values);
    for (auto& page : external_)
        if (page.copy_back) page.copy_back();
    if (out.record_length_changed) platform::show_info(settings::record_length_notice);
    notify_position_changed();
}

// ------------------------------------------------------------------ the thinking page

CThinkPag::CThinkPag(QWidget* parent, settings::ThinkSheetValues& v, int handicap)
    : QWidget(parent), values_(v), handicap_(std::clamp(handicap, 0, 10)) {
    // values_ refers to the sheet's structure, so page and sheet edit the same copy. The handicap
    // is clamped to 0 to 10 because it serves as an index into book_files; 0 is the even game.
    auto* f = new QFormLayout(this);
    book_group = new QGroupBox(this);
    auto* bf = new QFormLayout(book_group);
    const QStringList books{QStringLiteral("使用しない"),
                            QStringLiteral("全戦型"),
                            QStringLiteral("振飛車全般"),
                            QStringLiteral("居飛車全般"),
                            QStringLiteral("居飛車（急戦）"),
                            QStringLiteral("居飛車（持久戦）"),
                            QStringLiteral("居飛車（左美濃）"),
                            QStringLiteral("居飛車（穴熊）"),
                            QStringLiteral("四間飛車"),
                            QStringLiteral("三間飛車"),
                            QStringLiteral("中飛車")};
    sente_book = Combo(bf, QStringLiteral("先手："), books, v.book_choice[0]);
    gote_book = Combo(bf, QStringLiteral("後手："), books, v.book_choice[1]);
    // The labels that addRow made are fetched back because their wording changes with the
    // handicap. The cast can give null, which ShowHandicap tests for.
    sente_label = qobject_cast<QLabel*>(bf->labelForField(sente_book));
    gote_label = qobject_cast<QLabel*>(bf->labelForField(gote_book));
    // This edit is left out of Load and Save, as it stands for one of several slots. ShowHandicap
    // fills it and the textChanged handler below stores it.
    book_file = new QLineEdit(book_group);
    bf->addRow(QStringLiteral("ﾌｧｲﾙ："), book_file);
    auto* browse = new QPushButton(QStringLiteral("参照(&R)..."), book_group);
    bf->addRow(browse);
    f->addRow(book_group);
    // The two randomness switches read as what they are only under their group's caption:
    // "定跡" alone would read as "use the book".
    random_group = new QGroupBox(QStringLiteral("乱数の使用"), this);
    auto* random_row = new QHBoxLayout(random_group);
    GroupCheck(random_row, QStringLiteral("定跡(&J)"), v.random_book);
    GroupCheck(random_row, QStringLiteral("思考(&T)"), v.random_think);
    random_row->addStretch();
    f->addRow(random_group);
    Check(f, QStringLiteral("最後まで指す(&P)"), v.play_to_end);
    Combo(f, QStringLiteral("ヒントレベル："),
          {QStringLiteral("１"), QStringLiteral("２"), QStringLiteral("３"), QStringLiteral("４"),
           QStringLiteral("５"), QStringLiteral("６"), QStringLiteral("７"), QStringLiteral("８")},
          v.hint_level);
    learning_group = new QGroupBox(QStringLiteral("学習"), this);
    auto* learning_row = new QHBoxLayout(learning_group);
    QCheckBox* learning = GroupCheck(learning_row, QStringLiteral("学習の使用(&L)"), v.learning);
    learning_clear = new QPushButton(QStringLiteral("初期化(&I)"), learning_group);
    learning_row->addWidget(learning_clear);
    learning_row->addStretch();
    f->addRow(learning_group);
    // "定跡最大登録" [number] "手": the unit stands after the box.
    auto* max_row = new QWidget(this);
    auto* max_layout = new QHBoxLayout(max_row);
    max_layout->setContentsMargins(0, 0, 0, 0);
    auto* max_positions = new QLineEdit(max_row);
    max_layout->addWidget(max_positions);
    max_layout->addWidget(new QLabel(QStringLiteral("手"), max_row));
    f->addRow(QStringLiteral("定跡最大登録"), max_row);
    // Bound by hand because the edit sits inside a row widget with its unit, where the Edit helper
    // would put it straight into the form.
    Bind([max_positions, &v] { max_positions->setText(q(v.book_max_positions)); },
         [max_positions, &v] { v.book_max_positions = max_positions->text().toStdString(); });
    Check(f, QStringLiteral("相手の時間を利用する(&Y)"), v.ponder);
    Check(f, QStringLiteral("定跡参照でコメントを表示する(&C)"), v.book_ref_comments);
    // A disabled box is still loaded and saved, so the stored learning choice goes through the
    // sheet unchanged in this mode.
    if (cd_mode) {
        learning->setEnabled(false);
        learning_clear->setEnabled(false);
    }
    // During a game the choice of book and its file are shown but can't be altered here. The limit
    // on book positions is locked while a book is being edited as well.
    if (app_mode == shell_mode::game) {
        sente_book->setEnabled(false);
        gote_book->setEnabled(false);
        browse->setEnabled(false);
        book_file->setEnabled(false);
    }
    if (app_mode == shell_mode::game || app_mode == shell_mode::book_editing)
        max_positions->setEnabled(false);
    connect(learning_clear, &QPushButton::clicked, this, [this] { ClearLearning(); });
    connect(browse, &QPushButton::clicked, this, [this] { BrowseBook(); });
    // The edit box belongs to whichever handicap the page shows: it is read into that slot.
    connect(book_file, &QLineEdit::textChanged, this, [this](const QString& text) {
        values_.book_files[static_cast<std::size_t>(values_.book_slot)] = text.toStdString();
    });
    // Called after the connection is made. Its setText fires the handler, which writes the text
    // back into the slot it was just read from and so changes nothing.
    ShowHandicap();
}

// The counterpart of Check for a box that stands in a horizontal row of a group; the member is
// loaded and saved by the same rule of zero and nonzero.
QCheckBox* CThinkPag::GroupCheck(QHBoxLayout* row, const QString& label, int& member) {
    auto* box = new QCheckBox(label, row->parentWidget());
    row->addWidget(box);
    Bind([box, &member] { box->setChecked(member != 0); },
         [box, &member] { member = box->isChecked() ? 1 : 0; });
    return box;
}

// Switches the slot without a Save: the text of the former handicap was stored as it was typed,
// and is there again when the page returns to it.
void CThinkPag::SetHandicap(int handicap) {
    handicap_ = std::clamp(handicap, 0, 10);
    ShowHandicap();
}

void CThinkPag::ShowHandicap() {
    // The slot must change before the text does. setText further down fires textChanged, which
    // writes to book_slot; going from 0 to 3 with the old slot still set would put the file of
    // handicap 3 into slot 0.
    values_.book_slot = handicap_;
    book_group->setTitle(QStringLiteral("%1用定跡の設定").arg(q(plain_handicap_name(handicap_))));
    // In a handicap game the two book lists carry the names for the weaker and the stronger side
    // instead of first and second player. The fields behind them stay the same.
    const bool handicap_game = handicap_ != 0;
    if (sente_label)
        sente_label->setText(handicap_game ? QStringLiteral("下手：") : QStringLiteral("先手："));
    if (gote_label)
        gote_label->setText(handicap_game ? QStringLiteral("上手：") : QStringLiteral("後手："));
    book_file->setText(q(values_.book_files[static_cast<std::size_t>(handicap_)]));
}

void CThinkPag::ClearLearning() {
    // Handicap 10 is a valid page but has no learning data to clear from here, so the button does
    // nothing, not even ask.
    if (handicap_ > 9) return;
    const std::string question = plain_handicap_name(handicap_) + "用学習データを初期化しますか？";
    if (platform::show_message(platform::MessageKind::warning, platform::Buttons::yes_no, question,
                               "Quendo") != platform::Answer::yes)
        return;
    // Runs as soon as the question is answered with yes; cancelling the sheet does not bring the
    // data back. A missing hook and one that returns false lead to the same message.
    if (!settings::learning_clear_hook || !settings::learning_clear_hook(handicap_))
        platform::show_error(settings::engine_not_built_text);
}

void CThinkPag::BrowseBook() {
    platform::FileDialogRequest request;
    request.title = "定跡ファイルの指定";
    const std::string text = book_file->text().toStdString();
    if (const auto cut = text.find_last_of("/\\"); cut != std::string::npos)
        request.folder = text.substr(0, cut + 1);
    request.filters = {{"定跡(*.QJ2)", "*.QJ2"}};
    std::string path;
    if (!platform::ask_open_file(request, path)) return;
    // The check needs the reader hook; without it the path is taken as chosen. A negative result
    // ends the command with no message from here. A file that reads as handicap 0 while the page
    // shows 2 is refused, and the edit keeps its old path.
    if (settings::book_teai_reader) {
        const int file_teai = settings::book_teai_reader(path);
        if (file_teai < 0) return;
        if (file_teai != handicap_) {
            error_box("このファイルは、手合割が違います。");
            return;
        }
    }
    // The textChanged handler stores the path in the slot of the handicap shown, so no further
    // step is needed.
    book_file->setText(q(path));
}

// ------------------------------------------------------------------ 対局 (game time)

CTimePage::CTimePage(QWidget* parent, settings::ThinkSheetValues& v) : QWidget(parent) {
    auto* f = new QFormLayout(this);
    const QStringList mains{QStringLiteral(" 0分 (すぐ時間制限)"),
                            QStringLiteral("10分"),
                            QStringLiteral("20分"),
                            QStringLiteral("30分"),
                            QStringLiteral("60分"),
                            QStringLiteral("無制限")};
    // The entry's position is what gets stored. The last one, index 5, means no limit, which
    // UpdateTimes relies on.
    com_time = Combo(f, QStringLiteral("ｺﾝﾋﾟｭｰﾀの持ち時間："), mains, v.com_time_index);

    // The limit per move: a list of common values, and any number may be typed.
    auto* limit_row = new QWidget(this);
    auto* limit_layout = new QHBoxLayout(limit_row);
    limit_layout->setContentsMargins(0, 0, 0, 0);
    think_limit = new QComboBox(limit_row);
    think_limit->setEditable(true);
    // A typed number means that number: without this the box completes "3" to "30" from
    // its list, and the limit's minimum and maximum are never checked against what was typed.
    think_limit->setCompleter(nullptr);
    think_limit->addItems({QStringLiteral("0  (切れ負け)"), QStringLiteral("10"),
                           QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("60"),
                           QStringLiteral("180")});
    limit_layout->addWidget(think_limit);
    limit_layout->addWidget(new QLabel(QStringLiteral("秒/1手（任意）"), limit_row));
    f->addRow(QStringLiteral("ｺﾝﾋﾟｭｰﾀの時間制限："), limit_row);
    // A stored "0" is shown with its explanatory note. Save takes the text as displayed, so code
    // that reads think_limit afterwards can meet "0  (切れ負け)" as well as a bare number.
    Bind(
        [this, &v] {
            think_limit->setEditText(v.think_limit == "0" ? QStringLiteral("0  (切れ負け)")
                                                          : q(v.think_limit));
        },
        [this, &v] { v.think_limit = think_limit->currentText().toStdString(); });

    // Only the wording of the first entry differs from the computer's list. Both lists must keep
    // the same length and order, since UpdateTimes uses one constant for the two.
    QStringList human_mains = mains;
    human_mains[0] = QStringLiteral(" 0分(すぐ秒読み)");
    human_time = Combo(f, QStringLiteral("人の持ち時間："), human_mains, v.human_time_index);
    byoyomi =
        Combo(f, QStringLiteral("人の秒読み："),
              {QStringLiteral("０秒(切れ負け)"), QStringLiteral("５秒"), QStringLiteral("10秒"),
               QStringLiteral("20秒"), QStringLiteral("30秒"), QStringLiteral("60秒")},
              v.byoyomi_index);
    free_rule = Check(f, QStringLiteral("自由ルール(人対人のみ)(&R)"), v.free_rule);
    check_warning = Check(f, QStringLiteral("王手を警告する(&O)"), v.check_warning);
    mate_detection = Check(f, QStringLiteral("人の詰みを検出する(&T)"), v.human_mate_detection);
    human_clock = Check(f, QStringLiteral("人対人で持ち時間を使う(&H)"), v.human_vs_human_clock);
    // After the lists are loaded, their enabled states follow them.
    Bind([this] { UpdateTimes(); }, nullptr);
    // The signal comes only when the index really changes. A stored index of 0 equals the one a
    // filled list starts with and sends nothing, which is why loading also calls UpdateTimes
    // itself.
    connect(com_time, &QComboBox::currentIndexChanged, this, [this] { UpdateTimes(); });
    connect(human_time, &QComboBox::currentIndexChanged, this, [this] { UpdateTimes(); });
}

void CTimePage::UpdateTimes() {
    // With unlimited main time the limit per move has no meaning, so its field is greyed out. The
    // value in it stays and is saved all the same.
    constexpr int unlimited = 5;
    byoyomi->setEnabled(human_time->currentIndex() != unlimited);
    think_limit->setEnabled(com_time->currentIndex() != unlimited);
}

// ------------------------------------------------------------------ 思考・対局設定

CThinkSheet::CThinkSheet(QWidget* parent, int start_page, bool tsume_only)
    : CProSheet(parent,
                tsume_only ? QStringLiteral("詰将棋設定") : QStringLiteral("思考・対局設定")),
      values(settings::think_sheet_copy_in(teai)),
      tsume_only_(tsume_only) {
    // The two pages made below receive this reference and write into the sheet's copy, so they
    // must not be used after the sheet is gone.
    auto& v = values;
    QFormLayout* f = nullptr;
    if (!tsume_only) {
        // The count before adding is the index the tab will get: 0 here and 1 for the time page,
        // with the mate page following at 2. In the mate-only sheet neither page exists and the
        // mate page is at 0.
        think_page_ = tabs()->count();
        think_page = new CThinkPag(tabs(), v, teai);
        tabs()->addTab(think_page, QStringLiteral("思考"));
        // From here on the sheet's own Load and Save include the page, in the same sequence as the
        // bindings made directly below.
        Adopt(think_page);
        // The widgets remain the property of their pages; the sheet just keeps pointers for direct
        // access.
        book_group = think_page->book_group;
        learning_clear = think_page->learning_clear;
        book_file = think_page->book_file;

        time_page_ = tabs()->count();
        time_page = new CTimePage(tabs(), v);
        tabs()->addTab(time_page, QStringLiteral("対局"));
        Adopt(time_page);
        com_time = time_page->com_time;
        think_limit = time_page->think_limit;
        human_time = time_page->human_time;
        byoyomi = time_page->byoyomi;
    }

    NewPage(QStringLiteral("詰将棋"), &f);
    QButtonGroup* method = Radios(f, QStringLiteral("方式"),
                                  {QStringLiteral("短手数用(&S)：　最短の詰みを調べます（低速）。"),
                                   QStringLiteral("長手数用(&L)：　長手数の詰みを調べられます。")},
                                  v.long_method);
    // The method is displayed but can't be changed here. The checked button still reports its id,
    // so Save returns the stored method.
    for (QAbstractButton* b : method->buttons()) b->setEnabled(false);
    Radios(f, QStringLiteral("読み表示"), {QStringLiteral("&3手"), QStringLiteral("&5手")},
           v.five_moves);
    // Neither memory list uses the Combo helper. Their length depends on the installed memory, and
    // the second also on the choice in the first, so they are filled and read by hand.
    short_memory = new QComboBox(f->parentWidget());
    for (int mb : settings::short_memory_list_mb(installed_memory_mb))
        short_memory->addItem(QString::asprintf("%3d MB", mb));
    f->addRow(QStringLiteral("短手数用メモリ："), short_memory);
    long_memory = new QComboBox(f->parentWidget());
    f->addRow(QStringLiteral("長手数用メモリ：（短手数用メモリも使用）"), long_memory);
    Edit(f, QStringLiteral("変化別詰チェック：(手)"), v.variation_moves);
    Check(f, QStringLiteral("無駄合を減らす（性能は落ちる）(&M)"), v.futile_check);
    Check(f, QStringLiteral("棋譜に解答時間を記録する(&K)"), v.comment_record);
    Check(f, QStringLiteral("詰み上がりにしおりを付ける(&B)"), v.bookmark_record);
    f->addRow(new QLabel(
        QStringLiteral("メモリのサイズを大きくする場合は 十分に注意して行なってください。\n"
                       "不適当な設定を行なうと、動作が不安定になる場合があります。"),
        f->parentWidget()));

    Load();
    // The lists stop at the installed memory; a stored choice beyond them keeps its value
    // unless the user picks another entry.
    if (v.short_memory_index < short_memory->count())
        short_memory->setCurrentIndex(v.short_memory_index);
    else
        short_memory->setCurrentIndex(-1);
    // Comes after the first list has its selection, because the sizes offered here are worked out
    // from it. Connecting the signal afterwards avoids filling the list twice.
    FillLongMemory();
    connect(short_memory, &QComboBox::currentIndexChanged, this, [this] { FillLongMemory(); });
    SetActivePage(start_page);
}

void CThinkSheet::FillLongMemory() {
    // Keeps the position in the list, not the size in MB. With 2 stored and 5 picked, a refill
    // that leaves 4 entries ends with no selection, and the refill after that falls back to 2.
    const int keep =
        long_memory->currentIndex() >= 0 ? long_memory->currentIndex() : values.long_memory_index;
    const int s = short_memory->currentIndex();
    // With no entry selected in the first list, its stored index still supplies the size, so the
    // totals match what will be saved.
    const int short_mb =
        settings::short_memory_mb[static_cast<std::size_t>(s >= 0 ? s : values.short_memory_index)];
    // Clearing and refilling passes through selections that nobody made; the blocker keeps them
    // from being announced as changes.
    const QSignalBlocker block(long_memory);
    long_memory->clear();
    for (const auto& e : settings::long_memory_list(installed_memory_mb, short_mb))
        long_memory->addItem(QString::asprintf("%4dMB 計%4dMB", e.mb, e.total_mb));
    long_memory->setCurrentIndex(keep < long_memory->count() ? keep : -1);
}

// Answers as the general sheet's version does, with one addition: a single blank means refused
// with nothing left to report. Callers must test for it before showing the text.
std::string CThinkSheet::Refusal() {
    Save();
    // Taken over by hand since the lists have no binding. An index of -1 means that the stored
    // choice doesn't fit the list, and it is kept.
    if (short_memory->currentIndex() >= 0) values.short_memory_index = short_memory->currentIndex();
    if (long_memory->currentIndex() >= 0) values.long_memory_index = long_memory->currentIndex();
    values.think_page_shown = think_page_ >= 0;
    int page = 0;
    std::string m = settings::think_sheet_refusal(values, &page, true);
    if (!m.empty()) {
        // Page numbers of the rules count the three pages; the mate sheet has only one.
        SetActivePage(tsume_only_ ? 0 : page);
        return m;
    }
    // A second check for the full sheet, made once the rules above have passed. When it fails, the
    // time page is brought forward.
    if (!tsume_only_ && !settings::think_sheet_check(values, teai, &page, &m)) {
        SetActivePage(time_page_);
        return m.empty() ? std::string(" ") : m;  // " ": the reader has reported already
    }
    return "";
}

void CThinkSheet::accept() {
    const std::string m = Refusal();
    if (m == " ") return;
    if (!m.empty()) {
        // The kind of box is chosen by words in the message: those about whole numbers or text
        // length come as a warning, the others as an error. Rewording a rule's message can
        // therefore change how it is shown.
        if (m.find("整数") != std::string::npos || m.find("文字以内") != std::string::npos)
            Refuse(m, ActivePage());
        else
            error_box(m);
        return;
    }
    QDialog::accept();
}

// Expects values that Refusal has accepted. Copying back can yield several notes, which are shown
// one after another once the settings are written.
void CThinkSheet::Apply() {
    bool rule_changed = false;
    const auto notes = settings::think_sheet_copy_back(values, teai, installed_memory_mb,
                                                       !tsume_only_, true, &rule_changed);
    for (const std::string& note : notes) {
        // Recognised by its wording as well: a note that names the installed memory is a warning,
        // the rest are plain information.
        if (note.find("搭載メモリ") != std::string::npos)
            platform::show_warning(note);
        else
            platform::show_info(note);
    }
    // The position is announced as changed only if a rule really differs from before, and after
    // the notes have been closed.
    if (rule_changed) notify_position_changed();
}

// ------------------------------------------------------------------ commands

namespace {

// A scripted OK (a backend without a person) is checked as the button would be; refused
// values count as a cancel, so that no script loops.
template <typename Sheet>
bool run_sheet(Sheet& sheet, const std::string& name) {
    // True means that the values have been saved and checked and Apply may follow. A person's OK
    // has been through the sheet's accept, which sets result() to Accepted; an answer given
    // without it leaves result() unset and is checked here.
    const int result = platform::run_modal(sheet, name);
    if (result != QDialog::Accepted) return false;
    if (sheet.result() != QDialog::Accepted) {  // scripted: the sheet never ran
        const std::string m = sheet.Refusal();
        if (!m.empty()) {
            // A single blank tells that the objection has been reported already, so a second box
            // is left out, but the run still counts as cancelled.
            if (m != " ") platform::show_error(m, "エラー");
            return false;
        }
    }
    return true;
}

}  // namespace

void DoSettingsSheet(QWidget* parent, int start_page, bool with_comm) {
    // Page 0 stands for the page last used, not for the first one. After leaving the sheet on page
    // 5, a call with 0 opens page 5 and a call with 7 opens page 7.
    if (start_page != 0) settings_start_page = start_page;
    CSettingsSheet sheet(parent, settings_start_page, with_comm);
    const bool ok = run_sheet(sheet, "各種設定");
    // The page is remembered after a cancel too.
    settings_start_page = sheet.ActivePage();
    if (ok) sheet.Apply();
}

// Has no start page to pass, so it reopens where the sheet was last left, by OK or by cancel.
void DoThinkSettingsSheet(QWidget* parent) {
    CThinkSheet sheet(parent, think_settings_start_page, false);
    const bool ok = run_sheet(sheet, "思考・対局設定");
    think_settings_start_page = sheet.ActivePage();
    if (ok) sheet.Apply();
}

// Returns 0 when the settings were applied and -1 when the sheet was cancelled or its values
// refused.
int DoTumeSettingsSheet(QWidget* parent) {
    CThinkSheet sheet(parent, 0, true);
    if (!run_sheet(sheet, "詰将棋設定")) return -1;
    sheet.Apply();
    return 0;
}

// Saves a PNG of each page of both sheets and returns false if one of them could not be written.
// The sheets are shown without being run and Apply is not called, so the settings stay as they
// are.
bool take_settings_screenshots(QWidget* frame, const QString& folder) {
    const auto shoot = [&folder](CProSheet& sheet, const QString& pattern) {
        bool ok = true;
        sheet.show();
        for (int page = 0; page < sheet.tabs()->count(); ++page) {
            sheet.SetActivePage(page);
            // Showing a page posts layout and paint events; several rounds are run because
            // handling some events can post further ones.
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            // The page number is padded to two digits, so page 3 gives "settings-03.png". The save
            // stands before "&& ok", so a failure on one page doesn't keep the later ones from
            // being written.
            ok =
                sheet.grab().save(folder + "/" + pattern.arg(page, 2, 10, QChar('0')), "PNG") && ok;
        }
        sheet.hide();
        return ok;
    };
    // Asks for the communication page as well, so that its picture is among the files.
    CSettingsSheet general(frame, 0, true);
    bool ok = shoot(general, QStringLiteral("settings-%1.png"));
    CThinkSheet think(frame, 0, false);
    // As within shoot, the call comes before the earlier result, and the second sheet is
    // photographed even if the first one failed.
    ok = shoot(think, QStringLiteral("think-%1.png")) && ok;
    return ok;
}

}  // namespace quendo::app
