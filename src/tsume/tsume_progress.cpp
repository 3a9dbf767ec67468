#include "tsume/tsume_progress.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "position/position_stack.h"
#include "record/notation.h"
#include "settings/settings.h"
#include "tsume/tsume_line.h"

namespace quendo {

namespace {

// The compact text of one move of the line, without padding.
std::string line_text(int ply, int previous_to) {
    const tsume_line_entry& e = tsume_line[ply];
    std::string text = kif_move_text(e.from, e.to, e.piece, previous_to, 0);
    rtrim_spaces(text);
    return text;
}

}  // namespace

void show_mate_search_progress(int kind, int n, int, int, int plies) {
    if (!thinking_display) return;
    const int root = tsume_root_ply;
    const int shown = plies <= 1 ? 1 : plies <= 3 ? 3 : 5;
    std::string line;
    for (int i = 0; i < shown && root + i < cur_ply + 1; ++i) {
        const tsume_line_entry& e = tsume_line[root + i];
        if (!e.to) break;
        if (i > 0) line += (e.piece & 0x80) ? "▲" : "▽";
        line += line_text(root + i, i > 0 ? tsume_line[root + i - 1].to : 0);
    }
    char buffer[512];
    if (kind == 0)
        std::snprintf(buffer, sizeof buffer, "%2d手詰、%sを読んでいます...", n, line.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "進行度：%2d、読み：%s", n, line.c_str());
    platform::set_status_left(buffer);
}

}  // namespace quendo
