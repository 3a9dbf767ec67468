#include "play/serial/serial_link.h"

#include <memory>

#include "platform/links.h"
#include "platform/platform.h"
#include "play/serial/serial_protocol.h"
#include "position/root_snapshot.h"
#include "program/shell_hooks.h"
#include "record/kifu_tree.h"
#include "search/engine_flags.h"
#include "settings/settings.h"

namespace quendo {

namespace {

// A read that finds nothing waits this long before the next try.
constexpr int poll_wait_ms = 100;

struct SerialLinkState {
    std::unique_ptr<platform::ByteStream> port;
    std::string pending;  // bytes read from the port and not yet taken into a line
    SerialLineReader reader;
    // Set once the last move sent has been sent again: a peer's further resend requests for
    // it are not answered, so a flood of them cannot fill the line with copies.
    bool last_move_resent = false;
};
SerialLinkState serial;

bool stop_requested() {
    platform::pump_one_message();
    return user_abort.exchange(0) != 0;
}

// The next byte: 0..255, -2 the user stopped, -1 the port is closed.
int read_byte() {
    for (;;) {
        if (!serial.pending.empty()) {
            const auto byte = static_cast<unsigned char>(serial.pending.front());
            serial.pending.erase(0, 1);
            return byte;
        }
        if (!serial.port) return -1;
        serial.pending = serial.port->read_some(0);
        if (!serial.pending.empty()) continue;
        if (!serial.port->is_open()) return -1;
        if (stop_requested()) return -2;
        serial.pending = serial.port->read_some(poll_wait_ms);
    }
}

platform::SerialLineSettings line_settings() {
    static constexpr int bauds[] = {300, 1200, 2400, 4800, 9600};
    platform::SerialLineSettings s;
    s.baud = bauds[std::min<int>(serial_settings.speed, 4)];
    s.data_bits = serial_settings.data_bits == 0 ? 7 : 8;
    s.parity = std::min<int>(serial_settings.parity, 2);
    s.stop_bits = std::min<int>(serial_settings.stop_bits, 2);
    return s;
}

int send_line(int from, int to, int piece) {
    if (!serial.port) return -1;
    const std::string line = serial_line_for(serial_settings.protocol, from, to, piece, teban);
    if (!serial.port->write_all(line)) return -1;
    platform::set_status_text(" 通信回線に出力しました。(" + std::string(serial_line_text(line)) +
                              ")");
    return 0;
}

// Answers the peer's resend request with the last move played, once per move. False when
// the write failed: the line is then as good as lost.
bool resend_current_move() {
    if (serial.last_move_resent || !kifu_current || kifu_current == kifu_start_node()) return true;
    serial.last_move_resent = true;
    return send_line(kifu_current->from, kifu_current->to, kifu_current->piece & 0x0F) == 0;
}

int fail(move_pair& move, int rc) {
    move = {0, static_cast<std::uint8_t>(kifu_interrupt)};
    return rc;
}

}  // namespace

int serial_open() {
    serial_close();
    platform::LinkTransports* t = platform::link_transports();
    if (!t) return -1;
    const std::string& device =
        platform::serial_device_paths[std::min<std::size_t>(serial_settings.port, 3)];
    serial.port = t->open_serial(device, line_settings());
    return serial.port ? 0 : -1;
}

void serial_close() {
    if (serial.port) serial.port->close();
    serial.port.reset();
    serial.pending.clear();
    serial.reader.clear();
    serial.last_move_resent = false;
}

int serial_send_move(int from, int to, int piece) {
    serial.last_move_resent = false;
    return send_line(from, to, piece);
}

int serial_read_line(std::string& line, bool stop_at_cr) {
    platform::set_status_text("通信回線からの入力を待っています...");
    serial.reader.clear();
    // The window is served before every line, buffered ones included, so a peer's flood of
    // lines neither starves it nor outlasts the stop command.
    if (stop_requested()) return -2;
    for (;;) {
        const int byte = read_byte();
        if (byte < 0) return byte;
        switch (serial.reader.push(static_cast<unsigned char>(byte), stop_at_cr)) {
            case SerialLineReader::state::more:
                continue;
            case SerialLineReader::state::line:
                line = serial.reader.take_line();
                return 0;
            case SerialLineReader::state::too_long:
                return -3;
            case SerialLineReader::state::bad_byte:
                return -1;
        }
    }
}

int serial_receive_move(move_pair& move) {
    const int protocol = serial_settings.protocol;
    for (;;) {
        std::string line;
        const int rc = serial_read_line(line, protocol == 2);
        if (rc == -2) return fail(move, 1);
        if (rc != 0) return fail(move, -1);
        const std::string text(serial_line_text(line));
        // A CR that ended a line leaves its LF as an empty line of its own.
        if (protocol == 2 && text.empty()) continue;
        platform::set_status_right("入力： '" + text + "'");
        if (protocol != 2)
            for (int i = 0; i < 5; ++i) platform::pump_one_message();
        // The remote side is the side to move of the snapshot: while the computer ponders,
        // the game board holds a provisional move and teban has turned.
        const int side = root_snapshot.position.side_to_move;
        const serial_line r =
            protocol == 2 ? read_csa_line(text, side) : read_check_line(text, protocol, side);
        switch (r.kind) {
            case serial_line_kind::resend:
                if (resend_current_move()) continue;
                return fail(move, -1);
            case serial_line_kind::result:
                if (r.won) {
                    kifu_add_comment(cur_move_no, "勝ちを受信\n");
                    notify_position_changed();
                }
                move = {0, static_cast<std::uint8_t>(r.code)};
                return r.code == 2 ? 0 : 1;
            case serial_line_kind::move:
                move = r.move;
                return 0;
            case serial_line_kind::bad:
                if (protocol != 2) return fail(move, -1);
                platform::play_warning_beep();
                platform::show_error("入力エラー:" + text);
                return fail(move, -2);
        }
    }
}

}  // namespace quendo
