// Who plays a side: the values of player_type, as stored in the settings file. Kept apart from
// settings.h so that the command rules can read them without the settings' other names.
#pragma once

#include <cstdint>

namespace quendo {

inline constexpr std::uint8_t player_human = 0;
inline constexpr std::uint8_t player_computer = 1;
inline constexpr std::uint8_t player_serial = 2;  // a peer on a serial line
inline constexpr std::uint8_t player_tcpip = 3;   // a peer over TCP/IP

// A serial or TCP/IP side: its moves come from a peer. At most one side is remote.
constexpr bool is_remote_player(int type) {
    return type >= player_serial;
}

}  // namespace quendo
