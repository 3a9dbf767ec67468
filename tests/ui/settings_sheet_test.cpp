// The settings sheets driven offscreen: their pages, the enabled states that follow the
// choices, the refusals that keep a sheet open, and that only OK changes settings.
#include "settings/ui/settings_sheets.h"

#include <gtest/gtest.h>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "app/ip_address_dialog.h"
#include "app/mate_dialogs.h"
#include "app/new_game_dialog.h"
#include "platform/codec.h"
#include "platform/files.h"
#include "play/sound.h"
#include "position/setup.h"
#include "program/input_history.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/board_mouse.h"
#include "support/paths.h"
#include "support/scoped_globals.h"

namespace quendo::test {
namespace {

// Fixture that starts each test from the default settings, an installed memory of 2048 MB, normal
// mode and no handicap. The settings are globals shared by the whole test program, so they are put
// back afterwards as well. Expected values that a test does not set itself, such as a sound kind
// of 2, come from these defaults.
class SettingsSheet : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        settings::restore_default_settings();
        installed_memory_mb = 2048;
        cd_mode = 0;
        app_mode = shell_mode::normal;
        teai = 0;
        // The program wires these to the book and the engine; the sheets' own tests run
        // without them unless a test sets one.
        settings::book_teai_reader = nullptr;
        settings::learning_clear_hook = nullptr;
    }
    void TearDown() override {
        settings::restore_default_settings();
        BackendFixture::TearDown();
    }
    // Compares whole texts, not parts, against the messages the backend has recorded. A test that
    // checks the same text more than once has to clear the backend in between.
    bool messaged(const std::string& text) {
        const auto m = backend.messages();
        return std::find(m.begin(), m.end(), text) != m.end();
    }
    static QStringList tab_names(const app::CProSheet& sheet) { return tab_names_of(sheet.tabs()); }
    // Takes the bare tab widget so that the new game dialog, which hands out its tabs through
    // Tabs(), can use it too.
    static QStringList tab_names_of(const QTabWidget* tabs) {
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i) names << tabs->tabText(i);
        return names;
    }
};

TEST_F(SettingsSheet, GeneralSheetHasTenTabsAndTheSerialPageWithShift) {
    app::CSettingsSheet plain(nullptr, 0, false);
    EXPECT_EQ(tab_names(plain), (QStringList{"ﾌｧｲﾙ", "棋譜", "ｻｳﾝﾄﾞ", "印刷", "印刷2", "動作1",
                                             "動作2", "再現", "履歴", "英語"}));
    // The second argument is the page to open at, and the third adds the serial page. That page
    // comes last, at index 10, so the indexes of the ten others stay the same.
    app::CSettingsSheet with_shift(nullptr, 4, true);
    EXPECT_EQ(with_shift.tabs()->count(), 11);
    EXPECT_EQ(with_shift.tabs()->tabText(10), "通信");
    EXPECT_EQ(with_shift.ActivePage(), 4);
}

TEST_F(SettingsSheet, CancelChangesNothingAndOkWritesTheChangedSettingsOnly) {
    const std::string before = settings::env_file_text();
    // The answer is scripted first because the sheet is opened and finished within the single call
    // that follows.
    backend.script_dialogs({2});
    app::DoSettingsSheet(nullptr, 0, false);
    EXPECT_EQ(settings::env_file_text(), before);

    app::CSettingsSheet sheet(nullptr, 0, false);
    sheet.replay_edit->setText("1234");
    sheet.comment_stop_group->button(0)->click();
    sheet.accept();
    // accept() can refuse and leave the sheet open, so the result is asserted before Apply() is
    // called.
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Apply();
    // The field shows milliseconds while replay_interval counts in steps of 100, so 1234 becomes
    // 12 and the remaining 34 is dropped.
    EXPECT_EQ(replay_interval, 12);
    EXPECT_EQ(comment_stop, 0);
    std::string changed;
    const std::string after = settings::env_file_text();
    // Walks both texts in step and collects the first word of each line that differs. This needs
    // the same lines in the same order on both sides, and a newline at the end of the last one:
    // without it find() gives npos, and adding 1 wraps the position to 0, which starts the walk
    // again.
    for (std::size_t a = 0, b = 0; a < before.size() && b < after.size();) {
        const std::size_t ea = before.find('\n', a), eb = after.find('\n', b);
        const std::string la = before.substr(a, ea - a), lb = after.substr(b, eb - b);
        if (la != lb) changed += lb.substr(0, lb.find(' ')) + ";";
        a = ea + 1;
        b = eb + 1;
    }
    EXPECT_EQ(changed, "再現速度;コメント停止;");
}

