// Book editing and book reference mode: the walk of the board and the record through the
// opening book. In editing (app_mode 9) every move made at the board is followed in, or
// registered at, the current node (book_editor_node); the record holds the path from the
// start, and each move's record comment shows the book comment of its position. In
// reference mode the standard book of the handicap follows the record read-only.
//
// Qt-free: the windows and dialogs reach the user through book_ui and the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "book/book_store.h"

namespace quendo {

// What the editor asks of the windows; an empty hook is skipped.
struct book_ui_hooks {
    std::function<void()> window_open;     // creates and shows the book window
    std::function<void()> window_close;    // destroys it
    std::function<void()> window_refresh;  // repaints it and its title
    std::function<void()> comments_changed;
    std::function<void(bool busy)> wait_cursor;
    // The save-as dialog of a new book: the chosen path, or empty when cancelled.
    std::function<std::string()> ask_book_path;
};
extern book_ui_hooks book_ui;

// The number of entries with a child at the book node of each record move number.
inline constexpr int book_child_count_moves = 2004;
extern std::array<std::uint8_t, book_child_count_moves> book_edit_child_counts;
extern int book_edit_replaying;  // the editor steps through the record
extern int book_add_running;     // an add of records or books runs
extern int book_add_stop;        // the user asked the add to stop
extern int book_tree_running;    // the tree diagram is written

int book_edit_child_count(int move_number);

// Enters book editing on node 0; keep_record keeps the record (the position search).
void book_edit_enter(bool keep_record);
// Ends book editing without a question; restore_players gives both sides their types back.
void book_edit_leave(bool restore_players = true);
// One step of editing: a board move (to << 8 | from, a drop's from a hand slot of ply 0) is
// followed or registered with mark, evaluation and class; to = 3 walks to the parent. 0 done,
// -1 refused (the board, the record and the node stay as they were).
int book_edit_move(int move, int sound, int mark = 0, int eval = 0, int klass = 0);
// Steps the editor along the record to move number n, or to the end.
void book_edit_go_to_move(int n);
void book_edit_go_end();
void book_edit_go_start();
// Copies the current node's book comment into the record comment at the current move.
void book_edit_show_node_comment();

// Saves the edited book (a new book asks for its path): true when written.
bool book_edit_save();
// Saves the edited book under another name, which becomes its file when written; a failed
// write keeps the old name.
bool book_edit_save_as(const std::string& path);
// The question before the edited book is closed: false when the user cancelled (a failed
// save also keeps editing). caption names the command that asks; an empty question asks
// whether to save (or overwrite) the book.
bool book_edit_confirm_close(const std::string& caption, std::string question = {});
// 定跡編集の終了: the question, then leaving.
bool book_edit_finish();

// New book of the handicap: 0, or -1 out of memory (reported).
int book_new_command(int teai_code);
// Opens a book file for editing (a book being edited is closed first): 0, or -1.
int book_open_file_command(const std::string& path);
// Opens the standard book of teai_code (0..9) for editing: 0 or -1.
int book_edit_standard_command(int teai_code);

// The record position search in the standard book: true when found (editing goes on at the
// node). When nothing is found the record, its current move and its names are put back from
// a copy kept in memory; the system clipboard is never used. similar with options (bits of
// book_search_same; 0 behaves as the exact search).
bool book_search_command(bool similar, int options);
// The options of 類似局面の検索 kept between uses (bit 2 mirrored, bits 0-1 edge pawns).
extern int book_search_options;

// Jumps to the node of a book bookmark (table position): true when the node changed.
bool book_edit_go_to_bookmark(int i);

// Book reference mode.
int book_ref_start();
int book_ref_end(bool window_closing = false);
// After a move (to << 8 | from) made or taken back (to = 3) at the board.
int book_ref_move(int move);
// After a jump to another move of the record.
int book_ref_sync();
// The comment box's text in reference mode: the record comment, then "（定跡コメント）" and the
// book comment; empty when there is no book comment to show.
std::string book_ref_comment_text();

// The rows of the book window for the current node.
struct book_window_row {
    bool live = false;
    std::string text;  // "%2d:" and the move, or "%2d:登録なし"
    std::string mark;  // "[好手]" ...
    int mark_code = 0;
};
struct book_window_model {
    bool loaded = false;  // a book is loaded
    bool has_node = false;
    std::vector<book_window_row> rows;  // 16 rows when there is a node
    std::string eval_text;              // row 17
    int eval_code = 0;                  // own evaluation, 0 when inherited
    std::string bookmark_text;          // row 18
    bool has_bookmark = false;
    std::string flags_text;  // row 19, empty when no flags
};
book_window_model book_window_lines();
std::string book_window_title();
// The label of an evaluation code with the handicap wording.
std::string book_eval_label(int code, int teai_code);
// The name of a mark.
std::string book_mark_name(int mark);
// The mark column click: 好手 → 悪手 → 疑問 → 不採 → 好手.
void book_window_cycle_mark(int row);
// The popup items of a row: "先頭へ(&T) %s", "末尾へ(&B) %s", "削除(&D) %s" (command ids 1-3);
// none when the row has no child.
std::vector<std::pair<int, std::string>> book_window_popup(int row);
// Deletes the row's move and everything only it reaches, and the record's continuation.
void book_window_delete(int row);
// The move of a row in the board's engine form (to << 8 | from), 0 when none.
int book_window_row_move(int row);

}  // namespace quendo
