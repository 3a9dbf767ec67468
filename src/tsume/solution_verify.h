// The solution of the proof-number searches: the line extracted from the solution table is
// walked and checked against fresh short searches, the table corrected where the line is
// wrong, and the extraction repeated until the line holds (or time or passes run out).
#pragma once

namespace quendo {

// Set while a batch run solves problems one after another: the extraction then shows no
// message boxes (the failure still sets tsume_solve_error).
extern int tsume_extract_quiet;

// At the root (cur_ply) for the attacker (side code): the final length, or 0 when no line
// could be extracted (tsume_solution then holds the proof's first move alone) or when a
// re-solve refuted the line (tsume_solve_error set, tsume_solution empty). length is updated
// as the line changes; tsume_solution holds the line.
// The short search's tables (mate hash and solution table) must be allocated: the
// verification runs short searches.
int tsume_extract_solution(int attacker, int& length, int first_from, int first_to);

// The proof-number search from cur_ply with the move (from, to) excluded at the root and
// mates up to `plies` - 2 plies: its result, or -6 when its own time ran out.
int tsume_verify_pn(int attacker, int plies, int from, int to);

}  // namespace quendo