TEST_F(SettingsSheet, RefusedFieldsKeepTheSheetOpenAtTheirPage) {
    // Each row breaks one rule just past its edge: 11 where 10 is the most, 70 + 31 = 101
    // characters where 100 are allowed, and an empty field where a number is needed.
    struct Case {
        const char* tab;
        int row;  // the n-th line edit of the page
        const char* text;
        const char* message;
    } cases[] = {
        {"履歴", 0, "11", "0 から 10 までの整数を入力してください。"},
        {"棋譜", 2,
         "0123456789012345678901234567890123456789012345678901234567890123456789"
         "0123456789012345678901234567890",
         "100 文字以内で入力してください。"},
        {"ﾌｧｲﾙ", 0, "", "整数を入力してください。"},
    };
    for (const Case& c : cases) {
        app::CSettingsSheet sheet(nullptr, 0, false);
        // The page is looked up by its title, so a row keeps working when pages move. The search
        // has no end of its own, so the title must be one of the tabs.
        int page = 0;
        while (sheet.tabs()->tabText(page) != c.tab) ++page;
        auto edits = sheet.tabs()->widget(page)->findChildren<QLineEdit*>();
        edits[c.row]->setText(c.text);
        // Drops the messages of the rows before, so that the text found below comes from this
        // refusal.
        backend.clear();
        sheet.accept();
        EXPECT_NE(sheet.result(), QDialog::Accepted) << c.message;
        EXPECT_TRUE(messaged(c.message)) << c.message;
        // The sheet was opened at page 0, so for the history and record rows this shows that the
        // refusal turned to the page at fault.
        EXPECT_EQ(sheet.ActivePage(), page) << c.message;
    }
}

TEST_F(SettingsSheet, OpeningMusicSoundAndReplayControlsFollowTheChoices) {
    // Set before the sheet is built, because the controls take their first state from these
    // globals.
    opening_mode = 0;
    opening_music = 0;
    replay_interval = 5;
    app::CSettingsSheet sheet(nullptr, 0, false);
    EXPECT_FALSE(sheet.music_box->isEnabled());
    EXPECT_FALSE(sheet.music_edit->isEnabled());
    sheet.opening_group->button(1)->click();  // 通常
    EXPECT_TRUE(sheet.music_box->isEnabled());
    EXPECT_TRUE(sheet.music_edit->isEnabled());  // although 音楽 is unchecked
    // The first click checks the box and the second unchecks it. The box ends as unchecked as it
    // began, but now the edit is disabled: the edit follows clicks on the box, while choosing the
    // opening mode enabled it whatever the box said.
    sheet.music_box->click();
    sheet.music_box->click();
    EXPECT_FALSE(sheet.music_edit->isEnabled());
    EXPECT_FALSE(sheet.music_browse->isEnabled());

    EXPECT_FALSE(sheet.wave_edit->isEnabled());  // 標準WAVE
    sheet.piece_sound_group->button(3)->click();
    EXPECT_TRUE(sheet.wave_edit->isEnabled());

    // The interval of 5 appears as 500 milliseconds in both the field and the slider.
    EXPECT_EQ(sheet.replay_edit->text(), "500");
    EXPECT_EQ(sheet.replay_slider->value(), 500);
    sheet.replay_edit->setText("1234");
    // setText() does not emit textEdited, so the signal that typing would send is emitted by hand.
    // The slider follows that signal.
    emit sheet.replay_edit->textEdited("1234");
    EXPECT_EQ(sheet.replay_slider->value(), 1234);
    // The other direction: moving the slider rewrites the field.
    sheet.replay_slider->setValue(3000);
    EXPECT_EQ(sheet.replay_edit->text(), "3000");

    EXPECT_TRUE(sheet.comment_wait_edit->isEnabled());  // コメント停止 2
    EXPECT_FALSE(sheet.branch_wait_edit->isEnabled());  // 分岐停止 1
    sheet.branch_stop_group->button(2)->click();
    EXPECT_TRUE(sheet.branch_wait_edit->isEnabled());
}

