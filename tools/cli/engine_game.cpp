// quendo-cli engine game: a whole game between two computers through the game flow, as the
// program plays it, on the driver's stepping clock (one millisecond per reading), so the same
// arguments give the same game. Prints the record as KIF text; the messages of the game's end
// go to stderr as every driver message does.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_subcommand.h"
#include "headless_game.h"
#include "platform/headless/recording_backend.h"
#include "platform/platform.h"
#include "play/engine_game.h"
#include "play/game_flow.h"
#include "play/game_start.h"
#include "play/new_game_rules.h"
#include "position/board_tables.h"
#include "program/shell_state.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/engine_flags.h"
#include "settings/env_file.h"
#include "settings/settings.h"

namespace quendo::cli {
namespace {

bool read_number(const std::string& text, int low, int high, int& value) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoi(text);
    return value >= low && value <= high;
}

int run_game(const Args& args) {
    int handicap = 0, level = 0, seconds = 1, max_moves = 300;
    if (!read_number(option_value(args, "--teai", "0"), 0, 9, handicap))
        return fail("--teai takes 0-9");
    if (!read_number(option_value(args, "--level", "0"), 0, 6, level))
        return fail("--level takes 0-6");
    if (!read_number(option_value(args, "--seconds", "1"), 0, 600, seconds))
        return fail("--seconds takes 0-600");
    if (!read_number(option_value(args, "--max-moves", "300"), 2, 5000, max_moves))
        return fail("--max-moves takes 2-5000");

    if (!prepare_headless_game(max_moves, seconds)) return fail("no memory for the record");
    player_type = {player_computer, player_computer};
    com_level = {static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level)};
    player_names = {computer_display_name(level), computer_display_name(level)};
    if (auto* recording = dynamic_cast<platform::RecordingBackend*>(&platform::backend())) {
        recording->set_auto_advance_ms(1);
        recording->set_wall_clock(0);
    }
    install_engine_game();
    app_mode = shell_mode::normal;
    start_new_game(handicap);
    std::fputs(kifu_kif_text("").c_str(), stdout);
    return 0;
}

}  // namespace

QUENDO_ENGINE_SUBCOMMAND(
    "game",
    "  engine game [--teai N] [--level L] [--seconds S] [--max-moves M]\n"
    "      plays a whole game between two computers at level L (default 0) with S seconds\n"
    "      per move (default 1) from the start of handicap N (default 0) through the game\n"
    "      flow, on the stepping clock, and prints the record as KIF; the game ends by its\n"
    "      result or when the record reaches M moves (default 300)",
    run_game);

}  // namespace quendo::cli
