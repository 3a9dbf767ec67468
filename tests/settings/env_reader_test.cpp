// The reader's line rules, value forms, ranges and bad input.
#include <climits>

#include <gtest/gtest.h>

#include "settings/env_values.h"
#include "settings/settings.h"
#include "settings/settings_table.h"
#include "settings_fixture.h"

namespace quendo::test {
namespace {

using EnvReader = SettingsTest;

TEST_F(EnvReader, LineRules) {
    read_text(
        "警告音:0\n"         // no blank before the colon: the key token is the whole text
        " # 駒音種類 : 0\n"  // '#' not in the first byte: the key is "#", unknown
        "#音声オフ : 1\n"    // a comment
        "未知のキー : 5\n"   // unknown keys are ignored
        "棋譜読み上げ : 0 # 後ろの注釈\n"
        "  メッセージ音声\t:\t0\n"  // blanks before the key and tabs around the colon
        "秒読み音声 0\n"            // no colon: no value token, nothing changes
        "再現読み上げ :\n"          // no value: an integer key stays
        "\n");
    EXPECT_EQ(warning_beep_enabled, 1);
    EXPECT_EQ(piece_sound_kind, 2);
    EXPECT_EQ(voice_off, 0);
    EXPECT_EQ(move_reading_voice, 0);
    EXPECT_EQ(message_voice, 0);
    EXPECT_EQ(byoyomi_voice, 1);
    EXPECT_EQ(replay_reading_voice, 0);
}

// A number outside its setting's range is damaged: the row's default stands in for it, as for
// a damaged window place or font. Unbounded values once overflowed the sums made of them (a
// main time of 40000000 minutes in the clock's seconds, a hand offset in the printed board).
TEST_F(EnvReader, NumbersOutsideTheirRangesTakeTheDefault) {
    read_text(
        "再現速度 : 300\n"  // a byte of range 0..255 is not cut to its low bits
        "先手レベル : 9\n"
        "後手レベル : -2\n"
        "指し手表記 : abc\n"  // no digits read as 0, which is in range
        "情報履歴数 : 11\n"
        "人の持時間 : 40000000\n"
        "COM持時間 : -30\n"
        "思考制限 : 99999999999999999999\n"
        "印刷先手調整 : 10000000\n"
        "印刷後手調整 : -1000\n"  // the bound itself is taken
        "定跡最大登録数 : 4294967295\n"
        "盤面色 : 300 -1 7\n"
        "通信設定 : 9 9 9 9 9 9 9\n"
        "外字使用 : 2 1\n"
        "解メモリ : FFFFFFFF\n");
    EXPECT_EQ(replay_interval, 5);
    EXPECT_EQ(com_level[0], 3);
    EXPECT_EQ(com_level[1], 3);
    EXPECT_EQ(notation_style, 0);
    EXPECT_EQ(info_history_count, 10);
    EXPECT_EQ(time_control.human_main_time, -1);
    EXPECT_EQ(com_main_time, 0);
    EXPECT_EQ(think_seconds, 30);
    EXPECT_EQ(print_sente_hand_offset, 0);
    EXPECT_EQ(print_gote_hand_offset, -1000);
    EXPECT_EQ(book_max_positions, 170000u);
    EXPECT_EQ(display_colours.board.red, 228);
    EXPECT_EQ(display_colours.board.green, 132);
    EXPECT_EQ(display_colours.board.blue, 7);
    EXPECT_EQ(serial_settings.speed, 1);
    EXPECT_EQ(serial_settings.x_parameter, 0);
    EXPECT_EQ(serial_settings.protocol, 2);
    EXPECT_EQ(serial_settings.port, 0);
    EXPECT_EQ(gaiji_display, 0);
    EXPECT_EQ(gaiji_in_files, 1);
    EXPECT_EQ(gaiji_in_clipboard, 0);  // absent numbers leave their settings
    EXPECT_EQ(kai_hash_memory, 0x80000);
}

// Every numeric setting has a range no sum or product of the program can overflow: the
// clock's milliseconds of a main time, a column count times a column width.
TEST(SettingsRanges, EveryNumberIsBoundedWellInsideAnInt) {
    using settings::NumberRef;
    using settings::SettingRow;
    using settings::ValueForm;
    for (const SettingRow& row : settings::settings_table()) {
        if (row.rect_first >= 0) continue;  // window places have their own bounds
        for (std::size_t i = 0; i < row.numbers.size(); ++i) {
            const NumberRef& n = row.numbers[i];
            if (n.width == NumberRef::Width::byte) continue;
            SCOPED_TRACE(std::string(row.key) + " #" + std::to_string(i));
            // The bar style word and the empty-hand word are only compared, never summed.
            if (std::string_view(row.key) == "ツールバー" && i == 3) continue;
            if (std::string_view(row.key) == "印刷持駒なし") continue;
            if (row.form == ValueForm::font && i < 2) continue;  // held by the font's own bounds
            EXPECT_GE(n.min, -100000);
            EXPECT_LE(n.max, 0x4000000);
        }
    }
}

TEST_F(EnvReader, MateMemoriesAreCorrectedWithTheirMessages) {
    struct Case {
        const char* line;
        int* setting;
        int expected;
        const char* message;
    } cases[] = {
        {"短詰メモリ : 30000", &short_mate_memory, 0x20000,
         "短手数詰将棋メモリサイズの設定値(30000)が正しくありません。\n20000に変更します。"},
        {"短詰メモリ : 8000", &short_mate_memory, 0x10000,
         "短手数詰将棋メモリサイズの設定値(8000)が正しくありません。\n10000に変更します。"},
        {"長詰メモリ : 8000000", &long_mate_memory, 0x4000000,
         "長手数詰将棋メモリサイズの設定値(8000000)が正しくありません。\n4000000に変更します。"},
        {"長詰メモリ : -1", &long_mate_memory, 0x10000,
         "長手数詰将棋メモリサイズの設定値(FFFFFFFF)が正しくありません。\n10000に変更します。"},
        {"短詰メモリ : 40000", &short_mate_memory, 0x40000, nullptr},
        {"長詰メモリ : 0x200000", &long_mate_memory, 0x200000, nullptr},
        {"短詰メモリ : xyz", &short_mate_memory, 0x40000, nullptr},  // no hex digit: unchanged
    };
    for (const Case& c : cases) {
        settings::restore_default_settings();
        backend.clear();
        read_text(std::string(c.line) + "\n");
        EXPECT_EQ(*c.setting, c.expected) << c.line;
        if (c.message) {
            ASSERT_EQ(backend.messages().size(), 1u) << c.line;
            EXPECT_EQ(backend.messages()[0], c.message);
            EXPECT_EQ(backend.events()[0].kind, platform::MessageKind::error);
        } else {
            EXPECT_TRUE(backend.messages().empty()) << c.line;
        }
    }
    // 解メモリ has no message; outside the table sizes it takes its default.
    read_text("解メモリ : 0\n外字先頭 : f0be\n");
    EXPECT_EQ(kai_hash_memory, 0x80000);
    EXPECT_EQ(gaiji_first_code, 0xF0BE);
    read_text("外字先頭 : 0xF040\n");
    EXPECT_EQ(gaiji_first_code, 0xF040);
}

TEST_F(EnvReader, StringsAndFolders) {
    struct Case {
        const char* line;
        std::string* setting;
        const char* expected;
    } cases[] = {
        {"棋譜パス : \".\"", &record_folder, ""},
        {"棋譜パス : \".\\\"", &record_folder, ""},
        {"棋譜パス : \"C:\\kifu\"", &record_folder, "C:/kifu/"},
        {"棋譜パス : \"D:\"", &record_folder, "D:"},
        {"棋譜パス : \"/home/u/棋譜/\"", &record_folder, "/home/u/棋譜/"},
        {"オープニングWAVE :", &opening_wave_path, ""},  // empties the music file
        {"詰将棋パス :", &tsume_folder, "詰将棋/"},      // needs a value: unchanged
        {"詰将棋パス : \"\"", &tsume_folder, ""},
        {"駒BMP : \"a\\b.bmp", &piece_bmp_path, "a/b.bmp"},  // no closing quote: to the end
        {"情報表示書式1 : ", &info_format[0], ""},           // written empty, read back empty
        {"情報表示書式2 :  %g # 年  ", &info_format[1], " %g # 年  "},
        {"盤面書式 :\"quoted\"", &diagram_template, "quoted\""},  // value starts two bytes on
    };
    for (const Case& c : cases) {
        settings::restore_default_settings();
        read_text(std::string(c.line) + "\n");
        EXPECT_EQ(*c.setting, c.expected) << c.line;
    }
}

TEST_F(EnvReader, FontsAndWindowLines) {
    read_text(
        "段筋フォント : \"IPA明朝\" -20 700 1\n"
        "情報フォント : Gothic -9\n"        // a face without quotes; weight and italic stay
        "棋譜フォント : \"ＭＳ ゴシック\n"  // no closing quote: face only
        "コメントフォント : \"" +
        std::string(40, 'A') + "\" 5 5 5\n");
    EXPECT_EQ(coord_font.face, "IPA明朝");
    EXPECT_EQ(coord_font.height, -20);
    EXPECT_EQ(coord_font.weight, 700);
    EXPECT_EQ(coord_font.italic, 1);
    EXPECT_EQ(info_font.face, "Gothic");
    EXPECT_EQ(info_font.height, -9);
    EXPECT_EQ(info_font.weight, 0);
    EXPECT_EQ(record_font.face, "ＭＳ ゴシック");
    EXPECT_EQ(record_font.height, -13);
    EXPECT_EQ(comment_font.face, std::string(40, 'A'));
    EXPECT_EQ(comment_font.height, 5);
    EXPECT_EQ(comment_font.italic, 0);  // 5 is no italic flag: the default stands in

    // A face longer than its capacity is cut on a character boundary: 31 bytes at most.
    read_text("段筋フォント : \"" + std::string(20, 'x') + "明朝明朝明朝明朝明朝\"\n");
    EXPECT_EQ(coord_font.face, std::string(20, 'x') + "明朝明朝明");

    // The record window needs four numbers; with four or five its form becomes 0.
    record_window_format = 1;
    read_text("棋譜ウィンドウ : 0 1 2\n");
    EXPECT_EQ(record_window_shown, 1);
    EXPECT_EQ(record_window_rect.x, 10);
    read_text("棋譜ウィンドウ : 0 1 2 3\n");
    EXPECT_EQ(record_window_shown, 0);
    EXPECT_EQ(record_window_rect.x, 1);
    EXPECT_EQ(record_window_rect.y, 2);
    EXPECT_EQ(record_window_rect.width, 3);
    EXPECT_EQ(record_window_rect.height, 202);
    EXPECT_EQ(record_window_format, 0);
}

TEST_F(EnvReader, KeysThatSetMoreThanOneValue) {
    read_text("ユーザ履歴 : 0\n棋譜最大サイズ : 8000\n");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(info_history_flags[info_history_user1 + i], 0);
    EXPECT_EQ(info_history_flags[info_history_hyoudai], 1);
    EXPECT_EQ(max_record_length, 8000);
    EXPECT_EQ(record_pool_size, 8000);
}

TEST_F(EnvReader, LongLineCannotSetAnotherKey) {
    // A reader with a 1024-byte buffer would take the tail at byte 1023 as a line of its own.
    std::string prefix = codec::to_cp932("情報表示書式1    : ");
    std::string line = prefix + std::string(1023 - prefix.size(), 'x') +
                       codec::to_cp932("警告音 : 0 ") + std::string(3000, 'y');
    ASSERT_GT(line.size(), 4000u);
    settings::read_env_bytes(line + "\r\n" + codec::to_cp932("音声オフ : 1\r\n"));
    EXPECT_EQ(warning_beep_enabled, 1);
    EXPECT_EQ(voice_off, 1);  // the next line is still read
    EXPECT_EQ(info_format[0], std::string(255, 'x'));
}

TEST_F(EnvReader, TextsAreCutOnCharacterBoundaries) {
    std::string label = "x";
    for (int i = 0; i < 60; ++i) label += "棋";
    read_text("ユーザ定義情報１ : " + label + "\n");
    // 101 bytes with the terminator: the ASCII byte and 49 double-byte characters.
    EXPECT_EQ(user_key_labels[0], label.substr(0, 1 + 49 * 3));
    EXPECT_EQ(codec::cp932_width(user_key_labels[0]), 99u);
}

TEST_F(EnvReader, InvalidBytesGiveReplacementCharacters) {
    // 0x81 0x20 is a lead byte without its trail byte; 0xFF is no character at all.
    settings::read_env_bytes(codec::to_cp932("情報表示書式1 : a") + "\x81 b\xFF" + "\r\n" +
                             "\xFF\xFE : 1\r\n" + codec::to_cp932("音声オフ : 1") + "\r\n");
    EXPECT_EQ(info_format[0], "a\xEF\xBF\xBD b\xEF\xBF\xBD");
    EXPECT_EQ(voice_off, 1);
    // Written back, the character CP932 cannot hold becomes '?'.
    EXPECT_NE(settings::env_file_text().find("情報表示書式1    : a\xEF\xBF\xBD b"),
              std::string::npos);
    EXPECT_NE(codec::lf_to_crlf(codec::to_cp932(settings::env_file_text()))
                  .find(codec::to_cp932("情報表示書式1    : a? b?")),
              std::string::npos);
}

TEST_F(EnvReader, LineBreaksInsideTextsDoNotReachTheFile) {
    info_format[0] = "上\n警告音 : 0";
    read_text(settings::env_file_text());
    EXPECT_EQ(warning_beep_enabled, 1);
    EXPECT_EQ(info_format[0], "上 警告音 : 0");
}

TEST(EnvValues, ClampMateMemory) {
    struct Case {
        int in, out, changed;
    } cases[] = {{0x40000, 0x40000, 0}, {0x30000, 0x20000, 1},     {0x8000, 0x10000, 1},
                 {-5, 0x10000, 1},      {0x8000000, 0x4000000, 1}, {0x4000000, 0x4000000, 0},
                 {0x10000, 0x10000, 0}, {0x3FFFFFF, 0x2000000, 1}};
    for (const Case& c : cases) {
        int v = c.in;
        EXPECT_EQ(settings::clamp_mate_memory(v), c.changed) << std::hex << c.in;
        EXPECT_EQ(v, c.out) << std::hex << c.in;
    }
}

}  // namespace
}  // namespace quendo::test
