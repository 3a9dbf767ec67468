// The environment file as a whole: the default file byte for byte, the round trip of every
// setting, the file's one name, and writes that fail.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/codec.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "settings/settings_table.h"
#include "settings_fixture.h"

namespace quendo::test {
namespace {

std::string expected_default_file() {
    std::string bytes;
    EXPECT_TRUE(files::read_all(data_dir() + "settings/default.env", bytes));
    return bytes;
}

std::string read_file(const std::string& path) {
    std::string bytes;
    files::read_all(path, bytes);
    return bytes;
}

using EnvFile = SettingsTest;

TEST_F(EnvFile, DefaultFileIsByteExact) {
    // The driver starts from the variables' initial values ...
    std::string dir = make_temp_dir();
    CliResult r = run_cli(
        {"settings", "write-default", dir + "d.env", "--os", "TestOS 1.0", "--mem", "2048"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir + "d.env"), expected_default_file());

    // ... and the table's defaults give the same file.
    ASSERT_EQ(settings::write_env_file(dir + "t.env"), 0);
    EXPECT_EQ(read_file(dir + "t.env"), expected_default_file());
    std::filesystem::remove_all(dir);
}

// Gives every setting of the table a value other than its default, with the texts the
// file format finds hard: empty, blanks, '%', '#', a long template, negative numbers.
void change_every_setting() {
    using namespace settings;
    int i = 0;
    for (const SettingRow& row : settings_table()) {
        ++i;
        for (const NumberRef& n : row.numbers) {
            long long v = n.get();
            n.set(v != n.max ? (n.max == INT_MAX ? v + 7 + i : n.max) : n.min);
        }
        if (row.text) {
            std::string value = row.path ? "/home/利用者/フォルダ %d #1/" : "盤 %n # 手数  ";
            if (!row.text->empty() && i % 3 == 0) value.clear();
            *row.text = value;
        }
        if (row.font) row.font->face = i % 2 ? "IPA 明朝" : "";
    }
    short_mate_memory = 0x800000;
    long_mate_memory = 0x10000;
    kai_hash_memory = 0x5A0000;
    com_main_time = -1;
    time_control.human_main_time = 25;
    think_seconds = -3;
    print_sente_hand_offset = -40;
    gaiji_first_code = 0xF040;
    print_template[0] = std::string(980, 'x').append("%c%c【第%n手  %A  まで】%c%*");
}

TEST_F(EnvFile, EverySettingSurvivesTheRoundTrip) {
    change_every_setting();
    std::string written = settings::env_file_text();
    ASSERT_NE(written, codec::crlf_to_lf(codec::from_cp932(expected_default_file())));

    std::string dir = make_temp_dir();
    ASSERT_EQ(settings::write_env_file(dir + "QUENDO7D.env"), 0);
    settings::restore_default_settings();
    ASSERT_EQ(settings::read_env_file(dir + "QUENDO7D.env"), 0);
    EXPECT_EQ(settings::env_file_text(), written);
    EXPECT_TRUE(backend.messages().empty());

    // A few values checked directly as well.
    EXPECT_EQ(short_mate_memory, 0x800000);
    EXPECT_EQ(time_control.human_main_time, 25);
    EXPECT_EQ(think_seconds, -3);
    EXPECT_EQ(print_template[0].size(), 980 + std::string("%c%c【第%n手  %A  まで】%c%*").size());
    EXPECT_EQ(record_folder, "/home/利用者/フォルダ %d #1/");

    // The driver's round trip gives the same bytes.
    CliResult r = run_cli({"settings", "roundtrip", dir + "QUENDO7D.env", dir + "out.env", "--os",
                           "TestOS 1.0", "--mem", "2048"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir + "out.env"), read_file(dir + "QUENDO7D.env"));
    std::filesystem::remove_all(dir);
}

TEST_F(EnvFile, ReadOnlyKeysAreReadButNeverWritten) {
    read_text(
        "大会             : 2\n"
        "定跡パス         : \"D:\\book\\\"\n"
        "余詰打非限定     : 1\n"
        "コメント表示     : 1\n");
    EXPECT_EQ(tournament_clock, 2);
    EXPECT_EQ(book_folder, "D:/book/");
    EXPECT_EQ(yozume_drop_free, 1);
    EXPECT_EQ(comment_display, 1);
    std::string text = settings::env_file_text();
    for (const char* key : {"大会", "定跡パス", "余詰打非限定", "コメント表示", "学習パス",
                            "定跡使用", "印刷持駒位置左X"})
        EXPECT_EQ(text.find(std::string("\n") + key + " "), std::string::npos) << key;
    // The comment display read from コメント表示 is written in its window line.
    EXPECT_NE(text.find("コメントウィンドウ   : 1 10 540"), std::string::npos);
}

// Window places and font sizes no desktop holds (from a damaged file) give the row's
// default, so nothing overflows when the window is placed and the values written are sane.
TEST_F(EnvFile, WindowPlacesAndFontSizesOutOfRangeGiveTheDefault) {
    read_text(
        "棋譜ウィンドウ       : 1 2147483647 2147483647 2147483647 2147483647 1\n"
        "分岐ウィンドウ       : 2 10 350 0 130\n"
        "コメントウィンドウ   : 3 -2147483648 540 400 -100\n"
        "定跡ウィンドウ       : 20 30 170 350\n"
        "コメントフォント     : \"Face\" -2147483648 0 0\n"
        "棋譜フォント         : \"Face\" -14 99999 0\n"
        "情報フォント         : \"Face\" -18 700 1\n"
        "再現ウィンドウ       : 2147483647 -2147483648\n"
        "ツールバー           : 1 -99999999 300 0\n");
    struct Case {
        const WindowRect& rect;
        WindowRect expected;
    } cases[] = {
        {record_window_rect, {10, 230, 150, 202}},
        {branch_window_rect, {10, 350, 110, 130}},
        {comment_window_rect, {10, 540, 400, 100}},
        {book_window_rect, {20, 30, 170, 350}},  // a sane place is kept
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rect.x, c.expected.x);
        EXPECT_EQ(c.rect.y, c.expected.y);
        EXPECT_EQ(c.rect.width, c.expected.width);
        EXPECT_EQ(c.rect.height, c.expected.height);
    }
    EXPECT_EQ(comment_font.height, -12);
    EXPECT_EQ(record_font.height, -13);
    EXPECT_EQ(record_font.weight, 0);
    EXPECT_EQ(info_font.height, -18);
    EXPECT_EQ(info_font.weight, 700);
    // Corners of their own have the same bounds; beyond them the default stands in.
    EXPECT_EQ(replay_window_x, 10);
    EXPECT_EQ(replay_window_y, 40);
    EXPECT_EQ(toolbar_x, 0);
    EXPECT_EQ(toolbar_y, 300);
    const std::string text = settings::env_file_text();
    EXPECT_EQ(text.find("2147483"), std::string::npos) << text;
}

// A folder name with quotes reads back whole; a text that could not is named before it is
// taken, never cut at the next save.
TEST_F(EnvFile, TextsWithQuotesRoundTripOrAreRefused) {
    const std::string dir = make_temp_dir();
    record_folder = "D:/棋譜 \"決勝\" 戦/";
    tsume_folder = "a\"b\"/";
    ASSERT_EQ(settings::write_env_file(dir + "q.env"), 0);
    record_folder.clear();
    tsume_folder.clear();
    ASSERT_EQ(settings::read_env_file(dir + "q.env"), 0);
    EXPECT_EQ(record_folder, "D:/棋譜 \"決勝\" 戦/");
    EXPECT_EQ(tsume_folder, "a\"b\"/");
    std::filesystem::remove_all(dir);

    for (const char* ok : {"plain", "with blank inside", "a\"b", "#no quote"})
        EXPECT_EQ(settings::setting_text_problem(ok), "") << ok;
    for (const char* bad : {"\"quoted\"", " a\"b", "a\"b ", "a\"b#c"})
        EXPECT_NE(settings::setting_text_problem(bad), "") << bad;

    // A damaged line whose text the file could not give back (a quote, and a blank at its
    // start) is not taken: what is kept is written back and read again unchanged.
    record_folder = "keep/";
    read_text(
        "棋譜パス         :   : \"駒/\"\n"
        "詰将棋パス       : a\"b\"/\n"
        "コメントフォント : 六枚落ち.QJ2\" -14 0 0\n");
    EXPECT_EQ(record_folder, "keep/");
    EXPECT_EQ(comment_font.face, "ＭＳ ゴシック");
    EXPECT_EQ(comment_font.height, -14);
    EXPECT_EQ(tsume_folder, "a\"b\"/");
    const std::string written = settings::env_file_text();
    read_text(written);
    EXPECT_EQ(settings::env_file_text(), written);
}

TEST_F(EnvFile, BookFileOfTheOtherHandicapLivesOnlyInMemory) {
    // Slot 10 (その他) is set by the thinking page for this run only: never written, and a
    // "定跡ファイル10" line sets neither it nor slot 1.
    book_file_table[10] = "/tmp/その他.QJ2";
    std::string text = settings::env_file_text();
    EXPECT_EQ(text.find("その他"), std::string::npos);
    EXPECT_EQ(text.find("定跡ファイル10"), std::string::npos);
    read_text("定跡ファイル10   : \"/tmp/x.QJ2\"\n定跡ファイル9    : \"/tmp/9.QJ2\"\n");
    EXPECT_EQ(book_file_table[10], "/tmp/その他.QJ2");
    EXPECT_EQ(book_file_table[1], "定跡/香落ち.QJ2");
    EXPECT_EQ(book_file_table[9], "/tmp/9.QJ2");
}

TEST_F(EnvFile, TheOneNameIsReadAndAnotherCaseOfTheExtensionIsAccepted) {
    std::string dir = make_temp_dir();
    EXPECT_EQ(settings::env_file_path(dir, "foo"), dir + "foo.env");
    ASSERT_TRUE(files::write_atomic(dir + "foo.ENV", codec::to_cp932("警告音 : 0\r\n")));
    EXPECT_EQ(settings::load_env_file(dir, "foo", true), 0);
    EXPECT_EQ(warning_beep_enabled, 0);
    // When both exist, the one name wins.
    ASSERT_TRUE(files::write_atomic(dir + "foo.env", codec::to_cp932("警告音 : 1\r\n")));
    EXPECT_EQ(settings::load_env_file(dir, "foo", false), 0);
    EXPECT_EQ(warning_beep_enabled, 1);
    EXPECT_TRUE(backend.messages().empty());
    std::filesystem::remove_all(dir);
}

TEST_F(EnvFile, MissingFileKeepsDefaultsAndWarnsOnlyWhenNamed) {
    std::string dir = make_temp_dir();
    EXPECT_EQ(settings::load_env_file(dir, default_env_name, false), -1);
    EXPECT_TRUE(backend.messages().empty());
    EXPECT_EQ(settings::load_env_file(dir, "foo", true), -1);
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0],
              "環境ファイル(" + dir + "foo.env)が存在しませんので、標準設定で起動します。");
    EXPECT_EQ(settings::env_file_text(),
              codec::crlf_to_lf(codec::from_cp932(expected_default_file())));

    CliResult r = run_cli({"settings", "roundtrip", dir + "none.env", dir + "out.env", "--os",
                           "TestOS 1.0", "--mem", "2048"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("環境ファイル(" + dir + "none.env)が存在しません"), std::string::npos);
    EXPECT_EQ(read_file(dir + "out.env"), expected_default_file());
    std::filesystem::remove_all(dir);
}