TEST_F(SettingsSheet, SoundTestPlaysThePagesChoiceAndRestoresTheSettings) {
    // The file is never created. The test needs just a path it can recognise among the recorded
    // events.
    const std::string wave = make_temp_dir() + "click.wav";
    app::CSettingsSheet sheet(nullptr, 0, false);
    sheet.piece_sound_group->button(3)->click();
    sheet.wave_edit->setText(QString::fromStdString(wave));
    sheet.sound_test->click();
    // The test button has to play what the page shows, although nothing has been applied. The
    // globals must therefore hold their defaults again after the click, not the choice made on the
    // page.
    EXPECT_EQ(piece_sound_kind, 2);
    EXPECT_EQ(user_wave_path, "駒音/");
    bool played = false;
    for (const auto& e : backend.events()) played |= e.text.find(wave) != std::string::npos;
    EXPECT_TRUE(played);
}

TEST_F(SettingsSheet, TheSoundPageOffersTheSecondVoiceAndTheProgramSpeaksWithIt) {
    app::CSettingsSheet sheet(nullptr, 2, false);
    const char* const labels[] = {"対局時読み上げ：", "ﾒｯｾｰｼﾞの音声：", "再現時読み上げ：",
                                  "秒読み："};
    for (const char* label : labels) {
        // The combo box is reached through the label it is the buddy of, so the test does not
        // depend on the order of the boxes. A missing label, or a buddy of another kind, leaves
        // the pointer null and the assertion below names the label.
        QComboBox* combo = nullptr;
        for (QLabel* l : sheet.tabs()->widget(2)->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(label)) combo = qobject_cast<QComboBox*>(l->buddy());
        ASSERT_NE(combo, nullptr) << label;
        ASSERT_EQ(combo->count(), 3) << label;
        EXPECT_EQ(combo->itemText(2), "音声２") << label;
        // Item 2 is the third entry, and the same number is what each of the four voice settings
        // must hold after Apply().
        combo->setCurrentIndex(2);
    }
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Apply();
    EXPECT_EQ(move_reading_voice, 2);
    EXPECT_EQ(message_voice, 2);
    EXPECT_EQ(replay_reading_voice, 2);
    EXPECT_EQ(byoyomi_voice, 2);

    // The program's own clips of the second voice answer.
    platform::Folders f = backend.folders();
    // The clips are looked up in the program's own resources instead of the fixture's folder.
    f.program = source_dir() + "resources/";
    backend.set_folders(f);
    backend.set_sound(true, true);
    backend.set_sounds_end_on_pump(true);
    // Clips remembered from an earlier folder or voice would hide the new choice. They are
    // forgotten again at the end, so that later tests do not meet the ones found here.
    forget_voice_clips();
    last_byoyomi_count = 0xFF;
    speak_tumi();
    speak_byoyomi_count(3);
    std::vector<std::string> heard;
    // Keeps the sound events in the order they were played and reduces each path to its file name
    // without folder or extension, so the result does not depend on where the resources are.
    for (const auto& e : backend.events())
        if (e.type == platform::RecordedEvent::Type::sound)
            heard.push_back(std::filesystem::path(e.text).stem().string());
    EXPECT_EQ(heard, (std::vector<std::string>{"YTUMI", "YC3"}));
    forget_voice_clips();
}

