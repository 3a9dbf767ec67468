// The main view's mouse and keys as plain rules over the process-wide state: picking up a
// piece and following it with the mouse, dropping it (a game move or a board-editing
// change), the right button's move display, put-back and context menus, and the keys that
// walk the record or move the pointer cell by cell. The Qt view only turns its events into
// these calls and draws what they leave.
#pragma once

#include <string>
#include <vector>

#include "shell/board_geometry.h"

namespace quendo {

// The dragged piece: its code, where the cursor holds its image (relative to the image's
// top-left corner) and where the image is now.
extern int drag_offset_x;
extern int drag_offset_y;
extern int drag_piece;
extern view_point drag_image_pos;
// The square marked as the last move (0 none yet).
extern int last_move_square;
// The right button's move display: shown, the pressed square and its marked targets.
extern int move_hints_shown;
extern int move_hint_square;
extern std::vector<int> move_hint_targets;

struct view_keys {
    bool shift = false;
    bool ctrl = false;
};

// Lifting starts the drag at the point (game_move's from holds the location); a press in
// click-and-click mode drops instead.
void begin_drag(int x, int y, view_keys keys);
void move_drag(int x, int y);
// Drops the held piece at the point: the centre of the dragged image goes to the game
// move or the board editor, by the application mode.
void end_drag(int x, int y, view_keys keys);
// Ends the drag without a move.
void stop_drag();

void view_left_down(int x, int y, view_keys keys);
void view_left_up(int x, int y, view_keys keys);
void view_mouse_move(int x, int y);

// A context-menu line: a command id and its text; id 0 is a separator.
struct view_menu_item {
    int id = 0;
    std::string text;
};
// The right button: acts (put-back, move display, editing a square) and returns the menu
// to show at the point, empty when none.
std::vector<view_menu_item> view_right_down(int x, int y, view_keys keys);
void view_right_up();

// The last-move square to mark: the target of the current move (of the one before it when
// the current move is a result), 0 when none.
int last_move_target();

// A move's slide across the board: the location whose piece is hidden while it slides (0
// none), and the path: the points the image passes, start and end excluded.
extern int animating_from;
struct slide_path {
    view_point start;
    view_point end;
    int steps = 0;  // the image is drawn at start + i * (end - start) / steps for 0 < i < steps
    int piece = 0;
    int pause_ms = 0;  // sleep after each step (none at the fast speed)
};
// The path of the piece of a move (engine form from, to) for the animation speed (0 slow,
// 1 normal, 2 fast, 3 none); no steps at speed 3.
slide_path move_slide(int from, int to, bool reverse, int speed);

// Virtual-key codes of the keys the view handles.
enum view_key_code : int {
    vk_return = 0x0D,
    vk_escape = 0x1B,
    vk_space = 0x20,
    vk_end = 0x23,
    vk_home = 0x24,
    vk_left = 0x25,
    vk_up = 0x26,
    vk_right = 0x27,
    vk_down = 0x28,
    vk_numpad0 = 0x60,
};
// What a key asks of the view beyond the state it changed: move the pointer to a point,
// then press the left or right button there.
struct key_action {
    bool move_pointer = false;
    view_point to;
    int click = 0;  // 0 none, 1 left, 2 right
};
key_action view_key_down(int key, view_keys keys, view_point pointer);
void view_key_up(int key);

}  // namespace quendo
