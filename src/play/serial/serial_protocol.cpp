/*
 * Translates moves and results to and from the text lines of the serial protocols, without
 * touching a port. Outgoing, serial_line_for picks the CSA text or the compact text with its check
 * character. Incoming, SerialLineReader gathers bytes into a line, serial_line_text strips the
 * line end, and read_csa_line or read_check_line turns the rest into a serial_line. Moves are
 * checked against root_snapshot, so that has to hold the position the peer is answering.
 */
#include "play/serial/serial_protocol.h"

#include <cctype>

#include "position/root_snapshot.h"

namespace quendo {

const std::array<std::string_view, 16> line_piece_table = {
    "  ", "FU", "KY", "KE", "GI", "KI", "KA", "HI", "GY", "TO", "NY", "NE", "NG", "  ", "UM", "RY"};

namespace {

bool starts(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a line shorter than the prefix just compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

char serial_check_char(std::string_view text) {
    unsigned sum = 0;
    for (char c : text) sum += static_cast<unsigned char>(c);
    return static_cast<char>(sum % 64 + 32);
}

std::string serial_check_text(int from, int to, int piece) {
    // A target below 11 is a result code, not a square. Every code but 0 goes out as the same
    // text, which read_check_line reads back as code 1.
    if (to < 11) return to == 0 ? "MAKE" : "BBBBBBBBBB";
    const int target = target_of(to);
    // A drop names the piece instead of a source square: a pawn dropped on 55 gives "55HU".
    if (is_drop_from(from)) {
        const int kind = piece & 0x0F;
        return std::to_string(target) +
               std::string(kind == kind_pawn ? "HU"
                                             : line_piece_table[static_cast<std::size_t>(kind)]);
    }
    // The target comes first: a move from 77 to 76 gives "7677", with "N" added when it promotes.
    return std::to_string(target) + std::to_string(from) + (promotes(to) ? "N" : "");
}

std::string serial_check_line(std::string_view text) {
    std::string line(text);
    line += ' ';
    // The blank is already in the sum. "MAKE " adds up to 318, 318 % 64 is 62, and 62 + 32 is 94,
    // so the line reads "MAKE ^" before its CR LF.
    line += serial_check_char(line);
    line += "\r\n";
    return line;
}

std::string serial_csa_result_text(int code) {
    switch (code) {
        case 0:
            return "%TORYO";
        case 2:
            return "%MATTA";
        case 5:
            return "%HIKIWAKE";
        case 10:
            return "%KACHI";
        default:
            return "%CHUDAN";
    }
}

std::string serial_line_for(int protocol, int from, int to, int piece, int side_after) {
    if (protocol == 2)
        return (to < 11 ? serial_csa_result_text(to) : csa_move_text(from, to, piece, side_after)) +
               "\n";
    return serial_check_line(serial_check_text(from, to, piece));
}

serial_line read_csa_line(std::string_view line, int side) {
    serial_line r;
    if (starts(line, "EE")) {
        r.kind = serial_line_kind::resend;
        return r;
    }
    if (const int code = csa_result_code(line); code >= 0) {
        r.kind = serial_line_kind::result;
        r.code = code;
        return r;
    }
    if (starts(line, "%KACHI")) {
        // The peer claims the win; this side records the game as interrupted with a note.
        r.kind = serial_line_kind::result;
        r.code = 1;
        r.won = true;
        return r;
    }
    // Has to follow the tests for the known "%" texts, since it would take those as well.
    if (starts(line, "BB") || starts(line, "%")) {
        r.kind = serial_line_kind::result;
        r.code = 1;
        return r;
    }
    csa_move_fields fields;
    // r still has its default kind, bad, so a plain return reports a refused line; the same holds
    // when resolve_csa_move fails below.
    if (!parse_csa_move(line, fields)) return r;
    // The sign names the owner of a dropped piece.
    const int drop_side = fields.sign == '+' ? sente : gote;
    if (resolve_csa_move(fields, side, drop_side, r.move) == 0) r.kind = serial_line_kind::move;
    return r;
}

serial_line read_check_line(std::string_view line, int protocol, int side) {
    serial_line r;
    if (starts(line, "EE")) {
        r.kind = serial_line_kind::resend;
        return r;
    }
    if (starts(line, "MAKE")) {
        r.kind = serial_line_kind::result;
        r.code = 0;
        return r;
    }
    if (starts(line, "BB") || starts(line, "BREAK")) {
        r.kind = serial_line_kind::result;
        r.code = 1;
        return r;
    }
    // From here on each early return leaves r at kind bad.
    if (line.size() < 4 || !is_digit(line[0]) || !is_digit(line[1])) return r;
    int to = (line[0] - '0') * 10 + (line[1] - '0');
    if (protocol == 1) to -= 22;
    if (!is_board_square(to)) return r;
    const position_snapshot& pos = root_snapshot.position;
    int from = 0;
    // The third character decides the form: 1 to 9 starts a source square, anything else is read
    // as piece letters. A "0" goes to the letters and matches none.
    if (line[2] >= '1' && line[2] <= '9') {
        if (!is_digit(line[3])) return r;
        from = (line[2] - '0') * 10 + (line[3] - '0');
        if (!is_board_square(from)) return r;
        // The square test above keeps this index on the board.
        const int standing = pos.board[from];
        if (!is_piece(standing) || owner_of(standing) != side) return r;
        if (line.size() > 4 && (line[4] == 'n' || line[4] == 'N')) to |= promote_flag;
    } else {
        std::string letters{static_cast<char>(std::toupper(static_cast<unsigned char>(line[2]))),
                            static_cast<char>(std::toupper(static_cast<unsigned char>(line[3])))};
        if (letters == "HU") letters = "FU";
        int kind = 0;
        for (int k = 1; k <= 9; ++k)
            if (line_piece_table[static_cast<std::size_t>(k)] == letters) kind = k;
        if (kind == 0) return r;
        const int code = make_piece(side, kind);
        // Takes the first slot holding the mover's piece of this kind; from stays 0 when the hand
        // has none.
        for (int slot = first_hand_slot; slot < pos.hand_end && slot < hand_slot_limit; ++slot) {
            if (pos.board[slot] == code) {
                from = slot;
                break;
            }
        }
        if (from == 0) return r;
    }
    if (snap_check_move(from, to, side) != 0) return r;
    r.kind = serial_line_kind::move;
    r.move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return r;
}

SerialLineReader::state SerialLineReader::push(unsigned char byte, bool stop_at_cr) {
    if (byte >= 0x80) {
        line_.clear();
        return state::bad_byte;
    }
    line_ += static_cast<char>(byte);
    // Tested before the length, so a line whose end is its 50th byte is still accepted, while 50
    // bytes without an end are too long.
    if (byte == '\n' || (stop_at_cr && byte == '\r')) return state::line;
    if (line_.size() >= serial_line_max) {
        line_.clear();
        return state::too_long;
    }
    return state::more;
}

std::string SerialLineReader::take_line() {
    std::string line = std::move(line_);
    // A moved-from string has no guaranteed content, so it is emptied explicitly for the next
    // line.
    line_.clear();
    return line;
}

// The result points into the caller's text, which must outlive it.
std::string_view serial_line_text(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace quendo
