// The view's rules that need no drawing: the panel's texts, the right button's menus, the
// record keys and the last-move mark.
#include <gtest/gtest.h>

#include "platform/codec.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "program/shell_state.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "record/players.h"
#include "settings/env_file.h"
#include "settings/settings.h"
#include "shell/board_mouse.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"
#include "shell/info_panel_text.h"
#include "support/paths.h"

namespace quendo::test {
namespace {

class BoardViewRules : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        settings::restore_default_settings();
        init_board_tables();
        kifu_alloc_pool_sized(100);
        kifu_clear();
        kifu_clear_header();
        app_mode = shell_mode::normal;
        busy_state = busy_kind::idle;
        drag_state = 0;
    }
    static void play(std::initializer_list<std::pair<int, int>> moves) {
        for (auto [from, to] : moves) ASSERT_EQ(play_board_move(from, to), 0);
    }
    static int square_centre_x(int square) { return square_image_pos(square).x + cell_w / 2; }
    static int square_centre_y(int square) { return square_image_pos(square).y + cell_h / 2; }
    static std::vector<int> ids(const std::vector<view_menu_item>& items) {
        std::vector<int> out;
        for (const view_menu_item& item : items) out.push_back(item.id);
        return out;
    }
};

TEST_F(BoardViewRules, PanelTexts) {
    EXPECT_EQ(pad_to_20("abc"), "abc                 ");
    EXPECT_EQ(pad_to_20(std::string(25, 'x')), std::string(25, 'x'));
    EXPECT_EQ(format_ms(0), "00:00");
    EXPECT_EQ(format_ms(6125), "02:05");  // minutes modulo 100
    EXPECT_EQ(panel_last_move_line(), "　　　　　　まで　");
    EXPECT_EQ(panel_move_number_line(), "手　数：  0 ");
    EXPECT_EQ(panel_side_to_move_line(), "先手番");
    play({{77, 76}});
    EXPECT_EQ(panel_side_to_move_line(), "後手番");
    EXPECT_EQ(panel_move_number_line(), "手　数：  1 ");
    EXPECT_NE(panel_last_move_line().find("７六歩"), std::string::npos);
    // The traditional text needs rule checking, or a computer on either side.
    notation_style = 2;
    rule_check = 0;
    player_type = {0, 0};
    EXPECT_EQ(panel_last_move_line(), pad_to_width("▲７六歩(77)", 12) + "まで　");
    player_type = {0, 1};
    EXPECT_EQ(panel_last_move_line(), pad_to_width("▲７六歩", 12) + "まで　");
}

TEST_F(BoardViewRules, PlayerRowsUseTheGaijiMarksWhenAsked) {
    player_names = {"後手氏", "先手氏"};  // by side index: gote first
    EXPECT_EQ(panel_player_line(sente), "▲" + pad_to_20("先手氏"));
    gaiji_display = 1;
    // The marks are the code page's user-defined F0A7 and F0A5, kept as private-use characters.
    EXPECT_EQ(panel_player_line(sente), codec::from_cp932("\xF0\xA7") + pad_to_20("先手氏"));
    EXPECT_EQ(panel_player_line(gote), codec::from_cp932("\xF0\xA5") + pad_to_20("後手氏"));
    player_names = {};
}

TEST_F(BoardViewRules, TemplateExpansion) {
    kifu_set_header(hdr_end_time, "2026/12/14(月) 19:31:34");
    kifu_set_header(hdr_kisen, "名人戦");
    struct Case {
        const char* format;
        const char* expected;
        char bad;
    };
    const Case cases[] = {
        {"%e", "2026/12/14", 0}, {"棋戦：%i%%", "棋戦：名人戦%", 0},
        {"%n手", "0手", 0},      {"a%zb", "ab", 'z'},
        {"%/9%/x", "", 0},       {"%f：%y %t", "第一局：2026/12/14(月) 19:31:34", 0},
    };
    record_name = "第一局";
    date_stamp_text = "2026/12/14(月)";
    time_stamp_text = "19:31:34";
    for (const Case& c : cases) {
        char bad = 1;
        EXPECT_EQ(expand_info_format(c.format, bad), pad_to_20(c.expected)) << c.format;
        EXPECT_EQ(bad, c.bad) << c.format;
    }
    record_name.clear();
}

TEST_F(BoardViewRules, RightButtonMenus) {
    // Between two people with the rule check off there is no move display: the game menu
    // comes, without 待った at move 0.
    rule_check = 0;
    player_type = {0, 0};
    app_mode = shell_mode::game;
    EXPECT_EQ(ids(view_right_down(1, 1, {})),
              (std::vector<int>{cmd::resign, cmd::interrupt, cmd::mated, 0, cmd::solve}));
    play({{77, 76}});
    const std::vector<int> later = ids(view_right_down(1, 1, {true, false}));
    EXPECT_EQ(later[2], cmd::take_back);
    EXPECT_NE(std::find(later.begin(), later.end(), cmd::sennichite), later.end());
    // Against the computer the move display is always offered.
    player_type = {0, 1};
    view_right_down(square_centre_x(33), square_centre_y(33), {});
    EXPECT_EQ(move_hints_shown, 1);
    view_right_up();
    // Normal mode offers board editing.
    app_mode = shell_mode::normal;
    EXPECT_EQ(ids(view_right_down(1, 1, {}))[0], cmd::board_edit);
}

