/*
 * Pins the decisions taken at start and close and the state of the menu commands, all as functions
 * from plain values to a result, so no window or fixture is needed. The placement and command
 * tests change one input object step by step: an expectation depends on every assignment since the
 * last reset to a fresh object, and moving or removing a line can change the later ones.
 */
#include <gtest/gtest.h>

#include <climits>

#include "shell/command_ids.h"
#include "shell/command_rules.h"
#include "shell/startup_rules.h"

namespace quendo {
namespace {

// 255 stands for no choice; the next two arguments are the colour depth and its number of colours
// (8 bits, 256). At 24 bits the result rises with the last argument, from 1 at 400 to 21 at 1080,
// while 16 colours give 2 even at 1024.
TEST(StartupRules, PieceSetFollowsTheScreenWhenNotChosen) {
    EXPECT_EQ(choose_piece_set(255, 8, 256, 768), 14);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 768), 16);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 1080), 21);
    EXPECT_EQ(choose_piece_set(255, 8, 256, 1024), 18);
    EXPECT_EQ(choose_piece_set(255, 4, 16, 1024), 2);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 400), 1);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 480), 3);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 600), 11);
    EXPECT_EQ(choose_piece_set(255, 24, 16777216, 500), 6);
    EXPECT_EQ(choose_piece_set(25, 24, 16777216, 768), 25);  // chosen: kept
    // The chosen set is dropped here, and the result is the automatic one of the first row.
    EXPECT_EQ(choose_piece_set(22, 8, 256, 768), 14);        // beyond the palette list
}

TEST(StartupRules, SoundWarningsAndCapability) {
    EXPECT_EQ(sound_capability_of(false, true, 0xFF, false), 0);
    EXPECT_EQ(sound_capability_of(true, false, 0xFF, false), 0);
    // Either of the first two arguments being false gives 0 whatever the mask. Otherwise bit 0x40
    // or the last flag is enough for 2, and the six lower bits without them give 1.
    EXPECT_EQ(sound_capability_of(true, true, 0x40, false), 2);
    EXPECT_EQ(sound_capability_of(true, true, 0x3F, false), 1);
    EXPECT_EQ(sound_capability_of(true, true, 0, true), 2);
    EXPECT_EQ(sound_capability_of(true, true, 0, false), 0);
    EXPECT_EQ(sound_warning(1, true, true),
              "このシステムでは、22kHz/16bitのサウンドが再生できませんので、音声をオフにします。");
    EXPECT_EQ(sound_warning(0, false, true),
              "サウンド再生機能がありませんので、音声をオフにします。");
    // With the last argument false even a missing playback capability gives no text.
    EXPECT_EQ(sound_warning(0, false, false), "");
    EXPECT_EQ(sound_warning(2, true, true), "");
}

TEST(StartupRules, ProfileRectIsFourNumbersOfARealRectangle) {
    // Leading zeros do not make a number octal: "0020" is 20, not 16.
    EXPECT_EQ(parse_profile_rect("0005 0020 0635 0466"), (Rect{5, 20, 635, 466}));
    EXPECT_EQ(parse_profile_rect("  -30\t40 600   500 "), (Rect{-30, 40, 600, 500}));
    // Besides a wrong count and non-numbers, these cover a right edge left of the left one, an
    // empty area, a value beyond an int, edges of 20000 either way and commas as separators.
    for (const char* bad :
         {"", "1 2 3", "1 2 3 4 5", "a b c d", "10 10 5 50", "0 0 0 0", "0 0 99999999999 5",
          "0 0 20000 500", "-20000 0 100 100", "0005,0020,0635,0466"})
        EXPECT_FALSE(parse_profile_rect(bad)) << bad;
    EXPECT_EQ(format_profile_rect({5, 20, 635, 466}), "0005 0020 0635 0466");
}