// A settings file larger than any the program writes (here 528 MB of a sparse tail after
// a real line) is refused before it is read, with a message and the settings untouched; the
// exit's write keeps it as "<name>.bak". Through the driver's round trip as well.
TEST_F(EnvFile, AFileLargerThanTheWriterMakesIsRefusedAndKept) {
    std::string dir = make_temp_dir();
    const std::uintmax_t huge = std::uintmax_t{528} << 20;
    ASSERT_GT(huge, settings::env_file_size_limit());
    ASSERT_TRUE(files::write_atomic(dir + "big.env", codec::to_cp932("警告音 : 0\r\n")));
    std::filesystem::resize_file(dir + "big.env", huge);
    warning_beep_enabled = 1;
    EXPECT_EQ(settings::load_env_file(dir, "big", true), -2);
    EXPECT_EQ(warning_beep_enabled, 1);
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"環境ファイル(" + dir +
                                       "big.env)は大きすぎるため、読み込めません。"
                                       "標準設定で起動します。"});
    ASSERT_EQ(settings::write_env_file(dir + "big.env"), 0);
    EXPECT_EQ(std::filesystem::file_size(dir + "big.env.bak"), huge);
    EXPECT_EQ(settings::read_env_file(dir + "big.env"), 0);

    std::filesystem::resize_file(dir + "big.env.bak", huge);
    CliResult r = run_cli({"settings", "roundtrip", dir + "big.env.bak", dir + "out.env"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("大きすぎるため"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("存在しません"), std::string::npos) << r.err;
    std::filesystem::remove_all(dir);
}

// A FIFO or a device named as the settings file is not a file to read or write: the reason is
// said (not that the file is missing), the defaults stay and the FIFO stays what it is. Through
// the driver's round trip as well.
TEST_F(EnvFile, AFifoOrDeviceIsRefusedAsNotARegularFile) {
    const std::string dir = make_temp_dir();
    ASSERT_EQ(::mkfifo((dir + "fifo.env").c_str(), 0600), 0);
    EXPECT_EQ(settings::load_env_file(dir, "fifo", true), -2);
    EXPECT_EQ(backend.messages(),
              std::vector<std::string>{"環境ファイル(" + dir +
                                       "fifo.env)が読み込めません。通常のファイルではありません。"
                                       "標準設定で起動します。"});
    EXPECT_EQ(settings::write_env_file(dir + "fifo.env"), -1);
    EXPECT_NE(backend.messages().back().find("通常のファイルではありません。"), std::string::npos)
        << backend.messages().back();
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "fifo.env"));

    for (const std::string& in : {dir + "fifo.env", std::string("/dev/null")}) {
        SCOPED_TRACE(in);
        const CliResult r = run_cli({"settings", "roundtrip", in, dir + "out.env"});
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(
            r.err.find("環境ファイル(" + in + ")が読み込めません。通常のファイルではありません。"),
            std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("存在しません"), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);
}

