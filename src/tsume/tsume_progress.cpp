#include "tsume/tsume_progress.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/position_stack.h"
#include "position/tsume_line.h"
#include "program/shell_state.h"
#include "record/notation.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "tsume/tsume_state.h"

namespace quendo {

namespace {

constexpr std::string_view ideographic_blank = "　";

// The number of bytes of the UTF-8 character starting at text[i].
std::size_t char_bytes(const std::string& text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
}

// Whether the destination lies on file 1 or 9 (the files a knight or a bishop cannot come
// to from two sides).
bool edge_file(int to) {
    const int file = target_of(to) / 10;
    return file == 1 || file == 9;
}

bool corner(int to) {
    const int square = target_of(to);
    return square == 11 || square == 19 || square == 91 || square == 99;
}

// Whether a drop of this kind onto `to` is the only way the piece can get there: a pawn
// always reads without 打; a lance on the far rank from its side, a knight on the two far ranks.
bool drop_mark_redundant(const std::string& name, int to, bool sente_piece) {
    const int rank = target_of(to) % 10;
    if (name == "歩") return true;
    if (name == "香") return sente_piece ? rank == 9 : rank == 1;
    if (name == "桂") return sente_piece ? rank >= 8 : rank <= 2;
    return false;
}

// The board move's source square may go when no other piece of that name could come there.
bool source_redundant(const std::string& name, int to) {
    if (name == "歩" || name == "香" || name == "玉") return true;
    if (name == "桂") return edge_file(to);
    if (name == "歩成" || name == "香成") return true;
    if (name == "桂成") return edge_file(to);
    if (name == "角成") return corner(to);
    return false;
}

}  // namespace

std::string root_move_text(int from, int to, int keep) {
    int mark_style = gaiji_display ? 3 : 1;
    if (notation_style & 1) ++mark_style;
    if (notation_style <= 1) return kif_move_text_on_board(mark_style, from, to, 10);
    std::string text = move_text_on_board(1, mark_style, from, to, 0);
    if (!keep && codec::cp932_width(text) == 8) text += ideographic_blank;
    return text;
}

std::string line_move_text(int from, int to, int piece, int previous_to) {
    std::string text = kif_move_text_padded(from, to, piece, previous_to);
    // The destination (two characters, "同　" included), then the piece name up to 打 or (.
    std::size_t i = 0;
    for (int n = 0; n < 2 && i < text.size(); ++n) i += char_bytes(text, i);
    const std::size_t name_start = i;
    const std::size_t drop = text.find("打", name_start);
    const std::size_t paren = text.find('(', name_start);
    if (paren != std::string::npos) {
        const std::string name = text.substr(name_start, paren - name_start);
        if (source_redundant(name, to)) text.erase(paren);
    } else if (drop != std::string::npos) {
        const std::string name = text.substr(name_start, drop - name_start);
        if (drop_mark_redundant(name, to, (piece & sente) != 0))
            text.erase(drop, std::string_view("打").size());
    }
    if (text.rfind("同", 0) == 0) {
        const std::size_t after = std::string_view("同").size();
        if (text.compare(after, ideographic_blank.size(), ideographic_blank) == 0)
            text.erase(after, ideographic_blank.size());
    }
    rtrim_spaces(text);
    return text;
}

void show_mate_search_progress(int kind, int n, int from, int to, int plies) {
    show_mate_search_progress(kind, n, from, to, plies, 0);
}

bool ponder_search_silent() {
    return current_stop_consumer() == stop_consumer::ponder && pondering.load() != 0;
}

void show_mate_search_progress(int kind, int n, int, int, int plies, int free_percent) {
    if (app_mode == shell_mode::match || app_mode == shell_mode::match_piece_held ||
        !thinking_display || ponder_search_silent())
        return;
    const int root = tsume_root_ply;
    const tsume_line_entry& first = tsume_line[root];
    // The first move is read on the board of the root; the search stands deeper.
    const int ply = cur_ply;
    cur_ply = root;
    refresh_cur_pointers();
    std::string line = root_move_text(first.from, first.to, plies != 1);
    cur_ply = ply;
    refresh_cur_pointers();
    if (plies != 1) {
        const int shown = plies > 3 ? 5 : 3;
        for (int i = 1; i < shown && root + i < tsume_max_ply; ++i) {
            const tsume_line_entry& e = tsume_line[root + i];
            if (!e.from || !e.to) break;
            line += (e.piece & sente) ? "▲" : "▽";
            line += line_move_text(e.from, e.to, e.piece, tsume_line[root + i - 1].to);
        }
    }
    char buffer[512];
    if (kind == 0)
        std::snprintf(buffer, sizeof buffer, "%2d手詰、%sを読んでいます...", n, line.c_str());
    else
        std::snprintf(buffer, sizeof buffer, "進行度：%2d、読み：%s、空きメモリ：%d%%", n,
                      line.c_str(), free_percent);
    platform::set_status_left(buffer);
}

}  // namespace quendo
