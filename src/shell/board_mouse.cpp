/*
 * Turns mouse and key events on the main view into lifting and dropping pieces, popup menus, move
 * hints and pointer steps. A left press lifts through pick_up_piece or edit_pick_up, and
 * begin_drag then reads the lifted location from game_move.from. drag_state is 0 with nothing
 * held, 1 while a piece is dragged and 2 when it stays in hand after a plain click; end_drag drops
 * it through the handler for app_mode. Right presses return menu items for the caller to show, and
 * key presses return a key_action for it to carry out.
 */
#include "shell/board_mouse.h"

#include <cmath>

#include "book/book_bookmarks.h"
#include "book/book_editor.h"
#include "book/book_load.h"
#include "book/book_store.h"
#include "platform/platform.h"
#include "play/apply_move.h"
#include "play/ponder.h"
#include "play/replay.h"
#include "position/attack_primitives.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/bookmarks.h"
#include "record/kifu_step.h"
#include "record/kifu_tree.h"
#include "record/record_state.h"
#include "search/run_time.h"
#include "settings/settings.h"
#include "shell/board_edit_ops.h"
#include "shell/board_play.h"
#include "shell/command_ids.h"

namespace quendo {

// Where the pointer sits inside the held piece's image, measured from its top-left corner; fixed
// by begin_drag and used until the drop.
int drag_offset_x = 0;
int drag_offset_y = 0;
int drag_piece = 0;
view_point drag_image_pos;
int last_move_square = 0;
// Set together with the square and targets below by a right press on a piece, and cleared together
// by clear_move_hints.
int move_hints_shown = 0;
int move_hint_square = 0;
std::vector<int> move_hint_targets;
int animating_from = 0;

namespace {
int cw() {
    return cell_w;
}
int ch() {
    return cell_h;
}

// The piece a location shows: a box kind stands upright for the person at the board.
int piece_at_location(int location) {
    if (location >= 1 && location <= 10) return make_piece(lower_stand_side(), location);
    // Locations above 10 index the shown board array, which holds both squares and hand slots; the
    // upper bound keeps the read inside it.
    if (location > 10 && location < board_bytes) return shown_board()[location];
    return 0;
}

void clear_move_hints() {
    move_hints_shown = 0;
    move_hint_square = 0;
    move_hint_targets.clear();
}

// The targets of the piece on a square for the side to move; a knight's jump from rank 1
// to rank 9 is a wrap of the index, no move. While a provisional move stands the snapshot
// already holds the person's position (and ply 0 the prediction): it is not taken again.
std::vector<int> hint_targets(int square) {
    // The snapshot has to be current before snap_move_targets reads it.
    if (!pondering) take_root_snapshot();
    sq_list list{};
    snap_move_targets(square, shown_side_to_move(), list);
    std::vector<int> out;
    const int code = shown_board()[square];
    // The second bound keeps the loop inside the array even if count is larger than its capacity.
    for (int i = 0; i < list.count && i < sq_list_capacity; ++i) {
        const int t = list.square[i];
        if (kind_of(code) == kind_knight && ((rank_of(square) == 1 && rank_of(t) == 9) ||
                                             (rank_of(square) == 9 && rank_of(t) == 1)))
            continue;
        out.push_back(t);
    }
    return out;
}

bool both_sides_human() {
    return player_type[0] == player_human && player_type[1] == player_human;
}

}  // namespace

// Works out the path of one animated move without drawing or changing the position. Forward it
// reads the piece from its origin, so it must be called before the move is made; in reverse it
// reads the target, so the piece must still stand there.
slide_path move_slide(int from, int to, bool reverse, int speed) {
    slide_path path;
    // Speed 3 leaves the path as constructed, with no steps worked out.
    if (speed == 3) return path;
    // A smaller divisor means more and finer steps, so speed 2 moves in steps of about 2 pixels
    // without a rest, the others in steps of about 3 with one.
    const int divisor = speed == 2 ? 2 : 3;
    // Slow takes the normal speed's steps with a longer rest after each.
    path.pause_ms = speed == 2 ? 0 : speed == 0 ? 4 : 1;
    const int target = target_of(to);
    int piece = ply_board[0][reverse ? target : from];
    // The piece travels with its unpromoted face in both directions. Taking back a promotion finds
    // the promoted piece on the target, so it is turned over here.
    if (promotes(to)) piece = unpromote_code(piece);
    path.piece = piece;
    // In reverse the piece may no longer be in the hand, yet stand_cell_pos still gives the cell
    // its kind would take.
    view_point a = is_hand_slot(from) ? stand_cell_pos(owner_of(piece), unpromoted_kind(piece))
                                      : square_image_pos(from);
    view_point b = square_image_pos(target);
    if (reverse) std::swap(a, b);
    path.start = a;
    path.end = b;
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int dist = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy));
    int steps = dist / divisor;
    // With the default cell, one rank is 42 pixels: 14 steps, not reduced. Three ranks are 126
    // pixels, 42 steps cut to 21, and six are 252 pixels, 84 steps cut to 28.
    const int cells = dist / (cw() + 3);
    // Long slides take proportionally fewer steps, so that no move drags on.
    if (cells > 4)
        steps /= 3;
    else if (cells >= 3)
        steps /= 2;
    else if (cells == 2)
        steps = steps * 2 / 3;
    path.steps = steps;
    return path;
}

