// Check escape tests: can a side in check escape at all? The mate solvers and the evaluation
// want a fast yes or no and one escape in cur_move. They follow the conventions of mate
// problems: an interposition that the attacker simply captures while renewing a check the
// defender cannot meet does not count as an escape.
//
// The checker is taken from the solvers' move line (the entry of the move that led to
// cur_ply, tsume_line[cur_ply - 1]); at ply 0, or with the line's check byte 3, the checkers
// are counted on the board.
#pragma once

namespace quendo {

// The working state of one escape test, rewritten by each call: the king of the side in
// check, the side indexes (1 sente, 0 gote), the checking side's code and the checker.
struct check_escape_state {
    int king = 0;
    int index = 0;
    int other_index = 0;
    int checking_side = 0;
    int checker = 0;
};
extern check_escape_state escape_state;

// The nested interposition tests grow with every renewed check and can take long in a crowded
// position. A search with a time limit installs its clock check for the life of an escape
// test; the tests call it as they nest (every few simulated captures), and it leaves the
// test by throwing when the time is up. The board is put back on the way out. The check is
// per thread; none is installed by default.
using escape_clock_check = void (*)();
class escape_clock_scope {
  public:
    explicit escape_clock_scope(escape_clock_check check);
    ~escape_clock_scope();
    escape_clock_scope(const escape_clock_scope&) = delete;
    escape_clock_scope& operator=(const escape_clock_scope&) = delete;

  private:
    escape_clock_check saved_;
};

// Starts the calling thread's count of simulated captures between clock reads afresh. A think
// calls it, so that where its searches read the clock (and, on a stepping clock, where their
// budgets run out) does not depend on the searches run before it.
void restart_escape_clock_count();

// 1 when the side (side code) in check can escape, the escape in cur_move (a board move that
// must promote carries the mark); 0 when it cannot.
// A side without a king, or whose king nobody attacks, has nothing to escape from: 1 with the
// null move in cur_move. Rebuilds the pin lists of cur_ply.
int can_escape_check(int side);
// 1 when an interposition (board move or drop) escapes; no king moves or captures; 0 in
// double check.
int can_escape_by_interposing(int side);
// 1 when the king of the test can step to a square the checking side does not attack (the
// move in cur_move); the square `leave_out` (0 for none) is not tried.
int king_step_escape(int leave_out);
// 1 when a piece of the side can take the checker (the move in cur_move).
int can_capture_checker(int side);
// Interposition by a board move, falling through to the drops.
int can_interpose_move(int side);
// Interposition by a drop on the line from the king by `step` towards the checker.
int can_interpose_drop(int side, int step);
// 1 when some king step leads to a square the other side does not attack; nothing is added.
int king_has_escape(int king_square, int side);

}  // namespace quendo
