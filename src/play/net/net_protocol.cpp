/*
 * Cuts the bytes of a game link into messages, sorts each message by its opening characters, and
 * turns moves and results into text and back. NetFrameBuffer::feed collects the bytes and
 * take_message hands out whole messages in order; parse_net_message classifies one, and
 * resolve_csa_move turns the fields of a move into a playable move. That last step reads
 * root_snapshot, so the snapshot must hold the position the move is played from. Apart from the
 * frame buffer, nothing here keeps state between calls.
 */
#include "play/net/net_protocol.h"

#include <cctype>
#include <cstdio>

#include "platform/codec.h"
#include "position/root_snapshot.h"

namespace quendo {

int net_port = 12000;

const std::array<std::string_view, 11> handicap_name_table = {
    "平手",     "香落ち",   "角落ち",   "飛車落ち", "飛香落ち", "二枚落ち",
    "四枚落ち", "六枚落ち", "八枚落ち", "十枚落ち", "その他"};

// The order carries meaning: a promoted form stands eight places after the plain one, so FU (1)
// becomes TO (9) and HI (7) becomes RY (15). KI (5) would land on the filler 13, as a gold does
// not promote.
const std::array<std::string_view, 16> csa_piece_table = {
    " 0", "FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU", "TO", "NY", "NK", "NG", "13", "UM", "RY"};

namespace {

bool starts(std::string_view text, std::string_view prefix) {
    // substr clamps the length, so a text shorter than the prefix simply compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool two_digits(std::string_view text, std::size_t at, int& value) {
    if (text.size() < at + 2 || !is_digit(text[at]) || !is_digit(text[at + 1])) return false;
    value = (text[at] - '0') * 10 + (text[at + 1] - '0');
    return true;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::string_view peer_handicap_name(int code) {
    if (code < 0) return handicap_name_table[0];
    if (code > 10) return handicap_name_table[10];
    return handicap_name_table[static_cast<std::size_t>(code)];
}

// An unfinished message waits in pending_ for the next call. It may hold 511 bytes before its NUL;
// a 512th sets broken_, and later calls then fail until clear(). Messages completed before the
// overrun stay in the queue.
bool NetFrameBuffer::feed(std::string_view bytes) {
    if (broken_) return false;
    for (char c : bytes) {
        if (c == '\0') {
            messages_.push_back(std::move(pending_));
            // A moved-from string has no guaranteed content, so it is emptied before the next
            // message starts.
            pending_.clear();
            continue;
        }
        // The text and its NUL must fit in one message; a longer run is no message of this
        // protocol and the rest of the stream cannot be trusted.
        if (pending_.size() + 1 >= net_message_max) {
            broken_ = true;
            pending_.clear();
            return false;
        }
        pending_ += c;
    }
    return true;
}

// Returns an empty string when nothing is queued, but a lone NUL in the stream also makes an empty
// message; has_message tells the two apart.
std::string NetFrameBuffer::take_message() {
    if (messages_.empty()) return {};
    std::string m = std::move(messages_.front());
    messages_.pop_front();
    return m;
}

void NetFrameBuffer::clear() {
    pending_.clear();
    messages_.clear();
    broken_ = false;
}

std::string net_teai_line(int teai_code) {
    return "$TEAI:" + std::to_string(teai_code) + "\n";
}

// Text after the digits is ignored, so the line end does no harm: "$TEAI:5\n" gives 5. "$TEAI:-3"
// gives 1000000, because -1 is kept for an unreadable message.
int net_parse_teai(std::string_view message) {
    if (!starts(message, "$TEAI:")) return -1;
    std::size_t i = 6;
    while (i < message.size() && is_blank(message[i])) ++i;
    bool negative = false;
    if (i < message.size() && (message[i] == '+' || message[i] == '-'))
        negative = message[i++] == '-';
    if (i >= message.size() || !is_digit(message[i])) return -1;
    // The cap is applied at each digit, so a long run of digits cannot overflow the value.
    long value = 0;
    for (; i < message.size() && is_digit(message[i]); ++i)
        value = std::min<long>(value * 10 + (message[i] - '0'), 1000000);
    // A negative or huge code is still a code: it matches no handicap of this side.
    return negative ? 1000000 : static_cast<int>(value);
}

std::string net_name_message(std::string_view display_name, std::string_view host) {
    return "$NAME:" + std::string(display_name) + "@" + std::string(host);
}

std::string net_host_name_text(std::string_view raw, bool readable) {
    if (!readable) return "Unknown";
    if (!raw.empty() && raw.front() == '-') return "";
    return codec::cp932_truncate(raw, 500);
}

std::string net_peer_display_name(std::string_view message) {
    if (!starts(message, "$NAME:")) return "";
    std::string_view rest = message.substr(6);
    std::size_t i = 0;
    while (i < rest.size() && is_blank(rest[i])) ++i;
    if (i == rest.size()) return "";
    // Control characters from the peer would break the panel's line: they become blanks.
    std::string name(rest);
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // be blanked too.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return "Net:" + codec::cp932_truncate(name, 75);
}

// With gote to move afterwards the mover was sente, hence '+': kind 1 from 77 to 76 gives
// "+7776FU". A drop writes 00 as its origin.
std::string csa_move_text(int from, int to, int piece, int side_after) {
    int kind = piece & 0x0F;
    if (promotes(to)) kind = (kind + promoted_bit) & 0x0F;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%02d%02d", side_after == sente ? '-' : '+',
                  is_drop_from(from) ? 0 : from % 100, target_of(to) % 100);
    return buf + std::string(csa_piece_table[static_cast<std::size_t>(kind)]);
}

std::string net_result_text(int code) {
    switch (code) {
        case 0:
            return "%TORYO";
        case 2:
            return "%MATTA";
        case 5:
            return "%JISHOGI";
        case 9:
            return "%KIREMAKE";
        default:
            return "%CHUDAN";
    }
}

// Board squares start at 11, which leaves smaller values of to free for result codes; from and
// piece are then ignored.
std::string net_move_message(int from, int to, int piece, int side_after) {
    return to < 11 ? net_result_text(to) : csa_move_text(from, to, piece, side_after);
}

// Only the first seven characters count, and the sign is stored without being checked. out is
// written only on success.
bool parse_csa_move(std::string_view text, csa_move_fields& out) {
    if (text.size() < 7) return false;
    csa_move_fields f;
    f.sign = text[0];
    if (!two_digits(text, 1, f.from) || !two_digits(text, 3, f.to)) return false;
    if (f.from != 0 && !is_board_square(f.from)) return false;
    if (!is_board_square(f.to)) return false;
    const std::string_view letters = text.substr(5, 2);
    for (int k = 1; k < 16; ++k) {
        if (k == 13) continue;  // a filler, no piece
        if (csa_piece_table[static_cast<std::size_t>(k)] == letters) {
            f.kind = k;
            out = f;
            return true;
        }
    }
    return false;
}

// The sign in fields is not consulted; the caller names the mover through side. move is written
// only when 0 is returned.
int resolve_csa_move(const csa_move_fields& fields, int side, int drop_side, move_pair& move) {
    const position_snapshot& pos = root_snapshot.position;
    int from = fields.from;
    int to = fields.to;
    if (from == 0) {
        const int code = make_piece(drop_side, fields.kind);
        from = 0;
        // Only slots below hand_end are searched; from stays 0 when none holds the piece, which
        // the test below turns into a refusal.
        for (int slot = first_hand_slot; slot < pos.hand_end && slot < hand_slot_limit; ++slot) {
            if (pos.board[slot] == code) {
                from = slot;
                break;
            }
        }
        if (from == 0) return -2;
    } else {
        const int standing = pos.board[from];
        if (!is_piece(standing)) return -2;
        // Letters equal to the standing kind mean a plain move, also for a piece promoted earlier.
        // FU standing (1) with TO (9) in the text is a promotion; TO standing with FU in the text
        // is refused.
        const int kind = kind_of(standing);
        if (kind != fields.kind) {
            // The letters may name the promoted form of the standing piece: a promotion.
            if (((kind & 7) | promoted_bit) != fields.kind || fields.kind == kind_king) return -2;
            to |= promote_flag;
        }
    }
    if (snap_check_move(from, to, side) != 0) return -2;
    move = {static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    return 0;
}

int csa_result_code(std::string_view line) {
    static constexpr std::pair<std::string_view, int> results[] = {
        {"%TORYO", 0}, {"%MATTA", 2}, {"%JISHOGI", 5}, {"%KIREMAKE", 9}, {"%HIKIWAKE", 5}};
    for (auto [word, code] : results)
        if (starts(line, word)) return code;
    return -1;
}

// The order of the tests matters. Chat comes first, so "*%TORYO" stays a chat line and is not
// taken as a result.
net_message parse_net_message(std::string_view message) {
    net_message m;
    if (starts(message, "*")) {
        m.kind = net_message_kind::chat;
        m.text = std::string(message.substr(1));
        return m;
    }
    if (starts(message, "$") || starts(message, "#")) {
        m.kind = net_message_kind::skip;
        return m;
    }
    if (starts(message, "EE")) {
        m.kind = net_message_kind::resend;
        return m;
    }
    if (const int code = csa_result_code(message); code >= 0) {
        m.kind = net_message_kind::result;
        m.code = code;
        return m;
    }
    // Must follow csa_result_code, or "%TORYO" would end up here with code 1. "%CHUDAN", which
    // that function does not know, gets its code 1 here.
    if (starts(message, "BB") || starts(message, "%")) {
        m.kind = net_message_kind::result;
        m.code = 1;
        return m;
    }
    // Whatever matched no prefix is tried as a move; an empty message fails the length check and
    // becomes bad.
    m.kind = parse_csa_move(message, m.move) ? net_message_kind::move : net_message_kind::bad;
    return m;
}

}  // namespace quendo
