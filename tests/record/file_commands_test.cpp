// The file commands run as the menus run them, with the recording backend answering the
// questions and the file choosers.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "csa_v22_reader.h"
#include "position/setup.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/autosave.h"
#include "record/board_di2.h"
#include "record/bookmarks.h"
#include "record/clipboard_import.h"
#include "record/diagram.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_step.h"
#include "record/record_dump.h"
#include "record_fixture.h"
#include "settings/settings.h"
#include "support/scoped_env.h"
#include "support/scoped_globals.h"

namespace quendo::test {
namespace {

using platform::Answer;

class FileCommandsTest : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        dir = make_temp_dir();
        record_folder = dir;
        tsume_folder = dir;
        settings_folder = dir;
        program_folder = dir;
        save_confirm = 1;
        on_load_display = 0;
        default_record_format = 0;
        autosave_enabled = 0;
        diagram_template = "%d手数＝%n  %A  まで%c%*";
        cd_mode = 0;
        app_mode = shell_mode::normal;
        save_filter_index = open_filter_index = 0;
        record_file_path.clear();
        record_file_name.clear();
        record_name = new_record_name;
        record_read_partly = false;
        install_file_command_hooks();
    }

    // A short game with names, a header field, a comment and times.
    void make_game() {
        player_names[1] = "先手太郎";
        player_names[0] = "後手花子";
        kifu_set_header(hdr_kisen, "練習対局");
        ASSERT_EQ(play("+7776FU", 3), 0);
        ASSERT_EQ(play("-3334FU", 5), 0);
        ASSERT_EQ(play("+8822UM", 7), 0);
        kifu_add_comment(3, "角交換\n");
        kifu_modified_count = 1;
    }

    std::string dir;
};

