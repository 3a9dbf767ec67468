// The clipboard exchange: every copied text pasted back gives the record it came from; text
// that holds no record changes nothing; merge adds branches only onto the same start.
#include <gtest/gtest.h>

#include <regex>

#include "program/shell_state.h"
#include "record/bookmarks.h"
#include "record/clipboard_export.h"
#include "record/clipboard_import.h"
#include "record/diagram.h"
#include "record/file_commands.h"
#include "record/kifu_step.h"
#include "record/record_dump.h"
#include "record/record_files.h"
#include "record_fixture.h"

namespace quendo::test {
namespace {

class Clipboard : public RecordTest {
  protected:
    void SetUp() override {
        RecordTest::SetUp();
        app_mode = shell_mode::normal;
        save_confirm = 0;
        on_load_display = 0;
        record_name = "game";
    }
    void load(const char* fixture) {
        reset_record_world();
        ASSERT_EQ(kifu_read_any(record_data(fixture)), 0) << kifu_read_error;
    }
    // The paste command on text put on the clipboard.
    int paste(const std::string& text) {
        backend.set_clipboard(text);
        return paste_record_from_clipboard(0);
    }
    int pool_nodes() const {
        int n = 0;
        for (const auto& node : kifu_pool) n += node.is_free() ? 0 : 1;
        return n;
    }
};

// KI2 carries no times and no comments on result moves.
std::string without_times_and_result_comments(const std::string& dump) {
    std::string out = std::regex_replace(dump, std::regex(" T[0-9]+"), " T0");
    return std::regex_replace(out, std::regex("(%[A-Z_0-9]+ T0) comment:\"[^\"]*\""), "$1");
}

TEST_F(Clipboard, EveryTextFormRoundTripsThroughTheClipboard) {
    struct Form {
        const char* name;
        void (*copy)();
        bool exact;  // false: KI2 drops times and result comments
    } const forms[] = {
        {"KIF", [] { copy_record_kif(clip_whole); }, true},
        {"KI2", [] { copy_record_ki2(clip_whole); }, false},
    };
    for (const char* fixture : {"game.kif", "handicap.kif", "tsume.bod", "silvers.kif"}) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(fixture) + " " + form.name);
            load(fixture);
            const std::string original = record_dump();
            form.copy();
            const std::string text = backend.clipboard_text();
            ASSERT_FALSE(text.empty());
            EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "CR LF line ends";
            reset_record_world();
            ASSERT_EQ(paste(text), 1) << kifu_read_error;
            if (form.exact)
                EXPECT_EQ(record_dump(), original);
            else
                EXPECT_EQ(without_times_and_result_comments(record_dump()),
                          without_times_and_result_comments(original));
            EXPECT_EQ(backend.last_status(), "クリップボードから棋譜、盤面を読み込みました。");
        }
    }
}

TEST_F(Clipboard, CsaAndBoardCopiesPasteBack) {
    load("game.csa");
    const std::string main_line = record_main_line_csa();
    copy_record_csa();
    std::string csa = backend.clipboard_text();
    EXPECT_TRUE(is_csa_text(csa));
    reset_record_world();
    ASSERT_EQ(paste(csa), 1) << kifu_read_error;
    EXPECT_EQ(record_main_line_csa(), main_line);

    // A board diagram copied in the middle of a game pastes as that position without moves.
    load("game.kif");
    for (int i = 0; i < 3; ++i) kifu_susumeru();
    std::uint8_t board[board_bytes];
    std::copy(ply_board[0], ply_board[0] + board_bytes, board);
    ASSERT_EQ(copy_board_text(), 0);
    EXPECT_EQ(backend.last_status(), "クリップボードへ盤面を出力しました。");
    std::string diagram = backend.clipboard_text();
    EXPECT_FALSE(is_csa_text(diagram));
    reset_record_world();
    ASSERT_EQ(paste(diagram), 1) << kifu_read_error;
    EXPECT_EQ(custom_start_flag, 1);
    EXPECT_EQ(kifu_length(), 0);
    for (int s = 11; s <= 99; ++s)
        if (is_board_square(s)) {
            EXPECT_EQ(ply_board[0][s], board[s]) << "square " << s;
        }
    EXPECT_EQ(teban, gote);
}

TEST_F(Clipboard, LfAndCrLfTextsReadTheSame) {
    load("game.kif");
    copy_record_kif(clip_whole);
    const std::string crlf = backend.clipboard_text();
    reset_record_world();
    ASSERT_EQ(paste(crlf), 1);
    const std::string from_crlf = record_dump();
    reset_record_world();
    ASSERT_EQ(paste(codec::crlf_to_lf(crlf)), 1);
    EXPECT_EQ(record_dump(), from_crlf);
}