// Gives the square the last shown move went to, or 0 when there is none.
int last_move_target() {
    const int n = shown_move_no();
    if (n <= 0) return 0;
    kifu_node* node = kifu_get_node(n);
    if (!node) return 0;
    int t = target_of(node->to);
    // A result entry holds no move on the board, so the one before it is used; only one step back
    // is taken.
    if (t == 0 || node->is_result()) {
        if (n < 2) return 0;
        node = kifu_get_node(n - 1);
        if (!node) return 0;
        t = target_of(node->to);
    }
    return t > 10 ? t : 0;
}

// Needs game_move.from set by the pick-up, and works out where within the piece the pointer took
// hold so that the image does not jump.
void begin_drag(int x, int y, view_keys keys) {
    // With a piece already in hand after a click, this press is the drop and not a new lift.
    if (drag_state == 2) {
        end_drag(x, y, keys);
        return;
    }
    const int location = game_move.from;
    drag_piece = piece_at_location(location);
    if (is_board_square(location)) {
        // The remainder gives the place within the cell, and 2 is the gap before the image. In
        // default sizes x = 160 gives 20 - 2 = 18, and the image starts at 142.
        drag_offset_x = (x - 3 * cw() - coord_margin_x() - 20) % (cw() + 3) - 2;
        drag_offset_y = (y - coord_margin_y() - 2) % (ch() + 3) - 2;
    } else {
        view_point cell = location <= 10
                              ? box_cell_pos(location)
                              : stand_cell_pos(owner_of(drag_piece), unpromoted_kind(drag_piece));
        drag_offset_x = x - cell.x;
        drag_offset_y = y - cell.y;
        // A press on the overlapped part of a pile holds the piece by its middle.
        if (drag_offset_x > cw() + 1) drag_offset_x = (cw() + 3) / 2 - 1;
    }
    drag_state = 1;
    drag_image_pos = {x - drag_offset_x, y - drag_offset_y};
}

void move_drag(int x, int y) {
    if (drag_state) drag_image_pos = {x - drag_offset_x, y - drag_offset_y};
}

void stop_drag() {
    drag_state = 0;
}

// Drops where the middle of the piece image lies, not where the pointer is, so a piece held by its
// corner lands on the square it visibly covers.
void end_drag(int x, int y, view_keys keys) {
    // Clears drag_state alone; the offsets are still needed for the two lines below.
    stop_drag();
    const int cx = x + (cw() + 3) / 2 - drag_offset_x - 2;
    const int cy = y + (ch() + 3) / 2 - drag_offset_y - 2;
    // When the mode is not one with a held piece the drag simply ends and nothing is dropped.
    if (app_mode == shell_mode::game_piece_held || app_mode == shell_mode::book_piece_held ||
        app_mode == shell_mode::match_piece_held) {
        // An installed hook replaces the direct call, so a move is passed on once.
        if (shell_hooks.human_move)
            shell_hooks.human_move(cx, cy, keys.shift, keys.ctrl);
        else
            human_move(cx, cy, {keys.shift, keys.ctrl});
    } else if (app_mode == shell_mode::editing_piece_held) {
        edit_drop(teban, cx, cy, {keys.shift, keys.ctrl});
    }
}

