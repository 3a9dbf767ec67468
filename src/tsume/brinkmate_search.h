// The brinkmate search: whether the side to move has a quiet move after which the opponent is
// threatened with mate and no defence removes the threat. The side's strongest attacking moves
// around the enemy king are tried; those that threaten mate are kept as candidates (with the
// threatened mating move in brinkmate_table), and a candidate that every defence leaves
// threatened is a brinkmate.
//
// Every exit (a stop and the time budget included) leaves cur_ply, the position, the key, the
// hand tallies, the attack maps, the flags and mate_result_store_on as the caller had them; on
// 0 and -1 cur_move too. Only cur_ply's list, the scratch lists of the two plies above it,
// search_line of those plies and brinkmate_table are written.
#pragma once

#include <cstdint>
#include <vector>

namespace quendo {

// 1: a brinkmate, its move in cur_move; 0: none, cur_ply's list holds the mate-threat moves
// (priority from the attack generator + 100, at most 255, tag tag_brinkmate) in the order
// found, brinkmate_table entry i holding the threat of list entry i; -1: stopped by the user.
// `threats_only` is 1 for threats only (the think always passes 1). budget_ms > 0 caps the whole
// search: each threat test gets at most what is left of it, and when nothing is left the
// search ends with 0 and the threats found so far. 0: no cap beyond 50 ms per threat test.
int hissi_search(int side, int threats_only, int depth, int budget_ms = 0);
int hissi_filter(int side, int depth, int budget_ms = 0);
// The mate test of the search: the short mate search at depth 1, else the long search with the
// depth as its ply limit (50 ms when the time is 0); `search_mode` is handed to either as its
// mode. > 0 a mate (its first move in cur_move),
// 0 or below none, -1 stopped. Never throws for a stop.
int hissi_threat_test(int side, int search_mode, int depth, int time_ms);

// The candidates a brinkmate search tries by search_level: 9 below level 3, 20 below 5, else 25.
int hissi_candidate_cap(int level);

// When hissi_trace_on is set, hissi_filter appends one step per candidate it tried: the move,
// its priority from the attack generator, whether it threatened mate, the first defence that
// stopped the threat (from 0 when none did) and whether that removed the candidate again.
struct hissi_step {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t priority = 0;
    bool threat = false;
    std::uint8_t defence_from = 0;
    std::uint8_t defence_to = 0;
    bool removed = false;
};
extern bool hissi_trace_on;
extern std::vector<hissi_step> hissi_trace;

}  // namespace quendo
