/*
 * Keeps one program-wide pointer to the installed transports, null at first and read without a
 * lock, beside the changeable table of serial device paths.
 */
#include "platform/links.h"

namespace quendo::platform {

namespace {
LinkTransports* installed_transports = nullptr;
}

std::array<std::string, 4> serial_device_paths = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                  "/dev/ttyS3"};

void set_link_transports(LinkTransports* transports) {
    installed_transports = transports;
}

LinkTransports* link_transports() {
    return installed_transports;
}

}  // namespace quendo::platform
