// The link transports of the program: TCP with Qt Network and serial ports with Qt Serial
// Port. Every wait uses the sockets' own waitFor calls with the caller's short limit, so
// the link code polls them on the UI thread without needing the event loop to run.
#pragma once

#include "platform/links.h"

namespace quendo::platform {

class QtLinkTransports : public LinkTransports {
  public:
    std::unique_ptr<TcpListener> listen(int port) override;
    std::unique_ptr<TcpConnection> connect(const std::string& address, int port) override;
    std::optional<std::string> resolve(const std::string& host) override;
    std::optional<std::string> host_name() override;
    std::string first_ipv4_address() override;
    std::unique_ptr<ByteStream> open_serial(const std::string& device,
                                            const SerialLineSettings& settings) override;
};

}  // namespace quendo::platform
