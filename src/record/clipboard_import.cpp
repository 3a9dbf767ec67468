// Pasting and merging records from the clipboard. The pasted text goes through the same
// readers as a record file. Before the record is touched it is kept as its own KIF text
// (with the current move, the file names and the modified counter), so that a text that is
// no record, a refused merge, or the reading of the pasted record for a merge can put the
// record back exactly as it was.
#include "record/clipboard_import.h"

#include <optional>
#include <vector>

#include "platform/codec.h"
#include "platform/platform.h"
#include "position/board_edit.h"
#include "position/position_stack.h"
#include "position/setup.h"
#include "position/snapshot.h"
#include "position/types.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/bookmarks.h"
#include "record/csa_reader.h"
#include "record/file_commands.h"
#include "record/file_commands_internal.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/kifu_words.h"
#include "record/players.h"
#include "record/record_state.h"
#include "settings/settings.h"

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
    if (start->child || !start->comment.empty() || custom_start_flag || teai != teai_even)
        return true;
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

void redraw() {
    if (shell_hooks.record_changed) shell_hooks.record_changed();
    notify_position_changed();
}

using file_commands_detail::go_to_last_move;
using file_commands_detail::main_line_ends_interrupted;

// The clipboard's text: false with the message shown when it holds no text at all.
bool clipboard_record_text(std::string& text) {
    if (!platform::clipboard_has_text()) {
        platform::show_error(kNoTextMessage, "エラー");
        return false;
    }
    text = platform::clipboard_text();
    return true;
}

// Shows the record where the setting 棋譜読込局面 says: the last move, the last move when the
// main line ends interrupted, or the start.
void go_to_on_load_position() {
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
    kifu_node move;                       // from, to, piece, seconds, comment (no links)
    std::optional<std::string> bookmark;  // a name may be empty
    int parent = -1;                      // index into the list; -1 the start node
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

// Paste reads lines of up to 8000 bytes (counted in the record's CP932); the rest of a longer
// line is the next line. A CR is dropped only before a LF.
constexpr std::size_t kClipLineBytes = 8000;

std::string_view clip_next_line(std::string_view& rest) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (line.size() > kClipLineBytes) {
        // UTF-8 never takes fewer bytes than CP932, so only such lines can be too long.
        const std::size_t cut = codec::cp932_truncate(line, kClipLineBytes).size();
        if (cut < line.size()) {
            line = line.substr(0, cut);
            rest.remove_prefix(cut);
            return line;
        }
    }
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

enum class VariationLine { none, number, bare };

// A "分岐：" or "変化：" line: whether it gives a move number (stored in n) or none.
VariationLine variation_line(std::string_view text, int& n) {
    if (!starts_with(text, "分岐：") && !starts_with(text, "変化：")) return VariationLine::none;
    text = skip_blanks(text.substr(std::string_view("分岐：").size()));
    n = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && n < 100000000)
        n = n * 10 + (text[digits++] - '0');
    if (digits == 0) {
        while (fullwidth_digit(text) >= 0 && n < 100000000) {
            n = n * 10 + fullwidth_digit(text);
            text.remove_prefix(3);
            ++digits;
        }
    }
    return digits > 0 ? VariationLine::number : VariationLine::bare;
}

enum class LineOutcome { next, stop, failed, pool_full };

