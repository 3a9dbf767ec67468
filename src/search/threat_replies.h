// Replies to an opponent's mate threat: when the node move selection finds that the opponent
// threatens mate, the node's candidates are the side's defences after which the opponent's
// mate search fails, plus the side's own checks as counter-play.
#pragma once

namespace quendo {

// Fills cur_ply's list with the defences (gen_defence, the threat in cur_move) that survive the
// opponent's mate search of mate_depth plies (and, when quick_depth > 0, its quick search of
// quick_depth + 10) on the next ply, then the side's checks; prunes by the search line's
// history and sorts. Returns the count, or -1 when nothing is left. Each defence is played on
// cur_ply + 1; cur_ply, its pointers, the maps, the hand tallies, the key and the mate flag
// are put back on every exit, a stop (search_stop) included.
int threat_replies(int side, int mate_depth, int quick_depth);

// What the last threat_replies call did, for the node selection's trace and the tests: the
// capped mate depth, the defences generated, how many were searched, removed unsearched on a
// failed pawn-drop square and kept, and the checks added.
struct threat_reply_stats {
    int mate_depth = 0;
    int defences = 0;
    int searched = 0;
    int skipped_drops = 0;
    int kept = 0;
    int checks = 0;
};
extern threat_reply_stats threat_replies_last;

// mate_depth capped by search_level: 1 at levels 0-3, 3 at levels 4-5, 5 at levels 6-7.
int threat_mate_depth_cap(int mate_depth);

}  // namespace quendo
