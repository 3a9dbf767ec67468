// What the attack maps were last built from.
//
// build_attack_maps remembers the board squares and piece list it built the maps from, and a
// later build on the same bytes keeps the maps as they are: the search asks for the maps of
// one position many times over. Whoever writes the maps other than by a build (putting back
// saved maps) calls forget_attack_map_origin, so that the next build_attack_maps builds in
// full.
#pragma once

#include <cstdint>

namespace quendo {

void forget_attack_map_origin();

// Names the contents of the maps: every build that writes them takes a new number, never
// given before, and whoever puts saved maps back puts back the number they had. Equal numbers
// mean byte-identical maps, so a cache of answers read from the maps need not compare them.
std::uint64_t attack_map_stamp();
void set_attack_map_stamp(std::uint64_t stamp);
// For a writer of the maps other than a build (a test's edit): a new number, and the next
// build_attack_maps builds in full.
void attack_maps_written();

}  // namespace quendo
