// The TCP/IP link's wire format without any socket: the framing of the byte stream into
// NUL-terminated messages, the handshake lines, the move and result texts, and the reading
// of a received message. The CSA move texts are shared with serial protocol 2.
//
// Texts here are UTF-8; the link converts to and from CP932 at the socket.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "position/position_stack.h"

namespace quendo {

// The TCP port of the link, 12000; tests move it to a free port.
extern int net_port;
// One message with its closing NUL fits in this many bytes.
inline constexpr std::size_t net_message_max = 512;

// Handicap names of the codes 0..10 as the mismatch message shows them.
extern const std::array<std::string_view, 11> handicap_name_table;
// The two-letter piece codes by kind (low four bits); entries 0 and 13 are fillers.
extern const std::array<std::string_view, 16> csa_piece_table;

// The name of a peer's handicap code for the mismatch message: codes outside 0..10 are
// "その他", a code that could not be read is "平手".
std::string_view peer_handicap_name(int code);

// The received byte stream cut at each NUL into messages, kept in order: two messages in
// one read and one message over two reads both come out whole.
class NetFrameBuffer {
  public:
    // Adds received bytes. False once a message has run past net_message_max bytes without
    // its NUL: the stream is then broken and nothing more is taken from it.
    bool feed(std::string_view bytes);
    bool broken() const { return broken_; }
    bool has_message() const { return !messages_.empty(); }
    // The oldest complete message without its NUL (CP932 bytes).
    std::string take_message();
    void clear();

  private:
    std::string pending_;
    std::deque<std::string> messages_;
    bool broken_ = false;
};

// ---- Handshake ----------------------------------------------------------------------------

inline constexpr std::string_view net_protocol_line = "$PROTOCOL:BRISEL,V1\n";
std::string net_teai_line(int teai_code);
// The handicap code of a "$TEAI:%d" message, or -1 when it does not parse.
int net_parse_teai(std::string_view message);
// "$NAME:<display name>@<host name>".
std::string net_name_message(std::string_view display_name, std::string_view host);
// The machine's name as sent: "Unknown" when it could not be read, "" when it begins with
// '-', at most 500 bytes.
std::string net_host_name_text(std::string_view raw, bool readable);
// The peer's display name "Net:<name@host>" (79 bytes at most, cut on a character
// boundary) from its "$NAME:" message; "" when the message does not parse.
std::string net_peer_display_name(std::string_view message);

// ---- Moves and results --------------------------------------------------------------------

// The CSA move text of a move (without line end): from a square or 100 and above for a
// drop, to a square (+0x80 promotes), piece the kind before the move; side_after the side
// to move after the move (the sign names the other side).
std::string csa_move_text(int from, int to, int piece, int side_after);
// The result texts of the TCP/IP link: "%TORYO", "%MATTA", "%JISHOGI", "%KIREMAKE" and
// "%CHUDAN" for the other codes below 11.
std::string net_result_text(int code);
// What net_send_move writes: a result text for to below 11, else the move text.
std::string net_move_message(int from, int to, int piece, int side_after);

// The result code of a line that starts with a result word both links read the same way
// ("%TORYO" 0, "%MATTA" 2, "%JISHOGI" 5, "%KIREMAKE" 9, "%HIKIWAKE" 5), -1 for any other line.
int csa_result_code(std::string_view line);

// A CSA move line read apart: sign, from (0 for a drop), to and the piece kind.
struct csa_move_fields {
    char sign = '+';
    int from = 0;
    int to = 0;
    int kind = 0;
};
// Reads "<sign><from:2><to:2><piece:2>": false when the text does not have that form, the
// squares are off the board (from may be 00) or the letters name no piece.
bool parse_csa_move(std::string_view text, csa_move_fields& out);
// The move on the root snapshot for the mover `side`: a drop takes the first hand slot
// holding the piece (of drop_side), a board move promotes when the letters name the promoted
// kind of the standing piece. 0 with the move in `move`, or -2 when the letters contradict
// the position or the rules refuse the move.
int resolve_csa_move(const csa_move_fields& fields, int side, int drop_side, move_pair& move);

// A received TCP/IP message and what it asks for.
enum class net_message_kind { chat, skip, resend, result, move, bad };
struct net_message {
    net_message_kind kind = net_message_kind::bad;
    int code = 0;          // result: the kifu_result (2 for a take-back request)
    std::string text;      // chat: everything after the '*'
    csa_move_fields move;  // move: the fields read
};
net_message parse_net_message(std::string_view message);

}  // namespace quendo
