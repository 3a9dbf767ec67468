// Transports for the link tests without sockets or ports: a scripted peer that sees every
// message this side writes (cut at NUL for TCP/IP, at LF for a serial line) and answers
// by queueing bytes. When its queue is empty the peer has hung up, so every wait of the
// link code ends by itself.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/links.h"

namespace quendo::test {

struct FakePeer {
    // Every byte this side wrote, and the messages cut from them.
    std::string written;
    std::vector<std::string> messages;
    // Bytes this side will read, one chunk per read.
    std::deque<std::string> incoming;
    // The peer's answer to each message this side wrote.
    std::function<void(FakePeer&, const std::string& message)> on_message;
    char message_end = '\0';
    bool fail_writes = false;
    bool closed = false;

    void send(std::string bytes) { incoming.push_back(std::move(bytes)); }
    // A TCP/IP message with its NUL.
    void send_message(const std::string& text) { send(text + std::string(1, '\0')); }
};

class FakeStream : public platform::TcpConnection {
  public:
    explicit FakeStream(std::shared_ptr<FakePeer> peer) : peer_(std::move(peer)) {}
    state wait_connected(int) override { return state::connected; }
    std::string read_some(int) override {
        if (peer_->incoming.empty()) return {};
        std::string chunk = std::move(peer_->incoming.front());
        peer_->incoming.pop_front();
        return chunk;
    }
    bool is_open() override { return !peer_->closed && !peer_->incoming.empty(); }
    bool write_all(std::string_view bytes) override {
        if (peer_->fail_writes || peer_->closed) return false;
        peer_->written += bytes;
        for (char c : bytes) {
            if (c == peer_->message_end) {
                peer_->messages.push_back(partial_);
                partial_.clear();
                if (peer_->on_message) peer_->on_message(*peer_, peer_->messages.back());
            } else {
                partial_ += c;
            }
        }
        return true;
    }
    void close() override { peer_->closed = true; }

  private:
    std::shared_ptr<FakePeer> peer_;
    std::string partial_;
};

class FakeListener : public platform::TcpListener {
  public:
    explicit FakeListener(std::shared_ptr<FakePeer> peer) : peer_(std::move(peer)) {}
    std::unique_ptr<platform::ByteStream> accept(int, bool& failed) override {
        if (!peer_) {
            failed = true;
            return nullptr;
        }
        return std::make_unique<FakeStream>(std::exchange(peer_, nullptr));
    }
    void close() override {}

  private:
    std::shared_ptr<FakePeer> peer_;
};

class FakeTransports : public platform::LinkTransports {
  public:
    std::shared_ptr<FakePeer> peer = std::make_shared<FakePeer>();
    bool can_listen = true;
    std::vector<std::string> connected_to;
    platform::SerialLineSettings serial_settings;
    std::string serial_device;

    std::unique_ptr<platform::TcpListener> listen(int) override {
        if (!can_listen) return nullptr;
        return std::make_unique<FakeListener>(peer);
    }
    std::unique_ptr<platform::TcpConnection> connect(const std::string& address,
                                                     int port) override {
        connected_to.push_back(address + ":" + std::to_string(port));
        return std::make_unique<FakeStream>(peer);
    }
    std::optional<std::string> resolve(const std::string& host) override {
        if (host == "127.0.0.1" || host == "localhost") return "127.0.0.1";
        return std::nullopt;
    }
    std::optional<std::string> host_name() override { return "here"; }
    std::string first_ipv4_address() override { return "192.0.2.7"; }
    std::unique_ptr<platform::ByteStream> open_serial(
        const std::string& device, const platform::SerialLineSettings& settings) override {
        serial_device = device;
        serial_settings = settings;
        peer->message_end = '\n';
        return std::make_unique<FakeStream>(peer);
    }
};

}  // namespace quendo::test