// Each writable record format goes out through Save as and comes back through Open with
// the same record; CSA keeps the main line, names and times.
TEST_F(FileCommandsTest, SaveAsAndOpenRoundTripEveryRecordFormat) {
    const std::pair<const char*, int> formats[] = {{"kif", 1}, {"ki2", 2}, {"csa", 7}};
    for (const auto& [ext, filter] : formats) {
        SCOPED_TRACE(ext);
        reset_record_world();
        make_game();
        const bool csa = std::string(ext) == "csa";
        // KI2 has no times; CSA keeps neither header fields nor comments.
        if (std::string(ext) == "ki2") kifu_clear_times();
        if (csa) {
            kifu_clear_header();
            kifu_delete_comments_from(0);
        }
        const std::string before = csa ? record_main_line_csa() : record_dump();
        const std::string path = dir + "game." + ext;
        backend.script_file_answers({{path, filter}});
        ASSERT_TRUE(save_record_as());
        EXPECT_EQ(backend.last_status(), "棋譜ファイル(" + path + ")を保存しました。");
        EXPECT_EQ(kifu_modified_count, 0);
        EXPECT_EQ(record_file_path, path);
        EXPECT_EQ(recent_list.GetAt(0), path);

        new_record();
        EXPECT_EQ(record_name, new_record_name);
        backend.script_files({path});
        ASSERT_EQ(open_record_or_book(), 1);
        EXPECT_EQ(csa ? record_main_line_csa() : record_dump(), before);
        EXPECT_EQ(player_names[1], "先手太郎");
        EXPECT_EQ(record_name, csa ? "game.csa" : "game");
        EXPECT_EQ(record_folder, dir);
    }
    // The bytes on disk are CP932 with CR LF.
    std::string bytes;
    ASSERT_TRUE(files::read_all(dir + "game.kif", bytes));
    EXPECT_NE(bytes.find("\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
}

// A CSA file's header is in the format's own forms, so that another program's reader takes
// it: the file written by Save as is read back by the tests' own reader of the format.
TEST_F(FileCommandsTest, CsaHeaderIsWrittenInTheFormatsOwnForms) {
    make_game();
    kifu_set_header(hdr_start_time, "2026/12/17(木) 19:23:53");
    kifu_set_header(hdr_end_time, "2026/12/17(木) 20:01:02");
    kifu_set_header(hdr_time_limit, "コンピュータ：0分＋5秒");
    kifu_set_header(hdr_sengata, "矢倉");
    kifu_set_header(hdr_place, "自宅");
    const std::string path = dir + "header.csa";
    backend.script_file_answers({{path, 7}});
    ASSERT_TRUE(save_record_as());
    std::string bytes;
    ASSERT_TRUE(files::read_all(path, bytes));
    const CsaV22Record r = read_csa_v22(codec::from_cp932(bytes));
    ASSERT_EQ(r.error, "") << codec::from_cp932(bytes);
    EXPECT_EQ(r.version, "2.2");
    EXPECT_EQ(r.sente_name, "先手太郎");
    EXPECT_EQ(r.gote_name, "後手花子");
    EXPECT_EQ(r.info, (std::map<std::string, std::string>{{"$EVENT", "練習対局"},
                                                          {"$SITE", "自宅"},
                                                          {"$START_TIME", "2026/12/17 19:23:53"},
                                                          {"$END_TIME", "2026/12/17 20:01:02"},
                                                          {"$TIME_LIMIT", "00:00+05"},
                                                          {"$OPENING", "矢倉"}}));
    EXPECT_TRUE(r.even_start);
    EXPECT_EQ(r.moves.size(), r.times.size());
    EXPECT_FALSE(r.moves.empty());

    // Texts a person typed: a form CSA has is written in it, anything else is left out.
    struct Case {
        const char* start;
        const char* limit;
        const char* csa_start;  // "" left out
        const char* csa_limit;
    };
    const Case cases[] = {
        {"2026/12/17", "各10分", "2026/12/17", "00:10+00"},
        {"２０２６年１２月７日 9:05", "1時間30分＋60秒", "2026/12/07 09:05:00", "01:30+60"},
        {"2026/1/2(金)", "90分切れ負け", "2026/01/02", "01:30+00"},
        {"昨日", "人：10分＋30秒、コンピュータ：0分＋5秒", "", ""},
        {"2026/13/01", "無制限", "", ""},
        {"2026/12/17 25:00", "人：10分、コンピュータ：10分", "", "00:10+00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.limit);
        kifu_set_header(hdr_start_time, c.start);
        kifu_set_header(hdr_time_limit, c.limit);
        const CsaV22Record t = read_csa_v22(kifu_csa_text());
        ASSERT_EQ(t.error, "");
        const auto value = [&](const char* key) {
            const auto at = t.info.find(key);
            return at == t.info.end() ? std::string() : at->second;
        };
        EXPECT_EQ(value("$START_TIME"), c.csa_start);
        EXPECT_EQ(value("$TIME_LIMIT"), c.csa_limit);
    }
}

// Save as CSA marks the record saved when the file holds all of it (names, moves, times,
// the result and the header fields it has "$" lines for); anything it leaves out (a comment,
// which CSA readers skip, a variation, a bookmark, a header field it has no line or form
// for, a result's time, a result or the end of a name the CSA reader does not take back)
// leaves the record unsaved, so leaving still asks about it.
TEST_F(FileCommandsTest, CsaSaveMarksTheRecordSavedOnlyWhenTheFileHoldsAllOfIt) {
    struct Case {
        const char* what;
        void (*add)();
        bool saved;
    } const cases[] = {
        {"a game's header", [] {}, true},
        {"a resignation", [] { ASSERT_EQ(play_result(kifu_resign), 0); }, true},
        {"an interruption", [] { ASSERT_EQ(play_result(kifu_interrupt), 0); }, true},
        {"a resignation's time", [] { ASSERT_EQ(play_result(kifu_resign, 15), 0); }, false},
        {"a loss on time", [] { ASSERT_EQ(play_result(kifu_time_loss), 0); }, false},
        {"a name of 39 bytes", [] { player_names[0] = "後手花子" + std::string(31, 'x'); }, true},
        {"a name of 40 bytes", [] { player_names[0] = "後手花子" + std::string(32, 'x'); }, false},
        {"a comment", [] { kifu_add_comment(2, "角交換\n"); }, false},
        {"a bookmark", [] { bookmark_set(0, "開始"); }, false},
        {"a field without a line", [] { kifu_set_header(hdr_hyoudai, "第一局"); }, false},
        {"a limit without the form",
         [] { kifu_set_header(hdr_time_limit, "人：無制限、コンピュータ：0分＋5秒"); }, false},
        {"a variation",
         [] {
             ASSERT_EQ(kifu_read_text(codec::to_cp932("   1 ７六歩(77)\n   2 ３四歩(33)\n\n"
                                                      "変化：2手\n   2 ８四歩(83)\n")),
                       0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_record_world();
        if (std::string(c.what) == "a variation") {
            c.add();
        } else {
            player_names[1] = "先手太郎";
            player_names[0] = "後手花子";
            ASSERT_EQ(play("+7776FU", 3), 0);
            ASSERT_EQ(play("-3334FU", 5), 0);
            kifu_set_header(hdr_start_time, "2026/12/17(木) 19:23:53");
            kifu_set_header(hdr_end_time, "2026/12/17(木) 19:30:00");
            kifu_set_header(hdr_time_limit, "10分＋30秒");
            kifu_set_header(hdr_kisen, "練習対局");
            c.add();
        }
        kifu_modified_count = 1;
        const std::string path = dir + c.what + ".csa";
        backend.script_file_answers({{path, 7}});
        ASSERT_TRUE(save_record_as());
        EXPECT_TRUE(files::exists(path));
        EXPECT_EQ(kifu_modified() != 0, !c.saved);
        EXPECT_EQ(frame_title(current_title_state()).find(" *") == std::string::npos, c.saved)
            << frame_title(current_title_state());
    }
}

TEST_F(FileCommandsTest, SaveAsAddsTheFilterExtensionAndAsksBeforeReplacing) {
    make_game();
    default_record_format = 1;  // the KI2 filter is the initial one
    backend.script_files({dir + "plain"});
    ASSERT_TRUE(save_record_as());
    EXPECT_TRUE(files::exists(dir + "plain.ki2"));
    EXPECT_EQ(record_name, "plain");

    // An existing file: "no" returns to the chooser, which is then cancelled.
    kifu_modified_count = 1;
    backend.clear();
    backend.script_files({dir + "plain.ki2", ""});
    backend.script_answers({Answer::no});
    EXPECT_FALSE(save_record_as());
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0],
              "同名の棋譜(" + dir + "plain.ki2)があります。書き換えますか？");
    EXPECT_EQ(kifu_modified_count, 1);
}

// The filter picked in the chooser decides the format; the name keeps a kif, ki2 or gam
// extension under those record filters and only its own under CSA and the board filters.
TEST_F(FileCommandsTest, SaveAsFollowsTheChosenFilter) {
    struct Case {
        const char* name;
        int chosen;  // 0: the chooser cannot tell
        int opened_with;
        int filter;
        const char* path;
    } const cases[] = {
        {"x.ki2", 1, 2, 1, "x.ki2"},     {"x", 1, 2, 1, "x.kif"},
        {"x", 2, 1, 2, "x.ki2"},         {"x.bod", 6, 1, 6, "x.bod.txt"},
        {"x.txt", 3, 1, 3, "x.txt.bod"}, {"x.bod", 3, 1, 3, "x.bod"},
        {"x.KIF", 2, 1, 2, "x.KIF"},     {"x.csa", 1, 1, 1, "x.csa.kif"},
        {"x.CSA", 2, 1, 2, "x.CSA.ki2"}, {"x.kif", 5, 1, 5, "x.kif"},
        {"x.gam", 1, 1, 1, "x.gam"},     {"x.gam", 7, 1, 7, "x.gam.csa"},
        {"x.KIF", 7, 1, 7, "x.KIF.csa"}, {"x.CSA", 7, 1, 7, "x.CSA"},
        {"x.abc", 5, 1, 5, "x.abc.gam"}, {"x.kif", 3, 1, 3, "x.kif.bod"},
        {"x.bod", 1, 3, 1, "x.bod.kif"}, {"dir.v2/x", 4, 1, 4, "dir.v2/x.gbd"},
        {"x.ki2", 0, 1, 2, "x.ki2"},     {"x", 0, 3, 3, "x.bod"},
        {"x.csa", 0, 1, 7, "x.csa"},
    };
    for (const Case& c : cases) {
        const SaveAsTarget t = save_as_target(c.name, c.chosen, c.opened_with);
        EXPECT_EQ(t.filter, c.filter) << c.name << " filter " << c.chosen;
        EXPECT_EQ(t.path, c.path) << c.name << " filter " << c.chosen;
    }

    // Through the command: KI2 picked for a name typed without extension, although the
    // chooser opened on KIF; the choice is remembered for the next Save as.
    make_game();
    kifu_clear_times();
    const std::string before = record_dump();
    backend.script_file_answers({{dir + "picked", 2}});
    ASSERT_TRUE(save_record_as());
    EXPECT_EQ(record_file_path, dir + "picked.ki2");
    EXPECT_EQ(save_filter_index, 2);
    EXPECT_NE(read_cp932_file(dir + "picked.ki2").find("▲７六歩"), std::string::npos);

    // KIF picked for a name ending in .ki2: a KIF text under that name, read back whole.
    backend.script_file_answers({{dir + "named.ki2", 1}});
    ASSERT_TRUE(save_record_as());
    EXPECT_NE(read_cp932_file(dir + "named.ki2").find("   1 ７六歩(77)"), std::string::npos);
    new_record();
    ASSERT_EQ(load_record_file(dir + "named.ki2"), 0);
    EXPECT_EQ(record_dump(), before);
}

// A new record after a handicap game is an even game in every respect, not only on the board.
TEST_F(FileCommandsTest, NewRecordAfterAHandicapIsAnEvenGame) {
    teai = 3;
    new_record();
    EXPECT_EQ(teai, teai_even);
}

// In book editing Save as lists the book's filter fifth and opens on it, in the book's
// folder with its name; a name without a q extension gets ".qj2", and the book is written by
// its editor. The record filters after it keep their formats and are remembered by their
// place outside book editing; the book's filter is remembered as none.
TEST_F(FileCommandsTest, SaveAsInBookEditingOffersTheBookFilterFifth) {
    const struct {
        const char* name;
        int chosen;
        int filter;
        const char* path;
    } cases[] = {
        {"x", 5, 5, "x.qj2"},         {"x.QJ2", 5, 5, "x.QJ2"},     {"x.kif", 5, 5, "x.kif.qj2"},
        {"x.qj2", 1, 1, "x.qj2.kif"}, {"x.qj2", 0, 5, "x.qj2"},     {"x", 6, 6, "x.gam"},
        {"x.csa", 8, 8, "x.csa"},     {"x.bod", 7, 7, "x.bod.txt"},
    };
    for (const auto& c : cases) {
        const SaveAsTarget t = save_as_target(c.name, c.chosen, 5, true);
        EXPECT_EQ(t.filter, c.filter) << c.name << " filter " << c.chosen;
        EXPECT_EQ(t.path, c.path) << c.name << " filter " << c.chosen;
    }

    // The hooks capture this test's locals: gone when it ends, however it ends.
    ScopedGlobals keep(shell_hooks.book_file, shell_hooks.save_book_as, book_file_table[0], teai);
    make_game();
    app_mode = shell_mode::book_editing;
    std::string book = dir + "books/mine.qj2";
    std::vector<std::string> written;
    bool write_ok = true;
    shell_hooks.book_file = [&] { return book; };
    shell_hooks.save_book_as = [&](const std::string& path) {
        written.push_back(path);
        return write_ok;
    };
    save_filter_index = 2;
    backend.script_file_answers({{dir + "next", 0}});
    ASSERT_TRUE(save_record_as());
    const platform::FileDialogRequest request = backend.last_file_request();
    ASSERT_EQ(request.filters.size(), 8u);
    EXPECT_EQ(request.filters[4].first, "定跡(*.qj2)");
    EXPECT_EQ(request.filters[4].second, "*.qj2");
    EXPECT_EQ(request.filters[5].first, "英語表記棋譜(*.gam)");
    EXPECT_EQ(request.filter_index, 5);
    EXPECT_EQ(request.folder, dir + "books/");
    EXPECT_EQ(request.file_name, "mine.qj2");
    EXPECT_EQ(written, std::vector<std::string>{dir + "next.qj2"});
    EXPECT_EQ(save_filter_index, 0);

    // An existing book: "no" goes back to the chooser; a failed write is no save.
    ASSERT_TRUE(files::write_atomic(dir + "old.QJ2", "x"));
    backend.clear();
    backend.script_file_answers({{dir + "old.QJ2", 0}, {""}});
    backend.script_answers({Answer::no});
    EXPECT_FALSE(save_record_as());
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0], "同名の定跡(" + dir + "old.QJ2)があります。書き換えますか？");
    write_ok = false;
    backend.script_file_answers({{dir + "bad", 0}});
    EXPECT_FALSE(save_record_as());
    EXPECT_EQ(written.back(), dir + "bad.qj2");

    // The record formats after the book's: CSA is the eighth here and the seventh outside.
    written.clear();
    backend.script_file_answers({{dir + "line", 8}});
    ASSERT_TRUE(save_record_as());
    EXPECT_TRUE(files::exists(dir + "line.csa"));
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(save_filter_index, 7);

    // A new book has no file yet: the chooser opens beside the handicap's standard book, or
    // in the user's data folder when that book is one of the program's own.
    book.clear();
    teai = 0;
    program_folder = dir + "program/";
    settings_folder = dir + "user/";
    for (auto [standard, offered] : {std::pair{dir + "std/平手.QJ2", dir + "std/"},
                                     {dir + "program/定跡/平手.QJ2", dir + "user/"}}) {
        book_file_table[0] = standard;
        backend.script_file_answers({{""}});
        EXPECT_FALSE(save_record_as());
        EXPECT_EQ(backend.last_file_request().folder, offered);
        EXPECT_EQ(backend.last_file_request().file_name, "");
    }

    // Outside book editing the list has no book filter.
    app_mode = shell_mode::normal;
    backend.script_file_answers({{""}});
    save_record_as();
    EXPECT_EQ(backend.last_file_request().filters.size(), 7u);
    EXPECT_EQ(backend.last_file_request().filter_index, 7);
}

// The developer's board file: comment, names, side/move/handicap, then the piece list with
// the byte on each piece's place, ten pieces to a line (the kings in the last two slots).
TEST_F(FileCommandsTest, BoardDi2FileHoldsThePieceListOfThePosition) {
    make_game();  // three moves, the comment on the third, which is the current move
    const std::string text = board_di2_text();
    EXPECT_EQ(text.rfind("*角交換\n先手：先手太郎\n後手：後手花子\n0 3 0\n", 0), 0u) << text;
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 4u + 4u);
    EXPECT_NE(text.find("59 88 51 8 \n"), std::string::npos) << "the two kings end the list";

    // Without a comment the first line is empty; a handicap game names 下手 and 上手.
    kifu_go_to_start();
    teai = 1;
    EXPECT_EQ(board_di2_text().rfind("\n下手：先手太郎\n上手：後手花子\n80 0 1\n", 0), 0u);
    teai = 0;

    // The command adds the extension, writes CP932 with CR LF and asks before replacing.
    backend.script_files({dir + "pos"});
    ASSERT_TRUE(save_board_di2());
    EXPECT_EQ(backend.last_status(), "盤面ファイル(" + dir + "pos.di2)を出力しました。");
    EXPECT_EQ(read_cp932_file(dir + "pos.di2"), codec::lf_to_crlf(board_di2_text()));
    EXPECT_EQ(recent_list.GetAt(0), dir + "pos.di2");
    EXPECT_EQ(di2_folder, dir);
    backend.clear();
    backend.script_files({dir + "pos.di2", ""});
    backend.script_answers({Answer::no});
    EXPECT_FALSE(save_board_di2());
    ASSERT_EQ(backend.messages().size(), 1u);
    EXPECT_EQ(backend.messages()[0], "同名の盤面(" + dir + "pos.di2)があります。書き換えますか？");
}

TEST_F(FileCommandsTest, OverwriteWritesTheCurrentFileOrFallsBackToSaveAs) {
    make_game();
    // No file yet: overwrite is Save as.
    backend.script_files({dir + "first.kif"});
    ASSERT_TRUE(save_record_overwrite());
    ASSERT_EQ(record_file_path, dir + "first.kif");
    ASSERT_EQ(play("-3122GI"), 0);
    kifu_modified_count = 1;
    backend.clear();
    ASSERT_TRUE(save_record_overwrite());
    EXPECT_TRUE(backend.dialogs().empty());
    EXPECT_EQ(kifu_modified_count, 0);
    EXPECT_NE(read_cp932_file(dir + "first.kif").find("同　銀(31)"), std::string::npos);
}

// Yes saves (through Save as), no leaves the record as it is, cancel keeps everything; a yes
// whose chooser is cancelled counts as cancel, so the caller does not drop the record.
TEST_F(FileCommandsTest, SaveQuestionYesNoCancel) {
    make_game();
    struct Case {
        Answer answer;
        std::string chosen;
        Answer expected;
        bool written;
    };
    const Case cases[] = {{Answer::yes, dir + "asked.kif", Answer::yes, true},
                          {Answer::no, "", Answer::no, false},
                          {Answer::cancel, "", Answer::cancel, false},
                          {Answer::yes, "", Answer::cancel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        std::filesystem::remove(dir + "asked.kif");
        kifu_modified_count = 1;
        backend.clear();
        backend.script_answers({c.answer});
        if (!c.chosen.empty()) backend.script_files({c.chosen});
        EXPECT_EQ(ask_save_record(), c.expected);
        ASSERT_FALSE(backend.messages().empty());
        EXPECT_EQ(backend.messages()[0].rfind("棋譜(" + dir, 0), 0u);
        EXPECT_EQ(files::exists(dir + "asked.kif"), c.written);
        EXPECT_EQ(kifu_modified_count, c.written ? 0 : 1);
        EXPECT_EQ(kifu_length(), 3);
    }
}

TEST_F(FileCommandsTest, DirectSaveQuestionWritesIntoTheRecordFolder) {
    make_game();
    set_current_file_name("/elsewhere/named.kif");
    backend.script_answers({Answer::yes});
    EXPECT_EQ(ask_save_record_direct(), Answer::yes);
    EXPECT_TRUE(files::exists(dir + "named.kif"));
    EXPECT_EQ(backend.last_status(), "棋譜ファイル(" + dir + "named.kif)を出力しました。");
}

// A pasted text names the record by a file name only: the save question that writes at once
// writes into the record folder, whatever folders the pasted name tried to reach. A name with
// nothing left after its folders is no name: the record is a new one, as without the line.
TEST_F(FileCommandsTest, APastedFileNameStaysInTheRecordFolder) {
    ASSERT_TRUE(files::make_directories(dir + "records"));
    record_folder = dir + "records/";
    save_confirm = 0;
    const struct {
        const char* pasted;
        const char* written;  // in the record folder
    } cases[] = {
        {"../escaped", "escaped.kif"},
        {"sub/../../escaped", "escaped.kif"},
        {"/dev/null", "null.kif"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        backend.set_clipboard("ファイル名：" + std::string(c.pasted) + "\r\n   1 ７六歩(77)\r\n");
        ASSERT_EQ(paste_record_from_clipboard(0), 1);
        backend.script_answers({platform::Answer::yes});
        EXPECT_EQ(ask_save_record_direct(), platform::Answer::yes);
        EXPECT_TRUE(files::exists(dir + "records/" + c.written));
        EXPECT_EQ(record_file_path.find(".."), std::string::npos) << record_file_path;
    }
    EXPECT_FALSE(files::exists(dir + "escaped.kif"));
    backend.set_clipboard("ファイル名：..\r\n   1 ７六歩(77)\r\n");
    ASSERT_EQ(paste_record_from_clipboard(0), 1);
    EXPECT_EQ(record_name, new_record_name);
}

// A record opened from a file whose extension is in lower case: both save questions name that
// file, and the one that writes at once writes it again rather than a second file beside it.
TEST_F(FileCommandsTest, SaveQuestionsNameTheFileThatExists) {
    make_game();
    struct Case {
        std::string file;   // the record's file in the record folder
        std::string asked;  // the file both questions name
    };
    const Case cases[] = {{"blunder.kif", "blunder.kif"},
                          {"upper.KIF", "upper.KIF"},
                          {"mixed.Kif", "mixed.Kif"},
                          {"", "fresh.kif"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        if (!c.file.empty()) {
            ASSERT_EQ(save_kif_file(dir + c.file), 0);
            set_current_file_name(dir + c.file);
        } else {
            record_name = "fresh";
            record_file_name = "fresh.KIF";
            record_file_path.clear();
        }
        kifu_modified_count = 1;
        backend.clear();
        backend.script_answers({Answer::no, Answer::yes});
        EXPECT_EQ(ask_save_record(), Answer::no);
        EXPECT_EQ(ask_save_record_direct(), Answer::yes);
        ASSERT_EQ(backend.messages().size(), 2u);
        EXPECT_EQ(backend.messages()[0], "棋譜(" + dir + c.asked + ")を保存しますか？");
        EXPECT_EQ(backend.messages()[1], backend.messages()[0]);
        EXPECT_TRUE(files::exists(dir + c.asked));
        int files_of_the_name = 0;
        const std::string stem = c.asked.substr(0, c.asked.find('.'));
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().stem() == stem) ++files_of_the_name;
        EXPECT_EQ(files_of_the_name, 1);
    }
}

// The target cannot be replaced (a folder holding a file stands there): the failure is
// reported, what stood there stays whole, and the record stays unsaved under its old name.
TEST_F(FileCommandsTest, FailedWriteReportsAndKeepsTheOldFile) {
    make_game();
    const std::string target = dir + "blocked.kif";
    std::filesystem::create_directory(target);
    ASSERT_TRUE(files::write_atomic(target + "/keep", "old"));
    backend.script_files({target});
    backend.script_answers({Answer::yes});
    EXPECT_FALSE(save_record_as());
    ASSERT_EQ(backend.messages().size(), 2u);
    EXPECT_EQ(backend.messages()[1], "棋譜保存エラー(" + target + ")\nファイル(" + target +
                                         ")が書けません。同じ名前のフォルダがあります。(" +
                                         std::strerror(EISDIR) + ")");
    EXPECT_EQ(kifu_modified_count, 1);
    EXPECT_EQ(record_name, new_record_name);
    std::string kept;
    ASSERT_TRUE(files::read_all(target + "/keep", kept));
    EXPECT_EQ(kept, "old");

    // The question on exit does not let the record go when the save failed.
    backend.script_answers({Answer::yes, Answer::yes});
    backend.script_files({target});
    EXPECT_EQ(ask_save_record(), Answer::cancel);
}

// A broken file: the reader's message; a file that cannot be read at all changes nothing; a
// file read in part keeps its name but is never overwritten with the part.
TEST_F(FileCommandsTest, BadFilesReportAndLoseNothing) {
    make_game();
    const std::string dump = record_dump();
    EXPECT_EQ(load_record_file(dir + "missing.kif"), -1);
    EXPECT_EQ(backend.messages().back(), "ファイルがありません。(" + dir + "missing.kif)");
    EXPECT_EQ(load_record_file(dir + "picture.png"), -1);
    EXPECT_EQ(backend.messages().back(), "ファイル(" + dir + "picture.png)は、読めません。");
    EXPECT_EQ(record_dump(), dump);

    const std::string bad = dir + "bad.kif";
    const std::string text =
        "手数----指手---------消費時間--\n1 ７六歩(77)\n2 ５五龍(11)\n3 ２六歩(27)\n";
    ASSERT_TRUE(files::write_atomic(bad, codec::to_cp932(text)));
    EXPECT_EQ(load_record_file(bad), -1);
    EXPECT_EQ(backend.messages().back().rfind("棋譜読込みエラー(" + bad + ")\n", 0), 0u);
    EXPECT_EQ(record_name, "bad");
    EXPECT_EQ(kifu_length(), 1);
    backend.clear();
    EXPECT_FALSE(save_record_overwrite());  // asks for a name; the chooser is cancelled
    ASSERT_EQ(backend.events().size(), 1u);
    EXPECT_EQ(backend.events()[0].caption, "save");
    EXPECT_EQ(read_cp932_file(bad), text);

    // The save question that writes at once names the file read in part (bad.kif), and
    // then asks for a name instead of writing the part over it.
    backend.clear();
    backend.script_answers({Answer::yes});
    EXPECT_EQ(ask_save_record_direct(), Answer::cancel);  // the chooser is cancelled
    EXPECT_EQ(backend.messages()[0], "棋譜(" + bad + ")を保存しますか？");
    EXPECT_FALSE(files::exists(dir + "bad.KIF"));
    EXPECT_FALSE(save_record_overwrite());
    EXPECT_EQ(read_cp932_file(bad), text);

    // When that name is the file read in part, a name is asked for instead.
    const std::string upper = dir + "part.KIF";
    ASSERT_TRUE(files::write_atomic(upper, codec::to_cp932(text)));
    EXPECT_EQ(load_record_file(upper), -1);
    backend.clear();
    backend.script_answers({Answer::yes});
    EXPECT_EQ(ask_save_record_direct(), Answer::cancel);  // the chooser is cancelled
    EXPECT_EQ(read_cp932_file(upper), text);
}

TEST_F(FileCommandsTest, OpenAsksFirstAndCancelKeepsTheRecord) {
    make_game();
    backend.script_answers({Answer::cancel});
    EXPECT_EQ(open_record_or_book(), 0);
    EXPECT_EQ(kifu_length(), 3);
    EXPECT_EQ(backend.dialogs().size(), 0u);
}

TEST_F(FileCommandsTest, TitleShowsTheFileAndItsModifiedMark) {
    make_game();
    backend.script_files({dir + "titled.kif"});
    ASSERT_TRUE(save_record_as());
    EXPECT_EQ(frame_title(current_title_state()).rfind("titled.kif - Quendo", 0), 0u);
    kifu_modified_count = 1;
    EXPECT_EQ(frame_title(current_title_state()).rfind("titled.kif * - Quendo", 0), 0u);
}

// Next and previous walk the folder's files of the same extension in byte order of their
// names; the current file is found without regard to case.
TEST_F(FileCommandsTest, SiblingFilesInByteOrder) {
    for (const char* name : {"b.kif", "Z.kif", "a.KIF", "c.ki2"})
        ASSERT_TRUE(files::write_atomic(dir + name, ""));
    set_current_file_name(dir + "A.kif");
    std::string path;
    ASSERT_EQ(find_sibling_file(0, path), 1);
    EXPECT_EQ(path, dir + "b.kif");
    ASSERT_EQ(find_sibling_file(1, path), 1);
    EXPECT_EQ(path, dir + "Z.kif");
    set_current_file_name(dir + "b.kif");
    EXPECT_EQ(find_sibling_file(0, path), 0);
    open_next_file();
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(FileCommandsTest, AutosaveWritesWhenOnAndKeepsTheRecordUnsaved) {
    make_game();
    EXPECT_EQ(kifu_autosave(), 0);
    EXPECT_FALSE(files::exists(autosave_path()));
    autosave_enabled = 1;
    cd_mode = 1;
    EXPECT_EQ(kifu_autosave(), 0);
    EXPECT_FALSE(files::exists(autosave_path()));
    cd_mode = 0;
    EXPECT_EQ(kifu_autosave(), 0);
    EXPECT_EQ(autosave_path(), dir + "autosave.kif");
    EXPECT_NE(read_cp932_file(autosave_path()).find("２二角成(88)"), std::string::npos);
    EXPECT_EQ(kifu_modified_count, 1);
    // After the next move the file holds that move too.
    ASSERT_EQ(play("-3122GI"), 0);
    EXPECT_EQ(kifu_autosave(), 0);
    EXPECT_NE(read_cp932_file(autosave_path()).find("同　銀(31)"), std::string::npos);
    settings_folder = dir + "missing/";
    EXPECT_EQ(kifu_autosave(), -1);
}

TEST_F(FileCommandsTest, AutomaticNamesTakeTheFirstFreeOfTheDay) {
    backend.set_wall_clock(1418515200);  // 2014-12-14 00:00 UTC
    const test::ScopedEnv utc("TZ", "UTC");
    EXPECT_EQ(make_unique_record_name(dir, "kif"), "14Dec14a");
    for (char c = 'a'; c <= 'z'; ++c)
        ASSERT_TRUE(files::write_atomic(dir + "14Dec14" + c + ".kif", ""));
    EXPECT_EQ(make_unique_record_name(dir, "kif"), "14Dec14aa");
    EXPECT_EQ(make_unique_record_name(dir, "ki2"), "14Dec14a");
    stamp_date_time();
    EXPECT_EQ(date_stamp_text, "2014/12/14(日)");
    EXPECT_EQ(time_stamp_text, "00:00:00");
}

TEST_F(FileCommandsTest, FutureDates) {
    backend.set_wall_clock(1418515200);  // 2014-12-14
    const test::ScopedEnv utc("TZ", "UTC");
    struct Case {
        const char* text;
        int future;
    };
    const Case cases[] = {{"2030/01/01", 1}, {"2014/12/15", 1}, {"2014/12/14", 0}, {"02/11/12", 0},
                          {"11/12/99", 0},   {"20/01/01", 0},   {"2002年11月", 0}, {"2015年1月", 1},
                          {"", 0},           {"85/1/1", 0},     {"2014/12", 0},    {"2015", 1}};
    for (const Case& c : cases) EXPECT_EQ(is_future_date(c.text), c.future) << c.text;
}

// A board file of a record without moves becomes the current file and is overwritten as a
// board; with moves the record keeps its own name.
TEST_F(FileCommandsTest, BoardFilesFromSaveAs) {
    backend.script_files({dir + "start"});
    app_mode = shell_mode::editing;  // board editing: the board filter is the initial one
    ASSERT_TRUE(save_record_as());
    app_mode = shell_mode::normal;
    EXPECT_EQ(backend.last_status(), "盤面ファイル(" + dir + "start.bod)を出力しました。");
    EXPECT_EQ(record_name, "start");
    EXPECT_EQ(current_file_type(), 2);
    ASSERT_TRUE(save_record_overwrite());
    EXPECT_EQ(read_cp932_file(dir + "start.bod").find("後手の持駒：なし\r\n"), 0u);

    make_game();
    backend.script_file_answers({{dir + "pos.gbd", 4}});
    ASSERT_TRUE(save_record_as());
    EXPECT_TRUE(files::exists(dir + "pos.gbd"));
    EXPECT_EQ(record_name, "start");
    EXPECT_EQ(kifu_modified_count, 1);

    // Overwriting the board file writes the position but cannot hold the moves: the record
    // stays unsaved, so leaving still asks about them.
    ASSERT_TRUE(save_record_overwrite());
    EXPECT_EQ(kifu_modified_count, 1);
    EXPECT_TRUE(kifu_modified());
}

TEST_F(FileCommandsTest, LoadGoesToTheLastMoveWhenAsked) {
    make_game();
    backend.script_files({dir + "last.kif"});
    ASSERT_TRUE(save_record_as());
    on_load_display = 1;
    ASSERT_EQ(load_record_file(dir + "last.kif"), 0);
    EXPECT_EQ(cur_move_no, 3);
    on_load_display = 0;
    ASSERT_EQ(load_record_file(dir + "last.kif"), 0);
    EXPECT_EQ(cur_move_no, 0);
    // The on-load bookmark: missing, the command ends with -1 at the start.
    on_load_display = 3;
    EXPECT_EQ(load_record_file(dir + "last.kif"), -1);
}

TEST_F(FileCommandsTest, OpenMateProblemReadsBoardFilesIntoTheProblemFolder) {
    const std::string folder = make_temp_dir();
    diagram_template = "%d";
    ASSERT_EQ(write_diagram_file(folder + "p1.bod", 0), 0);
    backend.script_files({folder + "p1.bod"});
    EXPECT_EQ(open_mate_problem(true), 1);
    EXPECT_EQ(tsume_folder, folder);
    EXPECT_EQ(record_name, "p1");
    backend.script_files({folder + "book.qj2"});
    EXPECT_EQ(open_mate_problem(false), 0);
    EXPECT_EQ(backend.beep_count(), 1);
}

TEST_F(FileCommandsTest, SolvedCsaProblemIsOfferedBesideItUnderItsOwnName) {
    const std::string folder = make_temp_dir();
    ASSERT_TRUE(files::write_atomic(folder + "07ply-01.csa", "PI\n+\n+7776FU\n"));
    backend.script_files({folder + "07ply-01.csa"});
    ASSERT_EQ(open_mate_problem(false), 1);
    EXPECT_EQ(record_name, "07ply-01.csa");
    kifu_modified_count = 1;
    backend.clear();
    backend.script_answers({Answer::no});
    EXPECT_EQ(ask_save_record(), Answer::no);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages()[0], "棋譜(" + folder + "07ply-01.kif)を保存しますか？");
    backend.clear();
    backend.script_answers({Answer::yes});
    EXPECT_EQ(ask_save_record_direct(), Answer::yes);
    EXPECT_TRUE(files::exists(folder + "07ply-01.kif"));
}

}  // namespace
}  // namespace quendo::test
