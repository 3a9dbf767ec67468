// A small PNG writer: 8-bit RGBA, filter 0 on every row, zlib stream of stored (not
// compressed) blocks. Big files, but no library and byte-for-byte repeatable output.
#include <array>
#include <cstdint>
#include <string>

#include "platform/surface.h"

namespace quendo::platform {

namespace {
const std::array<std::uint32_t, 256>& crc_table() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // One step per bit, lowest first, with the bit-reversed CRC-32 polynomial. For n = 128
            // seven shifts bring c to 1, and the eighth step makes the entry 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(const std::string& bytes, std::size_t from) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = crc_table()[(c ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_u32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum below covers the type and the data.
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    std::string body = type;
    body += data;
    out += body;
    put_u32(out, crc32(body, 0));
}
}  // namespace

std::string encode_png(const Image& image) {
    // An empty image is written as a single pixel of Colour 0, since PNG does not allow a zero
    // width or height.
    const int w = image.empty() ? 1 : image.width;
    const int h = image.empty() ? 1 : image.height;
    std::string raw;
    raw.reserve(static_cast<std::size_t>(h) * (static_cast<std::size_t>(w) * 4 + 1));
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter byte, hence the 4 * w + 1 bytes per row reserved above.
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            Colour c = image.empty() ? 0 : image.at(x, y);
            raw.push_back(static_cast<char>(red_of(c)));
            raw.push_back(static_cast<char>(green_of(c)));
            raw.push_back(static_cast<char>(blue_of(c)));
            raw.push_back(static_cast<char>(alpha_of(c)));
        }
    }

    std::string z = {0x78, 0x01};
    // Adler-32 over the uncompressed bytes, filter bytes included. Reducing at each step keeps
    // both sums below 65521, so they fit 16 bits each; five zero bytes give a = 1 and b = 5,
    // stored as 00 05 00 01.
    std::uint32_t a = 1, b = 0;
    for (unsigned char ch : raw) {
        a = (a + ch) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t pos = 0;
    do {
        // A stored block's length field has 16 bits, so 65536 bytes become blocks of 65535 and 1.
        // The length goes low byte first, followed by its complement, and only the last block sets
        // the final bit.
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    put_u32(z, (b << 16) | a);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(w));
    put_u32(header, static_cast<std::uint32_t>(h));
    // Built from a list of bytes because a string literal would end at the first zero.
    header += std::string{8, 6, 0, 0, 0};
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", z);
    put_chunk(out, "IEND", "");
    return out;
}

}  // namespace quendo::platform