// Either drops the piece in hand or lifts a new one. Input is ignored while a search or similar
// work is running or the record is being read aloud.
void view_left_down(int x, int y, view_keys keys) {
    if (busy_state != busy_kind::idle || reading_aloud) return;
    // A piece left in hand by a click goes down at the next press. This clears drag_state, so the
    // button release that follows does nothing.
    if (drag_state) {
        end_drag(x, y, keys);
        return;
    }
    bool lifted = false;
    // While the computer ponders, teban is its side (the prediction stands on ply 0): the
    // person lifts the pieces of the position shown.
    const int side = shown_side_to_move();
    switch (app_mode) {
        case shell_mode::game:
            clear_move_hints();
            lifted = pick_up_piece(side, x, y);
            break;
        case shell_mode::editing:
            lifted = edit_pick_up(teban, x, y);
            break;
        case shell_mode::book_editing:
        case shell_mode::match:
            lifted = pick_up_piece(side, x, y);
            break;
        default:
            break;
    }
    // The drag starts only after a successful lift, since begin_drag relies on the location that
    // it left behind.
    if (lifted) begin_drag(x, y, keys);
}

// Tells a click from a drag: released where it was lifted, the piece stays in hand until the next
// press; released elsewhere, it is dropped at once.
void view_left_up(int x, int y, view_keys keys) {
    if (!drag_state) return;
    const int side = shown_side_to_move();
    // The location is looked up as the mode before the piece was picked up sees it.
    const shell_mode pick = piece_put_down(app_mode);
    // The lookup finds a lifted board piece only while it still stands on the shown board, so
    // lifting must not remove it there.
    const int location = hit_test_board(pick, side, x, y, 0);
    // Box kinds are not known to hit_test_board, so a point where it finds nothing is looked up in
    // the box as well.
    const bool same =
        location == game_move.from || (app_mode == shell_mode::editing_piece_held &&
                                       location <= 0 && hit_test_box(x, y) == game_move.from);
    if (same) {
        drag_state = 2;
        return;
    }
    end_drag(x, y, keys);
}

void view_mouse_move(int x, int y) {
    move_drag(x, y);
}

