// The KIF and KI2 reader: one line-driven reader for KIF, KI2 and board-diagram files. Each
// line is classified by its first characters and handled by a small reader, so header,
// diagram, hand, move, comment, bookmark, result and variation lines may come in any mix.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quendo {

// The last move that could not be read: "%d手目:\"%s\"" (or the reason a file was refused).
extern std::string kifu_read_error;

// Reading state of the current file.
struct kif_read_state {
    int board_row = 1;        // the number of the next diagram row
    bool setup_done = false;  // the start position has been fixed
    bool ended = false;       // a result closed the current line of moves
    bool gote_hand_given = false;
    bool failed = false;  // a line made the reading stop with a syntax error
};
extern kif_read_state kif_reading;

// The largest record file read: a full record pool with long comments stays far below it.
constexpr std::size_t kifu_max_file_bytes = 32u << 20;
// Reads a record file's bytes: 0, -1 when it cannot be opened, or -4 when it is refused
// before reading (not a regular file, or larger than kifu_max_file_bytes; kifu_read_error
// says why). Nothing else changes.
int kifu_read_file_bytes(const std::string& path, std::string& bytes);

// 0 read; -1 the file cannot be opened (nothing changed); -4 the file was refused before
// reading (nothing changed, kifu_read_error says why); -2 the record pool is full; 1 a
// syntax error stopped the reading (what was read before stays). Ply 0 is the start position
// of what was read afterwards in every case but -1 and -4.
int kifu_read_file(const std::string& path);
// The same from the file's bytes (CP932) in memory.
int kifu_read_text(std::string_view bytes);

// Line readers (text UTF-8, without its line end).
int kifu_read_header_line(std::string_view line);
int kifu_read_handicap_turn(std::string_view line);
int kifu_read_names_hands(std::string_view line);
// Adds the pieces of a hand text to ply 0's hand: 0, or -1 when they would not fit (more
// than the hand slots or the piece set allow).
int kifu_read_hand(std::string_view text, int side);
int kifu_read_board_row(std::string_view line, int row);
// A KIF move line ("  12 ７六歩(77)   ( 0:01/00:00:05)"): 1 a board move, 2 a result, 0 no
// KIF move line, -1 a line the KI2 reader may know, -2 the pool is full, -3 a move line whose
// number does not follow the record's (kifu_read_error names it: the moves after a gap
// cannot be placed, and dropping them unsaid would lose them).
int kifu_read_kif_line(std::string_view line);
int kifu_read_ki2_line(std::string_view line);
int kifu_parse_move_text(int move_number, std::string_view text, int seconds);
int kifu_apply_parsed_move(int move_number, int from, int to, int kind, int seconds,
                           std::string_view rest);
int kifu_find_origin(int target, int piece, std::string_view& rest);
int kifu_parse_result(std::string_view text);
bool is_side_mark(std::string_view text, std::size_t* length = nullptr);

// A warning about a move that is kept although it breaks a rule or leaves its promotion
// unsaid. While a record is read the warnings are gathered and said in one box at the end
// (how many moves, and the first warning in full), so a record with hundreds of questioned
// moves does not raise hundreds of boxes; outside a reading each is said at once.
void kifu_warn_about_move(const std::string& message);
// Gathers the move warnings of one reading; the outermost scope says them as it ends.
class kifu_move_warning_scope {
  public:
    kifu_move_warning_scope();
    ~kifu_move_warning_scope();
    kifu_move_warning_scope(const kifu_move_warning_scope&) = delete;
    kifu_move_warning_scope& operator=(const kifu_move_warning_scope&) = delete;
};

// Puts ply 0 at the record's start (the start position, move 0, the start node) and sets the
// players from their names.
void kifu_reset_to_start();
void set_players_from_names();
// Fixes the start position once, before the first move: 0, or 1 when it cannot be used.
int kifu_read_setup();
// Empties the record, the board and the reading state for a new reading from the start
// position, with branches read; answers the branching setting to give back afterwards.
int kifu_begin_reading();
// Whether a line begins like a KIF move (a number and a move text) or a KI2 move (a side
// mark): the line at which the start position is fixed.
bool looks_like_move_line(std::string_view line);
// Whether ply 0's squares and hands hold no more pieces of a kind than the set has, and at
// most one king a side. A diagram read from a file is checked with it before it is used.
bool pieces_fit_the_set();

}  // namespace quendo