TEST(StartupRules, PlacementOfTheMainWindow) {
    PlacementInput in;
    in.default_width = 900;
    in.default_height = 700;
    in.settings_not_loaded = true;
    Placement p = initial_placement(in);
    EXPECT_EQ(p.normal, (Rect{5, 5, 905, 705}));
    in.offset = 20;  // the second copy
    EXPECT_EQ(initial_placement(in).normal, (Rect{25, 25, 925, 725}));

    in = PlacementInput{};
    in.profile_rect = "0100 0100 0740 0580";
    in.setting_x = 30;
    in.setting_y = 40;
    // Only the size, 640 by 480, comes from the profile rectangle; the corner is the setting's, so
    // the right edge is 30 + 640 = 670.
    EXPECT_EQ(initial_placement(in).normal, (Rect{30, 40, 670, 520}));
    in.max = 1;  // maximised: the rectangle's own corner
    p = initial_placement(in);
    EXPECT_EQ(p.normal, (Rect{100, 100, 740, 580}));
    EXPECT_EQ(p.show, ShowState::maximized);
    in.command_x = 7;
    // A corner from the command line wins even when maximised.
    EXPECT_EQ(initial_placement(in).normal.left, 7);

    // Damaged values never place the window off the desktop or make it huge.
    in = PlacementInput{};
    in.desktop_width = 1024;
    in.desktop_height = 768;
    in.profile_rect = "0000 0000 5000 4000";
    in.setting_x = 3000;
    in.setting_y = -500;
    p = initial_placement(in);
    // The size is cut to the desktop's, x = 3000 lies beyond its 1024 and falls back to 5, and the
    // negative y becomes 0.
    EXPECT_EQ(p.normal, (Rect{5, 0, 5 + 1024, 768}));
    in.profile_rect = "junk";
    // An unreadable rectangle also discards the setting's corner: y is 5 here, not the 0 it gave
    // above.
    EXPECT_EQ(initial_placement(in).normal, (Rect{5, 5, 645, 485}));
    // A corner typed on the command line at the edge of int, moved by the copy's offset.
    in.profile_rect = "0100 0100 0740 0580";
    in.command_x = INT_MAX;
    in.command_y = INT_MIN;
    // INT_MAX + 20 does not fit an int, so the corner must be bounded or widened before the offset
    // is added.
    in.offset = 20;
    EXPECT_EQ(initial_placement(in).normal, (Rect{5, 0, 645, 480}));
}

TEST(StartupRules, ClosingInEachMode) {
    using M = shell_mode;
    using B = busy_kind;
    EXPECT_EQ(close_step(M::normal, B::searching, false), CloseStep::refuse);
    EXPECT_EQ(close_step(M::normal, B::analysing, false), CloseStep::refuse);
    EXPECT_EQ(close_step(M::normal, B::idle, true), CloseStep::refuse);
    EXPECT_EQ(close_step(M::game, B::idle, false), CloseStep::ask_interrupt_game);
    EXPECT_EQ(close_step(M::game_piece_held, B::idle, false), CloseStep::ask_interrupt_game);
    EXPECT_EQ(close_step(M::editing, B::idle, false), CloseStep::ask_quit_editing);
    // A piece held while editing adds a step before the question; one held in a game does not.
    EXPECT_EQ(close_step(M::editing_piece_held, B::idle, false), CloseStep::put_back_and_ask);
    EXPECT_EQ(close_step(M::book_editing, B::idle, false), CloseStep::refuse);
    EXPECT_EQ(close_step(M::book_piece_held, B::idle, false), CloseStep::refuse);
    for (M m : {M::normal, M::replay, M::match, M::match_piece_held})
        EXPECT_EQ(close_step(m, B::idle, false), CloseStep::go_on) << mode_number(m);
}

