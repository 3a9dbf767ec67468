// The program's door to the network and to serial ports: byte streams to a peer over TCP
// or a serial line, a listening TCP port, and the machine's names and addresses. The link
// code polls these on the UI thread between message pumps; no call blocks for longer than
// the wait it is given. The program installs the Qt transports; tests install their own.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quendo::platform {

// A byte stream to the peer: a TCP connection or an open serial port.
class ByteStream {
  public:
    virtual ~ByteStream() = default;
    // Waits at most wait_ms for bytes and returns what has arrived (possibly nothing).
    virtual std::string read_some(int wait_ms) = 0;
    // False once the peer has closed the stream or it failed and every byte was read.
    virtual bool is_open() = 0;
    // Writes all bytes; false when they could not be written or the peer did not take them
    // within 5 seconds. Window messages are pumped while the write waits.
    virtual bool write_all(std::string_view bytes) = 0;
    virtual void close() = 0;
};

// A TCP connection being made: pending until it is connected or has failed.
class TcpConnection : public ByteStream {
  public:
    enum class state { pending, connected, failed };
    // Waits at most wait_ms for the connection to settle.
    virtual state wait_connected(int wait_ms) = 0;
};

class TcpListener {
  public:
    virtual ~TcpListener() = default;
    // Waits at most wait_ms for a peer; its connection, or null while none came. failed is
    // set when the listening socket broke.
    virtual std::unique_ptr<ByteStream> accept(int wait_ms, bool& failed) = 0;
    virtual void close() = 0;
};

// The line settings of a serial port: speed in baud, data bits 7 or 8, parity (0 none,
// 1 odd, 2 even), stop bits (0 one, 1 one and a half, 2 two).
struct SerialLineSettings {
    int baud = 1200;
    int data_bits = 8;
    int parity = 0;
    int stop_bits = 0;
};

class LinkTransports {
  public:
    virtual ~LinkTransports() = default;
    // Listens on the port on every IPv4 address; null when that is not possible.
    virtual std::unique_ptr<TcpListener> listen(int port) = 0;
    // Starts a connection to an IPv4 address; null when it failed at once.
    virtual std::unique_ptr<TcpConnection> connect(const std::string& address, int port) = 0;
    // The first IPv4 address of a host name or dotted address; nullopt when unknown.
    virtual std::optional<std::string> resolve(const std::string& host) = 0;
    // The machine's own name; nullopt when it cannot be read.
    virtual std::optional<std::string> host_name() = 0;
    // The first IPv4 address of this machine that is not a loopback address ("" for none).
    virtual std::string first_ipv4_address() = 0;
    // Opens a serial device for reading and writing, not shared, with the settings; null
    // when it cannot be opened or set.
    virtual std::unique_ptr<ByteStream> open_serial(const std::string& device,
                                                    const SerialLineSettings& settings) = 0;
};

// Installs the transports used from now on (not owned; null: none, every link fails).
void set_link_transports(LinkTransports* transports);
LinkTransports* link_transports();

// The device of each port COM1..COM4 (index 0..3). Tests point an entry at a pseudo
// terminal.
extern std::array<std::string, 4> serial_device_paths;

}  // namespace quendo::platform
