/*
 * Runs book editing and the book reference mode, and builds the text of the book window. Editing
 * keeps book_editor_node, the record's current move and the board on ply 0 together:
 * book_edit_move changes all three, and walking along the record repeats that step. Reference mode
 * changes only the node, and searches for the board's position again when it has none. The new,
 * open and standard book commands finish the current edit and end reference mode before they touch
 * book_store, because there is just one. The window functions read the current node and name moves
 * from the board, so node and board must agree.
 */
#include "book/book_editor.h"

#include <cstdio>

#include "book/book_bookmarks.h"
#include "book/book_comments.h"
#include "book/book_file.h"
#include "book/book_graph.h"
#include "book/book_load.h"
#include "book/book_search.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "position/game_position.h"
#include "position/move_rules.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/recent_list.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "program/window_title.h"
#include "record/file_commands.h"
#include "record/file_commands_stamps.h"
#include "record/kif_reader.h"
#include "record/kif_writer.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/notation.h"
#include "settings/settings.h"

namespace quendo {

book_ui_hooks book_ui;
std::array<std::uint8_t, book_child_count_moves> book_edit_child_counts{};
int book_edit_replaying = 0;
int book_add_running = 0;
int book_add_stop = 0;
int book_tree_running = 0;
int book_search_options = 0;

namespace {

std::array<std::uint8_t, 2> saved_player_type{};

// The current pointers follow cur_ply, so the refresh must come right after the change.
void at_ply_zero() {
    cur_ply = 0;
    refresh_cur_pointers();
}

// Calling an empty std::function throws, so a hook that is not set is skipped here.
void call(const std::function<void()>& f) {
    if (f) f();
}

int children_of(const book_node* node) {
    if (!node) return 0;
    int n = 0;
    for (int i = 0; i < book_entries; ++i)
        if (book_child(node, i)) ++n;
    return n;
}

// Numbers outside the table are ignored, and book_edit_child_count answers 0 for them.
void set_child_count(int move_number) {
    if (move_number >= 0 && move_number < book_child_count_moves)
        book_edit_child_counts[static_cast<std::size_t>(move_number)] =
            static_cast<std::uint8_t>(children_of(book_editor_node));
}

// Makes a board move on ply 0 and in the record (an existing continuation is followed).
bool play_on_board(int from, int to, int sound) {
    at_ply_zero();
    // The record goes first: if it refuses the move, the position has not advanced and
    // book_edit_move stops before changing the node.
    if (kifu_add_move(0, from, to, 0) != 0) return false;
    if (sound == sound_slide && shell_hooks.animate_move) shell_hooks.animate_move(from, to, false);
    // The game's own step: side, move number and the key record that repetition counts read.
    advance_game_position(from, to);
    take_root_snapshot();
    if (sound != sound_none && shell_hooks.play_piece_sound) shell_hooks.play_piece_sound();
    notify_position_changed();
    return true;
}

void restore_players() {
    player_type = saved_player_type;
}

// The current line of the record from its start: the (from, to) of each move.
std::vector<std::pair<int, int>> current_line() {
    // Collected from the current move back to the start. Inserting at the front puts the moves in
    // playing order, as go_along needs them.
    std::vector<std::pair<int, int>> line;
    for (const kifu_node* n = kifu_current; n && n != kifu_start_node(); n = kifu_parent(n))
        line.insert(line.begin(), {n->from, n->to});
    return line;
}

// Walks the record from its start along the moves, as far as they are found.
void go_along(const std::vector<std::pair<int, int>>& line) {
    kifu_go_to_start();
    kifu_node* node = kifu_start_node();
    for (auto [from, to] : line) {
        kifu_node* next = nullptr;
        for (kifu_node* c = node ? node->child : nullptr; c; c = c->sibling)
            if (c->from == from && c->to == to) {
                next = c;
                break;
            }
        // A move that is missing ends the walk at the last one found.
        if (!next) break;
        node = next;
    }
    // If not even the first move was found, the record stays at its start, where it was put above.
    if (node && node != kifu_start_node()) kifu_go_to_node(kifu_node_index(node));
}

// Gives 1 or 2 without gaiji and 3 or 4 with them; an odd notation_style picks the higher of the
// pair. With gaiji_display set and notation_style 3 the result is 4.
int mark_style_of_display() {
    int mark_style = gaiji_display ? 3 : 1;
    if (notation_style & 1) ++mark_style;
    return mark_style;
}

std::string row_move_text(int from, int to) {
    const int mark_style = mark_style_of_display();
    if (notation_style <= 1) return kif_move_text_on_board(mark_style, from, to, 10);
    return move_text_on_board(1, mark_style, from, to, 0);
}

std::string format(const char* pattern, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

}  // namespace

int book_edit_child_count(int move_number) {
    if (move_number < 0 || move_number >= book_child_count_moves) return 0;
    return book_edit_child_counts[static_cast<std::size_t>(move_number)];
}

void book_edit_show_node_comment() {
    const std::string* text = book_comment_current();
    if (!text || text->empty()) return;
    // The old comment at this move is replaced, not extended, so coming back to a position does
    // not repeat the text. A node without a comment leaves the record's own one alone.
    kifu_delete_comment(cur_move_no);
    kifu_add_comment(cur_move_no, *text);
    call(book_ui.comments_changed);
}

void book_edit_enter(bool keep_record) {
    // Must be read before both sides are set to human further down; restore_players puts these
    // values back.
    saved_player_type = player_type;
    // A caller that keeps the record, such as the position search, has to bring its own board and
    // record.
    if (!keep_record) {
        kifu_clear();
        setup_new_game(teai);
        cur_ply = 0;
        refresh_cur_pointers();
        take_root_snapshot();
        kifu_clear_header();
        stamp_date_time();
        kifu_set_header(hdr_start_time, date_stamp_text + " " + time_stamp_text);
    }
    app_mode = shell_mode::book_editing;
    record_name = record_file_name = record_file_path = book_record_name;
    call(book_ui.window_open);
    // The root must be in place before the count and the comment below, since both read
    // book_editor_node.
    book_editor_node = book_root();
    book_edit_child_counts.fill(0);
    set_child_count(0);
    player_type = {player_human, player_human};
    book_edit_show_node_comment();
    call(book_ui.window_refresh);
    update_frame_title();
    notify_position_changed();
}

void book_edit_leave(bool restore) {
    call(book_ui.window_close);
    book_close();
    // The node belonged to the book just closed, so the pointer must not outlive it.
    book_editor_node = nullptr;
    app_mode = shell_mode::normal;
    // A caller passing false restores the players itself once its own work is done.
    if (restore) restore_players();
    update_frame_title();
    notify_position_changed();
}

int book_edit_move(int move, int sound, int mark, int eval, int klass) {
    if (busy_state != busy_kind::idle || !book_editor_node) return -1;
    // The low byte of a move word is the from-square or hand slot, the next byte the destination
    // or a special code.
    const int from = move & 0xFF, to = (move >> 8) & 0xFF;
    if (to == book_to_empty || to == book_to_in_use) return -1;
    const bool forward = to != take_back_one;
    if (!forward) {
        book_node* parent = book_parent(book_editor_node);
        // Taking back needs both a parent node and a move in the record; going on with only one of
        // them would part the node from the board.
        if (!parent || cur_move_no <= 0) return -1;
        book_editor_node = parent;
        take_back_move(apply_replay, sound);
    } else {
        if (!book_is_move_to(to)) return -1;
        // The book comes before the board: if it refuses the move, board, record and node all stay
        // where they were.
        book_node* child = book_regist_move(book_editor_node, move, mark, eval, klass, 0);
        if (!child) {
            notify_position_changed();
            return -1;
        }
        if (!play_on_board(from, to, sound)) return -1;
        // cur_move_no has already advanced while book_editor_node is still the node being left.
        // This stores that node's count under its own number, including a child just added. The
        // new node's count follows below, once the node has changed.
        set_child_count(cur_move_no - 1);
        book_editor_node = child;
    }
    call(book_ui.window_refresh);
    book_edit_show_node_comment();
    if (forward) set_child_count(cur_move_no);
    update_frame_title();
    return 0;
}

void book_edit_go_to_move(int n) {
    // Both loops end by break, never by return, so the flag is lowered on every way out. At most
    // one of them has work: from move 5 to move 3 the first does nothing and the second takes back
    // twice.
    book_edit_replaying = 1;
    while (cur_move_no < n) {
        const kifu_node* next = kifu_current ? kifu_current->child : nullptr;
        // The walk ends at the end of the line, at a result entry or at a destination that is no
        // board square.
        if (!next || next->is_result() || !book_is_move_to(next->to)) break;
        int from = next->from;
        // For a drop, the low three bits of from are turned into the hand slot of the side to
        // move. teban changes with each move, so this is done at every step.
        if (next->is_drop()) from = find_hand_slot(teban, next->from & 0x07);
        // The step also registers the move in the book, so walking along a record adds the moves
        // the book lacks.
        if (book_edit_move(move_word(from, next->to), sound_none) != 0) break;
    }
    while (cur_move_no > n)
        if (book_edit_move(take_back_one << 8, sound_none) != 0) break;
    book_edit_replaying = 0;
}

void book_edit_go_end() {
    // The target lies beyond any record, so the walk goes on until the line ends or a move is
    // refused.
    book_edit_go_to_move(0x7FFFFFFF);
}

void book_edit_go_start() {
    book_editor_node = book_root();
    call(book_ui.window_refresh);
}

bool book_edit_save() {
    std::string path = book_edit_path;
    if (path.empty() || path == book_new_name) {
        // A new book has no path yet; without the hook there is no way to ask for one and the save
        // is given up.
        if (!book_ui.ask_book_path) return false;
        path = book_ui.ask_book_path();
        if (path.empty()) return false;
    }
    if (book_ui.wait_cursor) book_ui.wait_cursor(true);
    const int r = book_save(path);
    if (book_ui.wait_cursor) book_ui.wait_cursor(false);
    // The path, the book's name and the recent list change only after a successful save.
    if (r != 0) return false;
    book_edit_path = path;
    book_store.name = path;
    recent_list.Add(path);
    update_frame_title();
    call(book_ui.window_refresh);
    return true;
}

bool book_edit_save_as(const std::string& path) {
    const std::string old = book_edit_path;
    // book_edit_save takes its path from book_edit_path, so the new one is set first and the old
    // one put back if the save fails or is cancelled.
    book_edit_path = path;
    if (book_edit_save()) return true;
    book_edit_path = old;
    return false;
}

bool book_edit_confirm_close(const std::string& caption, std::string question) {
    if (!book_modified()) return true;
    const bool has_file = book_edit_path != book_new_name;
    if (question.empty())
        question = has_file ? "定跡を上書き保存しますか？" : "定跡を保存しますか？";
    const platform::Answer a = platform::show_message(
        platform::MessageKind::question, platform::Buttons::yes_no_cancel, question, caption);
    if (a == platform::Answer::cancel) return false;
    // A failed save counts as a refusal to close, so the changes are not lost. Unmodified books
    // and the answer "no" let the caller go on.
    if (a == platform::Answer::yes) return book_edit_save();
    return true;
}

bool book_edit_finish() {
    // Outside the two book editing modes there is nothing to finish, and the caller may go on.
    if (app_mode != shell_mode::book_editing && app_mode != shell_mode::book_piece_held)
        return true;
    if (!book_edit_confirm_close("定跡編集の終了")) return false;
    book_edit_leave(true);
    return true;
}

int book_new_command(int teai_code) {
    // Comes before any change, so that a cancelled question leaves the current book as it is.
    if (!book_edit_finish()) return -1;
    book_ref_end();
    if (book_new(teai_code) != 0) {
        platform::show_error("メモリ不足エラー");
        return -1;
    }
    // Set before book_edit_enter, which sets up the start position from teai.
    teai = teai_code;
    book_edit_path = book_new_name;
    book_edit_enter(false);
    return 0;
}

int book_open_file_command(const std::string& path) {
    if (!book_edit_finish()) return -1;
    book_ref_end();
    if (book_open_edit(path) != 0) {
        platform::play_warning_beep();
        return -1;
    }
    book_edit_path = path;
    recent_list.Add(path);
    book_edit_enter(false);
    return 0;
}

int book_edit_standard_command(int teai_code) {
    if (!book_edit_finish()) return -1;
    book_ref_end();
    const int old = teai;
    // book_open_standard gets no handicap as an argument, so teai has to hold the new one before
    // the call and goes back to the old one on failure.
    teai = teai_code;
    if (book_open_standard() != 0) {
        teai = old;
        return -1;
    }
    book_edit_enter(false);
    return 0;
}

// The search runs inside the editor on the standard book. On a hit the editor stays open at the
// found position; on a miss it is left again, and the record, its names and its modified state are
// rebuilt from what was saved here.
bool book_search_command(bool similar, int options) {
    const bool board_editing =
        app_mode == shell_mode::editing || app_mode == shell_mode::editing_piece_held;
    if (board_editing && shell_hooks.end_board_edit) shell_hooks.end_board_edit();
    book_ref_end();
    // The record is kept in memory as its KIF text, with the line to its current move.
    const int side = teban;
    const auto line = current_line();
    const std::string saved_name = record_name, saved_file = record_file_name,
                      saved_path = record_file_path;
    const int saved_modified = kifu_modified();
    const std::string saved_record = kifu_file_bytes(kifu_kif_text(record_file_path));
    // Ply 3 keeps the wanted position, because entering the editor and the first search may change
    // ply 0. It is copied back before each search.
    copy_ply(0, 3);

    if (book_open_standard() != 0) return false;
    platform::set_status_text("局面検索中...");
    if (book_ui.wait_cursor) book_ui.wait_cursor(true);
    book_edit_enter(true);
    copy_ply(3, 0);

    book_node* found = nullptr;
    const char* message = "同一局面を検出しました。";
    // With options the identical position is tried first, then the looser match. A similar search
    // with options 0 skips this pass, since the one below would be the same search.
    if (!similar || options != 0) found = book_search_same(side, 0);
    if (similar && !found) {
        copy_ply(3, 0);
        found = book_search_same(side, options);
        if (found && options != 0)
            message = options == book_search_mirror ? "反転局面を検出しました。"
                                                    : "類似局面を検出しました。";
    }
    if (book_ui.wait_cursor) book_ui.wait_cursor(false);
    if (found) {
        book_editor_node = found;
        set_child_count(cur_move_no);
        book_edit_show_node_comment();
        platform::set_status_text(message);
        call(book_ui.window_refresh);
        notify_position_changed();
        return true;
    }
    // The order counts: the record text first, then the walk to the old move, and only then the
    // names and the modified state, so that reading and walking cannot overwrite them.
    book_edit_leave(false);
    kifu_read_text(saved_record);
    go_along(line);
    record_name = saved_name;
    record_file_name = saved_file;
    record_file_path = saved_path;
    kifu_set_modified(saved_modified);
    platform::set_status_text("");
    update_frame_title();
    notify_position_changed();
    if (board_editing && shell_hooks.begin_board_edit) shell_hooks.begin_board_edit();
    platform::play_warning_beep();
    platform::show_info("検出できませんでした。");
    restore_players();
    return false;
}

bool book_edit_go_to_bookmark(int i) {
    const int k = book_bookmark_index_at(i);
    // Also false when the bookmark is the position already shown, as there is nowhere to go.
    book_node* target = book_node_at(k);
    if (!target || target == book_editor_node) return false;
    book_node* node = book_path_to_node(k);
    if (!node) return false;
    book_editor_node = node;
    set_child_count(cur_move_no);
    book_edit_show_node_comment();
    call(book_ui.window_refresh);
    notify_position_changed();
    return true;
}

// ---- reference mode

int book_ref_start() {
    if (teai >= teai_other) return -1;
    const std::string& path = book_file_table[static_cast<std::size_t>(teai)];
    const int r = book_open_ref(path);
    if (r != 0) {
        // Code -4 goes back to the caller without this message.
        if (r != -4) platform::show_error("定跡ファイル " + path + " が読めません。");
        return r;
    }
    book_reference_mode = 1;
    // The node is null when the book does not hold the position on the board; reference mode is on
    // all the same.
    book_editor_node = book_search_same_ref(teban);
    call(book_ui.window_open);
    call(book_ui.window_refresh);
    call(book_ui.comments_changed);
    return 0;
}

int book_ref_end(bool window_closing) {
    if (!book_reference_mode || busy_state != busy_kind::idle) return -1;
    // The hook is left out for a window that is already closing, so it is not asked to close
    // twice.
    if (!window_closing) call(book_ui.window_close);
    book_close();
    book_reference_mode = 0;
    book_editor_node = nullptr;
    call(book_ui.comments_changed);
    return 0;
}

int book_ref_sync() {
    if (!book_reference_mode) return -1;
    book_editor_node = book_search_same_ref(teban);
    call(book_ui.comments_changed);
    call(book_ui.window_refresh);
    return 0;
}

int book_ref_move(int move) {
    if (!book_reference_mode) return -1;
    const int to = (move >> 8) & 0xFF;
    if (!book_editor_node) {
        if (to == take_back_one) return -1;
        // Without a node there is no branch to follow, so the whole position is searched. The
        // board must already show the move; this way a line that had left the book can come back
        // into it.
        return book_ref_sync() == 0 ? 0 : -1;
    }
    if (to == book_to_empty || to == book_to_in_use) return -1;
    if (to == take_back_one) {
        book_editor_node = book_parent(book_editor_node);
        call(book_ui.window_refresh);
        call(book_ui.comments_changed);
        return book_editor_node ? 0 : -1;
    }
    // Null when the book lacks the move; the next forward move then searches by position.
    book_editor_node = book_tree_susumeru(book_editor_node, move);
    call(book_ui.window_refresh);
    call(book_ui.comments_changed);
    return book_editor_node ? 0 : -1;
}

std::string book_ref_comment_text() {
    if (!book_reference_mode || !book_ref_comments || !book_editor_node) return {};
    const std::string* book = book_comment_current();
    if (!book || book->empty()) return {};
    std::string out;
    if (const std::string* own = kifu_comment_at(cur_move_no); own && !own->empty()) {
        out = *own;
        // Puts the heading below on a line of its own.
        if (out.back() != '\n') out += '\n';
    }
    out += "（定跡コメント）\n";
    out += *book;
    return out;
}

// ---- the book window's lines

std::string book_mark_name(int mark) {
    static const char* const names[] = {"好手", "悪手", "疑問", "不採"};
    return mark >= 0 && mark < book_mark_count ? names[mark] : "";
}

std::string book_eval_label(int code, int teai_code) {
    static const char* const labels[] = {"未設定",       "互角",         "不明",
                                         "先手やや有利", "後手やや有利", "先手優勢",
                                         "後手優勢",     "先手必勝",     "後手必勝"};
    if (code < 0 || code >= book_eval_count) return "";
    std::string label = labels[code];
    // In a handicap game the sides are called 下手 and 上手. The first three bytes are the UTF-8 form
    // of 先 or 後 and are replaced; from code 3 on, odd codes favour 先手. Code 5, 先手優勢, becomes 下手優勢.
    if (teai_code != teai_even && code >= 3) label = (code & 1 ? "下" : "上") + label.substr(3);
    return label;
}

// A result of 0 means the row has no move. Callers split other values with & 0xFF and >> 8.
int book_window_row_move(int row) {
    const book_node* node = book_editor_node;
    if (!node || row < 0 || row >= book_entries || !book_child(node, row)) return 0;
    const book_move& m = node->moves[row];
    if (!book_is_move_to(m.to)) return 0;
    return move_word(book_move_from(teban, m), m.to);
}

book_window_model book_window_lines() {
    book_window_model model;
    model.loaded = !book_store.nodes.empty();
    const book_node* node = book_editor_node;
    if (!model.loaded || !node) return model;
    model.has_node = true;
    // The move texts are made from the board, so ply 0 must be the current one.
    at_ply_zero();
    for (int i = 0; i < book_entries; ++i) {
        book_window_row row;
        const int move = book_window_row_move(i);
        if (move) {
            row.live = true;
            row.mark_code = book_mark_of(node, i);
            row.text = format("%2d:", i + 1) + row_move_text(move & 0xFF, move >> 8);
            row.mark = "[" + book_mark_name(row.mark_code) + "]";
        } else {
            // Empty rows stay in the list, so a line's position is also the entry index that the
            // mark, popup and delete functions take.
            row.text = format("%2d:", i + 1) + "登録なし            ";
        }
        model.rows.push_back(row);
    }
    // A code out of range is shown as 0, and 0 means not set: the inherited evaluation then
    // appears in parentheses, as "形勢:(5 先手優勢)" instead of "形勢:5 先手優勢".
    model.eval_code = node->eval < book_eval_count ? node->eval : 0;
    if (model.eval_code != 0) {
        model.eval_text =
            format("形勢:%d ", model.eval_code) + book_eval_label(model.eval_code, teai);
    } else {
        const int inherited = book_inherit_eval(node);
        model.eval_text = format("形勢:(%d ", inherited) + book_eval_label(inherited, teai) + ")";
    }
    if (const std::string* name = book_bookmark_name_of_node(node)) {
        model.has_bookmark = true;
        model.bookmark_text = "しおり:" + *name;
    } else {
        model.bookmark_text = "しおり:(未登録)";
    }
    if (node->flags & (book_flag_file1 | book_flag_file9)) {
        if (node->flags & book_flag_file1) model.flags_text += "１筋";
        if (node->flags & book_flag_file9) model.flags_text += "９筋";
        model.flags_text += "見ない";
    }
    return model;
}

std::string book_window_title() {
    return "定跡 " + std::to_string(book_store.nodes.empty() ? 0 : book_count_nodes()) + " / " +
           std::to_string(book_max_positions) + "手";
}

void book_window_cycle_mark(int row) {
    book_node* node = book_editor_node;
    if (!node || row < 0 || row >= book_entries || !book_child(node, row)) return;
    // After the last mark the cycle returns to 0.
    book_set_mark(node, row, (book_mark_of(node, row) + 1) % book_mark_count);
    book_set_modified();
    call(book_ui.window_refresh);
    update_frame_title();
}

std::vector<std::pair<int, std::string>> book_window_popup(int row) {
    std::vector<std::pair<int, std::string>> items;
    const book_node* node = book_editor_node;
    const int move = book_window_row_move(row);
    if (!node || !move) return items;
    // Counts the entries up to the first empty one. With three in use, row 0 offers items 2 and 3,
    // row 1 all three, and row 2 items 1 and 3.
    int used = 0;
    while (used < book_entries && node->moves[used].to != book_to_empty) ++used;
    at_ply_zero();
    const std::string text = row_move_text(move & 0xFF, move >> 8);
    if (row > 0) items.push_back({1, "先頭へ(&T) " + text});
    if (row < used - 1) items.push_back({2, "末尾へ(&B) " + text});
    items.push_back({3, "削除(&D) " + text});
    return items;
}

void book_window_delete(int row) {
    // Read before the deletion, because afterwards the row no longer holds the move that has to be
    // cut from the record.
    const int move = book_window_row_move(row);
    if (!move) return;
    book_del_cmd(book_editor_node, row);
    platform::set_status_text("");
    int from = move & 0xFF;
    kifu_drop_code(from);
    // The continuation leaves the record too; otherwise book_edit_go_to_move would follow it and
    // register the move again.
    if (kifu_current) kifu_cut_child(kifu_current, from, move >> 8);
    set_child_count(cur_move_no);
    call(book_ui.window_refresh);
    update_frame_title();
    notify_position_changed();
}

}  // namespace quendo
