// Pasting and merging records from the clipboard. The pasted text goes through the same
// readers as a record file. Before the record is touched it is kept as its own KIF text
// (with the current move, the file names and the modified counter), so that a text that is
// no record, a refused merge, or the reading of the pasted record for a merge can put the
// record back exactly as it was.
#include "record/clipboard_import.h"

#include <vector>

#include "platform/codec.h"
#include "platform/platform.h"
#include "play/players.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "record/bookmarks.h"
#include "record/csa_reader.h"
#include "record/file_commands.h"
#include "record/file_commands_internal.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/record_state.h"
#include "settings/settings.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "shell/window_title.h"

namespace quendo {

namespace {

constexpr const char* kNoTextMessage = "クリップボードが使用できません。";
constexpr const char* kNotRecordMessage = "クリップボードの内容は、棋譜でも盤面でもありません。";
constexpr const char* kSizeOverMessage = "棋譜サイズオーバ：設定の棋譜最大を大きくして下さい。";

// The whole record as it stood before a paste or merge.
struct RecordKeep {
    std::string kif;
    std::vector<std::pair<int, int>> path;  // (from, to) of each move to the current node
    std::string file_path, file_name, name;
    int modified = 0;
    int rotated = 0;
    std::array<std::string, 2> names;

    void take() {
        kif = kifu_kif_text("");
        path.clear();
        for (const kifu_node* x = kifu_current; x && x != kifu_start_node(); x = kifu_parent(x))
            path.emplace_back(x->from, x->to);
        file_path = record_file_path;
        file_name = record_file_name;
        name = record_name;
        modified = kifu_modified_count;
        rotated = rotated_board;
        names = {player_names[0], player_names[1]};
    }

