// The developer's board file ".di2": the current position as the engine holds it (side to
// move, move number, handicap code and the piece list of ply 0 with the byte on each piece's
// place), with the current move's comment and the players' names, for looking at positions
// outside the program.
#pragma once

#include <string>

namespace quendo {

// The folder of the last .di2 file written ("" until one was written).
extern std::string di2_folder;

// The file's text (UTF-8, LF line ends): the current move's comment lines, each behind "*",
// or an empty line; the two name lines; "%x %d %d" of teban, cur_move_no and teai; then
// "%d %x " of place and byte for the 40 piece-list slots, ten to a line.
std::string board_di2_text();

// The developer command save_di2: asks for a name (an automatic one proposed, ".di2" added
// when missing, the question before replacing a file) and writes the file in CP932 with CR
// LF. True when a file was written.
bool save_board_di2();

}  // namespace quendo
