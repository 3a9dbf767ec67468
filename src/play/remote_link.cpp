/*
 * Fills the game's link hooks and the chat hook with functions that choose between serial line and
 * TCP/IP anew at each call, from the current player_type.
 */
#include "play/remote_link.h"

#include "platform/platform.h"
#include "play/engine_link.h"
#include "play/net/net_link.h"
#include "play/serial/serial_link.h"
#include "program/shell_hooks.h"
#include "settings/settings.h"

namespace quendo {

namespace {

bool serial_plays() {
    return player_type[0] == player_serial || player_type[1] == player_serial;
}

bool open_link() {
    // One serial side is enough to choose the serial line; every other pairing falls through to
    // the network.
    if (serial_plays()) {
        if (serial_open() == 0) return true;
        platform::show_error("通信回線がオープンできません。");
        return false;
    }
    return net_open_link() == 0;
}

void close_link() {
    // Closes both without asking player_type, which may have changed since the link was opened.
    serial_close();
    net_close_link();
}

}  // namespace

void install_remote_links() {
    game_links.open_remote_link = open_link;
    game_links.close_remote_link = close_link;
    game_links.receive_remote_move = [](move_pair& move) {
        return serial_plays() ? serial_receive_move(move) : net_receive_move(move);
    };
    game_links.send_to_peer = [](int from, int to, int kind) {
        return (serial_plays() ? serial_send_move(from, to, kind)
                               : net_send_move(from, to, kind)) == 0;
    };
    // Chat goes to the network link even when serial_plays() is true.
    shell_hooks.net_send_message = [](const std::string& line) {
        return net_send_message(line) == 0;
    };
}

}  // namespace quendo
