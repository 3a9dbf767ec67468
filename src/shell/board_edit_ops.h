// Board editing: setting up any position on the game board (ply 0) by moving pieces between
// the squares, the two stands and the piece box, changing a piece by right-clicking it, and
// the editing menu's whole-board operations. Every change is committed at once as the
// record's start position; a change that would leave an impossible position is refused
// with the reason and undone, so the board always shows what the record starts from.
#pragma once

#include <string>

#include "position/snapshot.h"

namespace quendo {

// 1 while board editing is on.
extern int board_edit_on;
// Whether the record window was shown when editing began.
extern int edit_record_window_was_shown;
int edit_saved_record_window();

// Enters editing (or leaves it when it is on); leaves it.
void begin_board_edit();
void end_board_edit();

// Lifts the piece under the point in mode 2 (a square, a stand's hand slot or a box kind):
// true when lifted (app_mode becomes 3).
bool edit_pick_up(int side, int x, int y);

struct edit_keys {
    bool shift = false;
    bool ctrl = false;
};
// Drops the held piece at the point in mode 3. Returns 1 when the position changed, 0 when
// the drop was refused (beep, piece back) or undone as impossible.
int edit_drop(int side, int x, int y, edit_keys keys);

// The right button on a square in mode 2: the piece there changes side or promotion.
// 1 when it changed.
int edit_right_click(int x, int y);

// The menu operations.
void edit_even_start();
void edit_tsume_layout();
void edit_all_to_box();
void edit_box_to_gote_hand();
// Turns the board round and exchanges the two player names.
void edit_swap_sides_op();
void edit_change_turn();

// A sente pawn, lance or knight that could never move again is promoted (and gote's alike).
void edit_auto_promote(int square);

// Why the position of ply 0 cannot be a start position (empty when it can): two kings of
// one side, or a piece standing where it could never move.
std::string edited_position_problem();
// Commits ply 0 with teban as the start position. When it is impossible the reason is
// shown, ply 0 and teban go back to `before` (and the start position is not touched):
// false then.
bool commit_or_restore(const position_snapshot& before);

}  // namespace quendo
