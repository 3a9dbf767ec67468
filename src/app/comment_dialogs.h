// The dialogs that edit the record's comments and move times: the comment editor of a move,
// the question that deletes the current move's comment, the bulk deletion and the move-time
// editor. Each runs through run_modal; what they store is done by the plain functions
// below, so the rules are tested without a dialog.
#pragma once

#include <functional>
#include <memory>
#include <string>

class QDialog;

namespace quendo::app {

// 1 while the comment editor or the move-time editor is open; the record window ignores
// clicks meanwhile.
extern int comment_dialog_open;
// Where the comment editor was last closed (0, 0 until then).
extern int comment_dialog_x, comment_dialog_y;

// "第%d手、%s" of the move text, or "開始局面" for move 0, followed by the suffix
// ("のコメント" or "の消費時間").
std::string move_description(int n, const char* suffix);

// Stores the text of the comment editor as move n's comment: CRs are removed, the old
// comment goes, an empty text leaves none. False (after the message) when the record
// refused it as too long; the move then has no comment.
bool store_move_comment(int n, const std::string& text);
// Stores the move-time editor's minutes and seconds as move n's time. False when the move
// has no node.
bool store_move_time(int n, int minutes, int seconds);
// The bulk deletion: 0 all comments, 1 those up to move n, 2 those from move n on.
void delete_comments_in_bulk(int choice, int n);

void edit_move_comment(int n);
void delete_current_comment();
void delete_comments_dialog();
void edit_move_time(int n);

// The editors as they would open for move n, without running them (for screenshots).
std::unique_ptr<QDialog> make_comment_editor(int n);
std::unique_ptr<QDialog> make_move_time_editor(int n);

// Called with each dialog of this file before it runs, so that tests can fill it in the
// way a person would (the recording backend does not show dialogs).
extern std::function<void(QDialog&)> comment_dialog_filler;

}  // namespace quendo::app