TEST_F(Clipboard, TextThatIsNoRecordChangesNothing) {
    load("game.kif");
    kifu_susumeru();
    kifu_susumeru();
    kifu_modified_count = 3;
    record_file_path = "/records/game.kif";
    record_file_name = "game.kif";
    record_name = "game";
    const std::string before = record_dump();
    struct Case {
        const char* name;
        bool has_text;
        const char* text;
        const char* message;  // nullptr: nothing is said
    } const cases[] = {
        {"no text on the clipboard", false, "", "クリップボードが使用できません。"},
        {"an empty text", true, "", nullptr},
        {"blank lines", true, "   \r\n\r\n",
         "クリップボードの内容は、棋譜でも盤面でもありません。"},
        {"plain words", true, "hello, world\r\nthis is a shopping list\r\n",
         "クリップボードの内容は、棋譜でも盤面でもありません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clear();
        if (c.has_text)
            backend.set_clipboard(c.text);
        else
            backend.clear_clipboard();
        EXPECT_LE(paste_record_from_clipboard(0), 0);
        EXPECT_EQ(record_dump(), before);
        EXPECT_EQ(cur_move_no, 2);
        EXPECT_EQ(record_name, "game");
        EXPECT_EQ(record_file_path, "/records/game.kif");
        EXPECT_EQ(kifu_modified_count, 3);
        EXPECT_EQ(backend.last_status(), "");
        if (c.message) {
            ASSERT_EQ(backend.messages().size(), 1u);
            EXPECT_EQ(backend.messages()[0], c.message);
        } else {
            EXPECT_TRUE(backend.messages().empty());
        }
    }
}

// The pasted text is read by the paste rules, which differ from a file's: "#" lines are
// never header lines, a bookmark line without a name is kept, lines after a result are
// skipped up to the next variation (comments and bookmarks excepted), and a variation word at
// the start of a line without a number ends the reading.
TEST_F(Clipboard, PastedTextFollowsThePasteRules) {
    const std::string text =
        "棋戦：前の棋戦\r\n"
        "# 対  局  日：2020/01/01\r\n"
        "手合割：平手\r\n"
        "   1 ７六歩(77)\r\n"
        "&\r\n"
        "   2 ３四歩(33)\r\n"
        "   3 投了\r\n"
        "棋戦：後の棋戦\r\n"
        "   4 ２六歩(27)\r\n"
        "*終局後\r\n"
        "変化：2手\r\n"
        "   2 ８四歩(83)\r\n"
        "場所：変化の後\r\n"
        "  変化：\r\n"
        "   3 ２六歩(27)\r\n"
        "分岐：\r\n"
        "   4 ８四歩(83)\r\n";
    ASSERT_EQ(paste(text), 1) << kifu_read_error;
    EXPECT_EQ(kifu_header[hdr_kisen], "前の棋戦");
    EXPECT_EQ(kifu_header[hdr_start_time], "");
    EXPECT_EQ(kifu_header[hdr_place], "変化の後") << "header lines are read again in a variation";

    const kifu_node* first = kifu_start_node()->child;
    ASSERT_NE(first, nullptr);
    const std::string* mark = bookmark_name_of_node(first);
    ASSERT_NE(mark, nullptr) << "a bookmark without a name";
    EXPECT_EQ(*mark, "");

    // Main line: 76歩 34歩 投了, with the comment after the result on the result node.
    const kifu_node* second = first->child;
    ASSERT_TRUE(second && second->child);
    EXPECT_EQ(second->to, 34);
    EXPECT_TRUE(second->child->is_result());
    EXPECT_EQ(second->child->child, nullptr) << "the move after the result is skipped";
    EXPECT_EQ(second->child->comment, "終局後\n");
    // The variation 84歩 26歩; the indented word without a number was ignored, the one at the
    // line's start ended the reading.
    const kifu_node* branch = second->sibling;
    ASSERT_NE(branch, nullptr);
    EXPECT_EQ(branch->to, 84);
    ASSERT_NE(branch->child, nullptr);
    EXPECT_EQ(branch->child->to, 26);
    EXPECT_EQ(branch->child->child, nullptr);
}

TEST_F(Clipboard, AnOverlongLineGoesOnAsTheNextLine) {
    // 8000 bytes fill the line; what follows is read as a line of its own.
    std::string text = "#" + std::string(7999, 'x') + "棋戦：続き\r\n   1 ７六歩(77)\r\n";
    ASSERT_EQ(paste(text), 1) << kifu_read_error;
    EXPECT_EQ(kifu_header[hdr_kisen], "続き");
    EXPECT_EQ(kifu_length(), 1);
}

TEST_F(Clipboard, ABrokenRecordIsReportedWithItsMove) {
    EXPECT_EQ(paste("手合割：平手\r\n   1 ７六歩(77)\r\n   2 ５五角(44)\r\n"), -1);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back().rfind("棋譜・盤面読込みエラー\n", 0), 0u)
        << backend.messages().back();
    EXPECT_EQ(kifu_length(), 1);  // what was read before the bad move stays
}

TEST_F(Clipboard, PastingWhileEditingTheBoardKeepsOnlyThePosition) {
    load("game.kif");
    copy_record_kif(clip_whole);
    std::string text = backend.clipboard_text();
    reset_record_world();
    app_mode = shell_mode::editing;
    record_name = "edited";
    ASSERT_EQ(paste(text), 1);
    EXPECT_EQ(kifu_length(), 0);
    EXPECT_EQ(record_name, "edited");
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "盤面編集中なので、棋譜は消しました。");
}

