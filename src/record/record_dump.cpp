/*
 * Turns the current record into plain text, either whole or as its main line alone. The full dump
 * runs from header and players through the start position to the move tree, which it walks with
 * its own stack instead of recursion. Free text is escaped on the way, so a line break inside a
 * field or comment cannot split a line of the dump. Both forms follow raw node pointers, so the
 * tree must not change while they run.
 */
#include "record/record_dump.h"

#include <vector>

#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/notation.h"
#include "record/players.h"
#include "record/record_state.h"

namespace quendo {

namespace {

// The backslash is doubled too, so a backslash and an n typed by the user stay distinct from a
// real line break.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Indexed like kifu_header, so the order must follow the header indexes. A label missing at the
// end would leave a null pointer that record_dump adds to a string.
const char* const kHeaderLabels[kifu_header_count] = {
    "棋戦",     "表題",   "戦型", "開始日時", "終了日時", "持ち時間", "場所",   "掲載",
    "作品番号", "作品名", "作者", "発表誌",   "発表年月", "出典",     "完全性", "分類",
    "受賞",     "手数",   "備考", "user1",    "user2",    "user3",    "user4",  "user5"};

// Hand pieces sit in the same array as the board, from first_hand_slot up to hand_end, and are
// matched by kind and side bit together. Each one adds its own entry, so two pawns give 00FU00FU.
void dump_start(std::string& out) {
    const position_snapshot& p = start_position;
    append_csa_board_rows(out, p.board);
    for (int side : {sente, gote}) {
        out += side == sente ? "P+" : "P-";
        // Hands are listed by kind, so that the order of the hand slots does not matter.
        for (int kind = kind_rook; kind >= kind_pawn; --kind)
            for (int s = first_hand_slot; s < p.hand_end && s < board_bytes; ++s)
                if (p.board[s] == (kind | side)) out += "00" + std::string(csa_piece_code(kind));
        out += "\n";
    }
    out += (p.side_to_move & 0x80) ? "+\n" : "-\n";
}

}  // namespace

std::string record_dump() {
    std::string out;
    for (int i = 0; i < kifu_header_count; ++i) {
        const std::string& v = kifu_header[static_cast<std::size_t>(i)];
        if (!v.empty()) out += std::string("header ") + kHeaderLabels[i] + ": " + escaped(v) + "\n";
    }
    out += "sente: " + escaped(player_names[1]) + "\n";
    out += "gote: " + escaped(player_names[0]) + "\n";
    out += "teai: " + std::to_string(teai) + "\n";
    out += "custom: " + std::to_string(custom_start_flag) + "\n";
    out += "rotated: " + std::to_string(rotated_board) + "\n";
    dump_start(out);
    const kifu_node* start = kifu_start_node();
    // Without a start node the dump ends after the start position, with no node lines and no
    // result line.
    if (!start) return out;
    auto node_line = [&](const kifu_node* x, int n, const std::string& path) {
        out += std::to_string(n) + " " + (path.empty() ? "-" : path) + " ";
        out += n == 0 ? std::string("start") : csa_move_text(x);
        // csa_move_text gives nothing for a result without a CSA word, so its code is written to
        // keep such results apart.
        if (n > 0 && x->is_result() && csa_result_word(x->to).empty())
            out += "%RESULT" + std::to_string(x->to);
        out += " T" + std::to_string(n == 0 ? 0 : x->seconds);
        if (!x->comment.empty()) out += " comment:\"" + escaped(x->comment) + "\"";
        if (const std::string* name = bookmark_name_of_node(x))
            out += " bookmark:\"" + escaped(*name) + "\"";
        out += "\n";
    };
    node_line(start, 0, "");
    // A branch still to be walked: its first node, that node's move number, the path of the line
    // it leaves, and its place among the siblings, counted from 1.
    struct Pending {
        const kifu_node* node;
        int n;
        std::string path;
        int variation;
    };
    std::vector<Pending> pending;
    if (start->child) pending.push_back({start->child, 1, "", 1});
    while (!pending.empty()) {
        Pending p = std::move(pending.back());
        pending.pop_back();
        const kifu_node* x = p.node;
        int n = p.n;
        std::string path = p.path;
        int variation = p.variation;
        while (x) {
            // Only a later sibling extends the path: the second choice at move 3 of the main line
            // gets "3:2", its continuation keeps "3:2", and a second choice at move 4 below it
            // gets "3:2/4:2".
            if (variation > 1)
                path +=
                    (path.empty() ? "" : "/") + std::to_string(n) + ":" + std::to_string(variation);
            node_line(x, n, path);
            // p.path still lacks this node's own suffix here, so the sibling after "3:2" becomes
            // "3:3" and not "3:2/3:3".
            if (x->sibling) pending.push_back({x->sibling, n, p.path, variation + 1});
            // Depth-first: the continuation first, then the variations (latest found first,
            // which is the deepest).
            x = x->child;
            ++n;
            variation = 1;
            p.path = path;
        }
    }
    const kifu_node* last = start;
    while (last->child) last = last->child;
    // A main line that is empty or ends in an ordinary move gives -1.
    out += "result: " + std::to_string(last != start && last->is_result() ? last->to : -1) + "\n";
    return out;
}

std::string record_main_line_csa() {
    std::string out;
    const kifu_node* start = kifu_start_node();
    if (!start) return out;
    bool timed = false;
    // One node with a nonzero time is enough to give every move a time, so moves of 0 seconds then
    // show ",T0".
    for (const kifu_node* x = start->child; x; x = x->child)
        if (x->seconds) timed = true;
    for (const kifu_node* x = start->child; x; x = x->child) {
        std::string text = csa_move_text(x);
        // A result without a CSA word leaves no line at all here, unlike in record_dump.
        if (text.empty()) continue;
        out += text;
        if (timed && !x->is_result()) out += ",T" + std::to_string(x->seconds);
        out += "\n";
    }
    return out;
}

}  // namespace quendo
