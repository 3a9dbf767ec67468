// The new-game dialog's rules without the window: list indexes of the time settings, the
// refusals, labels and names, the header's time text and the board's orientation.
#include <gtest/gtest.h>

#include "play/new_game_rules.h"
#include "settings/settings.h"

namespace quendo::test {
namespace {

TEST(NewGameRules, TimeIndexesBothWays) {
    // A value between two list entries takes the next larger one, so 11 minutes gives index 2 (20
    // minutes). Above 30 the last finite entry is used, and -1, no limit, has index 5.
    const std::pair<int, int> mains[] = {{-1, 5}, {0, 0},  {1, 1},  {10, 1}, {11, 2},
                                         {20, 2}, {30, 3}, {31, 4}, {90, 4}};
    for (auto [minutes, index] : mains) EXPECT_EQ(main_time_index(minutes), index) << minutes;
    const std::pair<int, int> byos[] = {{0, 0},  {5, 1},  {6, 2},  {10, 2},
                                        {20, 3}, {30, 4}, {31, 5}, {60, 5}};
    for (auto [seconds, index] : byos) EXPECT_EQ(byoyomi_index(seconds), index) << seconds;
    const int minutes_of[] = {0, 10, 20, 30, 60, -1};
    const int seconds_of[] = {0, 5, 10, 20, 30, 60};
    // The way back is not lossless: 90 minutes maps to index 4, which reads back as 60.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(main_time_of_index(i), minutes_of[i]);
        EXPECT_EQ(byoyomi_of_index(i), seconds_of[i]);
    }
}

TEST(NewGameRules, RefusalsLabelsAndNames) {
    EXPECT_EQ(time_settings_refusal(true, 0, 0, 1, 1),
              "コンピュータを持ち時間０、切れ負けの設定にはできません。");
    // The same zero times pass here because no computer plays.
    EXPECT_EQ(time_settings_refusal(false, 0, 0, 1, 1), "");
    // The human's check holds even when two computers play.
    EXPECT_EQ(time_settings_refusal(true, 1, 0, 0, 0),
              "人の持ち時間０、切れ負けの設定にはできません。");
    // Only main time and byoyomi both zero are refused; either one alone is enough.
    EXPECT_EQ(time_settings_refusal(true, 0, 30, 5, 0), "");
    EXPECT_TRUE(both_sides_remote(2, 3));
    EXPECT_FALSE(both_sides_remote(1, 3));
    EXPECT_EQ(side_label(0, 0), "先手：");
    EXPECT_EQ(side_label(2, 0), "下手：");
    EXPECT_EQ(side_label(2, 1), "上手：");
    EXPECT_EQ(remote_display_name(2, "abc"), "通信:abc");
    // A type 3 name already carries its prefix, so none is added.
    EXPECT_EQ(remote_display_name(3, "Net:x"), "Net:x");
    EXPECT_EQ(remote_display_name(0, "abc"), "abc");
    // Levels count from 0 but are shown from 1.
    EXPECT_EQ(computer_display_name(2), "Quendo L3");
    // The human plays from the bottom.
    EXPECT_EQ(board_reversed_for(1, 0, 0), 1);
    EXPECT_EQ(board_reversed_for(0, 1, 1), 0);
    // With two humans neither side decides, and the 1 passed last comes back.
    EXPECT_EQ(board_reversed_for(0, 0, 1), 1);
}

TEST(NewGameRules, TimeLimitHeader) {
    com_main_time = 30;
    think_seconds = 0;
    // These are globals, so the expectations below depend on the order of the assignments.
    time_control = {10, 30, 0};
    EXPECT_EQ(time_limit_header(0, 1), "人：10分＋30秒、コンピュータ：30分切れ負け");
    EXPECT_EQ(time_limit_header(1, 1), "コンピュータ：30分切れ負け");
    EXPECT_EQ(time_limit_header(2, 3), "");
    EXPECT_EQ(time_limit_header(0, 0), "");
    time_control.human_vs_human_clock = 1;
    EXPECT_EQ(time_limit_header(0, 0), "10分＋30秒");
    // Without a limit the header stays empty, although the time text itself has a word for it and
    // ignores the 30 seconds.
    time_control.human_main_time = -1;
    EXPECT_EQ(time_limit_header(0, 0), "");
    EXPECT_EQ(time_limit_text(-1, 30), "無制限");
}

}  // namespace
}  // namespace quendo::test