TEST_F(BoardViewRules, BusyMenuStopsWhatRuns) {
    struct Case {
        busy_kind busy;
        solve_kind solving;
        int sente_type;
        int id;
        const char* text;
    } cases[] = {
        {busy_kind::searching, solve_kind::solving, 0, cmd::solve, "詰将棋の中止(&Q)"},
        {busy_kind::searching, solve_kind::idle, 2, cmd::hint, "受信の中止(&Q)"},
        {busy_kind::searching, solve_kind::idle, 4, cmd::hint, "受信の中止(&Q)"},
        {busy_kind::searching, solve_kind::idle, 1, cmd::hint, "思考の中止(&Q)"},
        {busy_kind::analysing, solve_kind::idle, 0, cmd::analyze, "棋譜の解析の中止(&Q)"},
    };
    app_mode = shell_mode::normal;
    for (const Case& c : cases) {
        busy_state = c.busy;
        solve_state = c.solving;
        player_type = {static_cast<std::uint8_t>(c.sente_type), 0};
        const auto menu = view_right_down(1, 1, {});
        ASSERT_EQ(menu.size(), 1u) << c.text;
        EXPECT_EQ(menu[0].id, c.id) << c.text;
        EXPECT_EQ(menu[0].text, c.text);
    }
    busy_state = busy_kind::idle;
    solve_state = solve_kind::idle;
}

TEST_F(BoardViewRules, RecordKeysAndLastMoveMark) {
    play({{77, 76}, {33, 34}, {27, 26}});
    EXPECT_EQ(last_move_target(), 26);
    view_key_down(vk_left, {}, {});
    EXPECT_EQ(cur_move_no, 2);
    EXPECT_EQ(ply_board[0][27], 0x81);
    view_key_down(vk_home, {}, {});
    EXPECT_EQ(cur_move_no, 0);
    EXPECT_EQ(last_move_target(), 0);
    view_key_down('D', {}, {});
    EXPECT_EQ(cur_move_no, 1);
    view_key_down(vk_right, {false, true}, {});
    EXPECT_EQ(cur_move_no, 3);
    // After a resignation the mark stays on the move before it.
    app_mode = shell_mode::game;
    game_result_command(kifu_resign);
    EXPECT_EQ(app_mode, shell_mode::normal);
    view_key_down(vk_end, {}, {});
    EXPECT_EQ(cur_move_no, 4);
    EXPECT_EQ(last_move_target(), 26);
}

TEST_F(BoardViewRules, RunningClockWarnsAndCallsTheByoyomi) {
    const clock_rules rules{true, true, 10, 30};
    struct Case {
        int total_before, seconds;
        int colour, call, value;
    };
    // Main time used up before the move: pure byo-yomi of 30 seconds.
    const Case cases[] = {
        {600, 9, clock_blue, call_none, 0},
        {600, 10, clock_blue, call_seconds, 10},
        {600, 20, clock_blue, call_seconds, 20},
        {600, 21, clock_red, call_count, 1},
        {600, 29, clock_red, call_count, 9},
        // The move began in main time: the byo-yomi starts when the main time runs out.
        {590, 5, clock_blue, call_none, 0},
        {590, 20, clock_blue, call_seconds, 10},
        {590, 31, clock_red, call_count, 1},
    };
    for (const Case& c : cases) {
        const running_clock_view v = running_clock(c.total_before, c.seconds, rules);
        EXPECT_EQ(v.colour, c.colour) << c.total_before << "+" << c.seconds;
        EXPECT_EQ(v.call, c.call) << c.total_before << "+" << c.seconds;
        EXPECT_EQ(v.call_value, c.value) << c.total_before << "+" << c.seconds;
    }
    EXPECT_EQ(running_clock(600, 21, rules).text, "00:21 / 00:10:21");
    // No warning for the computer's side or an untimed game.
    EXPECT_EQ(running_clock(600, 25, {false, true, 10, 30}).colour, clock_black);
    EXPECT_EQ(running_clock(600, 25, {true, true, -1, 30}).call, call_none);
}

TEST_F(BoardViewRules, MoveSlides) {
    cell_w = 31;
    cell_h = 32;
    // One square sideways at the normal speed: 34 pixels in steps of 3.
    const slide_path one = move_slide(59, 49, false, 1);
    EXPECT_EQ(one.steps, 11);
    EXPECT_EQ(one.piece, 0x88);
    EXPECT_EQ(move_slide(59, 49, false, 3).steps, 0);
    // The sheet's three speeds differ: slow rests longer than normal after each of the same
    // steps, fast takes finer steps without a rest.
    const slide_path slow = move_slide(59, 49, false, 0), fast = move_slide(59, 49, false, 2);
    EXPECT_EQ(slow.steps, one.steps);
    EXPECT_GT(slow.pause_ms, one.pause_ms);
    EXPECT_GT(one.pause_ms, 0);
    EXPECT_EQ(fast.steps, 17);
    EXPECT_EQ(fast.pause_ms, 0);
    // A long slide takes a third of the steps; a take-back slides from the target.
    const slide_path rook = move_slide(28, 22, false, 2);
    EXPECT_EQ(rook.steps, (6 * 35) / 2 / 3);
    ply_board[0][22] = ply_board[0][28];
    ply_board[0][28] = 0;
    const slide_path back = move_slide(28, 22, true, 2);
    EXPECT_EQ(back.start, square_image_pos(22));
    EXPECT_EQ(back.end, square_image_pos(28));
    EXPECT_EQ(back.piece, 0x87);
}

}  // namespace
}  // namespace quendo::test
