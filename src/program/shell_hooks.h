// The points where the application shell hands over to the subsystems that do the work:
// the game flow, the file commands, board editing, printing, the floating windows. Each
// subsystem installs its functions at start-up; a hook left empty means the subsystem is
// not there, and the shell then says so instead of pretending.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quendo {

struct ShellHooks {
    // A continuous replay of the record or the book runs.
    std::function<bool()> replay_running;
    // Leaves replay mode (commands that start a game, board editing or print preview call
    // it first): 1 refused while a run is active, 0 left.
    std::function<int()> close_replay;
    // The view's keys in normal and replay mode go to the replay first (key codes as the
    // view's key handling gives them); key down answers true when the replay took the key.
    std::function<bool(int key, bool shift, bool ctrl)> replay_key_down;
    std::function<void(int key)> replay_key_up;
    // Stops the pondering search (many commands and the exit call it first).
    std::function<void()> stop_pondering;
    // Closing during a game: records 中断, tells the peer and ends the game.
    std::function<void()> interrupt_game;
    // Board editing with a piece held: the piece goes back where it came from.
    std::function<void()> put_back_piece;
    // The question whether to save a modified record: yes, no or cancel.
    std::function<platform::Answer()> ask_save_record;
    // Leaves print preview (mode 8).
    std::function<void()> end_preview;

    // The command line's actions after start-up.
    std::function<bool(const std::string& path)> open_record;  // false: not read
    std::function<bool(const std::string& path)> open_book;
    std::function<bool()> paste_record;
    std::function<void(int move_number)> go_to_move;
    std::function<void()> start_replay;
    std::function<void()> resume_game;
    std::function<void()> begin_board_edit;
    // Ends book reference mode (a game, board editing or book editing begins).
    std::function<void()> end_book_reference;
    // Prints the open record (listing) or board diagram; false when nothing was printed.
    std::function<bool(bool record_listing)> print;
    // A recent file chosen from the file menu.
    std::function<void(const std::string& path)> open_recent_file;
    // Save as in book editing: the edited book's file ("" while a new book has none), and
    // writing the book under a chosen name, which becomes its file; true when written.
    std::function<std::string()> book_file;
    std::function<bool(const std::string& path)> save_book_as;

    // The record or the game position changed as a whole (a file was read, the record was
    // cleared): board, piece stands, comments, information panel, record window (back to
    // its top) and branch window are drawn anew.
    std::function<void()> record_changed;
    // The document's own modified flag, kept in step with the record's counter.
    std::function<void(bool modified)> set_document_modified;
    // Leaves board editing (the file commands that read a new position call it first).
    std::function<void()> end_board_edit;
    // The English notation writers: a record (.gam) or a board (.txt); 0 written.
    std::function<int(const std::string& path)> write_english_record;
    std::function<int(const std::string& path)> write_english_board;

    // The main frame moved by (dx, dy): the floating windows follow.
    std::function<void(int dx, int dy)> frame_moved;
    // Start-up stamps the current date and time for the record's header (開始日時).
    std::function<void()> stamp_date_time;
    // Start-up's last loads (fonts, piece bitmaps, palette, comment box) and the exit's
    // frees, by the view.
    std::function<void()> load_view_resources;
    std::function<void()> free_view_resources;

    // Plays a continuation of the record's current node (engine form from, to) as a move
    // made on the board: with its sound and the book reference, and in a game the next turn
    // follows. Without it the floating windows only step the record to that move.
    std::function<void(int from, int to)> play_record_move;
    // Sends a comment line to the TCP/IP opponent: false when the send failed. Ends the
    // game after such a failure.
    std::function<bool(const std::string& line)> net_send_message;
    std::function<void()> end_game;
    // The game flow's handling of a piece the human dropped at a view point (the centre of
    // the dragged image). Empty: the view plays it as a move between two people at the board.
    std::function<void(int x, int y, bool shift, bool ctrl)> human_move;
    // The sound of a piece put down on the board.
    std::function<void()> play_piece_sound;
    // Slides the piece of a move (engine form) across the board before it is made, or back
    // from its target when reverse is set (a take-back); returns when the slide is over.
    std::function<void(int from, int to, bool reverse)> animate_move;
    // Told after the current position of the record changed (a move, a jump, a record
    // edit, a new or loaded record), so that the view and the floating windows follow.
    std::vector<std::function<void()>> position_listeners;
};

extern ShellHooks shell_hooks;

// Whether a continuous replay runs (false while no replay exists).
bool replay_is_running();

// Runs every position listener, in the order they were added.
void notify_position_changed();

}  // namespace quendo