    void put_back() const {
        kifu_read_text(codec::to_cp932(kif));
        const kifu_node* x = kifu_start_node();
        for (auto it = path.rbegin(); it != path.rend() && x; ++it) {
            const kifu_node* c = x->child;
            while (c && !(c->from == it->first && c->to == it->second)) c = c->sibling;
            x = c;
        }
        if (x && x != kifu_start_node()) kifu_go_to_node(kifu_node_index(x));
        record_file_path = file_path;
        record_file_name = file_name;
        record_name = name;
        kifu_modified_count = modified;
        rotated_board = rotated;
        // Names the KIF text cannot tell apart from none (blank ones) come back as they were.
        player_names[0] = names[0];
        player_names[1] = names[1];
    }
};

bool ask_first_when_modified() {
    if (!save_confirm || kifu_pool.empty() || !kifu_modified()) return true;
    return ask_save_record() != platform::Answer::cancel;
}

// Whether the record holds anything a reading could have put there.
bool record_has_contents() {
    const kifu_node* start = kifu_start_node();
    if (!start) return false;
    if (start->child || !start->comment.empty() || custom_start_flag || teai != 0) return true;
    if (!player_names[0].empty() || !player_names[1].empty()) return true;
    for (const std::string& field : kifu_header)
        if (!field.empty()) return true;
    return false;
}

std::string_view next_line(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// The name of a "ファイル名：" line, or "" when the text has none.
std::string file_name_line(std::string_view text) {
    static constexpr std::string_view label = "ファイル名：";
    while (!text.empty()) {
        std::string_view line = next_line(text);
        if (line.substr(0, label.size()) == label)
            return codec::cp932_truncate(line.substr(label.size()), 511);
    }
    return std::string();
}

void redraw() {
    if (shell_hooks.record_changed) shell_hooks.record_changed();
    notify_position_changed();
}

using file_commands_detail::go_to_last_move;
using file_commands_detail::main_line_ends_interrupted;

// The clipboard's text, or "" with the message shown.
bool clipboard_record_text(std::string& text) {
    text = platform::clipboard_text();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        platform::show_error(kNoTextMessage, "エラー");
        return false;
    }
    return true;
}

void report_read_result(int r, const char* success) {
    if (r == -2)
        platform::show_error(kSizeOverMessage);
    else if (r < 0)
        platform::show_error("棋譜・盤面読込みエラー\n" + kifu_read_error);
    else
        platform::set_status_text(success);
}

int count_of_hand(const position_snapshot& p, int side, int kind) {
    int n = 0;
    for (int s = first_hand_slot; s < p.hand_end && s < board_bytes; ++s)
        if (is_piece(p.board[s]) && owner_of(p.board[s]) == side && (p.board[s] & 0x07) == kind)
            ++n;
    return n;
}

bool same_start(const position_snapshot& a, const position_snapshot& b) {
    for (int s = 11; s <= 99; ++s)
        if (is_board_square(s) && a.board[s] != b.board[s]) return false;
    for (int side : {sente, gote})
        for (int kind = kind_pawn; kind <= kind_rook; ++kind)
            if (count_of_hand(a, side, kind) != count_of_hand(b, side, kind)) return false;
    return true;
}

// One node of the pasted tree, kept while the record is put back for the merge.
struct PastedNode {
    kifu_node move;  // from, to, piece, seconds, comment (no links)
    std::string bookmark;
    int parent = -1;  // index into the list; -1 the start node
};

std::vector<PastedNode> pasted_tree() {
    std::vector<PastedNode> out;
    std::vector<std::pair<const kifu_node*, int>> stack;
    const kifu_node* start = kifu_start_node();
    if (start && start->child) stack.emplace_back(start->child, -1);
    while (!stack.empty()) {
        auto [x, parent] = stack.back();
        stack.pop_back();
        // Walk the line down, leaving each variation for later.
        while (x) {
            PastedNode n;
            n.move.from = x->from;
            n.move.to = x->to;
            n.move.piece = x->piece;
            n.move.seconds = x->seconds;
            n.move.comment = x->comment;
            if (const std::string* name = bookmark_name_of_node(x)) n.bookmark = *name;
            n.parent = parent;
            out.push_back(std::move(n));
            if (x->sibling) stack.emplace_back(x->sibling, parent);
            parent = static_cast<int>(out.size()) - 1;
            x = x->child;
        }
    }
    return out;
}

// Plays one pasted move at the current node (it follows an equal move or becomes a new
// branch): the node it reached, nullptr when it could not be added (-2 in status for a full
// pool).
kifu_node* add_pasted_move(const kifu_node& m, int& status) {
    int r = 0;
    if (m.is_result()) {
        r = kifu_apply_parsed_move(cur_move_no + 1, m.from, m.to, 0, m.seconds, "");
    } else if (m.is_drop()) {
        r = kifu_apply_parsed_move(cur_move_no + 1, 0, m.to, kind_of(m.piece), m.seconds, "");
    } else {
        r = kifu_apply_parsed_move(cur_move_no + 1, m.from, m.to, kind_of(m.piece), m.seconds, "");
    }
    if (r != 0) {
        status = r == -2 ? -2 : -1;
        return nullptr;
    }
    if (m.is_result()) {
        if (kifu_current && kifu_current->is_result()) return kifu_current;
        for (kifu_node* c = kifu_current ? kifu_current->child : nullptr; c; c = c->sibling)
            if (c->is_result() && c->to == m.to) return c;
        return nullptr;
    }
    return kifu_current;
}

}  // namespace

bool is_csa_text(std::string_view text) {
    while (!text.empty()) {
        std::string_view line = next_line(text);
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '\'') continue;
        line.remove_prefix(first);
        auto digit = [&](std::size_t i) {
            return line.size() > i && line[i] >= '0' && line[i] <= '9';
        };
        switch (line[0]) {
            case 'V':
                return digit(1);
            case 'N':
                return line.size() > 1 && (line[1] == '+' || line[1] == '-');
            case 'P':
                return digit(1) ||
                       (line.size() > 1 && (line[1] == 'I' || line[1] == '+' || line[1] == '-'));
            case '+':
            case '-':
                return digit(1) && digit(2) && digit(3) && digit(4);
            case '$':
                return line.size() > 1 && line[1] >= 'A' && line[1] <= 'Z';
            default:
                return false;
        }
    }
    return false;
}

int clip_read_record(std::string_view text) {
    const int modified = kifu_modified_count;
    std::string bytes = codec::to_cp932(text);
    int r = is_csa_text(text) ? kifu_read_csa_text(bytes) : kifu_read_text(bytes);
    // A pasted record is not a saved one: the counter stays as it was.
    kifu_modified_count = modified;
    std::string name = file_name_line(text);
    if (!name.empty()) {
        record_name = name;
        record_file_name = name;
        record_file_path = record_folder + name;
    }
    if (r == -2) return -2;
    if (r != 0) return -1;
    return record_has_contents() ? 1 : 0;
}

int clip_precheck_merge(std::string_view text) {
    RecordKeep keep;
    keep.take();
    const position_snapshot before = start_position;
    const int before_teai = teai;
    const int r = clip_read_record(text);
    int answer = 0;
    if (r < 0 || r == 0)
        answer = -1;
    else if (teai != before_teai)
        answer = 1;
    else if ((start_position.side_to_move & 0x80) != (before.side_to_move & 0x80))
        answer = 2;
    else if (!same_start(start_position, before))
        answer = 3;
    keep.put_back();
    return answer;
}

