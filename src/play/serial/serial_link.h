// The serial-line link of a game against a remote player on COM1..COM4: opened when the
// game starts, closed when it ends, with no handshake. Moves and results go out as lines of
// the chosen protocol and come back one byte at a time. The waits pump window messages and
// end when the user gives the stop command.
#pragma once

#include <string>

#include "position/position_stack.h"

namespace quendo {

// Opens the port of 通信設定 with its line settings: 0, or -1 when it cannot be opened or
// set (the caller shows "通信回線がオープンできません。").
int serial_open();
void serial_close();
// Sends a move (from, to, kind of the moving piece) or a result (0, code, 0): 0 or -1.
int serial_send_move(int from, int to, int piece);
// Waits for the peer's move: 0 a move checked on the root snapshot (a drop's from is the
// game board's hand slot) or a take-back request (to 2); 1 the game ends with the result in
// to (a user's stop gives 1); -1 a read error, an overlong line or bad input of protocols 0
// and 1; -2 bad input of protocol 2 (both with to 1).
int serial_receive_move(move_pair& move);
// One line with its end (LF, or CR too when stop_at_cr): 0, -3 no line end within 50 bytes,
// -2 the user stopped, -1 a byte of 0x80 or above or a closed port.
int serial_read_line(std::string& line, bool stop_at_cr);

}  // namespace quendo
