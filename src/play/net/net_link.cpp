#include "play/net/net_link.h"

#include <memory>

#include "platform/codec.h"
#include "platform/links.h"
#include "platform/platform.h"
#include "play/game_flow.h"
#include "play/net/net_protocol.h"
#include "position/root_snapshot.h"
#include "position/setup.h"
#include "program/shell_hooks.h"
#include "program/shell_state.h"
#include "record/kifu_tree.h"
#include "record/players.h"
#include "search/engine_flags.h"
#include "settings/settings.h"

namespace quendo {

int net_link_up = 0;
int net_waiting = 0;
std::string net_last_address;
NetLinkView net_link_view;

namespace {

// How long one poll of a socket waits: the wait between two message pumps.
constexpr int poll_wait_ms = 20;

struct NetLinkState {
    std::unique_ptr<platform::ByteStream> stream;
    NetFrameBuffer frames;
    // Set once the last move sent has been sent again: a peer's further resend requests for
    // it are not answered, so a flood of them cannot fill the line with copies.
    bool last_move_resent = false;
};
NetLinkState link;

// One pump of the window messages; true when the user asked to stop (the request is taken).
bool stop_requested() {
    platform::pump_one_message();
    return user_abort.exchange(0) != 0;
}

int tcp_side_index() {
    return player_type[0] == player_tcpip ? 0 : 1;
}

// player_names is indexed by side index (1 sente, 0 gote); player_type by 0 sente, 1 gote.
std::string& name_of_player(int player) {
    return player_names[player == 0 ? 1 : 0];
}

std::string own_name_message() {
    const std::string& own = name_of_player(1 - tcp_side_index());
    auto* t = platform::link_transports();
    const std::optional<std::string> host = t ? t->host_name() : std::nullopt;
    return net_name_message(codec::cp932_truncate(own, 79),
                            net_host_name_text(host.value_or(""), host.has_value()));
}

void take_peer_name(const std::string& message) {
    const std::string name = net_peer_display_name(message);
    if (!name.empty()) name_of_player(tcp_side_index()) = name;
}

void show_mismatch(int peer_code) {
    platform::show_error("手合割が一致しませんので、中止します。（相手：" +
                         std::string(peer_handicap_name(peer_code)) + "）");
}

bool starts(const std::string& text, std::string_view prefix) {
    return std::string_view(text).substr(0, prefix.size()) == prefix;
}

int connecting_handshake() {
    std::string reply;
    net_send_message(std::string(net_protocol_line));
    if (net_wait_message(reply) != 0) return -6;
    net_send_message(net_teai_line(teai));
    if (net_wait_message(reply) != 0) return -6;
    if (!starts(reply, "OK")) {
        show_mismatch(net_parse_teai(reply));
        return -6;
    }
    if (net_send_message(own_name_message()) != 0) return -6;
    if (net_wait_message(reply) != 0) return -6;
    take_peer_name(reply);
    return 0;
}

int listening_handshake() {
    std::string message;
    if (net_wait_message(message) != 0) return -6;
    net_send_message(std::string(net_protocol_line));
    if (net_wait_message(message) != 0) return -6;
    const int code = net_parse_teai(message);
    if (code != teai) {
        net_send_message(net_teai_line(teai));
        show_mismatch(code);
        return -6;
    }
    net_send_message("OK\n");
    if (net_wait_message(message) != 0) return -6;
    take_peer_name(message);
    if (net_send_message(own_name_message()) != 0) return -6;
    return 0;
}

std::string without_line_end(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

int net_open_link() {
    // A stop given before the link was asked for is not meant for it.
    user_abort = 0;
    int rc = 0;
    {
        const game_busy_scope busy(true);
        if (net_link_view.stop_button) net_link_view.stop_button(true);
        const int tcp = tcp_side_index();
        // The side whose remote opponent moves first waits for it; the other side calls.
        const bool remote_moves_first = (tcp == 0) == (teban == sente);
        rc = remote_moves_first ? net_listen() : net_connect();
        net_waiting = 0;
        if (rc == 0) {
            net_link_up = 1;
            // A person playing sente against a remote gote is told that the link is up.
            if (tcp == 1 && player_type[0] == player_human) platform::play_warning_beep();
        } else {
            net_close();
        }
        if (net_link_view.stop_button) net_link_view.stop_button(false);
    }
    if (rc == 0 || rc == -1 || rc == -4) return rc;
    return -2;
}

int net_connect() {
    std::string address = net_last_address;
    if (!net_link_view.ask_address || !net_link_view.ask_address(address)) return -4;
    net_last_address = address;
    platform::LinkTransports* t = platform::link_transports();
    if (!t) return -1;
    const std::optional<std::string> resolved = t->resolve(address);
    if (!resolved) {
        platform::show_error("IPアドレス(" + address + ")が認識できません。", "IPアドレスエラー");
        return -2;
    }
    std::unique_ptr<platform::TcpConnection> connection = t->connect(*resolved, net_port);
    if (!connection) {
        platform::show_error("IPアドレス(" + address + ")と接続できません。", "接続エラー");
        return -2;
    }
    platform::set_status_text("接続中...");
    net_waiting = 1;
    for (;;) {
        if (stop_requested()) {
            platform::play_warning_beep();
            connection->close();
            return -6;
        }
        const auto state = connection->wait_connected(poll_wait_ms);
        if (state == platform::TcpConnection::state::connected) break;
        if (state == platform::TcpConnection::state::failed) {
            platform::play_warning_beep();
            connection->close();
            return -2;
        }
    }
    net_waiting = 0;
    link.frames.clear();
    link.stream = std::move(connection);
    const int rc = connecting_handshake();
    if (rc != 0) net_close();
    return rc;
}

int net_listen() {
    platform::LinkTransports* t = platform::link_transports();
    std::unique_ptr<platform::TcpListener> listener = t ? t->listen(net_port) : nullptr;
    if (!listener) {
        platform::show_error("TCP/IP が使用できません。");
        return -1;
    }
    std::string own = t->first_ipv4_address();
    if (own.empty()) own = "不明";
    platform::set_status_text("接続待機中... IPアドレス:'" + own + "'");
    net_waiting = 1;
    std::unique_ptr<platform::ByteStream> stream;
    for (;;) {
        if (stop_requested()) {
            platform::play_warning_beep();
            listener->close();
            return -6;
        }
        bool failed = false;
        stream = listener->accept(poll_wait_ms, failed);
        if (stream) break;
        if (failed) {
            platform::play_warning_beep();
            listener->close();
            return -2;
        }
    }
    net_waiting = 0;
    // One peer per game: no other connection is taken, so the port is given up at once.
    listener->close();
    link.frames.clear();
    link.stream = std::move(stream);
    const int rc = listening_handshake();
    if (rc != 0) net_close();
    return rc;
}

int net_wait_message(std::string& out) {
    platform::set_status_text("TCP/IP からの入力を待っています...");
    net_waiting = 1;
    int rc = 0;
    for (;;) {
        // The window is served before every message, queued ones included: a peer's burst
        // of messages is read between window messages, and the stop command ends it.
        if (stop_requested()) {
            platform::play_warning_beep();
            net_close_link();
            rc = -2;
            break;
        }
        if (link.frames.has_message()) {
            out = codec::from_cp932(link.frames.take_message());
            rc = 0;
            break;
        }
        if (link.frames.broken() || !link.stream) {
            rc = -1;
            break;
        }
        const std::string bytes = link.stream->read_some(poll_wait_ms);
        if (!bytes.empty()) {
            link.frames.feed(bytes);
            continue;
        }
        if (!link.stream->is_open()) {
            rc = -1;
            break;
        }
    }
    net_waiting = 0;
    return rc;
}

int net_send_message(const std::string& text) {
    if (!link.stream) return -1;
    std::string bytes = codec::to_cp932(text);
    bytes += '\0';
    return link.stream->write_all(bytes) ? 0 : -1;
}

namespace {

int send_move_text(int from, int to, int piece) {
    const std::string text = net_move_message(from, to, piece, teban);
    if (net_send_message(text + "\n") != 0) return -1;
    platform::set_status_text(" TCP/IP に出力しました。(" + text + ")");
    return 0;
}

// Answers the peer's resend request with the last move played, once per move. False when
// the write failed: the line is then as good as lost.
bool resend_last_move() {
    if (link.last_move_resent || !kifu_current || kifu_current == kifu_start_node()) return true;
    link.last_move_resent = true;
    return send_move_text(kifu_current->from, kifu_current->to, kifu_current->piece & 0x0F) == 0;
}

}  // namespace

int net_send_move(int from, int to, int piece) {
    link.last_move_resent = false;
    return send_move_text(from, to, piece);
}

int net_receive_move(move_pair& move) {
    for (;;) {
        std::string text;
        const int rc = net_wait_message(text);
        if (rc != 0) {
            move = {0, static_cast<std::uint8_t>(kifu_interrupt)};
            return rc == -2 ? 1 : -1;
        }
        platform::set_status_right("入力： '" + without_line_end(text) + "'");
        const net_message m = parse_net_message(text);
        switch (m.kind) {
            case net_message_kind::chat: {
                std::string comment = m.text;
                if (comment.empty() || comment.back() != '\n') comment += '\n';
                kifu_add_comment(cur_move_no, comment);
                notify_position_changed();
                platform::set_status_text("メッセージを受信しました。");
                platform::play_warning_beep();
                continue;
            }
            case net_message_kind::skip:
                continue;
            case net_message_kind::resend:
                if (resend_last_move()) continue;
                move = {0, static_cast<std::uint8_t>(kifu_interrupt)};
                return -1;
            case net_message_kind::result:
                move = {0, static_cast<std::uint8_t>(m.code)};
                return m.code == 2 ? 0 : 1;
            case net_message_kind::move: {
                // The remote side is the side to move of the snapshot: while the computer
                // ponders, the game board holds a provisional move and teban has turned.
                const int side = root_snapshot.position.side_to_move;
                if (resolve_csa_move(m.move, side, side, move) == 0) return 0;
            }
                [[fallthrough]];
            case net_message_kind::bad:
                move = {0, static_cast<std::uint8_t>(kifu_interrupt)};
                return -2;
        }
    }
}

void net_close() {
    if (link.stream) link.stream->close();
    link.stream.reset();
    link.frames.clear();
    link.last_move_resent = false;
}

void net_close_link() {
    net_close();
    net_link_up = 0;
}

}  // namespace quendo