TEST_F(SettingsSheet, TheAnimationChoicesGiveThreeDifferentSlides) {
    // The same move, 59 to 49, is worked out once for each choice, with the speed that Apply() has
    // just stored. The slides are then compared in the pairs 0-1, 0-2 and 1-2, and a difference in
    // either the steps or the pause is enough.
    std::vector<slide_path> slides;
    for (int choice = 0; choice < 3; ++choice) {
        app::CSettingsSheet sheet(nullptr, 7, false);
        QComboBox* combo = nullptr;
        for (QLabel* l : sheet.tabs()->widget(7)->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("ｱﾆﾒｰｼｮﾝ："))
                combo = qobject_cast<QComboBox*>(l->buddy());
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(choice);
        sheet.accept();
        sheet.Apply();
        EXPECT_EQ(anim_speed, choice);
        slides.push_back(move_slide(59, 49, false, anim_speed));
    }
    // 遅い, 普通 and 速い: each choice moves the piece differently.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_TRUE(slides[a].steps != slides[b].steps ||
                        slides[a].pause_ms != slides[b].pause_ms)
                << a << " " << b;
}

// The stored face of the pages is drawn with an installed Japanese family (the program's
// dependencies install them), 10 points on the pages that ask for it and 9 elsewhere.
TEST_F(SettingsSheet, PagesDrawTheirFaceWithAnInstalledFamily) {
    // Opened with the serial page, because its font is checked below and the plain sheet does not
    // have that page.
    app::CSettingsSheet general(nullptr, 0, true);
    const QFont file_font = general.tabs()->widget(settings::page_file)->font();
    EXPECT_TRUE(QFontDatabase::families().contains(file_font.family()))
        << file_font.family().toStdString();
    EXPECT_EQ(file_font.pointSize(), 10);
    EXPECT_EQ(general.tabs()->widget(settings::page_english)->font().pointSize(), 10);
    EXPECT_EQ(general.tabs()->widget(settings::page_record)->font().pointSize(), 9);
    EXPECT_EQ(general.tabs()->widget(settings::page_comm)->font().pointSize(), 9);
    app::CPlayerChangeDlg new_game(nullptr, "新規対局", 0, true);
    // The new game dialog is not one of the sheets, so its thinking page is checked separately for
    // the same family.
    EXPECT_EQ(new_game.Tabs()->widget(1)->font().family(), file_font.family());
}

TEST_F(SettingsSheet, ThinkSheetTimeChecksAndEnabledStates) {
    app::CThinkSheet sheet(nullptr, 0, false);
    EXPECT_EQ(tab_names(sheet), (QStringList{"思考", "対局", "詰将棋"}));
    EXPECT_FALSE(sheet.byoyomi->isEnabled());  // 人の持時間 無制限
    sheet.human_time->setCurrentIndex(1);
    EXPECT_TRUE(sheet.byoyomi->isEnabled());
    // Item 5 of the computer's time disables the limit per move. Item 0 is chosen again below
    // before the limit is edited.
    sheet.com_time->setCurrentIndex(5);
    EXPECT_FALSE(sheet.think_limit->isEnabled());

    sheet.com_time->setCurrentIndex(0);
    // No main time together with a limit of 0 would leave the computer no time at all, so this
    // pair is refused. The sheet was opened at page 0, and the refusal turns it to page 1, where
    // the two boxes are.
    sheet.think_limit->setEditText("0  (切れ負け)");
    sheet.accept();
    EXPECT_NE(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(messaged("コンピュータを持ち時間０、切れ負けの設定にはできません。"));
    EXPECT_EQ(sheet.ActivePage(), 1);

    // A limit under five seconds is raised to five, with a word: typed as a person types it,
    // so that the list cannot turn "3" into "30".
    sheet.think_limit->lineEdit()->selectAll();
    // The keys go through the line edit, so its completion gets the chance to act, which setting
    // the text directly would not give it.
    QTest::keyClicks(sheet.think_limit->lineEdit(), "3");
    EXPECT_EQ(sheet.think_limit->currentText(), "3");
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Apply();
    // Unlike the zero limit, a short one does not stop OK: the sheet is accepted, 3 is stored as 5
    // and the message tells the user.
    EXPECT_EQ(think_seconds, 5);
    EXPECT_EQ(time_control.human_main_time, 10);
    EXPECT_TRUE(messaged("コンピュータの時間制限を最低の５秒にします。"));
}

TEST_F(SettingsSheet, ThinkPageNamesTheHandicapAndItsSides) {
    // Set before the sheet is built, since the title and the side words are taken from the current
    // handicap. With 1 the sides are named 下手 and 上手 instead of 先手 and 後手.
    teai = 1;
    app::CThinkSheet sheet(nullptr, 0, false);
    EXPECT_EQ(sheet.book_group->title(), "香落ち用定跡の設定");
    const auto labels = sheet.book_group->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels) texts << l->text();
    EXPECT_TRUE(texts.contains("下手：") && texts.contains("上手："))
        << texts.join(",").toStdString();
}

