// What the attack maps were last built from.
//
// build_attack_maps remembers the board squares and piece list it built the maps from, and a
// later build on the same bytes keeps the maps as they are: the search asks for the maps of
// one position many times over. Whoever writes the maps other than by a build (putting back
// saved maps) calls forget_attack_map_origin, so that the next build_attack_maps builds in
// full.
#pragma once

namespace quendo {

void forget_attack_map_origin();

}  // namespace quendo