LineOutcome clip_read_line(std::string_view line, bool merging) {
    // A variation steps back to the move before it, and the lines after a result are read
    // again. At the start of a line a variation word without a number ends the text; after
    // blanks such a line is left alone.
    if (cur_move_no > 0) {
        int n = 0;
        const bool indented = skip_blanks(line).size() != line.size();
        switch (variation_line(skip_blanks(line), n)) {
            case VariationLine::number:
                kifu_modosu_to(n - 1);
                kif_reading.ended = false;
                return LineOutcome::next;
            case VariationLine::bare:
                return indented ? LineOutcome::next : LineOutcome::stop;
            case VariationLine::none:
                break;
        }
    }
    // "#" lines are remarks here, even those a file's header reader would take.
    if (!line.empty() && line[0] == '#') return LineOutcome::next;
    std::string_view after_blanks = line;
    while (!after_blanks.empty() && (after_blanks[0] == ' ' || after_blanks[0] == '\t'))
        after_blanks.remove_prefix(1);
    if (!after_blanks.empty() && after_blanks[0] == '*') {
        kifu_add_comment_to(kifu_node_at(kifu_length()), after_blanks.substr(1));
        return LineOutcome::next;
    }
    if (!line.empty() && line[0] == '&') {
        // A bookmark line names the node even with an empty name.
        if (kifu_node* node = kifu_node_at(kifu_length()))
            bookmark_set(kifu_node_index(node), line.substr(1));
        return LineOutcome::next;
    }
    // Once a result has closed the moves, nothing but the lines above counts until the next
    // variation: a header after the moves does not change the record's.
    if (kif_reading.ended) return LineOutcome::next;
    static constexpr std::string_view kFileName = "ファイル名：";
    if (starts_with(line, kFileName)) {
        // The pasted name is a file name, not a path: only what follows its last slash counts,
        // so that the save questions, which write the record folder's file of this name, stay
        // in that folder ("../../x" or "/dev/null" would reach out of it). A name with nothing
        // left is no name: the record stays as a text without a name line leaves it.
        std::string name = codec::cp932_truncate(line.substr(kFileName.size()), 511);
        name.erase(0, name.find_last_of('/') + 1);
        if (!merging && !name.empty() && name != "." && name != "..") {
            record_name = name;
            record_file_name = record_name;
            record_file_path = record_folder + record_name;
        }
        return LineOutcome::next;
    }
    if (kifu_read_handicap_turn(line) == 1) return LineOutcome::next;
    if (kifu_read_header_line(line)) return LineOutcome::next;
    const int names = kifu_read_names_hands(line);
    if (names < 0) {
        kifu_read_error = "持駒が多すぎます。";
        return LineOutcome::failed;
    }
    if (names == 1) return LineOutcome::next;
    if (!kif_reading.setup_done) {
        const int row = kifu_read_board_row(line, kif_reading.board_row);
        if (row == 1) {
            custom_start_flag = 1;
            ++kif_reading.board_row;
            return LineOutcome::next;
        }
        if (row < 0) {
            kifu_read_error = "盤面の行が読めません。";
            return LineOutcome::failed;
        }
        if (looks_like_move_line(line) && kifu_read_setup() != 0) return LineOutcome::failed;
    }
    int r = kifu_read_kif_line(line);
    if (r <= 0 && r != -2) r = kifu_read_ki2_line(line);
    if (r == -2) return LineOutcome::pool_full;
    if (r < 0) return LineOutcome::failed;
    if (r == 2) kif_reading.ended = true;
    return LineOutcome::next;
}

// Reads a KIF, KI2 or diagram text into the record, replacing it: 0, -1 a line could not
// be read (kifu_read_error says which), -2 the record pool is full. What was read before a
// failure stays, and ply 0 is at the start of the record in every case.
int clip_read_lines(std::string_view text, bool merging) {
    if (kifu_pool.empty() && kifu_alloc_pool() != 0) return -2;
    const int saved_branching = kifu_begin_reading();

    // The clipboard's text ends at its first NUL.
    text = text.substr(0, text.find('\0'));
    int result = 0;
    while (!text.empty()) {
        const LineOutcome o = clip_read_line(clip_next_line(text), merging);
        if (o == LineOutcome::next) continue;
        if (o == LineOutcome::failed) result = -1;
        if (o == LineOutcome::pool_full) result = -2;
        break;
    }
    if (kifu_read_setup() != 0 && result == 0) result = -1;
    kifu_branching = saved_branching;
    kifu_reset_to_start();
    return result;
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

int clip_read_record(std::string_view text, bool merging) {
    const int modified = kifu_modified_count;
    int r = 0;
    if (is_csa_text(text)) {
        r = kifu_read_csa_text(codec::to_cp932(text));
        r = r == -2 ? -2 : (r != 0 ? -1 : 0);
    } else {
        r = clip_read_lines(text, merging);
    }
    // A pasted record is not a saved one: the counter stays as it was.
    kifu_modified_count = modified;
    if (r < 0) return r;
    return record_has_contents() ? 1 : 0;
}

int clip_precheck_merge(std::string_view text) {
    RecordKeep keep;
    keep.take();
    const position_snapshot before = start_position;
    const int before_teai = teai;
    const int r = clip_read_record(text, true);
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
    // An empty text reads nothing and says nothing.
    if (text.empty()) return -3;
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
        go_to_on_load_position();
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
    if (!clipboard_record_text(text) || text.empty()) return 0;
    RecordKeep keep;
    keep.take();
    const position_snapshot before = start_position;
    const int before_teai = teai;

    int r = clip_read_record(text, true);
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
    std::optional<std::string> start_bookmark;
    if (const std::string* mark = bookmark_name_of_node(pasted_start)) start_bookmark = *mark;

    keep.put_back();
    kifu_go_to_start();
    for (std::size_t i = 0; i < header.size(); ++i)
        if (!header[i].empty()) kifu_header[i] = header[i];
    for (std::size_t i = 0; i < 2; ++i)
        if (!names[i].empty()) player_names[i] = names[i];
    if (!start_comment.empty()) kifu_add_comment_to(kifu_start_node(), start_comment);
    if (start_bookmark) bookmark_set(0, *start_bookmark);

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
        if (n.bookmark) bookmark_set(reached[i], *n.bookmark);
    }
    kifu_branching = saved_branching;
    kifu_go_to_start();
    ++kifu_modified_count;
    update_frame_title();
    go_to_on_load_position();
    redraw();
    report_read_result(status == -2 ? -2 : 0, "クリップボードから棋譜を読み込み、合成しました。");
    return 1;
}

}  // namespace quendo
