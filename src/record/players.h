// The two players of the game: their display names.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quendo {

// Player names by side index: [1] sente's, [0] gote's (UTF-8; at most 79 CP932 bytes each
// where a file or dialog limits them).
extern std::array<std::string, 2> player_names;
inline constexpr std::size_t player_name_max_bytes = 79;

}  // namespace quendo
