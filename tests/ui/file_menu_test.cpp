// The file menu and the information commands through the main window's command routing.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include "app/commands.h"
#include "app/game_info_dialog.h"
#include "book/book_editor.h"
#include "book/book_store.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "platform/qt/qt_backend.h"
#include "record/file_commands.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "shell/command_ids.h"
#include "shell/document.h"
#include "support/scoped_globals.h"
#include "ui_fixture.h"

namespace quendo::test {
namespace {

using platform::Answer;

class FileMenu : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        start({"/cd"});
        backend.clear();
    }
};

// The program's own file dialogs (the Qt backend's choosers) for one command, answered by
// `act` as a person would once the dialog is on screen: it reads what the dialog offers and
// accepts or cancels it. Qt's dialog keeps its last folder in the user's settings; here they
// go to the test's folder.
class QtChoosers : public QObject {
  public:
    QtChoosers(const platform::Folders& folders, const std::string& qt_settings,
               std::function<void(QFileDialog&)> act)
        : act_(std::move(act)) {
        qt_.set_folders(folders);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(qt_settings));
        qApp->installEventFilter(this);
    }
    ~QtChoosers() override {
        qApp->removeEventFilter(this);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }
    // Runs the command with the Qt backend's choosers; true when a dialog was shown.
    bool run(int command, platform::RecordingBackend& recording) {
        platform::set_backend(&qt_);
        app::run_command(command);
        platform::set_backend(&recording);
        return shown_;
    }
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* dialog = qobject_cast<QFileDialog*>(object);
        if (dialog && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            QPointer<QFileDialog> guard(dialog);
            QMetaObject::invokeMethod(
                this,
                [this, guard] {
                    if (guard) act_(*guard);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

  private:
    platform::QtBackend qt_;
    std::function<void(QFileDialog&)> act_;
    bool shown_ = false;
};

// The types a file dialog lists, as the person sees them, one a line.
std::string listed_types(QFileDialog& dialog) {
    QStringList types;
    if (auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
    return types.join('\n').toStdString();
}

// Picks a type in the dialog's list and types a name, then presses the dialog's 開く or 保存.
void choose(QFileDialog& dialog, int type, const std::string& name) {
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(combo && edit);
    combo->setCurrentIndex(type);
    emit combo->activated(type);
    edit->setText(QString::fromStdString(name));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) button->click();
}

// 開く: each type is listed once, in the program's words (Qt's dialog added the pattern a
// second time: "棋譜(*.kif) (*.kif)"); it opens on the type last used, and the type the
// person picks is the one remembered, even where the file's extension names another.
TEST_F(FileMenu, OpenDialogListsEachTypeOnceAndRemembersThePickedOne) {
    const std::string path = dir + "records/menu.kif";
    ASSERT_TRUE(files::write_atomic(
        path, codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n")));
    ScopedGlobals<int> keep_filter{open_filter_index};
    open_filter_index = 6;
    std::string types;
    int opened_on = -1;
    QtChoosers choosers(backend.folders(), dir + "qt/", [&](QFileDialog& dialog) {
        types = listed_types(dialog);
        opened_on = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentIndex();
        choose(dialog, 4, path);  // CSA棋譜
    });
    ASSERT_TRUE(choosers.run(cmd::open, backend));
    EXPECT_EQ(types,
              "棋譜(*.kif)\n棋譜(*.ki2)\n盤面(*.bod)\n定跡 (*.qj2)\nCSA棋譜(*.csa)\n"
              "棋譜(*.kif, *.ki2)\nすべてのﾌｧｲﾙ (*.*)");
    EXPECT_EQ(opened_on, 5);
    EXPECT_EQ(record_name, "menu");
    EXPECT_EQ(open_filter_index, 5);
}

// 名前を付けて保存: the same list without repeats, and the type picked decides the format: a
// name without an extension saved as 盤面 writes a board diagram.
TEST_F(FileMenu, SaveAsDialogListsEachTypeOnceAndWritesThePickedType) {
    ScopedGlobals<int> keep_filter{save_filter_index};
    std::string types;
    QtChoosers choosers(backend.folders(), dir + "qt/", [&](QFileDialog& dialog) {
        types = listed_types(dialog);
        choose(dialog, 2, dir + "records/board");  // 盤面(*.bod)
    });
    ASSERT_TRUE(choosers.run(cmd::save_as, backend));
    EXPECT_EQ(types,
              "棋譜(*.kif)\n棋譜(*.ki2)\n盤面(*.bod)\n外字盤面(*.gbd)\n英語表記棋譜(*.gam)\n"
              "英語表記盤面(*.txt)\nCSA棋譜(*.csa)");
    EXPECT_EQ(save_filter_index, 3);
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir + "records/"))
        written.push_back(entry.path().filename().string());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].rfind("board", 0), 0u) << written[0];
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "records/" + written[0], bytes));
    const std::string text = codec::from_cp932(bytes);
    EXPECT_NE(text.find("後手の持駒"), std::string::npos) << text;
}

