// The brinkmate search: whether the side to move has a quiet move after which the opponent is
// threatened with mate and no defence removes the threat. The side's strongest attacking moves
// around the enemy king are tried; those that threaten mate are kept as candidates (with the
// threatened mating move in brinkmate_table), and a candidate that every defence leaves
// threatened is a brinkmate.
#pragma once

namespace quendo {

// 1: a brinkmate, its move in cur_move; 0: none, cur_ply's list holds the mate-threat moves;
// -1: stopped by the user. The flag is 1 for threats only (the think always passes 1).
int hissi_search(int side, int flag, int depth);
int hissi_filter(int side, int depth);
// The mate test of the search: the short mate search at depth 1, else the long search with the
// depth as its ply limit (50 ms when the time is 0). > 0 a mate, 0 none, -1 stopped.
int hissi_threat_test(int side, int mode, int depth, int time_ms);

}  // namespace quendo