TEST(CommandRules, TakeBackFollowsThePlayersAndTheMoveNumber) {
    CommandState s;
    s.app_mode = shell_mode::game;
    s.player_type = {0, 1};  // human sente against the computer
    // With the human to move two moves must have been played, with the computer to move one is
    // enough.
    s.cur_move_no = 1;
    EXPECT_FALSE(command_update(cmd::take_back, s).enabled);
    s.cur_move_no = 2;
    EXPECT_TRUE(command_update(cmd::take_back, s).enabled);
    s.sente_to_move = false;  // the computer to move
    s.cur_move_no = 1;
    EXPECT_TRUE(command_update(cmd::take_back, s).enabled);
    // Gote is still to move at move 1, so only the kind of player turns the command off.
    s.player_type = {0, 3};  // a TCP/IP side to move
    EXPECT_FALSE(command_update(cmd::take_back, s).enabled);
    s.player_type = {0, 0};
    EXPECT_TRUE(command_update(cmd::take_back, s).enabled);
    s.hint_running = true;
    EXPECT_FALSE(command_update(cmd::take_back, s).enabled);
    s = CommandState{};
    s.app_mode = shell_mode::match;
    s.cur_move_no = 2;
    EXPECT_TRUE(command_update(cmd::take_back, s).enabled);
    s.app_mode = shell_mode::normal;
    EXPECT_FALSE(command_update(cmd::take_back, s).enabled);
}

TEST(CommandRules, TextsChangeWithTheState) {
    CommandState s;
    EXPECT_EQ(command_update(cmd::hint, s).text, "ヒント(&H)\tCtrl+H");
    s.shift_held = true;
    EXPECT_EQ(command_update(cmd::hint, s).text, "ヒント(&H)...\tCtrl+H");
    // Shift is still held: the text for stopping a search takes precedence over the dots.
    s.busy_state = busy_kind::searching;
    EXPECT_EQ(command_update(cmd::hint, s).text, "思考の中止(&Q)");
    s.player_type = {3, 0};
    EXPECT_EQ(command_update(cmd::hint, s).text, "受信の中止(&Q)");
    s = CommandState{};
    s.app_mode = shell_mode::editing;
    EXPECT_EQ(command_update(cmd::board_edit, s).text, "盤面編集の終了(&E)\tCtrl+E");
    EXPECT_TRUE(command_update(cmd::edit_even, s).enabled);
    s.current_bookmark = "終盤";
    EXPECT_EQ(command_update(cmd::bookmark_add, s).text, "しおり(終盤)の名称変更(&R)...");
    // Labels count from 0 and commands from 1, so label 1 belongs to text_user2; text_user1 has no
    // label and stays disabled.
    s.user_key_labels[1] = "段位";
    EXPECT_EQ(command_update(cmd::text_user2, s).text, "段位(&2)");
    EXPECT_FALSE(command_update(cmd::text_user1, s).enabled);
}

TEST(CommandRules, ModesThatBlockCommands) {
    CommandState s;
    EXPECT_TRUE(command_update(cmd::open, s).enabled);
    EXPECT_TRUE(command_update(cmd::exit, s).enabled);
    s.app_mode = shell_mode::game;
    EXPECT_FALSE(command_update(cmd::open, s).enabled);
    // The exit command is disabled during a game, where close_step would ask instead.
    EXPECT_FALSE(command_update(cmd::exit, s).enabled);
    EXPECT_TRUE(command_update(cmd::resign, s).enabled);
    s.app_mode = shell_mode::print_preview;
    EXPECT_FALSE(command_update(cmd::save, s).enabled);
    EXPECT_FALSE(command_update(cmd::recent_first + 1, s).enabled);
    s = CommandState{};
    EXPECT_FALSE(command_update(cmd::recent_first, s).enabled);  // the list is empty
    s.recent_count = 1;
    EXPECT_TRUE(command_update(cmd::recent_first, s).enabled);
    s.busy_state = busy_kind::searching;
    EXPECT_FALSE(command_update(cmd::about, s).enabled);
    EXPECT_FALSE(command_update(cmd::main_toolbar, s).enabled);
    // Disabling the command leaves its check mark as it was.
    EXPECT_EQ(command_update(cmd::main_toolbar, s).check, 1);
}

}  // namespace
}  // namespace quendo