TEST_F(FileMenu, OpenSaveAsAndOverwriteThroughTheCommands) {
    const std::string path = dir + "records/menu.kif";
    ASSERT_TRUE(files::write_atomic(
        path, codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n")));
    backend.script_files({path});
    EXPECT_TRUE(app::run_command(cmd::open));
    EXPECT_EQ(kifu_length(), 1);
    EXPECT_EQ(record_name, "menu");
    EXPECT_EQ(application->frame()->windowTitle().toStdString(), "menu.kif - Quendo");
    EXPECT_FALSE(main_document->IsModified());

    backend.script_files({dir + "records/copy.ki2"});
    EXPECT_TRUE(app::run_command(cmd::save_as));
    EXPECT_TRUE(files::exists(dir + "records/copy.ki2"));
    kifu_set_modified(1);
    EXPECT_TRUE(app::run_command(cmd::save));
    EXPECT_EQ(kifu_modified(), 0);
    EXPECT_EQ(backend.last_status(), "棋譜ファイル(" + dir + "records/copy.ki2)を保存しました。");
}

// The save command does not replace a write-protected record file: it says the save failed,
// the file stays as it was and the record stays unsaved, so Save As can put it elsewhere.
TEST_F(FileMenu, SaveRefusesAWriteProtectedFile) {
    const std::string path = dir + "records/locked.kif";
    const std::string text = codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n");
    ASSERT_TRUE(files::write_atomic(path, text));
    backend.script_files({path});
    ASSERT_TRUE(app::run_command(cmd::open));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    kifu_set_modified(1);
    backend.clear();
    app::run_command(cmd::save);
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"棋譜保存エラー(" + path + ")\nファイル(" + path +
                                       ")に保存できません。書き込みが禁止さ"
                                       "れたファイルです。"});
    EXPECT_NE(kifu_modified(), 0);
    std::string got;
    ASSERT_TRUE(files::read_all(path, got));
    EXPECT_EQ(got, text);
}