// Every editable box whose list holds numbers keeps a typed number as typed: a prefix of a
// listed value ("3" of "30", "192.168.0.1" of "192.168.0.10") is not completed to it.
TEST_F(SettingsSheet, EditableNumberBoxesKeepWhatIsTyped) {
    const std::string dir = make_temp_dir();
    backend.set_folders({dir, dir, dir});
    // Written before the address dialog is built, so that its list has an entry whose beginning is
    // itself a plausible address.
    ASSERT_TRUE(files::write_atomic(dir + "IPアドレス.txt", "192.168.0.10\r\n"));
    // Accepts entries that start with a digit and hold nothing but digits, dots and spaces.
    // Entries with words in them, such as the one for a limit of 0, are passed over. The empty
    // test comes first because front() must not be called on an empty string.
    const auto numeric = [](const QString& item) {
        return !item.isEmpty() && item.front().isDigit() &&
               std::all_of(item.begin(), item.end(),
                           [](QChar c) { return c.isDigit() || c == '.' || c == ' '; });
    };
    app::CThinkSheet think(nullptr, 0, false);
    app::CPlayerChangeDlg new_game(nullptr, "新規対局", 0, true);
    app::CTumeBatchDlg batch(nullptr, app::BatchSettings{});
    app::CIpAddressDlg address(nullptr, "");
    int checked = 0;
    for (QWidget* dialog : std::initializer_list<QWidget*>{&think, &new_game, &batch, &address}) {
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (!box->isEditable()) continue;
            for (int i = 0; i < box->count(); ++i) {
                const QString item = box->itemText(i);
                // An entry of one character would leave nothing to type once its last character is
                // cut off.
                if (!numeric(item) || item.size() < 2) continue;
                const QString typed = item.left(item.size() - 1);
                // Some boxes start disabled because of other choices, and a disabled widget takes
                // no keys.
                box->setEnabled(true);
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), typed);
                EXPECT_EQ(box->currentText(), typed)
                    << dialog->windowTitle().toStdString() << ": " << item.toStdString();
                ++checked;
            }
        }
    }
    // Guards against a pass with nothing tested, for example when the lists are empty or no box is
    // editable.
    EXPECT_GE(checked, 10);  // the two limits per move, the batch's minutes, the address
}

