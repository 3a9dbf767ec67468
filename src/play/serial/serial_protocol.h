// The serial link's line formats without any port: protocol 2 (CSA move lines with LF, the
// TCP/IP link's move texts) and protocols 0 and 1 (compact lines closed by a blank, a check
// character and CR LF), the reading of received lines and the byte-wise line reader.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "play/net/net_protocol.h"

namespace quendo {

// The piece letters of protocols 0 and 1 by kind; 0 and 13 are fillers. A pawn is written
// "HU", and "HU" is read as "FU".
extern const std::array<std::string_view, 16> line_piece_table;

// A received line is at most this many bytes with its line end.
inline constexpr std::size_t serial_line_max = 50;

// (the sum of the bytes, modulo 64) + 32: a character from ' ' to '_'.
char serial_check_char(std::string_view text);

// The text of a move or result in protocols 0 and 1, before its blank and check character:
// "MAKE", "BBBBBBBBBB", "<to><from>[N]" or "<to><letters>".
std::string serial_check_text(int from, int to, int piece);
// The whole line: text, blank, check character, CR LF.
std::string serial_check_line(std::string_view text);
// Protocol 2's result texts: as the TCP/IP link's but "%HIKIWAKE" for an impasse, "%KACHI"
// for an entering-king win and "%CHUDAN" for a loss on time.
std::string serial_csa_result_text(int code);
// What is written for a move or result in the protocol, line end included.
std::string serial_line_for(int protocol, int from, int to, int piece, int side_after);

// A received line and what it asks for.
enum class serial_line_kind { resend, result, move, bad };
struct serial_line {
    serial_line_kind kind = serial_line_kind::bad;
    int code = 0;      // result: the kifu_result (2 a take-back request)
    bool won = false;  // protocol 2's "%KACHI": the comment notes it
    move_pair move;    // move: game form (a drop's from is a snapshot hand slot)
};
// Reads a protocol 2 line (without its line end) for the mover `side` on the root
// snapshot. A bad move is kind bad.
serial_line read_csa_line(std::string_view line, int side);
// Reads a protocol 0 or 1 line (without CR LF) for the mover on the root snapshot.
serial_line read_check_line(std::string_view line, int protocol, int side);

// Collects received bytes into lines of at most serial_line_max bytes with their end.
class SerialLineReader {
  public:
    enum class state { more, line, too_long, bad_byte };
    // Takes one byte; `line` when the line is complete (ending at LF, or CR when
    // stop_at_cr), `too_long` or `bad_byte` (0x80 and above) when the line is broken.
    state push(unsigned char byte, bool stop_at_cr);
    // The complete line with its end; the reader starts a new line.
    std::string take_line();
    void clear() { line_.clear(); }

  private:
    std::string line_;
};

// The line without its ending CR and LF.
std::string_view serial_line_text(std::string_view line);

}  // namespace quendo
