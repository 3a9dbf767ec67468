/*
 * Maps time settings to list indexes and back, refuses settings that leave a player no time at
 * all, and builds the labels, names and time texts of a game. The functions need no order of calls
 * and change no settings. time_limit_header alone reads the current settings directly and builds
 * its text with time_limit_text; the others work from their arguments.
 */
#include "play/new_game_rules.h"

#include <algorithm>
#include <array>

#include "position/types.h"
#include "settings/settings.h"
#include "settings/sheet_conversions.h"

namespace quendo {

namespace {
constexpr std::array<int, 6> main_minutes{0, 10, 20, 30, 60, -1};
constexpr std::array<int, 6> byoyomi_seconds{0, 5, 10, 20, 30, 60};
}  // namespace

// The same choices as the time page of the settings sheet.
int main_time_index(int minutes) {
    return settings::main_time_index(minutes);
}

// An index outside the list is clamped: -1 gives 0 minutes, and 9 gives the last entry, -1 for
// unlimited.
int main_time_of_index(int index) {
    return main_minutes[static_cast<std::size_t>(std::clamp(index, 0, 5))];
}

// Rounds up to the next choice, so 7 seconds gives index 2 (10 seconds). Anything above 30 gives
// index 5, so 45 comes back from byoyomi_of_index as 60.
int byoyomi_index(int seconds) {
    if (seconds <= 0) return 0;
    if (seconds <= 5) return 1;
    if (seconds <= 10) return 2;
    if (seconds <= 20) return 3;
    if (seconds <= 30) return 4;
    return 5;
}

int byoyomi_of_index(int index) {
    return byoyomi_seconds[static_cast<std::size_t>(std::clamp(index, 0, 5))];
}

std::string time_settings_refusal(bool computer_plays, int com_time_index, int com_seconds,
                                  int human_time_index, int byo_index) {
    // The computer's limit arrives as plain seconds while the human's byo-yomi arrives as a list
    // index, so only the former is tested with <= 0.
    if (computer_plays && com_time_index == 0 && com_seconds <= 0)
        return "コンピュータを持ち時間０、切れ負けの設定にはできません。";
    if (human_time_index == 0 && byo_index == 0)
        return "人の持ち時間０、切れ負けの設定にはできません。";
    return "";
}

bool both_sides_remote(int sente_type, int gote_type) {
    return is_remote_player(sente_type) && is_remote_player(gote_type);
}

std::string side_label(int teai, int side_index) {
    if (teai == teai_even) return side_index == 0 ? "先手：" : "後手：";
    return side_index == 0 ? "下手：" : "上手：";
}

std::string remote_display_name(int type, const std::string& name) {
    const std::string prefix = type == player_serial ? "通信:" : type == player_tcpip ? "Net:" : "";
    // rfind from position 0 matches only at the start, so a name that already has its prefix does
    // not become "Net:Net:...".
    if (prefix.empty() || name.rfind(prefix, 0) == 0) return name;
    return prefix + name;
}

std::string computer_display_name(int level) {
    return "Quendo L" + std::to_string(level + 1);
}

// Unlimited time is tested first, so the seconds are then ignored. 10 and 0 give "10分切れ負け"; 10 and
// 30 give "10分＋30秒".
std::string time_limit_text(int minutes, int seconds) {
    if (minutes < 0) return "無制限";
    if (seconds == 0) return std::to_string(minutes) + "分切れ負け";
    return std::to_string(minutes) + "分＋" + std::to_string(seconds) + "秒";
}

std::string time_limit_header(int sente_type, int gote_type) {
    const bool sente_human = sente_type == player_human, gote_human = gote_type == player_human;
    const bool computer = sente_type == player_computer || gote_type == player_computer;
    const std::string com = time_limit_text(com_main_time, think_seconds);
    const std::string human =
        time_limit_text(time_control.human_main_time, time_control.human_byoyomi);
    // From here on at least one side is human, so the next test needs only to ask for a computer.
    if (!sente_human && !gote_human) return computer ? "コンピュータ：" + com : "";
    if (computer) return "人：" + human + "、コンピュータ：" + com;
    // Two humans get a text only when their clock is on and the main time is limited; a human
    // against a remote player falls through to the empty text.
    if (sente_human && gote_human && time_control.human_vs_human_clock &&
        time_control.human_main_time >= 0)
        return human;
    return "";
}

// The flag changes only when exactly one side is human: 1 if that is gote, 0 if sente. With two
// humans or none the current value is kept.
int board_reversed_for(int sente_type, int gote_type, int reversed) {
    if (sente_type != player_human && gote_type == player_human) return 1;
    if (sente_type == player_human && gote_type != player_human) return 0;
    return reversed;
}

}  // namespace quendo