// A record or board that cannot be saved says why; the record stays unsaved and nothing is
// written beside the name chosen. A FIFO (as a device such as /dev/null would be) is refused
// as it is named, not taken as a name to add ".kif" to.
TEST_F(FileMenu, AFailedSaveSaysWhy) {
    namespace fs = std::filesystem;
    // The board case leaves the board filter remembered, which a later Save as would start on.
    ScopedGlobals<int> keep_filter{save_filter_index};
    ASSERT_TRUE(files::make_directories(dir + "shared"));
    fs::permissions(dir + "shared", fs::perms::all | fs::perms::sticky_bit);
    ASSERT_TRUE(files::write_atomic(dir + "victim.kif", "precious"));
    fs::create_symlink(dir + "victim.kif", dir + "shared/planted.kif");
    ASSERT_EQ(::mkfifo((dir + "pipe").c_str(), 0600), 0);
    const std::string planted = dir + "shared/planted.kif";
    const struct {
        std::string chosen;
        int filter;
        std::vector<std::string> messages;  // a replace question first where the name exists
    } cases[] = {
        {dir + "no such folder/game.kif",
         1,
         {"棋譜保存エラー(" + dir + "no such folder/game.kif)\nファイル(" + dir +
          "no such folder/game.kif)が書けません。保存先のフォルダがありません。(" +
          std::strerror(ENOENT) + ")"}},
        {planted,
         1,
         {"同名の棋譜(" + planted + ")があります。書き換えますか？",
          "棋譜保存エラー(" + planted + ")\nファイル(" + planted +
              ")に保存できません。共有のフォルダにあるシンボリックリンクには書き込みません。"}},
        {dir + "no such folder/board.bod",
         3,
         {"盤面保存エラー(" + dir + "no such folder/board.bod)\nファイル(" + dir +
          "no such folder/board.bod)が書けません。保存先のフォルダがありません。(" +
          std::strerror(ENOENT) + ")"}},
        {dir + "pipe",
         1,
         {"ファイル(" + dir + "pipe)に保存できません。通常のファイルではありません。"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        kifu_set_modified(1);
        backend.clear();
        backend.script_file_answers({{c.chosen, c.filter}});
        backend.script_answers({Answer::yes});
        app::run_command(cmd::save_as);
        EXPECT_EQ(backend.messages(), c.messages);
        EXPECT_NE(kifu_modified(), 0);
    }
    std::string got;
    ASSERT_TRUE(files::read_all(dir + "victim.kif", got));
    EXPECT_EQ(got, "precious");
    EXPECT_TRUE(fs::is_fifo(dir + "pipe"));
    EXPECT_FALSE(files::exists(dir + "pipe.kif"));
}

// The moves of the main line as CSA texts, to compare records read from different formats.
std::string saved_line_moves() {
    std::string moves;
    for (int n = 1; n <= kifu_length(); ++n) moves += csa_move_text(kifu_node_at(n)) + " ";
    return moves;
}

// Save as writes the format of the filter chosen under a name that opens it as that format:
// a name's kif, ki2 or gam extension stays under those record filters, any other extension
// (csa among them, in either case) gets the filter's; CSA and the boards keep only their own.
// Each file then opens as what was written, without a message.
TEST_F(FileMenu, SaveAsNamesTheFileSoThatItOpensAsWhatWasSaved) {
    // The filters chosen here are remembered, and a later Save as would start on them.
    ScopedGlobals<int> keep_filter{save_filter_index};
    const std::string source = dir + "records/game.kif";
    ASSERT_TRUE(files::write_atomic(
        source, codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n2 ３四歩(33)\n"
                                "3 ２二角成(88)\n")));
    const struct {
        const char* chosen;
        int filter;
        const char* written;
        int moves;  // a board keeps the position, not the moves
    } cases[] = {
        {"a.csa", 1, "a.csa.kif", 3}, {"b.CSA", 2, "b.CSA.ki2", 3}, {"c.kif", 2, "c.kif", 3},
        {"d.KI2", 1, "d.KI2", 3},     {"e.kif", 7, "e.kif.csa", 3}, {"f.KIF", 7, "f.KIF.csa", 3},
        {"g.CSA", 7, "g.CSA", 3},     {"h.kif", 3, "h.kif.bod", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        backend.script_files({source});
        ASSERT_TRUE(app::run_command(cmd::open));
        const std::string moves = saved_line_moves();
        backend.clear();
        backend.script_file_answers({{dir + "records/" + c.chosen, c.filter}});
        ASSERT_TRUE(app::run_command(cmd::save_as));
        const std::string written = dir + "records/" + c.written;
        EXPECT_EQ(record_file_path, c.moves ? written : source);
        EXPECT_TRUE(files::exists(written));
        if (std::string(c.chosen) != c.written) {
            EXPECT_FALSE(files::exists(dir + "records/" + c.chosen));
        }

        backend.script_files({written});
        ASSERT_TRUE(app::run_command(cmd::open));
        EXPECT_TRUE(backend.messages().empty()) << backend.messages().front();
        EXPECT_EQ(kifu_length(), c.moves);
        if (c.moves) {
            EXPECT_EQ(saved_line_moves(), moves);
        }
    }
}

// A .csa file in which the CSA reader finds nothing at all (a KIF text under that name) says
// so instead of showing an empty record without a word. An empty file still opens quietly.
TEST_F(FileMenu, OpeningACsaFileWithNothingOfTheFormatSaysSo) {
    const std::string path = dir + "records/kif.csa";
    const std::string text = codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n");
    ASSERT_TRUE(files::write_atomic(path, text));
    backend.script_files({path});
    app::run_command(cmd::open);
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"棋譜読込みエラー(" + path +
                                       ")\nCSA形式の棋譜として読める行がありません。"});
    EXPECT_EQ(record_file_path, path);

    ASSERT_TRUE(files::write_atomic(dir + "records/empty.csa", ""));
    backend.clear();
    backend.script_files({dir + "records/empty.csa"});
    app::run_command(cmd::open);
    EXPECT_TRUE(backend.messages().empty());
}