// Builds the menu for the current mode and point. An empty menu means the press was used up by
// something else, such as changing a piece, showing hints or putting a piece back, or that there
// is nothing to offer.
std::vector<view_menu_item> view_right_down(int x, int y, view_keys keys) {
    std::vector<view_menu_item> menu;
    if (replay_is_running()) return menu;
    if (busy_state != busy_kind::idle) {
        // player_type: sente 0, gote 1; while the computer ponders on the remote side's time
        // the side to move is the remote side's, not the prediction's.
        const int mover = side_index(shown_side_to_move()) ? 0 : 1;
        // The order matters: a running solve is offered its own stop command before the player
        // types are looked at.
        if (solve_state != solve_kind::idle) {
            // The solve is stopped by its own command, as from the menu.
            menu.push_back({cmd::solve, "詰将棋の中止(&Q)"});
        } else if (is_remote_player(player_type[static_cast<std::size_t>(mover)])) {
            menu.push_back({cmd::hint, "受信の中止(&Q)"});
        } else if (busy_state == busy_kind::analysing) {
            menu.push_back({cmd::analyze, "棋譜の解析の中止(&Q)"});
        } else {
            menu.push_back({cmd::hint, "思考の中止(&Q)"});
            // Taking back during the computer's thinking needs a move to take back and a human
            // among the players.
            if (player_type[static_cast<std::size_t>(mover)] == player_computer &&
                cur_move_no > 0 &&
                (player_type[0] == player_human || player_type[1] == player_human))
                menu.push_back({cmd::take_back, "待った(&R)"});
        }
        return menu;
    }
    if (app_mode == shell_mode::editing) {
        // A press that changes a piece shows no menu, and neither does one on any other piece;
        // empty squares and the surroundings do. The side passed below plays no part, as both
        // stands answer in editing.
        if (edit_right_click(x, y)) return menu;
        if (hit_test_board(shell_mode::editing, sente, x, y, 0) > 0) return menu;
        menu = {{cmd::board_edit, "盤面編集の終了(&E)"},
                {0, ""},
                {cmd::edit_even, "平手初期配置(&H)"},
                {cmd::edit_tsume, "詰将棋用配置(&M)"},
                {cmd::edit_all_to_box, "全ての駒を駒箱へ(&K)"},
                {cmd::edit_swap, "先後反転(&I)"},
                {cmd::edit_side, "手番変更(&T)"},
                {0, ""},
                {cmd::solve, "詰将棋を解く(&M)"}};
        return menu;
    }
    if (app_mode == shell_mode::game_piece_held || app_mode == shell_mode::editing_piece_held ||
        app_mode == shell_mode::book_piece_held || app_mode == shell_mode::match_piece_held) {
        // Cancels the lift: the mode returns to the one before the pick-up and the drag ends
        // without a drop.
        if (drag_state) {
            app_mode = piece_put_down(app_mode);
            stop_drag();
        }
        return menu;
    }
    if (app_mode == shell_mode::game) {
        // Between two humans the hints appear only with rule_check on; otherwise the press goes on
        // to the menu.
        if (rule_check || !both_sides_human()) {
            const int square = hit_test_board(shell_mode::game, shown_side_to_move(), x, y, 0);
            // Pieces on the stands are not squares, so a press on them falls through to the menu
            // too.
            if (is_board_square(square)) {
                move_hints_shown = 1;
                move_hint_square = square;
                move_hint_targets = hint_targets(square);
                return menu;
            }
        }
        menu = {{cmd::resign, "投了(&G)"}, {cmd::interrupt, "中断(&Q)"}};
        if (!both_sides_human()) {
            // Taking back against the computer takes back its reply as well.
            if (shown_move_no() > 1) menu.push_back({cmd::take_back, "待った(&R)"});
        } else {
            if (cur_move_no > 0) menu.push_back({cmd::take_back, "待った(&R)"});
            menu.push_back({cmd::mated, "詰み(&T)"});
            if (keys.shift) menu.push_back({cmd::sennichite, "千日手(&S)"});
        }
        menu.push_back({0, ""});
        menu.push_back({cmd::solve, "詰将棋を解く(&M)"});
        return menu;
    }
    if (app_mode == shell_mode::normal || app_mode == shell_mode::replay) {
        menu = {{cmd::board_edit, "盤面編集の開始(&B)"}, {cmd::book_edit, "定跡編集の開始(&J)..."}};
        if (bookmark_count() > 0) menu.push_back({cmd::bookmark_go, "しおりへ移動(&G)..."});
        // A move that already has a bookmark is not offered another.
        if (cur_move_no > 0 && !bookmark_name_at_move(cur_move_no))
            menu.push_back({cmd::bookmark_add, "しおりの登録(&R)"});
        if (book_add_running || book_tree_running) return menu;
        menu.push_back({cmd::solve, "詰将棋を解く(&M)"});
        // A mate problem has an author; a game record can follow the book from here.
        if (kifu_header[hdr_author].empty() && kifu_has_next_move()) {
            if (book_reference_mode)
                menu.push_back({cmd::forward_in_book, "定跡から外れるまで進める(&S)"});
            else
                menu.push_back({cmd::book_reference_run, "定跡参照し、外れるまで進める(&J)"});
        }
        return menu;
    }
    if (app_mode == shell_mode::book_editing) {
        // While an add or the tree diagram runs, the menu only stops it.
        if (book_add_running) return {{cmd::book_add, "追加の中断(&Q)"}};
        if (book_tree_running) return {{cmd::book_tree, "樹状図出力の中断(&Q)"}};
        menu = {{cmd::book_edit, "定跡編集の終了(&E)"}, {0, ""}};
        if (book_bookmark_count() > 0) menu.push_back({cmd::bookmark_go, "しおりへ移動(&J)..."});
        // The same command serves both cases; only its label depends on whether the current book
        // node is already named.
        menu.push_back({cmd::bookmark_add, book_bookmark_name_of_node(book_editor_node)
                                               ? "しおり名称変更(&R)..."
                                               : "しおり登録(&R)..."});
        menu.push_back({cmd::bookmark_edit, "しおりの編集(&H)..."});
        if (cur_move_no > 0) menu.push_back({cmd::back_one, "１手戻す(&B)"});
        if (book_modified()) {
            menu.push_back({0, ""});
            menu.push_back({cmd::save, "上書き保存(&S)"});
        }
        return menu;
    }
    if (app_mode == shell_mode::match)
        menu = {{cmd::resign, "投了(&G)"}, {cmd::interrupt, "中断(&Q)"}};
    return menu;
}

// Hints last while the button is held, so its release removes them.
void view_right_up() {
    clear_move_hints();
}