TEST_F(Clipboard, CurrentLineTextsEndWithTheResultLine) {
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play("-3334FU"), 0);
    ASSERT_EQ(play("+2726FU"), 0);
    ASSERT_EQ(play_result(kifu_resign), 0);
    kifu_go_to_start();
    std::string kif;
    clip_record_kif(clip_current, kif);
    EXPECT_NE(kif.find("   4 投了         ( 0:00/00:00:00)\r\n\r\nまで3手で先手の勝ち\r\n"),
              std::string::npos)
        << kif;
    EXPECT_EQ(kif.find("ファイル名"), std::string::npos);
    std::string ki2;
    clip_record_ki2(clip_current, ki2);
    EXPECT_NE(ki2.find("▲７六歩    △３四歩    ▲２六歩\r\n\r\nまで3手で先手の勝ち\r\n"),
              std::string::npos)
        << ki2;

    // A mated line reads "まで%d手詰" in every clipboard form.
    reset_record_world();
    ASSERT_EQ(play("+7776FU"), 0);
    ASSERT_EQ(play_result(kifu_mated), 0);
    kifu_go_to_start();
    for (int form : {clip_whole, clip_current}) {
        std::string text;
        clip_record_kif(form, text);
        EXPECT_NE(text.find("\r\nまで1手詰\r\n"), std::string::npos) << text;
    }
    std::string tsume;
    clip_record_ki2(clip_tsume, tsume);
    EXPECT_NE(tsume.find("76歩、\r\nまで1手詰\r\n"), std::string::npos) << tsume;
}

TEST_F(Clipboard, AFullBlockCutsTheTextOnACharacterBoundary) {
    std::string text(600, 'x');
    text += "歩歩歩";
    ASSERT_EQ(copy_text_to_clipboard("ab歩歩" + text, 6, "ok", "エラー"), 0);
    EXPECT_EQ(backend.clipboard_text(), "ab歩");  // 5 bytes and the NUL fill the block
}

TEST_F(Clipboard, MergeAddsBranchesOntoTheSameStartOnly) {
    load("game.kif");
    copy_record_kif(clip_whole);
    const std::string same = backend.clipboard_text();
    const int nodes = pool_nodes();
    const std::string before = record_dump();

    // The record into itself: no new node; the record then shows where 棋譜読込局面 says.
    on_load_display = 1;
    ASSERT_EQ(merge_record_from_clipboard(), 1);
    EXPECT_EQ(pool_nodes(), nodes);
    EXPECT_EQ(backend.last_status(), "クリップボードから棋譜を読み込み、合成しました。");
    EXPECT_GT(cur_move_no, 0);
    EXPECT_EQ(cur_move_no, kifu_length());
    on_load_display = 0;

    // A new line branches off at its first different move and keeps its comment.
    backend.set_clipboard("手合割：平手\r\n   1 ７六歩(77)\r\n   2 ３四歩(33)\r\n*新手\r\n");
    ASSERT_EQ(merge_record_from_clipboard(), 1);
    EXPECT_EQ(pool_nodes(), nodes + 1);
    const kifu_node* first = kifu_start_node()->child;
    ASSERT_TRUE(first && first->child && first->child->sibling);
    const kifu_node* added = first->child->sibling;
    while (added->sibling) added = added->sibling;
    EXPECT_EQ(added->to, 34);
    EXPECT_EQ(added->comment, "新手\n");

    // Another handicap or another side to move: refused, nothing changes.
    std::string even_diagram;
    clip_diagram_text(0, even_diagram);
    const std::string merged = record_dump();
    struct Refusal {
        std::string text;
        const char* message;
    } const refusals[] = {
        {"手合割：角落ち\r\n   1 ３四歩(33)\r\n", "手合が違います。"},
        {even_diagram + "後手番\r\n", "手番が違います。"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        backend.clear();
        backend.set_clipboard(r.text);
        EXPECT_EQ(merge_record_from_clipboard(), 0);
        ASSERT_FALSE(backend.messages().empty());
        EXPECT_EQ(backend.messages().back(), r.message);
        EXPECT_EQ(record_dump(), merged);
    }

    // Another position of the same handicap code: refused too.
    load("tsume.bod");
    const std::string problem = record_dump();
    backend.clear();
    // The same problem with its pawn one square lower.
    std::string moved = read_cp932_file(record_data("tsume.bod"));
    const std::string row3 = "| ・ ・ ・ ・ ・ ・ ・ ・ 歩|三";
    const std::string row4 = "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四";
    moved.replace(moved.find(row3), row3.size(), "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三");
    moved.replace(moved.find(row4), row4.size(), "| ・ ・ ・ ・ ・ ・ ・ ・ 歩|四");
    backend.set_clipboard(moved);
    EXPECT_EQ(merge_record_from_clipboard(), 0);
    ASSERT_FALSE(backend.messages().empty());
    EXPECT_EQ(backend.messages().back(), "開始局面が違います。");
    EXPECT_EQ(record_dump(), problem);
    (void)before;
    (void)same;
}

}  // namespace
}  // namespace quendo::test