// The new game's side words follow its handicap list, both ways, on the players page and
// on the thinking page.
TEST_F(SettingsSheet, NewGameSideWordsFollowTheHandicapChosen) {
    app::CPlayerChangeDlg dialog(nullptr, "新規対局", 1, true);
    ASSERT_NE(dialog.HandicapBox(), nullptr);
    // Reads the labels afresh at each call: first the two of the players page, then those of the
    // thinking page whose text ends in 手：. That ending is shared by all four side words, so the
    // filter finds the labels before and after they change.
    const auto words = [&] {
        QStringList texts{dialog.SideLabel(0)->text(), dialog.SideLabel(1)->text()};
        for (QLabel* l : dialog.ThinkPage()->findChildren<QLabel*>())
            if (l->text().endsWith("手：")) texts << l->text();
        return texts;
    };
    EXPECT_EQ(words(), (QStringList{"下手：", "上手：", "下手：", "上手："}));
    // A key press moves the list by one entry and sends the signals a user's choice would send,
    // which the side words depend on.
    QTest::keyClick(dialog.HandicapBox(), Qt::Key_Up);  // 香落ち → 平手
    ASSERT_EQ(dialog.HandicapBox()->currentIndex(), 0);
    EXPECT_EQ(words(), (QStringList{"先手：", "後手：", "先手：", "後手："}));
    QTest::keyClick(dialog.HandicapBox(), Qt::Key_Down);
    EXPECT_EQ(words(), (QStringList{"下手：", "上手：", "下手：", "上手："}));
}

TEST_F(SettingsSheet, MateMemoryListsFollowTheInstalledMemory) {
    // Set before the sheet is built, since the lists are cut to what this much memory allows.
    installed_memory_mb = 128;
    app::CThinkSheet sheet(nullptr, 0, true);
    EXPECT_EQ(sheet.tabs()->count(), 1);
    ASSERT_GT(sheet.short_memory->count(), 0);
    EXPECT_EQ(sheet.short_memory->itemText(sheet.short_memory->count() - 1), " 96 MB");
    sheet.short_memory->setCurrentIndex(4);  // 12 MB
    // The second list depends on the choice in the first: 12 MB there and 112 MB here make the 124
    // MB shown, which stays below the 128 installed.
    EXPECT_EQ(sheet.long_memory->itemText(sheet.long_memory->count() - 1), " 112MB 計 124MB");
    sheet.long_memory->setCurrentIndex(3);
    sheet.accept();
    ASSERT_EQ(sheet.result(), QDialog::Accepted);
    sheet.Apply();
    // The settings do not hold the megabytes shown in the lists. The 12 MB entry is stored as
    // 0x100000, and entry 3 of the second list as half of that.
    EXPECT_EQ(short_mate_memory, 0x100000);
    EXPECT_EQ(long_mate_memory, 0x80000);
    EXPECT_EQ(kai_hash_memory, 0x100000);
}

TEST_F(SettingsSheet, LearningButtonAsksAndSaysWhenTheEngineIsMissing) {
    app::CThinkSheet sheet(nullptr, 0, false);
    // The answer is scripted before the click, because the question is asked while the click is
    // being handled. SetUp has left learning_clear_hook null, so even a yes ends in the message
    // that the engine is missing.
    backend.script_answers({platform::Answer::yes});
    sheet.learning_clear->click();
    EXPECT_TRUE(messaged("平手用学習データを初期化しますか？"));
    EXPECT_TRUE(messaged(settings::engine_not_built_text));
}