bool unreadable_file_is_refused_with_its_reason(const std::string& dir) {
    platform::RecordingBackend local;
    platform::set_backend(&local);
    const int got = settings::load_env_file(dir, "locked", true);
    platform::set_backend(nullptr);
    return got == -2 &&
           local.messages() ==
               std::vector<std::string>{"環境ファイル(" + dir +
                                        "locked.env)が読み込めません。標準設定で起動します。"};
}

// A settings file named on the command line that is there but may not be read is reported as
// such, not as missing; the defaults stay.
TEST_F(EnvFile, AFileThatMayNotBeReadIsNotReportedAsMissing) {
    std::string why;
    const std::string dir = make_temp_dir_others_can_enter(&why);
    if (dir.empty()) GTEST_SKIP() << why;
    ASSERT_EQ(settings::write_env_file(dir + "locked.env"), 0);
    ASSERT_EQ(::chmod((dir + "locked.env").c_str(), 0), 0);
    EXPECT_TRUE(run_unprivileged(unreadable_file_is_refused_with_its_reason, dir));
    std::filesystem::remove_all(dir);
}

bool write_fails_and_is_reported(const std::string& dir) {
    platform::RecordingBackend local;
    platform::set_backend(&local);
    bool failed = settings::write_env_file(dir + "QUENDO7D.env") == -1;
    bool reported = local.messages().size() == 1 &&
                    local.messages()[0].find("環境ファイルが保存できません。") == 0;
    return failed && reported;
}

TEST_F(EnvFile, WriteIntoReadOnlyFolderFailsAndKeepsTheOldFile) {
    std::string dir = make_temp_dir();
    ASSERT_EQ(settings::write_env_file(dir + "QUENDO7D.env"), 0);
    std::string old = read_file(dir + "QUENDO7D.env");
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_TRUE(run_unprivileged(write_fails_and_is_reported, dir));
    platform::set_backend(&backend);
    chmod(dir.c_str(), 0755);
    EXPECT_EQ(read_file(dir + "QUENDO7D.env"), old);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++entries;
    EXPECT_EQ(entries, 1);

    // A folder that is not there fails the same way, for root too.
    EXPECT_TRUE(write_fails_and_is_reported(dir + "missing/"));
    platform::set_backend(&backend);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quendo::test
