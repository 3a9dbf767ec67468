// Solution extraction: a small game over what a solve recorded in the solution table. At the
// attacker's positions it follows the shortest stored mate; at the defender's it tries the
// stored and generated defences and keeps the one that postpones the mate longest (at equal
// length the one leaving the attacker fewer pieces), skipping interpositions that change
// nothing (無駄合). The line found is copied into tsume_solution.
#pragma once

namespace quendo {

// The value of "no usable line": worse for the defender than any mate.
constexpr int kai_no_line = 409600;

// Extraction from cur_ply for the attacker (side code): the number of moves copied into
// tsume_solution (0 when no line was found), or -2 when stopped by a stop request.
int kai_extract(int attacker, int length);
int kai_extract_attack(int attacker);
int kai_extract_defence(int defender, int distance);
int kai_extract_leaf();
int kai_defence_gen(int defender, bool keep);
int kai_drop_shortcut(int index, int bound);
bool kai_line_blocks(int checker, int step);

// Test hook: the memo of the extraction cannot be had.
extern bool kai_memo_enabled;

}  // namespace quendo
