// The TCP/IP link of a game against a remote player: one side listens on port 12000, the
// other connects to an address the user types; the handshake checks that both play the
// same handicap and swaps the players' names; then moves, results and chat lines go both
// ways. Everything runs on the UI thread; the waits pump window messages and end when the
// user gives the stop command (user_abort).
#pragma once

#include <functional>
#include <string>

#include "position/position_stack.h"

namespace quendo {

// 1 while the link is up (after a successful open, until it is closed).
extern int net_link_up;
// 1 while a message, a connection or a caller is awaited: the stop command then reads
// "受信の中止".
extern int net_waiting;
// The address last entered in this run: the address dialog's initial text.
extern std::string net_last_address;

// What the link asks of the window: the address of the listening peer (false: cancelled;
// the text comes in as the last address and goes out as the entry), and the toolbar's
// stop-receiving button while the link is set up.
struct NetLinkView {
    std::function<bool(std::string& address)> ask_address;
    std::function<void(bool receiving)> stop_button;
};
extern NetLinkView net_link_view;

// Opens the link for the game about to start (a side's player type is 3): 0 up, -1 no
// TCP/IP at all, -4 the address dialog was cancelled, -2 any other failure. The menus are
// unlocked again on every return.
int net_open_link();
int net_connect();
int net_listen();
// The next message (UTF-8): 0, -1 read error or closed connection, -2 the user stopped.
int net_wait_message(std::string& out);
// Sends a text with its NUL: 0, or -1 when there is no connection or the send failed.
int net_send_message(const std::string& text);
// Sends a move (from, to, kind of the moving piece) or a result (0, code, 0): 0 or -1.
int net_send_move(int from, int to, int piece);
// Waits for the peer's move: 0 a move checked on the root snapshot, or a take-back request
// (to 2); 1 the game ends with the result in to (a user's stop gives 1); -1 a read error or
// closed connection, -2 bad input (both with to 1).
int net_receive_move(move_pair& move);
void net_close();
void net_close_link();

}  // namespace quendo
