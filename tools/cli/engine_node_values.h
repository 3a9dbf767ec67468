// The node values of the shared position analysis on the driver's position: both kings'
// danger state, both capture lists with their gains, the hanging targets.
#pragma once

#include <string>

#include "command.h"

namespace quendo::cli {

// Sets up ply 0 and the node state from the position flags and --side, --stage, --level,
// --depth (defined with engine analyse); false with a message.
bool set_up_engine_node(const Args& args, int& side, std::string& error);

// The opening class and castle plan of each side as a think chooses them from a fresh game
// state (the classes of game stages 0-2; class 0 after), `first` side's first: current_senkei
// ends as the class of `second`. Reads --teai when the position did not come from a file.
void install_castle_plans(const Args& args, int first, int second);

// The game's moves before the root (game_line_before_root) from the record, as the think
// fills them.
void fill_game_line();

// Reads --ply's value (0 to 99); false when it is not one.
bool read_ply(const std::string& text, int& ply);
// Makes ply `ply` a copy of ply 0 and the current ply, with its hands recounted and its attack
// maps built (at ply 0 only the recount and the maps).
void lift_node_to_ply(int ply);

// Fills the node values for the side to move `side` on cur_ply: the king-danger state, the
// side's capture list and the opponent's, the best gains and the exchange flag, and (below
// depth 3) the hanging targets.
void prepare_node_values(int side);

// Reads a move of the side on cur_ply: FROM a board square holding a piece of the side, or a
// CSA kind name (FU KY KE GI KI KA HI) for a drop from its hand; TO a board square, "+" after
// it to promote. False with a message.
bool read_move(const std::string& from_text, const std::string& to_text, int side, int& from,
               int& to, std::string& error);

// Prints the values prepare_node_values filled.
void print_node_values(int side);

}  // namespace quendo::cli
