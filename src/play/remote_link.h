// The remote side of a game: the serial-line link when a side's player type is 2, the
// TCP/IP link when it is 3, installed into the game's doors (game_links) and into the
// comment editor's chat line.
#pragma once

namespace quendo {

void install_remote_links();

}  // namespace quendo