TEST_F(SettingsSheet, PlayerEditorsOfferTheListAndCutLongNames) {
    const std::string dir = make_temp_dir();
    backend.set_folders({dir, dir, dir});
    // This test changes the players and the program folder, which the fixture does not reset by
    // itself, so they are kept here.
    ScopedGlobals keep(player_names, player_type, program_folder, app_mode);
    program_folder = dir;
    // The file is in CP932 and begins with a heading line marked by #. The heading must not be
    // offered, so the list holds one name.
    ASSERT_TRUE(files::write_atomic(dir + "対局者.txt", codec::to_cp932("#見出し\r\n羽生\r\n")));
    player_type = {0, 0};
    {
        app::CPlayerChangeDlg dialog(nullptr, "新規対局", 0, true);
        QStringList names;
        for (int i = 0; i < dialog.NameBox(0)->count(); ++i)
            names << dialog.NameBox(0)->itemText(i);
        EXPECT_EQ(names, QStringList{"羽生"});
        // In the new game dialog item 3 is the network side, whose name is fixed and cannot be
        // edited.
        dialog.TypeBox(1)->setCurrentIndex(3);
        EXPECT_EQ(dialog.NameBox(1)->currentText(), "Net:");
        EXPECT_FALSE(dialog.NameBox(1)->isEnabled());
        dialog.TypeBox(1)->setCurrentIndex(0);
        dialog.NameBox(0)->setEditText(QString(85, QChar('a')));
        dialog.Store();
        // The box of side 0 is stored in player_names[1], not in [0]. The 85 letters typed are cut
        // to 79.
        EXPECT_EQ(player_names[1], std::string(79, 'a'));
    }
    // During a game a human or computer side is offered those two only; TCP/IP stays item 2.
    app_mode = shell_mode::game;
    player_type = {0, 3};
    app::CPlayerChangeDlg change(nullptr, "対局者変更", 0, false);
    EXPECT_EQ(change.TypeBox(0)->count(), 2);
    ASSERT_EQ(change.TypeBox(1)->count(), 3);
    // In this shorter list the network side is item 2, although its type is still 3. Code that
    // needs the type has to ask ChosenType() and not use the list index.
    EXPECT_EQ(change.TypeBox(1)->currentIndex(), 2);
    EXPECT_EQ(change.ChosenType(1), 3);
    app_mode = shell_mode::normal;
}

// The new-game dialog's thinking page shows the chosen handicap's book file, and OK checks
// that file only while a book is chosen for a side.
TEST_F(SettingsSheet, NewGameThinkingPageFollowsTheHandicapAndChecksItsBook) {
    const std::string dir = make_temp_dir();
    backend.set_folders({dir, dir, dir});  // OK saves the histories there
    player_type = {0, 0};
    // Stands in for reading a real book: it reports handicap 2 for kaku.QJ2 and 0 for any other
    // name, so neither file has to exist.
    settings::book_teai_reader = [](const std::string& path) { return path == "kaku.QJ2" ? 2 : 0; };
    app::CPlayerChangeDlg dialog(nullptr, "新規対局", 0, true);
    EXPECT_EQ(tab_names_of(dialog.Tabs()),
              (QStringList{"対局者", "思考", "対局", "棋譜情報", "ユーザー情報", "通信"}));
    app::CThinkPag* think = dialog.ThinkPage();
    EXPECT_EQ(think->book_group->title(), "平手用定跡の設定");
    auto* handicap = dialog.Tabs()->widget(0)->findChild<QComboBox*>();
    // Entry 2 of the handicap list is the value the reader above gives for kaku.QJ2. The title,
    // the side labels and the later check all follow this choice.
    handicap->setCurrentIndex(2);
    EXPECT_EQ(think->book_group->title(), "角落ち用定跡の設定");
    EXPECT_EQ(think->sente_label->text(), "下手：");
    EXPECT_EQ(think->gote_label->text(), "上手：");

    think->sente_book->setCurrentIndex(1);
    think->book_file->setText("hirate.QJ2");
    // A book is now chosen for one side, so the file is read. Its handicap of 0 does not match the
    // 2 chosen, and the dialog turns to the thinking page.
    EXPECT_EQ(dialog.Refusal(), "この定跡ファイル'hirate.QJ2'は、手合割が違います。");
    EXPECT_EQ(dialog.Tabs()->currentIndex(), app::CPlayerChangeDlg::kThinkTab);
    think->sente_book->setCurrentIndex(0);
    think->gote_book->setCurrentIndex(0);
    EXPECT_EQ(dialog.Refusal(), "") << "no book chosen: the file is not read";
    // A book for the other side is enough to bring the check back. This time the file's handicap
    // matches, so there is no refusal.
    think->gote_book->setCurrentIndex(3);
    think->book_file->setText("kaku.QJ2");
    EXPECT_EQ(dialog.Refusal(), "");
    // Copied before Store() to show that the entry for an even game is left as it was: the file
    // name goes to the entry of the chosen handicap, 2.
    const std::string even_book = book_file_table[0];
    dialog.Store();
    EXPECT_EQ(book_file_table[2], "kaku.QJ2");
    EXPECT_EQ(book_file_table[0], even_book);
    EXPECT_EQ(book_choice, (std::array<int, 2>{0, 3}));
    settings::book_teai_reader = nullptr;
}

