/*
 * Provides byte streams over TCP and serial lines, built on Qt's sockets and ports and used
 * through blocking calls with short waits instead of signals. QtLinkTransports creates the streams
 * and returns null when one cannot be set up. An outgoing connection is returned while it may
 * still be connecting, so wait_connected has to report success before anything is written. Both
 * kinds of stream send through write_whole, which keeps the window responsive during a slow write.
 */
#include "platform/qt/qt_links.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/platform.h"

namespace quendo::platform {

namespace {

// How long a write may wait for the peer to take its bytes before it counts as failed.
constexpr int write_limit_ms = 5000;

// Writes everything, waiting for the device to take it; false on an error or when it does
// not go within the limit. The window's messages are pumped between the short waits, so a
// peer that reads nothing holds the write but never the window.
bool write_whole(QIODevice& device, std::string_view bytes,
                 const std::function<bool(int)>& wait_written) {
    const qint64 size = static_cast<qint64>(bytes.size());
    // The device only buffers the bytes here; the loop below waits until they have left the
    // buffer.
    if (device.write(bytes.data(), size) != size) return false;
    QElapsedTimer waited;
    waited.start();
    while (device.bytesToWrite() > 0) {
        // The limit covers the whole write and is not renewed when some bytes go out, so a peer
        // that reads slowly can also run into it.
        if (waited.elapsed() > write_limit_ms || !device.isOpen()) return false;
        // The result is not needed: a wait that times out after 50 ms is normal, and the loop
        // judges by the bytes still waiting, the time and the device.
        wait_written(50);
        pump_one_message();
    }
    return true;
}

class QtTcpStream : public TcpConnection {
  public:
    explicit QtTcpStream(std::unique_ptr<QTcpSocket> socket) : socket_(std::move(socket)) {}
    ~QtTcpStream() override { close(); }

    state wait_connected(int wait_ms) override {
        // An attempt that is already settled either way is answered without waiting.
        if (socket_->state() == QAbstractSocket::ConnectedState) return state::connected;
        if (socket_->state() == QAbstractSocket::UnconnectedState) return state::failed;
        if (socket_->waitForConnected(wait_ms)) return state::connected;
        return socket_->state() == QAbstractSocket::UnconnectedState ? state::failed
                                                                     : state::pending;
    }
    std::string read_some(int wait_ms) override {
        // Waits only when nothing is buffered and the peer is still there, so bytes that arrived
        // before a disconnect are returned at once. An empty result means nothing arrived in time,
        // not that the connection ended; is_open tells that.
        if (socket_->bytesAvailable() == 0 && socket_->state() == QAbstractSocket::ConnectedState)
            socket_->waitForReadyRead(wait_ms);
        return socket_->readAll().toStdString();
    }
    bool is_open() override {
        // Unread bytes keep a closed connection open for the caller, so a loop that reads while
        // this is true also gets the peer's last bytes.
        return socket_->state() == QAbstractSocket::ConnectedState || socket_->bytesAvailable() > 0;
    }
    bool write_all(std::string_view bytes) override {
        if (socket_->state() != QAbstractSocket::ConnectedState) return false;
        return write_whole(*socket_, bytes,
                           [this](int ms) { return socket_->waitForBytesWritten(ms); });
    }
    void close() override {
        if (socket_->state() == QAbstractSocket::UnconnectedState) return;
        // The order gives buffered bytes a last chance: they are flushed, the disconnect gets up
        // to 200 ms, and only then does abort drop what is left. A second close, such as the
        // destructor's, finds the socket unconnected and returns.
        socket_->flush();
        socket_->disconnectFromHost();
        if (socket_->state() != QAbstractSocket::UnconnectedState)
            socket_->waitForDisconnected(200);
        socket_->abort();
    }

  private:
    std::unique_ptr<QTcpSocket> socket_;
};

class QtTcpListener : public TcpListener {
  public:
    bool start(int port) {
        return server_.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
    }
    std::unique_ptr<ByteStream> accept(int wait_ms, bool& failed) override {
        // Only a listener that is not listening sets the flag. A wait without a caller returns
        // null and leaves the flag alone, so it must be false before the call.
        if (!server_.isListening()) {
            failed = true;
            return nullptr;
        }
        if (!server_.hasPendingConnections()) server_.waitForNewConnection(wait_ms);
        QTcpSocket* socket = server_.nextPendingConnection();
        if (!socket) return nullptr;
        // The server is the parent of its pending sockets. Without this the socket would have two
        // owners and would be deleted along with the listener.
        socket->setParent(nullptr);
        return std::make_unique<QtTcpStream>(std::unique_ptr<QTcpSocket>(socket));
    }
    void close() override { server_.close(); }

