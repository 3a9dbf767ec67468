// Reading the program's bitmap files in plain C++: the headers, the colour table and the pixels
// of uncompressed 1-, 4-, 8- and 24-bit bitmaps, checked the way a strict loader would.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace quendo::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Bitmap {
    int width = 0, height = 0, bits = 0;
    std::vector<Rgb> table;  // the colour table as stored (blue, green, red turned around)
    std::vector<std::uint8_t> file;
    std::size_t bits_offset = 0, stride = 0;

    // Colour-table index of a pixel (1, 4 or 8 bits); (0, 0) is the top-left corner.
    int index(int x, int y) const {
        const std::uint8_t* row = &file[bits_offset + stride * std::size_t(height - 1 - y)];
        switch (bits) {
            case 1:
                return (row[x / 8] >> (7 - x % 8)) & 1;
            case 4:
                return x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
            case 8:
                return row[x];
        }
        throw std::logic_error("no colour index in a 24-bit bitmap");
    }
    Rgb pixel(int x, int y) const {
        if (bits != 24) return table.at(std::size_t(index(x, y)));
        const std::uint8_t* p =
            &file[bits_offset + stride * std::size_t(height - 1 - y) + 3 * std::size_t(x)];
        return {p[2], p[1], p[0]};
    }
};

inline std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d.at(at) | d.at(at + 1) << 8 | d.at(at + 2) << 16 | std::uint32_t(d.at(at + 3)) << 24;
}
inline std::uint16_t le16(const std::vector<std::uint8_t>& d, std::size_t at) {
    return std::uint16_t(d.at(at) | d.at(at + 1) << 8);
}

// Throws with a reason when the file is not a plain bottom-up bitmap with a 40-byte info
// header, one plane, no compression, a full colour table and all its rows present.
inline Bitmap load_bitmap(const std::string& path) {
    Bitmap bm;
    bm.file = read_bytes(path);
    const auto& d = bm.file;
    auto fail = [&](const std::string& why) { throw std::runtime_error(path + ": " + why); };
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') fail("not a bitmap");
    if (le32(d, 2) != d.size()) fail("file size field differs from the file");
    bm.bits_offset = le32(d, 10);
    if (le32(d, 14) != 40) fail("info header is not 40 bytes");
    bm.width = int(le32(d, 18));
    bm.height = int(le32(d, 22));
    if (bm.width <= 0 || bm.height <= 0) fail("not a bottom-up bitmap of positive size");
    if (le16(d, 26) != 1) fail("more than one plane");
    bm.bits = le16(d, 28);
    if (le32(d, 30) != 0) fail("compressed");
    std::uint32_t used = le32(d, 46);
    std::size_t entries = bm.bits == 24 ? 0 : (used ? used : 1u << bm.bits);
    if (bm.bits != 1 && bm.bits != 4 && bm.bits != 8 && bm.bits != 24) fail("odd bit depth");
    if (bm.bits_offset != 54 + 4 * entries) fail("colour table does not end at the pixels");
    for (std::size_t i = 0; i < entries; ++i) {
        std::size_t at = 54 + 4 * i;
        bm.table.push_back({d[at + 2], d[at + 1], d[at]});
    }
    bm.stride = (std::size_t(bm.bits) * std::size_t(bm.width) + 31) / 32 * 4;
    if (d.size() != bm.bits_offset + bm.stride * std::size_t(bm.height)) fail("rows missing");
    return bm;
}

}  // namespace quendo::test
