// Saving a record as a CSA file. CSA holds one line of moves, so the main line is written
// (names, header fields the format knows, the start position, moves with their times, the
// result); comments go into "'" lines, which CSA readers skip.
#include <cstdio>

#include "platform/files.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/file_commands.h"
#include "record/kif_writer.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"

namespace quendo {

namespace {

void comment_lines(std::string& out, const std::string& comment) {
    std::size_t start = 0;
    while (start < comment.size()) {
        std::size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        out += "'" + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
}

void position_lines(std::string& out) {
    const position_snapshot& p = start_position;
    if (!custom_start_flag && teai == teai_even) {
        out += "PI\n";
    } else {
        append_csa_board_rows(out, p.board);
        for (int side : {sente, gote}) {
            std::string hand;
            for (int s = first_hand_slot; s < p.hand_end && s < board_bytes; ++s) {
                int code = p.board[s];
                if (is_piece(code) && owner_of(code) == side && (code & 0x07) != 0)
                    hand += "00" + std::string(csa_piece_code(code & 0x07));
            }
            if (!hand.empty()) out += std::string(side == sente ? "P+" : "P-") + hand + "\n";
        }
    }
    out += (p.side_to_move & 0x80) ? "+\n" : "-\n";
}

// Whether a CSA file read back gives the whole record: the format keeps the names, the start
// position and the main line's moves and times, but no variation, bookmark, comment or
// header field (the "$" and "'" lines are skipped when read).
bool csa_keeps_whole_record() {
    if (bookmark_count() > 0) return false;
    for (const std::string& field : kifu_header)
        if (!field.empty()) return false;
    // Every variation branches off the main line somewhere: a sibling of a main-line node.
    for (const kifu_node* node = kifu_start_node(); node; node = node->child)
        if (node->sibling || !node->comment.empty()) return false;
    return true;
}

}  // namespace

std::string kifu_csa_text() {
    std::string out = "V2.2\n";
    out += "N+" + player_names[1] + "\n";
    out += "N-" + player_names[0] + "\n";
    struct HeaderKey {
        int field;
        const char* key;
    };
    static constexpr HeaderKey kKeys[] = {
        {hdr_kisen, "$EVENT:"},           {hdr_place, "$SITE:"},
        {hdr_start_time, "$START_TIME:"}, {hdr_end_time, "$END_TIME:"},
        {hdr_time_limit, "$TIME_LIMIT:"}, {hdr_sengata, "$OPENING:"}};
    for (const HeaderKey& k : kKeys) {
        const std::string& value = kifu_header[static_cast<std::size_t>(k.field)];
        if (!value.empty()) out += k.key + value + "\n";
    }
    position_lines(out);
    const kifu_node* start = kifu_start_node();
    if (start) comment_lines(out, start->comment);
    for (const kifu_node* node = start ? start->child : nullptr; node; node = node->child) {
        std::string move = csa_move_text(node);
        if (!move.empty()) {
            out += move + "\n";
            if (!node->is_result()) out += "T" + std::to_string(node->seconds) + "\n";
        }
        comment_lines(out, node->comment);
        if (node->is_result()) break;
    }
    return out;
}

int save_csa_file(const std::string& path) {
    std::string bytes = kifu_file_bytes(kifu_csa_text());
    if (!files::write_atomic(path, bytes)) return 1;
    // What the file cannot hold stays unsaved, so leaving still asks about it.
    if (csa_keeps_whole_record()) kifu_modified_count = 0;
    return 0;
}

}  // namespace quendo