// The record pages: candidate files, the start date by the players, undefined user keys,
// and OK filling the new record's header with texts cut to 100 bytes.
TEST_F(SettingsSheet, NewGameRecordPagesFillTheNewHeader) {
    const std::string dir = make_temp_dir();
    backend.set_folders({dir, dir, dir});
    program_folder = dir;
    ASSERT_TRUE(files::write_atomic(dir + "kisen.txt", codec::to_cp932("#見出し\r\n名人戦\r\n")));
    // Five labels, of which just the first is filled. The rows of the user page are numbered on
    // from the record page, so key 1 is field 7 and key 3 is field 9.
    user_key_labels = {"大会", "", "", "", ""};
    player_type = {0, 0};
    // Left over from an earlier game on purpose: the dialog must not show it, and Store() must
    // replace it with an empty text.
    kifu_set_header(hdr_place, "前の対局の場所");
    app::CPlayerChangeDlg dialog(nullptr, "新規対局", 0, true);
    app::CkifuInfoPage* info = dialog.KifuInfoPage();
    QComboBox* kisen = info->Field(2);
    ASSERT_EQ(kisen->count(), 1) << "棋戦.txt missing: kisen.txt";
    EXPECT_EQ(kisen->itemText(0), "名人戦");
    EXPECT_FALSE(info->Field(0)->currentText().isEmpty()) << "people: the date and time now";
    EXPECT_TRUE(info->Field(0)->isEnabled());
    EXPECT_TRUE(info->Field(5)->currentText().isEmpty()) << "a new header starts empty";
    EXPECT_FALSE(dialog.UserInfoPage()->Field(7)->isHidden());
    EXPECT_TRUE(dialog.UserInfoPage()->Field(9)->isHidden()) << "key 3 has no label";

    // With a computer side the start date is set automatically, so the field shows that word and
    // is locked. The word itself must not reach the header, which is checked as empty below.
    dialog.TypeBox(1)->setCurrentIndex(1);
    dialog.Tabs()->setCurrentIndex(app::CPlayerChangeDlg::kKifuInfoTab);
    EXPECT_EQ(info->Field(0)->currentText(), "（自動設定）");
    EXPECT_FALSE(info->Field(0)->isEnabled());

    kisen->setEditText(QString(150, QChar(u'将')));
    dialog.UserInfoPage()->Field(7)->setEditText("県大会");
    dialog.Store();
    // The limit counts CP932 bytes, not characters: 150 characters of two bytes are 300 bytes, cut
    // to 100, which leaves 50 characters.
    EXPECT_EQ(codec::cp932_width(kifu_header[hdr_kisen]), 100u);
    EXPECT_EQ(kifu_header[hdr_user1], "県大会");
    EXPECT_EQ(kifu_header[hdr_place], "");
    EXPECT_EQ(kifu_header[hdr_start_time], "") << "stamped when the game with the computer starts";
    // A new history object that loads from the folder, which shows that Store() saved the typed
    // text to disk and did not just keep it in memory.
    CInputHistory user1("user1", info_history_count);
    user1.Load();
    EXPECT_TRUE(user1.Contains("県大会"));
    // The labels and the header are globals, so they are emptied for the tests that follow.
    user_key_labels = {};
    kifu_clear_header();
}

}  // namespace
}  // namespace quendo::test
