/*
 * Turns second counts into clock text; the node and move-number forms look up the seconds and the
 * side's total and share one formatter.
 */
#include "record/time_text.h"

#include <cstdio>

#include "record/kifu_tree.h"

namespace quendo {

std::string format_hms(int seconds) {
    if (seconds < 0) seconds = 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", (seconds / 3600) % 100, (seconds / 60) % 60,
                  seconds % 60);
    return buf;
}

std::string move_time_text_of(int seconds, int total) {
    char buf[48];
    // Minutes are not carried into hours here: 3725 seconds give "62:05/".
    std::snprintf(buf, sizeof buf, "%2d:%02d/", seconds / 60, seconds % 60);
    return buf + format_hms(total);
}

std::string move_time_text(const kifu_node* node) {
    return move_time_text_of(node ? node->seconds : 0, kifu_side_time_of_node(node));
}

std::string move_time_text_at(int move_number) {
    return move_time_text(kifu_node_at(move_number));
}

}  // namespace quendo
