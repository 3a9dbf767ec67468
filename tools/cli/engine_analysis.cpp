// quendo-cli engine analyse: the shared position analysis of both sides (king danger and the
// neighbourhood of each king) on a position, with the node state set from flags.
#include <cstdio>
#include <string>

#include "command.h"
#include "engine_node_values.h"
#include "engine_subcommand.h"
#include "movegen/move_history.h"
#include "plans/castle_plans.h"
#include "plans/king_danger.h"
#include "plans/opening_class.h"
#include "plans/plan_list.h"
#include "position/attack_maps.h"
#include "position/piece_values.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position_setup.h"
#include "search/engine_flags.h"
#include "search/node_state.h"

namespace quendo::cli {
namespace {

// --name N within 0..limit; false with a message otherwise.
bool small_option(const Args& args, const char* name, int limit, int& value, std::string& error) {
    const std::string text = option_value(args, name, "");
    if (text.empty()) return true;
    if (text.size() > 4 || text.find_first_not_of("0123456789") != text.npos ||
        std::stoi(text) > limit) {
        error = std::string(name) + " takes 0-" + std::to_string(limit);
        return false;
    }
    value = std::stoi(text);
    return true;
}

// Sets up ply 0 and the node state from the flags: --stage (default: the position's stage, also
// choosing the value set), --level, --depth, --side (b or w; default the side to move).
bool set_up_node(const Args& args, int& side, std::string& error) {
    std::vector<std::string> options = position_options;
    for (const char* o : {"--stage", "--level", "--depth", "--side"}) options.push_back(o);
    if (!positional(args, options).empty()) {
        error = "engine analyse takes only options";
        return false;
    }
    if (!set_up_position(args, error)) return false;
    cur_ply = 0;
    refresh_cur_pointers();
    int stage = game_phase();
    int level = 0, depth = 0;
    if (!small_option(args, "--stage", 3, stage, error) ||
        !small_option(args, "--level", search_level_count - 1, level, error) ||
        !small_option(args, "--depth", 99, depth, error))
        return false;
    const std::string side_text = option_value(args, "--side", "");
    if (side_text.empty())
        side = teban;
    else if (side_text == "b")
        side = sente;
    else if (side_text == "w")
        side = gote;
    else {
        error = "--side takes b or w";
        return false;
    }
    game_stage = static_cast<std::uint8_t>(stage);
    select_piece_values(stage);
    search_level = level;
    search_depth = depth;
    build_attack_maps();
    return true;
}

// The opening class and castle plan of each side as a think would set them from a fresh game
// state: classify (game stages 0-2; class 0 after), choose and install the plan, measure it.
void print_opening(const Args& args, int side) {
    // The position set-up plays the handicap's start without naming the game's handicap;
    // the plans read it (set_up_position has checked the flag already).
    const std::string handicap = option_value(args, "--teai", "");
    if (!handicap.empty() && option_value(args, "--file", "").empty()) teai = std::stoi(handicap);
    reset_castle_template();
    reset_castle_plans();
    for (int s : {side, opponent_of(side)}) {
        current_senkei = senkei_none;
        const int senkei = game_stage <= 2 ? classify_senkei(s) : 0;
        current_senkei = static_cast<std::uint8_t>(senkei);
        const int plan = choose_castle_plan(s);
        std::printf("%s opening %d plan %d distance %d\n", s ? "b" : "w", senkei, plan,
                    castle_plan_distance(s));
    }
}

int run_analyse(const Args& args) {
    int side = sente;
    std::string error;
    if (!set_up_node(args, side, error)) return fail(error);
    std::printf("stage %d side %s\n", game_stage, side ? "b" : "w");
    for (int s : {side, opponent_of(side)}) {
        const int king = cur_piece_list[king_slot(s)];
        plan_setup_side(s);
        std::printf("%s king %d danger %d zone %d\n", s ? "b" : "w", king, king_danger_level(s),
                    king ? king_zone_attack_level(s, king) : 0);
    }
    print_opening(args, side);
    prepare_node_values(side);
    print_node_values(side);
    return 0;
}

}  // namespace

void fill_game_line() {
    fill_game_line_before_root();
}

void install_castle_plans(const Args& args, int first, int second) {
    // The position set-up plays the handicap's start without naming the game's handicap;
    // the plans read it (set_up_position has checked the flag already).
    const std::string handicap = option_value(args, "--teai", "");
    if (!handicap.empty() && option_value(args, "--file", "").empty()) teai = std::stoi(handicap);
    reset_castle_template();
    reset_castle_plans();
    for (int s : {first, second}) {
        current_senkei = static_cast<std::uint8_t>(game_stage <= 2 ? classify_senkei(s) : 0);
        choose_castle_plan(s);
    }
}

bool set_up_engine_node(const Args& args, int& side, std::string& error) {
    return set_up_node(args, side, error);
}

QUENDO_ENGINE_SUBCOMMAND(
    "analyse",
    "  engine analyse [--teai N | --file FILE] [--moves M1,...] [--side b|w] [--stage S]\n"
    "                 [--level L] [--depth D]\n"
    "      prints the stage and, for the side then the other: its king square, its king\n"
    "      danger level (0-2) and the presence level of the enemy around its king (0-3);\n"
    "      then per side its opening class, castle plan (-1 none) and distance to it;\n"
    "      then the node values: both king-danger codes and the side's king-danger state,\n"
    "      each side's capture list (attacker target net gross) with its best gain, the\n"
    "      best gain and exchange flag, and the side's hanging targets",
    run_analyse);

}  // namespace quendo::cli