  private:
    QTcpServer server_;
};

class QtSerialStream : public ByteStream {
  public:
    bool open(const std::string& device, const SerialLineSettings& s) {
        // One and a half stop bits exist only on Windows' serial driver; a setting that
        // cannot be applied is a port that cannot be set, never a silent one stop bit.
        if (s.stop_bits == 1) return false;
        port_.setPortName(QString::fromStdString(device));
        if (!port_.open(QIODevice::ReadWrite)) return false;
        // Parity 1 is odd, 2 is even and anything else none. Together with 7 data bits and
        // stop_bits 0, parity 2 gives seven bits, even parity and one stop bit.
        const QSerialPort::Parity parity = s.parity == 1   ? QSerialPort::OddParity
                                           : s.parity == 2 ? QSerialPort::EvenParity
                                                           : QSerialPort::NoParity;
        const QSerialPort::StopBits stops = s.stop_bits == 1   ? QSerialPort::OneAndHalfStop
                                            : s.stop_bits == 2 ? QSerialPort::TwoStop
                                                               : QSerialPort::OneStop;
        const bool set =
            port_.setBaudRate(s.baud) &&
            port_.setDataBits(s.data_bits == 7 ? QSerialPort::Data7 : QSerialPort::Data8) &&
            port_.setParity(parity) && port_.setStopBits(stops);
        // The first setting that is refused skips the rest, and the port is closed so that it is
        // not left open half configured.
        if (!set) port_.close();
        return set;
    }
    std::string read_some(int wait_ms) override {
        if (!port_.isOpen()) return {};
        // With a wait of 0 this just collects what has already arrived.
        if (port_.bytesAvailable() == 0 && wait_ms > 0) port_.waitForReadyRead(wait_ms);
        return port_.readAll().toStdString();
    }
    bool is_open() override {
        if (port_.bytesAvailable() > 0) return true;
        // Only these errors end the line. Others, such as the timeout that an idle wait leaves
        // behind, must not make a working port look closed.
        const auto e = port_.error();
        return port_.isOpen() && e != QSerialPort::ResourceError && e != QSerialPort::ReadError &&
               e != QSerialPort::WriteError;
    }
    bool write_all(std::string_view bytes) override {
        if (!port_.isOpen()) return false;
        return write_whole(port_, bytes, [this](int ms) { return port_.waitForBytesWritten(ms); });
    }
    void close() override {
        if (port_.isOpen()) port_.close();
    }

  private:
    QSerialPort port_;
};

}  // namespace

std::unique_ptr<TcpListener> QtLinkTransports::listen(int port) {
    auto listener = std::make_unique<QtTcpListener>();
    if (!listener->start(port)) return nullptr;
    return listener;
}

std::unique_ptr<TcpConnection> QtLinkTransports::connect(const std::string& address, int port) {
    QHostAddress host;
    // Takes a numeric address only; a host name has to go through resolve first.
    if (!host.setAddress(QString::fromStdString(address))) return nullptr;
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, static_cast<quint16>(port));
    if (socket->state() == QAbstractSocket::UnconnectedState) return nullptr;
    return std::make_unique<QtTcpStream>(std::move(socket));
}

std::optional<std::string> QtLinkTransports::resolve(const std::string& host) {
    QHostAddress address;
    // A numeric IPv4 address comes back without any lookup.
    if (address.setAddress(QString::fromStdString(host)) &&
        address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toString().toStdString();
    if (host.empty()) return std::nullopt;
    // Blocks until the lookup is finished. A host that has only IPv6 addresses ends as no result.
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(host));
    for (const QHostAddress& a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a.toString().toStdString();
    return std::nullopt;
}

std::optional<std::string> QtLinkTransports::host_name() {
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty()) return std::nullopt;
    return name.toStdString();
}

std::string QtLinkTransports::first_ipv4_address() {
    // Takes the first match in the system's order; a machine with nothing but loopback gives an
    // empty string.
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toString().toStdString();
    return "";
}

std::unique_ptr<ByteStream> QtLinkTransports::open_serial(const std::string& device,
                                                          const SerialLineSettings& settings) {
    auto stream = std::make_unique<QtSerialStream>();
    if (!stream->open(device, settings)) return nullptr;
    return stream;
}

}  // namespace quendo::platform