int paste_record_from_clipboard(int rotation) {
    if (!ask_first_when_modified()) return -3;
    std::string text;
    if (!clipboard_record_text(text)) return -3;
    RecordKeep keep;
    keep.take();
    if (app_mode != shell_mode::editing) {
        record_name = new_record_name;
        record_file_name = new_record_name;
        record_file_path = record_folder + new_record_name;
    }
    int r = clip_read_record(text);
    if (r == 0) {
        // Text without a record or a diagram: the record stays as it was.
        keep.put_back();
        redraw();
        platform::show_error(kNotRecordMessage);
        return 0;
    }
    rotated_board = rotation;
    record_read_partly = false;
    if (app_mode != shell_mode::editing) {
        update_frame_title();
        switch (on_load_display) {
            case 1:
                go_to_last_move();
                break;
            case 2:
                if (main_line_ends_interrupted()) go_to_last_move();
                break;
            default:
                break;
        }
    } else if (kifu_length() > 0) {
        kifu_truncate_after(0);
        platform::show_warning("盤面編集中なので、棋譜は消しました。", "警告");
    }
    redraw();
    report_read_result(r, "クリップボードから棋譜、盤面を読み込みました。");
    return r;
}

int merge_record_from_clipboard() {
    if (!ask_first_when_modified()) return 0;
    kifu_go_to_start();
    std::string text;
    if (!clipboard_record_text(text)) return 0;
    RecordKeep keep;
    keep.take();
    const position_snapshot before = start_position;
    const int before_teai = teai;

    int r = clip_read_record(text);
    const char* refusal = nullptr;
    if (r == 0)
        refusal = kNotRecordMessage;
    else if (r > 0 && teai != before_teai)
        refusal = "手合が違います。";
    else if (r > 0 && (start_position.side_to_move & 0x80) != (before.side_to_move & 0x80))
        refusal = "手番が違います。";
    else if (r > 0 && !same_start(start_position, before))
        refusal = "開始局面が違います。";
    if (r < 0 || refusal) {
        keep.put_back();
        redraw();
        if (refusal)
            platform::show_error(refusal);
        else
            report_read_result(r, "");
        return 0;
    }

    // What the pasted record brings: its tree, header, names and start comment.
    const std::vector<PastedNode> nodes = pasted_tree();
    const auto header = kifu_header;
    const auto names = player_names;
    const kifu_node* pasted_start = kifu_start_node();
    const std::string start_comment = pasted_start ? pasted_start->comment : std::string();
    const std::string* start_mark = bookmark_name_of_node(pasted_start);
    const std::string start_bookmark = start_mark ? *start_mark : std::string();

    keep.put_back();
    kifu_go_to_start();
    for (std::size_t i = 0; i < header.size(); ++i)
        if (!header[i].empty()) kifu_header[i] = header[i];
    for (std::size_t i = 0; i < 2; ++i)
        if (!names[i].empty()) player_names[i] = names[i];
    if (!start_comment.empty()) kifu_add_comment_to(kifu_start_node(), start_comment);
    if (!start_bookmark.empty()) bookmark_set(0, start_bookmark);

    const int saved_branching = kifu_branching;
    kifu_branching = 1;
    std::vector<int> reached(nodes.size(), -1);  // pool index each pasted node reached
    int status = 0;
    int at = 0;  // pool index of the current node
    for (std::size_t i = 0; i < nodes.size() && status == 0; ++i) {
        const PastedNode& n = nodes[i];
        int parent = n.parent < 0 ? 0 : reached[static_cast<std::size_t>(n.parent)];
        if (parent < 0) continue;  // its parent could not be added
        if (parent != at) {
            if (parent == 0)
                kifu_go_to_start();
            else
                kifu_go_to_node(parent);
        }
        kifu_node* node = add_pasted_move(n.move, status);
        if (!node) continue;
        reached[i] = kifu_node_index(node);
        at = kifu_node_index(kifu_current);
        if (!n.move.comment.empty()) kifu_add_comment_to(node, n.move.comment);
        if (!n.bookmark.empty()) bookmark_set(reached[i], n.bookmark);
    }
    kifu_branching = saved_branching;
    kifu_go_to_start();
    ++kifu_modified_count;
    update_frame_title();
    redraw();
    report_read_result(status == -2 ? -2 : 0, "クリップボードから棋譜を読み込み、合成しました。");
    return 1;
}

}  // namespace quendo
