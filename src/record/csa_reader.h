// The CSA reader: records in the text format of the computer-shogi association, one
// statement per line (moves such as +7776FU, times T12, results %TORYO, names N+ and N-,
// diagrams P1..P9, PI, hand lines P+ and P-), several statements per line after commas.
#pragma once

#include <cstddef>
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
// The longest player name the reader keeps, in CP932 bytes; a longer one is cut.
inline constexpr std::size_t csa_name_max_bytes = 39;
// The result code (a kifu_result) of a result statement's keyword, the text after its "%":
// TORYO, CHUDAN, SENNICHITE, TSUMI, JISHOGI, HIKIWAKE and KACHI; -1 for any other, which the
// reader takes for the end of the record without a result.
int csa_record_result_code(std::string_view keyword);
// Reads a P1..P9 board row or a P+ / P- hand line into ply 0: 0, or -1 when the hand line
// would hold more pieces than the hand slots or the piece set allow.
int csa_read_position_line(std::string_view line);

}  // namespace quendo