// Save as CSA of a record just opened (not modified) marks it modified when the file holds
// only part of it: the title shows the mark and leaving asks about it. A record the file
// holds whole stays unmarked.
TEST_F(FileMenu, CsaSaveMarksARecordItHoldsOnlyInPart) {
    // The filters chosen here are remembered, and a later Save as would start on them.
    ScopedGlobals<int> keep_filter{save_filter_index};
    const std::string moves = "手数----指手---------消費時間--\n1 ７六歩(77)\n2 ３四歩(33)\n";
    const struct {
        const char* what;
        std::string extra;
        bool marked;
    } cases[] = {
        {"whole", "", false},
        {"whole with a resignation", "3 投了\n", false},
        {"comment", "*角道を開ける\n", true},
        {"variation", "\n変化：2手\n2 ８四歩(83)\n", true},
        {"resignation's time", "3 投了   ( 0:15/00:00:15)\n", true},
        {"loss on time", "3 切れ負け   ( 0:05/00:00:05)\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir + "records/" + c.what + ".kif";
        ASSERT_TRUE(files::write_atomic(path, codec::to_cp932(moves + c.extra)));
        // The record the last case left marked is not kept.
        if (kifu_modified()) backend.script_answers({Answer::no});
        backend.script_files({path});
        ASSERT_TRUE(app::run_command(cmd::open));
        ASSERT_EQ(kifu_modified(), 0);
        backend.script_file_answers({{dir + "records/" + c.what, 7}});
        ASSERT_TRUE(app::run_command(cmd::save_as));
        EXPECT_EQ(record_file_path, dir + "records/" + c.what + ".csa");
        const std::string title = application->frame()->windowTitle().toStdString();
        EXPECT_EQ(title, std::string(c.what) + ".csa" + (c.marked ? " *" : "") + " - Quendo");
        EXPECT_EQ(kifu_modified() != 0, c.marked);
        EXPECT_EQ(main_document->IsModified(), c.marked);
    }
}

// A modified record opened as "blunder.kif": a command that replaces it asks about that file.
TEST_F(FileMenu, SaveQuestionNamesTheOpenedFile) {
    const std::string path = dir + "records/blunder.kif";
    ASSERT_TRUE(files::write_atomic(
        path, codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n")));
    backend.script_files({path});
    ASSERT_TRUE(app::run_command(cmd::open));
    kifu_set_modified(1);
    backend.clear();
    backend.script_answers({Answer::cancel});
    app::run_command(cmd::book_new);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages()[0], "棋譜(" + path + ")を保存しますか？");
    EXPECT_EQ(app_mode, shell_mode::normal) << "cancel keeps the record";
}

// Save as while a book is edited writes the book when its filter (the initial one) is kept:
// the book then has that file. A write that fails leaves the book's name and the editing.
TEST_F(FileMenu, SaveAsInBookEditingWritesTheBook) {
    ASSERT_EQ(book_new_command(0), 0);
    ASSERT_EQ(book_edit_move(77 | 76 << 8, 0), 0);
    backend.script_files({dir + "records/mine"});
    EXPECT_TRUE(app::run_command(cmd::save_as));
    EXPECT_TRUE(files::exists(dir + "records/mine.qj2"));
    EXPECT_EQ(book_edit_path, dir + "records/mine.qj2");
    EXPECT_FALSE(book_modified());
    EXPECT_EQ(backend.last_file_request().filters[4].first, "定跡(*.qj2)");
    EXPECT_EQ(backend.last_file_request().folder, settings) << "a new book: the user's folder";

    backend.script_files({dir + "no such folder/other"});
    app::run_command(cmd::save_as);
    EXPECT_EQ(backend.messages().back(), "定跡ファイル保存エラー\nファイル(" + dir +
                                             "no such folder/other.qj2)が書けません。"
                                             "保存先のフォルダがありません。(" +
                                             std::strerror(ENOENT) + ")");
    EXPECT_EQ(book_edit_path, dir + "records/mine.qj2");
    EXPECT_EQ(app_mode, shell_mode::book_editing);
    book_edit_leave();
}

TEST_F(FileMenu, NextAndPreviousFileOpenTheNeighboursOfAnOpenedFile) {
    for (const char* name : {"a.kif", "b.kif", "c.kif"})
        ASSERT_TRUE(files::write_atomic(
            dir + "records/" + name,
            codec::to_cp932("手数----指手---------消費時間--\n1 ７六歩(77)\n")));
    // Nothing opened yet: no neighbours to go to.
    EXPECT_FALSE(app::run_command(cmd::open_next));
    backend.script_files({dir + "records/b.kif"});
    ASSERT_TRUE(app::run_command(cmd::open));
    EXPECT_TRUE(app::run_command(cmd::open_next));
    EXPECT_EQ(record_name, "c");
    EXPECT_TRUE(app::run_command(cmd::open_prev));
    EXPECT_TRUE(app::run_command(cmd::open_prev));
    EXPECT_EQ(record_name, "a");
}

TEST_F(FileMenu, InformationDialogCancelChangesNothingAndOkMarksTheRecord) {
    kifu_set_header(hdr_kisen, "名人戦");
    backend.script_dialogs({2});
    EXPECT_TRUE(app::run_command(cmd::record_info));
    EXPECT_EQ(backend.dialogs(), (std::vector<std::string>{"棋譜情報"}));
    EXPECT_EQ(kifu_modified(), 0);
    EXPECT_EQ(kifu_header[hdr_kisen], "名人戦");

    backend.script_dialogs({1});
    EXPECT_TRUE(app::run_command(cmd::record_info));
    EXPECT_EQ(kifu_header[hdr_kisen], "名人戦");
    EXPECT_EQ(kifu_modified(), 1);

    // The toolbar's information button picks the mate-problem dialog for a problem.
    kifu_set_header(hdr_author, "作者");
    backend.clear();
    backend.script_dialogs({2});
    EXPECT_TRUE(app::run_command(cmd::info_toolbar));
    EXPECT_EQ(backend.dialogs(), (std::vector<std::string>{"詰将棋情報"}));
}

// The dialog's controls carry the texts: an edited field reaches the header.
TEST_F(FileMenu, DialogControlsCarryTheTexts) {
    app::CInfoDialog dialog(application->frame(), InfoDialogKind::tsume);
    ASSERT_EQ(dialog.model().fields.size(), 11u);
    auto* combo = dialog.findChildren<QComboBox*>().at(2);  // 作者
    combo->setEditText("新しい作者");
    dialog.TakeTexts();
    accept_info_dialog(dialog.model());
    apply_info_dialog(dialog.model());
    EXPECT_EQ(kifu_header[hdr_author], "新しい作者");
}

}  // namespace
}  // namespace quendo::test
