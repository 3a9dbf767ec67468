// Fuzzes what a peer can send: the TCP/IP byte stream cut into messages (the first byte
// chooses how the input is split into reads), each message read as the link reads it and
// its moves resolved on the start position; the same bytes as serial lines of all three
// protocols through the byte-wise line reader. Any crash, sanitizer report, hang or a
// message longer than the frame allows is a finding.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/headless/recording_backend.h"
#include "play/net/net_protocol.h"
#include "play/serial/serial_protocol.h"
#include "position/board_tables.h"
#include "position/position_stack.h"
#include "position/root_snapshot.h"
#include "position/setup.h"

namespace {

quendo::platform::RecordingBackend& backend() {
    static quendo::platform::RecordingBackend b;
    return b;
}

void read_tcp(std::string_view bytes, std::size_t chunk) {
    using namespace quendo;
    NetFrameBuffer frames;
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        frames.feed(bytes.substr(at, chunk));
        while (frames.has_message()) {
            const std::string m = frames.take_message();
            if (m.size() >= net_message_max) std::abort();
            const net_message parsed = parse_net_message(m);
            if (parsed.kind == net_message_kind::move) {
                move_pair move;
                if (resolve_csa_move(parsed.move, teban, teban, move) == 0 &&
                    !is_board_square(move.to & 0x7F))
                    std::abort();
            }
            net_parse_teai(m);
            net_peer_display_name(m);
        }
    }
}

void read_serial(std::string_view bytes) {
    using namespace quendo;
    for (int protocol = 0; protocol <= 2; ++protocol) {
        SerialLineReader reader;
        for (char c : bytes) {
            const auto s = reader.push(static_cast<unsigned char>(c), protocol == 2);
            if (s != SerialLineReader::state::line) continue;
            const std::string line = reader.take_line();
            if (line.size() > serial_line_max) std::abort();
            const std::string_view text = serial_line_text(line);
            const serial_line r =
                protocol == 2 ? read_csa_line(text, teban) : read_check_line(text, protocol, teban);
            if (r.kind == serial_line_kind::move && !is_board_square(r.move.to & 0x7F))
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendo;
    static const bool ready = [] {
        platform::set_backend(&backend());
        init_board_tables();
        teai = 0;
        setup_new_game(0);
        take_root_snapshot();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const std::size_t chunk = 1 + data[0] % 64;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    read_tcp(bytes, chunk);
    read_serial(bytes);
    backend().clear();
    return 0;
}
