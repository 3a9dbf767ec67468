// The CSA reader: records in the text format of the computer-shogi association, one
// statement per line (moves such as +7776FU, times T12, results %TORYO, names N+ and N-,
// diagrams P1..P9, PI, hand lines P+ and P-), several statements per line after commas.
#pragma once

#include <string>
#include <string_view>

namespace quendo {

// 0 read; -1 the file cannot be opened, -4 it was refused before reading (both: nothing
// changed, as kifu_read_file); -2 the record pool is full; 1 the
// reading stopped at a statement it could not use (kifu_read_error says which). Ply 0 is
// the start position of what was read afterwards in every case but -1.
int kifu_read_csa(const std::string& path);
int kifu_read_csa_text(std::string_view bytes);
// The statements of a record that the last reading met: names, diagram and hand lines, turns,
// moves, times and results. 0 after an empty text or one without a CSA line, which reads as
// the even start and nothing else.
int csa_statements_read();
// Reads a P1..P9 board row or a P+ / P- hand line into ply 0: 0, or -1 when the hand line
// would hold more pieces than the hand slots or the piece set allow.
int csa_read_position_line(std::string_view line);

}  // namespace quendo