// Handles a key by mode: the replay hook comes first, normal mode uses its keys for the record,
// book editing takes some for the book, and what remains moves the pointer. An action returned as
// constructed asks for nothing.
key_action view_key_down(int key, view_keys keys, view_point pointer) {
    key_action action;
    // Normal and replay mode: the record replay's keys first.
    if ((app_mode == shell_mode::normal || app_mode == shell_mode::replay) &&
        shell_hooks.replay_key_down && shell_hooks.replay_key_down(key, keys.shift, keys.ctrl))
        return action;
    if (app_mode == shell_mode::normal) {
        const bool right = key == vk_right || key == 'D';
        const bool left = key == vk_left || key == 'S';
        if (right) {
            // The modifiers widen the move: plain goes one step, Shift runs forward, Ctrl jumps to
            // the last move and both together stop at a branch. The left keys mirror this.
            if (keys.ctrl)
                keys.shift ? replay_forward_to_branch() : replay_go_to_last_move();
            else
                keys.shift ? replay_forward(true) : replay_step_forward();
        } else if (left) {
            // Only the left keys are held back here while work is running.
            if (busy_state != busy_kind::idle) return action;
            if (keys.ctrl)
                keys.shift ? replay_back_to_branch() : replay_go_to_start();
            else
                keys.shift ? replay_backward(true) : replay_step_back();
        } else if (key == 'F') {
            keys.shift ? replay_go_to_last_move() : replay_forward(true);
        } else if (key == 'A') {
            keys.shift ? replay_go_to_start() : replay_backward(true);
        } else if (key == vk_home) {
            replay_go_to_start();
        } else if (key == vk_end) {
            replay_go_to_last_move();
        } else if (key >= '1' && key <= '9') {
            // Keys 1 to 9 give variations 0 to 8.
            replay_forward_into_variation(key - '1');
        } else if (key >= vk_numpad0 + 1 && key <= vk_numpad0 + 9) {
            replay_forward_into_variation(key - vk_numpad0 - 1);
        }
        return action;
    }
    // Book editing: the walk through the book; the plain arrows stay pointer keys, so that
    // moves can be made at the board without a mouse.
    if (app_mode == shell_mode::book_editing) {
        int entry = -1;
        if (key >= '1' && key <= '9') entry = key - '1';
        if (key >= vk_numpad0 + 1 && key <= vk_numpad0 + 9) entry = key - vk_numpad0 - 1;
        if (entry >= 0) {
            // A row without a move gives 0 and plays nothing, but the key still counts as used.
            if (const int move = book_window_row_move(entry)) book_edit_move(move, sound_slide);
            return action;
        }
        // At the start position the backward keys are not taken here, so Home goes on to the
        // pointer code below and centres the pointer.
        const bool back = cur_move_no > 0;
        if (key == 'S' && back) {
            keys.shift ? replay_backward(true) : replay_step_back();
            return action;
        }
        if (key == 'A' && back) {
            keys.shift ? replay_go_to_start() : replay_backward(true);
            return action;
        }
        if (key == vk_home && back) {
            replay_go_to_start();
            return action;
        }
        if (key == vk_end) {
            replay_go_to_last_move();
            return action;
        }
        if ((key == vk_right || key == vk_left) && (keys.ctrl || keys.shift)) {
            key == vk_right ? replay_forward_to_branch() : replay_back_to_branch();
            return action;
        }
    }
    if (key == vk_end) {
        replay_go_to_last_move();
        return action;
    }
    // Pointer keys: the pointer walks the cells of the board, the stands and the box.
    pointer_cell cell = pointer_cell_of(pointer.x, pointer.y);
    switch (key) {
        case vk_return:
            // Moving to the centre first keeps the pointer off the seams, where hit_test_board
            // finds no square.
            action = {true, pointer_cell_centre(cell), 1};
            return action;
        case vk_escape:
            action = {false, pointer, 2};
            return action;
        case vk_left:
            // The pointer stops at the outer columns and rows instead of wrapping round.
            cell.column = std::max(0, cell.column - 1);
            break;
        case vk_right:
            cell.column = std::min(10, cell.column + 1);
            break;
        case vk_up:
            cell.row = std::max(0, cell.row - 1);
            break;
        case vk_down:
            cell.row = std::min(8, cell.row + 1);
            break;
        case vk_home:
            // Column 5, row 4 is the middle square of the board.
            cell = {5, 4};
            break;
        default:
            // Ctrl with 1 to 7 jumps to that kind on the stand of the side to move. Normal mode
            // and book editing have already used the digits above, so it works in the other modes.
            // An absent kind still gets a place.
            if (keys.ctrl && key >= '1' && key <= '7') {
                view_point p = stand_cell_pos(shown_side_to_move(), key - '0');
                return {true, {p.x + cw() / 2, p.y + ch() / 2}, 0};
            }
            return action;
    }
    action.move_pointer = true;
    action.to = pointer_cell_centre(cell);
    return action;
}

// Any key release also removes hints that are showing, so they do not depend on a mouse button
// coming up.
void view_key_up(int key) {
    if (shell_hooks.replay_key_up) shell_hooks.replay_key_up(key);
    if (move_hints_shown) view_right_up();
}

}  // namespace quendo
